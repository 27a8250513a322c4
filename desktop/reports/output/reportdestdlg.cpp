#include "reportdestdlg.h"

#include "reportdesthooks.h"

void CReportDestBackup::Keep(CReportDest& record)
{
    m_kept.push_back(SKept{&record, record});
}

void CReportDestBackup::Restore()
{
    for (SKept& k : m_kept)
        k.m_pRecord->Assign(k.m_copy);
}

// ---------------------------------------------------------------------------------------

CReportDestDlg::CReportDestDlg(CWnd* pParent, CReportDest& reportDest, CReportDest& exportDest)
    : CVXFormDialog(pParent, eTwoDestForm)
{
    m_backup.Keep(reportDest);
    m_backup.Keep(exportDest);
}

CReportDestDlg::CReportDestDlg(CWnd* pParent, CReportDest& dest, bool fWithCheck, bool fNameFixed)
    : CVXFormDialog(pParent, fWithCheck ? eWithCheckForm : eWithNameForm), m_fNameFixed(fNameFixed)
{
    m_backup.Keep(dest);
}

CReportDestDlg::~CReportDestDlg() = default;

bool CReportDestDlg::BindFields()
{
    bool const fResult = CVXFormDialog::BindFields();
    if (m_pOkField)
        m_pOkField->Enable(true);
    return fResult;
}

bool CReportDestDlg::OnAccept()
{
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
}

CExportDestDlg::~CExportDestDlg() = default;

bool CExportDestDlg::BindFields()
{
    bool const fResult = CVXFormDialog::BindFields();
    if (m_pOkField)
        m_pOkField->Enable(true);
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

CSubEditor* CreateReportDestSubEditor(CReportDest& /*dest*/, CVXBaseView* /*pView*/)
{
    return nullptr;
}

CSubEditor* CreateExportDestSubEditor(CReportDest& /*dest*/, CVXBaseView* /*pView*/)
{
    return nullptr;
}

namespace
{
bool RunReportDestDlg(CWnd* pParent, CReportDest& dest, bool fWithCheck, bool fNameFixed)
{
    CReportDestDlg dlg(pParent, dest, fWithCheck, fNameFixed);
    return dlg.RunModal();
}

bool RunExportDestDlg(CWnd* pParent, CReportDest& dest, bool fNameFixed,
                      unsigned int /*uiContentTextId*/)
{
    // The content combo that would show the text comes with the destination's controls.
    CExportDestDlg dlg(pParent, dest, fNameFixed);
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
}
