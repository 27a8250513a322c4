// The summary report over a recorded run: formulas of named statistics against the exact
// references (tests/fixtures/scrstat_ref.py), the names the parser meets, the limit cases,
// a variable without a value or a data source, copies and the stored form.
#include "filemanager.h"
#include "scrrectablelist.h"
#include "scrrun.h"
#include "scrstat_ref.inc"
#include "scrsummary.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace
{
class CScrSummaryTest : public testing::Test
{
protected:
    CScrSummaryTest()
    {
        m_list.Add(L"Continuous")->m_vSignals = {0, 1};
        SScrRunSeries const& s = ScrRunSeries();
        MergeScrRun(Data(), 0, s.m_vTimes, {s.m_vTemp, s.m_vPressure});
    }
    CScrCollectedData& Data() { return *m_doc.m_pData; }

    CScrRptSummaryVar& Var(char const* pszName, std::uint32_t eStat, std::uint16_t uiStat)
    {
        auto p = std::make_unique<CScrRptSummaryVar>(0);
        p->m_sName = CStr(std::wstring(pszName, pszName + std::strlen(pszName)));
        p->m_eStat = eStat;
        p->m_Choice1D.m_wVariable = 1;
        p->m_Choice2D.m_eXMode = e2DElapsedTime;
        p->m_Choice2D.m_iYVariable = 1;
        (eStat == CScrRptSummaryVar::eStat1D ? p->m_w1DStat : p->m_w2DStat) = uiStat;
        m_summary.m_apVars.push_back(std::move(p));
        return *m_summary.m_apVars.back();
    }
    CScrSummarySubRpt& Sub(char const* pszFormula)
    {
        m_summary.m_apSubRpts.push_back(std::make_unique<CScrSummarySubRpt>(0, &m_summary));
        m_summary.m_apSubRpts.back()->m_sFormula =
            CStr(std::wstring(pszFormula, pszFormula + std::strlen(pszFormula)));
        return *m_summary.m_apSubRpts.back();
    }
    CScrSummarySubRpt::SResult Run(CScrSummarySubRpt const& sub)
    {
        return sub.EvaluateFormula(&Data(), &m_list);
    }

    CTempDir m_dir;
    CFileManager m_manager{CStr(L"4175"), true};
    CScrRunDocument m_doc{&m_manager, CFileSpec(CStr(m_dir.Folder() + L"run.ZEZ"))};
    CScrRecTableList m_list;
    CScrRptSummary m_summary{0};
};

TEST_F(CScrSummaryTest, FormulasOfNamedStatisticsEqualTheReferences)
{
    Var("m1", CScrRptSummaryVar::eStat1D, e1DMean);
    Var("m2", CScrRptSummaryVar::eStat1D, e1DMin);
    Var("s", CScrRptSummaryVar::eStat1D, e1DStdDev);
    Var("a", CScrRptSummaryVar::eStat2D, e2DSlope);
    double const* p = s_adPressure1D;
    struct SCase
    {
        char const* m_pszFormula;
        double m_dExpected;
        std::size_t m_nUsed;
    } const aCases[] = {
        {"(m1 - m2) / s * 100", (p[0] - p[3]) / p[1] * 100, 3},
        {"a ^ 2 / pi", s_adElapsed[e2DSlope] * s_adElapsed[e2DSlope] / M_PI, 1},
        {"pi", 3.141592653589793, 0},
        // Each reference is computed and listed.
        {"m1 + m1", 2 * p[0], 2},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszFormula);
        CScrSummarySubRpt::SResult const r = Run(Sub(c.m_pszFormula));
        ASSERT_TRUE(r.m_fEvaluable) << r.m_sError.GetAsciiPtr();
        EXPECT_LE(std::fabs(r.m_dValue - c.m_dExpected), 1e-10 * std::fabs(c.m_dExpected))
            << r.m_dValue << " against " << c.m_dExpected;
        EXPECT_EQ(r.m_aUsed.size(), c.m_nUsed);
    }
    CScrSummarySubRpt::SResult const unknown = Run(Sub("m1 + x"));
    EXPECT_FALSE(unknown.m_fEvaluable);
    EXPECT_EQ(unknown.m_sError.Text().rfind(L"Unknown constant: 'x'", 0), 0u)
        << unknown.m_sError.GetAsciiPtr();
    // The section: the formula, the result, the values shown; or the reason alone.
    CScrSummarySubRpt& shown = Sub("m1 - m2");
    shown.m_sName = L"Spread";
    shown.m_wDecimals = 4;
    m_summary.m_apVars[0]->m_fShowValue = 1;
    m_summary.m_apVars[0]->m_sLabel = L"Mean";
    m_summary.m_apVars[0]->m_wDecimals = 3;
    std::vector<TScrRow> const vRows = shown.EvaluationRows(&Data(), &m_list);
    ASSERT_EQ(vRows.size(), 4u);
    EXPECT_EQ(vRows[0], TScrRow(CStr(2684u), CStr(L"m1 - m2")));
    EXPECT_EQ(vRows[1].first, L"Spread:");
    // Without limits the cell starts with the separator.
    EXPECT_EQ(vRows[1].second,
              CStr(L",\n" + CStr(2675u).Text() + L" = " + FormatScrFixed(p[0] - p[3], 4).Text()));
    // The family lists no unit here.
    EXPECT_EQ(vRows[2], TScrRow(CStr(2674u), CStr(L"Mean = " + FormatScrFixed(p[0], 3).Text())));
    EXPECT_EQ(vRows[3], TScrRow());
    std::vector<TScrRow> const vFailed = Sub("m1 + x").EvaluationRows(&Data(), &m_list);
    ASSERT_EQ(vFailed.size(), 1u);
    EXPECT_EQ(vFailed[0].first, L"Sub Report:");

    // The editors' check: every variable 0, so the logarithm of one cannot be taken.
    CStr sCheck;
    Sub("log(m1)").CheckFormula(sCheck);
    EXPECT_EQ(sCheck, CStr(CStr(2686u).Text() + L"\n"));
}

