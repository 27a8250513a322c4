#include "buttonfield.h"

#include "baseview.h"
#include "dialogfont.h"
#include "winbuttons.h"
#include "wintooltip.h"

#include <utility>

CVXButtonField::CVXButtonField(CVXBaseView* pView, int iControlId, unsigned int uIconId,
                               std::uint32_t uStyle)
    : CVXField(iControlId)
{
    m_pOwner = pView;
    CWnd* pParent = pView ? pView->GetWnd() : nullptr;
    CWnd* pOld = pParent ? pParent->GetDlgItem(iControlId) : nullptr;
    if (!pOld)
        return;
    // A child's rectangle is in its parent's client coordinates already.
    m_sTextCache = CStr(pOld->GetText());
    SRect const rect = pOld->GetRect();
    pParent->GetModel().DestroyWindow(pOld->GetHandle());
    CreateButton(pView, rect, uStyle, uIconId);
}

CVXButtonField::CVXButtonField(CVXBaseView* pView, SRect const& rect, std::uint32_t uStyle,
                               CStr const& sText, int iControlId, unsigned int uIconId)
    : CVXField(iControlId)
{
    m_pOwner = pView;
    m_sTextCache = sText;
    std::uint32_t uOwnStyle = uStyle ? uStyle : 0x50010000u;
    if (uIconId)
        uOwnStyle |= eBsIcon;
    if (!CreateButton(pView, rect, uOwnStyle, uIconId))
        return;
    GetSafeWnd()->SendMessage(eWmSetFont, GetDialogFont(), 0);
    if (uIconId)
        AddToolTip(pView);
}

bool CVXButtonField::CreateButton(CVXBaseView* pView, SRect const& rect, std::uint32_t uStyle,
                                  unsigned int uIconId)
{
    CWnd* pParent = pView ? pView->GetWnd() : nullptr;
    if (!pParent)
        return false;
    SCreateParams params;
    params.m_eKind = EWndKind::eButton;
    params.m_iId = m_iControlId;
    params.m_uStyle = uStyle;
    params.m_sText = m_sTextCache.Text();
    params.m_rect = rect;
    params.m_hParent = pParent->GetHandle();
    if (!CreateWindow(pParent->GetModel(), params))
        return false;
    if (uIconId)
        GetSafeWnd()->SendMessage(eBmSetImage, eImageIcon,
                                  static_cast<TLParam>(LoadIconResource(uIconId)));
    return GetSafeWnd() != nullptr;
}

void CVXButtonField::AddToolTip(CVXBaseView* pView)
{
    CWnd* pButton = GetSafeWnd();
    if (!pButton || !pView->GetWnd())
        return;
    CWinModel& model = pButton->GetModel();
    SCreateParams params;
    params.m_eKind = EWndKind::eToolTip;
    params.m_uStyle = eWsPopup | eTtsNoPrefix | eTtsAlwaysTip;
    params.m_sClassName = s_szToolTipClass;
    params.m_hOwner = pButton->GetHandle();
    CWnd* pTip = model.CreateWindow(params);
    if (!pTip)
        return;
    // Top-most, where it is, as big as it is, not activated.
    pTip->ModifyStyleEx(0, eWsExTopMost);
    model.PlaceInZOrder(pTip->GetHandle(), true);
    CStr sText(m_sTextCache);
    sText.RemoveAll(CStr(L"&"));
    STtToolInfo info;
    info.m_uFlags = eTtfIdIsHwnd | eTtfSubclass;
    info.m_hWnd = pView->GetWnd()->GetHandle();
    info.m_uId = pButton->GetHandle();
    info.m_pszText = sText.Text().c_str();
    pTip->SendMessage(eTtmAddToolW, 0, reinterpret_cast<TLParam>(&info));
}

void CVXButtonField::OnClicked()
{
    FireEvent(this, eEventClick, static_cast<std::uint32_t>(m_iControlId));
}

bool CVXButtonField::Attach(CVXBaseView* pView)
{
    return AttachControl(pView, *this);
}

TLResult CVXButtonField::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmSetFocus:
    {
        TLResult const r = next(msg);
        m_fClickedByEnter = false;
        OnButtonSetFocus(static_cast<TWndHandle>(msg.m_wParam));
        return r;
    }
    case eWmKillFocus:
        m_fClickedByEnter = false;
        OnButtonKillFocus(static_cast<TWndHandle>(msg.m_wParam));
        return next(msg);
    case eWmReflect + eWmCommand:
        if (HighWord(msg.m_wParam) == eBnClicked)
        {
            // The dialog manager clicks a push button on Enter's press; the key's character
            // comes after, where no dialog manager took it.
            m_fClickedByEnter = wnd.GetModel().IsKeyDown(eVkReturn);
            OnClicked();
        }
        return 0; // the parent hears of the click as well
    case eWmChar:
        if (msg.m_wParam == L'\r' && (wnd.GetStyle() & eBsTypeMask) <= eBsDefPushButton &&
            !std::exchange(m_fClickedByEnter, false))
            OnClicked();
        return next(msg);
    case eWmKeyUp:
        if (msg.m_wParam == eVkReturn)
            m_fClickedByEnter = false;
        return next(msg);
    default:
        return CSubclassWnd::WindowProc(wnd, msg, next);
    }
}
