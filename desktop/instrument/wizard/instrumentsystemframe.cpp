/*
 * Lays out the views of a unit window and ties the window's life to its controller. Constructing
 * the frame makes the window, and SetupFrame registers it with the controller; the close and
 * destroy hooks later detach the stored placement and make the controller forget the frame.
 * OnSizeHook works inwards from the top and bottom edges and gives the content view what is left.
 * Layout and clean-up use plain view pointers, so RemoveView must hear of a view that goes by
 * itself. The simple frame adds views made by factories and stacks them after the base layout has
 * run.
 */
#include "instrumentsystemframe.h"

#include "dialogfont.h"
#include "instrumentcontroller.h"
#include "mainframebase.h"

namespace
{
enum : unsigned int
{
    eSizeRestored = 0,
    eSizeMinimised = 1,
    eSizeMaximised = 2
};

void MoveView(CVXFrameInterface* pView, SRect const& rect)
{
    if (CWnd* pWnd = pView ? pView->GetWnd() : nullptr)
        pWnd->MoveWindow(rect);
}

// The status view is laid out with the height its window has now, so it keeps that height when the
// frame is resized.
int ViewHeight(CVXFrameInterface* pView)
{
    CWnd* pWnd = pView ? pView->GetWnd() : nullptr;
    return pWnd ? pWnd->GetRect().Height() : 0;
}
} // namespace

CInstrumentSystemFrame::CInstrumentSystemFrame(CInstrumentControllerBase& controller)
    : m_Controller(controller)
{
    // Virtual calls made while this runs resolve to this class, not to a derived frame, whose
    // members do not exist yet. Creation must therefore not need the preferred client sizes, which
    // are pure virtual here.
    CreateFrame(SRect{});
}

CInstrumentSystemFrame::~CInstrumentSystemFrame()
{
    m_Controller.ForgetFrame(this);
}

int CInstrumentSystemFrame::LineHeight()
{
    // For example, a height of 13 and a leading of 2 give 2 * 15 = 30.
    STextMetrics const& tm = GetDialogTextMetrics();
    return 2 * (tm.m_iExternalLeading + tm.m_iHeight);
}

bool CInstrumentSystemFrame::SetupFrame()
{
    m_Controller.RegisterFrame(this);
    m_views.assign(ePlaceCount, nullptr);
    m_rcContent = SRect{};
    return true;
}

void CInstrumentSystemFrame::RemoveView(CVXFrameInterface* pView)
{
    // After this call pView is only compared, never dereferenced, so the checks below hold even
    // for a view that is being destroyed.
    CVXViewFrame::RemoveView(pView);
    // A view that went by itself is no longer ours to lay out or delete.
    if (pView && pView == m_pCurrentView)
        m_pCurrentView = nullptr;
    if (pView && pView == m_pStatusView)
        m_pStatusView = nullptr;
    if (pView && pView == static_cast<CVXFrameInterface*>(m_pHeader))
        m_pHeader = nullptr;
    if (pView && pView == static_cast<CVXFrameInterface*>(m_pButtonView))
        m_pButtonView = nullptr;
}

bool CInstrumentSystemFrame::ClickActiveButton(int i)
{
    CWnd* pBar = m_pButtonView ? m_pButtonView->GetWnd() : nullptr;
    CWnd* pButton = pBar ? pBar->GetDlgItem(eButtonControlBase + i) : nullptr;
    if (!pButton || !pButton->IsWindowVisible() || !pButton->IsEnabled())
        return false;
    // Posted, not sent: CanClose has returned false before the button acts, so the wizard never
    // runs inside the close query.
    pButton->PostMessage(eBmClick);
    return true;
}

bool CInstrumentSystemFrame::CanClose()
{
    // A wizard window closes through its own button.
    for (int i = eCloseButtonFirst; i <= eCloseButtonLast; ++i)
        if (ClickActiveButton(i))
            return false;
    return true;
}

