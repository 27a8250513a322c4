/*
 * Sets an insert's cell and expansion volumes, either from typed values or by an empty run
 * followed by a run with a standard of known volume. The empty run leads to a page that asks for
 * the standard, and the scale run then fetches the record and the data of both runs, the empty
 * run's first because its offset corrects the scale results. m_sCalibration is the working record
 * throughout: it carries the standard volume between pages, and on the results page each change of
 * cup or standard is written into it. Confirm sends that record to the instrument and stores it
 * with both sets of results.
 */
#include "calibvolumescalewizard.h"

#include "buttonfield.h"
#include "calculatecalibrationzero.h"
#include "comfe.h"
#include "cupeditor.h"
#include "instconfig4170.h"
#include "numericeditfield.h"
#include "radiofield.h"
#include "storedform.h"

#include <cstring>

namespace
{
using S = CComOperTypes::SCalibration;
using SStart = CComOperTypes::SStartAnalysis;

std::size_t InsertAt(std::uint16_t wInsert)
{
    return S::CupBase(wInsert);
}

// The limits are converted like the value, so the comparison is made on what the user sees; both
// ends are allowed.
bool DisplaysWithin(TFormatter<double> const& fmt, double dValue)
{
    double const d = fmt.GetDisplayedValue(dValue);
    return d >= fmt.GetDisplayedValue(fmt.GetMinimum()) &&
           d <= fmt.GetDisplayedValue(fmt.GetMaximum());
}

bool ReversedPlumbing(CInstConfigBase const& config)
{
    // For a configuration that is not a CInstConfig4170 the cast gives null and the answer is
    // false.
    auto const* p = dynamic_cast<CInstConfig4170 const*>(&config);
    return p && p->HasOptionBit1();
}
} // namespace

CCalibVolumeScaleWizard::CCalibVolumeScaleWizard(std::shared_ptr<CCalData> pCalData,
                                                 std::shared_ptr<CInstConfigBase> pConfig,
                                                 std::shared_ptr<CInstLog> pInstLog,
                                                 std::weak_ptr<CInstrument> pInstrument)
    : CCalibVolumeWizardBase(std::move(pCalData), std::move(pConfig), std::move(pInstLog),
                             std::move(pInstrument))
{
    // WriteBody stores this record even before a run has filled it, so its bytes need a defined
    // value from the start.
    std::memset(m_sStandardStart.m_aubBytes, 0, sizeof m_sStandardStart.m_aubBytes);
    // Until a copy is received or read, the unit's calibration stands for it, so that the
    // standard volume offered and a cancelled scale run's record are real ones.
    m_sCalibration = m_pCalData->GetCalibration();
    ConnectPart();
}

void CCalibVolumeScaleWizard::Clear()
{
    CCalibWizardBase::Clear();
    m_wInsert = 0;
    m_wMode = CalibrateWithStandard;
    m_ScaleResults.Clear();
    m_Conditions.Clear();
    // The working copy is taken afresh from the unit, so volumes or a standard edited in an
    // abandoned pass do not reach the next one.
    if (m_pCalData)
        m_sCalibration = m_pCalData->GetCalibration();
}

std::uint32_t CCalibVolumeScaleWizard::GetSize()
{
    // The 303 bytes are the version byte, three u16 values, the 108-byte calibration record and
    // the 188-byte start record: 1 + 6 + 108 + 188.
    return 303 + m_ScaleResults.GetSize() + m_Conditions.GetSize();
}

