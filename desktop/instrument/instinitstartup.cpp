/*
 * Carries one unit's start-up from the image check to the owner's OnStartupDone, one reply at a
 * time. Start reads the image's version and waits for the link; from there the reply handlers send
 * the next request or end the run. Both kinds of reply meet in ProgramMatches and ProgramDiffers:
 * a match leads through the error counters to the session id, a difference to a question. After a
 * download the path returns to Query, with m_fUpdated set so that a second difference ends the
 * run. m_eTimerTask says what the single timer does next.
 */
#include "instinitstartup.h"

#include "comcrc.h"
#include "comwire.h"
#include "instconfigbase.h"
#include "msgbox.h"
#include "programpath.h"
#include "userstore.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <fstream>

namespace
{
// Byte offsets into the replies. Fields wider than a byte can start at odd offsets, as eBoardSize
// does at 5, and are therefore read with LoadU32.
enum : std::size_t
{
    eCRCChunk = 2048,
    // Query reply
    eQueryState = 0,
    eQueryProgram = 4,
    eQueryCRC = 8,
    eQueryBootVersion = 12,
    eQueryAppVersion = 44,
    // Board information
    eBoardState = 0,
    eBoardProgram = 1,
    eBoardFlags = 3,
    eBoardSize = 5,
    eBoardBootVersion = 17,
    eBoardAppVersion = 49,
    eBoardRecords = 89,
    eBoardRecordsSize = 16 * 128,
    eMainBoardSerial = 28,
    eSerialChars = 4,
    eVersionChars = 32
};

enum : std::uint32_t
{
    eStateInitialising = 0,
    eStateReady = 1,
    eStateFailed = 2
};

// A version text of the instrument's: 32 8-bit characters, zero-terminated when shorter.
CStr VersionText(unsigned char const* p)
{
    char const* const psz = reinterpret_cast<char const*>(p);
    CStr s;
    s.SetString(psz, static_cast<int>(::strnlen(psz, eVersionChars)));
    return s;
}

CStr Trimmed(CStr const& s)
{
    std::wstring const& w = s.Text();
    std::size_t uiBegin = 0;
    std::size_t uiEnd = w.size();
    while (uiBegin < uiEnd && std::iswspace(static_cast<wint_t>(w[uiBegin])))
        ++uiBegin;
    while (uiEnd > uiBegin && std::iswspace(static_cast<wint_t>(w[uiEnd - 1])))
        --uiEnd;
    return CStr(w.substr(uiBegin, uiEnd - uiBegin));
}
} // namespace

CInstInitStartup::CInstInitStartup(CCommDataLink* pLink, CCommInstInitBase* pOwner,
                                   std::shared_ptr<CInstConfigBase> pConfig)
    : CCommStartupFE(pLink), m_pOwner(pOwner), m_pConfig(std::move(pConfig))
{
    m_Timer.SetHandler(this);
}

CInstInitStartup::~CInstInitStartup()
{
    m_Timer.Stop();
}

bool CInstInitStartup::ReadImageVersion(std::string const& sPath,
                                        char (&acVersion)[eImageVersionSize])
{
    // Clearing the whole buffer first leaves an empty text on each early return and zeros behind a
    // text cut short by the end of the file.
    std::memset(acVersion, 0, sizeof acVersion);
    std::ifstream image(sPath, std::ios::binary);
    if (!image.is_open())
        return false;
    unsigned char aubAddress[4] = {};
    if (!image.seekg(8) || !image.read(reinterpret_cast<char*>(aubAddress), sizeof aubAddress))
        return true; // too short to name a version
    std::uint32_t const ulAddress = LoadU32(aubAddress);
    // Below the base the unsigned subtraction further down would wrap round to a huge offset.
    if (ulAddress < eImageBase || !image.seekg(0, std::ios::end))
        return true;
    std::streamoff const llSize = image.tellg();
    // An address of 0x03E00200 gives offset 0x200, byte 512 of the file.
    std::streamoff const llOffset = ulAddress - eImageBase;
    if (llOffset >= llSize)
        return true;
    image.seekg(llOffset);
    // With 10 bytes left in the file only 10 are read; with 32 or more the last one is then
    // overwritten by the terminator, which leaves 31 characters.
    std::streamsize const n = std::min<std::streamoff>(llSize - llOffset, eImageVersionSize);
    image.read(acVersion, n);
    acVersion[eImageVersionSize - 1] = 0;
    return true;
}

