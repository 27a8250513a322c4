// The unit's diagnostic schedule: its record against tests/fixtures/scrschedule_ref.py, the
// defaults in the process's time zone, its file (read back, or unreadable: message 1419 and
// the defaults), and its dialog.
#include "filemanager.h"
#include "logger.h"
#include "scrschedule.h"
#include "tempdir.h"
#include "unitwindowrig.h"
#include "winlistbase.h"

#include "scrschedule_ref.inc"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Three hours east of UTC, no summer time, while the test runs; made before what it holds.
class CZone
{
public:
    CZone()
    {
        char const* psz = std::getenv("TZ");
        m_fHadZone = psz != nullptr;
        if (psz)
            m_sZone = psz;
        setenv("TZ", "XST-3", 1);
        tzset();
    }
    ~CZone()
    {
        if (m_fHadZone)
            setenv("TZ", m_sZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    CZone(CZone const&) = delete;
    CZone& operator=(CZone const&) = delete;

private:
    bool m_fHadZone = false;
    std::string m_sZone;
};

class CScheduleZone : public ::testing::Test
{
    CZone m_zone;
};

void ExpectDefaults(CScrScheduleDiagnosticData const& data)
{
    // 1 January 1971 00:00:00 in the zone.
    TTime64 const t = 365 * 86400 - 3 * 3600;
    for (int i = 0; i < CUnitDiagSchedule::eEntryCount; ++i)
    {
        SScheduleEntry const& entry = data.GetEntry(i);
        EXPECT_EQ(entry.m_tStart, t) << i;
        EXPECT_EQ(entry.m_tEnd, t) << i;
        EXPECT_TRUE(entry.m_files.empty()) << i;
        EXPECT_EQ(entry.m_wAsk, 0u) << i;
        EXPECT_EQ(entry.m_wCountdown, 15u) << i;
        EXPECT_FALSE(data.IsStarted(i)) << i;
    }
    EXPECT_EQ(data.GetShownFrequency(), 0u);
    EXPECT_EQ(data.GetWeekday(), 0u);
    EXPECT_EQ(data.GetMonthDay(), 0u);
}

TEST_F(CScheduleZone, TheRecordReadsAndWritesAsItsLayoutAndABadOneGivesTheDefaults)
{
    using namespace NScrScheduleRef;
    CScrScheduleDiagnosticData data(nullptr);
    std::istringstream is(ksRecord);
    ASSERT_TRUE(data.Read(is));
    EXPECT_EQ(data.GetEntry(0).m_tStart, 1000);
    EXPECT_EQ(data.GetEntry(1).m_tStart, -5);
    EXPECT_EQ(data.GetEntry(2).m_tEnd, 1773122400);
    ASSERT_EQ(data.GetFileCount(2), 2u);
    EXPECT_EQ(data.GetEntry(2).m_files[1].GetPath().Text(), L"/t/\u00dcber.ZEZ");
    EXPECT_TRUE(data.IsAsk(2));
    EXPECT_EQ(data.GetEntry(2).m_wCountdown, 60u);
    EXPECT_TRUE(data.IsStarted(1));
    EXPECT_FALSE(data.IsStarted(3));
    EXPECT_EQ(data.GetEntry(3).m_wCountdown, 45u);
    EXPECT_EQ(data.GetShownFrequency(), 2u);
    EXPECT_EQ(data.GetWeekday(), 3u);
    EXPECT_EQ(data.GetMonthDay(), 30u);
    EXPECT_EQ(data.GetSize(), 1u + 4 * 26 + 8 + kuiPathBytes);
    std::ostringstream os;
    ASSERT_TRUE(data.Write(os));
    EXPECT_EQ(os.str(), ksRecord);

    for (std::string const& s : {ksShort, ksCountBeyond})
    {
        CScrScheduleDiagnosticData bad(nullptr);
        std::istringstream isBad(ksRecord);
        ASSERT_TRUE(bad.Read(isBad));
        std::istringstream isShort(s);
        EXPECT_FALSE(bad.Read(isShort));
        ExpectDefaults(bad);
    }
}

TEST_F(CScheduleZone, TheOnceEntryGoesBackToTheDefaults)
{
    CScrScheduleDiagnosticData data(nullptr);
    std::istringstream is(NScrScheduleRef::ksRecord);
    ASSERT_TRUE(data.Read(is));
    data.SetStarted(3, true);
    data.EditEntry(3).m_files.emplace_back(CStr(L"/t/a.ZEZ"));
    data.EditEntry(3).m_wAsk = 1;
    data.ResetEntry(3);
    EXPECT_TRUE(data.GetEntry(3).m_files.empty());
    EXPECT_EQ(data.GetEntry(3).m_tStart, 365 * 86400 - 3 * 3600);
    EXPECT_EQ(data.GetEntry(3).m_wAsk, 0u);
    EXPECT_EQ(data.GetEntry(3).m_wCountdown, 15u);
    EXPECT_FALSE(data.IsStarted(3));
    // The others stay.
    EXPECT_EQ(data.GetFileCount(2), 2u);
    EXPECT_TRUE(data.IsStarted(1));
}

TEST_F(CScheduleZone, TheFileKeepsTheScheduleAndAnUnreadableOneTellsOnceAndGivesTheDefaults)
{
    CTempDir dir;
    auto const pOldLogger = CLogger::SetInstance(std::make_shared<CLogger>());
    CFileSpec const path(CStr((dir.Path() / "schedS1.dat").wstring()));
    {
        CFileManager manager(CStr(L"4175"), true);
        CScrScheduleDiagnosticData data(&manager, path, 0);
        EXPECT_TRUE(fs::exists(path.GetNativePath()));
        ExpectDefaults(data);
        data.EditEntry(2).m_files.emplace_back(CStr(L"/t/leak.ZEZ"));
        data.SetStarted(2, true);
        data.SetWeekday(4);
        ASSERT_TRUE(data.Save());
        // Saved again, as a start marks its entry.
        data.SetStarted(3, true);
        ASSERT_TRUE(data.Save());
    }
    {
        CFileManager manager(CStr(L"4175"), true);
        CScrScheduleDiagnosticData data(&manager, path, 0);
        EXPECT_EQ(data.GetFileCount(2), 1u);
        EXPECT_TRUE(data.IsStarted(2));
        EXPECT_TRUE(data.IsStarted(3));
        EXPECT_EQ(data.GetWeekday(), 4u);
    }
    EXPECT_EQ(CLogger::Instance().GetPending().size(), 0u);
    std::ofstream(path.GetNativePath(), std::ios::trunc) << "not a container";
    {
        CFileManager manager(CStr(L"4175"), true);
        CScrScheduleDiagnosticData data(&manager, path, 0);
        ExpectDefaults(data);
    }
    // Posted, not asked: the program goes on with the empty schedule.
    auto const& pending = CLogger::Instance().GetPending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].m_iKind, eMsgPostUnique);
    EXPECT_NE(pending[0].m_sText.Text().find(L"schedS1.dat cannot be read"), std::wstring::npos);
    CLogger::SetInstance(pOldLogger);
}
} // namespace

