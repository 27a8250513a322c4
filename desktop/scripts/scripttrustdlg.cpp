#include "scripttrustdlg.h"

#include "winmodel.h"

namespace NScriptTrust
{
namespace
{
class CTrustDialogHook : public CWndHook
{
public:
    CTrustDialogHook(CWinModel& model, CStr const& sName, CStr const& sText)
        : m_model(model), m_sName(sName), m_sText(sText)
    {
    }

private:
    TLResult OnMessage(CWnd& wnd, SMessage const& msg, CNextHook const& next) override
    {
        if (msg.m_uMsg == eWmInitDialog)
        {
            TLResult const lResult = next(msg);
            wnd.SetWindowText(wnd.GetText() + L" - " + m_sName.Text());
            if (CWnd* pEdit = wnd.GetDlgItem(eTrustTextId))
            {
                SFontDesc font;
                font.m_sFace = L"Courier New";
                m_model.SendMessage(pEdit->GetHandle(), eWmSetFont,
                                    static_cast<TWParam>(m_model.FindOrCreateFont(font)));
                // Line ends as the edit control shows them.
                CStr sShown(m_sText);
                sShown.Replace(CStr(L"\r\n"), CStr(L"\n"));
                sShown.Replace(CStr(L"\n"), CStr(L"\r\n"));
                pEdit->SetWindowText(sShown.Text());
                m_model.SendMessage(pEdit->GetHandle(), eEmSetReadOnly, 1);
            }
            return lResult;
        }
        if (msg.m_uMsg == eWmCommand)
        {
            int const iId = static_cast<int>(msg.m_wParam & 0xFFFF);
            if (iId == eTrustButton || iId == eRunNowButton || iId == eIdCancel)
            {
                m_model.EndDialog(wnd.GetHandle(), iId);
                return 0;
            }
        }
        return next(msg);
    }

    CWinModel& m_model;
    CStr m_sName;
    CStr m_sText;
};
} // namespace

EAnswer AskInDialog(CStr const& sName, CStr const& sText)
{
    CWinModel* pModel = CWinModel::Current();
    if (!pModel)
        return eDontRun;
    CTrustDialogHook hook(*pModel, sName, sText);
    switch (pModel->RunModalDialog(eTrustTemplate, pModel->GetActiveWindow(), &hook))
    {
    case eTrustButton:
        return eTrust;
    case eRunNowButton:
        return eRunNow;
    default:
        return eDontRun;
    }
}
} // namespace NScriptTrust
