#include "vxview.h"

#include <algorithm>

CVXView::CVXView(CVXViewFrame* pFrame, SRect const& rect, int iTemplateId)
    : CVXFieldView(pFrame, iTemplateId)
{
    CreateViewWindow(EWndKind::eDialog, iTemplateId, 0x54000000u, rect, true);
}

void CVXView::AddLayoutField(CVXField* pField, int iKind)
{
    if (!pField || FindField(pField->GetControlId()))
        return;
    AddField(pField);
    SLayoutEntry const entry{pField, iKind};
    auto const itFirstRight = std::find_if(m_layout.begin(), m_layout.end(),
                                           [](SLayoutEntry const& e) { return e.m_iKind == 1; });
    if (iKind == 1)
        m_layout.insert(itFirstRight, entry);
    else
        m_layout.push_back(entry);
    CheckControlSizes();
}

void CVXView::LayoutFields()
{
    CWnd* pWnd = GetSafeWnd();
    CWnd* pFrame = m_pFrame ? m_pFrame->GetWnd() : nullptr;
    if (!pWnd || m_layout.empty() || (pFrame && pFrame->IsIconic()))
        return;
    SRect const client = pWnd->GetClientRect();
    if (client.Width() == 0 || client.Height() == 0)
        return;
    int const iMid = client.Height() / 2;
    int iTotal = 0;
    bool fSpread = false;
    for (SLayoutEntry const& e : m_layout)
    {
        if (CWnd* p = e.m_pField->GetWnd())
            iTotal += p->GetRect().Width();
        fSpread = fSpread || e.m_iKind == 3;
    }
    int const iSpaces = std::max<int>(1, static_cast<int>(m_layout.size()) - 1);
    int const iFree = client.Width() - iTotal - 2 * eMargin;
    int iGap = eMaxGap;
    if (fSpread && iFree >= 0)
        iGap = iFree / iSpaces;
    else if (iFree >= 0)
        iGap = std::min(iFree / iSpaces, static_cast<int>(eMaxGap));

    int iRight = client.Width() - eMargin; // where the next kind 1 ends
    int iLeft = eMargin;                   // where the next kind 2 or 3 begins
    int iPrevLeft = eMargin;
    for (SLayoutEntry const& e : m_layout)
    {
        CWnd* p = e.m_pField->GetWnd();
        if (!p)
            continue;
        int const cx = p->GetRect().Width();
        int const cy = p->GetRect().Height();
        int x = iPrevLeft;
        if (e.m_iKind == 1)
        {
            x = iRight - cx;
            iRight = x - iGap;
        }
        else if (e.m_iKind == 2 || e.m_iKind == 3)
        {
            x = iLeft;
            iLeft = x + cx + iGap;
        }
        int const y = iMid - cy / 2;
        p->MoveWindow(SRect{x, y, x + cx, y + cy});
        iPrevLeft = x;
    }
    pWnd->Invalidate();
}

TLResult CVXView::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    if (msg.m_uMsg == eWmEraseBkgnd)
        return msg.m_wParam && EraseBackground(*reinterpret_cast<IDeviceContext*>(msg.m_wParam))
                   ? 1
                   : 0;
    return CVXFieldView::WindowProc(wnd, msg, next);
}

// ---------------------------------------------------------------------------------------

CVXDrawView::CVXDrawView(CVXViewFrame* pFrame, SRect const& rect, TColorRef crBackground)
    : CVXViewWnd(pFrame, 0)
{
    m_crBackground = crBackground;
    bool const fClient = rect.Height() == 0 && rect.Width() != 0;
    CreateViewWindow(EWndKind::eGeneric, 0, 0x50000000u, fClient ? SRect{} : rect, fClient);
}

void CVXDrawView::SetBounds(SRect const& rect)
{
    if (CWnd* pWnd = GetSafeWnd())
    {
        pWnd->MoveWindow(rect);
        if (CWnd* p = GetSafeWnd())
            p->Invalidate();
    }
}

TLResult CVXDrawView::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    auto* pDC = reinterpret_cast<IDeviceContext*>(msg.m_wParam);
    switch (msg.m_uMsg)
    {
    case eWmEraseBkgnd:
        return pDC && EraseBackground(*pDC) ? 1 : 0;
    case eWmPaint:
        if (!pDC)
            return next(msg);
        Draw(*pDC);
        return 1;
    default:
        return CVXViewWnd::WindowProc(wnd, msg, next);
    }
}
