/*
 * Fills workbooks together with a map of the cells they should hold, saves them and lets two
 * outside readers compare file and map. A second test feeds the comparison wrong maps, to show
 * that it can fail. The remaining tests need no reader: one looks at fields of the file's header
 * once the workbook is large, the other at what the setters answer on and beyond the edges of the
 * sheet.
 */
#include "tempdir.h"
#include "xlscheck.h"
#include "xlsworkbook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

namespace
{
std::u16string Repeat(std::u16string const& s, std::size_t n)
{
    std::u16string r;
    for (std::size_t i = 0; i < n; ++i)
        r += s;
    return r;
}

struct SWorkbookCase
{
    char const* m_pszName;
    std::function<void(CXlsWorkbook&, TXlsCells&)> m_fill;
};

void PutText(CXlsWorkbook& book, TXlsCells& cells, long r, long c, std::u16string const& s)
{
    // A failed assertion leaves only this helper, before the map is changed. A later write to the
    // same cell replaces the earlier one in the map, as the book is expected to do. Text over the
    // limit is expected cut, with SetText still answering true.
    ASSERT_TRUE(book.SetText(r, c, s));
    cells[{r, c}] =
        s.size() > CXlsWorkbook::s_uMaxTextUnits ? s.substr(0, CXlsWorkbook::s_uMaxTextUnits) : s;
}

void PutNumber(CXlsWorkbook& book, TXlsCells& cells, long r, long c, double d)
{
    ASSERT_TRUE(book.SetNumber(r, c, d));
    cells[{r, c}] = d;
}

std::vector<SWorkbookCase> const& Cases()
{
    static std::vector<SWorkbookCase> const s_cases = {
        {"mixed",
         [](CXlsWorkbook& b, TXlsCells& c)
         {
             PutText(b, c, 0, 0, u"Density");
             PutNumber(b, c, 1, 0, 1.5);
             PutNumber(b, c, 1, 1, -12345.25);
             PutText(b, c, 3, 255, u"last column");
             PutText(b, c, 4, 2, u"Density"); // one shared text in two cells
             PutNumber(b, c, 4, 2, 7);        // written over by a number
         }},
        {"scripts",
         [](CXlsWorkbook& b, TXlsCells& c)
         {
             // The three rows hold units below 0x100, units above it, and surrogate pairs.
             PutText(b, c, 0, 0, u"Dichte g/cm\u00b3 \u00e4\u00f6\u00fc\u00df");
             PutText(b, c, 1, 0,
                     u"\u5bc6\u5ea6 \u043f\u043b\u043e\u0442\u043d\u043e\u0441\u0442\u044c");
             PutText(b, c, 2, 0, u"\U0001D70C = m/V \U0001F9EA");
         }},
        {"long texts",
         [](CXlsWorkbook& b, TXlsCells& c)
         {
             // Texts that cross the continue records at every offset, surrogates among them.
             for (long r = 0; r < 12; ++r)
                 PutText(b, c, r, 0,
                         Repeat(u"ab\U0001F600", 1000 + 333 * static_cast<std::size_t>(r)) +
                             std::u16string(static_cast<std::size_t>(r), u'x'));
             PutText(b, c, 12, 0, Repeat(u"\u00e9", 40000)); // cut at the cell's limit
         }},
        {"full height",
         [](CXlsWorkbook& b, TXlsCells& c)
         {
             for (long r = 0; r < CXlsWorkbook::s_iRowCount; ++r)
                 for (long k = 0; k < 8; ++k)
                 {
                     // Each cell gets its own number, so that a swapped cell shows: row 1, column
                     // 2 holds 10.25. The quarter is exact in binary.
                     double const d = static_cast<double>(r) * 8 + k + 0.25;
                     b.SetNumber(r, k, d);
                     c[{r, k}] = d;
                 }
         }},
    };
    return s_cases;
}

TEST(XlsWorkbook, IndependentReadersFindEveryCell)
{
    CTempDir dir;
    TXlsBooks books;
    for (SWorkbookCase const& t : Cases())
    {
        CXlsWorkbook book;
        TXlsCells cells;
        t.m_fill(book, cells);
        std::filesystem::path const file = dir.Path() / (std::string(t.m_pszName) + ".xls");
        {
            // The inner scope closes the file before a reader opens it.
            std::ofstream os(file, std::ios::binary);
            book.Write(os);
        }
        books.emplace_back(file, std::move(cells));
    }
    // The checker names the workbook of each difference on standard error.
    EXPECT_EQ(CheckWorkbooks("xlrd", books), 0);
    EXPECT_EQ(CheckWorkbooks("soffice", books), 0);
}

TEST(XlsWorkbook, TheCheckerSeesACellThatDiffers)
{
    CTempDir dir;
    CXlsWorkbook book;
    book.SetNumber(0, 0, 1.5);
    book.SetText(1, 0, u"a");
    std::filesystem::path const file = dir.Path() / "one.xls";
    {
        std::ofstream os(file, std::ios::binary);
        book.Write(os);
    }
    // The first map lacks a cell that is in the file, the second has another text and the third
    // another number.
    TXlsCells const wrong[] = {{{{0, 0}, 1.5}},
                               {{{0, 0}, 1.5}, {{1, 0}, std::u16string(u"b")}},
                               {{{0, 0}, 2.5}, {{1, 0}, std::u16string(u"a")}}};
    for (TXlsCells const& cells : wrong)
        EXPECT_NE(CheckWorkbook("xlrd", file, cells), 0);
}

TEST(XlsWorkbook, FilesBeyondTheHeaderTableUseTheExtraTable)
{
    CXlsWorkbook book;
    for (long r = 0; r < CXlsWorkbook::s_iRowCount; ++r)
        for (long k = 0; k < 8; ++k)
            book.SetNumber(r, k, 1.0);
    std::ostringstream os;
    book.Write(os);
    std::string const s = os.str();
    // The header lists 109 table sectors of 128 ids each, enough for 13952 sectors or 7143424
    // bytes; 7 MiB is 7340032 bytes and so needs more.
    EXPECT_GT(s.size(), 7u * 1024 * 1024);
    auto const u32 = [&](std::size_t at)
    {
        std::uint32_t u = 0;
        std::memcpy(&u, s.data() + at, 4);
        return u;
    };
    EXPECT_GT(u32(44), 109u);                        // allocation-table sectors
    // The same rounding up as in the writer, at 127 ids for each extra sector.
    EXPECT_EQ(u32(72), (u32(44) - 109 + 126) / 127); // extra-table sectors
}

TEST(XlsWorkbook, CellsOutsideTheSheetDoNotExist)
{
    struct
    {
        std::int64_t m_iRow, m_iCol;
        bool m_fExists;
    } const cases[] = {{0, 0, true},   {65535, 255, true}, {65536, 0, false},  {0, 256, false},
                       {-1, 0, false}, {0, -1, false},     {1 << 20, 3, false}};
    for (auto const& c : cases)
    {
        // A new book for each case lets IsEmpty show whether a refused write left anything behind.
        CXlsWorkbook book;
        EXPECT_EQ(book.SetNumber(c.m_iRow, c.m_iCol, 1), c.m_fExists)
            << c.m_iRow << "," << c.m_iCol;
        EXPECT_EQ(book.SetText(c.m_iRow, c.m_iCol, u"x"), c.m_fExists);
        EXPECT_EQ(book.IsEmpty(), !c.m_fExists);
    }
}
} // namespace
