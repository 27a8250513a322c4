// Table items: number formats against C printf (reportnumber_ref.py), columns, parameter
// tables, and the bodies read back, old versions included.
#include "itemxml.h"
#include "reportmodel.h"
#include "reportnumber_ref.inc"
#include "reporttable.h"

#include <gtest/gtest.h>

#include <sstream>

// Every case sets all the format fields on a fresh column, so no case depends on the one before
// it.
TEST(ReportTable, NumbersFormatAsPrintfDoes)
{
    for (SNumberCase const& c : kNumberCases)
    {
        STableColumnInfo info(0);
        info.m_eFormat = c.m_eFormat;
        info.m_nFieldWidth = c.m_nWidth;
        info.m_nPrecision = c.m_nPrecision;
        info.m_dUpper = c.m_dUpper;
        info.m_dLower = c.m_dLower;
        info.m_nExpPrecision = c.m_nExpPrecision;
        // The expected texts are narrow strings and are widened one character at a time, which is
        // right for plain ASCII such as formatted numbers.
        CStr const sExpected(std::wstring(c.m_pszText, c.m_pszText + std::strlen(c.m_pszText)));
        EXPECT_EQ(info.FormatNumber(c.m_dValue), sExpected)
            << "format " << c.m_eFormat << " value " << c.m_dValue;
    }
}

TEST(ReportTable, DamagedWidthAndPrecisionAreClamped)
{
    STableColumnInfo info(0);
    info.m_nFieldWidth = 1 << 30;
    info.m_nPrecision = -7;
    // The text is padded to exactly the largest width, and the negative precision must not make it
    // longer.
    EXPECT_EQ(info.FormatNumber(1.5).GetLength(), STableColumnInfo::eMaxFieldWidth);
    info.m_nFieldWidth = 0;
    info.m_nPrecision = 1 << 30;
    // The width is 0 now, so nothing is padded: the length is the two characters of "1." plus the
    // largest number of decimals.
    EXPECT_EQ(info.FormatNumber(1.0).GetLength(), 2 + STableColumnInfo::eMaxPrecision);
    info.m_eFormat = 77; // plain %f
    EXPECT_EQ(info.FormatNumber(1.5), CStr(L"1.500000"));
}

TEST(ReportTable, ColumnsInsertBindAndMove)
{
    CReportTableData table;
    table.AddColumn(0, L"A", nullptr);
    table.AddColumn(1, L"B", nullptr);
    table.AddColumn(0, L"new", nullptr);
    std::vector<std::wstring> vHeadings;
    for (auto const& e : table.GetColumns())
    {
        // The index stored in a column has to follow its position; inserting at 0 moves A and B up
        // by one.
        EXPECT_EQ(e.m_pInfo->m_nIndex, static_cast<int>(vHeadings.size()));
        vHeadings.push_back(e.m_pInfo->m_sHeading.Text());
    }
    EXPECT_EQ(vHeadings, (std::vector<std::wstring>{L"new", L"A", L"B"}));
    // The order goes from new, A, B to A, B, new, and the next move brings it back.
    table.MoveColumn(0, 2);
    EXPECT_EQ(table.GetColumn(2)->m_sHeading, CStr(L"new"));
    table.MoveColumn(2, 0);
    EXPECT_EQ(table.GetColumn(0)->m_sHeading, CStr(L"new"));
    // There is no column 5, so the call must leave the order alone.
    table.MoveColumn(5, 0);
    EXPECT_EQ(table.GetColumn(0)->m_sHeading, CStr(L"new"));

    // The plain assignment drops all other flags. SetColumnWidth then leaves this column at 100,
    // while column 2, with its flags untouched, takes the 333.
    table.GetColumn(1)->m_byFlags = STableColumnInfo::eShown;
    table.SetColumnWidth(1, 333);
    EXPECT_EQ(table.GetColumn(1)->m_nWidth, 100);
    table.SetColumnWidth(2, 333);
    EXPECT_EQ(table.GetColumn(2)->m_nWidth, 333);
}

