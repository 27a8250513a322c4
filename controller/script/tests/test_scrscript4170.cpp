#include "linkharness.h"
#include "loghandler.h"
#include "logmessage.h"
#include "logrecordref.h"
#include "pinnedmodule.h"
#include "scrlogmonitor.h"
#include "scrrecdata.h"
#include "scrrectask.h"
#include "scrscript4170.h"
#include "scrsystemarm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using NLinkTest::CFakeClock;
using NScrTest::CPinnedModule;

namespace
{
using NLogRef::SLogRefCase;

SLogRefCase const& LogRef(std::string const& sName)
{
    for (SLogRefCase const& c : NLogRef::s_asLogRef)
        if (sName == c.m_pszName)
            return c;
    throw std::runtime_error("no reference record " + sName);
}

// A delay that moves the fake clock on at once; the call numbered m_iSkipAt (from 1) is
// skipped and m_iCancelAt cancelled, both without time passing.
class CTestControl : public CScrControl
{
public:
    using CScrControl::CScrControl;
    using CScrControl::Wait;
    int m_iSkipAt = 0;
    int m_iCancelAt = 0;
    std::vector<std::uint32_t> m_vulWaits;

    int Wait(CTimeInterval const& time) override
    {
        m_vulWaits.push_back(time.m_ulMs);
        int const iCall = static_cast<int>(m_vulWaits.size());
        if (iCall == m_iCancelAt)
            return eWaitCancelled;
        if (iCall == m_iSkipAt)
            return eWaitSkipped;
        CFakeClock::Advance(time.m_ulMs);
        return eWaitEnded;
    }
};

// Little-endian step parameters.
class CParams
{
public:
    CParams& U16(std::uint16_t ui) { return Put(&ui, 2); }
    CParams& U32(std::uint32_t ul) { return Put(&ul, 4); }
    CParams& F32(float f) { return Put(&f, 4); }
    CParams& Cut(std::size_t n)
    {
        m_vb.resize(m_vb.size() - n);
        return *this;
    }
    std::vector<unsigned char> m_vb;

private:
    CParams& Put(void const* p, std::size_t n)
    {
        auto const* pb = static_cast<unsigned char const*>(p);
        m_vb.insert(m_vb.end(), pb, pb + n);
        return *this;
    }
};

struct SRecord
{
    unsigned short m_uiCode;
    unsigned short m_uiLength;
    std::uint32_t m_ulTime;
    float m_af[2];
    std::uint32_t m_ulWord;
};

std::vector<SRecord> RecordsOf(CScrLogMonitor& log)
{
    char* pData = nullptr;
    unsigned short const uiSize = log.CopyData(log.GetOldestLogNumber(), &pData);
    std::unique_ptr<char[]> const owned(pData);
    std::vector<SRecord> v;
    for (unsigned short uiAt = 0; uiAt < uiSize;)
    {
        CScrLogRecord const r(pData + uiAt);
        EXPECT_EQ(r.GetSource(), eLogSourceScript);
        EXPECT_EQ(r.GetScriptFlag(), 1);
        v.push_back({r.GetCode(),
                     r.GetLength(),
                     r.GetTime(),
                     {r.GetFloat(0), r.GetFloat(1)},
                     r.GetWord(0)});
        uiAt = static_cast<unsigned short>(uiAt + r.GetLength());
    }
    return v;
}

std::vector<unsigned short> CodesOf(std::vector<SRecord> const& v)
{
    std::vector<unsigned short> vui;
    for (SRecord const& r : v)
        vui.push_back(r.m_uiCode);
    return vui;
}

class CTestProcess : public CScrProcess
{
public:
    CTestProcess() : CScrProcess(1) {}
    using CScrProcess::NotifyStart;
};

// A pressure wait: its parameters, the module's pressure over the seconds, the wait calls
// skipped or cancelled, and what it logs after how many delays of 1 s.
struct SWaitCase
{
    char const* m_pszName;
    CParams m_Params;
    std::function<double(double)> m_fnPressure;
    int m_iSkipAt, m_iCancelAt;
    std::vector<unsigned short> m_vuiCodes;
    std::size_t m_uiWaits;
    float m_fEndPressure; // of the record after the start's
};

double Constant(double)
{
    return 12.0;
}
double Rising(double dSeconds)
{
    return 5.0 + dSeconds;
}

// The steps over a control of their own, with a log ring and a small recording.
class ScriptSteps : public ::testing::Test
{
protected:
    enum : unsigned short
    {
        eBlocks = 4
    };
    static constexpr char s_cFill = 0x7F;

