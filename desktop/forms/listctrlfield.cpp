/*
 * Hooks a report-style list view of a dialog and turns its messages into field events. Attach
 * subclasses the control and sets its styles; from then on WindowProc sees the messages first,
 * passes focus and key messages on around its own hooks, and answers the reflected notifications
 * itself. A header click goes from there to OnColumnClick, which moves the sort mark through
 * MarkColumn and has the control sort its rows with the comparer. Sort column and direction stay
 * stored between clicks, which is how a repeated click is told from one on a new column.
 */
#include "listctrlfield.h"

#include "baseview.h"
#include "dialogfont.h"

CVXListCtrlField::CVXListCtrlField(int iControlId, bool fMultiSelect, TLvCompare pfnCompare)
    : CVXField(iControlId), m_pfnCompare(pfnCompare), m_fMultiSelect(fMultiSelect)
{
    HasModernCommonControls();
}

bool CVXListCtrlField::HasModernCommonControls()
{
    // The window layer's header draws the sort arrows itself, as the common controls from
    // version 6 on do; the bitmap arrows for older ones are never needed.
    return true;
}

void CVXListCtrlField::OnKeyUpHook(unsigned int, unsigned int, unsigned int) {}

bool CVXListCtrlField::Attach(CVXBaseView* pView)
{
    // A second call leaves the styles, the font and the notifications flag as they are.
    if (GetSafeWnd())
        return true;
    if (!AttachControl(pView, *this))
        return false;
    CWnd* pWnd = GetSafeWnd();
    pWnd->SendMessage(eLvmSetExtendedStyle, eLvsExFullRowSelect, eLvsExFullRowSelect);
    // Bits are only added, none removed: a multi-select field keeps the styles the control came
    // with.
    if (!m_fMultiSelect)
        pWnd->ModifyStyle(0, eLvsShowSelAlways | eLvsSingleSel);
    // A value given through SetNotifications before this call is replaced by the enabled state at
    // this moment.
    m_fNotifications = IsEnabled();
    pWnd->SendMessage(eWmSetFont, GetDialogFont(), 0);
    return true;
}

int CVXListCtrlField::InsertColumnChars(int iColumn, CStr const& sHeading, int iChars)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return -1;
    // A local copy, because the column structure wants a writable pointer; it has to live until
    // the message has been answered.
    std::wstring sText = sHeading.Text();
    SLvColumn col;
    col.m_uMask = eLvcfFmt | eLvcfWidth | eLvcfText | eLvcfSubItem;
    col.m_iFmt = eLvcfmtLeft;
    // Ten characters with an H 8 units wide make a column 80 wide.
    col.m_cx = iChars * pWnd->GetModel().MeasureText(pWnd->GetFont(), L"H");
    col.m_pszText = sText.data();
    col.m_iSubItem = iColumn;
    return static_cast<int>(pWnd->SendMessage(eLvmInsertColumn, static_cast<TWParam>(iColumn),
                                              reinterpret_cast<TLParam>(&col)));
}

void CVXListCtrlField::ClearSelection(int iIndex)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    SLvItem item;
    // Only bits named in the mask change, so the row loses its selection but keeps its focus and
    // other states.
    item.m_uState = 0;
    item.m_uStateMask = eLvisSelected;
    // The control takes -1 for every row.
    pWnd->SendMessage(eLvmSetItemState, static_cast<TWParam>(iIndex),
                      reinterpret_cast<TLParam>(&item));
}

void CVXListCtrlField::MarkColumn(CWnd& wnd, int iColumn, bool fMark)
{
    TWndHandle const hHeader = static_cast<TWndHandle>(wnd.SendMessage(eLvmGetHeader));
    CWinModel& model = wnd.GetModel();
    SHdItem item;
    item.m_uMask = eHdiFormat;
    // The item is read first so that writing it back keeps the format bits other than the two sort
    // marks. A negative column, or one the header does not have, ends here.
    if (iColumn < 0 || !model.SendMessage(hHeader, eHdmGetItem, static_cast<TWParam>(iColumn),
                                          reinterpret_cast<TLParam>(&item)))
        return;
    // Both marks come off before one is set, or a change of direction would leave the two
    // together.
    item.m_iFmt &= ~(eHdfSortUp | eHdfSortDown);
    // The marks are the program's own: down for ascending, up for descending.
    if (fMark)
        item.m_iFmt |= m_fSortAscending ? eHdfSortDown : eHdfSortUp;
    model.SendMessage(hHeader, eHdmSetItem, static_cast<TWParam>(iColumn),
                      reinterpret_cast<TLParam>(&item));
}

