// The fuzz corpus of the controller's file readers replays here, so that a fault found once
// stays found in the sanitizer build.
#include "fuzz_controller.h"

#include <gtest/gtest.h>

TEST(ControllerFuzz, CorpusReplays)
{
    EXPECT_GE(TControllerFuzzTrials::Replay(VTR_FUZZ_CORPORA_controller, {0, 1, 2, 3, 4, 5, 6}),
              10u); // the seeds at least
}
