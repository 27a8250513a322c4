#include "scripttesting.h"

#include "report.h"
#include "scriptwait.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace
{
// The wait's clock moves a quarter second at every turn of the loop; the loop itself still
// sleeps its real slice unless the job's end wakes it.
std::atomic<std::uint64_t> g_uNow{0};
std::atomic<int> g_nCancelAtTurn{-1};
std::atomic<int> g_nTurns{0};
// Cancel comes only once the job runs (the interpreter may still be starting) and, where
// set, once this file exists (the script made it inside its try: a stop that came before
// would end it instead of being caught).
std::shared_ptr<CPyScriptBase> g_pCancelled;
std::string g_sStartedFile;

class CFakeUI : public CScriptWait::IWaitUI
{
public:
    void Show() override {}
    bool Turn(std::uint32_t uMaxMs) override
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cond.wait_for(lock, std::chrono::milliseconds(uMaxMs), [this] { return m_fWoken; });
            m_fWoken = false;
        }
        g_uNow += 250;
        int const n = ++g_nTurns;
        if ((g_pCancelled && !CPyManager::Instance().IsCurrent(g_pCancelled)) ||
            (!g_sStartedFile.empty() && !std::filesystem::exists(g_sStartedFile)))
            g_nTurns = n - 1;
        return g_nCancelAtTurn < 0 || n < g_nCancelAtTurn;
    }
    void Wake() override
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        m_fWoken = true;
        m_cond.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_fWoken = false;
};

class ScriptWaitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CScriptWait::SetClock([] { return g_uNow.load(); });
        CScriptWait::SetUIFactory([]() -> std::unique_ptr<CScriptWait::IWaitUI>
                                  { return std::make_unique<CFakeUI>(); });
        CScriptWait::SetTimeLimit(CScriptWait::s_uDefaultLimitS);
        g_nTurns = 0;
        g_nCancelAtTurn = -1;
    }

    static std::shared_ptr<CTestScript> Job(wchar_t const* pszText)
    {
        return std::make_shared<CTestScript>(CStr(pszText));
    }
};

wchar_t const s_szLoop[] = L"while True:\n    pass\n";
// Takes the stop and goes on looping.
// Catches every stop; it tells that it runs from inside its try.
std::wstring StubbornScript(std::string const& sStartedFile)
{
    return L"while True:\n"
           L"    try:\n"
           L"        open('" +
           std::wstring(sStartedFile.begin(), sStartedFile.end()) +
           L"', 'w').close()\n"
           L"        while True:\n"
           L"            pass\n"
           L"    except BaseException:\n"
           L"        pass\n";
}

TEST_F(ScriptWaitTest, EndlessScriptStopsOnCancelOrAtTheLimitAndTheNextJobRuns)
{
    struct SCase
    {
        char const* pszName;
        int nCancelAtTurn;
        std::uint32_t uLimitS;
    } const aCases[] = {{"cancel", 2, 300}, {"limit", -1, 3}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        g_nTurns = 0;
        g_nCancelAtTurn = c.nCancelAtTurn;
        CScriptWait::SetTimeLimit(c.uLimitS);
        auto const pLoop = Job(s_szLoop);
        g_pCancelled = pLoop;
        EXPECT_EQ(CScriptWait::Run(pLoop), CScriptWait::eStopped);
        EXPECT_NE(std::string(pLoop->GetError().GetAsciiPtr()).find("KeyboardInterrupt"),
                  std::string::npos);
        g_nCancelAtTurn = -1;
        g_pCancelled.reset();
        auto const pNext = Job(L"graph('G', 'x', 'y').add('a', [1], [2])");
        EXPECT_EQ(CScriptWait::Run(pNext), CScriptWait::eEnded);
        EXPECT_TRUE(pNext->GetError().IsEmpty()) << pNext->GetError().GetAsciiPtr();
        EXPECT_EQ(pNext->GetResults()->CountGraphs(), 1);
    }
}

TEST_F(ScriptWaitTest, StubbornScriptIsAbandonedAndHoldsTheInterpreter)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The interpreter stays busy for good: a process of the test's own.
    EXPECT_EXIT(
        {
            g_nCancelAtTurn = 2;
            g_sStartedFile = (std::filesystem::temp_directory_path() /
                              ("vtr_stubborn_" + std::to_string(::getpid())))
                                 .string();
            std::wstring const sScript = StubbornScript(g_sStartedFile);
            auto const pJob = Job(sScript.c_str());
            g_pCancelled = pJob;
            bool fOk = CScriptWait::Run(pJob) == CScriptWait::eAbandoned;
            fOk = fOk && pJob->GetResults()->GetCount() == 0;
            fOk = fOk && CScriptWait::Run(Job(L"print(1)")) == CScriptWait::eRefused;
            std::filesystem::remove(g_sStartedFile);
            std::_Exit(fOk ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(RunScriptAndWaitTest, WithoutScipyOnlyTheErrorAndNoThread)
{
    std::filesystem::path const dir =
        std::filesystem::temp_directory_path() / ("vtr_noscipy_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "numpy");
    CPyManager::SetModulePaths({"/usr/lib/python3.11", dir.string(), ""});
    CBaseReport report;
    EXPECT_FALSE(RunScriptAndWait(report, std::make_shared<CTestScript>(CStr(L"print(1)"))));
    ASSERT_EQ(report.m_lstErrors.size(), 1u);
    EXPECT_EQ(report.m_lstErrors[0], CStr(s_uNotUsableText));
    EXPECT_FALSE(CPyManager::IsBuilt());
    std::filesystem::remove_all(dir);
    CPyManager::SetModulePaths(CPyManager::DefaultModulePaths());
}
} // namespace
