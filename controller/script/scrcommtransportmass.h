// CScrCommTransportMass: a module slot's script channel on the link (channel 4 + slot), the
// controller's side, in the console process. It answers status, log and record-block
// requests straight from the slot's script system in shared memory, and turns the desktop
// program's script commands into script sub-commands (behind key code 149) on the slot's
// key pipe queue, which the slot's control process reads and executes.
//
// Status message (11), little-endian, 28 bytes then 8 per table:
//   0  u32 steps executed          4  u8 interpreter state     5  u8 suspended
//   6  u16 current step            8  u16 highest step         10 u16 external-wait counter
//   12 u8 external wait active     13 u8 external-wait kind    14 u16 external-wait code
//   16 u16 data-wait counter       18 u8 data wait active      19 u8 always 1
//   20 u16 data-wait code          22 u16 oldest log number    24 u16 next log number
//   26 u16 tables t (at most 128)
//   28 + 8k  u16 oldest block, u16 newest block, u16 points in the newest block, u16 0
//
// The console process makes one per slot and keeps it for its whole life; the script
// system and the queue are the caller's.
#pragma once

#include "comstartup.h"

#include <cstdint>

class CKeyPipeQueue;
class CScrSystemArm;

class CScrCommTransportMass : public CScrCommTransportBase
{
public:
    enum : std::uint32_t
    {
        eMaxStatusSize = eStatusSize + 8 * eMaxTables
    };

    // uiChannel is 4 + the slot; chKey the key code that announces a script command on the
    // pipe (149); pKeyPipe the queue of the slot's key pipe (none: commands are lost).
    CScrCommTransportMass(CCommDataLink* pLink, unsigned short uiChannel, CScrSystemArm& rSystem,
                          char chKey, CKeyPipeQueue* pKeyPipe);
    ~CScrCommTransportMass() override;

    char* GetMemory(unsigned char ubID, unsigned long ulSize) override;
    void MessageRecieved(unsigned char ubID, char* pData, unsigned long ulSize) override;
    void MessageSent(unsigned char ubID, char const* pData, unsigned long ulSize) override;
    void MessageReset(unsigned char ubID, char const* pData, unsigned long ulSize) override;
    void DiscardMemory(unsigned char ubID, char* pData, unsigned long ulSize) override;

    void UploadStatus();
    // Sends a status message when the script system changed and none is on its way.
    void CheckStatus();
    void OnReqLogData(SReqLogData const& sRequest);
    void OnReqTableBlock(SReqTableBlock const& sRequest);

    unsigned short Channel() const { return m_uiChannel; }
    unsigned short MessagesPending() const { return m_uiPending; }

private:
    // Key code, sub-command and its payload as one message on the key pipe.
    void WriteCommand(std::uint8_t ubSub);
    // Queues a copy the channel frees when it comes back; a full send queue frees it now.
    void SendCopy(unsigned char ubID, char* pCopy, unsigned long ulSize);

    unsigned short m_uiChannel;
    CScrSystemArm& m_rSystem;
    char m_chKey;
    CKeyPipeQueue* m_pKeyPipe;
    unsigned char m_aubLogRequest[SReqLogData::eSize] = {};
    unsigned char m_aubBlockRequest[SReqTableBlock::eSize] = {};
    unsigned char m_aubValue[4] = {};
    unsigned char m_aubStatus[eMaxStatusSize] = {};
    unsigned long m_ulStatusSize = eStatusSize;
    std::uint16_t m_uiPending = 0;
};
