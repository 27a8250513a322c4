// The interpreter: control steps, repeats, do-if blocks, cancel and epilogue, recording
// steps and the life cycle, on programs built here.
#include "screngine_support.h"
#include "scrprogram.h"

#include <gtest/gtest.h>

#include <string>

using namespace NScrTest;

namespace
{
namespace S = NScrStep;

TBytes Text(std::string const& s)
{
    return TBytes(s.begin(), s.end());
}
TBytes Repeat(std::uint16_t uiCount)
{
    return Step(S::eRepeatBegin, U16(uiCount));
}
// The parameter text has no length field: it fills whatever the step has left after eight fixed
// bytes. CondRepeat(5, eFalse, "P") thus has 9 parameter bytes, and the trace shows the text the
// condition was given as {P}.
TBytes CondRepeat(std::uint16_t uiCount, std::uint16_t uiCondition, std::string const& sParams)
{
    return Step(S::eCondRepeatBegin, Cat({U16(uiCount), U16(uiCondition), U32(0), Text(sParams)}));
}
// Two bytes of condition and six zero bytes, with no text behind them, so a condition called from
// here shows up in the trace as {}.
TBytes DoIf(std::uint16_t uiCondition)
{
    return Step(S::eDoIf, Cat({U16(uiCondition), TBytes(6, 0)}));
}
// Steps without parameters are nothing but their eight-byte header.
TBytes const RepeatEnd = Step(S::eRepeatEnd);
TBytes const EndIf = Step(S::eEndIf);
TBytes const EndMarker = Step(S::eEndMarker);
TBytes const Mark = Step(S::eMark);
TBytes StepNumber(std::uint16_t ui, bool fQuiet = false)
{
    return Step(fQuiet ? S::eStepNumberQuiet : S::eStepNumber, U16(ui));
}

// 17 nested repeats: the outermost twice, the 16th three times, the 17th (beyond the
// records) asks for four.
TBytes Nested17()
{
    // The body runs 2 * 3 = 6 times, hence six x in the expected trace. If the 17th level did
    // repeat, there would be 6 * 4 = 24. Its repeat end must still be matched to it, or the outer
    // levels would count wrongly.
    TBytes v;
    for (int i = 1; i <= 17; ++i)
        v = Cat({v, Repeat(i == 1 ? 2 : i == 16 ? 3 : i == 17 ? 4 : 1)});
    v = Cat({v, Trace('x')});
    for (int i = 0; i < 17; ++i)
        v = Cat({v, RepeatEnd});
    return Cat({v, Trace('e')});
}
} // namespace

using ScriptProcessTest = ScriptEngineTest;

