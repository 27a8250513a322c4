#include "rptdefstyledlg.h"

#include "cstr.h"
#include "rptfontconvert.h"
#include "rptfontdialog.h"
#include "winlistbase.h"

#include <cwctype>

namespace
{
int const s_aiFillCodes[CRptDefStyleDialog::eFillEntries] = {-1, 2, 4, 5, 3, 0, 1};

// A text with its "%d" placeholders filled in order.
std::wstring FormatNumbers(std::wstring sText, std::initializer_list<int> values)
{
    std::size_t uAt = 0;
    for (int n : values)
    {
        uAt = sText.find(L"%d", uAt);
        if (uAt == std::wstring::npos)
            break;
        std::wstring const s = std::to_wstring(n);
        sText.replace(uAt, 2, s);
        uAt += s.size();
    }
    return sText;
}

SRptFont FontOfStyle(SRptStyle const& style)
{
    SRptFont font;
    font.m_bUseStyle = 0;
    font.m_sFace = style.m_sFace;
    font.m_nSize = style.m_nSize;
    font.m_nSize2 = style.m_nSize2;
    font.m_nEscapement = style.m_nEscapement;
    font.m_byRed = style.m_byRed;
    font.m_byGreen = style.m_byGreen;
    font.m_byBlue = style.m_byBlue;
    font.m_byEffects = style.m_byEffects;
    return font;
}

int SelectedStyle(CWnd& dlg)
{
    CWnd* pList = dlg.GetDlgItem(CRptDefStyleDialog::eStyleList);
    if (!pList)
        return -1;
    auto const i = static_cast<int>(
        pList->SendMessage(eLvmGetNextItem, static_cast<TWParam>(-1), eLvniSelected));
    if (i < 0)
        return -1;
    SLvItem get;
    get.m_uMask = eLvifParam;
    get.m_iItem = i;
    pList->SendMessage(eLvmGetItem, 0, reinterpret_cast<TLParam>(&get));
    return static_cast<int>(get.m_lParam);
}
} // namespace

int CRptDefStyleDialog::FillCodeOfEntry(int iEntry)
{
    return iEntry >= 0 && iEntry < eFillEntries ? s_aiFillCodes[iEntry] : -1;
}

int CRptDefStyleDialog::EntryOfFillCode(int iCode)
{
    for (int i = 0; i < eFillEntries; ++i)
        if (s_aiFillCodes[i] == iCode)
            return i;
    return 0;
}

int CRptDefStyleDialog::DoModal(CWnd* pParent)
{
    CWinModel* pModel = pParent ? &pParent->GetModel() : CWinModel::Current();
    if (!pModel)
        return -1;
    m_hParent = pParent ? pParent->GetHandle() : 0;
    m_savedStyles = SRptFont::StyleTable();
    return pModel->RunModalDialog(eTemplateId, m_hParent, this);
}

void CRptDefStyleDialog::InitDialog(CWnd& dlg)
{
    if (CWnd* pList = dlg.GetDlgItem(eStyleList))
    {
        std::wstring sColumn = CStr(eColumnText).Text();
        SLvColumn column;
        column.m_uMask = eLvcfText | eLvcfWidth;
        column.m_cx = pList->GetClientRect().Width();
        column.m_pszText = sColumn.data();
        pList->SendMessage(eLvmInsertColumn, 0, reinterpret_cast<TLParam>(&column));
        for (int i = 0; i < 9; ++i)
        {
            std::wstring sName = CStr(static_cast<unsigned>(eFirstStyleText + i)).Text();
            SLvItem item;
            item.m_uMask = eLvifText | eLvifParam;
            item.m_iItem = i;
            item.m_pszText = sName.data();
            item.m_lParam = i + 1;
            pList->SendMessage(eLvmInsertItem, 0, reinterpret_cast<TLParam>(&item));
        }
        SLvItem select;
        select.m_uState = eLvisSelected | eLvisFocused;
        select.m_uStateMask = eLvisSelected | eLvisFocused;
        pList->SendMessage(eLvmSetItemState, 0, reinterpret_cast<TLParam>(&select));
    }
    SCurveDefaults const& defaults = CurveDefaults();
    for (auto [iId, uwValue] : {std::pair{eLineWidthEdit, defaults.wLineWidth},
                                std::pair{eFrameWidthEdit, defaults.wFrameWidth}})
        if (CWnd* pEdit = dlg.GetDlgItem(iId))
        {
            pEdit->SendMessage(eEmLimitText, 1);
            pEdit->SetWindowText(std::to_wstring(uwValue));
        }
    if (CWnd* pCombo = dlg.GetDlgItem(eFillCombo))
    {
        for (int i = 0; i < eFillEntries; ++i)
        {
            std::wstring const s = CStr(static_cast<unsigned>(eFirstFillText + i)).Text();
            pCombo->SendMessage(eCbAddString, 0, reinterpret_cast<TLParam>(s.c_str()));
        }
        pCombo->SendMessage(eCbSetCurSel,
                            static_cast<TWParam>(EntryOfFillCode(defaults.nFillStyle)));
    }
}

