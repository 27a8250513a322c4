// Writes a report's file so that a failed write never leaves a cut file in its place: the
// content goes to a temporary file in the target's folder, which replaces the target only
// once it was written, flushed and closed. A failure shows the file error and leaves the old
// file as it was.
#pragma once

#include "cstr.h"

#include <filesystem>
#include <functional>

// The writer gets the temporary file's path and says whether all of it was written.
bool WriteReplacingFile(CStr const& sPath,
                        std::function<bool(std::filesystem::path const& temp)> const& write);
// Flushes a written file's content to the disk, so that a full or failing disk shows before
// it replaces another; 0 or the error number.
int SyncFile(std::filesystem::path const& path);
// The native path of a path text.
std::filesystem::path NativeReportPath(CStr const& sPath);
