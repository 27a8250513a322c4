#include "scrcontroller.h"

#include "defaults.h"
#include "filesubsystem.h"
#include "instlog.h"
#include "instrumentmanager.h"
#include "instrumentsystem4170.h"
#include "manualcontrolview.h"
#include "schedstart.h"
#include "scrfamily.h"
#include "scrsample.h"
#include "scrscheddiag.h"
#include "scrwizard.h"
#include "scrwndstatus.h"
#include "wizardheader.h"
#include "wizzardview.h"
#include "zmenu.h"

#include <filesystem>
#include <system_error>

SInstrumentWindowKind const g_ServiceTestAnalysisWindowKind = {7,    0,    L"ServiceTestAnalysis",
                                                               2170, 2007, 2639};
SInstrumentWindowKind const g_ServiceTestDegasWindowKind = {13,   0,    L"ServiceTestDegas",
                                                            2170, 2007, 2639};
SInstrumentWindowKind const g_ServiceTestUserDiagWindowKind = {12,   0,    L"ServiceTestUserDiag",
                                                               2193, 2007, 2639};
SInstrumentWindowKind const g_ServiceTestUserSchedDiagWindowKind = {
    65535, 0, L"ServiceTestUserSchedDiag", 2193, 2007, 2639};

namespace
{
// Made in one allocation with its count, though the constructor is the controller's own.
class CServiceTestControllerMade : public CServiceTestController
{
public:
    CServiceTestControllerMade(CInstrumentSystemBase& system,
                               std::shared_ptr<CInstConfigBase> pUnit, int iKind,
                               SInstrumentWindowKind const& kind)
        : CServiceTestController(system, std::move(pUnit), iKind, kind)
    {
    }
};

std::unique_ptr<CServiceTestWizard> MakeWizard(int iKind, CInstrumentSystem4170& system)
{
    CScrCommTransport* pChannel = system.GetScriptChannel().get();
    CUnitScriptLog* pLog = system.GetLogMonitor();
    std::shared_ptr<CInstConfigBase> pUnit = system.GetConfig();
    switch (iKind)
    {
    case CServiceTestController::eDegasTest:
        return std::make_unique<CServiceTestDegasWizard>(pChannel, pLog, std::move(pUnit));
    case CServiceTestController::eUserDiag:
        return std::make_unique<CUserDiagWizard>(pChannel, pLog, std::move(pUnit));
    case CServiceTestController::eSchedDiag:
        return std::make_unique<CSchedDiagWizard>(pChannel, pLog, std::move(pUnit));
    default:
        return std::make_unique<CServiceTestWizard>(iKind, pChannel, pLog, std::move(pUnit), true);
    }
}
} // namespace

SInstrumentWindowKind const* CServiceTestController::GetWindowKind(int iKind)
{
    switch (iKind)
    {
    case eServiceTest:
        return &g_ServiceTestAnalysisWindowKind;
    case eDegasTest:
        return &g_ServiceTestDegasWindowKind;
    case eUserDiag:
        return &g_ServiceTestUserDiagWindowKind;
    case eSchedDiag:
        return &g_ServiceTestUserSchedDiagWindowKind;
    default:
        return nullptr;
    }
}

bool CServiceTestController::FindDocuments(std::uint32_t iFamily)
{
    if (!g_pFileSubsystem)
        return false;
    CFileSpec folder;
    folder.SetFolder(g_pFileSubsystem->GetSelectorInfo(eTemplateKind).GetDirectoryText());
    CStr const sPattern = GetServiceTestPattern(iFamily);
    // "*.ZEZ": the extension, compared as the file system's names are, without case.
    std::wstring sExtension(sPattern.Text());
    sExtension = sExtension.substr(std::min<std::size_t>(1, sExtension.size()));
    std::error_code ec;
    for (auto const& entry : std::filesystem::directory_iterator(folder.GetNativeFolder(), ec))
    {
        std::wstring const sName = entry.path().extension().wstring();
        if (entry.is_regular_file(ec) && sName.size() == sExtension.size() &&
            std::equal(sName.begin(), sName.end(), sExtension.begin(),
                       [](wchar_t a, wchar_t b) { return std::towupper(a) == std::towupper(b); }))
            return true;
    }
    return false;
}

