// What the framework's views share, over a child window of a view frame:
//
// CVXViewWnd: the view object hooks its window and is deleted with it; a view object
// deleted first takes its window along. It is a form (CVXBaseView) and a view of the frame
// (CVXFrameInterface).
//
// CVXFieldView: the views whose fields take the keyboard focus (form views and views). It
// becomes the frame's active view when it gets the focus, hands Tab on to the neighbouring
// views through its tab sentinels, and offers Alt+key mnemonics to itself and then, through
// the frame, to the other views.
//
// CVXTabField: an invisible, zero-sized tab stop at either end of a view's tab order (2140
// first, 2141 last). Tabbing onto it moves the focus to the next (2141) or the previous
// (2140) view of the frame; it is never a focus target of the form itself.
#pragma once

#include "baseview.h"
#include "viewframe.h"

class CVXViewWnd : public CSelfDeletingWnd, public CVXBaseView, public CVXFrameInterface
{
public:
    CVXViewWnd(CVXViewFrame* pFrame, int iTemplateId)
        : CVXBaseView(iTemplateId), CVXFrameInterface(pFrame)
    {
    }

    CWnd* GetWnd() override { return GetSafeWnd(); }
    // After eWmSize's default handling, with the size type and the client size.
    virtual void OnSizeHook(unsigned int, int, int) {}
    // The frame interface's tracking limits, where set.
    virtual void GetTrackSizes(SMinMaxInfo& info)
    {
        FillTrackSizes(info, m_rcMinTrack, m_rcMaxTrack);
    }

    TColorRef GetBackgroundColor() const { return m_crBackground; }
    void SetBackgroundColor(TColorRef cr) { m_crBackground = cr; }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;
    // The child window of the frame; an empty rectangle, when fEmptyIsClient: the frame's
    // client area.
    bool CreateViewWindow(EWndKind eKind, int iId, std::uint32_t uStyle, SRect rect,
                          bool fEmptyIsClient);
    bool FillBackground(IDeviceContext& dc);

    TColorRef m_crBackground = s_crButtonFace;
};

class CVXFieldView : public CVXViewWnd
{
public:
    using CVXViewWnd::CVXViewWnd;

    void Activate() override { SetInitialFocus(); }
    void FocusFirst() override { m_pCurrentField = GetInitialFocusField(); }
    void FocusLast() override { m_pCurrentField = GetFinalFocusField(); }
    void AddTabSentinels() override;
    bool AcceptsFocus() override { return HasFields(); }
    bool HandleMnemonic(wchar_t cKey) override { return CVXBaseView::HandleMnemonic(cKey); }

    // The focus is being handed back to the control that had it last.
    bool IsRestoringFocus() const { return m_fRestoringFocus; }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    bool m_fRestoringFocus = false;
};

class CVXTabField : public CSubclassWnd, public CVXField
{
public:
    // Makes its window under the view's window at once.
    CVXTabField(CVXFieldView* pView, int iControlId);

    bool Attach(CVXBaseView* pView) override;
    bool IsActive() override { return false; }
    CWnd* GetWnd() override { return GetSafeWnd(); }
    CSubclassWnd* GetObject() override { return this; }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    CVXFieldView* m_pView;
};
