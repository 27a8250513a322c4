// CCommBalanceEditor: the balance settings: whether a balance is connected, on which port
// and with which line parameters (the settings CCommBalance reads, application INI file,
// section "private"). The port list offers COM1 to COM19 and keeps a stored name that is
// none of them. An open port is not reopened here; the settings apply at the balance's
// next Open. Making the editor runs it modally under the main window before the
// constructor returns.
#pragma once

#include "formdialog.h"

class CVXComboBoxField;

class CCommBalanceEditor : public CMessageFormDlg
{
public:
    enum : int
    {
        eTemplateId = 1385,
        eNoBalanceId = 100,
        eBalanceId = 101,
        ePortId = 102,
        eParamId = 103,
        eMaxParamLength = 25,
        eListedPorts = 19,
        eSettingCapacity = 25
    };

    CCommBalanceEditor();

    bool OnAccept() override;

    // True when the dialog ended with OK.
    bool IsAccepted() const { return m_fAccepted; }

private:
    int m_iBalances = 0;
    CStr m_sParam;
    CVXComboBoxField* m_pPorts;
    bool m_fAccepted = false;
};
