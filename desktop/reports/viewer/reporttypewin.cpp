#include "reporttypewin.h"

#include "reportgraph.h"
#include "reportheader.h"
#include "reportimage.h"
#include "reporttable.h"
#include "rptdrawfont.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <set>

namespace
{
int ToPixels(int nHundredths, int iDpi)
{
    return static_cast<int>(static_cast<long long>(nHundredths) * iDpi / 100);
}

// Word wrap within the width; a word wider than the line stands alone.
std::vector<std::wstring> WrapText(IDeviceContext& dc, std::wstring const& sText, int iWidth)
{
    std::vector<std::wstring> lines;
    std::size_t uStart = 0;
    while (uStart <= sText.size())
    {
        std::size_t uEnd = sText.find(L'\n', uStart);
        if (uEnd == std::wstring::npos)
            uEnd = sText.size();
        std::wstring sPara = sText.substr(uStart, uEnd - uStart);
        if (!sPara.empty() && sPara.back() == L'\r')
            sPara.pop_back();
        std::wstring sLine;
        std::size_t i = 0;
        while (i <= sPara.size())
        {
            std::size_t j = sPara.find(L' ', i);
            if (j == std::wstring::npos)
                j = sPara.size();
            std::wstring const sWord = sPara.substr(i, j - i);
            std::wstring const sTry = sLine.empty() ? sWord : sLine + L' ' + sWord;
            if (!sLine.empty() && iWidth > 0 && dc.TextWidth(sTry) > iWidth)
            {
                lines.push_back(sLine);
                sLine = sWord;
            }
            else
                sLine = sTry;
            i = j + 1;
        }
        lines.push_back(sLine);
        uStart = uEnd + 1;
    }
    return lines;
}

unsigned AlignOf(std::uint8_t byStyle)
{
    switch (byStyle & CReportTextData::eAlignMask)
    {
    case 1:
        return eDtCenter;
    case 2:
        return eDtRight;
    default:
        return eDtLeft;
    }
}

int ItemWidth(CReportDataItemBase const& item, int iDpi)
{
    int const w = ToPixels(item.GetWidth(), iDpi);
    return w > 1 ? w : ToPixels(700, iDpi);
}

using TBlock = CReportTypeWin::SPlainBlock;
using TOp = CReportTypeWin::SPlainOp;

TBlock TextBlock(IDeviceContext& dc, CStr const& sText, SRptFont const& font, std::uint8_t byStyle,
                 int x, int iWidth, int iDpi)
{
    TBlock block;
    SFontDesc const fd = FontOf(font, iDpi);
    int const lh = LineHeightOf(dc, fd);
    for (std::wstring const& s : WrapText(dc, sText.Text(), iWidth))
    {
        TOp op;
        op.m_rc = {x, block.m_iHeight, x + iWidth, block.m_iHeight + lh};
        op.m_sText = s;
        op.m_font = fd;
        op.m_cr = font.GetColor();
        op.m_uFormat = eDtSingleLine | eDtNoPrefix | AlignOf(byStyle);
        block.m_ops.push_back(op);
        block.m_iHeight += lh;
    }
    return block;
}

void AppendBlock(TBlock& to, TBlock const& from)
{
    for (TOp op : from.m_ops)
    {
        op.m_rc.m_top += to.m_iHeight;
        op.m_rc.m_bottom += to.m_iHeight;
        to.m_ops.push_back(op);
    }
    to.m_iHeight += from.m_iHeight;
}

void TableBlocks(IDeviceContext& dc, CReportTableData& table, int iDpi, std::vector<TBlock>& out)
{
    int const x0 = ToPixels(table.GetRect().m_left, iDpi);
    std::vector<STableColumnInfo*> cols;
    for (auto& e : table.GetColumns())
        if (e.m_pInfo && e.m_pInfo->IsShown())
            cols.push_back(e.m_pInfo.get());
    int iTableWidth = 0;
    for (STableColumnInfo* c : cols)
        iTableWidth += ToPixels(c->m_nWidth, iDpi);
    if (iTableWidth <= 0)
        iTableWidth = ToPixels(table.m_nTableWidth, iDpi);
    if ((table.m_byDisplay & CReportTableData::eShowTitle) && !table.GetTitle().IsEmpty())
        out.push_back(TextBlock(dc, table.GetTitle(), table.m_TitleFont, 0, x0, iTableWidth, iDpi));
    // A row of cells; the headings' row wraps a heading wider than its column onto more
    // lines, measured in its font, and is as high as the most of them.
    auto row = [&](SRptFont const& font, auto textAt, bool fHeadings)
    {
        TBlock block;
        SFontDesc const fd = FontOf(font, iDpi);
        int const iLine = LineHeightOf(dc, fd);
        int const lh = iLine + 2;
        int x = x0;
        std::size_t uLines = 1;
        for (std::size_t c = 0; c < cols.size(); ++c)
        {
            int const w = ToPixels(cols[c]->m_nWidth, iDpi);
            std::vector<std::wstring> const lines =
                fHeadings ? WrapText(dc, textAt(c), w - 4) : std::vector<std::wstring>{textAt(c)};
            uLines = std::max(uLines, lines.size());
            for (std::size_t i = 0; i < lines.size(); ++i)
            {
                TOp op;
                int const y = static_cast<int>(i) * iLine;
                op.m_rc = {x + 2, y, x + w - 2, y + lh};
                op.m_sText = lines[i];
                op.m_font = fd;
                op.m_cr = font.GetColor();
                op.m_uFormat = eDtSingleLine | eDtNoPrefix | eDtVCenter | eDtLeft;
                block.m_ops.push_back(op);
            }
            x += w;
        }
        int const iHeight = lh + static_cast<int>(uLines - 1) * iLine;
        if (fHeadings)
        {
            TOp frame;
            frame.m_eKind = TOp::eFrame;
            frame.m_rc = {x0, 0, x, iHeight};
            block.m_ops.push_back(frame);
        }
        block.m_iHeight = iHeight;
        out.push_back(block);
    };
    if (cols.empty())
        return;
    if (table.m_byDisplay & CReportTableData::eShowHeadings)
        row(
            table.m_HeadingFont, [&](std::size_t c) { return cols[c]->m_sHeading.Text(); }, true);
    std::size_t uRows = 0;
    for (STableColumnInfo* c : cols)
        uRows = std::max(uRows, c->GetEntryCount());
    for (std::size_t r = 0; r < uRows; ++r)
        row(
            table.m_CellFont,
            [&](std::size_t c) {
                return r < cols[c]->GetEntryCount() ? cols[c]->GetCellText(r).Text()
                                                    : std::wstring();
            },
            false);
}

TBlock FrameBlock(IDeviceContext& dc, CReportDataItemBase const& item, CStr const& sTitle,
                  SRptFont const& font, int iDpi)
{
    int const x = ToPixels(item.GetRect().m_left, iDpi);
    int const w = ItemWidth(item, iDpi);
    TBlock block = TextBlock(dc, sTitle, font, 1, x, w, iDpi);
    block.m_iHeight = std::max(block.m_iHeight, ToPixels(item.GetHeight(), iDpi));
    TOp frame;
    frame.m_eKind = TOp::eFrame;
    frame.m_rc = {x, 0, x + w, block.m_iHeight};
    block.m_ops.push_back(frame);
    return block;
}

void ItemBlocks(IDeviceContext& dc, CReportDataItemBase& item, int iDpi, std::vector<TBlock>& out);

TBlock HeaderBlock(IDeviceContext& dc, CReportHeaderData& header, int iDpi)
{
    TBlock block;
    for (auto const& child : header.GetChildren())
    {
        CReportDataItemBase* p = child.m_pItem.get();
        if (!p || (p == header.m_pLogo && !header.m_bShowLogo) ||
            (p == header.m_pHeaderText && !header.m_bShowText))
            continue;
        std::vector<TBlock> parts;
        ItemBlocks(dc, *p, iDpi, parts);
        for (TBlock const& b : parts)
            AppendBlock(block, b);
    }
    return block;
}

void ItemBlocks(IDeviceContext& dc, CReportDataItemBase& item, int iDpi, std::vector<TBlock>& out)
{
    switch (item.GetKind())
    {
    case CReportDataItemBase::eText:
    {
        auto& text = static_cast<CReportTextData&>(item);
        if (!text.GetText().IsEmpty())
            out.push_back(TextBlock(dc, text.GetText(), text.GetFont(), text.m_byStyle,
                                    ToPixels(item.GetRect().m_left, iDpi), ItemWidth(item, iDpi),
                                    iDpi));
        break;
    }
    case CReportDataItemBase::eTable:
        TableBlocks(dc, static_cast<CReportTableData&>(item), iDpi, out);
        break;
    case CReportDataItemBase::eGraph:
    {
        auto& graph = static_cast<CReportGraphData&>(item);
        CReportTextData const* pTitle = graph.GetTitleItem();
        out.push_back(FrameBlock(dc, item, pTitle ? pTitle->GetText() : item.GetName(),
                                 pTitle ? pTitle->GetFont() : SRptFont(), iDpi));
        break;
    }
    case CReportDataItemBase::eImage:
    {
        // An image is named by its file, when it has one.
        std::wstring const sPath = static_cast<CReportImageData&>(item).GetPath().Text();
        std::size_t const uSlash = sPath.find_last_of(L"/\\");
        out.push_back(FrameBlock(
            dc, item, CStr(uSlash == std::wstring::npos ? sPath : sPath.substr(uSlash + 1)),
            SRptFont(), iDpi));
        break;
    }
    case CReportDataItemBase::eHeader:
        out.push_back(HeaderBlock(dc, static_cast<CReportHeaderData&>(item), iDpi));
        break;
    }
}

int GapOf(int iDpi)
{
    return std::max(1, iDpi / 16);
}

std::wstring ItemText(CReportDataItemBase& item)
{
    std::wstring s;
    auto addLine = [&](std::wstring const& t)
    {
        if (!s.empty())
            s += L"\r\n";
        s += t;
    };
    switch (item.GetKind())
    {
    case CReportDataItemBase::eText:
        return static_cast<CReportTextData&>(item).GetText().Text();
    case CReportDataItemBase::eTable:
    {
        auto& table = static_cast<CReportTableData&>(item);
        if ((table.m_byDisplay & CReportTableData::eShowTitle) && !table.GetTitle().IsEmpty())
            addLine(table.GetTitle().Text());
        std::vector<STableColumnInfo*> cols;
        for (auto& e : table.GetColumns())
            if (e.m_pInfo && e.m_pInfo->IsShown())
                cols.push_back(e.m_pInfo.get());
        std::wstring sHead;
        std::size_t uRows = 0;
        for (STableColumnInfo* c : cols)
        {
            sHead += (sHead.empty() ? L"" : L"\t") + c->m_sHeading.Text();
            uRows = std::max(uRows, c->GetEntryCount());
        }
        if (!cols.empty() && (table.m_byDisplay & CReportTableData::eShowHeadings))
            addLine(sHead);
        for (std::size_t r = 0; r < uRows; ++r)
        {
            std::wstring sRow;
            for (std::size_t c = 0; c < cols.size(); ++c)
                sRow += (c ? L"\t" : L"") +
                        (r < cols[c]->GetEntryCount() ? cols[c]->GetCellText(r).Text() : L"");
            addLine(sRow);
        }
        return s;
    }
    case CReportDataItemBase::eGraph:
    {
        CReportTextData const* pTitle = static_cast<CReportGraphData&>(item).GetTitleItem();
        return pTitle ? pTitle->GetText().Text() : std::wstring();
    }
    case CReportDataItemBase::eHeader:
        for (auto const& child : static_cast<CReportHeaderData&>(item).GetChildren())
            if (child.m_pItem && child.m_pItem->GetKind() != CReportDataItemBase::eImage)
            {
                std::wstring const t = ItemText(*child.m_pItem);
                if (!t.empty())
                    addLine(t);
            }
        return s;
    default:
        return {};
    }
}
} // namespace

