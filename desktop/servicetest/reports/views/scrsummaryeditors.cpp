#include "scrsummaryeditors.h"

#include "appmainwnd.h"
#include "checkfield.h"
#include "comboboxfield.h"
#include "editfield.h"
#include "msgbox.h"
#include "numericeditfield.h"
#include "radiofield.h"
#include "scrrectablelist.h"
#include "scrrpteditors.h"

#include <map>
#include <utility>

namespace
{
int const s_aButtonIds[CScrRptSummaryEdit::eCommands][2] = {
    {2276, 2277}, {2278, 2279}, {2280, 2281}, {2284, 2285},
    {2286, 2287}, {1528, 1529}, {1530, 1531}};

// Takes the object's undo snapshot; true when one was taken.
bool TakeSnapshot(CDataContainer& object)
{
    std::size_t const uiBefore = object.GetUndoCount();
    object.PushUndo();
    return object.GetUndoCount() > uiBefore;
}

void Restore(CDataContainer& object, bool fSnapshot)
{
    if (fSnapshot && object.HasUndo())
        object.RestoreUndo();
}

void Drop(CDataContainer& object, bool& fSnapshot)
{
    if (fSnapshot && object.HasUndo())
        object.PopUndo();
    fSnapshot = false;
}

template <class T> void Swap(std::vector<std::unique_ptr<T>>& v, std::size_t a, std::size_t b)
{
    std::swap(v[a], v[b]);
}
} // namespace

bool CScrSummaryListBox::OnMoveKey(unsigned int uKey)
{
    int const iList = GetControlId() == CScrRptSummaryEdit::eVarList ? 0 : 1;
    if (uKey == eVkUp)
        m_editor.Run(iList, CScrRptSummaryEdit::eMoveUp);
    else if (uKey == eVkDown)
        m_editor.Run(iList, CScrRptSummaryEdit::eMoveDown);
    else
        return false;
    return true;
}

TLResult CScrSummaryListBox::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    if (msg.m_uMsg == eWmKeyDown && OnMoveKey(static_cast<unsigned int>(msg.m_wParam)))
        return 0;
    return CVXListBoxField::WindowProc(wnd, msg, next);
}

int CScrRptSummaryEdit::ButtonId(int iList, ECommand e)
{
    return s_aButtonIds[e][iList];
}

CScrRptSummaryEdit::CScrRptSummaryEdit(CWnd* pParent, CScrRptSummary& summary,
                                       CScrRecTableList const* pList)
    : CMessageFormDlg(pParent, eTemplateId), m_summary(summary), m_pList(pList),
      m_fSnapshot(TakeSnapshot(summary))
{
    AddField(new CVXTextEditField(eTitle, &summary.m_sTitle, 64));
    for (int iList : {0, 1})
    {
        int const iId = iList == 0 ? eVarList : eSubList;
        m_apLists[iList] = new CScrSummaryListBox(iId, *this);
        AddField(m_apLists[iList]);
        auto const uiId = static_cast<std::uint32_t>(iId);
        m_apLists[iList]->AddHandler(this, &CScrRptSummaryEdit::OnSelection, eEventSelChange, uiId);
        m_apLists[iList]->AddHandler(this, &CScrRptSummaryEdit::OnDblClick, eEventDblClick, uiId);
    }
    for (int iList : {0, 1})
        for (int e = 0; e < eCommands; ++e)
        {
            int const iId = ButtonId(iList, static_cast<ECommand>(e));
            auto* p = new CVXButtonField(iId);
            AddField(p);
            p->AddHandler(this, &CScrRptSummaryEdit::OnButton, eEventClick,
                          static_cast<std::uint32_t>(iId));
        }
    RefreshLists();
}

CScrRptSummaryEdit::~CScrRptSummaryEdit()
{
    DropSnapshot();
}

void CScrRptSummaryEdit::DropSnapshot()
{
    Drop(m_summary, m_fSnapshot);
}

bool CScrRptSummaryEdit::OnCancelQuery()
{
    Restore(m_summary, m_fSnapshot);
    return true;
}

bool CScrRptSummaryEdit::BindFields()
{
    // False once it has set the focus itself, as the dialog's set-up answers.
    bool const fResult = CMessageFormDlg::BindFields();
    RefreshLists();
    Select(0, 0);
    Select(1, 0);
    return fResult;
}

