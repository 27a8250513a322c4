#include "reportitemview.h"

#include "reporttypewin.h"
#include "winmenu.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace
{
// (v × res + 50) div 100 and its inverse, in 64 bits so that a damaged rectangle from a
// file cannot overflow; the result is cut into the int range.
int ToInt(long long v)
{
    return static_cast<int>(
        std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
int HundredthsToPixels(int v, int nRes)
{
    return ToInt((static_cast<long long>(v) * nRes + 50) / 100);
}
int PixelsToHundredthsOf(int v, int nRes)
{
    return nRes == 0 ? 0 : ToInt((static_cast<long long>(v) * 100 + 50) / nRes);
}
// A float truncated to int; values outside the int range (a damaged rectangle) give the
// nearest end instead of undefined behaviour.
int TruncToInt(float f)
{
    if (!(f > -2147483648.0F))
        return std::numeric_limits<int>::min();
    if (!(f < 2147483648.0F))
        return std::numeric_limits<int>::max();
    return static_cast<int>(f);
}
float AsUnsignedFloat(long long v)
{
    return static_cast<float>(static_cast<std::uint32_t>(v));
}
} // namespace

// ---------------------------------------------------------------------------------------
// Links

void SItemLinks::Reset()
{
    m_pRightOf = m_pRightNeighbour = m_pBelow = m_pBelowNeighbour = nullptr;
    m_eHorzLink = m_eVertLink = eFree;
}

void SItemLinks::SetBelow(CReportDataItemViewBase* pView)
{
    m_pBelow = pView;
    m_eVertLink = eBelow;
    if (pView)
        pView->GetLinks().m_pBelowNeighbour = m_pOwner;
}

void SItemLinks::SetRightOf(CReportDataItemViewBase* pView)
{
    m_pRightOf = pView;
    m_eHorzLink = eRightOf;
    if (pView)
        pView->GetLinks().m_pRightNeighbour = m_pOwner;
}

namespace
{
// Walks the row from the owner: left while the direction is not 1, right while it is not
// 0; an item linked to the right of its neighbour by mode 1 ends the row. The owner comes
// first, then the nearer items.
template <class F> void WalkRow(SItemLinks const& links, int nDirection, F&& visit, int nDepth = 0)
{
    // A cycle of links ends after as many steps as a report may hold windows.
    if (nDepth > 10000)
        return;
    auto ok = [](CReportDataItemViewBase* p)
    { return p && (!p->GetItem() || p->GetItem()->m_nLinkMode1 != 1); };
    if (nDirection != 1 && ok(links.m_pRightOf) && links.m_pRightOf != links.m_pOwner)
    {
        visit(links.m_pRightOf);
        WalkRow(links.m_pRightOf->GetLinks(), 0, visit, nDepth + 1);
    }
    if (nDirection != 0 && ok(links.m_pRightNeighbour) && links.m_pRightNeighbour != links.m_pOwner)
    {
        visit(links.m_pRightNeighbour);
        WalkRow(links.m_pRightNeighbour->GetLinks(), 1, visit, nDepth + 1);
    }
}
} // namespace

int SItemLinks::RowBottom(int nDirection) const
{
    int b = m_pOwner && m_pOwner->GetItem() ? m_pOwner->GetItemRect().m_bottom : 0;
    WalkRow(*this, nDirection,
            [&b](CReportDataItemViewBase* p)
            {
                if (p->GetItem())
                    b = std::max(b, p->GetItemRect().m_bottom);
            });
    return b + 1;
}

CReportDataItemViewBase* SItemLinks::LastPlacedInRow(int nDirection) const
{
    CReportDataItemViewBase* pBest = m_pOwner;
    auto later = [](SPagePlacement const* a, SPagePlacement const* b)
    {
        // An item without a placement (not printed) never wins.
        if (!a)
            return false;
        if (!b)
            return true;
        return a->m_nPage > b->m_nPage ||
               (a->m_nPage == b->m_nPage && a->m_rcOnPage.m_bottom > b->m_rcOnPage.m_bottom);
    };
    WalkRow(*this, nDirection,
            [&](CReportDataItemViewBase* p)
            {
                if (later(p->LastPlacement(), pBest ? pBest->LastPlacement() : nullptr))
                    pBest = p;
            });
    return pBest;
}

// ---------------------------------------------------------------------------------------
// The view

CReportDataItemViewBase::CReportDataItemViewBase()
{
    m_links.m_pOwner = this;
}

CReportDataItemViewBase::~CReportDataItemViewBase()
{
    UnlinkData();
    DestroyHeldWindow();
}

void CReportDataItemViewBase::LinkData(CReportDataItemBase* pData)
{
    CLinkView<CReportDataItemBase>::LinkData(pData);
    if (m_fOwnRect && pData)
        SetLayoutRect(pData->GetRect(), true);
}

void CReportDataItemViewBase::OnDataChange(std::uint32_t ulCode)
{
    if (m_fHoldChanges)
    {
        DeferChange(ulCode);
        return;
    }
    ApplyChange(ulCode);
}

void CReportDataItemViewBase::ApplyChange(std::uint32_t ulCode)
{
    switch (ulCode)
    {
    case 0:
    case 3:
        UpdatePlacement();
        break;
    case 1:
        UpdatePosition();
        break;
    case 2:
        UpdateSize();
        break;
    case 5:
        Redraw();
        break;
    default:
        break;
    }
}

void CReportDataItemViewBase::HoldChanges(bool fHold)
{
    m_fHoldChanges = fHold;
    if (fHold)
        return;
    while (!m_heldCodes.empty() && !m_fHoldChanges)
    {
        std::uint32_t const ulCode = m_heldCodes.front();
        m_heldCodes.erase(m_heldCodes.begin());
        OnDataChange(ulCode);
    }
}

void CReportDataItemViewBase::DeferChange(std::uint32_t ulCode)
{
    if (std::find(m_heldCodes.begin(), m_heldCodes.end(), ulCode) == m_heldCodes.end())
        m_heldCodes.push_back(ulCode);
}

void CReportDataItemViewBase::UpdatePlacement()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    SRect const r = GetPixelRect();
    int h = 0;
    int v = 0;
    if (CWnd* pParent = pWnd->GetParent())
    {
        h = pParent->GetScrollInfo(eSbHorz).m_iPos;
        v = pParent->GetScrollInfo(eSbVert).m_iPos;
    }
    pWnd->MoveWindow({r.m_left - h, r.m_top - v, r.m_right - h + 1, r.m_bottom - v + 1});
    pWnd->Invalidate();
}

bool CReportDataItemViewBase::CreateChild(CWnd* pParent, std::uint32_t uStyle)
{
    if (!pParent || GetSafeWnd())
        return false;
    SRect const r = GetItem() ? GetPixelRect() : SRect{};
    SCreateParams params;
    params.m_uStyle = eWsChild | eWsVisible | uStyle;
    params.m_sText = GetName().Text();
    params.m_rect = GetItem() ? SRect{r.m_left, r.m_top, r.m_right + 1, r.m_bottom + 1} : r;
    params.m_hParent = pParent->GetHandle();
    if (!CreateWindow(pParent->GetModel(), params))
        return false;
    m_clrFrame = GetSysColor(eColorWindow);
    return true;
}

bool CReportDataItemViewBase::CreateItemWindow(CReportDataItemBase* pItem, CWnd* pParent)
{
    if (!pParent || GetSafeWnd())
        return false;
    AttachToParent(pItem, pParent);
    return CreateChild(pParent, 0);
}

void CReportDataItemViewBase::ReadDeviceResolution(CWnd* /*pWnd*/)
{
    // The model's screen has 96 logical pixels per inch both ways.
    SDeviceCaps const caps;
    m_nResX = caps.m_iDpiX;
    m_nResY = caps.m_iDpiY;
}

void CReportDataItemViewBase::SetScrollOffset(int nOffset)
{
    m_nVertOffset = nOffset;
    UpdatePosition();
}

void CReportDataItemViewBase::SetExtent(int x, int y)
{
    m_nPrintOriginX = x;
    m_nPrintOriginY = y;
}

void CReportDataItemViewBase::AttachToParent(CReportDataItemBase* pData, CWnd* pParent)
{
    m_hParentWin = 0;
    m_pParentWnd = nullptr;
    if (pParent)
        for (CWndHook* pHook : pParent->GetHooks())
            if (auto* pWin = dynamic_cast<CReportTypeWin*>(pHook);
                pWin && pWin->GetSafeHwnd() == pParent->GetHandle())
            {
                m_pParentWnd = pParent;
                m_hParentWin = pParent->GetHandle();
            }
    ReadDeviceResolution(pParent);
    if (pData)
        LinkData(pData);
}

CReportTypeWin* CReportDataItemViewBase::GetParentWin() const
{
    if (!m_hParentWin || !GetModel() || GetModel()->FromHandle(m_hParentWin) != m_pParentWnd)
        return nullptr;
    for (CWndHook* pHook : m_pParentWnd->GetHooks())
        if (auto* pWin = dynamic_cast<CReportTypeWin*>(pHook))
            return pWin;
    return nullptr;
}

bool CReportDataItemViewBase::IsSelectable() const
{
    CReportDataItemBase const* pItem = GetItem();
    return pItem && (pItem->m_byFlags & CReportDataItemBase::eFlagEditable) != 0;
}

int CReportDataItemViewBase::VertOffsetPixels() const
{
    // The offset goes with the horizontal resolution, as the layout always had it.
    return HundredthsToPixels(m_nVertOffset, m_nResX);
}

SRect CReportDataItemViewBase::GetPixelRect() const
{
    if (m_fOwnRect)
        return m_rcOwn;
    CReportDataItemBase const* pItem = GetItem();
    if (!pItem || m_nResX == 0)
        return {};
    SRect const& rc = pItem->GetRect();
    int const off = VertOffsetPixels();
    return {HundredthsToPixels(rc.m_left, m_nResX), HundredthsToPixels(rc.m_top, m_nResY) + off,
            HundredthsToPixels(rc.m_right, m_nResX) + 1,
            HundredthsToPixels(rc.m_bottom, m_nResY) + off + 1};
}

SRect CReportDataItemViewBase::GetItemRect() const
{
    if (m_fOwnRect)
    {
        // In the item's terms: without the header's offset, as the model's rectangle is.
        SRect rc = PixelsToHundredths(m_rcOwn);
        rc.m_top -= m_nVertOffset;
        rc.m_bottom -= m_nVertOffset;
        return rc;
    }
    CReportDataItemBase const* pItem = GetItem();
    return pItem ? pItem->GetRect() : SRect{};
}

SRect CReportDataItemViewBase::PixelsToHundredths(SRect const& rc) const
{
    if (m_nResX == 0)
        return {};
    return {PixelsToHundredthsOf(rc.m_left, m_nResX), PixelsToHundredthsOf(rc.m_top, m_nResY),
            PixelsToHundredthsOf(rc.m_right, m_nResX), PixelsToHundredthsOf(rc.m_bottom, m_nResY)};
}

void CReportDataItemViewBase::NotifyOwn(std::uint32_t ulCode)
{
    OnDataChange(ulCode);
}

void CReportDataItemViewBase::SetLayoutRect(SRect const& rc, bool fNotify)
{
    if (m_fOwnRect)
    {
        int const off = VertOffsetPixels();
        SetPixelRect({HundredthsToPixels(rc.m_left, m_nResX),
                      HundredthsToPixels(rc.m_top, m_nResY) + off,
                      HundredthsToPixels(rc.m_right, m_nResX),
                      HundredthsToPixels(rc.m_bottom, m_nResY) + off},
                     fNotify);
        return;
    }
    if (CReportDataItemBase* pItem = GetItem())
        pItem->SetRect(rc, fNotify);
}

void CReportDataItemViewBase::SaveLayoutRect()
{
    m_rcOwn = GetPixelRect();
    m_fOwnRect = true;
}

void CReportDataItemViewBase::ClearLayoutRect()
{
    m_rcOwn = {};
    m_fOwnRect = false;
}

void CReportDataItemViewBase::SetPixelRect(SRect const& rc, bool fNotify)
{
    if (m_fOwnRect)
    {
        if (rc == m_rcOwn)
            return;
        m_rcOwn = rc;
        if (fNotify)
            NotifyOwn(3);
        return;
    }
    if (!GetItem())
        return;
    SRect r = PixelsToHundredths(rc);
    r.m_top -= m_nVertOffset;
    r.m_bottom -= m_nVertOffset;
    SetLayoutRect(r, fNotify);
}

void CReportDataItemViewBase::MoveItem(int x, int y, bool fNotify)
{
    if (m_fOwnRect)
    {
        if (m_nResX != 0 && m_nResY != 0)
            MoveItemPixels(HundredthsToPixels(x, m_nResX),
                           HundredthsToPixels(y, m_nResY) + VertOffsetPixels(), fNotify);
        return;
    }
    if (CReportDataItemBase* pItem = GetItem())
        pItem->MoveTo(x, y, fNotify);
}

void CReportDataItemViewBase::MoveItemPixels(int x, int y, bool fNotify)
{
    if (m_fOwnRect)
    {
        if (x == m_rcOwn.m_left && y == m_rcOwn.m_top)
            return;
        // The whole rectangle moves, as the model's does: a window placed below another
        // keeps the height its content takes.
        m_rcOwn = {x, y, x + m_rcOwn.m_right - m_rcOwn.m_left,
                   y + m_rcOwn.m_bottom - m_rcOwn.m_top};
        if (fNotify)
            NotifyOwn(1);
        return;
    }
    if (GetItem() && m_nResX != 0 && m_nResY != 0)
        MoveItem(PixelsToHundredthsOf(x, m_nResX), PixelsToHundredthsOf(y, m_nResY) - m_nVertOffset,
                 fNotify);
}

void CReportDataItemViewBase::SizeItem(int cx, int cy, bool fNotify)
{
    if (m_fOwnRect)
    {
        if (m_nResX != 0 && m_nResY != 0)
            SizeItemPixels(HundredthsToPixels(cx, m_nResX), HundredthsToPixels(cy, m_nResY),
                           fNotify);
        return;
    }
    if (CReportDataItemBase* pItem = GetItem())
        pItem->SetSize(cx, cy, fNotify);
}

void CReportDataItemViewBase::SizeItemPixels(int cx, int cy, bool fNotify)
{
    if (m_fOwnRect)
    {
        if (m_rcOwn.m_right - m_rcOwn.m_left + 1 == cx &&
            m_rcOwn.m_bottom - m_rcOwn.m_top + 1 == cy)
            return;
        m_rcOwn.m_right = m_rcOwn.m_left + cx - 1;
        m_rcOwn.m_bottom = m_rcOwn.m_top + cy - 1;
        if (fNotify)
            NotifyOwn(2);
        return;
    }
    if (GetItem() && m_nResX != 0 && m_nResY != 0)
        SizeItem(PixelsToHundredthsOf(cx, m_nResX), PixelsToHundredthsOf(cy, m_nResY), fNotify);
}

void CReportDataItemViewBase::SetItemHeightPixels(int cy, bool fNotify)
{
    if (m_fOwnRect)
    {
        if (m_rcOwn.m_bottom - m_rcOwn.m_top + 1 == cy)
            return;
        m_rcOwn.m_bottom = m_rcOwn.m_top + cy - 1;
        if (fNotify)
            NotifyOwn(2);
        return;
    }
    if (!GetItem() || m_nResX == 0 || m_nResY == 0)
        return;
    int const h = PixelsToHundredthsOf(cy, m_nResY);
    SRect const r = GetItemRect();
    if (r.m_bottom - r.m_top + 1 != h)
        SizeItem(r.m_right - r.m_left + 1, h, fNotify);
}

void CReportDataItemViewBase::SetContentHeightPixels(int cy, int nFallbackWidth)
{
    if (!GetItem() || m_nResX == 0)
        return;
    ClearLayoutRect();
    SaveLayoutRect();
    if (GetItem()->GetWidth() <= 1)
        m_rcOwn.m_right = m_rcOwn.m_left + HundredthsToPixels(nFallbackWidth, m_nResX) - 1;
    SetItemHeightPixels(cy, false);
}

// ---------------------------------------------------------------------------------------
// Printing

SRect CReportDataItemViewBase::GetPrintRect(IDeviceContext& dc)
{
    CReportDataItemBase const* pItem = GetItem();
    if (!pItem)
        return {};
    SDeviceCaps const caps = dc.GetDeviceCaps();
    m_nPrintResX = caps.m_iDpiX;
    m_nPrintResY = caps.m_iDpiY;
    SRect const rc = GetItemRect();
    int const v = HundredthsToPixels(m_nVertOffset, m_nPrintResX) - m_nPrintOriginY + m_nPrintShift;
    return {HundredthsToPixels(rc.m_left, m_nPrintResX) - m_nPrintOriginX,
            HundredthsToPixels(rc.m_top, m_nPrintResY) + v,
            HundredthsToPixels(rc.m_right, m_nPrintResX) - m_nPrintOriginX,
            HundredthsToPixels(rc.m_bottom, m_nPrintResY) + v + m_nPrintGrow};
}

void CReportDataItemViewBase::SetPrintAdjust(int nShift, int nGrow)
{
    m_nPrintShift = nShift;
    m_nPrintGrow = nGrow;
}

void CReportDataItemViewBase::SetFromPrintRect(IDeviceContext& dc, SRect const& rcIn)
{
    if (!GetItem())
        return;
    SRect rc = rcIn;
    rc.m_left += m_nPrintOriginX;
    rc.m_right += m_nPrintOriginX;
    int const dy =
        m_nPrintOriginY - HundredthsToPixels(m_nVertOffset, m_nPrintResX) - m_nPrintShift;
    rc.m_top += dy;
    rc.m_bottom += dy - m_nPrintGrow;
    SDeviceCaps const caps = dc.GetDeviceCaps();
    m_nPrintResX = caps.m_iDpiX;
    m_nPrintResY = caps.m_iDpiY;
    auto back = [](int v, int p)
    { return p == 0 ? 0 : ToInt((static_cast<long long>(v) * 100 - 50) / p); };
    SetLayoutRect({back(rc.m_left, m_nPrintResX), back(rc.m_top, m_nPrintResY),
                   back(rc.m_right, m_nPrintResX), back(rc.m_bottom, m_nPrintResY)},
                  true);
}

SRect CReportDataItemViewBase::PrintPixelsToTwips(SRect const& rc) const
{
    auto twips = [](int v, int p)
    { return p == 0 ? 0 : ToInt((static_cast<long long>(v) * 1440 + p / 2) / p); };
    return {twips(rc.m_left, m_nPrintResX), twips(rc.m_top, m_nPrintResY),
            twips(rc.m_right, m_nPrintResX), twips(rc.m_bottom, m_nPrintResY)};
}

void CReportDataItemViewBase::StartOnPage(IDeviceContext& dc, SRect const& rcPage,
                                          SRect const& rcBody, bool fClampAtZero, SRect& r, int& k,
                                          int& y)
{
    r = GetPrintRect(dc);
    long long const H = static_cast<long long>(rcPage.m_bottom) - rcPage.m_top;
    long long const U = H - rcBody.m_top + 1;
    // The page and the top on it in single precision, as pages have always been laid out.
    float q = U == 0 ? 0.0F
                     : static_cast<float>(static_cast<long long>(r.m_top) - rcBody.m_top) /
                           static_cast<float>(U);
    if (fClampAtZero)
        q = std::max(0.0F, q);
    k = TruncToInt(q);
    float const fH1 = static_cast<float>(H + 1);
    float d = AsUnsignedFloat(static_cast<long long>(rcBody.m_top) * k + r.m_top) / fH1;
    if (fClampAtZero)
        d = std::max(0.0F, d);
    float const t = (AsUnsignedFloat(k) + 1.0F - d) * fH1;
    y = ToInt(H + 1 - TruncToInt(t));
    if (m_links.m_eVertLink == SItemLinks::eBelow && m_links.m_pBelow)
    {
        CReportDataItemViewBase* a = m_links.m_pBelow->GetLinks().LastPlacedInRow(3);
        if (SPagePlacement const* pLast = a ? a->LastPlacement() : nullptr)
        {
            int const g = GetItem() ? GetItem()->m_anLinkValue[0] : 0;
            k = pLast->m_nPage;
            y = ToInt(static_cast<long long>(g) * m_nPrintResY / 100 +
                      static_cast<long long>(pLast->m_rcOnPage.m_bottom));
            if (fClampAtZero &&
                static_cast<std::uint32_t>(y) >= static_cast<std::uint32_t>(rcBody.m_bottom))
            {
                y = rcBody.m_top;
                ++k;
            }
        }
    }
}

int CReportDataItemViewBase::LayoutForPrint(IDeviceContext& dc, SRect const& rcPage,
                                            SRect const& rcBody)
{
    SRect r;
    int k = 0;
    int y = 0;
    StartOnPage(dc, rcPage, rcBody, true, r, k, y);
    long long const h = static_cast<long long>(r.m_bottom) - r.m_top;
    auto const uBodyBottom = static_cast<std::uint32_t>(rcBody.m_bottom);
    if (static_cast<std::uint32_t>(h + y + 1) >= uBodyBottom)
    {
        y = rcBody.m_top;
        k = k < std::numeric_limits<int>::max() ? k + 1 : k;
    }
    m_placements.clear();
    SPagePlacement p;
    p.m_nPage = k;
    p.m_rcOnPage = {r.m_left, y, r.m_right, ToInt(y + h)};
    if (static_cast<std::uint32_t>(y + h) > uBodyBottom)
    {
        if (GetItem() && (GetItem()->m_byFlags & eFlagWholeOrNothing) != 0)
            return 0;
        p.m_rcOnPage.m_bottom = rcBody.m_bottom;
    }
    m_placements.push_back(p);
    return k;
}

int CReportDataItemViewBase::LayoutToFitPage(IDeviceContext& dc, SRect const& rcPage,
                                             SRect const& rcBody)
{
    SRect r;
    int k = 0;
    int y = 0;
    StartOnPage(dc, rcPage, rcBody, false, r, k, y);
    long long const h = static_cast<long long>(r.m_bottom) - r.m_top;
    if (h + y + 1 >= rcBody.m_bottom)
    {
        r.m_bottom = ToInt(static_cast<long long>(r.m_top) - 1 + rcBody.m_bottom - y);
        SetFromPrintRect(dc, r);
        r = GetPrintRect(dc);
    }
    m_placements.clear();
    SPagePlacement p;
    p.m_nPage = k;
    p.m_rcOnPage = {r.m_left, y, r.m_right,
                    ToInt(std::min<long long>(static_cast<long long>(y) + r.m_bottom - r.m_top,
                                              rcBody.m_bottom))};
    m_placements.push_back(p);
    return k;
}

SPagePlacement const* CReportDataItemViewBase::FindPlacement(int nPage) const
{
    for (SPagePlacement const& p : m_placements)
        if (p.m_nPage == nPage)
            return &p;
    return nullptr;
}

SRect CReportDataItemViewBase::GetPlacementRect(int nPage) const
{
    SPagePlacement const* p = FindPlacement(nPage);
    return p ? p->m_rcOnPage : SRect{};
}

SPagePlacement const* CReportDataItemViewBase::LastPlacement() const
{
    return m_placements.empty() ? nullptr : &m_placements.back();
}

// ---------------------------------------------------------------------------------------
// Frames, focus and keys

void CReportDataItemViewBase::TakeFocus()
{
    CFocusItem::TakeFocus();
    if (!CanTakeFocus())
        return;
    if (CWnd* pWnd = GetSafeWnd(); pWnd && pWnd->GetModel().GetFocus() != pWnd->GetHandle())
        pWnd->GetModel().SetFocus(pWnd->GetHandle());
}

void CReportDataItemViewBase::PaintFrame(IDeviceContext& dc)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd || !IsSelectable() || m_clrFrame == eFrameUnset)
        return;
    SRect const rc = pWnd->GetClientRect();
    if (m_fFocusFrame)
        DrawBumpEdge(dc, rc);
    else if (m_fHover)
        dc.DrawFocusRect(rc);
}

