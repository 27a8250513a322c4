// How the tab control looks: the button face, a raised page below the row of tabs, each tab
// drawn by its owner (owner-drawn controls) or as its centred text, then outlined light at
// the top and left and dark at the right, open into the page when selected; the focused
// tab has the focus rectangle while the control has the focus.
#include "winlists.h"
#include "winpaint.h"
#include "wintab.h"

void PaintTabControl(CWnd& wnd, IDeviceContext& dc)
{
    CWinModel& model = wnd.GetModel();
    TWndHandle const h = wnd.GetHandle();
    SRect const rc = wnd.GetClientRect();
    dc.FillRect(rc, s_crButtonFace);
    CTabControlState const* pSt = TabControlStateOf(wnd);
    int const n = pSt ? static_cast<int>(pSt->m_items.size()) : 0;
    int const yPage = TabRowBottom(wnd);

    dc.DrawLine({rc.m_left, rc.m_bottom - 1}, {rc.m_right, rc.m_bottom - 1}, s_crDarkShadow);
    dc.DrawLine({rc.m_right - 1, yPage}, {rc.m_right - 1, rc.m_bottom - 1}, s_crDarkShadow);
    dc.DrawLine({rc.m_left, yPage}, {rc.m_left, rc.m_bottom - 1}, s_crLight);
    int const iSel = pSt ? pSt->m_iCurSel : -1;
    SRect const rSel = TabItemRect(wnd, iSel);
    if (rSel.IsEmpty())
        dc.DrawLine({rc.m_left, yPage}, {rc.m_right - 1, yPage}, s_crLight);
    else
    {
        dc.DrawLine({rc.m_left, yPage}, {rSel.m_left, yPage}, s_crLight);
        dc.DrawLine({rSel.m_right, yPage}, {rc.m_right - 1, yPage}, s_crLight);
    }

    bool const fOwnerDraw = (wnd.GetStyle() & eTcsOwnerDrawFixed) != 0;
    for (int i = 0; i < n; ++i)
    {
        SRect const r = TabItemRect(wnd, i);
        dc.SelectFont(*model.GetFontDesc(wnd.GetFont()));
        dc.SetTextColor(wnd.IsEnabled() ? s_crFrame : s_crGrayText);
        if (fOwnerDraw)
        {
            SDrawItem di;
            di.m_uCtlType = eOdtTab;
            di.m_uCtlId = static_cast<unsigned>(wnd.GetDlgCtrlId());
            di.m_iItem = i;
            di.m_uAction = eOdaDrawEntire;
            di.m_uState = (i == iSel ? eOdsSelected : 0u) | (wnd.IsEnabled() ? 0u : eOdsDisabled);
            di.m_hWndItem = h;
            di.m_pDC = &dc;
            di.m_rcItem = r;
            di.m_lItemData = pSt->m_items[static_cast<std::size_t>(i)].m_lParam;
            SendToOwner(wnd, eWmDrawItem, static_cast<TWParam>(wnd.GetDlgCtrlId()),
                        reinterpret_cast<TLParam>(&di));
            dc.SetBkMode(eBkTransparent); // what the owner left is not the control's
            // The owner may have taken the control away while it drew.
            if (!model.FromHandle(h) || TabControlStateOf(wnd) != pSt ||
                static_cast<int>(pSt->m_items.size()) != n)
                return;
        }
        else
            dc.DrawText(r, pSt->m_items[static_cast<std::size_t>(i)].m_sText,
                        eDtCenter | eDtVCenter | eDtSingleLine);
        dc.DrawLine({r.m_left, r.m_top}, {r.m_right - 1, r.m_top}, s_crLight);
        dc.DrawLine({r.m_left, r.m_top + 1}, {r.m_left, r.m_bottom}, s_crLight);
        dc.DrawLine({r.m_right - 1, r.m_top + 1}, {r.m_right - 1, r.m_bottom}, s_crDarkShadow);
    }
    if (model.GetFocus() == h && pSt && pSt->m_iCurFocus >= 0 && pSt->m_iCurFocus < n)
    {
        SRect const r = TabItemRect(wnd, pSt->m_iCurFocus);
        dc.SetTextColor(s_crFrame);
        dc.DrawFocusRect(SRect{r.m_left + 3, r.m_top + 3, r.m_right - 3, r.m_bottom - 3});
    }
}
