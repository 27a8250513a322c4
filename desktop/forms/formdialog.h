// CVXFormDialog: the dialog base of the application: every dialog with fields derives from
// it. It binds the fields when the dialog is set up, keeps OK disabled while a field has an
// error, commits the current field on OK, commits nothing after Cancel, and runs modally
// (RunModal) or modelessly (CreateModeless; the dialog then deletes itself when its window
// goes). Observers (CModelessOwner) learn when the window is gone.
//
// CMessageFormDlg adds a status bar with the current field's hint or error; CVXPostErrorDlg
// shows a message with one or two buttons.
#pragma once

#include "baseview.h"
#include "buttonfield.h"

#include <vector>

class CVXFormDialog : public CSubclassWnd, public CVXBaseView
{
public:
    enum : int
    {
        eAcceptId = 2124,
        eRunFailedText = 1403
    };

    class IObserver
    {
    public:
        virtual void OnDialogDestroyed() = 0;
        virtual ~IObserver() = default;
    };

    CVXFormDialog(CWnd* pParent, int iTemplateId, CStr const& sCaptionArg = CStr());
    ~CVXFormDialog() override;

    virtual bool OnAccept() { return true; }
    virtual bool OnCancelQuery() { return true; }
    virtual void GetMinTrackSize(SMinMaxInfo& info);
    virtual void OnActivated(unsigned int uState, TWndHandle hOther, bool fMinimized);
    virtual void OnDestroyHook() {}

    // The dialog's own handling of the window system's calls.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void PostNcDestroy();

    CWnd* GetWnd() override { return GetSafeWnd(); }
    void OnFieldInvalid(CVXField* pField) override;
    void OnFieldValid(CVXField* pField) override;

    // True exactly when the dialog ended with OK. A dialog that cannot be made, or whose run
    // was aborted, is reported (text 1403 with the template id) and answers false.
    bool RunModal();
    bool CreateModeless(CWnd* pParent, int iTemplateId = 0);
    void AddObserver(IObserver* pObserver);
    void RemoveObserver(IObserver* pObserver);

    bool IsCancelled() const { return m_fCancelled; }
    // OK or Cancel has closed (or ended) the dialog.
    bool IsClosing() const { return m_fClosing; }
    bool IsModeless() const { return m_fModeless; }
    CVXButtonField* GetOkField() const { return m_pOkField; }
    CVXButtonField* GetCancelField() const { return m_pCancelField; }
    void SetMinTrackRect(SRect const& rect) { m_rcMinTrack = rect; }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;
    void OnAcceptCommand();
    void CloseDialog(int iCode);

    bool m_fCancelled = false;
    bool m_fClosing = false;
    CVXButtonField* m_pOkField = nullptr;
    CVXButtonField* m_pCancelField = nullptr;
    std::vector<IObserver*> m_observers;
    SRect m_rcMinTrack;
    bool m_fModeless = false;
    CStr m_sCaptionArg;
    TWndHandle m_hParent = 0;
    CWinModel* m_pModel;
};

class CModelessOwner : public CVXFormDialog::IObserver
{
public:
    explicit CModelessOwner(CVXFormDialog* pDialog);
    ~CModelessOwner() override;
    CModelessOwner(CModelessOwner const&) = delete;
    CModelessOwner& operator=(CModelessOwner const&) = delete;

    void OnDialogDestroyed() override { m_pDialog = nullptr; }
    bool Create(CWnd* pParent);
    CVXFormDialog* GetDialog() const { return m_pDialog; }

private:
    CVXFormDialog* m_pDialog;
};

class CMessageFormDlg : public CVXFormDialog
{
public:
    enum : int
    {
        eStatusBarHeight = 23,
        eStatusBarId = 0xE801 // the status bar's control id in the window layer
    };

    CMessageFormDlg(CWnd* pParent, int iTemplateId, bool fOkStartsDisabled = false,
                    CStr const& sCaptionArg = CStr(), bool fShowOnBinding = true);

    bool BindFields() override;
    void SetStatusText(CStr const& sText) override;
    bool OnAccept() override;
    void OnFieldValid(CVXField* pField) override;

    CWnd* GetStatusBar() const;

protected:
    bool m_fOkStartsDisabled;
    bool m_fShowOnBinding;
    TWndHandle m_hStatusBar = 0;
};

class CVXPostErrorDlg : public CVXFormDialog
{
public:
    enum : int
    {
        eLargeTemplate = 1259,
        eSmallTemplate = 1263,
        eMessageId = 1007
    };

    CVXPostErrorDlg(CWnd* pParent, CStr const& sMessage, bool fChooseTemplate, bool fTwoButtons,
                    CStr const& sOkLabel = CStr(), CStr const& sCancelLabel = CStr());

    bool OnInitDialog() override;

protected:
    CStr m_sMessage;
    CStr m_sOkLabel;
    CStr m_sCancelLabel;
    bool m_fTwoButtons;
};

// The application's name, the caption of its message dialogs; start-up sets its title.
CStr GetApplicationName();
void SetApplicationName(CStr const& sName);
