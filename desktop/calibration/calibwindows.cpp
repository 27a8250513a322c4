/*
 * Puts each calibration wizard into an instrument window and lays out the frame around it. A
 * window's constructor builds its wizard and hands it to TakeWizard(), so it is there when
 * NewFrame() has the derived class make its frame. The frame's constructor asks the wizard for its
 * button and step views and adds the status view; after that NewFrame() starts a wizard still at
 * step 0. The unit's busy state and the wizard's step also decide whether the menu command can be
 * used.
 */
#include "calibwindows.h"

#include "accountinfo.h"
#include "calibpressureoffsetwizard.h"
#include "calibvolumeoffsetwizard.h"
#include "calibvolumescalewizard.h"
#include "dialogfont.h"
#include "formview.h"
#include "instrumentmanager.h"
#include "instrumentsystembase.h"
#include "mainframebase.h"
#include "statusview.h"
#include "wizzardview.h"
#include "zmenu.h"

#include <algorithm>

// The base gets a copy of pConfig and is built before the members, so moving it into m_pUnit
// afterwards leaves the base's pointer intact.
CCalibWindowBase::CCalibWindowBase(std::shared_ptr<CCalData> pCalData,
                                   std::shared_ptr<CInstLog> pInstLog,
                                   std::shared_ptr<CInstConfigBase> pConfig,
                                   std::weak_ptr<CInstrument> pInstrument,
                                   SInstrumentWindowKind const& kind)
    : CInstrumentControllerBase(pConfig, kind), m_pCalData(std::move(pCalData)),
      m_pInstLog(std::move(pInstLog)), m_pUnit(std::move(pConfig)),
      m_pInstrument(std::move(pInstrument))
{
}

void CCalibWindowBase::TakeWizard(std::shared_ptr<CCalibWizardBase> pWizard)
{
    // Read ahead of the call below, where std::move could already have emptied pWizard before its
    // step was asked for. A null wizard counts as not in progress.
    bool const fInProgress = pWizard && pWizard->GetStep() != 0;
    SetWizard(fInProgress, std::move(pWizard));
}

CCalibWizardBase* CCalibWindowBase::GetCalibWizard() const
{
    return dynamic_cast<CCalibWizardBase*>(GetWizard());
}

void CCalibWindowBase::NewFrame()
{
    MakeFrame();
    CCalibWizardBase* pWizard = GetCalibWizard();
    if (!pWizard || !GetFrame())
        return;
    // A wizard past step 0 is not started again; a new frame only brings its default button up to
    // date, and that only while the unit is busy.
    if (pWizard->GetStep() == 0)
        pWizard->Start();
    else if (m_pUnit->IsBusy())
        pWizard->UpdateDefaultButton();
}

void CCalibWindowBase::UpdateCommand(unsigned int uCommand)
{
    CCalibWizardBase const* pWizard = GetCalibWizard();
    bool const fBusy = m_pUnit->IsBusy();
    // An idle unit whose wizard stands at step 3 still leaves the command off. Its greyed text is
    // then empty, since only the busy case has one.
    bool const fEnable = !fBusy && (!pWizard || pWizard->GetStep() == 0) && IsUserAllowed();
    if (zMenu* pMenu = CUnitMenuHost::Instance().GetMenu())
    {
        pMenu->EnableMenuItem(uCommand, fEnable);
        pMenu->SetGreyedText(uCommand, fBusy ? CStr(static_cast<unsigned int>(
                                                   CInstrumentSystemBase::eCalibrationBusyText))
                                             : CStr());
    }
}

CCalibPressureOffsetWindow::CCalibPressureOffsetWindow(std::shared_ptr<CCalData> pCalData,
                                                       std::shared_ptr<CInstLog> pInstLog,
                                                       std::shared_ptr<CInstConfigBase> pConfig,
                                                       std::weak_ptr<CInstrument> pInstrument)
    : CCalibWindowBase(pCalData, pInstLog, pConfig, pInstrument,
                       g_PressureOffsetCalibrationWindowKind)
{
    // The base took copies, so these parameters are still filled and can be moved now; moving them
    // in the initializer list would hand the wizard null pointers. The wizard takes the
    // configuration before the log, the reverse of this constructor.
    TakeWizard(std::make_shared<CCalibPressureOffsetWizard>(
        std::move(pCalData), std::move(pConfig), std::move(pInstLog), std::move(pInstrument)));
}

