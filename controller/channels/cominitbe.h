// CComInitBE: channel 1 of the link, the controller's side. The desktop program asks for the
// instrument's configuration; the answer is status 0 until the chain process has settled
// every module, then status 1 with one record per present module from its status block.
// Made once by the console process; it lives as long as the process.
#pragma once

#include "comchannels.h"
#include "samlink.h"

class CComInitBE : public CComInitBaseBE
{
public:
    CComInitBE(CCommDataLink* pLink, SAMLink const& amLink);
    // The console process's slot array (STaskUIData).
    template <class TSlot>
    CComInitBE(CCommDataLink* pLink, TSlot const* psSlots, unsigned short uiCount)
        : CComInitBE(pLink, SAMLink(psSlots, uiCount))
    {
    }

    void ReqInstConfig() override;

    SInstConfig const& LastReply() const { return m_sReply; }

private:
    SInstConfig m_sReply;
    SAMLink m_AMLink;
};
