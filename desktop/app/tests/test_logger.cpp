/*
 * Runs the application's message boxes and logger in a temporary folder and checks both the bytes
 * of the log file and what reaches the screen. LoggerTest swaps in a fresh CLogger whose factory
 * makes a CTestLogUI, which records into SScreen and takes its answers from a queue. Messages sent
 * through CMsgBox wait in the logger until OpenLog and then go to the file as UTF-16 and to the
 * interface. Tests of conversion, repair and cutting write a log first and then open a logger on
 * it. The closing tests use CLogUI directly, without a logger.
 */
#include "inifile.h"
#include "logger.h"
#include "logui.h"
#include "msgbox.h"
#include "programpath.h"

#include "documentlog.h"

#include "../../document/tests/tempdir.h"
#include "filebytes.h"

#include "applog_ref.inc"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <regex>
#include <sstream>

namespace
{
// What the log's user interface was given, kept by the test while the logger owns the
// interface itself.
struct SScreen
{
    struct SShown
    {
        std::wstring m_sText;
        int m_iKind;
        CWnd* m_pParent;
        bool m_fPostStyle;
    };
    std::vector<std::wstring> m_Lines;
    std::vector<SShown> m_Shown;
    std::deque<int> m_Answers; // the user's answers, in turn; 0 when none is left
    int m_iLogWindowCalls = 0;
};

// Refers to the screen instead of owning it, because the logger destroys the interface while the
// test still reads what was recorded. The screen therefore has to outlive the logger.
class CTestLogUI : public CLogUIInterface
{
public:
    CTestLogUI(SScreen& screen, CFileSpec log, unsigned int uMax)
        : m_Screen(screen), m_Log(std::move(log)), m_uMax(uMax)
    {
    }
    CFileSpec GetLogFile() override { return m_Log; }
    unsigned int GetMaxLogSize() override { return m_uMax; }
    void AddLine(CStr const& sLine) override { m_Screen.m_Lines.push_back(sLine.Text()); }
    int ShowLogWindow(bool) override { return ++m_Screen.m_iLogWindowCalls; }
    // Records the call and then takes one answer from the queue whatever the kind, so a plain
    // message uses up an answer as well. With the queue empty it returns 0.
    int Show(CStr const& sText, int iKind, CWnd* pParent, bool fPostStyle) override
    {
        m_Screen.m_Shown.push_back({sText.Text(), iKind, pParent, fPostStyle});
        if (m_Screen.m_Answers.empty())
            return 0;
        int const iAnswer = m_Screen.m_Answers.front();
        m_Screen.m_Answers.pop_front();
        return iAnswer;
    }
    bool ReplacePostedText(CStr const&, CStr const&) override { return false; }

private:
    SScreen& m_Screen;
    CFileSpec m_Log;
    unsigned int m_uMax;
};

// Writes the low byte first and makes one unit of each wide character, so a character above U+FFFF
// would be cut. The lines the tests build with it are ASCII.
std::string Utf16(std::wstring const& s)
{
    std::string out;
    for (wchar_t c : s)
        out += std::string{static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF)};
    return out;
}

// The log's text behind its byte-order mark.
std::wstring LogText(std::string const& bytes)
{
    std::wstring s;
    // A single byte left at the end is ignored. The casts to unsigned char matter: where char is
    // signed, a byte of 0xB5 would turn negative and fill the upper bits of the character.
    for (std::size_t ui = 2; ui + 1 < bytes.size(); ui += 2)
        s += static_cast<wchar_t>(static_cast<unsigned char>(bytes[ui]) |
                                  (static_cast<unsigned char>(bytes[ui + 1]) << 8));
    return s;
}

// A line feed ends a line and does not begin another: two lines, each with its line feed, give two
// elements and no empty third.
std::vector<std::wstring> SplitLines(std::wstring const& s)
{
    std::vector<std::wstring> lines;
    std::wstringstream is(s);
    for (std::wstring sLine; std::getline(is, sLine);)
        lines.push_back(sLine);
    return lines;
}

