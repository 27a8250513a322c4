#include "fieldview.h"

bool CVXViewWnd::CreateViewWindow(EWndKind eKind, int iId, std::uint32_t uStyle, SRect rect,
                                  bool fEmptyIsClient)
{
    CWnd* pFrame = m_pFrame ? m_pFrame->GetWnd() : nullptr;
    if (!pFrame)
        return false;
    if (fEmptyIsClient && rect.Width() == 0 && rect.Height() == 0)
        rect = pFrame->GetClientRect();
    SCreateParams params;
    params.m_eKind = eKind;
    params.m_iId = iId;
    params.m_uStyle = uStyle;
    params.m_rect = rect;
    params.m_hParent = pFrame->GetHandle();
    return CreateWindow(pFrame->GetModel(), params);
}

bool CVXViewWnd::FillBackground(IDeviceContext& dc)
{
    if (CWnd* pWnd = GetSafeWnd())
        dc.FillRect(pWnd->GetClientRect(), m_crBackground);
    return true;
}

TLResult CVXViewWnd::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmSize:
    {
        TLResult const r = next(msg);
        auto const u = static_cast<std::uintptr_t>(msg.m_lParam);
        OnSizeHook(static_cast<unsigned>(msg.m_wParam), static_cast<int>(LowWord(u)),
                   static_cast<int>(HighWord(u)));
        return r;
    }
    case eWmGetMinMaxInfo:
    {
        TLResult const r = next(msg);
        if (msg.m_lParam)
            GetTrackSizes(*reinterpret_cast<SMinMaxInfo*>(msg.m_lParam));
        return r;
    }
    case eWmDestroy:
        UnsubclassFields();
        return next(msg);
    default:
        return CSelfDeletingWnd::WindowProc(wnd, msg, next);
    }
}

// ---------------------------------------------------------------------------------------

void CVXFieldView::AddTabSentinels()
{
    if (!GetSafeWnd())
        return;
    if (!FindField(CVXField::eTabFirstId))
        InsertField(new CVXTabField(this, CVXField::eTabFirstId), 0);
    if (!FindField(CVXField::eTabLastId))
        AddField(new CVXTabField(this, CVXField::eTabLastId));
}

TLResult CVXFieldView::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmSetFocus:
    {
        if (m_pFrame)
            m_pFrame->SetActiveView(this);
        // The window system hands the focus back to the control that had it last; a
        // sentinel that gets it so moves nothing on.
        m_fRestoringFocus = true;
        TLResult const r = next(msg);
        m_fRestoringFocus = false;
        FocusCurrentField();
        return r;
    }
    case eWmSysCommand:
    {
        if ((msg.m_wParam & eScCommandMask) != eScKeyMenu)
            return CVXViewWnd::WindowProc(wnd, msg, next);
        TLResult const r = next(msg);
        // Alt or F10 alone has no character to look for: it goes on to the menu bar.
        wchar_t const cKey = static_cast<wchar_t>(msg.m_lParam);
        if (cKey != 0 && HandleMnemonic(cKey))
            return r;
        if (CWnd* pFrame = m_pFrame ? m_pFrame->GetWnd() : nullptr)
            pFrame->PostMessage(eWmSysCommand, msg.m_wParam, msg.m_lParam);
        return r;
    }
    default:
        return CVXViewWnd::WindowProc(wnd, msg, next);
    }
}

// ---------------------------------------------------------------------------------------

CVXTabField::CVXTabField(CVXFieldView* pView, int iControlId) : CVXField(iControlId), m_pView(pView)
{
    m_pOwner = pView;
    CWnd* pParent = pView ? pView->GetWnd() : nullptr;
    if (!pParent)
        return;
    bool const fFirst = iControlId == eTabFirstId;
    SRect const client = pParent->GetClientRect();
    SCreateParams params;
    // A control, so that an Alt+key it gets goes on to its view and the menu bar.
    params.m_eKind = EWndKind::eStatic;
    params.m_iId = iControlId;
    params.m_uStyle = 0x50010000u;
    params.m_sText = L"TAB";
    params.m_rect =
        fFirst ? SRect{} : SRect{client.m_right, client.m_bottom, client.m_right, client.m_bottom};
    params.m_hParent = pParent->GetHandle();
    if (CreateWindow(pParent->GetModel(), params))
        pParent->GetModel().PlaceInZOrder(GetSafeHwnd(), fFirst);
}

bool CVXTabField::Attach(CVXBaseView* pView)
{
    if (pView && pView->GetWnd())
        m_pOwner = pView;
    return GetSafeWnd() != nullptr;
}

TLResult CVXTabField::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmReflect + eWmCtlColor:
        if (auto* pColours = reinterpret_cast<SCtlColor*>(msg.m_lParam))
            pColours->m_crBackground = m_pView->GetBackgroundColor();
        return 1;
    case eWmSetFocus:
    {
        TLResult const r = next(msg);
        CVXViewFrame* pFrame = m_pView->GetFrame();
        if (!pFrame || m_pView->IsRestoringFocus())
            return r;
        // Tabbed onto from a control of the view: that view is the one to leave, also when
        // a click put the focus into it without making it the frame's active view.
        pFrame->SetActiveView(m_pView);
        if (m_iControlId == eTabLastId)
            pFrame->FocusNextView();
        else
            pFrame->FocusPrevView();
        return r;
    }
    default:
        return CSubclassWnd::WindowProc(wnd, msg, next);
    }
}
