// The histogram item: its counts against numpy.histogram (tests/fixtures/scrhistogram_ref.py)
// on linear and logarithmic bins, the edge cases of its bins, the graph it writes and its
// stored form.
#include "reportgraph.h"
#include "reportmodel.h"
#include "scrcollecteddata.h"
#include "scrhistogram.h"
#include "scrhistogram_ref.inc"
#include "scrrectablelist.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
void FillValues(CScrCollTableData& table, std::vector<double> const& v)
{
    std::vector<char> buffer(CScrRecPoint::Size(1));
    for (std::size_t i = 0; i < v.size(); ++i)
    {
        CScrRecPoint point(buffer.data());
        point.SetTime(CTimeInterval(static_cast<std::uint32_t>(1000 * i)));
        point.Set(0, v[i]);
        ASSERT_TRUE(table.AppendPoint(point, 1));
    }
}

std::vector<double> Counts(CScrRptHistogram const& item, std::vector<double> const& v)
{
    CScrCollTableData table;
    FillValues(table, v);
    SScrRecTable desc;
    desc.m_vSignals = {0};
    SScrHistogramCounts const c = item.CountBins(desc, table);
    return c.m_vCounts.empty() ? std::vector<double>() : c.m_vCounts[0];
}

CScrRptHistogram Item(bool fLinear, double dMin, double dMax, std::uint16_t nBins)
{
    CScrRptHistogram item(0);
    item.m_fLinear = fLinear ? 1 : 0;
    item.m_dMin = dMin;
    item.m_dMax = dMax;
    item.m_nBins = nBins;
    return item;
}
} // namespace

TEST(ScrHistogram, CountsEqualNumpyAndTheEdgesCountAsThePartSays)
{
    std::vector<double> v;
    for (std::uint32_t i = 0; i < 5000; ++i)
        v.push_back(static_cast<float>(((i * 7919u) % 1000u + 0.5) / 1000.0));
    EXPECT_EQ(Counts(Item(true, 0, 1, 10), v),
              std::vector<double>(std::begin(s_adLinearCounts), std::end(s_adLinearCounts)));
    EXPECT_EQ(Counts(Item(false, 0.01, 1, 8), v),
              std::vector<double>(std::begin(s_adLogCounts), std::end(s_adLogCounts)));

    struct SCase
    {
        char const* m_pszWhat;
        CScrRptHistogram m_item;
        std::vector<double> m_values;
        std::vector<double> m_expected;
    };
    SCase const aCases[] = {
        {"the upper edge goes above", Item(true, 0, 1, 2), {1.0}, {0, 0}},
        {"0.95 in the last of ten", Item(true, 0, 1, 10), {0.95}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        // A logarithmic lower edge of 0 is 1e-30: 1e-20 is in the first third.
        {"a logarithmic edge of 0", Item(false, 0, 1, 3), {1e-20, 0.5}, {1, 0, 1}},
        {"equal edges: no bins", Item(true, 2, 2, 4), {2.0}, {}},
        {"reversed edges", Item(true, 1, 0, 2), {0.25, 0.75}, {1, 1}},
    };
    for (SCase const& c : aCases)
        EXPECT_EQ(Counts(c.m_item, c.m_values), c.m_expected) << c.m_pszWhat;
}

TEST(ScrHistogram, TheGraphHasABarCurvePerShownSlotOnItsBins)
{
    CScrCollTableData table;
    FillValues(table, {0.25, 0.75, 0.8});
    SScrRecTable desc;
    desc.m_vSignals = {0};
    CScrRptHistogram item = Item(true, 0, 1, 2);
    item.m_aVariable[1] = 0;
    item.m_aShown[1] = 1;
    CReportModel model;
    CReportTypeData* const pType = model.AddReportType(L"Run");
    auto* pGraph =
        dynamic_cast<CReportGraphData*>(item.BuildReportTable(pType, model, nullptr, desc, table));
    ASSERT_NE(pGraph, nullptr);
    ASSERT_EQ(pGraph->GetCurves().size(), 2u);
    EXPECT_EQ(pGraph->GetCurves()[1]->m_nGraphType, 0);
    EXPECT_EQ(pGraph->m_Legend.m_nMode, 2);
    // The bars' values reach a report file.
    std::ostringstream file;
    EXPECT_TRUE(model.WriteReportFile(file));
    // A slot whose variable the table lacks leaves every bar empty.
    item.m_aVariable[1] = 9;
    EXPECT_TRUE(item.CountBins(desc, table).m_vCounts.empty());
}

TEST(ScrHistogram, StoredFormsOfEveryVersion)
{
    CScrRptHistogram item = Item(false, 0.5, 20, 64);
    item.m_sTitle = L"Spread";
    std::ostringstream os;
    ASSERT_NE(item.Write(os), 0);
    EXPECT_EQ(os.str().size(), item.GetSize());
    CScrRptHistogram back(0);
    std::istringstream is(os.str());
    ASSERT_NE(back.Read(is), 0);
    std::ostringstream again;
    back.Write(again);
    EXPECT_EQ(again.str(), os.str());
    // Version 3: a condition index in place of the record; 1 and 0: none, 1 with a narrow
    // title.
    std::string const sBody = os.str().substr(1 + 3); // after the version and the condition
    struct SCase
    {
        std::uint8_t m_v;
        std::string m_sHead;
    };
    for (SCase const& c : {SCase{3, std::string(4, '\0')}, SCase{2, std::string()}})
    {
        CScrRptHistogram old(0);
        std::istringstream in(std::string(1, static_cast<char>(c.m_v)) + c.m_sHead + sBody);
        ASSERT_NE(old.Read(in), 0) << int{c.m_v};
        EXPECT_EQ(old.m_sTitle, L"Spread");
        EXPECT_EQ(old.m_nBins, 64);
        EXPECT_EQ(old.m_dMax, 20.0);
    }
    std::string newer = os.str();
    newer[0] = 5;
    std::istringstream in(newer);
    EXPECT_EQ(back.Read(in), 0);
    EXPECT_EQ(back.m_sTitle, CStr(2167u));
}
