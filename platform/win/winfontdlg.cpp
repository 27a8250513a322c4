#include "winfontdlg.h"

#include "windriver.h"
#include "winlistbase.h"

#include <algorithm>
#include <cwctype>

namespace
{
struct SNamedColor
{
    wchar_t const* m_pszName;
    TColorRef m_cr;
};

// The sixteen colours of the window system's palette (0x00BBGGRR).
SNamedColor const s_aColors[] = {
    {L"Black", 0x000000},  {L"Maroon", 0x000080},  {L"Green", 0x008000}, {L"Olive", 0x008080},
    {L"Navy", 0x800000},   {L"Purple", 0x800080},  {L"Teal", 0x808000},  {L"Gray", 0x808080},
    {L"Silver", 0xC0C0C0}, {L"Red", 0x0000FF},     {L"Lime", 0x00FF00},  {L"Yellow", 0x00FFFF},
    {L"Blue", 0xFF0000},   {L"Fuchsia", 0xFF00FF}, {L"Aqua", 0xFFFF00},  {L"White", 0xFFFFFF}};

wchar_t const* const s_apszStyles[] = {L"Regular", L"Italic", L"Bold", L"Bold Italic"};
int const s_aiSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

enum : int
{
    eScreenDpi = 96,
    eMaxPoints = 1638,
    eEffectsIds = 5
};
int const s_aiEffectIds[eEffectsIds] = {eFdEffectsGroup, eFdStrikeOut, eFdUnderline, eFdColorLabel,
                                        eFdColor};

SDialogItemTemplate Item(EWndKind eKind, int iId, SRect rect, std::wstring sText = {},
                         std::uint32_t uStyle = eWsVisible)
{
    SDialogItemTemplate item;
    item.m_eKind = eKind;
    item.m_iId = iId;
    item.m_uStyle = eWsChild | uStyle;
    item.m_rect = rect;
    item.m_sText = std::move(sText);
    return item;
}

std::wstring ComboText(CWnd& combo, int i)
{
    auto const n = static_cast<int>(combo.SendMessage(eCbGetLbTextLen, static_cast<TWParam>(i)));
    if (n < 0)
        return {};
    std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
    combo.SendMessage(eCbGetLbText, static_cast<TWParam>(i), reinterpret_cast<TLParam>(s.data()));
    s.resize(static_cast<std::size_t>(n));
    return s;
}

std::wstring SelectedText(CWnd* pCombo)
{
    if (!pCombo)
        return {};
    auto const i = static_cast<int>(pCombo->SendMessage(eCbGetCurSel));
    return i >= 0 ? ComboText(*pCombo, i) : std::wstring();
}

bool IsChecked(CWnd& dlg, int iId)
{
    CWnd* p = dlg.GetDlgItem(iId);
    return p && p->SendMessage(eBmGetCheck) == eBstChecked;
}

void SetCheck(CWnd& dlg, int iId, bool fOn)
{
    if (CWnd* p = dlg.GetDlgItem(iId))
        p->SendMessage(eBmSetCheck, fOn ? eBstChecked : eBstUnchecked);
}

int AddString(CWnd& combo, std::wstring const& s)
{
    return static_cast<int>(
        combo.SendMessage(eCbAddString, 0, reinterpret_cast<TLParam>(s.c_str())));
}

// A whole number of points, or 0 when the text is none.
int ParsePoints(std::wstring const& sText)
{
    std::size_t i = 0;
    while (i < sText.size() && std::iswspace(sText[i]))
        ++i;
    std::size_t const uStart = i;
    long long n = 0;
    while (i < sText.size() && std::iswdigit(sText[i]) && n <= eMaxPoints)
        n = n * 10 + (sText[i++] - L'0');
    if (i == uStart)
        return 0;
    while (i < sText.size() && std::iswspace(sText[i]))
        ++i;
    return i == sText.size() && n >= 1 && n <= eMaxPoints ? static_cast<int>(n) : 0;
}
} // namespace

int FontHeightFromPoints(int iPoints10)
{
    // Rounded as the window system's MulDiv rounds.
    long long const n = static_cast<long long>(iPoints10) * eScreenDpi;
    return -static_cast<int>((n + 360) / 720);
}

int FontPointsFromHeight(int iHeight)
{
    long long const h = iHeight < 0 ? -static_cast<long long>(iHeight) : iHeight;
    return static_cast<int>((h * 720 + eScreenDpi / 2) / eScreenDpi);
}

