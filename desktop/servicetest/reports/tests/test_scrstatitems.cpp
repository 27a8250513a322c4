#include "parametertable.h"
#include "reportmodel.h"
#include "reporttable.h"
#include "scrcollecteddata.h"
#include "scrfamily.h"
#include "scrrectablelist.h"
#include "scrstatitems.h"
#include "scrstatitems_ref.inc"
#include "storedform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace
{
std::string Written(CDataContainer& record)
{
    std::ostringstream os;
    EXPECT_NE(record.Write(os), 0);
    EXPECT_EQ(os.str().size(), record.GetSize());
    return os.str();
}

void Fill(CScrCollTableData& table, std::vector<float> const& vValues)
{
    std::vector<char> buffer(CScrRecPoint::Size(1));
    for (std::size_t i = 0; i < vValues.size(); ++i)
    {
        CScrRecPoint point(buffer.data());
        point.SetTime(CTimeInterval(static_cast<std::uint32_t>(i * 1000)));
        point.Set(0, vValues[i]);
        ASSERT_TRUE(table.AppendPoint(point, 1));
    }
}
} // namespace

TEST(ScrStatItems, EveryStoredVersionReads)
{
    for (S1DStored const& c : s_a1DStored)
    {
        SCOPED_TRACE(c.m_iVersion);
        CScrRpt1DStat item(0);
        std::istringstream is(c.m_bytes);
        ASSERT_NE(item.Read(is), 0);
        EXPECT_EQ(is.peek(), EOF);
        EXPECT_EQ(item.m_sTitle, c.m_pszTitle);
        EXPECT_EQ(item.m_awShow[1], c.m_iShow1);
        EXPECT_EQ(item.m_first.m_adUpper[1], c.m_dUpper1);
        EXPECT_EQ(item.m_asDecimals[1], c.m_pszDecimals);
        EXPECT_EQ(item.m_asLabel[1], c.m_pszLabel);
        EXPECT_EQ(item.m_choice.m_wVariable, c.m_iVariable);
        EXPECT_EQ(item.m_choice.m_wDriftMinutes, c.m_iDrift);
        EXPECT_EQ(item.m_choice.m_wUnit, c.m_iUnit);
        EXPECT_EQ(item.m_second.m_adUpper[1], c.m_iVersion >= 4 ? 21.5 : 0);
        EXPECT_EQ(item.m_second.m_asUpperText[1], c.m_iVersion >= 4 ? L"m1" : L"");
        if (c.m_iVersion == 8)
            EXPECT_EQ(Written(item), c.m_bytes);
    }
    for (S2DStored const& c : s_a2DStored)
    {
        SCOPED_TRACE(c.m_iVersion);
        CScrRpt2DStat item(0);
        std::istringstream is(c.m_bytes);
        ASSERT_NE(item.Read(is), 0);
        EXPECT_EQ(is.peek(), EOF);
        EXPECT_EQ(item.m_sTitle, c.m_pszTitle);
        EXPECT_EQ(item.m_aReport[1], c.m_iReport1);
        EXPECT_EQ(item.m_first.m_adUpper[1], c.m_dUpper1);
        EXPECT_EQ(item.m_asDecimals[1], c.m_pszDecimals);
        EXPECT_EQ(item.m_asLabel[1], c.m_pszLabel);
        CScr2DComboBoxData const& x = item.m_choice;
        EXPECT_EQ(x.m_eXMode, c.m_iMode);
        EXPECT_EQ(x.m_iXVariable, c.m_iX);
        EXPECT_EQ(x.m_iYVariable, c.m_iY);
        EXPECT_EQ(x.m_fXRange, c.m_iRange);
        EXPECT_EQ(x.m_dXMin, c.m_dMin);
        EXPECT_EQ(x.m_dXMax, c.m_dMax);
        EXPECT_EQ(x.m_iXUnit, c.m_iXUnit);
        EXPECT_EQ(x.m_iYUnit, c.m_iYUnit);
        EXPECT_EQ(item.m_second.m_adUpper[1], c.m_iVersion >= 5 ? 4.5 : 0);
        if (c.m_iVersion == 10)
            EXPECT_EQ(Written(item), c.m_bytes);
    }
    CScrShowIfData condition(1);
    EXPECT_EQ(Written(condition), s_condition);
}

