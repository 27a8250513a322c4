#include "spceditors.h"

#include "buttonfield.h"
#include "checkfield.h"
#include "container.h"
#include "editfield.h"
#include "editorsupport.h"
#include "filecombos.h"
#include "filemanager.h"
#include "filesubsystem.h"
#include "formtemplate.h"
#include "listboxfield.h"
#include "msgbox.h"
#include "numericeditfield.h"
#include "optionkeys.h"
#include "radiofield.h"
#include "reportdestsubeditor.h"
#include "sample4170.h"
#include "sampleinfo4170.h"
#include "spcreport.h"
#include "spcvariabledefs.h"
#include "subsetfile.h"

#include <algorithm>

namespace
{
enum : int
{
    eHeaderTextLength = 51,
    eLogoFileLength = 41
};
enum : unsigned int
{
    eLogoFileOptions = 0x10100
};

CVXButtonField* AddButton(CVXBaseView& view, int iId)
{
    if (!HasControl(view, iId))
        return nullptr;
    auto* p = new CVXButtonField(iId);
    view.AddField(p);
    return p;
}
// A box for each variable the dialog offers, bound to its flag and showing its list text.
void AddVariableChecks(CVXBaseView& view,
                       std::array<std::uint16_t, NKyn::CSPCVarListEditor::eFlags>& flags)
{
    CWnd* const pWnd = view.GetWnd();
    for (int i = 0; i < NKyn::CSPCVarListEditor::eFlags; ++i)
    {
        int const iControl = NKyn::CSPCVarListEditor::eFirstCheck + i;
        CWnd* const pBox = pWnd ? pWnd->GetDlgItem(iControl) : nullptr;
        if (!pBox)
            continue;
        pBox->SetWindowText(
            NKyn::CSPCVariable(static_cast<std::uint16_t>(100 + i)).GetLabel(1).Text());
        view.AddField(new CVXCheckField(iControl, &flags[i]));
    }
}
} // namespace

