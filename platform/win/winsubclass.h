// CSubclassWnd: the C++ side of a window: an object that hooks into one window's message
// chain ("subclasses" it) and sees its messages in WindowProc. The form framework's fields
// and dialogs are such objects. The object does not own the window; it unhooks when it is
// destroyed, and forgets the window when the window goes (at eWmNcDestroy, before its own
// WindowProc sees that last message, so that the handler may delete the object).
#pragma once

#include "winmodel.h"

class CSubclassWnd : public CWndHook
{
public:
    CSubclassWnd() = default;
    ~CSubclassWnd() override;
    CSubclassWnd(CSubclassWnd const&) = delete;
    CSubclassWnd& operator=(CSubclassWnd const&) = delete;

    // False when it already holds a window or the window does not exist.
    bool SubclassWindow(CWinModel& model, TWndHandle hWnd);
    bool SubclassDlgItem(int iId, CWnd& parent);
    // Creates a window that this object holds from its first message on.
    bool CreateWindow(CWinModel& model, SCreateParams params);
    void UnsubclassWindow();
    // Lets go of the window and destroys it, with its children (for objects that own their
    // window and go first).
    void DestroyHeldWindow();

    // The window while it exists, else null.
    CWnd* GetSafeWnd() const;
    TWndHandle GetSafeHwnd() const;
    CWinModel* GetModel() const { return m_pModel; }

protected:
    // Answers the message or passes it on with next(msg).
    virtual TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next);

private:
    TLResult OnMessage(CWnd& wnd, SMessage const& msg, CNextHook const& next) final;

    CWinModel* m_pModel = nullptr;
    TWndHandle m_hWnd = 0;
};