// Everything of fixed size goes into locals first, and the step, insert, mode and both records
// change only when the whole body has been read. Inserts 0 to 2 are accepted, and modes up to
// CalibrateWithStandard, the highest value.
std::int16_t CCalibVolumeScaleWizard::ReadBody(std::istream& is)
{
    std::uint16_t wStep = 0;
    std::uint16_t wInsert = 0;
    std::uint16_t wMode = 0;
    SCalibration calibration;
    SStart start;
    std::memset(start.m_aubBytes, 0, sizeof start.m_aubBytes);
    if (!NStored::ReadU16(is, wStep) || !NStored::ReadU16(is, wInsert) ||
        !NStored::ReadU16(is, wMode) || wStep > eResultStep || wInsert > 2 ||
        wMode > CalibrateWithStandard ||
        !is.read(reinterpret_cast<char*>(calibration.m_aubBytes), sizeof calibration.m_aubBytes))
        return 0;
    // Version 1 bodies have no start record; for them it stays zeroed.
    if (GetStoredVersion() >= 2 &&
        !is.read(reinterpret_cast<char*>(start.m_aubBytes), sizeof start.m_aubBytes))
        return 0;
    if (m_ScaleResults.Read(is) == 0 || m_Conditions.Read(is) == 0)
        return 0;
    m_wStep = wStep;
    m_wInsert = wInsert;
    m_wMode = wMode;
    m_sCalibration = calibration;
    m_sStandardStart = start;
    return 1;
}

std::int16_t CCalibVolumeScaleWizard::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, m_wStep);
    NStored::WriteU16(os, m_wInsert);
    NStored::WriteU16(os, m_wMode);
    os.write(reinterpret_cast<char const*>(m_sCalibration.m_aubBytes),
             sizeof m_sCalibration.m_aubBytes);
    // ReadBody expects these bytes from version 2 on, so a body written here must be stored under
    // version 2 or later.
    os.write(reinterpret_cast<char const*>(m_sStandardStart.m_aubBytes),
             sizeof m_sStandardStart.m_aubBytes);
    if (m_ScaleResults.Write(os) == 0 || m_Conditions.Write(os) == 0)
        return 0;
    return os ? 1 : 0;
}

// What the button does depends on the step and, on the choice page, on the mode. Calibrating
// starts the empty run, entering volumes stores the typed values and closes, and the remaining
// mode closes without storing. During the runs a press does nothing.
void CCalibVolumeScaleWizard::OnButton0()
{
    switch (m_wStep)
    {
    case eChoiceStep:
        if (m_wMode == CalibrateWithStandard)
        {
            StartEmptyRun();
            return;
        }
        if (m_wMode == EnterVolumes)
            m_pCalData->SetCellVolumes(m_wInsert, m_PageCell.GetValue(), m_PageExpansion.GetValue(),
                                       m_PageStandard.GetValue());
        Stop();
        break;
    case eStandardStep:
        StartScaleRun();
        break;
    case eResultStep:
        Confirm();
        break;
    default:
        break;
    }
}

void CCalibVolumeScaleWizard::OnButton3()
{
    // By the standard step the empty run has already been made, so leaving there also has to give
    // the instrument back the desktop's calibration, just as on the results page.
    if (m_wStep == eStandardStep || m_wStep == eResultStep)
        SendDesktopCalibration();
    CCalibWizardBase::OnButton3();
}

void CCalibVolumeScaleWizard::StartEmptyRun()
{
    // The next page's constructor calls ShowCurrentVolumes, which reloads the standard from this
    // record. Without this line a standard typed but not yet in the record would be lost when the
    // page changes.
    m_sCalibration.Set(CCalData::cfReferenceVolume, static_cast<float>(m_PageStandard.GetValue()),
                       InsertAt(m_wInsert));
    EnableButton(0, false);
    m_pConfig->SetOperating(false);
    m_wStep = eEmptyRunStep;
    TakeResumeLock();
    GoToStep(eEmptyRunStep, false);
    m_EmptyStart = SDateTime();
    // The start record is kept in a member and stored with the part, because StartScaleRun sends
    // the same one again. Both runs thus use the same conditions, even with a restart in between.
    FillEmptyRunStart(m_sStandardStart);
    if (std::shared_ptr<CComOperFE> const pOperFE = OperFE())
        pOperFE->CalibrateVolumeOffset(m_sStandardStart, UnitIndex(),
                                       static_cast<unsigned char>(m_wInsert));
    SaveAndFlush();
}

void CCalibVolumeScaleWizard::StartScaleRun()
{
    // Remembers the standard the run is made with. OnStandardVolumeChanged later scales by the
    // ratio of the page's standard to this one, so it must not follow later edits.
    m_ResultStandard = m_PageStandard;
    EnableButton(0, false);
    m_wStep = eScaleRunStep;
    m_pConfig->SetOperating(false);
    GoToStep(eScaleRunStep, false);
    m_ScaleStart = SDateTime();
    if (std::shared_ptr<CComOperFE> const pOperFE = OperFE())
        pOperFE->CalibrateVolumeScale(m_sStandardStart,
                                      static_cast<float>(m_PageStandard.GetValue()), UnitIndex(),
                                      static_cast<unsigned char>(m_wInsert));
    SaveAndFlush();
}

