#include "scrdocumenteditors.h"

#include "appmainwnd.h"
#include "buttonfield.h"
#include "checkfield.h"
#include "container.h"
#include "editfield.h"
#include "filecombos.h"
#include "filesubsystem.h"
#include "listboxfield.h"
#include "mainframebase.h"
#include "msgbox.h"
#include "numericeditfield.h"
#include "reportfilecommands.h"
#include "sampleinfoeditors.h"
#include "samplelog.h"
#include "scranalysiscond.h"
#include "scrfamily.h"
#include "scrreportopt.h"
#include "scrrptlistedit.h"
#include "scrsample.h"
#include "scrsampleinfo.h"
#include "scrscriptsubedit.h"

namespace
{
constexpr int s_iTitleChars = 41;
// The lock bits of the fields: what a document's status (1 analysed, 2 analysing, 4 marked)
// locks.
constexpr unsigned int s_uLockedOnceRun = 7;
constexpr unsigned int s_uLockedByARun = 3;
constexpr unsigned int s_uLockedWhenMarked = 4;

// The document's status as the editor's lock mask; false when no document answers (a
// stand-alone part).
bool ApplyDocumentLock(CVXIEditor& editor, std::uint16_t* puwStatus = nullptr)
{
    std::uint16_t uwStatus = 0;
    if (!QueryDocumentStatus(editor, uwStatus))
        return false;
    editor.ApplyLockMask(uwStatus, false);
    if (puwStatus)
        *puwStatus = uwStatus;
    return true;
}

// Information fields 1 and 2 with their labels, the second one unless hidden.
void AddTestAndOperator(CVXIEditor& editor, CScrSampleInfo& info)
{
    struct SText
    {
        int m_iId, m_iCaption, m_iLength;
        CStr* m_psValue;
        CStr const* m_psLabel;
    };
    SText const texts[] = {
        {SmpInfoEditorBase::eInfoValue1, SmpInfoEditorBase::eInfoLabel1, 51, &info.m_sInfoValue1,
         &info.m_sInfoLabel1},
        {SmpInfoEditorBase::eInfoValue2, SmpInfoEditorBase::eInfoLabel2, 41, &info.m_sInfoValue2,
         &info.m_sInfoLabel2},
    };
    for (SText const& t : texts)
    {
        auto* pField =
            new CVXTextEditField(t.m_iId, t.m_psValue, t.m_iLength, SmpInfoEditorBase::eTextOptions,
                                 static_cast<unsigned>(t.m_iCaption), 0);
        pField->SetCaptionText(*t.m_psLabel);
        editor.AddField(pField);
    }
    editor.ShowControl(SmpInfoEditorBase::eInfoLabel2, info.m_fHideInfo2 == 0);
    editor.ShowControl(SmpInfoEditorBase::eInfoValue2, info.m_fHideInfo2 == 0);
}

// After a load from another file: the frame shows every editor again, and the owner's
// document has changes to save.
void ShowLoaded(CVXBaseView* pOwner)
{
    if (!pOwner)
        return;
    auto* pEditor = dynamic_cast<Editor*>(pOwner);
    if (auto* pFrame = pEditor ? dynamic_cast<CContainer*>(pEditor->GetHost()) : nullptr)
        pFrame->RefreshAll();
    else
        pOwner->RefreshFields();
    pOwner->SetModified(true);
}
} // namespace

CScrSimpleSampleEditor::CScrSimpleSampleEditor(CContainer* pFrame, CScrSample& document)
    : CVXIEditor(eTemplateId, pFrame, &document, document.GetFileManager(),
                 document.GetFileSpec().GetPath())
{
    CScrSampleInfo& info = document.GetInfo();
    AddTestAndOperator(*this, info);
    auto* pPrefix =
        new CVXTextEditField(CScrSmpInfoEditor::ePrefix, &info.m_sShortText, ePrefixChars);
    AddField(pPrefix);
    AddLockField(pPrefix, s_uLockedOnceRun);
    std::vector<CScrPartNoviceSubEdit*> choices;
    for (CScrSegmentedPart* pPart : {static_cast<CScrSegmentedPart*>(&document.GetConditions()),
                                     static_cast<CScrSegmentedPart*>(&document.GetReportOptions())})
        choices.push_back(new CScrPartNoviceSubEdit(this, *pPart));
    new CScrDocumentLoadSubEdit(this, document);
    BindFields();
    for (CScrPartNoviceSubEdit* p : choices)
        p->Refresh();
    ApplyDocumentLock(*this);
}

