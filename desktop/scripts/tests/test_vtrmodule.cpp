/*
 * Runs a table of Python snippets through the script module and checks the error text, the output
 * record and the converted results of each. A case names its script and the texts to be found, and
 * may add a function that looks at the results in detail. The parameterised test does the common
 * checks first and then calls that function. A separate test runs two scripts in a row to see what
 * one run leaves behind for the next.
 */
#include "scripttesting.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Copies the text, so it can also be used on a temporary CStr.
std::string Narrow(CStr const& s)
{
    return s.GetAsciiPtr();
}

// A row of the table. The two texts are separate because a run can fail in two ways: a raised
// error fills the job's error text, while a line on standard error leaves that empty and shows up
// only in an output record.
struct SCase
{
    char const* pszName;
    wchar_t const* pszScript;
    bool fSucceeds;
    char const* pszError;  // part of the job's error text; null: empty
    char const* pszOutput; // part of an output record's error text; null: no output record
    // May be null if the texts say enough.
    std::function<void(CUDRSubReport const&)> fnCheck;
};

// The script's lines of a tenth curve on one graph.
std::wstring const s_sTenCurves = L"graph('G', 'x', 'y')\n"
                                  L"for i in range(10):\n"
                                  L"    graph.add('c%d' % i, [1, 2], [3, 4])\n";