TEST(ReportTable, ParameterTableNeedsTwoShownStringColumnsWithoutHeadings)
{
    CDataSetColumn labels(0);
    labels.AddString(L"a");
    CDataSetColumn values(1);
    values.AddString(L"b");
    CDataSetColumn numbers(2);
    numbers.AddNumber(1.0);
    CReportTableData table;
    table.AddColumn(0, L"", &labels);
    table.AddColumn(1, L"", &values);
    EXPECT_FALSE(table.IsParameterTable()); // headings shown by default
    // From here on one condition at a time is broken and then restored, so each refusal has a
    // single cause.
    table.ShowColumnHeadings(false);
    EXPECT_TRUE(table.IsParameterTable());
    table.GetColumn(1)->Bind(&numbers);
    EXPECT_FALSE(table.IsParameterTable());
    table.GetColumn(1)->Bind(&values);
    // The complement is computed as an int, and the cast brings it back to the width of the flags.
    table.GetColumn(1)->m_byFlags &= static_cast<std::uint8_t>(~STableColumnInfo::eShown);
    EXPECT_FALSE(table.IsParameterTable());
    table.GetColumn(1)->m_byFlags |= STableColumnInfo::eShown;
    table.ShowColumnHeadings(true);
    EXPECT_FALSE(table.IsParameterTable());
}

TEST(ReportTable, BodiesReadBackAndRebindByIdAndHeading)
{
    CReportModel model;
    CDataSetColumn& col = *model.NewDataSetColumn().m_pColumn;
    col.SetHeading(L"Volume");
    col.AddNumber(1.25);
    CReportTableData table;
    table.SetTitle(L"Results");
    // The arguments are precision 3, the upper and lower bounds, and exponent precision 2. As 1.25
    // lies between 0.001 and 10000, it is shown with three decimals as 1.250.
    table.AddColumn(0, L"V", &col)->SetAutoFormat(3, 1e4, 1e-3, 2);
    std::ostringstream os;
    table.WriteBinary(os);

    CReportTableData back;
    std::istringstream is(os.str());
    ASSERT_TRUE(back.ReadBinary(is));
    EXPECT_EQ(back.GetTitle(), CStr(L"Results"));
    ASSERT_EQ(back.GetColumnCount(), 1u);
    STableColumnInfo& info = *back.GetColumn(0);
    EXPECT_EQ(info.m_eFormat, STableColumnInfo::eAuto);
    EXPECT_EQ(info.m_dUpper, 1e4);
    // A body read back holds no pointers to data; cells have a source only after RebindColumns.
    EXPECT_EQ(info.m_pColumn, nullptr);
    back.RebindColumns(&model.GetColumns());
    EXPECT_EQ(info.m_pColumn, &col);
    EXPECT_EQ(info.GetCellText(0), CStr(L"1.250"));
    // The id still matches but the heading does not, so rebinding must also undo the earlier
    // binding and leave the column without entries.
    col.SetHeading(L"Renamed");
    back.RebindColumns(&model.GetColumns());
    EXPECT_EQ(info.m_pColumn, nullptr);
    EXPECT_EQ(info.GetEntryCount(), 0u);
}

TEST(ReportTable, ADamagedColumnCountIsRefused)
{
    CReportTableData table;
    std::ostringstream os;
    table.WriteBinary(os);
    std::string s = os.str();
    // The column count is the body's last word.
    s[s.size() - 1] = '\x7F';
    CReportTableData back;
    std::istringstream is(s);
    EXPECT_FALSE(back.ReadBinary(is));
    EXPECT_EQ(back.GetColumnCount(), 0u);
}

TEST(ReportTable, XmlOfTablesAndParameterRows)
{
    CDataSetColumn labels(0);
    labels.AddString(L"  Mass: ");
    labels.AddString(L"Name:");
    // This label has no value beside it, so no parameter is written for it.
    labels.AddString(L"extra");
    CDataSetColumn values(1);
    values.AddString(L" 1.5 g ");
    values.AddString(L"A\bB");
    CReportTableData params;
    params.ShowColumnHeadings(false);
    params.SetTitle(L"Sample");
    params.AddColumn(0, L"", &labels);
    params.AddColumn(1, L"", &values);

    CDataSetColumn numbers(2);
    // The numbers come out with up to six significant digits, so 1234567 becomes 1.23457e+06, and
    // the NaN becomes an empty string element.
    double const ad[] = {0.1, 1234567.0, std::numeric_limits<double>::quiet_NaN()};
    numbers.SetNumbers(ad, 3);
    CReportTableData table;
    table.AddColumn(0, L"P\bQ", &numbers);

    // The first table is a parameter table and is written as name and value pairs, the second
    // column by column. Outer blanks and the colon after a label are removed, and a backspace
    // becomes a space.
    EXPECT_EQ(ItemXml(params) + ItemXml(table),
              "<r><option_table><title>Sample</title>"
              "<parameter name=\"Mass\">1.5 g</parameter><parameter name=\"Name\">A B</parameter>"
              "</option_table></r><r><table><title></title>"
              "<tablecolumn column=\"0\"><title>P Q</title><number>0.1</number>"
              "<number>1.23457e+06</number><string /></tablecolumn></table></r>");
}