CReportTypeWin::~CReportTypeWin()
{
    if (CReportTypeData* pType = GetLinkedObject())
        pType->DetachView(this);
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

void CReportTypeWin::AttachReport(CReportTypeData* pType)
{
    if (CReportTypeData* pOld = GetLinkedObject())
        pOld->DetachView(this);
    if (pType)
        pType->AttachView(this);
    m_iScrollPos = 0;
    OnReportChange(0);
}

std::vector<CReportDataItemBase*> CReportTypeWin::OutputOrder() const
{
    std::vector<CReportDataItemBase*> order;
    CReportTypeData* pType = GetLinkedObject();
    if (!pType)
        return order;
    std::vector<CReportDataItemBase*> all;
    for (auto const& e : pType->GetItems())
        if (e.m_pItem)
            all.push_back(e.m_pItem.get());
    auto anchorOf = [&](CReportDataItemBase* p) -> CReportDataItemBase*
    {
        if (p->m_nLinkMode1 != CReportDataItemBase::eLinkToSlot0 || p->m_anLinkId[0] < 0)
            return nullptr;
        for (CReportDataItemBase* q : all)
            if (q != p && q->GetId() == static_cast<std::uint32_t>(p->m_anLinkId[0]))
                return q;
        return nullptr;
    };
    std::set<CReportDataItemBase*> done;
    std::set<CReportDataItemBase*> busy;
    // An item follows its anchor; a cycle is cut where it closes.
    auto emit = [&](auto&& self, CReportDataItemBase* p) -> void
    {
        if (done.count(p) || busy.count(p))
            return;
        busy.insert(p);
        if (CReportDataItemBase* a = anchorOf(p))
            self(self, a);
        busy.erase(p);
        if (done.insert(p).second)
            order.push_back(p);
    };
    for (CReportDataItemBase* p : all)
        emit(emit, p);
    return order;
}

std::vector<CReportTypeWin::SPlainBlock> CReportTypeWin::BuildBody(IDeviceContext& dc,
                                                                   int iDpi) const
{
    std::vector<SPlainBlock> blocks;
    CReportTypeData* pType = GetLinkedObject();
    if (!pType || m_eMode == eHeaderPane)
        return blocks;
    for (CReportDataItemBase* p : OutputOrder())
    {
        if (p == pType->GetHeader())
            continue;
        std::vector<SPlainBlock> parts;
        ItemBlocks(dc, *p, iDpi, parts);
        for (std::size_t i = 0; i < parts.size(); ++i)
        {
            // The gap goes below an item's last block.
            if (i + 1 == parts.size())
                parts[i].m_iHeight += GapOf(iDpi);
            blocks.push_back(std::move(parts[i]));
        }
    }
    return blocks;
}

CReportTypeWin::SPlainBlock CReportTypeWin::BuildHeader(IDeviceContext& dc, int iDpi) const
{
    CReportTypeData* pType = GetLinkedObject();
    if (!pType || m_eMode == eBodyPane || !pType->GetHeader())
        return {};
    std::vector<SPlainBlock> parts;
    ItemBlocks(dc, *pType->GetHeader(), iDpi, parts);
    return parts.empty() ? SPlainBlock{} : parts.front();
}

void CReportTypeWin::DrawBlock(IDeviceContext& dc, SPlainBlock const& block, int x, int y)
{
    for (SPlainOp const& op : block.m_ops)
    {
        SRect const rc{op.m_rc.m_left + x, op.m_rc.m_top + y, op.m_rc.m_right + x,
                       op.m_rc.m_bottom + y};
        if (op.m_eKind == SPlainOp::eFrame)
            dc.FrameRect(rc, op.m_cr);
        else if (!op.m_sText.empty())
        {
            dc.SelectFont(op.m_font);
            dc.SetTextColor(op.m_cr);
            dc.DrawText(rc, op.m_sText, op.m_uFormat);
        }
    }
}

void CReportTypeWin::LayOutScreen(IDeviceContext& dc)
{
    m_screenBlocks.clear();
    if (m_eMode == eHeaderPane)
    {
        SPlainBlock header = BuildHeader(dc, 96);
        if (!header.m_ops.empty())
            m_screenBlocks.push_back(std::move(header));
    }
    else
        m_screenBlocks = BuildBody(dc, 96);
    m_iContentHeight = GapOf(96);
    for (SPlainBlock const& b : m_screenBlocks)
        m_iContentHeight += b.m_iHeight;
}

void CReportTypeWin::OnReportChange(int /*nCode*/)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    // Measured with plain metrics until a paint measures with the screen's own.
    CRecordingDC measure;
    LayOutScreen(measure);
    UpdateScrollRange();
    pWnd->Invalidate();
}

