// The equilibration report on samples whose traces are stored in their files.
#include "calcdensora.h"
#include "combinedreport.h"
#include "cyclereport.h"
#include "cyclesampletesting.h"
#include "overlaylist.h"
#include "reportentries4170.h"
#include "reportgraph.h"
#include "reportmodel.h"
#include "reportoptions4170.h"
#include "sample4170.h"
#include "samplefiles4170test.h"
#include "sampleinfo4170.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <typeinfo>

using namespace NKyn;

namespace
{
struct STrace
{
    std::uint16_t m_uwCycle; // 0-based
    std::uint16_t m_uwKind;
    std::uint16_t m_nReadings;
};

class EquilReport : public CSampleFiles4170Test
{
protected:
    EquilReport() { InstallReportOptions4170(); }

    // Cycles of P1 18, P2 6.5; the readings of a trace are 100 * cycle + kind + i / 100.
    std::unique_ptr<CSample4170> MakeSample(std::wstring const& sName, int nCycles,
                                            std::vector<STrace> const& traces)
    {
        std::unique_ptr<CSample4170> p(
            dynamic_cast<CSample4170*>(CreateSample4170(Path(sName), CCoordSubset::eModeEdit)));
        if (!p)
            return p;
        SCellVolumes set;
        set.m_CellVolume = DKynCellVolume(12.5);
        set.m_ExpansionVolume = DKynExpansionVolume(8.75);
        CCollectedData4170& data = p->GetCollected();
        data.SetCalibrationSet(0, set);
        data.SelectCalibrationSet(0, 1);
        for (int i = 0; i < nCycles; ++i)
            data.PutAnalysisCycle(18.0f, 6.5f, 21.0f + static_cast<float>(i), 60u * i, 0,
                                  static_cast<std::uint16_t>(i));
        for (STrace const& t : traces)
            data.AddEquilibrationTrace(t.m_uwCycle, 0, t.m_uwKind, Readings(t));
        p->GetInfo().SetSampleMass(DKynSampleMass(3.2));
        p->GetInfo().SetTitle(CStr(sName.substr(0, 2)));
        return p;
    }

    static float Reading(STrace const& t, int i)
    {
        return 100.0f * t.m_uwCycle + t.m_uwKind + static_cast<float>(i) / 100;
    }
    static CNumVector<float> Readings(STrace const& t)
    {
        CNumVector<float> v(t.m_nReadings);
        for (int i = 0; i < t.m_nReadings; ++i)
            v[static_cast<std::uint32_t>(i)] = Reading(t, i);
        return v;
    }

    // Every cycle's P1 and P2 traces, of n readings.
    static std::vector<STrace> Traces(int nCycles, std::uint16_t n)
    {
        std::vector<STrace> v;
        for (int i = 0; i < nCycles; ++i)
            for (std::uint16_t uwKind : {1, 2})
                v.push_back({static_cast<std::uint16_t>(i), uwKind, n});
        return v;
    }

