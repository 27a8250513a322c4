// The model's columns and report types, and the output order of a report type.
#include "reportmodel.h"
#include "reporttable.h"

#include <gtest/gtest.h>

// Ids 0, 1 and 2 are given out and 1 is freed, so the next column has to fill the gap instead of
// taking 3.
TEST(ReportModel, ColumnIdsTakeTheLowestFree)
{
    CReportModel model;
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(model.NewDataSetColumn().m_nKey, n);
    model.DeleteDataSetColumn(1);
    // Asking for the free id does not reserve it: the call returns 1 here, and NewDataSetColumn
    // still gets 1 right after.
    EXPECT_EQ(model.GetFreeColumnId(), 1);
    CDataSetColumnMap::SEntry& e = model.NewDataSetColumn();
    EXPECT_EQ(e.m_nKey, 1);
    EXPECT_EQ(e.m_pColumn->GetId(), 1);
    EXPECT_EQ(model.GetFreeColumnId(), 3);
}

TEST(ReportModel, ASameNamedTypeReplacesTheOlder)
{
    CReportModel model;
    CReportTypeData* const pFirst = model.AddReportType(L"Summary");
    // The item marks the first type, so the empty item list at the end shows that the second call
    // made a new type and did not hand the old one back.
    pFirst->AddTextItem();
    model.AddReportType(L"Other");
    CReportTypeData* const pSecond = model.AddReportType(L"Summary");
    ASSERT_EQ(model.GetReportTypes().size(), 2u);
    // The new Summary stands behind Other: it does not take over the place of the type it
    // replaces.
    EXPECT_EQ(model.GetReportTypes().back().m_pType.get(), pSecond);
    EXPECT_TRUE(pSecond->GetItems().empty());
}

namespace
{
// Stands in for the header item, whose kind alone matters to the order.
class CFakeHeader : public CReportDataItemBase
{
public:
    CFakeHeader() : CReportDataItemBase(eHeader) {}
    void WriteBinary(std::ostream&) const override {}
    bool ReadBinary(std::istream&) override { return false; }
};
} // namespace

TEST(ReportModel, SortItemsPutsHeadersFirstThenByTop)
{
    struct SCase
    {
        int m_eKind;
        int m_nTop;
    };
    CReportTypeData type(L"T");
    // By index, the expected order is 4, 0 (headers at 50 and 300), then 1, 2, 3 (tops 25, 25 and
    // 100).
    SCase const aCases[] = {{4, 300}, {0, 25}, {1, 25}, {0, 100}, {4, 50}};
    std::vector<CReportDataItemBase*> vItems;
    for (SCase const& c : aCases)
    {
        CReportDataItemBase* p = nullptr;
        if (c.m_eKind == 4)
            p = type.AddItem(std::make_unique<CFakeHeader>());
        else if (c.m_eKind == 0)
            p = type.AddTextItem();
        else
            p = type.AddTableItem();
        p->SetRect({0, c.m_nTop, 10, c.m_nTop + 10}, false);
        // The bare pointers are compared after the sort, so SortItems has to move the entries and
        // keep the item objects.
        vItems.push_back(p);
    }
    type.SortItems();
    std::vector<CReportDataItemBase*> vSorted;
    for (auto const& e : type.GetItems())
        vSorted.push_back(e.m_pItem.get());
    // Equal tops keep their order: the text at 25 was added before the table at 25.
    EXPECT_EQ(vSorted, (std::vector<CReportDataItemBase*>{vItems[4], vItems[0], vItems[1],
                                                          vItems[2], vItems[3]}));
}

TEST(ReportModel, DataSetColumnCountsAndLimits)
{
    CDataSetColumn strings(0);
    strings.AddString(L"a");
    EXPECT_EQ(strings.GetMax(), 0.0);
    CDataSetColumn empty(1);
    // Adding no numbers still makes this a number column, and the null pointer goes with a count
    // of 0.
    empty.AddNumbers(nullptr, 0);
    EXPECT_EQ(empty.GetKind(), CDataSetColumn::eNumbers);
    EXPECT_EQ(empty.GetMax(), 0.0);
    EXPECT_EQ(empty.GetMin(), 0.0);
    // The NaN counts as an entry, giving 4, but maximum and minimum pass over it.
    double const ad[] = {2.0, std::numeric_limits<double>::quiet_NaN(), -3.0, 5.0};
    CDataSetColumn numbers(2);
    numbers.SetNumbers(ad, 4);
    EXPECT_EQ(numbers.GetCount(), 4u);
    EXPECT_EQ(numbers.GetMax(), 5.0);
    EXPECT_EQ(numbers.GetMin(), -3.0);
}