std::shared_ptr<CServiceTestController>
CServiceTestController::Create(CInstrumentSystemBase& system, int iKind)
{
    auto* p4170 = dynamic_cast<CInstrumentSystem4170*>(&system);
    SInstrumentWindowKind const* pKind = GetWindowKind(iKind);
    if (!p4170 || !pKind || !system.GetConfig())
        return nullptr;
    std::shared_ptr<CInstConfigBase> pUnit = system.GetConfig();
    auto p = std::make_shared<CServiceTestControllerMade>(system, pUnit, iKind, *pKind);
    std::unique_ptr<CServiceTestWizard> pWizard = MakeWizard(iKind, *p4170);
    bool const fActive = pWizard->IsActive();
    p->SetWizard(fActive, std::shared_ptr<CWizzardHandler>(std::move(pWizard)));
    return p;
}

CServiceTestController::CServiceTestController(CInstrumentSystemBase& system,
                                               std::shared_ptr<CInstConfigBase> pUnit, int iKind,
                                               SInstrumentWindowKind const& kind)
    : CInstrumentControllerBase(pUnit, kind), m_System(system), m_pUnit(std::move(pUnit)),
      m_iKind(iKind), m_fDocumentsExist(FindDocuments(0))
{
    if (auto* p4170 = dynamic_cast<CInstrumentSystem4170*>(&system);
        p4170 && p4170->GetScriptChannel())
        m_pStatus = std::make_unique<CScrWndStatus>(p4170->GetScriptChannel().get(),
                                                    p4170->GetLogMonitor());
}

CServiceTestController::~CServiceTestController()
{
    // A view still on its frame is the frame's to delete.
    if (CScrStatusView* pView = m_pStatus ? m_pStatus->GetView() : nullptr)
    {
        pView->ForgetStatus();
        m_pStatus->SetView(nullptr);
    }
    if (auto* pFrame = dynamic_cast<CScrWindowFrame*>(GetFrame()))
        pFrame->ForgetWizard();
    if (CServiceTestWizard* pWizard = GetServiceWizard())
        pWizard->SetPromptPanel(nullptr);
}

CServiceTestWizard* CServiceTestController::GetServiceWizard() const
{
    return dynamic_cast<CServiceTestWizard*>(GetWizard());
}

void CServiceTestController::NewFrame()
{
    new CScrWindowFrame(*this);
    CServiceTestWizard* pWizard = GetServiceWizard();
    if (pWizard && !pWizard->IsActive())
        pWizard->Start();
}

void CServiceTestController::UpdateCommand(unsigned int uCommand)
{
    CServiceTestWizard const* pWizard = GetServiceWizard();
    bool const fReady = !m_pUnit->IsBusy() || (pWizard && pWizard->IsActive());
    bool const fDiagnostic = m_iKind == eUserDiag || m_iKind == eSchedDiag;
    bool const fEnable =
        fDiagnostic ? fReady && m_fDocumentsExist : fReady && CDefaults::Instance().IsServiceMode();
    // The scheduled diagnostic has no command of its own: it stands for the schedule's.
    if (m_iKind == eSchedDiag && m_pUnit)
        uCommand = static_cast<unsigned int>(m_pUnit->GetIdBase()) + eScheduleCommandOffset;
    if (zMenu* pMenu = CUnitMenuHost::Instance().GetMenu())
        pMenu->EnableMenuItem(uCommand, fEnable);
}

void CServiceTestController::OnCurrentControlChanged(int iIndex)
{
    if (iIndex >= 0)
        m_iCurrentControl = iIndex;
}

CWizardHeaderViewBase* CServiceTestController::CreateHeader(CWizardFrameBase& frame)
{
    CServiceTestWizard* pWizard = GetServiceWizard();
    if (!pWizard || !frame.GetWnd())
        return nullptr;
    pWizard->SetPromptPanel(nullptr);
    auto* pHeader = new CWizardHeader(&frame, m_pUnit, m_System.GetInstLog());
    pHeader->SetGraphButton(false);
    // Reset first: a run taken up binds its run controls to the header at once.
    pHeader->PromptResetFields();
    pWizard->SetPromptPanel(pHeader);
    return pHeader;
}