    CReportModel m_Model;
    CReportTypeData* Type() { return m_Model.AddReportType(CStr(L"equil")); }
};

TEST_F(EquilReport, TheSelectedCyclesAndReadings)
{
    std::vector<STrace> traces = Traces(8, 12);
    traces[9].m_nReadings = 7; // cycle 5's P2 trace is short
    auto pSample = MakeSample(L"eight.SMP", 8, traces);
    ASSERT_TRUE(pSample);
    CEquilReportDataEdit report(eQuantityP2);
    report.m_fTable = 1;
    report.m_FirstCycle = UKynCycle(3);
    report.m_CycleStep = UKynCycle(2);
    report.m_Cycles = UKynEquilReportCycles(4);
    report.m_PointStep = UKynEquilReportPoints(5);
    std::vector<std::vector<float>> const p2 =
        report.ExtractEquilTraces(2, pSample->GetCollected(), 4);
    ASSERT_EQ(p2.size(), 3u); // cycles 3, 5, 7
    EXPECT_EQ(p2[0][0], Reading({2, 2, 12}, 0));
    EXPECT_EQ(p2[2][0], Reading({6, 2, 12}, 0));
    EXPECT_EQ(report.ExtractEquilTraces(1, pSample->GetCollected(), 4)[1][0],
              Reading({4, 1, 12}, 0));

    CReportTypeData* pType = Type();
    auto* pTable = dynamic_cast<CReportTableData*>(
        report.BuildReportItems(0, *pSample, pType, m_Model, nullptr));
    ASSERT_NE(pTable, nullptr);
    ASSERT_EQ(pTable->GetColumnCount(), 3u);
    EXPECT_TRUE(pTable->GetTitle() == CStr(FormatFromStringId(23823) % CStr(23090u).Text() % 5));
    CCalcDensora const calc = MakeReportCalculator(*pSample);
    for (int c = 0; c < 3; ++c)
    {
        STableColumnInfo* pInfo = pTable->GetColumn(c);
        EXPECT_TRUE(pInfo->m_sHeading ==
                    CStr(CStr(23700u).Text() + L"\n " + std::to_wstring(3 + 2 * c)));
        EXPECT_EQ(pInfo->m_nWidth, 75);
        EXPECT_EQ(pInfo->m_byFlags & STableColumnInfo::eAlignMask, STableColumnInfo::eAlignRight);
        ASSERT_EQ(pInfo->GetEntryCount(), 3u); // readings 0, 5, 10
        STrace const t{static_cast<std::uint16_t>(2 + 2 * c), 2,
                       c == 1 ? std::uint16_t(7) : std::uint16_t(12)};
        for (int r = 0; r < 3; ++r)
        {
            std::wstring const sCell = pInfo->GetCellText(static_cast<std::size_t>(r)).Text();
            if (5 * r >= t.m_nReadings)
                EXPECT_EQ(sCell, L"") << c << r; // NaN: an empty cell
            else
                EXPECT_EQ(sCell, pInfo
                                     ->FormatNumber(report.PointValue(
                                         calc, 18.0, 21.0 + t.m_uwCycle, Reading(t, 5 * r)))
                                     .Text())
                    << c << r;
        }
    }
    // The graph instance: a curve per cycle, every fifth reading.
    auto* pGraph = dynamic_cast<CReportGraphData*>(
        report.BuildReportItems(1, *pSample, pType, m_Model, nullptr));
    ASSERT_NE(pGraph, nullptr);
    ASSERT_EQ(pGraph->GetCurves().size(), 3u);
    EXPECT_TRUE(pGraph->GetCurves()[2]->m_sName == CStr(CStr(23053u).Text() + L"7"));
    EXPECT_EQ(pGraph->m_Legend.m_nMode, 2);
    EXPECT_NE(pGraph->FindAxis(1), nullptr);
    EXPECT_NE(pGraph->FindAxis(2), nullptr);
}

TEST_F(EquilReport, AMissingCycleEndsTheSelection)
{
    auto pSample = MakeSample(L"gap.SMP", 5, {{0, 2, 4}, {1, 2, 4}, {3, 2, 4}, {4, 2, 4}});
    ASSERT_TRUE(pSample);
    CEquilReportDataEdit report(eQuantityP2);
    report.m_CycleStep = UKynCycle(2);
    std::vector<std::vector<float>> const v =
        report.ExtractEquilTraces(2, pSample->GetCollected(), 8);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0][0], Reading({0, 2, 4}, 0));
}

// A point step of 0 from a file steps by one (it looped for ever); traces of cycles the
// per-cycle vectors do not reach are not shown.
TEST_F(EquilReport, AStoredPointStepOf0AndTracesBeyondTheCycles)
{
    auto pSample = MakeSample(L"beyond.SMP", 2, Traces(4, 3));
    ASSERT_TRUE(pSample);
    CEquilReportDataEdit report(eQuantityP2);
    report.m_fTable = 1;
    report.m_PointStep = UKynEquilReportPoints(static_cast<unsigned short>(0));
    CReportTypeData* pType = Type();
    auto* pTable = dynamic_cast<CReportTableData*>(
        report.BuildReportItems(0, *pSample, pType, m_Model, nullptr));
    ASSERT_NE(pTable, nullptr);
    ASSERT_EQ(pTable->GetColumnCount(), 2u);
    EXPECT_EQ(pTable->GetColumn(0)->GetEntryCount(), 3u);
    auto* pGraph = dynamic_cast<CReportGraphData*>(
        report.BuildReportItems(1, *pSample, pType, m_Model, nullptr));
    ASSERT_NE(pGraph, nullptr);
    EXPECT_EQ(pGraph->GetCurves().size(), 2u);
}

TEST_F(EquilReport, NoTracesGiveTheirNotes)
{
    auto pSample = MakeSample(L"none.SMP", 3, {});
    ASSERT_TRUE(pSample);
    CEquilReportDataEdit report(eQuantityP1);
    report.m_fTable = 1;
    CReportTypeData* pType = Type();
    for (int i : {0, 1})
    {
        auto* pNote = dynamic_cast<CReportTextData*>(
            report.BuildReportItems(i, *pSample, pType, m_Model, nullptr));
        ASSERT_NE(pNote, nullptr);
        EXPECT_TRUE(pNote->GetText() == CStr(i == 0 ? 23824u : 23825u));
    }
}

