// The unit menu's calibration report: one insert's last volume-offset and volume-scale runs.
#include "calreport.h"

#include "appmainwnd.h"
#include "calculatecalibrationzero.h"
#include "calsystem.h"
#include "formdialog.h"
#include "instrumentquantities.h"
#include "parametertable.h"
#include "reportdelivery.h"
#include "reportdestsubeditor.h"
#include "reportheader.h"
#include "reportmodel.h"
#include "reporttable.h"

#include <memory>

namespace
{
enum : unsigned int
{
    eStartText = 23120,
    eEndText = 23121,
    eReportDateText = 23122,
    eTemperatureText = 23124,
    ePurgesText = 23126,
    eRateText = 23127,
    eTimeText = 23128,
    eExpansionText = 23130,
    eInsertText = 23131,
    ePurgeFillText = 23141,
    eCycleFillText = 23142,
    eCyclesText = 23143,
    eReferenceText = 23144,
    eCupMassText = 23145,
    eP1HeadingText = 23231,
    eP2HeadingText = 23232,
    eCycleHeadingText = 23719,
    eDeviationHeadingText = 23720,
    eExpansionHeadingText = 23721,
    eCellHeadingText = 23722,
    eZeroTitleText = 30121,
    eScaleTitleText = 30122,
    eOffsetRowText = 30123,
    eCellRowText = 30124,
    eScaleRowText = 30125,
    eExpansionRowText = 30126,
    eNoResultsText = 30127,
    eDeviationRowText = 30132,
    eCaptionText = 30120,
    eFileNameText = 30139,
    eNominalLabelText = 30140,
    eNominalValueText = 30141
};
// The tables run from 75 to 775, a width of 700, which the two summary columns of 350 share
// equally.
enum : int
{
    eForm = 30008,
    eInsertFirstId = 1000,
    eLeft = 75,
    eRight = 775,
    eSummaryWidth = 350
};

using TDoubles = CNumVector<double>;

CStr WithArgument(unsigned int uiTextId, CStr const& sArgument)
{
    return CStr(FormatFromStringId(uiTextId) % sArgument.Text());
}

CStr VolumeText(double d)
{
    return DKynVolume(d).GetTextWithUnit(0);
}

// The fifth vector of the results leaves a cycle out of every mean.
CNumDistribution Included(TDoubles const& v, CCalVolumeResults const& r)
{
    return CCalcDensoraCore::Statistics(v, r.GetExcluded());
}

// Returns a new vector and leaves v as it is, since the callers still show the values themselves
// beside their deviations.
TDoubles Minus(TDoubles const& v, double dMean)
{
    TDoubles d(v.Size());
    for (std::uint32_t i = 0; i < v.Size(); ++i)
        d[i] = v[i] - dMean;
    return d;
}

// A negative nDecimals leaves the column's number format alone, as the text columns need; 0 or
// more sets a fixed format with that many decimals. A column without an info record gets only its
// heading.
void SetColumn(CColumnTable& table, int i, CStr const& sHeading, int nWidth, std::uint8_t byAlign,
               int nDecimals)
{
    table.SetColumnHeading(i, sHeading);
    if (STableColumnInfo* pInfo = table.GetColumnInfo(i))
    {
        pInfo->m_nWidth = nWidth;
        pInfo->SetAlignment(byAlign);
        if (nDecimals >= 0)
        {
            pInfo->m_eFormat = STableColumnInfo::eFixed;
            pInfo->m_nPrecision = nDecimals;
        }
    }
}

// Numbers the cycles from 1 and marks with a star those that the means leave out, so that a reader
// can tell why a listed cycle does not affect the summary.
void AddCycleColumn(CColumnTable& table, CCalVolumeResults const& r)
{
    SetColumn(table, 0, CStr(eCycleHeadingText), 50, STableColumnInfo::eAlignLeft, 0);
    CCalVolumeResults::TBytes const& excluded = r.GetExcluded();
    for (std::uint32_t i = 0; i < r.GetP1().Size(); ++i)
    {
        CStr s(MakeFormat(L"%6d") % static_cast<int>(i + 1));
        // The list of excluded cycles may be shorter than the list of cycles; a cycle beyond its
        // end is shown as included. With excluded = {0, 1} and three cycles, only cycle 2 gets the
        // star.
        if (i < excluded.Size() && excluded[i] != 0)
            s += L"*";
        table.AddCellText(0, s);
    }
}

void AddVolumeColumn(CColumnTable& table, int i, unsigned int uiHeading, TDoubles const& v)
{
    // This object holds no measured value; it only supplies the unit label and the precision in
    // force for volumes. The unit goes into the heading, so the cells below are written without
    // it.
    DKynVolume const unit;
    SetColumn(table, i, WithArgument(uiHeading, unit.GetUnitLabel()), 93,
              STableColumnInfo::eAlignRight, unit.GetFormatter().GetFormatSpec().m_iPrecision);
    for (std::uint32_t ui = 0; ui < v.Size(); ++ui)
        table.AddCellText(i, DKynVolume(v[ui]).FormatUnpadded());
}

// A volume column and its deviation from the mean of the included cycles.
void AddVolumeAndDeviation(CColumnTable& table, int i, unsigned int uiHeading, TDoubles const& v,
                           CCalVolumeResults const& r)
{
    AddVolumeColumn(table, i, uiHeading, v);
    // Takes column i + 1, so the caller must leave two columns free. Excluded cycles still get a
    // deviation, though they do not count in the mean: for 10.0, 10.2 and 13.0 with the third
    // excluded, the mean is 10.1 and the column shows -0.1, 0.1 and 2.9.
    AddVolumeColumn(table, i + 1, eDeviationHeadingText, Minus(v, Included(v, r).Ave()));
}

// The summary table without headings: a row per distribution, mean and deviation.
struct SSummaryRow
{
    unsigned int m_uiText;
    CNumDistribution m_Dist;
    bool m_fVolume;
};

CReportDataItemBase* AddSummary(CReportTypeData* pType, CReportDataItemBase** ppPrevious,
                                CReportModel& model, std::initializer_list<SSummaryRow> rows)
{
    CColumnTable table(false, pType, ppPrevious, CStr(), 2, eLeft, eRight, model);
    for (int i = 0; i < 2; ++i)
        SetColumn(table, i, CStr(), eSummaryWidth, STableColumnInfo::eAlignLeft, -1);
    // Each row puts one cell in both columns, which keeps a mean level with its own standard
    // deviation.
    for (SSummaryRow const& row : rows)
    {
        // A scale factor is a ratio: it has no volume unit.
        auto const fnText = [&](double d)
        { return row.m_fVolume ? VolumeText(d) : CStr(MakeFormat(L"%.5f") % d); };
        table.AddCellText(0, WithArgument(row.m_uiText, fnText(row.m_Dist.Ave())));
        table.AddCellText(1, WithArgument(eDeviationRowText, fnText(row.m_Dist.StdDev())));
    }
    return table.GetTable();
}

// The constructor has no argument for the reference volume, so it is set afterwards. Code that
// makes its own calculator without this function would have to set it too.
CCalculateCalibrationScale ScaleCalculator(CCalVolumeResults const& r, bool fReversed)
{
    CCalculateCalibrationScale calc(r.GetCellVolume(), r.GetExpansionVolume(), fReversed,
                                    r.GetCupVolume());
    calc.m_dStandardVolume = r.GetReferenceVolume();
    return calc;
}

// The volumes come from the stored run itself and not from the unit's present calibration, so a
// later calibration does not alter what an old run reports.
CCalculateCalibrationZero ZeroCalculator(CCalVolumeResults const& r, bool fReversed)
{
    return CCalculateCalibrationZero(r.GetCellVolume(), r.GetExpansionVolume(), fReversed,
                                     r.GetCupVolume());
}

// Results that are valid but hold no cycle count as no results, which keeps empty vectors out of
// the tables and the means.
bool HasCycles(CCalVolumeResults const& r)
{
    return r.IsValid() && r.GetP1().Size() > 0;
}

// Shared by ZeroRunCellVolume and BuildZeroReport, so the wizard and the report work from the same
// cell volume for each cycle.
TDoubles ZeroCells(CCalVolumeResults const& r, bool fReversed)
{
    return ZeroCalculator(r, fReversed)
        .CellVolume(r.GetCellVolume(), TDoubles(r.GetP1()), TDoubles(r.GetP2()));
}
} // namespace

