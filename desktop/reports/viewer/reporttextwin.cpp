#include "reporttextwin.h"

#include "reporttypewin.h"
#include "winfontdlg.h"

#include <cwctype>
#include <ostream>

namespace
{
constexpr unsigned s_uVkInsert = 0x2D;
constexpr unsigned s_uVkAdd = 0x6B;
constexpr unsigned s_uVkSubtract = 0x6D;
constexpr int s_nTwipsStep = 72;
constexpr std::uint32_t s_ulRepeatBit = 0x40000000;

// RTF is 7-bit text: other characters go as \uN with a stand-in.
std::string RtfBytes(std::wstring const& s)
{
    std::string out;
    for (wchar_t c : s)
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            out += "\\u" + std::to_string(static_cast<std::int16_t>(c)) + "?";
    return out;
}
} // namespace

CRecordingDC CRptRichEditCtrl::MeasureDC() const
{
    CWnd* pWnd = ControlWnd();
    if (!pWnd)
        return CRecordingDC();
    CWinModel* pModel = &pWnd->GetModel();
    return CRecordingDC([pModel](SFontDesc const& fd, std::wstring const& s)
                        { return pModel->MeasureText(pModel->FindOrCreateFont(fd), s); });
}

int CRptRichEditCtrl::GetContentHeight() const
{
    CWnd* pWnd = ControlWnd();
    if (!pWnd)
        return 0;
    int const iWidth = pWnd->GetClientRect().m_right - pWnd->GetClientRect().m_left;
    if (iWidth < 1)
        return 0;
    CRecordingDC dc = MeasureDC();
    int iSum = 0;
    int const iDpi = dc.GetDeviceCaps().m_iDpiY;
    // Each line in the format at its first character; an empty text in the caret's.
    for (SLine const& line : Layout(dc, iWidth))
    {
        SCharFormat const cf = line.m_iStart < static_cast<int>(GetText().size())
                                   ? GetContent().m_formats[static_cast<std::size_t>(line.m_iStart)]
                                   : GetSelCharFormat();
        SFontDesc const fd = cf.Font(iDpi);
        dc.SelectFont(fd);
        iSum += std::max(dc.LineHeight(), fd.m_iPixelHeight);
    }
    return iSum + 2 * m_cyEdge + 2 * m_nHalfBorderY;
}

int CRptRichEditCtrl::FitHeightToContent()
{
    CWnd* pWnd = ControlWnd();
    if (!pWnd)
        return -1;
    int const h = GetContentHeight();
    SRect const rc = pWnd->GetRect();
    pWnd->MoveWindow({rc.m_left, rc.m_top, rc.m_right, rc.m_top + h});
    return h;
}

void CRptRichEditCtrl::SetAutoHeight(bool fOn)
{
    if (fOn && !(m_byFlags & eAutoHeight) && ControlWnd())
        FitHeightToContent();
    m_byFlags = fOn ? m_byFlags | eAutoHeight : m_byFlags & ~eAutoHeight;
}

void CRptRichEditCtrl::SetUniformFormat(bool fOn)
{
    if (fOn && !(m_byFlags & eUniformFormat))
    {
        int a = 0, b = 0;
        GetSel(a, b);
        SelectAll();
        SetSelCharFormat(GetSelCharFormat());
        SetSel(a, b);
    }
    m_byFlags = fOn ? m_byFlags | eUniformFormat : m_byFlags & ~eUniformFormat;
}

void CRptRichEditCtrl::ApplyAlign(EParaAlign eAlign)
{
    SelectAll();
    SetSelParaAlign(eAlign);
    SetSel(-1, -1);
    if (CWnd* pWnd = ControlWnd())
        pWnd->Invalidate();
}

void CRptRichEditCtrl::ApplyCharFormatToAll(SCharFormat const& cf)
{
    SelectAll();
    SetSelCharFormat(cf);
    SetSel(-1, -1);
    if (CWnd* pWnd = ControlWnd())
        pWnd->Invalidate();
}

