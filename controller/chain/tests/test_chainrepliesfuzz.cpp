// The controller fuzz corpus's chain replies replay here, so that a fault found once stays
// found.
#include "fuzz_controller.h"

#include <gtest/gtest.h>

TEST(ChainRepliesFuzz, CorpusReplays)
{
    EXPECT_GE(TControllerFuzzTrials::Replay(VTR_FUZZ_CORPORA_controller, {8}),
              5u); // the seeds at least
}
