#include "reporttypewin.h"

#include "reportplainwin.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

CReportTypeWin::CReportTypeWin(int eMode)
    : m_uSignature((static_cast<std::uint32_t>(eSignatureHigh) << 16) |
                   static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this) & 0xFFFF)),
      m_eMode(eMode)
{
}

CReportTypeWin::~CReportTypeWin()
{
    m_pHeaderWin = nullptr;
    DropItemWindows();
    UnlinkData();
    DestroyHeldWindow();
}

bool CReportTypeWin::Create(CStr const& sName, SRect const& rc, CWnd* pParent)
{
    if (!pParent || GetSafeWnd())
        return false;
    SCreateParams params;
    params.m_iId = eControlId;
    params.m_uStyle = eWsChild | eWsVisible | eWsHScroll | eWsVScroll;
    params.m_sText = sName.Text();
    params.m_rect = rc;
    params.m_hParent = pParent->GetHandle();
    if (!CreateWindow(pParent->GetModel(), params))
        return false;
    OnReportChange(0);
    return true;
}

void CReportTypeWin::DropItemWindows()
{
    // A focused item window hands the focus to this window as it goes, which walks the
    // list: the list is emptied before any window is destroyed.
    std::list<SItemEntry> items;
    items.swap(m_items);
    items.clear();
}

void CReportTypeWin::AttachReport(CReportTypeData* pType)
{
    m_pHeaderWin = nullptr;
    DropItemWindows();
    LinkData(pType);
    OnReportChange(0);
}

void CReportTypeWin::OnReportChange(int nCode)
{
    CReportTypeData* pType = GetLinkedObject();
    CWnd* pWnd = GetSafeWnd();
    if (!pType || !pWnd)
        return;
    if (nCode == 5)
    {
        for (SItemEntry const& e : m_items)
            if (e.m_pView->GetItem())
                e.m_pView->OnDataChange(5);
        return;
    }
    // Windows whose items were deleted go.
    for (auto it = m_items.begin(); it != m_items.end();)
    {
        if (it->m_pView->GetItem())
        {
            ++it;
            continue;
        }
        if (m_pHeaderWin == it->m_pView.get())
            m_pHeaderWin = nullptr;
        it = m_items.erase(it);
    }
    CReportDataItemBase* const pHeader = m_eMode == eBodyPane ? nullptr : pType->GetHeader();
    // The header as its window has it: it grows to its content.
    auto headerBottom = [this, pHeader]
    {
        CReportDataItemViewBase const* pView = pHeader ? FindView(pHeader->GetName()) : nullptr;
        return pHeader ? (pView ? pView->GetItemRect() : pHeader->GetRect()).m_bottom + 1 : 0;
    };
    for (auto const& item : pType->GetItems())
    {
        CReportDataItemBase* p = item.m_pItem.get();
        if (!p || (m_eMode == eBodyPane && p == pType->GetHeader()) ||
            (m_eMode == eHeaderPane && p != pType->GetHeader()))
            continue;
        CReportDataItemViewBase* pView = FindView(p->GetName());
        if (pView)
        {
            if (pHeader && p != pHeader)
                pView->SetScrollOffset(headerBottom());
            pView->RecalcSize();
            pView->OnDataChange(0);
        }
        else
        {
            std::unique_ptr<CReportDataItemViewBase> pNew =
                CreateReportItemView(p->GetKind(), p->GetName());
            if (!pNew)
                continue;
            pView = pNew.get();
            m_items.push_back({std::move(pNew), p->GetName()});
            if (pHeader && p != pHeader)
                pView->SetScrollOffset(headerBottom());
            pView->CreateItemWindow(p, pWnd);
            if (p == pHeader)
                pView->OnDataChange(0);
            pView->RecalcSize();
            pView->OnDataChange(0);
        }
        if (p == pType->GetHeader())
            m_pHeaderWin = pView;
    }
    BuildLinks();
    Layout(true);
    UpdateScrollRanges();
}

CReportDataItemViewBase* CReportTypeWin::FindView(CStr const& sName) const
{
    for (SItemEntry const& e : m_items)
        if (e.m_sName == sName)
            return e.m_pView.get();
    return nullptr;
}

