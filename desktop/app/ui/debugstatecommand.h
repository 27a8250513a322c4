// The debug command: binds a command of the main window's menu (a zMenu) to the debug
// state dump (CDebugShowState::OnShowStatus). InstallDebugStateCommand hands the binder to
// CreateDebugStateTable, which binds the command when it makes the table.
#pragma once

#include <cstdint>

struct zEvent;

class CDebugStateCommandHandler
{
public:
    static CDebugStateCommandHandler& Instance();
    // The dump of the program's table; 1 (handled) also while there is none.
    int OnCommand(zEvent* pEvent);
};

// False when the main window has no zMenu.
bool BindDebugStateCommand(std::uint32_t nCommandId);
void InstallDebugStateCommand();
