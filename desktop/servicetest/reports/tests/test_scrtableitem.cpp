// The table item of a run: which records it lists and how the graphs would take them, its
// cells, what it writes without columns, and its stored form of every version.
#include "numstored.h"
#include "parametertable.h"
#include "reportitem.h"
#include "reportmodel.h"
#include "scrcollecteddata.h"
#include "scrrectablelist.h"
#include "scrtableitem.h"
#include "storedform.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// Records 1 s apart from one hour, of one value i + 0.5.
void Fill(CScrCollTableData& table, std::uint32_t n)
{
    std::vector<char> buffer(CScrRecPoint::Size(1));
    for (std::uint32_t i = 0; i < n; ++i)
    {
        CScrRecPoint point(buffer.data());
        point.SetTime(CTimeInterval(3600000u + 1000u * i));
        point.Set(0, i + 0.5);
        ASSERT_TRUE(table.AppendPoint(point, 1));
    }
}

std::vector<std::uint64_t> Selected(SScrSelectedRecords const& r)
{
    std::vector<std::uint64_t> v;
    for (std::uint64_t k = 0; k < r.m_ulCount; ++k)
        v.push_back(r.m_ulFirst + k * r.m_ulStep);
    return v;
}
} // namespace

TEST(ScrTableItem, RecordSelectionAsGraphsAndTablesTakeIt)
{
    CScrCollTableData ten, many;
    Fill(ten, 10);
    Fill(many, 150);
    auto const sel = [](std::uint16_t uiStep, std::uint16_t eMode, std::uint32_t n)
    {
        SScrRecordSelection s;
        s.m_iStep = uiStep;
        s.m_eCountMode = eMode;
        s.m_nFirst = s.m_nLast = n;
        return s;
    };
    struct SCase
    {
        char const* m_pszWhat;
        SScrRecordSelection m_sel;
        CScrCollTableData* m_pTable;
        bool m_fTableRule;
        std::vector<std::uint64_t> m_expected;
    };
    SScrRecordSelection from = sel(1, 1, 2000);
    from.m_fFrom = 1;
    from.m_dFrom = 0.5; // 30 s: after the last of ten records
    SScrRecordSelection reversed = sel(1, 1, 2000);
    reversed.m_fFrom = reversed.m_fTo = 1;
    reversed.m_dFrom = 0.1; // record 6
    reversed.m_dTo = 0.05;  // record 3
    SScrRecordSelection far = sel(1, 1, 2000);
    far.m_fFrom = 1;
    far.m_dFrom = 71582.7888; // 2^32 + 32 ms: in 32 bits, 32 ms after t0
    SScrRecordSelection absolute = sel(1, 1, 2000);
    absolute.m_fRelativeTimes = 0;
    absolute.m_fFrom = 1;
    absolute.m_dFrom = 60.1; // one hour and 6 s
    std::vector<std::uint64_t> all(150);
    for (std::uint64_t i = 0; i < all.size(); ++i)
        all[i] = i;
    SCase const aCases[] = {
        {"first 2 of 10, step 3", sel(3, 0, 2), &ten, false, {0, 3}},
        {"last 2000 of 150", sel(1, 1, 2000), &many, false, all},
        {"a start after the last record", from, &ten, false, {}},
        {"an end before the start", reversed, &ten, false, {}},
        {"a start past 32 bits", far, &ten, true, {}},
        {"an absolute start", absolute, &ten, false, {6, 7, 8, 9}},
        {"the graph's rule", sel(3, 0, 2000), &ten, false, {0, 3, 6}},
        {"the table's own rule", sel(3, 0, 2000), &ten, true, {0, 3, 6, 9}},
    };
    for (SCase const& c : aCases)
        EXPECT_EQ(Selected(SelectScrRecords(c.m_sel, *c.m_pTable, c.m_fTableRule)), c.m_expected)
            << c.m_pszWhat;
}

