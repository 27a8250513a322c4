/*
 * Makes, opens and takes down one analysis window of a unit. Create checks the unit and the mode,
 * makes the controller, then the wizard, and hands the wizard to the base together with its active
 * flag. NewFrame opens the frame over that wizard and starts it if it is not active yet. Frame,
 * header and wizard point at each other without owning, so the destructor cuts those links first.
 */
#include "analysiscontroller.h"

#include "analysisframe.h"
#include "analysiswizard.h"
#include "appmainwnd.h"
#include "instrument.h"
#include "instrumentmanager.h"
#include "msgbox.h"
#include "zmenu.h"

namespace
{
// Made in one allocation with its count, though the constructor is the controller's own.
class CAnalysisControllerMade : public CAnalysisController
{
public:
    // std::make_shared needs a public constructor; this class offers one and passes everything on
    // to the protected one.
    CAnalysisControllerMade(std::shared_ptr<CInstConfigBase> pConfig,
                            std::shared_ptr<CInstLog> pLog, std::weak_ptr<CInstrument> pInstrument,
                            int nMode, SInstrumentWindowKind const& kind)
        : CAnalysisController(std::move(pConfig), std::move(pLog), std::move(pInstrument), nMode,
                              kind)
    {
    }
};
} // namespace

SInstrumentWindowKind const* CAnalysisController::GetWindowKind(int nMode)
{
    switch (nMode)
    {
    case eNormal:
        return &g_AnalysisWindowKind;
    case eQuickStart:
        return &g_QuickStartWindowKind;
    case eSequence:
        return &g_SequenceWindowKind;
    default:
        return nullptr;
    }
}

std::shared_ptr<CAnalysisController>
CAnalysisController::Create(std::weak_ptr<CInstrument> pInstrument, std::shared_ptr<CInstLog> pLog,
                            int nMode)
{
    // The lock holds the instrument until Create returns, so its configuration can be read after
    // the check.
    std::shared_ptr<CInstrument> const pUnit = pInstrument.lock();
    SInstrumentWindowKind const* pKind = GetWindowKind(nMode);
    if (!pUnit || !pKind || !pUnit->GetConfig())
        return nullptr;
    std::shared_ptr<CInstConfigBase> pConfig = pUnit->GetConfig();
    // The controller takes copies here; pConfig and pLog are moved from only in the call that
    // makes the wizard. If no wizard comes back, the controller is still returned, without one.
    auto p = std::make_shared<CAnalysisControllerMade>(pConfig, pLog, pInstrument, nMode, *pKind);
    std::unique_ptr<CAnalysisWizard> pWizard =
        CAnalysisWizard::Create(pInstrument, std::move(pConfig), std::move(pLog), nMode);
    if (pWizard)
    {
        // Read before the move below: argument order is unspecified, so inside the call pWizard
        // could already be empty.
        bool const fActive = pWizard->IsActive();
        p->SetWizard(fActive, std::shared_ptr<CWizzardHandler>(std::move(pWizard)));
    }
    return p;
}

CAnalysisController::CAnalysisController(std::shared_ptr<CInstConfigBase> pConfig,
                                         std::shared_ptr<CInstLog> pLog,
                                         std::weak_ptr<CInstrument> pInstrument, int nMode,
                                         SInstrumentWindowKind const& kind)
    : CInstrumentControllerBase(pConfig, kind), m_pUnit(std::move(pConfig)),
      m_pInstLog(std::move(pLog)), m_pInstrument(std::move(pInstrument)), m_nMode(nMode)
{
}

CAnalysisController::~CAnalysisController()
{
    // The frame may outlive the controller, and its destructor would then reach through its plain
    // pointer to a wizard that is gone.
    if (auto* pFrame = dynamic_cast<CAnalysisFrame*>(GetFrame()))
        pFrame->ForgetWizard();
    if (CAnalysisWizard* pWizard = GetAnalysisWizard())
        pWizard->SetHeader(nullptr);
}

CAnalysisWizard* CAnalysisController::GetAnalysisWizard() const
{
    return dynamic_cast<CAnalysisWizard*>(GetWizard());
}

void CAnalysisController::NewFrame()
{
    new CAnalysisFrame(*this, m_pUnit, m_pInstrument);
    CAnalysisWizard* pWizard = GetAnalysisWizard();
    // A wizard that is already active carries on; starting it again would run its start steps a
    // second time.
    if (pWizard && !pWizard->IsActive())
        pWizard->Start();
}

void CAnalysisController::UpdateCommand(unsigned int uCommand)
{
    CAnalysisWizard const* pWizard = GetAnalysisWizard();
    // A busy unit blocks the command, unless it is this window's own wizard that is active.
    bool const fEnable = !m_pUnit->IsBusy() || (pWizard && pWizard->IsActive());
    if (zMenu* pMenu = CUnitMenuHost::Instance().GetMenu())
        pMenu->EnableMenuItem(uCommand, fEnable);
}

void CAnalysisController::OnFrameOpened(bool fRestored)
{
    if (fRestored)
        return;
    auto const* pConfig = dynamic_cast<CInstConfig4170 const*>(m_pUnit.get());
    if (pConfig && !pConfig->IsCalDataValid())
        CMsgBox().Show(CStr(FormatFromStringId(eCalibrationInvalidText) % m_pUnit->GetTitle()),
                       GetAppMainWnd());
}

void CAnalysisController::OnCurrentControlChanged(int iIndex)
{
    // A view reports -1 when nothing is current. The last real index stays, so the next schematic
    // can select it again.
    if (iIndex >= 0)
        m_nCurrentControl = iIndex;
}
