// The button kind's procedure: push buttons, check boxes and radio buttons (winbuttons.h).
#include "winbuttons.h"

#include "resources.h"
#include "winprocs.h"

#include <algorithm>
#include <memory>

namespace
{
std::uint32_t TypeOf(CWnd const& wnd)
{
    return wnd.GetStyle() & eBsTypeMask;
}

bool IsRadioType(std::uint32_t uType)
{
    return uType == eBsRadioButton || uType == eBsAutoRadioButton;
}

bool IsCheckType(std::uint32_t uType)
{
    return uType == eBsCheckBox || uType == eBsAutoCheckBox;
}

CButtonState& StateOf(CWnd& wnd)
{
    auto* p = dynamic_cast<CButtonState*>(wnd.GetKindState());
    if (!p)
    {
        auto pNew = std::make_unique<CButtonState>();
        p = pNew.get();
        wnd.SetKindState(std::move(pNew));
    }
    return *p;
}

unsigned int CheckOf(CWnd const& wnd)
{
    CButtonState const* p = ButtonStateOf(wnd);
    return p ? p->m_uCheck : eBstUnchecked;
}

// A click: an automatic button changes its check first, then the parent hears of it.
void Click(CWnd& wnd)
{
    CWinModel& model = wnd.GetModel();
    TWndHandle const h = wnd.GetHandle();
    std::uint32_t const uType = TypeOf(wnd);
    if (uType == eBsAutoCheckBox)
        wnd.SendMessage(eBmSetCheck, CheckOf(wnd) == eBstChecked ? eBstUnchecked : eBstChecked);
    else if (uType == eBsAutoRadioButton)
        for (TWndHandle hOther : GetDlgGroup(model, h))
            if (CWnd* p = model.FromHandle(hOther);
                p && p->GetKind() == EWndKind::eButton && TypeOf(*p) == eBsAutoRadioButton)
                p->SendMessage(eBmSetCheck, hOther == h ? eBstChecked : eBstUnchecked);
    model.NotifyParent(h, eBnClicked);
}
} // namespace

CButtonState const* ButtonStateOf(CWnd const& wnd)
{
    return wnd.GetKind() == EWndKind::eButton ? dynamic_cast<CButtonState*>(wnd.GetKindState())
                                              : nullptr;
}

bool IsCheckBox(CWnd const& wnd)
{
    return wnd.GetKind() == EWndKind::eButton && IsCheckType(TypeOf(wnd));
}

bool IsRadioButton(CWnd const& wnd)
{
    return wnd.GetKind() == EWndKind::eButton && IsRadioType(TypeOf(wnd));
}

std::wstring TextAsShown(std::wstring const& sText)
{
    std::wstring sOut;
    for (std::size_t i = 0; i < sText.size(); ++i)
    {
        if (sText[i] == L'&' && i + 1 < sText.size())
            ++i;
        sOut += sText[i];
    }
    return sOut;
}

TIconHandle LoadIconResource(unsigned int uiId)
{
    bool const fIconId = (uiId >= s_uiFirstIconId && uiId <= s_uiLastIconId) ||
                         (uiId >= s_uiFirstRunIconId && uiId <= s_uiLastRunIconId);
    if (!fIconId || !FindBitmapResource(uiId))
        return 0;
    return uiId;
}

SPoint IconSize(TIconHandle hIcon)
{
    SBitmapResource const* p = LoadIconResource(hIcon) ? FindBitmapResource(hIcon) : nullptr;
    return p ? SPoint{p->m_iWidth, p->m_iHeight} : SPoint{};
}

std::vector<TWndHandle> GetDlgGroup(CWinModel const& model, TWndHandle hCtl)
{
    CWnd const* pCtl = model.FromHandle(hCtl);
    CWnd const* pParent = pCtl ? pCtl->GetParent() : nullptr;
    if (!pParent)
        return pCtl ? std::vector<TWndHandle>{hCtl} : std::vector<TWndHandle>{};
    std::vector<TWndHandle> const& siblings = pParent->GetChildren();
    auto const it = std::find(siblings.begin(), siblings.end(), hCtl);
    auto const starts = [&](auto i)
    {
        CWnd const* p = model.FromHandle(*i);
        return p && (p->GetStyle() & eWsGroup) != 0;
    };
    auto first = it;
    while (first != siblings.begin() && !starts(first))
        --first;
    auto last = it + 1;
    while (last != siblings.end() && !starts(last))
        ++last;
    return std::vector<TWndHandle>(first, last);
}

bool CheckRadioButton(CWnd& dlg, int iFirstId, int iLastId, int iCheckId)
{
    CWinModel& model = dlg.GetModel();
    TWndHandle const hDlg = dlg.GetHandle();
    bool fFound = false;
    for (int iId = iFirstId; iId <= iLastId; ++iId)
    {
        CWnd* pDlg = model.FromHandle(hDlg);
        CWnd* pButton = pDlg ? pDlg->GetDlgItem(iId) : nullptr;
        if (!pButton)
            continue;
        fFound = fFound || iId == iCheckId;
        pButton->SendMessage(eBmSetCheck, iId == iCheckId ? eBstChecked : eBstUnchecked);
    }
    return fFound;
}

