// The fuzz corpus of the link's decoders replays here, so that a fault found once stays
// found in the sanitizer build.
#include "fuzz_link.h"
#include "fuzzcorpus.h"

#include <gtest/gtest.h>

TEST(LinkFuzz, CorpusReplays)
{
    std::vector<std::string> const inputs = FuzzCorpusInputs(VTR_FUZZ_CORPORA_link);
    EXPECT_GE(inputs.size(), 20u); // the seeds at least
    for (std::string const& s : inputs)
        EXPECT_EQ(VtrFuzzLink(reinterpret_cast<std::uint8_t const*>(s.data()), s.size()), 0);
}
