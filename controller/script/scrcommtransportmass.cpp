#include "scrcommtransportmass.h"

CScrCommTransportMass::CScrCommTransportMass(CCommDataLink* pLink, unsigned short uiChannel,
                                             CScrSystemArm& rSystem, char chKey, int iKeyPipe)
    : CScrCommTransportBase(pLink, uiChannel - 4), m_uiChannel(uiChannel), m_rSystem(rSystem),
      m_chKey(chKey), m_iKeyPipe(iKeyPipe)
{
}

void CScrCommTransportMass::CheckStatus()
{
    // Nothing to report until the script system's step: no status is ever queued.
    static_cast<void>(m_rSystem);
    static_cast<void>(m_chKey);
}
