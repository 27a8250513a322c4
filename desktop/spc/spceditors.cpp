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
#include "minmaxsubeditor.h"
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

bool CSPCGraphSet::OpenEditor(CContainer* pFrame)
{
    if (!pFrame || !HasFormTemplate(pFrame, eEditorTemplate))
        return false;
    new CSPCGraphSetEditor(pFrame, *this);
    return true;
}

bool CSPCControlData::Edit(CVXBaseView* pParent, int iSlot)
{
    CSPCControlDataEdit dlg(pParent ? pParent->GetWnd() : nullptr, *this, iSlot);
    dlg.RunModal();
    return true;
}

CSPCVarComboBox::CSPCVarComboBox(CBaseSPCVarList const& list, int iControlId, std::uint16_t* pBound)
    : CVXComboBoxField(iControlId), m_pList(&list), m_pBound(pBound)
{
    Fill();
}

void CSPCVarComboBox::Fill()
{
    ResetContent();
    for (std::shared_ptr<CBaseSPCVariable> const& p : m_pList->GetVariables())
        AddItemData(p->GetLabel(1), p->GetId(), m_pBound && p->GetId() == *m_pBound);
}

bool CSPCVarComboBox::Commit()
{
    if (!CVXComboBoxField::Commit())
        return false;
    int const i = std::max(GetCurSel(), 0);
    TSPCVariables const variables = m_pList->GetVariables();
    if (!m_pBound || static_cast<std::size_t>(i) >= variables.size())
        return false;
    *m_pBound = variables[static_cast<std::size_t>(i)]->GetId();
    return true;
}

CSPCControlDataEdit::CSPCControlDataEdit(CWnd* pParent, CSPCControlData& control, int iSlot)
    : CMessageFormDlg(pParent, eTemplateId, false, CStr(std::to_wstring(iSlot))),
      m_pControl(&control), m_Saved(control)
{
    auto* pCenter = new CVXRadioField(eFirstCenter, eFirstCenter + 2, &control.m_uwCenter);
    auto* pLimit = new CVXRadioField(eFirstLimit, eFirstLimit + 2, &control.m_uwLimit);
    AddField(pCenter);
    AddField(pLimit);
    auto number = [this](int iId, TFormattedNumeric<double>& value, unsigned int uLabel)
    {
        auto* p = new CVXNumericEditField<double>(iId, value, uLabel);
        AddField(p);
        return p;
    };
    pCenter->EnableWhenSelected(number(eCenterValue, control.m_Center, 1342), eFirstCenter + 2);
    pLimit->EnableWhenSelected(number(eNSigma, control.m_NSigma, 1256), eFirstLimit + 1);
    pLimit->EnableWhenSelected(number(eUpper, control.m_Upper, 1254), eFirstLimit + 2);
    pLimit->EnableWhenSelected(number(eLower, control.m_Lower, 1255), eFirstLimit + 2);
}

bool CSPCControlDataEdit::OnCancelQuery()
{
    *m_pControl = m_Saved;
    return true;
}