CScrSmpInfoEditor::CScrSmpInfoEditor(CContainer* pFrame, CScrSampleInfo& info)
    : CVXIEditor(eTemplateId, pFrame, &info, info.GetFileManager(), info.GetFileSpec().GetPath()),
      m_Info(info)
{
    if (GetWnd() && GetWnd()->GetDlgItem(eAddComment))
    {
        auto* pButton = new CVXButtonField(eAddComment);
        AddField(pButton);
        pButton->AddHandler(this, &CScrSmpInfoEditor::OnAddComment, eEventClick, 0);
    }
    AddTestAndOperator(*this, info);
    auto* pPrefix = new CVXTextEditField(ePrefix, &info.m_sShortText, ePrefixChars);
    AddField(pPrefix);
    AddLockField(pPrefix, s_uLockedOnceRun);
    if (auto* pDocument = dynamic_cast<CScrSample*>(info.GetParent()))
        new CScrDocumentLoadSubEdit(this, *pDocument);
    AddField(new CVXTextEditField(eComments, &info.m_sComments, 512,
                                  SmpInfoEditorBase::eCommentOptions, 0, 0));
    AddField(new CVXCheckField(eSkippable, &info.m_wSkippable));
    auto* pNumber =
        new CVXNumericEditField<std::uint16_t>(eNumber, &info.m_wNumber, 5, 0, 0, 0, CQuantity());
    pNumber->SetLimits(CScrSampleInfo::eMinNumber, CScrSampleInfo::eMaxNumber);
    AddField(pNumber);
    BindFields();
    ApplyDocumentLock(*this);
}

int CScrSmpInfoEditor::OnAddComment(zEvent*)
{
    if (std::shared_ptr<CSampleLog> const& pLog = m_Info.GetSampleLog();
        pLog && pLog->AddUserComment(GetWnd()))
        SetModified(true);
    return 1;
}

int CScrPartTitleEditor::TemplateOf(CScrSegmentedPart const& part)
{
    return dynamic_cast<CScrAnalysisCond const*>(&part) ? eConditionsTemplate
                                                        : eReportOptionsTemplate;
}

CScrPartTitleEditor::CScrPartTitleEditor(CContainer* pFrame, CScrSegmentedPart& part)
    : CVXIEditor(TemplateOf(part), pFrame, &part, part.GetFileManager(),
                 part.GetFileSpec().GetPath())
{
    int const iTitle =
        TemplateOf(part) == eConditionsTemplate ? eConditionsTitle : eReportOptionsTitle;
    auto* pTitle = new CVXTextEditField(iTitle, &part.TitleText(), s_iTitleChars);
    AddField(pTitle);
    AddLockField(pTitle, s_uLockedByARun);
    if (auto* pOptions = dynamic_cast<CScrReportOpt*>(&part))
    {
        // A document's reports draw on its script's recordings.
        auto* pDocument = dynamic_cast<CScrSample*>(part.GetParent());
        m_pReports = new CScrRptListSubEdit(
            this, pOptions->GetList(),
            pDocument ? &pDocument->GetConditions().GetScript().GetTableList() : nullptr);
    }
    auto* pConditions = dynamic_cast<CScrAnalysisCond*>(&part);
    // A document's steps change only before it has run; a stand-alone part's as it is open.
    std::uint16_t uwStatus = CSampleBase::eStatusNotAnalysed;
    bool const fDocument = QueryDocumentStatus(*this, uwStatus);
    if (pConditions)
        m_pSteps = new CScrAnlScriptSubedit(this, pConditions->GetScript(),
                                            part.IsEditable() &&
                                                uwStatus == CSampleBase::eStatusNotAnalysed);
    new CScrPartFilesSubEdit(this, part, m_pReports);
    BindFields();
    if (fDocument)
        ApplyLockMask(uwStatus, false);
    if (m_pSteps)
    {
        m_pSteps->FillLines();
        m_pSteps->Select(0);
    }
    if (m_pReports)
    {
        m_pReports->GetField()->Fill();
        m_pReports->UpdateButtons();
    }
}