bool CInstInitStartup::FileCRC(std::string const& sPath, std::uint16_t& uiCRC)
{
    std::ifstream image(sPath, std::ios::binary);
    if (!image.is_open())
        return false;
    CCommCRC const crc;
    char acChunk[eCRCChunk];
    unsigned short uiRunning = 0;
    // A short last read sets the fail state, yet its bytes still count: 5000 bytes come as 2048,
    // 2048 and 904. The running CRC is handed on from chunk to chunk, and an empty file gives 0.
    while (image)
    {
        image.read(acChunk, sizeof acChunk);
        std::streamsize const n = image.gcount();
        if (n > 0)
            uiRunning = crc(acChunk, static_cast<unsigned int>(n), uiRunning);
    }
    // End of file also ends the loop, so only bad() tells a read error; uiCRC is then left as it
    // was.
    if (image.bad())
        return false;
    uiCRC = uiRunning;
    return true;
}

void CInstInitStartup::Start()
{
    m_fUpdated = false;
    m_sImagePath = m_pConfig->GetImageFile().GetNativePath();
    // The version is kept for OnBoardInfo, and a missing image ends the start-up before the link
    // is waited for.
    if (!ReadImageVersion(m_sImagePath, m_acImageVersion))
    {
        Fail(eTextNoImage);
        return;
    }
    StartLinkWait();
}

// Ends the start-up with a message. Callers do nothing further after it, since the owner has then
// been told the result.
void CInstInitStartup::Fail(int iTextId)
{
    m_pOwner->ShowUnitMessage(iTextId);
    m_pOwner->OnStartupDone(false);
}

void CInstInitStartup::Query()
{
    // A link that came up again starts over; whatever the last one had planned is moot.
    m_Timer.Stop();
    m_eTimerTask = ETimerTask::eNone;
    m_pOwner->SetProgressText(eTextQuerying);
    SendQuery();
}

void CInstInitStartup::OnLinkReady()
{
    Query();
}

void CInstInitStartup::OnExecuteDone()
{
    Query();
}

void CInstInitStartup::TakeVersions(unsigned char const* pBoot, unsigned char const* pApp)
{
    CStr const sBoot = VersionText(pBoot);
    CStr const sApp = VersionText(pApp);
    m_pConfig->SetVersions(sBoot, sApp);
    m_pOwner->SetProgressBootVersion(sBoot);
    m_pOwner->SetProgressAppVersion(sApp);
}

void CInstInitStartup::OnQueryReply(unsigned char const* p)
{
    TakeVersions(p + eQueryBootVersion, p + eQueryAppVersion);
    if (LoadU32(p + eQueryProgram) == 0)
    {
        BeginDownload();
        return;
    }
    std::uint16_t uiCRC = 0;
    if (!FileCRC(m_sImagePath, uiCRC))
    {
        Fail(eTextNoImage);
        return;
    }
    // The 16-bit CRC is widened for the comparison, so a reported value above 0xFFFF counts as a
    // different program.
    if (LoadU32(p + eQueryCRC) == uiCRC)
        ProgramMatches(LoadU32(p + eQueryState));
    else
        ProgramDiffers();
}

void CInstInitStartup::ProgramMatches(std::uint32_t ulState)
{
    m_pOwner->SetProgressText(eTextMatches);
    switch (ulState)
    {
    case eStateInitialising:
        // After 500 ms TimeExpired sends the query again, and its reply runs through the same
        // checks, for as long as the state stays 0.
        m_eTimerTask = ETimerTask::eRepeatQuery;
        m_Timer.Start(eQueryRepeatMs);
        break;
    case eStateReady:
        SendErrorQuery();
        break;
    case eStateFailed:
        Fail(eTextInitFailed);
        break;
    default:
        break;
    }
}

