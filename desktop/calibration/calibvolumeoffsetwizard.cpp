/*
 * Guides one empty-cell run that gives an insert a new cell volume, from the choice page through
 * the run to an accept or refuse page. The finished status leads to a request for the instrument's
 * record, the record's arrival to a request for the run's data, and only those data open the
 * results page. m_wStep guards this chain: replies and reports that arrive in another step are
 * ignored. The page class shares the wizard's insert, cup and conditions, and passes refreshes
 * back so that a changed cup alters the pending record.
 */
#include "calibvolumeoffsetwizard.h"

#include "buttonfield.h"
#include "calreport.h"
#include "comfe.h"
#include "cupeditor.h"
#include "instconfig4170.h"
#include "radiofield.h"
#include "storedform.h"

#include <cstring>

namespace
{
using S = CComOperTypes::SCalibration;

std::size_t Base(std::uint16_t wInsert)
{
    return S::CupBase(wInsert);
}

// With fDisplayed set, the value and both limits go through GetDisplayedValue first, so all three
// are compared in the same form. Otherwise the raw values are compared. Both ends of the range are
// allowed.
bool WithinLimits(TFormatter<double> const& fmt, double dValue, bool fDisplayed)
{
    if (!fDisplayed)
        return dValue >= fmt.GetMinimum() && dValue <= fmt.GetMaximum();
    double const d = fmt.GetDisplayedValue(dValue);
    return d >= fmt.GetDisplayedValue(fmt.GetMinimum()) &&
           d <= fmt.GetDisplayedValue(fmt.GetMaximum());
}
} // namespace

CCalibVolumeOffsetWizard::CCalibVolumeOffsetWizard(std::shared_ptr<CCalData> pCalData,
                                                   std::shared_ptr<CInstConfigBase> pConfig,
                                                   std::shared_ptr<CInstLog> pInstLog,
                                                   std::weak_ptr<CInstrument> pInstrument)
    : CCalibVolumeWizardBase(std::move(pCalData), std::move(pConfig), std::move(pInstLog),
                             std::move(pInstrument))
{
    ConnectPart();
}

void CCalibVolumeOffsetWizard::Clear()
{
    CCalibWizardBase::Clear();
    m_Conditions.Clear();
}

std::uint32_t CCalibVolumeOffsetWizard::GetSize()
{
    // The 113 bytes are the version byte, two u16 values (step and insert) and the 108-byte
    // calibration record: 1 + 2 + 2 + 108. The results and conditions add their own sizes.
    return 113 + m_Results.GetSize() + m_Conditions.GetSize();
}

// Step, insert and record are read into locals and taken over only after every read has succeeded,
// so a damaged body cannot put the wizard into a step it has no data for. Steps 0 to 3 and inserts
// 0 to 2 are accepted. The order must match WriteBody.
std::int16_t CCalibVolumeOffsetWizard::ReadBody(std::istream& is)
{
    std::uint16_t wStep = 0;
    std::uint16_t wInsert = 0;
    SCalibration calibration;
    if (!NStored::ReadU16(is, wStep) || !NStored::ReadU16(is, wInsert) || wStep > eResultStep ||
        wInsert > 2 ||
        !is.read(reinterpret_cast<char*>(calibration.m_aubBytes), sizeof calibration.m_aubBytes))
        return 0;
    if (m_Results.Read(is) == 0 || m_Conditions.Read(is) == 0)
        return 0;
    m_wStep = wStep;
    m_wInsert = wInsert;
    m_sCalibration = calibration;
    return 1;
}

std::int16_t CCalibVolumeOffsetWizard::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, m_wStep);
    NStored::WriteU16(os, m_wInsert);
    os.write(reinterpret_cast<char const*>(m_sCalibration.m_aubBytes),
             sizeof m_sCalibration.m_aubBytes);
    if (m_Results.Write(os) == 0 || m_Conditions.Write(os) == 0)
        return 0;
    return os ? 1 : 0;
}

void CCalibVolumeOffsetWizard::OnButton0()
{
    if (m_wStep == eChoiceStep)
    {
        StartRun();
        return;
    }
    if (m_wStep != eResultStep)
        return;
    // The record is the one RefreshResults keeps in line with the chosen cup, so what is stored is
    // the volume the page shows.
    m_pCalData->TakeZeroVolumeCalibration(m_wInsert, m_sCalibration);
    m_pCalData->StoreZeroResults(m_wInsert, m_Results);
    Stop();
}

void CCalibVolumeOffsetWizard::OnButton3()
{
    if (m_wStep == eResultStep)
        SendDesktopCalibration();
    CCalibWizardBase::OnButton3();
}

void CCalibVolumeOffsetWizard::StartRun()
{
    EnableButton(0, false);
    m_pConfig->SetOperating(false);
    // The step is set before GoToStep because the new page reads it to choose its text and lock
    // its fields. Saving comes last, so that the stored part says a run was started and Resume
    // knows to look for it.
    m_wStep = eRunStep;
    TakeResumeLock();
    GoToStep(eRunStep, false);
    m_Start = SDateTime();
    CComOperTypes::SStartAnalysis start;
    FillEmptyRunStart(start);
    if (std::shared_ptr<CComOperFE> const pOperFE = OperFE())
        pOperFE->CalibrateVolumeOffset(start, UnitIndex(), static_cast<unsigned char>(m_wInsert));
    SaveAndFlush();
}

