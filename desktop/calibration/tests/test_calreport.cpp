// The calibration report of one insert against numpy's figures for a fixture of results:
// report types, run header rows, cycle tables with excluded cycles, summaries, the note
// without results, and the command's dialog that hands the report to its destination.
#include "calculatecalibrationzero.h"
#include "calreport.h"
#include "calrig.h"
#include "calsystem.h"

#include "appmainwnd.h"
#include "cupproperties.h"
#include "instrumentquantities.h"
#include "optionkeys.h"
#include "reportdelivery.h"
#include "reportmodel.h"
#include "reporttable.h"
#include "winmodel.h"

#include <cmath>
#include <vector>

#include "calreport_ref.inc"

using namespace NCalTest;
using S = CComOperTypes::SCalibration;

namespace
{
using TFloats = CCalVolumeResults::TFloats;
using TBytes = CCalVolumeResults::TBytes;

// The length comes from the array's type, so a fixture array can grow without a count to keep in
// step.
template <class T, std::size_t N> CNumVector<T> Vec(T const (&a)[N])
{
    CNumVector<T> v(static_cast<std::uint32_t>(N));
    for (std::size_t i = 0; i < N; ++i)
        v[static_cast<std::uint32_t>(i)] = a[i];
    return v;
}

CCalVolumeResults Results(TFloats const& p1, TFloats const& p2, TBytes const& excluded,
                          double dCell, double dExpansion, double dCupMass, double dReference)
{
    CCupProperties cup(nullptr);
    cup.SetMass(DKynSampleMass(dCupMass));
    cup.SetDensity(DKynDensity(s_dCupDensity));
    TFloats temperatures(p1.Size());
    for (std::uint32_t i = 0; i < temperatures.Size(); ++i)
        temperatures[i] = 20.0f + 0.1f * static_cast<float>(i);
    CCalVolumeResults::TWords elapsed(p1.Size());
    for (std::uint32_t i = 0; i < elapsed.Size(); ++i)
        elapsed[i] = 10 * i;
    return CCalVolumeResults(p1, p2, temperatures, elapsed, excluded, SDateTime(1700000000),
                             SDateTime(1700000900), dCell, dExpansion, CCalibAnalysisCond4170(),
                             cup, dReference);
}

// Expected figures pass through the same formatting as a volume quantity, so the comparison is
// made on the text a reader sees and not on the last binary digits.
std::wstring Volume(double d)
{
    return DKynVolume(d).FormatUnpadded().Text();
}

// Puts the volume and its unit into the string resource's placeholder, as the summary rows show
// them.
std::wstring WithUnit(unsigned int uiText, double d)
{
    return CStr(FormatFromStringId(uiText) % DKynVolume(d).GetTextWithUnit(0).Text()).Text();
}

// The report type's items in the order they were added, and the texts of a table's column.
struct SType
{
    // These pointers borrow from the report model and do not keep it alive. A test must hold the
    // model's shared pointer for as long as it uses them.
    CReportTypeData* m_pType = nullptr;
    std::vector<CReportDataItemBase*> m_apItems;

    // Null both for an index past the end and for an item that is not a table, such as the note,
    // so callers can assert on the result.
    CReportTableData* Table(std::size_t i) const
    {
        return i < m_apItems.size() ? dynamic_cast<CReportTableData*>(m_apItems[i]) : nullptr;
    }
    // A missing table or column yields an empty vector. Columns of one table may differ in length,
    // so a test should check the size before it indexes.
    static std::vector<std::wstring> Column(CReportTableData* pTable, int i)
    {
        std::vector<std::wstring> v;
        STableColumnInfo* pInfo = pTable ? pTable->GetColumn(i) : nullptr;
        if (!pInfo)
            return v;
        for (std::size_t ui = 0; ui < pInfo->GetEntryCount(); ++ui)
            v.push_back(pInfo->GetCellText(ui).Text());
        return v;
    }
};

// Flattens the model into plain vectors. In the tests below entry 0 is the volume-offset run and
// entry 1 the volume-scale run, and both entries are present even when one run has no results.
std::vector<SType> Types(CReportModel& model)
{
    std::vector<SType> v;
    for (CReportModel::STypeEntry& e : model.GetReportTypes())
    {
        SType t{e.m_pType.get(), {}};
        for (CReportTypeData::SItemEntry& item : e.m_pType->GetItems())
            t.m_apItems.push_back(item.m_pItem.get());
        v.push_back(t);
    }
    return v;
}

class CalReport : public CCalRig
{
protected:
    CalReport()
        : m_pSystem(std::make_unique<CCalSystem>(Stamped(1000), std::weak_ptr<CComOperFE>(),
                                                 m_pConfig, m_pLog))
    {
        SetOptionKey(eOptionCupProperties); // else every cup weighs nothing
    }
    // The option key outlives the fixture, so it is cleared for the tests that run after this one.
    ~CalReport() override { ClearOptionKey(eOptionCupProperties); }
    CCalData& Data() { return *m_pSystem->GetCalData(); }

