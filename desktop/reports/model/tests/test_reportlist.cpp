// Report types and report lists: what a report type answers, lookups by index and key,
// owning copies, resets, the option flag, and the list's member description.
#include "optionkeys.h"
#include "reportlist.h"
#include "testreporttype.h"
#include "typeregistry.h"

#include <gtest/gtest.h>

namespace
{
// Three reports: keys 3000, 3001 and a second 3000.
class ReportListTest : public ::testing::Test
{
protected:
    ReportListTest()
    {
        // As owner the list deletes its reports, and each deleted report adds one to m_iGone.
        m_List.SetOwner(1);
        m_List.Add(new CTestReportType(nullptr, 3000, L"Chart", &m_iGone));
        m_List.Add(new CTestReportType(nullptr, 3001, L"Table", &m_iGone));
        m_List.Add(new CTestReportType(nullptr, 3000, L"Chart again", &m_iGone));
    }
    // Option keys live outside the fixture, so one set here would still be set in later tests.
    ~ReportListTest() override { ClearOptionKey(CTestReportType::eOptionKey); }

    // The cast is unchecked and holds because these tests put nothing but CTestReportType objects
    // into the lists.
    static CTestReportType* Test(CReportTypeBase* p) { return static_cast<CTestReportType*>(p); }

    // Declared before m_List and so destroyed after it: the reports keep a pointer to this counter
    // and may still count when the list goes.
    int m_iGone = 0;
    CReportListBase m_List;
};
} // namespace

TEST_F(ReportListTest, IndexAndKeyLookups)
{
    EXPECT_EQ(m_List.GetCount(), 3);
    EXPECT_EQ(Test(m_List.GetAt(1))->m_sReportName, L"Table");
    // An index equal to the count, like any beyond it, gives null, so the result needs a test
    // before use.
    EXPECT_EQ(m_List.GetAt(m_List.GetCount()), nullptr) << "the default entry";
    EXPECT_EQ(m_List.GetAt(0xFFFF), nullptr);
    EXPECT_EQ(m_List.IndexOfKey(3001), 1);
    EXPECT_EQ(m_List.IndexOfKey(3000), 0) << "the first of two";
    EXPECT_EQ(m_List.FindByKey(3000), m_List.GetAt(0));
    EXPECT_EQ(m_List.IndexOfKey(3005), -1);
    EXPECT_EQ(m_List.FindByKey(3005), nullptr);
}

TEST_F(ReportListTest, CopiesAreOwnedAndIndependent)
{
    CTestReportType owner(nullptr, 9, L"owner");
    // Set before copying, so that finding 42 in the copy proves the settings were taken over and
    // not just the names.
    Test(m_List.GetAt(1))->m_uwSetting = 42;
    CReportListBase copy;
    copy.CopyFrom(m_List, &owner);
    EXPECT_EQ(copy.IsOwner(), 1);
    ASSERT_EQ(copy.GetCount(), 3);
    for (std::uint16_t uw = 0; uw < 3; ++uw)
    {
        EXPECT_NE(copy.GetAt(uw), m_List.GetAt(uw));
        EXPECT_EQ(Test(copy.GetAt(uw))->m_sReportName, Test(m_List.GetAt(uw))->m_sReportName);
        // The copies belong to the report passed in, not to the parent of the originals, which is
        // null here.
        EXPECT_EQ(copy.GetAt(uw)->GetParent(), &owner);
    }
    EXPECT_EQ(Test(copy.GetAt(1))->m_uwSetting, 42);

    m_List.ClearReports();
    EXPECT_EQ(m_iGone, 3) << "the source's reports go";
    EXPECT_EQ(copy.GetCount(), 3) << "its copies stay";
    copy.ClearReports();
    // Copies carry the same counter: 3 originals and 3 copies make 6.
    EXPECT_EQ(m_iGone, 6);

    CReportListBase empty;
    copy.Add(new CTestReportType(nullptr, 1, L"x", &m_iGone));
    // Copying an empty list still clears the target first, so the report just added is deleted and
    // the count goes to 7.
    copy.CopyFrom(empty, &owner);
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_EQ(copy.IsOwner(), 1);
    EXPECT_EQ(m_iGone, 7);
    copy.CopyFrom(copy, &owner);
}

