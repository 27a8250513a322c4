#include "reportdesthooks.h"

#include <utility>

namespace
{
SReportDestHooks s_hooks;
} // namespace

SReportDestHooks SetReportDestHooks(SReportDestHooks const& hooks)
{
    return std::exchange(s_hooks, hooks);
}

SReportDestHooks const& GetReportDestHooks()
{
    return s_hooks;
}

CSubEditor* CreateReportDestSubEditorHooked(CReportDest& dest, CVXBaseView* pView)
{
    return s_hooks.m_pfnCreateSubEditor ? s_hooks.m_pfnCreateSubEditor(dest, pView) : nullptr;
}

CSubEditor* CreateExportDestSubEditorHooked(CReportDest& dest, CVXBaseView* pView)
{
    return s_hooks.m_pfnCreateExportSubEditor ? s_hooks.m_pfnCreateExportSubEditor(dest, pView)
                                              : nullptr;
}

bool RunReportDestDlgHooked(CWnd* pParent, CReportDest& dest, bool fWithCheck, bool fNameFixed)
{
    return s_hooks.m_pfnRunReportDestDlg &&
           s_hooks.m_pfnRunReportDestDlg(pParent, dest, fWithCheck, fNameFixed);
}

bool RunExportDestDlgHooked(CWnd* pParent, CReportDest& dest, bool fNameFixed,
                            unsigned int uiContentTextId)
{
    return s_hooks.m_pfnRunExportDestDlg &&
           s_hooks.m_pfnRunExportDestDlg(pParent, dest, fNameFixed, uiContentTextId);
}
