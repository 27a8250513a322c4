// What the application's start-up asks of statistical process control: the SPC options
// document type with its member descriptions, the default SPC report set that every new
// options document copies, and the menu command (which comes with the SPC editors).
#pragma once

#include "filespec.h"

class CFileSubsystem;

// The default SPC options file of an instrument kind: in the SPC folder, named after the
// program, "SPC", "_" and the instrument's name, with the extension ".SPC".
CFileSpec GetDefaultSPCOptionsSpec(int iKind);
// The factory of type 596 and, once, the variable list's member description.
void RegisterSPCOptions();
// False without a file subsystem, or when an entry could not be made (message 1560). A
// missing default options file is made first, one that cannot be read is kept as
// "<name>.bad" and made anew.
bool RegisterDefaultSPCReports(CFileSubsystem* pSubsystem);

void RegisterSPCDocumentFactory();
bool CreateDefaultSPCReports(CFileSubsystem* pSubsystem);
void BindSPCCommands();
