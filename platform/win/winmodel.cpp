#include "winmodel.h"

#include "registeredmessage.h"
#include "resources.h"
#include "winmenu.h"
#include "winpicture.h"
#include "winprocs.h"

#include <algorithm>
#include <chrono>

namespace
{
std::uint32_t SteadyNowMs()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Windows whose messages come in after their window is gone are dropped, as the window
// system drops them; a loop of idle work that never tires stops here.
constexpr int s_iMaxIdleRounds = 1000;

void Erase(std::vector<TWndHandle>& v, TWndHandle h)
{
    v.erase(std::remove(v.begin(), v.end(), h), v.end());
}
} // namespace

CWinModel* CWinModel::ms_pCurrent = nullptr;

// ---------------------------------------------------------------------------------------
// CWnd

CWnd* CWnd::GetParent() const
{
    return m_model.FromHandle(m_hParent);
}

CWnd* CWnd::GetOwner() const
{
    return m_model.FromHandle(m_hOwner);
}

CWnd* CWnd::GetDlgItem(int iId) const
{
    // A combo's drop-down list lives among the dialog's children here (the system keeps it
    // apart), under the system's id 1000: a form's own control of that id comes first.
    CWnd* pComboList = nullptr;
    for (TWndHandle h : m_children)
        if (CWnd* p = m_model.FromHandle(h); p && p->m_iId == iId)
        {
            if (p->m_eKind != EWndKind::eComboList)
                return p;
            if (!pComboList)
                pComboList = p;
        }
    return pComboList;
}

bool CWnd::IsChildOf(TWndHandle hAncestor) const
{
    for (CWnd const* p = GetParent(); p; p = p->GetParent())
        if (p->m_hWnd == hAncestor)
            return true;
    return false;
}

CWnd* CWnd::GetTopLevel()
{
    CWnd* p = this;
    while (CWnd* parent = p->GetParent())
        p = parent;
    return p;
}

bool CWnd::IsWindowVisible() const
{
    for (CWnd const* p = this; p; p = p->GetParent())
        if ((p->m_uStyle & eWsVisible) == 0)
            return false;
    return true;
}

CWnd::~CWnd()
{
    if (SWndProcs::IsPasswordEdit(*this))
        SWndProcs::WipeText(m_sText);
}

void CWnd::SetWindowText(std::wstring const& sText)
{
    SendMessage(eWmSetText, 0, reinterpret_cast<TLParam>(sText.c_str()));
}

bool CWnd::EnableWindow(bool fEnable)
{
    bool const fWasDisabled = !IsEnabled();
    if (fEnable == fWasDisabled)
    {
        ModifyStyle(fEnable ? eWsDisabled : 0, fEnable ? 0 : eWsDisabled);
        // A disabled window cannot keep the keyboard (as the window system does it).
        if (!fEnable && m_model.GetFocus() == m_hWnd)
            m_model.SetFocus(0);
        SendMessage(eWmEnable, fEnable ? 1 : 0);
    }
    return fWasDisabled;
}

bool CWnd::ShowWindow(bool fShow)
{
    bool const fWasVisible = (m_uStyle & eWsVisible) != 0;
    if (fShow == fWasVisible || m_fMessageOnly)
        return fWasVisible;
    SendMessage(eWmShowWindow, fShow ? 1 : 0);
    ModifyStyle(fShow ? 0 : eWsVisible, fShow ? eWsVisible : 0);
    // Hiding the focus (or its ancestor) hands the focus to the parent.
    if (!fShow)
    {
        CWnd* pFocus = m_model.FromHandle(m_model.GetFocus());
        if (pFocus && (pFocus == this || pFocus->IsChildOf(m_hWnd)))
            m_model.SetFocus(m_hParent);
    }
    return fWasVisible;
}

void CWnd::ModifyStyle(std::uint32_t uRemove, std::uint32_t uAdd)
{
    std::uint32_t const uNew = (m_uStyle & ~uRemove) | uAdd;
    if (uNew == m_uStyle)
        return;
    m_uStyle = uNew;
    if (m_model.m_driver.m_fnStyleChanged)
        m_model.m_driver.m_fnStyleChanged(*this);
}

void CWnd::ModifyStyleEx(std::uint32_t uRemove, std::uint32_t uAdd)
{
    std::uint32_t const uNew = (m_uExStyle & ~uRemove) | uAdd;
    if (uNew == m_uExStyle)
        return;
    m_uExStyle = uNew;
    if (m_model.m_driver.m_fnStyleChanged)
        m_model.m_driver.m_fnStyleChanged(*this);
}