namespace
{
// The schedule's dialog over the program's template, in the window model.
class CScheduleDialogTest : public NUnitWindowTest::CUnitWindowTest
{
protected:
    ~CScheduleDialogTest() override
    {
        if (m_pDlg && m_pDlg->GetSafeWnd())
            m_model.DestroyWindow(m_pDlg->GetSafeWnd()->GetHandle());
    }
    void Open()
    {
        m_pDlg = new CScrSchedDiagDlg(m_pMain, m_data);
        ASSERT_TRUE(m_pDlg->CreateModeless(m_pMain));
    }
    CWnd* Item(int iId) const { return m_pDlg->GetSafeWnd()->GetDlgItem(iId); }
    bool Enabled(int iId) const { return Item(iId) && Item(iId)->IsEnabled(); }
    void Click(int iId) { Item(iId)->SendMessage(eBmClick); }
    std::wstring Shown(int iPicker) const { return Item(iPicker)->GetText(); }

    CZone m_zone;
    CScrScheduleDiagnosticData m_data{nullptr};
    CScrSchedDiagDlg* m_pDlg = nullptr; // deletes itself with its window
};

TTime64 TimeOfDay(int iHour, int iMinute)
{
    return CScrScheduleDiagnosticData::DefaultWindowTime() + iHour * 3600 + iMinute * 60;
}
} // namespace

