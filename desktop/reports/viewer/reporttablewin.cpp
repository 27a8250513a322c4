#include "reporttablewin.h"

#include "reporttypewin.h"
#include "rptdrawfont.h"
#include "rptfontdialog.h"
#include "winmenu.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>

namespace
{
int Ceil(std::size_t a, int b)
{
    return b <= 0 ? 0 : static_cast<int>((a + static_cast<std::size_t>(b) - 1) / b);
}

// A line-break marker in a heading breaks the line where the heading is shown; the item
// keeps its marker, which its files and workbooks store.
std::wstring HeadingOf(STableColumnInfo const& c)
{
    std::wstring s = c.m_sHeading.Text();
    std::replace(s.begin(), s.end(), L'\b', L'\n');
    return s;
}

int AlignBits(STableColumnInfo const& c)
{
    return c.m_byFlags & STableColumnInfo::eAlignMask;
}

bool IsNumbers(STableColumnInfo const& c)
{
    return c.m_pColumn && c.m_pColumn->GetKind() == CDataSetColumn::eNumbers;
}

unsigned TextAlign(int nBits)
{
    return nBits == 0 ? eDtLeft : nBits == 4 ? eDtRight : eDtCenter;
}

// Measures and draws as the screen does: the driver's text measure when it has one.
CRecordingDC ScreenDC(CWinModel* pModel)
{
    CRecordingDC::TMeasure measure;
    if (pModel && pModel->GetDriver().m_fnMeasureText)
        measure = pModel->GetDriver().m_fnMeasureText;
    CRecordingDC dc(measure);
    dc.SetDeviceCaps(SDeviceCaps{});
    return dc;
}

// A modal dialog of one text: its control starts with the text and OK takes it, unless
// the check refuses it (then it says why and the dialog stays).
class CTextDialog : public CWndHook
{
public:
    CTextDialog(int iEdit, std::wstring sText, std::function<bool(std::wstring const&)> check = {})
        : m_iEdit(iEdit), m_sText(std::move(sText)), m_check(std::move(check))
    {
    }
    TLResult OnMessage(CWnd& wnd, SMessage const& msg, CNextHook const& next) override
    {
        if (msg.m_uMsg == eWmInitDialog)
        {
            if (CWnd* p = wnd.GetDlgItem(m_iEdit))
                p->SetWindowText(m_sText);
            return next(msg);
        }
        if (msg.m_uMsg == eWmCommand)
        {
            unsigned const uId = LowWord(msg.m_wParam);
            if (uId == eIdOk)
            {
                std::wstring const s =
                    wnd.GetDlgItem(m_iEdit) ? wnd.GetDlgItem(m_iEdit)->GetText() : m_sText;
                if (m_check && !m_check(s))
                    return 0;
                m_sText = s;
                wnd.GetModel().EndDialog(wnd.GetHandle(), eIdOk);
                return 0;
            }
            if (uId == eIdCancel)
            {
                wnd.GetModel().EndDialog(wnd.GetHandle(), eIdCancel);
                return 0;
            }
            if (m_onButton && m_onButton(uId, wnd))
                return 0;
        }
        return next(msg);
    }
    std::wstring const& GetText() const { return m_sText; }
    std::function<bool(unsigned, CWnd&)> m_onButton;

private:
    int m_iEdit;
    std::wstring m_sText;
    std::function<bool(std::wstring const&)> m_check;
};
} // namespace

// ---------------------------------------------------------------------------------------
// Text form

std::wstring const& Spaces(int n)
{
    static std::map<int, std::wstring> s_cache;
    n = std::max(0, n);
    auto it = s_cache.find(n);
    if (it == s_cache.end())
        it = s_cache.emplace(n, std::wstring(static_cast<std::size_t>(n), L' ')).first;
    return it->second;
}

void WriteFilled(std::wostream& os, std::wstring const& sText, int nLeft, int nRight)
{
    os << Spaces(nLeft) << sText << Spaces(nRight);
}

STextColumn::STextColumn(STableColumnInfo& c, int nMargin) : m_nMargin(nMargin)
{
    int const nBits = AlignBits(c);
    m_nAlign = nBits == 4 ? 1 : nBits == 0 ? 0 : 2;
    std::wstring const sHeading = HeadingOf(c);
    m_headingLines.push_back(sHeading);
    for (std::size_t i = 0, n = c.GetEntryCount(); i < n; ++i)
    {
        m_cells.push_back(c.GetCellText(i).Text());
        m_nWidth = std::max(m_nWidth, static_cast<int>(m_cells.back().size()));
    }
    int const W0 = m_nWidth;
    if (static_cast<int>(sHeading.size()) <= W0)
        return;
    std::vector<std::wstring> words;
    std::wstring sWord;
    for (wchar_t ch : sHeading + L' ')
        if (ch == L' ' || ch == L'.' || ch == L',' || ch == L'\n')
        {
            if (!sWord.empty())
                words.push_back(sWord);
            sWord.clear();
        }
        else
            sWord += ch;
    if (words.size() < 2)
    {
        m_nWidth = static_cast<int>(sHeading.size());
        return;
    }
    int const n = static_cast<int>(words.size());
    int T = 0;
    int nLongest = 0;
    for (std::wstring const& w : words)
    {
        T += static_cast<int>(w.size());
        nLongest = std::max(nLongest, static_cast<int>(w.size()));
    }
    auto len = [&words](int i)
    { return static_cast<int>(words[static_cast<std::size_t>(i)].size()); };
    m_headingLines.clear();
    for (int s = 0; s < n;)
    {
        int const avg = T / (n - s);
        float const fTarget = (1.0F / static_cast<float>(avg)) * static_cast<float>(T);
        int const target = W0 + static_cast<int>(fTarget);
        m_nWidth = std::max(m_nWidth, nLongest);
        int const limit = std::min(m_nWidth, target);
        int j = s;
        int nLen = len(s);
        while (nLen + (j - s) < limit && j + 1 < n)
        {
            ++j;
            nLen += len(j);
        }
        int e = 0;
        if (nLen >= limit)
        {
            if (j > s)
            {
                e = j;
                nLen -= len(j);
            }
            else
                e = s + 1;
        }
        else if (j == s)
            e = s + 1;
        else if (j == n - 1)
            e = j + 1;
        else
        {
            e = j;
            nLen -= len(j);
        }
        m_nWidth = std::max(m_nWidth, nLen + (e - s - 1));
        std::wstring sLine;
        for (int i = s; i < e; ++i)
            sLine += (i > s ? L" " : L"") + words[static_cast<std::size_t>(i)];
        m_headingLines.push_back(sLine);
        s = e;
    }
}