bool ZeroRunCellVolume(CCalVolumeResults const& r, bool fReversed, double& dCell)
{
    if (!HasCycles(r))
        return false;
    CNumDistribution const cells = Included(ZeroCells(r, fReversed), r);
    // A run can have cycles and still have all of them excluded; there is then no mean to give.
    // dCell is written only when the function returns true, so a caller must test the result
    // first.
    if (cells.Count() <= 0.0)
        return false;
    dCell = cells.Ave();
    return true;
}

CReportTextData* AddNoteTextItem(CReportTypeData* pReportType, CReportDataItemBase* pPrevious,
                                 CStr const& sText, int nLeft, bool bBold, bool bCentred)
{
    // The item is null without a report type, and also when the type's new item is not a
    // CReportTextData; in both cases the function returns null and sets nothing.
    auto* pText =
        pReportType ? dynamic_cast<CReportTextData*>(pReportType->AddTextItem()) : nullptr;
    if (!pText)
        return nullptr;
    if (pPrevious)
        pText->LinkTo(pPrevious, 0);
    pText->m_bPlainText = 1;
    pText->SetRect(SRect{nLeft, 0, eRight, 25}, true);
    pText->SetText(sText);
    pText->SetReadOnly(true);
    if (bCentred)
        pText->AlignCenter();
    if (bBold)
    {
        // This is a copy of the item's font, so the style takes effect only once SetFont hands it
        // back.
        SRptFont font = pText->GetFont();
        font.m_bUseStyle = 1;
        font.m_nStyle = 2;
        pText->SetFont(font);
    }
    return pText;
}

