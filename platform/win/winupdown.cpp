/*
 * Keeps a position inside a range and moves it by clicks on two arrows or by keys pressed in a
 * buddy window. UpDownProc answers the control's messages from the CUpDownState held by the
 * window, and both clicks and the buddy's hook end in Step. Step reads the buddy's text, asks the
 * parent, moves the position, writes it back and reports it. Those calls run other handlers that
 * may destroy the control, so Step and the click handling look the window up again by its handle.
 */
#include "winupdown.h"

#include "winlists.h"
#include "winprocs.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>

namespace
{
CUpDownState* StateOf(CWnd& wnd)
{
    return dynamic_cast<CUpDownState*>(wnd.GetKindState());
}

CUpDownState& KindState(CWnd& wnd)
{
    if (CUpDownState* p = StateOf(wnd))
        return *p;
    wnd.SetKindState(std::make_unique<CUpDownState>(wnd.GetModel()));
    return *StateOf(wnd);
}

int Lowest(CUpDownState const& st)
{
    return std::min(st.m_iLower, st.m_iUpper);
}
int Highest(CUpDownState const& st)
{
    return std::max(st.m_iLower, st.m_iUpper);
}

// The C runtime's grouping character, when it is a single one.
wchar_t ThousandsSeparator()
{
    char const* psz = std::localeconv()->thousands_sep;
    // A separator of several bytes, or a byte from 0x80 up, counts as none, since a plain cast
    // would not widen it to the right character.
    return psz && psz[0] && !psz[1] && static_cast<unsigned char>(psz[0]) < 0x80
               ? static_cast<wchar_t>(psz[0])
               : L'\0';
}

std::wstring PositionText(CWnd const& wnd, int iPos)
{
    std::wstring s = std::to_wstring(std::abs(iPos));
    wchar_t const cSep = (wnd.GetStyle() & eUdsNoThousands) ? L'\0' : ThousandsSeparator();
    // Groups from the right: for 12345 the loop starts at 5 - 3 = 2 and gives 12,345 with a comma.
    // The sign is added afterwards, or -123 would become -,123.
    if (cSep)
        for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3)
            s.insert(static_cast<std::size_t>(i), 1, cSep);
    return iPos < 0 ? L"-" + s : s;
}

// The buddy's text as a position: a whole number within the range, grouping ignored.
bool BuddyPosition(CWnd const& wnd, CUpDownState const& st, int& iPos)
{
    CWnd const* pBuddy = wnd.GetModel().FromHandle(st.m_hBuddy);
    if (!pBuddy)
        return false;
    std::wstring s = pBuddy->GetText();
    if (wchar_t const cSep = ThousandsSeparator())
        std::erase(s, cSep);
    while (!s.empty() && std::iswspace(static_cast<wint_t>(s.back())))
        s.pop_back();
    wchar_t const* pBegin = s.c_str();
    wchar_t* pEnd = nullptr;
    long const l = std::wcstol(pBegin, &pEnd, 10);
    // The whole text must be a number, so "12a" fails. Empty text needs its own test, because
    // there the parse also ends at the string's end. A number too big for long comes back as a
    // limit of long, outside the range. On failure iPos stays untouched.
    if (s.empty() || pEnd != pBegin + s.size() || l < Lowest(st) || l > Highest(st))
        return false;
    iPos = static_cast<int>(l);
    return true;
}

void ShowInBuddy(CWnd& wnd, CUpDownState const& st)
{
    if ((wnd.GetStyle() & eUdsSetBuddyInt) == 0)
        return;
    CWnd* pBuddy = wnd.GetModel().FromHandle(st.m_hBuddy);
    std::wstring const sText = PositionText(wnd, st.m_iPos);
    // Only a new text: the buddy would report a change for the same one.
    if (pBuddy && pBuddy->GetText() != sText)
        pBuddy->SetWindowText(sText);
}

void TakeBuddyPosition(CWnd& wnd, CUpDownState& st)
{
    int iPos = 0;
    if ((wnd.GetStyle() & eUdsSetBuddyInt) && BuddyPosition(wnd, st, iPos))
        st.m_iPos = iPos;
}

