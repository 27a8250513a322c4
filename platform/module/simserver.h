// Puts a module chain on a file descriptor (the pseudo-terminal's master, or one end of a
// socketpair in tests) and serves it in one loop: reads the controller's bytes, feeds
// them to the chain, and sends the answers paced as a 19,200-baud line would (10 bits a
// byte, about 0.52 ms), under the time scale. Besides the line it serves the control
// socket (simcontrol.h), optionally the interconnect board's two lines, and writes the
// byte log (bytelog.h).
//
// Simulated time runs TimeScale times as fast as the monotonic clock from construction.
// The server owns neither the line descriptor nor the chain.
#pragma once

#include "bytelog.h"
#include "modulechain.h"
#include "simcontrol.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct SServerOptions
{
    double dTimeScale = 1.0;
    std::string sLogPath;     // empty: no log
    std::string sControlPath; // empty: no control socket
    // Both empty, or both set: FIFOs (made when missing) in place of the board stand-in.
    std::string sInterconnectIn;
    std::string sInterconnectOut;
};

// A byte on its way to the controller, and when its last bit arrives (simulated ns).
struct SLineByte
{
    std::uint64_t ullDueNs;
    char ch;
};

// How many of the bytes at the front have reached the controller's side by ullNowNs, and
// when the next of them do (UINT64_MAX: none waiting). Bytes arrive in groups, as from a
// receiver's buffer: each group when its last byte is due. A group ends at a reply's end
// (";", ">" or a line feed), at a gap on the line, or at 16 bytes, so a reply read as a
// line comes exactly when its last byte does.
std::size_t ArrivedBytes(std::deque<SLineByte> const& bytes, std::uint64_t ullNowNs,
                         std::uint64_t& ullNextNs);

class CSimServer
{
public:
    // 19,200 baud, 10 bits a byte, in simulated nanoseconds.
    static constexpr std::uint64_t kByteTimeNs = 520833;

    CSimServer(int iLine, CSimChain& chain, SServerOptions const& options);
    CSimServer(CSimServer const&) = delete;
    CSimServer& operator=(CSimServer const&) = delete;
    ~CSimServer();

    // Opens the log, the control socket and the interconnect lines.
    bool Open(std::string& sError);
    // Serves until Stop, a "quit" command, or an unrecoverable error on the line.
    void Run();
    // Safe from another thread and from a signal handler.
    void Stop();

    CSimControl& Control() { return m_Control; }

private:
    struct SClient
    {
        int iFd;
        std::string sInput;
    };
    std::uint64_t SimNowNs() const;
    double WallSeconds() const;
    void Queue(std::string const& sBytes, std::uint64_t ullNowNs);
    void SendDue(std::uint64_t ullNowNs);
    void ReadLine();
    void AcceptClient();
    bool ServeClient(SClient& client);
    void ReadInterconnect();
    bool OpenControl(std::string& sError);
    bool OpenInterconnect(std::string& sError);
    void Watch(int fd, std::uint32_t uiEvents);
    void WatchLine();

    int m_iLine;
    CSimChain& m_Chain;
    SServerOptions m_Options;
    CSimControl m_Control;
    CByteLog m_Log;
    std::chrono::steady_clock::time_point m_Start;

    bool m_fLineOpen = true;
    bool m_fLineBlocked = false;
    std::deque<SLineByte> m_Pending;
    std::uint64_t m_ullLineFreeNs = 0;
    // When the last byte from the controller is through the line (simulated ns).
    std::uint64_t m_ullReceiveFreeNs = 0;
    std::chrono::steady_clock::time_point m_LastLogByte;

    int m_aiWake[2] = {-1, -1};
    // The descriptors waited on, registered once rather than passed on every wait.
    int m_iEpoll = -1;
    std::uint32_t m_uiLineEvents = 0;
    std::atomic<bool> m_fStop{false};
    int m_iListen = -1;
    bool m_fOwnSocketFile = false;
    std::vector<SClient> m_Clients;
    int m_iInterconnectIn = -1;
    int m_iInterconnectOut = -1;
};