// Builds the head of one run as label and value pairs, two pairs to a row, and returns the table
// so that the next item can be placed after it. Cells are appended column by column, so the order
// of the calls decides which row a text lands in.
CReportDataItemBase* CCalSystem::BuildRunHeaderTable(unsigned short uwInsert, bool fZeroRun,
                                                     CCalVolumeResults const& r,
                                                     CReportTypeData* pType, CReportModel& model,
                                                     CReportDataItemBase* pPrevious)
{
    CColumnTable table(pType, &pPrevious, CStr(fZeroRun ? eZeroTitleText : eScaleTitleText), 4,
                       eLeft, eRight, model);
    table.GetTable()->ShowColumnHeadings(false);
    int const anWidths[] = {120, 150, 120, 150};
    // Even columns hold labels, aligned right, and odd columns hold values, aligned left, so each
    // label ends next to its value.
    for (int i = 0; i < 4; ++i)
        SetColumn(table, i, CStr(), anWidths[i],
                  i % 2 == 0 ? STableColumnInfo::eAlignRight : STableColumnInfo::eAlignLeft, -1);
    // Fills all four columns even when a row has only one pair. Without the blank cells the
    // right-hand columns would fall behind, and later pairs would appear beside the wrong row.
    auto const fnRow = [&](CStr const& s0, CStr const& s1, CStr const& s2, CStr const& s3)
    {
        table.AddCellText(0, s0);
        table.AddCellText(1, s1);
        table.AddCellText(2, s2);
        table.AddCellText(3, s3);
    };
    // Insert 0 gets no row of its own.
    if (uwInsert != 0)
        fnRow(CStr(eInsertText), m_pCalData->GetInsertName(uwInsert), CStr(), CStr());
    fnRow(CStr(eStartText), r.GetStartTime().GetDateTimeText(), CStr(eReportDateText),
          SDateTime().GetDateTimeText());
    CCalVolumeResults::TFloats const& temperatures = r.GetTemperatures();
    // The last temperature recorded in the run is shown: readings of 20.1 and 20.3 give 20.3. With
    // no reading, a default-constructed temperature takes its place.
    DKynTemperature const temperature = temperatures.Size() > 0
                                            ? DKynTemperature(temperatures[temperatures.Size() - 1])
                                            : DKynTemperature();
    fnRow(CStr(eEndText), r.GetEndTime().GetDateTimeText(), CStr(eTemperatureText),
          temperature.GetTextWithUnit(0));
    if (!fZeroRun)
        fnRow(CStr(eReferenceText), VolumeText(r.GetReferenceVolume()), CStr(), CStr());
    fnRow(CStr(ePurgesText), r.GetPurges().FormatUnpadded(), CStr(ePurgeFillText),
          r.GetPurgeFillPressure().GetTextWithUnit(0));
    fnRow(CStr(eCyclesText), r.GetCycles().FormatUnpadded(), CStr(eCycleFillText),
          r.GetCycleFillPressure().GetTextWithUnit(0));
    // The equilibration mode decides which setting is reported: the time for a mode other than 0,
    // the rate for 0. Only the left pair is filled here; the right one is left for the lines
    // below.
    if (r.GetEquilibrationMode() != 0)
    {
        table.AddCellText(0, CStr(eTimeText));
        table.AddCellText(1, r.GetEquilibrationTime().GetTextWithUnit(0));
    }
    else
    {
        table.AddCellText(0, CStr(eRateText));
        table.AddCellText(1, r.GetEquilibrationRate().GetTextWithUnit(0));
    }
    // Goes into the right pair beside the equilibration setting. A scale run leaves that place
    // free, and its expansion volumes appear per cycle in its own table.
    if (fZeroRun)
    {
        table.AddCellText(2, CStr(eExpansionText));
        table.AddCellText(3, VolumeText(r.GetExpansionVolume()));
    }
    DKynSampleMass const mass(r.GetCupMass());
    // The formatted texts are compared rather than the numbers, so a mass too small to show is
    // left out as well: at three decimals, 0.0002 reads 0.000 and gets no cell.
    if (!(mass.FormatUnpadded() == DKynSampleMass(0.0).FormatUnpadded()))
    {
        table.AddCellText(2, CStr(eCupMassText));
        table.AddCellText(3, mass.GetTextWithUnit(0));
    }
    return table.GetTable();
}

