// CVXButtonField: a field over a push button. It fires Click (kind 1) when the button is
// clicked or gets the Enter key, and leaves the click to its parent as well; its focus
// changes go to the field base. It can replace a template's button with one showing an icon,
// or make its own button, with an icon and a tooltip of the button's text. The form owns the
// field; the button window owns its tooltip. Check boxes and radio buttons derive from it
// (checkfield.h, radiofield.h).
#pragma once

#include "vxfield.h"

class CVXButtonField : public CSubclassWnd, public CVXField
{
public:
    explicit CVXButtonField(int iControlId) : CVXField(iControlId) {}
    // Replaces the view's control of that id by a button of the same text, place and id, with
    // the style given, showing the icon of the resource module.
    CVXButtonField(CVXBaseView* pView, int iControlId, unsigned int uIconId, std::uint32_t uStyle);
    // Makes the button under the view's window (style 0: 0x50010000) with the dialog font;
    // with an icon id, eBsIcon, the icon as its image and a tooltip of its text.
    CVXButtonField(CVXBaseView* pView, SRect const& rect, std::uint32_t uStyle, CStr const& sText,
                   int iControlId, unsigned int uIconId = 0);

    virtual void OnClicked();

    bool Attach(CVXBaseView* pView) override;
    CWnd* GetWnd() override { return GetSafeWnd(); }
    CSubclassWnd* GetObject() override { return this; }
    int Validate() override { return eErrNone; }
    void Refresh() override {}

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;
    // The focus handling of the field the button stands for; a radio button hands it to its
    // group. hOther: the window that had or gets the focus.
    virtual void OnButtonSetFocus(TWndHandle) { OnSetFocus(); }
    virtual void OnButtonKillFocus(TWndHandle) { OnKillFocus(); }

private:
    // Creates the button under the view's window; the icon, when given, becomes its image.
    bool CreateButton(CVXBaseView* pView, SRect const& rect, std::uint32_t uStyle,
                      unsigned int uIconId);
    void AddToolTip(CVXBaseView* pView);

    // The click came from the Enter key, whose character follows: one click for one key.
    bool m_fClickedByEnter = false;
};