    // Stores both runs for the insert, because the scale report's first summary row is computed
    // from the zero run. Only the scale run has a reference volume; the zero run passes 0.
    void StoreFixture(int iInsert)
    {
        Data().StoreZeroResults(iInsert,
                                Results(Vec(s_afZeroP1), Vec(s_afZeroP2), Vec(s_abZeroExcluded),
                                        s_dZeroCell, s_dZeroExpansion, s_dCupMass, 0.0));
        Data().StoreScaleResults(
            iInsert, Results(Vec(s_afScaleP1), Vec(s_afScaleP2), Vec(s_abScaleExcluded),
                             s_dScaleCell, s_dScaleExpansion, s_dCupMass, s_dScaleReference));
    }

    std::unique_ptr<CCalSystem> m_pSystem;
};
} // namespace

TEST(CalculateCalibrationZero, OffsetsAndCellVolumesAreNumpysAndAnEqualPairMeasuresNothing)
{
    // The last argument is the cup's volume, got from its mass divided by its density. The flag
    // false selects the form that is not reversed.
    CCalculateCalibrationZero const calc(s_dZeroCell, s_dZeroExpansion, false,
                                         s_dCupMass / s_dCupDensity);
    // The fixture holds float pressures; they are widened first so that the calculation itself
    // runs in double and can meet the 1e-12 tolerance.
    CNumVector<double> const p1(Vec(s_afZeroP1));
    CNumVector<double> const p2(Vec(s_afZeroP2));
    CNumVector<double> const cells = calc.CellVolume(s_dZeroCell, p1, p2);
    CNumVector<double> const offsets = calc.Offset(p1, p2);
    ASSERT_EQ(cells.Size(), std::size(s_adZeroCells));
    for (std::uint32_t i = 0; i < cells.Size(); ++i)
    {
        EXPECT_NEAR(cells[i], s_adZeroCells[i], 1e-12) << i;
        // An offset is the cycle's cell volume less the nominal one: a cycle giving 10.0 against
        // 10.2 has the offset -0.2.
        EXPECT_NEAR(offsets[i], s_adZeroCells[i] - s_dZeroCell, 1e-12) << i;
    }
    // Cycle 5 has P1 = P2: the cell volume stays, the offset is 0 and not -0.
    EXPECT_EQ(cells[4], s_dZeroCell);
    // Needed besides a comparison because -0.0 == 0.0 is true; only the sign bit tells them apart.
    EXPECT_FALSE(std::signbit(offsets[4]));
    // The reversed form: Vc - (P1 / P2 - 1) x Ve - Vo.
    CCalculateCalibrationZero const reversed(10.0, 5.0, true, 0.5);
    CNumVector<double> one(1);
    CNumVector<double> two(1);
    one[0] = 30.0;
    two[0] = 20.0;
    // Traced: 30 / 20 - 1 = 0.5, times 5 is 2.5, so the measured volume is 10 - 2.5 - 0.5 = 7. The
    // cell volume is the nominal 10 less that 7, which is 3.
    EXPECT_DOUBLE_EQ(reversed.CellVolume(10.0, one, two)[0], 10.0 - (10.0 - 0.5 * 5.0 - 0.5));
}