TLResult CReportDataItemViewBase::HandleItemMessage(CWnd& wnd, SMessage const& msg)
{
    bool const fInteractive = IsSelectable();
    switch (msg.m_uMsg)
    {
    case eWmMouseMove:
        if (fInteractive && !m_fFocusFrame && !m_fHover)
        {
            m_fHover = true;
            if (wnd.GetChildren().empty())
                wnd.GetModel().TrackMouseLeave(wnd.GetHandle());
            wnd.Invalidate();
        }
        return 0;
    case eWmMouseLeave:
        m_fHover = false;
        wnd.Invalidate();
        return 0;
    case eWmLButtonDown:
    case eWmRButtonDown:
        if (fInteractive && wnd.GetModel().GetFocus() != wnd.GetHandle())
            wnd.GetModel().SetFocus(wnd.GetHandle());
        return 0;
    case eWmSetFocus:
        if (fInteractive)
        {
            CFocusItem::TakeFocus();
            m_fFocusFrame = true;
            wnd.Invalidate();
            if (CReportTypeWin* pParent = GetParentWin())
                pParent->EnsureItemVisible(this);
        }
        return 0;
    case eWmKillFocus:
        if (fInteractive)
        {
            CWnd* pNew = wnd.GetModel().FromHandle(static_cast<TWndHandle>(msg.m_wParam));
            if (!pNew || !pNew->IsChildOf(wnd.GetHandle()))
            {
                m_fFocusFrame = false;
                wnd.Invalidate();
            }
        }
        return 0;
    case eWmKeyDown:
    {
        auto const uVk = static_cast<unsigned>(msg.m_wParam);
        bool const fCtrl = wnd.GetModel().IsKeyDown(eVkControl);
        if (CReportTypeWin* pParent = GetParentWin())
        {
            int const iBar = fCtrl ? eSbHorz : eSbVert;
            switch (uVk)
            {
            case eVkPrior:
                pParent->Scroll(iBar, eSbPageUp, 0);
                break;
            case eVkNext:
                pParent->Scroll(iBar, eSbPageDown, 0);
                break;
            case eVkUp:
                pParent->Scroll(iBar, eSbLineUp, 0);
                break;
            case eVkDown:
                pParent->Scroll(iBar, eSbLineDown, 0);
                break;
            case eVkHome:
                pParent->Scroll(eSbVert, eSbTop, 0);
                break;
            case eVkEnd:
                pParent->Scroll(eSbVert, eSbBottom, 0);
                break;
            default:
                break;
            }
        }
        if (uVk == eVkTab)
        {
            if (wnd.GetModel().IsKeyDown(eVkShift))
                FocusPrevious();
            else if (!fCtrl)
                FocusNext();
        }
        return 0;
    }
    default:
        return 0;
    }
}

