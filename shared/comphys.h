// The physical-layer interface of the instrument link: a medium that carries whole
// packets. The base owns a ring of eight receive buffers; a derived class owns the
// medium and moves the bytes. The data link registers itself as the event handler.
#pragma once

#include <cstdint>
#include <string>

class CCommPhysical;

// Events from a medium to the layer above it (the data link).
class CCommPhysicalEvH
{
public:
    explicit CCommPhysicalEvH(CCommPhysical* pPhysical) : m_pPhysical(pPhysical) {}
    virtual ~CCommPhysicalEvH();
    CCommPhysicalEvH(CCommPhysicalEvH const&) = delete;
    CCommPhysicalEvH& operator=(CCommPhysicalEvH const&) = delete;

    virtual void DataSent() = 0;
    virtual void DataAvailable() = 0;
    virtual void Connected() = 0;
    virtual void Disconnected() = 0;

    void Register();

protected:
    bool m_fRegistered = false;
    CCommPhysical* m_pPhysical;
};

class CCommPhysical
{
public:
    enum : std::uint32_t
    {
        eNumBuffers = 8,
        eBufferSize = 1036
    };
    enum EBufferState : std::uint32_t
    {
        eFree = 0,
        eFilling = 1,
        eHolding = 2
    };

    CCommPhysical();
    virtual ~CCommPhysical() = default;
    CCommPhysical(CCommPhysical const&) = delete;
    CCommPhysical& operator=(CCommPhysical const&) = delete;

    virtual void Reconnect() {}
    virtual bool IsFast() const { return false; }
    virtual bool IsReliable() const { return false; }
    virtual bool IsLocal() const { return false; }
    virtual bool IsConnected() const { return true; }
    // The three pieces, concatenated, form one packet; any piece may be null with length 0.
    virtual void Send(char const* p1, int n1, char const* p2, int n2, char const* p3, int n3) = 0;
    virtual void ResetSend() = 0;
    // While held, a medium may keep whole packets and hand them to its stream together,
    // announcing each as sent once it has taken it; releasing sends what it kept. The data
    // link holds its medium for the length of one pass of its work.
    virtual void HoldSends(bool /*fHold*/) {}
    virtual bool IsFatalComError() { return false; }
    virtual void FillDebugStatus(char* psz) const { psz[0] = '\0'; }
    virtual std::string GetInstAddr() const { return std::string(); }

    void Register(CCommPhysicalEvH* pHandler) { m_pHandler = pHandler; }
    void UnRegister(CCommPhysicalEvH*) { m_pHandler = nullptr; }

    char* GetRecieveBuff();
    void NotifyDataAvailable(int iSize);
    void NotifyDataSent();
    char const* GetPacketBuff() const { return m_aBuffers[m_uiReadIndex].m_acData; }
    int GetPacketSize() const { return static_cast<int>(m_aBuffers[m_uiReadIndex].m_uiSize); }
    void FreePacket();
    void SetFatalComError(int iCode) { m_iFatalError = iCode; }

    // Inspection for the owner's debug text and for tests.
    EBufferState GetBufferState(std::uint32_t ui) const { return m_aBuffers[ui].m_eState; }
    std::uint32_t GetReadIndex() const { return m_uiReadIndex; }
    std::uint32_t GetWriteIndex() const { return m_uiWriteIndex; }
    CCommPhysicalEvH* GetHandler() const { return m_pHandler; }

protected:
    // A receive buffer has just been freed; a medium that holds back a packet for want of
    // one learns here that it may hand it on.
    virtual void BufferFreed() {}

    struct SBuffer
    {
        EBufferState m_eState = eFree;
        std::uint32_t m_uiSize = 0;
        char m_acData[eBufferSize] = {};
    };

    CCommPhysicalEvH* m_pHandler = nullptr;
    SBuffer m_aBuffers[eNumBuffers];
    std::uint32_t m_uiReadIndex = 0;
    std::uint32_t m_uiWriteIndex = 0;
    int m_iFatalError = 0;
};
