// The script engine under test: a slot's script system over a fake clock, small micro-steps
// that leave a trace, and an event handler that plays the operator's commands at set times.
#pragma once

#include "linkharness.h"
#include "scrcontrol.h"
#include "scrsystemarm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace NScrTest
{
using TBytes = std::vector<unsigned char>;

TBytes U16(std::uint16_t ui);
TBytes U32(std::uint32_t ul);
TBytes Cat(std::initializer_list<TBytes> parts);
TBytes Step(std::uint32_t ulCode, TBytes const& params = {});

// Micro-steps of the tests: 0 appends its byte to the trace; 1 waits the u32 milliseconds
// and 2 waits for the operator (u8 kind, u16 code), each appending the wait's result digit;
// 3 appends R or r as the recording task records or not.
enum EMicro : std::uint32_t
{
    eTrace = 0,
    eWait = 1,
    eExternal = 2,
    eProbeRecording = 3
};
TBytes Trace(char ch);
TBytes Wait(std::uint32_t ulMs);
TBytes External(std::uint8_t ubKind, std::uint16_t uiCode);

// Repeat condition 0 says false, 1 true; do-if condition 0 says true (only one registered).
enum ECondition : std::uint16_t
{
    eFalse = 0,
    eTrue = 1
};

// Plays actions at fixed times of the fake clock whenever a wait asks for events; with none
// due within the time, the time passes and nothing was handled.
class CScheduledEvents : public CEventGroupArmImp
{
public:
    // Times are counted from the base instant of the clock.
    explicit CScheduledEvents(std::uint32_t ulBase) : m_ulBase(ulBase) {}
    void At(std::uint32_t ulMs, std::function<void()> fn);
    bool WaitHandleEvents(unsigned long ulMilliseconds) override;

private:
    struct SAction
    {
        std::uint32_t m_ulAt;
        std::function<void()> m_fn;
    };
    std::uint32_t m_ulBase;
    std::vector<SAction> m_vActions; // in time order
};

// Counts the control's suspensions and resumptions, the interpreter's life cycle and
// marked steps (#n in the trace).
class CRecorder : public CScrProcessMon, public CScrControlMon
{
public:
    void OnStart(CScrProcess*) override { m_sLife += 'S'; }
    void OnTerminate(CScrProcess*) override { m_sLife += 'T'; }
    void OnDone(CScrProcess*) override { m_sLife += 'D'; }
    void OnReset(CScrProcess*) override { m_sLife += 'R'; }
    void OnStep(unsigned short uiStep, CScrProcess*) override;
    void OnSuspend(CScrControl* pControl) override;
    void OnResume(CScrControl*) override { ++m_iResumes; }

    std::string m_sLife;
    int m_iSuspends = 0;
    int m_iResumes = 0;
    bool m_fSuspendedFlag = false; // the control's flag as a watcher sees it
};

class ScriptEngineTest : public ::testing::Test
{
protected:
    static constexpr std::uint32_t culStart = 1000;

    void SetUp() override;
    void TearDown() override;
    // The milliseconds since the test began.
    static std::uint32_t Now() { return NLinkTest::CFakeClock::Now() - culStart; }
    CScrProcess& Process() { return m_pSystem->GetProcess(); }
    CScrControl& Control() { return m_pSystem->GetControl(); }
    // Loads and runs a program; false when it was not taken.
    bool Run(TBytes const& program);

    NLinkTest::CFakeClock m_clock{culStart};
    CSemaphore m_semaphore;
    CEventGroup m_events{m_semaphore};
    std::unique_ptr<CScrSystemArm> m_pSystem = std::make_unique<CScrSystemArm>(m_events, 1);
    CScheduledEvents m_schedule{culStart};
    CRecorder m_recorder;
};

// What the test steps and the registered callbacks did, in order.
std::string& TraceText();
// Repeat-end callbacks as "condition:count " each.
std::string& RepeatEnds();
} // namespace NScrTest
