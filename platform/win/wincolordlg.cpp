#include "wincolordlg.h"

#include "winlistbase.h"

#include <cwchar>
#include <string>

namespace
{
struct SBasic
{
    wchar_t const* m_pszName;
    TColorRef m_cr;
};
SBasic const s_aBasic[CColorDialogCore::s_nBasic] = {
    {L"Black", MakeRgb(0, 0, 0)},      {L"Maroon", MakeRgb(128, 0, 0)},
    {L"Green", MakeRgb(0, 128, 0)},    {L"Olive", MakeRgb(128, 128, 0)},
    {L"Navy", MakeRgb(0, 0, 128)},     {L"Purple", MakeRgb(128, 0, 128)},
    {L"Teal", MakeRgb(0, 128, 128)},   {L"Silver", MakeRgb(192, 192, 192)},
    {L"Grey", MakeRgb(128, 128, 128)}, {L"Red", MakeRgb(255, 0, 0)},
    {L"Lime", MakeRgb(0, 255, 0)},     {L"Yellow", MakeRgb(255, 255, 0)},
    {L"Blue", MakeRgb(0, 0, 255)},     {L"Fuchsia", MakeRgb(255, 0, 255)},
    {L"Aqua", MakeRgb(0, 255, 255)},   {L"White", MakeRgb(255, 255, 255)}};

SDialogItemTemplate ColorItem(EWndKind eKind, int iId, SRect rect, std::wstring sText,
                              std::uint32_t uStyle)
{
    SDialogItemTemplate item;
    item.m_eKind = eKind;
    item.m_iId = iId;
    item.m_uStyle = eWsChild | eWsVisible | uStyle;
    item.m_rect = rect;
    item.m_sText = std::move(sText);
    return item;
}

SDialogTemplate ColorDialogTemplate()
{
    SDialogTemplate tmpl;
    tmpl.m_uStyle = eWsPopup | eWsCaption | eWsSysMenu;
    tmpl.m_rect = {0, 0, 200, 100};
    tmpl.m_sCaption = L"Colour";
    auto& v = tmpl.m_items;
    std::uint32_t const uEdit = eWsTabStop | eWsBorder | eEsAutoHScroll;
    v.push_back(ColorItem(EWndKind::eStatic, -1, {7, 9, 60, 17}, L"&Basic colours:", 0));
    v.push_back(ColorItem(EWndKind::eComboBox, eCcBasic, {65, 7, 193, 107}, {},
                          eWsTabStop | eWsVScroll | eCbsDropDownList | eCbsHasStrings));
    int y = 26;
    for (auto [iId, psz] :
         {std::pair{eCcRed, L"&Red:"}, {eCcGreen, L"&Green:"}, {eCcBlue, L"Bl&ue:"}})
    {
        v.push_back(ColorItem(EWndKind::eStatic, -1, {7, y + 2, 60, y + 10}, psz, 0));
        v.push_back(ColorItem(EWndKind::eEdit, iId, {65, y, 105, y + 12}, {}, uEdit));
        y += 16;
    }
    v.push_back(ColorItem(EWndKind::eButton, eIdOk, {86, 80, 136, 94}, L"OK",
                          eWsTabStop | eBsDefPushButton));
    v.push_back(ColorItem(EWndKind::eButton, eIdCancel, {143, 80, 193, 94}, L"Cancel", eWsTabStop));
    return tmpl;
}
} // namespace

TColorRef CColorDialogCore::BasicColor(int i)
{
    return i >= 0 && i < s_nBasic ? s_aBasic[i].m_cr : 0;
}

int CColorDialogCore::DoModal(CWinModel& model, TWndHandle hOwner)
{
    return model.RunModalDialogIndirect(ColorDialogTemplate(), hOwner, this);
}

void CColorDialogCore::ShowColor(CWnd& dlg, TColorRef cr) const
{
    int const aiParts[] = {static_cast<int>(cr & 0xFF), static_cast<int>((cr >> 8) & 0xFF),
                           static_cast<int>((cr >> 16) & 0xFF)};
    for (int i = 0; i < 3; ++i)
        if (CWnd* p = dlg.GetDlgItem(eCcRed + i))
            p->SetWindowText(std::to_wstring(aiParts[i]));
}

bool CColorDialogCore::ReadColor(CWnd& dlg)
{
    int aiParts[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        CWnd* p = dlg.GetDlgItem(eCcRed + i);
        std::wstring const s = p ? p->GetText() : std::wstring();
        wchar_t* pEnd = nullptr;
        long const n = std::wcstol(s.c_str(), &pEnd, 10);
        if (s.empty() || !pEnd || *pEnd != 0 || n < 0 || n > 255)
        {
            dlg.GetModel().MessageBox(dlg.GetHandle(),
                                      L"Please enter an integer between 0 and 255.", L"", 0);
            if (p)
                dlg.GetModel().SetFocus(p->GetHandle());
            return false;
        }
        aiParts[i] = static_cast<int>(n);
    }
    m_cr = MakeRgb(static_cast<std::uint8_t>(aiParts[0]), static_cast<std::uint8_t>(aiParts[1]),
                   static_cast<std::uint8_t>(aiParts[2]));
    return true;
}

TLResult CColorDialogCore::OnMessage(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    if (msg.m_uMsg == eWmInitDialog)
    {
        if (CWnd* pList = wnd.GetDlgItem(eCcBasic))
            for (int i = 0; i < s_nBasic; ++i)
            {
                pList->SendMessage(eCbAddString, 0,
                                   reinterpret_cast<TLParam>(s_aBasic[i].m_pszName));
                if (s_aBasic[i].m_cr == m_cr)
                    pList->SendMessage(eCbSetCurSel, static_cast<TWParam>(i));
            }
        ShowColor(wnd, m_cr);
        next(msg);
        return 1;
    }
    if (msg.m_uMsg == eWmCommand)
    {
        auto const w = static_cast<std::uintptr_t>(msg.m_wParam);
        unsigned int const uId = LowWord(w);
        if (uId == static_cast<unsigned int>(eCcBasic) && HighWord(w) == eCbnSelChange)
        {
            CWnd* pList = wnd.GetDlgItem(eCcBasic);
            int const i = pList ? static_cast<int>(pList->SendMessage(eCbGetCurSel)) : -1;
            if (i >= 0 && i < s_nBasic)
                ShowColor(wnd, s_aBasic[i].m_cr);
            return 0;
        }
        if (uId == eIdOk)
        {
            if (ReadColor(wnd))
                wnd.GetModel().EndDialog(wnd.GetHandle(), eIdOk);
            return 0;
        }
        if (uId == eIdCancel)
        {
            wnd.GetModel().EndDialog(wnd.GetHandle(), eIdCancel);
            return 0;
        }
    }
    return next(msg);
}

bool ChooseSolidColor(TColorRef& cr, CWnd* pOwner)
{
    CWinModel* pModel = pOwner ? &pOwner->GetModel() : CWinModel::Current();
    if (!pModel)
        return false;
    CColorDialogCore dlg(cr);
    if (dlg.DoModal(*pModel, pOwner ? pOwner->GetHandle() : 0) != eIdOk)
        return false;
    cr = dlg.GetColor();
    return true;
}
