// CInstInitStartup: the start-up handshake of a unit's link on channel 0. It checks that
// the instrument runs the program of the unit's firmware image (the image's CRC-16 against
// the program CRC the instrument reports), downloads the image and restarts the instrument
// into it when the boot loader runs or the user agrees to an update, then reads the
// instrument's error counters, exchanges session ids and tells its owner whether the unit
// may go on. The unit's start-up object creates it with the data link and owns it.
//
// Firmware image, as far as it is read here:
//   bytes 8-11  u32 address of the image's version text, where byte 0 of the file is
//               loaded at 0x03E00000; an address outside the file gives an empty text
//   there       the version text, at most 31 characters, zero-terminated when shorter
//   whole file  the program whose CRC-16 the instrument reports
//
// The reboot-resume lock: a count of the long operations under way (unit start-ups among
// them); while it is held, the program is entered under RunOnce in the user's store, so
// that it is started again once at the next sign-in.
#pragma once

#include "comminstinitbase.h"
#include "commstartupfe.h"
#include "tm1shot.h"

#include <cstdint>
#include <memory>
#include <string>

class CInstConfigBase;

class CInstInitStartup : public CCommStartupFE, public CTimeOneShotEvH
{
public:
    enum : std::uint32_t
    {
        eImageBase = 0x03E00000,
        eImageVersionSize = 32,
        eQuestionDelayMs = 10,
        // An instrument still initialising is asked again this much later.
        eQueryRepeatMs = 500
    };
    enum : int
    {
        eTextDownloadFailed = 2350,
        eTextNoImage = 2351,
        eTextStillDifferent = 2355,
        eTextBoardCorrupt = 2356,
        eTextBoardMemory = 2357,
        eTextBoardFault = 2358,
        eTextBoardWarning1 = 2359,
        eTextBoardWarning2 = 2360,
        eTextInitFailed = 2362,
        eTextWrongSerial = 2367,
        eTextResetting = 2372,
        eTextStarting = 2373,
        eTextDownloading = 2374,
        eTextQuerying = 2375,
        eTextMatches = 2376,
        eTextCounters1 = 2020,
        eTextCounters2 = 2021
    };

    CInstInitStartup(CCommDataLink* pLink, CCommInstInitBase* pOwner,
                     std::shared_ptr<CInstConfigBase> pConfig);
    ~CInstInitStartup() override;

    void Start();

    // The version text of an image file; false when the file cannot be opened.
    static bool ReadImageVersion(std::string const& sPath, char (&acVersion)[eImageVersionSize]);
    // The CRC-16 of a whole file; false when it cannot be opened or read.
    static bool FileCRC(std::string const& sPath, std::uint16_t& uiCRC);

    char const* GetImageVersion() const { return m_acImageVersion; }
    bool IsUpdated() const { return m_fUpdated; }

    // CCommStartupFE
    void OnBoardInfo(unsigned char const* p) override;
    void OnQueryReply(unsigned char const* p) override;
    void OnExtQueryReply(unsigned char const* p) override;
    void OnDownloadDone(std::uint8_t ubKind, std::uint8_t ubStatus) override;
    void BeginDownload() override;
    void OnExecuteDone() override;
    void OnLinkReady() override;
    void OnErrorCounters(unsigned char const* p) override;
    void OnErrorReply(unsigned char const* p) override;
    void OnSessionId(std::uint32_t ulSessionId) override;
    bool LinkFailing(unsigned long ulCount) override;

    // CTimeOneShotEvH
    void TimeExpired() override;

private:
    enum class ETimerTask
    {
        eNone,
        eAskUpdate,
        eRepeatQuery
    };

    void Fail(int iTextId);
    void Query();
    void ProgramMatches(std::uint32_t ulState);
    void ProgramDiffers();
    void AskUpdate();
    void TakeVersions(unsigned char const* pBoot, unsigned char const* pApp);

    CCommInstInitBase* m_pOwner;
    std::shared_ptr<CInstConfigBase> m_pConfig;
    CTimeOneShot m_Timer;
    ETimerTask m_eTimerTask = ETimerTask::eNone;
    std::string m_sImagePath;
    char m_acImageVersion[eImageVersionSize] = {};
    bool m_fUpdated = false;
};

void RunOnceLock();
void RunOnceUnlock();
bool IsRunOnceLocked();
// Forgets the count and leaves the RunOnce entry as it is (the program is shutting its
// units down).
void DiscardRunOnceLock();
