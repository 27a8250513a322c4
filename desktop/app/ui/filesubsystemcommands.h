// The dialogs the file subsystem's option commands open, installed into its hooks: the
// option password over the main window, the balance settings and the signal names, and the
// main frame's update of the file menu.
#pragma once

void InstallFileSubsystemHooks();
void RemoveFileSubsystemHooks();
