// Report scripts brought in as files: each file's text in whichever of the accepted
// encodings it comes (a UTF-8 or UTF-16LE mark, else the ANSI code page), every line
// ended CR LF, and one code for the whole call that tells the first kind of problem met.
#pragma once

#include "cstr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace NScriptFiles
{
enum EReadCode : int
{
    eReadAll = 0,   // also when a file could not be opened: it is skipped
    eEmptyUtf8 = 1, // a UTF-8 mark with nothing after it: not kept
    eNotAscii = 2,  // a UTF-8 or UTF-16 file with characters outside ASCII: kept
    eBigEndian = 3, // UTF-16 or UTF-32 big-endian: not kept
    eTooLarge = 4,  // more than eMaxTextBytes after the mark: not kept
    eCancelled = 5  // the chooser's own: its dialog was cancelled
};
enum : std::uint64_t
{
    eMaxTextBytes = 0x40000000
};

// The text of a file's bytes and its code; the text is empty when the file is not kept.
int DecodeScriptBytes(std::string const& bytes, CStr& sText);
} // namespace NScriptFiles

// Appends the name (file name and extension) and text of every file kept. With nMost above
// 1 the paths are first cut or padded with empty paths (which do not open) to that many. A
// later file's problem replaces an earlier one's code; a clean file does not reset it.
int ReadScriptFiles(std::vector<CStr> vPaths, std::vector<CStr>& vNames, std::vector<CStr>& vTexts,
                    int nMost);
