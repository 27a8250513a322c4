// CTCPTermSocket: the desktop's terminal connection of one channel, a non-blocking TCP
// client to the instrument's address and the channel's port, whose socket events come as
// window messages (1144 to 1163, then 1164 for every further one) to one hidden window of
// all terminals. What is sent while it is not connected waits in its queue and goes out
// once it is. A refused, failed or lost connection is tried again after a pause that starts
// at 1 s and doubles up to 60 s; a connection that comes up starts the pause afresh. The
// channel transport owns it through the factory and is its only observer here.
#pragma once

#include "comterm.h"
#include "tm1shot.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class CTCPTermSocket : public CTCPTermFE
{
public:
    enum : unsigned int
    {
        eFirstMessage = 1144,
        eMessageCount = 20,
        eDefaultPortBase = 51000,
        eFlushMs = 100,
        eConnectCheckMs = 1000,
        eFirstRetryMs = 1000,
        eMaxRetryMs = 60000,
        eMaxRead = 64 * 1024
    };

    CTCPTermSocket(std::string sHost, unsigned short uiPort, unsigned int uiPollMs = 0);
    ~CTCPTermSocket() override;

    void AddObserver(CObserver* pObserver) override;
    void RemoveObserver(CObserver* pObserver) override;
    void Connect() override;
    void Disconnect() override;
    bool IsConnected() const override { return m_fConnected; }
    bool Send(char const* p, unsigned long n) override;

    // Makes the transports' terminals of this kind. Their ports are the base plus the channel
    // ("private" "TermPortBase" of the settings, 51000 by default).
    static void Install(unsigned short uiPortBase = eDefaultPortBase);
    static unsigned short ReadPortBase(std::string const& sIniFile);

    // The ports of the terminals that exist, in the order they were made.
    static std::vector<unsigned short> GetPorts();

    // Inspection for tests.
    unsigned int GetMessageNumber() const { return m_uMsg; }
    unsigned short GetPort() const { return m_uiPort; }
    // The pause before the next attempt, 0 while none is waiting.
    std::uint32_t GetRetryPause() const;
    std::size_t GetQueuedBytes() const;

private:
    friend class CTCPTermWindow;

    // One of the two timers, telling its owner which it was.
    class CTimer : public CTimeOneShot, public CTimeOneShotEvH
    {
    public:
        CTimer(CTCPTermSocket& owner, void (CTCPTermSocket::*pfn)()) : m_owner(owner), m_pfn(pfn)
        {
            SetHandler(this);
        }
        void TimeExpired() override { (m_owner.*m_pfn)(); }

    private:
        CTCPTermSocket& m_owner;
        void (CTCPTermSocket::*m_pfn)();
    };

    void OnSocketEvent(unsigned int uEvent, int iError);
    void Receive();
    void Flush();
    void Fail(int iError, int iStep);
    void Retry();
    void OnFlushTimer();
    void OnRetryTimer();
    void CloseSocket();
    std::vector<CObserver*> Observers() const { return m_observers; }

    std::string m_sHost;
    unsigned short m_uiPort;
    int m_iSocket = -1;
    unsigned int m_uMsg;
    std::vector<CObserver*> m_observers;
    std::deque<std::string> m_queue;
    bool m_fConnected = false;
    unsigned int m_uiPollMs;
    std::uint32_t m_ulNextRetryMs = eFirstRetryMs;
    std::uint32_t m_ulWaitingRetryMs = 0;
    CTimer m_FlushTimer{*this, &CTCPTermSocket::OnFlushTimer};
    CTimer m_RetryTimer{*this, &CTCPTermSocket::OnRetryTimer};
};
