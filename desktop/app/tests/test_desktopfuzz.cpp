// The fuzz corpus of the desktop's readers of stored forms replays here, so that a fault
// found once stays found in the sanitizer build.
#include "fuzz_desktop.h"
#include "fuzzcorpus.h"

#include <gtest/gtest.h>

TEST(DesktopFuzz, CorpusReplays)
{
    std::vector<std::string> const inputs = FuzzCorpusInputs(VTR_FUZZ_CORPORA_desktop);
    EXPECT_GE(inputs.size(), 10u); // the seeds at least
    for (std::string const& s : inputs)
        EXPECT_EQ(VtrFuzzDesktop(reinterpret_cast<std::uint8_t const*>(s.data()), s.size()), 0);
}
