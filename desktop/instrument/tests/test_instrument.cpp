// The unit model on real endpoints: a far link stack records what the unit sends on
// channel 2, recording sinks what the unit tells them, and a log interface of the test's own
// answers the unit's question.
#include "instrument.h"

#include "defaults.h"
#include "linkharness.h"
#include "logger.h"
#include "loguiinterface.h"
#include "msgbox.h"
#include "programpath.h"

#include "../../document/tests/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace NLinkTest;

namespace
{
using SManualRecord = CInstrument::SManualRecord;
using SOperRecord = CInstrument::SOperRecord;
using TEvents = std::vector<std::string>;

std::string Num(double d)
{
    if (std::isnan(d))
        return "nan";
    char ac[32];
    std::snprintf(ac, sizeof ac, "%g", d);
    return ac;
}

// Casts each wide character to one byte, which keeps the text right only for ASCII, the range the
// tests use.
std::string Narrow(CStr const& s)
{
    std::string out;
    for (wchar_t c : s.Text())
        out += static_cast<char>(c);
    return out;
}

// Lives in the fixture and is shared by reference with the log interface that the logger's factory
// makes, so a test can load answers beforehand and read the questions afterwards, whichever
// interface object did the asking.
struct SQuestions
{
    std::vector<std::wstring> m_aAsked;
    std::deque<int> m_aAnswers; // No once they run out
};

// Stands in for the user interface behind the logger, so that a question raised by the unit
// returns at once with a prepared answer instead of waiting for a person.
class CTestLogUI : public CLogUIInterface
{
public:
    CTestLogUI(SQuestions& questions, CFileSpec log) : m_Questions(questions), m_Log(std::move(log))
    {
    }
    CFileSpec GetLogFile() override { return m_Log; }
    unsigned int GetMaxLogSize() override { return 409600; }
    void AddLine(CStr const&) override {}
    int ShowLogWindow(bool) override { return 0; }
    int Show(CStr const& sText, int, CWnd*, bool) override
    {
        // The text is noted before an answer is looked for, so a question nobody prepared for
        // still shows up in m_aAsked; it is then answered No.
        m_Questions.m_aAsked.push_back(sText.Text());
        if (m_Questions.m_aAnswers.empty())
            return eAnswerNo;
        int const i = m_Questions.m_aAnswers.front();
        m_Questions.m_aAnswers.pop_front();
        return i;
    }
    bool ReplacePostedText(CStr const&, CStr const&) override { return false; }

private:
    SQuestions& m_Questions;
    CFileSpec m_Log;
};

// Turns each call into one string, so a whole sequence of calls, order included, is compared with
// a single EXPECT_EQ. The list is held by reference and must outlive the sink.
class CManualRec : public CManualSnk
{
public:
    explicit CManualRec(TEvents& log) : m_Log(log) {}
    void OnTemperature(float f) override { m_Log.push_back("temperature " + Num(f)); }
    void OnValve(int i, bool fOpen) override
    {
        m_Log.push_back("valve " + std::to_string(i) + (fOpen ? " open" : " closed"));
    }
    void OnPressure(float f) override { m_Log.push_back("pressure " + Num(f)); }
    void OnUpdateDone() override { m_Log.push_back("done"); }

private:
    TEvents& m_Log;
};

// Like CManualRec, but an optional name goes before each entry, so several sinks can write to one
// list and stay distinguishable. Two hooks let a test destroy the sink from inside a notification,
// which is how the unit's walk over its sinks is put to the test.
class COperRec : public COperationSnk
{
public:
    COperRec(TEvents& log, std::string sName = "") : m_Log(log), m_sName(std::move(sName)) {}
    void OnPrompt(CStr const& s1, CStr const& s2, std::uint8_t ub) override
    {
        Note("prompt " + Narrow(s1) + "/" + Narrow(s2) + " " + std::to_string(ub));
    }
    void OnOperationStatus(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                           std::uint32_t d) override
    {
        Note("status " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) +
             " " + std::to_string(d));
    }
    void OnWaitState(std::uint32_t ul) override { Note("wait " + std::to_string(ul)); }
    void OnDataCountChanged() override { Note("data"); }
    void OnElapsedTime(std::uint32_t ul, bool f) override
    {
        Note("time " + std::to_string(ul) + " " + std::to_string(f));
    }
    void OnCycleCount(std::uint32_t a, std::uint32_t b, bool f) override
    {
        // The entry is written before the hook runs, because the hook may destroy this object;
        // nothing of the object may be touched after it.
        Note("cycles " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(f));
        if (m_fnOnCycles)
            m_fnOnCycles();
    }
    void OnEquilibration(double a, double b, std::uint32_t ul) override
    {
        Note("equilibration " + Num(a) + " " + Num(b) + " " + std::to_string(ul));
    }
    void OnReadings(double a, double b, bool f) override
    {
        Note("readings " + Num(a) + " " + Num(b) + " " + std::to_string(f));
    }
    void OnLogNumbers(std::uint16_t a, std::uint16_t b) override
    {
        Note("log " + std::to_string(a) + " " + std::to_string(b));
    }
    void OnUpdateDone() override { Note("done"); }

