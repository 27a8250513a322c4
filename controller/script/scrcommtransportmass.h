// CScrCommTransportMass: a module slot's script channel on the link (channel 4 + slot), the
// controller's side, as far as the console process's loop needs it so far: it is built
// with the link, the slot's script system and the slot's key pipe, and polled for changes
// while the desktop program is connected.
//
// For now it takes part in the link as a channel that accepts no request (every message
// gets no receive area and is dropped) and reports nothing; the status, log, record-block
// and script-command traffic comes with the script system's step.
//
// The console process makes one per slot and keeps it for its whole life.
#pragma once

#include "comstartup.h"

class CScrSystemArm;

class CScrCommTransportMass : public CScrCommTransportBase
{
public:
    // uiChannel is 4 + the slot; chKey the key code that announces a script command on the
    // pipe (149); iKeyPipe the write end of the slot's key pipe, which stays the caller's.
    CScrCommTransportMass(CCommDataLink* pLink, unsigned short uiChannel, CScrSystemArm& rSystem,
                          char chKey, int iKeyPipe);

    // Sends a status message when the script system changed and none is on its way.
    void CheckStatus();

    unsigned short Channel() const { return m_uiChannel; }
    int KeyPipe() const { return m_iKeyPipe; }

private:
    unsigned short m_uiChannel;
    CScrSystemArm& m_rSystem;
    char m_chKey;
    int m_iKeyPipe;
};