TEST_F(CalReport, InsertOnesRunsGiveNumpysCyclesMeansAndDeviations)
{
    StoreFixture(1);
    std::shared_ptr<CReportModel> const pModel = m_pSystem->BuildCalibrationReport(1);
    ASSERT_TRUE(pModel);
    EXPECT_EQ(pModel->GetTitle().Text(),
              CStr(FormatFromStringId(30120) % m_pConfig->GetTitle().Text()).Text());
    std::vector<SType> const types = Types(*pModel);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].m_pType->GetName().Text(), CStr(30121u).Text());
    EXPECT_EQ(types[1].m_pType->GetName().Text(), CStr(30122u).Text());
    for (SType const& t : types)
    {
        // Header, run header, cycles, summary; the tables chained below each other.
        ASSERT_EQ(t.m_apItems.size(), 4u);
        EXPECT_EQ(t.m_apItems[0], t.m_pType->GetHeader());
        // Starts at 1 because item 0 is the header, which is no table. The three tables share the
        // same left and right edges.
        for (std::size_t i = 1; i < 4; ++i)
        {
            ASSERT_TRUE(t.Table(i)) << i;
            EXPECT_EQ(t.Table(i)->m_rcRect.m_left, 75);
            EXPECT_EQ(t.Table(i)->m_rcRect.m_right, 775);
        }
        // The first table is linked to nothing, marked by -1. Each later one names the id of the
        // table before it, so a table put in between must take over the link of its successor.
        EXPECT_EQ(t.Table(1)->m_anLinkId[0], -1);
        for (std::size_t i : {2u, 3u})
        {
            EXPECT_EQ(t.Table(i)->m_anLinkId[0],
                      static_cast<std::int32_t>(t.Table(i - 1)->GetId()));
            EXPECT_EQ(t.Table(i)->m_anLinkValue[0], 12);
        }
    }

    // The volume-offset run: insert row first; the cup mass beside nothing, one row below
    // the equilibration row that ends with the expansion volume.
    CReportTableData* const pHeader = types[0].Table(1);
    // Columns 0 and 1 form label and value pairs, and so do columns 2 and 3. The two pairs are
    // filled independently, which is why their lengths can differ.
    std::vector<std::wstring> const c0 = SType::Column(pHeader, 0);
    std::vector<std::wstring> const c1 = SType::Column(pHeader, 1);
    std::vector<std::wstring> const c2 = SType::Column(pHeader, 2);
    std::vector<std::wstring> const c3 = SType::Column(pHeader, 3);
    // Six rows on the left against seven on the right: the cup mass takes the extra row, index 6.
    ASSERT_EQ(c0.size(), 6u);
    EXPECT_EQ(c0[0], CStr(23131u).Text());
    EXPECT_EQ(c1[0], Data().GetInsertName(1).Text());
    EXPECT_EQ(c1[1], SDateTime(1700000000).GetDateTimeText().Text());
    EXPECT_EQ(c1[2], SDateTime(1700000900).GetDateTimeText().Text());
    EXPECT_EQ(c3[2], DKynTemperature(20.5f).GetTextWithUnit(0).Text()); // the last cycle's
    ASSERT_EQ(c2.size(), 7u);
    EXPECT_EQ(c2[5], CStr(23130u).Text());
    EXPECT_EQ(c3[5], DKynVolume(s_dZeroExpansion).GetTextWithUnit(0).Text());
    EXPECT_EQ(c2[6], CStr(23145u).Text());
    EXPECT_EQ(c3[6], DKynSampleMass(s_dCupMass).GetTextWithUnit(0).Text());

    CReportTableData* const pCycles = types[0].Table(2);
    // Numbers are padded to six characters, and an asterisk after the number marks an excluded
    // cycle, here the third. The asterisk comes on top of the six, so the digits stay aligned.
    std::vector<std::wstring> const cycles = SType::Column(pCycles, 0);
    ASSERT_EQ(cycles.size(), 6u);
    EXPECT_EQ(cycles[0], L"     1");
    EXPECT_EQ(cycles[2], L"     3*");
    std::vector<std::wstring> const cells = SType::Column(pCycles, 1);
    std::vector<std::wstring> const deviations = SType::Column(pCycles, 2);
    ASSERT_EQ(cells.size(), 6u);
    ASSERT_EQ(deviations.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(cells[i], Volume(s_adZeroCells[i])) << i;
        // The excluded cycle has its deviation too, from the mean of the others.
        EXPECT_EQ(deviations[i], Volume(s_adZeroCells[i] - s_dZeroCellMean)) << i;
    }
    // Left holds the means and right the deviations, row by row: offset first, then cell volume.
    std::vector<std::wstring> const left = SType::Column(types[0].Table(3), 0);
    std::vector<std::wstring> const right = SType::Column(types[0].Table(3), 1);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0], WithUnit(30123, s_dZeroOffsetMean));
    EXPECT_EQ(right[0], WithUnit(30132, s_dZeroOffsetStd));
    EXPECT_EQ(left[1], WithUnit(30124, s_dZeroCellMean));
    EXPECT_EQ(right[1], WithUnit(30132, s_dZeroCellStd));

    // The volume-scale run: the standard's row after the end; the cup mass beside the
    // equilibration row.
    CReportTableData* const pScaleHeader = types[1].Table(1);
    std::vector<std::wstring> const s0 = SType::Column(pScaleHeader, 0);
    std::vector<std::wstring> const s2 = SType::Column(pScaleHeader, 2);
    // The standard's row makes the left side seven rows long, the same as the right, so here the
    // cup mass has a neighbour.
    ASSERT_EQ(s0.size(), 7u);
    EXPECT_EQ(s0[3], CStr(23144u).Text());
    EXPECT_EQ(SType::Column(pScaleHeader, 1)[3],
              DKynVolume(s_dScaleReference).GetTextWithUnit(0).Text());
    ASSERT_EQ(s2.size(), 7u);
    EXPECT_EQ(s2[6], CStr(23145u).Text());

    CReportTableData* const pScaleCycles = types[1].Table(2);
    // Columns 3 and 4 are the cell volume and its deviation from the mean, columns 5 and 6 the
    // same for the expansion volume.
    ASSERT_EQ(pScaleCycles->GetColumnCount(), 7u);
    EXPECT_EQ(SType::Column(pScaleCycles, 0)[1], L"     2*");
    std::vector<std::wstring> const p1 = SType::Column(pScaleCycles, 1);
    ASSERT_EQ(p1.size(), 5u);
    EXPECT_EQ(p1[0], CStr(MakeFormat(L"%.5f") % static_cast<double>(s_afScaleP1[0])).Text());
    for (std::size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(SType::Column(pScaleCycles, 3)[i], Volume(s_adScaleCells[i])) << i;
        EXPECT_EQ(SType::Column(pScaleCycles, 4)[i], Volume(s_adScaleCells[i] - s_dScaleCellMean));
        EXPECT_EQ(SType::Column(pScaleCycles, 5)[i], Volume(s_adScaleExpansions[i])) << i;
        EXPECT_EQ(SType::Column(pScaleCycles, 6)[i],
                  Volume(s_adScaleExpansions[i] - s_dScaleExpansionMean));
    }
    std::vector<std::wstring> const sl = SType::Column(types[1].Table(3), 0);
    std::vector<std::wstring> const sr = SType::Column(types[1].Table(3), 1);
    ASSERT_EQ(sl.size(), 4u);
    // This row repeats the zero run's figures for the same insert; the scale run's own cycles do
    // not enter it.
    EXPECT_EQ(sl[0], WithUnit(30123, s_dZeroOffsetMean));
    EXPECT_EQ(sr[0], WithUnit(30132, s_dZeroOffsetStd));
    // The scale factor is a plain ratio, so it is formatted with five decimals and no unit, unlike
    // the volumes around it.
    EXPECT_EQ(sl[1], CStr(FormatFromStringId(30125) %
                          CStr(MakeFormat(L"%.5f") % s_dScaleFactorMean).Text())
                         .Text());
    EXPECT_EQ(sl[2], WithUnit(30124, s_dScaleCellMean));
    EXPECT_EQ(sr[2], WithUnit(30132, s_dScaleCellStd));
    EXPECT_EQ(sl[3], WithUnit(30126, s_dScaleExpansionMean));
    EXPECT_EQ(sr[3], WithUnit(30132, s_dScaleExpansionStd));
}

