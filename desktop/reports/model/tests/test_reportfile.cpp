// The report file and the style file against the images that tests/fixtures/reportfile_ref.py
// builds from their layouts with Python's struct module: what the writers give, what the
// readers make of current and older bodies, and the style file's header checks.
#include "reportfile_ref.inc"
#include "reportfilemodels.h"
#include "runtofile.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
// Two lowercase digits for each byte, high half first: 0xE9 gives "e9". The loop variable is
// unsigned because a signed char above 0x7F would be negative, and its shifted value would index
// before the digit table.
std::string Hex(std::string const& s)
{
    static char const acDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char const ub : s)
    {
        out += acDigits[ub >> 4];
        out += acDigits[ub & 15];
    }
    return out;
}

// On a mismatch the first differing offset says which field is wrong.
void ExpectSameBytes(std::string const& got, std::string const& want, char const* pszWhat)
{
    // If one string is the beginning of the other, the loop stops at the shorter one's length. The
    // offset is therefore never past the end of either, and substr below gives an empty text
    // rather than throwing.
    std::size_t ui = 0;
    while (ui < got.size() && ui < want.size() && got[ui] == want[ui])
        ++ui;
    // Comparing inside EXPECT_TRUE keeps the framework from printing both files whole; the message
    // shows at most 48 bytes of each from the difference on.
    EXPECT_TRUE(got == want) << pszWhat << ": first difference at byte " << ui << " of "
                             << got.size() << " (reference " << want.size() << ")\n got  "
                             << Hex(got.substr(ui, 48)) << "\n want " << Hex(want.substr(ui, 48));
}

// Reads the bytes into a fresh model and returns it even when the read is expected to fail, so
// that a test can look at what was kept. The bytes must hold the whole file, magic included.
std::unique_ptr<CReportModel> Read(std::string const& bytes, bool bExpectOk = true)
{
    // The identity state is shared by all models, so it is reset before each read; otherwise a
    // result could depend on the tests that ran earlier.
    CReportItemIdentity::Reset();
    auto p = std::make_unique<CReportModel>();
    std::istringstream is(bytes);
    EXPECT_EQ(p->ReadReportFile(is), bExpectOk);
    return p;
}

// The model keeps ownership, so the pointer is good only while the model lives. A missing item
// gives null, and dynamic_cast of null is null again, so one ASSERT_NE in the caller catches both
// a missing item and one of the wrong kind.
CReportDataItemBase* OnlyItem(CReportModel& model)
{
    EXPECT_EQ(model.GetReportTypes().size(), 1u);
    if (model.GetReportTypes().empty())
        return nullptr;
    auto& items = model.GetReportTypes().front().m_pType->GetItems();
    EXPECT_EQ(items.size(), 1u);
    return items.empty() ? nullptr : items.front().m_pItem.get();
}
} // namespace

TEST(ReportFile, WriterGivesTheReferenceBytes)
{
    struct SCase
    {
        char const* m_pszName;
        std::unique_ptr<CReportModel> (*m_pfnBuild)();
        std::string m_sWant;
    };
    // Builders are stored as plain function pointers, which the first entry's lambda can become
    // because it captures nothing. Each model is thus built only when its turn comes in the loop.
    SCase const cases[] = {
        {"empty", [] { return std::make_unique<CReportModel>(); }, RefBytes(kRefEmptyModel)},
        {"columns", &ColumnsModel, RefBytes(kRefColumnsModel)},
        {"text", &TextModel, RefBytes(kRefTextModel)},
        {"table", &TableModel, RefBytes(kRefTableModel)},
        {"header", &HeaderModel, RefBytes(kRefHeaderModel)},
        {"graph", &GraphModel, RefBytes(kRefGraphModel)},
        {"graph records", &GraphRecordsModel, RefBytes(kRefGraphRecordsModel)},
    };
    for (SCase const& c : cases)
        ExpectSameBytes(WrittenBytes(*c.m_pfnBuild()), c.m_sWant, c.m_pszName);
    // The empty model: the magic and one title chunk of 16 + 7 bytes.
    EXPECT_EQ(RefBytes(kRefEmptyModel).size(), 4u + 16u + 7u);
}