void CWnd::MoveWindow(SRect const& rect)
{
    if (rect == m_rect)
        return;
    bool const fSized = rect.Width() != m_rect.Width() || rect.Height() != m_rect.Height();
    m_rect = rect;
    if (m_model.m_driver.m_fnRectChanged)
        m_model.m_driver.m_fnRectChanged(*this);
    if (fSized)
        SendMessage(eWmSize, 0,
                    static_cast<TLParam>(MakeWParam(static_cast<unsigned>(rect.Width()),
                                                    static_cast<unsigned>(rect.Height()))));
}

TLResult CWnd::SendMessage(unsigned int uMsg, TWParam wParam, TLParam lParam)
{
    return m_model.SendMessage(m_hWnd, uMsg, wParam, lParam);
}

bool CWnd::PostMessage(unsigned int uMsg, TWParam wParam, TLParam lParam)
{
    return m_model.PostMessage(m_hWnd, uMsg, wParam, lParam);
}

void CWnd::Invalidate()
{
    if (m_model.m_driver.m_fnInvalidate)
        m_model.m_driver.m_fnInvalidate(*this);
}

void CWnd::Hook(CWndHook* pHook)
{
    if (pHook && !IsHookedBy(pHook))
        m_hooks.push_back(pHook);
}

void CWnd::Unhook(CWndHook* pHook)
{
    m_hooks.erase(std::remove(m_hooks.begin(), m_hooks.end(), pHook), m_hooks.end());
}

bool CWnd::IsHookedBy(CWndHook const* pHook) const
{
    return std::find(m_hooks.begin(), m_hooks.end(), pHook) != m_hooks.end();
}

// ---------------------------------------------------------------------------------------
// Message chain

TLResult CNextHook::operator()(SMessage const& msg) const
{
    return m_model.CallChain(m_hWnd, m_chain, m_iNext, msg);
}

TLResult CWinModel::CallChain(TWndHandle hWnd, std::vector<CWndHook*> const& chain,
                              std::size_t iNext, SMessage const& msg)
{
    CWnd* pWnd = FromHandle(hWnd);
    if (!pWnd)
    {
        // Destroyed while its chain ran: the window stays reachable for the rest of this
        // message through the graveyard, but only its own procedure runs.
        for (auto const& p : m_graveyard)
            if (p->m_hWnd == hWnd)
                return DefaultProc(*p, msg);
        return 0;
    }
    // The chain is a snapshot; a hook that left the window since is skipped.
    while (iNext < chain.size())
    {
        CWndHook* pHook = chain[chain.size() - 1 - iNext];
        if (pWnd->IsHookedBy(pHook))
            return pHook->OnMessage(*pWnd, msg, CNextHook(*this, hWnd, chain, iNext + 1));
        ++iNext;
    }
    return DefaultProc(*pWnd, msg);
}

TLResult CWinModel::Deliver(CWnd& wnd, SMessage const& msg, bool fPosted)
{
    for (auto const& hook : m_hooks)
        hook(SMessageRecord{msg, fPosted});
    ++m_iDispatchDepth;
    std::vector<CWndHook*> const chain = wnd.m_hooks;
    TLResult const lResult = CallChain(wnd.m_hWnd, chain, 0, msg);
    if (--m_iDispatchDepth == 0)
        ReleaseGraveyard();
    return lResult;
}

TLResult CWinModel::DefaultProc(CWnd& wnd, SMessage const& msg)
{
    return SWndProcs::Call(wnd, msg);
}

// ---------------------------------------------------------------------------------------
// CWinModel

CWinModel::CWinModel() : m_pPrevious(ms_pCurrent)
{
    ms_pCurrent = this;
    m_resources.m_pfnFindString = &FindResourceString;
    m_resources.m_pfnFindDialog = &FindDialogResource;
    m_resources.m_pfnFindMenu = &FindMenuResource;
}

CWinModel::~CWinModel()
{
    // Top-level windows go as DestroyWindow would take them, so hooks hear their end.
    while (!m_topLevel.empty())
        DestroyWindow(m_topLevel.front());
    ReleaseGraveyard();
    if (ms_pCurrent == this)
        ms_pCurrent = m_pPrevious;
}

CWinModel* CWinModel::Current()
{
    return ms_pCurrent;
}

void CWinModel::SetClock(TClock pfnClock)
{
    m_pfnClock = pfnClock;
}

std::uint32_t CWinModel::Now() const
{
    return m_pfnClock ? m_pfnClock() : SteadyNowMs();
}

std::wstring CWinModel::LoadString(unsigned int uiId) const
{
    if (uiId == 0 || !m_resources.m_pfnFindString)
        return {};
    wchar_t const* psz = m_resources.m_pfnFindString(uiId);
    return psz ? std::wstring(psz) : std::wstring();
}

