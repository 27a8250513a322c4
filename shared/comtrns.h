// One channel endpoint of the instrument link. Messages of any size, each tagged with a
// one-byte identifier, travel as fragments of at most 1024 bytes:
//
//   message size   header                                first fragment
//   0-1024         1 byte: identifier                    header + the whole message
//   over 1024      5 bytes: identifier, u32 LE size      header + 1024 bytes
//
// Every further fragment holds the next min(1024, left) bytes. Outgoing messages wait in
// a queue of 65 entries (64 usable); their data stays the caller's until MessageSent or
// MessageReset hands it back. Received messages are built in buffers that the owner
// supplies through GetMemory. Every channel class derives from this one.
#pragma once

#include "comdtlnk.h"
#include "comterm.h"

#include <cstdint>
#include <memory>

class CCommTransport : public CCommDataLinkChannel, private CTCPTermFE::CObserver
{
public:
    enum : std::uint32_t
    {
        eQueueSize = 65,
        eFragment = 1024,
        eShortHeader = 1,
        eLongHeader = 5,
        eFragmentRing = 3,
        eTerminalBasePort = 51000
    };

    CCommTransport(CCommDataLink* pLink, int iChannel, bool fConnect);
    ~CCommTransport() override;

    void SendMessage(unsigned char ubID, char const* pData, unsigned long ulSize);
    bool IsSendQueueFull() const { return SendQueueRoom() == 0; }
    bool IsSendQueueEmpty() const { return m_uiNextQueueItem == m_uiCurrentItem; }
    unsigned SendQueueRoom() const;
    void FlushSendQueue();

    // CCommDataLinkChannel
    void ResetChannel() override;
    void DataSent() override;
    void DataRecieved(char const* p, int n) override;
    bool HasDataToSend() override;
    void GetDataToSend(char const** pp1, int* pn1, char const** pp2, int* pn2) override;
    void FillDebugStatus(char* psz) override;
    void Connect() override;
    void LinkStopped() override;

    // Hooks of the owner.
    virtual void MessageSent(unsigned char, char const*, unsigned long) {}
    virtual void MessageReset(unsigned char, char const*, unsigned long) {}
    virtual char const* GetNextPacket(unsigned char, unsigned long) { return nullptr; }
    virtual void DiscardPacket(unsigned char, char const*) {}
    virtual char* GetMemory(unsigned char, unsigned long) { return nullptr; }
    virtual void MessageRecieved(unsigned char, char*, unsigned long) {}
    virtual void DiscardMemory(unsigned char, char*, unsigned long) {}
    virtual void NextPacketRecieved(unsigned char, char const*, unsigned long) {}

    bool HasTerminal() const { return m_pTerminal != nullptr; }
    bool IsTerminalConnected() const { return m_fTermConnected; }

private:
    struct SQueueItem
    {
        std::uint8_t m_ubID = 0;
        std::uint32_t m_uiSize = 0;
        unsigned char m_aubHeader[eLongHeader] = {};
        char const* m_pData = nullptr;
        std::int32_t m_iSent = -1;
        std::uint32_t m_uiInFlight = 0;
        char const* m_apFragments[eFragmentRing] = {};
        std::uint32_t m_uiFragmentIndex = 0;
        bool m_fOnDemand = false;
    };
    // What a reset or flush gives back: a fragment of a message produced on demand, or a
    // message.
    struct SGiveBack
    {
        bool m_fFragment;
        std::uint8_t m_ubID;
        char const* m_p;
        std::uint32_t m_uiSize;
    };

    static std::uint32_t NextIndex(std::uint32_t ui) { return (ui + 1) % eQueueSize; }
    bool Unsent(SQueueItem const& item) const;
    void CollectItem(SQueueItem& item, SGiveBack* pList, unsigned& uiCount, int iFragLine,
                     int iMsgLine);
    void GiveBack(SGiveBack const* pList, unsigned uiCount);
    // Every queued message, begun or not, and the message being received.
    void GiveBackAll();
    void ResetReceive();
    // Stores or hands on the data of the message being received; returns the bytes taken.
    std::uint32_t ReceiveData(unsigned char const* pub, std::uint32_t uiLength);

    // Terminal path (desktop only).
    void OnData(char const* p, unsigned long n) override;
    void OnConnected() override;
    void OnDisconnected() override;
    void ConnectTerminal();

    std::unique_ptr<CTCPTermFE> m_pTerminal;
    bool m_fTermConnected = false;
    bool m_fTermAsked = false;
    int m_iChannelNumber;
    SQueueItem m_aQueue[eQueueSize];
    std::uint32_t m_uiNextQueueItem = 0;
    std::uint32_t m_uiCurrentItem = 0;
    bool m_fRecieving = false;
    struct
    {
        std::uint8_t ubID = 0;
        std::uint32_t uiSize = 0;
    } m_RcvHeader;
    char* m_pRcvBuffer = nullptr;
    std::uint32_t m_uiRecieved = 0;
    // Terminal stream: the 5-byte header being collected.
    unsigned char m_aubTermHeader[eLongHeader] = {};
    unsigned m_uiTermHeader = 0;
};
