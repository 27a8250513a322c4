#include "reportplainwin.h"

#include "reportgraph.h"
#include "reportheader.h"
#include "reportimage.h"
#include "reportimagewin.h"
#include "reporttable.h"
#include "reporttypewin.h"
#include "rptdrawfont.h"
#include "rptfontdialog.h"
#include "winmenu.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <ostream>
#include <sstream>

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

using TBlock = CReportPlainWin::SPlainBlock;
using TOp = CReportPlainWin::SPlainOp;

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

void TableBlocks(IDeviceContext& dc, CReportTableData& table, int iDpi, int iOriginX,
                 std::vector<TBlock>& out)
{
    int const x0 = ToPixels(table.GetRect().m_left - iOriginX, iDpi);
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
                  SRptFont const& font, int iDpi, int iOriginX)
{
    int const x = ToPixels(item.GetRect().m_left - iOriginX, iDpi);
    int const w = ItemWidth(item, iDpi);
    TBlock block = TextBlock(dc, sTitle, font, 1, x, w, iDpi);
    block.m_iHeight = std::max(block.m_iHeight, ToPixels(item.GetHeight(), iDpi));
    TOp frame;
    frame.m_eKind = TOp::eFrame;
    frame.m_rc = {x, 0, x + w, block.m_iHeight};
    block.m_ops.push_back(frame);
    return block;
}

void ItemBlocks(IDeviceContext& dc, CReportDataItemBase& item, int iDpi, int iOriginX,
                std::vector<TBlock>& out);

// What the header shows of its children: not the header text or the logo switched off,
// nor an empty note.
bool IsShownInHeader(CReportHeaderData const& header, CReportDataItemBase const* p)
{
    return p && !(p == header.m_pLogo && !header.m_bShowLogo) &&
           !(p == header.m_pHeaderText && !header.m_bShowText) &&
           !(p == header.m_pNoteText && header.m_pNoteText->GetText().IsEmpty());
}

using TChildren = std::vector<CReportHeaderWin::SChild>;

// The children top down; with the pane's stacking each stands at the top it was given, yet
// never over the one above it, which a device may draw higher than the screen measured.
TBlock HeaderBlock(IDeviceContext& dc, CReportHeaderData& header, int iDpi,
                   TChildren const* pLayout = nullptr, SRect const& rcLayout = {})
{
    int const iOriginX = header.GetRect().m_left;
    TBlock block;
    for (auto const& child : header.GetChildren())
    {
        CReportDataItemBase* p = child.m_pItem.get();
        if (!IsShownInHeader(header, p))
            continue;
        std::vector<TBlock> parts;
        ItemBlocks(dc, *p, iDpi, iOriginX, parts);
        int iShiftX = 0;
        if (pLayout)
        {
            auto const it = std::find_if(pLayout->begin(), pLayout->end(),
                                         [p](auto const& c) { return c.m_pItem == p; });
            if (it != pLayout->end())
            {
                if (it->m_rc.m_left == CReportHeaderWin::eOutOfSight)
                    continue;
                block.m_iHeight =
                    std::max(block.m_iHeight, ToPixels(it->m_rc.m_top - rcLayout.m_top, iDpi));
                if (p == header.m_pLogo)
                    iShiftX = ToPixels(it->m_rc.m_left - rcLayout.m_left, iDpi) -
                              ToPixels(p->GetRect().m_left - iOriginX, iDpi);
            }
        }
        for (TBlock& b : parts)
        {
            for (TOp& op : b.m_ops)
            {
                op.m_rc.m_left += iShiftX;
                op.m_rc.m_right += iShiftX;
            }
            AppendBlock(block, b);
        }
    }
    return block;
}

