#include "winprocs.h"

#include <cstring>

#include <algorithm>
#include <cwctype>

TLResult SWndProcs::Call(CWnd& wnd, SMessage const& msg)
{
    switch (wnd.GetKind())
    {
    case EWndKind::eDialog:
        return DialogProc(wnd, msg);
    case EWndKind::eStatic:
        return StaticProc(wnd, msg);
    case EWndKind::eButton:
        return ButtonProc(wnd, msg);
    case EWndKind::eEdit:
        return EditProc(wnd, msg);
    case EWndKind::eStatusBar:
        if (msg.m_uMsg == eSbSetText)
        {
            if ((msg.m_wParam & 0xFF) == 255 || (msg.m_wParam & 0xFF) == 0)
                SetText(wnd, msg.m_lParam ? reinterpret_cast<wchar_t const*>(msg.m_lParam) : L"");
            return 1;
        }
        if (msg.m_uMsg == eSbSimple)
            return 0;
        break;
    case EWndKind::eMdiClient:
        return MdiClientProc(wnd, msg);
    case EWndKind::eMdiChild:
        return MdiChildProc(wnd, msg);
    case EWndKind::eListBox:
    case EWndKind::eCheckListBox:
        return ListBoxProc(wnd, msg);
    case EWndKind::eComboBox:
        return ComboBoxProc(wnd, msg);
    case EWndKind::eComboList:
        return ComboListProc(wnd, msg);
    case EWndKind::eListView:
        return ListViewProc(wnd, msg);
    case EWndKind::eHeader:
        return HeaderProc(wnd, msg);
    case EWndKind::eTabControl:
        return TabControlProc(wnd, msg);
    case EWndKind::eUpDown:
        return UpDownProc(wnd, msg);
    case EWndKind::eGrid:
        return GridProc(wnd, msg);
    case EWndKind::eToolTip:
        return ToolTipProc(wnd, msg);
    case EWndKind::ePicture:
        return PictureProc(wnd, msg);
    case EWndKind::eEditBrowse:
        return EditBrowseProc(wnd, msg);
    case EWndKind::eDateTimePick:
        return DateTimePickProc(wnd, msg);
    case EWndKind::eGeneric:
        break;
    }
    return DefWindowProc(wnd, msg);
}

bool SWndProcs::IsPasswordEdit(CWnd const& wnd)
{
    return wnd.GetKind() == EWndKind::eEdit &&
           (wnd.GetStyle() & (eEsPassword | eEsMultiline)) == eEsPassword;
}

void SWndProcs::WipeText(std::wstring& s)
{
    if (!s.empty())
        ::explicit_bzero(s.data(), s.size() * sizeof(wchar_t));
}

void SWndProcs::SetText(CWnd& wnd, std::wstring const& sText)
{
    // A password leaves nothing behind in the memory its text is given back to.
    if (IsPasswordEdit(wnd))
        WipeText(wnd.m_sText);
    wnd.m_sText = sText;
    if (wnd.m_model.m_driver.m_fnTextChanged)
        wnd.m_model.m_driver.m_fnTextChanged(wnd);
}

TLResult SWndProcs::DefWindowProc(CWnd& wnd, SMessage const& msg)
{
    switch (msg.m_uMsg)
    {
    case eWmSetFocus:
        // A frame of MDI windows hands the keyboard to its client, which gives it to the
        // active child: after a dialog or a menu the keys reach the window in front again.
        if (!wnd.m_hParent)
            for (TWndHandle h : wnd.m_children)
                if (CWnd* p = wnd.m_model.FromHandle(h);
                    p && p->m_eKind == EWndKind::eMdiClient && p->m_hMdiActive)
                {
                    wnd.m_model.SetFocus(h);
                    break;
                }
        return 0;
    case eWmSetText:
        SetText(wnd, msg.m_lParam ? reinterpret_cast<wchar_t const*>(msg.m_lParam) : L"");
        return 1;
    case eWmGetTextLength:
        return static_cast<TLResult>(wnd.m_sText.size());
    case eWmSetFont:
        wnd.m_hFont = static_cast<TFontHandle>(msg.m_wParam);
        if (msg.m_lParam)
            wnd.Invalidate();
        return 0;
    case eWmGetFont:
        return static_cast<TLResult>(wnd.m_hFont);
    case eWmClose:
        wnd.m_model.DestroyWindow(wnd.m_hWnd);
        return 0;
    default:
        return DefSystemProc(wnd, msg);
    }
}