SDialogTemplate StandardFontDialogTemplate()
{
    SDialogTemplate tmpl;
    tmpl.m_uStyle = eWsPopup | eWsCaption | eWsSysMenu | 0x00C00000u;
    tmpl.m_rect = {0, 0, 300, 166};
    tmpl.m_sCaption = L"Font";
    auto& v = tmpl.m_items;
    std::uint32_t const uTab = eWsVisible | eWsTabStop;
    v.push_back(Item(EWndKind::eStatic, eFdFaceLabel, {7, 7, 105, 15}, L"&Font:"));
    v.push_back(Item(EWndKind::eComboBox, eFdFace, {7, 17, 105, 117}, {},
                     uTab | eWsVScroll | eCbsDropDownList | eCbsSort | eCbsHasStrings));
    v.push_back(Item(EWndKind::eStatic, eFdStyleLabel, {112, 7, 186, 15}, L"Font st&yle:"));
    v.push_back(Item(EWndKind::eComboBox, eFdStyle, {112, 17, 186, 117}, {},
                     uTab | eWsVScroll | eCbsDropDownList | eCbsHasStrings));
    v.push_back(Item(EWndKind::eStatic, eFdSizeLabel, {193, 7, 233, 15}, L"&Size:"));
    v.push_back(Item(EWndKind::eComboBox, eFdSize, {193, 17, 233, 117}, {},
                     uTab | eWsVScroll | eCbsDropDown | eCbsHasStrings));
    v.push_back(Item(EWndKind::eButton, eIdOk, {243, 17, 293, 31}, L"OK", uTab | eBsDefPushButton));
    v.push_back(Item(EWndKind::eButton, eIdCancel, {243, 35, 293, 49}, L"Cancel", uTab));
    v.push_back(Item(EWndKind::eStatic, eFdEffectsGroup, {7, 40, 105, 48}, L"Effects"));
    v.push_back(Item(EWndKind::eButton, eFdStrikeOut, {13, 52, 105, 62}, L"Stri&keout",
                     uTab | eBsAutoCheckBox));
    v.push_back(Item(EWndKind::eButton, eFdUnderline, {13, 66, 105, 76}, L"&Underline",
                     uTab | eBsAutoCheckBox));
    v.push_back(Item(EWndKind::eStatic, eFdColorLabel, {13, 82, 105, 90}, L"&Color:"));
    v.push_back(Item(EWndKind::eComboBox, eFdColor, {13, 92, 99, 192}, {},
                     uTab | eWsVScroll | eCbsDropDownList | eCbsHasStrings));
    v.push_back(Item(EWndKind::eStatic, eFdSampleGroup, {112, 40, 233, 48}, L"Sample"));
    v.push_back(Item(EWndKind::eStatic, eFdSample, {112, 50, 233, 90}, L"AaBbYyZz",
                     eWsVisible | eSsCenter));
    v.push_back(Item(EWndKind::eStatic, eFdScriptLabel, {112, 96, 233, 104}, L"Sc&ript:"));
    v.push_back(Item(EWndKind::eComboBox, eFdScript, {112, 106, 233, 166}, {},
                     uTab | eWsVScroll | eCbsDropDownList | eCbsHasStrings));
    v.push_back(Item(EWndKind::eStatic, eFdDescription, {7, 124, 293, 140},
                     L"The same font is used on the screen and on the printer."));
    return tmpl;
}

std::vector<std::wstring> ListFontFaces(CWinModel const& model)
{
    std::vector<std::wstring> faces;
    if (model.GetDriver().m_fnListFontFaces)
        faces = model.GetDriver().m_fnListFontFaces();
    if (faces.empty())
        faces = {L"DejaVu Sans", L"DejaVu Sans Mono", L"DejaVu Serif"};
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    return faces;
}

int CFontDialogCore::DoModal(CWinModel& model)
{
    SDialogTemplate tmpl;
    if (m_cf.m_uFlags & eCfEnableTemplate)
    {
        if (!LoadDialogTemplate(model, m_cf.m_uiTemplateId, tmpl))
            return -1;
    }
    else
        tmpl = StandardFontDialogTemplate();
    return model.RunModalDialogIndirect(tmpl, m_cf.m_hOwner, this);
}

