/*
 * Puts the wait text into a form and turns either answer into OnPromptClosed and then ContinueRun
 * on the owner, before the form's own handler runs; without an owner that handler runs alone.
 */
#include "waitprompt.h"

#include "vxfield.h"

CWaitPrompt::CWaitPrompt(CWnd* pParent, CWaitPromptOwner* pOwner, CStr const& sTitle,
                         CStr const& sText)
    : CVXFormDialog(pParent, eTemplate, sTitle), m_pOwner(pOwner), m_sText(sText)
{
    auto* pText = new CVXStaticField(eTextId);
    pText->SetText(m_sText);
    AddField(pText);
}

void CWaitPrompt::OnOK()
{
    if (CWaitPromptOwner* pOwner = m_pOwner)
    {
        // A second click while the request goes out must not send it twice.
        for (CVXField* p :
             {static_cast<CVXField*>(GetOkField()), static_cast<CVXField*>(GetCancelField())})
            if (p)
                p->Enable(false);
        // Cleared before the calls, so an answer that arrives during them finds no owner and
        // cannot continue the run twice.
        m_pOwner = nullptr;
        pOwner->OnPromptClosed();
        pOwner->ContinueRun();
    }
    CVXFormDialog::OnOK();
}

void CWaitPrompt::OnCancel()
{
    if (CWaitPromptOwner* pOwner = m_pOwner)
    {
        m_pOwner = nullptr;
        pOwner->OnPromptClosed();
        pOwner->ContinueRun();
    }
    CVXFormDialog::OnCancel();
}
