// The script channel of demo mode's simulated instrument on the fake clock: one step a
// second after the first half second, status messages, recorded points, cancel, repeat
// blocks, suspend, and programs that end early.
#include "demolink_ref.inc"
#include "demophysical4170.h"
#include "localrig.h"
#include "scrprogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using NLinkTest::CFakeClock;
using NLinkTest::TBytes;

namespace
{
// A step is an 8-byte header, the code and then the parameter length in bytes rather than in
// values, followed by 16-bit parameters, low byte first. Step(c, {0, 3}) gives 12 bytes with 4 in
// the length field and 00 00 03 00 behind it.
TBytes Step(std::uint32_t ulCode, std::vector<std::uint16_t> const& aParams = {})
{
    TBytes b(8 + 2 * aParams.size());
    StoreU32(b.data(), ulCode);
    StoreU32(b.data() + 4, static_cast<std::uint32_t>(2 * aParams.size()));
    for (std::size_t i = 0; i < aParams.size(); ++i)
    {
        b[8 + 2 * i] = static_cast<unsigned char>(aParams[i] & 0xFF);
        b[9 + 2 * i] = static_cast<unsigned char>(aParams[i] >> 8);
    }
    return b;
}

// Steps are joined without separators, since their length fields say where the next one begins. A
// result can therefore be used as an element of a further Program, as the cancel test does with
// StepNumbers(5).
TBytes Program(std::vector<TBytes> const& aSteps)
{
    TBytes b;
    for (TBytes const& s : aSteps)
        b.insert(b.end(), s.begin(), s.end());
    return b;
}

TBytes StepNumbers(std::uint16_t uiCount)
{
    std::vector<TBytes> a;
    // Numbering starts at 1 so that a current step of 0 can mean that no step number has been run
    // yet.
    for (std::uint16_t ui = 1; ui <= uiCount; ++ui)
        a.push_back(Step(NScrStep::eStepNumber, {ui}));
    return Program(a);
}

struct SRig : SLocalLoop
{
    SRig() : m_Demo(1), m_Pc(m_Demo, {4}, true)
    {
        m_Pc.m_Link.Init();
        RunUntil([this] { return m_Pc.m_pMonitor->m_iLinkUp == 1; }, 100);
    }

    NLinkTest::CRecordingChannel& Pc() { return m_Pc.Channel(4); }
    CScrCommTransportSim& Sim() { return *m_Demo.GetScriptChannel(0); }
    // Sends the program; answers the time it arrived.
    std::uint32_t Start(TBytes const& program)
    {
        // The time is read before the loop runs again, so it is the zero point for the expected
        // step times. RunFor(0) then lets the program and its first status through: the first test
        // finds that status as soon as Start returns.
        Pc().Send(CScrCommTransportBase::eRunProgram, program);
        std::uint32_t const ulNow = CFakeClock::Now();
        RunFor(0);
        return ulNow;
    }
    void Request(unsigned char ubID) { Pc().Send(ubID, {}); }
    // Copies the payloads of the status messages in order of arrival. Other replies, such as table
    // blocks, are left out, so back() is the latest status even when something else came after it.
    std::vector<TBytes> Statuses() const
    {
        std::vector<TBytes> a;
        for (auto const& m : m_Pc.m_mapChannels.at(4)->m_aReceived)
            if (m.m_ubID == CScrCommTransportBase::eStatus)
                a.push_back(m.m_Data);
        return a;
    }
    void RunTo(std::uint32_t ulTime)
    {
        // The clock has to hit ulTime exactly, so the time asked for must not have passed already;
        // otherwise the condition stays false until the limit is used up.
        RunUntil([ulTime] { return CFakeClock::Now() == ulTime; }, 100000);
    }
    // Both getters read the simulator's own header instead of a received message, so a change
    // shows at the very millisecond it happens, without the way over the link.
    std::uint16_t CurrentStep() { return LoadU16(Sim().GetStatusHeader() + 6); }
    std::uint8_t RunState() { return Sim().GetStatusHeader()[4]; }