void WriteCell(std::wostream& os, STextColumn const& c, std::size_t uLine)
{
    if (uLine >= c.m_cells.size())
        return;
    std::wstring const& s = c.m_cells[uLine];
    int const nLen = static_cast<int>(s.size());
    int const nFull = c.FullWidth();
    int const nLeft = c.m_nAlign == 0   ? c.m_nMargin
                      : c.m_nAlign == 1 ? nFull - c.m_nMargin - nLen
                                        : (nFull - nLen) / 2;
    WriteFilled(os, s, nLeft, nFull - nLeft - nLen);
}

void CReportTableWin::CopyAsText(std::wostream& os)
{
    CReportTableData* pTable = GetTable();
    if (!pTable)
        return;
    // The text is written in one go: no message is dispatched that might free the table.
    std::unique_ptr<CWaitCursor> pWait;
    if (GetModel())
        pWait = std::make_unique<CWaitCursor>(*GetModel());
    std::vector<STextColumn> cols;
    for (SColumn const& c : VisibleColumns())
        cols.emplace_back(*c.m_pInfo, 2);
    int F = 0;
    std::size_t H = 0;
    bool const fHeadings = (pTable->m_byDisplay & CReportTableData::eShowHeadings) != 0;
    for (STextColumn const& c : cols)
    {
        F += c.FullWidth();
        if (fHeadings)
            H = std::max(H, c.m_headingLines.size());
    }
    if (pTable->m_byDisplay & CReportTableData::eShowTitle)
    {
        std::wstring const sTitle = pTable->GetTitle().Text();
        int const nLen = static_cast<int>(sTitle.size());
        int const pad = nLen < F ? (F - nLen) / 2 : 0;
        os << Spaces(std::max(pad, 1)) << sTitle << L"\r\n";
    }
    os << L"\r\n";
    if (fHeadings)
    {
        for (std::size_t i = 0; i < H; ++i)
        {
            for (STextColumn const& c : cols)
            {
                std::size_t const k = c.m_headingLines.size();
                if (i < H - k)
                    os << Spaces(c.FullWidth());
                else
                {
                    std::wstring const& s = c.m_headingLines[i - (H - k)];
                    int const nLeft = (c.FullWidth() - static_cast<int>(s.size())) / 2;
                    WriteFilled(os, s, nLeft, c.FullWidth() - nLeft - static_cast<int>(s.size()));
                }
            }
            os << L"\r\n";
        }
        for (STextColumn const& c : cols)
            for (int p = 0; p < c.FullWidth(); ++p)
                os << (p >= 2 && p <= c.FullWidth() - 3 ? L'-' : L' ');
        os << L"\r\n";
    }
    std::size_t R = 0;
    for (STextColumn const& c : cols)
        R = std::max(R, c.m_cells.size());
    for (std::size_t r = 0; r < R; ++r)
    {
        for (STextColumn const& c : cols)
            if (r < c.m_cells.size())
                WriteCell(os, c, r);
            else
                os << Spaces(c.FullWidth());
        os << L"\r\n";
    }
}

void CReportTableWin::ExportCells(std::wostream& os)
{
    CReportTableData* pTable = GetTable();
    if (!pTable || pTable->GetColumns().empty())
        return;
    std::unique_ptr<CWaitCursor> pWait;
    if (GetModel())
        pWait = std::make_unique<CWaitCursor>(*GetModel());
    STableColumnInfo* pFirst = pTable->GetColumns().front().m_pInfo.get();
    std::size_t const uRows = pFirst ? pFirst->GetEntryCount() : 0;
    for (std::size_t r = 0; r < uRows; ++r)
    {
        bool fFirst = true;
        for (auto& e : pTable->GetColumns())
        {
            if (!fFirst)
                os << L'\t';
            fFirst = false;
            if (e.m_pInfo && r < e.m_pInfo->GetEntryCount())
                os << e.m_pInfo->GetCellText(r).Text();
        }
        os << L'\n';
    }
}

// ---------------------------------------------------------------------------------------
// The pane

CReportTableData* CReportTableWin::GetTable() const
{
    return GetItem() ? m_pTable : nullptr;
}

void CReportTableWin::LinkData(CReportDataItemBase* pData)
{
    CReportDataItemViewBase::LinkData(pData);
    m_pTable = dynamic_cast<CReportTableData*>(GetItem());
}

void CReportTableWin::OnDataChange(std::uint32_t ulCode)
{
    if (IsHoldingChanges())
    {
        DeferChange(ulCode);
        return;
    }
    ApplyChange(ulCode);
    Layout(nullptr);
}

void CReportTableWin::Redraw()
{
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->Invalidate();
}

void CReportTableWin::Refresh()
{
    RecalcSize();
    // Measuring starts again from the item's own place: the report puts the table back
    // below its anchor, and what is linked below the table follows its new height.
    if (CReportTypeWin* pParent = GetParentWin())
        pParent->Relayout();
    OnDataChange(0);
    Redraw();
}

bool CReportTableWin::CreateItemWindow(CReportDataItemBase* pItem, CWnd* pParent)
{
    if (!pParent || GetSafeWnd())
        return false;
    AttachToParent(pItem, pParent);
    return CreateChild(pParent, eWsBorder | eWsTabStop);
}

std::vector<CReportTableWin::SColumn> CReportTableWin::VisibleColumns() const
{
    std::vector<SColumn> v;
    if (CReportTableData* pTable = GetTable())
    {
        int i = 0;
        for (auto& e : pTable->GetColumns())
        {
            if (e.m_pInfo && e.m_pInfo->IsShown())
                v.push_back({i, e.m_pInfo.get()});
            ++i;
        }
    }
    return v;
}

std::size_t CReportTableWin::MaxEntries() const
{
    std::size_t E = 0;
    for (SColumn const& c : VisibleColumns())
        E = std::max(E, c.m_pInfo->GetEntryCount());
    return E;
}

