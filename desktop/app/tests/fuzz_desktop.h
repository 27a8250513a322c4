// One trial of the desktop's readers of stored forms on outside bytes, chosen by the
// input's first byte:
//   0  a settings (INI) file: values read, one written and read back
//   1  an application log opened (converted or cut) and written to
//   2  an instrument log's entries, written again and read back alike
//   3  the CStr stored form          4  the SDateTime stored form
//   5  a dynamic table of plain elements
//   6  the file attributes (the current record and the legacy wide block)
// Used by the fuzz target and by the corpus replay of the ordinary tests.
#pragma once

#include <cstddef>
#include <cstdint>

int VtrFuzzDesktop(std::uint8_t const* pData, std::size_t uiSize);