CWnd* CWinModel::CreateWindow(SCreateParams const& params)
{
    bool const fChild = (params.m_uStyle & eWsChild) != 0;
    CWnd* pParent = fChild ? FromHandle(params.m_hParent) : nullptr;
    if (fChild && !pParent)
        return nullptr;
    TWndHandle const h = m_hNext++;
    auto pOwned = std::unique_ptr<CWnd>(new CWnd(*this, h, params.m_eKind));
    CWnd& wnd = *pOwned;
    wnd.m_iId = params.m_iId;
    wnd.m_uStyle = params.m_uStyle;
    wnd.m_uExStyle = params.m_uExStyle;
    wnd.m_sText = params.m_sText;
    wnd.m_rect = params.m_rect;
    wnd.m_sClassName = params.m_sClassName;
    wnd.m_fMessageOnly = !pParent && params.m_fMessageOnly;
    if (wnd.m_fMessageOnly)
        wnd.m_uStyle &= ~eWsVisible;
    if (pParent)
    {
        wnd.m_hParent = pParent->m_hWnd;
        wnd.m_hFont = pParent->m_hFont;
        pParent->m_children.push_back(h); // new children go to the bottom: template order
    }
    else
    {
        wnd.m_hOwner = FromHandle(params.m_hOwner) ? params.m_hOwner : 0;
        m_topLevel.insert(m_topLevel.begin(), h);
    }
    if (params.m_pHook)
        wnd.m_hooks.push_back(params.m_pHook);
    m_windows.emplace(h, std::move(pOwned));
    if (m_driver.m_fnCreated)
        m_driver.m_fnCreated(wnd);
    if (SendMessage(h, eWmCreate) == -1)
    {
        DestroyWindow(h);
        return nullptr;
    }
    return FromHandle(h);
}

CWnd* CWinModel::FromHandle(TWndHandle hWnd) const
{
    if (hWnd == 0)
        return nullptr;
    auto const it = m_windows.find(hWnd);
    return it == m_windows.end() ? nullptr : it->second.get();
}

void CWinModel::PlaceInZOrder(TWndHandle hWnd, bool fTop)
{
    CWnd* pWnd = FromHandle(hWnd);
    if (!pWnd)
        return;
    CWnd* pParent = pWnd->GetParent();
    std::vector<TWndHandle>& siblings = pParent ? pParent->m_children : m_topLevel;
    Erase(siblings, hWnd);
    if (fTop)
        siblings.insert(siblings.begin(), hWnd);
    else
        siblings.push_back(hWnd);
    if (m_driver.m_fnZOrderChanged)
        m_driver.m_fnZOrderChanged(*pWnd);
}

bool CWinModel::DestroyWindow(TWndHandle hWnd)
{
    CWnd* pWnd = FromHandle(hWnd);
    if (!pWnd || pWnd->m_fDestroying)
        return false;
    // Owned windows go first, as the window system takes them with their owner.
    std::vector<TWndHandle> owned;
    for (TWndHandle h : m_topLevel)
        if (CWnd* p = FromHandle(h); p && p->m_hOwner == hWnd)
            owned.push_back(h);
    for (TWndHandle h : owned)
        DestroyWindow(h);
    MdiChildLeaving(*pWnd);
    if (!FromHandle(hWnd) || pWnd->m_fDestroying)
        return false;

    pWnd->m_fDestroying = true;
    // A top-level window's owner takes over from it, unless another window of that owner
    // stands in front of the owner: the window system activates the next window in its
    // stacking order, so the messages a program posted at once are answered one by one.
    TWndHandle hHeir = pWnd->m_hOwner;
    if (!pWnd->m_hParent && pWnd->m_hOwner)
        for (TWndHandle h : m_topLevel)
            if (CWnd* p = FromHandle(h);
                h != hWnd && p && !p->m_fDestroying && p->m_hOwner == pWnd->m_hOwner &&
                p->IsWindowVisible() && p->IsEnabled())
            {
                hHeir = h;
                break;
            }
    // The focus leaves first: to the parent, or the top-level window that takes over.
    CWnd* pFocus = FromHandle(m_hFocus);
    if (pFocus && (pFocus == pWnd || pFocus->IsChildOf(hWnd)))
    {
        TWndHandle hNext = pWnd->m_hParent ? pWnd->m_hParent : hHeir;
        CWnd* pNext = FromHandle(hNext);
        SetFocus(pNext && !pNext->m_fDestroying ? hNext : 0);
    }
    if (m_hActive == hWnd)
    {
        m_hActive = 0;
        if (CWnd* pHeir = FromHandle(hHeir); pHeir && !pHeir->m_fDestroying)
        {
            m_hActive = hHeir;
            SendMessage(hHeir, eWmActivate, 1, static_cast<TLParam>(hWnd));
        }
    }
    ++m_iDispatchDepth;
    DestroyTree(*pWnd);
    if (--m_iDispatchDepth == 0)
        ReleaseGraveyard();
    return true;
}

