#include "scrscriptsubedit.h"

#include "buttonfield.h"
#include "listboxfield.h"
#include "msgbox.h"
#include "reportfilecommands.h"
#include "scranalysiscond.h"
#include "scranlscript.h"
#include "scrfamily.h"
#include "scrsample.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <memory>

namespace
{
bool IsStart(CScrAnlStep const& step)
{
    return step.IsRecordStart() || step.IsRepeatStart();
}

bool IsStop(CScrAnlStep const& step)
{
    return step.IsRecordStop() || step.IsRepeatStop();
}

bool IsStartOrStop(CScrAnlStep const& step)
{
    return IsStart(step) || IsStop(step);
}
} // namespace

CScrStepsListCtrl::CScrStepsListCtrl(CVXBaseView* pOwner, CScrAnlScriptSubedit& editor)
    : CVXFancyListCtrl(pOwner, CScrAnlScriptSubedit::eList), m_Editor(editor)
{
}

void CScrStepsListCtrl::MoveEntry(unsigned int uKey, int iIndex)
{
    m_Editor.Select(iIndex);
    m_Editor.Move(uKey == eVkUp ? -1 : 1);
}

CScrAnlScriptSubedit::CScrAnlScriptSubedit(CVXBaseView* pOwner, CScrAnlScript& script,
                                           bool fEditable)
    : CSubEditor(pOwner), m_Script(script), m_fEditable(fEditable)
{
    if (pOwner)
        pOwner->AddSubEditor(this);
    CWnd* pWnd = pOwner ? pOwner->GetWnd() : nullptr;
    struct SButton
    {
        int m_iId;
        int (CScrAnlScriptSubedit::*m_pfn)(zEvent*);
    };
    SButton const buttons[] = {
        {eInsert, &CScrAnlScriptSubedit::OnInsert},     {eEdit, &CScrAnlScriptSubedit::OnEdit},
        {eDelete, &CScrAnlScriptSubedit::OnDelete},     {eClear, &CScrAnlScriptSubedit::OnClear},
        {eCopy, &CScrAnlScriptSubedit::OnCopy},         {eMoveUp, &CScrAnlScriptSubedit::OnMoveUp},
        {eMoveDown, &CScrAnlScriptSubedit::OnMoveDown}, {eImport, &CScrAnlScriptSubedit::OnImport},
    };
    for (SButton const& b : buttons)
        if (pWnd && pWnd->GetDlgItem(b.m_iId))
        {
            auto* pButton = new CVXButtonField(b.m_iId);
            AddField(pButton);
            if (b.m_pfn)
                pButton->AddHandler(this, b.m_pfn, eEventClick, 0);
            m_buttons.push_back(pButton);
        }
    if (pWnd && pWnd->GetDlgItem(eList))
    {
        m_pList = new CScrStepsListCtrl(pOwner, *this);
        // A line chosen is no change to the steps.
        m_pList->GetField()->SetCountsForModified(false);
        m_pList->GetField()->AddHandler(this, &CScrAnlScriptSubedit::OnSelChange, eEventSelChange,
                                        0);
        m_pList->GetField()->AddHandler(this, &CScrAnlScriptSubedit::OnActivate, eEventDblClick, 0);
    }
}

std::vector<CStr> CScrAnlScriptSubedit::GetLines() const
{
    std::vector<CStr> lines;
    int iLevel = 0;
    for (std::uint16_t i = 0; i < m_Script.GetCount(); ++i)
    {
        CScrAnlStep const& step = *m_Script.GetStep(i);
        if (IsStop(step))
            iLevel = std::max(0, iLevel - 1);
        wchar_t szNumber[16];
        std::swprintf(szNumber, std::size(szNumber), L"%3d", i + 1);
        lines.emplace_back(std::wstring(szNumber) +
                           std::wstring(static_cast<std::size_t>(2 * iLevel), L' ') +
                           step.GetSummaryText().Text());
        if (IsStart(step))
            ++iLevel;
    }
    lines.emplace_back();
    return lines;
}

void CScrAnlScriptSubedit::FillLines()
{
    if (!m_pList)
        return;
    CVXFancyListField* pField = m_pList->GetField();
    pField->ResetContent();
    std::vector<CStr> const lines = GetLines();
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        int const iLine = pField->AddString(lines[i]);
        CScrAnlStep const* pStep = m_Script.GetStep(static_cast<std::uint16_t>(i));
        if (pStep && IsStartOrStop(*pStep))
            pField->SetItemColor(iLine, s_crBlock);
    }
}