TEST(ReportFile, CurrentFilesReadBackToTheSameBytes)
{
    // Comparing bytes after a round trip covers every stored field at once: a value the reader
    // dropped or changed would be written differently.
    for (std::string const& bytes :
         {RefBytes(kRefEmptyModel), RefBytes(kRefColumnsModel), RefBytes(kRefTextModel),
          RefBytes(kRefTableModel), RefBytes(kRefGraphModel), RefBytes(kRefGraphRecordsModel)})
        ExpectSameBytes(WrittenBytes(*Read(bytes)), bytes, "read and written again");
}

TEST(ReportFile, ReadColumnsKeepKindsAndMissingValues)
{
    auto p = Read(RefBytes(kRefColumnsModel));
    EXPECT_EQ(p->GetTitle(), CStr(L"Columns"));
    ASSERT_EQ(p->GetColumns().GetCount(), 3u);
    CDataSetColumn* pNames = p->GetColumns().FindColumn(0);
    CDataSetColumn* pVolume = p->GetColumns().FindColumn(1);
    CDataSetColumn* pEmpty = p->GetColumns().FindColumn(2);
    // The pointers are used without further checks below, so a missing column has to end the test
    // here.
    ASSERT_TRUE(pNames && pVolume && pEmpty);
    EXPECT_EQ(pNames->GetKind(), CDataSetColumn::eStrings);
    ASSERT_EQ(pNames->GetStrings().size(), 3u);
    EXPECT_EQ(pNames->GetStrings()[2], CStr(L"\u00e9t\u00e9"));
    EXPECT_EQ(pVolume->GetKind(), CDataSetColumn::eNumbers);
    ASSERT_EQ(pVolume->GetNumbers().size(), 4u);
    // The missing value is held as NaN, which is unequal even to itself, so EXPECT_EQ could not
    // find it.
    EXPECT_TRUE(std::isnan(pVolume->GetNumbers()[1]));
    // Far below what a float can hold, so exact equality shows that the number went through as a
    // full double.
    EXPECT_EQ(pVolume->GetNumbers()[3], -2.5e-300);
    // A column without data still has its own kind and keeps its heading.
    EXPECT_EQ(pEmpty->GetKind(), CDataSetColumn::eEmpty);
    EXPECT_EQ(pEmpty->GetHeading(), CStr(L"Empty"));
}

TEST(ReportFile, ReadTableIsBoundToTheReadColumns)
{
    auto p = Read(RefBytes(kRefTableModel));
    auto* pTable = dynamic_cast<CReportTableData*>(OnlyItem(*p));
    ASSERT_NE(pTable, nullptr);
    ASSERT_EQ(pTable->GetColumnCount(), 2u);
    STableColumnInfo* pCol = pTable->GetColumn(0);
    // Pointer equality: the table refers to the column held by the model, not to a copy with the
    // same content.
    EXPECT_EQ(pCol->m_pColumn, p->GetColumns().FindColumn(0));
    EXPECT_EQ(pCol->m_eFormat, STableColumnInfo::eAuto);
    // The automatic format turns to exponent form at both ends, here for a small value of 0.0005
    // and below for a large one of about 12300, each with two decimals.
    EXPECT_EQ(pCol->GetCellText(1), CStr(L"5.00e-04"));
    EXPECT_EQ(pCol->GetCellText(2), CStr(L"1.23e+04"));
    EXPECT_EQ(pTable->GetTitle(), CStr(L"Results"));
}