void CWinModel::DestroyTree(CWnd& wnd)
{
    TWndHandle const h = wnd.m_hWnd;
    wnd.m_fDestroying = true;
    if (m_driver.m_fnDestroying)
        m_driver.m_fnDestroying(wnd);
    SendMessage(h, eWmDestroy);
    std::vector<TWndHandle> const children = wnd.m_children;
    for (TWndHandle hChild : children)
        if (CWnd* pChild = FromHandle(hChild))
            DestroyTree(*pChild);
    SendMessage(h, eWmNcDestroy);
    Unlink(wnd);
}

void CWinModel::Unlink(CWnd& wnd)
{
    TWndHandle const h = wnd.m_hWnd;
    if (CWnd* pParent = wnd.GetParent())
        Erase(pParent->m_children, h);
    Erase(m_topLevel, h);
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                  [h](STimer const& t) { return t.m_hWnd == h; }),
                   m_timers.end());
    if (CMenu* pMenu = GetMenu(h))
        pMenu->SetShownBy(nullptr, 0);
    m_menus.erase(h);
    m_accelerators.erase(h);
    if (m_hMenuWnd == h)
    {
        m_hMenuWnd = 0;
        m_iMenuPopup = -1;
        if (m_driver.m_fnMenuPopup)
            m_driver.m_fnMenuPopup(h, nullptr, -1);
    }
    if (m_hFocus == h)
        m_hFocus = 0;
    if (m_hActive == h)
        m_hActive = 0;
    auto it = m_windows.find(h);
    if (it != m_windows.end())
    {
        m_graveyard.push_back(std::move(it->second));
        m_windows.erase(it);
    }
}

void CWinModel::ReleaseGraveyard()
{
    // Hooks may destroy more windows while the dead are released; take them in turns.
    while (!m_graveyard.empty())
    {
        std::vector<std::unique_ptr<CWnd>> dead;
        dead.swap(m_graveyard);
    }
}

TWndHandle CWinModel::SetFocus(TWndHandle hWnd)
{
    TWndHandle const hOld = m_hFocus;
    CWnd* pNew = FromHandle(hWnd);
    if (hWnd != 0 && (!pNew || pNew->m_fDestroying))
        return 0;
    if (hWnd == hOld)
        return hOld;
    // Activation follows the focus to its top-level window.
    if (pNew)
    {
        TWndHandle const hTop = pNew->GetTopLevel()->m_hWnd;
        if (hTop != m_hActive)
        {
            TWndHandle const hPrevActive = m_hActive;
            m_hActive = hTop;
            if (FromHandle(hPrevActive))
                SendMessage(hPrevActive, eWmActivate, 0, static_cast<TLParam>(hTop));
            SendMessage(hTop, eWmActivate, 1, static_cast<TLParam>(hPrevActive));
            if (m_hFocus != hOld)
                return hOld; // the activation moved the focus itself
        }
    }
    if (FromHandle(hOld))
        SendMessage(hOld, eWmKillFocus, hWnd);
    m_hFocus = FromHandle(hWnd) ? hWnd : 0;
    if (m_hFocus)
    {
        // A dialog remembers which of its controls had the focus last.
        if (CWnd* pDlg = FromHandle(DialogOf(m_hFocus)); pDlg && pDlg->m_hWnd != m_hFocus)
            pDlg->m_hLastFocus = m_hFocus;
    }
    if (m_driver.m_fnFocusChanged)
        m_driver.m_fnFocusChanged(hOld, m_hFocus);
    if (m_hFocus)
        SendMessage(m_hFocus, eWmSetFocus, hOld);
    return hOld;
}

TLResult CWinModel::SendMessage(TWndHandle hWnd, unsigned int uMsg, TWParam wParam, TLParam lParam)
{
    CWnd* pWnd = FromHandle(hWnd);
    if (!pWnd)
        return 0;
    return Deliver(*pWnd, SMessage{hWnd, uMsg, wParam, lParam}, false);
}

void CWinModel::SetDriver(SWinDriver const& driver)
{
    m_driver = driver;
    std::lock_guard<std::mutex> const lock(m_threadMutex);
    m_fnThreadWake = driver.m_fnWake;
    m_fnThreadEndBox = driver.m_fnEndMessageBox;
}

void CWinModel::PostFromThread(TWndHandle hWnd, unsigned int uMsg, TWParam wParam, TLParam lParam)
{
    std::lock_guard<std::mutex> const lock(m_threadMutex);
    m_threadPosts.push_back(SMessage{hWnd, uMsg, wParam, lParam});
    if (m_fnThreadWake)
        m_fnThreadWake();
}

void CWinModel::EndMessageBoxesFromThread()
{
    std::lock_guard<std::mutex> const lock(m_threadMutex);
    m_fBoxesEnded = true;
    if (m_fnThreadEndBox)
        m_fnThreadEndBox();
}