CReportDataItemViewBase* CReportTypeWin::FindItemView(std::uint32_t uId, CStr const& sName) const
{
    CReportDataItemViewBase* pLastId = nullptr;
    CReportDataItemViewBase* pLastName = nullptr;
    for (SItemEntry const& e : m_items)
    {
        CReportDataItemBase const* p = e.m_pView->GetItem();
        if (!p)
            continue;
        if (p->GetId() == uId)
        {
            if (e.m_sName == sName)
                return e.m_pView.get();
            pLastId = e.m_pView.get();
        }
        if (e.m_sName == sName)
            pLastName = e.m_pView.get();
    }
    return pLastId ? pLastId : pLastName;
}

void CReportTypeWin::BuildLinks()
{
    for (SItemEntry const& e : m_items)
        e.m_pView->GetLinks().Reset();
    for (SItemEntry const& e : m_items)
    {
        CReportDataItemBase const* p = e.m_pView->GetItem();
        if (!p || p->HasNoLinks())
            continue;
        SItemLinks& links = e.m_pView->GetLinks();
        // An anchor without a window here (the header in the body pane) leaves the item
        // free: it keeps its own place.
        if (p->m_nLinkMode2 == CReportDataItemBase::eLinkToSlot3)
            if (CReportDataItemViewBase* a =
                    FindItemView(static_cast<std::uint32_t>(p->m_anLinkId[3]), p->m_asLinkName[3]);
                a && a != e.m_pView.get())
                links.SetRightOf(a);
        if (p->m_nLinkMode1 == CReportDataItemBase::eLinkToSlot0)
            if (CReportDataItemViewBase* a =
                    FindItemView(static_cast<std::uint32_t>(p->m_anLinkId[0]), p->m_asLinkName[0]);
                a && a != e.m_pView.get())
                links.SetBelow(a);
    }
}

void CReportTypeWin::Layout(bool fFit)
{
    CWnd* pWnd = GetSafeWnd();
    if (!GetLinkedObject() || !pWnd)
        return;
    SRect const rcClient = pWnd->GetClientRect();
    int const W = rcClient.Width();
    int const H = rcClient.Height();
    if (m_items.size() == 1)
    {
        CReportDataItemViewBase* pView = m_items.front().m_pView.get();
        SRect const r = pView->GetPixelRect();
        int const w = pView->IsGraphItem() ? W : r.m_right - r.m_left;
        int const h = pView->IsGraphItem() ? H : r.m_bottom - r.m_top;
        pView->SaveLayoutRect();
        pView->SetPixelRect({0, 0, w, h}, true);
        return;
    }
    TIds done;
    TIds busy;
    for (SItemEntry const& e : m_items)
        LayoutItem(e.m_pView.get(), W, H, fFit, done, busy);
}

void CReportTypeWin::LayoutItem(CReportDataItemViewBase* pView, int W, int H, bool fFit, TIds& done,
                                TIds& busy)
{
    CReportDataItemBase const* p = pView ? pView->GetItem() : nullptr;
    if (!p || done.count(p->GetId()) || busy.count(p->GetId()))
        return;
    SItemLinks const& links = pView->GetLinks();
    if (links.m_eHorzLink != SItemLinks::eFree || links.m_eVertLink != SItemLinks::eFree)
    {
        busy.insert(p->GetId());
        if (links.m_eVertLink == SItemLinks::eBelow && links.m_pBelow)
        {
            LayoutItem(links.m_pBelow, W, H, fFit, done, busy);
            pView->MoveItem(pView->GetItemRect().m_left,
                            p->m_anLinkValue[0] + links.m_pBelow->GetLinks().RowBottom(3), true);
            if (pView->IsGraphItem() && links.m_eHorzLink == SItemLinks::eFree)
                FitGraphToWindow(pView, W, fFit);
        }
        if (links.m_eHorzLink == SItemLinks::eRightOf && links.m_pRightOf)
        {
            LayoutItem(links.m_pRightOf, W, H, fFit, done, busy);
            pView->MoveItem(links.m_pRightOf->GetItemRect().m_right + p->m_anLinkValue[3],
                            pView->GetItemRect().m_top, true);
        }
        busy.erase(p->GetId());
    }
    else if (pView->IsGraphItem())
        FitGraphToWindow(pView, W, fFit);
    done.insert(p->GetId());
}