// One entry line: the fixed date and time, two blanks, the text.
bool IsEntry(std::wstring const& sLine, std::wstring const& sText)
{
    // Date and time take 17 characters and the blanks two, so the text starts at index 19. The dot
    // does not match a carriage return, so one left in the line makes the match fail.
    std::wregex const entry(L"[0-9]{2}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  (.*)");
    std::wsmatch match;
    return std::regex_match(sLine, match, entry) && match[1] == sText;
}

class LoggerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The new logger has to be in place before the factory is set, because Instance() would
        // otherwise still be the previous one. The program path set next makes the log 4175.LOG in
        // the temporary folder.
        m_pOld = CLogger::SetInstance(std::make_shared<CLogger>());
        SetProgramFileSpec(CFileSpec(CStr(m_Dir.Folder() + L"4175")));
        m_uMax = 409600;
        CLogger::Instance().SetLogUIFactory(
            [this](CFileSpec const& log, CFileSpec const&)
            { return std::make_unique<CTestLogUI>(m_Screen, log, m_uMax); });
    }
    void TearDown() override
    {
        // Putting the old logger back lets go of the test's logger, and of the interface that
        // refers to m_Screen, while m_Screen still exists.
        CLogger::SetInstance(m_pOld);
        SetProgramFileSpec(CFileSpec());
    }

    std::filesystem::path LogPath() const { return m_Dir.Path() / "4175.LOG"; }
    std::vector<std::wstring> LogLines() const { return SplitLines(LogText(ReadBytes(LogPath()))); }

    CTempDir m_Dir;
    SScreen m_Screen;
    unsigned int m_uMax = 0;
    std::shared_ptr<CLogger> m_pOld;
};
} // namespace

TEST_F(LoggerTest, MessagesBeforeTheLogIsOpenAreKeptAndWritten)
{
    // With no log open a question does not wait for an answer but gets the declining one: No for
    // yes/no, Cancel for the other two. All six messages go into the queue.
    CMsgBox().Log(CStr(L"  first note  "));
    CMsgBox box;
    box.AskYesNo(CStr(L"Continue?"));
    EXPECT_TRUE(box.IsNo()); // answered at once
    CMsgBox cancel;
    cancel.AskYesNoCancel(CStr(L"Save?"));
    EXPECT_TRUE(cancel.IsCancel());
    CMsgBox ok;
    ok.AskOkCancel(CStr(L"Proceed?"));
    EXPECT_TRUE(ok.IsCancel());
    CMsgBox().Show(CStr(L"a warning"));
    CMsgBox().Post(CStr(L"posted"));
    EXPECT_FALSE(CMsgBox::IsLogOpen());
    EXPECT_EQ(CLogger::Instance().GetPending().size(), 6u);
    EXPECT_TRUE(CMsgBox::GetLogFileSpec().IsEmpty());

    // Opening empties the queue into the file in the order of the calls. The blanks round the
    // first note are gone by then.
    ASSERT_TRUE(CMsgBox::OpenLog());
    EXPECT_TRUE(CMsgBox::IsLogOpen());
    EXPECT_TRUE(CLogger::Instance().GetPending().empty());
    EXPECT_EQ(CMsgBox::GetLogFileSpec().GetPath().Text(), m_Dir.Folder() + L"4175.LOG");

    std::vector<std::wstring> const lines = LogLines();
    std::vector<std::wstring> const texts = {L"first note", L"Continue?", L"Save?",
                                             L"Proceed?",   L"a warning", L"posted"};
    ASSERT_EQ(lines.size(), texts.size());
    for (std::size_t ui = 0; ui < texts.size(); ++ui)
        EXPECT_TRUE(IsEntry(lines[ui], texts[ui])) << CStr(lines[ui]).GetAsciiPtr();
    // The questions are only logged now, never asked; the rest keep their kinds.
    std::vector<int> kinds;
    for (SScreen::SShown const& shown : m_Screen.m_Shown)
        kinds.push_back(shown.m_iKind);
    EXPECT_EQ(kinds, (std::vector<int>{eMsgLog, eMsgLog, eMsgLog, eMsgLog, eMsgShow, eMsgPost}));
}

