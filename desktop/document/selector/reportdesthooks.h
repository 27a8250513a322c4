// How the file selector reaches the report destinations' editors and dialogs, which sit
// above it (they use the selector's folder field): a table of functions that start-up
// installs from the report output library, and tests install their own. Until a table is
// installed there is no sub-editor and every dialog counts as cancelled, so a destination
// is never changed behind the user's back.
#pragma once

class CReportDest;
class CSubEditor;
class CVXBaseView;
class CWnd;

struct SReportDestHooks
{
    // A report-variant sub-editor for the destination inside the view, owned by the view;
    // null: none.
    CSubEditor* (*m_pfnCreateSubEditor)(CReportDest& dest, CVXBaseView* pView) = nullptr;
    // The destination's own, export-variant sub-editor (the export selection's), likewise.
    CSubEditor* (*m_pfnCreateExportSubEditor)(CReportDest& dest, CVXBaseView* pView) = nullptr;
    // The report destination dialog over the parent, editing the destination in place:
    // true on OK; false when cancelled, the destination as it was. fWithCheck shows the
    // active check box; fNameFixed keeps the file name (several files were chosen).
    bool (*m_pfnRunReportDestDlg)(CWnd* pParent, CReportDest& dest, bool fWithCheck,
                                  bool fNameFixed) = nullptr;
    // The export destination dialog, likewise; uiContentTextId is the text of the content
    // combo's first entry (0: none).
    bool (*m_pfnRunExportDestDlg)(CWnd* pParent, CReportDest& dest, bool fNameFixed,
                                  unsigned int uiContentTextId) = nullptr;
};

// Installs the table (copied) and returns the one before it; an empty table uninstalls.
SReportDestHooks SetReportDestHooks(SReportDestHooks const& hooks);
SReportDestHooks const& GetReportDestHooks();

// The calls as the selector makes them, through the installed table.
CSubEditor* CreateReportDestSubEditorHooked(CReportDest& dest, CVXBaseView* pView);
CSubEditor* CreateExportDestSubEditorHooked(CReportDest& dest, CVXBaseView* pView);
bool RunReportDestDlgHooked(CWnd* pParent, CReportDest& dest, bool fWithCheck, bool fNameFixed);
bool RunExportDestDlgHooked(CWnd* pParent, CReportDest& dest, bool fNameFixed,
                            unsigned int uiContentTextId);
