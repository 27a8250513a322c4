// Channel 0 of the instrument link, the desktop's side: start-up requests, the replies'
// fixed buffers, the program download from an image file, and the monitor of the data
// link that decides when the link is started and tells the start-up client how it came
// up. The unit's start-up client derives from it; the data link is the unit's and
// outlives it.
//
// Messages read (little-endian), each into a buffer of exactly its size; a message of
// another size than its record is ignored, as is any other id:
//   id  size  content
//    1     0  reset acknowledged: the link is started again (boot loader next)
//    3     0  execute acknowledged: the link is started again (application next)
//    5  2137  board information: u8 state, u8 program flag, -, u8 condition flags, -,
//             u32 size value, -, 32+32 version texts at 17 and 49, address, netmask,
//             16 board records of 128 bytes from 89
//    7     8  block request: u32 offset, u32 length within the announced image
//    9     1  download status: 0 done, else the controller's reason
//   12    19  error counters
//   14    84  query reply: u32 state, u32 program flag, u32 CRC-16, 32+32 version texts,
//             address, netmask
//   15     4  error reply
//   16  2132  extended query reply: the query reply, then the 16 board records
//   18     4  u32 session id the controller keeps
//
// Requests sent: 0 reset, 2 execute, 4 query, 6 download information {u8 kind, u32 size},
// 8 an image block, 10 address data (8 bytes), 11 error query, 13 clear errors, 17 the
// own session id (u32, fixed when the endpoint is made).
#pragma once

#include "comstartup.h"
#include "tm1shot.h"

#include <cstdint>
#include <fstream>
#include <list>
#include <memory>
#include <string>

class CCommStartupFE;

// The one-shot that starts the link a second after it was asked for, and reports a
// reboot's link-up a second after it came.
class CWaitSocketCom : public CTimeOneShotEvH
{
public:
    explicit CWaitSocketCom(CCommStartupFE* pEndpoint);
    ~CWaitSocketCom() override;
    CWaitSocketCom(CWaitSocketCom const&) = delete;
    CWaitSocketCom& operator=(CWaitSocketCom const&) = delete;

    void Start(std::uint32_t ulMs) { m_Timer.Start(ulMs); }
    void Stop() { m_Timer.Stop(); }
    bool IsRunning() const { return m_Timer.IsRunning(); }

    void TimeExpired() override;

private:
    CCommStartupFE* m_pEndpoint;
    CTimeOneShot m_Timer;
};

class CCommStartupFE : public CCommStartupBase, public CCommMonitor
{
public:
    enum : std::uint32_t
    {
        eLinkWaitMs = 1000
    };
    // Statuses of OnDownloadDone: the controller's byte, or one of the endpoint's own.
    enum EDownloadStatus : std::uint8_t
    {
        eDownloadDone = 0,
        eDownloadCannotOpen = 2,
        // The controller asked for bytes outside the image it was announced.
        eDownloadBadBlock = 0xFF
    };

    explicit CCommStartupFE(CCommDataLink* pLink);
    ~CCommStartupFE() override;

    void SendReset();
    void SendExecute();
    void SendQuery();
    void StartDownload(std::string const& sImagePath, std::uint8_t ubKind);
    void SendIPData(SIPData const& data);
    void SendErrorQuery();
    void SendClearErrors();
    void SendSessionId();

    // The link is started a second from now, unless it comes up before.
    void StartLinkWait();

    // The text a start-up client shows for a download status; 0 for success.
    static int DownloadStatusText(std::uint8_t ubStatus);

    std::uint32_t GetOwnSessionId() const { return m_ulOwnSessionId; }
    bool IsResetPending() const { return m_fResetPending; }
    bool IsExecutePending() const { return m_fExecutePending; }
    bool IsLinkWaitRunning() const { return m_pLinkWait->IsRunning(); }
    bool IsDownloading() const { return m_Image.is_open(); }

    // CCommTransport
    char* GetMemory(unsigned char ubID, unsigned long ulSize) override;
    void MessageRecieved(unsigned char ubID, char* p, unsigned long ulSize) override;
    void MessageSent(unsigned char ubID, char const* p, unsigned long ulSize) override;
    void MessageReset(unsigned char ubID, char const* p, unsigned long ulSize) override;

    // CCommMonitor
    void LinkUp() override;
    bool LinkFailing(unsigned long ulCount) override;

    // The records are the endpoint's buffers, valid until the next message of their id.
    virtual void OnBoardInfo(unsigned char const*) {}
    virtual void OnQueryReply(unsigned char const*) {}
    virtual void OnExtQueryReply(unsigned char const*) {}
    virtual void OnDownloadStarted(SDownloadInfo const&, std::string const&) {}
    virtual void OnBlockSent(std::uint32_t, std::uint32_t) {}
    virtual void OnDownloadDone(std::uint8_t, std::uint8_t) {}
    // The link is up again after a reset request (the boot loader runs).
    virtual void BeginDownload() {}
    // The link is up again after an execute request.
    virtual void OnExecuteDone() {}
    // The link is up with no reboot pending.
    virtual void OnLinkReady() {}
    virtual void OnErrorCounters(unsigned char const*) {}
    virtual void OnErrorReply(unsigned char const*) {}
    virtual void OnSessionId(std::uint32_t ulSessionId) = 0;

protected:
    friend class CWaitSocketCom;
    void LinkWaitExpired();

    CCommDataLink* m_pDataLink;
    unsigned char m_aubBoardInfo[eBoardInfoSize] = {};
    unsigned char m_aubQueryReply[eQueryReplySize] = {};
    unsigned char m_aubErrorCounters[eErrorCountersSize] = {};
    unsigned char m_aubErrorReply[eErrorReplySize] = {};
    unsigned char m_aubExtQueryReply[eExtQueryReplySize] = {};

private:
    void SendBlock();
    void EndDownload(std::uint8_t ubStatus);
    void ReportReboot();
    void ReleaseBlock(char const* p);

    unsigned char m_aubIPData[SIPData::eSize] = {};
    std::unique_ptr<CWaitSocketCom> m_pLinkWait;
    bool m_fResetPending = false;
    bool m_fExecutePending = false;
    bool m_fReported = false;
    SDownloadInfo m_DownloadInfo;
    unsigned char m_aubDownloadInfo[SDownloadInfo::eSize] = {};
    unsigned char m_aubBlockRequest[eBlockRequestSize] = {};
    unsigned char m_ubDownloadStatus = 0;
    std::ifstream m_Image;
    // Blocks handed to the transport, each kept until it is sent or given back; a peer
    // that asks again before a block has gone out gets a second one, never a reused one.
    std::list<std::unique_ptr<char[]>> m_Blocks;
    unsigned char m_aubSessionId[eSessionIdSize] = {};
    std::uint32_t m_ulOwnSessionId = 0;
    unsigned char m_aubOwnSessionId[eSessionIdSize] = {};
};