TEST_F(LoggerTest, LogFileFormat)
{
    ASSERT_TRUE(CMsgBox::OpenLog());
    // U+1D11E lies 0xD11E above 0x10000, which splits into 0x34 and 0x11E and gives the units D834
    // and DD1E. Low byte first, these are the bytes 34 D8 1E DD searched for below.
    CMsgBox().Log(CStr(L"one \u00b5m \U0001d11e"));
    // The pair of carriage return and line feed, the line feed alone and the carriage return alone
    // each count as one break, and the last break adds no empty line: four lines here, five in the
    // file.
    CMsgBox().Log(CStr(L"first line\r\nsecond line\nthird\rfourth\n"));
    std::string const bytes = ReadBytes(LogPath());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(bytes.find(std::string("\r\0", 2)), std::string::npos); // no carriage return
    EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\n\0", 2));
    // A character above U+FFFF is a surrogate pair.
    EXPECT_NE(bytes.find(std::string("\x34\xD8\x1E\xDD", 4)), std::string::npos);

    std::vector<std::wstring> const lines = LogLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1].substr(19), L"first line");
    // Continuation lines begin with a tab: no entry pattern anchored at the line start
    // takes them for entries of their own.
    EXPECT_EQ(lines[2], L"\tsecond line");
    EXPECT_EQ(lines[3], L"\tthird");
    EXPECT_EQ(lines[4], L"\tfourth");
    std::wregex const anchored(L"^[0-9]+/[0-9]+/[0-9]+ [0-9]+:[0-9]+:[0-9]+");
    for (std::size_t ui = 2; ui < lines.size(); ++ui)
        EXPECT_FALSE(std::regex_search(lines[ui], anchored));
    // The screen gets the entry as the text was given.
    ASSERT_EQ(m_Screen.m_Lines.size(), 2u);
    EXPECT_NE(m_Screen.m_Lines[1].find(L"first line\r\nsecond line"), std::wstring::npos);
}

TEST_F(LoggerTest, EmptyTextsAreNeverLogged)
{
    ASSERT_TRUE(CMsgBox::OpenLog());
    CMsgBox blank;
    // A text of nothing but blanks is dropped before it reaches the interface, so the question
    // below is not asked and its answer stays eAnswerNone.
    blank.Show(CStr(L"   "));
    blank.AskYesNo(CStr(L" \t "));
    EXPECT_EQ(blank.GetAnswer(), eAnswerNone);
    EXPECT_TRUE(m_Screen.m_Shown.empty());

    // A text id whose text is empty still shows an empty box, and logs nothing.
    CMsgBox().Show(999999u);
    ASSERT_EQ(m_Screen.m_Shown.size(), 1u);
    EXPECT_EQ(m_Screen.m_Shown[0].m_sText, L"");
    EXPECT_EQ(m_Screen.m_Shown[0].m_iKind, eMsgShow);
    EXPECT_EQ(ReadBytes(LogPath()), "\xFF\xFE");
    EXPECT_TRUE(m_Screen.m_Lines.empty());
}