void CCalibVolumeOffsetWizard::OnOperationStatus(std::uint32_t ulStatus, std::uint32_t,
                                                 std::uint32_t, std::uint32_t)
{
    if (m_wStep != eRunStep)
        return;
    // The status a restart found finished was acknowledged already.
    if (ulStatus == eStatusFinished && !m_fRecordAsked)
    {
        m_End = SDateTime();
        SendDoneToIdle();
        AskForRecord();
    }
    else if (ulStatus == eStatusCancelled)
    {
        SendDoneToIdle();
        EndCancelled();
    }
}

// First of the two replies after a run. The record is kept and the run's data are requested for
// the same insert, while the step stays at the run until those data arrive.
void CCalibVolumeOffsetWizard::RcvCalibration(SCalibration const& calibration)
{
    if (m_wStep != eRunStep)
        return;
    m_fRecordAsked = false;
    m_sCalibration = calibration;
    if (std::shared_ptr<CComOperFE> const pOperFE = OperFE())
        pOperFE->ReqZeroVolumeReportData(UnitIndex(), static_cast<unsigned char>(m_wInsert), this);
}

void CCalibVolumeOffsetWizard::RcvZeroVolumeReportData(TFloats const& p1, TFloats const& p2,
                                                       TFloats const& t, TWords const& elapsed,
                                                       TBytes const& excluded)
{
    if (m_wStep != eRunStep)
        return;
    // The last two arguments are the cell offset and the standard volume. An empty-cell run has
    // neither, so both are 0.
    m_Results = MakeResults(p1, p2, t, elapsed, excluded, m_Start, m_End, 0.0, 0.0);
    // Results and step must be in place before GoToStep, since CreateStepView works out the new
    // cell volume from them.
    m_wStep = eResultStep;
    m_pConfig->SetOperating(true);
    SaveAndFlush();
    GoToStep(eResultStep, false);
}

CVXFrameInterface* CCalibVolumeOffsetWizard::CreateStepView(CVXViewFrame* pFrame)
{
    if (m_wStep < eChoiceStep || m_wStep > eResultStep)
        return nullptr;
    if (m_wStep == eResultStep)
    {
        // The module keeps five significant digits of what the instrument found: the page
        // and the desktop take the run's own figure, the one its report shows.
        double dCell = static_cast<double>(m_sCalibration.Get(S::cfCellVolume, Base(m_wInsert)));
        // A configuration of another type makes the cast null, and the option then counts as off.
        // The record's cell volume is overwritten only when ZeroRunCellVolume succeeds.
        auto const* pConfig = dynamic_cast<CInstConfig4170 const*>(m_pConfig.get());
        if (ZeroRunCellVolume(m_Results, pConfig && pConfig->HasOptionBit1(), dCell))
            m_sCalibration.Set(S::cfCellVolume, static_cast<float>(dCell), Base(m_wInsert));
        m_NewCellVolume = DKynCellVolume(dCell);
        m_NewExpansionVolume = DKynExpansionVolume(
            static_cast<double>(m_sCalibration.Get(S::cfExpansionVolume, Base(m_wInsert))));
        // This is the cup volume the new cell volume belongs to; RefreshResults measures later cup
        // changes against it.
        m_dResultCupVolume = m_Cup.GetVolume();
        SetButtonText(0, CStr(eAcceptText));
    }
    auto* pView = new CCalibVolumeOffsetView(pFrame, *this);
    switch (m_wStep)
    {
    case eChoiceStep:
        pView->SetControlText(CCalibVolumeOffsetView::eStepTextId, CStr(eChoiceText));
        break;
    case eRunStep:
        pView->SetControlText(CCalibVolumeOffsetView::eStepTextId, CStr(eRunText));
        EnableButton(0, false);
        break;
    default:
        ShowResult(*pView, m_NewCellVolume.GetValue(), false);
        break;
    }
    return pView;
}

// A volume outside the limits is shown without a calibration time and with the other message, and
// button 0 is disabled so that it cannot be accepted. Choosing a cup that brings it back within
// the limits enables the button again.
void CCalibVolumeOffsetWizard::ShowResult(CVXBaseView& view, double dValue, bool fDisplayed)
{
    auto* pView = dynamic_cast<CCalibVolumeOffsetView*>(&view);
    if (!pView)
        return;
    DKynCellVolume const value(dValue);
    bool const fWithin = WithinLimits(value.GetFormatter(), dValue, fDisplayed);
    std::int32_t const lTime = m_sCalibration.Get(S::clCellVolumeTime, Base(m_wInsert));
    pView->SetControlText(CCalibVolumeOffsetView::eStepTextId,
                          CStr(fWithin ? eResultText : eOutsideText));
    pView->SetControlText(CCalibVolumeOffsetView::eNewCellId,
                          fWithin ? CalibratedText(value.GetTextWithUnit(0), lTime)
                                  : value.GetTextWithUnit(0));
    EnableButton(0, fWithin);
}

