/*
 * Runs both uses of the dialog over one buffer, m_sTyped, which the edit field fills. OnAccept
 * either stores the hash of the text or compares the text through CheckPassword, and a false
 * result keeps the dialog open. Accepting, cancelling and destruction all wipe the buffer, so
 * nothing after them can rely on the typed text.
 */
#include "optionspassword.h"

#include "defaults.h"
#include "editfield.h"
#include "inifile.h"
#include "msgbox.h"
#include "passwordhash.h"

namespace
{
CStr const s_sKey(L"OptionPresentationPassword");

CStr ReadStored()
{
    CStr sStored;
    CIniFile(CDefaults::Instance().GetApplicationIniFile())
        .ReadString(CIniFile::ePrivate, s_sKey, sStored, COptionsPassword::eStoredCapacity, CStr());
    return sStored;
}

// False when no hash could be made; then nothing is written.
bool StoreHash(CStr const& sPlain)
{
    CStr const sHash = NPasswordHash::Hash(sPlain);
    return !sHash.IsEmpty() && CIniFile(CDefaults::Instance().GetApplicationIniFile())
                                   .WriteString(CIniFile::ePrivate, s_sKey, sHash);
}
} // namespace

COptionsPassword::COptionsPassword(CWnd* pParent, int iMode)
    : CMessageFormDlg(pParent, iMode == 0 ? eSetTemplate : eCheckTemplate), m_iMode(iMode),
      m_pField(new CVXTextEditField(ePasswordId, &m_sTyped, eMaxLength,
                                    CVXEditField::eOptEmptyAllowed | CVXEditField::eOptPrintable, 0,
                                    0))
{
    AddField(m_pField);
    SetCurrentField(m_pField);
}

COptionsPassword::~COptionsPassword()
{
    NPasswordHash::Wipe(m_sTyped);
}

bool COptionsPassword::OnAccept()
{
    if (m_iMode == 0)
    {
        // A password that could not be kept is not reported as set: the dialog stays open.
        bool const fStored = StoreHash(m_sTyped);
        // Wiped whether or not the hash was stored; the Refresh below then brings the field in
        // line with the emptied buffer.
        NPasswordHash::Wipe(m_sTyped);
        if (!fStored)
        {
            CMsgBox().Show(eNotStoredText, GetWnd());
            if (m_pField)
                m_pField->Refresh();
            return false;
        }
        m_fAccepted = true;
        return true;
    }
    m_fAccepted = CheckPassword();
    return m_fAccepted;
}

bool COptionsPassword::OnCancelQuery()
{
    NPasswordHash::Wipe(m_sTyped);
    m_fAccepted = false;
    return true;
}

bool COptionsPassword::CheckPassword()
{
    CStr sStored = ReadStored();
    bool fMatch = false;
    // Asked first, so that a stored hash is not compared as plain text and typing the hash itself
    // does not pass.
    if (NPasswordHash::IsHash(sStored))
        fMatch = NPasswordHash::Verify(sStored, m_sTyped);
    else if (sStored.IsEmpty())
        fMatch = m_sTyped.IsEmpty();
    else if (sStored.Text() == m_sTyped.Text())
    {
        // An older installation's plain text: only its hash stays.
        fMatch = true;
        // The result does not change the answer: if no hash can be written, the plain text stays
        // and the next check comes this way again.
        StoreHash(m_sTyped);
    }
    // Both texts go before the message box, which would otherwise keep them in memory for as long
    // as it is open.
    NPasswordHash::Wipe(sStored);
    NPasswordHash::Wipe(m_sTyped);
    if (!fMatch)
    {
        CMsgBox().Show(eWrongPasswordText, GetWnd());
        if (m_pField->GetWnd())
        {
            m_pField->Refresh();
            m_pField->SetFocus();
        }
    }
    return fMatch;
}