CReportDataItemBase* CCalSystem::BuildZeroReport(unsigned short uwInsert, CReportTypeData* pType,
                                                 CReportModel& model,
                                                 CReportDataItemBase* pPrevious)
{
    CCalVolumeResults r;
    LoadZeroResults(*m_pCalData, uwInsert, r);
    // Without cycles a bold, centred note takes the place of the header, the cycle table and the
    // summary.
    if (!HasCycles(r))
        return AddNoteTextItem(pType, pPrevious, CStr(eNoResultsText), eLeft, true, true);
    pPrevious = BuildRunHeaderTable(uwInsert, true, r, pType, model, pPrevious);
    // Option bit 1 is passed on as fReversed. The offsets and the cell volumes must be given the
    // same value, or the two summary rows would follow different calculations.
    CCalculateCalibrationZero const calc = ZeroCalculator(r, m_pConfig->HasOptionBit1());
    TDoubles const p1(r.GetP1());
    TDoubles const p2(r.GetP2());
    TDoubles const cells = ZeroCells(r, m_pConfig->HasOptionBit1());
    {
        CColumnTable table(pType, &pPrevious, CStr(), 3, eLeft, eRight, model);
        AddCycleColumn(table, r);
        AddVolumeAndDeviation(table, 1, eCellHeadingText, cells, r);
    }
    // Offsets are worked out for each cycle and then averaged, so an excluded cycle drops out of
    // both rows.
    return AddSummary(pType, &pPrevious, model,
                      {{eOffsetRowText, Included(calc.Offset(p1, p2), r), true},
                       {eCellRowText, Included(cells, r), true}});
}

CReportDataItemBase* CCalSystem::BuildScaleReport(unsigned short uwInsert, CReportTypeData* pType,
                                                  CReportModel& model,
                                                  CReportDataItemBase* pPrevious)
{
    CCalVolumeResults s;
    LoadScaleResults(*m_pCalData, uwInsert, s);
    if (!HasCycles(s))
        return AddNoteTextItem(pType, pPrevious, CStr(eNoResultsText), eLeft, true, true);
    bool const fReversed = m_pConfig->HasOptionBit1();
    pPrevious = BuildRunHeaderTable(uwInsert, false, s, pType, model, pPrevious);
    CCalculateCalibrationScale const calc = ScaleCalculator(s, fReversed);
    TDoubles const p1(s.GetP1());
    TDoubles const p2(s.GetP2());
    TDoubles const cells = calc.CellVolume(s.GetCellVolume(), p1, p2);
    TDoubles const expansions = calc.ExpansionVolume(s.GetExpansionVolume(), p1, p2);
    {
        // The seven columns are the cycle, the two pressures, the cell volume with its deviation
        // in 3 and 4, and the expansion volume with its deviation in 5 and 6.
        CColumnTable table(pType, &pPrevious, CStr(), 7, eLeft, eRight, model);
        AddCycleColumn(table, s);
        CStr const sPressureUnit = DKynFillPressure().GetUnitLabel();
        for (int i : {1, 2})
        {
            // The pressures are added as numbers and not as texts, so the five decimals set here
            // decide how they look.
            SetColumn(table, i,
                      WithArgument(i == 1 ? eP1HeadingText : eP2HeadingText, sPressureUnit), 90,
                      STableColumnInfo::eAlignRight, 5);
            TDoubles const& v = i == 1 ? p1 : p2;
            for (std::uint32_t ui = 0; ui < v.Size(); ++ui)
                table.AddCellNumber(i, v[ui]);
        }
        AddVolumeAndDeviation(table, 3, eCellHeadingText, cells, s);
        AddVolumeAndDeviation(table, 5, eExpansionHeadingText, expansions, s);
    }
    // The offset row does not come from the scale run but from the insert's last volume-offset
    // run, with that run's own volumes and excluded cycles. If there is none, the row is still
    // added, from an empty distribution.
    CCalVolumeResults z;
    LoadZeroResults(*m_pCalData, uwInsert, z);
    CNumDistribution offsets;
    if (HasCycles(z))
        offsets = Included(
            ZeroCalculator(z, fReversed).Offset(TDoubles(z.GetP1()), TDoubles(z.GetP2())), z);
    return AddSummary(pType, &pPrevious, model,
                      {{eOffsetRowText, offsets, true},
                       {eScaleRowText, Included(calc.ScaleFactor(p1, p2), s), false},
                       {eCellRowText, Included(cells, s), true},
                       {eExpansionRowText, Included(expansions, s), true}});
}