TEST_F(CalReport, InsertZeroHasNoInsertRowAndAnInsertWithoutResultsGetsTheNote)
{
    // Insert 0: a volume-offset run without cup; no volume-scale run.
    Data().StoreZeroResults(0, Results(Vec(s_afZeroP1), Vec(s_afZeroP2), Vec(s_abZeroExcluded),
                                       s_dZeroCell, s_dZeroExpansion, 0.0, 0.0));
    std::shared_ptr<CReportModel> const pModel = m_pSystem->BuildCalibrationReport(0);
    std::vector<SType> const types = Types(*pModel);
    ASSERT_EQ(types.size(), 2u);
    ASSERT_EQ(types[0].m_apItems.size(), 4u);
    std::vector<std::wstring> const c0 = SType::Column(types[0].Table(1), 0);
    // One row fewer than for insert 1, whose table opens with the insert's name. The label that is
    // first here is therefore not the insert label 23131.
    ASSERT_EQ(c0.size(), 5u);
    EXPECT_EQ(c0[0], CStr(23120u).Text());
    // No cup mass: the zero run's columns 2 and 3 end beside the equilibration row.
    EXPECT_EQ(SType::Column(types[0].Table(1), 2).size(), 5u);
    // The report type stays in place without results, but holds just the header and the note
    // instead of three tables.
    ASSERT_EQ(types[1].m_apItems.size(), 2u);
    auto* pNote = dynamic_cast<CReportTextData*>(types[1].m_apItems[1]);
    ASSERT_TRUE(pNote);
    EXPECT_EQ(pNote->GetText().Text(), CStr(30127u).Text());
    EXPECT_EQ(pNote->m_anLinkId[0], -1);
    EXPECT_EQ(pNote->m_rcRect.m_left, 75);
    EXPECT_EQ(pNote->m_rcRect.m_right, 775);
    EXPECT_EQ(pNote->GetFont().m_nStyle, 2);
    EXPECT_NE(pNote->m_byStyle & CReportTextData::eReadOnly, 0);
    // The style byte carries flags and an alignment value together, so each part is masked out
    // before it is compared.
    EXPECT_EQ(pNote->m_byStyle & CReportTextData::eAlignMask, 1);
}