CSPCReportOptEditor::CSPCReportOptEditor(int iTemplateId, CTabPanelContainer* pHost,
                                         CSPCReportOpt* pOptions)
    : CVXIEditor(iTemplateId, pHost, pOptions, pOptions->GetFileManager(),
                 pOptions->GetFileSpec().GetPath()),
      m_pOptions(pOptions)
{
    if (HasControl(*this, eOptionsCombo))
    {
        CFileSpec const own(pOptions->GetFileSpec());
        bool const fSPC = own.HasExtensionOf(CStr(L"*.SPC"));
        m_sCurrentFile = own.GetFileName();
        m_pFileCombo = new CFileSelectComboField(
            eOptionsCombo,
            g_pFileSubsystem ? &g_pFileSubsystem->GetSelectorInfoForKind(fSPC ? eSPCLibraryGroup
                                                                              : eReportLibraryGroup)
                             : nullptr,
            &m_sCurrentFile, CStr(fSPC ? L"*.SPC" : L"*.RPO"), true, CStr());
        m_pFileCombo->SetCountsForModified(false);
        AddField(m_pFileCombo);
        m_pFileCombo->AddHandler(this, &CSPCReportOptEditor::OnOptionsFileChosen, eEventSelChange,
                                 eOptionsCombo);
    }
    if (auto* p = AddButton(*this, eVariablesButton))
        p->AddHandler(this, &CSPCReportOptEditor::OnVariables, eEventClick, eVariablesButton);
    if (auto* p = AddButton(*this, eSamplesButton))
        p->AddHandler(this, &CSPCReportOptEditor::OnSelectSamples, eEventClick, eSamplesButton);
    if (auto* p = AddButton(*this, eShowReportsButton))
        p->AddHandler(this, &CSPCReportOptEditor::OnShowReports, eEventClick, eShowReportsButton);
    if (HasControl(*this, eRecalcCheck))
        AddField(new CVXCheckField(eRecalcCheck, &pOptions->m_uwRecalc));
    if (HasControl(*this, eLabelPointsCheck))
        AddField(new CVXCheckField(eLabelPointsCheck, &pOptions->m_uwLabelPoints));
    if (HasControl(*this, eReportList))
    {
        m_pReportList = new CVXCheckListBoxField(eReportList);
        AddField(m_pReportList);
        m_pReportList->AddHandler(this, &CSPCReportOptEditor::OnReportChecked, eEventCheckChange,
                                  0);
        m_pReportList->AddHandler(this, &CSPCReportOptEditor::OnReportSelected, eEventSelChange, 0);
        m_pReportList->AddHandler(this, &CSPCReportOptEditor::OpenReportEditor, eEventDblClick, 0);
    }
    if (auto* p = AddButton(*this, eEditReportButton))
        p->AddHandler(this, &CSPCReportOptEditor::OpenReportEditor, eEventClick, eEditReportButton);
    if (HasControl(*this, eHeaderCheck))
        AddField(new CVXCheckField(eHeaderCheck, &pOptions->m_wShowHeaderText));
    if (HasControl(*this, eHeaderText))
        AddField(new CVXTextEditField(eHeaderText, &pOptions->m_sHeaderText, eHeaderTextLength));
    if (HasControl(*this, eLogoCheck))
        AddField(new CVXCheckField(eLogoCheck, &pOptions->m_wShowLogo));
    if (HasControl(*this, eLogoFile))
        AddField(new CVXTextEditField(eLogoFile, &pOptions->m_sLogoFile, eLogoFileLength,
                                      eLogoFileOptions));
    if (HasControl(*this, eLogoHeight))
        AddField(new CVXNumericEditField<double>(eLogoHeight, pOptions->m_LogoHeight, 1180, 1200));
    if (HasControl(*this, eLogoWidth))
        AddField(new CVXNumericEditField<double>(eLogoWidth, pOptions->m_LogoWidth, 1211, 1212));
    // A destination file named by a pattern takes the options' own name.
    CReportDest& destination = pOptions->GetReportDest();
    if (destination.GetFileSpec().HasWildcard())
    {
        CFileSpec file(destination.GetFileSpec());
        file.SetName(pOptions->GetFileSpec().GetName());
        destination.SetFile(file);
    }
    m_pDestination = CreateReportDestSubEditor(destination, this);
    if (auto* pSub = dynamic_cast<CReportDestSubEditor*>(m_pDestination))
        pSub->BuildFileField(false);
}

CSPCReportOptEditor::~CSPCReportOptEditor() = default;

bool CSPCReportOptEditor::BindFields()
{
    bool const fBound = CVXIEditor::BindFields();
    FillReportList();
    UpdateControls();
    return fBound;
}

void CSPCReportOptEditor::RefreshFields()
{
    CVXIEditor::RefreshFields();
    FillReportList();
    UpdateControls();
}

void CSPCReportOptEditor::UpdateControls()
{
    EnableControl(eShowReportsButton, !m_pOptions->GetSampleList().ResolveFiles().empty());
    EnableControl(eHeaderText, m_pOptions->m_wShowHeaderText != 0);
    for (int iId : {1177, 1178, 1179, 1210, 1213})
        EnableControl(iId, m_pOptions->m_wShowLogo != 0);
    CSPCReport* const pSelected = GetSelectedReport();
    EnableControl(eEditReportButton, pSelected && pSelected->HasEditor() != 0);
}

CSPCReport* CSPCReportOptEditor::GetSelectedReport()
{
    if (!m_pReportList || !m_pReportList->GetSafeWnd())
        return nullptr;
    int const i = m_pReportList->GetCurSel();
    if (i < 0 || i >= m_pReportList->GetCount())
        return nullptr;
    return dynamic_cast<CSPCReport*>(m_pOptions->GetReportList().GetAt(
        static_cast<std::uint16_t>(m_pReportList->GetItemData(i))));
}

