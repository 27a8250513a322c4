// The destination dialogs: CReportDestDlg edits a report destination (with the export
// destination beside it, form 1253; or alone, with its active check, form 1262, or with
// its file name, form 1264), CExportDestDlg an export destination (form 1266). Both edit
// the caller's records in place and keep copies: Cancel puts every record back as it was,
// OK is refused while a field has an error. The records belong to the caller.
//
// So far the dialogs hold OK and Cancel only: the destination's own controls (its
// sub-editors) come later, and CreateReportDestSubEditor and CreateExportDestSubEditor
// make none yet.
//
// InstallReportDestHooks: start-up gives the file selector, which sits below, its way to
// these dialogs (reportdesthooks.h).
#pragma once

#include "comboboxfield.h"
#include "formdialog.h"
#include "reportdest.h"

#include <cstdint>
#include <vector>

// The caller's records and their copies from the dialog's start.
class CReportDestBackup
{
public:
    void Keep(CReportDest& record);
    // Every record as it was when kept.
    void Restore();

private:
    struct SKept
    {
        CReportDest* m_pRecord;
        CReportDest m_copy;
    };
    std::vector<SKept> m_kept;
};

class CReportDestDlg : public CVXFormDialog
{
public:
    enum : int
    {
        eTwoDestForm = 1253,
        eWithCheckForm = 1262,
        eWithNameForm = 1264
    };

    // The report destination and the export destination.
    CReportDestDlg(CWnd* pParent, CReportDest& reportDest, CReportDest& exportDest);
    // One destination: with its active check, or else with its file name (kept as it is
    // when fNameFixed).
    CReportDestDlg(CWnd* pParent, CReportDest& dest, bool fWithCheck, bool fNameFixed);
    ~CReportDestDlg() override;

    bool BindFields() override;
    bool OnAccept() override;
    bool OnCancelQuery() override;

    // The export half's content combo, which the caller fills; null while there is none.
    CVXComboBoxTypedField<std::int16_t>* GetContentField() const { return nullptr; }
    bool IsNameFixed() const { return m_fNameFixed; }

private:
    CReportDestBackup m_backup;
    bool m_fNameFixed = false;
};

class CExportDestDlg : public CVXFormDialog
{
public:
    enum : int
    {
        eForm = 1266
    };

    CExportDestDlg(CWnd* pParent, CReportDest& dest, bool fNameFixed);
    ~CExportDestDlg() override;

    bool BindFields() override;
    bool OnAccept() override;
    bool OnCancelQuery() override;

    CVXComboBoxTypedField<std::int16_t>* GetContentField() const { return nullptr; }
    bool IsNameFixed() const { return m_fNameFixed; }

private:
    CReportDestBackup m_backup;
    bool m_fNameFixed;
};

// A report-variant sub-editor for the destination inside the view; none yet (null).
CSubEditor* CreateReportDestSubEditor(CReportDest& dest, CVXBaseView* pView);
// The export-variant sub-editor (the destination's own editor) inside the view; none yet.
CSubEditor* CreateExportDestSubEditor(CReportDest& dest, CVXBaseView* pView);

// Gives the file selector the two sub-editors and the two dialogs (start-up calls it once).
void InstallReportDestHooks();