void CCalibVolumeScaleWizard::Confirm()
{
    // The cup or standard may have been changed on the results page after the instrument sent its
    // record, so the adjusted record is sent back before the unit's calibration takes it.
    if (std::shared_ptr<CComOperFE> const pOperFE = OperFE())
        pOperFE->SendCalibration(m_sCalibration, UnitIndex());
    m_pCalData->TakeScaleCalibration(m_wInsert, m_sCalibration);
    m_pCalData->StoreScaleResults(m_wInsert, m_ScaleResults);
    m_pCalData->StoreZeroResults(m_wInsert, m_EmptyResults);
    Stop();
}

void CCalibVolumeScaleWizard::OnOperationStatus(std::uint32_t ulStatus, std::uint32_t,
                                                std::uint32_t, std::uint32_t)
{
    if (m_wStep != eEmptyRunStep && m_wStep != eScaleRunStep)
        return;
    if (ulStatus == eStatusCancelled)
    {
        SendDoneToIdle();
        // The record is replaced only after a finished scale run, so here it still holds the
        // volumes from before the empty run. Sending it undoes what the empty run changed in the
        // instrument.
        if (m_wStep == eScaleRunStep)
            if (std::shared_ptr<CComOperFE> const pOperFE = OperFE())
                pOperFE->SendCalibration(m_sCalibration, UnitIndex());
        EndCancelled();
        return;
    }
    if (ulStatus != eStatusFinished)
        return;
    // The empty run's data are not fetched yet; RcvCalibration requests them together with those
    // of the scale run. Until then only its end time is noted and the standard page opens.
    if (m_wStep == eEmptyRunStep)
    {
        m_EmptyEnd = SDateTime();
        SendDoneToIdle();
        m_wStep = eStandardStep;
        m_pConfig->SetOperating(true);
        GoToStep(eStandardStep, false);
    }
    else if (!m_fRecordAsked) // a restart found it finished and acknowledged it already
    {
        m_ScaleEnd = SDateTime();
        SendDoneToIdle();
        AskForRecord();
    }
}

void CCalibVolumeScaleWizard::RcvCalibration(SCalibration const& calibration)
{
    if (m_wStep != eScaleRunStep)
        return;
    m_fRecordAsked = false;
    // The instrument does not return the standard volumes it was sent.
    SCalibration received = calibration;
    // The received record replaces the whole working copy, so the standards of all three inserts
    // are carried over, not just the current one. The assignment follows the loop because the loop
    // still reads the old copy.
    for (std::uint16_t w = 0; w < 3; ++w)
        received.Set(CCalData::cfReferenceVolume,
                     m_sCalibration.Get(CCalData::cfReferenceVolume, InsertAt(w)), InsertAt(w));
    m_sCalibration = received;
    if (std::shared_ptr<CComOperFE> const pOperFE = OperFE())
    {
        auto const ubInsert = static_cast<unsigned char>(m_wInsert);
        // The empty run's data are requested first because RcvScaleVolumeReportData computes its
        // offset from m_EmptyResults.
        pOperFE->ReqZeroVolumeReportData(UnitIndex(), ubInsert, this);
        pOperFE->ReqScaleVolumeReportData(UnitIndex(), ubInsert, this);
    }
}

void CCalibVolumeScaleWizard::RcvZeroVolumeReportData(TFloats const& p1, TFloats const& p2,
                                                      TFloats const& t, TWords const& elapsed,
                                                      TBytes const& excluded)
{
    if (m_wStep != eScaleRunStep)
        return;
    // The step is left alone: the scale run's data, still to come, open the results page.
    m_EmptyResults = MakeResults(p1, p2, t, elapsed, excluded, m_EmptyStart, m_EmptyEnd, 0.0, 0.0);
}

