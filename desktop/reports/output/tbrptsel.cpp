#include "tbrptsel.h"

#include "reportframe.h"
#include "winlistbase.h"

#include <algorithm>

namespace
{
// The question before types go: OK or Cancel ends it.
class CConfirmDeleteDlg : public CSubclassWnd
{
protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override
    {
        if (msg.m_uMsg == eWmInitDialog)
            return 1;
        if (msg.m_uMsg == eWmCommand)
        {
            unsigned const uId = LowWord(static_cast<std::uintptr_t>(msg.m_wParam));
            if (uId == eIdOk || uId == eIdCancel)
            {
                wnd.GetModel().EndDialog(wnd.GetHandle(), static_cast<int>(uId));
                return 0;
            }
        }
        return CSubclassWnd::WindowProc(wnd, msg, next);
    }
};

CReportTypeData* RowType(CWnd& list, int iRow)
{
    SLvItem get;
    get.m_uMask = eLvifParam;
    get.m_iItem = iRow;
    list.SendMessage(eLvmGetItem, 0, reinterpret_cast<TLParam>(&get));
    return reinterpret_cast<CReportTypeData*>(get.m_lParam);
}
} // namespace

bool CTBRptSel::Create(CWnd& parent)
{
    CWinModel& model = parent.GetModel();
    SDialogTemplate tmpl;
    if (!LoadDialogTemplate(model, eTemplateId, tmpl))
        return false;
    SFontDesc const font = MakeDialogFontDesc(tmpl.m_sFontFace, tmpl.m_iPointSize);
    SRect const pixels = DialogUnitsToPixels(font, tmpl.m_rect);
    SCreateParams params;
    params.m_eKind = EWndKind::eDialog;
    params.m_iId = eTemplateId;
    params.m_uStyle = eWsChild;
    params.m_hParent = parent.GetHandle();
    params.m_rect = {0, 0, pixels.Width(), pixels.Height()};
    if (!CreateWindow(model, params))
        return false;
    CWnd* pBar = GetSafeWnd();
    TFontHandle const hFont = model.FindOrCreateFont(font);
    pBar->SendMessage(eWmSetFont, hFont, 0);
    if (!model.CreateTemplateControls(pBar->GetHandle(), tmpl, font, hFont) ||
        !pBar->GetDlgItem(eListId))
    {
        DestroyHeldWindow();
        return false;
    }
    CWnd* pList = pBar->GetDlgItem(eListId);
    std::wstring sTitle = CStr(eColumnText).Text();
    std::wstring sNone = L"V";
    SLvColumn column;
    column.m_uMask = eLvcfText | eLvcfWidth;
    column.m_cx = std::max(0, pList->GetClientRect().Width() - 14);
    column.m_pszText = sTitle.data();
    pList->SendMessage(eLvmInsertColumn, 0, reinterpret_cast<TLParam>(&column));
    column.m_cx = 0;
    column.m_pszText = sNone.data();
    pList->SendMessage(eLvmInsertColumn, 1, reinterpret_cast<TLParam>(&column));
    RefreshList();
    return true;
}

void CTBRptSel::RefreshList()
{
    CWnd* pBar = GetSafeWnd();
    CWnd* pList = pBar ? pBar->GetDlgItem(eListId) : nullptr;
    if (m_fSuppressRefresh || !pList)
        return;
    pList->SendMessage(eLvmDeleteAllItems);
    CWinModel& model = pBar->GetModel();
    int iWidest = 0;
    int i = 0;
    for (auto const& e : m_model.GetReportTypes())
    {
        if (!e.m_pType)
            continue;
        std::wstring sName = e.m_pType->GetName().Text();
        SLvItem item;
        item.m_uMask = eLvifText | eLvifParam;
        item.m_iItem = i++;
        item.m_pszText = sName.data();
        item.m_lParam = reinterpret_cast<TLParam>(e.m_pType.get());
        pList->SendMessage(eLvmInsertItem, 0, reinterpret_cast<TLParam>(&item));
        iWidest = std::max(iWidest, model.MeasureText(pList->GetFont(), sName));
    }
    pList->SendMessage(eLvmSetColumnWidth, 0, static_cast<TLParam>(iWidest + 10));
    if (CWnd* pSaveAs = pBar->GetDlgItem(eSaveAsButton))
        pSaveAs->EnableWindow(i > 0);
}

