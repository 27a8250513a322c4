/*
 * Ties the settings hub to the main window: its menu commands, the message that tells of changed
 * defaults, and the question before service mode. CreateDefaults installs the unit load and save
 * functions and makes the hub, and BindCommands registers the handlers once a menu is there. The
 * handlers refer to the hub, so its destructor takes them off the menu again.
 */
#include "shelldefaults.h"

#include "appmainwnd.h"
#include "checkfield.h"
#include "formdialog.h"
#include "radiofield.h"
#include "servicepassword.h"
#include "unitselection.h"
#include "zmenu.h"

#include <algorithm>
#include <iterator>

namespace
{
// Null without a main window, or when its menu is not a zMenu; callers must test for both through
// the one result.
zMenu* MainMenu()
{
    CWnd* pMain = GetAppMainWnd();
    return pMain ? dynamic_cast<zMenu*>(pMain->GetModel().GetMenu(pMain->GetHandle())) : nullptr;
}

void LoadUnits(CStr const& sIniFile)
{
    LoadUnitSelections(sIniFile);
}

void SaveUnits(CStr const& sIniFile)
{
    SaveUnitSelections(sIniFile);
}

// Constructed before the hub's own construction loads the defaults.
struct SUnitIoInstaller
{
    SUnitIoInstaller() { CDefaults::SetUnitSelectionIo(&LoadUnits, &SaveUnits); }
};
} // namespace

CShellDefaults::CShellDefaults() = default;

// m_pMenu may point to a deleted menu, so it is only compared with the main window's present menu
// and used when the two are the same.
CShellDefaults::~CShellDefaults()
{
    // The menu may have gone first (the application deletes it before the hub).
    if (m_pMenu && m_pMenu == MainMenu())
    {
        m_pMenu->RemoveOwnerHandlers(this, eEventCommand);
        m_pMenu->RemoveOwnerHandlers(this, eEventCommandUpdate);
    }
}

CDefaults* CreateDefaults()
{
    // The static is constructed on the first call only, and ahead of the new hub below.
    static SUnitIoInstaller const s_installer;
    return new CShellDefaults();
}

void CShellDefaults::BindCommands()
{
    zMenu* pMenu = MainMenu();
    if (!pMenu)
        return;
    m_pMenu = pMenu;
    pMenu->AddCommandHandler(this, &CShellDefaults::OnFillHistCommand, eFillHistCommand);
    pMenu->AddCommandHandler(this, &CShellDefaults::OnGraphGridCommand, eGraphGridCommand);
    pMenu->AddCommandHandler(this, &CShellDefaults::OnServiceModeCommand, eServiceModeCommand);
    // Id 0 registers the update handler for every command, not for a single one.
    pMenu->AddUpdateHandler(this, &CShellDefaults::OnCommandUpdate, 0);
}

CWnd* CShellDefaults::GetMainWindow()
{
    return GetAppMainWnd();
}

bool CShellDefaults::AskServiceAccess()
{
    // AskServicePassword ignores its last argument, so "ALL" has no effect on the answer.
    return AskServicePassword(GetAppMainWnd(), GetApplicationName(), CStr(L"ALL"));
}

// Posted rather than sent, so the main window handles it after the running command has returned.
void CShellDefaults::PostDefaultsChanged()
{
    if (CWnd* pMain = GetAppMainWnd())
        pMain->GetModel().PostMessage(pMain->GetHandle(), eDefaultsChangedMessage);
}

int CShellDefaults::OnFillHistCommand(zEvent*)
{
    // Saved with the other defaults when the main frame closes.
    m_bFillHist = !m_bFillHist;
    PostDefaultsChanged();
    return 1;
}

// The dialog edits local copies of the flags and styles; the members change, and are saved, only
// when it is accepted. The copies hold four flags each, so the member arrays must not grow without
// them.
int CShellDefaults::OnGraphGridCommand(zEvent*)
{
    bool abHorz[4];
    bool abVert[4];
    std::copy(std::begin(m_abGridHorz), std::end(m_abGridHorz), abHorz);
    std::copy(std::begin(m_abGridVert), std::end(m_abGridVert), abVert);
    // Any style but solid is drawn dotted: the dialog offers the two.
    int iMajor = m_eMajorGridStyle != eGridStyleSolid ? 1 : 0;
    int iMinor = m_eMinorGridStyle != eGridStyleSolid ? 1 : 0;
    CMessageFormDlg dlg(GetAppMainWnd(), eGraphGridTemplate);
    struct SCheck
    {
        int m_iId;
        bool* m_pFlag;
    };
    // Pairs each check box with its flag. The control ids do not follow the order of the flags, so
    // the pairs must be kept as written.
    SCheck const aChecks[] = {{1111, &abHorz[0]}, {1110, &abHorz[1]}, {1119, &abHorz[2]},
                              {1118, &abHorz[3]}, {1113, &abVert[0]}, {1112, &abVert[1]},
                              {1121, &abVert[2]}, {1120, &abVert[3]}};
    for (SCheck const& check : aChecks)
        dlg.AddField(new CVXCheckField(check.m_iId, check.m_pFlag));
    dlg.AddField(new CVXRadioField(1114, 1115, &iMajor));
    dlg.AddField(new CVXRadioField(1116, 1117, &iMinor));
    if (dlg.RunModal())
    {
        std::copy(std::begin(abHorz), std::end(abHorz), m_abGridHorz);
        std::copy(std::begin(abVert), std::end(abVert), m_abGridVert);
        m_eMajorGridStyle = static_cast<EGridStyle>(iMajor);
        m_eMinorGridStyle = static_cast<EGridStyle>(iMinor);
        SaveGraphDefaults();
    }
    PostDefaultsChanged();
    return 1;
}

int CShellDefaults::OnServiceModeCommand(zEvent*)
{
    return ToggleServiceMode();
}

// Sets the same check mark whichever command is being updated. Before BindCommands has found a
// menu, m_pMenu is null and nothing happens.
int CShellDefaults::OnCommandUpdate(zEvent*)
{
    if (m_pMenu)
        m_pMenu->CheckMenuItem(eServiceModeCommand, IsServiceMode());
    return 0;
}