std::vector<SCase> const& Cases()
{
    static std::vector<SCase> const s_aCases = {
        {"PrintedTextIsDropped", L"print('hello')", true, nullptr, nullptr,
         [](CUDRSubReport const& r) { EXPECT_EQ(r.GetCount(), 0); }},
        {"StandardErrorLineFailsTheRun",
         L"graph('G', 'x', 'y').add('a', [1], [2])\nprint('out')\nsys.stderr.write('bad line\\n')",
         false, nullptr, "out\nbad line\n",
         [](CUDRSubReport const& r)
         {
             // The graph made before the error line is gone; the output record is the only result.
             // It holds the printed 'out' too, although printed text alone, as in the first case,
             // gives no record.
             ASSERT_EQ(r.GetCount(), 1);
             EXPECT_EQ(Narrow(r.GetItems()[0].GetOutput()->m_sErrorText), "out\nbad line\n");
             EXPECT_EQ(Narrow(r.GetItems()[0].GetOutput()->m_sTitle), "T : " + Narrow(CStr(3070u)));
         }},
        {"TenthCurve", s_sTenCurves.c_str(), false, "Graphical reports are limited to 9 data sets.",
         "  File \"<string>\", line 3, in <module>\n", nullptr},
        {"EleventhGraph", L"for i in range(11): graph('G%d' % i)", false,
         "Maximum number of graphical reports is 10.", "is 10.", nullptr},
        {"EleventhTable", L"for i in range(11): table('T%d' % i)", false,
         "Maximum number of tabular reports is 10.", "is 10.", nullptr},
        {"EleventhSummary", L"for i in range(11): summary('S%d' % i)", false,
         "Maximum number of summary reports is 10.", "is 10.", nullptr},
        {"ColumnOfAnotherLength",
         L"table('T').addtable('t').addcolumn('a', [1, 2]).addcolumn('b', [1])", false,
         "Table columns must contain 1 or more values and must be of the same length.",
         "same length.", nullptr},
        {"HeaderOnlyColumn", L"table('T').addtable('t').addcolumn('a', [])", false,
         "Table columns must contain 1 or more values and must be of the same length.",
         "same length.", nullptr},
        {"RangesWithOneFreeEnd",
         L"graph('G', 'x', 'y', xrange=(None, 5), yrange=(1, None)).add('a', [1], [2])", true,
         nullptr, nullptr,
         [](CUDRSubReport const& r)
         {
             ASSERT_EQ(r.CountGraphs(), 1);
             SUDRGraph const& g = *r.GetGraph(0);
             // None marks an end as free, and the other end keeps its number. The second y axis
             // was given no range, so both of its ends are free.
             EXPECT_TRUE(g.m_rangeX.m_bNoMin);
             EXPECT_FALSE(g.m_rangeX.m_bNoMax);
             EXPECT_EQ(g.m_rangeX.m_dMax, 5.0);
             EXPECT_FALSE(g.m_rangeY.m_bNoMin);
             EXPECT_EQ(g.m_rangeY.m_dMin, 1.0);
             EXPECT_TRUE(g.m_rangeY.m_bNoMax);
             EXPECT_TRUE(g.m_rangeYY.m_bNoMin && g.m_rangeYY.m_bNoMax);
         }},
        {"ColoursAndStyles",
         L"graph('G', 'x', 'y')\n"
         L"graph.add('a', [1], [2], color='#4169e1', linestyle='-.', marker='S', graphtype='p',"
         L" interpolation='linear')\n"
         L"graph.add('b', [1, 2, 3], [2, 3, 4], color=[300, -10, 5])\n"
         L"graph.addyy('', [1], [2])",
         true, nullptr, nullptr,
         [](CUDRSubReport const& r)
         {
             ASSERT_EQ(r.CountGraphs(), 1);
             SUDRGraph const& g = *r.GetGraph(0);
             EXPECT_EQ(Narrow(g.m_sTitle), "T : G");
             ASSERT_EQ(g.m_vCurves.size(), 3u);
             // Red is the lowest byte: '#4169e1' is 65, 105 and 225, which makes 65 + 26880 +
             // 14745600 = 14772545.
             EXPECT_EQ(g.m_vCurves[0].m_nColor, 65 + 256 * 105 + 65536 * 225);
             EXPECT_EQ(g.m_vCurves[0].m_nLineStyle, 3);
             EXPECT_EQ(g.m_vCurves[0].m_nMarker, 5);
             EXPECT_EQ(g.m_vCurves[0].m_nGraphType, 2);
             EXPECT_FALSE(g.m_vCurves[0].m_bSmooth);
             // Parts outside 0 to 255 are brought into range instead of refused: 300 becomes 300 -
             // 256 = 44, and -10 loses its sign and becomes 10.
             EXPECT_EQ(g.m_vCurves[1].m_nColor, 44 + 256 * 10 + 65536 * 5);
             // No marker was given for this curve, so it has the default, 10; smoothing is
             // likewise on unless 'linear' is asked for.
             EXPECT_EQ(g.m_vCurves[1].m_nMarker, 10);
             EXPECT_TRUE(g.m_vCurves[1].m_bSmooth);
             EXPECT_EQ(g.m_vCurves[1].m_vPoints.size(), 3u);
             // An empty name is replaced by one with the curve's position, counted from one. addyy
             // puts the curve on the right axis.
             EXPECT_EQ(Narrow(g.m_vCurves[2].m_sName), "Data Set 3");
             EXPECT_FALSE(g.m_vCurves[2].m_bLeftAxis);
         }},
        {"BadColour", L"graph('G', 'x', 'y').add('a', [1], [2], color='red')", false,
         "Graph color must be specified as an HTML hex code string", "(e.g., [65,105,225]).",
         nullptr},
        {"TablesAndSummariesAfterGraphs",
         L"summary('S').add('sec', ['mean', 'sd'], [1.5, 0.25])\n"
         L"table('T').addtable('').addcolumn('P1', [1, 2]).addcolumn('', ['a', 'b'])\n"
         L"graph('G', 'x', 'y').add('a', [1], [2])",
         true, nullptr, nullptr,
         [](CUDRSubReport const& r)
         {
             ASSERT_EQ(r.GetCount(), 3);
             // The script makes the summary first and the graph last, but results are ordered by
             // kind: graphs, tables, summaries.
             EXPECT_EQ(r.GetItems()[0].GetKind(), 1);
             EXPECT_EQ(r.GetItems()[1].GetKind(), 2);
             EXPECT_EQ(r.GetItems()[2].GetKind(), 3);
             SUDRTableData const& t = r.GetItems()[1].GetTable()->m_vTables.at(0);
             EXPECT_EQ(Narrow(t.m_sName), "Table 1");
             ASSERT_EQ(t.m_vColumns.size(), 2u);
             // Entry 0 of a column is its heading, so index 2 is the second value. The integer 2
             // is shown without decimals.
             EXPECT_EQ(Narrow(t.m_vColumns[0][2]), "2");
             // The empty heading is filled in from the column's position, as the empty table name
             // is above.
             EXPECT_EQ(Narrow(t.m_vColumns[1][0]), "Column 2");
             SUDRSummarySection const& s = r.GetItems()[2].GetSummary()->m_vSections.at(0);
             EXPECT_EQ(Narrow(s.m_vRows.at(1).first), "sd");
             EXPECT_EQ(Narrow(s.m_vRows.at(1).second), "0.25");
         }},
        {"NonAsciiScript", L"x = 'caf\u00e9'", false, "codec can't decode byte 0xe9", nullptr,
         nullptr},
        {"RaisedErrorUsesCrLf", L"def f():\n    raise ValueError('boom')\nf()", false,
         "ValueError: boom\r\n", nullptr,
         [](CUDRSubReport const& r) { EXPECT_EQ(r.GetCount(), 0); }},
        {"PycnometryAccessorsOnOtherData",
         L"assert pycnometry_cycle_data(0, 2) == [None] * 4\n"
         L"assert pycnometry_sample(3) is None\n"
         L"control('x')",
         false, "not supported by a", "not supported by a 'Pycnometry' sample.", nullptr},
    };
    return s_aCases;
}

