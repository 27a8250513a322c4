// Dialogs of the window model: made from templates, run modally, and the dialog manager's
// keyboard handling. Where the desktop program relies on a detail, the model does what the
// window system it was written for does: new controls go to the bottom of the z-order (so
// the template's order is the tab order), the dialog manager takes Tab, Enter, Escape and
// Alt mnemonics before the focused control sees them, and a mnemonic on a label moves the
// focus on to the control after the label.
#include "resources.h"
#include "winbuttons.h"
#include "winmenu.h"
#include "winmodel.h"
#include "winprocs.h"

#include <cwctype>
#include <utility>

namespace
{
int MulDivRound(int a, int b, int c)
{
    long long const p = static_cast<long long>(a) * b;
    long long const half = c / 2;
    return static_cast<int>(p >= 0 ? (p + half) / c : (p - half) / c);
}

std::function<void(SFontDesc&)>& FontMetricsSource()
{
    static std::function<void(SFontDesc&)> s_fnFill;
    return s_fnFill;
}
} // namespace

void SetFontMetricsSource(std::function<void(SFontDesc&)> fnFill)
{
    FontMetricsSource() = std::move(fnFill);
}

void FillFontMetrics(SFontDesc& desc)
{
    if (FontMetricsSource())
        FontMetricsSource()(desc);
}

SFontDesc MakeDialogFontDesc(std::wstring const& sFace, int iPoints)
{
    SFontDesc desc;
    desc.m_sFace = sFace;
    desc.m_iPointHeight10 = iPoints * 10;
    desc.m_iHeight = MulDivRound(13, iPoints, 8);
    desc.m_iAveCharWidth = MulDivRound(6, iPoints, 8);
    // Dialog units follow the font the texts are drawn in, or the texts outgrow them.
    FillFontMetrics(desc);
    return desc;
}

bool HasMnemonic(std::wstring const& sText, wchar_t c)
{
    wchar_t const cUpper = static_cast<wchar_t>(std::towupper(c));
    for (std::size_t i = 0; i + 1 < sText.size(); ++i)
    {
        if (sText[i] != L'&')
            continue;
        if (sText[i + 1] == L'&')
        {
            ++i;
            continue;
        }
        return static_cast<wchar_t>(std::towupper(sText[i + 1])) == cUpper;
    }
    return false;
}

namespace
{

unsigned DlgCode(CWinModel& model, TWndHandle h, SMessage const* pMsg)
{
    return static_cast<unsigned>(model.SendMessage(h, eWmGetDlgCode, pMsg ? pMsg->m_wParam : 0,
                                                   reinterpret_cast<TLParam>(pMsg)));
}
} // namespace

