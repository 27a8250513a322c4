// The controller fuzz corpus's inputs for the link endpoints replay here (the other
// selectors in the tests of their own folders), so that a fault found once stays found.
#include "fuzz_controller.h"

#include <gtest/gtest.h>

TEST(ControllerLinkFuzz, CorpusReplays)
{
    EXPECT_GE(TControllerFuzzTrials::Replay(VTR_FUZZ_CORPORA_controller, {7}),
              3u); // the seeds at least
}
