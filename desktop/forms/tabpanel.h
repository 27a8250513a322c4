// CTabPanel: the row of tabs above the sub-editors of a frame that shows one of them at a
// time. It is an owner-drawn tab control of fixed-width tabs with two-line labels, one tab per
// sub-editor, whose tab turns red while that sub-editor has a field in error; choosing a tab
// makes the container show its sub-editor. As a view of the frame (first in its list) it
// takes part in the focus order, so Tab and Shift+Tab move between the tabs and the
// sub-editors.
//
// Owned by its container, which deletes it with the sub-editors; deleting it destroys its
// control and takes it out of the frame's views.
#pragma once

#include "tabpanelcontainer.h"
#include "viewframe.h"
#include "winsubclass.h"

class CVXBaseView;
struct SDrawItem;

class CTabPanel : public CSubclassWnd, public CVXFrameInterface
{
public:
    enum : int
    {
        eControlId = 100
    };
    // Child, clip siblings, owner-drawn fixed-width tabs; shown by the container.
    static constexpr std::uint32_t s_uStyle = 0x44002400u;
    static constexpr TColorRef s_crHighlight = MakeRgb(255, 0, 0);

    // Creates the control under the container's window, with the dialog font.
    CTabPanel(CTabPanelContainer* pContainer, SRect const& rect);
    ~CTabPanel() override;

    // A tab for the view, labelled with its window text on two lines, red when the view has
    // a field in error.
    void AddTab(CVXBaseView* pView);
    void SetTabHighlight(int iIndex, bool fOn);
    // Sizes the tabs for a label: the first sets the height (three text lines) and the
    // width, later ones only widen them.
    void SetTabText(int iIndex, CStr const& sLabel);
    // Spreads the tabs over the control's width (less 3 pixels); answers the pixels each tab
    // could still take. Nothing changes, and 0 is answered, without tabs or when there are
    // as many tabs as pixels.
    int FitTabWidths();

    void Activate() override;
    CWnd* GetWnd() override { return GetSafeWnd(); }
    bool AcceptsFocus() override { return true; }
    bool HandleMnemonic(wchar_t) override { return false; }

    // A title on two lines: an existing line break after the first character stays; a
    // single blank breaks; of several blanks, the first one past the middle and every later
    // one break; otherwise the title stays as it is.
    static CStr TwoLineLabel(CStr const& sTitle);

    int GetTabWidth() const { return m_iTabWidth; }
    int GetTabHeight() const { return m_iTabHeight; }
    int GetTextOffset() const { return m_iTextOffset; }
    int GetCurrentTab() const { return m_iCurrentTab; }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    void DrawTab(SDrawItem const& di);
    void SetItemSize();

    CTabPanelContainer* m_pContainer;
    int m_iTabWidth = 0;
    int m_iTabHeight = 0;
    int m_iTextOffset = 0;
    int m_iCurrentTab = 0; // the selected and the focused tab
    TColorRef m_crHighlight = s_crHighlight;
};
