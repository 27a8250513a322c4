// The tooltip kind's procedure and the hook through which it watches its tools (wintooltip.h).
#include "wintooltip.h"

#include "winbuttons.h"
#include "winprocs.h"

#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr int s_iBelowPointer = 20; // the pointer's own height: the tip shows under it
constexpr int s_iMarginX = 4;
constexpr int s_iMarginY = 2;

// Watches one tool's window for the tip: the pointer's moves, presses and leaving, and the
// window's end.
class CToolHook : public CWndHook
{
public:
    CToolHook(CWinModel& model, TWndHandle hTip, TWndHandle hTool)
        : m_model(model), m_hTip(hTip), m_hTool(hTool)
    {
    }
    TLResult OnMessage(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    CWinModel& m_model;
    TWndHandle m_hTip;
    TWndHandle m_hTool;
};

struct STool
{
    unsigned int m_uFlags = 0;
    TWndHandle m_hOwner = 0;
    std::uintptr_t m_uId = 0;
    std::wstring m_sText;
    std::unique_ptr<CToolHook> m_pHook; // watches the tool's window
};

class CToolTipState : public CWndKindState
{
public:
    std::vector<STool> m_tools;
    TWndHandle m_hHover = 0;      // the tool waiting for the delay
    TWndHandle m_hSuppressed = 0; // pressed on: no tip until the pointer leaves it
    TWndHandle m_hShown = 0;      // whose text shows
    std::wstring m_sShown;
    SPoint m_ptScreen; // the pointer, as the last move on a tool had it
};

CToolTipState* StateOf(CWnd const& tip)
{
    return tip.GetKind() == EWndKind::eToolTip ? dynamic_cast<CToolTipState*>(tip.GetKindState())
                                               : nullptr;
}

void Hide(CWnd& tip, CToolTipState& state)
{
    state.m_hShown = 0;
    state.m_sShown.clear();
    if (tip.GetStyle() & eWsVisible)
        tip.ShowWindow(false);
}

// Forgets whatever waits for or shows the tool.
void Forget(CWnd& tip, CToolTipState& state, TWndHandle hTool)
{
    if (state.m_hHover == hTool)
    {
        state.m_hHover = 0;
        tip.GetModel().KillTimer(tip.GetHandle(), s_uToolTipTimer);
    }
    if (state.m_hShown == hTool)
        Hide(tip, state);
    if (state.m_hSuppressed == hTool)
        state.m_hSuppressed = 0;
}

void RemoveTool(CWnd& tip, CToolTipState& state, std::size_t i)
{
    STool& tool = state.m_tools[i];
    TWndHandle const hTool = static_cast<TWndHandle>(tool.m_uId);
    if (tool.m_pHook)
        if (CWnd* pTool = tip.GetModel().FromHandle(hTool))
            pTool->Unhook(tool.m_pHook.get());
    if (tool.m_uFlags & eTtfIdIsHwnd)
        Forget(tip, state, hTool);
    state.m_tools.erase(state.m_tools.begin() + static_cast<std::ptrdiff_t>(i));
}

void Show(CWnd& tip, CToolTipState& state, STool const& tool)
{
    CWinModel& model = tip.GetModel();
    std::wstring const sText =
        (tip.GetStyle() & eTtsNoPrefix) ? tool.m_sText : TextAsShown(tool.m_sText);
    if (sText.empty())
        return;
    SFontDesc const& font = *model.GetFontDesc(tip.GetFont());
    int const cx = model.MeasureText(tip.GetFont(), sText) + 2 * s_iMarginX;
    int const cy = font.m_iHeight + 2 * s_iMarginY;
    SPoint const pt{state.m_ptScreen.m_x, state.m_ptScreen.m_y + s_iBelowPointer};
    state.m_hShown = static_cast<TWndHandle>(tool.m_uId);
    state.m_sShown = sText;
    tip.MoveWindow(SRect{pt.m_x, pt.m_y, pt.m_x + cx, pt.m_y + cy});
    tip.Invalidate();
    model.PlaceInZOrder(tip.GetHandle(), true);
    tip.ShowWindow(true);
}

// What the tool's window receives, as the tip learns it.
void Relay(CWinModel& model, TWndHandle hTip, TWndHandle hTool, SMessage const& msg)
{
    CWnd* pTip = model.FromHandle(hTip);
    CToolTipState* pState = pTip ? StateOf(*pTip) : nullptr;
    if (!pState)
        return;
    switch (msg.m_uMsg)
    {
    case eWmMouseMove:
    {
        if (msg.m_wParam & eMkLButton)
            return;
        pState->m_ptScreen = model.ClientToScreen(hTool, PointFromLParam(msg.m_lParam));
        model.TrackMouseLeave(hTool);
        if (pState->m_hSuppressed == hTool || pState->m_hShown == hTool)
            return;
        CWnd* pTool = model.FromHandle(hTool);
        if (!(pTip->GetStyle() & eTtsAlwaysTip) &&
            (!pTool || pTool->GetTopLevel()->GetHandle() != model.GetActiveWindow()))
            return;
        if (pState->m_hShown)
            Hide(*pTip, *pState);
        // Every move starts the delay again: the tip waits for the pointer to rest.
        pState->m_hHover = hTool;
        model.SetTimer(hTip, s_uToolTipTimer, s_uToolTipDelayMs);
        return;
    }
    case eWmMouseLeave:
        Forget(*pTip, *pState, hTool);
        return;
    case eWmLButtonDown:
    case eWmLButtonDblClk:
        Forget(*pTip, *pState, hTool);
        pState->m_hSuppressed = hTool;
        model.TrackMouseLeave(hTool); // the pointer is on it: its leaving ends the pause
        return;
    default:
        return;
    }
}

// The tool's window is going: the tip forgets the tool, and goes itself when the tool owns
// it (as windows go with their owners).
void ToolGone(CWinModel& model, TWndHandle hTip, TWndHandle hTool)
{
    CWnd* pTip = model.FromHandle(hTip);
    CToolTipState* pState = pTip ? StateOf(*pTip) : nullptr;
    if (!pState)
        return;
    if (pTip->GetOwner() && pTip->GetOwner()->GetHandle() == hTool)
    {
        model.DestroyWindow(hTip);
        return;
    }
    for (std::size_t i = pState->m_tools.size(); i-- > 0;)
        if (pState->m_tools[i].m_pHook && pState->m_tools[i].m_uId == hTool)
            RemoveTool(*pTip, *pState, i);
}

TLResult CToolHook::OnMessage(CWnd&, SMessage const& msg, CNextHook const& next)
{
    // Removing the tool deletes this hook: only copies are used after it.
    CWinModel& model = m_model;
    TWndHandle const hTip = m_hTip;
    TWndHandle const hTool = m_hTool;
    if (msg.m_uMsg == eWmDestroy)
        ToolGone(model, hTip, hTool);
    else
        Relay(model, hTip, hTool, msg);
    return next(msg);
}
} // namespace