TEST_F(CScrSummaryTest, LimitsJudgeTheResultAndTheCellSaysHow)
{
    CScrSummarySubRpt& sub = Sub("pi");
    struct SCase
    {
        bool m_fLimits;
        double m_dValue;
        int m_iStatus;
        unsigned m_uiText;
    } const aCases[] = {
        {true, 1.5, 1, 2671}, {true, 3, 2, 2672},   {true, 2, 1, 2671},
        {true, 1, 1, 2671},   {true, 0.5, 2, 2672}, {false, 3, 0, 0},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_dValue);
        sub.m_awLimitOn.fill(c.m_fLimits ? 1 : 0);
        sub.m_adLimit = {1, 1, 2, 2};
        CStr sText;
        EXPECT_EQ(sub.CheckLimits(c.m_dValue, sText), c.m_iStatus);
        EXPECT_EQ(sText, c.m_uiText ? CStr(c.m_uiText) : CStr());
        std::vector<TScrRow> vRows;
        CScrSummarySubRpt::SResult r;
        r.m_fEvaluable = true;
        r.m_dValue = c.m_dValue;
        EXPECT_EQ(sub.FormatResult(r, CStr(L"Leak"), vRows), c.m_iStatus);
        ASSERT_EQ(vRows.size(), 1u);
        EXPECT_EQ(vRows[0].second.Text().rfind(sText.Text() + L",\n", 0), 0u)
            << vRows[0].second.GetAsciiPtr();
    }
}

TEST_F(CScrSummaryTest, AVariableWithoutDataOrValueLeavesTheFormulaWithout)
{
    CScrRptSummaryVar& v = Var("v", CScrRptSummaryVar::eStat1D, e1DMean);
    CScrSummarySubRpt& sub = Sub("v * 2");
    sub.m_sTitle = L"Doubled";
    v.m_sDataSource = L"Overnight";
    CScrSummarySubRpt::SResult const r = Run(sub);
    EXPECT_FALSE(r.m_fEvaluable);
    EXPECT_EQ(
        r.m_sError,
        CStr((boost::wformat(L"Error: %s : %s\n") % CStr(2204u).Text() % L"Overnight").str()));
    SScrEvalTable const judged = m_summary.BuildReportTable(m_list, Data());
    ASSERT_EQ(judged.m_vResults.size(), 1u);
    EXPECT_EQ(judged.m_vResults[0].m_fNoData, 1);
    EXPECT_EQ(judged.m_vResults[0].m_sName, L"Doubled");

    // A band statistic without two band points has no value: the result is none, not a
    // tiny number judged. The list keeps its names in order: "Three" is the run's table 1.
    m_list.Add(L"Three")->m_vSignals = {1};
    MergeScrRun(Data(), 1, {0, 60000, 120000}, {{0.0, 10.0, 10.0}});
    v.m_sDataSource = L"Three";
    v.m_eStat = CScrRptSummaryVar::eStat2D;
    v.m_w2DStat = e2DBandSlope;
    sub.m_awLimitOn[0] = 1;
    sub.m_adLimit[0] = -1;
    CScrSummarySubRpt::SResult const none = Run(sub);
    ASSERT_TRUE(none.m_fEvaluable) << none.m_sError.GetAsciiPtr();
    std::vector<TScrRow> vRows;
    EXPECT_EQ(sub.FormatResult(none, sub.m_sName, vRows), CScrSummarySubRpt::eStatusNoValue);
    ASSERT_EQ(vRows.size(), 1u);
    EXPECT_NE(vRows[0].second.Text().find(CStr(2685u).Text()), std::wstring::npos);
    EXPECT_EQ(sub.Evaluate(*m_list.Find(L"Three"), Data().GetTable(1)).m_fNoData, 1);

    // A script without data sources: its run is judged as no data.
    CScrRecTableList const other;
    SScrEvalTable const absent = m_summary.BuildReportTable(other, Data());
    ASSERT_EQ(absent.m_vResults.size(), 1u);
    EXPECT_EQ(absent.m_vResults[0].m_fNoData, 1);
    EXPECT_EQ(absent.m_vResults[0].m_sName, m_summary.m_sTitle);
}