void CFontDialogCore::OnInitDialog(CWnd& dlg)
{
    CWinModel& model = dlg.GetModel();
    SLogFontDesc const& lf = m_cf.m_logFont;
    bool const fInit = (m_cf.m_uFlags & eCfInitToLogFontStruct) != 0;
    if (CWnd* pFace = dlg.GetDlgItem(eFdFace))
    {
        std::vector<std::wstring> faces = ListFontFaces(model);
        // A face of a stored report that is not installed stays choosable: the drawing
        // backend puts a near one in its place, and OK must not lose the record's face.
        if (fInit && !lf.m_sFace.empty() &&
            std::find(faces.begin(), faces.end(), lf.m_sFace) == faces.end())
            faces.push_back(lf.m_sFace);
        for (std::wstring const& s : faces)
            AddString(*pFace, s);
        if (fInit)
            pFace->SendMessage(eCbSelectString, static_cast<TWParam>(-1),
                               reinterpret_cast<TLParam>(lf.m_sFace.c_str()));
    }
    if (CWnd* pStyle = dlg.GetDlgItem(eFdStyle))
    {
        for (wchar_t const* psz : s_apszStyles)
            AddString(*pStyle, psz);
        std::wstring sStyle = m_cf.m_sStyle;
        if (!(m_cf.m_uFlags & eCfUseStyle) || sStyle.empty())
            sStyle = s_apszStyles[(lf.m_iWeight == 700 ? 2 : 0) + (lf.m_fItalic ? 1 : 0)];
        auto const i =
            static_cast<int>(pStyle->SendMessage(eCbFindStringExact, static_cast<TWParam>(-1),
                                                 reinterpret_cast<TLParam>(sStyle.c_str())));
        pStyle->SendMessage(eCbSetCurSel, static_cast<TWParam>(std::max(i, 0)));
    }
    if (CWnd* pSize = dlg.GetDlgItem(eFdSize))
    {
        for (int n : s_aiSizes)
            AddString(*pSize, std::to_wstring(n));
        if (fInit && lf.m_iHeight != 0)
            pSize->SetWindowText(std::to_wstring((FontPointsFromHeight(lf.m_iHeight) + 5) / 10));
    }
    bool const fEffects = (m_cf.m_uFlags & eCfEffects) != 0;
    for (int iId : s_aiEffectIds)
        if (CWnd* p = dlg.GetDlgItem(iId))
            p->ShowWindow(fEffects);
    SetCheck(dlg, eFdStrikeOut, fInit && lf.m_fStrikeOut);
    SetCheck(dlg, eFdUnderline, fInit && lf.m_fUnderline);
    if (CWnd* pColor = dlg.GetDlgItem(eFdColor))
    {
        int iChosen = -1;
        for (SNamedColor const& c : s_aColors)
        {
            int const i = AddString(*pColor, c.m_pszName);
            pColor->SendMessage(eCbSetItemData, static_cast<TWParam>(i),
                                static_cast<TLParam>(c.m_cr));
            if (c.m_cr == m_cf.m_crColor)
                iChosen = i;
        }
        if (iChosen < 0)
        {
            iChosen = AddString(*pColor, L"Custom");
            pColor->SendMessage(eCbSetItemData, static_cast<TWParam>(iChosen),
                                static_cast<TLParam>(m_cf.m_crColor));
        }
        pColor->SendMessage(eCbSetCurSel, static_cast<TWParam>(iChosen));
    }
    if (CWnd* pScript = dlg.GetDlgItem(eFdScript))
    {
        AddString(*pScript, L"Western");
        pScript->SendMessage(eCbSetCurSel, 0);
    }
    UpdateSample(dlg);
}

SLogFontDesc CFontDialogCore::GetCurrentFont(CWnd& dlg) const
{
    SLogFontDesc lf = m_cf.m_logFont;
    lf.m_sFace = SelectedText(dlg.GetDlgItem(eFdFace));
    if (lf.m_sFace.empty())
        lf.m_sFace = m_cf.m_logFont.m_sFace;
    std::wstring const sStyle = SelectedText(dlg.GetDlgItem(eFdStyle));
    lf.m_iWeight = sStyle.starts_with(L"Bold") ? 700 : 400;
    lf.m_fItalic = sStyle.ends_with(L"Italic");
    if (CWnd* pSize = dlg.GetDlgItem(eFdSize))
        if (int const n = ParsePoints(pSize->GetText()); n > 0)
            lf.m_iHeight = FontHeightFromPoints(n * 10);
    if (m_cf.m_uFlags & eCfEffects)
    {
        lf.m_fStrikeOut = IsChecked(dlg, eFdStrikeOut);
        lf.m_fUnderline = IsChecked(dlg, eFdUnderline);
    }
    return lf;
}

TColorRef CFontDialogCore::GetCurrentColor(CWnd& dlg) const
{
    CWnd* pColor = dlg.GetDlgItem(eFdColor);
    auto const i = pColor ? static_cast<int>(pColor->SendMessage(eCbGetCurSel)) : -1;
    return i >= 0 ? static_cast<TColorRef>(
                        pColor->SendMessage(eCbGetItemData, static_cast<TWParam>(i)))
                  : m_cf.m_crColor;
}

