#include "fancylist.h"

#include "dialogfont.h"
#include "registeredmessage.h"
#include "windc.h"
#include "winpaint.h"

#include <string>

namespace
{
constexpr TColorRef s_crBlack = MakeRgb(0, 0, 0);
constexpr TColorRef s_crWhite = MakeRgb(255, 255, 255);

// Every host of the process has a class of its own.
int s_iHostCount = 0;
} // namespace

unsigned int CVXFancyListField::MoveEntryMessage()
{
    return RegisterNamedMessage(L"WM_MOVELISTBOXENTRY");
}

bool CVXFancyListField::Attach(CVXBaseView* pView)
{
    if (GetSafeWnd())
        return true;
    if (!CVXListBoxField::Attach(pView))
        return false;
    // The keys come to the field only from a list that hands them to its owner.
    if ((GetSafeWnd()->GetStyle() & eLbsWantKeyboardInput) == 0)
        GetSafeWnd()->ModifyStyle(0, eLbsWantKeyboardInput);
    return true;
}

void CVXFancyListField::DeleteItem(int iIndex)
{
    if (iIndex >= 0 && iIndex < static_cast<int>(m_colours.size()))
        m_colours.erase(m_colours.begin() + iIndex);
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->SendMessage(eLbDeleteString, static_cast<TWParam>(iIndex));
}

void CVXFancyListField::ResetContent()
{
    m_colours.clear();
    CVXListBoxField::ResetContent();
}

void CVXFancyListField::SetItemColor(int iIndex, TColorRef cr)
{
    if (iIndex < 0)
        return;
    if (iIndex >= static_cast<int>(m_colours.size()))
        m_colours.resize(static_cast<std::size_t>(iIndex) + 1, s_crBlack);
    m_colours[static_cast<std::size_t>(iIndex)] = cr;
}

TColorRef CVXFancyListField::GetItemColor(int iIndex) const
{
    if (iIndex < 0 || iIndex >= static_cast<int>(m_colours.size()))
        return s_crBlack;
    return m_colours[static_cast<std::size_t>(iIndex)];
}

void CVXFancyListField::DrawItem(SDrawItem const& di)
{
    if (!di.m_pDC)
        return;
    IDeviceContext& dc = *di.m_pDC;
    if (di.m_iItem < 0)
    {
        if (di.m_uAction & eOdaFocus)
            dc.DrawFocusRect(di.m_rcItem);
        return;
    }
    bool const fSelected = (di.m_uState & eOdsSelected) != 0;
    if (!fSelected && (di.m_uAction & eOdaSelect))
        dc.FillRect(di.m_rcItem, s_crWindow);
    if (fSelected && (di.m_uAction & (eOdaDrawEntire | eOdaSelect)))
        dc.FillRect(di.m_rcItem, s_crHighlight);
    dc.SetTextColor(fSelected ? s_crWhite : GetItemColor(di.m_iItem));
    if (CWinModel* pModel = GetModel())
        if (SFontDesc const* pFont = pModel->GetFontDesc(GetDialogFont()))
            dc.SelectFont(*pFont);
    // At the item's top-left corner, as a plain text output.
    dc.DrawText(di.m_rcItem, GetItemText(di.m_iItem).Text(), eDtLeft | eDtSingleLine | eDtNoPrefix);
}

TLResult CVXFancyListField::OnKey(CWnd& wnd, unsigned int uKey, int iCaret)
{
    if (uKey != eVkUp && uKey != eVkDown)
        return -2;
    int const n = static_cast<int>(wnd.SendMessage(eLbGetCount));
    if ((uKey == eVkUp && iCaret <= 0) || (uKey == eVkDown && iCaret >= n - 1))
        return -2;
    CWinModel& model = wnd.GetModel();
    if (model.IsKeyDown(eVkControl))
    {
        if (TWndHandle const hHost = model.FindMessageWindow(m_sHostClass.Text()))
            model.PostMessage(hHost, MoveEntryMessage(), uKey, iCaret);
        return -2;
    }
    int const iNew = uKey == eVkUp ? iCaret - 1 : iCaret + 1;
    if (IsMultiSelection())
    {
        wnd.SendMessage(eLbSetSel, 0, -1);
        wnd.SendMessage(eLbSetSel, 1, iNew);
    }
    else
        wnd.SendMessage(eLbSetCurSel, static_cast<TWParam>(iNew));
    m_iCurIndex = iNew;
    wnd.Invalidate();
    // As the list's own keys do: whoever shows the selected item's details follows it.
    if (wnd.GetStyle() & eLbsNotify)
        model.NotifyParent(wnd.GetHandle(), eLbnSelChange);
    return -2;
}

TLResult CVXFancyListField::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmReflect + eWmDrawItem:
        if (msg.m_lParam)
            DrawItem(*reinterpret_cast<SDrawItem const*>(msg.m_lParam));
        return 1;
    case eWmReflect + eWmVKeyToItem:
        return OnKey(wnd, LowWord(msg.m_wParam), static_cast<int>(HighWord(msg.m_wParam)));
    default:
        return CVXListBoxField::WindowProc(wnd, msg, next);
    }
}

// ---------------------------------------------------------------------------------------

CVXFancyListCtrl::CVXFancyListCtrl(CVXBaseView* pOwner, int iControlId, CStr const& sHostClass)
    : CSubEditor(pOwner),
      m_sClassName(std::wstring(L"CVXFancyListCtrl") + std::to_wstring(s_iHostCount++))
{
    m_pField = new CVXFancyListField(iControlId, sHostClass.IsEmpty() ? m_sClassName : sHostClass);
    AddField(m_pField);
    // The view deletes its sub-editors: it owns this control from here on.
    if (pOwner)
        pOwner->AddSubEditor(this);
    CWnd* pOwnerWnd = pOwner ? pOwner->GetWnd() : nullptr;
    CWinModel* pModel = pOwnerWnd ? &pOwnerWnd->GetModel() : CWinModel::Current();
    if (!pModel)
        return;
    SCreateParams params;
    params.m_uStyle = 0;
    params.m_sText = L"CVXFancyListCtrl";
    params.m_sClassName = m_sClassName.Text();
    params.m_fMessageOnly = true;
    CreateWindow(*pModel, params);
}

CVXFancyListCtrl::~CVXFancyListCtrl()
{
    if (CWinModel* pModel = GetModel())
        if (TWndHandle const h = GetSafeHwnd())
        {
            UnsubclassWindow();
            pModel->DestroyWindow(h);
        }
}

TLResult CVXFancyListCtrl::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    (void)wnd;
    if (msg.m_uMsg == CVXFancyListField::MoveEntryMessage())
    {
        MoveEntry(static_cast<unsigned int>(msg.m_wParam), static_cast<int>(msg.m_lParam));
        return 0;
    }
    return next(msg);
}
