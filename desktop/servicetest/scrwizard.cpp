#include "scrwizard.h"

#include "appmainwnd.h"
#include "filesubsystem.h"
#include "instconfigbase.h"
#include "instinitstartup.h"
#include "msgbox.h"
#include "reportdest.h"
#include "reportfilecommands.h"
#include "samplebase.h"
#include "scrfamily.h"
#include "scrrunview.h"
#include "scrsample.h"
#include "scrselectstate.h"
#include "servicetestanalysisstate.h"
#include "storedform.h"
#include "wizzardview.h"

namespace
{
enum : unsigned int
{
    eTextIncomplete = 1407,
    eSelectionChangedMessage = 1425
};

std::uint16_t SubsetOfKind(int iKind)
{
    switch (iKind)
    {
    case CServiceTestWizard::eDegasTest:
        return CServiceTestWizard::eDegasSubset;
    case CServiceTestWizard::eUserDiag:
        return CServiceTestWizard::eUserDiagSubset;
    case CServiceTestWizard::eSchedDiag:
        return CServiceTestWizard::eSchedDiagSubset;
    default:
        return CServiceTestWizard::eServiceTestSubset;
    }
}

std::uint32_t FamilyOf(CInstConfigBase const&)
{
    // This system's units run family 0 only.
    return 0;
}
} // namespace

// ---------------------------------------------------------------------------------------

CServiceTestSamplesData::CServiceTestSamplesData(std::uint32_t iFamily, std::uint16_t uwSubset)
    : CAnalysisSamplesData(GetServiceTestDocCode(iFamily), 1, eSelectMask, eSelectMask),
      m_iFamily(iFamily), m_uwSubset(uwSubset)
{
}

void CServiceTestSamplesData::Reset()
{
    m_fStop = false;
    Clear();
}

void CServiceTestSamplesData::OpenSample(std::uint32_t i, CFileSpec const& path, int iMode,
                                         bool fOnlyExisting, std::uint16_t /*uwDocType*/)
{
    AssignSample(i, path, iMode, fOnlyExisting);
}

void CServiceTestSamplesData::AssignSample(std::uint32_t i, CFileSpec const& file, int iMode,
                                           bool fCheck)
{
    if (!IsValidSlot(i) || GetSample(i) || file.IsEmpty())
        return;
    std::shared_ptr<CSampleBase> pSample;
    if (!fCheck || file.IsComplete())
    {
        auto p =
            std::make_shared<CScrSample>(m_iFamily, GetDocumentFileManager(), file, iMode, true);
        if (p->IsOpened())
            pSample = std::move(p);
        else
            CMsgBox().Post(CStr(FormatFromStringId(eTextNotOpened) % file.GetPath().Text()));
    }
    else
        CMsgBox().Show(CStr(FormatFromStringId(eTextIncomplete) % file.GetPath().Text()));
    // The document names its file in the slot (not SetSampleFile, which opens through here).
    SetSample(i, std::move(pSample));
}

bool CServiceTestSamplesData::ChooseSampleFiles(std::uint32_t f, bool /*fSeveral*/)
{
    return ChooseSample(f);
}

bool CServiceTestSamplesData::ChooseSample(std::uint32_t i)
{
    SReportFileChoice choice;
    choice.m_uiTitleText = CScrSample::eTextChooseDocuments;
    choice.m_iKind = 3;
    choice.m_sPattern = GetServiceTestPattern(m_iFamily);
    choice.m_fMustExist = true;
    std::vector<CFileSpec> const chosen = ChooseReportFiles(choice);
    if (chosen.empty())
        return false;
    CFileSpec const& file = chosen.front();
    if (!CanCloseWindowOf(file) || !CanAssignFile(i, file))
        return false;
    if ((ReadCachedStatus(file) & GetSelectMask()) == 0)
    {
        CMsgBox().Show(CStr(FormatFromStringId(eTextStatusRefused) % file.GetPath().Text()));
        return false;
    }
    ReleaseSample(i);
    SetSample(i, nullptr);
    AssignSample(i, file, eModeEdit, false);
    if (!file.IsComplete())
        if (std::shared_ptr<CSampleBase> const p = GetSample(i))
            p->Save(CFileSpec());
    if (CWnd* pMain = GetAppMainWnd())
        pMain->PostMessage(eSelectionChangedMessage);
    return true;
}