std::size_t CScrRptSummaryEdit::Count(int iList) const
{
    return iList == 0 ? m_summary.m_apVars.size() : m_summary.m_apSubRpts.size();
}

void CScrRptSummaryEdit::RefreshLists()
{
    for (int iList : {0, 1})
    {
        CScrSummaryListBox& list = *m_apLists[iList];
        int const iSelected = list.GetSafeWnd() ? list.GetCurSel() : -1;
        list.ResetContent();
        std::uint32_t i = 0;
        if (iList == 0)
            for (auto const& p : m_summary.m_apVars)
                list.AddItemData(p->m_sName, i++, false);
        else
            for (auto const& p : m_summary.m_apSubRpts)
                list.AddItemData(p->m_sTitle, i++, false);
        list.AddItemData(CStr(), i, false);
        if (iSelected >= 0 && iSelected < list.GetCount())
            list.SetSelection(iSelected, true);
    }
}

void CScrRptSummaryEdit::Select(int iList, int i)
{
    m_apLists[iList]->SetSelection(i, true);
    UpdateButtons();
}

void CScrRptSummaryEdit::UpdateButtons()
{
    for (int iList : {0, 1})
    {
        int const s = m_apLists[iList]->GetCurSel();
        int const n = static_cast<int>(Count(iList));
        bool const fObject = s >= 0 && s < n;
        auto enable = [&](ECommand e, bool f)
        {
            if (CVXField* p = FindField(ButtonId(iList, e)))
                p->Enable(f);
        };
        enable(eMoveUp, n >= 2 && s > 0 && s < n);
        enable(eMoveDown, n >= 2 && s >= 0 && s < n - 1);
        for (ECommand e : {eEdit, eCopy, eDelete})
            enable(e, fObject);
    }
}

CStr CScrRptSummaryEdit::ListDuplicates(int iMode) const
{
    std::multimap<CStr, CStr> map;
    if (iMode < 2)
        for (auto const& p : m_summary.m_apVars)
            map.emplace(iMode == 0 ? p->m_sName : p->m_sLabel, p->m_sName);
    else
        for (auto const& p : m_summary.m_apSubRpts)
            map.emplace(iMode == 2 ? p->m_sTitle : p->m_sName, p->m_sTitle);
    std::wstring s;
    for (auto const& [key, name] : map)
        if (map.count(key) > 1)
            s += name.Text() + L"\r\n";
    if (!s.empty())
        s += L"\r\n";
    return CStr(s);
}

bool CScrRptSummaryEdit::OnAccept()
{
    CMessageFormDlg::OnAccept();
    unsigned int const auHeaders[] = {2680, 2681, 2682, 2683};
    CStr asLists[4];
    for (int i = 0; i < 4; ++i)
    {
        asLists[i] = ListDuplicates(i);
        if (!asLists[i].IsEmpty())
            asLists[i] = CStr(CStr(auHeaders[i]).Text() + L"\r\n" + asLists[i].Text());
    }
    CStr sProblems;
    for (auto const& p : m_summary.m_apSubRpts)
        p->CheckFormula(sProblems);
    if (asLists[0].IsEmpty() && sProblems.IsEmpty())
    {
        std::wstring s = asLists[1].Text() + asLists[2].Text() + asLists[3].Text();
        if (!s.empty())
        {
            m_sMessage = CStr(s + L"\r\n" + CStr(2699u).Text());
            CVXPostErrorDlg(GetWnd(), m_sMessage, false, false).RunModal();
        }
        return true;
    }
    std::wstring s;
    if (!asLists[0].IsEmpty())
        s += CStr(2679u).Text() + L"\r\n" + asLists[0].Text();
    if (!sProblems.IsEmpty())
        s += CStr(2670u).Text() + L"\r\n" + sProblems.Text();
    m_sMessage = CStr(s);
    // Modeless, so that the input stays in the editor while the list is read.
    if (CWnd* pMain = GetAppMainWnd())
    {
        auto* pDialog = new CVXPostErrorDlg(pMain, m_sMessage, true, false);
        if (!pDialog->CreateModeless(pMain))
            delete pDialog;
    }
    return false;
}