void CInstInitStartup::ProgramDiffers()
{
    // The image was already downloaded in this run; asking again could go round for ever.
    if (m_fUpdated)
    {
        Fail(eTextStillDifferent);
        return;
    }
    // The question waits for the reply's handling to end before it opens.
    m_eTimerTask = ETimerTask::eAskUpdate;
    m_Timer.Start(eQuestionDelayMs);
}

void CInstInitStartup::TimeExpired()
{
    // The task is cleared before it is carried out, so one set while AskUpdate has its box open is
    // not wiped afterwards.
    ETimerTask const eTask = m_eTimerTask;
    m_eTimerTask = ETimerTask::eNone;
    if (eTask == ETimerTask::eRepeatQuery)
        SendQuery();
    else if (eTask == ETimerTask::eAskUpdate)
        AskUpdate();
}

void CInstInitStartup::AskUpdate()
{
    CStr const sQuestion(
        FormatFromStringId(static_cast<unsigned int>(m_pOwner->GetUpdateQuestionId())) %
        m_pOwner->GetUnitTitle().Text());
    CMsgBox box;
    box.AskYesNo(sQuestion, m_pOwner->GetProgressWindow());
    if (box.IsYes())
    {
        m_pOwner->SetProgressText(eTextResetting);
        SendReset();
    }
    else
        m_pOwner->OnStartupDone(false);
}

void CInstInitStartup::OnBoardInfo(unsigned char const* p)
{
    TakeVersions(p + eBoardBootVersion, p + eBoardAppVersion);
    unsigned char const ubFlags = p[eBoardFlags];
    struct SCondition
    {
        unsigned char m_ubFlag;
        int m_iText;
        bool m_fFails;
    };
    // Flag 0x04 counts only when the reported size is 0x400000 or less. Flags 0x14 with a size of
    // 0x800000 therefore show just the text for 0x10, and the start-up goes on.
    bool const fSmallMemory = LoadU32(p + eBoardSize) <= 0x400000u;
    SCondition const aConditions[] = {{0x02, eTextBoardCorrupt, true},
                                      {0x04, eTextBoardMemory, true},
                                      {0x08, eTextBoardFault, true},
                                      {0x10, eTextBoardWarning1, false},
                                      {0x20, eTextBoardWarning2, false}};
    bool fFailed = false;
    for (SCondition const& c : aConditions)
    {
        if ((ubFlags & c.m_ubFlag) == 0 || (c.m_ubFlag == 0x04 && !fSmallMemory))
            continue;
        m_pOwner->ShowUnitMessage(c.m_iText);
        fFailed = fFailed || c.m_fFails;
    }
    if (fFailed)
    {
        m_pOwner->OnStartupDone(false);
        return;
    }
    if (p[eBoardProgram] == 0)
    {
        BeginDownload();
        return;
    }
    char const* const pszApp = reinterpret_cast<char const*>(p + eBoardAppVersion);
    // This reply is judged by version text, not by CRC; m_acImageVersion was filled in Start.
    if (std::strncmp(pszApp, m_acImageVersion, eVersionChars) == 0)
        ProgramMatches(p[eBoardState]);
    else
        ProgramDiffers();
}

void CInstInitStartup::OnExtQueryReply(unsigned char const* p)
{
    std::memcpy(m_aubQueryReply, p, eQueryReplySize);
    std::memcpy(m_aubBoardInfo + eBoardRecords, p + eQueryReplySize, eBoardRecordsSize);
    if (!m_pConfig->IsDemoSerial())
    {
        CStr const sSerial = m_pConfig->GetSerial();
        // Only the first four characters count, blanks at the ends aside: a unit serial of "123 A"
        // is cut to "123 " and matches a board text of "123". A demo unit skips the check.
        CStr const sUnit(sSerial.Text().substr(0, eSerialChars));
        char const* const pszBoard =
            reinterpret_cast<char const*>(p + eQueryReplySize + eMainBoardSerial);
        CStr sBoard;
        sBoard.SetString(pszBoard, static_cast<int>(::strnlen(pszBoard, eSerialChars)));
        if (Trimmed(sUnit).Text() != Trimmed(sBoard).Text())
        {
            Fail(eTextWrongSerial);
            return;
        }
    }
    OnQueryReply(m_aubQueryReply);
}

