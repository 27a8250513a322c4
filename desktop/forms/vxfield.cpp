#include "vxfield.h"

#include "baseview.h"
#include "dialogfont.h"

CVXField::~CVXField() = default;

unsigned int CVXField::ErrorTextId(int iErrorCode)
{
    switch (iErrorCode)
    {
    case 0:
        return 0;
    case 1:
        return 1701;
    case 2:
        return 1702;
    case 3:
        return 1704;
    case 4:
        return 1705;
    case 5:
        return 1706;
    case 7:
        return 1708;
    case 8:
        return 1709;
    default:
        return 1700;
    }
}

bool CVXField::Attach(CVXBaseView* pView)
{
    if (pView == nullptr)
        return m_pOwner && m_pOwner->GetWnd();
    if (!pView->GetWnd())
        return false;
    m_pOwner = pView;
    return true;
}

void CVXField::SetText(CStr const& sText)
{
    CWnd* pWnd = GetWnd();
    bool const fCache = &sText == &m_sTextCache;
    CStr const sCurrent = pWnd ? CStr(pWnd->GetText()) : m_sTextCache;
    if (!fCache && sText == sCurrent)
        return;
    if (!fCache)
        m_sTextCache = sText;
    if (pWnd)
        pWnd->SetWindowText(m_sTextCache.Text());
    // Setting the text may have taken the window (a handler): look again.
    if (m_pOwner && GetWnd())
        m_pOwner->CheckControlText(GetWnd());
}

CStr CVXField::GetText()
{
    if (CWnd* pWnd = GetWnd())
        m_sTextCache = CStr(pWnd->GetText());
    return m_sTextCache;
}

bool CVXField::IsActive()
{
    CWnd* pWnd = GetWnd();
    return pWnd && pWnd->IsWindowVisible() && pWnd->IsEnabled();
}

std::vector<CWnd*> CVXField::GetWnds()
{
    return {GetWnd()};
}

void CVXField::Enable(bool fEnable)
{
    m_iEnabling = fEnable ? 3 : 4;
    if (CWnd* pWnd = GetWnd())
        pWnd->EnableWindow(fEnable);
}

void CVXField::Show(bool fShow)
{
    m_iVisibility = fShow ? 1 : 2;
    if (CWnd* pWnd = GetWnd())
        pWnd->ShowWindow(fShow);
}

bool CVXField::IsEnabled()
{
    if (CWnd* pWnd = GetWnd())
        return pWnd->IsEnabled();
    return m_iEnabling == 3;
}

bool CVXField::IsVisible()
{
    if (CWnd* pWnd = GetWnd())
        return pWnd->IsWindowVisible();
    return m_iVisibility == 1;
}

bool CVXField::HasFocus()
{
    CWnd* pWnd = GetWnd();
    return pWnd && pWnd->GetModel().GetFocus() == pWnd->GetHandle();
}

void CVXField::SetFocus()
{
    CWnd* pWnd = GetWnd();
    if (!pWnd || HasFocus())
        return;
    pWnd->GetModel().SetFocus(pWnd->GetHandle());
}

bool CVXField::Commit()
{
    if (!m_fCommitEnabled || !m_pOwner)
        return false;
    // Values loaded while the form mutes its fields never mark it modified.
    if (AreEventsEnabled() && m_fCountsForModified)
        m_pOwner->SetModified(true);
    SetChanged(false);
    return true;
}

void CVXField::SetValid(bool fValid, int iErrorCode, bool fUpdateText)
{
    bool const fHadError = HasError();
    if (fValid)
    {
        if (!fHadError)
            return;
        m_iErrorCode = eErrNone;
        if (m_pOwner)
            m_pOwner->OnFieldValid(this);
        if (fUpdateText)
        {
            SetErrorText(eErrNone);
            ShowStatusText();
        }
        return;
    }
    if (fHadError)
        return; // the first error stays
    m_iErrorCode = iErrorCode;
    if (fUpdateText)
    {
        SetErrorText(iErrorCode);
        ShowStatusText();
    }
    if (m_pOwner)
        m_pOwner->OnFieldInvalid(this);
}

void CVXField::OnSetFocus()
{
    if (!m_pOwner)
        return;
    m_pOwner->SetCurrentField(this);
    ShowStatusText();
}

void CVXField::OnKillFocus()
{
    if (!m_pOwner)
        return;
    if (IsChanged())
    {
        bool const fHadError = HasError();
        m_iErrorCode = Validate();
        SetErrorText(m_iErrorCode);
        if (m_iErrorCode == eErrNone)
        {
            Commit();
            if (fHadError && m_pOwner)
                m_pOwner->OnFieldValid(this);
        }
        else if (!fHadError && m_pOwner)
            m_pOwner->OnFieldInvalid(this);
    }
    if (m_pOwner && m_pOwner->GetCurrentField() == this)
        m_pOwner->SetCurrentField(nullptr);
}

void CVXField::SetErrorText(int iErrorCode)
{
    unsigned int const uiId = ErrorTextId(iErrorCode);
    m_sStatusText = uiId ? CStr(uiId) : CStr();
}

void CVXField::ShowStatusText()
{
    if (m_pOwner && IsActive() && m_pOwner->GetCurrentField() == this)
        m_pOwner->SetStatusText(m_sStatusText);
}

void CVXField::MarkOwnerModified()
{
    if (m_pOwner && m_fCountsForModified)
        m_pOwner->SetModified(true);
}

void CVXField::ApplyRememberedStates()
{
    if (m_iVisibility != 0)
        Show(m_iVisibility == 1);
    if (m_iEnabling == 3)
        Enable(true);
    else if (m_iEnabling == 4)
        Disable();
}

bool CVXField::HookControl(CVXBaseView* pView, CSubclassWnd& object)
{
    if (!CVXField::Attach(pView))
        return false;
    CWnd* pParent = m_pOwner->GetWnd();
    if (m_iControlId == 0 || !pParent->GetDlgItem(m_iControlId))
        return false;
    object.SubclassDlgItem(m_iControlId, *pParent);
    ApplyRememberedStates();
    return true;
}

bool CVXField::AttachControl(CVXBaseView* pView, CSubclassWnd& object)
{
    if (object.GetSafeWnd())
        return true;
    if (!HookControl(pView, object))
        return false;
    if (!m_sTextCache.IsEmpty())
        SetText(m_sTextCache);
    return true;
}

// ---------------------------------------------------------------------------------------

CVXStaticField::CVXStaticField(int iControlId) : CVXField(iControlId) {}

CVXStaticField::CVXStaticField(CVXBaseView* pView, int iControlId) : CVXField(iControlId)
{
    m_pOwner = pView;
}

CVXStaticField::CVXStaticField(CVXBaseView* pView, SRect const& rect, std::uint32_t uStyle,
                               int iControlId)
    : CVXField(iControlId)
{
    m_pOwner = pView;
    CWnd* pParent = pView ? pView->GetWnd() : nullptr;
    if (!pParent)
        return;
    SCreateParams params;
    params.m_eKind = EWndKind::eStatic;
    params.m_iId = iControlId;
    params.m_uStyle = uStyle ? uStyle : 0x50810000u;
    params.m_sText = m_sTextCache.Text();
    params.m_rect = rect;
    params.m_hParent = pParent->GetHandle();
    if (CreateWindow(pParent->GetModel(), params))
        GetSafeWnd()->SendMessage(eWmSetFont, GetDialogFont(), 0);
}

bool CVXStaticField::Attach(CVXBaseView* pView)
{
    return AttachControl(pView, *this);
}