void CScrAnlScriptSubedit::Refresh()
{
    int const iSelected = GetSelection();
    FillLines();
    Select(iSelected);
}

int CScrAnlScriptSubedit::GetSelection() const
{
    int const i = m_pList ? m_pList->GetField()->GetCurSel() : -1;
    return i < 0 || i > m_Script.GetCount() ? m_Script.GetCount() : i;
}

void CScrAnlScriptSubedit::Select(int iLine)
{
    if (m_pList)
        m_pList->GetField()->SetSelection(std::clamp(iLine, 0, int(m_Script.GetCount())), true);
    UpdateButtons();
}

CScrAnlStep* CScrAnlScriptSubedit::SelectedStep() const
{
    return m_Script.GetStep(static_cast<std::uint16_t>(GetSelection()));
}

void CScrAnlScriptSubedit::EnableButton(int iId, bool fEnable)
{
    if (CVXField* p = FindField(iId))
        p->Enable(fEnable);
}

void CScrAnlScriptSubedit::UpdateButtons()
{
    CScrAnlStep* const pStep = SelectedStep();
    auto const i = static_cast<std::uint16_t>(GetSelection());
    bool const fEditor = pStep && pStep->HasEditor();
    if (CWnd* pWnd = m_pOwner ? m_pOwner->GetWnd() : nullptr)
    {
        if (CWnd* pEdit = pWnd->GetDlgItem(eEdit))
            pEdit->SetWindowText(CStr(m_fEditable ? eTextEdit : eTextView).Text());
        if (CWnd* pDetail = pWnd->GetDlgItem(eDetail))
            pDetail->SetWindowText(pStep ? pStep->GetDetailText().Text() : L" ");
    }
    EnableButton(eInsert, m_fEditable);
    EnableButton(eImport, m_fEditable);
    EnableButton(eEdit, fEditor);
    EnableButton(eDelete, m_fEditable && pStep);
    EnableButton(eClear, m_fEditable);
    std::vector<CScrAnlStep*> const steps = m_Script.GetStepArray();
    EnableButton(eCopy, m_fEditable && pStep && !IsStartOrStop(*pStep) &&
                            pStep->ValidateList(m_Script.GetCount(), steps.data(),
                                                static_cast<std::uint16_t>(i + 1)));
    EnableButton(eMoveUp, m_fEditable && pStep && i > 0);
    EnableButton(eMoveDown, m_fEditable && pStep && i + 1 < m_Script.GetCount());
}

CScrAnlStep::SEditContext CScrAnlScriptSubedit::Context(bool fNewStep,
                                                        std::uint16_t uiPosition) const
{
    CScrAnlStep::SEditContext context;
    context.m_fEditable = m_fEditable;
    context.m_pTables = &m_Script.GetTableList();
    context.m_fNewStep = fNewStep;
    context.m_nCount = m_Script.GetCount();
    context.m_uiPosition = uiPosition;
    return context;
}

void CScrAnlScriptSubedit::Changed(int iSelect)
{
    FillLines();
    Select(iSelect);
    if (m_pOwner)
        m_pOwner->SetModified(true);
}

int CScrAnlScriptSubedit::OnSelChange(zEvent*)
{
    UpdateButtons();
    return 1;
}

int CScrAnlScriptSubedit::OnActivate(zEvent*)
{
    if (SelectedStep())
        return OnEdit();
    return m_fEditable ? OnInsert() : 1;
}

int CScrAnlScriptSubedit::OnInsert(zEvent*)
{
    if (!m_fEditable)
        return 1;
    auto const uiPosition = static_cast<std::uint16_t>(GetSelection());
    SScrFamilyTable const& table = GetScriptTypeTable(m_Script.GetFamily());
    std::vector<CScrAnlStep*> const steps = m_Script.GetStepArray();
    std::vector<std::uint16_t> kinds;
    for (std::uint16_t k = 0; k < table.m_nStepKinds; ++k)
        if (CScrAnlStep const* p = table.m_ppStepPrototypes[k];
            p && p->ValidateList(m_Script.GetCount(), steps.data(), uiPosition))
            kinds.push_back(k);
    CWnd* pParent = m_pOwner ? m_pOwner->GetWnd() : nullptr;
    CScrAnlSelStep choice(pParent, m_Script.GetFamily(), kinds);
    if (!choice.RunModal() || choice.GetChosenKind() >= table.m_nStepKinds ||
        !table.m_ppStepPrototypes[choice.GetChosenKind()])
        return 1;
    std::unique_ptr<CScrAnlStep> pStep = table.m_ppStepPrototypes[choice.GetChosenKind()]->Clone();
    if (pStep->HasEditor())
    {
        CScrAnlStep::SEditContext context = Context(true, uiPosition);
        context.m_ppSteps = steps.data();
        if (!pStep->EditEx(pParent, context))
            return 1;
    }
    std::unique_ptr<CScrAnlStep> pEnd = pStep->CreateEndStep();
    m_Script.InsertStep(std::move(pStep), uiPosition);
    if (pEnd)
        m_Script.InsertStep(std::move(pEnd), static_cast<std::uint16_t>(uiPosition + 1));
    Changed(uiPosition);
    return 1;
}