TEST_F(EquilReport, InstancesAndCurveStyles)
{
    CEquilReportDataEdit report(eQuantityDensity);
    report.m_fGraph = 0;
    EXPECT_EQ(report.GetSectionCount(), 0);
    report.m_fGraph = 1;
    ASSERT_EQ(report.GetSectionCount(), 1);
    CStr sName;
    EXPECT_TRUE(report.GetSectionName(sName, 0) ==
                CStr(FormatFromStringId(23841) % CStr(23094u).Text() % CStr(23837u).Text()));

    auto pSample = MakeSample(L"style.SMP", 2, Traces(2, 3));
    ASSERT_TRUE(pSample);
    struct SCase
    {
        std::uint16_t m_fLines, m_fPoints;
        int m_nType;
    };
    for (SCase const& c : {SCase{1, 1, 3}, SCase{0, 0, 3}, SCase{1, 0, 1}, SCase{0, 1, 2}})
    {
        report.m_fLines = c.m_fLines;
        report.m_fPoints = c.m_fPoints;
        auto* pGraph = dynamic_cast<CReportGraphData*>(
            report.BuildReportItems(0, *pSample, Type(), m_Model, nullptr));
        ASSERT_NE(pGraph, nullptr);
        ASSERT_EQ(pGraph->GetCurves().size(), 2u);
        EXPECT_EQ(pGraph->GetCurves()[1]->m_nGraphType, c.m_nType);
        EXPECT_TRUE(pGraph->GetSubtitleItem()->GetText() ==
                    CStr(FormatFromStringId(23822) % CStr(23094u).Text() % 1));
    }
}

TEST_F(EquilReport, PointValuesAtTheirEdges)
{
    auto pSample = MakeSample(L"edge.SMP", 1, {});
    ASSERT_TRUE(pSample);
    CMaterialProperties& m = pSample->GetInfo().m_MaterialProperties;
    m.m_Density3 = DKynDensity(2.0);
    m.m_Density4 = DKynDensity(1.5); // the liquid not below the solids
    CCalcDensora const calc = MakeReportCalculator(*pSample);
    CEquilReportDataEdit report(eQuantityDensity);
    EXPECT_EQ(report.PointValue(calc, 18.0, 21.0, 18.0), 0.0); // P1 = P2: no volume
    report.m_eQuantity = static_cast<EQuantity>(6);
    EXPECT_EQ(report.PointValue(calc, 18.0, 21.0, 6.5), 0.0);
}

TEST_F(EquilReport, OverlaySamplesAndTheLegend)
{
    CFileSpec const other = Path(L"other.SMP");
    {
        auto p = MakeSample(L"other.SMP", 2, Traces(2, 4));
        ASSERT_TRUE(p);
        p->GetInfo().SetTitle(CStr(L"Other"));
        ASSERT_NE(p->Save(CFileSpec()), 0);
    }
    auto pSample = MakeSample(L"main.SMP", 2, Traces(2, 4));
    ASSERT_TRUE(pSample);
    auto* pOptions = dynamic_cast<CReportOptions4170*>(pSample->GetReportOptions());
    ASSERT_NE(pOptions, nullptr);
    CEquilReportDataEdit report(eQuantityP2);
    report.m_eOverlay = eOverlaySamples;

    // No overlay file: the note alone.
    EXPECT_NE(dynamic_cast<CReportTextData*>(
                  report.BuildReportItems(0, *pSample, Type(), m_Model, nullptr)),
              nullptr);

    // An empty entry is skipped; twenty of the same file after it.
    pOptions->m_OverlayList.m_asFile[0] = other.GetPath();
    pOptions->m_OverlayList.m_asFile[1] = CStr(L"");
    for (std::size_t k = 2; k < 22; ++k)
        pOptions->m_OverlayList.m_asFile[k] = other.GetPath();
    auto* pGraph = dynamic_cast<CReportGraphData*>(
        report.BuildReportItems(0, *pSample, Type(), m_Model, nullptr));
    ASSERT_NE(pGraph, nullptr);
    auto const& curves = pGraph->GetCurves();
    ASSERT_EQ(curves.size(), 22u); // this sample and 21 overlays
    EXPECT_TRUE(curves[0]->m_sName == CStr(FormatFromStringId(23840) % L"ma"));
    EXPECT_TRUE(curves[1]->m_sName == CStr(L"other: Other"));
    EXPECT_EQ(curves[0]->m_crLine, GetDefaultCurveColor(0));
    EXPECT_EQ(curves[1]->m_crLine, GetDefaultCurveColor(1));
    EXPECT_EQ(curves[15]->m_crLine, GetDefaultCurveColor(0)); // entry 15, ordinal 16
    EXPECT_EQ(pGraph->m_Legend.m_nMode, 3);
}
// The settings listing: its rows in order, the y range only when not automatic.
TEST_F(EquilReport, ListingRows)
{
    CEquilReportDataEdit report(eQuantityDensity);
    report.m_YAxis.m_fAutoRange = 0;
    report.m_YAxis.SetMinimum(TFormattedNumeric<double>(g_fmtKynDensity, 0.5));
    report.m_YAxis.SetMaximum(TFormattedNumeric<double>(g_fmtKynDensity, 2.0));
    CReportTypeData* pType = Type();
    auto* pTable = dynamic_cast<CReportTableData*>(
        report.AddReportParameters(m_Model, pType, nullptr, nullptr));
    ASSERT_NE(pTable, nullptr);
    EXPECT_TRUE(pTable->GetTitle() == report.GetName());
    std::vector<std::wstring> expected;
    for (unsigned u : {23826u, 23827u, 23828u, 23829u, 23830u, 23832u, 23830u, 23834u, 23801u,
                       23802u, 23803u, 23804u, 23805u})
        expected.push_back(CStr(u).IsBlank() ? L"" : CStr(u).Text());
    EXPECT_EQ(ColumnCells(*pTable, 0), expected);
    std::vector<std::wstring> const values = ColumnCells(*pTable, 1);
    ASSERT_EQ(values.size(), expected.size());
    EXPECT_EQ(values[0], CStr(23094u).Text());
    EXPECT_EQ(values[1], CStr(1481u).Text()); // no table
    EXPECT_EQ(values[7], CStr(23835u).Text());
    TFormattedNumeric<double> const hi(g_fmtKynDensity, 2.0);
    EXPECT_EQ(values[12], (FormatFromStringId(23806) %
                           TFormattedNumeric<double>(g_fmtKynDensity, 0.5).FormatUnpadded().Text() %
                           hi.GetTextWithUnit(0).Text())
                              .str());
}