bool CWinModel::HasThreadPosts() const
{
    std::lock_guard<std::mutex> const lock(m_threadMutex);
    return !m_threadPosts.empty();
}

void CWinModel::TakeThreadPosts()
{
    std::vector<SMessage> posts;
    {
        std::lock_guard<std::mutex> const lock(m_threadMutex);
        posts.swap(m_threadPosts);
    }
    for (SMessage const& msg : posts)
        PostMessage(msg.m_hWnd, msg.m_uMsg, msg.m_wParam, msg.m_lParam);
}

bool CWinModel::DecodePicture(std::string_view bytes, SPicture& picture) const
{
    // No driver's image reader takes metafiles; the layer reads its own.
    if (IsEnhancedMetafile(bytes))
        return DecodeEnhancedMetafile(bytes, picture);
    return m_driver.m_fnDecodePicture && m_driver.m_fnDecodePicture(bytes, picture);
}

bool CWinModel::PostMessage(TWndHandle hWnd, unsigned int uMsg, TWParam wParam, TLParam lParam)
{
    if (!FromHandle(hWnd))
        return false;
    m_queue.push_back(SMessage{hWnd, uMsg, wParam, lParam});
    return true;
}

void CWinModel::NotifyParent(TWndHandle hControl, unsigned int uCode)
{
    CWnd* pControl = FromHandle(hControl);
    if (!pControl)
        return;
    TWParam const wParam = MakeWParam(static_cast<unsigned>(pControl->m_iId), uCode);
    if (SendMessage(hControl, eWmReflect + eWmCommand, wParam, static_cast<TLParam>(hControl)))
        return;
    if (CWnd* pParent = FromHandle(hControl) ? FromHandle(hControl)->GetParent() : nullptr)
        SendMessage(pParent->m_hWnd, eWmCommand, wParam, static_cast<TLParam>(hControl));
}

SCtlColor CWinModel::GetCtlColor(TWndHandle hWnd)
{
    SCtlColor colours;
    CWnd* pWnd = FromHandle(hWnd);
    if (!pWnd)
        return colours;
    if (SendMessage(hWnd, eWmReflect + eWmCtlColor, 0, reinterpret_cast<TLParam>(&colours)))
        return colours;
    colours = SCtlColor{};
    bool const fEdit = pWnd->m_eKind == EWndKind::eEdit || pWnd->m_eKind == EWndKind::eEditBrowse;
    if (!fEdit || !pWnd->IsEnabled() || (pWnd->m_uStyle & eEsReadOnly) != 0)
        colours.m_crBackground = s_crButtonFace;
    return colours;
}

unsigned int CWinModel::RegisterMessage(wchar_t const* pszName)
{
    return RegisterNamedMessage(pszName);
}

bool CWinModel::SetTimer(TWndHandle hWnd, unsigned int uId, std::uint32_t uElapseMs)
{
    if (!FromHandle(hWnd))
        return false;
    std::uint32_t const uDue = Now() + uElapseMs;
    for (STimer& t : m_timers)
        if (t.m_hWnd == hWnd && t.m_uId == uId)
        {
            t.m_uElapse = uElapseMs;
            t.m_uDue = uDue;
            return true;
        }
    m_timers.push_back(STimer{hWnd, uId, uElapseMs, uDue, false});
    return true;
}

bool CWinModel::KillTimer(TWndHandle hWnd, unsigned int uId)
{
    auto const it =
        std::find_if(m_timers.begin(), m_timers.end(),
                     [&](STimer const& t) { return t.m_hWnd == hWnd && t.m_uId == uId; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    // A tick already queued for it is not delivered any more.
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [&](SMessage const& m) {
                                     return m.m_hWnd == hWnd && m.m_uMsg == eWmTimer &&
                                            m.m_wParam == uId;
                                 }),
                  m_queue.end());
    return true;
}

int CWinModel::AddIdleHandler(TIdleHandler handler)
{
    int const iToken = m_iNextIdleToken++;
    m_idle.emplace_back(iToken, std::move(handler));
    return iToken;
}

void CWinModel::RemoveIdleHandler(int iToken)
{
    m_idle.erase(std::remove_if(m_idle.begin(), m_idle.end(),
                                [iToken](auto const& e) { return e.first == iToken; }),
                 m_idle.end());
}

bool CWinModel::RunIdle()
{
    bool fRan = false;
    for (int iCount = 0; iCount < s_iMaxIdleRounds && m_queue.empty(); ++iCount)
    {
        bool fMore = false;
        auto const handlers = m_idle; // a handler may remove itself
        for (auto const& [iToken, handler] : handlers)
        {
            fRan = true;
            if (handler(iCount))
                fMore = true;
        }
        if (!fMore)
            break;
    }
    return fRan;
}

