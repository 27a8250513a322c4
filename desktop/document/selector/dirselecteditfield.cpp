#include "dirselecteditfield.h"

#include "baseview.h"
#include "filespec.h"
#include "hookregistry.h"
#include "wineditbrowse.h"

#include <utility>

namespace
{
TBrowseForFolder s_pfnBrowseForFolder = nullptr;
NHooks::CRegistration const s_hookBrowseForFolder("SetBrowseForFolderHook", &s_pfnBrowseForFolder);

// Sets a flag for one scope and gives the old value back at its end.
class CFlagScope
{
public:
    CFlagScope(bool& f, bool fValue) : m_f(f), m_fOld(std::exchange(f, fValue)) {}
    ~CFlagScope() { m_f = m_fOld; }
    CFlagScope(CFlagScope const&) = delete;
    CFlagScope& operator=(CFlagScope const&) = delete;

private:
    bool& m_f;
    bool m_fOld;
};

CStr AsFolder(CStr const& sText)
{
    CFileSpec spec;
    spec.SetFolder(sText);
    return spec.GetFolder();
}
} // namespace

TBrowseForFolder SetBrowseForFolderHook(TBrowseForFolder pfnBrowse)
{
    return std::exchange(s_pfnBrowseForFolder, pfnBrowse);
}

TBrowseForFolder GetBrowseForFolderHook()
{
    return s_pfnBrowseForFolder;
}

CVXDirSelectEditField::CVXDirSelectEditField(int iControlId, CStr* pBoundFolder)
    : CVXField(iControlId), m_pBoundFolder(pBoundFolder)
{
}

CVXDirSelectEditField::~CVXDirSelectEditField() = default;

bool CVXDirSelectEditField::Attach(CVXBaseView* pView)
{
    if (GetSafeWnd())
        return true;
    if (!HookControl(pView, *this))
        return false;
    Refresh();
    return true;
}

void CVXDirSelectEditField::Enable(bool fEnable)
{
    CVXField::Enable(fEnable);
    if (GetSafeWnd())
    {
        SetChanged(true);
        Validate();
    }
}

int CVXDirSelectEditField::Validate()
{
    int iCode = eErrNone;
    if (IsEnabled())
    {
        try
        {
            CFileSpec folder;
            folder.SetFolder(GetText());
            if (!folder.DriveExists() || !folder.FolderExists())
                iCode = eErrNoFolder;
        }
        catch (...)
        {
            iCode = eErrNoFolder;
        }
    }
    SetValid(iCode == eErrNone, iCode, true);
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->Invalidate();
    return m_iErrorCode;
}

SCtlColor CVXDirSelectEditField::GetBackgroundBrush()
{
    SCtlColor colours;
    colours.m_crBackground = HasError() ? s_crError : s_crNormal;
    colours.m_fTransparentText = HasError();
    return colours;
}

void CVXDirSelectEditField::SetDirectory(CStr const& sFolder)
{
    CStr const sBound = m_pBoundFolder ? *m_pBoundFolder : CStr();
    // "/data/x" and "/data/x/" are one folder: only another folder is a change.
    if (AsFolder(sBound) == AsFolder(sFolder))
        return;
    if (m_pBoundFolder)
        *m_pBoundFolder = sFolder;
    {
        CFlagScope const quiet(m_fNotify, false);
        SetText(sFolder);
    }
    SetChanged(true);
    Validate();
}

void CVXDirSelectEditField::Refresh()
{
    CFlagScope const quiet(m_fNotify, false);
    if (GetSafeWnd())
    {
        SetText(m_pBoundFolder ? *m_pBoundFolder : CStr());
        Validate();
    }
}

void CVXDirSelectEditField::OnTextChanged()
{
    if (!m_fNotify)
        return;
    Validate();
    SetChanged(true);
    if (m_pOwner)
    {
        MarkOwnerModified();
        FireEvent(this, eEventTextChange, static_cast<std::uint32_t>(m_iControlId));
    }
}

void CVXDirSelectEditField::OnLoseFocus()
{
    Validate();
    // A dialog that is being cancelled refuses commits: the bound folder stays as it was.
    if (!IsChanged() || HasError() || !IsCommitEnabled())
        return;
    CFlagScope const quiet(m_fNotify, false);
    SetDirectory(GetText());
    CommitTakenFolder();
}

void CVXDirSelectEditField::OnBrowse()
{
    TBrowseForFolder const pfnBrowse = GetBrowseForFolderHook();
    if (!pfnBrowse)
        return;
    CWnd* pWnd = GetSafeWnd();
    std::optional<CStr> const chosen =
        pfnBrowse(m_pBoundFolder ? *m_pBoundFolder : CStr(), pWnd ? pWnd->GetTopLevel() : nullptr);
    if (!chosen)
        return; // cancelled: the text stays
    SetDirectory(*chosen);
    OnAfterUpdate();
}

void CVXDirSelectEditField::OnAfterUpdate()
{
    Validate();
    {
        CFlagScope const quiet(m_fNotify, false);
        SetDirectory(GetText());
    }
    CommitTakenFolder();
}

void CVXDirSelectEditField::CommitTakenFolder()
{
    if (!m_pOwner || HasError())
        return;
    // The bound folder holds it already; the commit clears the changed mark, so that the
    // next loss of the focus reports nothing new. A refused commit (a cancelled dialog)
    // tells nobody.
    if (Commit())
        FireEvent(this, eEventCommit, static_cast<std::uint32_t>(m_iControlId));
}

TLResult CVXDirSelectEditField::WindowProc(CWnd& /*wnd*/, SMessage const& msg,
                                           CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmReflect + eWmCommand:
        if (HighWord(msg.m_wParam) == eEnChange)
        {
            OnTextChanged();
            return 1;
        }
        if (HighWord(msg.m_wParam) == eEbnBrowse)
        {
            OnBrowse();
            return 1;
        }
        return 0;
    case eWmReflect + eWmCtlColor:
        if (msg.m_lParam)
            *reinterpret_cast<SCtlColor*>(msg.m_lParam) = GetBackgroundBrush();
        return 1;
    case eWmSetFocus:
    {
        TLResult const r = next(msg);
        OnSetFocus();
        return r;
    }
    case eWmKillFocus:
    {
        TLResult const r = next(msg);
        OnLoseFocus();
        return r;
    }
    default:
        return next(msg);
    }
}