// Version 16 stores no title, version 17 an empty one: both show the item's name.
TEST(ReportFile, OldTablesTakeTheirNameAsTitleAndFormat3AsFormat4)
{
    // Both versions must end in the same table; only the version number remembered from the read
    // tells them apart.
    for (std::string const& bytes : {RefBytes(kRefTable16), RefBytes(kRefTable17)})
    {
        auto p = Read(bytes);
        auto* pTable = dynamic_cast<CReportTableData*>(OnlyItem(*p));
        ASSERT_NE(pTable, nullptr);
        EXPECT_EQ(pTable->m_uwReadVersion, bytes == RefBytes(kRefTable16) ? 16 : 17);
        EXPECT_EQ(pTable->GetTitle(), CStr(L"1"));
        EXPECT_EQ(pTable->m_bHasTitle, 1);
        ASSERT_EQ(pTable->GetColumnCount(), 2u);
        STableColumnInfo* pCol = pTable->GetColumn(1);
        EXPECT_EQ(pCol->m_eFormat, STableColumnInfo::eAuto);
        EXPECT_EQ(pCol->m_dUpper, 500.0);
        EXPECT_EQ(pCol->m_nExpPrecision, 3);
        EXPECT_EQ(pCol->m_nFieldWidth, 5);
        EXPECT_EQ(pCol->m_nWidth, 100);
        // The cell's 1000 lies above the upper limit of 500, so it is shown in exponent form, with
        // the three decimals of m_nExpPrecision.
        EXPECT_EQ(pCol->GetCellText(0), CStr(L"1.000e+03"));
        // Shown in fixed form and padded on the left to five characters.
        EXPECT_EQ(pTable->GetColumn(0)->GetCellText(0), CStr(L" 1.00"));
    }
}

TEST(ReportFile, OldNarrowTextsAreRead)
{
    auto p = Read(RefBytes(kRefOldTexts));
    EXPECT_EQ(p->GetTitle(), CStr(L"Old title"));
    ASSERT_EQ(p->GetReportTypes().size(), 1u);
    EXPECT_EQ(p->GetReportTypes().front().m_pType->GetName(), CStr(L"Narrow"));
    auto* pText = dynamic_cast<CReportTextData*>(OnlyItem(*p));
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->GetText(), CStr(L"Caf\u00e9"));
    EXPECT_EQ(pText->GetName(), CStr(L"1"));
}

TEST(ReportFile, TwoColumnChunksWithOneIdLeaveTheSecondBody)
{
    auto p = Read(RefBytes(kRefSameIdColumns));
    // The repeated id adds no second column; the later body goes into the column already there.
    ASSERT_EQ(p->GetColumns().GetCount(), 1u);
    // The lookup goes by id: 5 is found although the model holds a single column.
    CDataSetColumn* pCol = p->GetColumns().FindColumn(5);
    ASSERT_NE(pCol, nullptr);
    EXPECT_EQ(pCol->GetId(), 5);
    EXPECT_EQ(pCol->GetHeading(), CStr(L"Second"));
    EXPECT_EQ(pCol->GetKind(), CDataSetColumn::eNumbers);
    // No strings may be left beside the numbers, or the column would hold the data of two kinds.
    EXPECT_TRUE(pCol->GetStrings().empty());
    EXPECT_EQ(pCol->GetNumbers(), std::vector<double>{3.0});
}

TEST(ReportFile, ChunkOfAnotherKindIsSkippedByItsLength)
{
    auto p = Read(RefBytes(kRefForeignChunk));
    // Title and column are both found only if the reader lands exactly on the header that follows
    // the skipped chunk.
    EXPECT_EQ(p->GetTitle(), CStr(L"after a foreign chunk"));
    ASSERT_NE(p->GetColumns().FindColumn(0), nullptr);
    EXPECT_EQ(p->GetColumns().FindColumn(0)->GetHeading(), CStr(L"Kept"));
}

namespace
{
// Copies the four bytes with memcpy because the offset need not be aligned for a 32-bit read. The
// caller must make sure that four bytes are there.
std::uint32_t U32At(std::string const& s, std::size_t uiAt)
{
    std::uint32_t ul = 0;
    std::memcpy(&ul, s.data() + uiAt, 4);
    return ul;
}

// Where the n-th chunk starts, found by the lengths the writer put in the headers.
std::size_t ChunkAt(std::string const& s, int n)
{
    // The first chunk follows the four bytes of the magic.
    std::size_t ui = 4;
    // Each step passes the 16-byte header and the body, whose length is the second word of the
    // header. In the empty model, with one body of 7 bytes, n = 1 gives 4 + 16 + 7 = 27, the end
    // of the file.
    for (int i = 0; i < n; ++i)
        ui += 16 + U32At(s, ui + 4);
    return ui;
}
} // namespace

