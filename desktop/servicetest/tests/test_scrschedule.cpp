// The unit's diagnostic schedule: its record against tests/fixtures/scrschedule_ref.py, the
// defaults in the process's time zone, and its file (read back, or unreadable: message 1419
// once and the defaults).
#include "filemanager.h"
#include "logger.h"
#include "scrschedule.h"
#include "tempdir.h"

#include "scrschedule_ref.inc"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Three hours east of UTC, no summer time, while the test runs.
class CScheduleZone : public ::testing::Test
{
protected:
    CScheduleZone()
    {
        char const* psz = std::getenv("TZ");
        m_fHadZone = psz != nullptr;
        if (psz)
            m_sZone = psz;
        setenv("TZ", "XST-3", 1);
        tzset();
    }
    ~CScheduleZone() override
    {
        if (m_fHadZone)
            setenv("TZ", m_sZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    bool m_fHadZone = false;
    std::string m_sZone;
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
    }
    {
        CFileManager manager(CStr(L"4175"), true);
        CScrScheduleDiagnosticData data(&manager, path, 0);
        EXPECT_EQ(data.GetFileCount(2), 1u);
        EXPECT_TRUE(data.IsStarted(2));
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