CSPCGraphSetEditor::CSPCGraphSetEditor(CTabPanelContainer* pHost, CSPCGraphSet& set)
    : CVXIEditor(eTemplateId, pHost, &set, nullptr, CStr()), m_pSet(&set)
{
    SaveUndo();
    CSPCReportOpt* const pOptions = set.GetOptions();
    if (HasControl(*this, eCorrelationRadio) && HasControl(*this, eControlChartRadio))
    {
        m_pCalc = new CVXRadioField(eCorrelationRadio, eControlChartRadio, &set.m_uwCalc);
        AddField(m_pCalc);
        m_pCalc->AddHandler(this, &CSPCGraphSetEditor::OnCalculationClicked, eEventClick, 0);
    }
    auto combo = [&](int iId, std::uint16_t* pBound)
    {
        if (!pOptions || !HasControl(*this, iId))
            return;
        auto* p = new CSPCVarComboBox(pOptions->GetVarList(), iId, pBound);
        AddField(p);
        p->AddHandler(this, &CSPCGraphSetEditor::OnVariableChosen, eEventSelChange, iId);
    };
    combo(eXCombo, &set.m_uwXVar);
    if (HasControl(*this, eXMinimum) && HasControl(*this, eXMaximum) &&
        HasControl(*this, eXAutomatic))
    {
        auto* pMin = new CVXNumericEditField<double>(eXMinimum, set.m_XAxis.m_Minimum);
        auto* pMax = new CVXNumericEditField<double>(eXMaximum, set.m_XAxis.m_Maximum, 1341);
        AddField(pMin);
        AddField(pMax);
        m_pXAutomatic = new CVXCheckField(eXAutomatic, &set.m_XAxis.m_fAutoRange);
        AddField(m_pXAutomatic);
        m_pXAutomatic->AddHandler(this, &CSPCGraphSetEditor::OnCalculationClicked, eEventClick,
                                  eXAutomatic);
        new CVXMinMaxSubEditor<double>(this, pMin, pMax, 0.0);
    }
    for (std::size_t k = 0; k < CSPCGraphSet::eSlots; ++k)
    {
        combo(s_aiYCombos[k], &set.m_auwYVars[k]);
        CGraphAxisOptions& axis = set.m_YAxes[k];
        auto* pMin = new CVXNumericEditField<double>(s_aiYMinimums[k], axis.m_Minimum);
        auto* pMax = new CVXNumericEditField<double>(s_aiYMaximums[k], axis.m_Maximum);
        AddField(pMin);
        AddField(pMax);
        new CVXMinMaxSubEditor<double>(this, pMin, pMax, 0.0);
        auto* pAutomatic = new CVXCheckField(s_aiYAutomatic[k], &axis.m_fAutoRange);
        AddField(pAutomatic);
        pAutomatic->DisableWhenChecked(pMin, false);
        pAutomatic->DisableWhenChecked(pMax, false);
        auto* pButton = new CVXButtonField(s_aiControlButtons[k]);
        AddField(pButton);
        pButton->AddHandler(this, &CSPCGraphSetEditor::OnControlData, eEventClick,
                            s_aiControlButtons[k]);
    }
    if (HasControl(*this, eFirstSortRadio))
    {
        m_pSort = new CVXRadioField(eFirstSortRadio, eLastSortRadio, &set.m_uwSort);
        AddField(m_pSort);
    }
    BindFields();
    UpdateControls();
    SetModified(false);
}

CSPCGraphSetEditor::~CSPCGraphSetEditor() = default;

void CSPCGraphSetEditor::UpdateControls()
{
    bool const fChart = m_pSet->m_uwCalc == CSPCGraphSet::eControlChart;
    for (int iId = eFirstSortRadio; iId <= eLastSortRadio; ++iId)
        EnableControl(iId, fChart);
    EnableControl(eChartOnly, fChart);
    EnableControl(eCorrelationOnly, !fChart);
    EnableControl(eXCombo, !fChart);
    EnableControl(eXAutomatic, !fChart);
    bool const fXRange = !fChart && m_pSet->m_XAxis.m_fAutoRange == 0;
    EnableControl(eXMinimum, fXRange);
    EnableControl(eXMaximum, fXRange);
    UpdateTitle();
}

void CSPCGraphSetEditor::UpdateTitle()
{
    if (CSPCReportOpt* pOptions = m_pSet->GetOptions())
        pOptions->NumberGraphSets();
    auto* pFrame = dynamic_cast<CContainer*>(GetHost());
    if (!pFrame)
        return;
    if (CContainer* pParent = pFrame->GetParentFrame())
        pParent->RefreshAll();
    if (CWnd* pWnd = pFrame->GetWnd())
        pWnd->SetWindowText(m_pSet->GetName().Text());
}

int CSPCGraphSetEditor::OnCalculationClicked(zEvent*)
{
    UpdateControls();
    return 1;
}

int CSPCGraphSetEditor::OnVariableChosen(zEvent*)
{
    UpdateTitle();
    SetModified(true);
    return 1;
}

int CSPCGraphSetEditor::OnControlData(zEvent* pEvent)
{
    int const iButton = pEvent ? static_cast<int>(pEvent->m_nId) : 0;
    for (std::size_t k = 0; k < CSPCGraphSet::eSlots; ++k)
        if (s_aiControlButtons[k] == iButton)
        {
            CSPCControlData& control = m_pSet->m_Control[k];
            CSPCControlData const before = control;
            control.Edit(this, static_cast<int>(k) + 1);
            if (before.m_uwLimit != control.m_uwLimit || before.m_uwCenter != control.m_uwCenter ||
                before.m_Center.GetValue() != control.m_Center.GetValue() ||
                before.m_NSigma.GetValue() != control.m_NSigma.GetValue() ||
                before.m_Upper.GetValue() != control.m_Upper.GetValue() ||
                before.m_Lower.GetValue() != control.m_Lower.GetValue())
                SetModified(true);
        }
    return 1;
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