TEST(ReportFile, ForeignTagEndsTheReadingAndKeepsWhatWasRead)
{
    std::string bytes = RefBytes(kRefColumnsModel);
    std::uint32_t const ulTag = 0x00020368;
    // The tag is the first word of a chunk header, so this damages the second chunk and leaves the
    // first column in front of it whole.
    std::memcpy(bytes.data() + ChunkAt(bytes, 1), &ulTag, 4);
    auto p = Read(bytes, false);
    ASSERT_EQ(p->GetColumns().GetCount(), 1u);
    EXPECT_EQ(p->GetColumns().FindColumn(0)->GetHeading(), CStr(L"Name"));
    // The title chunk comes after the damaged one and is never reached.
    EXPECT_EQ(p->GetTitle(), CStr());
}

TEST(ReportFile, UnknownItemKindEndsTheReadingAndKeepsTheColumns)
{
    std::string bytes = RefBytes(kRefTableModel);
    // Type body: stamp, name "Results", empty caption, count, key "1", then the kind.
    std::size_t const uiKind = ChunkAt(bytes, 2) + 16 + 4 + (7 + 16) + 7 + 4 + (7 + 4);
    // The sum comes to 65 bytes past the start of the chunk. This check makes sure that it really
    // points at the kind before the word is overwritten, so a changed layout fails here and not in
    // some misleading way later.
    ASSERT_EQ(U32At(bytes, uiKind), 1u);
    std::uint32_t const ulKind = 9;
    std::memcpy(bytes.data() + uiKind, &ulKind, 4);
    auto p = Read(bytes, false);
    // The two columns are chunks 0 and 1, in front of the type, and stay. The type is dropped
    // whole, not kept without its item.
    EXPECT_EQ(p->GetColumns().GetCount(), 2u);
    EXPECT_TRUE(p->GetReportTypes().empty());
    EXPECT_EQ(p->GetTitle(), CStr());
}

TEST(ReportFile, WrongMagicLeavesTheModelAsItWas)
{
    // Starts from a model with content, since an empty one could not show whether the failed read
    // had cleared it. The Read helper makes a new model, so the file is read directly here.
    auto p = TextModel();
    std::string bytes = RefBytes(kRefColumnsModel);
    bytes[0] = 0x0E;
    std::istringstream is(bytes);
    EXPECT_FALSE(p->ReadReportFile(is));
    EXPECT_EQ(p->GetTitle(), CStr(L"A text"));
    EXPECT_EQ(p->GetReportTypes().size(), 1u);
    // Everything behind the changed first byte is a good file with three columns, and none of them
    // may get in.
    EXPECT_EQ(p->GetColumns().GetCount(), 0u);
}

