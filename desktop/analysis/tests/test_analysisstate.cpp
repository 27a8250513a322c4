// The run state of the analysis wizard on a scripted unit: a unit model on real endpoints
// whose far end records the requests, fed operation records and replies by the test. Also
// the start record against its independent description under tests/fixtures.
#include "analcond4170.h"
#include "analysisstate.h"
#include "analysiswizard.h"
#include "collecteddata4170.h"
#include "cupproperties.h"
#include "defaults.h"
#include "instconfig4170.h"
#include "instrument.h"
#include "instrumentquantities.h"
#include "linkharness.h"
#include "optionkeys.h"
#include "reportdest.h"
#include "resources.h"
#include "sample4170.h"
#include "samplefiles4170test.h"
#include "sampleinfo4170.h"
#include "samplelog.h"
#include "samplesdata4170.h"
#include "startanalysis.h"
#include "subsetfile.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include "startanalysis_ref.inc"

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace NLinkTest;
using NKyn::CSample4170;

namespace NControllerRunless
{
// Reads in binary, so the bytes come back unchanged on Windows too. A file that can't be opened
// gives an empty string, not an error.
std::string ReadAll(CFileSpec const& path)
{
    std::ifstream in(std::filesystem::path(path.GetPath().Text()), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
// Replaces the whole file. The stream is a temporary, so the file is flushed and closed before the
// function returns and can be opened again at once.
void WriteAll(CFileSpec const& path, std::string const& s)
{
    std::ofstream(std::filesystem::path(path.GetPath().Text()), std::ios::binary) << s;
}
} // namespace NControllerRunless

namespace
{
using SOperRecord = CInstrument::SOperRecord;

// What the scripted unit reports about itself. The defaults describe a running unit (status 1)
// without cycles, so a test sets only what differs; SUnitState{0} is the same unit with status 0,
// idle.
struct SUnitState
{
    std::uint32_t m_ulStatus = 1;
    std::uint32_t m_ulCycles = 0;
    std::uint32_t m_ulRepeat = 0;
    std::uint32_t m_ulTraceCycles = 0;
    std::uint32_t m_ulWait = 0;
    std::uint32_t m_ulNextLog = 1;
};

// Builds the operation record a test hands to CInstrument::OnOperationState. The kind is fixed at
// 0; the other six fields come straight from the state.
SOperRecord Oper(SUnitState const& s)
{
    SOperRecord r;
    r.Set(SOperRecord::culOperationKind, 0u);
    r.Set(SOperRecord::culOperationStatus, s.m_ulStatus);
    r.Set(SOperRecord::culDataPoints, s.m_ulCycles);
    r.Set(SOperRecord::culRepeatDataPoints, s.m_ulRepeat);
    r.Set(SOperRecord::culCurrentDataPoints, s.m_ulTraceCycles);
    r.Set(SOperRecord::culWaitingForRecut, s.m_ulWait);
    r.Set(SOperRecord::culNextLog, s.m_ulNextLog);
    return r;
}

// The two directions take different ways. Requests of the wizard go through m_pOper and m_Link
// over the simulated medium to m_Far, where Sent() picks them up. Records and replies skip the
// medium: the tests call OnOperationState on the unit and the Rcv methods on the run state
// directly.
class AnalysisRunTest : public CSampleFiles4170Test
{
protected:
    AnalysisRunTest()
        : m_Medium(CSimMedium::eReliable), m_Link(&m_Medium.Side(0)), m_Monitor(&m_Link),
          m_Far(m_Medium.Side(1), {1, 2, 3}, false)
    {
        CDefaults::Instance().SetDataFolder(CStr(m_Dir.Folder()));
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(m_Dir.Folder() + L"4175.INI")));
        // The serial number for unit 2 must be in the file before the configuration for that unit
        // is made below. Later tests look for S200 in the stored data and in the start text.
        std::ofstream(m_Dir.Path() / "4175.INI") << "[Unit 2]\nSerial=S200\n";
        std::filesystem::create_directories(m_Dir.Path() / "Hardware");
        CWinModel::SResourceSource source;
        source.m_pfnFindString = &FindResourceString;
        source.m_pfnFindDialog = &FindDialogResource;
        source.m_pfnFindMenu = &FindMenuResource;
        m_Model.SetResourceSource(source);
        m_Link.Init();
        // Requests can only be counted on to arrive once the link is up, so the constructor waits
        // for the monitor to report it.
        EXPECT_TRUE(RunUntil(
            m_Medium, [&] { return m_Monitor.m_iLinkUp > 0; }, 5000));
        m_pConfig = std::make_shared<CInstConfig4170>(2, 0);
        // An empty state file is committed for unit 2 so that the wizard finds one. Despite its
        // name, GetHardwareDir gives the path of this file; the resume test reads and rewrites it.
        CSubsetFile(nullptr, m_pConfig->GetHardwareDir(), SSubsetKey{}, 2).Commit();
        // The unit begins idle, with status 0, so that the first record with status 1 or 2 is a
        // change.
        SUnitState idle;
        idle.m_ulStatus = 0;
        m_pUnit = std::make_shared<CInstrument>(nullptr, nullptr, m_pOper, nullptr, m_pConfig,
                                                nullptr, CInstrument::SManualRecord(), Oper(idle));
    }
    ~AnalysisRunTest() override
    {
        // The wizard goes first because it holds the unit; the unit goes only after the medium has
        // run.
        m_pWizard.reset();
        // Requests still on their way belong to the link until they are sent.
        RunFor(m_Medium, 200);
        m_pUnit.reset();
        // CDefaults is shared by the whole process, so the paths into this test's own folder are
        // taken back before the next test.
        CDefaults::Instance().SetDataFolder(CStr());
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
    }

    CFileSpec MakeSample(std::wstring const& sName,
                         std::function<void(CSample4170&)> const& fnEdit = nullptr)
    {
        CFileSpec const path = Path(sName);
        std::unique_ptr<CCoordSubset> pPart(CreateSample4170(path, CCoordSubset::eModeEdit));
        auto* pSample = dynamic_cast<CSample4170*>(pPart.get());
        EXPECT_TRUE(pSample);
        // Both fill pressures are set before fnEdit runs, so an edit can still override them.
        NKyn::CAnalCond4170Data& cond = pSample->GetAnalysisConditions().GetData();
        cond.m_PurgeFillPressure = DKynFillPressure(19.5);
        cond.m_CycleFillPressure = DKynFillPressure(19.5);
        if (fnEdit)
            fnEdit(*pSample);
        // The document is saved under the path it was created with and let go on return, so the
        // wizard opens it from the file.
        EXPECT_NE(pPart->Save(CFileSpec()), 0);
        return path;
    }

    // Starts a run of the sample in the wizard of the mode: state 2 is current after it.
    void StartRun(CFileSpec const& path, int nMode = 0)
    {
        // ASSERT macros return only from this function. After a failure here the calling test goes
        // on, which is why the tests check State() before they use it.
        m_pWizard = CAnalysisWizard::Create(m_pUnit, m_pConfig, nullptr, nMode);
        ASSERT_TRUE(m_pWizard);
        m_pWizard->Start();
        ASSERT_TRUE(m_pWizard->GetSamples()->SetSampleFile(0, path));
        ASSERT_TRUE(m_pWizard->Forward());
        ASSERT_EQ(m_pWizard->GetStateId(), 2);
    }
    // Gives null without a wizard and also when the wizard has left state 2 for the review or the
    // selection. A notice or a reply can cause that change, so the pointer must be fetched again
    // after such a step.
    CAnalysisState* State() const
    {
        return m_pWizard ? dynamic_cast<CAnalysisState*>(m_pWizard->GetState()) : nullptr;
    }

    // The requests that reached the far end since the last call: "16", "18:0" (with the
    // cycle), each with the unit byte checked.
    std::vector<std::string> Sent()
    {
        // Requests need time on the medium: without this run the last ones would show up in the
        // next call instead.
        RunFor(m_Medium, 200);
        std::vector<std::string> a;
        auto& received = m_Far.Channel(3).m_aReceived;
        for (auto const& m : received)
        {
            std::string s = std::to_string(m.m_ubID);
            // Requests 18 and 19 carry the cycle in their first two bytes, low byte first: the
            // bytes 1, 0 give "18:1". With another length the cycle is left out, so the comparison
            // in the test fails visibly.
            if ((m.m_ubID == 18 || m.m_ubID == 19) && m.m_Data.size() == 5)
                s += ":" + std::to_string(m.m_Data[0] | (m.m_Data[1] << 8));
            EXPECT_FALSE(m.m_Data.empty());
            // back() on empty data is undefined, so the check above only reports the missing unit
            // byte and this one guards the access.
            if (!m.m_Data.empty())
            {
                EXPECT_EQ(m.m_Data.back(), 1) << s; // unit 2 is index 1
            }
            a.push_back(s);
        }
        received.clear();
        return a;
    }

    CWinModel m_Model;
    CFakeClock m_Clock;
    // The order of the members matters. The link and the far end are built on the medium's two
    // sides, the monitor and m_pOper on the link, so the medium must come first and is destroyed
    // after them.
    CSimMedium m_Medium;
    CCommDataLink m_Link;
    CRecordingMonitor m_Monitor;
    SStack m_Far;
    std::shared_ptr<CComOperFE> m_pOper = std::make_shared<CComOperFE>(&m_Link);
    std::shared_ptr<CInstConfig4170> m_pConfig;
    std::shared_ptr<CInstrument> m_pUnit;
    std::unique_ptr<CAnalysisWizard> m_pWizard;
};

// Gives n values rising by one from f: Floats(3, 20.0f) is 20, 21, 22. With n = 0 the array is
// empty, which the scripts use for a trace reply without points.
CComOperFENotify::TFloats Floats(std::size_t n, float f)
{
    CComOperFENotify::TFloats v(static_cast<std::uint32_t>(n));
    for (std::uint32_t i = 0; i < n; ++i)
        v[i] = f + static_cast<float>(i);
    return v;
}

// One step of a script: what the unit does, and the requests that must follow it.
struct SStep
{
    enum EKind
    {
        eOper,   // a new operation record
        eData,   // the reply to request 16 with n cycles
        eTrace,  // a trace reply: kind, cycle, points
        eOk,     // the operator answers the prompt with OK
        eCancel, // the header's cancel confirmed
        eNotices // n identical operation records
    };
    EKind m_eKind;
    SUnitState m_Unit{};
    // The meaning depends on the kind. For eNotices it is the number of records, for eData the
    // number of cycles. For eTrace it is the trace kind, 1 for the P1 traces asked by request 18
    // and 2 for the P2 traces asked by 19, with the cycle in m_ulB and the points in m_ulC.
    std::uint32_t m_ulA = 0;
    std::uint32_t m_ulB = 0;
    std::uint32_t m_ulC = 0;
    // The list is compared whole and in order, so an empty one demands that the step sends
    // nothing.
    std::vector<std::string> m_aSent;
    bool m_fPrompt = false; // the wait prompt is shown after the step
};

// Answers request 16 with n cycles by calling the run state directly. Times are 0, 10, 20 and so
// on, and no cycle is excluded. The number may be smaller than the count the unit reported, which
// leaves the run with data missing.
void ReplyData(CAnalysisState& state, std::size_t n)
{
    CComOperFENotify::TWords seconds(static_cast<std::uint32_t>(n));
    CComOperFENotify::TBytes exclusion(static_cast<std::uint32_t>(n));
    for (std::uint32_t i = 0; i < n; ++i)
    {
        seconds[i] = 10 * i;
        exclusion[i] = 0;
    }
    state.RcvAnalysisData(Floats(n, 20.0f), Floats(n, 10.0f), Floats(n, 25.0f), seconds, exclusion);
}
} // namespace

