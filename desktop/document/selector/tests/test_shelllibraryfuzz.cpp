// The desktop fuzz corpus's shell library files replay here, so that a fault found once
// stays found.
#include "fuzz_desktop.h"

#include <gtest/gtest.h>

TEST(ShellLibraryFuzz, CorpusReplays)
{
    EXPECT_GE(TDesktopFuzzTrials::Replay(VTR_FUZZ_CORPORA_desktop, {9}), 3u); // the seeds at least
}