void CReportTypeWin::FitGraphToWindow(CReportDataItemViewBase* pView, int W, bool fFit)
{
    if (!fFit)
    {
        pView->ClearLayoutRect();
        return;
    }
    pView->SaveLayoutRect();
    SRect const r = pView->GetItemRect();
    // The client width in pixels less the left edge in hundredths, taken as hundredths:
    // the graph reaches nearly to the window's right edge.
    pView->SizeItem(W - r.m_left, r.m_bottom - r.m_top + 1, true);
}

void CReportTypeWin::UpdateScrollRanges()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd || m_fInLayout)
        return;
    bool fAny = false;
    SRect ext{0, 0, 0, 0};
    for (SItemEntry const& e : m_items)
    {
        SRect const r = e.m_pView->GetPixelRect();
        if (!fAny)
            ext = {r.m_left, r.m_top, std::max(0, r.m_right), std::max(0, r.m_bottom)};
        ext.m_left = std::min(ext.m_left, r.m_left);
        ext.m_top = std::min(ext.m_top, r.m_top);
        ext.m_right = std::max(ext.m_right, r.m_right);
        ext.m_bottom = std::max(ext.m_bottom, r.m_bottom);
        fAny = true;
    }
    if (!fAny)
        return;
    int const left = ext.m_left;
    int const right = ext.m_right - 1;
    int const top = ext.m_top;
    int const bottom = ext.m_bottom - 1;
    if (top > bottom || left > right)
        return;
    m_fInLayout = true;
    auto range = [](int lo, int hi, int nPage, int nPos)
    {
        SScrollInfo si;
        si.m_iPage = nPage;
        si.m_iPos = nPos;
        si.m_iMax = hi > lo + nPage ? hi : lo;
        si.m_iMin = std::min(nPos, lo);
        if (nPos > si.m_iMax - nPage)
            si.m_iMax = nPos + nPage;
        if (si.m_iMax == si.m_iMin + nPage)
            si.m_iMax = si.m_iMin;
        si.m_iLine = std::max(1, nPage / 8);
        return si;
    };
    SRect const rcClient = pWnd->GetClientRect();
    SScrollInfo const v =
        range(top, bottom, rcClient.Height(), pWnd->GetScrollInfo(eSbVert).m_iPos);
    SScrollInfo const h = range(left, right, rcClient.Width(), pWnd->GetScrollInfo(eSbHorz).m_iPos);
    pWnd->GetModel().SetScrollInfo(pWnd->GetHandle(), eSbVert, v);
    pWnd->GetModel().SetScrollInfo(pWnd->GetHandle(), eSbHorz, h);
    m_fInLayout = false;
    pWnd->Invalidate();
    UpdateViewports();
}

void CReportTypeWin::UpdateViewports()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    SRect const rcClient = pWnd->GetClientRect();
    int const v = pWnd->GetScrollInfo(eSbVert).m_iPos;
    int const h = pWnd->GetScrollInfo(eSbHorz).m_iPos;
    int const nVisBottom = v + rcClient.Height();
    int const nVisRight = h + rcClient.Width();
    for (SItemEntry const& e : m_items)
    {
        SRect const r = e.m_pView->GetPixelRect();
        auto part = [](int lo, int hi, int pos, int end, int& hidden, int& visible)
        {
            hidden = lo < pos ? pos - lo : 0;
            visible = lo < pos ? hi - pos : hi - lo;
            if (hi > end)
                visible -= hi - end;
        };
        int nHiddenTop = 0;
        int nVisHeight = 0;
        int nHiddenLeft = 0;
        int nVisWidth = 0;
        part(r.m_top, r.m_bottom, v, nVisBottom, nHiddenTop, nVisHeight);
        part(r.m_left, r.m_right, h, nVisRight, nHiddenLeft, nVisWidth);
        e.m_pView->SetViewport(nHiddenTop, nVisHeight, nHiddenLeft, nVisWidth);
    }
}

void CReportTypeWin::ScrollTo(int iBar, int iPos, bool fAlways)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    SScrollInfo si = pWnd->GetScrollInfo(iBar);
    iPos = std::max(std::min(iPos, si.m_iMax - si.m_iPage), si.m_iMin);
    int const iDelta = iPos - si.m_iPos;
    if (iDelta == 0 && !fAlways)
        return;
    si.m_iPos = iPos;
    m_fInLayout = true;
    pWnd->GetModel().SetScrollInfo(pWnd->GetHandle(), iBar, si);
    m_fInLayout = false;
    pWnd->GetModel().ScrollWindow(pWnd->GetHandle(), iBar == eSbHorz ? -iDelta : 0,
                                  iBar == eSbVert ? -iDelta : 0);
}

