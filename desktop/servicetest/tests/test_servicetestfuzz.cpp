// The desktop fuzz corpus's service-test records replay here, so that a fault found once
// stays found.
#include "fuzz_desktop.h"

#include <gtest/gtest.h>

TEST(ServiceTestFuzz, CorpusReplays)
{
    EXPECT_GE(TDesktopFuzzTrials::Replay(VTR_FUZZ_CORPORA_desktop, {12}), 8u); // the seeds
    EXPECT_GE(TDesktopFuzzTrials::Replay(VTR_FUZZ_CORPORA_desktop, {22}), 5u);
}

TEST(ServiceTestFuzz, ProblemDiagnosticCorpusReplays)
{
    EXPECT_GE(TDesktopFuzzTrials::Replay(VTR_FUZZ_CORPORA_desktop, {23}), 2u); // the seeds
}

TEST(ServiceTestFuzz, ScheduleCorpusReplays)
{
    EXPECT_GE(TDesktopFuzzTrials::Replay(VTR_FUZZ_CORPORA_desktop, {25}), 3u); // the seeds
}
