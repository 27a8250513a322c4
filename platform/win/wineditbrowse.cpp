#include "wineditbrowse.h"

#include "winprocs.h"

#include <algorithm>

namespace
{
bool Contains(SRect const& r, SPoint pt)
{
    return pt.m_x >= r.m_left && pt.m_x < r.m_right && pt.m_y >= r.m_top && pt.m_y < r.m_bottom;
}
} // namespace

SRect EditBrowseButtonRect(CWnd const& wnd)
{
    SRect const rc = wnd.GetClientRect();
    int const cx = std::min(rc.Height(), rc.Width() / 2);
    return SRect{rc.m_right - cx, rc.m_top, rc.m_right, rc.m_bottom};
}

SRect EditBrowseEditRect(CWnd const& wnd)
{
    SRect rc = wnd.GetClientRect();
    rc.m_right = EditBrowseButtonRect(wnd).m_left;
    return rc;
}

TLResult SWndProcs::EditBrowseProc(CWnd& wnd, SMessage const& msg)
{
    CWinModel& model = wnd.m_model;
    switch (msg.m_uMsg)
    {
    case eWmLButtonDown:
    case eWmLButtonDblClk: // a quick second press presses the button again
    {
        if (!Contains(EditBrowseButtonRect(wnd), PointFromLParam(msg.m_lParam)))
            return EditProc(wnd, msg);
        if (!wnd.IsEnabled())
            return 0;
        TWndHandle const h = wnd.m_hWnd;
        model.SetFocus(h);
        if (CWnd* p = model.FromHandle(h))
        {
            p->m_fPressed = true;
            p->Invalidate();
        }
        return 0;
    }
    case eWmLButtonUp:
    {
        if (!wnd.m_fPressed)
            return EditProc(wnd, msg);
        wnd.m_fPressed = false;
        wnd.Invalidate();
        // Released off the button, or disabled meanwhile: no browsing.
        if (wnd.IsEnabled() && Contains(EditBrowseButtonRect(wnd), PointFromLParam(msg.m_lParam)))
            model.NotifyParent(wnd.m_hWnd, eEbnBrowse);
        return 0;
    }
    default:
        return EditProc(wnd, msg);
    }
}
