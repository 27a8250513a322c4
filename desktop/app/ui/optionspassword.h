// COptionsPassword: the option presentation password, asked before some presentations of
// the program's options are left or entered, and set by one command of the file menu. Mode
// 0 sets a new password (template 1146); any other mode checks the typed one (template
// 1147). The caller runs the dialog modally and reads IsAccepted afterwards.
//
// Stored in the application's INI file, section "private", key
// "OptionPresentationPassword", as a salted hash (NPasswordHash). A plain text found there
// from an older installation still passes when typed exactly, and its hash replaces it at
// once. With nothing stored only an empty entry passes. The typed text is wiped as soon as
// it has been used.
#pragma once

#include "formdialog.h"

class CVXTextEditField;

class COptionsPassword : public CMessageFormDlg
{
public:
    enum : int
    {
        eSetTemplate = 1146,
        eCheckTemplate = 1147,
        ePasswordId = 1021,
        eMaxLength = 32,
        eWrongPasswordText = 1980,
        eNotStoredText = 33111,
        eStoredCapacity = 200
    };

    COptionsPassword(CWnd* pParent, int iMode);
    ~COptionsPassword() override;

    bool OnAccept() override;
    bool OnCancelQuery() override;
    // True when the typed password matches the stored one; otherwise text 1980 over the
    // dialog, and the field is emptied for the next try.
    bool CheckPassword();

    bool IsAccepted() const { return m_fAccepted; }
    int GetMode() const { return m_iMode; }

private:
    int m_iMode;
    bool m_fAccepted = false;
    CStr m_sTyped;
    CVXTextEditField* m_pField;
};
