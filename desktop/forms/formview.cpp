#include "formview.h"

#include "dialogfont.h"
#include "msgbox.h"

namespace
{
SFontDesc TemplateFont(SDialogTemplate const& tmpl)
{
    return MakeDialogFontDesc(tmpl.m_sFontFace, tmpl.m_iPointSize);
}
} // namespace

CVXFormView::CVXFormView(CVXViewFrame* pFrame, int iTemplateId, SRect const& rect, bool fNoScroll)
    : CVXFieldView(pFrame, iTemplateId)
{
    SRect rcView = rect;
    if (rect.Width() == 0 && rect.Height() == 0)
    {
        SPoint const size = GetTemplateSize();
        rcView = SRect{0, 0, size.m_x, size.m_y};
    }
    // A child dialog of the frame; a template that cannot be measured leaves it empty.
    if (!CreateViewWindow(EWndKind::eDialog, iTemplateId, 0x54000000u, rcView, false))
        return;
    CreateControls();
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    pWnd->SendMessage(eWmSetFont, GetDialogFont(), 1);
    pWnd->ModifyStyleEx(0, eWsExClientEdge);
    if (!fNoScroll)
    {
        // Scroll sizes of 10 by 10 pixels: the bars show only on a smaller view.
        SRect const client = pWnd->GetClientRect();
        for (int iBar : {int(eSbHorz), int(eSbVert)})
        {
            SScrollInfo si;
            si.m_iMax = 9;
            si.m_iPage = iBar == eSbHorz ? client.Width() : client.Height();
            pWnd->GetModel().SetScrollInfo(pWnd->GetHandle(), iBar, si);
        }
    }
    m_crBackground = s_crButtonFace;
    if (m_pFrame)
        m_pFrame->SetStatusText(CStr());
}

SPoint CVXFormView::GetTemplateSize()
{
    CWinModel* pModel = CWinModel::Current();
    if (m_pFrame && m_pFrame->GetWnd())
        pModel = &m_pFrame->GetWnd()->GetModel();
    SDialogTemplate tmpl;
    if (!pModel || !LoadDialogTemplate(*pModel, static_cast<unsigned>(m_iTemplateId), tmpl))
    {
        CMsgBox().PostUnique(eTemplateErrorText);
        return SPoint{};
    }
    // The size the template's dialog would have, without making it: a hidden dialog made
    // and destroyed would move the focus and the activation on its way.
    SRect const pixels = DialogUnitsToPixels(TemplateFont(tmpl), tmpl.m_rect);
    return SPoint{pixels.Width(), pixels.Height()};
}

void CVXFormView::CreateControls()
{
    CWnd* pWnd = GetSafeWnd();
    SDialogTemplate tmpl;
    if (!pWnd || !LoadDialogTemplate(pWnd->GetModel(), static_cast<unsigned>(m_iTemplateId), tmpl))
        return;
    CWinModel& model = pWnd->GetModel();
    SFontDesc const font = TemplateFont(tmpl);
    TFontHandle const hFont = model.FindOrCreateFont(font);
    TWndHandle const hView = pWnd->GetHandle();
    pWnd->SendMessage(eWmSetFont, hFont, 0);
    // The caption names the view's tab and a sub-frame's title.
    if (!tmpl.m_sCaption.empty() && pWnd->GetText().empty())
        pWnd->SetWindowText(tmpl.m_sCaption);
    // In template order at the bottom of the z-order: the template is the tab order.
    model.CreateTemplateControls(hView, tmpl, font, hFont);
}

bool CVXFormView::HasFields()
{
    if (m_fields.empty())
        return false;
    if (m_fields.size() != 2)
        return true;
    auto const isSentinel = [](SFieldEntry const& e, int iId)
    { return e.m_pField && e.m_pField->GetControlId() == iId; };
    return !(isSentinel(m_fields[0], CVXField::eTabFirstId) &&
             isSentinel(m_fields[1], CVXField::eTabLastId));
}

void CVXFormView::SetStatusText(CStr const& sText)
{
    if (m_pFrame)
        m_pFrame->SetStatusText(sText);
}

void CVXFormView::OnFieldInvalid(CVXField*)
{
    if (m_pFrame)
        m_pFrame->OnViewValidityChanged(HasFieldErrors(), this);
}

void CVXFormView::OnFieldValid(CVXField*)
{
    if (m_pFrame)
        m_pFrame->OnViewValidityChanged(HasFieldErrors(), this);
}

TLResult CVXFormView::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmMouseMove:
    case eWmLButtonDown:
    case eWmLButtonUp:
    {
        TLResult const r = next(msg);
        SPoint const pt = PointFromLParam(msg.m_lParam);
        auto const uFlags = static_cast<unsigned>(msg.m_wParam);
        if (msg.m_uMsg == eWmMouseMove)
            OnMouseMoveHook(uFlags, pt.m_x, pt.m_y);
        else if (msg.m_uMsg == eWmLButtonDown)
            OnLButtonDownHook(uFlags, pt.m_x, pt.m_y);
        else
            OnLButtonUpHook(uFlags, pt.m_x, pt.m_y);
        return r;
    }
    case eWmDestroy:
        OnDestroyHook();
        return CVXFieldView::WindowProc(wnd, msg, next); // the fields let go, then the window
    default:
        return CVXFieldView::WindowProc(wnd, msg, next);
    }
}