int CScrRptSummaryEdit::OnButton(zEvent* pEvent)
{
    for (int iList : {0, 1})
        for (int e = 0; e < eCommands; ++e)
            if (pEvent->m_nId ==
                static_cast<std::uint32_t>(ButtonId(iList, static_cast<ECommand>(e))))
                Run(iList, static_cast<ECommand>(e));
    return 0;
}

int CScrRptSummaryEdit::OnDblClick(zEvent* pEvent)
{
    Run(pEvent->m_nId == static_cast<std::uint32_t>(eVarList) ? 0 : 1, eEdit);
    return 0;
}

int CScrRptSummaryEdit::OnSelection(zEvent*)
{
    UpdateButtons();
    return 0;
}

void CScrRptSummaryEdit::Run(int iList, ECommand e)
{
    int const s = m_apLists[iList]->GetCurSel();
    int const n = static_cast<int>(Count(iList));
    bool const fObject = s >= 0 && s < n;
    auto const u = static_cast<std::size_t>(s);
    auto& vars = m_summary.m_apVars;
    auto& subs = m_summary.m_apSubRpts;
    int iSelect = -1;
    switch (e)
    {
    case eAdd:
    {
        std::size_t const uiAt = fObject ? u : static_cast<std::size_t>(n);
        if (iList == 0)
        {
            auto p = std::make_unique<CScrRptSummaryVar>(m_summary.m_iFamily);
            if (!EditScrRptSummaryVar(*p, GetWnd(), m_pList))
                return;
            vars.insert(vars.begin() + static_cast<std::ptrdiff_t>(uiAt), std::move(p));
        }
        else
        {
            auto p = std::make_unique<CScrSummarySubRpt>(m_summary.m_iFamily, &m_summary);
            if (!EditScrSummarySubRpt(*p, GetWnd()))
                return;
            subs.insert(subs.begin() + static_cast<std::ptrdiff_t>(uiAt), std::move(p));
        }
        iSelect = static_cast<int>(uiAt) + 1;
        break;
    }
    case eEdit:
        if (!fObject || !(iList == 0 ? EditScrRptSummaryVar(*vars[u], GetWnd(), m_pList)
                                     : EditScrSummarySubRpt(*subs[u], GetWnd())))
            return;
        iSelect = s;
        break;
    case eCopy:
        if (!fObject)
            return;
        if (iList == 0)
            vars.insert(vars.begin() + s + 1, vars[u]->MakeCopy());
        else
            subs.insert(subs.begin() + s + 1, subs[u]->MakeCopy());
        iSelect = s + 1;
        break;
    case eDelete:
        if (!fObject)
            return;
        if (iList == 0)
            vars.erase(vars.begin() + s);
        else
            subs.erase(subs.begin() + s);
        iSelect = s;
        break;
    case eDeleteAll:
    {
        CMsgBox box;
        box.AskYesNo(2388u, GetWnd());
        if (!box.IsYes() || n == 0)
            return;
        if (iList == 0)
            vars.clear();
        else
            subs.clear();
        iSelect = 0;
        break;
    }
    case eMoveUp:
        if (n < 2 || s < 1 || s >= n)
            return;
        iList == 0 ? Swap(vars, u - 1, u) : Swap(subs, u - 1, u);
        iSelect = s - 1;
        break;
    case eMoveDown:
        if (n < 2 || s < 0 || s >= n - 1)
            return;
        iList == 0 ? Swap(vars, u, u + 1) : Swap(subs, u, u + 1);
        iSelect = s + 1;
        break;
    default:
        return;
    }
    RefreshLists();
    Select(iList, iSelect);
}

