/*
 * Ties one kind of window for a configured unit to its menu command, its frame and its stored
 * placement. SetWizard hooks the command into the menu and opens the frame at once if asked to;
 * otherwise the first command does so through ShowFrame. Both ways lead to CreateFrame, which has
 * the derived class make the frame in NewFrame and then sets caption, icon, size and place. The
 * frame pointer is shared state: it may be null at any time after the window is gone, so the
 * methods test it and its window before use.
 */
#include "instrumentcontroller.h"

#include "defaults.h"
#include "instrumentmanager.h"
#include "instrumentsystemframe.h"
#include "msgbox.h"
#include "winbuttons.h"
#include "zmenu.h"

namespace
{
constexpr unsigned int s_uSetIconMessage = 0x0080; // the frame's big icon
constexpr unsigned int s_uBigIcon = 1;
} // namespace

// The command id is the configuration's id base plus the kind's offset, or the offset alone
// without a configuration. The initialisers and the body read m_pConfig, since the parameter has
// been moved from.
CInstrumentControllerBase::CInstrumentControllerBase(std::shared_ptr<CInstConfigBase> pConfig,
                                                     SInstrumentWindowKind const& kind)
    : m_pConfig(std::move(pConfig)), m_Kind(kind),
      m_uCommand(static_cast<unsigned int>((m_pConfig ? m_pConfig->GetIdBase() : 0) +
                                           kind.m_wCommandOffset)),
      m_ulCaption(kind.m_ulCaption), m_ulMinCaption(kind.m_ulMinCaption), m_ulIcon(kind.m_ulIcon)
{
    m_Placement.Init(CDefaults::Instance().GetApplicationIniFile(),
                     m_pConfig ? m_pConfig->GetSectionName() : CStr(), CStr(kind.m_pszKey),
                     static_cast<std::int16_t>(kind.m_wOpenAtStart));
}

// The order matters: the menu handlers go first so that no command reaches a half-destroyed
// controller, then the view is taken out of the frame before its wizard is released, and the
// configuration is let go last.
CInstrumentControllerBase::~CInstrumentControllerBase()
{
    if (m_pMenu)
    {
        m_pMenu->RemoveOwnerHandlers(this, eEventCommand);
        m_pMenu->RemoveOwnerHandlers(this, eEventCommandUpdate);
    }
    // The wizard's views belong to the wizard.
    if (m_pFrame && m_pWizard)
        m_pFrame->SetCurrentView(nullptr);
    m_pWizard.reset();
    // The window's end stores the placement, keeping the open flag, and forgets the frame.
    if (CWnd* pWnd = m_pFrame ? m_pFrame->GetWnd() : nullptr)
        pWnd->GetModel().DestroyWindow(pWnd->GetHandle());
    m_pFrame = nullptr;
    m_Placement.Detach(true);
    m_pConfig.reset();
}

void CInstrumentControllerBase::ShowNotAvailable(unsigned int)
{
    CMsgBox().Show(static_cast<unsigned int>(eNotAvailableText));
}

// With fOpen false this only records the flag and the wizard; a frame that exists is left as it
// is.
void CInstrumentControllerBase::SetWizard(bool fOpen, std::shared_ptr<CWizzardHandler> pWizard)
{
    m_Placement.SetOpen(fOpen ? 1 : 0);
    m_pWizard = std::move(pWizard);
    // The handlers are added once, however often a wizard is set. If there is no menu yet, the
    // next call tries again; the menu is remembered so that the destructor removes them from the
    // same one.
    if (!m_pMenu)
    {
        m_pMenu = CUnitMenuHost::Instance().GetMenu();
        if (m_pMenu)
        {
            m_pMenu->AddCommandHandler(this, &CInstrumentControllerBase::OnCommand, m_uCommand);
            m_pMenu->AddUpdateHandler(this, &CInstrumentControllerBase::OnUpdate, m_uCommand);
        }
    }
    if (fOpen)
    {
        CreateFrame();
        OnFrameOpened(true);
    }
}

int CInstrumentControllerBase::OnUpdate(zEvent*)
{
    UpdateCommand(m_uCommand);
    return 0; // later handlers of the id still run
}

int CInstrumentControllerBase::OnCommand(zEvent*)
{
    // Brings the item up to date first, so that the grayed test below does not go by an old state.
    UpdateCommand(m_uCommand);
    zMenu* pMenu = CUnitMenuHost::Instance().GetMenu();
    int const iState = pMenu ? pMenu->GetMenuState(m_uCommand) : -1;
    // -1 has every bit set and would pass for grayed, so it is ruled out first; with no state to
    // go by, the window is shown.
    if (iState != -1 && (iState & CMenu::eGrayed) != 0)
        ShowNotAvailable(m_uCommand);
    else
        ShowFrame();
    return 1;
}

void CInstrumentControllerBase::ShowFrame()
{
    // OnFrameOpened gets false here and true from SetWizard, which lets a derived class tell a
    // window opened on command from one opened with its wizard.
    if (!m_pFrame)
    {
        CreateFrame();
        OnFrameOpened(false);
    }
    CWnd* pWnd = m_pFrame ? m_pFrame->GetWnd() : nullptr;
    if (!pWnd)
        return;
    // Only a hidden window that is not minimised is shown here; a minimised one is left to
    // Activate.
    if (!pWnd->IsIconic() && (pWnd->GetStyle() & eWsVisible) == 0)
        pWnd->ShowWindow(true);
    m_pFrame->Activate(); // restores a minimised one
}

