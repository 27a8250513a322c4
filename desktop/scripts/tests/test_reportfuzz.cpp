// The desktop fuzz corpus's report records replay here, so that a fault found once stays found.
#include "fuzz_desktop.h"

#include <gtest/gtest.h>

TEST(ReportRecordsFuzz, CorpusReplays)
{
    EXPECT_GE(TDesktopFuzzTrials::Replay(VTR_FUZZ_CORPORA_desktop, {13}), 10u); // the seeds
}

TEST(ScriptBytesFuzz, CorpusReplays)
{
    EXPECT_GE(TDesktopFuzzTrials::Replay(VTR_FUZZ_CORPORA_desktop, {24}), 5u); // the seeds
}