bool LoadDialogTemplate(CWinModel const& model, unsigned int uiId, SDialogTemplate& tmpl)
{
    auto const pfnFind = model.GetResourceSource().m_pfnFindDialog;
    SDialogResource const* pRes = pfnFind ? pfnFind(uiId) : nullptr;
    if (!pRes)
        return false;
    tmpl = SDialogTemplate{};
    tmpl.m_uiId = pRes->m_uiId;
    tmpl.m_uStyle = pRes->m_uiStyle;
    tmpl.m_rect = SRect{pRes->m_x, pRes->m_y, pRes->m_x + pRes->m_cx, pRes->m_y + pRes->m_cy};
    tmpl.m_sCaption = model.LoadString(pRes->m_uiCaptionId);
    tmpl.m_iPointSize = static_cast<int>(pRes->m_uiPointSize);
    for (unsigned int i = 0; i < pRes->m_uiItemCount; ++i)
    {
        SDialogItemResource const& r = pRes->m_pItems[i];
        SDialogItemTemplate item;
        switch (r.m_uiKind)
        {
        case eItemStatic:
            item.m_eKind = EWndKind::eStatic;
            break;
        case eItemButton:
        case eItemCheckBox:
        case eItemRadio:
            item.m_eKind = EWndKind::eButton;
            break;
        case eItemEdit:
            item.m_eKind = EWndKind::eEdit;
            break;
        case eItemListBox:
            item.m_eKind = EWndKind::eListBox;
            break;
        case eItemCheckListBox:
            item.m_eKind = EWndKind::eCheckListBox;
            break;
        case eItemComboBox:
            item.m_eKind = EWndKind::eComboBox;
            break;
        case eItemListView:
            item.m_eKind = EWndKind::eListView;
            break;
        case eItemTabControl:
            item.m_eKind = EWndKind::eTabControl;
            break;
        case eItemUpDown:
            item.m_eKind = EWndKind::eUpDown;
            break;
        case eItemGrid:
            item.m_eKind = EWndKind::eGrid;
            break;
        case eItemPicture:
            item.m_eKind = EWndKind::ePicture;
            break;
        case eItemEditBrowse:
            item.m_eKind = EWndKind::eEditBrowse;
            break;
        default:
            return false;
        }
        item.m_iId = static_cast<int>(r.m_uiId);
        item.m_uStyle = r.m_uiStyle | eWsChild;
        item.m_uExStyle = r.m_uiExStyle;
        item.m_rect = SRect{r.m_x, r.m_y, r.m_x + r.m_cx, r.m_y + r.m_cy};
        item.m_sText = model.LoadString(r.m_uiTextId);
        tmpl.m_items.push_back(item);
    }
    return true;
}

SRect DialogUnitsToPixels(SFontDesc const& font, SRect const& rect)
{
    return SRect{MulDivRound(rect.m_left, font.m_iAveCharWidth, 4),
                 MulDivRound(rect.m_top, font.m_iHeight, 8),
                 MulDivRound(rect.m_right, font.m_iAveCharWidth, 4),
                 MulDivRound(rect.m_bottom, font.m_iHeight, 8)};
}

SRect CWinModel::MapDialogRect(TWndHandle hDlg, SRect const& rect) const
{
    CWnd* pDlg = FromHandle(hDlg);
    return DialogUnitsToPixels(*GetFontDesc(pDlg ? pDlg->m_hFont : 0), rect);
}

bool CWinModel::CreateTemplateControls(TWndHandle hParent, SDialogTemplate const& tmpl,
                                       SFontDesc const& font, TFontHandle hFont)
{
    for (SDialogItemTemplate const& item : tmpl.m_items)
    {
        SCreateParams ctl;
        ctl.m_eKind = item.m_eKind;
        ctl.m_iId = item.m_iId;
        ctl.m_uStyle = item.m_uStyle | eWsChild;
        ctl.m_uExStyle = item.m_uExStyle;
        ctl.m_sText = item.m_sText;
        ctl.m_rect = DialogUnitsToPixels(font, item.m_rect);
        ctl.m_hParent = hParent;
        CWnd* pCtl = CreateWindow(ctl);
        if (!pCtl)
            return false;
        SendMessage(pCtl->m_hWnd, eWmSetFont, hFont, 0);
        // A control's creation may take its parent with it.
        if (!FromHandle(hParent))
            return false;
    }
    return true;
}

TWndHandle CWinModel::CreateDialogFromTemplate(unsigned int uiTemplateId, TWndHandle hOwner,
                                               CWndHook* pDialogHook, TLParam lInitParam)
{
    SDialogTemplate tmpl;
    if (!LoadDialogTemplate(*this, uiTemplateId, tmpl))
        return 0;
    return CreateDialogIndirect(tmpl, hOwner, pDialogHook, lInitParam);
}