CScrPartFilesSubEdit::CScrPartFilesSubEdit(CVXBaseView* pOwner, CScrSegmentedPart& part,
                                           CScrRptListSubEdit* pReports)
    : CSubEditor(pOwner), m_Part(part), m_pReports(pReports)
{
    if (pOwner)
        pOwner->AddSubEditor(this);
    CWnd* pWnd = pOwner ? pOwner->GetWnd() : nullptr;
    struct SButton
    {
        int m_iId;
        int (CScrPartFilesSubEdit::*m_pfn)(zEvent*);
    };
    SButton const buttons[] = {{eLoad, &CScrPartFilesSubEdit::OnLoad},
                               {eAddReports, &CScrPartFilesSubEdit::OnAddReports},
                               {eSaveAs, &CScrPartFilesSubEdit::OnSaveAs}};
    for (SButton const& b : buttons)
        if (pWnd && pWnd->GetDlgItem(b.m_iId) && (b.m_iId != eAddReports || IsReportOptions()))
        {
            auto* pButton = new CVXButtonField(b.m_iId);
            AddField(pButton);
            if (b.m_iId != eSaveAs && pOwner)
                pOwner->AddLockField(pButton,
                                     IsReportOptions() ? s_uLockedWhenMarked : s_uLockedOnceRun);
            pButton->AddHandler(this, b.m_pfn, eEventClick, 0);
        }
}

CFileSpec CScrPartFilesSubEdit::Choose(unsigned int uiTitle, bool fSave) const
{
    std::uint32_t const iFamily = m_Part.GetFamily();
    bool const fFamily1 = iFamily == 1;
    SReportFileChoice choice;
    choice.m_uiTitleText = uiTitle;
    choice.m_iKind = 3;
    choice.m_sPattern =
        IsReportOptions() ? GetReportOptPattern(iFamily) : GetAnalysisCondPattern(iFamily);
    choice.m_iFilterType = IsReportOptions() ? (fFamily1 ? 25 : 20) : (fFamily1 ? 24 : 19);
    if (!fSave)
        choice.m_iSecondFilterType = fFamily1 ? 23 : 18;
    choice.m_fMustExist = !fSave;
    std::vector<CFileSpec> const files = ChooseReportFiles(choice);
    return files.empty() ? CFileSpec() : files.front();
}

int CScrPartFilesSubEdit::OnLoad(zEvent*)
{
    CFileSpec const file =
        Choose(IsReportOptions() ? eTextLoadReportOptions : eTextLoadConditions, false);
    if (file.IsEmpty())
        return 1;
    // A refused file has shown its error on the way (the part's own file has none).
    if (m_Part.LoadFrom(file, CCoordSubset::eModeReadOnly) == 0)
        return 1;
    ShowLoaded(m_pOwner);
    return 1;
}

int CScrPartFilesSubEdit::OnAddReports(zEvent*)
{
    if (!m_pReports)
        return 1;
    CFileSpec const file = Choose(eTextAddReports, false);
    if (file.IsEmpty())
        return 1;
    // The other file as stand-alone report options, read only and closed again.
    CScrReportOpt other(m_Part.GetFamily(), GetDocumentFileManager(), file,
                        CCoordSubset::eModeReadOnly);
    if (other.IsLoaded())
        m_pReports->InsertCopies(other.GetList());
    else
        other.ShowOpenError();
    return 1;
}

int CScrPartFilesSubEdit::OnSaveAs(zEvent*)
{
    CFileSpec const file =
        Choose(IsReportOptions() ? eTextSaveReportOptionsAs : eTextSaveConditionsAs, true);
    if (file.IsEmpty() || m_Part.Save(file) != 0)
        return 1;
    CMsgBox().Show(eTextSaveFailed, m_pOwner ? m_pOwner->GetWnd() : nullptr);
    if (m_pOwner)
        m_pOwner->SetModified(true);
    return 1;
}

