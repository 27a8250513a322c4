// CComManualBE: channel 2 of the link, the controller's side. The desktop program watches the
// valves, LED, pressure and temperature of every module (full status, from the status blocks)
// and moves valves, sets the busy LED and answers the serial-number question; those requests
// become key codes in the module's key pipe, written through the keypad object, and the
// module's control process acts on them as on keys. They get no reply: the next full status
// shows their effect. Made once by the console process; it lives as long as the process and
// never owns the keypad.
#pragma once

#include "comchannels.h"
#include "samlink.h"

class CPhysicalKeyPad;

class CComManualBE : public CComManualBaseBE
{
public:
    CComManualBE(CCommDataLink* pLink, CPhysicalKeyPad* pKeyPad, SAMLink const& amLink);
    // The console process's slot array (STaskUIData).
    template <class TSlot>
    CComManualBE(CCommDataLink* pLink, CPhysicalKeyPad* pKeyPad, TSlot const* psSlots,
                 unsigned short uiCount)
        : CComManualBE(pLink, pKeyPad, SAMLink(psSlots, uiCount))
    {
    }

    void ReqFullStatus() override;
    void ReqOpenValve(CFixedEnum32<EValve> const& valve, unsigned char const& ubModule) override;
    void ReqCloseValve(CFixedEnum32<EValve> const& valve, unsigned char const& ubModule) override;
    void ReqCloseAllValves(unsigned char const& ubModule) override;
    void ReqSetBusyLED(CFixedEnum32<ELEDState> const& state,
                       unsigned char const& ubModule) override;
    void ReqQueryResponse(CFixedEnum32<bool> const& fResponse,
                          unsigned char const& ubModule) override;

    SFullHardwareState const& LastReply() const { return m_sReply; }

private:
    // A key for a module that is there; any other module number is ignored.
    void PressKey(unsigned uiModule, unsigned char ubCode);

    SFullHardwareState m_sReply;
    CPhysicalKeyPad* m_pKeyPad;
    SAMLink m_AMLink;
};