TEST_F(CScrSummaryTest, ANaNRecordedMakesTheFormulaNotEvaluable)
{
    SScrRunSeries const& s = ScrRunSeries();
    std::vector<double> vBroken(s.m_vPressure.begin(), s.m_vPressure.begin() + 100);
    vBroken[50] = std::numeric_limits<double>::quiet_NaN();
    // The list keeps its names in order: "Leak" is the run's table 1.
    m_list.Add(L"Leak")->m_vSignals = {1};
    MergeScrRun(Data(), 1, std::vector<std::uint32_t>(s.m_vTimes.begin(), s.m_vTimes.begin() + 100),
                {vBroken});
    CScrRptSummaryVar& v = Var("v", CScrRptSummaryVar::eStat1D, e1DMean);
    v.m_sDataSource = L"Leak";
    CScrSummarySubRpt& sub = Sub("v");
    sub.m_awLimitOn[2] = 1;
    sub.m_adLimit[2] = 100;
    EXPECT_FALSE(Run(sub).m_fEvaluable);
    EXPECT_EQ(sub.Evaluate(*m_list.Find(L"Leak"), Data().GetTable(1)).m_fNoData, 1);
}

TEST_F(CScrSummaryTest, CopiesAndTheStoredForm)
{
    CScrRptSummary fresh(0);
    std::ostringstream os;
    ASSERT_NE(fresh.Write(os), 0);
    std::ostringstream expected;
    expected << '\x01';
    CStr(2667u).Write(expected);
    expected << std::string("\x01\0\0\0\0\0\0\0\0", 9);
    EXPECT_EQ(os.str(), expected.str());
    EXPECT_EQ(os.str().size(), fresh.GetSize());

    CScrRptSummaryVar& v = Var("Variable", CScrRptSummaryVar::eStat2D, e2DCorrelation);
    v.m_sLabel = L"Fit";
    std::unique_ptr<CScrRptSummaryVar> const p1 = v.MakeCopy();
    std::unique_ptr<CScrRptSummaryVar> const p2 = v.MakeCopy();
    EXPECT_EQ(p1->m_sName, L"Variable-Copy1");
    EXPECT_EQ(p2->m_sName, L"Variable-Copy2");
    EXPECT_EQ(p2->m_sLabel, L"Fit-Copy2");
    EXPECT_EQ(p2->m_w2DStat, e2DCorrelation);
    EXPECT_EQ(p1->m_nCopies, 0u);
    EXPECT_EQ(v.m_nCopies, 2u);
    CScrSummarySubRpt& sub = Sub("Variable * 2");
    sub.m_asLimitMsg[3] = L"Too steep";
    std::unique_ptr<CScrSummarySubRpt> const pSub = sub.MakeCopy();
    EXPECT_EQ(pSub->m_sTitle, L"Title-Copy1");
    EXPECT_EQ(pSub->m_sName, L"Sub Report-Copy1");

    std::ostringstream full;
    ASSERT_NE(m_summary.Write(full), 0);
    EXPECT_EQ(full.str().size(), m_summary.GetSize());
    std::unique_ptr<CScrRpt> const pClone = m_summary.Clone();
    std::ostringstream again;
    ASSERT_NE(pClone->Write(again), 0);
    EXPECT_EQ(again.str(), full.str());
    // Cut short: the read fails and leaves the defaults.
    CScrRptSummary cut(0);
    std::istringstream is(full.str().substr(0, full.str().size() - 3));
    EXPECT_EQ(cut.Read(is), 0);
    EXPECT_EQ(cut.m_sTitle, CStr(2667u));
}
} // namespace
