// The desktop fuzz corpus's inputs for the link endpoints replay here (the other selectors
// in the tests of their own folders), so that a fault found once stays found.
#include "fuzz_desktop.h"

#include <gtest/gtest.h>

TEST(InstrumentLinkFuzz, CorpusReplays)
{
    EXPECT_GE(TDesktopFuzzTrials::Replay(VTR_FUZZ_CORPORA_desktop, {7, 8}),
              5u); // the seeds at least
}