int CSPCReportOptEditor::OnReportSelected(zEvent*)
{
    UpdateControls();
    return 1;
}

int CSPCReportOptEditor::OpenReportEditor(zEvent*)
{
    CSPCReport* const pReport = GetSelectedReport();
    auto* pFrame = dynamic_cast<CContainer*>(GetHost());
    if (!pReport || !pFrame || pReport->HasEditor() == 0 || pReport->GetEditorTabId() == 0)
        return 1;
    for (std::size_t i = 0; i < pFrame->GetSubFrameCount(); ++i)
    {
        CContainer* const pSub = pFrame->GetSubFrame(static_cast<int>(i));
        Editor* const pEditor = pSub ? pSub->GetCurrentEditor() : nullptr;
        if (pEditor && pEditor->GetData() == pReport)
        {
            pFrame->ShowSubFrame(static_cast<int>(i), 1);
            pFrame->ActivateSubFrame(static_cast<int>(i));
            return 1;
        }
    }
    if (!HasFormTemplate(pFrame, pReport->GetEditorFormId()))
        return 1;
    int const iPage = pFrame->AddSubFrame(pFrame->GetEditorKey(this), pFrame->GetSubset());
    CContainer* const pPage = pFrame->GetSubFrame(iPage);
    if (pPage && pReport->OpenEditor(pPage))
        pFrame->ActivateSubFrame(iPage);
    return 1;
}

void CSPCReportOptEditor::FillReportList()
{
    if (!m_pReportList || !GetWnd())
        return;
    m_pReportList->ResetContent();
    CReportListBase& list = m_pOptions->GetReportList();
    for (std::uint16_t uw = 0; uw < list.GetCount(); ++uw)
    {
        CReportTypeBase* const pReport = list.GetAt(uw);
        if (!pReport || !IsOptionKey(pReport->GetOptionKey()))
            continue;
        m_pReportList->AddItemData(pReport->GetName(), uw,
                                   m_pOptions->IsKeySelected(pReport->GetReportKey()));
    }
}

int CSPCReportOptEditor::OnReportChecked(zEvent*)
{
    if (!m_pReportList)
        return 1;
    int const i = m_pReportList->GetCurSel();
    if (i < 0 || i >= m_pReportList->GetCount())
        return 1;
    CReportTypeBase* const pReport = m_pOptions->GetReportList().GetAt(
        static_cast<std::uint16_t>(m_pReportList->GetItemData(i)));
    if (!pReport)
        return 1;
    std::uint16_t const uwKey = pReport->GetReportKey();
    bool const fChecked = m_pReportList->IsItemChecked(i);
    if (fChecked == m_pOptions->IsKeySelected(uwKey))
        return 1;
    if (fChecked)
        m_pOptions->SelectReport(uwKey);
    else
        m_pOptions->DeselectReport(uwKey);
    SetModified(true);
    return 1;
}

int CSPCReportOptEditor::OnSelectSamples(zEvent*)
{
    CSPCSampleList& samples = m_pOptions->GetSampleList();
    std::vector<CFileSpec> const before = samples.m_Files;
    std::uint16_t const uwWholeBefore = samples.m_uwWholeFolder;
    CStr const sTitle(FormatFromStringId(eTextSampleTitle) %
                      m_pOptions->GetVarList().GetName().Text());
    bool fChanged = false;
    if (samples.SelectSamples(sTitle))
    {
        fChanged = samples.m_uwWholeFolder != uwWholeBefore ||
                   samples.m_Files.size() != before.size() ||
                   !std::equal(before.begin(), before.end(), samples.m_Files.begin(),
                               [](CFileSpec const& a, CFileSpec const& b)
                               { return a.GetPath().Text() == b.GetPath().Text(); });
    }
    if (fChanged && !samples.m_Files.empty())
    {
        CReportDest& destination = m_pOptions->GetReportDest();
        CFileSpec file(destination.GetFileSpec());
        file.SetFolder(samples.m_Files.front().GetFolder());
        destination.SetFile(file);
        if (m_pDestination)
            m_pDestination->Refresh();
    }
    UpdateControls();
    if (fChanged)
        SetModified(true);
    return 1;
}

