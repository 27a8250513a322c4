#include "cyclesampletesting.h"
#include "optionkeys.h"
#include "reportentries4170.h"
#include "reportmodel.h"
#include "reportoptions4170.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace NKyn;

namespace
{
struct SBuilt
{
    CReportModel m_Model;
    CReportTypeData* m_pType = nullptr;
    std::vector<CReportDataItemBase*> m_Items;

    CReportTableData* Table(std::size_t i) const
    {
        return i < m_Items.size() ? dynamic_cast<CReportTableData*>(m_Items[i]) : nullptr;
    }
    CReportTextData* Text(std::size_t i) const
    {
        return i < m_Items.size() ? dynamic_cast<CReportTextData*>(m_Items[i]) : nullptr;
    }
};

void Build(CTabularReportDataEdit& report, CSample4170& sample, SBuilt& out)
{
    out.m_pType = out.m_Model.AddReportType(CStr(L"tabular"));
    report.BuildReportItems(0, sample, out.m_pType, out.m_Model, nullptr);
    for (auto& entry : out.m_pType->GetItems())
        out.m_Items.push_back(entry.m_pItem.get());
}

double IncludedMean(std::vector<double> const& v, std::vector<unsigned char> const& ex)
{
    double dSum = 0;
    int n = 0;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (ex[i] == 0)
        {
            dSum += v[i];
            ++n;
        }
    return n ? dSum / n : 0.0;
}

class TabularReport : public ::testing::Test
{
protected:
    TabularReport() { InstallReportOptions4170(); }
    ~TabularReport() override { ClearOptionKey(eOptionAsphalt); }
};

TEST_F(TabularReport, StandardKindAgainstTheReference)
{
    for (NSummaryRef::SCase const& c : NSummaryRef::kCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CSample4170 sample(static_cast<CFileManager*>(nullptr), CFileSpec(), 4);
        FillReferenceSample(sample, c);
        CTabularReportDataEdit report(CStr(L"Tab"), CTabularReportDataEdit::eStandardKind);
        SBuilt built;
        Build(report, sample, built);
        ASSERT_EQ(built.m_Items.size(), 2u); // the cycles and the statistics
        CReportTableData* pMain = built.Table(0);
        ASSERT_NE(pMain, nullptr);
        EXPECT_TRUE(pMain->GetTitle() == CStr(L"Tab"));
        ASSERT_EQ(pMain->GetColumnCount(), 7u);

        std::size_t const n = c.m_P1.size();
        double const dVolume = IncludedMean(c.m_Volume, c.m_Excluded);
        double const dDensity = IncludedMean(c.m_Density, c.m_Excluded);
        std::vector<std::wstring> aCycle, aVolume, aVolumeDev, aDensity, aDensityDev, aTime, aT;
        for (std::size_t i = 0; i < n; ++i)
        {
            wchar_t sz[16];
            std::swprintf(sz, 16, L"%6d%ls", static_cast<int>(i + 1), c.m_Excluded[i] ? L"*" : L"");
            aCycle.push_back(sz);
            aVolume.push_back(Cell(g_fmtKynVolume, c.m_Volume[i]));
            aVolumeDev.push_back(Cell(g_fmtKynVolume, c.m_Volume[i] - dVolume));
            aDensity.push_back(Cell(g_fmtKynDensity, c.m_Density[i]));
            aDensityDev.push_back(Cell(g_fmtKynDensity, c.m_Density[i] - dDensity));
            std::swprintf(sz, 16, L"%d:00", static_cast<int>(i)); // 60 s per cycle
            aTime.push_back(sz);
            aT.push_back(Cell(g_fmtKynTemperature, c.m_T[i]));
        }
        std::vector<std::vector<std::wstring>> const expected = {
            aCycle, aVolume, aVolumeDev, aDensity, aDensityDev, aTime, aT};
        for (int k = 0; k < 7; ++k)
        {
            EXPECT_EQ(ColumnCells(*pMain, k), expected[static_cast<std::size_t>(k)]) << k;
            STableColumnInfo* pInfo = pMain->GetColumn(k);
            EXPECT_EQ(pInfo->m_nWidth, k == 0 ? 50 : 100);
            EXPECT_EQ(pInfo->m_byFlags & STableColumnInfo::eAlignMask,
                      STableColumnInfo::eAlignRight);
        }
        EXPECT_TRUE(pMain->GetColumn(1)->m_sHeading ==
                    CStr(FormatFromStringId(23703) % g_fmtKynVolume.GetUnitLabel().Text()));

        // Average and deviation of volume and density.
        CReportTableData* pStats = built.Table(1);
        ASSERT_NE(pStats, nullptr);
        ASSERT_EQ(pStats->GetColumnCount(), 3u);
        EXPECT_EQ(pStats->GetColumn(0)->m_nWidth, 200);
        EXPECT_EQ(pStats->GetColumn(1)->m_nWidth, 100);
        EXPECT_EQ(pStats->GetColumn(2)->m_byFlags & STableColumnInfo::eAlignMask,
                  STableColumnInfo::eAlignLeft);
        auto stat = [&](int q, int k)
        {
            for (NSummaryRef::SStat const& s : c.m_Stats)
                if (s.m_iQuantity == q)
                    return k == 0 ? s.m_dMean : s.m_dStdDev;
            return -1.0;
        };
        EXPECT_EQ(ColumnCells(*pStats, 0),
                  (std::vector<std::wstring>{CStr(23733u).Text(), CStr(23734u).Text()}));
        EXPECT_EQ(ColumnCells(*pStats, 1),
                  (std::vector<std::wstring>{CellWithUnit(g_fmtKynVolume, stat(0, 0)),
                                             CellWithUnit(g_fmtKynDensity, stat(1, 0))}));
        EXPECT_EQ(ColumnCells(*pStats, 2),
                  (std::vector<std::wstring>{CellWithUnit(g_fmtKynVolume, stat(0, 1)),
                                             CellWithUnit(g_fmtKynDensity, stat(1, 1))}));
    }
}

// Column kinds, statistics flags and option 28 against the tables and notes they give.
TEST_F(TabularReport, ColumnsStatisticsAndNotes)
{
    struct SCase
    {
        char const* m_pszName;
        std::array<std::uint16_t, 7> m_aeColumns;
        int m_iAverage, m_iCoefVar; // quantity with the flag, or -1
        bool m_fNoConcentration;
        std::vector<std::uint16_t> m_auFilled; // kinds of the main table's columns
        std::size_t m_nStatColumns;            // 0: no statistics table
        std::vector<unsigned> m_auLabels;      // its rows
        std::vector<unsigned> m_auNotes;       // text items, in order
    };
    std::vector<SCase> const cases = {
        {"kinds above 25", {30, 4, 0, 26, 0, 0, 0}, -1, -1, false, {4}, 0, {}, {}},
        {"one kind twice", {4, 4, 0, 0, 0, 0, 0}, -1, -1, false, {4, 4}, 0, {}, {}},
        {"coefficient of variation alone",
         {1, 0, 0, 0, 0, 0, 0},
         -1,
         0,
         false,
         {1},
         2,
         {23733},
         {}},
        {"concentration not computable", {8, 4, 18, 0, 0, 0, 0}, 4, -1, true, {4}, 0, {}, {23251}},
        {"concentration computable", {8, 0, 0, 0, 0, 0, 0}, 4, -1, false, {8}, 2, {23737}, {}},
        {"note once", {7, 9, 17, 0, 0, 0, 0}, 3, -1, false, {7, 9, 17}, 2, {23736}, {23743}},
        {"asphalt statistics without option 28",
         {0, 0, 0, 0, 0, 0, 0},
         7,
         -1,
         false,
         {},
         2,
         {23740},
         {}},
        {"nothing", {0, 0, 0, 0, 0, 0, 0}, -1, -1, false, {}, 0, {}, {}},
    };
    NSummaryRef::SCase const& ref = NSummaryRef::kCases.front();
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        CSample4170 sample(static_cast<CFileManager*>(nullptr), CFileSpec(), 4);
        FillReferenceSample(sample, ref);
        if (c.m_fNoConcentration || c.m_iAverage == 4)
        {
            // Solids not above the liquid: no concentration.
            sample.GetInfo().m_MaterialProperties.m_Density4 =
                DKynDensity(c.m_fNoConcentration ? ref.m_dLiq : ref.m_dSol);
        }
        CTabularReportDataEdit report(CStr(L"Tab"), CTabularReportDataEdit::eSecondKind);
        for (std::size_t i = 0; i < 7; ++i)
            report.m_aeColumn[i] = static_cast<ETableColumn>(c.m_aeColumns[i]);
        report.m_anAverage.fill(0);
        report.m_anStdDev.fill(0);
        report.m_anCoefVar.fill(0);
        if (c.m_iAverage >= 0)
            report.m_anAverage[static_cast<std::size_t>(c.m_iAverage)] = 1;
        if (c.m_iCoefVar >= 0)
            report.m_anCoefVar[static_cast<std::size_t>(c.m_iCoefVar)] = 1;
        SBuilt built;
        Build(report, sample, built);
        CReportTableData* pMain = built.Table(0);
        ASSERT_NE(pMain, nullptr);
        ASSERT_EQ(pMain->GetColumnCount(), c.m_auFilled.size());
        for (std::size_t k = 0; k < c.m_auFilled.size(); ++k)
        {
            int const iKind = c.m_auFilled[k];
            EXPECT_EQ(ColumnCells(*pMain, static_cast<int>(k)).size(), ref.m_P1.size()) << k;
            if (iKind == 4)
                EXPECT_EQ(ColumnCells(*pMain, static_cast<int>(k))[0],
                          Cell(g_fmtKynVolume, ref.m_Volume[0]));
        }
        std::size_t iItem = 1;
        if (c.m_nStatColumns != 0)
        {
            CReportTableData* pStats = built.Table(iItem++);
            ASSERT_NE(pStats, nullptr);
            EXPECT_EQ(pStats->GetColumnCount(), c.m_nStatColumns);
            std::vector<std::wstring> labels;
            for (unsigned u : c.m_auLabels)
                labels.push_back(CStr(u).Text());
            EXPECT_EQ(ColumnCells(*pStats, 0), labels);
        }
        else if (c.m_iAverage >= 0)
        {
            // The only row was left out: the table stands without rows.
            CReportTableData* pStats = built.Table(iItem++);
            ASSERT_NE(pStats, nullptr);
            EXPECT_TRUE(ColumnCells(*pStats, 0).empty());
        }
        ASSERT_EQ(built.m_Items.size(), iItem + c.m_auNotes.size());
        for (unsigned u : c.m_auNotes)
        {
            CReportTextData* pNote = built.Text(iItem++);
            ASSERT_NE(pNote, nullptr);
            EXPECT_TRUE(pNote->GetText() == CStr(u));
        }
    }
}

