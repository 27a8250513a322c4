// libFuzzer entry of the desktop's readers of stored forms (the first byte chooses one, see
// fuzz_desktop.h).
#include "fuzz_desktop.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* pData, std::size_t uiSize)
{
    return VtrFuzzDesktop(pData, uiSize);
}
