// libFuzzer entry of the controller's file readers (the first byte chooses one, see
// fuzz_controller.h).
#include "fuzz_controller.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* pData, std::size_t uiSize)
{
    return VtrFuzzController(pData, uiSize);
}
