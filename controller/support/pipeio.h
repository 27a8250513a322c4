// Reads and writes on the pipes between the controller's processes. A reader never waits
// for ever on a writer that broke off in the middle of a record: the writers put a code
// and its payload into the pipe back to back, so a pause of more than a moment means the
// rest will not come.
#pragma once

#include <cstddef>

namespace NPipeIO
{
// True when the descriptor is readable (or at its end) within the time.
bool WaitReadable(int iFd, int iMilliseconds);
// Exactly n bytes, each part arriving within the time; false on time-out, end or error.
bool ReadWithin(int iFd, void* pBuffer, std::size_t n, int iMilliseconds);
// Reads and drops what arrives until the pipe has been quiet for the time.
void Drain(int iFd, int iMilliseconds);
// All n bytes, unless the pipe fails.
bool WriteAll(int iFd, void const* pBuffer, std::size_t n);
} // namespace NPipeIO
