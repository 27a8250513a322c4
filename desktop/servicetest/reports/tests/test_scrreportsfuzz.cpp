// The desktop fuzz corpus's service-test report items replay here, so that a fault found
// once stays found.
#include "fuzz_desktop.h"

#include <gtest/gtest.h>

TEST(ScrReportsFuzz, CorpusReplays)
{
    EXPECT_GE(TDesktopFuzzTrials::Replay(VTR_FUZZ_CORPORA_desktop, {14, 20}), 12u); // the seeds
}
