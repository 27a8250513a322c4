#include "formdialog.h"

#include "editfield.h"
#include "msgbox.h"

#include <algorithm>

namespace
{
// The dialog's own Cancel field. A mouse press on Cancel takes the focus from the field
// being edited before the click arrives, and that field would commit its text on losing the
// focus although the user cancels: commits wait while Cancel is pressed, and come back when
// the dialog stays open.
class CCancelField : public CVXButtonField
{
public:
    CCancelField(CVXFormDialog& dialog) : CVXButtonField(eIdCancel), m_dialog(dialog) {}

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override
    {
        if (msg.m_uMsg == eWmLButtonDown && wnd.IsEnabled())
        {
            m_dialog.SetCommitEnabledAll(false);
            return CVXButtonField::WindowProc(wnd, msg, next);
        }
        if (msg.m_uMsg == eWmLButtonUp)
        {
            CWinModel& model = wnd.GetModel();
            TWndHandle const hDialog = wnd.GetParent() ? wnd.GetParent()->GetHandle() : 0;
            TLResult const r = CVXButtonField::WindowProc(wnd, msg, next);
            // Still open and not cancelled: the edits commit again as before.
            if (model.FromHandle(hDialog) && !m_dialog.IsClosing())
                m_dialog.SetCommitEnabledAll(true);
            return r;
        }
        return CVXButtonField::WindowProc(wnd, msg, next);
    }

private:
    CVXFormDialog& m_dialog;
};

CStr& ApplicationName()
{
    static CStr s_sName(L"4175");
    return s_sName;
}
} // namespace

CStr GetApplicationName()
{
    return ApplicationName();
}

void SetApplicationName(CStr const& sName)
{
    ApplicationName() = sName;
}

CVXFormDialog::CVXFormDialog(CWnd* pParent, int iTemplateId, CStr const& sCaptionArg)
    : CVXBaseView(iTemplateId), m_sCaptionArg(sCaptionArg),
      m_hParent(pParent ? pParent->GetHandle() : 0),
      m_pModel(pParent ? &pParent->GetModel() : CWinModel::Current())
{
}

CVXFormDialog::~CVXFormDialog()
{
    // A dialog object that goes while its window is still there takes the window along;
    // the window's last messages then find no dialog object any more.
    if (CWnd* pWnd = GetSafeWnd())
    {
        TWndHandle const h = pWnd->GetHandle();
        CWinModel& model = pWnd->GetModel();
        UnsubclassFields();
        UnsubclassWindow();
        model.DestroyWindow(h);
    }
}

void CVXFormDialog::GetMinTrackSize(SMinMaxInfo& info)
{
    if (m_rcMinTrack.Width() != 0)
        info.m_ptMinTrackSize.m_x = m_rcMinTrack.Width();
    if (m_rcMinTrack.Height() != 0)
        info.m_ptMinTrackSize.m_y = m_rcMinTrack.Height();
}

void CVXFormDialog::OnActivated(unsigned int, TWndHandle, bool) {}

TLResult CVXFormDialog::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmInitDialog:
        next(msg);
        return OnInitDialog() ? 1 : 0;
    case eWmCommand:
    {
        if (HighWord(msg.m_wParam) != eBnClicked)
            return next(msg);
        switch (LowWord(msg.m_wParam))
        {
        case eAcceptId:
            OnAcceptCommand();
            return 0;
        case eIdOk:
            OnOK();
            return 0;
        case eIdCancel:
            OnCancel();
            return 0;
        default:
            return next(msg);
        }
    }
    case eWmActivate:
    {
        TLResult const r = next(msg);
        OnActivated(LowWord(msg.m_wParam), static_cast<TWndHandle>(msg.m_lParam),
                    HighWord(msg.m_wParam) != 0);
        return r;
    }
    case eWmDestroy:
        OnDestroyHook();
        UnsubclassFields();
        return next(msg);
    case eWmGetMinMaxInfo:
    {
        if (msg.m_lParam)
            GetMinTrackSize(*reinterpret_cast<SMinMaxInfo*>(msg.m_lParam));
        return next(msg);
    }
    case eWmNcDestroy:
    {
        // The window is forgotten already; a modeless dialog may delete itself here, so
        // nothing of this object is touched after PostNcDestroy.
        TLResult const r = next(msg);
        PostNcDestroy();
        return r;
    }
    default:
        return CSubclassWnd::WindowProc(wnd, msg, next);
    }
}