void CReportTypeWin::Scroll(int iBar, int nCode, int nTrack)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    SScrollInfo const si = pWnd->GetScrollInfo(iBar);
    int iPos = si.m_iPos;
    switch (nCode)
    {
    case eSbLineUp:
        iPos -= si.m_iPage / 8;
        break;
    case eSbLineDown:
        iPos += si.m_iPage / 8;
        break;
    case eSbPageUp:
        iPos -= si.m_iPage;
        break;
    case eSbPageDown:
        iPos += si.m_iPage;
        break;
    case eSbTop:
        iPos = si.m_iMin;
        break;
    case eSbBottom:
        iPos = si.m_iMax - si.m_iPage;
        break;
    case eSbThumbPosition:
    case eSbThumbTrack:
        iPos = nTrack;
        break;
    default:
        break;
    }
    // The horizontal content moves only when its position changed.
    ScrollTo(iBar, iPos, iBar == eSbVert);
    if (nCode == eSbThumbTrack)
        UpdateViewports();
    else
        UpdateScrollRanges();
}

void CReportTypeWin::EnsureItemVisible(CReportDataItemViewBase* pView)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd || !pView)
        return;
    SRect const r = pView->GetPixelRect();
    int const H = pWnd->GetClientRect().Height();
    if (r.m_bottom > pWnd->GetScrollInfo(eSbVert).m_iPos + H)
    {
        ScrollTo(eSbVert, r.m_bottom - H, true);
        UpdateScrollRanges();
    }
    if (pWnd->GetScrollInfo(eSbVert).m_iPos > r.m_top)
    {
        ScrollTo(eSbVert, r.m_top, true);
        UpdateScrollRanges();
    }
}

void CReportTypeWin::ScrollHorizontallyBy(int nDelta)
{
    if (CWnd* pWnd = GetSafeWnd())
    {
        ScrollTo(eSbHorz, pWnd->GetScrollInfo(eSbHorz).m_iPos + nDelta, false);
        UpdateScrollRanges();
    }
}

void CReportTypeWin::OnSize()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd || m_fInLayout)
        return;
    SRect const rcClient = pWnd->GetClientRect();
    if (rcClient.Width() == 0 && rcClient.Height() == 0)
        return;
    Layout(true);
    bool fAny = false;
    int top = 0;
    int bottom = 0;
    for (SItemEntry const& e : m_items)
    {
        SRect const r = e.m_pView->GetPixelRect();
        top = fAny ? std::min(top, r.m_top) : r.m_top;
        bottom = fAny ? std::max(bottom, r.m_bottom) : r.m_bottom;
        fAny = true;
    }
    // Content that fits but is scrolled comes back to the top.
    if (fAny && pWnd->GetScrollInfo(eSbVert).m_iPos > top && bottom - top > 0 &&
        bottom - top < rcClient.Height())
    {
        ScrollTo(eSbVert, pWnd->GetScrollInfo(eSbVert).m_iMin, true);
        UpdateScrollRanges();
    }
    UpdateScrollRanges();
}

void CReportTypeWin::RedrawItems()
{
    CReportTypeData* pType = GetLinkedObject();
    if (!pType)
        return;
    for (auto const& item : pType->GetItems())
        if (item.m_pItem)
            if (CReportDataItemViewBase* pView = FindView(item.m_pItem->GetName()))
                pView->Redraw();
}

void CReportTypeWin::Relayout()
{
    Layout(true);
    UpdateScrollRanges();
}

void CReportTypeWin::JoinFocusRing(CFocusItem& ring)
{
    for (SItemEntry const& e : m_items)
        ring.JoinRing(*e.m_pView);
    OnReportChange(0);
}

int CReportTypeWin::GetScrollPos() const
{
    CWnd* pWnd = GetSafeWnd();
    return pWnd ? pWnd->GetScrollInfo(eSbVert).m_iPos : 0;
}

int CReportTypeWin::GetContentHeight() const
{
    bool fAny = false;
    int top = 0;
    int bottom = 0;
    for (SItemEntry const& e : m_items)
    {
        SRect const r = e.m_pView->GetPixelRect();
        top = fAny ? std::min(top, r.m_top) : r.m_top;
        bottom = fAny ? std::max(bottom, r.m_bottom) : r.m_bottom;
        fAny = true;
    }
    return bottom - top;
}

