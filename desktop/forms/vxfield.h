// CVXField: what every field of a form shares. A field ties one control of a form to the
// form's data: it shows the value, validates what the user typed, commits it, reports its
// error state and hint to the form (its owner view) and fires events on its own server. The
// form creates its fields, hands them to its view (AddField) and the view deletes them.
// Field kinds derive from CVXField and from CSubclassWnd, through which they hook the
// dialog control they stand for once the form's window exists (Attach).
//
// CVXStaticField: the simplest field, over a static text.
#pragma once

#include "cstr.h"
#include "eventserver.h"
#include "winsubclass.h"

#include <vector>

class CVXBaseView;

class CVXField : public CEventServer
{
public:
    enum : int
    {
        eTabFirstId = 2140,
        eTabLastId = 2141
    };
    enum EFieldError : int
    {
        eErrNone = 0,
        eErrEmpty = 1,
        eErrRange = 2,
        eErrChars = 4,
        eErrWarning = 5
    };

    explicit CVXField(int iControlId) : m_iControlId(iControlId) {}
    ~CVXField() override;

    virtual bool Attach(CVXBaseView* pView);
    virtual void SetText(CStr const& sText);
    virtual CStr GetText();
    virtual bool IsActive();
    virtual CWnd* GetWnd() = 0;
    virtual CSubclassWnd* GetObject() = 0;
    virtual std::vector<CWnd*> GetWnds();
    virtual void Enable(bool fEnable);
    virtual void Disable() { Enable(false); }
    virtual void SetCommitEnabled(bool fEnable) { m_fCommitEnabled = fEnable; }
    virtual void Show(bool fShow);
    virtual void Hide() { Show(false); }
    virtual bool IsEnabled();
    virtual bool IsVisible();
    virtual bool HasFocus();
    virtual void SetFocus();
    virtual bool IsChanged() { return m_fChanged; }
    virtual void SetChanged(bool fChanged) { m_fChanged = fChanged; }
    virtual bool Commit();
    virtual int Validate() { return eErrNone; }
    virtual void Refresh() {}
    virtual bool HasError() { return m_iErrorCode != eErrNone; }
    virtual void SetValid(bool fValid, int iErrorCode, bool fUpdateText);
    virtual void OnSetFocus();
    virtual void OnKillFocus();
    virtual void SetErrorText(int iErrorCode);
    virtual void ShowStatusText();
    virtual void MarkOwnerModified();

    int GetControlId() const { return m_iControlId; }
    CVXBaseView* GetOwnerView() const { return m_pOwner; }
    CStr const& GetStatusText() const { return m_sStatusText; }
    int GetErrorCode() const { return m_iErrorCode; }
    bool IsCommitEnabled() const { return m_fCommitEnabled; }
    bool CountsForModified() const { return m_fCountsForModified; }
    void SetCountsForModified(bool f) { m_fCountsForModified = f; }

    // The text id of an error code's status text; 0 for no error.
    static unsigned int ErrorTextId(int iErrorCode);

protected:
    // Steps 5 and 6 of attaching a control: the remembered states and the cached text.
    void ApplyRememberedStates();
    // Steps 2 to 5 of attaching a control field: the owner, the control under its window,
    // the hook (object is the field's window part) and the remembered states; false when
    // there is no such control.
    bool HookControl(CVXBaseView* pView, CSubclassWnd& object);
    // Every step of attaching a control field (already hooked: true at once).
    bool AttachControl(CVXBaseView* pView, CSubclassWnd& object);

    int m_iControlId;
    CVXBaseView* m_pOwner = nullptr;
    CStr m_sStatusText;
    CStr m_sTextCache;
    int m_iErrorCode = eErrNone;
    bool m_fChanged = false;
    bool m_fCommitEnabled = true;
    bool m_fCountsForModified = true;
    int m_iVisibility = 0; // 0 unknown, 1 shown, 2 hidden
    int m_iEnabling = 0;   // 0 unknown, 3 enabled, 4 disabled
};

class CVXStaticField : public CSubclassWnd, public CVXField
{
public:
    explicit CVXStaticField(int iControlId);
    CVXStaticField(CVXBaseView* pView, int iControlId);
    // Creates the static under the view's window (style 0: 0x50810000) with the dialog font.
    CVXStaticField(CVXBaseView* pView, SRect const& rect, std::uint32_t uStyle, int iControlId);

    bool Attach(CVXBaseView* pView) override;
    CWnd* GetWnd() override { return GetSafeWnd(); }
    CSubclassWnd* GetObject() override { return this; }
    // A label never shows status text and is never a focus target.
    bool IsActive() override { return false; }
};