bool CWinModel::NextTimerDue(std::uint32_t& uMs) const
{
    bool fAny = false;
    std::uint32_t const uNow = Now();
    for (STimer const& t : m_timers)
    {
        if (t.m_fPending)
            continue;
        auto const iLeft = static_cast<std::int32_t>(t.m_uDue - uNow);
        std::uint32_t const uLeft = iLeft > 0 ? static_cast<std::uint32_t>(iLeft) : 0;
        if (!fAny || uLeft < uMs)
            uMs = uLeft;
        fAny = true;
    }
    return fAny;
}

bool CWinModel::PostDueTimer()
{
    std::uint32_t const uNow = Now();
    for (STimer& t : m_timers)
        if (!t.m_fPending && static_cast<std::int32_t>(uNow - t.m_uDue) >= 0)
        {
            t.m_fPending = true;
            t.m_uDue = uNow + t.m_uElapse;
            m_queue.push_back(SMessage{t.m_hWnd, eWmTimer, t.m_uId, 0});
            return true;
        }
    return false;
}

TWndHandle CWinModel::DialogOf(TWndHandle hWnd) const
{
    CWnd* p = FromHandle(hWnd);
    TWndHandle hDialog = 0;
    for (; p; p = p->GetParent())
        if (p->m_eKind == EWndKind::eDialog)
            hDialog = p->m_hWnd; // the outermost dialog handles the keys
    return hDialog;
}

void CWinModel::Dispatch(SMessage const& msg)
{
    CWnd* pWnd = FromHandle(msg.m_hWnd);
    if (!pWnd)
        return;
    if (msg.m_uMsg == eWmTimer)
        for (STimer& t : m_timers)
            if (t.m_hWnd == msg.m_hWnd && t.m_uId == msg.m_wParam)
                t.m_fPending = false;
    Deliver(*pWnd, msg, true);
}

bool CWinModel::StepOnce(bool fWaitForInput, bool& fInputEnded)
{
    TakeThreadPosts();
    if (!m_queue.empty())
    {
        SMessage const msg = m_queue.front();
        m_queue.pop_front();
        if (TranslateAccelerator(msg) || TranslateMdiKey(msg))
            return true;
        TWndHandle const hDlg = DialogOf(msg.m_hWnd);
        if (hDlg == 0 || !IsDialogMessage(hDlg, msg))
            Dispatch(msg);
        return true;
    }
    RunIdle();
    if (!m_queue.empty())
        return true;
    if (PostDueTimer())
        return true;
    if (!fWaitForInput)
        return false;
    SInputEvent input;
    if (!m_pInput || !m_pInput->NextInput(input))
    {
        fInputEnded = true;
        return false;
    }
    ApplyInput(input);
    return true;
}

int CWinModel::PumpMessages()
{
    int iCount = 0;
    bool fEnded = false;
    for (;;)
    {
        std::size_t const uBefore = m_queue.size();
        if (!StepOnce(false, fEnded))
            break;
        if (uBefore > 0)
            ++iCount;
    }
    return iCount;
}

bool CWinModel::RunUntil(std::function<bool()> const& fDone)
{
    bool fEnded = false;
    while (!fDone())
    {
        if (!StepOnce(true, fEnded) && fEnded)
            return false;
    }
    return true;
}

bool CWinModel::IsKeyDown(unsigned int uVk) const
{
    return uVk < 256 && m_fKeys[uVk];
}