// One step of an arrow: +1 up (towards the upper limit), -1 down.
void Step(CWnd& wnd, int iDirection)
{
    CWinModel& model = wnd.GetModel();
    TWndHandle const h = wnd.GetHandle();
    CUpDownState& st = KindState(wnd);
    TakeBuddyPosition(wnd, st);
    SNmUpDown nm;
    nm.m_iPos = st.m_iPos;
    // In the default range of 100 down to 0 the upper limit is the smaller number, so the up arrow
    // at 10 asks for -1 and leads to 9.
    nm.m_iDelta = st.m_iUpper < st.m_iLower ? -iDirection : iDirection;
    TLResult const lCancel = SendNotify(wnd, eUdnDeltaPos, nm.m_hdr);
    // The parent's handler may have destroyed the control or changed its position or range, so wnd
    // and st are not used from here on.
    CWnd* pWnd = model.FromHandle(h);
    CUpDownState* pSt = pWnd ? StateOf(*pWnd) : nullptr;
    if (!pSt)
        return;
    if (lCancel == 0 && nm.m_iDelta != 0)
    {
        // The parent may have made the step larger. Wrapping lands exactly on the other end and
        // carries nothing over: in 0 to 10, 9 plus 5 gives 0 with eUdsWrap and 10 without.
        int iPos = pSt->m_iPos + nm.m_iDelta;
        if (iPos > Highest(*pSt))
            iPos = (pWnd->GetStyle() & eUdsWrap) ? Lowest(*pSt) : Highest(*pSt);
        else if (iPos < Lowest(*pSt))
            iPos = (pWnd->GetStyle() & eUdsWrap) ? Highest(*pSt) : Lowest(*pSt);
        pSt->m_iPos = iPos;
        ShowInBuddy(*pWnd, *pSt);
    }
    pWnd = model.FromHandle(h);
    pSt = pWnd ? StateOf(*pWnd) : nullptr;
    if (!pSt)
        return;
    if (CWnd* pParent = pWnd->GetParent())
        model.SendMessage(pParent->GetHandle(), eWmVScroll,
                          MakeWParam(eSbThumbPosition, static_cast<unsigned>(pSt->m_iPos)),
                          static_cast<TLParam>(h));
}

// The up-down control takes its buddy's Up and Down keys.
class CBuddyHook : public CWndHook
{
public:
    explicit CBuddyHook(TWndHandle hUpDown) : m_hUpDown(hUpDown) {}
    TLResult OnMessage(CWnd& wnd, SMessage const& msg, CNextHook const& next) override
    {
        if (msg.m_uMsg != eWmKeyDown || (msg.m_wParam != eVkUp && msg.m_wParam != eVkDown))
            return next(msg);
        CWnd* pUpDown = wnd.GetModel().FromHandle(m_hUpDown);
        if (!pUpDown || (pUpDown->GetStyle() & eUdsArrowKeys) == 0 || !pUpDown->IsEnabled())
            return next(msg);
        // The key stops here, so the buddy's own handling does not see it. Step can run code that
        // replaces this hook, so no member is read after it.
        Step(*pUpDown, msg.m_wParam == eVkUp ? 1 : -1);
        return 0;
    }

private:
    TWndHandle m_hUpDown;
};

// With an alignment the control moves into the buddy's end, the buddy's height, and the
// buddy narrows by the control's width.
void AlignWithBuddy(CWnd& wnd, CWnd& buddy)
{
    std::uint32_t const uStyle = wnd.GetStyle();
    if ((uStyle & (eUdsAlignRight | eUdsAlignLeft)) == 0 || buddy.GetParent() != wnd.GetParent())
        return;
    SRect const rb = buddy.GetRect();
    // The limit keeps the buddy's new width from going negative. With a buddy from 0 to 100 and a
    // control 16 wide, right alignment puts the control at 84 to 100 and leaves the buddy 0 to 84.
    // Right wins when both styles are set.
    int const cx = std::min(wnd.GetRect().Width(), rb.Width());
    if (uStyle & eUdsAlignRight)
    {
        wnd.MoveWindow(SRect{rb.m_right - cx, rb.m_top, rb.m_right, rb.m_bottom});
        buddy.MoveWindow(SRect{rb.m_left, rb.m_top, rb.m_right - cx, rb.m_bottom});
    }
    else
    {
        wnd.MoveWindow(SRect{rb.m_left, rb.m_top, rb.m_left + cx, rb.m_bottom});
        buddy.MoveWindow(SRect{rb.m_left + cx, rb.m_top, rb.m_right, rb.m_bottom});
    }
}
} // namespace

CUpDownState::~CUpDownState()
{
    SetBuddy(0, 0);
}

void CUpDownState::SetBuddy(TWndHandle hBuddy, TWndHandle hUpDown)
{
    // The hook must leave the old buddy's chain before it is deleted. A buddy that is already
    // destroyed is not found, and then only the delete remains.
    if (CWnd* pOld = m_model.FromHandle(m_hBuddy); pOld && m_pBuddyHook)
        pOld->Unhook(m_pBuddyHook);
    delete m_pBuddyHook;
    m_pBuddyHook = nullptr;
    CWnd* pNew = m_model.FromHandle(hBuddy);
    m_hBuddy = pNew ? hBuddy : 0;
    if (pNew)
    {
        m_pBuddyHook = new CBuddyHook(hUpDown);
        pNew->Hook(m_pBuddyHook);
    }
}

CUpDownState const* UpDownStateOf(CWnd const& wnd)
{
    return wnd.GetKind() == EWndKind::eUpDown
               ? dynamic_cast<CUpDownState const*>(wnd.GetKindState())
               : nullptr;
}

CUpDownState::EArrow UpDownArrowAt(CWnd const& wnd, SPoint pt)
{
    SRect const rc = wnd.GetClientRect();
    if (pt.m_x < rc.m_left || pt.m_x >= rc.m_right || pt.m_y < rc.m_top || pt.m_y >= rc.m_bottom)
        return CUpDownState::eNone;
    return pt.m_y < rc.m_top + rc.Height() / 2 ? CUpDownState::eUp : CUpDownState::eDown;
}