    ScriptSteps()
        : m_Events(m_EventSemaphore), m_Control(&m_Process, m_Events),
          m_vcRing(CScrLogMonitor::eScriptLogSize),
          m_Log(m_LogSemaphore, m_vcRing.data(), CScrLogMonitor::eScriptLogSize),
          m_vcBlocks(CScrRecBlockSet::SharedSize(eBlocks), s_cFill),
          m_Data(&m_Process, m_DataSemaphore, eBlocks, m_vcBlocks.data()),
          m_Task(&m_Process, &m_Data)
    {
        CScrScript4170::Init();
        CScrScript4170::SetAMControl(&m_Module);
        m_Control.SetLog(&m_Log);
        m_Control.SetRecData(&m_Data);
        m_Control.SetRecTask(&m_Task);
    }
    ~ScriptSteps() override { CScrScript4170::SetAMControl(nullptr); }

    void Step(unsigned long ulCode, CParams const& params)
    {
        CScrProcess::TMicroStep const pfn = CScrScript4170::MicroStep(ulCode);
        ASSERT_NE(pfn, nullptr);
        std::vector<unsigned char> vb = params.m_vb;
        pfn(vb.empty() ? nullptr : vb.data(), vb.size(), &m_Control);
    }
    bool Condition(CParams const& params)
    {
        std::vector<unsigned char> vb = params.m_vb;
        return CScrScript4170::IsPressureNotStable(vb.data(), vb.size(), &m_Control);
    }
    std::vector<SRecord> Records() { return RecordsOf(m_Log); }
    void RunWaits(unsigned long ulCode, std::vector<SWaitCase> const& vCases);

