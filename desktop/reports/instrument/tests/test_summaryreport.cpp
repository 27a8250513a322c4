#include "calcdensora.h"
#include "cyclesampletesting.h"
#include "optionkeys.h"
#include "reportmodel.h"
#include "reportoptions4170.h"
#include "reporttable.h"
#include "sample4170.h"
#include "sampleinfo4170.h"
#include "summaryreport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace NKyn;

namespace
{
struct SRow
{
    std::wstring m_sLabel;
    std::wstring m_sValue;
};

std::vector<SRow> Rows(CReportTableData& table)
{
    std::vector<SRow> rows;
    STableColumnInfo* pLabels = table.GetColumn(0);
    STableColumnInfo* pValues = table.GetColumn(1);
    if (!pLabels || !pValues)
        return rows;
    for (std::size_t i = 0; i < pLabels->GetEntryCount(); ++i)
    {
        // The blank row's cells hold blanks.
        CStr sLabel = pLabels->GetCellText(i);
        CStr sValue = i < pValues->GetEntryCount() ? pValues->GetCellText(i) : CStr();
        rows.push_back(
            {sLabel.IsBlank() ? L"" : sLabel.Text(), sValue.IsBlank() ? L"" : sValue.Text()});
    }
    return rows;
}

class SummaryReport : public ::testing::TestWithParam<bool>
{
protected:
    SummaryReport()
    {
        InstallReportOptions4170();
        if (GetParam())
            SetOptionKey(eOptionAsphalt);
        else
            ClearOptionKey(eOptionAsphalt);
    }
    ~SummaryReport() override { ClearOptionKey(eOptionAsphalt); }

    void Fill(CSample4170& sample, NSummaryRef::SCase const& c) { FillReferenceSample(sample, c); }
};

std::wstring ValueText(TFormatter<double> const& f, double d)
{
    return (f.FormatUnpadded(d) + L" " + f.GetUnitLabel()).Text();
}

TEST_P(SummaryReport, RowsAndVerdictsAgainstTheReference)
{
    bool const fAsphalt = GetParam();
    for (NSummaryRef::SCase const& c : NSummaryRef::kCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CSample4170 sample(static_cast<CFileManager*>(nullptr), CFileSpec(), 4);
        Fill(sample, c);
        bool fNoData = true;
        for (unsigned char ub : c.m_Excluded)
            fNoData = fNoData && ub != 0;

        CSummaryReportDataEdit summary;
        // Every flag of every quantity but the specific gravity, stored ones of 7 to 9 too.
        for (std::size_t i = 0; i < 10; ++i)
        {
            std::uint16_t const uw = i == 2 ? 0 : 1;
            summary.m_anAverage[i] = summary.m_anStdDev[i] = summary.m_anCoefVar[i] =
                summary.m_anLimitTest[i] = uw;
        }
        // Volume: limits on its mean (passes), density: inverted (fails).
        double const dVolume = c.m_Stats[0].m_dMean;
        summary.GetLowerLimit(0) = TFormattedNumeric<double>(g_fmtKynVolume, dVolume - 0.5);
        summary.GetUpperLimit(0) = TFormattedNumeric<double>(g_fmtKynVolume, dVolume + 0.5);
        summary.GetLowerLimit(1) = TFormattedNumeric<double>(g_fmtKynDensity, 9);
        summary.GetUpperLimit(1) = TFormattedNumeric<double>(g_fmtKynDensity, 0.1);

        CReportModel model;
        CReportTypeData* pType = model.AddReportType(CStr(L"summary"));
        CReportDataItemBase* pLast = summary.BuildReportItems(0, sample, pType, model, nullptr);
        ASSERT_NE(pLast, nullptr);
        auto& items = pType->GetItems();
        ASSERT_EQ(items.size(), 2u); // the table and the reference-density note
        auto* pTable = dynamic_cast<CReportTableData*>(items.front().m_pItem.get());
        ASSERT_NE(pTable, nullptr);
        auto* pNote = dynamic_cast<CReportTextData*>(pLast);
        ASSERT_NE(pNote, nullptr);
        EXPECT_TRUE(pNote->GetText() == CStr(23743u));

        std::vector<SRow> expected;
        for (NSummaryRef::SStat const& s : c.m_Stats)
        {
            int const q = s.m_iQuantity;
            if (q >= (fAsphalt ? 10 : 7))
                continue;
            TFormatter<double> const& f = CSummaryReportData::GetQuantityFormatter(q);
            auto value = [&](double d) { return fNoData ? CStr(3140u).Text() : ValueText(f, d); };
            expected.push_back({CStr(23851u + static_cast<unsigned>(q)).Text(), L""});
            expected.push_back({CStr(23861u).Text(), value(s.m_dMean)});
            expected.push_back({CStr(23862u).Text(), value(s.m_dStdDev)});
            expected.push_back({CStr(23863u).Text(), value(s.m_dCoefVar)});
            double const dLower = summary.GetLowerLimit(q).GetValue();
            double const dUpper = summary.GetUpperLimit(q).GetValue();
            CStr const sLabel(FormatFromStringId(23864) % f.FormatUnpadded(dLower).Text() %
                              f.FormatUnpadded(dUpper).Text() % f.GetUnitLabel().Text());
            bool const fPass = !fNoData && dLower <= s.m_dMean && s.m_dMean <= dUpper;
            expected.push_back({sLabel.Text(), CStr(fPass ? 23865u : 23866u).Text()});
            expected.push_back({L"", L""});
        }
        std::vector<SRow> const rows = Rows(*pTable);
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            EXPECT_EQ(rows[i].m_sLabel, expected[i].m_sLabel) << i;
            EXPECT_EQ(rows[i].m_sValue, expected[i].m_sValue) << i;
        }
        if (!fNoData)
        {
            EXPECT_EQ(rows[4].m_sValue, CStr(23865u).Text());  // volume inside its limits
            EXPECT_EQ(rows[10].m_sValue, CStr(23866u).Text()); // density limits inverted
        }
    }
}