void CReportTypeWin::UpdateScrollRange()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    int const iPage = std::max(1, pWnd->GetClientRect().Height());
    SScrollInfo info;
    info.m_iMin = 0;
    info.m_iMax = m_iContentHeight > iPage ? m_iContentHeight : 0;
    info.m_iPage = iPage;
    m_iScrollPos = std::clamp(m_iScrollPos, 0, std::max(0, m_iContentHeight - iPage));
    info.m_iPos = m_iScrollPos;
    info.m_iLine = std::max(1, iPage / 8);
    pWnd->GetModel().SetScrollInfo(pWnd->GetHandle(), eSbVert, info);
    SScrollInfo none;
    pWnd->GetModel().SetScrollInfo(pWnd->GetHandle(), eSbHorz, none);
}

void CReportTypeWin::SetScrollPos(int iPos)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    int const iPage = std::max(1, pWnd->GetClientRect().Height());
    m_iScrollPos = std::clamp(iPos, 0, std::max(0, m_iContentHeight - iPage));
    UpdateScrollRange();
    pWnd->Invalidate();
}

void CReportTypeWin::ScrollLines(int nLines)
{
    if (CWnd* pWnd = GetSafeWnd())
        SetScrollPos(m_iScrollPos + nLines * std::max(1, pWnd->GetClientRect().Height() / 8));
}