int CReportTableWin::PixelWidth(STableColumnInfo const& c) const
{
    return c.m_nWidth * m_nLayoutResX / 100;
}

int CReportTableWin::TextWidthOf(STableColumnInfo const& c) const
{
    return (c.m_nWidth - 6) * m_nLayoutResX / 100;
}

int CReportTableWin::ItemWidthPixels() const
{
    // An item without a width (files that leave it 0) is as wide as its table.
    SRect const r = GetItemRect();
    int const nWidth = r.m_right - r.m_left + 1;
    return (nWidth > 1 || !m_pTable ? nWidth : m_pTable->m_nTableWidth) * m_nLayoutResX / 100;
}

bool CReportTableWin::UsesRowHeights() const
{
    if (m_nBlocks != 1)
        return false;
    for (SColumn const& c : VisibleColumns())
        if (c.m_pInfo->m_eFormat == STableColumnInfo::eAuto)
            return false;
    return true;
}

bool CReportTableWin::IsNaNCell(STableColumnInfo const& c, std::size_t r) const
{
    return IsNumbers(c) && r < c.m_pColumn->m_vNumbers.size() &&
           std::isnan(c.m_pColumn->m_vNumbers[r]);
}

bool CReportTableWin::IsExponentCell(STableColumnInfo const& c, std::size_t r) const
{
    return IsNumbers(c) && (c.m_eFormat == STableColumnInfo::eScientific ||
                            (c.m_eFormat == STableColumnInfo::eAuto && c.NeedsExponent(r)));
}

int CReportTableWin::CellHeadroom(IDeviceContext& dc, STableColumnInfo const& c,
                                  std::size_t r) const
{
    if (IsNaNCell(c, r) || !IsExponentCell(c, r))
        return 0;
    return dc.LineHeight() / 2;
}

int CReportTableWin::CellHeight(IDeviceContext& dc, int nWidth, STableColumnInfo& c,
                                std::size_t r) const
{
    if (IsNaNCell(c, r))
        return 0;
    if (IsExponentCell(c, r))
        return dc.LineHeight() * 3 / 2;
    if (IsNumbers(c) && AlignBits(c) == 2)
        return dc.LineHeight();
    return WordBrokenTextHeight(dc, c.GetCellText(r).Text(), nWidth);
}

void CReportTableWin::Layout(IDeviceContext* pDC)
{
    CReportTableData* pTable = GetTable();
    if (!pTable)
        return;
    CRecordingDC screen = ScreenDC(GetModel());
    IDeviceContext& dc = pDC ? *pDC : screen;
    SDeviceCaps const caps = dc.GetDeviceCaps();
    m_nLayoutResX = caps.m_iDpiX;
    m_nLayoutResY = caps.m_iDpiY;
    int const W = ItemWidthPixels();
    m_nTitleHeight = 0;
    if (pTable->m_byDisplay & CReportTableData::eShowTitle)
    {
        dc.SelectFont(FontOf(pTable->m_TitleFont, m_nLayoutResY));
        m_nTitleHeight = WordBrokenTextHeight(dc, pTable->GetTitle().Text(), W) * 5 / 4;
    }
    std::vector<SColumn> const cols = VisibleColumns();
    m_nHeadingHeight = 0;
    if (pTable->m_byDisplay & CReportTableData::eShowHeadings)
    {
        dc.SelectFont(FontOf(pTable->m_HeadingFont, m_nLayoutResY));
        int nMax = 0;
        for (SColumn const& c : cols)
            nMax = std::max(
                nMax, WordBrokenTextHeight(dc, HeadingOf(*c.m_pInfo), TextWidthOf(*c.m_pInfo)));
        m_nHeadingHeight = nMax + m_nLayoutResY / 8 + 2;
    }
    int S = 0;
    for (SColumn const& c : cols)
        S += PixelWidth(*c.m_pInfo);
    m_nBlocks = 1;
    m_nBlockGap = 0;
    if ((pTable->m_byDisplay & CReportTableData::eRepeat) && S > 0)
    {
        int const J = W / S;
        if (J >= 2)
        {
            m_nBlocks = J;
            m_nBlockGap = (W % S) / (J - 1);
        }
    }
    std::size_t const E = MaxEntries();
    int const N = Ceil(E, m_nBlocks);
    m_nBlocks = N < 1 ? 1 : Ceil(E, N);
    if (m_nSelBlock >= m_nBlocks)
        Select(0, 0);
    m_nLeftMargin = (W - (m_nBlocks - 1) * m_nBlockGap - S * m_nBlocks) / 2;
    SFontDesc const cellFont = FontOf(pTable->m_CellFont, m_nLayoutResY);
    dc.SelectFont(cellFont);
    int const line = dc.LineHeight();
    m_anRowTop.clear();
    m_anRowHeadroom.clear();
    m_nRowCount = 0;
    if (UsesRowHeights())
    {
        m_nRowCount = static_cast<int>(E);
        m_anRowHeadroom.assign(E, 0);
        std::vector<int> body(E, 0);
        for (SColumn const& c : cols)
            for (std::size_t r = 0; r < E && r < c.m_pInfo->GetEntryCount(); ++r)
            {
                int const nHead = CellHeadroom(dc, *c.m_pInfo, r);
                m_anRowHeadroom[r] = std::max(m_anRowHeadroom[r], nHead);
                body[r] = std::max(body[r],
                                   CellHeight(dc, TextWidthOf(*c.m_pInfo), *c.m_pInfo, r) - nHead);
            }
        m_anRowTop.assign(E + 1, 0);
        for (std::size_t r = 0; r < E; ++r)
            m_anRowTop[r + 1] = m_anRowTop[r] + m_anRowHeadroom[r] + body[r];
    }
    else
    {
        m_nRowHeadroom = 0;
        int nBody = 0;
        for (SColumn const& c : cols)
        {
            STableColumnInfo& info = *c.m_pInfo;
            bool fExp = IsNumbers(info) && info.m_eFormat == STableColumnInfo::eScientific;
            if (IsNumbers(info) && info.m_eFormat == STableColumnInfo::eAuto)
                for (std::size_t r = 0, n = info.GetEntryCount(); r < n && !fExp; ++r)
                    fExp = info.NeedsExponent(r);
            int nHeight = line;
            int nHead = 0;
            if (fExp)
            {
                nHead = line / 2;
                nHeight = line * 3 / 2;
            }
            else if (info.m_pColumn && info.m_pColumn->GetKind() == CDataSetColumn::eStrings)
                for (std::size_t r = 0, n = info.GetEntryCount(); r < n; ++r)
                    nHeight = std::max(nHeight, CellHeight(dc, TextWidthOf(info), info, r));
            m_nRowHeadroom = std::max(m_nRowHeadroom, nHead);
            nBody = std::max(nBody, nHeight - nHead);
        }
        m_nRowHeight = nBody + m_nRowHeadroom;
    }
}