TEST_F(CalReport, ExcludedCyclesCountInNoMeanAndTwoCyclesGiveTheirMidpoint)
{
    // Cell volumes 10.2 (equal pressures) and 10.0 (V = 10.2 - 5 / (15 / 10 - 1) = 0.2).
    float const af1[] = {12.0f, 15.0f};
    float const af2[] = {12.0f, 10.0f};
    // One byte for each cycle; a nonzero byte excludes it.
    unsigned char const abNone[] = {0, 0};
    unsigned char const abAll[] = {1, 1};
    Data().StoreZeroResults(1, Results(Vec(af1), Vec(af2), Vec(abNone), 10.2, 5.0, 0.0, 0.0));
    Data().StoreScaleResults(1, Results(Vec(af1), Vec(af2), Vec(abAll), 10.2, 5.0, 0.0, 1.0));
    std::shared_ptr<CReportModel> const pModel = m_pSystem->BuildCalibrationReport(1);
    std::vector<SType> const types = Types(*pModel);
    ASSERT_EQ(types.size(), 2u);
    ASSERT_EQ(types[0].m_apItems.size(), 4u);
    EXPECT_EQ(SType::Column(types[0].Table(2), 1),
              (std::vector<std::wstring>{Volume(10.2), Volume(10.0)}));
    // The mean of 10.2 and 10.0 is 10.1, hence deviations of 0.1 and -0.1.
    EXPECT_EQ(SType::Column(types[0].Table(2), 2),
              (std::vector<std::wstring>{Volume(0.1), Volume(-0.1)}));
    std::vector<std::wstring> const zl = SType::Column(types[0].Table(3), 0);
    ASSERT_EQ(zl.size(), 2u);
    EXPECT_EQ(zl[1], WithUnit(30124, 10.1));
    // The deviation divides by the number of cycles, not by one less: the root of (0.01 + 0.01) /
    // 2 is 0.1. Dividing by one less would show about 0.141.
    EXPECT_EQ(SType::Column(types[0].Table(3), 1)[1], WithUnit(30132, 0.1));
    // Every scale cycle excluded: every mean and deviation 0, except the offset from the
    // zero run. The equal pair gives the cup volume as cell volume, 0 as expansion volume.
    ASSERT_EQ(types[1].m_apItems.size(), 4u);
    EXPECT_EQ(SType::Column(types[1].Table(2), 3)[0], Volume(0.0));
    EXPECT_EQ(SType::Column(types[1].Table(2), 5)[0], Volume(0.0));
    std::vector<std::wstring> const sl = SType::Column(types[1].Table(3), 0);
    std::vector<std::wstring> const sr = SType::Column(types[1].Table(3), 1);
    ASSERT_EQ(sl.size(), 4u);
    // The zero run's offsets are 0 for the equal pair and 10.0 - 10.2 = -0.2 for the other, with
    // the mean -0.1. Excluding the scale cycles does not touch it.
    EXPECT_EQ(sl[0], WithUnit(30123, -0.1));
    // Rows 2 and 3 are the cell and expansion volumes. Their means stay 0 with no cycle left to
    // count, instead of coming from a division by zero.
    for (std::size_t i : {2u, 3u})
    {
        EXPECT_EQ(sl[i], WithUnit(i == 2 ? 30124 : 30126, 0.0));
        EXPECT_EQ(sr[i], WithUnit(30132, 0.0));
    }

    // Without a zero run, the scale summary's offset row shows 0 and 0, the rest as ever.
    Data().StoreScaleResults(2, Results(Vec(af1), Vec(af2), Vec(abNone), 10.2, 5.0, 0.0, 1.0));
    std::shared_ptr<CReportModel> const pAlone = m_pSystem->BuildCalibrationReport(2);
    std::vector<SType> const alone = Types(*pAlone);
    ASSERT_EQ(alone.size(), 2u);
    // Header and note: the missing zero run gets the same treatment as a missing scale run.
    EXPECT_EQ(alone[0].m_apItems.size(), 2u);
    ASSERT_EQ(alone[1].m_apItems.size(), 4u);
    std::vector<std::wstring> const al = SType::Column(alone[1].Table(3), 0);
    ASSERT_EQ(al.size(), 4u);
    EXPECT_EQ(al[0], WithUnit(30123, 0.0));
    EXPECT_EQ(SType::Column(alone[1].Table(3), 1)[0], WithUnit(30132, 0.0));
    // One cycle measured 0.2 against a standard of 1: scale 5 (the other cycle's 0 counts).
    EXPECT_EQ(al[1],
              CStr(FormatFromStringId(30125) % CStr(MakeFormat(L"%.5f") % 2.5).Text()).Text());
}

