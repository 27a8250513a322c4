// The desktop fuzz corpus's SPC records replay here, so that a fault found once stays found.
#include "fuzz_desktop.h"

#include <gtest/gtest.h>

TEST(SpcRecordsFuzz, CorpusReplays)
{
    EXPECT_GE(TDesktopFuzzTrials::Replay(VTR_FUZZ_CORPORA_desktop, {11}), 8u); // the seeds
}
