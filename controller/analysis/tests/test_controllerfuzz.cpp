// The fuzz corpus of the controller's file readers replays here, so that a fault found once
// stays found in the sanitizer build.
#include "fuzz_controller.h"
#include "fuzzcorpus.h"

#include <gtest/gtest.h>

TEST(ControllerFuzz, CorpusReplays)
{
    std::vector<std::string> const inputs = FuzzCorpusInputs(VTR_FUZZ_CORPORA_controller);
    EXPECT_GE(inputs.size(), 10u); // the seeds at least
    for (std::string const& s : inputs)
        EXPECT_EQ(VtrFuzzController(reinterpret_cast<std::uint8_t const*>(s.data()), s.size()), 0);
}