int CScrAnlScriptSubedit::OnEdit(zEvent*)
{
    CScrAnlStep* const pStep = SelectedStep();
    if (!pStep || !pStep->HasEditor())
        return 1;
    int const i = GetSelection();
    std::vector<CScrAnlStep*> const steps = m_Script.GetStepArray();
    CScrAnlStep::SEditContext context = Context(false, static_cast<std::uint16_t>(i));
    context.m_ppSteps = steps.data();
    if (pStep->EditEx(m_pOwner ? m_pOwner->GetWnd() : nullptr, context) && m_fEditable)
        Changed(i);
    return 1;
}

int CScrAnlScriptSubedit::OnDelete(zEvent*)
{
    CScrAnlStep* const pStep = SelectedStep();
    if (!m_fEditable || !pStep)
        return 1;
    int i = GetSelection();
    int iPartner = -1;
    if (IsStart(*pStep))
        for (int j = i, iDepth = 0; j < m_Script.GetCount() && iPartner < 0; ++j)
        {
            CScrAnlStep const& s = *m_Script.GetStep(static_cast<std::uint16_t>(j));
            if (IsStart(s))
                ++iDepth;
            else if (IsStop(s) && iDepth-- == 1)
                iPartner = j;
        }
    else if (IsStop(*pStep))
        for (int j = i, iDepth = 0; j >= 0 && iPartner < 0; --j)
        {
            CScrAnlStep const& s = *m_Script.GetStep(static_cast<std::uint16_t>(j));
            if (IsStop(s))
                ++iDepth;
            else if (IsStart(s) && iDepth-- == 1)
                iPartner = j;
        }
    if (iPartner >= 0)
    {
        m_Script.DeleteStep(static_cast<std::uint16_t>(iPartner));
        if (iPartner < i)
            --i;
    }
    m_Script.DeleteStep(static_cast<std::uint16_t>(i));
    Changed(i);
    return 1;
}

int CScrAnlScriptSubedit::OnClear(zEvent*)
{
    if (!m_fEditable)
        return 1;
    CMsgBox box;
    box.AskYesNo(eTextClearQuestion, m_pOwner ? m_pOwner->GetWnd() : nullptr);
    if (!box.IsYes())
        return 1;
    m_Script.Clear();
    Changed(0);
    return 1;
}

int CScrAnlScriptSubedit::OnCopy(zEvent*)
{
    CScrAnlStep* const pStep = SelectedStep();
    int const i = GetSelection();
    std::vector<CScrAnlStep*> const steps = m_Script.GetStepArray();
    if (!m_fEditable || !pStep || IsStartOrStop(*pStep) ||
        !pStep->ValidateList(m_Script.GetCount(), steps.data(), static_cast<std::uint16_t>(i + 1)))
        return 1;
    m_Script.InsertStep(pStep->Clone(), static_cast<std::uint16_t>(i));
    Changed(i);
    return 1;
}