void CInstrumentSystemFrame::OnCloseHook()
{
    m_Controller.GetPlacement().Detach(false);
}

void CInstrumentSystemFrame::OnDestroyHook()
{
    CVXFrameInterface* pContent = m_pCurrentView;
    CVXFrameInterface* pStatus = m_pStatusView;
    // The members are cleared before the deletes, so a RemoveView or layout that a dying view sets
    // off finds no pointer to it. The header and the button bar are only forgotten below, because
    // they have other owners.
    m_pCurrentView = nullptr;
    m_pStatusView = nullptr;
    delete pContent;
    delete pStatus;
    m_pHeader = nullptr;
    m_pButtonView = nullptr;
    // A window still open when the program ends opens again next time.
    m_Controller.GetPlacement().Detach(true);
    m_Controller.ForgetFrame(this);
}

void CInstrumentSystemFrame::OnSizeHook(unsigned int uType, int cx, int cy)
{
    // Recorded before the caption is updated, so that IsMinimised already gives the new state. The
    // caption is left alone unless the controller has this very frame registered.
    m_fMinimised = uType == eSizeMinimised ? 1 : 0;
    if (m_Controller.GetFrame() == this)
        m_Controller.UpdateCaption();
    if (uType != eSizeRestored && uType != eSizeMaximised)
        return;
    CWnd* pWnd = GetWnd();
    if (!pWnd)
        return;
    m_rcContent = SRect{0, 0, cx, 0};
    int const iLine = LineHeight();
    if (m_pHeader && m_pHeader->GetWnd())
    {
        m_pHeader->GetWnd()->MoveWindow(SRect{0, 0, cx, iLine + 10});
        m_pHeader->LayoutFields();
        m_rcContent.m_top = iLine + 10;
    }
    int iBottom = cy;
    // With cy 400, a status view 110 high and a line height of 30, the status view takes 290 to
    // 400 and the button bar 260 to 290. The status bar sits directly above 260, and the content
    // ends where the status bar begins.
    if (m_pStatusView && m_pStatusView->GetWnd())
    {
        int const iHeight = ViewHeight(m_pStatusView);
        MoveView(m_pStatusView, SRect{0, cy - iHeight, cx, cy});
        iBottom = cy - iHeight;
    }
    if (m_pButtonView && m_pButtonView->GetWnd())
    {
        m_pButtonView->GetWnd()->MoveWindow(SRect{0, iBottom - iLine, cx, iBottom});
        m_pButtonView->LayoutFields();
        int const iBarHeight = CMainFrameBase::eStatusBarHeight;
        SRect const rcBar{0, iBottom - iLine - iBarHeight, cx, iBottom - iLine};
        if (CWnd* pBar = GetStatusBar())
            pBar->MoveWindow(rcBar);
        else
        {
            // The bar is made by the first sizing that has a button bar but finds no status bar;
            // later ones move it.
            SCreateParams bar;
            bar.m_eKind = EWndKind::eStatusBar;
            bar.m_uStyle = s_uStatusBarStyle;
            bar.m_rect = rcBar;
            bar.m_hParent = pWnd->GetHandle();
            if (CWnd* pNew = pWnd->GetModel().CreateWindow(bar))
            {
                m_hStatusBar = pNew->GetHandle();
                pNew->SendMessage(eSbSimple, 1);
            }
        }
        m_rcContent.m_bottom = rcBar.m_top;
    }
    if (m_pCurrentView)
        MoveView(m_pCurrentView, m_rcContent);
    pWnd->Invalidate();
}

void CInstrumentSystemFrame::OnMDIActivateHook(bool fActive, TWndHandle, TWndHandle)
{
    if (fActive)
        OnActivateView();
}