TWndHandle CWinModel::CreateDialogIndirect(SDialogTemplate const& tmpl, TWndHandle hOwner,
                                           CWndHook* pDialogHook, TLParam lInitParam)
{
    // One font per face and size, shared by the dialogs that use it.
    SFontDesc const desc = MakeDialogFontDesc(tmpl.m_sFontFace, tmpl.m_iPointSize);
    TFontHandle const hFont = FindOrCreateFont(desc);

    SCreateParams dlg;
    dlg.m_eKind = EWndKind::eDialog;
    dlg.m_iId = static_cast<int>(tmpl.m_uiId);
    dlg.m_uStyle = (tmpl.m_uStyle & ~(eWsVisible | eWsChild));
    dlg.m_sText = tmpl.m_sCaption;
    dlg.m_hOwner = hOwner;
    dlg.m_pHook = pDialogHook;
    dlg.m_rect = DialogUnitsToPixels(desc, tmpl.m_rect);
    CWnd* pDlg = CreateWindow(dlg);
    if (!pDlg)
        return 0;
    TWndHandle const hDlg = pDlg->m_hWnd;
    SendMessage(hDlg, eWmSetFont, hFont, 0);
    if (!CreateTemplateControls(hDlg, tmpl, desc, hFont))
    {
        DestroyWindow(hDlg);
        return 0;
    }
    TWndHandle const hFirst = GetNextDlgTabItem(hDlg, 0, false);
    TLResult const lFocus = SendMessage(hDlg, eWmInitDialog, hFirst, lInitParam);
    pDlg = FromHandle(hDlg);
    if (!pDlg)
        return 0;
    if (lFocus && FromHandle(hFirst) && !pDlg->m_fEnded)
    {
        SetFocus(hFirst);
        if (DlgCode(*this, hFirst, nullptr) & eDlgcHasSetSel)
            SendMessage(hFirst, eEmSetSel, 0, -1);
    }
    if ((tmpl.m_uStyle & eWsVisible) && FromHandle(hDlg))
        FromHandle(hDlg)->ShowWindow(true);
    return FromHandle(hDlg) ? hDlg : 0;
}

int CWinModel::RunModalDialog(unsigned int uiTemplateId, TWndHandle hOwner, CWndHook* pDialogHook,
                              TLParam lInitParam)
{
    SDialogTemplate tmpl;
    if (!LoadDialogTemplate(*this, uiTemplateId, tmpl))
        return -1;
    return RunModalDialogIndirect(tmpl, hOwner, pDialogHook, lInitParam);
}

int CWinModel::RunModalDialogIndirect(SDialogTemplate const& tmpl, TWndHandle hOwner,
                                      CWndHook* pDialogHook, TLParam lInitParam)
{
    // The owner is disabled from the start, as the window system does it for dialog boxes.
    CWnd* pOwner = FromHandle(hOwner);
    bool const fDisabledOwner = pOwner && pOwner->IsEnabled();
    if (fDisabledOwner)
        pOwner->EnableWindow(false);
    TWndHandle const hDlg = CreateDialogIndirect(tmpl, hOwner, pDialogHook, lInitParam);
    if (hDlg == 0)
    {
        if (fDisabledOwner && FromHandle(hOwner))
            FromHandle(hOwner)->EnableWindow(true);
        return -1;
    }
    return RunModal(hDlg, fDisabledOwner ? hOwner : 0);
}

int CWinModel::RunModal(TWndHandle hDlg, TWndHandle hOwnerToEnable)
{
    CWnd* pDlg = FromHandle(hDlg);
    if (pDlg && !pDlg->m_fEnded)
    {
        pDlg->ShowWindow(true);
        CWnd* pFocus = FromHandle(m_hFocus);
        if (!pFocus || !(pFocus == pDlg || pFocus->IsChildOf(hDlg)))
            SetFocus(hDlg);
    }
    bool const fDone = RunUntil(
        [this, hDlg]
        {
            CWnd* p = FromHandle(hDlg);
            return !p || p->m_fEnded;
        });
    if (!fDone)
        EndDialog(hDlg, eIdAbort); // the script ran out with the dialog still open
    pDlg = FromHandle(hDlg);
    int const iCode = pDlg ? pDlg->m_iEndCode : -1;
    if (CWnd* pOwner = FromHandle(hOwnerToEnable))
        pOwner->EnableWindow(true);
    DestroyWindow(hDlg);
    return iCode;
}