    CFakeClock m_Clock{5000};
    CPinnedModule m_Module;
    CSemaphore m_EventSemaphore, m_LogSemaphore, m_DataSemaphore;
    CEventGroup m_Events;
    CTestProcess m_Process;
    CTestControl m_Control;
    std::vector<char> m_vcRing;
    CScrLogMonitor m_Log;
    std::vector<char> m_vcBlocks;
    CScrRecData m_Data;
    CScrRecTask m_Task;
};

// Each case's step on a fresh log.
void ScriptSteps::RunWaits(unsigned long ulCode, std::vector<SWaitCase> const& vCases)
{
    for (SWaitCase const& c : vCases)
    {
        SCOPED_TRACE(c.m_pszName);
        m_Log.ClearAllMessages();
        m_Control.m_vulWaits.clear();
        m_Control.m_iSkipAt = c.m_iSkipAt;
        m_Control.m_iCancelAt = c.m_iCancelAt;
        m_Module.m_ulStart = CFakeClock::Now();
        m_Module.m_fnPressure = c.m_fnPressure;

        Step(ulCode, c.m_Params);

        std::vector<SRecord> const v = Records();
        EXPECT_EQ(CodesOf(v), c.m_vuiCodes);
        EXPECT_EQ(m_Control.m_vulWaits, std::vector<std::uint32_t>(c.m_uiWaits, 1000));
        if (v.empty())
            continue;
        EXPECT_EQ(v[0].m_af[0], static_cast<float>(c.m_fnPressure(0)));
        if (v.size() < 2)
            continue;
        EXPECT_EQ(v[1].m_af[0], c.m_fEndPressure);
        EXPECT_EQ(v[1].m_uiLength, 24);
        // Record times are the interpreter's, which started with the fixture.
        EXPECT_EQ(v[1].m_ulTime, CFakeClock::Now() - 5000);
        if (v.size() == 3)
        {
            EXPECT_EQ(v[1].m_af[1], 0.0f);
            EXPECT_EQ(v[2].m_af[0], 0.0f);
            EXPECT_EQ(v[2].m_af[1], 0.0f);
        }
    }
}

TEST_F(ScriptSteps, WaitPressCondition)
{
    RunWaits(
        7, {
               {"rising: already above the target",
                CParams().F32(10).U32(0).U32(0).U32(1),
                Constant,
                0,
                0,
                {14, 15},
                0,
                12.0f},
               {"rising: reached after 3 s",
                CParams().F32(8).U32(0).U32(0).U32(1),
                Rising,
                0,
                0,
                {14, 15},
                3,
                8.0f},
               {"falling: time-out of 2,500 ms taken after 2 whole seconds",
                CParams().F32(10).U32(2500).U32(1).U32(0),
                Constant,
                0,
                0,
                {14, 15, 16},
                2,
                12.0f},
               {"falling: time-out enabled only by 1",
                CParams().F32(10).U32(2500).U32(2).U32(0),
                Constant,
                4,
                0,
                {14, 15},
                4,
                12.0f},
               {"skipped", CParams().F32(20).U32(0).U32(0).U32(1), Rising, 2, 0, {14, 15}, 2, 6.0f},
               {"cancelled: no end record",
                CParams().F32(20).U32(0).U32(0).U32(1),
                Rising,
                0,
                3,
                {14},
                3,
                0},
               {"parameters too short",
                CParams().F32(10).U32(0).U32(0).U32(1).Cut(1),
                Constant,
                0,
                0,
                {},
                0,
                0},
           });
}

TEST_F(ScriptSteps, WaitPressStable)
{
    RunWaits(8, {
                    {"constant: stable after 11 samples",
                     CParams().F32(0.5f).U32(0).U32(0),
                     Constant,
                     0,
                     0,
                     {14, 17},
                     10,
                     12.0f},
                    {"rising: time-out after 5 whole seconds",
                     CParams().F32(0.5f).U32(5900).U32(1),
                     Rising,
                     0,
                     0,
                     {14, 15, 16},
                     5,
                     10.0f},
                    {"rising: slow enough for the rate",
                     CParams().F32(61).U32(0).U32(0),
                     Rising,
                     0,
                     0,
                     {14, 17},
                     10,
                     15.0f},
                    {"skipped: the pressure read after the last whole delay",
                     CParams().F32(0.5f).U32(0).U32(0),
                     Rising,
                     3,
                     0,
                     {14, 17},
                     3,
                     7.0f},
                    {"cancelled", CParams().F32(0.5f).U32(0).U32(0), Rising, 0, 2, {14}, 2, 0},
                    {"parameters too short",
                     CParams().F32(0.5f).U32(0).U32(0).Cut(1),
                     Constant,
                     0,
                     0,
                     {},
                     0,
                     0},
                });
    // The rate per minute of the two stable ends: 0, and 1 per second.
    m_Log.ClearAllMessages();
    m_Control.m_iSkipAt = m_Control.m_iCancelAt = 0;
    m_Module.m_fnPressure = Constant;
    Step(8, CParams().F32(0.5f).U32(0).U32(0));
    m_Module.m_fnPressure = Rising;
    Step(8, CParams().F32(61).U32(0).U32(0));
    std::vector<SRecord> const v = Records();
    ASSERT_EQ(CodesOf(v), (std::vector<unsigned short>{14, 17, 14, 17}));
    EXPECT_NEAR(v[1].m_af[1], 0.0, 1e-6);
    EXPECT_NEAR(v[3].m_af[1], 60.0, 1e-3);
}

TEST_F(ScriptSteps, PressureNotStableAndTheRepeatEnd)
{
    // Rising by 1 a second: a slope of 1 a sample at a 1 s interval, 2 at a 2 s one.
    m_Module.m_fnPressure = [](double s) { return 5.0 + s; };
    EXPECT_TRUE(Condition(CParams().F32(59).U16(1).U16(5)));
    EXPECT_EQ(m_Control.m_vulWaits, std::vector<std::uint32_t>(5, 1000));
    EXPECT_NEAR(CScrScript4170::GetLastSlope(), 1.0, 1e-5);
    EXPECT_TRUE(Records().empty());

    m_Control.m_vulWaits.clear();
    EXPECT_FALSE(Condition(CParams().F32(121).U16(2).U16(10)));
    EXPECT_EQ(m_Control.m_vulWaits, std::vector<std::uint32_t>(11, 2000)) << "10 gives 11";
    std::vector<SRecord> v = Records();
    ASSERT_EQ(CodesOf(v), std::vector<unsigned short>{13});
    EXPECT_NEAR(v[0].m_af[0], 2.0, 1e-5);
    EXPECT_EQ(v[0].m_af[1], 0.0f);

    // The repeat limit tells the count and the slope seen last, for condition 0 only.
    m_Log.ClearAllMessages();
    CScrScript4170::DoRepeatEndLog(0, 7, &m_Control);
    CScrScript4170::DoRepeatEndLog(1, 7, &m_Control);
    v = Records();
    ASSERT_EQ(CodesOf(v), std::vector<unsigned short>{12});
    EXPECT_EQ(v[0].m_af[0], 7.0f);
    EXPECT_NEAR(v[0].m_af[1], 2.0, 1e-5);

    // A cancelled sample ends the loop without a record; short parameters end it at once.
    m_Log.ClearAllMessages();
    m_Control.m_vulWaits.clear();
    m_Control.m_iCancelAt = 2;
    EXPECT_FALSE(Condition(CParams().F32(0).U16(1).U16(5)));
    EXPECT_EQ(m_Control.m_vulWaits.size(), 2u);
    EXPECT_FALSE(Condition(CParams().F32(0).U16(1).U16(5).Cut(1)));
    EXPECT_EQ(m_Control.m_vulWaits.size(), 2u);
    EXPECT_TRUE(Records().empty());
}

TEST_F(ScriptSteps, SetValvesClosesFirstThenOpens)
{
    struct SCase
    {
        char const* m_pszName;
        CParams m_Params;
        bool m_fModule;
        std::vector<std::string> m_vsCalls;
    };
    SCase const asCases[] = {
        {"both masks, valve 2 in both",
         CParams().U32(0b0101).U32(0b1110),
         true,
         {"close 1", "close 2", "close 3", "open 0", "open 2"}},
        {"bits above the bypass are no valves", CParams().U32(0xF0).U32(0x100), true, {}},
        {"parameters too short", CParams().U32(1).U32(2).Cut(1), true, {}},
        {"no module", CParams().U32(1).U32(2), false, {}},
    };
    for (SCase const& c : asCases)
    {
        SCOPED_TRACE(c.m_pszName);
        m_Module.m_vsValveCalls.clear();
        CScrScript4170::SetAMControl(c.m_fModule ? &m_Module : nullptr);
        Step(9, c.m_Params);
        EXPECT_EQ(m_Module.m_vsValveCalls, c.m_vsCalls);
    }
    EXPECT_TRUE(m_Module.IsOpen(SAMStatus::eValveVent));
}

TEST_F(ScriptSteps, RecordingSteps)
{
    m_Module.m_fnPressure = [](double) { return 17.5; };
    float fUnset;
    std::memset(&fUnset, s_cFill, sizeof(fUnset));

    m_Process.NotifyStart(); // the recorded data takes points while a script runs
    Step(0, CParams().U16(2));
    Step(1, CParams().U16(0).U16(3));
    Step(1, CParams().U16(1).U16(2));
    Step(1, CParams().U16(1).U16(9).Cut(1)); // too short: table 1 keeps 2 values
    ASSERT_EQ(m_Data.GetNumTables(), 2);
    EXPECT_EQ(m_Data.GetTable(1).m_uiValues, 2);

    // Signal 5 has no function: its value stays unset.
    Step(4, CParams().U16(0).U16(3).U16(0).U16(5).U16(1));
    // The count says 3, the parameters hold 2.
    Step(4, CParams().U16(0).U16(3).U16(1).U16(0));
    ASSERT_EQ(m_Data.GetNumPoints(0), 2);
    CScrRecPoint const first = m_Data.GetBlock(0, 0)->GetPoint(0);
    EXPECT_EQ(first.Get(0), 17.5f);
    EXPECT_EQ(first.Get(1), fUnset);
    EXPECT_EQ(first.Get(2), 31.25f);
    CScrRecPoint const second = m_Data.GetBlock(0, 0)->GetPoint(1);
    EXPECT_EQ(second.Get(0), 31.25f);
    EXPECT_EQ(second.Get(1), 17.5f);
    EXPECT_EQ(second.Get(2), fUnset);

    // Start: at most the table's values per point; the end stops it.
    Step(2, CParams().U32(250).U16(1).U16(3).U16(0).U16(1).U16(0));
    EXPECT_TRUE(m_Task.IsRecording());
    EXPECT_EQ(m_Task.GetNumSignals(), 2);
    EXPECT_EQ(m_Task.GetInterval().m_ulMs, 250u);
    Step(3, CParams());
    EXPECT_FALSE(m_Task.IsRecording());
    Step(2, CParams().U32(250).U16(1).U16(3).Cut(1));
    EXPECT_FALSE(m_Task.IsRecording());

    // Without a module a reading is 0.
    CScrScript4170::SetAMControl(nullptr);
    Step(4, CParams().U16(1).U16(2).U16(1).U16(0));
    EXPECT_EQ(m_Data.GetBlock(1, 0)->GetPoint(0).Get(0), 0.0f);
    EXPECT_EQ(m_Data.GetBlock(1, 0)->GetPoint(0).Get(1), 0.0f);
}

TEST_F(ScriptSteps, WaitTime)
{
    Step(5, CParams().U32(2500));
    Step(5, CParams().U32(2500).Cut(1));
    EXPECT_EQ(m_Control.m_vulWaits, std::vector<std::uint32_t>{2500});
}

// The monitor and the front-end handler on a slot's real script system.
class ScriptMonitor : public ::testing::Test
{
protected:
    ScriptMonitor() : m_Events(m_Semaphore), m_pSystem(new CScrSystemArm(m_Events, 1)) {}

