// CVXListBoxField: a field over a list box. While its notifications flag is off (a list that
// was disabled when the form bound it, until the form turns it on) it hears nothing of focus
// or selection and refuses to select. A selection by the user commits and fires Selection
// change (3); a double click fires Double click (5). Items widen the list's horizontal
// extent so that long texts can be scrolled to.
//
// CVXCheckListBoxField: a field over a check-list box; it always hears its control, and a
// toggled check box commits and fires Check change (7) with the item's index.
#pragma once

#include "listboxbase.h"
#include "winsubclass.h"

class CVXListBoxField : public CSubclassWnd, public CVXListBoxBase
{
public:
    explicit CVXListBoxField(int iControlId) : CVXListBoxBase(iControlId) {}
    // Creates the list box under the view's window (style 0: 0x50A10003) with the dialog font.
    CVXListBoxField(CVXBaseView* pView, SRect const& rect, std::uint32_t uStyle, int iControlId);

    bool Attach(CVXBaseView* pView) override;
    CSubclassWnd* GetObject() override { return this; }
    int SelectIndex(int iIndex, bool fSelect) override;
    int AddString(CStr const& sText) override;
    int InsertString(int iIndex, CStr const& sText) override;

    bool GetNotifications() const { return m_fNotifications; }
    void SetNotifications(bool fOn) { m_fNotifications = fOn; }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;
    bool OnListNotify(unsigned int uCode, int iCaret) override;
    // Widens the horizontal extent to the text's width when it is wider.
    void WidenExtent(CStr const& sText);

    bool m_fNotifications = false;
};

class CVXCheckListBoxField : public CSubclassWnd, public CVXListBoxBase
{
public:
    explicit CVXCheckListBoxField(int iControlId) : CVXListBoxBase(iControlId) {}

    bool Attach(CVXBaseView* pView) override;
    CSubclassWnd* GetObject() override { return this; }
    int SelectText(CStr const& sText, bool fSelect) override;
    int SelectIndex(int iIndex, bool fSelect) override;

    bool IsItemChecked(int iIndex);
    bool GetNotifications() const { return m_fNotifications; }
    void SetNotifications(bool fOn) { m_fNotifications = fOn; }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;
    bool OnListNotify(unsigned int uCode, int iCaret) override;
    int ChooseItem(int iIndex, bool fSelect) override { return SelectListItem(iIndex, fSelect); }

    bool m_fNotifications = false; // kept for forms; the check-list box always listens
};