void ItemBlocks(IDeviceContext& dc, CReportDataItemBase& item, int iDpi, int iOriginX,
                std::vector<TBlock>& out)
{
    switch (item.GetKind())
    {
    case CReportDataItemBase::eText:
    {
        auto& text = static_cast<CReportTextData&>(item);
        if (!text.GetText().IsEmpty())
            out.push_back(TextBlock(dc, text.GetText(), text.GetFont(), text.m_byStyle,
                                    ToPixels(item.GetRect().m_left - iOriginX, iDpi),
                                    ItemWidth(item, iDpi), iDpi));
        break;
    }
    case CReportDataItemBase::eTable:
        TableBlocks(dc, static_cast<CReportTableData&>(item), iDpi, iOriginX, out);
        break;
    case CReportDataItemBase::eGraph:
    {
        auto& graph = static_cast<CReportGraphData&>(item);
        CReportTextData const* pTitle = graph.GetTitleItem();
        out.push_back(FrameBlock(dc, item, pTitle ? pTitle->GetText() : item.GetName(),
                                 pTitle ? pTitle->GetFont() : SRptFont(), iDpi, iOriginX));
        break;
    }
    case CReportDataItemBase::eImage:
    {
        auto& image = static_cast<CReportImageData&>(item);
        if (image.GetImageType() != CReportImageData::eNone)
        {
            TBlock block;
            TOp op;
            op.m_eKind = TOp::ePicture;
            int const x = ToPixels(item.GetRect().m_left - iOriginX, iDpi);
            block.m_iHeight = ToPixels(item.GetHeight(), iDpi);
            op.m_rc = {x, 0, x + ItemWidth(item, iDpi), block.m_iHeight};
            op.m_pImage = &image;
            block.m_ops.push_back(op);
            out.push_back(block);
            break;
        }
        // An image without a picture is named by its file, when it has one.
        std::wstring const sPath = image.GetPath().Text();
        std::size_t const uSlash = sPath.find_last_of(L"/\\");
        out.push_back(FrameBlock(
            dc, item, CStr(uSlash == std::wstring::npos ? sPath : sPath.substr(uSlash + 1)),
            SRptFont(), iDpi, iOriginX));
        break;
    }
    case CReportDataItemBase::eHeader:
        out.push_back(HeaderBlock(dc, static_cast<CReportHeaderData&>(item), iDpi));
        break;
    }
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
    {
        auto& header = static_cast<CReportHeaderData&>(item);
        for (auto const& child : header.GetChildren())
            if (IsShownInHeader(header, child.m_pItem.get()) &&
                child.m_pItem->GetKind() != CReportDataItemBase::eImage)
            {
                std::wstring const t = ItemText(*child.m_pItem);
                if (!t.empty())
                    addLine(t);
            }
        return s;
    }
    default:
        return {};
    }
}
// The block on the screen: what 96 dots per inch give, at the window's origin.
constexpr int s_iScreenDpi = 96;
} // namespace

std::wstring PlainItemText(CReportDataItemBase& item)
{
    return ItemText(item);
}

void CReportPlainWin::DrawBlock(IDeviceContext& dc, SPlainBlock const& block, int x, int y)
{
    for (SPlainOp const& op : block.m_ops)
    {
        SRect const rc{op.m_rc.m_left + x, op.m_rc.m_top + y, op.m_rc.m_right + x,
                       op.m_rc.m_bottom + y};
        if (op.m_eKind == SPlainOp::eFrame)
            dc.FrameRect(rc, op.m_cr);
        else if (op.m_eKind == SPlainOp::ePicture)
            DrawPictureOp(dc, op, rc);
        else if (!op.m_sText.empty())
        {
            dc.SelectFont(op.m_font);
            dc.SetTextColor(op.m_cr);
            dc.DrawText(rc, op.m_sText, op.m_uFormat);
        }
    }
}

void CReportPlainWin::Paint(IDeviceContext& dc)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd || !GetItem())
        return;
    dc.FillRect(pWnd->GetClientRect(), GetSysColor(eColorWindow));
    DrawBlock(dc, BuildBlock(dc, s_iScreenDpi), 0, 0);
}

