// Damaged report files: every count and length read is checked against the bytes that
// remain, so a damaged file is read as far as it goes and never reads out of bounds,
// allocates for a count the file cannot hold, or loops. Every reference file is cut at
// every length and has each of its small words replaced by large ones and by one more; the fuzz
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
// The images of types 0 to 3, as read from a file whose named images are gone.
std::string ImagesFile()
{
    auto p = ImagesModel(kRefBitmap2x2, sizeof(kRefBitmap2x2), L"/nonexistent/logo.bmp",
                         L"/nonexistent/logo.emf");
    return WrittenBytes(*p);
}

std::vector<std::string> ReferenceFiles()
{
    return {RefBytes(kRefColumnsModel),  RefBytes(kRefTextModel),    RefBytes(kRefTableModel),
            RefBytes(kRefHeaderModel),   RefBytes(kRefGraphModel),   RefBytes(kRefTable16),
            RefBytes(kRefTable17),       RefBytes(kRefImage17),      RefBytes(kRefHeader16),
            RefBytes(kRefHeader17),      RefBytes(kRefHeader18),     RefBytes(kRefOldTexts),
            RefBytes(kRefSameIdColumns), RefBytes(kRefForeignChunk), ImagesFile()};
}

void Trial(std::string const& bytes)
{
    EXPECT_TRUE(
        VtrReportFileTrial(reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size()))
        << "the model read from " << bytes.size() << " bytes does not read back alike";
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

// Every record kind of a graph, cut inside each record and with each small word grown by
// one; a stride keeps the run short, the records' fields being several bytes each.
TEST(ReportFileDamage, GraphRecordsCutOrChangedReadSafely)
{
    std::string const good = RefBytes(kRefGraphRecordsModel);
    for (std::size_t ui = 0; ui < good.size(); ui += 3)
        Trial(good.substr(0, ui));
    for (std::size_t ui = 0; ui + 4 <= good.size(); ui += 2)
    {
        std::uint32_t ulWas = 0;
        std::memcpy(&ulWas, good.data() + ui, 4);
        if (ulWas > 0xFFFF)
            continue;
        std::string bytes = good;
        PutU32(bytes, ui, ulWas + 1);
        Trial(bytes);
    }
}

// Counts, lengths, kinds and stamps are the words with small values; texts and numbers
// give nothing new for this.
TEST(ReportFileDamage, EverySmallWordReplacedReadsSafely)
{
    // The older headers' words are those of the current one.
    std::vector<std::string> files = ReferenceFiles();
    std::erase_if(files,
                  [](std::string const& s)
                  {
                      return s == RefBytes(kRefHeader16) || s == RefBytes(kRefHeader17) ||
                             s == RefBytes(kRefHeader18);
                  });
    for (std::string const& good : files)
        for (std::size_t ui = 0; ui + 4 <= good.size(); ++ui)
        {
            std::uint32_t ulWas = 0;
            std::memcpy(&ulWas, good.data() + ui, 4);
            if (ulWas > 0xFFFF)
                continue;
            for (std::uint32_t const ul : {0xFFFFFFFFu, 0x00100000u, ulWas + 1})
            {
                std::string bytes = good;
                PutU32(bytes, ui, ul);
                Trial(bytes);
            }
        }
}

// More bytes than the rest of the file holds (the image is followed by the title chunk).
TEST(ReportFileDamage, ImageByteCountBeyondTheFileLeavesNoData)
{
    std::uint32_t const ulLeft = sizeof(kRefImage17) - kRefImage17ByteCountAt - 4;
    for (std::uint32_t const ul : {0x7FFFFFFFu, ulLeft + 1, 0u})
    {
        std::string bytes = RefBytes(kRefImage17);
        PutU32(bytes, kRefImage17ByteCountAt, ul);
        CReportModel model;
        std::istringstream is(bytes);
        model.ReadReportFile(is);
        for (auto const& type : model.GetReportTypes())
            for (auto const& entry : type.m_pType->GetItems())
            {
                auto& image = dynamic_cast<CReportImageData&>(*entry.m_pItem);
                EXPECT_TRUE(image.GetData().empty()) << ul;
                EXPECT_EQ(image.GetBits(), nullptr) << ul;
                EXPECT_EQ(image.GetBitmapInfo(), nullptr) << ul;
            }
    }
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