    CFakeClock m_Clock{1000};
    CSemaphore m_Semaphore;
    CEventGroup m_Events;
    std::unique_ptr<CScrSystemArm> m_pSystem;
};

TEST_F(ScriptMonitor, StepsAndOperatorCommandsAreLogged)
{
    {
        CScrScript4170 script(*m_pSystem);
        CFakeClock::Advance(250);
        script.OnStep(7, &m_pSystem->GetProcess());
        script.OnSuspend(&m_pSystem->GetControl());
        script.OnResume(&m_pSystem->GetControl());
        // Through the control, which the monitor joined.
        m_pSystem->GetControl().OnCancel();
    }
    // Gone from the control: a cancel now writes nothing (and touches nothing).
    m_pSystem->GetControl().OnCancel();

    std::vector<SRecord> const v = RecordsOf(m_pSystem->GetLog());
    ASSERT_EQ(CodesOf(v), (std::vector<unsigned short>{18, 19, 20, 21}));
    EXPECT_EQ(v[0].m_uiLength, 20);
    EXPECT_EQ(v[0].m_ulWord, 7u);
    for (std::size_t i = 0; i < v.size(); ++i)
    {
        EXPECT_EQ(v[i].m_ulTime, 250u) << i;
        if (i > 0)
        {
            EXPECT_EQ(v[i].m_uiLength, 16) << i;
        }
    }
}

TEST_F(ScriptMonitor, FrontEndMessagesMatchTheReferenceRecords)
{
    CFrontEndLogHandler handler(*m_pSystem);
    handler.SendLogMessage(10, 0xBEEF);
    handler.SendLogMessage(3);

    CScrLogMonitor& log = m_pSystem->GetLog();
    char* pData = nullptr;
    unsigned short const uiSize = log.CopyData(log.GetOldestLogNumber(), &pData);
    std::unique_ptr<char[]> const owned(pData);
    SLogRefCase const& withValue = LogRef("front-end with value");
    SLogRefCase const& plain = LogRef("front-end");
    ASSERT_EQ(withValue.m_uiSize, 20u);
    ASSERT_EQ(uiSize, withValue.m_uiSize + plain.m_uiSize);
    // The reference numbers its records by their place in its own list.
    std::string sFirst(pData, withValue.m_uiSize);
    std::string sSecond(pData + withValue.m_uiSize, plain.m_uiSize);
    sFirst.replace(2, 2, withValue.m_pBytes + 2, 2);
    sSecond.replace(2, 2, plain.m_pBytes + 2, 2);
    // The reserved word is never written: the ring starts zeroed only in the reference.
    sFirst.replace(14, 2, withValue.m_pBytes + 14, 2);
    sSecond.replace(14, 2, plain.m_pBytes + 14, 2);
    EXPECT_EQ(sFirst, std::string(withValue.m_pBytes, withValue.m_uiSize));
    EXPECT_EQ(sSecond, std::string(plain.m_pBytes, plain.m_uiSize));

    handler.ClearMessages();
    EXPECT_EQ(log.GetNumLogs(), 0);
}
} // namespace
