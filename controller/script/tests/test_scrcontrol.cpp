// The control's waits under the operator's commands, and the script commands of the key pipe.
#include "screngine_support.h"
#include "scrprogram.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

using namespace NScrTest;

namespace
{
// Bit 0 stands in the first mask of the bit waits and bit 1 in the second, so the result tells
// which mask was hit: 0 for the first, 1 for the second.
constexpr unsigned long culBit0 = 1u << 0;
constexpr unsigned long culBit1 = 1u << 1;

enum EAction
{
    eSkip,
    eCancel,
    eSuspend,
    eResume,
    eContinue,
    eContinueData, // with 2.5
    eBit0,
    eBit1,
    eCancelWithBit0 // both before the wait looks
};

enum ECall
{
    eDelay,           // Wait(1000)
    eBits,            // Wait(bit 0, bit 1, 1000)
    eOperator,        // WaitExternal(3, 7)
    eOperatorTimeout, // WaitExternal(3, 7, 1000)
    eData,            // WaitExternalData(9, float*)
    eDataDouble,      // WaitExternalData(9, double*)
    eEvent            // WaitEvent(bit 0, 0, 1000, handler, 42)
};

// Keeps the argument of each call, so that one comparison checks both how often the handler ran
// and that it was given the 42 passed to WaitEvent.
class CCancelHandler : public CScrControlCancel
{
public:
    void OnCancelWait(unsigned long ulArgument) override { m_vulCalls.push_back(ulArgument); }
    std::vector<unsigned long> m_vulCalls;
};
} // namespace

using ScriptControlTest = ScriptEngineTest;