void CCalibPressureOffsetWindow::MakeFrame()
{
    new CCalibPressureOffsetFrame(*this);
}

CCalibVolumeOffsetWindow::CCalibVolumeOffsetWindow(std::shared_ptr<CCalData> pCalData,
                                                   std::shared_ptr<CInstLog> pInstLog,
                                                   std::shared_ptr<CInstConfigBase> pConfig,
                                                   std::weak_ptr<CInstrument> pInstrument)
    : CCalibWindowBase(pCalData, pInstLog, pConfig, pInstrument, g_ZeroCellVolumeWindowKind)
{
    TakeWizard(std::make_shared<CCalibVolumeOffsetWizard>(
        std::move(pCalData), std::move(pConfig), std::move(pInstLog), std::move(pInstrument)));
}

void CCalibVolumeOffsetWindow::MakeFrame()
{
    new CCalibVolumeOffsetFrame(*this);
}

CCalibVolumeScaleWindow::CCalibVolumeScaleWindow(std::shared_ptr<CCalData> pCalData,
                                                 std::shared_ptr<CInstLog> pInstLog,
                                                 std::shared_ptr<CInstConfigBase> pConfig,
                                                 std::weak_ptr<CInstrument> pInstrument)
    : CCalibWindowBase(pCalData, pInstLog, pConfig, pInstrument, g_CalibrateVolumeWindowKind)
{
    TakeWizard(std::make_shared<CCalibVolumeScaleWizard>(
        std::move(pCalData), std::move(pConfig), std::move(pInstLog), std::move(pInstrument)));
}

void CCalibVolumeScaleWindow::MakeFrame()
{
    new CCalibVolumeScaleFrame(*this);
}

CCalibWizardFrame::CCalibWizardFrame(CCalibWindowBase& window, std::vector<int> vecLeft,
                                     std::vector<int> vecRight, int nLines)
    : CInstrumentSystemFrame(window), m_nLines(nLines)
{
    CCalibWizardBase* pWizard = window.GetCalibWizard();
    // Without a window or a wizard the frame stays bare: no views and no minimum size.
    if (!GetWnd() || !pWizard)
        return;
    SetButtonView(pWizard->CreateButtonView(this));
    if (CWizzardView* pView = pWizard->CreateWizardView(this))
    {
        SetCurrentView(pView);
        pView->Refresh();
    }
    SetStatusView(new CStatusView(std::move(vecLeft), std::move(vecRight), this, window.GetUnit(),
                                  window.GetInstrument()));
    SetMinTrackRect(SRect{0, 0, GetMinWidth(), GetMinHeight()});
}

int CCalibWizardFrame::GetMinHeight()
{
    STextMetrics const& tm = GetDialogTextMetrics();
    return m_nLines * (tm.m_iHeight + tm.m_iExternalLeading);
}

int CCalibWizardFrame::GetPreferredClientHeight()
{
    int const iMin = GetMinHeight();
    auto* pView = dynamic_cast<CWizzardView*>(GetCurrentView());
    auto* pForm = pView ? dynamic_cast<CVXFormView*>(pView->GetContent()) : nullptr;
    CWnd* pStatus = GetStatusView() ? GetStatusView()->GetWnd() : nullptr;
    // A step whose content is not a CVXFormView has no template to measure, so the minimum is
    // used.
    if (!pForm || !pStatus)
        return iMin;
    int const iBar = CMainFrameBase::eStatusBarHeight;
    // With a minimum of 450, a form of 300 plus 90 for the other three heights gives 390, so 450
    // is returned; a form of 400 gives 490.
    return std::max(iMin, pForm->GetTemplateSize().m_y + LineHeight() + iBar +
                              pStatus->GetRect().Height());
}

int CCalibWizardFrame::GetMinWidth()
{
    STextMetrics const& tm = GetDialogTextMetrics();
    // The overhang is added once for the whole line, not per character.
    return eMinChars * tm.m_iAveCharWidth + tm.m_iOverhang;
}