TLResult SWndProcs::DialogProc(CWnd& wnd, SMessage const& msg)
{
    CWinModel& model = wnd.m_model;
    switch (msg.m_uMsg)
    {
    case eWmSetFocus:
    {
        // The dialog hands the focus on to the control that had it last, or its first stop.
        CWnd* pLast = model.FromHandle(wnd.m_hLastFocus);
        TWndHandle hTo = 0;
        if (pLast && pLast->IsChildOf(wnd.m_hWnd) && (pLast->GetStyle() & eWsVisible) &&
            pLast->IsEnabled())
            hTo = pLast->m_hWnd;
        else
            hTo = model.GetNextDlgTabItem(wnd.m_hWnd, 0, false);
        if (hTo)
            model.SetFocus(hTo);
        return 0;
    }
    case eWmClose:
    {
        CWnd* pCancel = wnd.GetDlgItem(eIdCancel);
        model.PostMessage(wnd.m_hWnd, eWmCommand, MakeWParam(eIdCancel, eBnClicked),
                          static_cast<TLParam>(pCancel ? pCancel->m_hWnd : 0));
        return 0;
    }
    case eDmGetDefId:
    {
        for (TWndHandle h : wnd.m_children)
            if (CWnd* p = model.FromHandle(h); p && p->m_eKind == EWndKind::eButton &&
                                               (p->m_uStyle & eBsTypeMask) == eBsDefPushButton)
                return static_cast<TLResult>(MakeWParam(static_cast<unsigned>(p->m_iId), 0x534B));
        return static_cast<TLResult>(MakeWParam(eIdOk, 0x534B));
    }
    default:
        return DefWindowProc(wnd, msg);
    }
}

TLResult SWndProcs::StaticProc(CWnd& wnd, SMessage const& msg)
{
    if (msg.m_uMsg == eWmGetDlgCode)
        return eDlgcStatic;
    return DefWindowProc(wnd, msg);
}