void CReportTableWin::RecalcSize()
{
    CReportTableData* pTable = GetTable();
    if (!pTable)
        return;
    Layout(nullptr);
    int h = 0;
    if (pTable->m_byDisplay & CReportTableData::eShowTitle)
        h += m_nTitleHeight;
    if (pTable->m_byDisplay & CReportTableData::eShowHeadings)
        h += m_nHeadingHeight;
    h += UsesRowHeights() ? m_anRowTop.empty() ? 0 : m_anRowTop.back()
                          : Ceil(MaxEntries(), m_nBlocks) * m_nRowHeight;
    SetContentHeightPixels(h + 2 * GetSystemMetrics(eSmCyFrame) + 4, pTable->m_nTableWidth);
}

void CReportTableWin::SetViewport(int nHiddenTop, int nVisibleHeight, int nHiddenLeft,
                                  int nVisibleWidth)
{
    if (CWnd* pWnd = GetSafeWnd())
        nVisibleHeight = std::min(nVisibleHeight, pWnd->GetClientRect().Height());
    if (nHiddenTop != m_nHiddenTop || nVisibleHeight != m_nVisibleHeight)
    {
        m_nHiddenTop = nHiddenTop;
        m_nVisibleHeight = nVisibleHeight;
        Redraw();
    }
    m_nHiddenLeft = nHiddenLeft;
    m_nVisibleWidth = nVisibleWidth;
}

std::wstring CReportTableWin::LoadText(unsigned int uId, wchar_t const* pszFallback) const
{
    std::wstring s = GetModel() ? GetModel()->LoadString(uId) : std::wstring();
    return s.empty() ? pszFallback : s;
}

void CReportTableWin::SplitExponent(std::wstring const& sText, std::wstring& sMantissa,
                                    std::wstring& sExponent) const
{
    std::size_t const e = sText.find_first_of(L"eE");
    sMantissa = sText.substr(0, e) + LoadText(eExponentText, L"\u00D710");
    std::wstring sRest = e == std::wstring::npos ? std::wstring() : sText.substr(e + 1);
    std::wstring sSign;
    if (!sRest.empty() && (sRest[0] == L'+' || sRest[0] == L'-'))
    {
        if (sRest[0] == L'-')
            sSign = L"-";
        sRest.erase(0, 1);
    }
    std::size_t const uDigit = sRest.find_first_not_of(L'0');
    sRest = uDigit == std::wstring::npos ? std::wstring() : sRest.substr(uDigit);
    sExponent = sRest.empty() ? L"0" : sSign + sRest;
}

void CReportTableWin::DrawCell(IDeviceContext& dc, SRect const& rcCell, int nHeadroom,
                               STableColumnInfo& c, std::size_t r)
{
    if (IsNaNCell(c, r))
        return;
    SRect rc = rcCell;
    rc.m_top += nHeadroom - CellHeadroom(dc, c, r);
    std::wstring const sText = c.GetCellText(r).Text();
    int const nBits = AlignBits(c);
    if (IsExponentCell(c, r))
    {
        std::wstring sMantissa;
        std::wstring sExponent;
        SplitExponent(sText, sMantissa, sExponent);
        int const h = dc.LineHeight();
        int const wm = dc.TextWidth(sMantissa);
        int const we = dc.TextWidth(sExponent);
        // The mantissa at (0, h / 2), the exponent at (wm, 0), raised by half its height.
        int const nWidth = wm + we;
        int const nHeight = h / 2 + h;
        int const x = nBits == 0   ? rc.m_left
                      : nBits == 4 ? rc.m_right - nWidth
                                   : rc.m_left + (rc.Width() - nWidth) / 2;
        int const y = rc.m_top + (rc.Height() - nHeight) / 2;
        unsigned const uFormat = eDtSingleLine | eDtLeft | eDtNoPrefix;
        dc.DrawText({x, y + h / 2, x + wm, y + h / 2 + h}, sMantissa, uFormat);
        dc.DrawText({x + wm, y, x + wm + we, y + h}, sExponent, uFormat);
        return;
    }
    if (IsNumbers(c) && nBits == 2)
    {
        int const mid = rc.m_left + rc.Width() / 2;
        std::size_t const uDot = sText.find(L'.');
        std::wstring const sBefore = sText.substr(0, uDot);
        std::wstring const sAfter =
            uDot == std::wstring::npos ? std::wstring() : sText.substr(uDot);
        dc.DrawText({rc.m_left, rc.m_top, mid, rc.m_bottom}, sBefore,
                    eDtSingleLine | eDtRight | eDtNoPrefix);
        if (!sAfter.empty())
            dc.DrawText({mid, rc.m_top, rc.m_right, rc.m_bottom}, sAfter,
                        eDtSingleLine | eDtLeft | eDtNoPrefix);
        return;
    }
    dc.DrawText(rc, sText, eDtWordBreak | eDtNoPrefix | TextAlign(nBits));
}

void CReportTableWin::DrawHeadings(IDeviceContext& dc, int x, int y, std::size_t uFirst,
                                   std::size_t uStep, bool fScreen)
{
    CReportTableData* pTable = GetTable();
    dc.SelectFont(FontOf(pTable->m_HeadingFont, m_nLayoutResY));
    dc.SetBkMode(eBkTransparent);
    std::vector<SColumn> const cols = VisibleColumns();
    for (int b = 0; b < m_nBlocks; ++b)
    {
        for (SColumn const& c : cols)
        {
            SRect const rc{x, y, x + TextWidthOf(*c.m_pInfo), y + m_nHeadingHeight};
            if (uFirst + static_cast<std::size_t>(b) * uStep < c.m_pInfo->GetEntryCount() ||
                uStep == 0)
            {
                bool const fSel = fScreen && c.m_nIndex == m_nSelColumn && b == m_nSelBlock;
                TColorRef const crBack =
                    fSel ? GetSysColor(eColorHighlight) : GetSysColor(eColorWindow);
                TColorRef const crText =
                    fSel ? GetSysColor(eColorHighlightText) : pTable->m_HeadingFont.GetColor();
                if (fScreen)
                    dc.FillRect(rc, crBack);
                dc.SetTextColor(crText);
                dc.DrawText(rc, HeadingOf(*c.m_pInfo), eDtWordBreak | eDtCenter | eDtNoPrefix);
                int const yLine = rc.m_bottom - m_nLayoutResY / 16 - 2;
                dc.DrawLine({rc.m_left + 1, yLine}, {rc.m_right - 1, yLine}, crText);
            }
            x += PixelWidth(*c.m_pInfo);
        }
        x += m_nBlockGap;
    }
}

