#include "reportitem.h"
#include "reportmodel.h"
#include "samplelog.h"
#include "scrcollecteddata.h"
#include "scrrectablelist.h"
#include "scrrpt.h"
#include "scrstatitems.h"
#include "scrstatitems_ref.inc"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
std::string WrittenReport(CDataContainer& record)
{
    std::ostringstream os;
    EXPECT_NE(record.Write(os), 0);
    EXPECT_EQ(os.str().size(), record.GetSize());
    return os.str();
}

bool ReadReportFrom(CDataContainer& record, std::string const& bytes)
{
    std::istringstream is(bytes);
    return record.Read(is) != 0;
}
} // namespace

TEST(ScrRpt, StoredForms)
{
    CScrRptData fresh(0);
    EXPECT_EQ(WrittenReport(fresh), s_dataNew);

    CScrRptData data(0);
    ASSERT_TRUE(ReadReportFrom(data, s_data2));
    ASSERT_EQ(data.m_vItems.size(), 2u);
    EXPECT_EQ(data.m_vItems[0]->GetItemKind(), eScrItem1DStat);
    EXPECT_EQ(data.m_vItems[1]->GetTitle(), L"Fit");
    EXPECT_EQ(WrittenReport(data), s_data2);
    std::unique_ptr<CScrRpt> const pCopy = data.Clone();
    EXPECT_EQ(WrittenReport(*pCopy), s_data2);

    CScrRptData old(0);
    ASSERT_TRUE(ReadReportFrom(old, s_data1));
    EXPECT_EQ(old.m_sTitle, L"Leak");
    EXPECT_EQ(old.m_sDataSource, L"Continuous");
    EXPECT_FALSE(old.IsEnabled());

    // An item of a kind not read here clears the report.
    EXPECT_FALSE(ReadReportFrom(data, s_dataBadKind));
    EXPECT_TRUE(data.m_vItems.empty());
    EXPECT_EQ(data.m_sTitle, L"Report");

    for (std::string const* p : {&s_log2, &s_log1})
    {
        CScrRptLog log;
        ASSERT_TRUE(ReadReportFrom(log, *p));
        EXPECT_EQ(log.m_sTitle, L"Run log");
        EXPECT_FALSE(log.IsEnabled());
        if (p == &s_log2)
            EXPECT_EQ(WrittenReport(log), s_log2);
    }
}

TEST(ScrRpt, GenerateAndJudgeByDataSource)
{
    CScrCollectedData data(nullptr);
    CScrRecTableList list;
    SScrRecTable* const pEntry = list.Add(L"Continuous");
    pEntry->m_vSignals = {4};
    std::vector<char> buffer(CScrRecPoint::Size(1));
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        CScrRecPoint point(buffer.data());
        point.SetTime(CTimeInterval(i * 1000));
        point.Set(0, 10.0 + i);
        ASSERT_TRUE(data.GetTable(list.IndexOf(L"Continuous")).AppendPoint(point, 1));
    }
    CScrRptData report(0);
    auto pItem = std::make_unique<CScrRpt1DStat>(0);
    pItem->m_choice.m_wVariable = 4;
    pItem->m_awShow[e1DMax] = 1;
    pItem->m_first.m_awUpperOn[e1DMax] = 1;
    pItem->m_first.m_adUpper[e1DMax] = 11.5;
    report.m_vItems.push_back(std::move(pItem));

    SScrEvalTable const eval = report.BuildReportTable(list, data);
    ASSERT_EQ(eval.m_vResults.size(), 1u);
    EXPECT_EQ(eval.m_vResults[0].m_fOutside1, 1);
    EXPECT_FALSE(eval.AllPassed());

    CReportModel model;
    CReportTypeData* const pType = model.AddReportType(L"Run");
    CReportDataItemBase* const pLast = report.Generate(pType, model, nullptr, list, data);
    EXPECT_NE(dynamic_cast<CReportTableData*>(pLast), nullptr);

    struct SCase
    {
        wchar_t const* m_pszSource;
        unsigned m_uiError;
    };
    for (SCase const& c : {SCase{L"Missing", 2204}, SCase{L"Empty", 2210}})
    {
        list.Add(L"Empty");
        report.m_sDataSource = c.m_pszSource;
        auto const* pText =
            dynamic_cast<CReportTextData*>(report.Generate(pType, model, pLast, list, data));
        ASSERT_NE(pText, nullptr);
        // Below the report before it, not over it.
        EXPECT_EQ(pText->m_anLinkId[0], static_cast<std::int32_t>(pLast->GetId()));
        EXPECT_EQ(
            pText->GetText(),
            CStr((MakeFormat(L"Error:%s :  %s") % CStr(c.m_uiError).Text() % c.m_pszSource).str()));
        SScrEvalTable const none = report.BuildReportTable(list, data);
        ASSERT_EQ(none.m_vResults.size(), 1u);
        EXPECT_EQ(none.m_vResults[0].m_fNoData, 1);
    }
}

TEST(ScrRpt, TheLogReportWritesTheRunsLog)
{
    CReportModel model;
    CReportTypeData* const pType = model.AddReportType(L"Run");
    CReportDataItemBase* const pText = pType->AddTextItem();
    CScrRptLog report;
    EXPECT_EQ(report.Generate(pType, model, pText, nullptr), pText);
    CSampleLog log(nullptr);
    ASSERT_TRUE(log.AddItem(SDateTime(), L"Script started"));
    CReportDataItemBase* const pLast = report.Generate(pType, model, pText, &log);
    auto const* pTable = dynamic_cast<CReportTableData const*>(pLast);
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(pTable->m_anLinkId[0], static_cast<std::int32_t>(pText->GetId()));
}

TEST(ScrRpt, EditorListOperationsStopAtTheEnds)
{
    CScrRptData report(0);
    auto const item = [](wchar_t const* psz)
    {
        auto p = std::make_unique<CScrRpt1DStat>(0);
        p->m_sTitle = psz;
        return p;
    };
    auto const titles = [&report]
    {
        std::wstring s;
        for (auto const& p : report.m_vItems)
            s += p->GetTitle().Text();
        return s;
    };
    EXPECT_TRUE(report.InsertItem(0, item(L"a")));
    EXPECT_TRUE(report.InsertItem(1, item(L"c"))); // the trailing empty entry: appended
    EXPECT_TRUE(report.InsertItem(1, item(L"b")));
    EXPECT_FALSE(report.InsertItem(4, item(L"x")));
    EXPECT_EQ(titles(), L"abc");
    struct SCase
    {
        bool m_fUp;
        std::size_t m_s, m_expected;
        wchar_t const* m_pszAfter;
    };
    SCase const aCases[] = {
        {true, 0, 0, L"abc"}, {false, 2, 2, L"abc"}, {false, 3, 3, L"abc"},
        {true, 3, 3, L"abc"}, {true, 2, 1, L"acb"},  {false, 0, 1, L"cab"},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszAfter);
        EXPECT_EQ(c.m_fUp ? report.MoveItemUp(c.m_s) : report.MoveItemDown(c.m_s), c.m_expected);
        EXPECT_EQ(titles(), c.m_pszAfter);
    }
    EXPECT_FALSE(report.DeleteItem(3));
    EXPECT_TRUE(report.DeleteItem(0));
    EXPECT_EQ(titles(), L"ab");
}