void CInstInitStartup::BeginDownload()
{
    m_pOwner->SetProgressText(eTextDownloading);
    StartDownload(m_sImagePath, 1);
}

void CInstInitStartup::OnDownloadDone(std::uint8_t, std::uint8_t ubStatus)
{
    if (ubStatus != eDownloadDone)
    {
        Fail(DownloadStatusText(ubStatus));
        return;
    }
    m_pOwner->SetProgressText(eTextStarting);
    // Set before the restart, so that the query after OnExecuteDone finds it and ProgramDiffers
    // does not ask a second time.
    m_fUpdated = true;
    SendExecute();
}

void CInstInitStartup::OnErrorCounters(unsigned char const* p)
{
    // Bytes 0, 3, 4, 9 and 14 decide; the wider fields between them are logged but do not trigger
    // the log by themselves.
    if ((p[0] | p[3] | p[4] | p[9] | p[14]) != 0)
    {
        auto const u = [](unsigned int ui) { return ui; };
        CMsgBox().Log(CStr(FormatFromStringId(eTextCounters1) % u(p[0]) % u(LoadU16(p + 1)) %
                           u(p[3]) % u(p[4]) % u(LoadU32(p + 5))));
        CMsgBox().Log(CStr(FormatFromStringId(eTextCounters2) % u(p[9]) % u(LoadU32(p + 10)) %
                           u(p[14]) % u(LoadU32(p + 15))));
        SendClearErrors();
    }
    SendSessionId();
}

void CInstInitStartup::OnErrorReply(unsigned char const*)
{
    SendSessionId();
}

void CInstInitStartup::OnSessionId(std::uint32_t ulSessionId)
{
    // Stored first, so that the owner finds IsSessionChanged settled when it hears of the success.
    m_pConfig->SetSessionID(ulSessionId);
    m_pOwner->OnStartupDone(true);
}

bool CInstInitStartup::LinkFailing(unsigned long ulCount)
{
    // A count beyond int's range could turn negative in the conversion, so 0x80000000 becomes
    // 0x7FFFFFFF.
    int const iRetries = static_cast<int>(std::min<unsigned long>(ulCount, 0x7FFFFFFF));
    bool const fGiveUp = m_pOwner->OnLinkFailing(iRetries);
    if (fGiveUp)
        m_pOwner->CloseProgressDialog();
    return fGiveUp;
}

// ---- reboot-resume lock ----

namespace
{
int& RunOnceCount()
{
    static int s_iCount = 0;
    return s_iCount;
}

// The registration goes by the program's name; a store that cannot be written is not
// reported.
void RegisterRunOnce()
{
    CFileSpec const program = GetProgramFileSpec();
    NUserStore::WriteValue(NUserStore::s_pszRunOnceKey, program.GetName().Text(),
                           program.GetPath().Text());
}

void RemoveRunOnce()
{
    NUserStore::DeleteValue(NUserStore::s_pszRunOnceKey, GetProgramFileSpec().GetName().Text());
}
} // namespace

void RunOnceLock()
{
    if (RunOnceCount() == 0)
        RegisterRunOnce();
    ++RunOnceCount();
}

void RunOnceUnlock()
{
    // A count of 0 is left alone. After DiscardRunOnceLock the late unlocks therefore end here and
    // do not remove the entry.
    if (RunOnceCount() <= 0)
        return;
    if (--RunOnceCount() == 0)
        RemoveRunOnce();
}

bool IsRunOnceLocked()
{
    return RunOnceCount() > 0;
}

void DiscardRunOnceLock()
{
    RunOnceCount() = 0;
}
