// CTabPanelContainer: what the tab panel needs of the frame that shows its sub-editors one at
// a time: the view frame whose views the panel joins, the window the panel's control sits in,
// and the switch to a sub-editor. The document frame implements it; it owns the panel.
#pragma once

class CVXViewFrame;
class CWnd;

class CTabPanelContainer
{
public:
    virtual ~CTabPanelContainer() = default;

    virtual CVXViewFrame* GetContainerFrame() = 0;
    virtual CWnd* GetContainerWnd() = 0;
    // Makes the sub-editor of that tab the one shown, focused when asked.
    virtual void ShowEditor(int iIndex, bool fFocus) = 0;
};