void CCalibVolumeScaleWizard::RcvScaleVolumeReportData(TFloats const& p1, TFloats const& p2,
                                                       TFloats const& t, TWords const& elapsed,
                                                       TBytes const& excluded)
{
    if (m_wStep != eScaleRunStep)
        return;
    // The empty run's included cycles correct the cell volume by their mean offset.
    CCalculateCalibrationZero const calc(
        m_EmptyResults.GetCellVolume(), m_EmptyResults.GetExpansionVolume(),
        ReversedPlumbing(*m_pConfig), m_EmptyResults.GetCupVolume());
    // One offset is computed for each cycle from its two pressures, the excluded flags take cycles
    // out of the statistics, and the average is passed on to MakeResults as the cell offset.
    double const dOffset =
        CCalcDensoraCore::Statistics(calc.Offset(CNumVector<double>(m_EmptyResults.GetP1()),
                                                 CNumVector<double>(m_EmptyResults.GetP2())),
                                     m_EmptyResults.GetExcluded())
            .Ave();
    m_ScaleResults = MakeResults(p1, p2, t, elapsed, excluded, m_ScaleStart, m_ScaleEnd, dOffset,
                                 m_PageStandard.GetValue());
    m_wStep = eResultStep;
    m_pConfig->SetOperating(true);
    SaveAndFlush();
    GoToStep(eResultStep, false);
}

CVXFrameInterface* CCalibVolumeScaleWizard::CreateStepView(CVXViewFrame* pFrame)
{
    if (m_wStep < eChoiceStep || m_wStep > eResultStep)
        return nullptr;
    if (m_wStep == eResultStep)
    {
        // These figures are the fixed basis for later corrections. They must be set before the
        // view is built, because its constructor calls OnStandardVolumeChanged, which on this step
        // computes from them and writes to the record.
        m_ResultCell = DKynCellVolume(
            static_cast<double>(m_sCalibration.Get(S::cfCellVolume, InsertAt(m_wInsert))));
        m_ResultExpansion = DKynExpansionVolume(
            static_cast<double>(m_sCalibration.Get(S::cfExpansionVolume, InsertAt(m_wInsert))));
        m_dResultCupVolume = m_Cup.GetVolume();
    }
    auto* pView = new CCalibVolumeScaleView(pFrame, *this);
    // This has to follow the view's construction, which runs ShowMode and, in calibrating mode,
    // gives button 0 its forward text and enables it whatever the step. The run pages disable it
    // again here, and the later pages set their own text.
    switch (m_wStep)
    {
    case eChoiceStep:
        if (m_wMode == CalibrateWithStandard)
        {
            pView->SetControlText(CCalibVolumeScaleView::eStepTextId, CStr(eChoiceText));
            SetButtonText(0, CStr(eForwardText));
        }
        else
        {
            pView->SetControlText(CCalibVolumeScaleView::eStepTextId, CStr());
            SetButtonText(0, CStr(eAcceptText));
        }
        break;
    case eEmptyRunStep:
    case eScaleRunStep:
        pView->SetControlText(
            CCalibVolumeScaleView::eStepTextId,
            CStr(m_wStep == eEmptyRunStep ? unsigned{eEmptyRunText} : unsigned{eScaleRunText}));
        EnableButton(0, false);
        break;
    case eStandardStep:
        pView->SetControlText(CCalibVolumeScaleView::eStepTextId, CStr(eStandardText));
        SetButtonText(0, CStr(eContinueText));
        EnableButton(0, true);
        break;
    default:
    {
        pView->SetControlText(CCalibVolumeScaleView::eStepTextId, CStr(eResultText));
        SetButtonText(0, CStr(eAcceptText));
        EnableButton(0, true);
        std::size_t const uiBase = InsertAt(m_wInsert);
        // While it was being built, the view showed these volumes with the times of the unit's
        // present calibration. They are replaced by the times in the new record.
        pView->SetControlText(CCalibVolumeScaleView::eResultCellId,
                              CalibratedText(m_ResultCell.GetTextWithUnit(0),
                                             m_sCalibration.Get(S::clCellVolumeTime, uiBase)));
        pView->SetControlText(
            CCalibVolumeScaleView::eResultExpansionId,
            CalibratedText(DKynCellVolume(m_ResultExpansion.GetValue()).GetTextWithUnit(0),
                           m_sCalibration.Get(S::clExpansionVolumeTime, uiBase)));
        break;
    }
    }
    return pView;
}

