// The controller fuzz corpus's TCP frame streams replay here, so that a fault found once
// stays found.
#include "fuzz_controller.h"

#include <gtest/gtest.h>

TEST(TcpFramesFuzz, CorpusReplays)
{
    EXPECT_GE(TControllerFuzzTrials::Replay(VTR_FUZZ_CORPORA_controller, {10}),
              4u); // the seeds at least
}
