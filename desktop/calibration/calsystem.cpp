/*
 * Binds a unit's calibration commands to the unit menu, carries out those that need only a dialog
 * or a question, and holds the calibration data and the three wizard windows. The constructor
 * makes the data and adds the handlers; CreateCalibrationWindows supplies the instrument
 * afterwards, and until then the temperature and pressure scale commands do nothing. Changes,
 * loading, saving and the summary all go through the one CCalData object that the windows share.
 * InstallCalSystem registers the factory that makes these objects.
 */
#include "calsystem.h"

#include "accountinfo.h"
#include "appmainwnd.h"
#include "calibwindows.h"
#include "defaults.h"
#include "instlog.h"
#include "instrument.h"
#include "instrumentmanager.h"
#include "instrumentsystembase.h"
#include "msgbox.h"
#include "numericeditfield.h"
#include "zmenu.h"

#include <sstream>

// pConfig and pInstLog are copied into the data and then moved into the members, so m_pCalData
// must stay declared before m_pConfig and m_pInstLog in the class; in another order it would
// receive emptied pointers.
CCalSystem::CCalSystem(CComOperTypes::SCalibration const& calibration,
                       std::weak_ptr<CComOperFE> pOperFE, std::shared_ptr<CInstConfig4170> pConfig,
                       std::shared_ptr<CInstLog> pInstLog)
    : m_pCalData(std::make_shared<CCalData>(calibration, std::move(pOperFE), pConfig, pInstLog)),
      m_pConfig(std::move(pConfig)), m_pInstLog(std::move(pInstLog))
{
    m_pMenu = CUnitMenuHost::Instance().GetMenu();
    // Without a menu the object still serves its data and windows; only the commands are missing.
    if (!m_pMenu)
        return;
    auto const uBase = static_cast<std::uint32_t>(m_pConfig->GetIdBase());
    m_pMenu->AddUpdateHandler(this, &CCalSystem::OnUpdateCalibrationMenu, 0);
    m_pMenu->AddCommandHandler(this, &CCalSystem::OnCalibrateTemperatureOffset,
                               uBase + eTemperatureOffset);
    m_pMenu->AddCommandHandler(this, &CCalSystem::OnCalibratePressureScale,
                               uBase + ePressureScaleOffset);
    m_pMenu->AddCommandHandler(this, &CCalSystem::OnResetPressureCalibration,
                               uBase + eResetPressureOffset);
    m_pMenu->AddCommandHandler(this, &CCalSystem::OnCalibrationReport, uBase + eReportOffset);
}

CCalSystem::~CCalSystem()
{
    // Only from the menu they were bound on, while it is still the unit menus' host's.
    if (m_pMenu && CUnitMenuHost::Instance().GetMenu() == m_pMenu)
    {
        m_pMenu->RemoveOwnerHandlers(this, eEventCommand);
        m_pMenu->RemoveOwnerHandlers(this, eEventCommandUpdate);
    }
}

int CCalSystem::OnUpdateCalibrationMenu(zEvent*)
{
    if (!m_pMenu)
        return 0;
    bool const fBusy = m_pConfig->IsBusy();
    // The calibrating commands need an idle unit, service mode and a permitted user together. The
    // report is not in the list below, so this handler leaves it as it is.
    bool const fEnabled = !fBusy && CDefaults::Instance().IsServiceMode() && IsUserAllowed();
    // A reason is given only for a busy unit; in the other cases the items are greyed without one.
    CStr const sWhy =
        fBusy ? CStr(static_cast<unsigned int>(CInstrumentSystemBase::eCalibrationBusyText))
              : CStr();
    auto const uBase = static_cast<unsigned int>(m_pConfig->GetIdBase());
    for (unsigned int uOffset : {eTemperatureOffset, ePressureScaleOffset, eResetPressureOffset})
    {
        m_pMenu->EnableMenuItem(uBase + uOffset, fEnabled);
        m_pMenu->SetGreyedText(uBase + uOffset, sWhy);
    }
    return 0;
}

template <class TValue> bool CCalSystem::RunValueDialog(int iForm, TValue& value)
{
    // The form's caption (30093 or 30100) takes the unit's title.
    CMessageFormDlg dlg(GetAppMainWnd(), iForm, false, m_pConfig->GetTitle());
    dlg.AddField(new CVXNumericEditField<double>(eValueId, value, eValueCaptionId, eValueUnitsId));
    // Marking the unit busy makes OnUpdateCalibrationMenu grey the calibrating commands while the
    // form is open. Both flags are cleared whether the form is accepted or cancelled.
    m_pConfig->SetBusy();
    m_pConfig->SetOperating(true);
    bool const fOk = dlg.RunModal();
    m_pConfig->SetOperating(false);
    m_pConfig->ClearBusy();
    return fOk;
}