TEST_F(LoggerTest, QuestionsAreAnsweredThroughTheInterface)
{
    ASSERT_TRUE(CMsgBox::OpenLog());
    // Only an address to compare: CTestLogUI stores the pointer and does not touch what it points
    // to.
    CWnd* const pParent = reinterpret_cast<CWnd*>(&m_Screen);
    // The first three go to the three questions. The fourth is taken by Show, which must ignore
    // it; the posts after that find the queue empty and get 0.
    m_Screen.m_Answers = {eAnswerNo, eAnswerCancel, eAnswerOkYes, eAnswerCancel};
    CMsgBox yesNo;
    yesNo.AskYesNo(CStr(L"Delete?"), pParent);
    EXPECT_TRUE(yesNo.IsNo());
    CMsgBox yesNoCancel;
    yesNoCancel.AskYesNoCancel(CStr(L"Save changes?"));
    EXPECT_TRUE(yesNoCancel.IsCancel());
    CMsgBox okCancel;
    okCancel.AskOkCancel(1392u);
    EXPECT_TRUE(okCancel.IsYes());
    CMsgBox shown;
    shown.Show(CStr(L"Shown"), pParent); // not a question: the answer is not kept
    EXPECT_EQ(shown.GetAnswer(), eAnswerNone);
    CMsgBox().PostUnique(CStr(L"unique"), false);
    CMsgBox().PostUnique(1000u, false);

    ASSERT_EQ(m_Screen.m_Shown.size(), 6u);
    EXPECT_EQ(m_Screen.m_Shown[0].m_pParent, pParent);
    EXPECT_EQ(m_Screen.m_Shown[0].m_iKind, eMsgAskYesNo);
    EXPECT_TRUE(m_Screen.m_Shown[0].m_fPostStyle); // questions always in post style
    EXPECT_EQ(m_Screen.m_Shown[1].m_iKind, eMsgAskYesNoCancel);
    EXPECT_EQ(m_Screen.m_Shown[2].m_iKind, eMsgAskOkCancel);
    EXPECT_EQ(m_Screen.m_Shown[2].m_sText, CStr(1392u).Trim().Text());
    EXPECT_EQ(m_Screen.m_Shown[3].m_pParent, pParent);
    EXPECT_EQ(m_Screen.m_Shown[4].m_iKind, eMsgPostUnique);
    EXPECT_FALSE(m_Screen.m_Shown[4].m_fPostStyle);
    EXPECT_EQ(m_Screen.m_Shown[5].m_sText, CStr(1000u).Text());
    EXPECT_EQ(LogLines().size(), 6u); // every one of them is logged

    CMsgBox::ShowLogWindow(true);
    EXPECT_EQ(m_Screen.m_iLogWindowCalls, 1);
}

TEST_F(LoggerTest, AnOldNarrowLogIsConverted)
{
    // Each case needs a logger of its own, because the conversion happens on opening. An old byte
    // becomes a unit with a zero upper byte, so 0xB5 turns into B5 00 with no code page involved.
    for (SConversion const& c : s_aConversions)
    {
        SCOPED_TRACE(c.m_pszName);
        WriteBytes(LogPath(), c.m_sOld);
        CLogger logger;
        logger.SetLogUIFactory([this](CFileSpec const& log, CFileSpec const&)
                               { return std::make_unique<CTestLogUI>(m_Screen, log, m_uMax); });
        ASSERT_TRUE(logger.Open());
        std::string const sNew = ReadBytes(LogPath());
        EXPECT_EQ(sNew, c.m_sNew);
        // Each old byte is the unit of the same value, none replaced.
        std::wstring sUnits;
        for (unsigned char ub : c.m_sOld)
            sUnits += static_cast<wchar_t>(ub);
        EXPECT_EQ(LogText(sNew), sUnits);
        EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / "4175.CPY"));
    }
}

