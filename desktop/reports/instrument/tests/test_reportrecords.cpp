#include "reportentries4170.h"
#include "reportlist4170.h"
#include "reportmodel.h"
#include "reportoptions4170.h"
#include "reportrecords_ref.inc"
#include "reporttable.h"
#include "summaryreport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

using namespace NKyn;

namespace
{
std::string Written(CDataContainer& record)
{
    std::ostringstream os;
    EXPECT_NE(record.Write(os), 0);
    return os.str();
}

bool ReadFrom(CDataContainer& record, std::string const& sBytes)
{
    std::istringstream is(sBytes);
    return record.Read(is) != 0;
}

// Every trend plot cleared or read moves the shared range formatter: start from density.
class ReportRecords : public ::testing::Test
{
protected:
    void SetUp() override { CTrendPlotData::SetGraphRangeFormatter(NTrendPlot::eYDensity); }
};

TEST_F(ReportRecords, ClearedRecordsAsStored)
{
    struct SCase
    {
        char const* m_pszName;
        std::function<std::unique_ptr<CDataContainer>()> m_Make;
        std::string const& m_sExpected;
        std::uint32_t m_ulSize; // 0: the image's length
    };
    SCase const cases[] = {
        {"report", [] { return std::make_unique<CReport4170>(); }, NRecordsRef::kReport, 3},
        {"axis", [] { return std::make_unique<CGraphAxisOptions>(); }, NRecordsRef::kAxis, 21},
        {"equilibration P1", [] { return std::make_unique<CEquilReportDataEdit>(eQuantityP1); },
         NRecordsRef::kEquil0, 66},
        {"equilibration P2", [] { return std::make_unique<CEquilReportDataEdit>(eQuantityP2); },
         NRecordsRef::kEquil1, 66},
        {"summary", [] { return std::make_unique<CSummaryReportDataEdit>(); },
         NRecordsRef::kSummary, 244},
        {"tabular", [] { return std::make_unique<CTabularReportDataEdit>(CStr(23747u), 0); },
         NRecordsRef::kTabular0, 0},
        {"trend",
         [] {
             return std::make_unique<CTrendPlotDataEdit>(NTrendPlot::eXCycle, NTrendPlot::eYVolume,
                                                         true);
         },
         NRecordsRef::kTrend02, 96},
        {"combined list", [] { return std::make_unique<CCombinedReportList4170>(); },
         NRecordsRef::kCombinedList, 0},
        {"combined", [] { return std::make_unique<CCombinedReportDataEdit>(); },
         NRecordsRef::kCombined, 0},
        {"standard list", [] { return std::make_unique<CReportListStandard>(); },
         NRecordsRef::kStandardList, 0},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        CTrendPlotData::SetGraphRangeFormatter(NTrendPlot::eYDensity);
        std::unique_ptr<CDataContainer> const p = c.m_Make();
        p->Clear();
        std::string const s = Written(*p);
        EXPECT_EQ(s, c.m_sExpected);
        EXPECT_EQ(p->GetSize(), s.size());
        if (c.m_ulSize != 0)
            EXPECT_EQ(p->GetSize(), c.m_ulSize);
        // And back unchanged.
        std::unique_ptr<CDataContainer> const q = c.m_Make();
        ASSERT_TRUE(ReadFrom(*q, c.m_sExpected));
        EXPECT_EQ(Written(*q), c.m_sExpected);
    }
    CTabularReportDataEdit tabular(CStr(23747u), 0);
    EXPECT_EQ(tabular.GetSize(), 78u + static_cast<std::uint32_t>(CStr(23747u).GetStoredSize()));
}

TEST_F(ReportRecords, OptionsPartAsStored)
{
    CReportOptions4170 part(nullptr);
    EXPECT_EQ(Written(part), NRecordsRef::kOptions);
    EXPECT_EQ(part.GetSize(), NRecordsRef::kOptions.size());
    // A new sample's options: summary and first tabular report selected.
    EXPECT_EQ(part.GetSelectedReportCount(), 2);
    EXPECT_TRUE(part.IsReportSelected(1));
    EXPECT_TRUE(part.IsReportSelected(2));
    EXPECT_TRUE(part.m_sDescription == CStr(1898u));

    CReportOptions4170 old(nullptr);
    ASSERT_TRUE(ReadFrom(old, NRecordsRef::kOptionsV1));
    EXPECT_TRUE(old.m_sDescription == CStr(L"Lab report"));
    EXPECT_EQ(old.m_sDescription.GetLength(), 10);
    EXPECT_TRUE(old.m_sHeaderText == CStr(L"Header"));
    EXPECT_EQ(old.m_fShowHeaderText, 0);
    EXPECT_TRUE(old.m_sLogoFile == CStr(L"logo.emf"));
    EXPECT_DOUBLE_EQ(old.m_LogoHeight.GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(old.m_LogoWidth.GetValue(), 3.0);
}

TEST_F(ReportRecords, OlderFormsAsRead)
{
    // Axis options of version 1: no scale, written again as version 2.
    CGraphAxisOptions axis;
    ASSERT_TRUE(ReadFrom(axis, NRecordsRef::kAxisV1));
    EXPECT_EQ(Written(axis), NRecordsRef::kAxisV1Written);

    // Equilibration quantity 3 of settings version 1, from a list of version 1 (which had no
    // P1: pore volume) and of 2 (density, below the specific gravity that version 2 added).
    for (auto [fNewer, uwExpected] : {std::pair{false, 5}, std::pair{true, 3}})
    {
        CEquilReportDataEdit equil(eQuantityP1);
        equil.m_fNewerList = fNewer;
        ASSERT_TRUE(ReadFrom(equil, NRecordsRef::kEquilV1Quantity3));
        EXPECT_EQ(equil.m_eQuantity, uwExpected);
    }

    struct STabularCase
    {
        std::string const& m_sImage;
        bool m_fNewer;
        std::wstring m_sTitle;
        std::array<std::uint16_t, 7> m_auColumns;
        std::array<std::uint16_t, 10> m_auAverage;
    };
    STabularCase const tabularCases[] = {
        {NRecordsRef::kTabularV1,
         false,
         L"Old title",
         {5, 7, 17, 1, 2, 3, 4},
         {1, 1, 0, 1, 1, 1, 0, 0, 0, 0}},
        {NRecordsRef::kTabularV1Newer,
         true,
         L"Old title",
         {5, 7, 17, 1, 2, 3, 4},
         {1, 1, 0, 1, 1, 1, 1, 0, 0, 0}},
        {NRecordsRef::kTabularV1FullTitle,
         false,
         std::wstring(41, L'T'),
         {1, 2, 3, 4, 5, 7, 8},
         {1, 1, 0, 1, 1, 1, 0, 0, 0, 0}},
    };
    for (STabularCase const& c : tabularCases)
    {
        CTabularReportDataEdit tabular(CStr(23748u), 1);
        tabular.m_fNewerList = c.m_fNewer;
        ASSERT_TRUE(ReadFrom(tabular, c.m_sImage));
        EXPECT_EQ(tabular.m_sTitle.Text(), c.m_sTitle);
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_EQ(tabular.m_aeColumn[i], c.m_auColumns[i]) << i;
        for (std::size_t i = 0; i < 10; ++i)
            EXPECT_EQ(tabular.m_anAverage[i], c.m_auAverage[i]) << i;
    }

    for (auto [pImage, uwY, uwOverlay] :
         {std::tuple{&NRecordsRef::kTrendV1Y3, 3, 5}, std::tuple{&NRecordsRef::kTrendV1Y4, 5, 3}})
    {
        CTrendPlotDataEdit trend(NTrendPlot::eXCycle, NTrendPlot::eYVolume, false);
        ASSERT_TRUE(ReadFrom(trend, *pImage));
        EXPECT_EQ(trend.m_eYAxis, uwY);
        EXPECT_EQ(trend.m_eOverlay, uwOverlay);
        EXPECT_EQ(trend.m_XAxis.m_fAutoRange, 0);
        EXPECT_DOUBLE_EQ(trend.m_XAxis.m_Minimum.GetValue(), -5.0);
        EXPECT_DOUBLE_EQ(trend.m_NSigma.GetValue(), 2.0);
    }

    // Summary of version 1 from a list of version 1: five flags an array, no porosity limits.
    CSummaryReportDataEdit summary;
    ASSERT_TRUE(ReadFrom(summary, NRecordsRef::kSummaryV1));
    std::array<std::uint16_t, 10> const expectedAverage = {10, 11, 0, 12, 13, 14, 0, 0, 0, 0};
    EXPECT_EQ(summary.m_anAverage, expectedAverage);
    EXPECT_EQ(summary.m_anLimitTest[5], 44);
    EXPECT_DOUBLE_EQ(summary.GetLowerLimit(3).GetValue(), 3.5);
    EXPECT_DOUBLE_EQ(summary.GetUpperLimit(6).GetValue(), 6.75);
    EXPECT_DOUBLE_EQ(summary.GetLowerLimit(5).GetValue(), 0.0); // kept its default
    for (int q : {2, 7, 8, 9})
    {
        TFormatter<double> const& f = CSummaryReportData::GetQuantityFormatter(q);
        EXPECT_EQ(summary.GetLowerLimit(q).GetValue(), f.GetMinimum());
        EXPECT_EQ(summary.GetUpperLimit(q).GetValue(), f.GetMaximum());
    }
    CSummaryReportDataEdit newer;
    newer.m_fNewerList = true;
    ASSERT_TRUE(ReadFrom(newer, NRecordsRef::kSummaryV1Newer));
    EXPECT_DOUBLE_EQ(newer.GetLowerLimit(5).GetValue(), 5.5);
    EXPECT_EQ(newer.m_anAverage[6], 15);

    // A standard list of version 1: options from position 8, second equilibration from 9,
    // sample log from 10; the first equilibration and the user report keep their defaults.
    CReportListStandard list;
    ASSERT_TRUE(ReadFrom(list, NRecordsRef::kStandardListV1));
    EXPECT_EQ(list.GetItem(11)->m_wInclude, 1);
    EXPECT_EQ(list.GetItem(12)->m_wInclude, 1);
    EXPECT_EQ(static_cast<CEquilReportData*>(list.GetItem(9))->m_eQuantity, 5);
    EXPECT_EQ(list.GetItem(8)->m_wInclude, 0);
    EXPECT_EQ(static_cast<CEquilReportData*>(list.GetItem(8))->m_eQuantity, eQuantityP1);
    EXPECT_EQ(list.GetItem(10)->m_wInclude, 0);
    EXPECT_EQ(static_cast<CSummaryReportData*>(list.GetItem(1))->m_anAverage, expectedAverage);
}

TEST_F(ReportRecords, RefusedListsClearToDefaults)
{
    for (std::string const* pImage : {&NRecordsRef::kListAbsent, &NRecordsRef::kListNewer})
    {
        CReportListStandard list;
        list.GetItem(5)->m_wInclude = 1;
        EXPECT_FALSE(ReadFrom(list, *pImage));
        EXPECT_EQ(list.GetSelectedCount(), 2);
        EXPECT_EQ(list.GetItem(5)->m_wInclude, 0);
    }
    // A record newer than ours, or a settings version above the newest, clears the record.
    std::string sNewer = NRecordsRef::kSummary;
    sNewer[3] = 3;
    CSummaryReportDataEdit summary;
    summary.m_anCoefVar[0] = 7;
    EXPECT_FALSE(ReadFrom(summary, sNewer));
    EXPECT_EQ(summary.m_anCoefVar[0], 0);
    EXPECT_EQ(summary.m_anAverage[0], 1);
}

TEST_F(ReportRecords, NamesAndSuffixes)
{
    CReportListStandard list;
    // Trend plots 4 to 7 show four different pairs: no suffix; two equal names get 1 and 2.
    for (int i = 4; i <= 7; ++i)
        EXPECT_TRUE(list.GetItemName(i).IsEmpty()) << i;
    auto* p7 = static_cast<CTrendPlotData*>(list.GetItem(7));
    p7->m_eXAxis = NTrendPlot::eXCycle;
    p7->m_eYAxis = NTrendPlot::eYVolume;
    EXPECT_TRUE(list.GetItemName(4) == CStr(L" 1"));
    EXPECT_TRUE(list.GetItemName(7) == CStr(L" 2"));
    EXPECT_EQ(list.GetItem(list.GetCount()), nullptr);
    EXPECT_TRUE(list.GetItemName(list.GetCount()).IsEmpty());
    EXPECT_TRUE(list.GetItemName(-1).IsEmpty());

    // Nothing selected: one table of yes/no rows, every value "no".
    for (int i = 0; i < list.GetCount(); ++i)
        list.GetItem(i)->m_wInclude = 0;
    CReportModel model;
    CReportTypeData* pType = model.AddReportType(CStr(L"t"));
    CReportDataItemBase* pLast = list.AddReportParameters(model, pType, nullptr, nullptr);
    auto* pTable = dynamic_cast<CReportTableData*>(pLast);
    ASSERT_NE(pTable, nullptr);
    ASSERT_EQ(pType->GetItems().size(), 1u);
    ASSERT_GE(pTable->GetColumnCount(), 2u);
    STableColumnInfo* pValues = pTable->GetColumn(1);
    ASSERT_NE(pValues, nullptr);
    ASSERT_EQ(pValues->GetEntryCount(), static_cast<std::size_t>(list.GetCount()));
    for (std::size_t i = 0; i < pValues->GetEntryCount(); ++i)
        EXPECT_TRUE(pValues->GetCellText(i) == CStr(1481u)) << i;
}

TEST_F(ReportRecords, ValueTextsAndRange)
{
    CStr const sUnknown(3433u);
    EXPECT_TRUE(GetTrendYQuantityValueText(NTrendPlot::eYNone) == sUnknown);
    EXPECT_TRUE(GetTableColumnValueText(static_cast<ETableColumn>(26)) == sUnknown);
    EXPECT_TRUE(GetEquilQuantityValueText(static_cast<EQuantity>(8)) ==
                GetTrendYQuantityValueText(NTrendPlot::eYAsphaltVolume));
    EXPECT_TRUE(GetTrendYQuantityValueText(NTrendPlot::eYP1) ==
                CStr(24041u) + L" (" + CStr(24134u) + L")");

    // Reading a trend plot with Y 2 makes every plot's ranges volumes.
    CTrendPlotDataEdit other(NTrendPlot::eXCycle, NTrendPlot::eYDensity, false);
    CTrendPlotDataEdit read(NTrendPlot::eXCycle, NTrendPlot::eYDensity, false);
    ASSERT_TRUE(ReadFrom(read, NRecordsRef::kTrend02));
    EXPECT_TRUE(other.m_Limit1.GetUnitLabel() == g_fmtKynVolume.GetUnitLabel());
    EXPECT_TRUE(other.m_Limit1.FormatUnpadded() == g_fmtKynVolume.FormatUnpadded(1.0));
}

TEST(GraphAxisOptions, ClearAndLimits)
{
    TFormatter<double> const f = MakeFixedFormatter(CQuantity(), -50, 250, 0, 7, 1);
    CGraphAxisOptions axis{TFormattedNumeric<double>(f)};
    axis.m_fAutoRange = 0;
    axis.Clear();
    EXPECT_EQ(axis.m_fAutoRange, 1);
    EXPECT_EQ(axis.m_Minimum.GetValue(), -50);
    EXPECT_EQ(axis.m_Maximum.GetValue(), 250);
    // Shown outside the range: kept; shown on an end but just beyond it: clamped.
    axis.SetMinimumValue(-60);
    EXPECT_EQ(axis.m_Minimum.GetValue(), -60);
    axis.SetMinimumValue(-50.01);
    EXPECT_EQ(axis.m_Minimum.GetValue(), -50);
    axis.SetMaximum(TFormattedNumeric<double>(f, 900));
    EXPECT_EQ(axis.m_Maximum.GetValue(), 900);
}
} // namespace