void CReportTypeWin::ScrollPages(int nPages)
{
    if (CWnd* pWnd = GetSafeWnd())
        SetScrollPos(m_iScrollPos + nPages * std::max(1, pWnd->GetClientRect().Height()));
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

void CReportTypeWin::Paint(IDeviceContext& dc)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    dc.FillRect(pWnd->GetClientRect(), MakeRgb(255, 255, 255));
    int const iHeightBefore = m_iContentHeight;
    LayOutScreen(dc);
    if (m_iContentHeight != iHeightBefore)
        UpdateScrollRange();
    int y = GapOf(96) - m_iScrollPos;
    for (SPlainBlock const& b : m_screenBlocks)
    {
        DrawBlock(dc, b, 0, y);
        y += b.m_iHeight;
    }
}

TLResult CReportTypeWin::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmEraseBkgnd:
        return 1;
    case eWmPaint:
        if (msg.m_wParam)
            Paint(*reinterpret_cast<IDeviceContext*>(msg.m_wParam));
        return 0;
    case eWmSize:
    {
        TLResult const r = next(msg);
        UpdateScrollRange();
        return r;
    }
    case eWmVScroll:
        switch (LowWord(static_cast<std::uintptr_t>(msg.m_wParam)))
        {
        case eSbLineUp:
            ScrollLines(-1);
            break;
        case eSbLineDown:
            ScrollLines(1);
            break;
        case eSbPageUp:
            ScrollPages(-1);
            break;
        case eSbPageDown:
            ScrollPages(1);
            break;
        case eSbThumbTrack:
        case eSbThumbPosition:
            SetScrollPos(static_cast<int>(HighWord(static_cast<std::uintptr_t>(msg.m_wParam))));
            break;
        default:
            break;
        }
        return 0;
    case eWmMouseWheel:
        OnWheel(static_cast<std::int16_t>(HighWord(static_cast<std::uintptr_t>(msg.m_wParam))));
        return 0;
    default:
        break;
    }
    return CSubclassWnd::WindowProc(wnd, msg, next);
}

