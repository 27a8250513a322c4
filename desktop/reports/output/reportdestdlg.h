// The destination dialogs: CReportDestDlg edits a report destination (with the export
// destination beside it, form 1253; or alone, with its active check, form 1262, or with
// its file name, form 1264), CExportDestDlg an export destination (form 1266). Both edit
// the caller's records in place and keep copies: Cancel puts every record back as it was,
// OK is refused while a field has an error. The records belong to the caller.
//
// InstallReportDestHooks: start-up gives the file selector, which sits below, its way to
// these dialogs (reportdesthooks.h).
#pragma once

#include "comboboxfield.h"
#include "formdialog.h"
#include "reportdest.h"
#include "reportdestsubeditor.h"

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
    CVXComboBoxTypedField<std::int16_t>* GetContentField() const;
    bool IsNameFixed() const { return m_fNameFixed; }
    CReportDestSubEditor* GetReportEditor() const { return m_pReportEditor; }
    CExportDestSubEditor* GetExportEditor() const { return m_pExportEditor; }

private:
    CReportDestBackup m_backup;
    bool m_fNameFixed = false;
    CReportDestSubEditor* m_pReportEditor = nullptr; // owned by the view
    CExportDestSubEditor* m_pExportEditor = nullptr;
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

    CVXComboBoxTypedField<std::int16_t>* GetContentField() const;
    bool IsNameFixed() const { return m_fNameFixed; }
    CExportDestSubEditor* GetExportEditor() const { return m_pExportEditor; }

private:
    CReportDestBackup m_backup;
    bool m_fNameFixed;
    CExportDestSubEditor* m_pExportEditor = nullptr; // owned by the view
};

// The record's own editor (CReportDest::CreateSubEditor), the export variant when the
// installed maker gives none.
CExportDestSubEditor* MakeExportDestEditor(CReportDest& dest, CVXBaseView* pView);

// Gives the file selector the two sub-editors and the two dialogs, and the destination
// record its editor (start-up calls it once).
void InstallReportDestHooks();