CScrSample* CServiceTestSamplesData::GetScrSample(std::uint32_t i) const
{
    return dynamic_cast<CScrSample*>(GetSample(i).get());
}

// ---------------------------------------------------------------------------------------

CServiceTestAnalysisState* CServiceTestWizard::GetRunState() const
{
    return m_nStateId == eRunState ? dynamic_cast<CServiceTestAnalysisState*>(m_pState) : nullptr;
}

CServiceTestWizard::CServiceTestWizard(int iKind, CScrCommTransport* pChannel,
                                       CUnitScriptLog* pLogMonitor,
                                       std::shared_ptr<CInstConfigBase> pUnit, bool fCreateNow)
    : CCoordSubset(GetDocumentFileManager(), pUnit->GetHardwareDir(), eModeEdit, 1,
                   EEditShare::eOwnSegment),
      m_pReportDest(std::make_shared<CReportDest>(CReportDest::eDestScreen, CFileSpec(), 1, 1,
                                                  CReportDest::eFileRep, 1)),
      m_pChannel(pChannel), m_pLogMonitor(pLogMonitor), m_iKind(iKind), m_pUnit(std::move(pUnit))
{
    m_pReportDest->SetFile(CFileSpec());
    ChangeState(nullptr, eNoState, false);
    // The scheduled series has transitions of its own.
    static constexpr SWizardTransition s_aTransitions[] = {
        {eNoState, eEventRepeat, eSelectState},   {eSelectState, eEventClose, eNoState},
        {eSelectState, eEventForward, eRunState}, {eRunState, eEventForward, eSelectState},
        {eRunState, eEventOther, eSelectState},   {eRunState, eEventRepeat, eRunState},
        {eRunState, eEventClose, eNoState}};
    if (iKind != eSchedDiag)
        for (SWizardTransition const& t : s_aTransitions)
            AddTransition(t.m_nFrom, t.m_nEvent, t.m_nTo);
    if (fCreateNow)
        CreateSamplesList();
}

CServiceTestWizard::~CServiceTestWizard()
{
    // A run still going on keeps its count of the resume lock: the program comes back to it.
    EndState();
}

void CServiceTestWizard::CreateSamplesList()
{
    m_pSamples =
        std::make_shared<CServiceTestSamplesData>(FamilyOf(*m_pUnit), SubsetOfKind(m_iKind));
    m_pSamples->Reset();
    Clear();
    // The unit's state file may hold only other wizards' parts: then this one starts cleared.
    // A scheduled series is never saved, so none is taken up.
    if (m_iKind != eSchedDiag)
    {
        ConnectAndLoadIfStored(*this);
        if (Reattach() && HasState())
            HoldResumeLock(true);
    }
    m_fLoading = false;
    Refresh();
}

std::int16_t CServiceTestWizard::GetSubsetId()
{
    return static_cast<std::int16_t>(SubsetOfKind(m_iKind));
}

void CServiceTestWizard::Clear()
{
    if (m_pSamples)
        m_pSamples->Reset();
    m_pReportDest->Assign(
        CReportDest(CReportDest::eDestScreen, CFileSpec(), 1, 1, CReportDest::eFileRep, 1));
    m_pReportDest->SetFile(CFileSpec());
    if (m_iKind >= eUserDiag && g_pFileSubsystem)
    {
        CFileSpec folder;
        folder.SetFolder(g_pFileSubsystem->GetSelectorInfo(eResultFolderKind).GetDirectoryText());
        m_pReportDest->SetFile(folder);
    }
    m_wRunningNumber = 0;
}