// Skipping a do-if block has to count nested blocks. In the nesting case DoIf(1) fails, so b, the
// inner DoIf(0), c and both EndIf steps are passed over without being executed. What remains is
// DoIf(0), a, DoIf(1), d, EndIf and e: 6 steps and the trace {}ade. Stopping at the first EndIf
// would give the same trace but one step more, so the step count is what tells the two apart.
TEST_F(ScriptProcessTest, ProgramsRunAsTheirStepsSay)
{
    struct SCase
    {
        char const* pszName;
        TBytes program;
        // Everything the run reported, in order. For the quiet numbers: 7 is told, quiet 5 is
        // below the high of 7 and stays silent, quiet 0 and the new high 9 are told, and the plain
        // 3 is told although it is lower, which gives #7#0#9#3.
        char const* pszTrace;
        // One entry per finished loop. In these cases the first number is 2 for a plain repeat and
        // 1 for a conditional one, and the second is the count as written, so repeat 0 gives 2:0
        // although its body ran once.
        char const* pszRepeatEnds = ""; // null: not checked
        CScrProcess::EState eState = CScrProcess::eEnded;
        // A repeat begin is executed once and each pass adds the body and the repeat end: repeat 3
        // around two steps makes 1 + 3 * 3 = 10. In the first cancel case the repeat, a, the wait,
        // the end marker and d make 5.
        int iSteps = -1;              // -1: not checked
        std::uint32_t ulCancelAt = 0; // 0: no cancel
        // The highest number also counts steps before the mark, which are not traced: 4, mark, 2
        // leaves current 2 and highest 4.
        int iCurrent = 0, iHighest = 0;
    } const asCases[] = {
        {"repeat 3 runs the body three times", Cat({Repeat(3), Trace('a'), Trace('b'), RepeatEnd}),
         "ababab", "2:3 ", CScrProcess::eEnded, 10},
        {"repeat 0 runs it once", Cat({Repeat(0), Trace('a'), RepeatEnd}), "a", "2:0 ",
         CScrProcess::eEnded, 3},
        {"17 nested levels: the 17th does not repeat", Nested17(), "xxxxxxe", nullptr},
        {"a false condition ends the loop without the callback",
         Cat({CondRepeat(5, eFalse, "P"), Trace('a'), RepeatEnd}), "a{P}", "", CScrProcess::eEnded,
         3},
        {"a true condition repeats as counted",
         Cat({CondRepeat(2, eTrue, "Q"), Trace('a'), RepeatEnd}), "a{Q}a{Q}", "1:2 "},
        {"a condition beyond the table makes a plain repeat",
         Cat({CondRepeat(2, 9, "Z"), Trace('a'), RepeatEnd}), "aa", "2:2 "},
        {"cancel in a wait inside a loop: the end marker and epilogue run",
         Cat({Repeat(3), Trace('a'), Wait(1000), Trace('b'), RepeatEnd, Trace('c'), EndMarker,
              Trace('d')}),
         "a5d", "", CScrProcess::eCancelled, 5, 500},
        {"after a cancel an epilogue's repeat end goes nowhere",
         Cat({Repeat(3), Wait(1000), RepeatEnd, EndMarker, Trace('d'), RepeatEnd, Trace('e')}),
         "5de", "", CScrProcess::eCancelled, -1, 500},
        {"quiet step numbers tell only of new highs and of 0",
         Cat({Mark, StepNumber(7), StepNumber(5, true), StepNumber(0, true), StepNumber(9, true),
              StepNumber(3)}),
         "#7#0#9#3", "", CScrProcess::eEnded, 6, 0, 3, 9},
        {"step numbers before the mark tell nobody", Cat({StepNumber(4), Mark, StepNumber(2)}),
         "#2", "", CScrProcess::eEnded, 3, 0, 2, 4},
        {"a step shorter than its layout does nothing",
         Cat({Mark, Step(S::eStepNumber, {7}), Step(S::eRepeatBegin), Trace('a'), RepeatEnd}), "a",
         "", CScrProcess::eEnded, 5},
        {"do-if blocks nest; a condition not registered skips its block",
         Cat({DoIf(0), Trace('a'), DoIf(1), Trace('b'), DoIf(0), Trace('c'), EndIf, EndIf,
              Trace('d'), EndIf, Trace('e')}),
         "{}ade", "", CScrProcess::eEnded, 6},
        {"a do-if too short for its condition skips its block",
         Cat({Step(S::eDoIf, {0}), Trace('a'), EndIf, Trace('b')}), "b"},
        {"a micro-step code beyond the table does nothing", Cat({Step(77, {1}), Trace('a')}), "a",
         "", CScrProcess::eEnded, 2},
        {"an empty program ends at once", {}, "", "", CScrProcess::eEnded, 0},
    };
    for (auto const& c : asCases)
    {
        TraceText().clear();
        RepeatEnds().clear();
        // Queued before the run because the program has already ended when Run returns. At 500 it
        // falls inside the wait of 1000.
        if (c.ulCancelAt)
            m_schedule.At(c.ulCancelAt, [this] { Control().OnCancel(); });
        ASSERT_TRUE(Run(c.program)) << c.pszName;
        EXPECT_EQ(TraceText(), c.pszTrace) << c.pszName;
        if (c.pszRepeatEnds)
        {
            EXPECT_EQ(RepeatEnds(), c.pszRepeatEnds) << c.pszName;
        }
        EXPECT_EQ(Process().GetState(), c.eState) << c.pszName;
        if (c.iSteps >= 0)
        {
            EXPECT_EQ(Process().GetStepsExecuted(), static_cast<unsigned>(c.iSteps)) << c.pszName;
        }
        EXPECT_EQ(Process().GetCurrentStep(), c.iCurrent) << c.pszName;
        EXPECT_EQ(Process().GetHighestStep(), c.iHighest) << c.pszName;
        // Holds after a cancel in the middle of a loop too: the open level is dropped, which is
        // why a repeat end in the epilogue has nowhere to jump back to.
        EXPECT_EQ(Process().GetLoopDepth(), 0) << c.pszName;
        // An ended program still occupies the interpreter, so without this the next case's Run
        // would be refused.
        Process().DoneScript();
    }
}

TEST_F(ScriptProcessTest, LifeCycleRefusesAProgramUntilTheEndedOneIsDone)
{
    TBytes const first = Cat({Trace('1'), EndMarker});
    ASSERT_TRUE(Run(first));
    EXPECT_EQ(m_recorder.m_sLife, "STD");
    EXPECT_TRUE(Control().IsActive());
    Process().ClearChanged();

    // The refused program must leave no mark: the script bytes stay those of the first one, the
    // changed flag cleared above stays clear, and the final trace 12 shows that 2 ran only once.
    EXPECT_FALSE(Run(Trace('2'))) << "ended, not done";
    EXPECT_EQ(TBytes(Process().GetScript(), Process().GetScript() + Process().GetScriptLength()),
              first);
    EXPECT_FALSE(Process().IsChanged());

    Process().DoneScript();
    EXPECT_EQ(Process().GetState(), CScrProcess::eIdle);
    EXPECT_EQ(Process().GetScript(), nullptr);
    EXPECT_EQ(m_recorder.m_sLife, "STDR");
    EXPECT_FALSE(Control().IsActive());
    EXPECT_TRUE(Process().IsChanged());
    Process().DoneScript();
    EXPECT_EQ(m_recorder.m_sLife, "STDR") << "done only once";

    ASSERT_TRUE(Run(Trace('2')));
    EXPECT_EQ(TraceText(), "12");
    EXPECT_EQ(Process().GetState(), CScrProcess::eEnded);
}

