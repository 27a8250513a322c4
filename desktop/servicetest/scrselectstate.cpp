#include "scrselectstate.h"

#include "analysissamplessubeditor.h"
#include "appmainwnd.h"
#include "buttonfield.h"
#include "editfield.h"
#include "filecombos.h"
#include "filesubsystem.h"
#include "formdialog.h"
#include "instconfigbase.h"
#include "msgbox.h"
#include "reportdest.h"
#include "reportdestdlg.h"
#include "sampleinformation.h"
#include "scranalysiscond.h"
#include "scranlscript.h"
#include "scrfamily.h"
#include "scrsample.h"
#include "scrsampleinfo.h"
#include "scrscriptbase.h"
#include "scrwizard.h"
#include "wizzardview.h"

namespace
{
constexpr int kCommentField = 2;

void ShowError(CStr const& sText)
{
    CMsgBox().Show(sText, GetAppMainWnd());
}
} // namespace

CStr& CServiceTestSelectSamplesState::Comment()
{
    static CStr s_sComment;
    return s_sComment;
}

CServiceTestSelectSamplesState::CServiceTestSelectSamplesState(
    CServiceTestWizard& wizard, std::shared_ptr<CServiceTestSamplesData> pSamples,
    std::shared_ptr<CInstConfigBase> pUnit)
    : CWizzardState(&wizard), m_wRunningNumber(wizard.GetRunningNumber()),
      m_pUnit(std::move(pUnit)), m_Wizard(wizard), m_pSamples(std::move(pSamples))
{
    Comment() = CStr();
}

CServiceTestSelectSamplesState::~CServiceTestSelectSamplesState()
{
    if (m_pView)
        m_pView->ForgetState();
}

void CServiceTestSelectSamplesState::Start()
{
    CWizzardState::Start();
    EnableButton(0, false);
}

void CServiceTestSelectSamplesState::Stop()
{
    m_uStatus = eStatusStopped;
}

void CServiceTestSelectSamplesState::OnButton3()
{
    m_Wizard.OnEvent(eCloseEvent);
}

CVXFrameInterface* CServiceTestSelectSamplesState::CreateView(CWizzardView* pWizardView)
{
    m_pView = nullptr;
    CVXViewFrame* pFrame = pWizardView ? pWizardView->GetFrame() : nullptr;
    if (!pFrame)
        return nullptr;
    int const iTemplate = m_Wizard.GetKind() == CServiceTestWizard::eUserDiag
                              ? CServiceTestSelectSamplesStateView::eTemplateTemplate
                              : CServiceTestSelectSamplesStateView::eSamplesTemplate;
    return new CServiceTestSelectSamplesStateView(this, pFrame, iTemplate);
}

void CServiceTestSelectSamplesState::TemplateChosen(CFileSpec const& file)
{
    if (file.IsEmpty())
        return;
    m_Template = file;
    std::uint32_t const iFamily = m_pSamples ? m_pSamples->GetFamily() : 0;
    m_pTemplateDocument = std::make_unique<CScrSample>(iFamily, GetDocumentFileManager(), file,
                                                       CCoordSubset::eModeReadOnly, true);
    CScrSampleInfo& info = m_pTemplateDocument->GetInfo();
    info.SetInfoFieldValue(kCommentField, Comment());
    if (m_pView)
    {
        m_pView->SetControlText(CServiceTestSelectSamplesStateView::eTemplateCommentId,
                                info.m_sComments);
        m_pView->SetControlText(CServiceTestSelectSamplesStateView::eNumberId,
                                CStr(std::to_wstring(info.m_wNumber)));
        m_pView->SetControlText(CServiceTestSelectSamplesStateView::eSkippableId,
                                info.m_wSkippable
                                    ? CStr(CServiceTestSelectSamplesStateView::eSkippableText)
                                    : CStr(L" "));
    }
    CFileSpec result;
    // The results go where the wizard's reset put its report destination: the folder of
    // data kind 4.
    std::shared_ptr<CReportDest> const& pDest = m_Wizard.GetReportDest();
    CStr const sFolder = pDest ? pDest->GetFileSpec().GetFolder() : CStr();
    if (BuildServiceTestFileName(*m_pTemplateDocument, result, m_wRunningNumber,
                                 m_pUnit ? m_pUnit->GetSerial() : CStr(), sFolder))
    {
        m_Result = result;
        if (m_pView)
            m_pView->SetControlText(CServiceTestSelectSamplesStateView::eResultNameId,
                                    result.GetFileName());
    }
    EnableButton(eNextButton, true);
    if (m_pSamples)
        m_pSamples->SetReady(1);
}