bool CVXFormDialog::OnInitDialog()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return false;
    if (!m_sCaption.IsEmpty())
        pWnd->SetWindowText(m_sCaption.Text());
    m_fCancelled = true;
    if (!m_pOkField)
    {
        if (pWnd->GetDlgItem(eAcceptId))
            m_pOkField = new CVXButtonField(eAcceptId);
        else if (pWnd->GetDlgItem(eIdOk))
            m_pOkField = new CVXButtonField(eIdOk);
        if (m_pOkField && AddField(m_pOkField).m_pField != m_pOkField)
        {
            // The form listed its own field on that control: the dialog uses that one.
            delete m_pOkField;
            m_pOkField = dynamic_cast<CVXButtonField*>(
                FindField(pWnd->GetDlgItem(eAcceptId) ? int(eAcceptId) : int(eIdOk)));
        }
    }
    if (!m_pCancelField && pWnd->GetDlgItem(eIdCancel))
    {
        m_pCancelField = new CCancelField(*this);
        if (AddField(m_pCancelField).m_pField != m_pCancelField)
        {
            delete m_pCancelField;
            m_pCancelField = dynamic_cast<CVXButtonField*>(FindField(eIdCancel));
        }
    }
    bool const fBound = BindFields();
    if (!m_sCaptionArg.IsEmpty() && GetSafeWnd())
    {
        CStr sCaption(MakeFormat(GetWindowText()) % m_sCaptionArg.Text());
        if (sCaption.IsEmpty())
            sCaption = m_sCaptionArg;
        SetCaption(sCaption);
    }
    return fBound;
}

void CVXFormDialog::OnOK()
{
    OnAcceptCommand();
}

void CVXFormDialog::OnAcceptCommand()
{
    if ((m_pCurrentField && m_pCurrentField->Validate() != CVXField::eErrNone) || HasFieldErrors())
        return; // the field's status text says what is wrong
    if (m_pCurrentField && m_pCurrentField->IsChanged())
        m_pCurrentField->Commit();
    // A field whose commit waited (a press on Cancel that did not cancel) commits now.
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (CVXField* p = m_fields[i].m_pField;
            p && p != m_pCurrentField && p->IsChanged() && !p->HasError())
            p->Commit();
    if (!OnAccept())
        return;
    m_fCancelled = false;
    CloseDialog(eIdOk);
}

void CVXFormDialog::OnCancel()
{
    if (!OnCancelQuery())
        return;
    m_fCancelled = true;
    // No field commits when it loses the focus while the dialog closes.
    SetCommitEnabledAll(false);
    CloseDialog(eIdCancel);
}

void CVXFormDialog::CloseDialog(int iCode)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    m_fClosing = true;
    if (m_fModeless)
        pWnd->GetModel().DestroyWindow(pWnd->GetHandle());
    else
        pWnd->GetModel().EndDialog(pWnd->GetHandle(), iCode);
}

void CVXFormDialog::PostNcDestroy()
{
    std::vector<IObserver*> const observers = m_observers;
    for (IObserver* p : observers)
        p->OnDialogDestroyed();
    if (m_fModeless)
        delete this;
}

void CVXFormDialog::OnFieldInvalid(CVXField*)
{
    if (m_pOkField)
        m_pOkField->Disable();
}

void CVXFormDialog::OnFieldValid(CVXField*)
{
    if (m_pOkField && !HasFieldErrors())
        m_pOkField->Enable(true);
}

bool CVXFormDialog::RunModal()
{
    int iResult = -1;
    if (m_pModel)
        iResult = m_pModel->RunModalDialog(static_cast<unsigned>(m_iTemplateId), m_hParent, this);
    bool const fOk = iResult == eIdOk;
    if (iResult == -1 || iResult == eIdAbort)
        CMsgBox().Show(CStr(FormatFromStringId(eRunFailedText) % m_iTemplateId));
    m_fCancelled = !fOk;
    return fOk;
}

bool CVXFormDialog::CreateModeless(CWnd* pParent, int iTemplateId)
{
    CWinModel* pModel = pParent ? &pParent->GetModel() : m_pModel;
    if (!pModel || GetSafeWnd())
        return false;
    if (iTemplateId != 0)
        m_iTemplateId = iTemplateId;
    m_pModel = pModel;
    m_hParent = pParent ? pParent->GetHandle() : 0;
    m_fModeless = true;
    TWndHandle const h =
        pModel->CreateDialogFromTemplate(static_cast<unsigned>(m_iTemplateId), m_hParent, this);
    if (h == 0)
    {
        m_fModeless = false;
        return false;
    }
    if (CWnd* pWnd = pModel->FromHandle(h))
        pWnd->ShowWindow(true);
    return true;
}

void CVXFormDialog::AddObserver(IObserver* pObserver)
{
    if (pObserver)
        m_observers.push_back(pObserver);
}

void CVXFormDialog::RemoveObserver(IObserver* pObserver)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), pObserver),
                      m_observers.end());
}

// ---------------------------------------------------------------------------------------

CModelessOwner::CModelessOwner(CVXFormDialog* pDialog) : m_pDialog(pDialog)
{
    if (m_pDialog)
        m_pDialog->AddObserver(this);
}

CModelessOwner::~CModelessOwner()
{
    if (m_pDialog && m_pDialog->IsModeless() && m_pDialog->GetWnd())
    {
        CWnd* pWnd = m_pDialog->GetWnd();
        pWnd->GetModel().DestroyWindow(pWnd->GetHandle()); // the dialog deletes itself
    }
    else if (m_pDialog)
        m_pDialog->RemoveObserver(this);
    m_pDialog = nullptr;
}