TEST(ScrTableItem, CellsAndATableWithoutColumns)
{
    EXPECT_EQ(FormatScrRecordTime(3723456), L"1:02:03.45");
    EXPECT_EQ(FormatScrRecordTime(90061000), L"25:01:01.00");

    CScrCollTableData table;
    Fill(table, 10);
    SScrRecTable desc;
    desc.m_vSignals = {4};
    CScrRptTable item(0);
    item.m_sel.m_iStep = 3;
    item.m_aColumnKind = {CScrRptTable::eColumnClock, CScrRptTable::eColumnElapsed,
                          CScrRptTable::eColumnVariable, CScrRptTable::eColumnVariable};
    item.m_aColumnVariable = {0, 0, 4, 7};
    // The variable the table does not record is left out.
    std::vector<CScrRptTable::SActiveColumn> const columns = item.CollectColumns(desc, table);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[2].m_uiRecordColumn, 0);
    CReportModel model;
    CReportTypeData* const pType = model.AddReportType(L"Run");
    auto const* pTable =
        dynamic_cast<CReportTableData*>(item.BuildReportTable(pType, model, nullptr, desc, table));
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(pTable->GetColumnCount(), 3u);
    STableColumnInfo* pElapsed = const_cast<CReportTableData*>(pTable)->GetColumn(1);
    ASSERT_NE(pElapsed, nullptr);
    ASSERT_EQ(pElapsed->GetEntryCount(), 4u);
    EXPECT_EQ(pElapsed->GetCellText(3), L"0:00:09.00");
    EXPECT_EQ(const_cast<CReportTableData*>(pTable)->GetColumn(0)->GetCellText(0), L"1:00:00.00");

    item.m_aColumnKind.fill(CScrRptTable::eColumnNone);
    auto const* pText =
        dynamic_cast<CReportTextData*>(item.BuildReportTable(pType, model, nullptr, desc, table));
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->GetText(),
              CStr((MakeFormat(L"%s : %s") % CStr(3111u).Text() % CStr(2211u).Text()).str()));
}

TEST(ScrTableItem, StoredFormsOfEveryVersion)
{
    CScrRptTable item(0);
    item.m_sTitle = L"Cells";
    item.m_sel.m_nLast = 70000;
    item.m_sel.m_fTo = 1;
    item.m_sel.m_dTo = 12.5;
    std::ostringstream os;
    ASSERT_NE(item.Write(os), 0);
    std::string const sCurrent = os.str();
    EXPECT_EQ(sCurrent.size(), item.GetSize());
    CScrRptTable back(0);
    std::istringstream is(sCurrent);
    ASSERT_NE(back.Read(is), 0);
    std::ostringstream again;
    back.Write(again);
    EXPECT_EQ(again.str(), sCurrent);

    // Older versions, built field by field: v the version, the condition's form, the
    // counts' width, the title's form, the relative flag.
    auto const older = [](std::uint8_t v)
    {
        std::ostringstream o;
        NStored::WriteU8(o, v);
        if (v == 5)
            o << std::string("\x01\x01\x00", 3); // the condition: always
        if (v == 4)
            NStored::WriteU32(o, 0);
        NStored::WriteU16(o, 2);
        NStored::WriteU16(o, 0);
        NNumStored::WriteLE(o, 0.0);
        NStored::WriteU16(o, 1);
        NNumStored::WriteLE(o, 3.0);
        NStored::WriteU16(o, 0);
        NStored::WriteU16(o, 40);
        NStored::WriteU16(o, 50);
        for (int c = 0; c < 8; ++c)
            NStored::WriteU16(o, c == 0 ? 1 : 0);
        for (int c = 0; c < 8; ++c)
            NStored::WriteU16(o, 0);
        if (v >= 3)
            CStr(L"Old").Write(o);
        else
            o << std::string("Old") << std::string(61, '\0');
        if (v >= 2)
            NStored::WriteU16(o, 1);
        return o.str();
    };
    for (std::uint8_t v : {0, 1, 2, 3, 4, 5})
    {
        SCOPED_TRACE(int{v});
        CScrRptTable t(0);
        std::istringstream in(older(v));
        ASSERT_NE(t.Read(in), 0);
        EXPECT_EQ(t.m_sTitle, L"Old");
        EXPECT_EQ(t.m_sel.m_iStep, 2);
        EXPECT_EQ(t.m_sel.m_nFirst, 40u);
        EXPECT_EQ(t.m_sel.m_nLast, 50u);
        EXPECT_EQ(t.m_sel.m_dTo, 3.0);
        EXPECT_EQ(t.m_aColumnKind[0], CScrRptTable::eColumnClock);
        EXPECT_EQ(t.m_sel.m_fRelativeTimes, v >= 2 ? 1 : 0);
    }
    std::string newer = sCurrent;
    newer[0] = 7;
    std::istringstream in(newer);
    EXPECT_EQ(back.Read(in), 0);
    EXPECT_EQ(back.m_sTitle, CStr(2150u));
}