// Each case queues its operator actions on the fake clock, makes one blocking wait call and then
// compares the result, the end time and everything the wait leaves behind.
TEST_F(ScriptControlTest, WaitsEndAsTheOperatorSays)
{
    struct SAt
    {
        std::uint32_t ulMs;
        EAction eAction;
    };
    struct SCase
    {
        char const* pszName;
        ECall eCall;
        std::vector<SAt> vActions;
        // The expected results are 0 for a delay that ran out, a bit of the first mask or a
        // continue, 1 for a bit of the second mask, 2 for a time-out, 3 for a skip and 5 for a
        // cancel.
        int iResult;
        // Suspended time does not count: a delay of 1000 suspended at 300 and resumed at 5300 has
        // 700 left and ends at 6000. An event wait skipped at 100 with no bit following ends at
        // 1100 with result 2, a full 1000 after the skip.
        std::uint32_t ulEndMs;
        // The bits still set in the group after the wait. A bit that ends a wait is used up, so
        // this is 0 except where a cancel wins over a bit that was already set.
        unsigned long ulFlagsAfter = 0;
        int iSuspends = 0;
        double dValue = 0; // of a data wait
        // The handler runs at the first cancel only: cancels at 100 and 200 give one call, and the
        // wait still lasts until bit 0 comes at 300, then returns 5.
        int iCancelCalls = 0;
    } const asCases[] = {
        {"a delay ends after its time", eDelay, {}, 0, 1000},
        {"a skipped delay", eDelay, {{300, eSkip}}, 3, 300},
        {"a cancelled delay", eDelay, {{300, eCancel}}, 5, 300},
        {"a suspended delay waits out its rest after the resume",
         eDelay,
         {{300, eSuspend}, {5300, eResume}},
         0,
         6000,
         0,
         1},
        {"a cancel ends the suspension", eDelay, {{300, eSuspend}, {800, eCancel}}, 5, 800, 0, 1},
        {"a resume without a suspension is no event", eDelay, {{200, eResume}}, 0, 1000},
        {"a bit of the first mask", eBits, {{200, eBit0}}, 0, 200},
        {"a bit of the second mask", eBits, {{200, eBit1}}, 1, 200},
        {"nothing: time-out", eBits, {}, 2, 1000},
        {"a cancel puts back the other bits", eBits, {{100, eCancelWithBit0}}, 5, 100, culBit0},
        {"the operator continues", eOperator, {{400, eContinue}}, 0, 400},
        {"an external wait through a suspension",
         eOperator,
         {{100, eSuspend}, {200, eResume}, {300, eContinue}},
         0,
         300,
         0,
         1},
        {"a skipped external wait", eOperator, {{100, eSkip}}, 3, 100},
        {"an external wait times out", eOperatorTimeout, {}, 2, 1000},
        {"a suspension keeps the rest of an external wait's time",
         eOperatorTimeout,
         {{400, eSuspend}, {900, eResume}},
         2,
         1500,
         0,
         1},
        {"a value with the continue", eData, {{100, eContinueData}}, 0, 100, 0, 0, 2.5},
        {"a value as double", eDataDouble, {{100, eContinueData}}, 0, 100, 0, 0, 2.5},
        {"a cancelled data wait gives no value", eData, {{100, eCancel}}, 5, 100},
        {"an event wait goes on after a cancel",
         eEvent,
         {{100, eCancel}, {300, eBit0}},
         5,
         300,
         0,
         0,
         0,
         1},
        {"the cancel handler is called once",
         eEvent,
         {{100, eCancel}, {200, eCancel}, {300, eBit0}},
         5,
         300,
         0,
         0,
         0,
         1},
        {"an event wait goes on after a skip", eEvent, {{100, eSkip}, {300, eBit0}}, 3, 300},
        {"a skip, then the time runs out", eEvent, {{100, eSkip}}, 2, 1100},
    };
    for (auto const& c : asCases)
    {
        // All cases share one fixture, so bits left by the case before, such as bit 0 after the
        // cancel that puts it back, would end the next wait early.
        m_events.Clear(0xFFFFFFFFu);
        // Action times and end times are counted from culStart, so the clock goes back there
        // before anything is scheduled.
        NLinkTest::CFakeClock::Set(culStart);
        m_recorder = CRecorder();
        // The wait call below returns only when the wait is over, so its actions must be queued
        // before it is made. The action is captured by value because it runs later, from inside
        // the wait.
        for (SAt const& at : c.vActions)
            m_schedule.At(at.ulMs,
                          [this, e = at.eAction]
                          {
                              switch (e)
                              {
                              case eSkip:
                                  return Control().OnSkip();
                              case eCancel:
                                  return Control().OnCancel();
                              case eSuspend:
                                  return Control().OnSuspend();
                              case eResume:
                                  return Control().OnResume();
                              case eContinue:
                                  return Control().OnContinueExternal();
                              case eContinueData:
                                  return Control().OnContinueExternalData(2.5f);
                              case eBit0:
                                  return m_events.Set(culBit0);
                              case eBit1:
                                  return m_events.Set(culBit1);
                              case eCancelWithBit0:
                                  // The bit is set before the cancel, so the wait finds both at
                                  // once; the expected 5 with bit 0 still set shows that the
                                  // cancel goes first and the bit is not lost.
                                  m_events.Set(culBit0);
                                  return Control().OnCancel();
                              }
                          });
        // The counters run on from case to case, so they are read before the wait and only their
        // increase is checked.
        std::uint16_t const uiExternal = Control().GetExternalWaitCounter();
        std::uint16_t const uiData = Control().GetDataWaitCounter();
        CCancelHandler handler;
        float fValue = 0;
        double dValue = 0;
        // No case expects -1, so a call missing from the switch would show up as a failure.
        int iResult = -1;
        switch (c.eCall)
        {
        case eDelay:
            iResult = Control().Wait(CTimeInterval(1000));
            break;
        case eBits:
            iResult = Control().Wait(culBit0, culBit1, CTimeInterval(1000));
            break;
        case eOperator:
            iResult = Control().WaitExternal(3, 7);
            break;
        case eOperatorTimeout:
            iResult = Control().WaitExternal(3, 7, CTimeInterval(1000));
            break;
        case eData:
            iResult = Control().WaitExternalData(9, &fValue);
            // The value 2.5 is exact as float and as double, so both data waits can be compared
            // with the same expected number. After a cancel the 0 set above must still be there.
            dValue = fValue;
            break;
        case eDataDouble:
            iResult = Control().WaitExternalData(9, &dValue);
            break;
        case eEvent:
            iResult = Control().WaitEvent(culBit0, 0, CTimeInterval(1000), &handler, 42);
            break;
        }
        EXPECT_EQ(iResult, c.iResult) << c.pszName;
        EXPECT_EQ(Now(), c.ulEndMs) << c.pszName;
        EXPECT_EQ(m_events.Flags(), c.ulFlagsAfter) << c.pszName;
        EXPECT_EQ(m_recorder.m_iSuspends, c.iSuspends) << c.pszName;
        // A cancel ends a suspension without a resume being reported: suspended at 300 and
        // cancelled at 800 gives one suspend and no resume.
        EXPECT_EQ(m_recorder.m_iResumes, c.iSuspends && c.iResult != 5 ? 1 : 0) << c.pszName;
        EXPECT_EQ(m_recorder.m_fSuspendedFlag, c.iSuspends > 0) << c.pszName;
        // Whatever ended the wait, a cancel during the suspension included, the control must not
        // stay suspended, or the next case would start that way.
        EXPECT_FALSE(Control().IsSuspended()) << c.pszName;
        EXPECT_EQ(dValue, c.dValue) << c.pszName;
        EXPECT_EQ(handler.m_vulCalls, std::vector<unsigned long>(c.iCancelCalls, 42)) << c.pszName;
        bool const fExternal = c.eCall == eOperator || c.eCall == eOperatorTimeout;
        bool const fData = c.eCall == eData || c.eCall == eDataDouble;
        // One external wait moves its counter by 2 in all and leaves the data counter alone; a
        // data wait does the reverse.
        EXPECT_EQ(Control().GetExternalWaitCounter(), uiExternal + (fExternal ? 2 : 0))
            << c.pszName;
        EXPECT_EQ(Control().GetDataWaitCounter(), uiData + (fData ? 2 : 0)) << c.pszName;
        EXPECT_FALSE(Control().IsExternalWait()) << c.pszName;
        EXPECT_FALSE(Control().IsDataWait()) << c.pszName;
    }
}

