// CVXViewFrame: the MDI child frame that holds the views of an editor, an analysis window or
// a pane, side by side or one above the other. Every view in it implements
// CVXFrameInterface, through which the frame activates it, moves the keyboard focus from one
// view to the next and offers it Alt+key mnemonics. The frame fires kind 11 on its own
// server: 16 when it closes, 2 when it is destroyed.
//
// Lifetime: frames and views are made with new and delete themselves when their windows go
// (the class library's frames and views do so). The frame does not own its views; their
// windows are children of the frame's and go with it, and each view leaves the frame's list
// as it goes.
#pragma once

#include "cstr.h"
#include "eventserver.h"
#include "windc.h"
#include "winsubclass.h"

#include <vector>

class CVXViewFrame;

// A window object of the framework that the window takes along: made with new, it deletes
// itself when its window is gone (PostNcDestroy), as the class library's frames and views
// do; deleted first, it destroys its window.
class CSelfDeletingWnd : public CSubclassWnd
{
public:
    ~CSelfDeletingWnd() override;

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;
    virtual void PostNcDestroy() { delete this; }
    // Lets go of the window and destroys it, with its children (and their objects).
    void DestroyOwnWindow();
};

// The tracking limits of a frame or a view: each one of the rectangles sets where its width
// or height is not 0.
void FillTrackSizes(SMinMaxInfo& info, SRect const& rcMin, SRect const& rcMax);

class CVXFrameInterface
{
public:
    explicit CVXFrameInterface(CVXViewFrame* pFrame) : m_pFrame(pFrame) {}
    virtual ~CVXFrameInterface();
    CVXFrameInterface(CVXFrameInterface const&) = delete;
    CVXFrameInterface& operator=(CVXFrameInterface const&) = delete;

    virtual bool ReservedFrameQuery1() { return false; }
    virtual void Activate() {}
    virtual void FocusFirst() {}
    virtual void FocusLast() {}
    virtual void AddTabSentinels() {}
    virtual CWnd* GetWnd() = 0;
    virtual bool AcceptsFocus() { return false; }
    virtual bool ReservedFrameQuery2() { return false; }
    virtual bool ReservedFrameQuery3() { return false; }
    virtual bool HandleMnemonic(wchar_t) { return false; }

    CVXViewFrame* GetFrame() const { return m_pFrame; }
    void SetMinTrackRect(SRect const& rect) { m_rcMinTrack = rect; }
    void SetMaxTrackRect(SRect const& rect) { m_rcMaxTrack = rect; }

protected:
    friend class CVXViewFrame; // forgets itself in the views it still lists when it goes

    SRect m_rcMinTrack;
    SRect m_rcMaxTrack;
    CVXViewFrame* m_pFrame;
};

class CVXViewFrame : public CSelfDeletingWnd, public CEventServer
{
public:
    enum : int
    {
        eCloseEvent = 16,
        eDestroyEvent = 2
    };
    static constexpr std::uint32_t s_uFrameStyle = 0x46CF0000u;

    CVXViewFrame() = default;
    ~CVXViewFrame() override;

    virtual void RemoveView(CVXFrameInterface* pView);
    virtual void Activate();
    virtual void SetStatusText(CStr const& sText);
    virtual void OnViewValidityChanged(bool, CVXFrameInterface*) {}
    virtual bool FocusNextView();
    virtual bool FocusPrevView();
    virtual void SetActiveView(CVXFrameInterface* pView);
    virtual bool SetupFrame() { return false; }
    virtual void OnCloseHook() {}
    virtual bool CanClose() { return true; }
    virtual void OnDestroyHook() {}
    virtual void OnSizeHook(unsigned int, int, int) {}
    virtual bool OnMouseWheelHook(unsigned int uFlags, int iDelta, int x, int y);
    virtual void OnMoveHook(int, int) {}
    virtual void OnMDIActivateHook(bool, TWndHandle, TWndHandle) {}
    virtual void GetTrackSizes(SMinMaxInfo& info);
    virtual bool EraseBackground(IDeviceContext& dc);

    // Creates the hidden MDI child under the application's main window (an empty rectangle:
    // the default place) and runs SetupFrame. False when the window cannot be made; false
    // also when SetupFrame refuses, and then the frame is gone.
    bool CreateFrame(SRect const& rect);
    // Listed once: a negative index or one beyond the list appends, one inside the list
    // takes that entry.
    void AddView(CVXFrameInterface* pView, int iIndex = -1);
    void SetMinTrackRect(SRect const& rect) { m_rcMinTrack = rect; }
    void SetMaxTrackRect(SRect const& rect) { m_rcMaxTrack = rect; }

    CWnd* GetWnd() const { return GetSafeWnd(); }
    CVXFrameInterface* GetActiveView() const { return m_pActiveView; }
    std::vector<CVXFrameInterface*> const& GetViews() const { return m_views; }
    bool IsCreated() const { return m_fCreated; }
    CWnd* GetStatusBar() const;
    TColorRef GetBackgroundColor() const { return m_crBackground; }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

    std::vector<CVXFrameInterface*> m_views; // a removed view leaves a null entry
    TWndHandle m_hStatusBar = 0;             // made by frames that want one
    CVXFrameInterface* m_pActiveView = nullptr;
    TColorRef m_crBackground = s_crButtonFace;
    SRect m_rcMinTrack;
    SRect m_rcMaxTrack;
    bool m_fCreated = false;

private:
    bool FocusView(bool fNext);
};