void CReportTypeWin::SetupPrintMetrics(IDeviceContext& dc, SRect const& rcPage, void const*)
{
    m_rcPage = rcPage;
    m_rcBody = rcPage;
    int const iDpi = dc.GetDeviceCaps().m_iDpiY;
    m_printHeader = BuildHeader(dc, iDpi);
    if (!m_printHeader.m_ops.empty())
        m_rcBody.m_top =
            std::min(rcPage.m_bottom, rcPage.m_top + m_printHeader.m_iHeight + GapOf(iDpi));
}

int CReportTypeWin::PreparePrint(IDeviceContext& dc)
{
    m_pageRanges.clear();
    m_nPages = 0;
    if (!GetLinkedObject())
        return 0;
    m_printBlocks = BuildBody(dc, dc.GetDeviceCaps().m_iDpiY);
    int const iBody = std::max(1, m_rcBody.Height());
    std::size_t uFirst = 0;
    int y = 0;
    for (std::size_t i = 0; i < m_printBlocks.size(); ++i)
    {
        int const h = m_printBlocks[i].m_iHeight;
        if (y > 0 && y + h > iBody)
        {
            m_pageRanges.emplace_back(uFirst, i);
            uFirst = i;
            y = 0;
        }
        y += h;
    }
    m_pageRanges.emplace_back(uFirst, m_printBlocks.size());
    m_nPages = static_cast<int>(m_pageRanges.size());
    return m_nPages;
}

