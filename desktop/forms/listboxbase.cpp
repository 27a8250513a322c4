/*
 * Holds a list field's items in m_pending until a window exists, and in the control afterwards;
 * most methods choose between the two by asking GetWnd. Attach moves the pending items across and
 * empties the vector. All additions run through PutItem, and the control is addressed through
 * Messages(), so a kind with other message numbers can reuse the code. SetSelection stores the
 * index, commits and fires the event, while PutItem and Attach select without doing either.
 */
#include "listboxbase.h"

#include "baseview.h"
#include "dialogfont.h"
#include "winlistbase.h"
#include "winsubclass.h"

namespace
{
TLParam TextParam(CStr const& s)
{
    return reinterpret_cast<TLParam>(s.GetStringPtr());
}
} // namespace

CVXListBoxBase::SListMessages const& CVXListBoxBase::Messages() const
{
    static SListMessages const s_messages{eLbAddString,   eLbInsertString, eLbFindStringExact,
                                          eLbGetItemData, eLbSetItemData,  eLbGetText,
                                          eLbGetTextLen,  eLbResetContent, eLbGetCount};
    return s_messages;
}

bool CVXListBoxBase::CreateControl(CVXBaseView* pView, EWndKind eKind, SRect const& rect,
                                   std::uint32_t uStyle)
{
    // The owner is set before anything can fail, so it stays set even when false is returned.
    m_pOwner = pView;
    CWnd* pParent = pView ? pView->GetWnd() : nullptr;
    if (!pParent)
        return false;
    SCreateParams params;
    params.m_eKind = eKind;
    params.m_iId = m_iControlId;
    params.m_uStyle = uStyle;
    params.m_rect = rect;
    params.m_hParent = pParent->GetHandle();
    if (!GetObject()->CreateWindow(pParent->GetModel(), params))
        return false;
    GetWnd()->SendMessage(eWmSetFont, GetDialogFont(), 0);
    return true;
}

CWnd* CVXListBoxBase::GetWnd()
{
    CSubclassWnd* pObject = GetObject();
    return pObject ? pObject->GetSafeWnd() : nullptr;
}

int CVXListBoxBase::GetCount()
{
    if (CWnd* pWnd = GetWnd())
        return static_cast<int>(pWnd->SendMessage(Messages().m_uGetCount));
    return static_cast<int>(m_pending.size());
}

int CVXListBoxBase::PutItem(bool fInsert, int iIndex, CStr const& sText, std::uint32_t nWord,
                            bool fSelect, int iKind)
{
    // The first item fixes the kind for good; ResetContent does not clear it.
    if (m_iDataKind == eDataNone)
        m_iDataKind = iKind;
    CWnd* pWnd = GetWnd();
    if (!pWnd)
    {
        SPendingItem e;
        e.m_sText = sText;
        e.m_fSelected = fSelect;
        (iKind == eDataValue ? e.m_nValue : e.m_nData) = nWord;
        int const n = static_cast<int>(m_pending.size());
        // An index outside the list appends. With 3 items pending, 1 inserts at 1, while -1 or 5
        // gives 3.
        int const iAt = !fInsert || iIndex < 0 || iIndex > n ? n : iIndex;
        m_pending.insert(m_pending.begin() + iAt, e);
        return iAt;
    }
    // The control's answer is the index to use from here on, because a sorted list may place the
    // text elsewhere.
    int const i = fInsert ? InsertString(iIndex, sText) : AddString(sText);
    // A negative answer is the control's error code. It goes back to the caller before any word or
    // selection is set on a wrong index.
    if (i < 0)
        return i;
    if (iKind == eDataValue)
        SetItemValue(i, nWord);
    else
        SetItemData(i, nWord);
    // Also called with fSelect false, so each kind decides what adding an unselected item means.
    // The current index moves only for a selected one.
    SelectIndex(i, fSelect);
    if (fSelect)
        m_iCurIndex = i;
    return i;
}

int CVXListBoxBase::AddItemValue(CStr const& sText, std::uint32_t nValue, bool fSelect)
{
    return PutItem(false, -1, sText, nValue, fSelect, eDataValue);
}

int CVXListBoxBase::AddItemData(CStr const& sText, std::uint32_t nData, bool fSelect)
{
    return PutItem(false, -1, sText, nData, fSelect, eDataData);
}

int CVXListBoxBase::InsertItemValue(int iIndex, CStr const& sText, std::uint32_t nValue,
                                    bool fSelect)
{
    return PutItem(true, iIndex, sText, nValue, fSelect, eDataValue);
}

int CVXListBoxBase::InsertItemData(int iIndex, CStr const& sText, std::uint32_t nData, bool fSelect)
{
    return PutItem(true, iIndex, sText, nData, fSelect, eDataData);
}