// Plays each script against a fresh sample and checks the requests after every single step, so a
// request that comes too early or twice is found at the step that caused it. At the end the sample
// is read back from its file.
TEST_F(AnalysisRunTest, TheRunFollowsAScriptedUnit)
{
    SUnitState run;
    // The states are derived from one another, so that two records in a script differ only in the
    // field under test: done is five with status 2, waiting is three with the wait word 1.
    SUnitState five = run;
    five.m_ulCycles = 5;
    SUnitState three = run;
    three.m_ulCycles = 3;
    SUnitState done = five;
    done.m_ulStatus = 2;
    SUnitState waiting = three;
    waiting.m_ulWait = 1;
    SUnitState waitTwo = three;
    waitTwo.m_ulWait = 2;
    SUnitState traces = three;
    traces.m_ulTraceCycles = 3;
    SUnitState tracesDone = traces;
    tracesDone.m_ulStatus = 2;
    SUnitState logged = three;
    logged.m_ulNextLog = 4;
    SUnitState loggedDone = logged;
    loggedDone.m_ulStatus = 2;
    SUnitState emptyDone = run;
    emptyDone.m_ulStatus = 2;
    SUnitState cancelled = three;
    cancelled.m_ulStatus = 3;

    struct SCase
    {
        char const* m_pszName;
        bool m_fTraces;
        std::vector<SStep> m_aSteps;
        // 3 means that the run ended and is under review, 2 that the script stops while it is
        // still going on. In the second case the stored status is 2 as well.
        int m_nWizardState;       // after the script
        std::uint16_t m_uwStatus; // the sample's stored status
        std::uint32_t m_ulCycles;
    };
    // In the first script two notices with 3 cycles send nothing and the third sends 16. After the
    // reply the run holds 3, so a record with 5 sends one more 16, and three further records with
    // 5 send none. In the trace script 2 P1 and 5 P2 cycles are wanted and the unit has 3:
    // requests 18:0 and 18:1 come first, then 19:0, whose empty reply ends the P2 requests.
    std::vector<SCase> const aCases = {
        {"the fourth processed notice runs the first progress step; one request 16 for 5 cycles "
         "with 3 held, none after its reply",
         false,
         {{SStep::eNotices, three, 2, 0, 0, {}},
          {SStep::eOper, three, 0, 0, 0, {"16"}},
          {SStep::eData, {}, 3, 0, 0, {}},
          {SStep::eOper, five, 0, 0, 0, {"16"}},
          {SStep::eData, {}, 5, 0, 0, {}},
          {SStep::eNotices, five, 3, 0, 0, {}},
          {SStep::eOper, done, 0, 0, 0, {"14"}}},
         3,
         1,
         5},
        {"P1 traces of both wanted cycles before any P2, none beyond the unit's count; an "
         "empty trace reply asks no more of its kind",
         true,
         {{SStep::eNotices, traces, 3, 0, 0, {"16"}},
          {SStep::eData, {}, 3, 0, 0, {"18:0"}},
          {SStep::eTrace, {}, 1, 0, 4, {"18:1"}},
          // a late duplicate of cycle 0 is not the trace asked for
          {SStep::eTrace, {}, 1, 0, 4, {}},
          {SStep::eTrace, {}, 1, 1, 4, {"19:0"}},
          {SStep::eTrace, {}, 2, 0, 0, {}},
          {SStep::eOper, tracesDone, 0, 0, 0, {"14"}}},
         3,
         1,
         3},
        {"the wait word 1 opens the prompt, other values leave it, OK sends request 12 once",
         false,
         {{SStep::eNotices, three, 3, 0, 0, {"16"}},
          {SStep::eData, {}, 3, 0, 0, {}},
          {SStep::eOper, waitTwo, 0, 0, 0, {}, false},
          {SStep::eOper, waiting, 0, 0, 0, {}, true},
          {SStep::eOper, waitTwo, 0, 0, 0, {}, true},
          {SStep::eOk, {}, 0, 0, 0, {"12"}, false},
          {SStep::eOk, {}, 0, 0, 0, {}, false}},
         2,
         2,
         3},
        {"cancel sends 13 and ends with status 3: request 14, no further run",
         false,
         {{SStep::eNotices, three, 3, 0, 0, {"16"}},
          {SStep::eData, {}, 3, 0, 0, {}},
          {SStep::eCancel, {}, 0, 0, 0, {"13"}},
          {SStep::eOper, cancelled, 0, 0, 0, {"14"}}},
         3,
         1,
         3},
        {"no cycles at the end leave status 8 and no data",
         false,
         {{SStep::eNotices, emptyDone, 4, 0, 0, {"14"}}},
         3,
         8,
         0},
        {"a record logged by the unit during the run does not keep the run from ending",
         false,
         {{SStep::eNotices, logged, 3, 0, 0, {"16"}},
          {SStep::eData, {}, 3, 0, 0, {}},
          {SStep::eOper, loggedDone, 0, 0, 0, {"14"}}},
         3,
         1,
         3},
        {"a reply lost for good is asked again after 30 notices",
         false,
         {{SStep::eNotices, three, 3, 0, 0, {"16"}},
          {SStep::eNotices, three, 29, 0, 0, {}},
          {SStep::eNotices, three, 1, 0, 0, {"16"}},
          {SStep::eData, {}, 3, 0, 0, {}}},
         2,
         2,
         3},
    };
    int iCase = 0;
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        std::wstring const sName = L"run" + std::to_wstring(iCase++) + L".SMP";
        // The trace choices are written in each case, also when they are off, while the wanted
        // cycle counts stay at 2 and 5. A run without traces must therefore send neither 18 nor 19
        // in spite of the counts.
        CFileSpec const path = MakeSample(sName,
                                          [&](CSample4170& s)
                                          {
                                              auto& cond = s.GetAnalysisConditions().GetData();
                                              cond.m_uCollectP1Traces = c.m_fTraces ? 1 : 0;
                                              cond.m_P1TraceCycles = UKynEquilDataCycles(2);
                                              cond.m_uCollectP2Traces = c.m_fTraces ? 1 : 0;
                                              cond.m_P2TraceCycles = UKynEquilDataCycles(5);
                                          });
        StartRun(path);
        // Request 15 starts the run. Taking it out here also keeps it from being counted for the
        // first step.
        EXPECT_EQ(Sent(), std::vector<std::string>{"15"});
        int iStep = 0;
        for (SStep const& step : c.m_aSteps)
        {
            SCOPED_TRACE(iStep++);
            // Fetched anew for each step, since the step before may have ended the run. The steps
            // that talk to the state assert it; records go to the unit and need no state.
            CAnalysisState* pState = State();
            switch (step.m_eKind)
            {
            case SStep::eOper:
                m_pUnit->OnOperationState(Oper(step.m_Unit));
                break;
            case SStep::eNotices:
                for (std::uint32_t i = 0; i < step.m_ulA; ++i)
                    m_pUnit->OnOperationState(Oper(step.m_Unit));
                break;
            case SStep::eData:
                ASSERT_TRUE(pState);
                ReplyData(*pState, step.m_ulA);
                break;
            case SStep::eTrace:
                ASSERT_TRUE(pState);
                // The arguments are not in the order of the step's fields: the cycle (m_ulB) comes
                // first and the kind (m_ulA) third. The late duplicate in the script is told from
                // the awaited trace by its cycle, 0 where 1 was asked for.
                pState->RcvEquilData(step.m_ulB, 7, step.m_ulA, Floats(step.m_ulC, 1.0f));
                break;
            case SStep::eOk:
                ASSERT_TRUE(pState);
                // The second OK of the script finds no prompt, as the first one closed it. The
                // step then does nothing, and its empty list shows that request 12 was not
                // repeated.
                if (CWaitPrompt* pPrompt = pState->GetWaitPrompt())
                    pPrompt->OnOK();
                break;
            case SStep::eCancel:
                ASSERT_TRUE(pState);
                // Cancelling only sends request 13. The run stays in state 2 until the unit itself
                // reports status 3 in the next step.
                pState->CancelRun();
                break;
            }
            EXPECT_EQ(Sent(), step.m_aSent);
            // A step that ends the run leaves no state to ask, so the prompt is checked only while
            // the run goes on.
            if (CAnalysisState* p = State())
            {
                EXPECT_EQ(p->GetWaitPrompt() != nullptr, step.m_fPrompt);
            }
        }
        EXPECT_EQ(m_pWizard->GetStateId(), c.m_nWizardState);
        // The wizard lets go of the sample first, so that the checks below see what was stored in
        // the file.
        m_pWizard.reset();
        std::unique_ptr<CCoordSubset> pRead(OpenDocumentFile(path, CCoordSubset::eModeReadOnly, 1));
        auto* pSample = dynamic_cast<CSample4170*>(pRead.get());
        ASSERT_TRUE(pSample);
        EXPECT_EQ(pSample->GetStatus(), c.m_uwStatus);
        EXPECT_EQ(pSample->GetCollected().GetCycleCount(), c.m_ulCycles);
        if (c.m_uwStatus == 1)
        {
            // The stored unit number is 2, while the requests name the same unit by the index 1.
            EXPECT_EQ(pSample->GetCollected().GetUnit(), 2);
            EXPECT_EQ(pSample->GetCollected().GetSerial().Text(), L"S200");
        }
        if (c.m_fTraces)
        {
            // Of the P2 traces only an empty reply came, and it must not be stored as a trace.
            EXPECT_EQ(pSample->GetCollected().GetP1TraceCount(), 2);
            EXPECT_EQ(pSample->GetCollected().GetP2TraceCount(), 0);
        }
        // The unit goes back to idle, so that the next case does not start on the final status of
        // this one.
        m_pUnit->OnOperationState(Oper(SUnitState{0}));
    }
}