bool CWinModel::EndDialog(TWndHandle hDlg, int iCode)
{
    CWnd* pDlg = FromHandle(hDlg);
    if (!pDlg || pDlg->m_eKind != EWndKind::eDialog)
        return false;
    pDlg->m_fEnded = true;
    pDlg->m_iEndCode = iCode;
    return true;
}

TWndHandle CWinModel::GetNextDlgTabItem(TWndHandle hDlg, TWndHandle hCtl, bool fPrevious) const
{
    CWnd* pDlg = FromHandle(hDlg);
    if (!pDlg)
        return 0;
    std::vector<TWndHandle> const& children = pDlg->m_children;
    std::size_t const n = children.size();
    if (n == 0)
        return 0;
    // From a control inside a child group, start at the group.
    CWnd* pCtl = FromHandle(hCtl);
    while (pCtl && pCtl->m_hParent != hDlg)
        pCtl = pCtl->GetParent();
    std::size_t iStart = fPrevious ? 0 : n - 1; // so that the walk begins at an end
    if (pCtl)
        for (std::size_t i = 0; i < n; ++i)
            if (children[i] == pCtl->m_hWnd)
                iStart = i;
    for (std::size_t k = 1; k <= n; ++k)
    {
        std::size_t const i = fPrevious ? (iStart + n - k) % n : (iStart + k) % n;
        // The control's own style decides, not its dialog's: a dialog sets its focus while
        // it is still hidden.
        CWnd* p = FromHandle(children[i]);
        if (p && (p->m_uStyle & eWsTabStop) && (p->m_uStyle & eWsVisible) && p->IsEnabled())
            return p->m_hWnd;
    }
    return pCtl ? pCtl->m_hWnd : 0;
}

bool CWinModel::HandleMnemonic(CWnd& dlg, wchar_t c)
{
    std::vector<TWndHandle> const children = dlg.m_children;
    std::size_t const n = children.size();
    if (n == 0)
        return false;
    // The search begins after the focus, so that one key steps through controls sharing it.
    std::size_t iStart = n - 1;
    CWnd* pFocus = FromHandle(m_hFocus);
    while (pFocus && pFocus->m_hParent != dlg.m_hWnd)
        pFocus = pFocus->GetParent();
    if (pFocus)
        for (std::size_t i = 0; i < n; ++i)
            if (children[i] == pFocus->m_hWnd)
                iStart = i;
    for (std::size_t k = 1; k <= n; ++k)
    {
        std::size_t const i = (iStart + k) % n;
        CWnd* p = FromHandle(children[i]);
        if (!p || (p->m_uStyle & eWsVisible) == 0 || !p->IsEnabled())
            continue;
        unsigned const uCode = DlgCode(*this, p->m_hWnd, nullptr);
        if ((uCode & eDlgcStatic) && (p->m_uStyle & eSsNoPrefix))
            continue;
        if (!HasMnemonic(p->m_sText, c))
            continue;
        TWndHandle const hHit = p->m_hWnd;
        if (uCode & eDlgcButton)
        {
            SendMessage(hHit, eBmClick);
            return true;
        }
        if (uCode & eDlgcStatic)
        {
            // A label hands the focus to the next control that can take it.
            for (std::size_t j = 1; j < n; ++j)
            {
                CWnd* q = FromHandle(children[(i + j) % n]);
                if (!q || (q->m_uStyle & eWsVisible) == 0 || !q->IsEnabled())
                    continue;
                unsigned const uNext = DlgCode(*this, q->m_hWnd, nullptr);
                if (uNext & eDlgcStatic)
                    continue;
                TWndHandle const hNext = q->m_hWnd;
                SetFocus(hNext);
                if (uNext & eDlgcHasSetSel)
                    SendMessage(hNext, eEmSetSel, 0, -1);
                return true;
            }
            return true;
        }
        SetFocus(hHit);
        if (uCode & eDlgcHasSetSel)
            SendMessage(hHit, eEmSetSel, 0, -1);
        return true;
    }
    return false;
}