std::uint32_t CServiceTestWizard::GetSize()
{
    std::uint32_t ul = 5 + m_pReportDest->GetSize();
    ul += m_pSamples ? m_pSamples->GetSize() : 0;
    if (CServiceTestAnalysisState const* pRun = GetRunState())
        ul += pRun->GetSaveSize();
    return ul;
}

std::int16_t CServiceTestWizard::ReadBody(std::istream& is)
{
    // An older record holds nothing this wizard reads.
    if (GetStoredVersion() < eVersion)
        return 1;
    std::uint16_t uwState = 0;
    if (!m_pSamples || !m_pSamples->Read(is) || !m_pReportDest->Read(is) ||
        !NStored::ReadU16(is, m_wRunningNumber) || !NStored::ReadU16(is, uwState))
        return 0;
    // Whether the module still runs the script is the run state's question (Reattach): the
    // channel may not have its first status yet.
    if (uwState != static_cast<std::uint16_t>(eRunState))
    {
        ChangeState(nullptr, eNoState, false);
        return 1;
    }
    CWizzardState* pState = CreateState(eRunState);
    ChangeState(pState, eRunState, false);
    if (!pState || !pState->Load(is))
    {
        ChangeState(nullptr, eNoState, false);
        return 0;
    }
    return 1;
}

std::int16_t CServiceTestWizard::WriteBody(std::ostream& os)
{
    if (m_pSamples)
        m_pSamples->Write(os);
    m_pReportDest->Write(os);
    NStored::WriteU16(os, m_wRunningNumber);
    NStored::WriteU16(os, static_cast<std::uint16_t>(m_nStateId));
    if (CServiceTestAnalysisState* pRun = GetRunState())
        pRun->Save(os);
    return os ? 1 : 0;
}

bool CServiceTestWizard::Reattach()
{
    CServiceTestAnalysisState* pRun = GetRunState();
    if (!pRun)
    {
        ChangeState(nullptr, eNoState, false);
        return false;
    }
    if (pRun->Reattach())
    {
        m_pUnit->SetBusy();
        m_uStatus = eStatusRunning;
        SetupButtons(eRunState);
        return true;
    }
    if (m_pUnit->IsBusy())
        m_pUnit->ClearBusy();
    ChangeState(nullptr, eNoState, false);
    return false;
}

void CServiceTestWizard::Refresh()
{
    // A run read back waits for the channel's first status unsaved: its record stays as read.
    CServiceTestAnalysisState const* pRun = GetRunState();
    if (m_fLoading || m_iKind == eSchedDiag || (pRun && pRun->IsAwaitingStatus()))
        return;
    CCoordSubset::Save(CFileSpec());
    CommitIfWritable();
}

void CServiceTestWizard::HoldResumeLock(bool fHold)
{
    if (fHold == m_fLocked)
        return;
    if (fHold)
        RunOnceLock();
    else
        RunOnceUnlock();
    m_fLocked = fHold;
}

void CServiceTestWizard::OnButton(int iButton)
{
    if (!m_pState)
    {
        CWizzardHandler::OnButton(iButton);
        return;
    }
    if (m_nStateId != eSelectState && m_nStateId != eRunState)
        return;
    // The state may leave, and be deleted, on its way.
    m_pState->OnButton(iButton);
    SetupButtons(m_nStateId);
    Refresh();
}

void CServiceTestWizard::OnButton1()
{
    if (m_nStateId == eSelectState && m_pSamples && !m_pSamples->CloseOpenWindows())
        return;
    OnEvent(eEventForward);
}

void CServiceTestWizard::OnButton3()
{
    if (m_pSamples)
        m_pSamples->Reset();
    Refresh();
    OnEvent(eEventClose);
}

void CServiceTestWizard::Start()
{
    CWizzardStateMgr::Start();
    ChangeState(CreateState(eSelectState), eSelectState, true);
    HoldResumeLock(true);
    m_pUnit->SetBusy();
    Refresh();
}

