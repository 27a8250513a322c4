// Writing a whole buffer to a file descriptor, for the shell's files that are written with
// plain POSIX calls (the application log, the instrument logs).
#pragma once

#include <cstddef>

// Retries interrupted and partial writes; false on the first error.
bool WriteAllToFd(int iFd, char const* p, std::size_t n);