TEST(ScrStatItems, DamagedAndUnknownRecordsClear)
{
    // Cut short, a newer version, an item kind not read here: nothing is kept.
    CScrRpt2DStat item(0);
    std::string const& full = s_a2DStored[10].m_bytes;
    for (std::size_t n : {std::size_t{1}, std::size_t{4}, full.size() / 2, full.size() - 1})
    {
        std::istringstream is(full.substr(0, n));
        EXPECT_EQ(item.Read(is), 0) << n;
        EXPECT_EQ(item.m_aReport[1], 0);
    }
    std::string newer = full;
    newer[0] = 11;
    std::istringstream is(newer);
    EXPECT_EQ(item.Read(is), 0);

    for (std::uint16_t uiKind : {0, 1, 4, 5, 99})
    {
        std::ostringstream os;
        NStored::WriteU16(os, uiKind);
        os << s_a1DStored[7].m_bytes;
        std::istringstream in(os.str());
        EXPECT_EQ(ReadScrRptItem(0, in), nullptr) << uiKind;
    }
    CScrRpt1DStat one(0);
    std::istringstream in(s_a1DStored[7].m_bytes);
    ASSERT_NE(one.Read(in), 0);
    std::ostringstream os;
    ASSERT_TRUE(WriteScrRptItem(os, &one));
    std::istringstream back(os.str());
    std::unique_ptr<CScrRptItem> const p = ReadScrRptItem(0, back);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetItemKind(), eScrItem1DStat);
    EXPECT_EQ(p->GetTitle(), L"Pressure");
    EXPECT_FALSE(WriteScrRptItem(os, nullptr));
}