int CSPCReportOptEditor::OnOptionsFileChosen(zEvent*)
{
    CFileSpec file;
    if (!m_pFileCombo || !m_pFileCombo->GetSelectedFile(file) || !file.IsComplete())
        return 1;
    CFileManager* const pManager = m_pOptions->GetFileManager();
    CStr const sCreator =
        pManager && file.FileExists() ? pManager->GetCachedAttribute(file, 0) : CStr();
    if (pManager && !sCreator.IsEmpty() && !pManager->IsKnownApplication(sCreator))
    {
        CMsgBox().Show(
            CStr(FormatFromStringId(eTextNotThisApplication) % GetApplicationName().Text()));
        return 1;
    }
    CSubsetFile* const pRoot = m_pOptions->GetRootFile();
    CStr const sOwnCreator = pRoot ? pRoot->GetAttribute(0) : CStr();
    if (pManager && !sOwnCreator.IsEmpty() && !sCreator.IsEmpty() &&
        pManager->FindApplicationType(sOwnCreator) != pManager->FindApplicationType(sCreator))
    {
        CMsgBox().Show(CStr(FormatFromStringId(eTextOtherApplication) % file.GetFileName().Text() %
                            sCreator.Text()));
        return 1;
    }
    // Moving through the closed combo with the arrow keys chooses every file it passes:
    // none is written over unasked.
    if (file.FileExists() && !(file == m_pOptions->GetFileSpec()))
    {
        CMsgBox question;
        question.AskYesNo(CStr(FormatFromStringId(eTextOverwrite) % file.GetPath().Text()),
                          GetWnd());
        if (!question.IsYes())
            return 1;
    }
    if (m_pOptions->SaveAs(file) == 0)
    {
        CMsgBox::ShowFileError(pManager ? pManager->GetLastError() : 0, file);
        return 1;
    }
    auto* pFrame = dynamic_cast<CContainer*>(GetHost());
    if (pFrame)
        pFrame->RefreshAll();
    SetModified(true);
    return 1;
}

int CSPCReportOptEditor::OnShowReports(zEvent*)
{
    m_pOptions->ShowReports();
    return 1;
}

int CSPCReportOptEditor::OnVariables(zEvent*)
{
    EditVariables();
    return 1;
}

CSPCTabularEditor::CSPCTabularEditor(CTabPanelContainer* pHost, CSPCTabularReport& report)
    : CVXIEditor(eTemplateId, pHost, &report, nullptr, CStr()), m_pReport(&report)
{
    SaveUndo();
    if (HasControl(*this, eVariableList))
    {
        m_pVariables = new CVXCheckListBoxField(eVariableList);
        AddField(m_pVariables);
        m_pVariables->AddHandler(this, &CSPCTabularEditor::OnVariableChecked, eEventCheckChange, 0);
    }
    // A sort this editor does not offer becomes the time order here.
    if (HasControl(*this, eSortByTime))
        AddField(new CVXRadioField(eSortByTime, eSortByFile, &report.m_uwSort));
    BindFields();
    SetModified(false);
}

CSPCTabularEditor::~CSPCTabularEditor() = default;

bool CSPCTabularEditor::BindFields()
{
    bool const fBound = CVXIEditor::BindFields();
    FillVariableList();
    return fBound;
}

void CSPCTabularEditor::RefreshFields()
{
    CVXIEditor::RefreshFields();
    FillVariableList();
}