// In a combined report the two equilibration entries, one with its table and graph and one
// with its graph only, give three instances after the title, in list order.
TEST_F(EquilReport, TwoEntriesOfACombinedReportGiveThreeInstances)
{
    auto pSample = MakeSample(L"combined.SMP", 2, Traces(2, 3));
    ASSERT_TRUE(pSample);
    CCombinedReportDataEdit combined;
    combined.Clear();
    CReportList4170& list = combined.GetList();
    std::vector<CEquilReportDataEdit*> entries;
    for (int i = 0; i < list.GetCount(); ++i)
        if (CReport4170* p = list.GetItem(i))
        {
            auto* pEquil = dynamic_cast<CEquilReportDataEdit*>(p);
            p->m_wInclude = pEquil ? 1 : 0;
            if (pEquil)
                entries.push_back(pEquil);
        }
    ASSERT_EQ(entries.size(), 2u);
    entries[0]->m_fTable = 1;
    entries[0]->m_fGraph = 1;
    entries[1]->m_fTable = 0;
    entries[1]->m_fGraph = 1;
    entries[1]->m_eQuantity = eQuantityP1;

    // Each item as its kind and its title or text.
    auto itemsOf = [](CReportTypeData const& type)
    {
        std::vector<std::pair<std::string, std::wstring>> v;
        for (auto const& item : type.GetItems())
        {
            CReportDataItemBase const* p = item.m_pItem.get();
            std::wstring sText;
            if (auto const* pTable = dynamic_cast<CReportTableData const*>(p))
                sText = pTable->GetTitle().Text();
            else if (auto const* pGraph = dynamic_cast<CReportGraphData const*>(p))
                sText =
                    pGraph->GetSubtitleItem() ? pGraph->GetSubtitleItem()->GetText().Text() : L"";
            else if (auto const* pText = dynamic_cast<CReportTextData const*>(p))
                sText = pText->GetText().Text();
            v.emplace_back(typeid(*p).name(), sText);
        }
        return v;
    };
    CReportTypeData* pAlone = m_Model.AddReportType(CStr(L"alone"));
    CReportDataItemBase* pLast = nullptr;
    pLast = entries[0]->BuildReportItems(0, *pSample, pAlone, m_Model, pLast);
    pLast = entries[0]->BuildReportItems(1, *pSample, pAlone, m_Model, pLast);
    entries[1]->BuildReportItems(0, *pSample, pAlone, m_Model, pLast);
    auto expected = itemsOf(*pAlone);
    ASSERT_GE(expected.size(), 3u);
    EXPECT_EQ(expected[0].first, typeid(CReportTableData).name());

    CReportTypeData* pType = Type();
    combined.BuildReportItems(0, *pSample, pType, m_Model, nullptr);
    auto items = itemsOf(*pType);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().second, combined.GetName().Text());
    items.erase(items.begin());
    EXPECT_EQ(items, expected);
}
} // namespace