TEST(ScrStatItems, EvaluationJudgesAndNeverPassesANumberThatIsNone)
{
    SScrRecTable desc;
    desc.m_vSignals = {4};
    struct SCase
    {
        char const* m_pszWhat;
        std::vector<float> m_vValues;
        bool m_fLimit;
        SScrEvalResult m_expected;
    };
    float const fNaN = std::numeric_limits<float>::quiet_NaN();
    SCase const aCases[] = {
        {"within", {10, 10.5f}, true, {L"T", 1, 0, 0, 0}},
        {"above the first level", {30, 30}, true, {L"T", 0, 1, 0, 0}},
        {"no records", {}, true, {L"T", 0, 0, 0, 1}},
        {"no limits", {10, 10}, false, {L"", 0, 0, 0, 0}},
        {"a recorded NaN", {10, fNaN}, true, {L"T", 0, 0, 0, 1}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        CScrCollTableData table;
        Fill(table, c.m_vValues);
        CScrRpt1DStat item(0);
        item.m_sTitle = L"T";
        item.m_choice.m_wVariable = 4;
        item.m_awShow[e1DMean] = 1;
        item.m_first.m_awUpperOn[e1DMean] = c.m_fLimit;
        item.m_first.m_adUpper[e1DMean] = 20;
        SScrEvalResult const r = item.Evaluate(desc, table);
        EXPECT_EQ(r.m_sName, c.m_expected.m_sName);
        EXPECT_EQ(r.m_fWithin, c.m_expected.m_fWithin);
        EXPECT_EQ(r.m_fOutside1, c.m_expected.m_fOutside1);
        EXPECT_EQ(r.m_fOutside2, c.m_expected.m_fOutside2);
        EXPECT_EQ(r.m_fNoData, c.m_expected.m_fNoData);

        CScrRpt2DStat fit(0);
        fit.m_sTitle = L"T";
        fit.m_choice.m_iYVariable = 4;
        fit.m_aReport[e2DMaxY] = 1;
        fit.m_second.m_awUpperOn[e2DMaxY] = c.m_fLimit;
        fit.m_second.m_adUpper[e2DMaxY] = 20;
        SScrEvalResult const r2 = fit.Evaluate(desc, table);
        EXPECT_EQ(r2.m_fWithin, c.m_expected.m_fWithin);
        EXPECT_EQ(r2.m_fOutside2, c.m_expected.m_fOutside1);
        EXPECT_EQ(r2.m_fNoData, c.m_expected.m_fNoData);
    }
    // A variable the source does not record is not evaluated.
    CScrCollTableData table;
    Fill(table, {1, 2});
    CScrRpt1DStat item(0);
    item.m_choice.m_wVariable = 5;
    EXPECT_EQ(item.Evaluate(desc, table).m_fNoData, 1);

    SScrEvalTable eval;
    EXPECT_TRUE(eval.AllPassed());
    EXPECT_FALSE(eval.HasResults());
    eval.m_vResults.push_back({L"a", 1, 0, 0, 0});
    EXPECT_TRUE(eval.AllPassed());
    EXPECT_TRUE(eval.HasResults());
    eval.m_vResults.push_back(NoDataEvalResult(L"b"));
    EXPECT_FALSE(eval.AllPassed());
}

TEST(ScrStatItems, ShowIf)
{
    CScrShowIfData condition(0);
    EXPECT_TRUE(condition.Matches(nullptr));
    condition.SetAlways(0);
    EXPECT_TRUE(condition.Matches(nullptr));
    EXPECT_TRUE(condition.GetStates().empty());
}

TEST(ScrStatItems, ValueTexts)
{
    CScrRpt1DStat one(0);
    EXPECT_EQ(one.FormatValue(std::sqrt(2.0 / 3) / 10, e1DRelStdDev), L"0.081650 (8.1650%)");
    EXPECT_EQ(one.FormatValue(83.4, e1DDuration), L"83");
    CScrRpt2DStat two(0);
    struct SCase
    {
        wchar_t const* m_pszDecimals;
        wchar_t const* m_pszExpected;
    };
    SCase const aCases[] = {
        {L"3", L"0.123"},    {L"0", L"0"},       {L"9", L"0.123456000"}, {L"12", L"0.123456"},
        {L"x", L"0.123456"}, {L"", L"0.123456"}, {L"-1", L"0.123456"},   {L"3x", L"0.123456"},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszDecimals);
        two.m_asDecimals[e2DSlope] = c.m_pszDecimals;
        EXPECT_EQ(two.FormatValue(0.123456, e2DSlope), c.m_pszExpected);
    }
    EXPECT_EQ(two.FormatValue(0.5, e2DCorrelation), L"0.500000");
    EXPECT_EQ(two.FormatValue(12.5, e2DMaxX), L"12.5000");
}