void CSPCTabularEditor::FillVariableList()
{
    CSPCReportOpt* const pOptions = m_pReport->GetOptions();
    if (!m_pVariables || !m_pVariables->GetSafeWnd() || !pOptions)
        return;
    m_pVariables->ResetContent();
    for (std::uint16_t uwId : pOptions->GetVarList().GetIds())
        if (uwId != 0)
            m_pVariables->AddItemData(m_pReport->GetVariableText(uwId), uwId,
                                      m_pReport->m_setIds.count(uwId) != 0);
}

int CSPCTabularEditor::OnVariableChecked(zEvent*)
{
    int const i = m_pVariables ? m_pVariables->GetCurSel() : -1;
    if (i < 0 || i >= m_pVariables->GetCount())
        return 1;
    auto const uwId = static_cast<std::uint16_t>(m_pVariables->GetItemData(i));
    bool const fChecked = m_pVariables->IsItemChecked(i);
    if (fChecked == (m_pReport->m_setIds.count(uwId) != 0))
        return 1;
    if (fChecked && uwId != 0)
        m_pReport->m_setIds.insert(uwId);
    else if (!fChecked)
        m_pReport->m_setIds.erase(uwId);
    SetModified(true);
    return 1;
}

bool CSPCTabularReport::OpenEditor(CContainer* pFrame)
{
    if (!pFrame || !HasFormTemplate(pFrame, eEditorTemplate))
        return false;
    new CSPCTabularEditor(pFrame, *this);
    return true;
}

bool CSPCGraphSet::OpenEditor(CContainer* /*pFrame*/)
{
    return false;
}