// Which controls the entry shown allows, what switching the frequency keeps, remove and
// remove all (answered No: the question waits unanswered), and OK.
TEST_F(CScheduleDialogTest, EnablesByTheEntryShownKeepsEachEntrysEditsAndOkClearsTheStartedFlags)
{
    SScheduleEntry& daily = m_data.EditEntry(CUnitDiagSchedule::eDaily);
    daily.m_files = {CFileSpec(L"/t/a.ZEZ"), CFileSpec(L"/t/b.ZEZ")};
    daily.m_tStart = TimeOfDay(22, 0);
    daily.m_tEnd = TimeOfDay(2, 30);
    daily.m_wAsk = 1;
    daily.m_wCountdown = 45;
    for (int i = 0; i < CUnitDiagSchedule::eEntryCount; ++i)
        m_data.SetStarted(i, true);
    Open();

    // Monthly, empty: its day, no removing, no countdown without the ask flag.
    EXPECT_TRUE(Enabled(2339));
    EXPECT_FALSE(Enabled(2338));
    EXPECT_FALSE(Enabled(2344));
    EXPECT_FALSE(Enabled(2345));
    EXPECT_FALSE(Enabled(2347));
    EXPECT_EQ(Shown(2340), L"00:00:00");

    Click(2336);
    EXPECT_FALSE(Enabled(2339));
    EXPECT_FALSE(Enabled(2338));
    EXPECT_TRUE(Enabled(2344));
    EXPECT_TRUE(Enabled(2345));
    EXPECT_TRUE(Enabled(2347));
    EXPECT_EQ(Shown(2340), L"22:00:00");
    EXPECT_EQ(Shown(2341), L"02:30:00");
    EXPECT_EQ(Item(2347)->GetText(), L"45");
    EXPECT_EQ(Item(2349)->SendMessage(eLvmGetItemCount), 3); // and the empty row

    // The empty last row holds no file to remove.
    m_pDlg->SelectRow(2);
    EXPECT_FALSE(Enabled(2344));
    m_pDlg->SelectRow(0);
    Click(2344);
    ASSERT_EQ(m_data.GetFileCount(2), 1u);
    EXPECT_EQ(m_data.GetEntry(2).m_files[0].GetPath().Text(), L"/t/b.ZEZ");
    EXPECT_EQ(m_pDlg->GetActiveRow(), 0);
    Click(2345);
    EXPECT_EQ(m_data.GetFileCount(2), 1u);
    EXPECT_EQ(PendingMessages(), std::vector<std::wstring>{CStr(2389u).Text()});

    // Weekly: its weekday; leaving daily kept the daily entry's controls.
    Click(2335);
    EXPECT_TRUE(Enabled(2338));
    EXPECT_FALSE(Enabled(2339));
    EXPECT_FALSE(Enabled(2345));
    Click(2336);
    EXPECT_EQ(Shown(2340), L"22:00:00");
    EXPECT_EQ(Item(2347)->GetText(), L"45");

    Click(1);
    m_pDlg = nullptr; // gone with its window
    EXPECT_EQ(m_data.GetShownFrequency(), 2u);
    EXPECT_EQ(SecondsOfDay(m_data.GetEntry(2).m_tEnd), 2 * 3600 + 30 * 60);
    EXPECT_EQ(m_data.GetEntry(2).m_wCountdown, 45u);
    EXPECT_TRUE(m_data.IsAsk(2));
    for (int i = 0; i < CUnitDiagSchedule::eEntryCount; ++i)
        EXPECT_FALSE(m_data.IsStarted(i)) << i;
}