void CRptRichEditCtrl::StreamInRtf(CStr const& sText)
{
    CWnd* pWnd = ControlWnd();
    if (sText.IsEmpty() || !pWnd)
        return;
    SetContent(ReadRtf(RtfBytes(sText.Text()), GetDefaultFormat()));
    pWnd->Invalidate();
}

void CRptRichEditCtrl::OnControlCreated()
{
    CWnd* pWnd = ControlWnd();
    if (!pWnd)
        return;
    m_cxEdge = GetSystemMetrics(eSmCxEdge);
    m_cyEdge = GetSystemMetrics(eSmCyEdge);
    SetDefaultFormat(SCharFormat{});
    pWnd->SetWindowText(L"My Rich Edit Window");
    OnControlSize(*pWnd);
    if (m_byFlags & eAutoHeight)
        FitHeightToContent();
}

void CRptRichEditCtrl::OnControlSize(CWnd& wnd)
{
    m_rcClient = wnd.GetClientRect();
    SRect const rc = wnd.GetRect();
    m_rcWindow = {0, 0, rc.m_right - rc.m_left, rc.m_bottom - rc.m_top};
    // The window has no border of its own: the client fills it.
    m_nHalfBorderX = (m_rcWindow.m_right - m_rcClient.m_right) / 4;
    m_nHalfBorderY = (m_rcWindow.m_bottom - m_rcClient.m_bottom) / 4;
}

bool CRptRichEditCtrl::OnControlKey(CWnd& wnd, SMessage const& msg)
{
    CWinModel& model = wnd.GetModel();
    auto const uVk = static_cast<unsigned>(msg.m_wParam);
    if (!model.IsKeyDown(eVkControl))
    {
        if (uVk != eVkEscape)
            return false;
        if (m_byFlags & eAutoHeight)
            FitHeightToContent();
        if (CWnd* pParent = wnd.GetParent())
            model.SetFocus(pParent->GetHandle());
        LineScroll(-1000);
        wnd.Invalidate();
        return true;
    }
    // A held key acts once.
    if (static_cast<std::uint32_t>(msg.m_lParam) & s_ulRepeatBit)
        return true;
    SCharFormat cf = GetSelCharFormat();
    int a = 0, b = 0;
    GetSel(a, b);
    if (m_byFlags & eUniformFormat)
        SelectAll();
    bool fRefit = false;
    auto effect = [&](bool SCharFormat::*pField, unsigned uMask, bool fFit)
    {
        cf.*pField = !(cf.*pField);
        SetSelCharFormat(cf, uMask);
        fRefit = fFit;
    };
    auto height = [&](int iDelta)
    {
        cf.m_iTwips = std::max(20, cf.m_iTwips + iDelta);
        SetSelCharFormat(cf, SCharFormat::eSize);
        fRefit = true;
    };
    switch (uVk)
    {
    case s_uVkInsert:
    case 'C':
        Copy(model);
        break;
    case 'B':
        effect(&SCharFormat::m_fBold, SCharFormat::eBold, true);
        break;
    case 'I':
        effect(&SCharFormat::m_fItalic, SCharFormat::eItalic, false);
        break;
    case 'U':
        effect(&SCharFormat::m_fUnderline, SCharFormat::eUnderline, true);
        break;
    case 'L':
        SetSelParaAlign(eParaLeft);
        break;
    case 'E':
        SetSelParaAlign(eParaCenter);
        break;
    case 'R':
        SetSelParaAlign(eParaRight);
        break;
    case 'F':
        fRefit = ChooseFontOfSelection(wnd, cf);
        break;
    case 'V':
        Paste(model);
        break;
    case 'X':
        Cut(model);
        break;
    case 'Z':
        if (CanUndo())
            Undo();
        break;
    case s_uVkAdd:
        height(s_nTwipsStep);
        break;
    case s_uVkSubtract:
        height(-s_nTwipsStep);
        break;
    default:
        break;
    }
    if (m_byFlags & eUniformFormat)
        SetSel(a, b);
    if (fRefit && (m_byFlags & eAutoHeight))
        FitHeightToContent();
    wnd.Invalidate();
    return true;
}