bool CModelessOwner::Create(CWnd* pParent)
{
    return m_pDialog && m_pDialog->CreateModeless(pParent);
}

// ---------------------------------------------------------------------------------------

CMessageFormDlg::CMessageFormDlg(CWnd* pParent, int iTemplateId, bool fOkStartsDisabled,
                                 CStr const& sCaptionArg, bool fShowOnBinding)
    : CVXFormDialog(pParent, iTemplateId, sCaptionArg), m_fOkStartsDisabled(fOkStartsDisabled),
      m_fShowOnBinding(fShowOnBinding)
{
}

CWnd* CMessageFormDlg::GetStatusBar() const
{
    CWnd* pWnd = GetSafeWnd();
    return pWnd ? pWnd->GetModel().FromHandle(m_hStatusBar) : nullptr;
}

bool CMessageFormDlg::BindFields()
{
    CWnd* pWnd = GetSafeWnd();
    if (pWnd && !GetStatusBar())
    {
        CWinModel& model = pWnd->GetModel();
        SRect const client = pWnd->GetClientRect();
        SCreateParams params;
        params.m_eKind = EWndKind::eStatusBar;
        params.m_iId = eStatusBarId;
        params.m_uStyle = 0x54000007u;
        params.m_rect =
            SRect{0, client.m_bottom, client.Width(), client.m_bottom + eStatusBarHeight};
        params.m_hParent = pWnd->GetHandle();
        if (CWnd* pBar = model.CreateWindow(params))
        {
            m_hStatusBar = pBar->GetHandle();
            pBar->SendMessage(eSbSimple, 1);
        }
        SRect rect = pWnd->GetRect();
        rect.m_bottom += eStatusBarHeight;
        pWnd->MoveWindow(rect);
        pWnd->ShowWindow(m_fShowOnBinding);
    }
    CVXFormDialog::BindFields();
    if (m_fOkStartsDisabled && m_pOkField)
        m_pOkField->Disable();
    if (!m_pCurrentField)
    {
        CWnd* pDlg = GetSafeWnd();
        TWndHandle const hFirst =
            pDlg ? pDlg->GetModel().GetNextDlgTabItem(pDlg->GetHandle(), 0, false) : 0;
        CVXField* pField = nullptr;
        for (SFieldEntry const& e : m_fields)
            if (e.m_pField && e.m_pField->GetWnd() && e.m_pField->GetWnd()->GetHandle() == hFirst)
                pField = e.m_pField;
        if (!pField)
            return true;
        m_pCurrentField = pField;
    }
    SetInitialFocus();
    return false;
}

void CMessageFormDlg::SetStatusText(CStr const& sText)
{
    if (CWnd* pBar = GetStatusBar())
        pBar->SendMessage(eSbSetText, 255, reinterpret_cast<TLParam>(sText.GetStringPtr()));
}

bool CMessageFormDlg::OnAccept()
{
    if (HasFieldErrors())
    {
        if (m_pOkField)
            m_pOkField->Disable();
        return false;
    }
    return true;
}

void CMessageFormDlg::OnFieldValid(CVXField*)
{
    if (!HasFieldErrors() && !m_fOkStartsDisabled)
    {
        if (m_pOkField)
            m_pOkField->Enable(true);
        SetStatusText(CStr());
    }
}

// ---------------------------------------------------------------------------------------

CVXPostErrorDlg::CVXPostErrorDlg(CWnd* pParent, CStr const& sMessage, bool fChooseTemplate,
                                 bool fTwoButtons, CStr const& sOkLabel, CStr const& sCancelLabel)
    : CVXFormDialog(pParent, fChooseTemplate ? eLargeTemplate : eSmallTemplate),
      m_sMessage(sMessage), m_sOkLabel(sOkLabel), m_sCancelLabel(sCancelLabel),
      m_fTwoButtons(fTwoButtons)
{
    SetCaption(GetApplicationName());
    AddField(new CVXTextEditField(eMessageId, &m_sMessage, 0, 0u, 0u, 0u));
}

bool CVXPostErrorDlg::OnInitDialog()
{
    bool const fResult = CVXFormDialog::OnInitDialog();
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return fResult;
    CWnd* pOk = pWnd->GetDlgItem(eIdOk);
    CWnd* pCancel = pWnd->GetDlgItem(eIdCancel);
    if (pOk && !m_sOkLabel.IsEmpty())
        pOk->SetWindowText(m_sOkLabel.Text());
    if (pCancel && !m_sCancelLabel.IsEmpty())
        pCancel->SetWindowText(m_sCancelLabel.Text());
    if (!m_fTwoButtons && pOk && pCancel)
    {
        SRect rcOk = pOk->GetRect();
        int const iLeft = (rcOk.m_left + pCancel->GetRect().m_left) / 2;
        rcOk = SRect{iLeft, rcOk.m_top, iLeft + rcOk.Width(), rcOk.m_bottom};
        pOk->MoveWindow(rcOk);
        pCancel->ShowWindow(false);
    }
    return fResult;
}