void CReportTypeWin::ScrollLines(int nLines)
{
    for (int i = 0; i < std::abs(nLines); ++i)
        Scroll(eSbVert, nLines < 0 ? eSbLineUp : eSbLineDown, 0);
}

void CReportTypeWin::ScrollPages(int nPages)
{
    for (int i = 0; i < std::abs(nPages); ++i)
        Scroll(eSbVert, nPages < 0 ? eSbPageUp : eSbPageDown, 0);
}

void CReportTypeWin::OnWheel(int iDelta)
{
    // A notch scrolls three lines; a faster turn, a page a notch.
    int const iNotches = std::abs(iDelta / s_iWheelDelta);
    int const iDir = iDelta > 0 ? -1 : 1;
    if (iNotches < 2)
        ScrollLines(3 * iDir);
    else
        ScrollPages(iNotches * iDir);
}

bool CReportTypeWin::PassMenuKey(CWnd& wnd, SMessage const& msg)
{
    if (msg.m_uMsg != eWmSysCommand || (msg.m_wParam & eScCommandMask) != eScKeyMenu)
        return false;
    // The report's windows own no mnemonics; a window kept the key would keep the menus from
    // a person whose keyboard is in a table or a graph.
    CWnd* pFrame = &wnd;
    while (pFrame->GetParent() && pFrame->GetKind() != EWndKind::eMdiChild)
        pFrame = pFrame->GetParent();
    if (pFrame != &wnd)
        pFrame->SendMessage(msg.m_uMsg, msg.m_wParam, msg.m_lParam);
    return true;
}

TLResult CReportTypeWin::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    if (PassMenuKey(wnd, msg))
        return 0;
    switch (msg.m_uMsg)
    {
    case eWmEraseBkgnd:
        return 1;
    case eWmPaint:
        if (msg.m_wParam)
            reinterpret_cast<IDeviceContext*>(msg.m_wParam)
                ->FillRect(wnd.GetClientRect(), GetSysColor(eColorWindow));
        return 0;
    case eWmSize:
    {
        TLResult const r = next(msg);
        OnSize();
        return r;
    }
    case eWmVScroll:
    case eWmHScroll:
    {
        auto const w = static_cast<std::uintptr_t>(msg.m_wParam);
        Scroll(msg.m_uMsg == eWmVScroll ? eSbVert : eSbHorz, static_cast<int>(LowWord(w)),
               static_cast<int>(static_cast<std::int16_t>(HighWord(w))));
        return 0;
    }
    case eWmMouseWheel:
        OnWheel(static_cast<std::int16_t>(HighWord(static_cast<std::uintptr_t>(msg.m_wParam))));
        return 0;
    case eWmSetFocus:
        for (SItemEntry const& e : m_items)
            if (e.m_pView->IsFocused())
            {
                e.m_pView->TakeFocus();
                break;
            }
        return 0;
    default:
        break;
    }
    return CSubclassWnd::WindowProc(wnd, msg, next);
}

// ---------------------------------------------------------------------------------------
// Printing and output

void CReportTypeWin::SetupPrintMetrics(IDeviceContext& dc, SRect const& rcPage, void const*)
{
    m_rcPage = rcPage;
    m_rcBody = rcPage;
    for (SItemEntry const& e : m_items)
        e.m_pView->SetPrintAdjust(0, 0);
    if (m_pHeaderWin)
    {
        m_pHeaderWin->SetExtent(0, 0);
        // The screen measured the header; on paper its rows may need more, and what follows
        // moves down by as much.
        SRect const rc = m_pHeaderWin->GetPrintRect(dc);
        auto const* pHeader = dynamic_cast<CReportHeaderWin const*>(m_pHeaderWin);
        int const nGrow =
            pHeader ? std::max(0, pHeader->MeasureHeight(dc) - (rc.m_bottom - rc.m_top)) : 0;
        for (SItemEntry const& e : m_items)
            if (e.m_pView.get() == m_pHeaderWin)
                e.m_pView->SetPrintAdjust(0, nGrow);
            else
                e.m_pView->SetPrintAdjust(nGrow, 0);
        m_rcBody.m_top = rc.m_bottom + nGrow;
    }
}