// The last log number seen is the unit's next number minus one, kept in 16 bits: 9 gives 8, and 0
// wraps to 65535. It counts as settled at once when the unit is idle, but not during a run. With
// status 2 both marks stay where they were.
TEST_F(AnalysisRunTest, TheLogMarksFollowTheUnitAndTheRecordKeepsThem)
{
    struct
    {
        std::uint32_t m_ulStatus;
        std::uint32_t m_ulNext;
        std::uint16_t m_uwSeen;
        std::uint16_t m_uwSettled;
    } const aCases[] = {
        {0, 0, 65535, 65535}, // a unit without a log ring
        {0, 9, 8, 8},
        {1, 9, 8, 0},
        {2, 9, 0, 0}, // with data still missing, so that the run goes on
    };
    // One run serves all rows, so the wizard must still be in state 2 at the last one.
    StartRun(MakeSample(L"marks.SMP"));
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_ulNext);
        CAnalysisState* pState = State();
        ASSERT_TRUE(pState);
        SUnitState u;
        u.m_ulStatus = c.m_ulStatus;
        // The unit reports 3 cycles and the test sends no reply with data. That is what keeps the
        // run open when the last row reports status 2.
        u.m_ulCycles = 3;
        // The unit tells the numbers only when they change: from another value first.
        u.m_ulNextLog = c.m_ulNext + 1;
        m_pUnit->OnOperationState(Oper(u));
        // Sets both marks back to 0 after the first record has moved them, so that what is read
        // below comes from the second record alone. The leading 1 is the value Load asks for.
        pState->SetRecord({1, 0, 0, 0, 0, 0, 0});
        u.m_ulNextLog = c.m_ulNext;
        m_pUnit->OnOperationState(Oper(u));
        EXPECT_EQ(pState->GetLastLogSeen(), c.m_uwSeen);
        EXPECT_EQ(pState->GetLastLogSettled(), c.m_uwSettled);
        std::ostringstream os;
        pState->Save(os);
        EXPECT_EQ(os.str().size(), 7u);
        std::istringstream is(os.str());
        EXPECT_TRUE(pState->Load(is));
        EXPECT_EQ(pState->GetLastLogSeen(), c.m_uwSeen);
        // With another first byte than 1 the same seven bytes must be refused.
        std::string sOther = os.str();
        sOther[0] = 2;
        std::istringstream isOther(sOther);
        EXPECT_FALSE(pState->Load(isOther));
    }
}

