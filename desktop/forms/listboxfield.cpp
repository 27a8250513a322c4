/*
 * Adapts the shared list code to two controls. Messages of both enter WindowProc, and
 * ListWindowProc in the base sorts them and calls OnListNotify with the notification code and the
 * caret item. For the plain list SelectIndex selects a row; for the check list it sets a check
 * box, and rows are selected through ChooseItem. The plain list also measures each text before
 * adding it.
 */
#include "listboxfield.h"

#include "baseview.h"
#include "dialogfont.h"
#include "winlists.h"

#include <algorithm>

namespace
{
// The width of a text whose tabs jump to the list's tab stops (dialog units of its font;
// none: every 32, one: every that many), as the list lays it out.
int TabbedWidth(CWnd const& wnd, std::wstring const& sText)
{
    CWinModel const& model = wnd.GetModel();
    CListBoxState const* pState = ListBoxStateOf(wnd);
    std::vector<int> const stops = pState ? pState->m_tabStops : std::vector<int>();
    SFontDesc const* pFont = model.GetFontDesc(wnd.GetFont());
    int const iAve = pFont ? pFont->m_iAveCharWidth : 6;
    // A dialog unit is a quarter of the average character width: with width 6 and no stops, 32 * 6
    // / 4 = 48 pixels. The lower bound of 1 keeps the division below from dividing by zero.
    int const iEvery = std::max(1, (stops.size() == 1 ? stops[0] : 32) * iAve / 4);
    int x = 0;
    std::size_t uStart = 0;
    for (std::size_t k = 0;; ++k)
    {
        std::size_t const uTab = sText.find(L'\t', uStart);
        // Without a further tab uTab is npos, and substr takes the rest of the text.
        x += model.MeasureText(wnd.GetFont(), sText.substr(uStart, uTab - uStart));
        if (uTab == std::wstring::npos)
            return x;
        // With several stops, the k-th tab uses the k-th stop; tabs beyond the last go to the next
        // multiple of iEvery. With iEvery 48, x = 12 goes to 48 and x = 48 to 96.
        int const iStop =
            stops.size() > 1 && k < stops.size() ? stops[k] * iAve / 4 : (x / iEvery + 1) * iEvery;
        // Text already past its stop still moves on by one pixel, so x never goes back.
        x = std::max(iStop, x + 1);
        uStart = uTab + 1;
    }
}
} // namespace

CVXListBoxField::CVXListBoxField(CVXBaseView* pView, SRect const& rect, std::uint32_t uStyle,
                                 int iControlId)
    : CVXListBoxBase(iControlId)
{
    // Created here, it is never attached: its flag follows its state now.
    if (CreateControl(pView, EWndKind::eListBox, rect, uStyle ? uStyle : 0x50A10003u))
        m_fNotifications = GetSafeWnd()->IsEnabled();
}

bool CVXListBoxField::Attach(CVXBaseView* pView)
{
    if (GetSafeWnd())
        return true;
    if (!CVXListBoxBase::Attach(pView))
        return false;
    m_fNotifications = IsEnabled();
    GetSafeWnd()->SendMessage(eWmSetFont, GetDialogFont(), 0);
    return true;
}

int CVXListBoxField::SelectIndex(int iIndex, bool fSelect)
{
    if (!m_fNotifications)
        return -1;
    return SelectListItem(iIndex, fSelect);
}

void CVXListBoxField::WidenExtent(CStr const& sText)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    int const iWidth = (pWnd->GetStyle() & eLbsUseTabStops)
                           ? TabbedWidth(*pWnd, sText.Text()) + 2
                           : pWnd->GetModel().MeasureText(pWnd->GetFont(), sText.Text()) + 3;
    // The extent only grows. A text 100 pixels wide without tab stops gives 103 and sets 106; a
    // following one of 101 gives 104 and changes nothing.
    if (iWidth > pWnd->SendMessage(eLbGetHorizontalExtent))
        pWnd->SendMessage(eLbSetHorizontalExtent, static_cast<TWParam>(iWidth + 3));
}

int CVXListBoxField::AddString(CStr const& sText)
{
    // Attach in the base adds the pending texts through this override, so they are measured as
    // well.
    WidenExtent(sText);
    return CVXListBoxBase::AddString(sText);
}

