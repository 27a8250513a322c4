// CShellDefaults: the settings hub as the application makes it (CreateDefaults): the hub of
// desktop/app with its menu commands on the main window's zMenu (fill histograms 1032, the
// graph grid dialog 1031, service mode 1097 and its check mark), the service access question
// and the main window for the service timer. It also has the display units saved and loaded
// with the graph defaults.
#pragma once

#include "defaults.h"
#include "eventserver.h"

class zMenu;

class CShellDefaults : public CDefaults
{
public:
    enum : std::uint32_t
    {
        eGraphGridCommand = 1031,
        eFillHistCommand = 1032,
        eServiceModeCommand = 1097,
        eGraphGridTemplate = 1196
    };

    CShellDefaults();
    ~CShellDefaults() override;

    // On the main window's menu; nothing when it has no zMenu.
    void BindCommands() override;

    int OnFillHistCommand(zEvent* pEvent);
    int OnGraphGridCommand(zEvent* pEvent);
    int OnServiceModeCommand(zEvent* pEvent);
    // Every command id: the check mark of 1097 follows service mode; answers 0.
    int OnCommandUpdate(zEvent* pEvent);

protected:
    CWnd* GetMainWindow() override;
    bool AskServiceAccess() override;

private:
    void PostDefaultsChanged();

    zMenu* m_pMenu = nullptr; // not owned; the menu the commands were bound on
};

// The application's hub (Part of start-up: g_pDefaults takes it).
CDefaults* CreateDefaults();