namespace NKyn
{
CSPCOptEditor::CSPCOptEditor(int iTemplateId, CTabPanelContainer* pHost, CSPCOpt* pOptions)
    : CSPCReportOptEditor(iTemplateId, pHost, pOptions), m_pSPCOptions(pOptions)
{
    if (auto* pList = dynamic_cast<CSPCVarList*>(&pOptions->GetVarList()))
    {
        m_uwShownMode = pList->m_uwMode;
        m_pMode = new CVXRadioField(eStandardRadio, eFoamRadio, &pList->m_uwMode);
        AddField(m_pMode);
        m_pMode->AddHandler(this, &CSPCOptEditor::OnModeChanged, eEventClick, 0);
    }
    BindFields();
    // Filling the fields is no change of the options.
    SetModified(false);
}

CSPCOptEditor::~CSPCOptEditor() = default;

int CSPCOptEditor::OnModeChanged(zEvent*)
{
    if (auto* pList = dynamic_cast<CSPCVarList*>(&m_pSPCOptions->GetVarList()))
    {
        // The radio has written the new mode by now.
        if (pList->m_uwMode != m_uwShownMode)
        {
            pList->RemoveVariablesOfOtherMode();
            if (pList->m_uwMode != m_uwShownMode)
                SetModified(true);
            m_uwShownMode = pList->m_uwMode;
        }
    }
    if (m_pMode)
        m_pMode->Refresh();
    return 1;
}

void CSPCOptEditor::EditVariables()
{
    if (!m_pSPCOptions->GetVarList().Edit(this))
        return;
    RefreshFields();
    SetModified(true);
}

void CSPCOptEditor::RefreshFields()
{
    m_pSPCOptions->NumberGraphSets();
    CSPCReportOptEditor::RefreshFields();
}

int CSPCVarListEditor::TemplateFor(CSPCVarList const& list)
{
    int const iBase = IsOptionKey(eRestrictOption) ? eRestrictedTemplate : eStandardTemplate;
    return iBase + (list.IsFoamMode() ? 1 : 0);
}

CSPCVarListEditor::CSPCVarListEditor(CWnd* pParent, CSPCVarList& list)
    : CMessageFormDlg(pParent, TemplateFor(list)), m_byFoam(list.IsFoamMode() ? 1 : 0),
      m_pList(&list)
{
    for (int i = 0; i < eFlags; ++i)
    {
        auto const uwId = static_cast<std::uint16_t>(NSPCVariableDefs::eFirstId + i);
        m_auwFlags[i] = NSPCVariableDefs::Find(uwId) && list.FindVariable(uwId) ? 1 : 0;
    }
}

bool CSPCVarListEditor::BindFields()
{
    if (GetWnd())
        SetCaption(CStr(m_pList->GetName().Text() + L" " + GetWindowText().Text()));
    AddVariableChecks(*this, m_auwFlags);
    auto const* pSample = g_pFileSubsystem
                              ? dynamic_cast<CSample4170*>(g_pFileSubsystem->GetTypeData(1401))
                              : nullptr;
    if (pSample)
        for (unsigned int i = 0; i < 3; ++i)
        {
            CUserParameter const& parameter =
                const_cast<CSample4170*>(pSample)->GetInfo().m_UserParameters.GetParameter(i);
            int const iControl = eFirstUserCheck + static_cast<int>(i);
            if (parameter.GetHiddenFlag() != 0)
            {
                m_auwFlags[5 + i] = 0;
                ShowControl(iControl, false);
            }
            else if (CWnd* pWnd = GetWnd(); pWnd && pWnd->GetDlgItem(iControl))
                pWnd->GetDlgItem(iControl)->SetWindowText(parameter.GetName().Text());
        }
    if (!IsOptionKey(eRestrictOption))
    {
        auto const first = m_auwFlags.begin() + eFirstRestricted;
        auto const last = m_auwFlags.begin() + eLastRestricted + 1;
        if (std::find(first, last, 1) != last)
            SetModified(true);
        std::fill(first, last, 0);
    }
    if (m_byFoam)
        for (int i = 0; i < eFoamButtons; ++i)
            if (auto* p = AddButton(*this, eFirstFoamButton + i))
                p->AddHandler(this, &CSPCVarListEditor::OnFoamButton, eEventClick,
                              eFirstFoamButton + i);
    return CMessageFormDlg::BindFields();
}

int CSPCVarListEditor::OnFoamButton(zEvent* pEvent)
{
    int const iButton = pEvent ? static_cast<int>(pEvent->m_nId) : 0;
    if (iButton < eFirstFoamButton || iButton >= eFirstFoamButton + eFoamButtons)
        return 1;
    CSPCFoamEditor dlg(GetWnd(), eFirstFoamTemplate + (iButton - eFirstFoamButton), m_auwFlags);
    if (dlg.RunModal())
        RefreshFields();
    return 1;
}

bool CSPCVarListEditor::OnAccept()
{
    m_pList->Clear();
    for (int i = 0; i < eFlags; ++i)
        if (m_auwFlags[i] != 0)
            m_pList->AddVariable(CSPCVariable(static_cast<std::uint16_t>(100 + i)));
    return CMessageFormDlg::OnAccept();
}

CSPCFoamEditor::CSPCFoamEditor(CWnd* pParent, int iTemplateId,
                               std::array<std::uint16_t, CSPCVarListEditor::eFlags>& flags)
    : CMessageFormDlg(pParent, iTemplateId), m_auwSaved(flags), m_pFlags(&flags)
{
}

bool CSPCFoamEditor::BindFields()
{
    AddVariableChecks(*this, *m_pFlags);
    return CMessageFormDlg::BindFields();
}

bool CSPCFoamEditor::OnCancelQuery()
{
    *m_pFlags = m_auwSaved;
    return true;
}

bool CSPCVarList::Edit(CVXBaseView* pParent)
{
    CSPCVarListEditor dlg(pParent ? pParent->GetWnd() : nullptr, *this);
    return dlg.RunModal();
}

int CSPCOpt::CreateEditors(CContainer* pFrame)
{
    if (!HasFormTemplate(pFrame, CSPCOptEditor::eTemplateId))
        return 0;
    new CSPCOptEditor(CSPCOptEditor::eTemplateId, pFrame, this);
    return 1;
}
} // namespace NKyn
