// Crash safety of the shell's writers: a child writes and is killed as it enters its Nth
// write or rename of a file, for N = 1, 2, 3, ... until a run completes (crashtest.h). After
// each, the file reads, every value it reported saved is there, and the one it was saving
// is the old or the new one, never a mix.
#include "crashtest.h"
#include "filebytes.h"
#include "inifile.h"
#include "logger.h"
#include "programpath.h"
#include "quietlogui.h"

#include "../../document/tests/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Widens the path before it becomes a CFileSpec, so the writers under test and the checks name the
// same file.
CFileSpec Spec(std::filesystem::path const& path)
{
    return CFileSpec(CStr(path.wstring()));
}

// canonical resolves symbolic links and throws if the folder does not exist. Both tests build
// their file paths from the same canonical form, so the folder given to the harness is a true
// prefix of them.
std::string FolderOf(CTempDir const& dir)
{
    return std::filesystem::canonical(dir.Path()).string() + "/";
}

// Puts a zero byte after each byte, which is UTF-16LE for ASCII text only.
std::string Utf16(std::string const& s)
{
    std::string out;
    // The initializer list appends the zero byte too; a string literal would end at it.
    for (char c : s)
        out += {c, '\0'};
    return out;
}

// Number and length both differ from key to key: 40 filler characters for 0, 53 for 1, 105 for 5.
// A cut value, or one with the rest of another behind it, therefore compares unequal.
CStr ValueOf(int i)
{
    return CStr(L"value " + std::to_wstring(i) + L" " + std::wstring(40 + i * 13, L'x'));
}

