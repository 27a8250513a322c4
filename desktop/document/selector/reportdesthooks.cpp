/*
 * Holds one process-wide table of functions and passes each request for a report destination's
 * sub-editor or dialog through it. SetReportDestHooks swaps the whole table, and the forwarding
 * functions test their slot at every call, so an empty slot answers null or false instead of being
 * called.
 */
#include "reportdesthooks.h"

#include "hookregistry.h"
#include <utility>

namespace
{
SReportDestHooks s_hooks;
// The registrations take the addresses of the slots, so s_hooks has to stay one object that is
// overwritten in place; a table allocated anew for each installation would leave them pointing at
// the old one.
NHooks::CRegistration const s_hookCreateSubEditor("SReportDestHooks::m_pfnCreateSubEditor",
                                                  &s_hooks.m_pfnCreateSubEditor);
NHooks::CRegistration const
    s_hookCreateExportSubEditor("SReportDestHooks::m_pfnCreateExportSubEditor",
                                &s_hooks.m_pfnCreateExportSubEditor);
NHooks::CRegistration const s_hookRunReportDestDlg("SReportDestHooks::m_pfnRunReportDestDlg",
                                                   &s_hooks.m_pfnRunReportDestDlg);
NHooks::CRegistration const s_hookRunExportDestDlg("SReportDestHooks::m_pfnRunExportDestDlg",
                                                   &s_hooks.m_pfnRunExportDestDlg);
} // namespace

SReportDestHooks SetReportDestHooks(SReportDestHooks const& hooks)
{
    // The old table comes back by value, so a caller can install its own for a while and restore
    // the previous one by passing it in again.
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