TEST_F(ScriptProcessTest, AProgramWhoseStepsOverrunItIsNotTaken)
{
    // Both programs begin with a sound trace step, yet the trace stays empty: the step lengths are
    // checked over the whole program before anything runs. The first announces 5 parameter bytes
    // and has 2, the second ends after 4 of the 8 header bytes.
    TBytes const aCases[] = {
        Cat({Trace('a'), U32(0), U32(5), {1, 2}}), // parameters cut short
        Cat({Trace('a'), U32(0)}),                 // header cut short
    };
    for (TBytes const& program : aCases)
    {
        EXPECT_FALSE(Run(program));
        EXPECT_EQ(Process().GetState(), CScrProcess::eIdle);
        EXPECT_EQ(Process().GetScript(), nullptr);
    }
    EXPECT_EQ(TraceText(), "");
    EXPECT_EQ(m_recorder.m_sLife, "");
}

TEST_F(ScriptProcessTest, StepParametersGoIntoABufferOfAtLeast1024Bytes)
{
    TBytes const program = Cat({Step(5, TBytes(10, 7)), Step(6, TBytes(3000, 8)), Step(9)});
    unsigned char* pBuffer = nullptr;
    unsigned int uiCapacity = 0;
    unsigned char const* p = program.data();
    unsigned long ulCode = 0, ulLength = 0;
    // Each call moves p past one step, 8 header bytes plus the parameters: 8 + 10 = 18, 18 + 8 +
    // 3000 = 3026, 3026 + 8 = 3034. The buffer starts as null, gets 1024 bytes for the 10, grows
    // to exactly 3000 and does not shrink for the empty step.
    struct SExpect
    {
        unsigned long ulCode, ulLength, ulOffset;
        unsigned int uiCapacity;
    } const asSteps[] = {{5, 10, 18, 1024}, {6, 3000, 3026, 3000}, {9, 0, 3034, 3000}};
    for (SExpect const& e : asSteps)
    {
        CScrProcess::GetStepParameters(pBuffer, uiCapacity, p, ulCode, ulLength);
        EXPECT_EQ(ulCode, e.ulCode);
        EXPECT_EQ(ulLength, e.ulLength);
        EXPECT_EQ(static_cast<unsigned long>(p - program.data()), e.ulOffset);
        EXPECT_EQ(uiCapacity, e.uiCapacity);
        if (ulLength)
        {
            EXPECT_EQ(pBuffer[ulLength - 1], program[e.ulOffset - 1]);
        }
    }
    // The buffer made by the calls belongs to the caller, who frees it as an array.
    delete[] pBuffer;
}

TEST_F(ScriptProcessTest, RecordingStepsReachTheRecordedDataAndTheTask)
{
    // The last two numbers of the first record-now step are its signals, stored in the order
    // given: signal 1 reads 2.5 and signal 0 reads 1.5. The second step announces 3 signals but
    // carries 2, so it is dropped whole. Recording is started and stopped again before it takes a
    // point of its own, so table 1 ends with a single point.
    TBytes const program = Cat({
        Step(S::eRecordTables, U16(2)),
        Step(S::eRecordSetupTable, Cat({U16(1), U16(2)})),
        Step(S::eRecordNow, Cat({U16(1), U16(2), U32(0), U16(1), U16(0)})),
        Step(S::eRecordNow, Cat({U16(1), U16(3), U32(0), U16(1), U16(0)})), // count overruns
        Step(S::eStartRecording, Cat({U32(250), U16(1), U16(1), U16(0)})),
        Step(eProbeRecording),
        Step(S::eStopRecording),
        Step(eProbeRecording),
    });
    ASSERT_TRUE(Run(program));
    EXPECT_EQ(TraceText(), "Rr");
    CScrRecData& data = m_pSystem->GetRecData();
    EXPECT_EQ(data.GetNumTables(), 2);
    EXPECT_EQ(data.GetTable(1).m_uiValues, 2);
    EXPECT_EQ(m_pSystem->GetRecTask().GetInterval().m_ulMs, 250u);
    ASSERT_EQ(data.GetNumPoints(1), 1) << "the overrunning step took no point";
    CScrRecPoint const point = data.GetBlock(1, 0)->GetPoint(0);
    EXPECT_EQ(point.Get(0), 2.5f);
    EXPECT_EQ(point.Get(1), 1.5f);
}