int CReportTypeWin::PreparePrint(IDeviceContext& dc)
{
    m_nPages = 0;
    if (!GetLinkedObject())
        return 0;
    Layout(false);
    TIds done;
    TIds busy;
    int nWindows = 0;
    int nHeaders = 0;
    CReportDataItemViewBase* pGraph = nullptr;
    int nLast = 0;
    for (SItemEntry const& e : m_items)
    {
        ++nWindows;
        if (CReportDataItemBase const* p = e.m_pView->GetItem())
        {
            if (p->GetKind() == CReportDataItemBase::eHeader)
                ++nHeaders;
            if (e.m_pView->IsGraphItem())
                pGraph = e.m_pView.get();
        }
        nLast = std::max(nLast, PrintLayoutItem(dc, e.m_pView.get(), done, busy));
    }
    if (nWindows == 2 && nHeaders == 1 && pGraph)
    {
        pGraph->LayoutToFitPage(dc, m_rcPage, m_rcBody);
        nLast = 0;
    }
    m_nPages = nLast + 1;
    return m_nPages;
}

int CReportTypeWin::PrintLayoutItem(IDeviceContext& dc, CReportDataItemViewBase* pView, TIds& done,
                                    TIds& busy)
{
    CReportDataItemBase const* p = pView ? pView->GetItem() : nullptr;
    if (!p || done.count(p->GetId()) || busy.count(p->GetId()))
        return 0;
    int c = 0;
    SItemLinks const& links = pView->GetLinks();
    if (links.m_eHorzLink != SItemLinks::eFree || links.m_eVertLink != SItemLinks::eFree)
    {
        busy.insert(p->GetId());
        int a = 0;
        int b = 0;
        if (links.m_eVertLink == SItemLinks::eBelow && links.m_pBelow)
            a = std::max(0, PrintLayoutItem(dc, links.m_pBelow, done, busy));
        if (links.m_eHorzLink == SItemLinks::eRightOf && links.m_pRightOf)
            b = PrintLayoutItem(dc, links.m_pRightOf, done, busy);
        c = std::max(a, b);
        busy.erase(p->GetId());
    }
    pView->SetExtent(0, 0);
    int const d = pView->LayoutForPrint(dc, m_rcPage, m_rcBody);
    done.insert(p->GetId());
    return std::max(c, d);
}

SRect CReportTypeWin::PrintPage(IDeviceContext& dc, int nPage, int nPageNumber, int nPageCount)
{
    CReportTypeData* pType = GetLinkedObject();
    if (!pType)
        return {};
    for (SItemEntry const& e : m_items)
    {
        CReportDataItemBase* p = e.m_pView->GetItem();
        if (!p || p->GetKind() != CReportDataItemBase::eHeader)
            continue;
        if (auto* pHeader = dynamic_cast<CReportHeaderWin*>(e.m_pView.get()))
        {
            CStr const sSaved = pHeader->GetPageCellText();
            pHeader->SetPageNumber(nPageNumber + 1, nPageCount);
            // Its place on page 0 serves every page.
            pHeader->PrintItem(dc, 0, m_rcPage);
            pHeader->SetPageCellText(sSaved);
        }
        break;
    }
    for (SItemEntry const& e : m_items)
        if (CReportDataItemBase* p = e.m_pView->GetItem();
            p && p->GetKind() != CReportDataItemBase::eHeader)
            e.m_pView->PrintItem(dc, nPage, m_rcBody);
    return {};
}

void CReportTypeWin::SortItemsByTop()
{
    m_items.sort([](SItemEntry const& a, SItemEntry const& b)
                 { return a.m_pView->GetItemRect().m_top < b.m_pView->GetItemRect().m_top; });
}

void CReportTypeWin::WriteAsText(std::wostream& os)
{
    if (!GetLinkedObject())
        return;
    SortItemsByTop();
    if (m_pHeaderWin)
    {
        m_pHeaderWin->CopyAsText(os);
        os << L"\r\n";
    }
    for (SItemEntry const& e : m_items)
        if (e.m_pView.get() != m_pHeaderWin)
        {
            e.m_pView->CopyAsText(os);
            os << L"\r\n";
        }
}

void CReportTypeWin::ExportCells(std::wostream& os)
{
    if (!GetLinkedObject())
        return;
    for (SItemEntry const& e : m_items)
        if (e.m_pView.get() != m_pHeaderWin)
            e.m_pView->ExportCells(os);
}