// Fills a sample, saves it, opens it again and compares the start record made from it with the
// expected 188 bytes. No wizard and no link take part, only FillStartAnalysis.
TEST_F(AnalysisRunTest, TheStartRecordMatchesItsDescription)
{
    struct
    {
        char const* m_pszCase;
        int m_iMethod;
        int m_iShape;
        bool m_fCupOption;
        unsigned char const* m_pubExpected;
    } const aCases[] = {
        {"standard", 0, 1, false, s_aStartStandard},
        {"shape3", 6, 3, true, s_aStartUnknownChoices},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszCase);
        // The option key outlives the case, so it is set or cleared for each one and cleared again
        // after the loop.
        if (c.m_fCupOption)
            SetOptionKey(27);
        else
            ClearOptionKey(27);
        CFileSpec const path =
            MakeSample(std::wstring(c.m_pszCase, c.m_pszCase + std::strlen(c.m_pszCase)) + L".SMP",
                       [&](CSample4170& s)
                       {
                           NKyn::CSampleInfo4170& info = s.GetInfo();
                           info.SetSampleMass(DKynSampleMass(2.5));
                           info.GetCup().SetMass(DKynSampleMass(0.75));
                           info.GetCup().SetDensity(DKynDensity(2.25));
                           NKyn::CSampleGeometry& g = info.m_Geometry;
                           g.m_eComputeVolume = NKyn::CSampleGeometry::eEntered;
                           g.m_Volume = DKynVolume(12.5);
                           g.m_Area = DKynActiveArea(3.5);
                           // The casts let the table put plain numbers into the shape and, further
                           // down, the method, so that the second case can use 6 and 3.
                           g.m_eShape = static_cast<NKyn::CSampleGeometry::EShape>(c.m_iShape);
                           // The sizes of all the shapes are filled in whatever shape is chosen,
                           // and the lengths differ from one another, so a value taken from the
                           // wrong field changes the bytes.
                           g.m_CubeSide = DKynLength(1.5);
                           g.m_CylinderDiameter = DKynLength(2.5);
                           g.m_CylinderLength = DKynLength(4.0);
                           g.m_BoxDim1 = DKynLength(5.0);
                           g.m_BoxDim2 = DKynLength(1.25);
                           g.m_BoxDim3 = DKynLength(2.0);
                           g.m_Pieces = UKynNumberOfPieces(3);
                           g.m_eMeasureBy = NKyn::CSampleGeometry::eMeasureLength1;
                           g.m_MeasuredLength0 = DKynLength(0.5);
                           g.m_MeasuredLength1 = DKynLength(0.25);
                           g.m_CubeSkins = UKynNumberOfSkinsCube(2);
                           g.m_CylinderSkins = UKynNumberOfSkins(1);
                           g.m_BoxSkins1 = UKynNumberOfSkins(2);
                           g.m_BoxSkins2 = UKynNumberOfSkins(3);
                           g.m_BoxSkins3 = UKynNumberOfSkins(4);
                           NKyn::CAnalCond4170Data& cond = s.GetAnalysisConditions().GetData();
                           cond.m_NumPurges = UKynNumPurges(3);
                           cond.m_NumCycles = UKynNumCycles(5);
                           // Equilibration goes by rate, yet the time is set as well, so the
                           // expected bytes also settle what happens to the value that isn't
                           // chosen.
                           cond.m_uEquilMode = NKyn::eEquilByRate;
                           cond.m_EquilRate = DKynEquilRate(0.005);
                           cond.m_EquilTime = DKynEquilTime(30.0);
                           cond.m_uUseRunPrecision = 7;
                           cond.m_RunPrecision = DKynRunPrecPercentFullScale(0.01);
                           // 2 stands here where the scripted runs use 1, and P2 is 0 though its
                           // cycles and points are set. The expected bytes fix how both are
                           // written.
                           cond.m_uCollectP1Traces = 2;
                           cond.m_P1TraceCycles = UKynEquilDataCycles(4);
                           cond.m_P1TracePoints = UKynEquilDataPoints(100);
                           cond.m_uCollectP2Traces = 0;
                           cond.m_P2TraceCycles = UKynEquilDataCycles(6);
                           cond.m_P2TracePoints = UKynEquilDataPoints(50);
                           cond.m_uAnalysisType = static_cast<NKyn::EAnalType>(c.m_iMethod);
                           cond.m_ExpectedDensity = DKynDensity(0.9);
                           // The five pressures are 1.0, 2.0, 3.0, 4.0 and 5.0, so a shifted or
                           // swapped entry shows.
                           for (int i = 0; i < 5; ++i)
                               cond.m_FoamFillPressure[static_cast<std::size_t>(i)] =
                                   DKynFillPressure(1.0 + i);
                       });
        std::unique_ptr<CCoordSubset> pPart(OpenDocumentFile(path, CCoordSubset::eModeEdit, 1));
        auto* pSample = dynamic_cast<CSample4170*>(pPart.get());
        ASSERT_TRUE(pSample);
        // The braces zero the record, so bytes that FillStartAnalysis leaves alone compare as 0
        // and not as chance values.
        SStartAnalysis start{};
        FillStartAnalysis(start, *pSample, 2);
        std::vector<unsigned char> const aGot(start.m_aubBytes, start.m_aubBytes + 188);
        // The pointer carries no length: each expected table must hold at least 188 bytes.
        std::vector<unsigned char> const aWant(c.m_pubExpected, c.m_pubExpected + 188);
        EXPECT_EQ(aGot, aWant);
    }
    ClearOptionKey(27);
}