void CWinModel::ApplyInput(SInputEvent const& input)
{
    TWndHandle const hTarget = m_hFocus ? m_hFocus : m_hActive;
    if (MenuKey(input))
        return;
    switch (input.m_eKind)
    {
    case SInputEvent::eChar:
        PostMessage(hTarget, eWmChar, input.m_uCode, 1);
        break;
    case SInputEvent::eKey:
    {
        // The modifiers are down while the key's messages are handled, and up after.
        auto const hold = [this, &input](bool fDown)
        {
            m_fKeys[eVkShift] = fDown && input.m_fShift;
            m_fKeys[eVkControl] = fDown && input.m_fControl;
        };
        // F10 and Alt alone are system keys: their release is the menu key.
        bool const fSys = input.m_uCode == eVkF10 || input.m_uCode == eVkMenu;
        m_fLoneSysKey = fSys;
        hold(true);
        if (input.m_uCode < 256)
            m_fKeys[input.m_uCode] = true;
        PostMessage(hTarget, fSys ? eWmSysKeyDown : eWmKeyDown, input.m_uCode,
                    input.m_fRepeat ? static_cast<TLParam>(0x40000001) : 1);
        // The keys that make characters, as the message loop's translation gives them.
        if (input.m_uCode == eVkBack || input.m_uCode == eVkReturn || input.m_uCode == eVkEscape ||
            input.m_uCode == eVkTab || input.m_uCode == eVkSpace)
            PostMessage(hTarget, eWmChar, input.m_uCode, 1);
        // Handle the press now, so that the keys read as held.
        while (!m_queue.empty())
        {
            bool fEnded = false;
            StepOnce(false, fEnded);
        }
        if (input.m_uCode < 256)
            m_fKeys[input.m_uCode] = false;
        hold(false);
        PostMessage(m_hFocus ? m_hFocus : m_hActive, fSys ? eWmSysKeyUp : eWmKeyUp, input.m_uCode,
                    static_cast<TLParam>(0xC0000001u));
        break;
    }
    case SInputEvent::eAltChar:
        m_fLoneSysKey = false;
        m_fKeys[eVkMenu] = true;
        PostMessage(hTarget, eWmSysKeyDown, eVkMenu, s_lAltFlag | 1);
        PostMessage(hTarget, eWmSysChar, input.m_uCode, s_lAltFlag | 1);
        while (!m_queue.empty())
        {
            bool fEnded = false;
            StepOnce(false, fEnded);
        }
        m_fKeys[eVkMenu] = false;
        PostMessage(m_hFocus ? m_hFocus : m_hActive, eWmSysKeyUp, eVkMenu,
                    static_cast<TLParam>(0xC0000001u));
        break;
    case SInputEvent::ePaste:
        m_sClipboard = input.m_sText;
        PostMessage(hTarget, eWmPaste);
        break;
    case SInputEvent::eClick:
        if (CWnd* pHit = FromHandle(input.m_hWnd))
        {
            PostMessage(pHit->m_hWnd, eWmLButtonDown, 1, 0);
            PostMessage(pHit->m_hWnd, eWmLButtonUp, 0, 0);
        }
        else if (CWnd* pActive = FromHandle(m_hActive))
        {
            // The control may lie in a group inside the window: search the whole tree.
            std::vector<CWnd*> stack{pActive};
            while (!stack.empty())
            {
                CWnd* p = stack.back();
                stack.pop_back();
                if (p != pActive && p->m_iId == static_cast<int>(input.m_uCode))
                {
                    PostMessage(p->m_hWnd, eWmLButtonDown, 1, 0);
                    PostMessage(p->m_hWnd, eWmLButtonUp, 0, 0);
                    break;
                }
                for (auto it = p->m_children.rbegin(); it != p->m_children.rend(); ++it)
                    if (CWnd* c = FromHandle(*it))
                        stack.push_back(c);
            }
        }
        break;
    case SInputEvent::eClose:
        // The close box of a disabled window (a modal dialog's owner) does nothing.
        if (CWnd* p = FromHandle(FromHandle(input.m_hWnd) ? input.m_hWnd : m_hActive);
            p && p->IsEnabled() && p->GetTopLevel()->IsEnabled())
            PostMessage(p->m_hWnd, eWmClose);
        break;
    case SInputEvent::eCall:
        if (input.m_fnCall)
            input.m_fnCall();
        break;
    case SInputEvent::eMouseDown:
    case SInputEvent::eMouseMove:
    case SInputEvent::eMouseUp:
    case SInputEvent::eDoubleClick:
    case SInputEvent::eWheel:
    case SInputEvent::eMouseLeave:
    case SInputEvent::eRightClick:
        ApplyMouseInput(input);
        break;
    case SInputEvent::eWindowPlaced:
        ApplyWindowPlaced(input);
        break;
    case SInputEvent::eMenuOpen:
        OpenMenuPopup(input.m_hWnd, input.m_uCode);
        break;
    case SInputEvent::eMenuCommand:
        ChooseMenuItem(input.m_hWnd, input.m_uCode);
        break;
    case SInputEvent::eMenuClose:
        CloseMenu();
        break;
    }
}

TFontHandle CWinModel::CreateFont(SFontDesc const& desc)
{
    m_fonts.push_back(desc);
    return static_cast<TFontHandle>(m_fonts.size());
}

TFontHandle CWinModel::FindOrCreateFont(SFontDesc const& desc)
{
    for (std::size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].m_sFace == desc.m_sFace &&
            m_fonts[i].m_iPointHeight10 == desc.m_iPointHeight10 &&
            m_fonts[i].m_iWeight == desc.m_iWeight)
            return static_cast<TFontHandle>(i + 1);
    return CreateFont(desc);
}

SFontDesc const* CWinModel::GetFontDesc(TFontHandle hFont) const
{
    static SFontDesc const s_system{L"System", 100, 700, 16, 7};
    if (hFont == 0 || hFont > m_fonts.size())
        return &s_system;
    return &m_fonts[hFont - 1];
}

int CWinModel::MeasureText(TFontHandle hFont, std::wstring const& sText) const
{
    SFontDesc const& desc = *GetFontDesc(hFont);
    if (m_driver.m_fnMeasureText)
        return m_driver.m_fnMeasureText(desc, sText);
    return static_cast<int>(sText.size()) * desc.m_iAveCharWidth;
}