TEST_F(LoggerTest, ALogCutInsideAUnitIsWrittenOnFromItsLastWholeUnit)
{
    std::wstring const sFirst = L"06/30/24 14:05:09  first entry";
    std::wstring const sSecond = L"06/30/24 14:05:10  second entry";
    std::string const sWhole = "\xFF\xFE" + Utf16(sFirst + L'\n' + sSecond + L'\n');
    // The byte where the second line starts: the first has 30 characters and a line feed, so 2 + 2
    // * 31 = 64. The whole file has 128 bytes.
    std::size_t const uiSecond = 2 + 2 * (sFirst.size() + 1);
    struct SCase
    {
        char const* m_pszName;
        std::size_t m_uiSize;
        std::vector<std::wstring> m_Kept; // the lines before the new entry
    };
    // With 127 bytes both lines stay and only the line feed has to be made good. With 64 + 20 + 1
    // = 85, ten characters of the second line stay. With 3, only the mark is whole. The new entry
    // must start on a line of its own each time, so the file has the kept lines and two more.
    SCase const cases[] = {
        {"the last line feed's second byte lost", sWhole.size() - 1, {sFirst, sSecond}},
        {"cut inside the last entry's text",
         uiSecond + 2 * 10 + 1,
         {sFirst, sSecond.substr(0, 10)}},
        {"cut inside the first unit", 3, {}},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        WriteBytes(LogPath(), sWhole.substr(0, c.m_uiSize));
        CLogger logger;
        logger.SetLogUIFactory([this](CFileSpec const& log, CFileSpec const&)
                               { return std::make_unique<CTestLogUI>(m_Screen, log, m_uMax); });
        ASSERT_TRUE(logger.Open());
        logger.Write(CStr(L"new entry"));
        logger.Write(CStr(L"one more"));
        std::string const bytes = ReadBytes(LogPath());
        EXPECT_EQ(bytes.size() % 2, 0u);
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
        std::vector<std::wstring> const lines = LogLines();
        ASSERT_EQ(lines.size(), c.m_Kept.size() + 2);
        for (std::size_t ui = 0; ui < c.m_Kept.size(); ++ui)
            EXPECT_EQ(lines[ui], c.m_Kept[ui]);
        EXPECT_TRUE(IsEntry(lines[lines.size() - 2], L"new entry"));
        EXPECT_TRUE(IsEntry(lines.back(), L"one more"));
    }
}

TEST_F(LoggerTest, TheLogIsCutBackAtALineBoundary)
{
    // Lines of 100 units (99 and a line feed) behind the mark; the line feed at byte
    // 50,000 + 2k ends one of them.
    auto make = [](std::size_t uiBytes)
    {
        std::string bytes("\xFF\xFE", 2);
        std::wstring sLine;
        int iLine = 0;
        while (bytes.size() < uiBytes)
        {
            sLine = std::to_wstring(iLine++);
            sLine.resize(99, L'x');
            sLine += L'\n';
            bytes += Utf16(sLine);
        }
        bytes.resize(uiBytes);
        return bytes;
    };
    // The log is cut at 50,000 bytes above the maximum, here 459,600, and not at the maximum
    // itself. After a cut there is room for many entries before the next one.
    std::size_t const uiLimit = 409600 + 50000;

    // Below the limit: kept as it is.
    std::string const sBelow = make(uiLimit - 2);
    WriteBytes(LogPath(), sBelow);
    {
        CLogger logger;
        logger.SetLogUIFactory([this](CFileSpec const& log, CFileSpec const&)
                               { return std::make_unique<CTestLogUI>(m_Screen, log, m_uMax); });
        ASSERT_TRUE(logger.Open());
        EXPECT_EQ(ReadBytes(LogPath()), sBelow);
    }

    // At the limit: cut on opening to what follows the first line feed from byte 50,000.
    std::string const sAt = make(uiLimit);
    // Steps of two keep the search on unit boundaries. With lines of 200 bytes behind the mark,
    // the unit at byte 50,000 is itself a line feed, so the cut falls at 50,002 and leaves 2 +
    // 459,600 - 50,002 = 409,600 bytes, just within the maximum.
    std::size_t uiCut = 50000;
    while (sAt.compare(uiCut, 2, std::string("\n\0", 2)) != 0)
        uiCut += 2;
    uiCut += 2;
    WriteBytes(LogPath(), sAt);
    {
        CLogger logger;
        logger.SetLogUIFactory([this](CFileSpec const& log, CFileSpec const&)
                               { return std::make_unique<CTestLogUI>(m_Screen, log, m_uMax); });
        ASSERT_TRUE(logger.Open());
        std::string const sCut = ReadBytes(LogPath());
        EXPECT_EQ(sCut, std::string("\xFF\xFE", 2) + sAt.substr(uiCut));
        EXPECT_LE(sCut.size(), 409600u);
        EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / "4175.CPY"));
    }

    // Crossing the limit while writing: the next write cuts first, then appends its line.
    std::size_t const uiWhole = 2 + 200 * ((uiLimit - 2) / 200 - 1); // whole lines only
    // This writes 459,202 bytes. The long entry adds 19 + 218 + 1 units, or 476 bytes, and makes
    // 459,678: over the limit, but a write does not cut after itself. The next one cuts at 50,002,
    // which leaves 409,678, and adds its 66 bytes for 409,744.
    WriteBytes(LogPath(), make(uiWhole));
    ASSERT_TRUE(CMsgBox::OpenLog());
    std::wstring const sLong = L"crosses the limit " + std::wstring(200, L'x');
    CMsgBox().Log(CStr(sLong));
    EXPECT_GE(ReadBytes(LogPath()).size(), uiLimit);
    CMsgBox().Log(CStr(L"after the cut"));
    std::string const sAfter = ReadBytes(LogPath());
    EXPECT_LT(sAfter.size(), 409600u + 200);
    EXPECT_EQ(sAfter.substr(0, 2), "\xFF\xFE");
    std::vector<std::wstring> const lines = LogLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(IsEntry(lines[lines.size() - 2], sLong));
    EXPECT_TRUE(IsEntry(lines.back(), L"after the cut"));
}

