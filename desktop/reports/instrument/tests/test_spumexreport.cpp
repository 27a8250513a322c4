#include "analcond4170.h"
#include "cyclesampletesting.h"
#include "foamreport_ref.inc"
#include "reportentries4170.h"
#include "reportmodel.h"
#include "reportoptions4170.h"

#include <gtest/gtest.h>

#include <boost/format.hpp>

using namespace NKyn;

namespace
{
void FillFoamSample(CSample4170& sample, NFoamRef::SCase const& c)
{
    SCellVolumes set;
    set.m_CellVolume = DKynCellVolume(c.m_dCell);
    set.m_ExpansionVolume = DKynExpansionVolume(c.m_dExp);
    CCollectedData4170& data = sample.GetCollected();
    data.SetCalibrationSet(0, set);
    data.SelectCalibrationSet(0, 1);
    data.SetAnalysisType(static_cast<std::uint16_t>(c.m_iMethod));
    for (std::size_t k = 0; k < c.m_Sets.size(); ++k)
    {
        NFoamRef::SSet const& s = c.m_Sets[k];
        for (std::size_t i = 0; i < s.m_P1.size(); ++i)
        {
            auto const uw = static_cast<std::uint16_t>(i);
            if (k == 0)
                data.PutAnalysisCycle(s.m_P1[i], s.m_P2[i], 21.0f, s.m_Elapsed[i], s.m_Excluded[i],
                                      uw);
            else
                data.PutRepeatCycle(s.m_P1[i], s.m_P2[i], 21.0f, s.m_Elapsed[i], s.m_Excluded[i],
                                    uw);
        }
    }
    CSampleInfo4170& info = sample.GetInfo();
    info.SetSampleMass(DKynSampleMass(c.m_dMass));
    sample.GetAnalysisConditions().GetData().m_ExpectedDensity = DKynDensity(c.m_dExpectedDensity);
    CSampleGeometry& g = info.m_Geometry;
    g.m_eComputeVolume = CSampleGeometry::eFromShape;
    g.m_eShape = static_cast<CSampleGeometry::EShape>(c.m_iShape);
    g.m_CubeSide = DKynLength(c.m_adDims[0]);
    g.m_CylinderDiameter = DKynLength(c.m_adDims[0]);
    g.m_CylinderLength = DKynLength(c.m_adDims[1]);
    g.m_BoxDim1 = DKynLength(c.m_adDims[0]);
    g.m_BoxDim2 = DKynLength(c.m_adDims[1]);
    g.m_BoxDim3 = DKynLength(c.m_adDims[2]);
    g.m_Pieces = UKynNumberOfPieces(static_cast<std::uint16_t>(c.m_nPieces));
    g.m_CubeSkins = UKynNumberOfSkinsCube(static_cast<std::uint16_t>(c.m_anSkins[0]));
    g.m_CylinderSkins = UKynNumberOfSkins(static_cast<std::uint16_t>(c.m_anSkins[0]));
    g.m_BoxSkins1 = UKynNumberOfSkins(static_cast<std::uint16_t>(c.m_anSkins[0]));
    g.m_BoxSkins2 = UKynNumberOfSkins(static_cast<std::uint16_t>(c.m_anSkins[1]));
    g.m_BoxSkins3 = UKynNumberOfSkins(static_cast<std::uint16_t>(c.m_anSkins[2]));
    g.m_eMeasureBy = static_cast<CSampleGeometry::EMeasureBy>(c.m_iMode);
    g.m_MeasuredLength0 = DKynLength(c.m_iMode == 0 ? c.m_dLength : 0.0);
    g.m_MeasuredLength1 = DKynLength(c.m_iMode == 1 ? c.m_dLength : 0.0);
}

std::wstring WithUnit(double d)
{
    return CellWithUnit(g_fmtKynVolume, d);
}

std::wstring Percent(double d)
{
    return (boost::wformat(L"%.2f%%") % d).str();
}

using TRows = std::vector<std::pair<unsigned, std::wstring>>;

TRows ExpectedRows(NFoamRef::SCase const& c)
{
    double const dVg = c.m_dVg;
    auto share = [&](double d) { return dVg < 1e-9 ? 0.0 : d / dVg * 100; };
    switch (c.m_iMethod)
    {
    case 1:
    case 3:
        return {{23771, WithUnit(c.m_dVm)},
                {23772, Percent(c.m_dMassVolumePercent)},
                {23773, Percent(c.m_dOpen)},
                {23774, Percent(100 - c.m_dOpen)}};
    case 2:
        return {{23775, WithUnit(dVg - c.m_dVc)},
                {23773, Percent(dVg < 1e-9 ? 0.0 : (dVg - c.m_dVc) / dVg * 100)},
                {23776, WithUnit(c.m_dVc)},
                {23777, Percent(share(c.m_dVc))},
                {23771, WithUnit(c.m_dVm)},
                {23778, Percent(c.m_dMassVolumePercent)}};
    case 4:
        return {{23779, WithUnit(c.m_dA)},
                {23780, Percent(share(c.m_dA))},
                {23781, WithUnit(c.m_dB)},
                {23780, Percent(share(c.m_dB))}};
    case 5:
        if (c.m_Sets[0].m_P1.size() < 3)
            return {{23782, CStr(3140u).Text()},
                    {23783, CStr(3140u).Text()},
                    {23784, Percent(c.m_dMassVolumePercent)}};
        return {{23782, WithUnit(c.m_dD)},
                {23783, Percent(share(c.m_dD))},
                {23784, Percent(c.m_dMassVolumePercent)}};
    default:
        return {};
    }
}

// The cycle table of one data set as the reference gives it; the percentage columns only
// for methods A and C.
void ExpectRunTable(CReportTableData& table, NFoamRef::SSet const& s, NFoamRef::SCase const& c,
                    int iMethod)
{
    std::vector<std::wstring> aCycle, aP1, aP2, aV, aDev, aTime;
    for (std::size_t i = 0; i < s.m_P1.size(); ++i)
    {
        aCycle.push_back((boost::wformat(s.m_Excluded[i] ? L"%6u*" : L"%6u") % (i + 1)).str());
        aP1.push_back(Cell(g_fmtKynFillPressure, s.m_P1[i]));
        aP2.push_back(Cell(g_fmtKynFillPressure, s.m_P2[i]));
        aV.push_back(Cell(g_fmtKynVolume, s.m_Volume[i]));
        aDev.push_back(Cell(g_fmtKynVolume, s.m_Volume[i] - s.m_dAverage));
        aTime.push_back(
            (boost::wformat(L"%u:%02u") % (s.m_Elapsed[i] / 60) % (s.m_Elapsed[i] % 60)).str());
    }
    std::size_t const nColumns = iMethod == 2 ? 6 : iMethod >= 4 ? 4 : 8;
    ASSERT_EQ(table.GetColumnCount(), nColumns);
    EXPECT_EQ(ColumnCells(table, 0), aCycle);
    EXPECT_EQ(ColumnCells(table, 1), aP1);
    EXPECT_EQ(ColumnCells(table, 2), aP2);
    EXPECT_EQ(ColumnCells(table, 3), aV);
    for (std::size_t k = 0; k < nColumns; ++k)
        EXPECT_EQ(table.GetColumn(static_cast<int>(k))->m_byFlags & STableColumnInfo::eAlignMask,
                  k == 0 ? STableColumnInfo::eAlignLeft : STableColumnInfo::eAlignRight)
            << k;
    if (nColumns == 4)
        return;
    EXPECT_EQ(ColumnCells(table, 4), aDev);
    EXPECT_EQ(ColumnCells(table, static_cast<int>(nColumns) - 1), aTime);
    if (nColumns != 8)
        return;
    std::vector<std::wstring> aOpen, aClosed;
    for (double d : c.m_CycleOpen)
    {
        aOpen.push_back(table.GetColumn(5)->FormatNumber(d).Text());
        aClosed.push_back(table.GetColumn(6)->FormatNumber(100 - d).Text());
    }
    EXPECT_EQ(ColumnCells(table, 5), aOpen);
    EXPECT_EQ(ColumnCells(table, 6), aClosed);
}

TEST(SpumexReport, MethodsAgainstTheReference)
{
    InstallReportOptions4170();
    for (NFoamRef::SCase const& c : NFoamRef::kCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CSample4170 sample(static_cast<CFileManager*>(nullptr), CFileSpec(), 4);
        FillFoamSample(sample, c);
        SFoamGeometry g;
        g.m_dPi = 3.141592653589793;
        sample.ComputeCutSurface(g);
        EXPECT_NEAR(g.m_dVolume, c.m_dVg, 1e-9);
        EXPECT_NEAR(g.m_dCutCellVolume, c.m_dCut, 1e-12);

        CReportSpumex report;
        CReportModel model;
        CReportTypeData* pType = model.AddReportType(CStr(L"foam"));
        CReportDataItemBase* pLast = report.BuildReportItems(0, sample, pType, model, nullptr);
        std::vector<CReportDataItemBase*> items;
        for (auto& e : pType->GetItems())
            items.push_back(e.m_pItem.get());
        int const m = c.m_iMethod;
        bool const fKnown = m >= 1 && m <= 5;
        std::size_t const nItems = m == 2 ? 5 : (m == 1 || m == 3) ? 3 : 2;
        ASSERT_EQ(items.size(), nItems);
        EXPECT_EQ(pLast, items.back());
        auto* pRows = dynamic_cast<CReportTableData*>(items[0]);
        auto* pTable = dynamic_cast<CReportTableData*>(items[1]);
        ASSERT_TRUE(pRows && pTable);
        EXPECT_TRUE(pRows->GetTitle() ==
                    (fKnown ? CStr(23760u + static_cast<unsigned>(m)) : CStr()));

        std::vector<std::wstring> labels, values;
        for (auto const& [uId, sValue] : ExpectedRows(c))
        {
            labels.push_back(CStr(uId).Text());
            values.push_back(sValue);
        }
        EXPECT_EQ(ColumnCells(*pRows, 0), labels);
        EXPECT_EQ(ColumnCells(*pRows, 1), values);
        if (!fKnown)
        {
            EXPECT_EQ(pTable->GetColumnCount(), 0u);
            continue;
        }
        ExpectRunTable(*pTable, c.m_Sets[0], c, m);
        if (m == 2)
        {
            auto* pSecond = dynamic_cast<CReportTableData*>(items[3]);
            ASSERT_NE(pSecond, nullptr);
            EXPECT_TRUE(pTable->GetTitle() == CStr(23226u));
            EXPECT_TRUE(pSecond->GetTitle() == CStr(23227u));
            ExpectRunTable(*pSecond, c.m_Sets[1], c, m);
        }
        for (std::size_t k : {std::size_t{2}, std::size_t{4}})
        {
            if (k >= items.size())
                continue;
            auto* pText = dynamic_cast<CReportTextData*>(items[k]);
            ASSERT_NE(pText, nullptr);
            NFoamRef::SSet const& s = c.m_Sets[k / 2 - 1];
            EXPECT_TRUE(pText->GetText() == CStr(FormatFromStringId(23769) %
                                                 WithUnit(s.m_dAverage) % WithUnit(s.m_dSigma)));
        }
    }
}

// What the reference's cases are there to show, beside the cells.
TEST(SpumexReport, MethodRelations)
{
    auto find = [](char const* psz) -> NFoamRef::SCase const&
    {
        for (NFoamRef::SCase const& c : NFoamRef::kCases)
            if (std::string(c.m_pszName) == psz)
                return c;
        return NFoamRef::kCases.front();
    };
    NFoamRef::SCase const& a = find("A cube");
    NFoamRef::SCase const& c = find("C cube");
    EXPECT_NEAR(c.m_dOpen - a.m_dOpen, a.m_dCut / a.m_dVg * 100, 1e-9);
    NFoamRef::SCase const& b = find("B equal averages");
    EXPECT_DOUBLE_EQ(b.m_dVc, b.m_Sets[0].m_dAverage);
    EXPECT_EQ(find("D all excluded").m_dA, 0.0);
    EXPECT_EQ(find("D equal pressures").m_dB, 0.0);
    EXPECT_EQ(find("A no volume").m_dOpen, 0.0);
    EXPECT_EQ(a.m_Sets[0].m_Elapsed[2], 3725u); // shown as 62:05
}
} // namespace
