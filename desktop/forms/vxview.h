// CVXView: a plain view of a frame whose fields are laid out in one row, for button bars:
// kind 1 from the right edge leftwards, kinds 2 and 3 from the left edge rightwards (a
// kind 3 spreads the free width evenly between them), any other kind in the place of the
// entry before it (controls that replace one another). Its window is a child dialog, so
// that Tab and Alt+key move through the bar.
//
// CVXDrawView: a view that draws its content (Draw) and never takes the focus.
//
// Both are made with new and delete themselves with their windows.
#pragma once

#include "fieldview.h"

class CVXView : public CVXFieldView
{
public:
    enum : int
    {
        eMargin = 10,
        eMaxGap = 10
    };

    // An empty rectangle takes the frame's client area.
    CVXView(CVXViewFrame* pFrame, SRect const& rect = SRect{}, int iTemplateId = 0);

    virtual void LayoutFields();
    void OnSizeHook(unsigned int, int, int) override { LayoutFields(); }
    virtual bool EraseBackground(IDeviceContext& dc) { return FillBackground(dc); }

    bool HasFields() override { return !m_layout.empty(); }
    // Nothing when the view has a field of that id already (the caller keeps the field).
    void AddLayoutField(CVXField* pField, int iKind);

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

    struct SLayoutEntry
    {
        CVXField* m_pField; // owned by the view's field list
        int m_iKind;
    };
    std::vector<SLayoutEntry> m_layout;
};

class CVXDrawView : public CVXViewWnd
{
public:
    // A rectangle of zero height and some width takes the frame's client area.
    CVXDrawView(CVXViewFrame* pFrame, SRect const& rect, TColorRef crBackground);

    virtual void OnLayoutHook(int, int, int) {}
    virtual void OnReleaseHook() {}
    virtual void ReservedDrawNotify(void*) {}
    virtual void SetBounds(SRect const& rect);
    virtual void Draw(IDeviceContext& dc) = 0;
    virtual bool EraseBackground(IDeviceContext& dc) { return FillBackground(dc); }

    bool HandleMnemonic(wchar_t) override { return false; }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;
};