CScrPartNoviceSubEdit::CScrPartNoviceSubEdit(CVXBaseView* pOwner, CScrSegmentedPart& part)
    : CSubEditor(pOwner), m_Part(part), m_sShown(part.GetTitle())
{
    if (pOwner)
        pOwner->AddSubEditor(this);
    CWnd* pWnd = pOwner ? pOwner->GetWnd() : nullptr;
    auto* pConditions = dynamic_cast<CScrAnalysisCond*>(&part);
    auto* pOptions = dynamic_cast<CScrReportOpt*>(&part);
    int const iCombo = pConditions ? eConditionsCombo : eReportOptionsCombo;
    if (pWnd && pWnd->GetDlgItem(iCombo) && g_pFileSubsystem &&
        g_pFileSubsystem->HasSelectorInfo(3))
    {
        CStr const sPattern = pConditions ? GetAnalysisCondPattern(part.GetFamily())
                                          : GetReportOptPattern(part.GetFamily());
        m_pCombo = new CFileSelectComboField(iCombo, &g_pFileSubsystem->GetSelectorInfo(3),
                                             &m_sShown, sPattern, true, part.GetCreatorName());
        m_pCombo->SetCountsForModified(false);
        AddField(m_pCombo);
        if (pOwner)
            pOwner->AddLockField(m_pCombo, s_uLockedByARun);
        m_pCombo->AddHandler(this, &CScrPartNoviceSubEdit::OnFileChosen, eEventSelChange, iCombo);
    }
    // The steps only to look at: the full editor changes them.
    if (pConditions && pWnd && pWnd->GetDlgItem(CScrAnlScriptSubedit::eList))
        m_pSteps = new CScrAnlScriptSubedit(pOwner, pConditions->GetScript(), false);
    if (pOptions && pWnd && pWnd->GetDlgItem(CScrRptListSubEdit::eList))
        m_pReports = new CScrRptListSubEdit(pOwner, pOptions->GetList());
}

void CScrPartNoviceSubEdit::Refresh()
{
    m_sShown = m_Part.GetTitle();
    if (m_pCombo)
        m_pCombo->Refresh();
    if (m_pSteps)
        m_pSteps->Refresh();
    if (m_pReports)
        m_pReports->Refresh();
}

int CScrPartNoviceSubEdit::OnFileChosen(zEvent*)
{
    CFileSpec file;
    if (!m_pCombo || !m_pCombo->GetSelectedFile(file) || !file.IsComplete())
        return 1;
    // A refused file has shown its error on the way.
    if (m_Part.LoadFrom(file, CCoordSubset::eModeReadOnly) == 0)
        return 1;
    m_sShown = m_Part.GetTitle();
    if (m_pOwner)
    {
        m_pOwner->RefreshFields();
        m_pOwner->SetModified(true);
    }
    return 1;
}

CScrDocumentLoadSubEdit::CScrDocumentLoadSubEdit(CVXBaseView* pOwner, CScrSample& document)
    : CSubEditor(pOwner), m_Document(document)
{
    if (pOwner)
        pOwner->AddSubEditor(this);
    CWnd* pWnd = pOwner ? pOwner->GetWnd() : nullptr;
    if (pWnd && pWnd->GetDlgItem(eLoad))
    {
        auto* pButton = new CVXButtonField(eLoad);
        AddField(pButton);
        if (pOwner)
            pOwner->AddLockField(pButton, s_uLockedOnceRun);
        pButton->AddHandler(this, &CScrDocumentLoadSubEdit::OnLoad, eEventClick, 0);
    }
    if (pWnd && pWnd->GetDlgItem(eSaveAs))
    {
        auto* pButton = new CVXButtonField(eSaveAs);
        AddField(pButton);
        pButton->AddHandler(this, &CScrDocumentLoadSubEdit::OnSaveAs, eEventClick, 0);
    }
}

int CScrDocumentLoadSubEdit::OnSaveAs(zEvent*)
{
    // Posted: the command runs on the active frame once the click is over.
    if (CWnd* pMain = GetAppMainWnd())
        pMain->PostMessage(eWmCommand, CMainFrameBase::eSaveAsCommand);
    return 1;
}

int CScrDocumentLoadSubEdit::OnLoad(zEvent*)
{
    SReportFileChoice choice;
    choice.m_uiTitleText = CScrSample::eTextChooseDocuments;
    choice.m_iKind = 3;
    choice.m_sPattern = GetServiceTestPattern(m_Document.GetFamily());
    choice.m_fMustExist = true;
    std::vector<CFileSpec> const files = ChooseReportFiles(choice);
    if (files.empty())
        return 1;
    if (!m_Document.LoadPartsFrom(files.front()))
    {
        // A file that was read and refused has shown its error; a document that has run
        // reads nothing.
        if (m_Document.GetStatus() != CSampleBase::eStatusNotAnalysed)
            CMsgBox::ShowFileError(m_Document.GetRootFileError(), files.front());
        return 1;
    }
    ShowLoaded(m_pOwner);
    return 1;
}