int CCalSystem::OnCalibratePressureScale(zEvent*)
{
    std::shared_ptr<CInstrument> const pInstrument = m_wpInstrument.lock();
    if (!pInstrument)
        return 1;
    // The form opens with the pressure the instrument reports now. The locked pointer keeps the
    // instrument alive until the form has closed.
    DKynFillPressure pressure(pInstrument->GetPressure());
    if (RunValueDialog(ePressureForm, pressure))
        m_pCalData->CalibratePressureScale(pressure.GetValue());
    return 1;
}

int CCalSystem::OnCalibrateTemperatureOffset(zEvent*)
{
    std::shared_ptr<CInstrument> const pInstrument = m_wpInstrument.lock();
    if (!pInstrument)
        return 1;
    DKynTemperature temperature(pInstrument->GetTemperature());
    if (RunValueDialog(eTemperatureForm, temperature))
        m_pCalData->CalibrateTemperatureOffset(temperature.GetValue());
    return 1;
}

int CCalSystem::OnResetPressureCalibration(zEvent*)
{
    CMsgBox question;
    question.AskOkCancel(static_cast<unsigned int>(eResetQuestionText));
    if (!question.IsYes())
        return 1;
    // Reached only after the question is confirmed. The reset comes before the log entry and the
    // message, as both report it as done.
    m_pCalData->ResetPressureCalibration();
    if (m_pInstLog)
        m_pInstLog->AddCalibrationEntry(SDateTime(), CStr(eResetLogText), true);
    CMsgBox().Show(CStr(FormatFromStringId(eResetDoneText) % m_pConfig->GetTitle().Text()));
    return 1;
}

void CCalSystem::CreateCalibrationWindows(std::weak_ptr<CInstrument> const& wpInstrument)
{
    m_wpInstrument = wpInstrument;
    // The windows are made once. A later call changes the instrument that the value dialogs use,
    // while the existing windows keep the pointer they were made with; the check for a missing
    // calibration below runs on each call.
    if (m_apWindows.empty())
    {
        m_apWindows.push_back(std::make_shared<CCalibPressureOffsetWindow>(
            m_pCalData, m_pInstLog, m_pConfig, wpInstrument));
        m_apWindows.push_back(std::make_shared<CCalibVolumeOffsetWindow>(m_pCalData, m_pInstLog,
                                                                         m_pConfig, wpInstrument));
        m_apWindows.push_back(std::make_shared<CCalibVolumeScaleWindow>(m_pCalData, m_pInstLog,
                                                                        m_pConfig, wpInstrument));
    }
    m_pConfig->WarnIfUncalibrated(m_pInstLog.get(), m_pConfig->IsCalDataValid());
}

void CCalSystem::LoadCalibration(CFileSpec const& file)
{
    m_pCalData->Load(file);
}

void CCalSystem::SaveCalibration(CFileSpec const& file)
{
    m_pCalData->SaveToFile(file);
}

void CCalSystem::WriteCalibrationSummary(std::wostream& os) const
{
    os << CStr(eSummaryTitleText).Text() << L"\r\n" << std::wstring(80, L'-') << L"\r\n";
    m_pCalData->WriteSummary(os);
}

void CCalSystem::WriteCalibrationInfo(CInfoFileWriter& out)
{
    // The summary is gathered in memory first, because it is written to a stream while the info
    // file takes a finished text.
    std::wostringstream os;
    WriteCalibrationSummary(os);
    out.Write(CStr(os.str()));
}

void InstallCalSystem()
{
    SetCalSystemFactory(
        [](CComOperTypes::SCalibration const& calibration, std::shared_ptr<CComOperFE> pOperFE,
           std::shared_ptr<CInstConfig4170> pConfig,
           std::shared_ptr<CInstLog> pInstLog) -> std::unique_ptr<CUnitCalSystem>
        {
            // The shared front end becomes a weak pointer in the constructor, so a calibration
            // system does not keep it alive.
            return std::make_unique<CCalSystem>(calibration, pOperFE, std::move(pConfig),
                                                std::move(pInstLog));
        });
}
