/*
 * Decides whether the person may enter service mode. AskServicePassword answers at once when an
 * option flag or a missing hash settles the matter; otherwise it runs the dialog, whose OnAccept
 * checks the typed code against the stored hash and closes only on a match.
 */
#include "servicepassword.h"

#include "defaults.h"
#include "inifile.h"
#include "msgbox.h"
#include "optionkeys.h"
#include "passwordhash.h"

wchar_t const* const g_pszServiceCodeKey = L"ServiceCodeHash";

namespace
{
enum : unsigned int
{
    eNoCodeText = 1981,
    eHashBufferChars = 256 // the encoded hashes take about 100
};
enum : int
{
    eSkipQuestionKey1 = 4,
    eSkipQuestionKey2 = 5
};
} // namespace

CStr ReadServiceCodeHash()
{
    CIniFile const ini(CDefaults::Instance().GetApplicationIniFile());
    CStr sHash;
    ini.ReadString(CIniFile::ePrivate, CStr(g_pszServiceCodeKey), sHash, eHashBufferChars, CStr());
    // A plain code in the file is refused rather than compared: the code is never kept so.
    return NPasswordHash::IsHash(sHash) ? sHash : CStr();
}

CTestPasswordDlg::CTestPasswordDlg(CWnd* pParent, CStr const& sCaption)
    : CMessageFormDlg(pParent, eTemplateId, false, sCaption),
      m_pCodeField(new CVXTextEditField(eCodeId, &m_sTyped, eMaxCodeLength,
                                        CVXEditField::eOptPrintable, 0, 0))
{
    AddField(m_pCodeField);
    SetCurrentField(m_pCodeField);
}

CTestPasswordDlg::~CTestPasswordDlg()
{
    NPasswordHash::Wipe(m_sTyped);
}

bool CTestPasswordDlg::OnAccept()
{
    if (!CMessageFormDlg::OnAccept())
        return false;
    CStr const sStored = ReadServiceCodeHash();
    // An empty hash never matches, whatever was typed.
    bool const fMatch = !sStored.IsEmpty() && NPasswordHash::Verify(sStored, m_sTyped);
    NPasswordHash::Wipe(m_sTyped);
    // The field edits m_sTyped, so emptying it here is what lets Refresh below show an empty
    // field.
    m_sTyped = CStr();
    if (fMatch)
        return true;
    CMsgBox().Show(eWrongCodeText, GetWnd());
    m_pCodeField->Refresh();
    SetCurrentField(m_pCodeField);
    m_pCodeField->SetFocus();
    return false;
}

bool AskServicePassword(CWnd* pParent, CStr const& sCaption, CStr const&)
{
    // The option flags are tested first, so with either of them the stored hash is not even read.
    if (IsOptionKey(eSkipQuestionKey2) || IsOptionKey(eSkipQuestionKey1))
        return true;
    // Tested before the dialog is made, so that the person is not asked a question that no code
    // could answer.
    if (ReadServiceCodeHash().IsEmpty())
    {
        CMsgBox().Show(eNoCodeText, pParent);
        return false;
    }
    CTestPasswordDlg dlg(pParent, sCaption);
    return dlg.RunModal();
}
