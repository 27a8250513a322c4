// CErrorLogFrame: the error log window, an MDI child of the main window that lists the
// newest lines of the application log in its one view (CErrorLogView). Closing it by the
// user only hides it; it goes with the main frame. The view follows the frame's size.
//
// Both are made with new and delete themselves with their windows; the frame makes its view.
#pragma once

#include "formview.h"
#include "listboxfield.h"

class CErrorLogView : public CVXFormView
{
public:
    enum : int
    {
        eTemplateId = 1070,
        eListId = 100,
        eMaxLines = 100, // more than this: cut back to eKeptLines before the new one
        eKeptLines = 99
    };

    explicit CErrorLogView(CVXViewFrame* pFrame);

    // Appends the line and selects it (the list scrolls to it).
    void AddLine(CStr const& sLine);
    CVXListBoxField* GetList() const { return m_pList; }
    void OnSizeHook(unsigned int uType, int cx, int cy) override;

private:
    CVXListBoxField* m_pList;
};

class CErrorLogFrame : public CVXViewFrame
{
public:
    enum : unsigned int
    {
        eTitleText = 2560
    };

    CErrorLogFrame() : m_sTitle(eTitleText) {}
    ~CErrorLogFrame() override;

    bool SetupFrame() override;
    bool CanClose() override;
    void OnDestroyHook() override;
    void OnSizeHook(unsigned int uType, int cx, int cy) override;

    CErrorLogView* GetView() const { return m_pView; }
    // Template 1070's size in pixels in the model, or false when it cannot be read.
    static bool GetTemplateSize(CWinModel& model, SPoint& size);
    // Set true when the frame is deleted: CreateFrame may take it along with its window.
    void SetGoneFlag(bool* pfGone) { m_pfGone = pfGone; }

private:
    CStr m_sTitle;
    CErrorLogView* m_pView = nullptr;
    bool* m_pfGone = nullptr;
};