bool SWndProcs::EditReplaceSel(CWnd& wnd, std::wstring sText, bool fByUser)
{
    if (wnd.m_uStyle & eEsUppercase)
        std::transform(sText.begin(), sText.end(), sText.begin(),
                       [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    else if (wnd.m_uStyle & eEsLowercase)
        std::transform(sText.begin(), sText.end(), sText.begin(),
                       [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    int const iLength = static_cast<int>(wnd.m_sText.size());
    int const iStart = std::clamp(std::min(wnd.m_iSelStart, wnd.m_iSelEnd), 0, iLength);
    int const iEnd = std::clamp(std::max(wnd.m_iSelStart, wnd.m_iSelEnd), 0, iLength);
    if (fByUser)
    {
        if ((wnd.m_uStyle & eEsMultiline) == 0)
        {
            std::size_t const uLineEnd = sText.find_first_of(L"\r\n");
            if (uLineEnd != std::wstring::npos)
                sText.resize(uLineEnd);
        }
        long long const llRoom =
            static_cast<long long>(wnd.m_iLimitText) - (iLength - (iEnd - iStart));
        if (llRoom < static_cast<long long>(sText.size()))
            sText.resize(static_cast<std::size_t>(std::max(0LL, llRoom)));
        if (sText.empty() && iStart == iEnd)
            return false;
    }
    std::wstring sNew = wnd.m_sText;
    sNew.replace(static_cast<std::size_t>(iStart), static_cast<std::size_t>(iEnd - iStart), sText);
    int const iCaret = iStart + static_cast<int>(sText.size());
    wnd.m_iSelStart = wnd.m_iSelEnd = iCaret;
    TWndHandle const h = wnd.m_hWnd;
    SetText(wnd, sNew);
    if (IsPasswordEdit(wnd))
    {
        WipeText(sNew);
        WipeText(sText);
    }
    wnd.m_model.NotifyParent(h, eEnChange);
    return true;
}

TLResult SWndProcs::EditProc(CWnd& wnd, SMessage const& msg)
{
    CWinModel& model = wnd.m_model;
    bool const fReadOnly = (wnd.m_uStyle & eEsReadOnly) != 0;
    int const iLength = static_cast<int>(wnd.m_sText.size());
    switch (msg.m_uMsg)
    {
    case eWmSetText:
        // A program's text is taken whole, and the control reports a change for it too.
        wnd.m_iSelStart = wnd.m_iSelEnd = 0;
        SetText(wnd, msg.m_lParam ? reinterpret_cast<wchar_t const*>(msg.m_lParam) : L"");
        model.NotifyParent(wnd.m_hWnd, eEnChange);
        return 1;
    case eWmGetDlgCode:
    {
        TLResult lCode = eDlgcWantChars | eDlgcHasSetSel | eDlgcWantArrows;
        if ((wnd.m_uStyle & eEsMultiline) && (wnd.m_uStyle & eEsWantReturn))
            lCode |= eDlgcWantAllKeys;
        return lCode;
    }
    case eWmLButtonDown:
        if (wnd.IsEnabled())
            model.SetFocus(wnd.m_hWnd);
        return 0;
    case eWmChar:
    {
        wchar_t const c = static_cast<wchar_t>(msg.m_wParam);
        if (c == 0x16) // Ctrl+V
        {
            model.SendMessage(wnd.m_hWnd, eWmPaste);
            return 0;
        }
        if (c == 0x03) // Ctrl+C
        {
            model.SendMessage(wnd.m_hWnd, eWmCopy);
            return 0;
        }
        if (fReadOnly)
            return 0;
        if (c == eVkBack)
        {
            if (wnd.m_iSelStart == wnd.m_iSelEnd)
            {
                if (wnd.m_iSelStart <= 0)
                    return 0;
                wnd.m_iSelStart = std::min(wnd.m_iSelStart, iLength) - 1;
            }
            EditReplaceSel(wnd, L"", false);
            return 0;
        }
        if (c == L'\r')
        {
            if (wnd.m_uStyle & eEsMultiline)
                EditReplaceSel(wnd, L"\r\n", true);
            return 0;
        }
        if (c < 0x20)
            return 0;
        EditReplaceSel(wnd, std::wstring(1, c), true);
        return 0;
    }
    case eWmKeyDown:
        switch (msg.m_wParam)
        {
        case eVkDelete:
            if (fReadOnly)
                return 0;
            if (wnd.m_iSelStart == wnd.m_iSelEnd)
            {
                if (wnd.m_iSelEnd >= iLength)
                    return 0;
                wnd.m_iSelEnd = wnd.m_iSelStart + 1;
            }
            EditReplaceSel(wnd, L"", false);
            return 0;
        case eVkLeft:
            wnd.m_iSelStart = wnd.m_iSelEnd = std::max(0, std::min(wnd.m_iSelStart, wnd.m_iSelEnd) -
                                                              (wnd.m_iSelStart == wnd.m_iSelEnd));
            wnd.Invalidate();
            return 0;
        case eVkRight:
            wnd.m_iSelStart = wnd.m_iSelEnd =
                std::min(iLength, std::max(wnd.m_iSelStart, wnd.m_iSelEnd) +
                                      (wnd.m_iSelStart == wnd.m_iSelEnd));
            wnd.Invalidate();
            return 0;
        case eVkHome:
            wnd.m_iSelStart = wnd.m_iSelEnd = 0;
            wnd.Invalidate();
            return 0;
        case eVkEnd:
            wnd.m_iSelStart = wnd.m_iSelEnd = iLength;
            wnd.Invalidate();
            return 0;
        default:
            return 0;
        }
    case eWmCopy:
        if (!IsPasswordEdit(wnd) && wnd.m_iSelStart != wnd.m_iSelEnd)
        {
            int const iFrom = std::clamp(std::min(wnd.m_iSelStart, wnd.m_iSelEnd), 0, iLength);
            int const iTo = std::clamp(std::max(wnd.m_iSelStart, wnd.m_iSelEnd), 0, iLength);
            model.SetClipboardText(wnd.m_sText.substr(static_cast<std::size_t>(iFrom),
                                                      static_cast<std::size_t>(iTo - iFrom)));
        }
        return 0;
    case eWmPaste:
        if (!fReadOnly)
            EditReplaceSel(wnd, model.GetClipboardText(), true);
        return 0;
    case eEmSetSel:
    {
        auto const iStart = static_cast<int>(static_cast<std::intptr_t>(msg.m_wParam));
        auto const iEnd = static_cast<int>(msg.m_lParam);
        if (iStart < 0)
        {
            wnd.m_iSelStart = wnd.m_iSelEnd; // no selection, the caret stays
        }
        else
        {
            int const a = std::min(iStart, iLength);
            int const b = iEnd < 0 || iEnd > iLength ? iLength : iEnd;
            wnd.m_iSelStart = std::min(a, b);
            wnd.m_iSelEnd = std::max(a, b);
        }
        wnd.Invalidate();
        return 0;
    }
    case eEmGetSel:
        return static_cast<TLResult>(MakeWParam(static_cast<unsigned>(wnd.m_iSelStart),
                                                static_cast<unsigned>(wnd.m_iSelEnd)));
    case eEmReplaceSel:
        EditReplaceSel(wnd, msg.m_lParam ? reinterpret_cast<wchar_t const*>(msg.m_lParam) : L"",
                       false);
        return 0;
    case eEmLimitText:
        wnd.m_iLimitText = msg.m_wParam == 0 || msg.m_wParam > 0x7FFFFFFE
                               ? 0x7FFFFFFE
                               : static_cast<int>(msg.m_wParam);
        return 0;
    case eEmGetLimitText:
        return wnd.m_iLimitText;
    case eEmSetReadOnly:
        wnd.ModifyStyle(msg.m_wParam ? 0 : eEsReadOnly, msg.m_wParam ? eEsReadOnly : 0);
        return 1;
    case eEmScrollCaret:
        return 1;
    default:
        return DefWindowProc(wnd, msg);
    }
}