std::shared_ptr<CReportModel> CCalSystem::BuildCalibrationReport(unsigned short uwInsert) const
{
    CStr const sCaption = WithArgument(eCaptionText, m_pConfig->GetTitle());
    auto pModel = std::make_shared<CReportModel>();
    pModel->SetTitle(sCaption);
    for (bool fZero : {true, false})
    {
        CReportTypeData* pType =
            pModel->AddReportType(CStr(fZero ? eZeroTitleText : eScaleTitleText));
        // A type that could not be added is passed over, so the other run can still be reported.
        if (!pType)
            continue;
        if (auto* pHeader = dynamic_cast<CReportHeaderData*>(pType->AddHeaderItem()))
        {
            pHeader->SetHeaderText(sCaption);
            pHeader->m_bShowText = 1;
            pHeader->SetTopCell1(GetApplicationName());
            pHeader->SetTopCell2Numbers(CStr(), m_pConfig->GetSerial(),
                                        static_cast<int>(m_pConfig->GetUnit()), 0);
            pHeader->SetTopCell3Number(1);
            pHeader->AddParameter(
                CStr(eNominalLabelText),
                CStr(FormatFromStringId(eNominalValueText) % m_pConfig->GetNominalCellVolume()));
        }
        // The two builders are non-const members, so this const method reaches them through a
        // cast. A change to the object's members made in them would break what this method
        // promises its callers.
        auto* pSelf = const_cast<CCalSystem*>(this);
        // Each report type starts a chain of items of its own, hence no previous item.
        if (fZero)
            pSelf->BuildZeroReport(uwInsert, pType, *pModel, nullptr);
        else
            pSelf->BuildScaleReport(uwInsert, pType, *pModel, nullptr);
    }
    return pModel;
}

int CCalSystem::OnCalibrationReport(zEvent*)
{
    // The screen is the destination set before the form opens; the form's sub-editor works on this
    // object, and the cup selector on uwInsert.
    CReportDest destination(CReportDest::eDestScreen, CFileSpec(), 1, 1, CReportDest::eFileXls, 1);
    std::uint16_t uwInsert = 0;
    CWnd* pMain = GetAppMainWnd();
    {
        // The form's caption is the report's, which takes the unit's title.
        CMessageFormDlg dlg(pMain, eForm, false, m_pConfig->GetTitle());
        CreateReportDestSubEditor(destination, &dlg);
        m_pConfig->CreateCupSelector(uwInsert, dlg, eInsertFirstId);
        // Cancelling leaves here, before any results are loaded or a model is built.
        if (!dlg.RunModal())
            return 0;
    }
    // Declared outside the block so that the wait cursor lasts until the function returns, through
    // both the building and the delivery of the report.
    std::unique_ptr<CWaitCursor> pWait;
    if (pMain)
        pWait = std::make_unique<CWaitCursor>(pMain->GetModel());
    ShowReportAtDestination(pMain ? pMain->GetHandle() : 0, BuildCalibrationReport(uwInsert),
                            destination, CFileSpec(CStr(eFileNameText)));
    return 1;
}