void CReportTableWin::DrawRows(IDeviceContext& dc, int x0, int y, std::size_t uFirst,
                               std::size_t uCount, bool fScreen)
{
    CReportTableData* pTable = GetTable();
    dc.SelectFont(FontOf(pTable->m_CellFont, m_nLayoutResY));
    dc.SetTextColor(pTable->m_CellFont.GetColor());
    std::vector<SColumn> const cols = VisibleColumns();
    TColorRef const crBack = GetSysColor(eColorWindow);
    if (UsesRowHeights())
    {
        if (uCount == 0)
        {
            // An empty table of rows of their own heights says so in the middle.
            std::wstring const s = LoadText(eEmptyText, L"This table has no rows.");
            int const W = ItemWidthPixels();
            SRect const rcItem = GetPixelRect();
            int const nItemHeight = (rcItem.m_bottom - rcItem.m_top) * m_nLayoutResY / 96;
            int const top =
                m_nTitleHeight > 0 ? (nItemHeight - m_nTitleHeight) / 2 : m_nTitleHeight;
            int const h = WordBrokenTextHeight(dc, s, W);
            dc.DrawText({0, top, W, top + h}, s, eDtWordBreak | eDtCenter | eDtNoPrefix);
            return;
        }
        int yRow = y;
        for (std::size_t r = uFirst; r < uFirst + uCount && r + 1 < m_anRowTop.size(); ++r)
        {
            int const h = m_anRowTop[r + 1] - m_anRowTop[r];
            int x = x0;
            for (SColumn const& c : cols)
            {
                SRect const rc{x, yRow, x + TextWidthOf(*c.m_pInfo), yRow + h};
                if (fScreen)
                    dc.FillRect(rc, crBack);
                if (r < c.m_pInfo->GetEntryCount())
                    DrawCell(dc, rc, m_anRowHeadroom[r], *c.m_pInfo, r);
                x += PixelWidth(*c.m_pInfo);
            }
            yRow += h;
        }
        return;
    }
    for (std::size_t i = 0; i < uCount; ++i)
    {
        int x = x0;
        int const yRow = y + static_cast<int>(i) * m_nRowHeight;
        for (int b = 0; b < m_nBlocks; ++b)
        {
            std::size_t const r = uFirst + i + static_cast<std::size_t>(b) * uCount;
            for (SColumn const& c : cols)
            {
                SRect const rc{x, yRow, x + TextWidthOf(*c.m_pInfo), yRow + m_nRowHeight};
                if (fScreen)
                    dc.FillRect(rc, crBack);
                if (r < c.m_pInfo->GetEntryCount())
                    DrawCell(dc, rc, m_nRowHeadroom, *c.m_pInfo, r);
                x += PixelWidth(*c.m_pInfo);
            }
            x += m_nBlockGap;
        }
    }
}

void CReportTableWin::DrawTable(IDeviceContext& dc)
{
    CReportTableData* pTable = GetTable();
    if (!pTable)
        return;
    int yRows = m_nHiddenTop;
    if ((pTable->m_byDisplay & CReportTableData::eShowTitle) && m_nHiddenTop < m_nTitleHeight)
    {
        int const W = ItemWidthPixels();
        dc.SelectFont(FontOf(pTable->m_TitleFont, m_nLayoutResY));
        dc.SetTextColor(pTable->m_TitleFont.GetColor());
        dc.SetBkMode(eBkTransparent);
        int const h = WordBrokenTextHeight(dc, pTable->GetTitle().Text(), W);
        dc.DrawText({0, 0, W, h}, pTable->GetTitle().Text(),
                    eDtWordBreak | eDtCenter | eDtNoPrefix);
        m_nTitleHeight = h * 5 / 4;
        yRows = m_nTitleHeight;
    }
    bool const fHeadings = (pTable->m_byDisplay & CReportTableData::eShowHeadings) != 0;
    int const yHead = std::max(m_nTitleHeight, m_nHiddenTop);
    if (fHeadings)
        yRows = yHead + m_nHeadingHeight;
    std::size_t const E = MaxEntries();
    std::size_t f = 0;
    std::size_t n = 0;
    bool const fViewport = m_nHiddenTop != 0 || m_nVisibleHeight != 0;
    int const nRoom = m_nVisibleHeight + m_nHiddenTop - yRows;
    int const nRowsTop = yRows - (fHeadings ? m_nHeadingHeight : 0) - m_nTitleHeight;
    if (!fViewport)
    {
        f = 0;
        n = UsesRowHeights() ? E : static_cast<std::size_t>(Ceil(E, m_nBlocks));
    }
    else if (UsesRowHeights())
    {
        while (f < E && m_anRowTop[f] < nRowsTop)
            ++f;
        while (f + n < E && m_anRowTop[f + n + 1] - m_anRowTop[f] <= nRoom)
            ++n;
        if (f < E)
            n = std::max<std::size_t>(n, 1);
    }
    else if (m_nRowHeight >= 1)
    {
        n = static_cast<std::size_t>(std::max(0, nRoom / m_nRowHeight));
        f = static_cast<std::size_t>(std::max(0, nRowsTop * m_nBlocks / m_nRowHeight));
    }
    if (fHeadings)
        DrawHeadings(dc, m_nLeftMargin, yHead, f, n, true);
    DrawRows(dc, m_nLeftMargin, yRows, f, n, true);
}

