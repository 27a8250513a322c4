// The controller fuzz corpus's script programs and pipe commands replay here, so that a
// fault found once stays found.
#include "fuzz_controller.h"

#include <gtest/gtest.h>

TEST(ScriptEngineFuzz, CorpusReplays)
{
    EXPECT_GE(TControllerFuzzTrials::Replay(VTR_FUZZ_CORPORA_controller, {9}),
              3u); // the seeds at least
}