// The desktop program sees what the operator is asked for while the wait runs; a wait
// inside an external wait that is already shown leaves it shown.
TEST_F(ScriptControlTest, ExternalWaitIsShownWhileItRuns)
{
    std::string sSeen;
    // Runs from inside the wait: it notes flag, kind and code as the wait shows them, then
    // continues, without which this wait without a time limit would not end.
    auto const probe = [this, &sSeen]
    {
        sSeen += std::to_string(Control().IsExternalWait()) + '/' +
                 std::to_string(Control().GetExternalWaitKind()) + '/' +
                 std::to_string(Control().GetExternalWaitCode()) + ' ';
        Control().OnContinueExternal();
    };
    m_schedule.At(100, probe);
    EXPECT_EQ(Control().WaitExternal(3, 7), 0);

    Control().StartExternalWait(4, 8);
    m_schedule.At(200, probe);
    EXPECT_EQ(Control().WaitExternal(5, 9), 0);
    EXPECT_TRUE(Control().IsExternalWait()) << "started by the caller, stopped by it";
    Control().StopExternalWait();
    // The second reading is 4/8, from StartExternalWait, and not the 5/9 of the wait inside it.
    EXPECT_EQ(sSeen, "1/3/7 1/4/8 ");
    // The first wait adds 2, and the started one adds 2 up to its stop; the wait inside it adds
    // nothing.
    EXPECT_EQ(Control().GetExternalWaitCounter(), 4);
}

// ---- The key pipe

namespace
{
// The control process's side of the pipe: what is there is read, one command a time; an
// empty pipe stays empty, so the time passes.
class CPipeReader : public CEventGroupArmImp
{
public:
    CPipeReader(int iFd, CScrSystemArm& system) : m_iFd(iFd), m_pSystem(&system) {}
    // Returns true when a command was handled and false when the time passed. It can be entered
    // again from within itself: ReadCommand may run a program, and that program's waits come back
    // here for the next command.
    bool WaitHandleEvents(unsigned long ulMilliseconds) override
    {
        int n = 0;
        // FIONREAD tells how many bytes are ready, so that an empty pipe does not block the read
        // and with it the whole test. A failing call counts as empty.
        if (::ioctl(m_iFd, FIONREAD, &n) != 0 || n == 0)
        {
            // culForever is a mark and not a length of time, so the clock must not be moved by it.
            if (ulMilliseconds != CScrControl::culForever)
                NLinkTest::CFakeClock::Advance(static_cast<std::uint32_t>(ulMilliseconds));
            return false;
        }
        ReadCommand();
        return true;
    }
    void ReadCommand()
    {
        // The key is written as char(149), which is negative where char is signed; read into an
        // unsigned char it compares as 149 again. It must be taken off first, as ReadPipeCommand
        // is called for what follows the key.
        unsigned char ubKey = 0;
        ASSERT_EQ(::read(m_iFd, &ubKey, 1), 1);
        ASSERT_EQ(ubKey, 149);
        m_pSystem->ReadPipeCommand(m_iFd);
    }

private:
    int m_iFd;
    CScrSystemArm* m_pSystem;
};

class CGate : public CScrSystemArm::IRunGate
{
public:
    bool MayRunScript() const override { return m_fMay; }
    bool m_fMay = true;
};
} // namespace