// The same finished run is played in mode 0, which ends in the review (state 3), and in mode 1,
// which goes back to the selection (state 1). Closing either page must free the unit.
TEST_F(AnalysisRunTest, OnlyANormalRunIsReviewedAndClosingTheReviewFreesTheUnit)
{
    SUnitState done;
    done.m_ulStatus = 2;
    done.m_ulCycles = 2;
    for (int nMode : {0, 1})
    {
        SCOPED_TRACE(nMode);
        StartRun(MakeSample(L"review" + std::to_wstring(nMode) + L".SMP"), nMode);
        // Status 2 is reported from the first record on, but the 2 cycles are still missing. The
        // run therefore stays in state 2 through all four records, asks for the data with 16, and
        // sends 14 only after the reply.
        m_pUnit->OnOperationState(Oper(done));
        for (int i = 0; i < 3; ++i)
            m_pUnit->OnOperationState(Oper(done));
        ASSERT_TRUE(State());
        ReplyData(*State(), 2);
        EXPECT_EQ(Sent(), (std::vector<std::string>{"15", "16", "14"}));
        EXPECT_EQ(m_pWizard->GetStateId(), nMode == 0 ? 3 : 1);
        // The review, like the selection, holds the unit operating while it is shown.
        EXPECT_TRUE(m_pConfig->IsOperating());
        m_pWizard->OnButton(3);
        EXPECT_FALSE(m_pWizard->IsActive());
        EXPECT_FALSE(m_pConfig->IsBusy());
        EXPECT_FALSE(m_pConfig->IsOperating());
        m_pWizard.reset();
        m_pUnit->OnOperationState(Oper(SUnitState{0}));
    }
}