int CVXListBoxBase::SelectText(CStr const& sText, bool fSelect)
{
    // A text that is not found passes on -1. Without a window that changes nothing; in a
    // single-selection list box it clears the selection.
    return SetSelection(FindString(sText), fSelect);
}

int CVXListBoxBase::SetSelection(int iIndex, bool fSelect)
{
    if (!GetWnd())
    {
        // Before binding the choice waits with the item.
        if (iIndex < 0 || iIndex >= static_cast<int>(m_pending.size()))
            return -1;
        m_pending[static_cast<std::size_t>(iIndex)].m_fSelected = fSelect;
        return iIndex;
    }
    // The index is stored before Commit and Fire, so that code run by either already gets the new
    // value from GetCurSel. The event goes out even when the index is the same as before.
    m_iCurIndex = ChooseItem(iIndex, fSelect);
    Commit();
    Fire(eEventSelChange, m_iCurIndex);
    return m_iCurIndex;
}

bool CVXListBoxBase::IsMultiSelection()
{
    CWnd* pWnd = GetWnd();
    return pWnd && (pWnd->GetStyle() & (eLbsExtendedSel | eLbsMultipleSel)) != 0;
}

int CVXListBoxBase::SelectListItem(int iIndex, bool fSelect)
{
    CWnd* pWnd = GetWnd();
    if (!pWnd)
        return -1;
    bool const fMulti = IsMultiSelection();
    // To eLbSetSel an index of -1 means all items, so a negative index must not reach the normal
    // path below. A single-selection list is cleared whatever fSelect says; a multiple one only
    // when fSelect is false.
    if (iIndex < 0)
    {
        // No index never stands for every item: it only clears.
        if (!fMulti)
            pWnd->SendMessage(eLbSetCurSel, static_cast<TWParam>(-1));
        else if (!fSelect)
            pWnd->SendMessage(eLbSetSel, 0, -1);
        return -1;
    }
    if (fMulti)
        return pWnd->SendMessage(eLbSetSel, fSelect ? 1 : 0, iIndex) == s_lLbErr ? -1 : iIndex;
    // Returns what is selected afterwards: with item 2 current, unselecting 5 returns 2, and
    // unselecting 2 clears the list and returns -1.
    if (!fSelect)
    {
        // An item added unselected leaves the selection where it is.
        if (pWnd->SendMessage(eLbGetCurSel) == iIndex)
            pWnd->SendMessage(eLbSetCurSel, static_cast<TWParam>(-1));
        return static_cast<int>(pWnd->SendMessage(eLbGetCurSel));
    }
    return pWnd->SendMessage(eLbSetCurSel, static_cast<TWParam>(iIndex)) == s_lLbErr ? -1 : iIndex;
}

TLResult CVXListBoxBase::PassFocus(SMessage const& msg, CNextHook const& next, bool fListen)
{
    if (!fListen)
        return next(msg);
    // Any message other than eWmKillFocus is treated as gaining the focus, so callers may pass
    // only the two focus messages.
    if (msg.m_uMsg == eWmKillFocus)
    {
        OnKillFocus();
        return next(msg);
    }
    TLResult const r = next(msg);
    OnSetFocus();
    return r;
}

TLResult CVXListBoxBase::ListWindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next,
                                        bool fListen)
{
    if (msg.m_uMsg == eWmSetFocus || msg.m_uMsg == eWmKillFocus)
        return PassFocus(msg, next, fListen);
    if (msg.m_uMsg != eWmReflect + eWmCommand)
        return next(msg);
    // The caret item is the one the user last acted on, also in a multiple-selection list, where
    // the current selection does not tell this. The notification ends here and is not passed to
    // next.
    int const iCaret = static_cast<int>(wnd.SendMessage(eLbGetCaretIndex));
    return fListen && OnListNotify(HighWord(msg.m_wParam), iCaret) ? 1 : 0;
}

bool CVXListBoxBase::IsSelected(int iIndex)
{
    // The control answers -1 for a bad index, hence the test for more than 0 and not for nonzero.
    if (CWnd* pWnd = GetWnd())
        return pWnd->SendMessage(eLbGetSel, static_cast<TWParam>(iIndex)) > 0;
    return iIndex >= 0 && iIndex < static_cast<int>(m_pending.size()) &&
           m_pending[static_cast<std::size_t>(iIndex)].m_fSelected;
}

CStr CVXListBoxBase::GetItemText(int iIndex)
{
    CWnd* pWnd = GetWnd();
    if (!pWnd)
    {
        if (iIndex < 0 || iIndex >= static_cast<int>(m_pending.size()))
            return CStr();
        return m_pending[static_cast<std::size_t>(iIndex)].m_sText;
    }
    TLResult const lLength =
        pWnd->SendMessage(Messages().m_uGetTextLen, static_cast<TWParam>(iIndex));
    if (lLength < 0)
        return CStr();
    // The control writes a terminating null as well, so the buffer has one character more than the
    // length. For "abc" that is 4, cut back to 3 below.
    std::wstring sText(static_cast<std::size_t>(lLength) + 1, L'\0');
    pWnd->SendMessage(Messages().m_uGetText, static_cast<TWParam>(iIndex),
                      reinterpret_cast<TLParam>(sText.data()));
    sText.resize(static_cast<std::size_t>(lLength));
    return CStr(sText);
}

