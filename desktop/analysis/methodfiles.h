// The method files the analysis windows make samples from.
//
// FindMethodFileByName keeps, for the program's whole run, a table of the method files of
// the method folder (or of every folder of its library) by the name a sample records for its
// method, built again whenever a folder's write time is newer than the one last seen: a
// method added to the folder is found without a restart, while a description changed in an
// existing file is not seen until the folder changes.
#pragma once

#include "cstr.h"
#include "filespec.h"

// The method file of that name; the default sample document's file when none has it.
CFileSpec FindMethodFileByName(CStr const& sName);
// Forgets the table (tests start from nothing).
void ResetMethodFileTable();

// Names a new sample file in spec from the method's sample-ID generator: the method's own
// folder and numbering when it has both, else the current sample folder with the default
// method's numbering and the method's name template. Names of existing files are skipped.
void NameSampleFromMethod(CFileSpec& spec, CFileSpec const& method);