TEST_P(SummaryReport, NoteOnlyWithPoreVolumeOrPorosity)
{
    NSummaryRef::SCase const& c = NSummaryRef::kCases.front();
    for (int q = 0; q < 10; ++q)
    {
        CSample4170 sample(static_cast<CFileManager*>(nullptr), CFileSpec(), 4);
        Fill(sample, c);
        sample.GetInfo().m_MaterialProperties.m_eDensityType = CMaterialProperties::eDensity2;
        CSummaryReportDataEdit summary;
        summary.m_anAverage.fill(0);
        summary.m_anStdDev.fill(0);
        summary.m_anLimitTest[static_cast<std::size_t>(q)] = 1;
        CReportModel model;
        CReportTypeData* pType = model.AddReportType(CStr(L"summary"));
        summary.BuildReportItems(0, sample, pType, model, nullptr);
        bool const fOffered = q < (GetParam() ? 10 : 7);
        bool const fNote = q == 3 || q == 5;
        ASSERT_EQ(pType->GetItems().size(), fNote ? 2u : 1u) << q;
        auto* pTable = dynamic_cast<CReportTableData*>(pType->GetItems().front().m_pItem.get());
        ASSERT_NE(pTable, nullptr);
        // Heading, limit row and blank row; nothing for a quantity not offered.
        EXPECT_EQ(Rows(*pTable).size(), fOffered ? 3u : 0u) << q;
        if (fNote)
            EXPECT_TRUE(
                static_cast<CReportTextData*>(pType->GetItems().back().m_pItem.get())->GetText() ==
                CStr(23744u));
    }
}

TEST_P(SummaryReport, EqualValuesPassTheirOwnLimitAndShowNoDeviation)
{
    CSample4170 sample(static_cast<CFileManager*>(nullptr), CFileSpec(), 4);
    NSummaryRef::SCase c = NSummaryRef::kCases.front();
    std::fill(c.m_P1.begin(), c.m_P1.end(), 18.0f);
    std::fill(c.m_P2.begin(), c.m_P2.end(), 6.5f);
    c.m_Excluded.assign(c.m_P1.size(), 0);
    Fill(sample, c);
    CCalcDensora calc(c.m_dCell, c.m_dExp, false, c.m_dMass, 0);
    double const dVolume = calc.Volume(18.0, 6.5);
    CSummaryReportDataEdit summary;
    summary.m_anLimitTest[0] = 1;
    summary.m_anCoefVar[0] = 1;
    summary.GetLowerLimit(0) = TFormattedNumeric<double>(g_fmtKynVolume, dVolume);
    summary.GetUpperLimit(0) = TFormattedNumeric<double>(g_fmtKynVolume, dVolume);
    CReportModel model;
    CReportTypeData* pType = model.AddReportType(CStr(L"summary"));
    summary.BuildReportItems(0, sample, pType, model, nullptr);
    std::vector<SRow> const rows =
        Rows(*static_cast<CReportTableData*>(pType->GetItems().front().m_pItem.get()));
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[2].m_sValue, ValueText(g_fmtKynVolume, 0.0)); // deviation
    EXPECT_EQ(rows[3].m_sValue, ValueText(g_fmtKynVolume, 0.0)); // variation
    EXPECT_EQ(rows[4].m_sValue, CStr(23865u).Text());
}

INSTANTIATE_TEST_SUITE_P(Asphalt, SummaryReport, ::testing::Bool());
} // namespace
