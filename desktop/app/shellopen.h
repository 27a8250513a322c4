// ShellOpen: hands a file to the desktop's own handler for its kind, as a person's double
// click would (on this system `xdg-open`). The program is an argument vector, never a
// shell line, so a file name cannot become a command. Tests point it at a stand-in.
#pragma once

#include <string>

// Starts the opener on the path and returns at once; false when it could not be started.
bool ShellOpen(std::string const& sPath);
// As ShellOpen, with the reason: 0 when the opener was started, else an error number
// (ENOENT for a full path that names nothing, or the failed start's).
int ShellOpenResult(std::string const& sPath);

// The opener program (a name looked up in PATH, or a full path); "xdg-open" by default.
void SetShellOpenProgram(std::string sProgram);
std::string const& GetShellOpenProgram();