bool CRptRichEditCtrl::ChooseFontOfSelection(CWnd& wnd, SCharFormat const& cf)
{
    SChooseFont choose;
    choose.m_hOwner = wnd.GetHandle();
    choose.m_uFlags = eCfScreenFonts | eCfEffects | eCfInitToLogFontStruct;
    choose.m_logFont.m_sFace = cf.m_sFace;
    choose.m_logFont.m_iHeight = FontHeightFromPoints(cf.m_iTwips / 2);
    choose.m_logFont.m_iWeight = cf.m_fBold ? 700 : 400;
    choose.m_logFont.m_fItalic = cf.m_fItalic;
    choose.m_logFont.m_fUnderline = cf.m_fUnderline;
    choose.m_logFont.m_fStrikeOut = cf.m_fStrikeOut;
    choose.m_crColor = cf.m_fAutoColor ? 0 : cf.m_cr;
    CFontDialogCore dlg(choose);
    CWinModel& model = wnd.GetModel();
    TWndHandle const hWnd = wnd.GetHandle();
    if (dlg.DoModal(model) != eIdOk || !model.FromHandle(hWnd))
        return false;
    SCharFormat chosen = cf;
    chosen.m_fBold = choose.m_logFont.m_iWeight >= 700;
    chosen.m_fItalic = choose.m_logFont.m_fItalic;
    chosen.m_fUnderline = choose.m_logFont.m_fUnderline;
    chosen.m_fStrikeOut = choose.m_logFont.m_fStrikeOut;
    chosen.m_fAutoColor = false;
    chosen.m_cr = choose.m_crColor;
    chosen.m_sFace = choose.m_logFont.m_sFace;
    if (choose.m_iPointSize > 0)
        chosen.m_iTwips = choose.m_iPointSize * 2;
    // Without a selection the word at the caret takes it.
    int a = 0, b = 0;
    GetSel(a, b);
    if (a == b)
    {
        std::wstring const& s = GetText();
        auto const isWord = [&](int i)
        { return i >= 0 && i < static_cast<int>(s.size()) && std::iswalnum(s[i]); };
        int iStart = a, iEnd = a;
        while (isWord(iStart - 1))
            --iStart;
        while (isWord(iEnd))
            ++iEnd;
        SetSel(iStart, iEnd);
    }
    SetSelCharFormat(chosen);
    if (a == b)
        SetSel(a, a);
    model.SetFocus(hWnd);
    return true;
}

CReportTextData* CReportTextWin::GetTextItem() const
{
    return dynamic_cast<CReportTextData*>(GetItem());
}

void CReportTextWin::OnDataChange(std::uint32_t ulCode)
{
    if (IsHoldingChanges())
    {
        DeferChange(ulCode);
        return;
    }
    ApplyChange(ulCode);
    OnTextChange();
    OnAlignChange();
    OnFontChange();
    OnStyleChange();
}

bool CReportTextWin::CreateItemWindow(CReportDataItemBase* pItem, CWnd* pParent)
{
    if (!pParent || GetSafeWnd())
        return false;
    AttachToParent(pItem, pParent);
    if (!CreateChild(pParent, eWsTabStop))
        return false;
    OnControlCreated();
    return true;
}

void CReportTextWin::RecalcSize()
{
    // The window's own height: showing a report never changes what its file stores.
    CReportTextData const* pText = GetTextItem();
    if (!pText || !(pText->m_byStyle & CReportTextData::eAutoHeight))
        return;
    if (int const h = GetContentHeight(); h > 0)
        SetContentHeightPixels(h);
}

