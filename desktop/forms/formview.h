// CVXFormView: a view of a frame made from a dialog template, with fields: the form of a
// document editor, an analysis window or a pane. Its window is a child dialog of the frame,
// so that the dialog manager moves the focus through its controls and the tab sentinels
// hand it on to the neighbouring views. Made with new; it deletes itself with its window.
#pragma once

#include "fieldview.h"

class CVXFormView : public CVXFieldView
{
public:
    enum : unsigned int
    {
        eTemplateErrorText = 1771
    };

    // An empty rectangle (zero width and height) takes the template's size.
    CVXFormView(CVXViewFrame* pFrame, int iTemplateId, SRect const& rect = SRect{},
                bool fNoScroll = false);

    // The template's size in pixels; 0 by 0, with message 1771, when it cannot be measured.
    virtual SPoint GetTemplateSize();
    virtual void OnMouseMoveHook(unsigned int, int, int) {}
    virtual void OnLButtonDownHook(unsigned int, int, int) {}
    virtual void OnLButtonUpHook(unsigned int, int, int) {}
    virtual void OnDestroyHook() {}

    bool HasFields() override;
    void SetStatusText(CStr const& sText) override;
    void OnFieldInvalid(CVXField* pField) override;
    void OnFieldValid(CVXField* pField) override;

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    void CreateControls();
};