void CFontDialogCore::EnableFontControls(CWnd& dlg, bool fEnable)
{
    static int const s_aiIds[] = {eFdFaceLabel, eFdStyleLabel,  eFdSizeLabel,    eFdColorLabel,
                                  eFdSample,    eFdDescription, eFdScriptLabel,  eFdFace,
                                  eFdStyle,     eFdSize,        eFdColor,        eFdScript,
                                  eFdStrikeOut, eFdUnderline,   eFdEffectsGroup, eFdSampleGroup};
    for (int iId : s_aiIds)
        if (CWnd* p = dlg.GetDlgItem(iId))
            p->EnableWindow(fEnable);
}

void CFontDialogCore::UpdateSample(CWnd& dlg)
{
    CWnd* pSample = dlg.GetDlgItem(eFdSample);
    if (!pSample)
        return;
    SLogFontDesc const lf = GetCurrentFont(dlg);
    SFontDesc desc;
    desc.m_sFace = lf.m_sFace;
    desc.m_iPixelHeight = lf.m_iHeight < 0 ? -lf.m_iHeight : lf.m_iHeight;
    desc.m_iPointHeight10 = FontPointsFromHeight(lf.m_iHeight);
    desc.m_iHeight = std::max(1, desc.m_iPixelHeight);
    desc.m_iAveCharWidth = std::max(1, desc.m_iPixelHeight / 2);
    desc.m_iWeight = lf.m_iWeight == 700 ? 700 : 400;
    desc.m_fItalic = lf.m_fItalic;
    desc.m_fUnderline = lf.m_fUnderline;
    desc.m_fStrikeOut = lf.m_fStrikeOut;
    CWinModel& model = dlg.GetModel();
    pSample->SendMessage(eWmSetFont, model.FindOrCreateFont(desc), 1);
    pSample->Invalidate();
}

bool CFontDialogCore::CheckEntries(CWnd& dlg)
{
    CWinModel& model = dlg.GetModel();
    CWnd* pSize = dlg.GetDlgItem(eFdSize);
    if (pSize && pSize->IsEnabled() && ParsePoints(pSize->GetText()) == 0)
    {
        model.MessageBox(dlg.GetHandle(), L"Size must be a whole number from 1 to 1638.",
                         dlg.GetText(), eMbOk | eMbIconWarning);
        model.SetFocus(pSize->GetHandle());
        return false;
    }
    CWnd* pFace = dlg.GetDlgItem(eFdFace);
    if ((m_cf.m_uFlags & eCfForceFontExist) && pFace && pFace->IsEnabled() &&
        pFace->SendMessage(eCbGetCurSel) < 0)
    {
        model.MessageBox(dlg.GetHandle(), L"Choose a font from the list of fonts.", dlg.GetText(),
                         eMbOk | eMbIconWarning);
        model.SetFocus(pFace->GetHandle());
        return false;
    }
    return true;
}

bool CFontDialogCore::OnOk(CWnd& dlg)
{
    if (!CheckEntries(dlg))
        return false;
    m_cf.m_logFont = GetCurrentFont(dlg);
    // The points chosen, not those of the rounded pixel height.
    CWnd* pSize = dlg.GetDlgItem(eFdSize);
    int const iPoints = pSize ? ParsePoints(pSize->GetText()) : 0;
    m_cf.m_iPointSize = iPoints > 0 ? iPoints * 10 : FontPointsFromHeight(m_cf.m_logFont.m_iHeight);
    if (m_cf.m_uFlags & eCfEffects)
        m_cf.m_crColor = GetCurrentColor(dlg);
    m_cf.m_sStyle = SelectedText(dlg.GetDlgItem(eFdStyle));
    return true;
}

TLResult CFontDialogCore::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmInitDialog:
        OnInitDialog(wnd);
        return 1;
    case eWmCommand:
    {
        auto const w = static_cast<std::uintptr_t>(msg.m_wParam);
        unsigned const uId = LowWord(w);
        unsigned const uCode = HighWord(w);
        switch (uId)
        {
        case eIdOk:
            if (OnOk(wnd))
                wnd.GetModel().EndDialog(wnd.GetHandle(), eIdOk);
            return 0;
        case eIdCancel:
            wnd.GetModel().EndDialog(wnd.GetHandle(), eIdCancel);
            return 0;
        case eFdFace:
        case eFdStyle:
        case eFdSize:
            if (uCode == eCbnSelChange || uCode == eCbnEditChange)
                UpdateSample(wnd);
            return 0;
        case eFdStrikeOut:
        case eFdUnderline:
            UpdateSample(wnd);
            return 0;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return CSubclassWnd::WindowProc(wnd, msg, next);
}