SRect CReportPlainWin::PrintItem(IDeviceContext& dc, int nPage, SRect const& /*rcArea*/)
{
    SPagePlacement const* p = FindPlacement(nPage);
    if (!p || !GetItem())
        return {};
    SRect const rc = p->m_rcOnPage;
    SRect const clip{rc.m_left, rc.m_top, rc.m_right + 1, rc.m_bottom + 1};
    dc.SetClipRect(&clip);
    DrawBlock(dc, BuildBlock(dc, dc.GetDeviceCaps().m_iDpiY), rc.m_left, rc.m_top);
    dc.SetClipRect(nullptr);
    return rc;
}

void CReportPlainWin::CopyAsText(std::wostream& os)
{
    if (CReportDataItemBase* pItem = GetItem())
        os << ItemText(*pItem);
}

void CReportPlainWin::Redraw()
{
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->Invalidate();
}

CReportPlainWin::SPlainBlock CReportHeaderWin::BuildBlock(IDeviceContext& dc, int iDpi) const
{
    auto* pHeader = dynamic_cast<CReportHeaderData*>(GetItem());
    if (!pHeader)
        return {};
    SRect const rc = GetItemRect();
    SPlainBlock block = HeaderBlock(dc, *pHeader, iDpi, &m_children, rc);
    if (!m_children.empty())
        block.m_iHeight = std::max(block.m_iHeight, ToPixels(m_nLayoutHeight, iDpi));
    return block;
}

CReportHeaderWin::CReportHeaderWin() = default;
CReportHeaderWin::~CReportHeaderWin() = default;

void CReportHeaderWin::DrawPictureOp(IDeviceContext& dc, SPlainOp const& op, SRect const& rc)
{
    if (!m_pLogoView || m_pLogoView->GetItem() != op.m_pImage)
    {
        m_pLogoView = std::make_unique<CReportImageWin>();
        m_pLogoView->LinkData(op.m_pImage);
    }
    m_pLogoView->DrawPicture(dc, rc.m_left, rc.m_top, rc.m_right, rc.m_bottom);
}

void CReportHeaderWin::OnDataChange(std::uint32_t ulCode)
{
    CReportPlainWin::OnDataChange(ulCode);
    SyncChildren();
}

void CReportHeaderWin::SyncChildren()
{
    auto* pHeader = dynamic_cast<CReportHeaderData*>(GetItem());
    if (!pHeader)
    {
        m_children.clear();
        return;
    }
    // Matched by name: a child whose item went goes, a new item gets its child.
    auto const& items = pHeader->GetChildren();
    std::erase_if(m_children,
                  [&](SChild const& c)
                  {
                      return std::none_of(items.begin(), items.end(),
                                          [&](auto const& i)
                                          { return i.m_pItem.get() == c.m_pItem; });
                  });
    for (auto const& i : items)
        if (i.m_pItem &&
            std::none_of(m_children.begin(), m_children.end(),
                         [&](SChild const& c) { return c.m_sName == i.m_pItem->GetName(); }))
            m_children.push_back({i.m_pItem->GetName(), i.m_pItem.get(), {}});
}

