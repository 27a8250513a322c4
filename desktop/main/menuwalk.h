// The program's walk of its own commands, for its tests (--menu-walk): once the units have
// started, every item of the main menu but the Window menu's (the unit menus among its
// pop-ups) is chosen as a person chooses it, the File menu's again with a new sample active;
// then every button of a report window's selection bar is clicked, and the File and Window
// menus are walked with that window and the first unit's instrument window open; Exit comes
// last. Each command's dialogs are closed by their close boxes as they come up, the windows
// it leaves open afterwards too (nothing in them saved), and one line per item tells what it
// did: "ID<tab>enabled<tab>TEXT<tab>OUTCOMES", where the outcomes are "window TITLE", "file
// PATH" (in the program's folder), "message TEXT", "output LINE" (standard error, when it is
// a file) or "state" (the menu's marks, the windows, the settings hub), or "nothing"; a grayed
// item and the window list's active window are only listed ("grayed", "active").
#pragma once

#include <string>

class CQtWindowSystem;

// sOut gets the lines; sReport is the report file shown for the selection bar. Neither may
// lie in the program's folder, which is watched for the files the commands write.
void WalkMenusWhenStarted(CQtWindowSystem& system, std::string const& sOut,
                          std::string const& sReport);