class VtrModuleTest : public testing::TestWithParam<SCase>
{
};

// Checks the parts of a case that are filled in; for the others it checks that nothing is there.
TEST_P(VtrModuleTest, RunsAsTabled)
{
    SCase const& c = GetParam();
    // The sample data has the three expected dictionaries, all empty, so the accessors find no
    // cycles and no samples.
    std::shared_ptr<CTestScript> const pJob =
        RunTestScript(CStr(c.pszScript), "{'Pycnometry': [], 'SampleInfo': [], "
                                         "'MaterialProperties': []}");
    std::string const sError = Narrow(pJob->GetError());
    if (c.pszError)
        EXPECT_NE(sError.find(c.pszError), std::string::npos) << sError;
    else
        EXPECT_EQ(sError, "");
    // The first line feed must directly follow a carriage return: in 'ab\r\n' they are at 3 and 2.
    // A text without any line break fails too, as npos + 1 wraps to 0.
    if (!c.fSucceeds && !sError.empty())
        EXPECT_EQ(sError.find('\n'), sError.find("\r\n") + 1) << "line ends";
    CUDRSubReport const& results = *pJob->GetResults();
    // Looks only at the first result, where an output record is expected to be.
    bool const fOutput = results.GetCount() > 0 && results.GetItems()[0].GetOutput();
    EXPECT_EQ(fOutput, c.pszOutput != nullptr);
    // The expectation above does not end the test, so both sides are tested again before they are
    // used.
    if (fOutput && c.pszOutput)
    {
        std::string const sText = Narrow(results.GetItems()[0].GetOutput()->m_sErrorText);
        EXPECT_NE(sText.find(c.pszOutput), std::string::npos) << sText;
    }
    if (c.fnCheck)
        c.fnCheck(results);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, VtrModuleTest, testing::ValuesIn(Cases()),
                         [](testing::TestParamInfo<SCase> const& info)
                         { return std::string(info.param.pszName); });

TEST(VtrModuleFreshTest, EachRunGetsAFreshModuleAndKeepsImports)
{
    std::shared_ptr<CTestScript> const pFirst = RunTestScript(CStr(L"import json\nkept_value = 1"));
    ASSERT_TRUE(pFirst->GetError().IsEmpty()) << Narrow(pFirst->GetError());
    // If the first script's variable were still there, this one would write to standard error and
    // so leave an output record, which the count of 0 rules out. Imported modules do stay loaded
    // from run to run.
    std::shared_ptr<CTestScript> const pSecond =
        RunTestScript(CStr(L"assert 'json' in sys.modules\n"
                           L"try:\n    kept_value\n    sys.stderr.write('kept')\n"
                           L"except NameError:\n    pass\n"));
    EXPECT_TRUE(pSecond->GetError().IsEmpty()) << Narrow(pSecond->GetError());
    EXPECT_EQ(pSecond->GetResults()->GetCount(), 0);
}
} // namespace