int CScrAnlScriptSubedit::OnImport(zEvent*)
{
    if (!m_fEditable)
        return 1;
    auto const uiAt = static_cast<std::uint16_t>(GetSelection());
    CWnd* pParent = m_pOwner ? m_pOwner->GetWnd() : nullptr;
    int iLevel = 0;
    for (std::uint16_t i = 0; i < uiAt; ++i)
        iLevel += IsStart(*m_Script.GetStep(i)) ? 1 : IsStop(*m_Script.GetStep(i)) ? -1 : 0;
    if (iLevel != 0)
    {
        CMsgBox().Show(eTextImportInsideBlock, pParent);
        return 1;
    }
    std::uint32_t const iFamily = m_Script.GetFamily();
    bool const fFamily1 = iFamily == 1;
    SReportFileChoice choice;
    choice.m_uiTitleText = eTextImportTitle;
    choice.m_iKind = 3;
    choice.m_sPattern = GetServiceTestPattern(iFamily);
    choice.m_iFilterType = fFamily1 ? 23 : 18;
    choice.m_iSecondFilterType = fFamily1 ? 24 : 19;
    choice.m_fMustExist = true;
    std::vector<CFileSpec> const files = ChooseReportFiles(choice);
    if (files.empty())
        return 1;
    CFileSpec const& file = files.front();
    std::wstring const sName = file.GetFileName().Text();
    std::wstring const sExtension = GetServiceTestPattern(iFamily).Text().substr(1);
    bool const fDocument =
        sName.size() >= sExtension.size() &&
        std::equal(sExtension.rbegin(), sExtension.rend(), sName.rbegin(),
                   [](wchar_t a, wchar_t b) { return towupper(a) == towupper(b); });
    std::unique_ptr<CScrSample> pDocument;
    std::unique_ptr<CScrAnalysisCond> pConditions;
    CScrAnlScript* pSource = nullptr;
    if (fDocument)
    {
        pDocument = std::make_unique<CScrSample>(iFamily, GetDocumentFileManager(), file,
                                                 CCoordSubset::eModeReadOnly, true);
        if (pDocument->IsOpened())
            pSource = &pDocument->GetConditions().GetScript();
    }
    else
    {
        pConditions = std::make_unique<CScrAnalysisCond>(iFamily, GetDocumentFileManager(), file,
                                                         CCoordSubset::eModeReadOnly);
        if (pConditions->IsLoaded())
            pSource = &pConditions->GetScript();
        else
            pConditions->ShowOpenError();
    }
    if (!pSource)
        return 1;
    std::vector<CScrAnlStep*> const steps = pSource->GetStepArray();
    for (CScrAnlStep const* p : steps)
        if (!p->IsTableCompatible(m_Script.GetTableList()))
        {
            CMsgBox().Show(CStr(FormatFromStringId(eTextImportIncompatible) % p->GetName().Text()),
                           pParent);
            return 1;
        }
    for (std::size_t i = 0; i < steps.size(); ++i)
        m_Script.InsertStep(steps[i]->Clone(), static_cast<std::uint16_t>(uiAt + i));
    Changed(uiAt);
    return 1;
}

int CScrAnlScriptSubedit::Move(int iBy)
{
    CScrAnlStep* const pStep = SelectedStep();
    int const i = GetSelection();
    int const j = i + iBy;
    if (!m_fEditable || !pStep || j < 0 || j >= m_Script.GetCount())
        return 1;
    // Two block ends never pass each other, so that every block keeps its own end.
    if (IsStartOrStop(*pStep) && IsStartOrStop(*m_Script.GetStep(static_cast<std::uint16_t>(j))))
        return 1;
    m_Script.SwapSteps(static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(j));
    Changed(j);
    return 1;
}

CScrAnlSelStep::CScrAnlSelStep(CWnd* pParent, std::uint32_t iFamily,
                               std::vector<std::uint16_t> kinds)
    : CVXFormDialog(pParent, eTemplateId), m_kinds(std::move(kinds))
{
    SScrFamilyTable const& table = GetScriptTypeTable(iFamily);
    auto const description = [&table](std::uint16_t k)
    {
        return k < table.m_nStepKinds && table.m_ppStepPrototypes[k]
                   ? table.m_ppStepPrototypes[k]->GetDescription()
                   : CStr();
    };
    std::stable_sort(
        m_kinds.begin(), m_kinds.end(),
        [&](std::uint16_t a, std::uint16_t b)
        { return std::wcscoll(description(a).Text().c_str(), description(b).Text().c_str()) < 0; });
    m_pList = new CVXListBoxField(eList);
    AddField(m_pList);
    for (std::uint16_t const k : m_kinds)
        m_pList->AddItemData(description(k), k, false);
    m_pList->AddHandler(this, &CScrAnlSelStep::OnDoubleClick, eEventDblClick, 0);
}

bool CScrAnlSelStep::OnAccept()
{
    int const i = m_pList->GetCurSel();
    m_uiChosen = i >= 0 ? static_cast<std::uint16_t>(m_pList->GetItemData(i)) : 0;
    return true;
}

int CScrAnlSelStep::OnDoubleClick(zEvent*)
{
    OnOK();
    return 1;
}
