#include "winpreview.h"

#include "winbuttons.h"

#include <algorithm>

void CScaledDC::SelectFont(SFontDesc const& font)
{
    SFontDesc scaled = font;
    scaled.m_iPixelHeight = std::max(1, static_cast<int>(FontPixelHeight(font) * m_dScale));
    scaled.m_iHeight = std::max(1, static_cast<int>(font.m_iHeight * m_dScale));
    scaled.m_iAveCharWidth = std::max(1, static_cast<int>(font.m_iAveCharWidth * m_dScale));
    m_target.SelectFont(scaled);
}

void CScaledDC::SetClipRect(SRect const* pRect)
{
    if (!pRect)
    {
        m_target.SetClipRect(nullptr);
        return;
    }
    SRect const r = Map(*pRect);
    m_target.SetClipRect(&r);
}

void CScaledDC::DrawLine(SPoint from, SPoint to, TColorRef cr)
{
    m_target.DrawLine(Map(from), Map(to), cr);
}

void CScaledDC::DrawPenLine(SPoint from, SPoint to, SPen const& pen)
{
    m_target.DrawPenLine(Map(from), Map(to), ScalePen(pen));
}

SPen CScaledDC::ScalePen(SPen const& pen) const
{
    SPen scaled = pen;
    scaled.m_iWidth = std::max(1, static_cast<int>(pen.m_iWidth * m_dScale + 0.5));
    return scaled;
}

void CScaledDC::DrawPolygon(std::vector<SPoint> const& points, SPen const& pen, SBrush const& brush)
{
    std::vector<SPoint> mapped;
    mapped.reserve(points.size());
    for (SPoint const& pt : points)
        mapped.push_back(Map(pt));
    m_target.DrawPolygon(mapped, ScalePen(pen), brush);
}

void CScaledDC::DrawEllipse(SRect const& rect, SPen const& pen, SBrush const& brush)
{
    m_target.DrawEllipse(Map(rect), ScalePen(pen), brush);
}

int CScaledDC::TextWidth(std::wstring const& sText)
{
    return m_dScale > 0 ? static_cast<int>(m_target.TextWidth(sText) / m_dScale) : 0;
}

int CScaledDC::LineHeight()
{
    return m_dScale > 0 ? static_cast<int>(m_target.LineHeight() / m_dScale) : 0;
}

CPreviewWnd::~CPreviewWnd()
{
    Close();
}

bool CPreviewWnd::Open(CWinModel& model, TWndHandle hOwner, SRect const& rect)
{
    SCreateParams params;
    params.m_uStyle = eWsPopup | eWsCaption | eWsSysMenu | eWsVisible;
    params.m_rect = rect;
    params.m_hOwner = hOwner;
    params.m_sText = L"Print Preview";
    if (!CreateWindow(model, params))
        return false;
    m_iPages = std::max(0, m_source.GetPageCount());
    m_iFirstPage = 0;
    struct SButton
    {
        int m_iId;
        wchar_t const* m_pszText;
    };
    static SButton const s_aButtons[] = {{ePrintButton, L"&Print..."},
                                         {ePrevButton, L"Pre&v Page"},
                                         {eNextButton, L"&Next Page"},
                                         {eTwoPagesButton, L"&Two Page"},
                                         {eCloseButton, L"&Close"}};
    int x = 4;
    for (SButton const& b : s_aButtons)
    {
        SCreateParams button;
        button.m_eKind = EWndKind::eButton;
        button.m_iId = b.m_iId;
        button.m_uStyle = eWsChild | eWsVisible | eWsTabStop;
        button.m_sText = b.m_pszText;
        button.m_rect = {x, 4, x + 80, eBarHeight - 4};
        button.m_hParent = GetSafeHwnd();
        model.CreateWindow(button);
        x += 84;
    }
    UpdateButtons();
    return true;
}

void CPreviewWnd::Close()
{
    DestroyHeldWindow();
}

void CPreviewWnd::NextPage()
{
    int const iStep = m_fTwoPages ? 2 : 1;
    if (m_iFirstPage + iStep < m_iPages)
        m_iFirstPage += iStep;
    UpdateButtons();
}

void CPreviewWnd::PrevPage()
{
    m_iFirstPage = std::max(0, m_iFirstPage - (m_fTwoPages ? 2 : 1));
    UpdateButtons();
}

void CPreviewWnd::ToggleTwoPages()
{
    m_fTwoPages = !m_fTwoPages;
    UpdateButtons();
}

void CPreviewWnd::UpdateButtons()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    int const iShown = m_fTwoPages ? 2 : 1;
    if (CWnd* p = pWnd->GetDlgItem(ePrevButton))
        p->EnableWindow(m_iFirstPage > 0);
    if (CWnd* p = pWnd->GetDlgItem(eNextButton))
        p->EnableWindow(m_iFirstPage + iShown < m_iPages);
    if (CWnd* p = pWnd->GetDlgItem(eTwoPagesButton))
        p->SetWindowText(m_fTwoPages ? L"&One Page" : L"&Two Page");
    pWnd->Invalidate();
}

void CPreviewWnd::Paint(IDeviceContext& dc)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    SRect const rcClient = pWnd->GetClientRect();
    dc.FillRect(rcClient, MakeRgb(128, 128, 128));
    SDeviceCaps const caps = m_source.GetPageCaps();
    if (caps.m_iWidth <= 0 || caps.m_iHeight <= 0)
        return;
    int const iShown = m_fTwoPages ? 2 : 1;
    int const iMargin = 10;
    int const iAreaW = (rcClient.Width() - iMargin * (iShown + 1)) / iShown;
    int const iAreaH = rcClient.Height() - eBarHeight - 2 * iMargin;
    if (iAreaW <= 0 || iAreaH <= 0)
        return;
    double const dScale = std::min(static_cast<double>(iAreaW) / caps.m_iWidth,
                                   static_cast<double>(iAreaH) / caps.m_iHeight);
    int const iPageW = static_cast<int>(caps.m_iWidth * dScale);
    int const iPageH = static_cast<int>(caps.m_iHeight * dScale);
    for (int i = 0; i < iShown && m_iFirstPage + i < m_iPages; ++i)
    {
        int const x = iMargin + i * (iAreaW + iMargin) + (iAreaW - iPageW) / 2;
        int const y = eBarHeight + iMargin;
        SRect const rcPage{x, y, x + iPageW, y + iPageH};
        dc.FillRect(rcPage, MakeRgb(255, 255, 255));
        dc.FrameRect(rcPage, MakeRgb(0, 0, 0));
        dc.SetClipRect(&rcPage);
        CScaledDC scaled(dc, {x, y}, dScale, caps);
        m_source.DrawPage(scaled, m_iFirstPage + i);
        dc.SetClipRect(nullptr);
    }
}

TLResult CPreviewWnd::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmEraseBkgnd:
        return 1;
    case eWmPaint:
        if (msg.m_wParam)
            Paint(*reinterpret_cast<IDeviceContext*>(msg.m_wParam));
        return 0;
    case eWmClose:
        Close();
        return 0;
    case eWmCommand:
        switch (LowWord(static_cast<std::uintptr_t>(msg.m_wParam)))
        {
        case ePrintButton:
            Close();
            m_source.PrintFromPreview();
            return 0;
        case ePrevButton:
            PrevPage();
            return 0;
        case eNextButton:
            NextPage();
            return 0;
        case eTwoPagesButton:
            ToggleTwoPages();
            return 0;
        case eCloseButton:
            Close();
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return CSubclassWnd::WindowProc(wnd, msg, next);
}