int CVXListBoxField::InsertString(int iIndex, CStr const& sText)
{
    WidenExtent(sText);
    return CVXListBoxBase::InsertString(iIndex, sText);
}

TLResult CVXListBoxField::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    return ListWindowProc(wnd, msg, next, m_fNotifications);
}

bool CVXListBoxField::OnListNotify(unsigned int uCode, int iCaret)
{
    if (uCode == eLbnSelChange)
    {
        // The index is stored and committed before the hook and the event, so both see the
        // finished state. The hook's answer is not used.
        m_iCurIndex = iCaret;
        Commit();
        OnSelChangeHook();
        Fire(eEventSelChange, m_iCurIndex);
        return true;
    }
    if (uCode == eLbnDblClk)
    {
        // A double click leaves the current index alone and commits nothing.
        Fire(eEventDblClick, iCaret);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------

bool CVXCheckListBoxField::Attach(CVXBaseView* pView)
{
    if (GetSafeWnd())
        return true;
    // The styles go on before the pending items move in: an owner-drawn list without
    // strings would keep none of their texts.
    CWnd* pParent = pView ? pView->GetWnd() : nullptr;
    if (CWnd* pList = pParent ? pParent->GetDlgItem(m_iControlId) : nullptr)
    {
        std::uint32_t const uWanted = eLbsOwnerDrawFixed | eLbsHasStrings;
        if ((pList->GetStyle() & uWanted) != uWanted)
            pList->ModifyStyle(0, uWanted);
    }
    if (!CVXListBoxBase::Attach(pView))
        return false;
    m_fNotifications = IsEnabled();
    // Row 0 is selected without an event, and the earlier event state is put back rather than
    // simply switched on. SetSelection still commits. It selects the row through ChooseItem, so no
    // check box changes; in an empty list the control refuses and the current index becomes -1.
    bool const fEvents = AreEventsEnabled();
    EnableEvents(false);
    SetSelection(0, true);
    EnableEvents(fEvents);
    GetSafeWnd()->SendMessage(eWmSetFont, GetDialogFont(), 0);
    return true;
}

int CVXCheckListBoxField::SelectText(CStr const& sText, bool fSelect)
{
    // Unlike the base version, this sets the check box only: the current index stays, and nothing
    // is committed or fired.
    int const i = FindString(sText);
    if (!GetSafeWnd())
    {
        if (i >= 0)
            m_pending[static_cast<std::size_t>(i)].m_fSelected = fSelect;
        return i;
    }
    return SelectIndex(i, fSelect);
}

int CVXCheckListBoxField::SelectIndex(int iIndex, bool fSelect)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return -1;
    // PutItem and Attach select through here, so an item added with fSelect true ends up checked,
    // and one added with false is unchecked.
    return pWnd->SendMessage(eClbSetCheck, static_cast<TWParam>(iIndex), fSelect ? 1 : 0) ==
                   s_lLbErr
               ? -1
               : iIndex;
}

bool CVXCheckListBoxField::IsItemChecked(int iIndex)
{
    CWnd* pWnd = GetSafeWnd();
    // Only the answer 1 counts, so an error is not taken for a check mark.
    return pWnd && pWnd->SendMessage(eClbGetCheck, static_cast<TWParam>(iIndex)) == 1;
}

TLResult CVXCheckListBoxField::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    return ListWindowProc(wnd, msg, next, true);
}

bool CVXCheckListBoxField::OnListNotify(unsigned int uCode, int iCaret)
{
    switch (uCode)
    {
    case eLbnSelChange:
        // Moving to another row changes no check box, so there is nothing to commit.
        m_iCurIndex = iCaret;
        Fire(eEventSelChange, iCaret);
        return true;
    case eLbnDblClk:
        Fire(eEventDblClick, iCaret);
        return true;
    case eClbnChkChange:
        // The caret item is taken as the toggled one.
        m_iCurIndex = iCaret;
        Commit();
        OnSelChangeHook();
        Fire(eEventCheckChange, iCaret);
        return true;
    default:
        return false;
    }
}
