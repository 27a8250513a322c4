// The 20-character lines of a module's screen record as tests write and expect them.
#pragma once

#include <cstddef>
#include <string>

inline std::string Line20(std::string s)
{
    s.resize(20, ' ');
    return s;
}

// Blank-filled to the line's 20 characters, copied without a temporary string (GCC at -O3
// misreads a copy out of a short string's buffer).
inline void PutLine(char* pDest, std::string const& s)
{
    for (std::size_t i = 0; i < 20; ++i)
        pDest[i] = i < s.size() ? s[i] : ' ';
}
