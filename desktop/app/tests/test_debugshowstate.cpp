// The debug state table: which items it lists, in which order, and the dump that goes to
// the debugger output (standard error).
#include "debugshowstate.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

namespace
{
// Constructing an item lists it and destroying it takes it out; no test calls the table to add or
// remove one. The base is built before m_sName, so the name can only be asked for later.
class CItem : public CDebugShowStateItem
{
public:
    explicit CItem(std::wstring const& sName, std::string sState = std::string())
        : m_sName(sName), m_sState(std::move(sState))
    {
    }
    CStr const* GetDebugName() const override { return &m_sName; }
    void ShowState(std::ostream& os) const override { os << m_sState; }

private:
    CStr m_sName;
    std::string m_sState;
};

std::uint32_t s_nBound = 0;
int s_iBindings = 0;
void RecordBinding(std::uint32_t nCommandId)
{
    s_nBound = nCommandId;
    ++s_iBindings;
}

class DebugShowState : public testing::Test
{
protected:
    DebugShowState()
    {
        // The count is cleared and the binder set before the table is made, because making the
        // table calls the binder.
        s_iBindings = 0;
        SetDebugCommandBinder(&RecordBinding);
        CreateDebugStateTable(1262);
    }
    ~DebugShowState() override
    {
        DeleteDebugStateTable();
        SetDebugCommandBinder(nullptr);
    }
};
} // namespace

TEST_F(DebugShowState, DestroyingTheMiddleItemKeepsTheOthersInOrder)
{
    CItem first(L"first", "state of first\n");
    auto pMiddle = std::make_unique<CItem>(L"middle");
    CItem third(L"Zürich");
    pMiddle.reset();
    testing::internal::CaptureStderr();
    EXPECT_EQ(g_pDebugShowState->OnShowStatus(), 1);
    // In UTF-8 the ü is C3 BC; the hex escape ends there because r is not a hex digit. An item
    // without state adds only its name.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CDebugShowState::OnShowStatus\nfirst\nstate of first\nZ\xC3\xBCrich\n");
}

TEST_F(DebugShowState, TheHundredAndFirstItemIsNotListedAndItsEndChangesNothing)
{
    // A deque, because emplace_back and pop_front leave the other elements at their addresses,
    // which the table holds; a growing vector would move them.
    std::deque<CItem> items;
    for (int i = 0; i < 100; ++i)
        items.emplace_back(L"item " + std::to_wstring(i));
    ASSERT_EQ(g_pDebugShowState->GetCount(), 100);
    {
        CItem extra(L"extra");
        EXPECT_EQ(g_pDebugShowState->GetCount(), 100);
        EXPECT_EQ(g_pDebugShowState->Dump().find("extra"), std::string::npos);
    }
    EXPECT_EQ(g_pDebugShowState->GetCount(), 100);
    EXPECT_EQ(g_pDebugShowState->GetAt(99), &items[99]);
    items.pop_front();
    // The former second item has moved up in both the deque and the table.
    EXPECT_EQ(g_pDebugShowState->GetAt(0), &items[0]);
    EXPECT_EQ(g_pDebugShowState->GetCount(), 99);
}

TEST_F(DebugShowState, ASecondTableKeepsTheFirstAndBindsNothing)
{
    EXPECT_EQ(s_iBindings, 1);
    EXPECT_EQ(s_nBound, 1262u);
    CItem item(L"kept");
    CDebugShowState* pFirst = g_pDebugShowState;
    // The fixture has already made a table, so this call must neither replace it nor bind 1263.
    CreateDebugStateTable(1263);
    EXPECT_EQ(g_pDebugShowState, pFirst);
    EXPECT_EQ(s_iBindings, 1);
    EXPECT_EQ(g_pDebugShowState->GetCount(), 1);
}

TEST_F(DebugShowState, ItemsMadeBeforeTheTableStayUnlistedForTheirWholeLife)
{
    DeleteDebugStateTable();
    EXPECT_EQ(g_pDebugShowState, nullptr);
    auto pEarly = std::make_unique<CItem>(L"early");
    CreateDebugStateTable(1262);
    CItem late(L"late");
    // The end of an item that was not listed must leave the one that is.
    pEarly.reset();
    EXPECT_EQ(g_pDebugShowState->Dump(), "CDebugShowState::OnShowStatus\nlate\n");
}