void CServiceTestSelectSamplesState::UpdateComment()
{
    bool fHasComment = m_Wizard.GetKind() >= CServiceTestWizard::eUserDiag;
    if (m_pView)
        fHasComment = m_pView->UpdateComment();
    CScrSample* pDocument = m_pSamples ? m_pSamples->GetScrSample(0) : nullptr;
    if (pDocument && fHasComment)
        pDocument->GetInfo().SetInfoFieldValue(kCommentField, Comment());
}

bool CServiceTestSelectSamplesState::MakeResultDocument()
{
    if (!m_pSamples || m_Result.IsEmpty())
        return false;
    m_pSamples->ReleaseAll();
    m_pSamples->Clear();
    auto pDocument = std::make_shared<CScrSample>(m_pSamples->GetFamily(), GetDocumentFileManager(),
                                                  m_Result, CCoordSubset::eModeEdit, true);
    if (!pDocument->IsOpened())
        return false;
    if (!pDocument->LoadPartsFrom(m_Template))
        CMsgBox::ShowFileError(pDocument->GetRootFileError(), m_Result);
    CScrSampleInfo& info = pDocument->GetInfo();
    info.SetInfoFieldValue(2, CStr());
    info.SetInfoFieldValue(3, CStr());
    pDocument->Save(CFileSpec());
    m_pSamples->SetSample(0, pDocument);
    UpdateComment();
    m_Wizard.GetRunningNumber() = m_wRunningNumber;
    return true;
}

unsigned int CServiceTestSelectSamplesState::CheckScript(CScrAnlScript& script)
{
    if (script.GetCount() == 0)
        return eNoStepsText;
    CScrScriptBase program(eProgramBytes);
    script.Compile(program);
    if (program.IsOverflow())
        return eOverflowText;
    if (program.IsTooManyTables())
        return eTooManyTablesText;
    return 0;
}

bool CServiceTestSelectSamplesState::Next()
{
    if (!m_pSamples)
        return false;
    int const iKind = m_Wizard.GetKind();
    if (iKind >= CServiceTestWizard::eUserDiag)
    {
        if (!MakeResultDocument())
            return false;
    }
    else
    {
        if (!m_pSamples->CloseOpenWindows())
            return false;
        UpdateComment();
    }
    CScrSample* pDocument = m_pSamples->GetScrSample(0);
    if (!pDocument)
        return false;
    if (unsigned int const uiText = CheckScript(pDocument->GetConditions().GetScript());
        uiText != 0)
    {
        ShowError(uiText == eNoStepsText ? CStr(FormatFromStringId(uiText) %
                                                pDocument->GetFileSpec().GetFileName().Text())
                                         : CStr(uiText));
        return false;
    }
    pDocument->Save(CFileSpec());
    // The wizard makes the run state; this state is gone after it.
    m_Wizard.OnEvent(eNextEvent);
    return true;
}

// ---------------------------------------------------------------------------------------

