/*
 * Runs an owner-drawn tab control as one of a frame's views. AddTab inserts a label broken into
 * lines, sizes the tabs by it and marks errors in the item's parameter, which DrawTab reads back
 * for the colour. Notifications and draw requests arrive reflected in WindowProc, where a new
 * selection is stored, passed to the container and then confirmed by Activate. A panel made
 * without a container window has no control, and the methods that need one return early.
 */
#include "tabpanel.h"

#include "baseview.h"
#include "dialogfont.h"
#include "winpaint.h"
#include "wintab.h"

#include <algorithm>

namespace
{
constexpr int s_iLabelRoom = 260; // characters of a tab's label read back for drawing
} // namespace

CTabPanel::CTabPanel(CTabPanelContainer* pContainer, SRect const& rect)
    : CVXFrameInterface(pContainer ? pContainer->GetContainerFrame() : nullptr),
      m_pContainer(pContainer)
{
    CWnd* pParent = pContainer ? pContainer->GetContainerWnd() : nullptr;
    if (!pParent)
        return;
    SCreateParams params;
    params.m_eKind = EWndKind::eTabControl;
    params.m_iId = eControlId;
    params.m_uStyle = s_uStyle;
    params.m_uExStyle = eWsExClientEdge;
    params.m_rect = rect;
    params.m_hParent = pParent->GetHandle();
    if (CreateWindow(pParent->GetModel(), params))
        GetSafeWnd()->SendMessage(eWmSetFont, GetDialogFont(), 1);
}

CTabPanel::~CTabPanel()
{
    if (CWnd* pWnd = GetSafeWnd())
    {
        // Handle and model are taken while the window is still hooked. Unhooking comes before
        // destruction so that the closing messages no longer reach this half-destroyed object.
        TWndHandle const h = pWnd->GetHandle();
        CWinModel& model = pWnd->GetModel();
        UnsubclassWindow();
        model.DestroyWindow(h);
    }
}

CStr CTabPanel::TwoLineLabel(CStr const& sTitle)
{
    // The search starts at index 1, so a line break in first place does not count as one.
    std::wstring s = sTitle.Text();
    if (s.find(L'\n', 1) != std::wstring::npos)
        return s;
    std::size_t const uFirst = s.find(L' ');
    if (uFirst == std::wstring::npos || uFirst == 0)
        return s;
    if (std::count(s.begin(), s.end(), L' ') == 1)
    {
        s[uFirst] = L'\n';
        return s;
    }
    // Past the middle, so that the first line is the longer one.
    std::size_t const uHalf = s.size() / 2;
    // "Bank account data" has 17 characters, so the search starts at 9 and breaks at the blank at
    // 12: "Bank account", then "data". "A b international" has no blank that far along and stays
    // on one line.
    std::size_t const uBreak = s.find(L' ', uHalf + 1);
    if (uBreak == std::wstring::npos)
        return s;
    // Later blanks break too, so a label can exceed two lines: "aa bb cc dd ee" becomes "aa bb
    // cc", "dd" and "ee".
    std::replace(s.begin() + static_cast<std::ptrdiff_t>(uBreak), s.end(), L' ', L'\n');
    return s;
}

void CTabPanel::AddTab(CVXBaseView* pView)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd || !pView)
        return;
    CStr const sLabel = TwoLineLabel(pView->GetWindowText());
    std::wstring sText = sLabel.Text();
    STcItem item;
    item.m_uMask = eTcifText;
    item.m_pszText = sText.data();
    // The item count as position appends the tab. It has to exist before SetTabText, which asks
    // for the rectangle of tab 0.
    TWParam const wAt = static_cast<TWParam>(pWnd->SendMessage(eTcmGetItemCount));
    int const iIndex =
        static_cast<int>(pWnd->SendMessage(eTcmInsertItem, wAt, reinterpret_cast<TLParam>(&item)));
    SetTabText(iIndex, sLabel);
    if (pView->HasFieldErrors())
        SetTabHighlight(iIndex, true);
    if (CWnd* p = GetSafeWnd())
        p->Invalidate();
}

void CTabPanel::SetTabHighlight(int iIndex, bool fOn)
{
    CWnd* pWnd = GetSafeWnd();
    if (iIndex < 0 || !pWnd)
        return;
    STcItem item;
    // With the parameter alone in the mask, the label stays untouched.
    item.m_uMask = eTcifParam;
    item.m_lParam = fOn ? 1 : 0;
    pWnd->SendMessage(eTcmSetItem, static_cast<TWParam>(iIndex), reinterpret_cast<TLParam>(&item));
    pWnd->Invalidate();
}

void CTabPanel::SetItemSize()
{
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->SendMessage(eTcmSetItemSize, 0,
                          static_cast<TLParam>(MakeWParam(static_cast<unsigned>(m_iTabWidth),
                                                          static_cast<unsigned>(m_iTabHeight))));
}

void CTabPanel::SetTabText(int iIndex, CStr const& sLabel)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    // Every label has two lines, the second one empty at the least.
    std::wstring s = sLabel.Text();
    if (s.find(L'\n') == std::wstring::npos)
        s += L'\n';
    std::size_t const uBreak = s.find(L'\n');
    CWinModel& model = pWnd->GetModel();
    TFontHandle const hFont = pWnd->GetFont();
    SFontDesc const* pFont = model.GetFontDesc(hFont);
    int const iTextHeight = pFont ? pFont->m_iHeight : 0; // one line, as the text measures
    // The present width takes part in the maximum, so a label does not narrow the tabs, not even
    // when tab 0 is sized again.
    int const iNeeded = std::max({model.MeasureText(hFont, s.substr(0, uBreak)),
                                  model.MeasureText(hFont, s.substr(uBreak + 1)), m_iTabWidth});
    if (iIndex == 0)
    {
        m_iTabHeight = 3 * iTextHeight;
        m_iTabWidth = iNeeded;
        // Centred in the tab as it is before the new size.
        SRect rcItem;
        pWnd->SendMessage(eTcmGetItemRect, 0, reinterpret_cast<TLParam>(&rcItem));
        // With a tab 20 pixels high and 16-pixel text, the offset is 2 and the new tab height 48.
        // The rectangle must be read before SetItemSize changes it.
        m_iTextOffset = (rcItem.Height() - iTextHeight) / 2;
        SetItemSize();
    }
    else if (iNeeded > m_iTabWidth)
    {
        m_iTabWidth = iNeeded;
        SetItemSize();
    }
}