void CWinModel::SetMenu(TWndHandle hWnd, CMenu* pMenu)
{
    if (!FromHandle(hWnd))
        return;
    if (CMenu* pOld = GetMenu(hWnd))
        pOld->SetShownBy(nullptr, 0);
    if (m_hMenuWnd == hWnd)
        CloseMenu();
    if (pMenu)
    {
        m_menus[hWnd] = pMenu;
        pMenu->SetShownBy(this, hWnd);
    }
    else
        m_menus.erase(hWnd);
    if (m_driver.m_fnMenuChanged)
        m_driver.m_fnMenuChanged(hWnd, pMenu);
}

CMenu* CWinModel::GetMenu(TWndHandle hWnd) const
{
    auto const it = m_menus.find(hWnd);
    return it == m_menus.end() ? nullptr : it->second;
}

void CWinModel::SetCursorResource(TWndHandle hWnd, unsigned int uiId)
{
    bool const fChanged = uiId != m_uiCursorResource;
    m_uiCursorResource = uiId;
    if (fChanged && m_driver.m_fnCursorChanged)
        m_driver.m_fnCursorChanged(hWnd, uiId);
}

unsigned int CWinModel::TrackPopupMenu(TWndHandle hOwner, CMenu const& popup, SPoint ptScreen)
{
    if (m_menuResponder)
        return m_menuResponder(popup, ptScreen);
    if (m_driver.m_fnTrackPopup)
        return m_driver.m_fnTrackPopup(hOwner, popup, ptScreen);
    return 0;
}

int CWinModel::MessageBox(TWndHandle hOwner, std::wstring const& sText,
                          std::wstring const& sCaption, unsigned int uType)
{
    SMessageBoxRequest request{hOwner, sText, sCaption, uType, 0};
    bool fEnded = false;
    {
        std::lock_guard<std::mutex> const lock(m_threadMutex);
        fEnded = m_fBoxesEnded;
    }
    int iAnswer = 0;
    if (!fEnded && m_responder)
        iAnswer = m_responder(request);
    else if (!fEnded && m_driver.m_fnMessageBox)
        iAnswer = m_driver.m_fnMessageBox(request);
    if (iAnswer == 0)
    {
        // Nobody to ask: the answer that changes least.
        switch (uType & eMbTypeMask)
        {
        case eMbOk:
            iAnswer = eIdOk;
            break;
        case eMbYesNo:
            iAnswer = eIdNo;
            break;
        default:
            iAnswer = eIdCancel;
            break;
        }
    }
    request.m_iAnswer = iAnswer;
    m_boxes.push_back(request);
    return iAnswer;
}

// ---------------------------------------------------------------------------------------
// CScriptedInput

CScriptedInput& CScriptedInput::Type(std::wstring const& sText)
{
    for (wchar_t c : sText)
    {
        SInputEvent e;
        e.m_eKind = SInputEvent::eChar;
        e.m_uCode = static_cast<unsigned>(c);
        m_events.push_back(e);
    }
    return *this;
}

CScriptedInput& CScriptedInput::Key(unsigned int uVk, bool fShift, bool fControl)
{
    SInputEvent e;
    e.m_eKind = SInputEvent::eKey;
    e.m_uCode = uVk;
    e.m_fShift = fShift;
    e.m_fControl = fControl;
    m_events.push_back(e);
    return *this;
}

CScriptedInput& CScriptedInput::Alt(wchar_t c)
{
    SInputEvent e;
    e.m_eKind = SInputEvent::eAltChar;
    e.m_uCode = static_cast<unsigned>(c);
    m_events.push_back(e);
    return *this;
}

CScriptedInput& CScriptedInput::Paste(std::wstring const& sText)
{
    SInputEvent e;
    e.m_eKind = SInputEvent::ePaste;
    e.m_sText = sText;
    m_events.push_back(e);
    return *this;
}

CScriptedInput& CScriptedInput::Click(int iControlId)
{
    SInputEvent e;
    e.m_eKind = SInputEvent::eClick;
    e.m_uCode = static_cast<unsigned>(iControlId);
    m_events.push_back(e);
    return *this;
}

CScriptedInput& CScriptedInput::Close()
{
    SInputEvent e;
    e.m_eKind = SInputEvent::eClose;
    m_events.push_back(e);
    return *this;
}

CScriptedInput& CScriptedInput::Call(std::function<void()> fn)
{
    SInputEvent e;
    e.m_eKind = SInputEvent::eCall;
    e.m_fnCall = std::move(fn);
    m_events.push_back(std::move(e));
    return *this;
}

bool CScriptedInput::NextInput(SInputEvent& input)
{
    if (m_events.empty())
        return false;
    input = std::move(m_events.front());
    m_events.pop_front();
    return true;
}