char const* UpDownMessageName(unsigned int uMsg)
{
    switch (uMsg)
    {
    case eUdmSetRange:
        return "eUdmSetRange";
    case eUdmGetRange:
        return "eUdmGetRange";
    case eUdmSetPos:
        return "eUdmSetPos";
    case eUdmGetPos:
        return "eUdmGetPos";
    case eUdmSetBuddy:
        return "eUdmSetBuddy";
    case eUdmGetBuddy:
        return "eUdmGetBuddy";
    default:
        return nullptr;
    }
}

TLResult SWndProcs::UpDownProc(CWnd& wnd, SMessage const& msg)
{
    CUpDownState& st = KindState(wnd);
    // The cast to 16 bits brings the sign back: the word 0xFFFF becomes -1, not 65535.
    auto const toShort = [](std::uintptr_t v)
    { return static_cast<int>(static_cast<std::int16_t>(v)); };
    switch (msg.m_uMsg)
    {
    case eWmCreate:
        if (wnd.m_sClassName.empty())
            wnd.m_sClassName = s_pszUpDownClass;
        return 0;
    case eWmGetDlgCode:
        return 0;
    case eWmNcDestroy:
        // Takes the hook out while the window is being destroyed; the destructor's own SetBuddy
        // call then finds no buddy left.
        st.SetBuddy(0, 0);
        return DefWindowProc(wnd, msg);
    case eWmLButtonDown:
    case eWmLButtonDblClk: // a quick second press steps again
    {
        CUpDownState::EArrow const eArrow = UpDownArrowAt(wnd, PointFromLParam(msg.m_lParam));
        if (!wnd.IsEnabled() || eArrow == CUpDownState::eNone)
            return 0;
        st.m_ePressed = eArrow;
        wnd.Invalidate();
        // The handle and the arrow are kept in locals because SetFocus may run handlers that
        // destroy the control, and st with it.
        TWndHandle const h = wnd.m_hWnd;
        if (CWnd* pBuddy = wnd.m_model.FromHandle(st.m_hBuddy);
            pBuddy && pBuddy->GetKind() == EWndKind::eEdit && wnd.m_model.GetFocus() != st.m_hBuddy)
            wnd.m_model.SetFocus(st.m_hBuddy);
        if (CWnd* p = wnd.m_model.FromHandle(h))
            Step(*p, eArrow == CUpDownState::eUp ? 1 : -1);
        return 0;
    }
    case eWmLButtonUp:
        if (st.m_ePressed != CUpDownState::eNone)
        {
            st.m_ePressed = CUpDownState::eNone;
            wnd.Invalidate();
        }
        return 0;
    case eUdmSetRange:
        st.m_iUpper = toShort(LowWord(static_cast<std::uintptr_t>(msg.m_lParam)));
        st.m_iLower = toShort(HighWord(static_cast<std::uintptr_t>(msg.m_lParam)));
        return 0;
    case eUdmGetRange:
        return static_cast<TLResult>(
            MakeWParam(static_cast<unsigned>(st.m_iUpper), static_cast<unsigned>(st.m_iLower)));
    case eUdmSetPos:
    {
        int const iOld = st.m_iPos;
        st.m_iPos = std::clamp(toShort(LowWord(static_cast<std::uintptr_t>(msg.m_lParam))),
                               Lowest(st), Highest(st));
        ShowInBuddy(wnd, st);
        return static_cast<TLResult>(iOld);
    }
    case eUdmGetPos:
    {
        bool fError = false;
        if ((wnd.m_uStyle & eUdsSetBuddyInt) && wnd.m_model.FromHandle(st.m_hBuddy))
        {
            int iPos = 0;
            // Text that is no number within the range sets the high word to 1, while the low word
            // keeps the last position: in 0 to 100, "250" gives the old value and the error.
            fError = !BuddyPosition(wnd, st, iPos);
            if (!fError)
                st.m_iPos = iPos;
        }
        return static_cast<TLResult>(
            MakeWParam(static_cast<unsigned>(st.m_iPos), fError ? 1u : 0u));
    }
    case eUdmSetBuddy:
    {
        TWndHandle const hOld = st.m_hBuddy;
        st.SetBuddy(static_cast<TWndHandle>(msg.m_wParam), wnd.m_hWnd);
        if (CWnd* pBuddy = wnd.m_model.FromHandle(st.m_hBuddy))
            AlignWithBuddy(wnd, *pBuddy);
        return static_cast<TLResult>(hOld);
    }
    case eUdmGetBuddy:
        // The buddy can be destroyed without the state being told, so a handle that no longer
        // leads to a window is answered as 0.
        return static_cast<TLResult>(wnd.m_model.FromHandle(st.m_hBuddy) ? st.m_hBuddy : 0);
    default:
        return DefWindowProc(wnd, msg);
    }
}
