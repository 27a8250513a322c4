#include "commbalanceeditor.h"

#include "appmainwnd.h"
#include "comboboxfield.h"
#include "defaults.h"
#include "editfield.h"
#include "inifile.h"
#include "radiofield.h"

#include <algorithm>
#include <string>

namespace
{
CIniFile ApplicationIni()
{
    return CIniFile(CDefaults::Instance().GetApplicationIniFile());
}
} // namespace

CCommBalanceEditor::CCommBalanceEditor()
    : CMessageFormDlg(GetAppMainWnd(), eTemplateId), m_pPorts(new CVXComboBoxField(ePortId))
{
    CIniFile const ini = ApplicationIni();
    ini.ReadInt(CIniFile::ePrivate, CStr(L"Balances"), m_iBalances, 0);
    m_iBalances = std::clamp(m_iBalances, 0, 1);
    auto* pRadio = new CVXRadioField(eNoBalanceId, eBalanceId, &m_iBalances);
    AddField(pRadio);
    SetCurrentField(pRadio);

    ini.ReadString(CIniFile::ePrivate, CStr(L"BalanceParam"), m_sParam, eSettingCapacity,
                   CStr(L"9600,n,7,2"));
    // Printable characters, and not empty: without parameters the port cannot be set up.
    AddField(new CVXTextEditField(eParamId, &m_sParam, eMaxParamLength, CVXEditField::eOptPrintable,
                                  0, 0));

    CStr sPort;
    ini.ReadString(CIniFile::ePrivate, CStr(L"BalancePort"), sPort, eSettingCapacity,
                   CStr(L"COM1"));
    bool fListed = false;
    for (int i = 1; i <= eListedPorts; ++i)
    {
        CStr const sName(L"COM" + std::to_wstring(i));
        bool const fSelect = sName.Text() == sPort.Text();
        m_pPorts->AddItemData(sName, static_cast<std::uint32_t>(i), fSelect);
        fListed = fListed || fSelect;
    }
    if (!fListed)
        m_pPorts->AddItemData(sPort, 0, true);
    AddField(m_pPorts);

    m_fAccepted = RunModal();
}

bool CCommBalanceEditor::OnAccept()
{
    if (!CMessageFormDlg::OnAccept())
        return false;
    CIniFile const ini = ApplicationIni();
    ini.WriteInt(CIniFile::ePrivate, CStr(L"Balances"), m_iBalances);
    ini.WriteString(CIniFile::ePrivate, CStr(L"BalanceParam"), m_sParam);
    int const iPort = m_pPorts->GetCurSel();
    if (iPort >= 0)
        ini.WriteString(CIniFile::ePrivate, CStr(L"BalancePort"), m_pPorts->GetItemText(iPort));
    return true;
}