void CServiceTestWizard::Stop()
{
    if (!m_fLoading)
        HoldResumeLock(false);
    CWizzardHandler::Stop();
    if (m_pSamples)
        m_pSamples->Reset();
    Refresh();
    if (m_pUnit->IsBusy())
        m_pUnit->ClearBusy();
}

CWizzardState* CServiceTestWizard::CreateState(std::int16_t nId)
{
    CWizzardState* pState = nullptr;
    switch (nId)
    {
    case eSelectState:
        if (m_pSamples)
            m_pSamples->Reset();
        pState = new CServiceTestSelectSamplesState(*this, m_pSamples, m_pUnit);
        break;
    case eRunState:
        pState = CreateRunState(nullptr);
        break;
    default:
        break;
    }
    SetupButtons(nId);
    return pState;
}

CWizzardState* CServiceTestWizard::CreateRunState(std::function<void()> fnStartNext)
{
    CWizzardState* pState = nullptr;
    if (m_pSamples)
    {
        CServiceTestAnalysisState::SHooks hooks;
        hooks.m_fnStartNext = std::move(fnStartNext);
        hooks.m_fnEvent = [this](int iEvent) { OnEvent(iEvent); };
        hooks.m_fnCloseReports = [this]
        {
            if (CServiceTestAnalysisState* p = GetRunState())
                if (auto* pRunView = dynamic_cast<CServiceTestAnalysisStateView*>(p->GetView()))
                    pRunView->ClosePanes();
        };
        auto* pRun =
            new CServiceTestAnalysisState(this, m_pUnit, m_pChannel, m_pLogMonitor, m_pSamples,
                                          m_iKind, m_pReportDest.get(), std::move(hooks));
        pRun->SetPromptPanel(m_pPromptPanel);
        pState = pRun;
    }
    return pState;
}

CVXFrameInterface* CServiceTestWizard::CreateView(CWizzardView* pView)
{
    if (m_nStateId != eSelectState && m_nStateId != eRunState)
        return nullptr;
    CVXFrameInterface* pContent = nullptr;
    if (CServiceTestAnalysisState* pRun = GetRunState())
    {
        if (CVXViewFrame* pFrame = pView ? pView->GetFrame() : nullptr)
            pContent = new CServiceTestAnalysisStateView(
                pRun, pFrame, m_pSamples ? m_pSamples->GetScrSample(0) : nullptr);
    }
    else
        pContent = CWizzardStateMgr::CreateView(pView);
    SetupButtons(m_nStateId);
    Refresh();
    return pContent;
}

void CServiceTestWizard::SetupButtons(std::int16_t nState)
{
    switch (nState)
    {
    case eSelectState:
        SetButtonText(0, CStr(eRepeatText));
        SetButtonText(1, CStr(eForwardText));
        SetButtonText(3, CStr(eCloseText));
        ShowButton(0, true);
        ShowButton(1, true);
        ShowButton(2, false);
        ShowButton(3, true);
        EnableButton(1, m_pSamples && m_pSamples->CountOpenSamples() != 0);
        EnableButton(3, true);
        break;
    case eRunState:
        // A run read back runs on the module while it waits for the channel's first status.
        if (m_pState && (m_pState->GetStatus() == eStatusRunning ||
                         (GetRunState() && GetRunState()->IsAwaitingStatus())))
        {
            SetButtonText(2, CStr(eCancelText));
            ShowButton(2, true);
            EnableButton(2, true);
            EnableButton(0, false);
            EnableButton(1, false);
            EnableButton(3, false);
        }
        else
        {
            EnableButton(0, true);
            EnableButton(1, true);
            EnableButton(3, true);
            EnableButton(2, false);
        }
        break;
    default:
        break;
    }
}

void CServiceTestWizard::SetPromptPanel(CWizardHeader* pPanel)
{
    m_pPromptPanel = pPanel;
    if (CServiceTestAnalysisState* pRun = GetRunState())
        pRun->SetPromptPanel(pPanel);
}