std::vector<CReportTypeData*> CTBRptSel::GetSelectedTypes() const
{
    std::vector<CReportTypeData*> types;
    CWnd* pBar = GetSafeWnd();
    CWnd* pList = pBar ? pBar->GetDlgItem(eListId) : nullptr;
    if (!pList)
        return types;
    for (auto i = static_cast<int>(
             pList->SendMessage(eLvmGetNextItem, static_cast<TWParam>(-1), eLvniSelected));
         i >= 0; i = static_cast<int>(
                     pList->SendMessage(eLvmGetNextItem, static_cast<TWParam>(i), eLvniSelected)))
        if (CReportTypeData* pType = RowType(*pList, i))
            types.push_back(pType);
    return types;
}

void CTBRptSel::OnShow()
{
    std::vector<CReportTypeData*> const types = GetSelectedTypes();
    for (CReportTypeData* pType : types)
        m_frame.ShowType(pType);
    if (!types.empty() && m_frame.GetView())
        m_frame.GetView()->SelectReportTab(types.front());
}

void CTBRptSel::OnDelete()
{
    std::vector<CReportTypeData*> const types = GetSelectedTypes();
    CWnd* pBar = GetSafeWnd();
    if (types.empty() || !pBar)
        return;
    CWinModel& model = pBar->GetModel();
    CWnd* pTop = pBar->GetTopLevel();
    CConfirmDeleteDlg confirm;
    if (model.RunModalDialog(eConfirmDeleteTemplate, pTop ? pTop->GetHandle() : 0, &confirm) !=
        eIdOk)
        return;
    for (CReportTypeData* pType : types)
        m_frame.RemoveType(pType);
    RefreshList();
}

void CTBRptSel::OnHide()
{
    for (CReportTypeData* pType : GetSelectedTypes())
        m_frame.HideType(pType);
}

void CTBRptSel::SendFrameCommand(unsigned int uCommand)
{
    if (CWnd* pFrame = m_frame.GetSafeWnd())
        pFrame->SendMessage(eWmCommand, uCommand);
}

void CTBRptSel::OnSize(CWnd& wnd, int cy)
{
    CWnd* pStyles = wnd.GetDlgItem(eStylesButton);
    CWnd* pClose = wnd.GetDlgItem(eCloseButton);
    if (!pStyles || !pClose)
        return;
    SRect const rcStyles = pStyles->GetRect();
    if (cy < rcStyles.m_bottom + 2 * rcStyles.Height())
        return;
    SRect const rc = pClose->GetRect();
    int const iTop = cy - 8 - rc.Height();
    pClose->MoveWindow({rc.m_left, iTop, rc.m_right, iTop + rc.Height()});
}

TLResult CTBRptSel::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmCommand:
        switch (LowWord(static_cast<std::uintptr_t>(msg.m_wParam)))
        {
        case eShowButton:
            OnShow();
            return 0;
        case eDeleteButton:
            OnDelete();
            return 0;
        case eHideButton:
            OnHide();
            return 0;
        case eSaveAsButton:
            SendFrameCommand(CReportFrame::eSaveAsCommand);
            return 0;
        case ePrintButton:
            SendFrameCommand(CReportFrame::ePrintCommand);
            return 0;
        case ePreviewButton:
            SendFrameCommand(CReportFrame::ePrintPreviewCommand);
            return 0;
        case eStylesButton:
            m_frame.EditStyles();
            return 0;
        case eCloseButton:
            if (CWnd* pFrame = m_frame.GetSafeWnd())
                pFrame->PostMessage(eWmClose);
            return 0;
        default:
            break;
        }
        break;
    case eWmNotify:
    {
        auto const* pHdr = reinterpret_cast<SNmHdr const*>(msg.m_lParam);
        if (!pHdr || pHdr->m_uIdFrom != static_cast<std::uintptr_t>(eListId))
            break;
        if (pHdr->m_iCode == eNmDblClk)
        {
            OnShow();
            return 0;
        }
        if (pHdr->m_iCode == eLvnKeyDown &&
            reinterpret_cast<SNmLvKeyDown const*>(pHdr)->m_uVKey == eVkDelete)
        {
            OnDelete();
            return 0;
        }
        break;
    }
    case eWmSize:
    {
        TLResult const r = next(msg);
        OnSize(wnd, static_cast<int>(HighWord(static_cast<std::uintptr_t>(msg.m_lParam))));
        return r;
    }
    default:
        break;
    }
    return CSubclassWnd::WindowProc(wnd, msg, next);
}