TEST(WriterCrash, SettingsFileKeepsEveryStoredValue)
{
    if (!NCrashTest::Supported())
        GTEST_SKIP() << "no ptrace here";
    CTempDir dir;
    std::filesystem::path const path = std::filesystem::canonical(dir.Path()) / "4175.INI";
    // K2 is the one key of the six that exists beforehand, so the run covers replacing a value as
    // well as adding one. Keep and Last are never written and must survive every kill.
    std::string const sOld = "[public]\r\nKeep=old\r\nK2=before\r\n[private]\r\nLast=a.smp\r\n";
    int const nKeys = 6;
    long const lSteps = NCrashTest::RunEveryStep(
        FolderOf(dir), [&] { WriteBytes(path, sOld); },
        [&](NCrashTest::CReporter const& r)
        {
            CIniFile const ini(Spec(path));
            // A key is reported only after its WriteString returned true, so the number of reports
            // is also the index of the key being saved at the kill.
            for (int i = 0; i < nKeys; ++i)
                if (ini.WriteString(i % 2, CStr(L"K" + std::to_wstring(i)), ValueOf(i)))
                    r.Report(std::to_string(i));
        },
        [&](NCrashTest::SRun const& run, long lRun)
        {
            SCOPED_TRACE("killed at step " + std::to_string(lRun));
            EXPECT_TRUE(run.m_fCompleted || run.m_lSteps == lRun);
            CIniFile const ini(Spec(path));
            CStr s;
            ini.ReadString(CIniFile::ePublic, CStr(L"Keep"), s, 260, CStr());
            EXPECT_EQ(s, CStr(L"old"));
            ini.ReadString(CIniFile::ePrivate, CStr(L"Last"), s, 260, CStr());
            EXPECT_EQ(s, CStr(L"a.smp"));
            // With three reports, keys 0 to 2 must hold their new values, key 3 may hold either,
            // and keys 4 and 5 must be as before.
            std::size_t const uiSaved = run.m_Reports.size();
            for (int i = 0; i < nKeys; ++i)
            {
                ini.ReadString(i % 2, CStr(L"K" + std::to_wstring(i)), s, 4096, CStr(L"none"));
                CStr const sBefore = i == 2 ? CStr(L"before") : CStr(L"none");
                if (static_cast<std::size_t>(i) < uiSaved)
                {
                    EXPECT_EQ(s, ValueOf(i)) << "saved key " << i << " lost";
                }
                else if (static_cast<std::size_t>(i) == uiSaved)
                {
                    // The new value is allowed here because the kill can fall between the finished
                    // save and its report.
                    EXPECT_TRUE(s == sBefore || s == ValueOf(i)) << "key " << i << " mixed";
                }
                else
                {
                    EXPECT_EQ(s, sBefore) << "key " << i;
                }
            }
            EXPECT_TRUE(!run.m_fCompleted || uiSaved == static_cast<std::size_t>(nKeys));
        });
    EXPECT_GT(lSteps, nKeys); // a write and a rename at least per value
}
TEST(WriterCrash, ApplicationLogKeepsEveryWrittenEntryWhenCutOrConverted)
{
    if (!NCrashTest::Supported())
        GTEST_SKIP() << "no ptrace here";
    CTempDir dir;
    std::filesystem::path const folder = std::filesystem::canonical(dir.Path());
    std::filesystem::path const path = folder / "4175.LOG";
    // Beyond the cut size, and once as an older single-byte log that is converted first.
    std::string sOldLines;
    // The limit counts single bytes; the UTF-16 form of the same lines takes twice as much, over
    // 120000 bytes.
    for (int i = 0; sOldLines.size() < 60000; ++i)
        sOldLines += "06/30/24 14:05:09  old entry " + std::to_string(i) + "\n";
    for (bool const fSingleByte : {false, true})
    {
        SCOPED_TRACE(fSingleByte ? "single-byte log" : "UTF-16 log");
        std::string const sOld = fSingleByte ? sOldLines : "\xFF\xFE" + Utf16(sOldLines);
        int const nEntries = 8;
        NCrashTest::RunEveryStep(
            FolderOf(dir), [&] { WriteBytes(path, sOld); },
            [&](NCrashTest::CReporter const& r)
            {
                CLogger::SetInstance(std::make_shared<CLogger>());
                // The program file's name decides the log's: 4175 gives the 4175.LOG that the
                // checks read.
                SetProgramFileSpec(Spec(folder / "4175"));
                CLogger::Instance().SetLogUIFactory([](CFileSpec const& log, CFileSpec const&)
                                                    { return std::make_unique<CQuietLogUI>(log); });
                if (!CLogger::Instance().Open())
                    return;
                for (int i = 0; i < nEntries; ++i)
                {
                    CLogger::Instance().Write(CStr(L"entry " + std::to_wstring(i)));
                    r.Report(std::to_string(i));
                }
            },
            [&](NCrashTest::SRun const& run, long lRun)
            {
                SCOPED_TRACE("killed at step " + std::to_string(lRun));
                EXPECT_TRUE(run.m_fCompleted || run.m_lSteps == lRun);
                std::string const sLog = ReadBytes(path);
                if (sLog == sOld)
                    return; // killed before the log was touched
                // A touched log must be UTF-16 in both cases. The assertion leaves the check on
                // failure, so the code below can count on at least two bytes.
                ASSERT_EQ(sLog.substr(0, 2), "\xFF\xFE");
                // The two leading spaces keep "old entry 5" from passing as "entry 5", and the
                // newline demands that the entry is whole.
                for (std::string const& sEntry : run.m_Reports)
                    EXPECT_NE(sLog.find(Utf16("  entry " + sEntry + "\n")), std::string::npos)
                        << "entry " << sEntry << " lost";
                // Whole lines only, the newest old entry kept.
                EXPECT_EQ(sLog.size() % 2, 0u);
                EXPECT_EQ(sLog.substr(sLog.size() - 2), Utf16("\n"));
                // The search starts before the final newline and so finds the end of the line
                // before the last. For "a\nb\n" it starts at 2, finds 1 and yields "b\n".
                std::string const sNewestOld =
                    sOldLines.substr(sOldLines.rfind('\n', sOldLines.size() - 2) + 1);
                EXPECT_NE(sLog.find(Utf16(sNewestOld)), std::string::npos);
            });
    }
}
} // namespace