CScrRptSummaryVarEdit::CScrRptSummaryVarEdit(CWnd* pParent, CScrRptSummaryVar& var,
                                             CScrRecTableList const* pList)
    : CMessageFormDlg(pParent, eTemplateId), m_var(var), m_pList(pList),
      m_fSnapshot(TakeSnapshot(var))
{
    m_pSources = new CVXComboBoxField(eSourceCombo);
    AddField(m_pSources);
    if (!pList || !pList->Find(var.m_sDataSource))
        m_pSources->AddItem(var.m_sDataSource);
    for (std::uint16_t i = 0; pList && i < pList->GetCount(); ++i)
        m_pSources->AddItem(pList->GetAt(i)->m_sName);
    m_pSources->AddHandler(this, &CScrRptSummaryVarEdit::OnDataSourceChanged, eEventSelChange,
                           eSourceCombo);
    AddField(new CVXTextEditField(eName, &var.m_sName, 32));
    AddField(new CVXTextEditField(eLabel, &var.m_sLabel, 64));
    AddField(new CVXCheckField(eShowValue, &var.m_fShowValue));
    auto* pDecimals =
        new CVXNumericEditField<std::uint16_t>(eDecimals, &var.m_wDecimals, 6, 0, 0, 0, {});
    pDecimals->SetLimits(0, 9);
    AddField(pDecimals);
    auto* pMode = new CVXRadioField(e1DRadio, e2DRadio, &var.m_eStat);
    AddField(pMode);
    pMode->AddHandler(this, &CScrRptSummaryVarEdit::OnModeChanged, eEventClick, e1DRadio);

    SScrRecTable const* pDesc = pList ? pList->Find(var.m_sDataSource) : nullptr;
    m_p1D = new CNoviceRpt1DStatSubEditor(var.m_iFamily, this, pDesc, var.m_Choice1D);
    auto* p1DStat = new CVXComboBoxTypedField<std::uint16_t>(e1DStatCombo, &var.m_w1DStat);
    for (std::uint16_t i = 0; i < e1DStatCount; ++i)
        p1DStat->AddItemData(CStr(i == e1DDrift ? 1539u : 2111u + i), i, false);
    AddField(p1DStat);
    m_v1DFields = {m_p1D->GetVariableCombo(), m_p1D->GetUnitCombo(),
                   FindField(CNoviceRpt1DStatSubEditor::eDriftField), p1DStat};

    m_p2D = new CNoviceRpt2DStatSubEditor(var.m_iFamily, this, pDesc, var.m_Choice2D);
    auto* p2DStat = new CVXComboBoxTypedField<std::uint16_t>(e2DStatCombo, &var.m_w2DStat);
    for (std::uint16_t k = 0; k < e2DStatCount; ++k)
        p2DStat->AddItemData(CStr(2123u + k), k, false);
    AddField(p2DStat);
    for (int iId : {CNoviceRpt2DStatSubEditor::eXCombo, CNoviceRpt2DStatSubEditor::eYCombo,
                    CNoviceRpt2DStatSubEditor::eXUnitCombo, CNoviceRpt2DStatSubEditor::eYUnitCombo,
                    CNoviceRpt2DStatSubEditor::eRangeCheck, CNoviceRpt2DStatSubEditor::eXMin,
                    CNoviceRpt2DStatSubEditor::eXMax})
        m_v2DFields.push_back(FindField(iId));
    m_v2DFields.push_back(p2DStat);
}

CScrRptSummaryVarEdit::~CScrRptSummaryVarEdit()
{
    Drop(m_var, m_fSnapshot);
}

bool CScrRptSummaryVarEdit::BindFields()
{
    bool const fResult = CMessageFormDlg::BindFields();
    EnableModes();
    m_pSources->SelectText(m_var.m_sDataSource, true);
    return fResult;
}

void CScrRptSummaryVarEdit::EnableModes()
{
    bool const f1D = m_var.m_eStat == CScrRptSummaryVar::eStat1D;
    for (CVXField* p : m_v1DFields)
        if (p)
            p->Enable(f1D);
    for (CVXField* p : m_v2DFields)
        if (p)
            p->Enable(!f1D);
}

int CScrRptSummaryVarEdit::OnModeChanged(zEvent*)
{
    EnableModes();
    return 0;
}

int CScrRptSummaryVarEdit::OnDataSourceChanged(zEvent*)
{
    int const i = m_pSources->GetCurSel();
    if (i < 0)
        return 0;
    m_var.m_sDataSource = m_pSources->GetItemText(i);
    SScrRecTable const* pDesc = m_pList ? m_pList->Find(m_var.m_sDataSource) : nullptr;
    m_p1D->FillVariables(pDesc);
    m_p2D->SetSource(pDesc);
    return 0;
}

