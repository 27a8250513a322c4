#include "rpttabctrl.h"

#include "reporttypewin.h"
#include "wintab.h"

bool CRptTabCtrl::Create(CWnd& parent, SRect const& rect, int iId, std::uint32_t uStyle)
{
    SCreateParams params;
    params.m_eKind = EWndKind::eTabControl;
    params.m_iId = iId;
    params.m_uStyle = eWsChild | eWsVisible | uStyle;
    params.m_rect = rect;
    params.m_hParent = parent.GetHandle();
    params.m_sClassName = s_szTabControlClass;
    params.m_sText = L"Report Tab Control";
    if (!CreateWindow(parent.GetModel(), params))
        return false;
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->SendMessage(eWmSetFont, static_cast<TWParam>(parent.GetModel().FindOrCreateFont(
                                          MakeDialogFontDesc(L"MS Sans Serif", 8))));
    UpdateDisplayRect();
    return true;
}

void CRptTabCtrl::InsertReportTab(CStr const& sText, short nIndex, TLParam param)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    int const iCount = GetItemCount();
    int const iAt = nIndex < 0 || nIndex >= iCount ? iCount : nIndex;
    std::wstring sCopy = sText.Text();
    STcItem item;
    item.m_uMask = eTcifText | eTcifParam;
    item.m_pszText = sCopy.data();
    item.m_lParam = param;
    pWnd->SendMessage(eTcmInsertItem, static_cast<TWParam>(iAt), reinterpret_cast<TLParam>(&item));
    UpdateDisplayRect();
}

void CRptTabCtrl::ClearTabs()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    for (int i = GetItemCount() - 1; i >= 0; --i)
        pWnd->SendMessage(eTcmDeleteItem, static_cast<TWParam>(i));
}

int CRptTabCtrl::GetItemCount() const
{
    CWnd* pWnd = GetSafeWnd();
    return pWnd ? static_cast<int>(pWnd->SendMessage(eTcmGetItemCount)) : 0;
}

TLParam CRptTabCtrl::GetParamAt(int iIndex) const
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd || iIndex < 0)
        return 0;
    STcItem item;
    item.m_uMask = eTcifParam;
    if (!pWnd->SendMessage(eTcmGetItem, static_cast<TWParam>(iIndex),
                           reinterpret_cast<TLParam>(&item)))
        return 0;
    return item.m_lParam;
}

int CRptTabCtrl::FindTabByParam(TLParam param) const
{
    for (int i = 0, n = GetItemCount(); i < n; ++i)
        if (GetParamAt(i) == param)
            return i;
    return -1;
}

TLParam CRptTabCtrl::GetSelectedParam() const
{
    CWnd* pWnd = GetSafeWnd();
    return pWnd ? GetParamAt(static_cast<int>(pWnd->SendMessage(eTcmGetCurSel))) : 0;
}

bool CRptTabCtrl::SelectTab(short nIndex)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return false;
    int const iCount = GetItemCount();
    int const iAt = nIndex < 0 ? 0 : (nIndex > iCount ? iCount : nIndex);
    bool const fSelected =
        iAt < iCount && pWnd->SendMessage(eTcmSetCurSel, static_cast<TWParam>(iAt)) != -1;
    if (m_pNotify)
        return m_pNotify->OnTabSelChange();
    return fSelected;
}

bool CRptTabCtrl::SelectTabByParam(TLParam param)
{
    int const i = FindTabByParam(param);
    if (i < 0)
        return false;
    SelectTab(static_cast<short>(i));
    return true;
}

void CRptTabCtrl::UpdateDisplayRect()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    if (!m_fRowMeasured && GetItemCount() > 0)
    {
        m_iRowHeight = TabRowBottom(*pWnd) - 1;
        m_fRowMeasured = true;
    }
    // The system's sizing frame is 4 pixels here.
    SRect rc = pWnd->GetClientRect();
    rc = {rc.m_left + 4, rc.m_top + 4 + m_iRowHeight, rc.m_right - 4, rc.m_bottom - 4};
    if (rc.m_bottom < rc.m_top)
        rc.m_bottom = rc.m_top;
    if (rc.m_right < rc.m_left)
        rc.m_right = rc.m_left;
    m_rcDisplay = rc;
}

void CRptTabCtrl::TakeFocus()
{
    CFocusItem::TakeFocus();
    if (CWnd* pWnd = GetSafeWnd(); pWnd && pWnd->GetModel().GetFocus() != pWnd->GetHandle())
        pWnd->GetModel().SetFocus(pWnd->GetHandle());
}

TLResult CRptTabCtrl::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    if (CReportTypeWin::PassMenuKey(wnd, msg))
        return 0;
    if (msg.m_uMsg == eWmSetFocus)
        CFocusItem::TakeFocus();
    if (msg.m_uMsg == eWmKeyDown && msg.m_wParam == eVkTab)
    {
        if (wnd.GetModel().IsKeyDown(eVkShift))
            FocusPrevious();
        else if (!wnd.GetModel().IsKeyDown(eVkControl))
            FocusNext();
    }
    if (msg.m_uMsg == eWmSize)
    {
        TLResult const r = next(msg);
        UpdateDisplayRect();
        return r;
    }
    if (msg.m_uMsg == eWmReflect + eWmNotify && msg.m_lParam)
    {
        auto const* pHdr = reinterpret_cast<SNmHdr const*>(msg.m_lParam);
        if (pHdr->m_iCode == eTcnSelChange && m_pNotify)
            m_pNotify->OnTabSelChange();
    }
    return CSubclassWnd::WindowProc(wnd, msg, next);
}