TEST_F(LoggerTest, ALogThatCannotBeOpenedSaysSo)
{
    // The folder none does not exist, so opening fails with ENOENT, and the message expected below
    // is built from that code.
    SetProgramFileSpec(CFileSpec(CStr(m_Dir.Folder() + L"none/4175")));
    CMsgBox().Log(CStr(L"queued"));
    EXPECT_FALSE(CMsgBox::OpenLog());
    EXPECT_FALSE(CMsgBox::IsLogOpen());
    ASSERT_EQ(m_Screen.m_Shown.size(), 1u);
    EXPECT_EQ(m_Screen.m_Shown[0].m_iKind, eMsgShow);
    EXPECT_EQ(m_Screen.m_Shown[0].m_sText, CStr(FormatFromStringId(1565) % ENOENT).Text());
    EXPECT_EQ(CLogger::Instance().GetPending().size(), 1u); // the queue stays
    // Lines still reach the screen while the file is closed.
    CMsgBox().Log(CStr(L"to the screen only"));
    ASSERT_EQ(m_Screen.m_Lines.size(), 2u);
    EXPECT_TRUE(IsEntry(m_Screen.m_Lines[1], L"to the screen only"));
}

TEST_F(LoggerTest, FileAndSocketErrors)
{
    ASSERT_TRUE(CMsgBox::OpenLog());
    EXPECT_EQ(ReportFileError(2, CStr()), 0); // no path, nothing reported
    EXPECT_TRUE(m_Screen.m_Shown.empty());

    ReportFileError(2, CStr(L"/data/x.smp"));
    CMsgBox::ShowFileError(1009, CFileSpec(L"/data/y.smp"));
    ASSERT_EQ(m_Screen.m_Shown.size(), 2u);
    EXPECT_EQ(m_Screen.m_Shown[0].m_iKind, eMsgShow);
    EXPECT_EQ(m_Screen.m_Shown[0].m_sText, CStr(FormatFromStringId(1392) % L"/data/x.smp" % 2 %
                                                CStr(L"No such file or directory").Text())
                                               .Text());
    EXPECT_NE(m_Screen.m_Shown[1].m_sText.find(CStr(1417u).Text()), std::wstring::npos);
    EXPECT_NE(m_Screen.m_Shown[1].m_sText.find(L"/data/y.smp"), std::wstring::npos);

    m_Screen.m_Shown.clear();
    // Of the five calls only this one has a real error, a known step and a system text, so exactly
    // one message may result.
    CMsgBox::LogSocketError(10054, 7);
    CMsgBox::LogSocketError(10035, 7);  // would block: no error
    CMsgBox::LogSocketError(10054, 99); // no such step
    CMsgBox::LogSocketError(0, 7);
    CMsgBox::LogSocketError(99999, 7); // the system has no text for it
    ASSERT_EQ(m_Screen.m_Shown.size(), 1u);
    EXPECT_EQ(m_Screen.m_Shown[0].m_iKind, eMsgLog);
    EXPECT_EQ(m_Screen.m_Shown[0].m_sText, L"Send - " + FormatSystemError(10054).Text());
    EXPECT_EQ(FormatSystemError(10054).Text(), L"Error 10054: Connection reset by peer");
    EXPECT_TRUE(GetSocketErrorText(10035).IsEmpty());
    EXPECT_TRUE(GetSocketErrorText(0).IsEmpty());
    // Step numbers run from 0 to 14. Beyond them the name is empty, which agrees with the call for
    // step 99 above logging nothing.
    EXPECT_EQ(GetSocketStepName(14).Text(), L"WSACleanup");
    EXPECT_EQ(GetSocketStepName(0).Text(), L"Accept");
    EXPECT_TRUE(GetSocketStepName(15).IsEmpty());
}