bool CScrRptSummaryVarEdit::OnAccept()
{
    CMessageFormDlg::OnAccept();
    unsigned int uiRefusal = 0;
    if (m_var.m_sName.IsEmpty())
        uiRefusal = 2668;
    else if (m_var.m_sName.Text().find(L' ') != std::wstring::npos)
        uiRefusal = 2669;
    if (uiRefusal != 0)
    {
        CMsgBox().Show(uiRefusal, GetWnd());
        return false;
    }
    m_var.m_Choice1D.m_wVariable = m_p1D->ChosenVariable();
    m_p2D->StoreVariables();
    if (m_var.m_sLabel.IsEmpty())
        m_var.m_sLabel = m_var.m_sName;
    return true;
}

bool CScrRptSummaryVarEdit::OnCancelQuery()
{
    Restore(m_var, m_fSnapshot);
    return true;
}

CScrSummarySubRptEdit::CScrSummarySubRptEdit(CWnd* pParent, CScrSummarySubRpt& sub)
    : CMessageFormDlg(pParent, eTemplateId), m_sub(sub), m_fSnapshot(TakeSnapshot(sub))
{
    AddField(new CVXTextEditField(eTitle, &sub.m_sTitle, 64));
    AddField(new CScrShowIfButton(&sub, *this));
    AddField(new CVXTextEditField(eName, &sub.m_sName, 64));
    AddField(new CVXTextEditField(eFormula, &sub.m_sFormula, 1024));
    AddField(new CVXTextEditField(eUnit, &sub.m_sUnit, 32));
    auto* pDecimals =
        new CVXNumericEditField<std::uint16_t>(eDecimals, &sub.m_wDecimals, 6, 0, 0, 0, {});
    pDecimals->SetLimits(0, 9);
    AddField(pDecimals);
    for (std::size_t k = 0; k < CScrSummarySubRpt::eLimits; ++k)
    {
        int const iId = eFirstLimit + 3 * static_cast<int>(k);
        auto* pCheck = new CVXCheckField(iId, &sub.m_awLimitOn[k]);
        auto* pValue = new CVXNumericEditField<double>(iId + 1, &sub.m_adLimit[k], 10, 4, 0, 0, {});
        pValue->SetLimits(-999999.9999, 999999.9999);
        auto* pText = new CVXTextEditField(iId + 2, &sub.m_asLimitMsg[k], 256);
        AddField(pCheck);
        AddField(pValue);
        AddField(pText);
        pCheck->EnableWhenChecked(pValue, true);
        pCheck->EnableWhenChecked(pText, true);
    }
}

CScrSummarySubRptEdit::~CScrSummarySubRptEdit()
{
    Drop(m_sub, m_fSnapshot);
}

bool CScrSummarySubRptEdit::OnAccept()
{
    CMessageFormDlg::OnAccept();
    unsigned int const uiRefusal = m_sub.m_sTitle.IsEmpty()  ? 2678u
                                   : m_sub.m_sName.IsEmpty() ? 2676u
                                                             : 0u;
    if (uiRefusal != 0)
    {
        CMsgBox().Show(uiRefusal, GetWnd());
        return false;
    }
    CStr sProblems;
    m_sub.CheckFormula(sProblems);
    if (sProblems.IsEmpty())
        return true;
    CMsgBox().Show(CStr(CStr(2670u).Text() + L"\n" + sProblems.Text()), GetWnd());
    return false;
}

bool CScrSummarySubRptEdit::OnCancelQuery()
{
    Restore(m_sub, m_fSnapshot);
    return true;
}

bool EditScrRptSummary(CScrRptSummary& summary, CWnd* pParent, CScrRecTableList const* pList)
{
    return CScrRptSummaryEdit(pParent, summary, pList).RunModal();
}

bool EditScrRptSummaryVar(CScrRptSummaryVar& var, CWnd* pParent, CScrRecTableList const* pList)
{
    return CScrRptSummaryVarEdit(pParent, var, pList).RunModal();
}

bool EditScrSummarySubRpt(CScrSummarySubRpt& sub, CWnd* pParent)
{
    return CScrSummarySubRptEdit(pParent, sub).RunModal();
}
