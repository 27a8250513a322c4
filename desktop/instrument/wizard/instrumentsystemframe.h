// CInstrumentSystemFrame: the MDI child frame of a unit window, with fixed places from top
// to bottom: a wizard header, the content view, a status bar, the wizard button bar and the
// unit status view. Its controller (not owned) opens it and hears when it goes; closing a
// window whose wizard offers button 2 or 3 presses that button instead. The frame owns the
// content and status views and deletes them with its window; the header belongs to the step
// frame that sets it, the button bar to itself.
//
// View places: 0 header, 1 content, 2 button bar or middle view, 3 bottom view.
//
// CInstrumentSimpleFrame: the frame of a window without wizard: content, middle and bottom
// views made by the controller's factories, stacked over the whole client area.
#pragma once

#include "unitwindows.h"
#include "viewframe.h"
#include "vxview.h"

#include <cstdint>

class CInstrumentControllerBase;

class CInstrumentSystemFrame : public CVXViewFrame
{
public:
    enum : int
    {
        eHeaderPlace = 0,
        eContentPlace = 1,
        eButtonPlace = 2,
        eBottomPlace = 3,
        ePlaceCount = 4,
        eCloseButtonFirst = 2, // pressed instead of closing, when active
        eCloseButtonLast = 3,
        eButtonControlBase = 500
    };
    static constexpr std::uint32_t s_uStatusBarStyle = 0x54000007u;

    // Makes the MDI child at once, at the default place.
    explicit CInstrumentSystemFrame(CInstrumentControllerBase& controller);
    ~CInstrumentSystemFrame() override;

    bool SetupFrame() override; // the after-creation hook
    void RemoveView(CVXFrameInterface* pView) override;
    void OnCloseHook() override;
    bool CanClose() override;
    void OnDestroyHook() override;
    void OnSizeHook(unsigned int uType, int cx, int cy) override;
    void OnMDIActivateHook(bool fActive, TWndHandle hActivated, TWndHandle hDeactivated) override;

    virtual int GetPreferredClientHeight() = 0;
    virtual int GetPreferredClientWidth() = 0;
    virtual void SetBottomHeight(int) {}
    // The two-value notice a wizard frame passes on to its wizard; nothing here.
    virtual void OnFrameNotify(std::uintptr_t, std::intptr_t) {}

    void SetHeader(CVXView* pHeader) { m_pHeader = pHeader; }
    void SetCurrentView(CVXFrameInterface* pView) { m_pCurrentView = pView; }
    void SetStatusView(CVXFrameInterface* pView) { m_pStatusView = pView; }
    void SetButtonView(CVXView* pButtons) { m_pButtonView = pButtons; }
    CVXView* GetHeader() const { return m_pHeader; }
    CVXFrameInterface* GetCurrentView() const { return m_pCurrentView; }
    CVXFrameInterface* GetStatusView() const { return m_pStatusView; }
    CVXView* GetButtonView() const { return m_pButtonView; }
    CVXViewFrame* GetViewFrame() { return this; }
    CInstrumentControllerBase& GetController() const { return m_Controller; }
    SRect const& GetContentRect() const { return m_rcContent; }
    bool IsMinimised() const { return m_fMinimised != 0; }

    // Two lines of the dialog font.
    static int LineHeight();

protected:
    void OnActivateView();

private:
    // Posts a click to the bar's button i when the bar shows it active (visible and
    // enabled); false when it does not.
    bool ClickActiveButton(int i);

    CInstrumentControllerBase& m_Controller;
    CVXView* m_pHeader = nullptr;
    CVXFrameInterface* m_pCurrentView = nullptr;
    CVXFrameInterface* m_pStatusView = nullptr;
    CVXView* m_pButtonView = nullptr;
    SRect m_rcContent;
    std::uint8_t m_fMinimised = 0;
};

class CInstrumentSimpleFrame : public CInstrumentSystemFrame
{
public:
    CInstrumentSimpleFrame(CInstrumentControllerBase& controller, CInstrumentSystemBase& system,
                           SSimpleWindowViews const& views);

    void RemoveView(CVXFrameInterface* pView) override;
    void OnSizeHook(unsigned int uType, int cx, int cy) override;
    int GetPreferredClientHeight() override { return m_iPreferredHeight; }
    int GetPreferredClientWidth() override { return m_iPreferredWidth; }
    void SetBottomHeight(int iHeight) override;

    CVXFrameInterface* GetContentView() const { return m_pContent; }
    CVXFrameInterface* GetBottomView() const { return m_pBottom; }
    CVXFrameInterface* GetMiddleView() const { return m_pMiddle; }

private:
    void LayOut(int cx, int cy);

    CVXFrameInterface* m_pContent = nullptr;
    CVXFrameInterface* m_pBottom = nullptr;
    CVXFrameInterface* m_pMiddle = nullptr;
    int m_iPreferredHeight;
    int m_iPreferredWidth;
    int m_iBottomHeight;
    int m_iMiddleHeight;
};
