// One damaged-file trial of the report file: the bytes are read into a model, which is
// then written as a report file and read back, and exported as XML, so that whatever a
// damaged file leaves in a model is also sound to write. Used by the fuzz target and by the
// corpus replay of the ordinary tests.
#pragma once

#include <cstddef>
#include <cstdint>

int VtrFuzzReportFile(std::uint8_t const* pData, std::size_t uiSize);