void CInstrumentSystemFrame::OnActivateView()
{
    // Focus goes to the first that can take it: the active view, the content view, the button bar,
    // then the header. The first two must also accept focus.
    if (m_pActiveView && m_pActiveView->AcceptsFocus())
        m_pActiveView->Activate();
    else if (m_pCurrentView && m_pCurrentView->GetWnd() && m_pCurrentView->AcceptsFocus())
        m_pCurrentView->GetWnd()->GetModel().SetFocus(m_pCurrentView->GetWnd()->GetHandle());
    else if (m_pButtonView)
        m_pButtonView->SetInitialFocus();
    else if (m_pHeader)
        m_pHeader->SetInitialFocus();
}

// ---------------------------------------------------------------------------------------

CInstrumentSimpleFrame::CInstrumentSimpleFrame(CInstrumentControllerBase& controller,
                                               CInstrumentSystemBase& system,
                                               SSimpleWindowViews const& views)
    : CInstrumentSystemFrame(controller), m_iPreferredHeight(views.m_iPreferredHeight),
      m_iPreferredWidth(views.m_iPreferredWidth),
      m_iBottomHeight(views.m_Bottom ? views.m_iBottomHeight : 0),
      m_iMiddleHeight(views.m_Middle ? views.m_iMiddleHeight : 0)
{
    // Without a window there is nothing to hold the views, so all three pointers stay null.
    if (!GetWnd())
        return;
    // A missing factory, or one that returns null, leaves its place empty. Nothing here calls
    // LayOut; the views get their positions from a later sizing or from SetBottomHeight.
    auto const make = [&](TUnitViewFactory const& fn, int iPlace) -> CVXFrameInterface*
    {
        CVXFrameInterface* pView = fn ? fn(*this, system) : nullptr;
        if (!pView)
            return nullptr;
        AddView(pView, iPlace);
        if (auto* pForm = dynamic_cast<CVXBaseView*>(pView))
            pForm->SetInitialFocus();
        return pView;
    };
    m_pContent = make(views.m_Content, eContentPlace);
    m_pBottom = make(views.m_Bottom, eBottomPlace);
    m_pMiddle = make(views.m_Middle, eButtonPlace);
    if (m_pContent && m_pContent->AcceptsFocus())
        SetActiveView(m_pContent);
}

void CInstrumentSimpleFrame::RemoveView(CVXFrameInterface* pView)
{
    CInstrumentSystemFrame::RemoveView(pView);
    if (pView && pView == m_pContent)
        m_pContent = nullptr;
    if (pView && pView == m_pBottom)
        m_pBottom = nullptr;
    if (pView && pView == m_pMiddle)
        m_pMiddle = nullptr;
}

void CInstrumentSimpleFrame::OnSizeHook(unsigned int uType, int cx, int cy)
{
    CInstrumentSystemFrame::OnSizeHook(uType, cx, cy);
    if (uType == eSizeRestored || uType == eSizeMaximised)
        LayOut(cx, cy);
}

void CInstrumentSimpleFrame::LayOut(int cx, int cy)
{
    // A height counts only while its view exists, so the content grows into the place of a view
    // that was removed. With cy 440, a bottom height of 110 and no middle view, the content gets 0
    // to 330 and the bottom view 330 to 440.
    int const b = m_pBottom ? m_iBottomHeight : 0;
    int const m = m_pMiddle ? m_iMiddleHeight : 0;
    MoveView(m_pContent, SRect{0, 0, cx, cy - b - m});
    MoveView(m_pMiddle, SRect{0, cy - b - m, cx, cy - b});
    SRect const rcBottom{0, cy - b, cx, cy};
    if (auto* pDraw = dynamic_cast<CVXDrawView*>(m_pBottom))
        pDraw->SetBounds(rcBottom);
    else
        MoveView(m_pBottom, rcBottom);
}

void CInstrumentSimpleFrame::SetBottomHeight(int iHeight)
{
    // Kept even without a window, so that the next layout uses it.
    m_iBottomHeight = iHeight;
    if (CWnd* pWnd = GetWnd())
    {
        SRect const rc = pWnd->GetClientRect();
        LayOut(rc.Width(), rc.Height());
    }
}