// Two samples are queued in mode 2. When the first run ends by itself, request 14 is followed by
// 15 for the second sample and the wizard stays in state 2. After a cancel nothing more is started
// and it returns to state 1.
TEST_F(AnalysisRunTest, ASequenceGoesOnByItselfUnlessCancelled)
{
    // No cycles are reported, so the run can end without asking for data, and no 16 stands among
    // the expected requests.
    SUnitState done;
    done.m_ulStatus = 2;
    SUnitState cancelled = done;
    cancelled.m_ulStatus = 3;
    for (bool fCancel : {false, true})
    {
        SCOPED_TRACE(fCancel);
        m_pWizard = CAnalysisWizard::Create(m_pUnit, m_pConfig, nullptr, 2);
        ASSERT_TRUE(m_pWizard);
        m_pWizard->Start();
        for (wchar_t const* psz : {L"first", L"second"})
        {
            auto p = std::make_shared<CSamplesData4170>();
            // The second pass adds a "c" to the names, as in firstc.SMP, so it does not meet the
            // files of the first.
            ASSERT_TRUE(
                p->SetSampleFile(0, MakeSample(psz + std::wstring(fCancel ? L"c.SMP" : L".SMP"))));
            m_pWizard->GetSequence()->push_back(p);
        }
        ASSERT_TRUE(m_pWizard->Forward());
        EXPECT_EQ(Sent(), std::vector<std::string>{"15"});
        if (fCancel)
        {
            ASSERT_TRUE(State());
            // Request 13 is not collected here, so it appears together with 14 in the check after
            // the records.
            State()->CancelRun();
        }
        for (int i = 0; i < 4; ++i)
            m_pUnit->OnOperationState(Oper(fCancel ? cancelled : done));
        EXPECT_EQ(Sent(), fCancel ? (std::vector<std::string>{"13", "14"})
                                  : (std::vector<std::string>{"14", "15"}));
        EXPECT_EQ(m_pWizard->GetStateId(), fCancel ? 1 : 2);
        m_pWizard.reset();
        // Sent() clears the list only when it is called. Anything that still arrives here would
        // stand before the 15 expected at the start of the next pass.
        RunFor(m_Medium, 200);
        m_pUnit->OnOperationState(Oper(SUnitState{0}));
    }
}