    // The desktop stack is built on the simulator, so m_Demo has to be declared first: it is then
    // constructed before m_Pc and destroyed after it.
    CDemoPhysical4170 m_Demo;
    NLinkTest::SStack m_Pc;
};

// The length is passed in because the reference data is binary and may hold zero bytes, which
// would end a C string early.
TBytes Ref(char const* p, std::size_t n)
{
    return TBytes(reinterpret_cast<unsigned char const*>(p),
                  reinterpret_cast<unsigned char const*>(p) + n);
}
} // namespace

TEST(ScrCommTransportSim, ThreeStepNumberStepsEndAt2500Ms)
{
    SRig rig;
    std::uint32_t const ulStart = rig.Start(StepNumbers(3));
    ASSERT_EQ(rig.Statuses().size(), 1u);
    EXPECT_EQ(rig.Statuses()[0], Ref(NDemoLinkRef::kStatusRunning, 28));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Statuses().size() == 2; }));
    // Steps run at 500, 1500 and 2500 ms, and the program ends together with its last step rather
    // than a second later.
    EXPECT_EQ(CFakeClock::Now() - ulStart, 2500u);
    EXPECT_EQ(rig.Statuses()[1], Ref(NDemoLinkRef::kStatusThreeSteps, 28));
    rig.RunFor(3000);
    EXPECT_EQ(rig.Statuses().size(), 2u);
    EXPECT_FALSE(rig.Sim().HasProgram());

    // Asking for done after the end clears the status: the reply is a bare header of 28 zero
    // bytes.
    rig.Request(CScrCommTransportBase::eDone);
    rig.RunFor(2);
    EXPECT_EQ(rig.Statuses().back(), TBytes(28, 0));
}