TEST(ScrStatItems, SectionRowsJudgeEachShownStatistic)
{
    static SScrVariableDesc const s_aVariables[] = {{}, {}, {}, {}, {2114, 10207, 8, 3, 0}};
    SetVariableTable(GetScriptTypeTable(1), 5, s_aVariables, nullptr);
    SScrRecTable desc;
    desc.m_vSignals = {4};
    CScrRpt1DStat item(1);
    item.m_choice.m_wVariable = 4;
    item.m_awShow[e1DMean] = item.m_awShow[e1DRelStdDev] = item.m_awShow[e1DDuration] = 1;
    item.m_first.m_awUpperOn[e1DRelStdDev] = 1;
    item.m_first.m_adUpper[e1DRelStdDev] = 0.05;

    CScrCollTableData table;
    Fill(table, {9, 10, 11});
    std::vector<TScrRow> const vRows = item.SectionRows(desc, table);
    ASSERT_EQ(vRows.size(), 4u);
    EXPECT_EQ(vRows[0], TScrRow(L" ", L"Minimum"));
    EXPECT_EQ(vRows[1], TScrRow(L"Mean:", L"  10.000 psig"));
    EXPECT_EQ(vRows[2].first, L"Relative standard deviation:");
    EXPECT_EQ(vRows[2].second,
              L" Outside the limits: 0.081650 (8.1650%)  (upper limit 0.050000 (5.0000%) )");
    EXPECT_EQ(vRows[3], TScrRow(L"Duration:", L"0 min"));

    // A recorded NaN: the pressure's rows say so, whatever their limits.
    CScrCollTableData withNaN;
    Fill(withNaN, {9, std::numeric_limits<float>::quiet_NaN()});
    std::vector<TScrRow> const vNaN = item.SectionRows(desc, withNaN);
    ASSERT_EQ(vNaN.size(), 4u);
    EXPECT_EQ(vNaN[1].second, CStr(2685u));
    EXPECT_EQ(vNaN[2].second, CStr(2685u));
    EXPECT_EQ(vNaN[3].second, L"0 min");

    // A variable the source does not record, and an empty table: the first row only.
    item.m_choice.m_wVariable = 3;
    EXPECT_EQ(item.SectionRows(desc, table), std::vector<TScrRow>{TScrRow(L" ", CStr(2211u))});
    item.m_choice.m_wVariable = 4;
    CScrCollTableData empty;
    EXPECT_EQ(item.SectionRows(desc, empty).size(), 1u);
    SetVariableTable(GetScriptTypeTable(1), 0, nullptr, nullptr);
}

TEST(ScrStatItems, ResultRowsOfAFit)
{
    static SScrVariableDesc const s_aVariables[] = {{}, {}, {}, {}, {2114, 10207, 8, 3, 0}};
    SetVariableTable(GetScriptTypeTable(1), 5, s_aVariables, nullptr);
    SScrRecTable desc;
    desc.m_vSignals = {4};
    CScrRpt2DStat item(1);
    item.m_choice.m_iYVariable = 4;
    item.m_aReport[e2DSlope] = item.m_aReport[e2DMaxY] = 1;
    item.m_first.m_awLowerOn[e2DMaxY] = 1;
    item.m_first.m_adLower[e2DMaxY] = 100;

    CScrCollTableData table;
    Fill(table, {1, 2, 3});
    CStr const sHeading = L"Minimum against";
    std::vector<TScrRow> const vRows = item.ResultRows(desc, table);
    std::vector<TScrRow> const vExpected = {
        {sHeading, L"Elapsed time"},
        {L"Slope:", L"60 psig / min"},
        {L"Largest y:", L" Outside the limits:    3.000 psig (lower limit  100.000 psig)"}};
    EXPECT_EQ(vRows, vExpected);

    CScrCollTableData one;
    Fill(one, {1});
    EXPECT_EQ(item.ResultRows(desc, one)[1], TScrRow(L"Slope:", L" Too few points"));
    item.m_choice.m_iYVariable = 3;
    std::vector<TScrRow> const vMissing = {
        {L" against", L"Elapsed time"}, {L"", CStr(2211u)}, {L"", CStr(2220u)}};
    EXPECT_EQ(item.ResultRows(desc, table), vMissing);
    SetVariableTable(GetScriptTypeTable(1), 0, nullptr, nullptr);
}

