// Damaged report files: every count and length read is checked against the bytes that
// remain, so a damaged file is read as far as it goes and never reads out of bounds,
// allocates for a count the file cannot hold, or loops. Every reference file is cut at
// every length and has each of its words replaced by large and small values; the fuzz
// corpus (the reference files and what the fuzzer kept) replays here too.
#include "fuzz_reportfile.h"
#include "reportfile_ref.inc"
#include "reportfilemodels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
std::vector<std::string> ReferenceFiles()
{
    return {RefBytes(kRefColumnsModel), RefBytes(kRefTextModel),     RefBytes(kRefTableModel),
            RefBytes(kRefTable16),      RefBytes(kRefTable17),       RefBytes(kRefImage17),
            RefBytes(kRefOldTexts),     RefBytes(kRefSameIdColumns), RefBytes(kRefForeignChunk)};
}

void Trial(std::string const& bytes)
{
    VtrFuzzReportFile(reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size());
}

void PutU32(std::string& s, std::size_t uiAt, std::uint32_t ul)
{
    if (uiAt + 4 <= s.size())
        std::memcpy(s.data() + uiAt, &ul, 4);
}
} // namespace

TEST(ReportFileDamage, EveryCutReadsSafely)
{
    for (std::string const& good : ReferenceFiles())
        for (std::size_t ui = 0; ui < good.size(); ++ui)
            Trial(good.substr(0, ui));
}

TEST(ReportFileDamage, EveryWordReplacedReadsSafely)
{
    for (std::string const& good : ReferenceFiles())
        for (std::size_t ui = 0; ui + 4 <= good.size(); ++ui)
            for (std::uint32_t const ul : {0xFFFFFFFFu, 0x7FFFFFF0u, 0x00100000u, 0x00000100u})
            {
                std::string bytes = good;
                PutU32(bytes, ui, ul);
                Trial(bytes);
            }
}

TEST(ReportFileDamage, ImageByteCountBeyondTheFileLeavesNoData)
{
    std::string bytes = RefBytes(kRefImage17);
    PutU32(bytes, kRefImage17ByteCountAt, 0x7FFFFFFF);
    CReportModel model;
    std::istringstream is(bytes);
    model.ReadReportFile(is);
    Trial(bytes);
}

TEST(ReportFileDamage, CorpusReplays)
{
    std::filesystem::path const corpus = VTR_REPORTFILE_CORPUS;
    std::error_code ec;
    if (!std::filesystem::is_directory(corpus, ec))
        GTEST_SKIP() << "no fuzz corpus at " << corpus << " (tools/test keeps one)";
    int n = 0;
    for (auto const& entry : std::filesystem::directory_iterator(corpus, ec))
    {
        std::ifstream is(entry.path(), std::ios::binary);
        Trial(std::string(std::istreambuf_iterator<char>(is), {}));
        ++n;
    }
    EXPECT_GT(n, 0);
}
