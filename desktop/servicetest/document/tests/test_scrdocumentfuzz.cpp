// The desktop fuzz corpus's service-test document parts replay here, so that a fault found
// once stays found.
#include "fuzz_desktop.h"

#include <gtest/gtest.h>

TEST(ServiceTestDocumentFuzz, CorpusReplays)
{
    EXPECT_GE(TDesktopFuzzTrials::Replay(VTR_FUZZ_CORPORA_desktop, {21}), 5u); // the seeds
}