CServiceTestSelectSamplesStateView::CServiceTestSelectSamplesStateView(
    CServiceTestSelectSamplesState* pState, CVXViewFrame* pFrame, int iTemplateId)
    : CVXFormView(pFrame, iTemplateId), m_pState(pState), m_iTemplateId(iTemplateId)
{
    if (m_pState)
        m_pState->SetView(this);
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd || !m_pState)
        return;
    CServiceTestWizard& wizard = m_pState->GetWizard();
    std::shared_ptr<CServiceTestSamplesData> const& pSamples = m_pState->GetSamples();
    if (m_iTemplateId == eSamplesTemplate)
    {
        if (pSamples)
            m_pEditor = new CAnalysisSamplesSubEditor(this, pSamples.get(), pSamples, false, false);
        auto* pDestinations = new CVXButtonField(eDestinationsId);
        if (AddField(pDestinations).m_pField == pDestinations)
            pDestinations->AddHandler(this, &CServiceTestSelectSamplesStateView::OnEditDestinations,
                                      eEventClick, eDestinationsId);
        else
            delete pDestinations;
    }
    else
    {
        std::uint32_t const iFamily = pSamples ? pSamples->GetFamily() : 0;
        m_pCombo = new CFileSelectComboField(
            eTemplateComboId,
            g_pFileSubsystem ? &g_pFileSubsystem->GetSelectorInfo(eDataKind) : nullptr, &m_sChosen,
            GetServiceTestPattern(iFamily), false, CStr());
        AddField(m_pCombo);
        AddHandler(this, &CServiceTestSelectSamplesStateView::OnTemplateChosen, eEventSelChange,
                   eTemplateComboId);
        if (pWnd->GetDlgItem(eResultNameId))
            AddField(new CVXStaticField(eResultNameId));
        if (pWnd->GetDlgItem(eCommentId))
        {
            m_fHasComment = true;
            AddField(new CVXTextEditField(eCommentId, &CServiceTestSelectSamplesState::Comment(),
                                          CServiceTestSelectSamplesState::eCommentChars,
                                          static_cast<unsigned int>(eCommentLabelId)));
        }
        if (std::shared_ptr<CReportDest> const& pDest = wizard.GetReportDest())
        {
            CFileSpec file = pDest->GetFileSpec();
            file.SetFileName(CStr(L"*.*"));
            pDest->SetFile(file);
        }
    }
    EnableControl(eTemplateCommentId, false);
    EnableControl(eNumberId, false);
    BindFields();
    if (m_pCombo)
    {
        m_pCombo->Refresh();
        m_pCombo->SelectIndex(-1, true);
        OnTemplateChosen();
    }
    OnFieldsChanged();
}

CServiceTestSelectSamplesStateView::~CServiceTestSelectSamplesStateView()
{
    if (m_pState && m_pState->GetView() == this)
        m_pState->SetView(nullptr);
}

void CServiceTestSelectSamplesStateView::SetControlText(int iControlId, CStr const& sText)
{
    if (CWnd* pWnd = GetSafeWnd())
        if (CWnd* pControl = pWnd->GetDlgItem(iControlId))
            pControl->SetWindowText(std::wstring(sText.Text()));
}

int CServiceTestSelectSamplesStateView::OnTemplateChosen(zEvent*)
{
    CFileSpec file;
    if (!m_pState || !m_pCombo || !m_pCombo->GetSelectedFile(file) || file.IsEmpty())
        return 0;
    m_pState->TemplateChosen(file);
    return 0;
}

int CServiceTestSelectSamplesStateView::OnEditDestinations(zEvent*)
{
    if (!m_pState)
        return 1;
    std::shared_ptr<CReportDest> const& pDest = m_pState->GetWizard().GetReportDest();
    if (!pDest)
        return 1;
    CReportDest edited(*pDest);
    CReportDestDlg dlg(GetAppMainWnd(), edited, true, false);
    if (dlg.RunModal())
        pDest->Assign(edited);
    return 1;
}

void CServiceTestSelectSamplesStateView::OnFieldsChanged()
{
    if (!m_pState)
        return;
    bool fReady = false;
    if (!HasFieldErrors())
    {
        if (m_iTemplateId == eSamplesTemplate)
            fReady = m_pState->GetSamples() && m_pState->GetSamples()->GetScrSample(0);
        else
            fReady = !m_pState->GetTemplate().IsEmpty();
    }
    m_pState->EnableButton(CServiceTestSelectSamplesState::eNextButton, fReady);
}

void CServiceTestSelectSamplesStateView::OnFieldInvalid(CVXField* pField)
{
    CVXFormView::OnFieldInvalid(pField);
    OnFieldsChanged();
}

void CServiceTestSelectSamplesStateView::OnFieldValid(CVXField* pField)
{
    CVXFormView::OnFieldValid(pField);
    OnFieldsChanged();
}

void CServiceTestSelectSamplesStateView::RefreshFields()
{
    CVXFormView::RefreshFields();
    OnFieldsChanged();
}

void CServiceTestSelectSamplesStateView::OnDestroyHook()
{
    if (m_pState)
        m_pState->UpdateComment();
}

bool CServiceTestSelectSamplesStateView::UpdateComment()
{
    if (m_pEditor)
        m_pEditor->CommitAll();
    if (auto* pField = dynamic_cast<CVXEditField*>(FindField(eCommentId)))
        pField->Commit();
    return m_fHasComment;
}
