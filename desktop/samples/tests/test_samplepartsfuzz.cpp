// The desktop fuzz corpus's sample records replay here, so that a fault found once stays
// found.
#include "fuzz_desktop.h"

#include <gtest/gtest.h>

TEST(SamplePartsFuzz, CorpusReplays)
{
    EXPECT_GE(TDesktopFuzzTrials::Replay(VTR_FUZZ_CORPORA_desktop, {10}),
              6u); // the seeds at least
}
