// libFuzzer entry of the link's decoders (the first byte chooses one, see fuzz_link.h).
#include "fuzz_link.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* pData, std::size_t uiSize)
{
    return VtrFuzzLink(pData, uiSize);
}
