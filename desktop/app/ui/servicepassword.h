// The service access question: a small dialog in which the person types the service access
// code before service mode is switched on. The installation keeps the code in its settings
// file as a salted hash only ("ServiceCodeHash" in section "private"); without one, access is
// refused. The settings hub asks through AskServicePassword; the dialog lives for one
// question.
#pragma once

#include "editfield.h"
#include "formdialog.h"

class CTestPasswordDlg : public CMessageFormDlg
{
public:
    enum : int
    {
        eTemplateId = 1104,
        eCodeId = 1014,
        eMaxCodeLength = 32,
        eWrongCodeText = 1980
    };

    CTestPasswordDlg(CWnd* pParent, CStr const& sCaption);
    ~CTestPasswordDlg() override;

    // True when the typed code matches the stored hash; otherwise text 1980, and the dialog
    // stays open with the field empty and focused. The typed text is wiped either way.
    bool OnAccept() override;

    CVXTextEditField* GetCodeField() const { return m_pCodeField; }

private:
    CStr m_sTyped;
    CVXTextEditField* m_pCodeField; // owned by the view
};

// The settings key of the code's hash, in section "private" of the application's settings.
extern wchar_t const* const g_pszServiceCodeKey;
// Empty when the settings hold none (or something that is no hash of ours).
CStr ReadServiceCodeHash();
// True at once with option flag 4 or 5. Without a stored code: text 1981, false. Otherwise
// the dialog's answer: true when accepted, false when cancelled. The serial is not checked.
bool AskServicePassword(CWnd* pParent, CStr const& sCaption, CStr const& sSerial);