int CReportHeaderWin::LayoutChildren()
{
    auto* pHeader = dynamic_cast<CReportHeaderData*>(GetItem());
    if (!pHeader)
        return 0;
    SyncChildren();
    int const cx = GetSystemMetrics(eSmCxEdge);
    int const cy = GetSystemMetrics(eSmCyEdge);
    SRect const R = GetItemRect();
    int y = R.m_top + cy;
    CRecordingDC measure;
    for (SChild& c : m_children)
    {
        CReportDataItemBase* M = c.m_pItem;
        c.m_rc = {eOutOfSight, 0, 0, 0};
        if (!IsShownInHeader(*pHeader, M))
            continue;
        SRect const rcItem = M->GetRect();
        if (M == pHeader->m_pLogo)
        {
            int const w = rcItem.m_right - rcItem.m_left;
            int const x = R.m_left + (R.m_right - R.m_left - w) / 2;
            c.m_rc = {x, y, x + w + 1, y + rcItem.m_bottom - rcItem.m_top + 1};
        }
        else
        {
            // The room its lines take on the screen; a table with nothing to show takes none.
            std::vector<TBlock> parts;
            ItemBlocks(measure, *M, s_iScreenDpi, R.m_left, parts);
            int iPixels = 0;
            for (TBlock const& b : parts)
                iPixels += b.m_iHeight;
            if (iPixels == 0)
                continue;
            int const h = (iPixels * 100 + s_iScreenDpi - 1) / s_iScreenDpi;
            c.m_rc = {R.m_left + cx, y, R.m_right - cx, y + h + 1};
        }
        y = c.m_rc.m_bottom + 6;
    }
    m_nLayoutHeight = y + cy - R.m_top;
    return m_nLayoutHeight;
}

SRect CReportHeaderWin::GetChildRect(CStr const& sName) const
{
    for (SChild const& c : m_children)
        if (c.m_sName == sName)
            return c.m_rc;
    return {};
}

int CReportHeaderWin::MeasureHeight(IDeviceContext& dc) const
{
    return BuildBlock(dc, dc.GetDeviceCaps().m_iDpiY).m_iHeight;
}

void CReportHeaderWin::RecalcSize()
{
    if (!GetItem())
        return;
    int const h = LayoutChildren();
    SetContentHeightPixels(ToPixels(h, GetResY() > 0 ? GetResY() : s_iScreenDpi));
}

namespace
{
CDataSetColumn* PageCell(CReportDataItemBase* pItem)
{
    auto* pHeader = dynamic_cast<CReportHeaderData*>(pItem);
    return pHeader ? pHeader->GetColumn(CReportHeaderData::eTopColumn + 2) : nullptr;
}
} // namespace

CStr CReportHeaderWin::GetPageCellText() const
{
    CDataSetColumn* pCell = PageCell(GetItem());
    return pCell && !pCell->GetStrings().empty() ? pCell->GetStrings().front() : CStr();
}

void CReportHeaderWin::SetPageCellText(CStr const& sText)
{
    if (CDataSetColumn* pCell = PageCell(GetItem()))
    {
        if (pCell->GetStrings().empty())
            pCell->AddString(CStr());
        pCell->GetStrings().front() = sText;
    }
}

void CReportHeaderWin::SetPageNumber(int nPage, int nPageCount)
{
    // Without a count the page stands alone.
    SetPageCellText(nPageCount == 0 ? CStr(FormatFromStringId(CReportHeaderData::ePageText) % nPage)
                                    : CStr(FormatFromStringId(CReportHeaderData::ePageText + 1) %
                                           nPage % nPageCount));
}

// ---------------------------------------------------------------------------------------
// The header's menu and dialog

TLResult CReportHeaderWin::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmRButtonUp:
        ShowContextMenu(PointFromLParam(msg.m_lParam));
        break;
    case eWmKeyDown:
    case eWmSysKeyDown:
        if (msg.m_wParam == eVkF10 && wnd.GetModel().IsKeyDown(eVkShift))
        {
            ShowContextMenu({0, 0});
            return 0;
        }
        break;
    case eWmMouseWheel:
        return 0;
    case eWmCommand:
        if (msg.m_wParam < 0x10000 && OnCommand(static_cast<unsigned>(msg.m_wParam)))
            return 0;
        break;
    default:
        break;
    }
    return CReportPlainWin::WindowProc(wnd, msg, next);
}

void CReportHeaderWin::ShowContextMenu(SPoint pt)
{
    if (unsigned int const uCommand = TrackItemMenu(eMenuId, pt))
        if (CWnd* p = GetSafeWnd())
            p->SendMessage(eWmCommand, uCommand);
}