bool CWinModel::IsDialogMessage(TWndHandle hDlg, SMessage const& msg)
{
    CWnd* pDlg = FromHandle(hDlg);
    CWnd* pTarget = FromHandle(msg.m_hWnd);
    if (!pDlg || !pTarget || !(pTarget == pDlg || pTarget->IsChildOf(hDlg)))
        return false;
    switch (msg.m_uMsg)
    {
    case eWmKeyDown:
    {
        unsigned const uCode = DlgCode(*this, msg.m_hWnd, &msg);
        switch (msg.m_wParam)
        {
        case eVkTab:
        {
            if (uCode & eDlgcWantTab)
                return false;
            CWnd* pFocus = FromHandle(m_hFocus);
            TWndHandle const hFrom = pFocus && pFocus->IsChildOf(hDlg) ? m_hFocus : TWndHandle(0);
            TWndHandle const hNext = GetNextDlgTabItem(hDlg, hFrom, IsKeyDown(eVkShift));
            if (hNext)
            {
                SetFocus(hNext);
                if (FromHandle(hNext) && (DlgCode(*this, hNext, nullptr) & eDlgcHasSetSel))
                    SendMessage(hNext, eEmSetSel, 0, -1);
            }
            return true;
        }
        case eVkReturn:
        {
            if (uCode & eDlgcWantAllKeys)
                return false;
            // A push button with the focus is the default one meanwhile: it clicks, and hears
            // of it first as any click of its own.
            if ((uCode & (eDlgcDefPushButton | eDlgcUndefPushButton)) && msg.m_hWnd == m_hFocus)
            {
                NotifyParent(m_hFocus, eBnClicked);
                return true;
            }
            unsigned const uId =
                LowWord(static_cast<std::uintptr_t>(SendMessage(hDlg, eDmGetDefId)));
            CWnd* pButton =
                FromHandle(hDlg) ? FromHandle(hDlg)->GetDlgItem(static_cast<int>(uId)) : nullptr;
            if (pButton && (!pButton->IsEnabled() || !pButton->IsWindowVisible()))
                return true; // a disabled default button ignores Enter
            SendMessage(hDlg, eWmCommand, MakeWParam(uId, eBnClicked),
                        static_cast<TLParam>(pButton ? pButton->m_hWnd : 0));
            return true;
        }
        case eVkEscape:
        {
            if (uCode & eDlgcWantAllKeys)
                return false; // a dropped combo box closes its list
            CWnd* pCancel = pDlg->GetDlgItem(eIdCancel);
            SendMessage(hDlg, eWmCommand, MakeWParam(eIdCancel, eBnClicked),
                        static_cast<TLParam>(pCancel ? pCancel->m_hWnd : 0));
            return true;
        }
        case eVkLeft:
        case eVkUp:
        case eVkRight:
        case eVkDown:
            if (uCode & eDlgcWantArrows)
                return false;
            return MoveInRadioGroup(*this, msg.m_hWnd,
                                    msg.m_wParam == eVkLeft || msg.m_wParam == eVkUp);
        default:
            return false;
        }
    }
    case eWmChar:
    {
        unsigned const uCode = DlgCode(*this, msg.m_hWnd, &msg);
        wchar_t const c = static_cast<wchar_t>(msg.m_wParam);
        if (c == L'\t')
            return (uCode & eDlgcWantTab) == 0;
        if (c == L'\r')
            return (uCode & eDlgcWantAllKeys) == 0;
        if (c == 0x1B)
            return (uCode & eDlgcWantAllKeys) == 0;
        if (uCode & eDlgcWantChars)
            return false;
        return HandleMnemonic(*pDlg, c);
    }
    case eWmSysChar:
        return HandleMnemonic(*pDlg, static_cast<wchar_t>(msg.m_wParam));
    default:
        return false;
    }
}
