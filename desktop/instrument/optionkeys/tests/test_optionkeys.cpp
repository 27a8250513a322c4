// The option flags: every number of 0 to 29 set and cleared on its own, numbers outside
// ignored, and the observers told newest first on every change, also one to the same value.
#include "optionkeys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// One log for all recorders, so its order is the order in which the observers were told.
std::vector<std::string> s_calls;

class CRecorder : public COptionKeyNotify
{
public:
    explicit CRecorder(std::string sName) : m_sName(std::move(sName)) {}
    void OnOptionKeyChanged(int iKey, bool fValue) override
    {
        // A told that 27 was set records A27+, and A27- when it is cleared.
        s_calls.push_back(m_sName + std::to_string(iKey) + (fValue ? "+" : "-"));
    }

private:
    std::string m_sName;
};

class COptionKeyTest : public testing::Test
{
protected:
    // The flags are static and outlast a test, so both ends of each test clear them and empty the
    // log.
    COptionKeyTest() { ClearAll(); }
    ~COptionKeyTest() override { ClearAll(); }
    static void ClearAll()
    {
        for (int i = eFirstOptionKey; i <= eLastOptionKey; ++i)
            ClearOptionKey(i);
        s_calls.clear();
    }
};

TEST_F(COptionKeyTest, EachFlagOfZeroToTwentyNineIsItsOwn)
{
    for (int iKey = eFirstOptionKey; iKey <= eLastOptionKey; ++iKey)
    {
        SetOptionKey(iKey);
        // All thirty are read after each set, so a write that reached another key would show.
        for (int i = eFirstOptionKey; i <= eLastOptionKey; ++i)
            EXPECT_EQ(IsOptionKey(i), i == iKey) << iKey << " " << i;
        ClearOptionKey(iKey);
        EXPECT_FALSE(IsOptionKey(iKey)) << iKey;
    }
}

TEST_F(COptionKeyTest, NumbersOutsideTheRangeChangeNothingAndTellNoOne)
{
    CRecorder a("A");
    // 30 is the first number past the end, and -1 the first below zero.
    for (int iKey : {-1, 30, 31, 1000})
    {
        SetOptionKey(iKey);
        EXPECT_FALSE(IsOptionKey(iKey)) << iKey;
        ClearOptionKey(iKey);
    }
    EXPECT_TRUE(s_calls.empty());
    for (int i = eFirstOptionKey; i <= eLastOptionKey; ++i)
        EXPECT_FALSE(IsOptionKey(i)) << i;
}

TEST_F(COptionKeyTest, WithoutObserversOnlyTheFlagChanges)
{
    SetOptionKey(eOptionAsphalt);
    EXPECT_TRUE(IsOptionKey(28));
    EXPECT_TRUE(s_calls.empty());
}

TEST_F(COptionKeyTest, ObserversAreToldNewestFirstOnEveryCall)
{
    struct SCase
    {
        void (*m_pfnChange)(int);
        int m_iKey;
        std::vector<std::string> m_expected;
    };
    // B is made after A, so it heads the list and is told first.
    CRecorder a("A");
    CRecorder b("B");
    // The cases share the flags: the second finds 27 still set by the first.
    SCase const cases[] = {
        {&SetOptionKey, 27, {"B27+", "A27+"}},
        {&SetOptionKey, 27, {"B27+", "A27+"}}, // already set: told again
        {&ClearOptionKey, 6, {"B6-", "A6-"}},  // already clear: told again
        {&ClearOptionKey, 27, {"B27-", "A27-"}},
        {&SetOptionKey, 0, {"B0+", "A0+"}},
        {&SetOptionKey, 29, {"B29+", "A29+"}},
    };
    for (SCase const& c : cases)
    {
        s_calls.clear();
        c.m_pfnChange(c.m_iKey);
        EXPECT_EQ(s_calls, c.m_expected) << c.m_iKey;
    }
}

TEST_F(COptionKeyTest, AnObserverGoneLeavesTheOthersLinked)
{
    struct SCase
    {
        char const* m_pszName;
        std::vector<char> m_destroyed; // of A, B, C made in that order
        std::vector<std::string> m_expected;
    };
    SCase const cases[] = {
        {"all gone", {'A', 'B', 'C'}, {}},
        {"newest gone", {'C'}, {"B8+", "A8+"}},
        {"middle gone", {'B'}, {"C8+", "A8+"}},
        {"oldest gone", {'A'}, {"C8+", "B8+"}},
    };
    for (SCase const& c : cases)
    {
        // New recorders for each case; those left are destroyed at the end of the round, so the
        // next case starts with an empty list.
        auto pA = std::make_unique<CRecorder>("A");
        auto pB = std::make_unique<CRecorder>("B");
        auto pC = std::make_unique<CRecorder>("C");
        // Without B the link of C has to lead to A, which gives C8+ and then A8+.
        for (char cName : c.m_destroyed)
            (cName == 'A' ? pA : cName == 'B' ? pB : pC).reset();
        s_calls.clear();
        // From the second case on the flag is already set, and the observers are still told.
        SetOptionKey(eOptionSignIn);
        EXPECT_EQ(s_calls, c.m_expected) << c.m_pszName;
    }
}

// One that goes in its own call: the walk goes on to the older ones.
TEST_F(COptionKeyTest, AnObserverMayGoInItsOwnCall)
{
    // Holds a reference to the pointer that owns it, so that it can destroy itself from inside its
    // call.
    class CSelfRemover : public COptionKeyNotify
    {
    public:
        explicit CSelfRemover(std::unique_ptr<CSelfRemover>& self) : m_self(self) {}
        void OnOptionKeyChanged(int, bool) override
        {
            s_calls.push_back("self");
            m_self.reset();
        }
        std::unique_ptr<CSelfRemover>& m_self;
    };
    CRecorder a("A");
    std::unique_ptr<CSelfRemover> pSelf;
    // pSelf is declared first because the object takes a reference to it.
    pSelf = std::make_unique<CSelfRemover>(pSelf);
    SetOptionKey(5);
    // The self-remover is newest and goes first; A is still reached through the link read before
    // the call.
    EXPECT_EQ(s_calls, (std::vector<std::string>{"self", "A5+"}));
    EXPECT_FALSE(pSelf);
    s_calls.clear();
    ClearOptionKey(5);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"A5-"}));
}
} // namespace
