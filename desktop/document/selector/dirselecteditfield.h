// CVXDirSelectEditField: a form field for a folder: an edit with a browse button at its
// right end (the window layer's eEditBrowse control), bound to a folder text that the form
// owns. The user types a folder or picks one with the button; while the folder does not
// exist the field has error 8 and a red background. The field fires Text change (12) while
// the user types and Commit (4) when a new, valid folder has been taken over.
//
// Browsing goes through the program's own file selector in its folder mode (ChooseFolder),
// which start-up installs as the folder choice (SetBrowseForFolderHook); until one is
// installed the button does nothing.
#pragma once

#include "cstr.h"
#include "vxfield.h"

#include <optional>

// The folder choice: given the field's folder and the window it is asked over (the field's
// dialog, which gets the focus back after it), the chosen folder (empty when the user
// accepted without choosing one), or nothing when the choice was cancelled.
using TBrowseForFolder = std::optional<CStr> (*)(CStr const& sFolder, CWnd* pOwner);

// Installs the folder choice of every folder field and returns the one before it (null:
// none).
TBrowseForFolder SetBrowseForFolderHook(TBrowseForFolder pfnBrowse);
TBrowseForFolder GetBrowseForFolderHook();

class CVXDirSelectEditField : public CSubclassWnd, public CVXField
{
public:
    enum : int
    {
        eErrNoFolder = 8 // text 1709
    };
    static constexpr TColorRef s_crNormal = MakeRgb(255, 255, 255);
    static constexpr TColorRef s_crError = MakeRgb(255, 0, 0);

    CVXDirSelectEditField(int iControlId, CStr* pBoundFolder);
    ~CVXDirSelectEditField() override;

    // The browse button: the folder choice, then the chosen folder taken over.
    virtual void OnBrowse();
    // After a browsed folder is in the edit: validate, take the text over, commit.
    virtual void OnAfterUpdate();
    // A folder that differs from the bound one (both taken as folders) becomes the bound
    // folder and the edit's text; the field is marked changed and validated. The same
    // folder changes nothing.
    virtual void SetDirectory(CStr const& sFolder);
    // Red while the field has an error, else white.
    virtual SCtlColor GetBackgroundBrush();

    bool Attach(CVXBaseView* pView) override;
    CWnd* GetWnd() override { return GetSafeWnd(); }
    CSubclassWnd* GetObject() override { return this; }
    void Enable(bool fEnable) override;
    // 0 while disabled; else 8 unless the text names an existing folder on an existing
    // drive.
    int Validate() override;
    // Shows the bound folder and validates, telling nobody.
    void Refresh() override;

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;
    void OnTextChanged();
    void OnLoseFocus();
    // A taken-over folder is committed and reported (Commit, 4).
    void CommitTakenFolder();

    CStr* m_pBoundFolder;
    bool m_fNotify = true; // false while the field writes the text itself
};