std::wstring GetToolTipText(CWnd const& tip)
{
    CToolTipState const* p = StateOf(tip);
    return p ? p->m_sShown : std::wstring();
}

TLResult SWndProcs::ToolTipProc(CWnd& wnd, SMessage const& msg)
{
    CWinModel& model = wnd.m_model;
    CToolTipState* pState = StateOf(wnd);
    switch (msg.m_uMsg)
    {
    case eWmCreate:
        wnd.SetKindState(std::make_unique<CToolTipState>());
        wnd.m_hFont = model.FindOrCreateFont(MakeDialogFontDesc(L"MS Shell Dlg 2", 8));
        return 0;
    case eTtmAddToolW:
    {
        auto const* pInfo = reinterpret_cast<STtToolInfo const*>(msg.m_lParam);
        if (!pInfo || !pState)
            return 0;
        STool tool;
        tool.m_uFlags = pInfo->m_uFlags;
        tool.m_hOwner = pInfo->m_hWnd;
        tool.m_uId = pInfo->m_uId;
        tool.m_sText = pInfo->m_pszText ? pInfo->m_pszText : L"";
        if ((tool.m_uFlags & eTtfIdIsHwnd) && (tool.m_uFlags & eTtfSubclass))
        {
            auto const hTool = static_cast<TWndHandle>(tool.m_uId);
            CWnd* pTool = model.FromHandle(hTool);
            if (!pTool)
                return 0;
            tool.m_pHook = std::make_unique<CToolHook>(model, wnd.m_hWnd, hTool);
            pTool->Hook(tool.m_pHook.get());
        }
        pState->m_tools.push_back(std::move(tool));
        return 1;
    }
    case eTtmDelToolW:
    {
        auto const* pInfo = reinterpret_cast<STtToolInfo const*>(msg.m_lParam);
        if (!pInfo || !pState)
            return 0;
        for (std::size_t i = pState->m_tools.size(); i-- > 0;)
            if (pState->m_tools[i].m_hOwner == pInfo->m_hWnd &&
                pState->m_tools[i].m_uId == pInfo->m_uId)
                RemoveTool(wnd, *pState, i);
        return 0;
    }
    case eTtmGetToolCount:
        return pState ? static_cast<TLResult>(pState->m_tools.size()) : 0;
    case eWmTimer:
    {
        if (msg.m_wParam != s_uToolTipTimer || !pState)
            return 0;
        model.KillTimer(wnd.m_hWnd, s_uToolTipTimer);
        TWndHandle const hTool = std::exchange(pState->m_hHover, 0);
        for (STool const& tool : pState->m_tools)
            if (hTool && tool.m_uId == hTool && model.FromHandle(hTool))
            {
                Show(wnd, *pState, tool);
                break;
            }
        return 0;
    }
    case eWmNcDestroy:
        // The tools' windows may outlive the tip: they let go of its hooks now.
        if (pState)
        {
            for (STool const& tool : pState->m_tools)
                if (CWnd* pTool = tool.m_pHook
                                      ? model.FromHandle(static_cast<TWndHandle>(tool.m_uId))
                                      : nullptr)
                    pTool->Unhook(tool.m_pHook.get());
            pState->m_tools.clear();
        }
        return DefWindowProc(wnd, msg);
    default:
        return DefWindowProc(wnd, msg);
    }
}
