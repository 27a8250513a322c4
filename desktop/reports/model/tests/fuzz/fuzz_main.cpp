// libFuzzer entry of the report file's damaged-file trial.
#include "fuzz_reportfile.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* pData, std::size_t uiSize)
{
    return VtrFuzzReportFile(pData, uiSize);
}
