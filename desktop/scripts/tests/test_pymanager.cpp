#include "scripttesting.h"

#include "pymanager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <vector>

namespace
{
std::mutex g_orderMutex;
std::vector<std::string> g_lstOrder;

void Note(std::string const& s)
{
    std::lock_guard<std::mutex> const lock(g_orderMutex);
    g_lstOrder.push_back(s);
}

class COrderJob : public CPyScriptBase
{
public:
    explicit COrderJob(std::string sName) : m_sName(std::move(sName)) {}
    bool Run() override
    {
        Note(m_sName + " run");
        return m_sName != "B";
    }
    void OnSucceeded() override
    {
        Note(m_sName + " succeeded");
        m_done.Post();
    }
    void OnFailed() override
    {
        Note(m_sName + " failed");
        m_done.Post();
    }
    NThread::CCountingSemaphore m_done{0, 1};

private:
    std::string m_sName;
};

NThread::CCountingSemaphore g_startGate(0, 1);
NThread::CCountingSemaphore g_startReached(0, 1);

TEST(PyManagerTest, JobsQueuedDuringStartUpRunInQueueOrder)
{
    CPyManager::SetStartHook(
        []
        {
            g_startReached.Post();
            g_startGate.Wait();
        });
    CPyManager& manager = CPyManager::Instance();
    ASSERT_EQ(g_startReached.WaitFor(60000), NThread::eOk);
    auto pA = std::make_shared<COrderJob>("A");
    auto pB = std::make_shared<COrderJob>("B");
    auto pC = std::make_shared<COrderJob>("C");
    manager.QueueScript(pA);
    manager.QueueScript(pB);
    manager.QueueScript(pC);
    g_startGate.Post();
    ASSERT_EQ(pC->m_done.WaitFor(120000), NThread::eOk);
    std::lock_guard<std::mutex> const lock(g_orderMutex);
    EXPECT_EQ(g_lstOrder, (std::vector<std::string>{"A run", "A succeeded", "B run", "B failed",
                                                    "C run", "C succeeded"}));
}

// A job that throws fails alone; the thread takes the next one.
class CThrowingJob : public COrderJob
{
public:
    CThrowingJob() : COrderJob("X") {}
    bool Run() override { throw std::runtime_error("job"); }
};

TEST(PyManagerTest, ThrowingJobFailsOnlyItself)
{
    auto pBad = std::make_shared<CThrowingJob>();
    CPyManager::Instance().QueueScript(pBad);
    std::shared_ptr<CTestScript> const pNext = RunTestScript(CStr(L"print('x')"));
    EXPECT_EQ(pBad->m_done.WaitFor(0), NThread::eOk);
    EXPECT_TRUE(pNext->GetError().IsEmpty()) << pNext->GetError().GetAsciiPtr();
}

TEST(PyManagerTest, UsableOnlyWithNumpyAndScipy)
{
    std::filesystem::path const dir =
        std::filesystem::temp_directory_path() / ("vtr_pyusable_" + std::to_string(::getpid()));
    struct SCase
    {
        bool fNumpy;
        bool fScipy;
        bool fUsable;
    } const aCases[] = {{true, false, false}, {false, true, false}, {true, true, true}};
    for (SCase const& c : aCases)
    {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "site");
        if (c.fNumpy)
            std::filesystem::create_directories(dir / "site" / "numpy");
        if (c.fScipy)
            std::filesystem::create_directories(dir / "site" / "scipy");
        CPyManager::SetModulePaths({(dir / "lib").string(), (dir / "site").string(), ""});
        EXPECT_EQ(CPyManager::IsPythonUsable(), c.fUsable) << c.fNumpy << c.fScipy;
    }
    std::filesystem::remove_all(dir);
    CPyManager::SetModulePaths(CPyManager::DefaultModulePaths());
    EXPECT_TRUE(CPyManager::IsPythonUsable());
    EXPECT_FALSE(CPyManager::IsBuilt());
}

TEST(PyManagerTest, PathSettingSplitsAtColons)
{
    std::filesystem::path const ini = std::filesystem::temp_directory_path() /
                                      ("vtr_pypath_" + std::to_string(::getpid()) + ".ini");
    {
        std::FILE* pFile = std::fopen(ini.c_str(), "w");
        ASSERT_NE(pFile, nullptr);
        std::fputs("[private]\nPythonPath=/a:/b/c:\n", pFile);
        std::fclose(pFile);
    }
    CPyManager::ReadSettings(ini.string());
    EXPECT_EQ(CPyManager::GetModulePaths(), (std::vector<std::string>{"/a", "/b/c", ""}));
    std::filesystem::remove(ini);
    CPyManager::SetModulePaths(CPyManager::DefaultModulePaths());
}
} // namespace
