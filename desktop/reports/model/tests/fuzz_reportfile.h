// One damaged-file trial of the report file: the bytes are read into a model, which is
// then written as a report file and read back, and exported as XML, so that whatever a
// damaged file leaves in a model is also sound to write and reads back alike. Used by the
// fuzz target (which stops on a model that does not) and by the ordinary tests.
#pragma once

#include <cstddef>
#include <cstdint>

// False when the model's own file did not read back to the same content.
bool VtrReportFileTrial(std::uint8_t const* pData, std::size_t uiSize);
int VtrFuzzReportFile(std::uint8_t const* pData, std::size_t uiSize);