TEST_F(ReportListTest, AListThatDoesNotOwnItsReportsLeavesThem)
{
    // Lives on the stack, so a list that deleted it would break the program. Owning has to be
    // switched on with SetOwner; a new list only borrows.
    CTestReportType kept(nullptr, 5, L"kept", &m_iGone);
    {
        CReportListBase borrowed;
        borrowed.Add(&kept);
        borrowed.ClearReports();
        // Added once more so that the list's destructor, too, has an entry it must leave alone.
        borrowed.Add(&kept);
    }
    EXPECT_EQ(m_iGone, 0);
}

TEST_F(ReportListTest, ResetReportsClearsEveryRecordInOrder)
{
    Test(m_List.GetAt(0))->m_uwSetting = 4;
    Test(m_List.GetAt(2))->m_uwSetting = 5;
    m_List.ResetReports();
    for (std::uint16_t uw = 0; uw < 3; ++uw)
    {
        EXPECT_EQ(Test(m_List.GetAt(uw))->m_uwSetting, 0);
        // One call for each report, also for the middle one, whose setting was 0 already.
        EXPECT_EQ(Test(m_List.GetAt(uw))->m_iCleared, 1);
    }
}

TEST_F(ReportListTest, AReportTypeAnswersForItsPagesAndItsOptionFlag)
{
    CReportTypeBase& report = *m_List.GetAt(1);
    EXPECT_EQ(report.HasEditor(), 1);
    EXPECT_EQ(report.GetPageCount(), 0);
    EXPECT_EQ(report.GetPageTitle(0).Text(), L"Table");
    // The report has no pages, so any page number falls back to the name of the report.
    EXPECT_EQ(report.GetPageTitle(3).Text(), L"Table");
    EXPECT_EQ(report.GetEditorTabId(), CTestReportType::eFormId);
    EXPECT_EQ(report.m_wFlags, 0x0100);
    EXPECT_TRUE(report.m_lstErrors.empty());

    // Availability is worked out at each call: the same report changes its answer as soon as the
    // key is set.
    ClearOptionKey(CTestReportType::eOptionKey);
    EXPECT_FALSE(report.IsAvailable());
    SetOptionKey(CTestReportType::eOptionKey);
    EXPECT_TRUE(report.IsAvailable());
    // Constructed with option 3 instead of the fixture's key, so the key set above does not make
    // it available.
    CTestReportType other(nullptr, 1, L"o", nullptr, 3);
    EXPECT_FALSE(other.IsAvailable()) << "its own flag counts";
}

TEST_F(ReportListTest, TheListIsDescribedReportByReport)
{
    // Put straight into the array to get a null entry, which the description must show as a fourth
    // child and not skip.
    m_List.m_Reports.Append(nullptr);
    NMeta::STypeEntry const& entry = NMeta::FindTypeEntry(typeid(CReportListBase));
    ASSERT_TRUE(entry.m_Describer);
    EXPECT_EQ(entry.m_Caption(), CStr(3564u));
    NMeta::STypeValue const node = NMeta::Describe(m_List);
    ASSERT_EQ(node.m_Children.size(), 4u);
    std::vector<std::wstring> captions;
    for (NMeta::STypeValue const& child : node.m_Children)
        captions.push_back(child.m_sCaption.Text());
    // Captions are positions counted from 1, not the report keys, so two reports with key 3000
    // remain distinct.
    EXPECT_EQ(captions, (std::vector<std::wstring>{L"1", L"2", L"3", L"4"}));
    EXPECT_EQ(node.m_Children.back().m_sValue, CStr(3433u)) << "the placeholder of a null entry";
}