TEST(ScrCommTransportSim, RecordedPointsHoldTheirTablesValues)
{
    struct SCase
    {
        char const* m_pszName;
        std::vector<TBytes> m_aSteps;
        std::uint16_t m_uiPoints;   // in table 0
        std::vector<float> m_afSet; // -1: a generated integer 0-9
        // Compared with the time of every point in the table. The three points of the repeat case
        // therefore all carry 1, although they are recorded at different step times.
        std::uint32_t m_ulTime;
    };
    std::uint16_t const uiValues = 3;
    TBytes const tables = Step(NScrStep::eRecordTables, {1});
    TBytes const setup = Step(NScrStep::eRecordSetupTable, {0, uiValues});
    // A count above the table's width is cut to it: 5 generated values fill 3 places, and of the
    // six ones 3 are kept. A count below it leaves the rest at 0, as with 2 values in a table of
    // 3. In the module case the entry 7 leaves its value at 0.
    SCase const aCases[] = {
        {"record now, 3 values",
         {tables, setup, Step(NScrStep::eRecordNow, {0, 3})},
         1,
         {-1, -1, -1},
         1},
        {"record now, 5 values in a table of 3",
         {tables, setup, Step(NScrStep::eRecordNow, {0, 5})},
         1,
         {-1, -1, -1},
         1},
        {"record now, 2 values",
         {tables, setup, Step(NScrStep::eRecordNow, {0, 2})},
         1,
         {-1, -1, 0},
         1},
        {"record now in a table that does not exist",
         {tables, setup, Step(NScrStep::eRecordNow, {5, 3})},
         0,
         {},
         0},
        {"repeat of 3 around record now",
         {tables, setup, Step(NScrStep::eRepeatBegin, {3}), Step(NScrStep::eRecordNow, {0, 3}),
          Step(NScrStep::eRepeatEnd)},
         3,
         {-1, -1, -1},
         1},
        // The module's own step: entries 0 and 1 are taken, others left alone; the time is
        // the recorder's (the third step, 2.5 s after the program came).
        {"module record data",
         {Step(NScrStep::eModRecordTables, {1}), Step(NScrStep::eModRecordSetupTable, {0, 3}),
          Step(NScrStep::eModRecordNow, {0, 3, 1, 0, 7})},
         1,
         {1, 0, 0},
         2500},
        {"module record data past the table's width",
         {Step(NScrStep::eModRecordTables, {1}), Step(NScrStep::eModRecordSetupTable, {0, 3}),
          Step(NScrStep::eModRecordNow, {0, 6, 1, 1, 1, 1, 1, 1})},
         1,
         {1, 1, 1},
         2500},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        SRig rig;
        rig.Start(Program(c.m_aSteps));
        ASSERT_TRUE(rig.RunUntil([&] { return !rig.Sim().HasProgram(); }, 20000));
        EXPECT_EQ(rig.Sim().GetRecorder().GetNumPoints(0), c.m_uiPoints);
        if (c.m_uiPoints == 0)
            continue;

        // The block is requested after the program has ended, which also shows that the recorder
        // keeps its points beyond the run.
        rig.Pc().Send(CScrCommTransportBase::eReqTableBlock, {0, 0, 0, 0});
        rig.RunFor(2);
        auto const& received = rig.Pc().m_aReceived;
        ASSERT_FALSE(received.empty());
        ASSERT_EQ(received.back().m_ubID, CScrCommTransportBase::eTableBlock);
        TBytes const& block = received.back().m_Data;
        // The size is asserted before anything is read at an offset, so a short block ends the
        // test instead of being read past its end.
        ASSERT_EQ(block.size(), CScrRecBlock::CalcSize(uiValues, c.m_uiPoints));
        EXPECT_EQ(LoadU16(block.data() + 2), uiValues);
        EXPECT_EQ(LoadU16(block.data() + 8), c.m_uiPoints);
        for (std::uint16_t uiPoint = 0; uiPoint < c.m_uiPoints; ++uiPoint)
        {
            // Points follow the 12-byte block header back to back, so point 2 starts at 12 + 2 *
            // Size(3). The cast drops const for the constructor's sake; the point is just read
            // here.
            CScrRecPoint const point(const_cast<char*>(reinterpret_cast<char const*>(
                block.data() + 12 + CScrRecPoint::Size(uiValues) * uiPoint)));
            EXPECT_EQ(point.GetTime().m_ulMs, c.m_ulTime);
            for (std::uint16_t ui = 0; ui < uiValues; ++ui)
            {
                float const f = point.Get(ui);
                bool const fGenerated = f >= 0 && f <= 9 && f == std::floor(f);
                // Values from 0 up must match exactly, which is sound for floats as small whole
                // numbers have no rounding. A -1 accepts whatever whole number from 0 to 9 was
                // generated.
                EXPECT_TRUE(c.m_afSet[ui] >= 0 ? f == c.m_afSet[ui] : fGenerated)
                    << "value " << ui << ": " << f;
            }
        }
    }
}

TEST(ScrCommTransportSim, CancelEndsTheProgramAtTheNextStepTime)
{
    SRig rig;
    std::uint32_t const ulStart =
        rig.Start(Program({Step(NScrStep::eRecordTables, {1}), StepNumbers(5)}));
    // 600 ms lies between the first step at 500, which started the recording, and the second at
    // 1500.
    rig.RunTo(ulStart + 600);
    rig.Request(CScrCommTransportBase::eCancel);
    rig.RunFor(2);
    // The state changes at once, but program and recording stay until the next step time comes
    // round.
    EXPECT_EQ(rig.Statuses().back()[4], CScrCommTransportSim::eCancelled);
    EXPECT_TRUE(rig.Sim().HasProgram());
    EXPECT_TRUE(rig.Sim().GetRecorder().IsRecording());

    rig.RunTo(ulStart + 1500);
    EXPECT_FALSE(rig.Sim().HasProgram());
    EXPECT_FALSE(rig.Sim().GetRecorder().IsRecording());
    // The step due at 1500 is step number 1, so a current step of 0 proves that it was not run.
    EXPECT_EQ(rig.CurrentStep(), 0u); // no step ran after the cancel
    EXPECT_EQ(rig.Statuses().back()[4], CScrCommTransportSim::eCancelled);
}