CVXFrameInterface* CServiceTestController::CreatePaneView(CWizardFrameBase& frame,
                                                          std::int32_t iPane)
{
    CServiceTestWizard* pWizard = GetServiceWizard();
    if (!pWizard || iPane < CScrWindowFrame::eWizardStep || iPane > CScrWindowFrame::eManualStep)
        return nullptr;
    pWizard->ShowButton(3, true);
    pWizard->ShowButton(2, pWizard->IsRunState());
    bool const fWizardPane = iPane == CScrWindowFrame::eWizardStep;
    pWizard->ShowButton(0, fWizardPane);
    pWizard->ShowButton(1, fWizardPane);
    CWizzardView* pView = pWizard->CreateWizardView(&frame);
    if (!pView)
        return nullptr;
    if (fWizardPane)
    {
        pView->Refresh();
        return pView;
    }
    CVXFrameInterface* pContent = nullptr;
    if (iPane == CScrWindowFrame::eLogStep)
    {
        if (std::shared_ptr<CInstLog> const& pLog = m_System.GetInstLog())
        {
            SRect const& rc = frame.GetContentRect();
            pContent = dynamic_cast<CVXFrameInterface*>(
                pLog->CreateView(&frame, rc.m_left, rc.m_top, rc.m_right, rc.m_bottom, 0));
        }
    }
    else if (TUnitViewFactory const& fn = GetUnitViews4170().m_ManualControl)
    {
        pContent = fn(frame, m_System);
        if (auto* pSchematic = dynamic_cast<CManualControlViewBase*>(pContent))
        {
            pSchematic->SelectIfSelectable(m_iCurrentControl);
            Attach(pSchematic);
        }
    }
    pView->SetContent(pContent);
    return pView;
}

// ---------------------------------------------------------------------------------------

CScrWindowFrame::CScrWindowFrame(CServiceTestController& controller)
    : CWizardFrameBase(controller), m_Controller(controller),
      m_pWizard(controller.GetServiceWizard())
{
    AddStep(CStr(eWizardStepText), eWizardStep, 1);
    AddStep(CStr(eLogStepText), eLogStep, 0);
    AddStep(CStr(eManualStepText), eManualStep, 0);
    if (m_pWizard && GetWnd())
        SetButtonView(m_pWizard->CreateButtonView(this));
    SetHeader(CreateHeader());
    SelectStep(eWizardStep);
    SetMinTrackRect(SRect{0, 0, GetMinWidth(), GetMinHeight()});
    if (CScrWndStatus* pStatus = controller.GetRunStatus(); pStatus && GetWnd())
        SetStatusView(new CScrStatusView(this, *pStatus, controller.GetConfig()));
}

CScrWindowFrame::~CScrWindowFrame()
{
    if (m_pWizard && m_pWizard->GetPromptPanel() == GetHeader())
        m_pWizard->SetPromptPanel(nullptr);
}

CWizardHeaderViewBase* CScrWindowFrame::CreateHeader()
{
    return m_Controller.CreateHeader(*this);
}

CVXFrameInterface* CScrWindowFrame::CreateStepView(std::int32_t iId)
{
    return m_Controller.CreatePaneView(*this, iId);
}

// ---------------------------------------------------------------------------------------

void MakeServiceTestRunControllers(CInstrumentSystemBase& system)
{
    for (int iKind = CServiceTestController::eServiceTest;
         iKind <= CServiceTestController::eUserDiag; ++iKind)
        system.CreateServiceTestController(iKind, CServiceTestController::Create(system, iKind),
                                           nullptr);
    MakeServiceTestControllers(system);
}

SSchedDiagController MakeSchedDiagController(CInstrumentSystemBase& system)
{
    SSchedDiagController made;
    std::shared_ptr<CServiceTestController> p =
        CServiceTestController::Create(system, CServiceTestController::eSchedDiag);
    if (!p)
        return made;
    made.m_pWizard = dynamic_cast<CSchedDiagWizard*>(p->GetServiceWizard());
    made.m_pController = std::move(p);
    return made;
}

CFileSpec MakeScheduledResult(CFileSpec const& templateFile, int iScriptType, CStr const& sSerial,
                              CStr const& sFolder)
{
    // Opening a file that is not there would give an empty document.
    if (!templateFile.FileExists())
        return CFileSpec();
    CScrSample document(static_cast<std::uint32_t>(iScriptType), GetDocumentFileManager(),
                        templateFile, CCoordSubset::eModeReadOnly, false);
    CFileSpec result;
    std::uint16_t uwSequence = 0;
    if (!document.IsOpened() ||
        !BuildServiceTestFileName(document, result, uwSequence, sSerial, sFolder) ||
        document.Save(result) != 1)
        return CFileSpec();
    return result;
}