TEST_F(TabularReport, ListingNamesColumnsAndFlags)
{
    CTabularReportDataEdit report(CStr(L"Tab"), CTabularReportDataEdit::eStandardKind);
    report.m_sNameSuffix = CStr(L" 2");
    report.m_aeColumn[6] = static_cast<ETableColumn>(40);
    CReportModel model;
    CReportTypeData* pType = model.AddReportType(CStr(L"listing"));
    report.AddReportParameters(model, pType, nullptr, nullptr);
    ASSERT_EQ(pType->GetItems().size(), 2u);
    auto* pColumns = dynamic_cast<CReportTableData*>(pType->GetItems().front().m_pItem.get());
    auto* pStats = dynamic_cast<CReportTableData*>(pType->GetItems().back().m_pItem.get());
    ASSERT_TRUE(pColumns && pStats);
    EXPECT_TRUE(pColumns->GetTitle() == CStr(L"Tab"));
    EXPECT_TRUE(pStats->GetTitle() == CStr(23729u));
    std::vector<std::wstring> values = ColumnCells(*pColumns, 1);
    ASSERT_EQ(values.size(), 7u);
    EXPECT_EQ(values[0], CStr(23001u).Text());
    EXPECT_EQ(values[2], CStr(23014u).Text());
    EXPECT_EQ(values[6], L""); // no text for a kind above 25
    EXPECT_EQ(ColumnCells(*pColumns, 0)[3], (FormatFromStringId(2100) % 4).str());
    std::vector<std::wstring> stats = ColumnCells(*pStats, 1);
    ASSERT_EQ(stats.size(), 50u);
    EXPECT_EQ(stats[1], CStr(1480u).Text()); // volume's average
    EXPECT_EQ(stats[3], CStr(1481u).Text()); // its coefficient of variation
}
} // namespace
