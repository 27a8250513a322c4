// CTabPanelContainer: the frame that hosts a document's sub-editors. The tab panel needs of it
// the view frame whose views the panel joins, the window the panel's control sits in and the
// switch to a sub-editor; the record editors register with it, report their modified and
// error states (which set its save button and their tabs) and show their status texts in its
// status line. The document frame implements it; it owns the panel, not the editors.
#pragma once

class CStr;
class CVXBaseView;
class CVXViewFrame;
class CWnd;
class Editor;

class CTabPanelContainer
{
public:
    virtual ~CTabPanelContainer() = default;

    virtual CVXViewFrame* GetContainerFrame() = 0;
    virtual CWnd* GetContainerWnd() = 0;
    // Makes the sub-editor of that tab the one shown, focused when asked.
    virtual void ShowEditor(int iIndex, bool fFocus) = 0;

    // An editor made under this host, while its own construction is still running.
    virtual void AddEditor(Editor* pEditor) = 0;
    // The view's modified or error state changed, or one of its fields became valid.
    virtual void UpdateButtons(CVXBaseView* pView) = 0;
    // One of the view's fields became invalid.
    virtual void DisableButtons(CVXBaseView* pView) = 0;
    // The frames an editor opened go with it.
    virtual void CloseSubFramesOf(Editor* pEditor) = 0;
    virtual void SetStatusText(CStr const& sText) = 0;
};