bool CReportHeaderWin::OnCommand(unsigned int uId)
{
    switch (uId)
    {
    case eCmdEditHeader:
        EditHeader();
        break;
    case eCmdCopy:
        CopyToClipboard();
        break;
    default:
        return false;
    }
    TakeFocus();
    return true;
}

void CReportHeaderWin::EditHeader()
{
    auto* pHeader = dynamic_cast<CReportHeaderData*>(GetItem());
    CWnd* pWnd = GetSafeWnd();
    if (!pHeader || !pWnd)
        return;
    // Without a header text shown: the default face, 13, automatic colour, style 1.
    SRptFont font = SRptFont::WithStyle(1);
    if (pHeader->m_bShowText)
        font.Assign(pHeader->m_pHeaderText->GetFont());
    CRSHeaderDialog dlg(font);
    dlg.m_fShowText = pHeader->m_bShowText != 0;
    dlg.m_fShowLogo = pHeader->m_bShowLogo != 0;
    dlg.m_sText = pHeader->m_pHeaderText->GetText().Text();
    dlg.m_sLogoFile = pHeader->m_pLogo->GetPath().Text();
    // The logo's own size, so that a dialog accepted unchanged changes nothing.
    SRect const rcLogo = pHeader->m_pLogo->GetRect();
    if (pHeader->m_bShowLogo)
    {
        dlg.m_dLogoHeight = std::max(0, rcLogo.m_bottom - rcLogo.m_top) / 100.0;
        dlg.m_dLogoWidth = std::max(0, rcLogo.m_right - rcLogo.m_left) / 100.0;
    }
    CWinModel& model = pWnd->GetModel();
    if (model.RunModalDialog(CRSHeaderDialog::eTemplateId, pWnd->GetHandle(), &dlg) == eIdOk &&
        GetItem() == pHeader)
    {
        pHeader->m_bShowText = dlg.m_fShowText ? 1 : 0;
        if (dlg.m_fShowText)
        {
            pHeader->m_pHeaderText->SetText(CStr(dlg.m_sText));
            pHeader->m_pHeaderText->SetFont(font);
        }
        pHeader->m_bShowLogo = dlg.m_fShowLogo ? 1 : 0;
        if (dlg.m_fShowLogo)
        {
            // An empty name keeps the picture; the size applies either way.
            if (!dlg.m_sLogoFile.empty())
                pHeader->m_pLogo->LoadFile(CStr(dlg.m_sLogoFile));
            int const nHalf = static_cast<int>(50 * dlg.m_dLogoWidth);
            int const nTop = pHeader->m_pLogo->GetRect().m_top;
            pHeader->m_pLogo->SetRect({CReportHeaderData::eCentre - nHalf, nTop,
                                       CReportHeaderData::eCentre + nHalf,
                                       nTop + static_cast<int>(100 * dlg.m_dLogoHeight)},
                                      true);
        }
        OnDataChange(0);
        if (CReportTypeWin* pParent = GetParentWin())
            pParent->OnReportChange(0);
        Redraw();
    }
    TakeFocus();
}

namespace
{
bool IsChecked(CWnd& dlg, int iId)
{
    CWnd* p = dlg.GetDlgItem(iId);
    return p && p->SendMessage(eBmGetCheck) == eBstChecked;
}

void SetChecked(CWnd& dlg, int iId, bool fOn)
{
    if (CWnd* p = dlg.GetDlgItem(iId))
        p->SendMessage(eBmSetCheck, fOn ? eBstChecked : eBstUnchecked);
}

void SetItemText(CWnd& dlg, int iId, std::wstring const& s)
{
    if (CWnd* p = dlg.GetDlgItem(iId))
        p->SetWindowText(s);
}

std::wstring ItemTextOf(CWnd& dlg, int iId)
{
    CWnd* p = dlg.GetDlgItem(iId);
    return p ? p->GetText() : std::wstring();
}

std::wstring Inches(double d)
{
    wchar_t buf[32];
    std::swprintf(buf, 32, L"%g", d);
    return buf;
}
} // namespace