void CCalibVolumeScaleWizard::ShowCurrentVolumes(CVXBaseView& view)
{
    auto* pView = dynamic_cast<CCalibVolumeScaleView*>(&view);
    if (!pView)
        return;
    double dVolume = 0.0;
    int iTime = 0;
    bool const fCell = m_pCalData->GetCellVolume(m_wInsert, dVolume, iTime);
    pView->SetControlText(CCalibVolumeScaleView::eCurrentCellId,
                          fCell ? CalibratedText(DKynCellVolume(dVolume).GetTextWithUnit(0), iTime)
                                : CStr(CCalData::eNeverCalibratedText));
    // With no calibrated volume to offer, the entry field starts at 1.0.
    m_PageCell = DKynCellVolume(fCell ? dVolume : 1.0);
    // Insert 0 stands in for an insert that has no expansion volume of its own.
    bool const fExpansion = m_pCalData->GetExpansionVolume(m_wInsert, dVolume, iTime) ||
                            m_pCalData->GetExpansionVolume(0, dVolume, iTime);
    pView->SetControlText(
        CCalibVolumeScaleView::eCurrentExpansionId,
        fExpansion ? CalibratedText(DKynExpansionVolume(dVolume).GetTextWithUnit(0), iTime)
                   : CStr(CCalData::eNeverCalibratedText));
    m_PageExpansion = DKynExpansionVolume(fExpansion ? dVolume : 1.0);
    // The standard comes from the working record rather than the unit's calibration, so a value
    // already committed for an insert is still there after switching to another insert and back.
    m_PageStandard = DKynReferenceVolume(
        static_cast<double>(m_sCalibration.Get(CCalData::cfReferenceVolume, InsertAt(m_wInsert))));
    // The qualified call bypasses this view's own RefreshFields and with it RefreshResults, so
    // loading the page values does not touch the result volumes.
    view.CVXBaseView::RefreshFields();
    ShowMode(view);
}

void CCalibVolumeScaleWizard::ShowMode(CVXBaseView& view)
{
    auto* pView = dynamic_cast<CCalibVolumeScaleView*>(&view);
    if (!pView)
        return;
    if (m_wMode == CalibrateWithStandard)
    {
        SetButtonText(0, CStr(eForwardText));
        EnableButton(0, true);
        pView->SetControlText(CCalibVolumeScaleView::eStepTextId, CStr(eChoiceText));
    }
    else
    {
        SetButtonText(0, CStr(eAcceptText));
        pView->SetControlText(CCalibVolumeScaleView::eStepTextId, CStr());
    }
}

// The record takes the new standard in every step, but the volumes are rescaled only on the
// results page and only for a standard within its displayed limits.
void CCalibVolumeScaleWizard::OnStandardVolumeChanged(CVXBaseView& view)
{
    m_sCalibration.Set(CCalData::cfReferenceVolume, static_cast<float>(m_PageStandard.GetValue()),
                       InsertAt(m_wInsert));
    if (m_wStep != eResultStep ||
        !DisplaysWithin(m_PageStandard.GetFormatter(), m_PageStandard.GetValue()))
        return;
    double f = 1.0;
    // A standard that shows as 0 scales nothing.
    if (!(m_ResultStandard.FormatUnpadded() == DKynReferenceVolume(0.0).FormatUnpadded()))
        f = m_PageStandard.GetValue() / m_ResultStandard.GetValue();
    // The cup's volume does not depend on the standard, so it is taken out before scaling and
    // added back. For a cell of 12.0, a cup of 4.0 and a standard changed from 6.0 to 6.6, the
    // factor is 1.1 and the cell becomes (12.0 - 4.0) * 1.1 + 4.0 = 12.8; an expansion volume of
    // 9.0 becomes 9.9. Each change starts from the run's own figures, so edits do not compound.
    double const dCup = m_Cup.GetVolume();
    ShowResultVolumes(view, (m_ResultCell.GetValue() - dCup) * f + dCup,
                      m_ResultExpansion.GetValue() * f);
}

