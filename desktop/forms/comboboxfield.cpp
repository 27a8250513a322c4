#include "comboboxfield.h"

#include "baseview.h"
#include "dialogfont.h"
#include "winlistbase.h"

namespace
{
bool HasEditPart(CWnd const& wnd)
{
    return (wnd.GetStyle() & eCbsTypeMask) == eCbsDropDown;
}
} // namespace

CVXComboBoxField::CVXComboBoxField(CVXBaseView* pView, SRect const& rect, std::uint32_t uStyle,
                                   int iControlId)
    : CVXListBoxBase(iControlId)
{
    CreateControl(pView, EWndKind::eComboBox, rect, uStyle ? uStyle : 0x50210003u);
}

CVXListBoxBase::SListMessages const& CVXComboBoxField::Messages() const
{
    static SListMessages const s_messages{eCbAddString,    eCbInsertString, eCbFindStringExact,
                                          eCbGetItemData,  eCbSetItemData,  eCbGetLbText,
                                          eCbGetLbTextLen, eCbResetContent, eCbGetCount};
    return s_messages;
}

bool CVXComboBoxField::Attach(CVXBaseView* pView)
{
    if (GetSafeWnd())
        return true;
    if (!CVXListBoxBase::Attach(pView))
        return false;
    GetSafeWnd()->SendMessage(eWmSetFont, GetDialogFont(), 0);
    return true;
}

int CVXComboBoxField::SelectText(CStr const& sText, bool fSelect)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
    {
        int const i = FindPending(sText);
        if (i >= 0)
            m_pending[static_cast<std::size_t>(i)].m_fSelected = fSelect;
        return i;
    }
    int const i =
        static_cast<int>(pWnd->SendMessage(eCbSelectString, static_cast<TWParam>(-1),
                                           reinterpret_cast<TLParam>(sText.GetStringPtr())));
    if (i != m_iCurIndex)
        OnSelChangeHook();
    m_iCurIndex = i;
    return i;
}

int CVXComboBoxField::SetSelection(int iIndex, bool fSelect)
{
    if (!GetSafeWnd())
        return CVXListBoxBase::SetSelection(iIndex, fSelect);
    int const iBefore = m_iCurIndex;
    int const i = SelectIndex(iIndex, fSelect);
    if (i != iBefore)
        OnSelChangeHook();
    return i;
}

int CVXComboBoxField::GetCurSel()
{
    if (CWnd* pWnd = GetSafeWnd())
        return static_cast<int>(pWnd->SendMessage(eCbGetCurSel));
    return m_iCurIndex;
}

bool CVXComboBoxField::IsSelected(int iIndex)
{
    if (!GetSafeWnd())
        return CVXListBoxBase::IsSelected(iIndex);
    return iIndex >= 0 && iIndex == GetCurSel();
}

std::vector<int> const& CVXComboBoxField::GetSelections()
{
    if (!GetSafeWnd())
        return CVXListBoxBase::GetSelections();
    m_selection.clear();
    if (int const i = GetCurSel(); i != -1)
        m_selection.push_back(i);
    return m_selection;
}

int CVXComboBoxField::SelectIndex(int iIndex, bool fSelect)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return -1;
    if (fSelect)
    {
        pWnd->SendMessage(eCbSetCurSel, static_cast<TWParam>(iIndex));
        // An index the control refused leaves no selection: the current index follows it.
        m_iCurIndex = GetCurSel();
    }
    return GetCurSel();
}

TLResult CVXComboBoxField::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmSetFocus:
        return PassFocus(msg, next, true);
    case eWmKillFocus:
        // A combo box with an edit part hands the focus on to it: the field keeps it, and
        // hears that it left from the combo box's own notification.
        return PassFocus(msg, next, !HasEditPart(wnd));
    case eWmReflect + eWmCommand:
    {
        switch (HighWord(msg.m_wParam))
        {
        case eCbnSelChange:
            m_iCurIndex = GetCurSel();
            if (OnSelChangeHook() && m_fCommitOnChange)
                Commit();
            Fire(eEventSelChange, m_iCurIndex);
            return 1;
        case eCbnDropDown:
            if (m_fFireClicks)
                Fire(eEventClick, m_iCurIndex);
            else
                OnDropDown();
            return 1;
        case eCbnEditChange:
            if (m_fCommitOnChange)
                Commit();
            OnEditChange();
            return 1;
        case eCbnKillFocus:
            if (HasEditPart(wnd))
                OnKillFocus();
            return 0;
        default:
            return 0;
        }
    }
    default:
        return next(msg);
    }
}
