// A program run whole with the module's own steps on the fake clock, its waits taken in the
// slices the control process takes them in: the record blocks and the log records it leaves
// are those the reference script computes from their layouts.
#include "linkharness.h"
#include "pinnedmodule.h"
#include "scrscript4170.h"
#include "scrsystemarm.h"
#include "tm1shot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "script_ref.inc"

namespace
{
using NLinkTest::CFakeClock;

// As the control process waits for keys: the one-shot timers tick at every slice of at
// most 100 ms and once more at the end; nothing arrives.
class CSlicedWaits : public CEventGroupArmImp
{
public:
    bool WaitHandleEvents(unsigned long ulMilliseconds) override
    {
        unsigned long ulLeft = ulMilliseconds;
        for (;;)
        {
            CTimeOneShot::Tick();
            if (ulLeft == 0)
                return false;
            unsigned long const ulSlice = std::min(ulLeft, 100ul);
            CFakeClock::Advance(static_cast<std::uint32_t>(ulSlice));
            ulLeft -= ulSlice;
        }
    }
};

// The script system as main builds it, in memory that starts zeroed (the log ring leaves
// its records' reserved words as they were).
class CZeroedSystem
{
public:
    explicit CZeroedSystem(CEventGroup& events)
        : m_pMemory(std::make_unique<SMemory>()),
          m_pSystem(new (m_pMemory->m_aub) CScrSystemArm(events, 1))
    {
    }
    ~CZeroedSystem() { m_pSystem->~CScrSystemArm(); }
    CScrSystemArm* operator->() const { return m_pSystem; }
    CScrSystemArm& operator*() const { return *m_pSystem; }

private:
    struct SMemory
    {
        alignas(CScrSystemArm) unsigned char m_aub[sizeof(CScrSystemArm)] = {};
    };
    std::unique_ptr<SMemory> m_pMemory;
    CScrSystemArm* m_pSystem;
};

std::string Copied(char* p, unsigned short uiSize)
{
    std::string const s(p ? p : "", p ? uiSize : 0);
    delete[] p;
    return s;
}
} // namespace

TEST(ScriptRun, RecordingEveryHundredMillisecondsAndOnRequestFillsTheBlocksAsComputed)
{
    CFakeClock clock{7000};
    CSemaphore semaphore;
    CEventGroup events{semaphore};
    CZeroedSystem pSystem(events);
    CSlicedWaits waits;
    events.SetHandler(&waits);
    CScrScript4170::Init();
    CScrScript4170 steps(*pSystem);
    NScrTest::CPinnedModule module;
    module.m_fnPressure = [](double) { return double(NScriptRef::cfPressure); };
    module.m_fTemperature = NScriptRef::cfTemperature;
    CScrScript4170::SetAMControl(&module);

    std::string program = NScriptRef::ksRecordingProgram;
    CScrProcess& process = pSystem->GetProcess();
    ASSERT_TRUE(
        process.SetScript(reinterpret_cast<unsigned char*>(program.data()), program.size(), false));
    process.StartScript();
    EXPECT_EQ(process.GetState(), CScrProcess::eEnded);

    CScrRecData& data = pSystem->GetRecData();
    ASSERT_EQ(data.GetNumTables(), 2);
    char* p = nullptr;
    unsigned short uiSize = data.CopyBlock(0, 0, &p);
    EXPECT_EQ(Copied(p, uiSize), NScriptRef::ksRecordingBlock0);
    uiSize = data.CopyBlock(1, 0, &p);
    EXPECT_EQ(Copied(p, uiSize), NScriptRef::ksRecordingBlock1);

    CScrLogMonitor& log = pSystem->GetLog();
    uiSize = log.CopyData(log.GetOldestLogNumber(), &p);
    EXPECT_EQ(Copied(p, uiSize), NScriptRef::ksRecordingLog);

    CScrScript4170::SetAMControl(nullptr);
    events.SetHandler(nullptr);
    process.DoneScript();
}
