// A picture file an image pane plays (selector 26, fuzz_desktop.h): the input is the file's
// bytes; one that reads plays into a rectangle twice its frame and into one pixel.
#include "fuzz_desktop.h"
#include "windc.h"
#include "winemf.h"

#include <string>

namespace
{
void EnhMetafileTrial(std::string const& bytes)
{
    auto const pEmf = CEnhMetafile::FromBytes(bytes);
    if (!pEmf)
        return;
    CRecordingDC dc;
    pEmf->Play(dc, {0, 0, 200, 100});
    pEmf->Play(dc, {0, 0, 1, 1});
}

[[maybe_unused]] bool const s_fRegistered = TDesktopFuzzTrials::Register(26, EnhMetafileTrial);
} // namespace
