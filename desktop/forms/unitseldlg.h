// The unit selection dialog: one radio group per quantity kind that the application offers,
// one button per unit. A click makes the unit the display unit at once, so every open form
// follows while the dialog is up; Cancel puts back the units of the opening, OK keeps them.
// Opened by the units command (1100) on the main menu, modeless, and deleting itself when
// its window goes.
#pragma once

#include "activeunit.h"
#include "formdialog.h"

#include <cstdint>
#include <vector>

class CUnitSelDlg : public CMessageFormDlg
{
public:
    explicit CUnitSelDlg(CWnd* pParent);

    bool OnCancelQuery() override;
    int OnUnitClicked(zEvent* pEvent);

    // Per unit group: the index of the chosen unit in the group's list, the one last made
    // active, and the one active at the opening.
    std::vector<int> const& GetChosen() const { return m_aiChosen; }

private:
    std::vector<int> m_aiChosen;
    std::vector<int> m_aiApplied;
    std::vector<int> m_aiAtOpening;
};

class CBaseUnitsDialogHandler
{
public:
    enum : std::uint32_t
    {
        eUnitsCommand = 1100
    };

    static CBaseUnitsDialogHandler& Instance();
    // Opens a dialog under the main window; answers 1.
    int OnUnitsCommand(zEvent* pEvent);
};

// Stores the dialog's template, appends the groups to the program's unit groups and binds
// command 1100 on the main window's menu (a zMenu). False when the main window has no zMenu
// (the groups and template are kept all the same).
bool BindUnitsCommand(std::uint16_t nTemplateId, int iGroupCount,
                      SUnitSelectionEntry const* pGroups);
std::uint16_t GetUnitsDialogTemplate();