TEST(ScrStatItems, SectionsChainIntoTheReport)
{
    SScrRecTable desc;
    desc.m_vSignals = {4};
    CScrCollTableData table;
    Fill(table, {1, 2, 3});
    CReportModel model;
    CReportTypeData* const pType = model.AddReportType(L"Run");
    CReportDataItemBase* const pText = pType->AddTextItem();
    CScrRpt1DStat one(0);
    one.m_choice.m_wVariable = 4;
    CScrRpt2DStat two(0);
    two.m_choice.m_iYVariable = 4;
    CReportDataItemBase* const pOne = one.BuildReportTable(pType, model, pText, desc, table);
    ASSERT_NE(pOne, pText);
    CReportDataItemBase* const pTwo = two.BuildReportTable(pType, model, pOne, desc, table);
    ASSERT_NE(pTwo, pOne);
    auto const* pTable = dynamic_cast<CReportTableData const*>(pTwo);
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(pTable->m_anLinkId[0], static_cast<std::int32_t>(pOne->GetId()));
}

TEST(ScrStatItems, ScaleToTheChosenUnits)
{
    static SScrVariableDesc const s_aVariables[] = {{}, {}, {}, {}, {2114, 10207, 8, 3, 0}};
    static double const s_adFactors[] = {1.0, 6.8947332607512255};
    static std::uint16_t const s_auiUnits[] = {10207, 10208};
    static SScrUnitChoice const s_aChoices[] = {
        {}, {}, {2, s_auiUnits, s_adFactors}, {}, {2, s_auiUnits, s_adFactors}};
    SetVariableTable(GetScriptTypeTable(1), 5, s_aVariables, s_aChoices);
    double const f = 6.8947332607512255;
    EXPECT_EQ(GetUnitFactor(4, 1, 1), f);
    EXPECT_EQ(GetUnitFactor(4, 1, 2), 1); // beyond the choices
    EXPECT_EQ(GetUnitFactor(3, 1, 1), 1); // no factors
    EXPECT_EQ(GetUnitFactor(9, 1, 1), 1); // no such variable

    CScr2DComboBoxData choice;
    choice.m_eXMode = e2DVariable;
    choice.m_iXVariable = 2;
    choice.m_iYVariable = 4;
    double const fx = f, fy = f;
    struct SCase
    {
        std::uint16_t m_k;
        double m_dVariable; // x a variable, both in the second unit
        double m_dTime;     // x a time
    };
    SCase const aCases[] = {
        {e2DSlope, fy / fx, fy},      {e2DBandSlope, fy / fx, fy},
        {e2DCovariance, fy * fx, fy}, {e2DIntercept, fy, fy},
        {e2DStdDevY, fy, fy},         {e2DMaxDifference, fy, fy},
        {e2DInterceptXOnY, fx, 1},    {e2DMinX, fx, 1},
        {e2DBandSpan, fx, 1},         {e2DCorrelation, 1, 1},
        {e2DMaxRelDeviation, 1, 1},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_k);
        choice.m_eXMode = e2DVariable;
        EXPECT_DOUBLE_EQ(Scale2DStatistic(1, c.m_k, 2.0, choice, 1, 1), 2.0 * c.m_dVariable);
        choice.m_eXMode = e2DElapsedTime;
        EXPECT_DOUBLE_EQ(Scale2DStatistic(1, c.m_k, 2.0, choice, 1, 1), 2.0 * c.m_dTime);
    }
    // The 1-D item: a relative deviation and a duration keep their own units.
    CScrRpt1DStat item(1);
    item.m_choice.m_wVariable = 4;
    item.m_choice.m_wUnit = 1;
    double dShown = 0;
    item.TestLimits(e1DMean, 2.0, dShown);
    EXPECT_DOUBLE_EQ(dShown, 2.0 * f);
    EXPECT_EQ(item.GetStatUnit(e1DMean), L"psig/min");
    for (std::size_t i : {std::size_t{e1DRelStdDev}, std::size_t{e1DDuration}})
    {
        item.TestLimits(i, 2.0, dShown);
        EXPECT_EQ(dShown, 2.0) << i;
    }
    EXPECT_EQ(item.GetStatUnit(e1DDuration), CStr(10279u));
    SetVariableTable(GetScriptTypeTable(1), 0, nullptr, nullptr);
}