SRect CReportTextWin::PrintItem(IDeviceContext& dc, int nPage, SRect const& /*rcArea*/)
{
    if (!HasPlacement(nPage))
        return {};
    // Four screen pixels down, as the control formats its text below its edge.
    SRect rc = GetPlacementRect(nPage);
    int const iShift = GetResY() > 0 ? 4 * GetPrintResY() / GetResY() : 0;
    rc.m_top += iShift;
    rc.m_bottom += iShift;
    Render(dc, {rc.m_left, rc.m_top, rc.m_right + 1, rc.m_bottom + 1}, 0, false);
    return GetPrintRect(dc);
}

void CReportTextWin::CopyAsText(std::wostream& os)
{
    CWnd* pWnd = GetSafeWnd();
    CRecordingDC measure;
    int const iWidth =
        pWnd ? pWnd->GetClientRect().m_right : GetPixelRect().m_right - GetPixelRect().m_left + 1;
    os << L"\r\n";
    for (SLine const& line : Layout(measure, iWidth))
        os << LineText(line);
    os << L"\r\n";
}

void CReportTextWin::Paint(IDeviceContext& dc)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    SRect const rc = pWnd->GetClientRect();
    dc.FillRect(rc, GetSysColor(eColorWindow));
    Render(dc, {rc.m_left + 1, rc.m_top, rc.m_right - 1, rc.m_bottom}, GetFirstVisibleLine(),
           HasFocus());
    PaintFrame(dc);
}

void CReportTextWin::OnTextChange()
{
    CReportTextData* pText = GetTextItem();
    CWnd* pWnd = GetSafeWnd();
    if (!pText || !pWnd)
        return;
    if (pText->m_bPlainText)
    {
        pWnd->SetWindowText(pText->GetText().Text());
        ApplyCharFormatToAll(pText->GetFont().GetCharFormat());
    }
    else
        StreamInRtf(pText->GetText());
}

// A rich text keeps the fonts and alignment it holds: the item's font and alignment are
// those of a plain text.
void CReportTextWin::OnFontChange()
{
    if (CReportTextData* pText = GetTextItem(); pText && pText->m_bPlainText && GetSafeWnd())
        ApplyCharFormatToAll(pText->GetFont().GetCharFormat());
}

void CReportTextWin::OnAlignChange()
{
    CReportTextData* pText = GetTextItem();
    if (!pText || !pText->m_bPlainText || !GetSafeWnd())
        return;
    switch (pText->m_byStyle & CReportTextData::eAlignMask)
    {
    case 0:
        ApplyAlignLeft();
        break;
    case 1:
        ApplyAlignCenter();
        break;
    case 2:
        ApplyAlignRight();
        break;
    default:
        break;
    }
}

void CReportTextWin::OnStyleChange()
{
    CReportTextData* pText = GetTextItem();
    if (!pText || !GetSafeWnd())
        return;
    std::uint8_t const by = pText->m_byStyle;
    SetAutoVScroll((by & CReportTextData::eAutoVScroll) != 0);
    SetAutoHScroll((by & CReportTextData::eAutoHScroll) != 0);
    SetAutoHeight((by & CReportTextData::eAutoHeight) != 0);
    SetReadOnly((by & CReportTextData::eReadOnly) != 0);
    SetUniformFormat((by & CReportTextData::eUniformFormat) != 0);
}

TLResult CReportTextWin::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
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
            Paint(*reinterpret_cast<IDeviceContext*>(msg.m_wParam));
        return 0;
    case eWmSize:
    {
        TLResult const r = CSubclassWnd::WindowProc(wnd, msg, next);
        OnControlSize(wnd);
        return r;
    }
    case eWmKeyDown:
        if (OnControlKey(wnd, msg))
            return 0;
        break;
    case eWmRButtonDown:
    case eWmRButtonUp:
        // The pane's own menu is empty: a right click shows nothing.
        return 0;
    default:
        break;
    }
    bool fDone = false;
    TLResult const r = HandleMessage(wnd, msg, fDone);
    if (fDone)
        return r;
    return CSubclassWnd::WindowProc(wnd, msg, next);
}