    // Both hooks are empty unless a test sets them. This one runs at the end of OnCycleCount,
    // m_fnOnWait at the end of Note for an entry that starts with "wait".
    std::function<void()> m_fnOnCycles;
    std::function<void()> m_fnOnWait;

private:
    void Note(std::string s)
    {
        // The prefix goes into the list only, while s itself stays bare. The test for "wait" below
        // therefore works for named sinks too.
        m_Log.push_back(m_sName.empty() ? s : m_sName + " " + s);
        if (m_fnOnWait && s.starts_with("wait"))
            m_fnOnWait();
    }

    TEvents& m_Log;
    std::string m_sName;
};

// The base record from which both the kept and the new state of a case are built. What is not set
// here keeps the record's defaults; a replay shows the four valves closed.
SManualRecord Manual()
{
    SManualRecord r;
    r.Set(SManualRecord::cfPressure, 1.5f);
    r.Set(SManualRecord::cfTemperature, 20.0f);
    return r;
}

// The operation kind 5 is what appears as the second number in "status 0 5 0 0"; the other numbers
// of a replay are zero.
SOperRecord Oper()
{
    SOperRecord r;
    r.Set(SOperRecord::culOperationKind, 5u);
    return r;
}

// Side 0 of the simulated medium carries the link under test and side 1 a far stack that records.
// A request made on the unit passes through a front end and m_Link, crosses the medium when the
// test runs it, and is picked up by Sent(). In the other direction the tests skip the link and
// hand records straight to the unit, whose bound sinks write to m_Log.
class CInstrumentTest : public testing::Test
{
protected:
    CInstrumentTest()
        : m_Medium(CSimMedium::eReliable), m_Link(&m_Medium.Side(0)), m_Monitor(&m_Link),
          m_Far(m_Medium.Side(1), {1, 2, 3}, false)
    {
        // The program's paths are global settings, so they are pointed into the temporary folder
        // before a configuration or a log is made. The destructor sets them back to empty.
        CDefaults::Instance().SetDataFolder(CStr(m_Dir.Folder() + L"data"));
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(m_Dir.Folder() + L"4175.INI")));
        // The previous logger is kept because the factory set below captures this fixture; the
        // destructor must put the old one back before the fixture's members go.
        m_pOldLogger = CLogger::SetInstance(std::make_shared<CLogger>());
        SetProgramFileSpec(CFileSpec(CStr(m_Dir.Folder() + L"4175")));
        CLogger::Instance().SetLogUIFactory(
            [this](CFileSpec const& log, CFileSpec const&)
            { return std::make_unique<CTestLogUI>(m_Questions, log); });
        CMsgBox::OpenLog();
        m_Link.Init();
        // Runs the medium until the monitor has seen the link come up, since requests are to reach
        // the far end in every test. EXPECT is used because the ASSERT macros return from the
        // function and cannot stand in a constructor.
        EXPECT_TRUE(NLinkTest::RunUntil(
            m_Medium, [&] { return m_Monitor.m_iLinkUp > 0; }, 5000));
    }
    ~CInstrumentTest() override
    {
        // The unit goes first, while the link, the front ends and the test's logger still exist.
        // Only then are the global settings undone for the next test.
        m_pUnit.reset();
        CLogger::SetInstance(m_pOldLogger);
        SetProgramFileSpec(CFileSpec());
        CDefaults::Instance().SetDataFolder(CStr());
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
    }

    // Unit 2, module byte 1, with the serial the INI file gives it.
    void MakeUnit(char const* pszSerial = "S200", SManualRecord const& manual = Manual(),
                  SOperRecord const& oper = Oper())
    {
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before the configuration below is made. Opening it truncates, so a further call in the
        // same test replaces the serial.
        std::ofstream(m_Dir.Path() / "4175.INI") << "[Unit 2]\nSerial=" << pszSerial << "\n";
        m_pConfig = std::make_shared<CInstConfig4170>(2, 0);
        // The new unit is built before the assignment lets go of the previous one, so in a loop
        // both exist for a moment. No script front end is passed, which is why GetScriptFE() gives
        // an expired pointer later.
        m_pUnit = std::make_shared<CInstrument>(m_pInit, m_pManual, m_pOper, nullptr, m_pConfig,
                                                nullptr, manual, oper);
    }
    // What reached channel 2 of the far end since the last call: id, then payload.
    std::vector<TBytes> Sent()
    {
        // Requests are only queued when they are made; running the medium carries them across.
        // Without this the list would miss what the test has just asked for.
        NLinkTest::RunFor(m_Medium, 200);
        std::vector<TBytes> a;
        auto& received = m_Far.Channel(2).m_aReceived;
        for (auto const& m : received)
        {
            // The id is put in front of the payload so that a message compares as one list.
            // OpenValve(1), for example, comes out as {1, 1, 0, 0, 0, 1}: the id, four bytes of
            // argument with the low byte first, and the module byte.
            TBytes b{m.m_ubID};
            b.insert(b.end(), m.m_Data.begin(), m.m_Data.end());
            a.push_back(b);
        }
        // Emptying the list makes each call return only what is new. Tests call Sent() and drop
        // the result to get rid of earlier traffic.
        received.clear();
        return a;
    }

    // The order of these members matters. They are built from top to bottom, so the link exists
    // when the front ends take its address, and destroyed in reverse, so the front ends go before
    // the link and the link before the medium and the clock.
    CTempDir m_Dir;
    CFakeClock m_Clock;
    CSimMedium m_Medium;
    CCommDataLink m_Link;
    CRecordingMonitor m_Monitor;
    SStack m_Far;
    std::shared_ptr<CComInitFE> m_pInit = std::make_shared<CComInitFE>(&m_Link);
    std::shared_ptr<CComManualFE> m_pManual = std::make_shared<CComManualFE>(&m_Link);
    std::shared_ptr<CComOperFE> m_pOper = std::make_shared<CComOperFE>(&m_Link);
    std::shared_ptr<CInstConfig4170> m_pConfig;
    std::shared_ptr<CInstrument> m_pUnit;
    std::shared_ptr<CLogger> m_pOldLogger;
    SQuestions m_Questions;
    TEvents m_Log;
};