void CCalibVolumeOffsetWizard::RefreshResults(CVXBaseView& view)
{
    if (m_wStep != eResultStep)
        return;
    // The sum starts from the unchanged m_NewCellVolume, so repeated refreshes do not add up. With
    // a new cell volume of 12.0 found for a cup of 3.0, choosing a cup of 3.5 gives 12.0 + (3.5 -
    // 3.0) = 12.5, and going back to 3.0 gives 12.0 again.
    double const dValue = m_NewCellVolume.GetValue() + (m_Cup.GetVolume() - m_dResultCupVolume);
    ShowResult(view, dValue, true);
    m_sCalibration.Set(S::cfCellVolume, static_cast<float>(dValue), Base(m_wInsert));
}

bool CCalibVolumeOffsetWizard::Resume()
{
    ShowFirstButtons();
    if (m_wStep == eChoiceStep || m_wStep == eResultStep)
    {
        // A results page is dropped without storing anything.
        m_wStep = 0;
        ChangeState(nullptr, 0, false);
        return true;
    }
    // The step stays at the run, so the two replies are accepted and lead to the results page just
    // as they do without a restart.
    if (m_wStep == eRunStep && FindRun() == ERunFound::eFinished)
        AskForRecord();
    EnableButton(0, false);
    if (m_wStep == 0)
        ChangeState(nullptr, 0, false);
    return true;
}

CCalibVolumeOffsetView::CCalibVolumeOffsetView(CVXViewFrame* pFrame,
                                               CCalibVolumeOffsetWizard& wizard)
    : CCalibVolumePage(pFrame, eForm, wizard), m_Wizard(wizard)
{
    CVXRadioField* pInserts = AddInsertSelector(eInsertFirstId);
    if (pInserts)
        pInserts->AddHandler(this, &CCalibVolumeOffsetView::OnInsertClicked, eEventClick, 0);
    auto* pCup = new CCupSelector(this, &wizard.GetCup());
    AddSubEditor(pCup);
    auto* pConditions = new CVXButtonField(eConditionsId);
    // AddField's entry holds the button only if the form took it. Otherwise the button still
    // belongs to this constructor, which deletes it and clears the pointer so that the later
    // Disable is skipped.
    if (AddField(pConditions).m_pField == pConditions)
        pConditions->AddHandler(this, &CCalibVolumeOffsetView::OnConditions, eEventClick,
                                eConditionsId);
    else
    {
        delete pConditions;
        pConditions = nullptr;
    }
    std::uint16_t const wStep = wizard.GetStep();
    if (wStep == CCalibVolumeOffsetWizard::eRunStep)
    {
        pCup->DisableFields();
        if (pConditions)
            pConditions->Disable();
    }
    // From the run on, the insert is fixed and the conditions open read-only, because both
    // describe a run already made. The cup is locked only during the run: on the results page it
    // may still be corrected.
    if (wStep >= CCalibVolumeOffsetWizard::eRunStep)
    {
        if (pInserts)
            pInserts->Disable();
        m_bEditable = 0;
    }
    BindFields();
    ShowCurrentVolumes();
}

void CCalibVolumeOffsetView::ShowCurrentVolumes()
{
    CCalData const& data = *m_Wizard.GetCalData();
    int const iInsert = m_Wizard.GetInsert();
    double dVolume = 0.0;
    int iTime = 0;
    SetControlText(eCellId, data.GetCellVolume(iInsert, dVolume, iTime)
                                ? CalibratedText(DKynCellVolume(dVolume).GetTextWithUnit(0), iTime)
                                : CStr(CCalData::eNeverCalibratedText));
    // An insert without an expansion volume of its own shows that of insert 0. The second call is
    // made only if the first fails, so volume and time come from the same insert.
    bool const fExpansion = data.GetExpansionVolume(iInsert, dVolume, iTime) ||
                            data.GetExpansionVolume(0, dVolume, iTime);
    SetControlText(eExpansionId,
                   fExpansion
                       ? CalibratedText(DKynExpansionVolume(dVolume).GetTextWithUnit(0), iTime)
                       : CStr(CCalData::eNeverCalibratedText));
}

int CCalibVolumeOffsetView::OnInsertClicked(zEvent*)
{
    ShowCurrentVolumes();
    return 0;
}

int CCalibVolumeOffsetView::OnConditions(zEvent*)
{
    EditCalibAnalysisConditions(m_Wizard.GetConditions(), GetWnd(), m_bEditable == 1);
    return 1;
}

void CCalibVolumeOffsetView::RefreshFields()
{
    // The cell volume is recomputed before the page refreshes its fields; outside the results step
    // this call does nothing.
    m_Wizard.RefreshResults(*this);
    CCalibVolumePage::RefreshFields();
}
