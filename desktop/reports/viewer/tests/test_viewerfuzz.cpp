// The desktop fuzz corpus's picture files replay here, so that a fault found once stays found.
#include "fuzz_desktop.h"

#include <gtest/gtest.h>

TEST(ViewerFuzz, PictureCorpusReplays)
{
    EXPECT_GE(TDesktopFuzzTrials::Replay(VTR_FUZZ_CORPORA_desktop, {26}), 2u); // the seeds
}
