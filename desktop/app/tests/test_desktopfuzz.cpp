// The fuzz corpus of the desktop's readers of stored forms replays here, so that a fault
// found once stays found in the sanitizer build.
#include "fuzz_desktop.h"

#include <gtest/gtest.h>

TEST(DesktopFuzz, CorpusReplays)
{
    EXPECT_GE(TDesktopFuzzTrials::Replay(VTR_FUZZ_CORPORA_desktop, {0, 1, 2, 3, 4, 5, 6}),
              10u); // the seeds at least
}