// The first wizard is dropped in the middle of a run and the state file is put back as it was. The
// next wizard must come up in state 2 from Create alone, without Start or Forward, and must not
// send 15 again.
TEST_F(AnalysisRunTest, ARunLeftWithoutClosingIsTakenUpByTheNextWizard)
{
    SUnitState three;
    three.m_ulCycles = 3;
    CFileSpec const path = MakeSample(L"resumed.SMP");
    StartRun(path);
    for (int i = 0; i < 4; ++i)
        m_pUnit->OnOperationState(Oper(three));
    ASSERT_TRUE(State());
    // The reply has 2 of the 3 cycles the unit reported, so the run asks with 16 a second time.
    // That request is still open when the wizard goes.
    ReplyData(*State(), 2);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"15", "16", "16"}));
    // What a killed program leaves: the files as they were, nothing closed.
    std::string const sState = NControllerRunless::ReadAll(m_pConfig->GetHardwareDir());
    m_pWizard.reset();
    NControllerRunless::WriteAll(m_pConfig->GetHardwareDir(), sState);
    m_pWizard = CAnalysisWizard::Create(m_pUnit, m_pConfig, nullptr, 0);
    ASSERT_TRUE(m_pWizard);
    EXPECT_EQ(m_pWizard->GetStateId(), 2);
    ASSERT_TRUE(State());
    for (int i = 0; i < 4; ++i)
        m_pUnit->OnOperationState(Oper(three));
    // Only the data is asked for; a 15 here would start the analysis anew on a unit that is
    // already running it.
    EXPECT_EQ(Sent(), std::vector<std::string>{"16"});
}

