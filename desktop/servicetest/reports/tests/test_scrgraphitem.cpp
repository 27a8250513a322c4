// The graph item: the records its curves take, the curves' kinds, a missing column, the
// report file it writes and its stored form of every version.
#include "numstored.h"
#include "reportgraph.h"
#include "reportmodel.h"
#include "scrcollecteddata.h"
#include "scrgraphitem.h"
#include "scrrectablelist.h"
#include "storedform.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// Records 1 s apart from one hour, of two values: i and 2 i.
void FillTwo(CScrCollTableData& table, std::uint32_t n)
{
    std::vector<char> buffer(CScrRecPoint::Size(2));
    for (std::uint32_t i = 0; i < n; ++i)
    {
        CScrRecPoint point(buffer.data());
        point.SetTime(CTimeInterval(3600000u + 1000u * i));
        point.Set(0, static_cast<double>(i));
        point.Set(1, 2.0 * i);
        ASSERT_TRUE(table.AppendPoint(point, 2));
    }
}

std::vector<double> Values(CRSGraphCurveData const& curve, int iSlot)
{
    CDataSetColumn const* p = curve.GetSlot(iSlot).m_pColumn;
    return p ? p->GetNumbers() : std::vector<double>();
}
} // namespace

TEST(ScrGraphItem, CurvesTakeTheSelectedRecordsOnTheirAxes)
{
    CScrCollTableData table;
    FillTwo(table, 10);
    SScrRecTable desc;
    desc.m_vSignals = {4, 5};
    CScrRptGraph item(0);
    item.m_sel.m_iStep = 3;
    item.m_sel.m_eCountMode = 0;
    item.m_sel.m_nFirst = 2;
    item.m_aVariable[1] = 5;
    item.m_aVariable[2] = 4;
    item.m_aShown[2] = 1;
    CReportModel model;
    CReportTypeData* const pType = model.AddReportType(L"Run");
    auto* pGraph =
        dynamic_cast<CReportGraphData*>(item.BuildReportTable(pType, model, nullptr, desc, table));
    ASSERT_NE(pGraph, nullptr);
    EXPECT_EQ(pGraph->GetAxes().size(), 7u);
    ASSERT_EQ(pGraph->GetCurves().size(), 2u);
    // Records 0 and 3: elapsed minutes, the first curve's values, the second's.
    EXPECT_EQ(Values(*pGraph->GetCurves()[0], 0), (std::vector<double>{0.0, 3 / 60.0}));
    EXPECT_EQ(Values(*pGraph->GetCurves()[0], 1), (std::vector<double>{0.0, 6.0}));
    EXPECT_EQ(Values(*pGraph->GetCurves()[1], 1), (std::vector<double>{0.0, 3.0}));
    std::ostringstream file;
    EXPECT_TRUE(model.WriteReportFile(file));

    // x a variable; then a curve's variable the table lacks: the curves stay empty.
    item.m_eXMode = CScrRptGraph::eXVariable;
    item.m_aVariable[0] = 5;
    item.FillCurves(*pGraph, desc, table);
    EXPECT_EQ(Values(*pGraph->GetCurves()[0], 0), (std::vector<double>{0.0, 6.0}));
    item.m_aVariable[2] = 9;
    item.FillCurves(*pGraph, desc, table);
    EXPECT_TRUE(Values(*pGraph->GetCurves()[0], 1).empty());

    struct SCase
    {
        std::uint16_t m_fLines, m_fPoints;
        std::uint8_t m_uiKind;
    } const aCases[] = {{1, 1, 3}, {0, 0, 3}, {1, 0, 1}, {0, 1, 2}};
    for (SCase const& c : aCases)
    {
        item.m_fLines = c.m_fLines;
        item.m_fPoints = c.m_fPoints;
        EXPECT_EQ(item.CurveKind(), c.m_uiKind) << c.m_fLines << c.m_fPoints;
    }
}

TEST(ScrGraphItem, StoredFormsOfEveryVersion)
{
    CScrRptGraph item(0);
    item.m_sTitle = L"Curves";
    item.m_sel.m_nLast = 70000;
    item.m_adMax[6] = 8;
    std::ostringstream os;
    ASSERT_NE(item.Write(os), 0);
    EXPECT_EQ(os.str().size(), item.GetSize());
    CScrRptGraph back(0);
    std::istringstream is(os.str());
    ASSERT_NE(back.Read(is), 0);
    std::ostringstream again;
    back.Write(again);
    EXPECT_EQ(again.str(), os.str());

    // Older versions built field by field.
    auto const older = [](std::uint8_t v)
    {
        std::ostringstream o;
        NStored::WriteU8(o, v);
        if (v == 6)
            o << std::string("\x01\x01\x00", 3);
        NStored::WriteU16(o, 2);
        NStored::WriteU16(o, 0);
        NNumStored::WriteLE(o, 0.0);
        NStored::WriteU16(o, 0);
        NNumStored::WriteLE(o, 5.0);
        NStored::WriteU16(o, 1);
        NStored::WriteU16(o, 30);
        NStored::WriteU16(o, 40);
        NStored::WriteU16(o, 1); // points
        NStored::WriteU16(o, 0); // lines
        std::size_t const n = v <= 1 ? 3 : 7;
        for (int a = 0; a < 3; ++a)
            for (std::size_t s = 0; s < n; ++s)
                NStored::WriteU16(o, a == 0 ? static_cast<std::uint16_t>(s) : 1);
        for (int a = 0; a < 2; ++a)
            for (std::size_t s = 0; s < n; ++s)
                NNumStored::WriteLE(o, a == 0 ? 0.0 : 4.0);
        if (v >= 3)
        {
            NStored::WriteU16(o, 2);
            NStored::WriteU16(o, 1);
        }
        else
        {
            NStored::WriteU16(o, 1); // the time flag: clock time
            if (v <= 1)
                NStored::WriteU16(o, 1); // slot 2 shown
        }
        if (v >= 4)
            CStr(L"Old").Write(o);
        else
            o << std::string("Old") << std::string(61, '\0');
        if (v >= 2)
            for (std::size_t s = 0; s < 7; ++s)
                NStored::WriteU16(o, s < 3 ? 1 : 0);
        return o.str();
    };
    for (std::uint8_t v : {0, 1, 2, 3, 4, 6})
    {
        SCOPED_TRACE(int{v});
        CScrRptGraph g(0);
        std::istringstream in(older(v));
        ASSERT_NE(g.Read(in), 0);
        EXPECT_EQ(g.m_sTitle, L"Old");
        EXPECT_EQ(g.m_sel.m_nFirst, 30u);
        EXPECT_EQ(g.m_aVariable[2], 2);
        EXPECT_EQ(g.m_aShown[2], 1);
        EXPECT_EQ(g.m_eXMode, v >= 3 ? CScrRptGraph::eXVariable : CScrRptGraph::eXClock);
        EXPECT_EQ(g.m_sel.m_fRelativeTimes, v >= 3 ? 1 : 0);
        // The first versions' slots 3 to 6: variable 1, maximum 0.
        EXPECT_EQ(g.m_aVariable[5], v <= 1 ? 1 : 5);
        EXPECT_EQ(g.m_adMax[5], v <= 1 ? 0.0 : 4.0);
    }
    std::string newer = os.str();
    newer[0] = 8;
    std::istringstream in(newer);
    EXPECT_EQ(back.Read(in), 0);
    EXPECT_EQ(back.m_sTitle, CStr(2151u));
}