SRect CReportTypeWin::PrintPage(IDeviceContext& dc, int nPage, int nPageNumber, int nPageCount)
{
    CReportTypeData* pType = GetLinkedObject();
    if (!pType || nPage < 0 || nPage >= m_nPages)
        return {};
    if (auto* pHeader = dynamic_cast<CReportHeaderData*>(pType->GetHeader()))
    {
        // The page cell shows this page of the whole job while it prints.
        CDataSetColumn* pCell = pHeader->GetColumn(CReportHeaderData::eTopColumn + 2);
        CStr sSaved;
        if (pCell && !pCell->GetStrings().empty())
            sSaved = pCell->GetStrings().front();
        if (pCell)
        {
            if (pCell->GetStrings().empty())
                pCell->AddString(CStr());
            pCell->GetStrings().front() =
                CStr(FormatFromStringId(CReportHeaderData::ePageText) % (nPageNumber + 1)) +
                CStr(L"/" + std::to_wstring(nPageCount));
        }
        SPlainBlock const header = BuildHeader(dc, dc.GetDeviceCaps().m_iDpiY);
        DrawBlock(dc, header, m_rcPage.m_left, m_rcPage.m_top);
        if (pCell)
            pCell->GetStrings().front() = sSaved;
    }
    auto const [uFirst, uEnd] = m_pageRanges[static_cast<std::size_t>(nPage)];
    int y = m_rcBody.m_top;
    for (std::size_t i = uFirst; i < uEnd && i < m_printBlocks.size(); ++i)
    {
        DrawBlock(dc, m_printBlocks[i], m_rcBody.m_left, y);
        y += m_printBlocks[i].m_iHeight;
    }
    return {};
}

void CReportTypeWin::WriteAsText(std::wostream& os)
{
    CReportTypeData* pType = GetLinkedObject();
    if (!pType)
        return;
    if (pType->GetHeader() && m_eMode != eBodyPane)
        os << ItemText(*pType->GetHeader()) << L"\r\n";
    if (m_eMode == eHeaderPane)
        return;
    std::vector<CReportDataItemBase*> items = OutputOrder();
    std::stable_sort(items.begin(), items.end(),
                     [](CReportDataItemBase* a, CReportDataItemBase* b)
                     { return a->GetRect().m_top < b->GetRect().m_top; });
    for (CReportDataItemBase* p : items)
        if (p != pType->GetHeader())
            os << ItemText(*p) << L"\r\n";
}

void CReportTypeWin::ExportCells(std::wostream& os)
{
    CReportTypeData* pType = GetLinkedObject();
    if (!pType)
        return;
    for (CReportDataItemBase* p : OutputOrder())
    {
        if (p == pType->GetHeader() || p->GetKind() != CReportDataItemBase::eTable)
            continue;
        auto& table = static_cast<CReportTableData&>(*p);
        std::vector<STableColumnInfo*> cols;
        // As many rows as the first column has values.
        std::size_t const uRows = table.GetColumns().empty() || !table.GetColumns().front().m_pInfo
                                      ? 0
                                      : table.GetColumns().front().m_pInfo->GetEntryCount();
        for (auto& e : table.GetColumns())
            if (e.m_pInfo && e.m_pInfo->IsShown())
                cols.push_back(e.m_pInfo.get());
        for (std::size_t r = 0; r < uRows; ++r)
        {
            for (std::size_t c = 0; c < cols.size(); ++c)
                os << (c ? L"\t" : L"")
                   << (r < cols[c]->GetEntryCount() ? cols[c]->GetCellText(r).Text() : L"");
            os << L"\n";
        }
    }
}