TEST(ScrCommTransportSim, NoStepRunsWhileSuspended)
{
    SRig rig;
    std::uint32_t const ulStart = rig.Start(StepNumbers(4));
    std::map<std::uint32_t, std::uint16_t> mapSteps; // time after the start: step number
    std::uint16_t uiLast = 0;
    // Notes the time whenever the step number changes and answers whether the program is gone, so
    // it can serve both as a recorder and as the condition of the last RunUntil.
    auto const watch = [&]
    {
        if (rig.CurrentStep() != uiLast)
            mapSteps[CFakeClock::Now() - ulStart] = uiLast = rig.CurrentStep();
        return !rig.Sim().HasProgram();
    };
    // The comma drops watch's answer: it is called for its notes, and the clock alone decides when
    // to stop.
    rig.RunUntil([&] { return watch(), CFakeClock::Now() == ulStart + 600; });
    rig.Request(CScrCommTransportBase::eSuspend);
    rig.RunUntil([&] { return watch(), CFakeClock::Now() == ulStart + 5600; }, 10000);
    EXPECT_EQ(rig.Sim().GetStatusHeader()[5], 1);
    rig.Request(CScrCommTransportBase::eResume);
    ASSERT_TRUE(rig.RunUntil(watch, 10000));
    // Step 2 would have come at 1500. After the resume at 5600 it does not run at once but at
    // 6500, five seconds late, and the steps after it keep the one-second spacing.
    EXPECT_EQ(mapSteps,
              (std::map<std::uint32_t, std::uint16_t>{{500, 1}, {6500, 2}, {7500, 3}, {8500, 4}}));
    EXPECT_EQ(rig.RunState(), CScrCommTransportSim::eFinished);
}

TEST(ScrCommTransportSim, AProgramWithoutAWholeStepEndsAtTheFirstStepTime)
{
    // The step is 10 bytes long, but with a claimed parameter length of 10 it would need 18. The 7
    // must not show up as the current step.
    TBytes cutParams = Step(NScrStep::eStepNumber, {7});
    StoreU32(cutParams.data() + 4, 10); // claims more than the program holds
    struct SCase
    {
        char const* m_pszName;
        TBytes m_Program;
    };
    SCase const aCases[] = {
        {"empty", {}},
        {"header cut off", TBytes(5, 1)},
        {"parameters past the end", cutParams},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        SRig rig;
        std::uint32_t const ulStart = rig.Start(c.m_Program);
        // Checking at 499 and again at 500 pins the end to the first step time: even an empty
        // program counts as running until then, and it finishes normally instead of reporting an
        // error.
        rig.RunTo(ulStart + 499);
        EXPECT_EQ(rig.RunState(), CScrCommTransportSim::eRunning);
        rig.RunTo(ulStart + 500);
        EXPECT_EQ(rig.RunState(), CScrCommTransportSim::eFinished);
        EXPECT_EQ(rig.CurrentStep(), 0u);
        EXPECT_EQ(rig.Statuses().back()[4], CScrCommTransportSim::eFinished);
    }
}

TEST(ScrCommTransportSim, ChangesWhileAStatusIsInFlightSendOneMore)
{
    SRig rig;
    // The loop does not run between these three calls, so the first change's status is still on
    // its way when the other two happen. Those two share one further status, which makes two
    // messages for three changes.
    rig.Sim().RecSetNumTables(2);
    rig.Sim().RecSetupTable(0, 3);
    rig.Sim().RecSetupTable(1, 2);
    rig.RunFor(5);
    std::vector<TBytes> const aStatuses = rig.Statuses();
    ASSERT_EQ(aStatuses.size(), 2u);
    EXPECT_EQ(LoadU16(aStatuses[0].data() + 26), 2u);
    // The last one shows the set as it is now: two tables, 8 bytes each.
    ASSERT_EQ(aStatuses[1].size(), 28u + 16u);
    EXPECT_EQ(LoadU16(aStatuses[1].data() + 26), 2u);
}