void CVXListCtrlField::OnColumnClick(CWnd& wnd, int iColumn)
{
    bool const fCanSort = m_pfnCompare && wnd.SendMessage(eLvmGetItemCount) >= 3;
    if (m_iSortColumn >= 0)
    {
        // The old mark goes even if the list cannot sort any more, for example after rows were
        // removed; column and direction stay stored.
        MarkColumn(wnd, m_iSortColumn, false);
        if (!fCanSort)
            return;
        // With column 2 ascending, a click on 2 gives descending and another one ascending again,
        // while a click on 3 starts ascending.
        m_fSortAscending = iColumn != m_iSortColumn || !m_fSortAscending;
    }
    else if (!fCanSort)
        return;
    else
        m_fSortAscending = true; // the first click sorts too, though the owner set no column
    m_iSortColumn = iColumn;
    MarkColumn(wnd, m_iSortColumn, true);
    wnd.SendMessage(eLvmSetSelectedColumn, static_cast<TWParam>(m_iSortColumn));
    if (CWnd* pHeader =
            wnd.GetModel().FromHandle(static_cast<TWndHandle>(wnd.SendMessage(eLvmGetHeader))))
        pHeader->Invalidate();
    if (m_iSortColumn < 0)
        return;
    // Column and direction travel to the comparer in one signed number. The 1 is added because
    // column 0 could carry no sign: it gives 1 or -1, and column 2 gives 3 or -3.
    TLParam const lSort = m_fSortAscending ? m_iSortColumn + 1 : -(m_iSortColumn + 1);
    wnd.SendMessage(eLvmSortItems, static_cast<TWParam>(lSort),
                    reinterpret_cast<TLParam>(m_pfnCompare));
}

TLResult CVXListCtrlField::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmSetFocus:
    {
        TLResult const r = next(msg);
        if (m_fNotifications)
            OnSetFocus();
        return r;
    }
    // The field hears of the loss before the control does, the reverse of the order for gaining
    // the focus.
    case eWmKillFocus:
        if (m_fNotifications)
            OnKillFocus();
        return next(msg);
    case eWmKeyUp:
    {
        TLResult const r = next(msg);
        auto const u = static_cast<std::uintptr_t>(msg.m_lParam);
        OnKeyUpHook(static_cast<unsigned int>(msg.m_wParam), LowWord(u), HighWord(u));
        return r;
    }
    // Answered here without calling next, so these never reach the control's own procedure.
    case eWmReflect + eWmNotify:
    {
        auto const* pHdr = reinterpret_cast<SNmHdr const*>(msg.m_lParam);
        if (!m_fNotifications || !pHdr)
            return 0;
        std::uint32_t const nId = static_cast<std::uint32_t>(m_iControlId);
        switch (pHdr->m_iCode)
        {
        case eNmClick:
        case eNmRClick:
            FireEvent(this, eEventClick, nId, 0);
            return 1;
        case eNmDblClk:
            FireEvent(this, eEventDblClick, nId, 0);
            return 1;
        case eLvnItemChanged:
        {
            auto const* pNm = reinterpret_cast<SNmListView const*>(pHdr);
            // Moving the selection from row 2 to row 5 reports a change for both rows; only the
            // one for row 5 has the selected bit in its new state and passes.
            if ((pNm->m_uChanged & eLvifState) == 0 || (pNm->m_uNewState & eLvisSelected) == 0)
                return 0;
            FireEvent(this, eEventSelChange, nId, 0);
            return 1;
        }
        case eLvnColumnClick:
            OnColumnClick(wnd, reinterpret_cast<SNmListView const*>(pHdr)->m_iSubItem);
            return 1;
        default:
            return 0;
        }
    }
    default:
        return next(msg);
    }
}