void CCalibVolumeScaleWizard::RefreshResults(CVXBaseView& view)
{
    if (m_wStep != eResultStep)
        return;
    // A different cup moves only the cell volume, by the difference of the cups: 12.0 with a cup
    // of 4.0 becomes 12.5 with one of 4.5.
    ShowResultVolumes(view, m_ResultCell.GetValue() + (m_Cup.GetVolume() - m_dResultCupVolume),
                      m_ResultExpansion.GetValue());
}

// Besides updating the page, this writes both volumes and the standard into the working record,
// which is how a correction reaches Confirm.
void CCalibVolumeScaleWizard::ShowResultVolumes(CVXBaseView& view, double dCell, double dExpansion)
{
    auto* pView = dynamic_cast<CCalibVolumeScaleView*>(&view);
    if (!pView)
        return;
    double dVolume = 0.0;
    int iCellTime = 0;
    int iExpansionTime = 0;
    // Only the times are wanted from these two calls; the volume they return is not used.
    m_pCalData->GetCellVolume(m_wInsert, dVolume, iCellTime);
    m_pCalData->GetExpansionVolume(m_wInsert, dVolume, iExpansionTime);
    pView->SetControlText(CCalibVolumeScaleView::eResultCellId,
                          CalibratedText(DKynCellVolume(dCell).GetTextWithUnit(0), iCellTime));
    pView->SetControlText(
        CCalibVolumeScaleView::eResultExpansionId,
        CalibratedText(DKynExpansionVolume(dExpansion).GetTextWithUnit(0), iExpansionTime));
    std::size_t const uiBase = InsertAt(m_wInsert);
    m_sCalibration.Set(S::cfCellVolume, static_cast<float>(dCell), uiBase);
    m_sCalibration.Set(S::cfExpansionVolume, static_cast<float>(dExpansion), uiBase);
    m_sCalibration.Set(CCalData::cfReferenceVolume, static_cast<float>(m_PageStandard.GetValue()),
                       uiBase);
}

bool CCalibVolumeScaleWizard::Resume()
{
    ShowFirstButtons();
    // The standard of the run is the one the copy holds; the page's rescaling starts from it
    // rather than from a default.
    if (m_wStep >= eStandardStep)
        m_ResultStandard = DKynReferenceVolume(static_cast<double>(
            m_sCalibration.Get(CCalData::cfReferenceVolume, InsertAt(m_wInsert))));
    // No run had been started from the choice page, so the wizard simply goes back to idle.
    if (m_wStep == eChoiceStep)
        m_wStep = 0;
    else if (m_wStep == eEmptyRunStep || m_wStep == eScaleRunStep)
    {
        bool const fEmpty = m_wStep == eEmptyRunStep;
        // An empty run acknowledged already shows as idle.
        if (FindRun(fEmpty) == ERunFound::eFinished)
        {
            if (fEmpty)
            {
                // The wizard goes on where it would have been had the report arrived normally. For
                // a scale run the step stays as it is, so that RcvCalibration accepts the record
                // requested below.
                m_wStep = eStandardStep;
                m_pConfig->SetOperating(true);
            }
            else
                AskForRecord();
        }
    }
    // The step is tested again because the search above may have moved it on to the standard page,
    // where button 0 must stay usable.
    if (m_wStep == eEmptyRunStep || m_wStep == eScaleRunStep)
        EnableButton(0, false);
    if (m_wStep == 0)
        ChangeState(nullptr, 0, false);
    return true;
}