int CTabPanel::FitTabWidths()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return 0;
    int const iTabs = static_cast<int>(pWnd->SendMessage(eTcmGetItemCount));
    int const iWidth = pWnd->GetClientRect().Width();
    // Rules out a division by zero as well as more tabs than pixels.
    if (iTabs <= 0 || iTabs >= iWidth)
        return 0;
    // Replaces the width found from the labels, even by a smaller one. At 400 pixels and 4 tabs it
    // is 397 / 4 = 99, and the answer is 100 - 99 = 1.
    m_iTabWidth = (iWidth - 3) / iTabs;
    SetItemSize();
    return iWidth / iTabs - m_iTabWidth;
}

void CTabPanel::Activate()
{
    CWnd* pWnd = GetSafeWnd();
    if (!m_pFrame || !pWnd)
        return;
    TWndHandle const h = pWnd->GetHandle();
    CWinModel& model = pWnd->GetModel();
    model.SetFocus(h);
    model.SendMessage(h, eTcmSetCurFocus, static_cast<TWParam>(m_iCurrentTab));
    model.SendMessage(h, eTcmSetCurSel, static_cast<TWParam>(m_iCurrentTab));
    // The focus message handled in WindowProc does this too; the call here also covers a control
    // that had the focus already and gets no such message.
    m_pFrame->SetActiveView(this);
}

void CTabPanel::DrawTab(SDrawItem const& di)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd || di.m_iItem < 0 || !di.m_pDC)
        return;
    wchar_t szLabel[s_iLabelRoom] = {};
    STcItem item;
    item.m_uMask = eTcifText | eTcifParam;
    item.m_pszText = szLabel;
    item.m_cchTextMax = s_iLabelRoom;
    if (!pWnd->SendMessage(eTcmGetItem, static_cast<TWParam>(di.m_iItem),
                           reinterpret_cast<TLParam>(&item)))
        return;
    IDeviceContext& dc = *di.m_pDC;
    bool const fHighlight = item.m_lParam != 0;
    // The error colour overrides the selection shade, so a selected tab in error has the same
    // background as an unselected one.
    TColorRef crBack = (di.m_uState & eOdsSelected) ? s_crShadow : s_crButtonFace;
    if (fHighlight)
        crBack = m_crHighlight;
    dc.SetBkMode(fHighlight ? eBkTransparent : eBkOpaque);
    // An opaque label lies on the tab's own colour.
    dc.SetBkColor(crBack);
    dc.FillRect(di.m_rcItem, crBack);
    SRect rcText = di.m_rcItem;
    // Top and bottom move by the same amount, so the text rectangle is shifted down and keeps its
    // height.
    rcText.m_top += m_iTextOffset;
    rcText.m_bottom += m_iTextOffset;
    dc.DrawText(rcText, szLabel, eDtCenter | eDtWordBreak);
}

TLResult CTabPanel::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmReflect + eWmNotify:
    {
        auto const* pHdr = reinterpret_cast<SNmHdr const*>(msg.m_lParam);
        if (!pHdr || pHdr->m_iCode != eTcnSelChange)
            return next(msg);
        // The index is stored first because Activate selects by it. ShowEditor is asked to focus
        // the sub-editor, and Activate afterwards brings the focus back to the tabs.
        m_iCurrentTab = static_cast<int>(wnd.SendMessage(eTcmGetCurSel));
        if (m_pContainer)
            m_pContainer->ShowEditor(m_iCurrentTab, true);
        Activate();
        return 1;
    }
    case eWmReflect + eWmDrawItem:
        if (msg.m_lParam)
            DrawTab(*reinterpret_cast<SDrawItem const*>(msg.m_lParam));
        return 1;
    case eWmChar:
        if (msg.m_wParam != eVkTab || !m_pFrame)
            return next(msg);
        // Tab and Shift+Tab give the same character, so the direction comes from the state of the
        // Shift key.
        if (wnd.GetModel().IsKeyDown(eVkShift))
            m_pFrame->FocusPrevView();
        else
            m_pFrame->FocusNextView();
        return 0;
    case eWmSetFocus:
    {
        // The control handles the focus first, and its result is returned after the frame has been
        // told.
        TLResult const r = next(msg);
        if (m_pFrame)
            m_pFrame->SetActiveView(this);
        return r;
    }
    case eWmSysCommand:
    {
        // The mask drops the low bits of the command, which the system uses internally, so a plain
        // comparison could miss the menu key.
        if ((msg.m_wParam & eScCommandMask) != eScKeyMenu)
            return next(msg);
        // The frame offers the key to its views. The model's own handling of a control
        // would hand it to the frame as well, which would offer it twice.
        if (CWnd* pFrame = m_pFrame ? m_pFrame->GetWnd() : nullptr)
            pFrame->PostMessage(eWmSysCommand, eScKeyMenu, msg.m_lParam);
        return 0;
    }
    default:
        return next(msg);
    }
}