void CRSHeaderDialog::EnableControls(CWnd& wnd) const
{
    bool const fText = IsChecked(wnd, eShowTextCheck);
    bool const fLogo = IsChecked(wnd, eShowLogoCheck);
    for (int iId : {eTextEdit, eFontButton})
        if (CWnd* p = wnd.GetDlgItem(iId))
            p->EnableWindow(fText);
    for (int iId : {eFileEdit, eHeightEdit, eHeightLabel, eWidthLabel, eWidthEdit, eBrowseButton})
        if (CWnd* p = wnd.GetDlgItem(iId))
            p->EnableWindow(fLogo);
}

void CRSHeaderDialog::ToControls(CWnd& wnd) const
{
    SetChecked(wnd, eShowTextCheck, m_fShowText);
    SetChecked(wnd, eShowLogoCheck, m_fShowLogo);
    SetItemText(wnd, eTextEdit, m_sText);
    SetItemText(wnd, eFileEdit, m_sLogoFile);
    SetItemText(wnd, eHeightEdit, Inches(m_dLogoHeight));
    SetItemText(wnd, eWidthEdit, Inches(m_dLogoWidth));
    EnableControls(wnd);
}

bool CRSHeaderDialog::FromControls(CWnd& wnd)
{
    m_fShowText = IsChecked(wnd, eShowTextCheck);
    m_fShowLogo = IsChecked(wnd, eShowLogoCheck);
    m_sText = ItemTextOf(wnd, eTextEdit);
    m_sLogoFile = ItemTextOf(wnd, eFileEdit);
    double adValues[2] = {m_dLogoHeight, m_dLogoWidth};
    int const aiEdits[2] = {eHeightEdit, eWidthEdit};
    for (int i = 0; i < 2; ++i)
    {
        std::wstring const s = ItemTextOf(wnd, aiEdits[i]);
        wchar_t* pEnd = nullptr;
        double const d = std::wcstod(s.c_str(), &pEnd);
        bool const fNumber = pEnd != s.c_str() && *pEnd == 0 && std::isfinite(d);
        // A size switched off is kept as it was, whatever its field holds.
        if (!m_fShowLogo)
            continue;
        if (!fNumber || d < s_dMinInches || d > s_dMaxInches)
        {
            wnd.GetModel().MessageBox(wnd.GetHandle(),
                                      CStr(FormatFromStringId(eRangeMessage) %
                                           Inches(s_dMinInches) % Inches(s_dMaxInches))
                                          .Text(),
                                      L"", 0);
            if (CWnd* p = wnd.GetDlgItem(aiEdits[i]))
                wnd.GetModel().SetFocus(p->GetHandle());
            return false;
        }
        adValues[i] = d;
    }
    m_dLogoHeight = adValues[0];
    m_dLogoWidth = adValues[1];
    return true;
}

TLResult CRSHeaderDialog::OnMessage(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    if (msg.m_uMsg == eWmInitDialog)
    {
        TLResult const r = next(msg);
        ToControls(wnd);
        return r;
    }
    if (msg.m_uMsg != eWmCommand)
        return next(msg);
    switch (LowWord(static_cast<std::uintptr_t>(msg.m_wParam)))
    {
    case eIdOk:
        if (FromControls(wnd))
            wnd.GetModel().EndDialog(wnd.GetHandle(), eIdOk);
        return 0;
    case eShowTextCheck:
    case eShowLogoCheck:
    {
        TLResult const r = next(msg);
        EnableControls(wnd);
        return r;
    }
    case eFontButton:
        EditRptFont(m_font, &wnd);
        return 0;
    case eBrowseButton:
    {
        CFileSpec const chosen = CReportImageWin::ChoosePictureFile();
        if (!chosen.IsEmpty())
        {
            m_sLogoFile = chosen.GetPath().Text();
            SetItemText(wnd, eFileEdit, m_sLogoFile);
        }
        return 0;
    }
    default:
        return next(msg);
    }
}
