// CWindowMenuDlg: the "More Windows" dialog of the main frame's Window menu, for the windows
// beyond the nine the menu lists: every open document, report and instrument window (the
// MDI children shown now, in the menu's order), with buttons that bring the chosen one
// forward or close it. It lives for one modal run on its command's stack.
#pragma once

#include "formdialog.h"

#include <vector>

class CMainFrameBase;
class CVXListBoxField;

class CWindowMenuDlg : public CVXFormDialog
{
public:
    enum : int
    {
        eTemplateId = 1387,
        eListId = 100,
        eActivateId = 101,
        eCloseWindowId = 102,
        eHelpButtonId = 16921 // the platform dialog's help button, which this one has not
    };

    explicit CWindowMenuDlg(CMainFrameBase& frame);

    bool OnInitDialog() override;
    // The windows as the list shows them.
    std::vector<TWndHandle> const& GetListed() const { return m_vecListed; }

private:
    void FillList();
    TWndHandle GetChosen();
    int OnActivate(zEvent* pEvent);
    int OnCloseWindow(zEvent* pEvent);

    CMainFrameBase& m_frame;
    CVXListBoxField* m_pList = nullptr;
    std::vector<TWndHandle> m_vecListed;
};