// Holds both ends of the pipe. Commands are written first and read later by the same thread, so
// whatever is queued must fit into the pipe's buffer, or the write would block.
class ScriptPipeCommandTest : public ScriptEngineTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the reader is built on its m_pSystem.
        ScriptEngineTest::SetUp();
        int aiPipe[2];
        ASSERT_EQ(::pipe2(aiPipe, O_CLOEXEC), 0);
        m_iRead = aiPipe[0];
        m_iWrite = aiPipe[1];
        m_pReader = std::make_unique<CPipeReader>(m_iRead, *m_pSystem);
        m_events.SetHandler(m_pReader.get());
    }
    void TearDown() override
    {
        // The gate is static and outlives the test, while a gate set by a test is a local object
        // that is already gone here.
        CScrSystemArm::SetRunGate(nullptr);
        // The event group belongs to the base and outlives m_pReader, so it must let go of the
        // reader before the pipe is closed.
        m_events.SetHandler(nullptr);
        ::close(m_iRead);
        ::close(m_iWrite);
        ScriptEngineTest::TearDown();
    }
    // Only puts the program into the pipe; it runs when ReadCommand takes it out.
    void Execute(TBytes const& program)
    {
        ASSERT_TRUE(CScrSystemArm::PipeCommandExecute(m_iWrite, char(149),
                                                      reinterpret_cast<char const*>(program.data()),
                                                      static_cast<unsigned>(program.size())));
    }
    void Command(CScrSystemArm::ESubCommand e)
    {
        ASSERT_TRUE(CScrSystemArm::PipeHeader(m_iWrite, char(149), static_cast<char>(e)));
    }

    int m_iRead = -1;
    int m_iWrite = -1;
    std::unique_ptr<CPipeReader> m_pReader;
};

TEST_F(ScriptPipeCommandTest, ProgramRunsInsideTheReadAndTheOperatorsCommandsReachIt)
{
    // The digits of the trace are the results of the three waits. After the cancel the steps up to
    // the end marker are passed over, so 'a' is missing and 'b' still runs.
    Execute(Cat({External(1, 5), Wait(10000), Wait(10000), Trace('a'), Step(NScrStep::eEndMarker),
                 Trace('b')}));
    for (auto e : {CScrSystemArm::eContinue, CScrSystemArm::eSuspend, CScrSystemArm::eResume,
                   CScrSystemArm::eSkip, CScrSystemArm::eCancel})
        Command(e);
    // This one call reads the program and runs it; the five commands behind it are read by the
    // program's own waits.
    m_pReader->ReadCommand();
    EXPECT_EQ(TraceText(), "035b") << "continue, skip after the suspension, cancel";
    EXPECT_EQ(Process().GetState(), CScrProcess::eCancelled);
    EXPECT_EQ(m_recorder.m_iSuspends, 1);
    EXPECT_EQ(m_recorder.m_iResumes, 1);
    // The pipe held a command whenever a wait looked, so the clock never moved, although two of
    // the waits were for 10000.
    EXPECT_EQ(Now(), 0u) << "every wait ended by a command";

    // Refused while the ended one is not done; then done, and the next one runs.
    Execute(Trace('x'));
    Command(CScrSystemArm::eDone);
    Execute(Trace('y'));
    // One read for each of the three commands: x is refused, the ended program is done, y runs.
    for (int i = 0; i < 3; ++i)
        m_pReader->ReadCommand();
    EXPECT_EQ(TraceText(), "035by");
    EXPECT_EQ(m_recorder.m_sLife, "STDRSD");
    EXPECT_EQ(Process().GetState(), CScrProcess::eEnded);
}

TEST_F(ScriptPipeCommandTest, AProgramThatMayNotRunOrIsDamagedIsDropped)
{
    CGate gate;
    CScrSystemArm::SetRunGate(&gate);
    struct SCase
    {
        char const* pszName;
        bool fMay;
        TBytes program;
        char const* pszTrace;
    } const asCases[] = {
        {"the gate is closed", false, Trace('a'), ""},
        {"its last step overruns it", true, Cat({Trace('b'), U32(0), U32(9), {1}}), ""},
        {"the gate is open", true, Trace('c'), "c"},
    };
    // The order matters: the trace adds up and a program that ran stays loaded, so the one that
    // runs comes last.
    for (auto const& c : asCases)
    {
        gate.m_fMay = c.fMay;
        Execute(c.program);
        // A dropped program must still be read to its end, or the next case would find its
        // leftover bytes in place of the key 149.
        m_pReader->ReadCommand();
        // The damaged program begins with a sound Trace('b'), yet nothing is traced: the damage is
        // found before the first step runs.
        EXPECT_EQ(TraceText(), c.pszTrace) << c.pszName;
        EXPECT_EQ(Process().GetScript() != nullptr, *c.pszTrace != 0) << c.pszName;
    }
    EXPECT_EQ(m_recorder.m_sLife, "SD") << "one program ran";
}
