// Channel 0 of the link, the controller's side: the desktop program asks which program runs
// here (application or boot loader), with which versions, CRC and address; it orders a
// restart into the boot loader or the application; a boot loader takes a new program file
// in blocks; both sides agree a session id. CCommStartupMassBase has the message handling,
// CCommStartupMass the program's own answers. The console process makes one CCommStartupMass
// with the boot-loader flag false: this application refuses every download.
//
// Query reply (message 14), 84 bytes, little-endian:
//   offset size
//    0     4    u32 set-up state: 0 setting up, 1 ready, 2 failed
//    4     4    u32 1 for the application, 0 for the boot loader
//    8     4    u32 CRC-16 of the installed program file in the low 16 bits
//   12    32    boot loader version text, NUL-terminated
//   44    32    application version text, NUL-terminated
//   76     4    IPv4 address, first octet first
//   80     4    IPv4 subnet mask, first octet first
//
// A restart (request 0 or 2) is only replied to; it happens when the desktop program then
// resets the link, which resets this channel. Requests whose data does not fit their
// receive area, or whose size is not the record's, are ignored.
#pragma once

#include "comstartup.h"
#include "pcsettings.h"

#include <cstdint>
#include <memory>

class CCommStartupMassBase : public CCommStartupBase
{
public:
    // Requests, replies and record sizes: those of the channel (CCommStartupBase).

    enum EStatus : std::uint8_t
    {
        eStatusComplete = 0,
        eStatusRefused = 1,
        eStatusCannotOpen = 3
    };
    explicit CCommStartupMassBase(CCommDataLink* pLink);
    ~CCommStartupMassBase() override;

    virtual void OnQuery() = 0;
    virtual void OnQueryError() = 0;
    virtual void DoReset() = 0;
    virtual void DoExecute() = 0;
    virtual std::uint32_t FlashBlockSize() const = 0;
    virtual std::uint32_t ComBlockSize() const = 0;
    // 1 refuses the download.
    virtual std::uint8_t CanDownload(SDownloadInfo const& info) = 0;
    virtual bool DoDownload(char const* pBuffer, std::uint32_t ulOffset, std::uint32_t ulLength,
                            SDownloadInfo const& info) = 0;
    virtual std::uint8_t CheckDownload(SDownloadInfo const& info) = 0;
    virtual void OnSetIPData(SIPData const& data) = 0;
    virtual void OnClearErrors() = 0;
    // A link reset during a download: whatever the download had open is given up.
    virtual void AbandonDownload() {}

    void ResetChannel() override;
    void MessageReset(unsigned char ubID, char const* p, unsigned long ul) override;
    char* GetMemory(unsigned char ubID, unsigned long ul) override;
    void MessageRecieved(unsigned char ubID, char* p, unsigned long ul) override;

    std::uint32_t SessionId() const { return m_ulSessionId; }
    bool IsDownloading() const { return m_pDownloadBuffer != nullptr; }

protected:
    // The query reply's record, kept here until the transport has sent it.
    unsigned char m_aubQueryReply[eQueryReplySize] = {};

private:
    void OnDownload();
    void OnDownloadBlock();
    void SendStatus(std::uint8_t ubStatus);
    void RequestBlock();

    bool m_fResetPending = false;
    bool m_fExecutePending = false;
    SDownloadInfo m_DownloadInfo;
    unsigned char m_aubDownloadInfo[SDownloadInfo::eSize] = {};
    std::uint32_t m_ulBlockOffset = 0;
    std::uint32_t m_ulBlockLength = 0;
    unsigned char m_aubBlockRequest[eBlockRequestSize] = {};
    std::uint8_t m_ubStatus = 0;
    std::unique_ptr<char[]> m_pDownloadBuffer;
    std::uint32_t m_ulFill = 0;
    std::uint32_t m_ulSessionId = 0;
    unsigned char m_aubRecievedSessionId[4] = {};
    unsigned char m_aubSessionReply[4] = {};
    unsigned char m_aubIPData[SIPData::eSize] = {};
};

class CCommStartupMass : public CCommStartupMassBase
{
public:
    CCommStartupMass(CCommDataLink* pLink, bool fBootLoader,
                     CPcSettings const& settings = CPcSettings::Instance());
    ~CCommStartupMass() override;

    void OnQuery() override;
    void OnQueryError() override;
    void DoReset() override;
    void DoExecute() override;
    std::uint32_t FlashBlockSize() const override { return 0x10000; }
    std::uint32_t ComBlockSize() const override { return 0x8000; }
    std::uint8_t CanDownload(SDownloadInfo const& info) override;
    bool DoDownload(char const* pBuffer, std::uint32_t ulOffset, std::uint32_t ulLength,
                    SDownloadInfo const& info) override;
    std::uint8_t CheckDownload(SDownloadInfo const& info) override;
    void OnSetIPData(SIPData const&) override {}
    void OnClearErrors() override {}
    void AbandonDownload() override;

private:
    void CloseProgramFile();

    CPcSettings const& m_Settings;
    std::uint32_t m_ulErrorCode = 0;
    unsigned char m_aubErrorReply[4] = {};
    bool m_fBootLoader;
    int m_iProgramFile = -1;
    bool m_fWriteFailed = false;
};