void CRptDefStyleDialog::OnEdit(CWnd& dlg)
{
    int const iStyle = SelectedStyle(dlg);
    if (iStyle < 1 || iStyle >= static_cast<int>(SRptFont::eStyleCount))
        return;
    SRptStyle& style = SRptFont::StyleTable()[static_cast<std::size_t>(iStyle)];
    CWnd* pParent = dlg.GetModel().FromHandle(m_hParent);
    int const iPpi = WindowPixelsPerInch(pParent);
    SRptFont font = FontOfStyle(style);
    SRptLogFont const lf = FontForDialog(font, iPpi);
    SChooseFont cf;
    // Owned by this dialog, which it disables while it is up: without an owner this dialog
    // could be closed under it.
    cf.m_hOwner = dlg.GetHandle();
    cf.m_uFlags = eCfBoth | eCfInitToLogFontStruct | eCfUseStyle | eCfEffects | eCfForceFontExist;
    cf.m_logFont = ToLogFontDesc(lf);
    cf.m_crColor = font.GetColor();
    cf.m_sStyle = FontStyleText(lf);
    CFontDialogCore fontDlg(cf);
    if (fontDlg.DoModal(dlg.GetModel()) != eIdOk)
        return;
    StoreDialogFont(FromLogFontDesc(cf.m_logFont), iPpi, font);
    style.m_byEffects = font.m_byEffects;
    style.m_nSize = font.m_nSize;
    style.m_sFace = font.m_sFace;
    style.m_byRed = static_cast<std::uint8_t>(cf.m_crColor & 0xFF);
    style.m_byGreen = static_cast<std::uint8_t>((cf.m_crColor >> 8) & 0xFF);
    style.m_byBlue = static_cast<std::uint8_t>((cf.m_crColor >> 16) & 0xFF);
    style.m_nEscapement = cf.m_logFont.m_iOrientation;
}

bool CRptDefStyleDialog::ExchangeSize(CWnd& dlg, int iId, std::uint16_t& uwValue)
{
    CWnd* pEdit = dlg.GetDlgItem(iId);
    if (!pEdit)
        return true;
    CWinModel& model = dlg.GetModel();
    std::wstring const sText = pEdit->GetText();
    std::wstring sMessage;
    if (sText.size() > 1)
        sMessage = FormatNumbers(CStr(eLengthText).Text(), {1});
    else if (sText.size() != 1 || !std::iswdigit(sText[0]) || sText[0] == L'0')
        sMessage = FormatNumbers(CStr(eRangeText).Text(), {1, 9});
    if (sMessage.empty())
    {
        uwValue = static_cast<std::uint16_t>(sText[0] - L'0');
        return true;
    }
    model.MessageBox(dlg.GetHandle(), sMessage, dlg.GetText(), eMbOk | eMbIconWarning);
    model.SetFocus(pEdit->GetHandle());
    pEdit->SendMessage(eEmSetSel, 0, -1);
    return false;
}

bool CRptDefStyleDialog::ExchangeValues(CWnd& dlg, SCurveDefaults& values)
{
    if (!ExchangeSize(dlg, eLineWidthEdit, values.wLineWidth))
        return false;
    if (CWnd* pCombo = dlg.GetDlgItem(eFillCombo))
        values.nFillStyle = FillCodeOfEntry(static_cast<int>(pCombo->SendMessage(eCbGetCurSel)));
    return ExchangeSize(dlg, eFrameWidthEdit, values.wFrameWidth);
}

void CRptDefStyleDialog::OnSave(CWnd& dlg)
{
    bool const fStyles = SRptFont::SaveStyleTable();
    if (fStyles)
        m_savedStyles = SRptFont::StyleTable();
    SCurveDefaults values = CurveDefaults();
    if (!ExchangeValues(dlg, values))
        return;
    CurveDefaults() = values;
    bool const fGraph = WriteCurveDefaults();
    CWinModel& model = dlg.GetModel();
    if (fStyles && fGraph)
    {
        model.EndDialog(dlg.GetHandle(), eCloseResult);
        return;
    }
    unsigned const uiText = fStyles  ? eGraphNotWrittenText
                            : fGraph ? eStylesNotWrittenText
                                     : eNothingWrittenText;
    model.MessageBox(dlg.GetHandle(), CStr(uiText).Text(), dlg.GetText(), eMbOk | eMbIconWarning);
}

void CRptDefStyleDialog::OnClose(CWnd& dlg)
{
    if (!SRptFont::LoadStyleTable())
        SRptFont::StyleTable() = m_savedStyles;
    dlg.GetModel().EndDialog(dlg.GetHandle(), eCloseResult);
}

TLResult CRptDefStyleDialog::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmInitDialog:
        InitDialog(wnd);
        return 1;
    case eWmCommand:
        switch (LowWord(static_cast<std::uintptr_t>(msg.m_wParam)))
        {
        case eEditButton:
            OnEdit(wnd);
            return 0;
        case eSaveButton:
            OnSave(wnd);
            return 0;
        case eCloseResult:
        case eIdCancel:
            OnClose(wnd);
            return 0;
        default:
            break;
        }
        break;
    case eWmNotify:
    {
        auto const* pHdr = reinterpret_cast<SNmHdr const*>(msg.m_lParam);
        if (pHdr && pHdr->m_uIdFrom == static_cast<std::uintptr_t>(eStyleList) &&
            pHdr->m_iCode == eNmDblClk)
        {
            OnEdit(wnd);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return CSubclassWnd::WindowProc(wnd, msg, next);
}

bool RunDefaultStylesDialog(CWnd* pParent)
{
    CRptDefStyleDialog dlg;
    dlg.DoModal(pParent);
    return true;
}