void CReportTableWin::Paint(IDeviceContext& dc)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    SRect const rc = pWnd->GetClientRect();
    std::unique_ptr<IDeviceContext> pBuffer = dc.CreateBuffer(rc.Width(), rc.Height());
    IDeviceContext& target = pBuffer ? *pBuffer : dc;
    target.FillRect(rc, GetSysColor(eColorWindow));
    DrawTable(target);
    if (pBuffer)
        dc.CopyBuffer({0, 0}, *pBuffer);
}

// ---------------------------------------------------------------------------------------
// Printing

int CReportTableWin::LayoutForPrint(IDeviceContext& dc, SRect const& rcPage, SRect const& rcBody)
{
    CReportTableData* pTable = GetTable();
    if (!pTable)
        return CReportDataItemViewBase::LayoutForPrint(dc, rcPage, rcBody);
    SRect r;
    int k = 0;
    int y = 0;
    StartOnPage(dc, rcPage, rcBody, false, r, k, y);
    Layout(&dc);
    std::size_t const E = MaxEntries();
    int const L = Ceil(E, m_nBlocks);
    bool const fOwn = UsesRowHeights();
    auto lineTop = [&](int i)
    { return fOwn ? m_anRowTop[static_cast<std::size_t>(i)] : i * m_nRowHeight; };
    int const keep = std::min(L, pTable->m_nMaxRepeats);
    if (lineTop(keep) + m_nHeadingHeight + y + m_nTitleHeight >= rcBody.m_bottom)
    {
        y = rcBody.m_top;
        ++k;
    }
    m_placements.clear();
    SPagePlacement p;
    p.m_nPage = k;
    p.m_nFirstRow = 0;
    p.m_rcOnPage = {r.m_left, y, r.m_right, y};
    p.m_fFirstPart = true;
    y += m_nHeadingHeight + m_nTitleHeight;
    for (int i = 0; i < L; ++i)
    {
        int const u = lineTop(i + 1) - lineTop(i);
        if (rcBody.m_bottom < y + u)
        {
            p.m_nEndRow = i;
            p.m_rcOnPage.m_bottom = y;
            m_placements.push_back(p);
            p.m_nPage = p.m_nPage + 1;
            p.m_nFirstRow = i;
            p.m_rcOnPage = {r.m_left, rcBody.m_top, r.m_right, rcBody.m_top};
            p.m_fFirstPart = false;
            y = rcBody.m_top + m_nHeadingHeight + m_nTitleHeight;
        }
        y += u;
    }
    p.m_nEndRow = L;
    p.m_rcOnPage.m_bottom = y;
    m_placements.push_back(p);
    return static_cast<int>(m_placements.size()) - 1 + k;
}

SRect CReportTableWin::PrintItem(IDeviceContext& dc, int nPage, SRect const& /*rcArea*/)
{
    CReportTableData* pTable = GetTable();
    SPagePlacement const* pPlace = FindPlacement(nPage);
    if (!pTable || !pPlace)
        return {};
    SRect const P = pPlace->m_rcOnPage;
    int y = P.m_top;
    if (pTable->m_byDisplay & CReportTableData::eShowTitle)
    {
        dc.SelectFont(FontOf(pTable->m_TitleFont, m_nLayoutResY));
        dc.SetTextColor(pTable->m_TitleFont.GetColor());
        dc.SetBkMode(eBkTransparent);
        int const h = WordBrokenTextHeight(dc, pTable->GetTitle().Text(), P.Width());
        dc.DrawText({P.m_left, y, P.m_right, y + h}, pTable->GetTitle().Text(),
                    eDtWordBreak | eDtCenter | eDtNoPrefix);
        y += m_nTitleHeight;
    }
    auto const a = static_cast<std::size_t>(pPlace->m_nFirstRow);
    auto const e = static_cast<std::size_t>(pPlace->m_nEndRow);
    std::size_t const uBlocks = static_cast<std::size_t>(m_nBlocks);
    if (pTable->m_byDisplay & CReportTableData::eShowHeadings)
    {
        DrawHeadings(dc, m_nLeftMargin + P.m_left, y, a * uBlocks, e - a, false);
        y += m_nHeadingHeight;
    }
    // Uniform rows: line i of block b is entry first + i + b × count; own heights: rows.
    DrawRows(dc, m_nLeftMargin + P.m_left, y, UsesRowHeights() ? a : a * uBlocks, e - a, false);
    return GetPlacementRect(nPage);
}

// ---------------------------------------------------------------------------------------
// Selection, menu and commands

void CReportTableWin::GetColumnRange(int nColumn, int nBlock, int& x1, int& x2) const
{
    x1 = x2 = 0;
    int x = m_nLeftMargin;
    std::vector<SColumn> const cols = VisibleColumns();
    for (int b = 0; b < m_nBlocks; ++b)
    {
        for (SColumn const& c : cols)
        {
            int const w = PixelWidth(*c.m_pInfo);
            if (b == nBlock && c.m_nIndex == nColumn)
            {
                x1 = x;
                x2 = x + w;
                return;
            }
            x += w;
        }
        x += m_nBlockGap;
    }
}

int CReportTableWin::ColumnAt(int xAt) const
{
    int x = m_nLeftMargin;
    std::vector<SColumn> const cols = VisibleColumns();
    for (int b = 0; b < m_nBlocks; ++b)
    {
        for (SColumn const& c : cols)
        {
            int const w = PixelWidth(*c.m_pInfo);
            if (xAt >= x && xAt < x + w)
                return c.m_nIndex;
            x += w;
        }
        x += m_nBlockGap;
    }
    return -1;
}

int CReportTableWin::BlockAt(int xAt) const
{
    int x = m_nLeftMargin;
    std::vector<SColumn> const cols = VisibleColumns();
    for (int b = 0; b < m_nBlocks; ++b)
    {
        for (SColumn const& c : cols)
        {
            int const w = PixelWidth(*c.m_pInfo);
            if (xAt >= x && xAt < x + w)
                return b;
            x += w;
        }
        x += m_nBlockGap;
    }
    return 0;
}

