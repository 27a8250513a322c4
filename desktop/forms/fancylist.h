// CVXFancyListField: an owner-drawn list box whose items each have a text colour. It takes
// every key itself: Up and Down move the selection (never past either end) and report it as
// a click does, and with Ctrl
// they ask the list's host to move the entry instead, posting "WM_MOVELISTBOXENTRY" (the
// key, the caret item) to the host's message-only window, found by its class name.
//
// CVXFancyListCtrl: the host. A sub-editor that creates the fancy list field on its control
// id and a message-only window of a class of its own, whose move requests reach MoveEntry.
// The form creates it; the form's view deletes it as a sub-editor, and the field as a field.
#pragma once

#include "baseview.h"
#include "listboxfield.h"
#include "winlistbase.h"

#include <vector>

class CVXFancyListField : public CVXListBoxField
{
public:
    CVXFancyListField(int iControlId, CStr const& sHostClass)
        : CVXListBoxField(iControlId), m_sHostClass(sHostClass)
    {
    }

    virtual void DeleteItem(int iIndex);

    bool Attach(CVXBaseView* pView) override;
    void ResetContent() override;

    // Colours by index; an item without one is drawn black.
    void SetItemColor(int iIndex, TColorRef cr);
    TColorRef GetItemColor(int iIndex) const;
    CStr const& GetHostClass() const { return m_sHostClass; }

    // The registered message of move requests.
    static unsigned int MoveEntryMessage();

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;
    void DrawItem(SDrawItem const& di);
    TLResult OnKey(CWnd& wnd, unsigned int uKey, int iCaret);

    std::vector<TColorRef> m_colours;
    CStr m_sHostClass;
};

class CVXFancyListCtrl : public CSubclassWnd, public CSubEditor
{
public:
    // The field posts its move requests to the host class given, or else to this control's.
    CVXFancyListCtrl(CVXBaseView* pOwner, int iControlId, CStr const& sHostClass = CStr());
    ~CVXFancyListCtrl() override;

    // Moves the entry one place up (uKey Up) or down (Down).
    virtual void MoveEntry(unsigned int uKey, int iIndex) = 0;

    CVXFancyListField* GetField() const { return m_pField; }
    CStr const& GetClassName() const { return m_sClassName; }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

    CStr m_sClassName;
    CVXFancyListField* m_pField; // owned by the view
};
