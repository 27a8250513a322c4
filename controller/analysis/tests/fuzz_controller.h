// One trial of the controller's file readers on outside bytes, chosen by the input's first
// byte:
//   0  a data file, loaded from disk, written at the current version and read back
//   1  a module's options file, read and written again
//   2  the "common" settings file, read and written again
//   3  a calibration file image, decoded and, when whole, encoded back to the same bytes
//   4  a discovery datagram
//   5  Intel HEX records, one a line, as the module's boot loader checks them
//   6  a module chain frame and a calibration's fields, as a module reads them
// Used by the fuzz target and by the corpus replay of the ordinary tests.
#pragma once

#include <cstddef>
#include <cstdint>

int VtrFuzzController(std::uint8_t const* pData, std::size_t uiSize);