TEST_F(LoggerTest, DocumentStoreNotesReachTheLog)
{
    ASSERT_TRUE(CMsgBox::OpenLog());
    // The document store calls this free function and not CMsgBox; the note must still end up in
    // the same log, as a single entry.
    LogToApplication(CStr(L"a note of the document store"));
    std::vector<std::wstring> const lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(IsEntry(lines[0], L"a note of the document store"));
}

TEST(LogUI, MaximumSizeFromTheSettings)
{
    CTempDir dir;
    CFileSpec const settings(CStr(dir.Folder() + L"4175.INI"));
    CFileSpec const log(CStr(dir.Folder() + L"4175.LOG"));
    struct SCase
    {
        wchar_t const* m_pszValue; // null: no key
        unsigned int m_uBytes;
    };
    // The setting counts units of 1,024 bytes and does not go below 400: 399 gives 400 * 1024 =
    // 409,600, and 401 gives 410,624. For -1 the result is the largest 32-bit value less 50,000,
    // so adding the 50,000 at which the log is cut cannot overflow.
    SCase const cases[] = {{nullptr, 409600},
                           {L"0", 409600},
                           {L"400", 409600},
                           {L"399", 409600},
                           {L"1000", 1024000},
                           {L"401", 410624},
                           {L"-1", 0xFFFFFFFFu - 50000u},
                           {L"abc", 409600}};
    for (SCase const& c : cases)
    {
        std::filesystem::remove(dir.Path() / "4175.INI");
        if (c.m_pszValue)
        {
            ASSERT_TRUE(CIniFile(settings).WriteString(0, CStr(L"LogSize"), CStr(c.m_pszValue)));
        }
        CLogUI ui(log, settings);
        EXPECT_EQ(ui.GetMaxLogSize(), c.m_uBytes)
            << (c.m_pszValue ? CStr(c.m_pszValue).GetAsciiPtr() : "none");
        EXPECT_EQ(ui.GetLogFile(), log);
    }
}

TEST(LogUI, KeepsTheNewestHundredLinesUntilTheWindowExists)
{
    CLogUI ui(CFileSpec(L"/x/4175.LOG"), CFileSpec(L"/x/4175.INI"));
    for (int i = 0; i < 150; ++i)
        ui.AddLine(CStr(MakeFormat(L"line %d") % i));
    ASSERT_EQ(ui.GetEarlyLines().size(), 100u);
    EXPECT_EQ(ui.GetEarlyLines().front().Text(), L"line 50");
    EXPECT_EQ(ui.GetEarlyLines().back().Text(), L"line 149");
    // Nothing can be shown without the window layer: a question is declined.
    EXPECT_EQ(ui.Show(CStr(L"text"), eMsgAskYesNo, nullptr, true), eAnswerNo);
    EXPECT_EQ(ui.Show(CStr(L"text"), eMsgShow, nullptr, true), eAnswerOkYes);
    EXPECT_FALSE(ui.ReplacePostedText(CStr(L"a"), CStr(L"b")));
}