// NaN is unequal even to itself, so a comparison of old and new finds a change each time, also
// when both records hold it.
float const kNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

// Each case starts a unit with the kept record, binds a sink and then delivers the new record. The
// expected list holds just the differences, followed by "done", which comes even when nothing
// differs.
TEST_F(CInstrumentTest, AManualRecordTellsOnlyWhatChanged)
{
    struct SCase
    {
        char const* m_pszName;
        std::function<void(SManualRecord&)> m_fnKept;
        std::function<void(SManualRecord&)> m_fnNew;
        TEvents m_aEvents;
    };
    auto const none = [](SManualRecord&) {};
    // Valves are compared by truth, not by value. The offset 8 selects the third 4-byte word,
    // valve 2: going from 5 to 1 leaves it open and tells nothing, while going from 1 to 0 tells
    // "valve 2 closed".
    std::vector<SCase> const aCases = {
        {"an identical record", none, none, {"done"}},
        {"valve 2 from 5 to 1",
         [](SManualRecord& r) { r.Set(SManualRecord::culValveOpen, 5u, 8); },
         [](SManualRecord& r) { r.Set(SManualRecord::culValveOpen, 1u, 8); },
         {"done"}},
        {"valve 2 from 1 to 0",
         [](SManualRecord& r) { r.SetValveOpen(2, true); },
         none,
         {"valve 2 closed", "done"}},
        {"a pressure NaN in both records",
         [](SManualRecord& r) { r.Set(SManualRecord::cfPressure, kNaN); },
         [](SManualRecord& r) { r.Set(SManualRecord::cfPressure, kNaN); },
         {"pressure nan", "done"}},
        {"the state word and the serial text are not compared",
         none,
         [](SManualRecord& r)
         {
             r.Set(SManualRecord::culBusyLED, 2u);
             r.SetQuestion("X1");
         },
         {"done"}},
        {"valves, temperature and pressure in that order",
         none,
         [](SManualRecord& r)
         {
             // The fields are set in another order than they are expected, valve 3 before valve 0
             // and pressure before temperature, so the order of the events can only come from the
             // unit.
             r.SetValveOpen(3, true);
             r.SetValveOpen(0, true);
             r.Set(SManualRecord::cfPressure, 2.25f);
             r.Set(SManualRecord::cfTemperature, 25.0f);
         },
         {"valve 0 open", "valve 3 open", "temperature 25", "pressure 2.25", "done"}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        SManualRecord kept = Manual();
        c.m_fnKept(kept);
        // A fresh unit for each case, since the unit remembers the last record it was given and
        // would otherwise compare against the previous case.
        MakeUnit("S200", kept);
        CManualRec sink(m_Log);
        sink.SetInstrument(m_pUnit);
        // Binding has just replayed the full state into the list. That replay is dropped so that
        // only the events of the next record are compared.
        m_Log.clear();
        SManualRecord next = Manual();
        c.m_fnNew(next);
        m_pUnit->OnHardwareState(next);
        EXPECT_EQ(m_Log, c.m_aEvents);
        m_Log.clear();
        // Told once: the same record again changes nothing, but a NaN.
        m_pUnit->OnHardwareState(next);
        // Only the last entry is checked here because the NaN case tells its pressure again before
        // "done".
        EXPECT_EQ(m_Log.back(), "done");
        m_Log.clear();
    }
}

// Works like the manual test, but a change in one field tells its whole group: a new
// culProgressTotal of 5 gives "cycles 0 5 0" with the unchanged values beside it. A group with
// several changes would still be one entry.
TEST_F(CInstrumentTest, AnOperationRecordTellsEachChangedGroupOnce)
{
    using R = SOperRecord;
    struct SCase
    {
        char const* m_pszName;
        std::function<void(R&)> m_fnKept;
        std::function<void(R&)> m_fnNew;
        TEvents m_aEvents;
    };
    auto const none = [](R&) {};
    // Flags that sinks receive as a bool are compared as such, so culProgressValid going from 1 to
    // 7 is silent. Log numbers are cut to 16 bits on their way to the sink: 0x10006 arrives as 6.
    std::vector<SCase> const aCases = {
        {"an identical record", none, none, {"done"}},
        {"only the word at 76",
         none,
         [](R& r) { r.Set(R::culCurrentDataPoints, 4u); },
         {"data", "done"}},
        {"a shown flag that stays true",
         [](R& r) { r.Set(R::culProgressValid, 1u); },
         [](R& r) { r.Set(R::culProgressValid, 7u); },
         {"done"}},
        {"a shown flag that rises",
         none,
         [](R& r) { r.Set(R::culWaiting, 1u); },
         {"time 0 1", "done"}},
        {"a NaN equilibration value",
         [](R& r) { r.Set(R::cfEquilibrationValue, kNaN); },
         [](R& r) { r.Set(R::cfEquilibrationValue, kNaN); },
         {"equilibration nan 0 0", "done"}},
        {"log numbers keep their low 16 bits",
         none,
         [](R& r) { r.Set(R::culNextLog, 0x10006u); },
         {"log 0 6", "done"}},
        {"every group, in order",
         none,
         [](R& r)
         {
             // One field of each group is set, in the reverse of the order expected below, so the
             // sequence of the events is the unit's own.
             r.Set(R::culDataPoints, 3u);
             r.Set(R::culOldestLog, 2u);
             r.Set(R::cfDensity, 1.25f);
             r.Set(R::culEquilibrationMode, 9u);
             r.Set(R::culProgressTotal, 5u);
             r.Set(R::culElapsedTime, 61u);
             // The counter is enough to trigger the wait notification, although the value handed
             // over is another field and still 0, hence "wait 0".
             r.Set(R::culPromptCounter, 1u);
             r.Set(R::culStep, 2u);
         },
         {"status 0 5 0 2", "wait 0", "time 61 0", "cycles 0 5 0", "equilibration 0 0 9",
          "readings 1.25 0 0", "log 2 0", "data", "done"}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        SOperRecord kept = Oper();
        c.m_fnKept(kept);
        MakeUnit("S200", Manual(), kept);
        COperRec sink(m_Log);
        sink.SetInstrument(m_pUnit);
        m_Log.clear();
        SOperRecord next = Oper();
        c.m_fnNew(next);
        m_pUnit->OnOperationState(next);
        EXPECT_EQ(m_Log, c.m_aEvents);
        m_Log.clear();
    }
}

// SetPrompt tells the bound sinks immediately and also leaves the prompt marked as new, so the
// next operation record tells it once more, ahead of "done". The record after that is silent about
// it. ClearPrompt tells an empty prompt with 0.
TEST_F(CInstrumentTest, APromptIsToldAtOnceAndAgainWithTheNextRecord)
{
    MakeUnit();
    COperRec sink(m_Log);
    sink.SetInstrument(m_pUnit);
    m_Log.clear();
    m_pUnit->SetPrompt(CStr(L"Insert"), CStr(L"the cup"), 7);
    EXPECT_EQ(m_Log, TEvents{"prompt Insert/the cup 7"});
    m_Log.clear();
    m_pUnit->OnOperationState(Oper());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(m_Log, (TEvents{"prompt Insert/the cup 7", "done"}));
    m_Log.clear();
    m_pUnit->OnOperationState(Oper());
    EXPECT_EQ(m_Log, TEvents{"done"});
    m_Log.clear();
    m_pUnit->ClearPrompt();
    EXPECT_EQ(m_Log, TEvents{"prompt / 0"});
}

// Binding gives a sink the complete state whatever its values, unlike a record, which gives
// differences. The manual replay ends with "done", while the operation replay begins with it and
// ends with the prompt.
TEST_F(CInstrumentTest, BindingReplaysTheWholeStateAndStopsForASinkThatLeaves)
{
    SOperRecord oper = Oper();
    oper.Set(SOperRecord::culProgressCurrent, 2u);
    SManualRecord manual = Manual();
    // One open valve among closed ones shows that the replay passes each valve's own state and not
    // one value for all four.
    manual.SetValveOpen(1, true);
    MakeUnit("S200", manual, oper);
    m_pUnit->SetPrompt(CStr(L"a"), CStr(L"b"), 1);
    CManualRec manualSink(m_Log);
    manualSink.SetInstrument(m_pUnit);
    EXPECT_EQ(m_Log, (TEvents{"valve 0 closed", "valve 1 open", "valve 2 closed", "valve 3 closed",
                              "temperature 20", "pressure 1.5", "done"}));
    m_Log.clear();
    COperRec operSink(m_Log);
    operSink.SetInstrument(m_pUnit);
    EXPECT_EQ(m_Log, (TEvents{"done", "status 0 5 0 0", "wait 0", "time 0 0", "cycles 2 0 0",
                              "equilibration 0 0 0", "readings 0 0 0", "log 0 0", "data",
                              "prompt a/b 1"}));
    m_Log.clear();
    // Bound once: a second unit does not take it, Refresh replays again.
    operSink.SetInstrument(std::weak_ptr<CInstrument>());
    operSink.Refresh();
    // Ten is the length of the replay listed above, from "done" to the prompt.
    EXPECT_EQ(m_Log.size(), 10u);
    m_Log.clear();

    auto pLeaving = std::make_unique<COperRec>(m_Log);
    // The sink destroys itself in its third notification. The replay has to notice this and stop,
    // or the next call would go to a dead object.
    pLeaving->m_fnOnWait = [&] { pLeaving.reset(); };
    // A plain pointer is used for the call because the owner becomes empty while SetInstrument is
    // still running. It must not be used after that.
    COperRec* const pRaw = pLeaving.get();
    pRaw->SetInstrument(m_pUnit);
    EXPECT_EQ(m_Log, (TEvents{"done", "status 0 5 0 0", "wait 0"}));
    EXPECT_FALSE(pLeaving);
}

// The unit tells one group to all its sinks before it goes on to the next, so a sink is removed in
// the middle of such a walk. The loop removes the first, the middle and the last in turn, because
// a shifted position would make a different neighbour miss its call in each case.
TEST_F(CInstrumentTest, ASinkLeavingInOnCycleCountSkipsNobody)
{
    for (int iLeaving = 0; iLeaving < 3; ++iLeaving)
    {
        SCOPED_TRACE(iLeaving);
        MakeUnit();
        m_Log.clear();
        std::unique_ptr<COperRec> apSinks[3];
        for (int i = 0; i < 3; ++i)
        {
            // The names come out as A, B and C for i of 0, 1 and 2.
            apSinks[i] =
                std::make_unique<COperRec>(m_Log, std::string(1, static_cast<char>('A' + i)));
            apSinks[i]->SetInstrument(m_pUnit);
        }
        apSinks[iLeaving]->m_fnOnCycles = [&, iLeaving] { apSinks[iLeaving].reset(); };
        m_Log.clear();
        SOperRecord next = Oper();
        // Only the progress is changed, so the cycles group is the only one told before "done".
        next.Set(SOperRecord::culProgressCurrent, 1u);
        m_pUnit->OnOperationState(next);
        TEvents aExpected = {"A cycles 1 0 0", "B cycles 1 0 0", "C cycles 1 0 0"};
        // The sink that left has its own cycles entry, written before it went, but no "done".
        for (int i = 0; i < 3; ++i)
            if (i != iLeaving)
                aExpected.push_back(std::string(1, static_cast<char>('A' + i)) + " done");
        EXPECT_EQ(m_Log, aExpected);
        // The unit is released while the remaining sinks still exist, so their destructors run
        // without a unit to sign off from.
        m_pUnit.reset();
    }
}

// Follows a question from the record to the answer on the wire. The unit holds it back until a
// manual sink is bound, then asks the user or, for a demo serial, answers by itself, sends the
// answer once and remembers that it did.
TEST_F(CInstrumentTest, TheQueryIsAnsweredOnceInTheUnitsLife)
{
    struct SCase
    {
        char const* m_pszName;
        char const* m_pszSerial;
        std::deque<int> m_aAnswers;
        std::size_t m_uiAsked;
        unsigned char m_ubAnswer;
        char const* m_pszSerialAfter;
    };
    // The demo case has no answer prepared. If it did ask, it would be given No and the expected
    // answer byte 1 would not match.
    SCase const aCases[] = {
        {"asked and answered yes", "S200", {eAnswerOkYes}, 1, 1, "S200"},
        {"asked and answered no: the record's serial is taken", "S200", {eAnswerNo}, 1, 0, "Q7/x"},
        {"a demo unit is answered yes without asking", "demo3", {}, 0, 1, "demo3"},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // Clears the questions of the previous case as well as loading the new answers, so the
        // counts below start from zero.
        m_Questions = {{}, c.m_aAnswers};
        MakeUnit(c.m_pszSerial);
        Sent();
        SManualRecord asking = Manual();
        asking.Set(SManualRecord::culQuestionAsked, 1u);
        // The slash is there for the file name check further down: a serial taken from the
        // instrument can contain characters that would change a path.
        asking.SetText(SManualRecord::eQuestion, SManualRecord::eQuestionSize, "Q7/x");
        // Nobody is there to see it: nothing is asked until a manual sink comes.
        m_pUnit->OnHardwareState(asking);
        EXPECT_TRUE(m_Questions.m_aAsked.empty());
        EXPECT_TRUE(Sent().empty());
        CManualRec sink(m_Log);
        sink.SetInstrument(m_pUnit);
        // This stops the test when the count is wrong, because the first question is read by index
        // just below.
        ASSERT_EQ(m_Questions.m_aAsked.size(), c.m_uiAsked);
        std::wstring const sSerial(c.m_pszSerial, c.m_pszSerial + std::strlen(c.m_pszSerial));
        if (c.m_uiAsked)
        {
            EXPECT_EQ(m_Questions.m_aAsked[0], L"Unit 2 asks to confirm its identity. Is this the "
                                               L"instrument with serial number " +
                                                   sSerial + L"?");
        }
        // Message 5 carries the answer in its first argument byte, 1 for yes and 0 for no, and
        // ends with the module byte 1.
        EXPECT_EQ(Sent(), (std::vector<TBytes>{{5, c.m_ubAnswer, 0, 0, 0, 1}}));
        // A yes leaves the serial from the INI file in place; a no replaces it with the text from
        // the record. The section name stays "Unit 2" either way, since it does not depend on the
        // serial.
        EXPECT_EQ(Narrow(m_pConfig->GetSerial()), c.m_pszSerialAfter);
        EXPECT_EQ(m_pConfig->GetSectionName(), L"Unit 2");
        // A serial of the instrument's never reaches a file name as it stands.
        EXPECT_EQ(m_pConfig->GetCalFile().GetPath().Find(CStr(L"Q7/x")), -1);

        // Down and up again: neither asked nor answered a second time.
        m_pUnit->OnHardwareState(Manual());
        m_pUnit->OnHardwareState(asking);
        CManualRec later(m_Log);
        later.SetInstrument(m_pUnit);
        EXPECT_EQ(m_Questions.m_aAsked.size(), c.m_uiAsked);
        EXPECT_TRUE(Sent().empty());
        EXPECT_TRUE(m_pUnit->IsQueryAnswered());
    }
}

// The configuration is made without a link, so its busy and operating changes reach channel 2
// through the unit. Message 4 carries the resulting state.
TEST_F(CInstrumentTest, TheUnitsRequestsCarryItsModuleByte)
{
    MakeUnit();
    Sent();
    struct SCase
    {
        char const* m_pszName;
        std::function<void()> m_fnDo;
        std::vector<TBytes> m_aSent;
    };
    // The cases build on each other and must stay in this order. Operating (2) outranks busy (1),
    // and when operating ends the state falls back to 1 because SetBusy is still in force; only
    // ClearBusy brings it to 0.
    std::vector<SCase> const aCases = {
        {"OpenValve 1", [&] { m_pUnit->OpenValve(1); }, {{1, 1, 0, 0, 0, 1}}},
        {"CloseValve 3", [&] { m_pUnit->CloseValve(3); }, {{2, 3, 0, 0, 0, 1}}},
        {"busy", [&] { m_pConfig->SetBusy(); }, {{4, 1, 0, 0, 0, 1}}},
        {"operating while busy", [&] { m_pConfig->SetOperating(true); }, {{4, 2, 0, 0, 0, 1}}},
        {"no longer operating, still busy",
         [&] { m_pConfig->SetOperating(false); },
         {{4, 1, 0, 0, 0, 1}}},
        {"idle", [&] { m_pConfig->ClearBusy(); }, {{4, 0, 0, 0, 0, 1}}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        c.m_fnDo();
        EXPECT_EQ(Sent(), c.m_aSent);
    }
}

TEST_F(CInstrumentTest, TheUnitReadsAndHandsOutWhatItWasGiven)
{
    SManualRecord manual = Manual();
    SOperRecord oper = Oper();
    // The three numbers differ from one another, so a getter that reads a neighbouring field is
    // noticed.
    oper.Set(SOperRecord::culOperationStatus, 2u);
    oper.Set(SOperRecord::culDataPoints, 6u);
    oper.Set(SOperRecord::culRepeatDataPoints, 3u);
    MakeUnit("S200", manual, oper);
    EXPECT_EQ(m_pUnit->GetModule(), 1);
    EXPECT_EQ(m_pUnit->GetOperationStatus(), 2u);
    EXPECT_EQ(m_pUnit->GetAnalysisDataCount(), 6u);
    EXPECT_EQ(m_pUnit->GetRepeatDataCount(), 3u);
    // 1.5 and 20 are exact in both float and double, so plain equality holds after the conversion.
    EXPECT_EQ(m_pUnit->GetPressure(), 1.5);
    EXPECT_EQ(m_pUnit->GetTemperature(), 20.0);
    EXPECT_EQ(m_pUnit->GetOperFE().lock(), m_pOper);
    EXPECT_EQ(m_pUnit->GetConfig(), m_pConfig);
    EXPECT_TRUE(m_pUnit->GetScriptFE().expired());
    // Sinks outlive the unit safely.
    CManualRec sink(m_Log);
    sink.SetInstrument(m_pUnit);
    // The test holds the only owning pointer, so this destroys the unit although a sink is bound.
    // The sink keeps just a weak reference and then reports no instrument.
    m_pUnit.reset();
    EXPECT_FALSE(sink.GetInstrument());
}
