/*
 * Runs the modal dialogs that edit the caller's destination records in place, through sub-editors
 * placed on the form. Each constructor first copies its records and then builds the editors.
 * Cancel writes the copies back, while OK has nothing left to store and only checks for field
 * errors. At start-up the install function hands over the plain functions that build these editors
 * and run these dialogs.
 */
#include "reportdestdlg.h"

#include "pdfdocument.h"

#include "reportdesthooks.h"

void CReportDestBackup::Keep(CReportDest& record)
{
    // The record's address is kept beside its copy, so the record must stay alive and in place for
    // as long as a restore may come.
    m_kept.push_back(SKept{&record, record});
}

void CReportDestBackup::Restore()
{
    // The list is not cleared, so restoring twice gives the same result. A record kept twice would
    // end with the later copy.
    for (SKept& k : m_kept)
        k.m_pRecord->Assign(k.m_copy);
}

// ---------------------------------------------------------------------------------------

CExportDestSubEditor* MakeExportDestEditor(CReportDest& dest, CVXBaseView* pView)
{
    CSubEditor* p = dest.CreateSubEditor(pView);
    // A null result fails the cast as well, so the fallback below serves both for no editor and
    // for one of another type.
    if (auto* pExport = dynamic_cast<CExportDestSubEditor*>(p))
        return pExport;
    delete p;
    return new CExportDestSubEditor(pView, dest, true);
}

CReportDestDlg::CReportDestDlg(CWnd* pParent, CReportDest& reportDest, CReportDest& exportDest)
    : CVXFormDialog(pParent, eTwoDestForm)
{
    // Both copies must be taken before an editor is built: the sub-editor's constructor already
    // writes to the record, filling an empty folder and, in the export variant, turning REP into
    // XLS.
    m_backup.Keep(reportDest);
    m_backup.Keep(exportDest);
    m_pReportEditor = new CReportDestSubEditor(this, reportDest, true);
    m_pReportEditor->BuildActiveCheck();
    m_pExportEditor = MakeExportDestEditor(exportDest, this);
    m_pExportEditor->BuildActiveCheck();
}

CReportDestDlg::CReportDestDlg(CWnd* pParent, CReportDest& dest, bool fWithCheck, bool fNameFixed)
    : CVXFormDialog(pParent, fWithCheck ? eWithCheckForm : eWithNameForm), m_fNameFixed(fNameFixed)
{
    m_backup.Keep(dest);
    m_pReportEditor = new CReportDestSubEditor(this, dest, true);
    if (fWithCheck)
        m_pReportEditor->BuildActiveCheck();
    else
        m_pReportEditor->BuildFileField(fNameFixed);
}

CVXComboBoxTypedField<std::int16_t>* CReportDestDlg::GetContentField() const
{
    return m_pExportEditor ? m_pExportEditor->GetContentField() : nullptr;
}

CReportDestDlg::~CReportDestDlg() = default;

bool CReportDestDlg::BindFields()
{
    bool const fResult = CVXFormDialog::BindFields();
    if (m_pOkField)
        m_pOkField->Enable(true);
    for (CReportDestSubEditor* p :
         {m_pReportEditor, static_cast<CReportDestSubEditor*>(m_pExportEditor)})
        if (p)
            p->Refresh();
    return fResult;
}

bool CReportDestDlg::OnAccept()
{
    // An invalid file name or folder is marked on the name field by the sub-editor's ValidateFile.
    return !HasFieldErrors();
}

bool CReportDestDlg::OnCancelQuery()
{
    m_backup.Restore();
    return true;
}

// ---------------------------------------------------------------------------------------

CExportDestDlg::CExportDestDlg(CWnd* pParent, CReportDest& dest, bool fNameFixed)
    : CVXFormDialog(pParent, eForm), m_fNameFixed(fNameFixed)
{
    m_backup.Keep(dest);
    m_pExportEditor = MakeExportDestEditor(dest, this);
    m_pExportEditor->BuildFileField(fNameFixed);
}

CVXComboBoxTypedField<std::int16_t>* CExportDestDlg::GetContentField() const
{
    return m_pExportEditor ? m_pExportEditor->GetContentField() : nullptr;
}

CExportDestDlg::~CExportDestDlg() = default;

bool CExportDestDlg::BindFields()
{
    bool const fResult = CVXFormDialog::BindFields();
    if (m_pOkField)
        m_pOkField->Enable(true);
    if (m_pExportEditor)
        m_pExportEditor->Refresh();
    return fResult;
}

bool CExportDestDlg::OnAccept()
{
    return !HasFieldErrors();
}

bool CExportDestDlg::OnCancelQuery()
{
    m_backup.Restore();
    return true;
}

// ---------------------------------------------------------------------------------------

namespace
{
bool RunReportDestDlg(CWnd* pParent, CReportDest& dest, bool fWithCheck, bool fNameFixed)
{
    CReportDestDlg dlg(pParent, dest, fWithCheck, fNameFixed);
    return dlg.RunModal();
}

bool RunExportDestDlg(CWnd* pParent, CReportDest& dest, bool fNameFixed,
                      unsigned int uiContentTextId)
{
    CExportDestDlg dlg(pParent, dest, fNameFixed);
    // The item has to be in the combo before the dialog runs. It is preselected only when the
    // record's content is 0, and a text id of 0 adds no item.
    if (CVXComboBoxTypedField<std::int16_t>* pContent = dlg.GetContentField();
        pContent && uiContentTextId != 0)
        pContent->AddItemData(CStr(uiContentTextId), 0, dest.m_eContent == 0);
    return dlg.RunModal();
}
} // namespace

void InstallReportDestHooks()
{
    SReportDestHooks hooks;
    hooks.m_pfnCreateSubEditor = &CreateReportDestSubEditor;
    hooks.m_pfnCreateExportSubEditor = &CreateExportDestSubEditor;
    hooks.m_pfnRunReportDestDlg = &RunReportDestDlg;
    hooks.m_pfnRunExportDestDlg = &RunExportDestDlg;
    SetReportDestHooks(hooks);
    CReportDest::SetSubEditorMaker(&CreateExportDestSubEditor);
    // The probe is asked again for each sub-editor built, and tests only that the library file is
    // there, not that it loads.
    CReportDestSubEditor::SetPdfProbe(&IsPdfLibraryPresent);
}