TLResult CReportDataItemViewBase::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    if (CReportTypeWin::PassMenuKey(wnd, msg))
        return 0;
    if (TLResult const r = HandleItemMessage(wnd, msg))
        return r;
    switch (msg.m_uMsg)
    {
    case eWmEraseBkgnd:
        return 1;
    case eWmPaint:
        if (msg.m_wParam)
        {
            auto& dc = *reinterpret_cast<IDeviceContext*>(msg.m_wParam);
            Paint(dc);
            PaintFrame(dc);
        }
        return 0;
    default:
        break;
    }
    return CSubclassWnd::WindowProc(wnd, msg, next);
}

void CReportDataItemViewBase::CopyToClipboard()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    std::wostringstream os;
    CopyAsText(os);
    pWnd->GetModel().SetClipboardText(os.str());
}

unsigned int CReportDataItemViewBase::TrackItemMenu(unsigned int uMenuId, SPoint pt,
                                                    std::function<bool(CMenu&)> const& fnPrepare)
{
    CWnd* pWnd = GetSafeWnd();
    if (!IsSelectable() || !pWnd)
        return 0;
    CMenu menu;
    if (!menu.LoadMenu(pWnd->GetModel(), uMenuId) || menu.GetItemCount() == 0)
        return 0;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup || (fnPrepare && !fnPrepare(*pPopup)))
        return 0;
    SPoint const ptScreen = pWnd->GetModel().ClientToScreen(pWnd->GetHandle(), pt);
    unsigned int const uCommand =
        pWnd->GetModel().TrackPopupMenu(pWnd->GetHandle(), *pPopup, ptScreen);
    if (uCommand == 0 ||
        (pPopup->GetMenuState(uCommand) & (CMenu::eGrayed | CMenu::eDisabled)) != 0)
        return 0;
    return uCommand;
}