CCalibVolumeScaleView::CCalibVolumeScaleView(CVXViewFrame* pFrame, CCalibVolumeScaleWizard& wizard)
    : CCalibVolumePage(pFrame, eForm, wizard), m_Wizard(wizard)
{
    CVXRadioField* pInserts = AddInsertSelector(eInsertFirstId);
    if (pInserts)
        pInserts->AddHandler(this, &CCalibVolumeScaleView::OnInsertClicked, eEventClick, 0);
    // The radio field works directly on the wizard's mode, which is why the click handler can call
    // ShowMode without passing the choice.
    auto* pModes = new CVXRadioField(eShowCurrentId, eCalibrateId, &wizard.GetMode());
    AddField(pModes);
    pModes->AddHandler(this, &CCalibVolumeScaleView::OnModeClicked, eEventClick, 0);
    auto* pCell =
        new CVXNumericEditField<double>(eCellId, wizard.GetPageCellVolume(), eCellCaptionId);
    AddField(pCell);
    auto* pExpansion = new CVXNumericEditField<double>(
        eExpansionId, wizard.GetPageExpansionVolume(), eExpansionCaptionId);
    AddField(pExpansion);
    auto* pStandard = new CVXNumericEditField<double>(eStandardId, wizard.GetPageStandardVolume(),
                                                      eStandardCaptionId, eStandardUnitsId);
    AddField(pStandard);
    pStandard->AddHandler(this, &CCalibVolumeScaleView::OnStandardCommitted, eEventCommit,
                          eStandardId);
    // The typed volumes can be edited only in the entering mode, and the current ones are enabled
    // only in the showing mode.
    pModes->EnableWhenSelected(pCell, eEnterVolumesId);
    pModes->EnableWhenSelected(pExpansion, eEnterVolumesId);
    for (int iId : {eCurrentCellId, eCurrentExpansionId})
    {
        auto* pStatic = new CVXStaticField(iId);
        AddField(pStatic);
        pModes->EnableWhenSelected(pStatic, eShowCurrentId);
    }
    auto* pConditions = new CVXButtonField(eConditionsId);
    AddField(pConditions);
    pConditions->AddHandler(this, &CCalibVolumeScaleView::OnConditions, eEventClick, eConditionsId);
    auto* pCup = new CCupSelector(this, &wizard.GetCup());
    AddSubEditor(pCup);
    // Loads the page values for the chosen insert once the fields that show them have been added.
    wizard.ShowCurrentVolumes(*this);
    std::uint16_t const wStep = wizard.GetStep();
    if (wStep == CCalibVolumeScaleWizard::eEmptyRunStep ||
        wStep == CCalibVolumeScaleWizard::eScaleRunStep)
    {
        // The standard is locked only while a run is going: it may be changed on the standard
        // page, before the scale run uses it, and on the results page, where the volumes follow
        // it.
        pStandard->Disable();
        pConditions->Disable();
    }
    // This range includes the standard page between the runs, so both are made with the same cup.
    // On the results page the cup is free again, since the cell volume can be corrected for it.
    if (wStep >= CCalibVolumeScaleWizard::eEmptyRunStep &&
        wStep <= CCalibVolumeScaleWizard::eScaleRunStep)
        pCup->DisableFields();
    if (wStep >= CCalibVolumeScaleWizard::eEmptyRunStep)
    {
        if (pInserts)
            pInserts->Disable();
        pModes->Disable();
    }
    if (wStep != CCalibVolumeScaleWizard::eChoiceStep)
        pConditions->Disable();
    BindFields();
    // On the results page this shows the volumes for the present standard; in the other steps it
    // only writes the standard back to the record.
    wizard.OnStandardVolumeChanged(*this);
}

int CCalibVolumeScaleView::OnInsertClicked(zEvent*)
{
    m_Wizard.ShowCurrentVolumes(*this);
    return 0;
}

int CCalibVolumeScaleView::OnModeClicked(zEvent*)
{
    m_Wizard.ShowMode(*this);
    RefreshFields();
    return 0;
}

int CCalibVolumeScaleView::OnStandardCommitted(zEvent*)
{
    m_Wizard.OnStandardVolumeChanged(*this);
    return 0;
}

int CCalibVolumeScaleView::OnConditions(zEvent*)
{
    // After the choice page the conditions are already in the start record that both runs use, so
    // they can no longer be edited.
    EditCalibAnalysisConditions(m_Wizard.GetConditions(), GetWnd(),
                                m_Wizard.GetStep() == CCalibVolumeScaleWizard::eChoiceStep);
    return 1;
}

void CCalibVolumeScaleView::RefreshFields()
{
    // The result volumes and the record are brought up to date with the cup before the form
    // refreshes its fields.
    m_Wizard.RefreshResults(*this);
    CVXFormView::RefreshFields();
}