void CInstrumentControllerBase::CreateFrame()
{
    // Returns nothing: a frame that got its window has registered itself in m_pFrame, and one that
    // failed leaves it null.
    NewFrame();
    CWnd* pWnd = m_pFrame ? m_pFrame->GetWnd() : nullptr;
    if (!pWnd)
        return;
    UpdateCaption();
    pWnd->SendMessage(s_uSetIconMessage, s_uBigIcon,
                      static_cast<TLParam>(LoadIconResource(m_ulIcon)));
    // The window with its caption goes to (50, 5), or a caption's height down and right of
    // the window in front, as a cascade goes (a stored placement then takes over); its
    // client area gets the preferred size.
    SRect const rc = pWnd->GetRect();
    SRect const rcFrame = pWnd->GetFrameRect();
    SRect const rcClient = pWnd->GetClientRect();
    // Adds the borders to the preferred client size: with a frame 416 wide around a client area of
    // 400, a preferred 600 becomes 616.
    int const cx = m_pFrame->GetPreferredClientWidth() + rcFrame.Width() - rcClient.Width();
    int const cy = m_pFrame->GetPreferredClientHeight() + rcFrame.Height() - rcClient.Height();
    SPoint const at = CascadedPlace(*pWnd, rc.m_top - rcFrame.m_top);
    SRect const rcTarget{at.m_x, at.m_y, at.m_x + cx, at.m_y + cy};
    // MoveWindow takes the rectangle without the caption, so the target is shrunk by the window's
    // own margins: with a caption of 20, a target top of 5 is passed as 25.
    pWnd->MoveWindow(SRect{rcTarget.m_left + rc.m_left - rcFrame.m_left,
                           rcTarget.m_top + rc.m_top - rcFrame.m_top,
                           rcTarget.m_right - (rcFrame.m_right - rc.m_right),
                           rcTarget.m_bottom - (rcFrame.m_bottom - rc.m_bottom)});
    // Comes after the move, which would otherwise overwrite the placement restored here.
    m_Placement.Attach(pWnd, true);
}

SPoint CInstrumentControllerBase::CascadedPlace(CWnd const& wnd, int iStep)
{
    SPoint const first{s_iFrameLeft, s_iFrameTop};
    CWnd* pClient = wnd.GetParent();
    if (!pClient || iStep <= 0)
        return first;
    // The first window below this one among its siblings is the one in front before it.
    for (TWndHandle h : pClient->GetChildren())
    {
        // Hidden, minimised and maximised windows are passed over, as their position gives no
        // useful start for a step.
        CWnd* p = wnd.GetModel().FromHandle(h);
        if (!p || p == &wnd || p->GetKind() != EWndKind::eMdiChild || !p->IsWindowVisible() ||
            p->IsIconic() || p->IsZoomed())
            continue;
        SRect const frame = p->GetFrameRect();
        SPoint const next{frame.m_left + iStep, frame.m_top + iStep};
        // Past the middle of the area, the cascade starts again at the top.
        SRect const area = pClient->GetClientRect();
        // In an area of 800 by 600 a window at (50, 5) with a step of 20 gives (70, 25), but a
        // next place beyond 400 across or 300 down goes back to the first one.
        if (next.m_x > area.Width() / 2 || next.m_y > area.Height() / 2)
            return first;
        return next;
    }
    return first;
}

void CInstrumentControllerBase::UpdateCaption()
{
    CWnd* pWnd = m_pFrame ? m_pFrame->GetWnd() : nullptr;
    if (!pWnd || !m_pConfig)
        return;
    // A kind without a caption of its own for the minimised state (0) keeps the normal one.
    std::uint32_t const ulId =
        m_pFrame->IsMinimised() && m_ulMinCaption != 0 ? m_ulMinCaption : m_ulCaption;
    CStr const sText(static_cast<unsigned int>(ulId));
    // The resource text decides what is filled in: the unit number where it holds %d, otherwise
    // the configuration's title.
    CStr const sCaption = sText.Text().find(L"%d") != std::wstring::npos
                              ? CStr(MakeFormat(sText) % m_pConfig->GetUnit())
                              : CStr(MakeFormat(sText) % m_pConfig->GetTitle().Text());
    pWnd->SetWindowText(sCaption.Text());
}

void CInstrumentControllerBase::ForgetFrame(CInstrumentSystemFrame const* pFrame)
{
    // The comparison keeps a frame that is no longer the current one from clearing the pointer to
    // its successor.
    if (m_pFrame == pFrame)
        m_pFrame = nullptr;
}

// ---------------------------------------------------------------------------------------

CInstrumentSimpleController::CInstrumentSimpleController(std::shared_ptr<CInstConfigBase> pConfig,
                                                         CInstrumentSystemBase& system,
                                                         SInstrumentWindowKind const& kind,
                                                         SSimpleWindowViews views)
    : CInstrumentControllerBase(std::move(pConfig), kind), m_System(system),
      m_Views(std::move(views))
{
    // Called here and not in the base constructor, where the virtual NewFrame would not yet reach
    // this class. A simple window has no wizard.
    SetWizard(GetPlacement().GetOpen() != 0, nullptr);
}

void CInstrumentSimpleController::NewFrame()
{
    auto* pFrame = new CInstrumentSimpleFrame(*this, m_System, m_Views);
    // Without a window the frame did not register; nothing else holds it.
    if (!pFrame->GetWnd())
        delete pFrame;
}

std::shared_ptr<CInstrumentControllerBase>
MakeSimpleController(std::shared_ptr<CInstConfigBase> pConfig, CInstrumentSystemBase& system,
                     SInstrumentWindowKind const& kind, SSimpleWindowViews const& views)
{
    // The views are copied, so one set can serve several units; the system is kept by reference
    // and must outlive the controller.
    return std::make_shared<CInstrumentSimpleController>(std::move(pConfig), system, kind, views);
}
