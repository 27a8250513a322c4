/*
 * Lays graphs, headers and tables out with PutIntoSheet and reads the cells back from the writer's
 * workbook in memory; no test saves it. Each call is given a top left cell and returns the rows
 * and columns used through its last two arguments, which the next item's position depends on.
 * Texts are compared as UTF-16 and numbers as doubles, and an empty optional stands for a cell
 * that was not written. Data columns are declared before the items that point to them, so that
 * they outlive them.
 */
#include "datasetcolumn.h"
#include "reportgraph.h"
#include "reportheader.h"
#include "reportmodel.h"
#include "reporttable.h"
#include "xlssheetwriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <variant>

namespace
{
using TValue = std::variant<double, std::u16string>;

CDataSetColumn Numbers(std::vector<double> const& v)
{
    CDataSetColumn c;
    c.SetNumbers(v.data(), v.size());
    return c;
}

TEST(XlsLayout, GraphBlocksStandSideBySideBelowTheTitles)
{
    // The curves have two points and one, so that their blocks differ in height and the row count
    // has to follow the taller.
    CDataSetColumn x1 = Numbers({1, 2});
    CDataSetColumn y1 = Numbers({3, 4});
    CDataSetColumn x2 = Numbers({5});
    CDataSetColumn y2 = Numbers({6});
    CReportGraphData graph;
    graph.SetTitleText(CStr(L"Density"));
    graph.SetSubtitleText(CStr(L"run 1"));
    // This title replaces the text given to AddAxis. Where it is not set, as in the next test, the
    // heading is that text, "x".
    graph.AddAxis(CRSGraphAxisData::eBottom, 1, CStr(L"x"))->m_sTitle = CStr(L"Time (s)");
    graph.AddAxis(CRSGraphAxisData::eLeft, 2, CStr(L"y"))->m_sTitle = CStr(L"Mass (g)");
    graph.AddCurve(CStr(L"first"), &x1, 1, &y1, 2, nullptr, 0);
    graph.AddCurve(CStr(L"second"), &x2, 1, &y2, 2, nullptr, 0);
    CXlsSheetWriter sheet(CStr(L"/unused.xls"));
    // The origin is added to every position: the graph placed at row 2, column 0 starts at
    // workbook row 12, column 1. The cells below are counted from that corner.
    sheet.SetOrigin(10, 1);
    int iRows = 0;
    int iCols = 0;
    graph.PutIntoSheet(sheet, 2, 0, iRows, iCols);
    EXPECT_EQ(iRows, 8); // the taller block (4) and 4
    EXPECT_EQ(iCols, 4);
    // Rows 0 and 1 hold the titles and row 2 stays empty. Each block then has the curve's name in
    // row 3, the axis titles in row 4 and its points from row 5.
    struct
    {
        long m_lRow, m_lCol;
        TValue m_value;
    } const cells[] = {{0, 0, u"Density"},  {1, 0, u"run 1"},    {3, 0, u"first"},
                       {4, 0, u"Time (s)"}, {4, 1, u"Mass (g)"}, {5, 0, 1.0},
                       {5, 1, 3.0},         {6, 0, 2.0},         {6, 1, 4.0},
                       {3, 2, u"second"},   {4, 2, u"Time (s)"}, {5, 2, 5.0},
                       {5, 3, 6.0},         {6, 2, TValue()}}; // the second curve's one point
    for (auto const& c : cells)
    {
        auto const got = sheet.GetWorkbook().GetCell(12 + c.m_lRow, 1 + c.m_lCol);
        // The TValue() of this entry is only a filler; the cell must be absent, not zero.
        if (c.m_lRow == 6 && c.m_lCol == 2)
            EXPECT_FALSE(got.has_value());
        else
        {
            ASSERT_TRUE(got.has_value()) << c.m_lRow << "," << c.m_lCol;
            EXPECT_EQ(*got, c.m_value) << c.m_lRow << "," << c.m_lCol;
        }
    }
}

// A linked curve stands two columns right of its first curve, under the same axis titles;
// the surface block follows without headings, a shorter trace leaving its cells empty.
TEST(XlsLayout, LinkedCurvesAndTheSurfaceFollowTheirCurve)
{
    CDataSetColumnMap columns;
    std::vector<double> const aValues[] = {{1, 2, 3, 4, 5}, {7, 8, 9}, {6}};
    for (int i = 0; i < 3; ++i)
    {
        // The id is set on the column as well as used as the key in the map, which takes
        // ownership.
        auto p = std::make_unique<CDataSetColumn>(Numbers(aValues[i]));
        p->SetId(i);
        columns.Add(i, std::move(p));
    }
    CReportGraphData graph;
    graph.AddAxis(CRSGraphAxisData::eBottom, 1, CStr(L"x"));
    graph.AddAxis(CRSGraphAxisData::eLeft, 2, CStr(L"y"));
    // Five x values meet three y values, so only three points can be written.
    CRSGraphCurveData* pCurve = graph.AddCurve(CStr(L"first"), columns.FindColumn(0), 1,
                                               columns.FindColumn(1), 2, nullptr, 0);
    auto pLinked = std::make_unique<CRSGraphCurveData>();
    pLinked->m_sName = L"linked";
    // Both slots use the single value 6, once against the x axis and once against the y axis.
    pLinked->SetColumn(0, columns.FindColumn(2), 1);
    pLinked->SetColumn(1, columns.FindColumn(2), 2);
    pCurve->LinkCurve(std::move(pLinked));
    auto pSurface = std::make_unique<CRSGraphSurfaceData>();
    // The surface is given ids, not columns: 7, 8, 9 as its x values, with 1 to 5 and 6 as its
    // traces.
    pSurface->m_nXColumnId = 1;
    pSurface->SetYColumnIds({0, 2});
    graph.SetSurface(std::move(pSurface));
    // Has to come before PutIntoSheet, because it gives the surface the map in which its ids are
    // looked up.
    graph.BindToColumns(&columns);
    CXlsSheetWriter sheet(CStr(L"/unused.xls"));
    int iRows = 0;
    int iCols = 0;
    graph.PutIntoSheet(sheet, 0, 0, iRows, iCols);
    // The first curve takes rows 3 to 7, five in all. The surface takes only rows 3 to 5, since it
    // starts without headings and its x column has three values.
    EXPECT_EQ(iRows, 5 + 4); // the first curve's three points under its two header rows
    // Two columns each for the first and the linked curve, then one for the surface's x values and
    // one for each of its two traces.
    EXPECT_EQ(iCols, 4 + 3);
    auto const cell = [&sheet](long r, long c) { return sheet.GetWorkbook().GetCell(r, c); };
    // An empty pair of braces expects no cell: row 8 lies past the third point, and column 6 is
    // empty below the one value of its trace.
    struct
    {
        long m_lRow, m_lCol;
        std::optional<TValue> m_value;
    } const cells[] = {
        {3, 0, u"first"},  {4, 0, u"x"}, {4, 1, u"y"}, {5, 0, 1.0}, {7, 1, 9.0}, {8, 0, {}},
        {3, 2, u"linked"}, {4, 2, u"x"}, {4, 3, u"y"}, {5, 3, 6.0}, {6, 2, {}},  {3, 4, 7.0},
        {3, 5, 1.0},       {3, 6, 6.0},  {5, 4, 9.0},  {5, 5, 3.0}, {4, 6, {}},  {6, 4, {}},
    };
    for (auto const& c : cells)
        EXPECT_EQ(cell(c.m_lRow, c.m_lCol), c.m_value) << c.m_lRow << "," << c.m_lCol;
}

TEST(XlsLayout, HeaderChildrenStandOneBelowAnother)
{
    CReportHeaderData header;
    header.SetHeaderText(CStr(L"Pycnometer report"));
    header.SetNoteText(CStr(L"a note"));
    CXlsSheetWriter sheet(CStr(L"/unused.xls"));
    int iRows = 0;
    int iCols = 0;
    header.PutIntoSheet(sheet, 0, 0, iRows, iCols);
    // The logo takes no row: the header text comes first.
    EXPECT_EQ(sheet.GetWorkbook().GetCell(0, 0), TValue(u"Pycnometer report"));
    // Other children may stand between the header text and the note, so the row is searched for
    // instead of assumed. It stays -1, and fails below, if no cell holds the prefix and the note
    // together.
    int iNoteRow = -1;
    for (int r = 1; r < iRows; ++r)
        if (sheet.GetWorkbook().GetCell(r, 0) ==
            TValue(ToUtf16((CStr(CReportHeaderData::eNoteText) + CStr(L" a note")).Text())))
            iNoteRow = r;
    EXPECT_GT(iNoteRow, 0);
    EXPECT_GE(iCols, 1);
}

// Report builders write their numbers as texts; in the workbook they are numbers again.
TEST(XlsLayout, TableTextsThatAreNumbersBecomeNumberCells)
{
    // Each text with the cell it must give. A refused number keeps all its characters, blanks
    // included, and the empty text must still be a cell, since an absent one would compare
    // unequal.
    struct
    {
        wchar_t const* m_pszText;
        TValue m_cell;
    } const cases[] = {{L"1.500000", 1.5},
                       {L"   1.50", 1.5},
                       {L"10", 10.0},
                       {L"0", 0.0},
                       {L"-0.25", -0.25},
                       {L"+3", 3.0},
                       {L"1.23e+02", 123.0},
                       {L"5.00E-04", 0.0005},
                       {L"  1.0000 g", u"  1.0000 g"},
                       {L"1:05", u"1:05"},
                       {L"000-001", u"000-001"},
                       {L"007", u"007"},
                       {L"1.", u"1."},
                       {L".5", u".5"},
                       {L"1e", u"1e"},
                       {L"1,5", u"1,5"},
                       {L"inf", u"inf"},
                       {L"1e999", u"1e999"},
                       {L"", u""}};
    CDataSetColumn texts;
    for (auto const& c : cases)
        texts.AddString(CStr(c.m_pszText));
    CReportTableData table;
    // Without title and headings the values start in row 0, so case i is found in row i.
    table.ShowTitle(false);
    table.ShowColumnHeadings(false);
    table.AddColumn(0, CStr(), &texts);
    CXlsSheetWriter sheet(CStr(L"/unused.xls"));
    int iRows = 0;
    int iCols = 0;
    table.PutIntoSheet(sheet, 0, 0, iRows, iCols);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(sheet.GetWorkbook().GetCell(static_cast<long>(i), 0), cases[i].m_cell)
            << "case " << i;
}

TEST(XlsLayout, AnEmptyTableUsesTwoEmptyRows)
{
    CReportTableData table;
    table.ShowTitle(false);
    table.ShowColumnHeadings(false);
    CXlsSheetWriter sheet(CStr(L"/unused.xls"));
    // Starting from -1 shows that both results are set even when there is nothing to write.
    int iRows = -1;
    int iCols = -1;
    table.PutIntoSheet(sheet, 0, 0, iRows, iCols);
    // No data rows, plus the two rows a table adds after its content.
    EXPECT_EQ(iRows, 2);
    EXPECT_EQ(iCols, 0);
    EXPECT_TRUE(sheet.GetWorkbook().IsEmpty());
}
} // namespace
