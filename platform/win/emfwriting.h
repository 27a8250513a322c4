// What both metafile writers of the window layer (the shipped pictures' bitmap form and the
// drawing-record writer) put around their records: little-endian words, the header record
// with its description, and the end record.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace NEmfWriting
{
void PutU32(std::string& s, std::uint32_t u);
void SetU32(std::string& s, std::size_t n, std::uint32_t u);

// The header: bounds of w x h pixels, the frame in hundredths of a millimetre, the number of
// records (header and end record counted), the object table's size, the reference device
// (its pixels and millimetres) and the description; its own size is set.
std::string Header(std::int32_t w, std::int32_t h, std::int32_t iFrameWidth,
                   std::int32_t iFrameHeight, std::uint32_t uRecords, std::uint32_t uHandles,
                   std::array<std::int32_t, 4> const& device, std::wstring const& sDescription);

// The end record, then the file's size into the header.
void End(std::string& out);
} // namespace NEmfWriting