bool MoveInRadioGroup(CWinModel& model, TWndHandle hFocus, bool fPrevious)
{
    CWnd const* pFocus = model.FromHandle(hFocus);
    if (!pFocus || !IsRadioButton(*pFocus))
        return false;
    std::vector<TWndHandle> const group = GetDlgGroup(model, hFocus);
    std::size_t const n = group.size();
    std::size_t const i =
        static_cast<std::size_t>(std::find(group.begin(), group.end(), hFocus) - group.begin());
    for (std::size_t k = 1; k < n; ++k)
    {
        TWndHandle const h = group[fPrevious ? (i + n - k) % n : (i + k) % n];
        CWnd* p = model.FromHandle(h);
        // Its own style decides, as for Tab: the dialog itself may be hidden still.
        if (!p || !IsRadioButton(*p) || !(p->GetStyle() & eWsVisible) || !p->IsEnabled())
            continue;
        model.SetFocus(h);
        p = model.FromHandle(h);
        if (p && TypeOf(*p) == eBsAutoRadioButton && CheckOf(*p) != eBstChecked)
            p->SendMessage(eBmClick);
        return true;
    }
    return true;
}

TLResult SWndProcs::ButtonProc(CWnd& wnd, SMessage const& msg)
{
    CWinModel& model = wnd.m_model;
    std::uint32_t const uType = TypeOf(wnd);
    switch (msg.m_uMsg)
    {
    case eWmGetDlgCode:
        if (uType == eBsDefPushButton)
            return eDlgcButton | eDlgcDefPushButton;
        if (uType == eBsPushButton)
            return eDlgcButton | eDlgcUndefPushButton;
        if (IsRadioType(uType))
            return eDlgcButton | eDlgcRadioButton;
        return eDlgcButton;
    case eWmLButtonDown:
    case eWmLButtonDblClk: // a quick second press presses it again
        // A pressed button takes the focus first, as it does on the screen.
        if (!wnd.IsEnabled())
            return 0;
        model.SetFocus(wnd.m_hWnd);
        if (CWnd* p = model.FromHandle(msg.m_hWnd))
            p->m_fPressed = true;
        return 0;
    case eWmLButtonUp:
        if (wnd.m_fPressed)
        {
            wnd.m_fPressed = false;
            // Disabled meanwhile (the focus it took made a form refuse OK): no click.
            if (wnd.IsEnabled())
                Click(wnd);
        }
        return 0;
    case eBmClick:
        if (!wnd.IsEnabled() || !wnd.IsWindowVisible())
            return 0;
        model.SendMessage(wnd.m_hWnd, eWmLButtonDown, 1, 0);
        model.SendMessage(wnd.m_hWnd, eWmLButtonUp, 0, 0);
        return 0;
    case eWmKeyUp:
        if (msg.m_wParam == eVkSpace && model.GetFocus() == wnd.m_hWnd)
            Click(wnd);
        return 0;
    case eBmGetCheck:
        return static_cast<TLResult>(CheckOf(wnd));
    case eBmSetCheck:
    {
        if (!IsCheckType(uType) && !IsRadioType(uType))
            return 0;
        // Only two states are kept: anything set is a check.
        unsigned int const uCheck = msg.m_wParam != 0 ? eBstChecked : eBstUnchecked;
        CButtonState& state = StateOf(wnd);
        bool const fChanged = state.m_uCheck != uCheck;
        state.m_uCheck = uCheck;
        if (IsRadioType(uType))
            wnd.ModifyStyle(uCheck ? 0 : eWsTabStop, uCheck ? eWsTabStop : 0);
        if (fChanged)
            wnd.Invalidate();
        return 0;
    }
    case eBmGetState:
        return static_cast<TLResult>(CheckOf(wnd) | (wnd.m_fPressed ? eBstPushed : 0u) |
                                     (model.GetFocus() == wnd.m_hWnd ? eBstFocus : 0u));
    case eBmSetImage:
    {
        if (msg.m_wParam != eImageIcon)
            return 0;
        CButtonState& state = StateOf(wnd);
        TIconHandle const hOld = state.m_hIcon;
        state.m_hIcon = static_cast<TIconHandle>(msg.m_lParam);
        if (hOld != state.m_hIcon)
            wnd.Invalidate();
        return static_cast<TLResult>(hOld);
    }
    case eBmGetImage:
    {
        CButtonState const* p = ButtonStateOf(wnd);
        return msg.m_wParam == eImageIcon && p ? static_cast<TLResult>(p->m_hIcon) : 0;
    }
    default:
        return DefWindowProc(wnd, msg);
    }
}