std::uint32_t CVXListBoxBase::GetItemData(int iIndex)
{
    // With a window, a refused index returns the control's error as a word (-1 becomes
    // 0xFFFFFFFF); a pending list returns 0 instead.
    if (CWnd* pWnd = GetWnd())
        return static_cast<std::uint32_t>(
            pWnd->SendMessage(Messages().m_uGetData, static_cast<TWParam>(iIndex)));
    if (iIndex < 0 || iIndex >= static_cast<int>(m_pending.size()))
        return 0;
    return PendingWord(m_pending[static_cast<std::size_t>(iIndex)]);
}

void CVXListBoxBase::SetItemData(int iIndex, std::uint32_t nData)
{
    if (CWnd* pWnd = GetWnd())
    {
        pWnd->SendMessage(Messages().m_uSetData, static_cast<TWParam>(iIndex),
                          static_cast<TLParam>(nData));
        return;
    }
    if (iIndex >= 0 && iIndex < static_cast<int>(m_pending.size()))
    {
        SPendingItem& e = m_pending[static_cast<std::size_t>(iIndex)];
        // Both fields get the word, so PendingWord finds it whichever kind the list has.
        e.m_nData = e.m_nValue = nData;
    }
}

void CVXListBoxBase::ResetContent()
{
    SetChanged(false);
    m_pending.clear();
    m_iCurIndex = -1;
    if (CWnd* pWnd = GetWnd())
        pWnd->SendMessage(Messages().m_uReset);
}

std::vector<int> const& CVXListBoxBase::GetSelections()
{
    // The result lives in a member and is overwritten by the next call, so callers that keep it
    // need a copy.
    m_selection.clear();
    int const n = GetCount();
    for (int i = 0; i < n; ++i)
        if (IsSelected(i))
            m_selection.push_back(i);
    return m_selection;
}

int CVXListBoxBase::AddString(CStr const& sText)
{
    CWnd* pWnd = GetWnd();
    return pWnd ? static_cast<int>(pWnd->SendMessage(Messages().m_uAdd, 0, TextParam(sText))) : -1;
}

int CVXListBoxBase::InsertString(int iIndex, CStr const& sText)
{
    CWnd* pWnd = GetWnd();
    return pWnd ? static_cast<int>(pWnd->SendMessage(
                      Messages().m_uInsert, static_cast<TWParam>(iIndex), TextParam(sText)))
                : -1;
}

int CVXListBoxBase::FindPending(CStr const& sText) const
{
    // The first match wins and case is ignored, as in the control's own exact search.
    for (std::size_t i = 0; i < m_pending.size(); ++i)
        if (m_pending[i].m_sText.CompareNoCase(sText) == 0)
            return static_cast<int>(i);
    return -1;
}

int CVXListBoxBase::FindString(CStr const& sText)
{
    CWnd* pWnd = GetWnd();
    // An empty text is looked up among the pending items even with a window. This serves Attach,
    // which clears them only at its end; after that the answer is -1.
    if (!pWnd || sText.IsEmpty())
        return FindPending(sText);
    return static_cast<int>(
        pWnd->SendMessage(Messages().m_uFindExact, static_cast<TWParam>(-1), TextParam(sText)));
}

bool CVXListBoxBase::Attach(CVXBaseView* pView)
{
    if (GetWnd())
        return true;
    m_iCurIndex = -1;
    // On failure the pending items stay as they are, so a later Attach can still move them.
    if (!HookControl(pView, *GetObject()))
        return false;
    // All texts go in before any index is used, because in a sorted list a later text can shift an
    // earlier one. The second loop therefore finds each item again by its text.
    for (SPendingItem const& e : m_pending)
        AddString(e.m_sText);
    for (SPendingItem const& e : m_pending)
    {
        // Equal texts find the first of them: they share its index.
        int const i = FindString(e.m_sText);
        if (m_iDataKind == eDataData)
            SetItemData(i, e.m_nData);
        else if (m_iDataKind == eDataValue)
            SetItemValue(i, e.m_nValue);
        // The last entry marked as selected decides m_iCurIndex, which takes whatever SelectIndex
        // answers.
        if (e.m_fSelected)
            m_iCurIndex = SelectIndex(i, true);
    }
    m_pending.clear();
    return true;
}

void CVXListBoxBase::Refresh()
{
    // Goes through SetSelection, so a refresh also commits and fires Selection change.
    if (GetWnd())
        SetSelection(m_iCurIndex, true);
}