namespace
{
// Binary mode keeps line ends untranslated. A file that cannot be opened gives an empty string,
// which then fails the comparison.
std::string FileBytes(std::filesystem::path const& path)
{
    std::ifstream is(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(is), {});
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// can be read straight after.
void PutBytes(std::filesystem::path const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}
} // namespace

// Types 2 and 3 name files that exist only while the test runs; the script writes the
// file for their paths.
TEST(ReportFile, ImagesOfEveryTypeGiveTheReferenceBytes)
{
    CTempDir dir;
    std::filesystem::path const bmp = dir.Path() / "logo.bmp";
    std::filesystem::path const emf = dir.Path() / "logo.emf";
    PutBytes(bmp, RefBytes(kRefBitmap2x2));
    PutBytes(emf, "EMF: not a bitmap, but readable");
    std::filesystem::path const ref = dir.Path() / "images.rep";
    // The script gets the same two paths as the model below, because they are part of the stored
    // bytes. Without its output there is nothing to compare, hence the ASSERT.
    ASSERT_EQ(RunToFile({VTR_PYTHON_EXE, VTR_REPORTFILE_REF_PY, "--images", bmp.string(),
                         emf.string(), ref.string()},
                        (dir.Path() / "out.txt").string()),
              0);
    std::string const want = FileBytes(ref);
    auto p =
        ImagesModel(kRefBitmap2x2, sizeof(kRefBitmap2x2), CStr(bmp.wstring()), CStr(emf.wstring()));
    ExpectSameBytes(WrittenBytes(*p), want, "images");
    // Read while the temporary folder, and so both named files, still exist.
    auto pRead = Read(want);
    ExpectSameBytes(WrittenBytes(*pRead), want, "images read and written again");
    auto& items = pRead->GetReportTypes().front().m_pType->GetItems();
    ASSERT_EQ(items.size(), 4u);
    // The items were stored in the order of their types, so the position is also the expected
    // type.
    int i = 0;
    for (auto& entry : items)
    {
        auto& image = dynamic_cast<CReportImageData&>(*entry.m_pItem);
        EXPECT_EQ(int(image.GetImageType()), i);
        if (i == 1)
        {
            // Both pointers lead into the image's own data: a bitmap file header takes 14 bytes
            // and the info header 40 more, so the pixels start at 54. They are valid only as long
            // as that data is.
            EXPECT_EQ(image.GetBitmapInfo(), image.GetData().data() + 14);
            EXPECT_EQ(image.GetBits(), image.GetData().data() + 54);
        }
        ++i;
    }
}

// A version-17 image body has no type byte: bitmap bytes.
TEST(ReportFile, OldImageReadsAsBitmapBytes)
{
    auto p = Read(RefBytes(kRefImage17));
    auto* pImage = dynamic_cast<CReportImageData*>(OnlyItem(*p));
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->GetImageType(), CReportImageData::eBitmapData);
    // The body holds the complete bitmap file, its file header included, which is why the pixels
    // are again at offset 54.
    EXPECT_EQ(pImage->GetData().size(), sizeof(kRefBitmap2x2));
    EXPECT_EQ(pImage->GetBits(), pImage->GetData().data() + 54);
}

TEST(ReportFile, HeadersOfEveryVersionRead)
{
    struct SCase
    {
        std::string m_sBytes;
        std::uint16_t m_uwVersion;
    };
    SCase const cases[] = {{RefBytes(kRefHeader16), 16},
                           {RefBytes(kRefHeader17), 17},
                           {RefBytes(kRefHeader18), 18},
                           {RefBytes(kRefHeaderModel), 19}};
    for (SCase const& c : cases)
    {
        auto p = Read(c.m_sBytes);
        auto* pHeader = dynamic_cast<CReportHeaderData*>(OnlyItem(*p));
        ASSERT_NE(pHeader, nullptr) << c.m_uwVersion;
        // The header is one object reached in two ways, as an item of the type and as the type's
        // header.
        EXPECT_EQ(p->GetReportTypes().front().m_pType->GetHeader(), pHeader);
        EXPECT_EQ(pHeader->m_uwReadVersion, c.m_uwVersion);
        // Only version 19 stores this count; after reading an older body it is 0.
        EXPECT_EQ(pHeader->m_nPrepColumns, c.m_uwVersion >= 19 ? 3 : 0) << c.m_uwVersion;
        // The header looks up its columns by id, not by position.
        CDataSetColumn* pLabels = pHeader->GetColumn(0xFF0007);
        ASSERT_NE(pLabels, nullptr);
        ASSERT_EQ(pLabels->GetStrings().size(), 10u) << c.m_uwVersion;
        EXPECT_EQ(pLabels->GetStrings()[9], CStr(L"Label 18:"));
        EXPECT_EQ(pHeader->GetColumn(0xFF000A)->GetStrings()[9], CStr(L"Value 19"));
        // The tables show the header's own read columns.
        EXPECT_EQ(pHeader->m_pParamTable->GetColumn(0)->m_pColumn, pLabels);
        EXPECT_EQ(pHeader->m_pHeaderText->GetText(), CStr(L"Veltrana"));
    }
}

TEST(ReportFile, HeaderWhoseColumnCountDiffersFailsTheRead)
{
    // 13 and 15 lie one to each side of 14, so being close is not enough, and neither is an empty
    // list. The count is the only word changed, and it costs the whole report type.
    for (std::uint32_t const ul : {13u, 15u, 0u})
    {
        std::string bytes = RefBytes(kRefHeaderModel);
        std::memcpy(bytes.data() + kRefHeaderColumnCountAt, &ul, 4);
        auto p = Read(bytes, false);
        EXPECT_TRUE(p->GetReportTypes().empty()) << ul;
    }
}

