/*
 * Fills the dialog when its fields are bound: the caption is copied from the frame, the message
 * goes into the static control, and the base class then binds the rest.
 */
#include "saveasmessagebox.h"

#include "appmainwnd.h"
#include "vxfield.h"

CSaveAsMessageBox::CSaveAsMessageBox(CWnd* pFrame, CStr const& sMessage)
    : CVXFormDialog(GetAppMainWnd(), eTemplateId), m_pFrame(pFrame), m_sMessage(sMessage)
{
}

bool CSaveAsMessageBox::BindFields()
{
    CWnd* pWnd = GetWnd();
    if (!pWnd)
        return false;
    if (m_pFrame)
        pWnd->SetWindowText(m_pFrame->GetText());
    if (CWnd* pText = pWnd->GetDlgItem(eMessageId))
        pText->SetWindowText(m_sMessage.Text());
    return CVXFormDialog::BindFields();
}