void CReportTableWin::Select(int nColumn, int nBlock)
{
    if (nColumn == m_nSelColumn && nBlock == m_nSelBlock)
        return;
    m_nSelColumn = nColumn;
    m_nSelBlock = nBlock;
    CReportTableData* pTable = GetTable();
    if (pTable && (pTable->m_byDisplay & CReportTableData::eShowHeadings))
        Redraw();
    int x1 = 0;
    int x2 = 0;
    GetColumnRange(nColumn, nBlock, x1, x2);
    if (CReportTypeWin* pParent = GetParentWin())
    {
        if (x1 < m_nHiddenLeft)
            pParent->ScrollHorizontallyBy(x1 - m_nHiddenLeft);
        else if (x2 > m_nHiddenLeft + m_nVisibleWidth)
            pParent->ScrollHorizontallyBy(x2 - (m_nHiddenLeft + m_nVisibleWidth));
    }
}

void CReportTableWin::MoveSelection(bool fForward)
{
    CReportTableData* pTable = GetTable();
    if (!pTable)
        return;
    int const nCount = static_cast<int>(pTable->GetColumnCount());
    if (nCount == 0)
        return;
    int c = m_nSelColumn;
    int b = m_nSelBlock;
    for (int nSteps = 0; nSteps < nCount * std::max(1, m_nBlocks) + 1; ++nSteps)
    {
        if (fForward)
        {
            if (++c >= nCount)
            {
                c = 0;
                b = b + 1 >= m_nBlocks ? 0 : b + 1;
            }
        }
        else if (--c < 0)
        {
            c = nCount - 1;
            b = b - 1 < 0 ? m_nBlocks - 1 : b - 1;
        }
        if (c == m_nSelColumn && b == m_nSelBlock)
            return;
        STableColumnInfo* p = pTable->GetColumn(c);
        if (p && p->IsShown())
        {
            Select(c, b);
            return;
        }
    }
}

bool CReportTableWin::PrepareMenu(CMenu& popup) const
{
    CReportTableData* pTable = GetTable();
    if (!pTable)
        return false;
    int const nCount = static_cast<int>(pTable->GetColumnCount());
    if (CMenu* pMove = popup.GetSubMenu(3))
    {
        pMove->EnableMenuItem(eCmdMoveLeft, m_nSelColumn != 0);
        pMove->EnableMenuItem(eCmdMoveRight, m_nSelColumn != nCount - 1);
    }
    if (CMenu* pList = popup.GetSubMenu(6))
    {
        std::size_t const uPlaceholders = pList->GetItemCount();
        int i = 0;
        for (auto& e : pTable->GetColumns())
        {
            if (!e.m_pInfo || i > 100)
            {
                ++i;
                continue;
            }
            std::wstring s = e.m_pInfo->m_sHeading.Text();
            std::replace(s.begin(), s.end(), L'\b', L' ');
            std::replace(s.begin(), s.end(), L'\n', L' ');
            s = s.substr(0, s.find(L'('));
            bool const fShown = e.m_pInfo->IsShown();
            pList->AppendItem(fShown ? eCmdHideColumn + static_cast<unsigned>(i)
                                     : eCmdShowColumn + static_cast<unsigned>(i),
                              s, fShown ? static_cast<unsigned>(CMenu::eChecked) : 0U);
            ++i;
        }
        if (uPlaceholders > 0)
            pList->DeleteItem(0);
    }
    bool const fHeadings = (pTable->m_byDisplay & CReportTableData::eShowHeadings) != 0;
    bool const fSelected = fHeadings && m_nSelColumn >= 0;
    for (std::size_t nPos : {0u, 1u, 3u, 4u})
        popup.EnableItemAt(nPos, fSelected);
    for (std::size_t nPos : {6u, 9u})
        popup.EnableItemAt(nPos, fHeadings);
    popup.EnableItemAt(11, (pTable->m_byDisplay & CReportTableData::eShowTitle) != 0);
    return true;
}

void CReportTableWin::ShowContextMenu(SPoint pt)
{
    if (unsigned int const uCommand =
            TrackItemMenu(eMenuId, pt, [this](CMenu& popup) { return PrepareMenu(popup); }))
        if (CWnd* p = GetSafeWnd())
            p->SendMessage(eWmCommand, uCommand);
}

void CReportTableWin::AfterChange()
{
    Refresh();
}

void CReportTableWin::RenameColumn(int nColumn)
{
    CReportTableData* pTable = GetTable();
    STableColumnInfo* p = pTable ? pTable->GetColumn(nColumn) : nullptr;
    CWnd* pWnd = GetSafeWnd();
    if (!p || !pWnd)
        return;
    CTextDialog dlg(eNameEdit, p->m_sHeading.Text());
    if (pWnd->GetModel().RunModalDialog(eNameDialog, pWnd->GetHandle(), &dlg) != eIdOk)
        return;
    if (STableColumnInfo* q = GetTable() ? GetTable()->GetColumn(nColumn) : nullptr)
        q->m_sHeading = CStr(dlg.GetText());
    AfterChange();
}

void CReportTableWin::ResizeColumn(int nColumn)
{
    CReportTableData* pTable = GetTable();
    STableColumnInfo* p = pTable ? pTable->GetColumn(nColumn) : nullptr;
    CWnd* pWnd = GetSafeWnd();
    if (!p || !pWnd)
        return;
    wchar_t buf[32];
    std::swprintf(buf, 32, L"%g", p->m_nWidth / 100.0);
    double dValue = 0.0;
    CWinModel& model = pWnd->GetModel();
    TWndHandle const hWnd = pWnd->GetHandle();
    // A width must be above 0: the dialog says so and stays open.
    CTextDialog dlg(eWidthEdit, buf,
                    [&](std::wstring const& s)
                    {
                        wchar_t* pEnd = nullptr;
                        double const d = std::wcstod(s.c_str(), &pEnd);
                        bool const fOk = pEnd != s.c_str() && std::isfinite(d) && d * 100 >= 1.0 &&
                                         d * 100 < 2147483647.0;
                        if (!fOk)
                            model.MessageBox(hWnd,
                                             LoadText(eWidthMessage, L"The width must be above 0."),
                                             L"", 0);
                        else
                            dValue = d;
                        return fOk;
                    });
    if (model.RunModalDialog(eWidthDialog, hWnd, &dlg) != eIdOk)
        return;
    if (CReportTableData* q = GetTable())
        q->SetColumnWidth(nColumn, static_cast<int>(dValue * 100));
    AfterChange();
}

