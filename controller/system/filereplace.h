// Whole files written so that a crash or a power failure leaves the old file or the new
// one, never a part: the bytes go to a hidden temporary file beside the target, are flushed
// to storage and renamed over it, and the rename is flushed with the folder. A link in the
// target's place is replaced, never followed.
#pragma once

#include <string>
#include <string_view>

namespace NFileReplace
{
// False, with errno telling why, when the file could not be replaced; it is then as it was.
bool Replace(std::string const& sPath, std::string_view svBytes);
} // namespace NFileReplace