TEST_F(CalReport, TheCommandAsksInsertAndDestinationAndDeliversOrCancels)
{
    StoreFixture(1);
    CWinModel model;
    CScriptedInput input;
    model.SetInputSource(&input);
    SCreateParams main;
    main.m_uStyle = eWsPopup | eWsVisible;
    main.m_rect = SRect{0, 0, 800, 600};
    SetAppMainWnd(model.CreateWindow(main));
    CKeptReportDelivery& kept = GetKeptReportDelivery();
    // The kept deliveries are shared beyond this test, so they are emptied before the first count
    // and again at the end.
    kept.m_Deliveries.clear();

    // The answer is queued before the command, which runs its dialog to the end before it returns.
    // Cancel gives 0 and must hand over no report.
    input.Click(eIdCancel);
    EXPECT_EQ(m_pSystem->OnCalibrationReport(nullptr), 0);
    EXPECT_TRUE(kept.m_Deliveries.empty());

    std::wstring sCaption;
    input
        .Call(
            [&]
            {
                // Control 1001, the choice of insert 1, picks out the dialog among the top-level
                // windows. The caption is copied while the dialog is open because its window is
                // gone when the command returns.
                for (TWndHandle h : model.GetTopLevelWindows())
                    if (CWnd* p = model.FromHandle(h); p && p->GetDlgItem(1001))
                        sCaption = p->GetText();
            })
        .Click(1001) // insert 1
        .Click(eIdOk);
    EXPECT_EQ(m_pSystem->OnCalibrationReport(nullptr), 1);
    // Cleared before the assertions below: the window belongs to the local model, and a failed
    // ASSERT would otherwise leave the global pointer behind.
    SetAppMainWnd(nullptr);
    EXPECT_EQ(sCaption, CStr(FormatFromStringId(30120) % m_pConfig->GetTitle().Text()).Text());
    ASSERT_EQ(kept.m_Deliveries.size(), 1u);
    CKeptReportDelivery::SDelivery const& d = kept.m_Deliveries[0];
    // The script touches no destination control, so the screen is the dialog's preselected choice.
    EXPECT_EQ(d.m_Destination.m_eDestKind, CReportDest::eDestScreen);
    EXPECT_EQ(d.m_NameSpec.GetFileName().Text(), CStr(30139u).Text());
    ASSERT_TRUE(d.m_pModel);
    std::vector<SType> const types = Types(*d.m_pModel);
    ASSERT_EQ(types.size(), 2u);
    // The insert chosen: its name heads the run header.
    EXPECT_EQ(SType::Column(types[0].Table(1), 1)[0], Data().GetInsertName(1).Text());
    kept.m_Deliveries.clear();
}