void CReportTableWin::EditTitle()
{
    CReportTableData* pTable = GetTable();
    CWnd* pWnd = GetSafeWnd();
    if (!pTable || !pWnd)
        return;
    SRptFont font(pTable->m_TitleFont);
    CTextDialog dlg(eTitleEdit, pTable->GetTitle().Text());
    dlg.m_onButton = [&font](unsigned uId, CWnd& wnd)
    {
        if (uId != eTitleFontButton)
            return false;
        EditRptFont(font, &wnd);
        return true;
    };
    if (pWnd->GetModel().RunModalDialog(eTitleDialog, pWnd->GetHandle(), &dlg) != eIdOk)
        return;
    if (CReportTableData* q = GetTable())
    {
        q->SetTitle(CStr(dlg.GetText()));
        q->SetTitleFont(font);
    }
    AfterChange();
}

bool CReportTableWin::OnCommand(unsigned int uId)
{
    CReportTableData* pTable = GetTable();
    if (!pTable)
        return false;
    int const nCount = static_cast<int>(pTable->GetColumnCount());
    bool const fValid = m_nSelColumn >= 0 && m_nSelColumn < nCount;
    STableColumnInfo* pSel = fValid ? pTable->GetColumn(m_nSelColumn) : nullptr;
    auto relayout = [this]
    {
        Layout(nullptr);
        Redraw();
    };
    auto align = [&](std::uint8_t by)
    {
        if (!pSel)
            return;
        pSel->m_byFlags =
            static_cast<std::uint8_t>((pSel->m_byFlags & ~STableColumnInfo::eAlignMask) | by);
        relayout();
    };
    switch (uId)
    {
    case eCmdRename:
        if (fValid)
            RenameColumn(m_nSelColumn);
        break;
    case eCmdMoveLeft:
        if (fValid && m_nSelColumn > 0)
        {
            pTable->MoveColumn(m_nSelColumn, m_nSelColumn - 1);
            relayout();
        }
        break;
    case eCmdMoveRight:
        if (m_nSelColumn >= 0 && m_nSelColumn + 1 < nCount)
        {
            pTable->MoveColumn(m_nSelColumn, m_nSelColumn + 1);
            relayout();
        }
        break;
    case eCmdAlignLeft:
        align(0);
        break;
    case eCmdAlignRight:
        align(4);
        break;
    case eCmdAlignDecimal:
        align(2);
        break;
    case eCmdCellFont:
    case eCmdHeadingFont:
    {
        SRptFont font(uId == eCmdCellFont ? pTable->m_CellFont : pTable->m_HeadingFont);
        if (EditRptFont(font, GetSafeWnd(), 0x100D3) && GetTable())
        {
            if (uId == eCmdCellFont)
                GetTable()->SetCellFont(font);
            else
                GetTable()->SetHeadingFont(font);
            AfterChange();
        }
        break;
    }
    case eCmdCopy:
        CopyToClipboard();
        break;
    case eCmdResize:
        if (fValid)
            ResizeColumn(m_nSelColumn);
        break;
    case eCmdTitle:
        EditTitle();
        break;
    default:
        if (uId >= eCmdHideColumn && uId < eCmdShowColumn)
        {
            int const i = static_cast<int>(uId - eCmdHideColumn);
            STableColumnInfo* p = i < nCount ? pTable->GetColumn(i) : nullptr;
            if (!p)
                return false;
            p->m_byFlags = static_cast<std::uint8_t>(p->m_byFlags & ~STableColumnInfo::eShown);
            AfterChange();
            if (i == m_nSelColumn)
                MoveSelection(true);
        }
        else if (uId >= eCmdShowColumn && uId <= eCmdShowColumn + 100)
        {
            int const i = static_cast<int>(uId - eCmdShowColumn);
            STableColumnInfo* p = i < nCount ? pTable->GetColumn(i) : nullptr;
            if (!p)
                return false;
            p->m_byFlags = static_cast<std::uint8_t>(p->m_byFlags | STableColumnInfo::eShown);
            AfterChange();
        }
        else
            return false;
        break;
    }
    TakeFocus();
    return true;
}

CStr CReportTableWin::GetStringCell(int nRow, int nColumn) const
{
    CReportTableData* pTable = GetTable();
    STableColumnInfo* p = pTable ? pTable->GetColumn(nColumn) : nullptr;
    if (!p || !p->m_pColumn || p->m_pColumn->GetKind() != CDataSetColumn::eStrings || nRow < 0 ||
        static_cast<std::size_t>(nRow) >= p->m_pColumn->m_vStrings.size())
        return CStr();
    return p->m_pColumn->m_vStrings[static_cast<std::size_t>(nRow)];
}

void CReportTableWin::SetStringCell(int nRow, int nColumn, CStr const& sText)
{
    CReportTableData* pTable = GetTable();
    STableColumnInfo* p = pTable ? pTable->GetColumn(nColumn) : nullptr;
    if (!p || !p->m_pColumn || p->m_pColumn->GetKind() != CDataSetColumn::eStrings || nRow < 0 ||
        static_cast<std::size_t>(nRow) >= p->m_pColumn->m_vStrings.size())
        return;
    p->m_pColumn->m_vStrings[static_cast<std::size_t>(nRow)] = sText;
}

TLResult CReportTableWin::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    // The base's handling (frames, focus, keys) follows in its WindowProc.
    switch (msg.m_uMsg)
    {
    case eWmSetFocus:
        Select(0, 0);
        break;
    case eWmKillFocus:
        Select(-1, 0);
        break;
    case eWmLButtonUp:
    case eWmRButtonUp:
    {
        SPoint const pt = PointFromLParam(msg.m_lParam);
        Select(ColumnAt(pt.m_x), BlockAt(pt.m_x));
        if (msg.m_uMsg == eWmRButtonUp)
            ShowContextMenu(pt);
        return 0;
    }
    case eWmKeyDown:
        if (msg.m_wParam == eVkLeft || msg.m_wParam == eVkRight)
            MoveSelection(msg.m_wParam == eVkRight);
        else if (msg.m_wParam == eVkF10 && wnd.GetModel().IsKeyDown(eVkShift))
            ShowContextMenu({0, 0});
        break;
    case eWmCommand:
        if (msg.m_wParam < 0x10000 && OnCommand(static_cast<unsigned>(msg.m_wParam)))
            return 0;
        break;
    default:
        break;
    }
    return CReportDataItemViewBase::WindowProc(wnd, msg, next);
}
