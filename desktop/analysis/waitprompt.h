// CWaitPrompt: the prompt a run shows while the instrument waits for the operator. Either
// answer lets the instrument go on. Modeless; it deletes itself when its window goes, and
// its owner, the state that follows the run, clears itself from it before it goes first.
#pragma once

#include "formdialog.h"

class CWaitPromptOwner
{
public:
    virtual ~CWaitPromptOwner() = default;
    virtual void ContinueRun() = 0;
    virtual void RequestCancel() = 0;
    virtual void OnPromptClosed() = 0;
};

class CWaitPrompt : public CVXFormDialog
{
public:
    enum : int
    {
        eTemplate = 1132,
        eTextId = 2017
    };

    CWaitPrompt(CWnd* pParent, CWaitPromptOwner* pOwner, CStr const& sTitle, CStr const& sText);

    void OnOK() override;
    void OnCancel() override;

    void ForgetOwner() { m_pOwner = nullptr; }
    CStr const& GetText() const { return m_sText; }

private:
    CWaitPromptOwner* m_pOwner;
    CStr m_sText;
};