// ---- the style file -----------------------------------------------------------------

namespace
{
// The style table and its path are static in SRptFont and outlive a test. Each test therefore gets
// a path in its own temporary folder and starts from the built-in table, and both are put back
// afterwards for the tests that follow.
class StyleFile : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Path = m_Dir.Path() / "font.dta";
        SRptFont::SetStyleFilePath(m_Path);
        SRptFont::ResetStyleTable();
    }
    void TearDown() override
    {
        SRptFont::ResetStyleTable();
        SRptFont::SetStyleFilePath({});
    }

    // Still exists during TearDown, since members are destroyed only after it has run.
    CTempDir m_Dir;
    std::filesystem::path m_Path;
};
} // namespace

TEST_F(StyleFile, BuiltInTableSavesAsTheReference)
{
    // No file exists at the path yet, so saving has to create it.
    ASSERT_TRUE(SRptFont::SaveStyleTable());
    ExpectSameBytes(FileBytes(m_Path), RefBytes(kRefStyleFile), "style file");
    // Saved through a temporary file: nothing else is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Dir.Path()), {}), 1);
}

TEST_F(StyleFile, ReadEntriesReplaceTheTableAndSaveAlike)
{
    PutBytes(m_Path, RefBytes(kRefStyleFileCustom));
    ASSERT_TRUE(SRptFont::LoadStyleTable());
    // A reference into the shared table, so these checks come before anything loads or resets it
    // again.
    SRptStyle const& s3 = SRptFont::StyleTable()[3];
    EXPECT_EQ(s3.m_sFace, CStr(L"Courier New"));
    EXPECT_EQ(s3.m_nSize, 20);
    EXPECT_EQ(s3.m_nSize2, 3);
    EXPECT_EQ(s3.m_nEscapement, 900);
    EXPECT_EQ(s3.m_byRed, 10);
    EXPECT_EQ(s3.m_byGreen, 20);
    EXPECT_EQ(s3.m_byBlue, 30);
    EXPECT_EQ(s3.m_byEffects, 7);
    // A face of 32 characters has no terminating zero in its block.
    EXPECT_EQ(SRptFont::StyleTable()[7].m_sFace, CStr(std::wstring(32, L'F')));
    // With the file gone, the bytes compared below can only come from the save, not from what the
    // test put there itself.
    std::filesystem::remove(m_Path);
    ASSERT_TRUE(SRptFont::SaveStyleTable());
    ExpectSameBytes(FileBytes(m_Path), RefBytes(kRefStyleFileCustom), "saved again");
}

TEST_F(StyleFile, ForeignOrShortFilesLeaveTheBuiltInTable)
{
    std::string const good = RefBytes(kRefStyleFileCustom);
    // Each of these copies differs from a good file in a single byte: here at offset 4, below at
    // offset 0.
    std::string wrongSize = good;
    wrongSize[4] = char(0xE1);
    std::string wrongMagic = good;
    wrongMagic[0] = 0x28;
    // Besides these, the loop takes a file one byte short, one of ten bytes that ends early, and
    // an empty one.
    for (std::string const& bytes :
         {RefBytes(kRefStyleFileNine), wrongSize, wrongMagic, good.substr(0, good.size() - 1),
          good.substr(0, 10), std::string()})
    {
        // Each round starts from the built-in table, so no case can hide behind the one before it.
        SRptFont::ResetStyleTable();
        PutBytes(m_Path, bytes);
        EXPECT_FALSE(SRptFont::LoadStyleTable()) << bytes.size();
        // The custom file has Courier New with size 20 in this entry, so a load that copied
        // entries before it noticed the damage would show up here.
        EXPECT_EQ(SRptFont::StyleTable()[3].m_sFace, CStr(L"Microsoft Sans Serif"));
        EXPECT_EQ(SRptFont::StyleTable()[3].m_nSize, 13);
    }
}