namespace
{
// Three inserts, their calibration stamps valid or not.
class CInsertsCalData : public CInstConfig4170CalData
{
public:
    // The object reaches the run only through the configuration given to the base class. It must
    // therefore live until StartRun has returned.
    CInsertsCalData(CInstConfig4170& config, bool fValid)
        : CInstConfig4170CalData(config, nullptr), m_fValid(fValid)
    {
    }
    bool IsValid() const override { return m_fValid; }
    // The volumes depend on the insert, so mixed-up indices show: insert 1 has 11.0 here and 9.0
    // below.
    double GetCellVolume(int iCup) const override { return 10.0 + iCup; }
    double GetExpansionVolume(int iCup) const override { return 8.0 + iCup; }
    CStr GetCupLabel(int iCup) const override { return CStr(L"insert " + std::to_wstring(iCup)); }
    int GetCupCount() const override { return 3; }

private:
    bool m_fValid;
};
} // namespace

// What counts is whether calibration data exists, not whether its stamps are valid: the second and
// third rows expect the same names and volumes. Without data the names are empty and both volumes
// are 1.0.
TEST_F(AnalysisRunTest, ARunRecordsTheUnitsVolumesUnlessItHasNoCalibrationData)
{
    struct
    {
        char const* m_pszCase;
        bool m_fCalData;
        bool m_fValid;
    } const aCases[] = {
        {"none", false, false}, {"stamps not valid", true, false}, {"valid", true, true}};
    int iRun = 0;
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszCase);
        std::unique_ptr<CInsertsCalData> pCalData;
        if (c.m_fCalData)
            pCalData = std::make_unique<CInsertsCalData>(*m_pConfig, c.m_fValid);
        StartRun(MakeSample(L"cal" + std::to_wstring(iRun++) + L".SMP"));
        // The wizard's own sample is examined right after the start, so the volumes must be
        // recorded by then and not at the end of the run.
        auto const pSample =
            std::dynamic_pointer_cast<CSample4170>(m_pWizard->GetSamples()->GetSample(0));
        ASSERT_TRUE(pSample);
        for (unsigned int ui = 0; ui < 3; ++ui)
        {
            NKyn::SCellVolumes const set = pSample->GetCollected().GetCellVolumes(ui);
            EXPECT_EQ(set.m_sName, c.m_fCalData ? CStr(L"insert " + std::to_wstring(ui)) : CStr());
            EXPECT_EQ(set.m_CellVolume.GetValue(), c.m_fCalData ? 10.0 + ui : 1.0);
            EXPECT_EQ(set.m_ExpansionVolume.GetValue(), c.m_fCalData ? 8.0 + ui : 1.0);
        }
        // The wizard goes before pCalData, which is destroyed at the end of the pass.
        m_pWizard.reset();
    }
}

// The start entry in the sample log uses text 30193 when the sample names no user and 30206 when
// it does.
TEST_F(AnalysisRunTest, TheStartTextNamesTheUserWhenTheRunHasOne)
{
    struct
    {
        wchar_t const* m_pszUser;
        unsigned int m_uiText;
    } const aCases[] = {{L"", 30193}, {L"LAB\\ann", 30206}};
    int i = 0;
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_uiText);
        CFileSpec const path =
            MakeSample(L"user" + std::to_wstring(i++) + L".SMP",
                       [&](CSample4170& s) { s.GetCollected().SetUser(CStr(c.m_pszUser)); });
        StartRun(path);
        auto const pSample =
            std::dynamic_pointer_cast<CSample4170>(m_pWizard->GetSamples()->GetSample(0));
        ASSERT_TRUE(pSample && pSample->GetSampleLog());
        ASSERT_FALSE(pSample->GetSampleLog()->GetItems().empty());
        // The entry looked at is the newest one, so starting a run must not log anything after its
        // start text.
        std::wstring const sText = pSample->GetSampleLog()->GetItems().back().m_sText.Text();
        std::wstring const sWanted = CStr(c.m_uiText).Text();
        // The resource text has placeholders that are filled in the log, so only the part before
        // the first % is compared. Without a % find gives npos, and substr then takes the whole
        // text.
        EXPECT_EQ(sText.substr(0, sWanted.find(L'%')), sWanted.substr(0, sWanted.find(L'%')));
        EXPECT_NE(sText.find(L"S/N S200"), std::wstring::npos) << sText;
        // This is the start of the sample's file name, user0.SMP or user1.SMP.
        EXPECT_NE(sText.find(L"user"), std::wstring::npos) << sText;
        // An empty name would be found in any text, so the search would prove nothing in the first
        // row.
        if (*c.m_pszUser)
        {
            EXPECT_NE(sText.find(c.m_pszUser), std::wstring::npos) << sText;
        }
        m_pWizard.reset();
        RunFor(m_Medium, 200);
    }
}
