// A service-test run on a script channel whose far end the tests play by hand, on the fake
// clock: the order the tables are fetched in, the part block polled late in the run and at
// once at its end, the done request only after grace time, log and tables, the unit states,
// cancel in an operator wait, repeat, a refused program, a reload before the first status, a
// table request a link reset gave up, the run status's percentages, and the monitor's
// record against tests/fixtures/scranlmon_ref.py.
#include "analysissamplesdata.h"
#include "filemanager.h"
#include "instinit4170.h"
#include "linkharness.h"
#include "logger.h"
#include "mainframe.h"
#include "samplelog.h"
#include "scranalysiscond.h"
#include "scranlscript.h"
#include "scranlstep.h"
#include "scrcollecteddata.h"
#include "scrlogmonitor.h"
#include "scrsample.h"
#include "scrwndstatus.h"
#include "servicetestanalysisstate.h"
#include "storedform.h"
#include "tempdir.h"
#include "winmodel.h"

#include "scranlmon_ref.inc"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace NLinkTest;

namespace
{
constexpr int ciRunChannel = 4;

// Lowest and highest are block numbers, and the points are those in the highest block alone. {0,
// 1, 2} therefore says that block 0 is full and block 1 has 2 points so far.
struct STable
{
    std::uint16_t m_uiLowest = 0, m_uiHighest = 0, m_uiPoints = 0;
};

// Tests fill this by position, so the field order is part of its use: run, step, wait, prompt, log
// first, log next, tables. The tests use run state 0 for idle, 1 for running, 3 for ended and 4
// for cancelled.
struct SStatus
{
    std::uint8_t m_ubRun = 1;
    std::uint16_t m_uiStep = 0;
    bool m_fWait = false;
    std::uint16_t m_uiPrompt = 0;
    std::uint16_t m_uiLogFirst = 0, m_uiLogNext = 0;
    std::vector<STable> m_aTables;
};

SStatus Idle()
{
    SStatus s;
    s.m_ubRun = 0;
    return s;
}

std::string Encode(SStatus const& s)
{
    // Tables follow the 28-byte head at 8 bytes each, so table 2 starts at offset 44. Three 16-bit
    // numbers fill 6 of the 8 bytes and the last 2 stay 0.
    std::string b(28 + 8 * s.m_aTables.size(), '\0');
    auto* p = reinterpret_cast<unsigned char*>(b.data());
    p[4] = s.m_ubRun;
    NStored::PutU16(p + 6, s.m_uiStep);
    p[12] = s.m_fWait ? 1 : 0;
    NStored::PutU16(p + 14, s.m_uiPrompt);
    NStored::PutU16(p + 22, s.m_uiLogFirst);
    NStored::PutU16(p + 24, s.m_uiLogNext);
    // The count must agree with the entries that follow, since the receiver has no other field
    // here telling how many there are.
    NStored::PutU16(p + 26, static_cast<std::uint16_t>(s.m_aTables.size()));
    for (std::size_t i = 0; i < s.m_aTables.size(); ++i)
    {
        NStored::PutU16(p + 28 + 8 * i, s.m_aTables[i].m_uiLowest);
        NStored::PutU16(p + 30 + 8 * i, s.m_aTables[i].m_uiHighest);
        NStored::PutU16(p + 32 + 8 * i, s.m_aTables[i].m_uiPoints);
    }
    return b;
}

// A block of one value per point: time stamp and value, both 4 bytes.
std::string Block(std::uint16_t uiTable, std::uint16_t uiBlock, bool fComplete,
                  std::uint16_t uiPoints)
{
    // Each point takes 8 bytes after a 12-byte head. With uiPoints 0 only the head is left, which
    // is the empty block one of the cases sends.
    std::string b(12 + 8 * uiPoints, '\0');
    auto* p = reinterpret_cast<unsigned char*>(b.data());
    for (std::uint16_t ui : {uiTable, std::uint16_t{1},
                             static_cast<std::uint16_t>(fComplete ? 1 : 0), uiBlock, uiPoints})
    {
        NStored::PutU16(p, ui);
        p += 2;
    }
    // Five 16-bit fields fill 10 bytes; the step over 2 more brings p to offset 12, where the
    // points begin.
    p += 2;
    for (std::uint16_t i = 0; i < uiPoints; ++i)
    {
        // Stamps go on from block to block as long as a block has no more than 100 points: block 0
        // point 3 is at 300, block 1 point 0 at 10,000. The values start again from 0 in each
        // block.
        NStored::PutU32(p + 8 * i, 100u * (uiBlock * 100u + i));
        float const f = static_cast<float>(i);
        std::memcpy(p + 8 * i + 4, &f, 4);
    }
    return b;
}

// A bare 16-byte record with code 1 and no flags. The log monitor in this fixture has a callback
// that does nothing, so only the number matters: it moves the monitor's place on.
std::string LogRecord(std::uint16_t uiNumber)
{
    std::string s(16, '\0');
    auto* p = reinterpret_cast<unsigned char*>(s.data());
    NStored::PutU16(p, 16);
    NStored::PutU16(p + 2, uiNumber);
    NStored::PutU16(p + 8, 1);
    return s;
}

using TRequest = std::pair<std::uint16_t, std::uint16_t>;

// Holds the one sample of a single unit and opens it as a script sample through the test's own
// file manager, so a run works on a real document in the temporary folder.
class CRunSamples : public CAnalysisSamplesData
{
public:
    CRunSamples(CFileManager* pHub, CFileSpec const& path)
        : CAnalysisSamplesData(0, 1, 1, 1), m_pHub(pHub)
    {
        m_Paths[0] = path;
    }
    // A sample already present is kept, so a repeated refresh does not replace the document a run
    // is using. A path that is not complete opens nothing.
    void OpenSample(std::uint32_t i, CFileSpec const& path, int iMode, bool, std::uint16_t) override
    {
        if (!GetSample(i) && path.IsComplete())
            SetSample(i, std::make_shared<CScrSample>(0, m_pHub, path, iMode, false));
    }
    void SetOneValue(std::uint8_t ub) override { m_ubStop = ub; }

    CFileManager* m_pHub;
    std::uint8_t m_ubStop = 0xFF;
};

class CScrRunTest : public ::testing::Test
{
protected:
    // The script steps are registered once for the suite, before SetUp builds and saves the first
    // document.
    static void SetUpTestSuite() { RegisterScriptCatalogue(); }

    CScrRunTest()
        : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>())),
          m_Medium(CSimMedium::eReliable), m_Link(&m_Medium.Side(0)), m_Monitor(&m_Link),
          m_Far(m_Medium.Side(1), {ciRunChannel}, false)
    {
        // The main window is made in the body, when m_model and the other members already exist.
        m_pMain = CreateMainFrame(m_model, SRect{0, 0, 900, 700});
    }
    // The state was given bare pointers to the channel and the log monitor, so it must go first.
    // The logger is put back last, so that whatever the others log while closing still lands in
    // the test's own logger.
    ~CScrRunTest() override
    {
        m_pState.reset();
        m_pLogMonitor.reset();
        m_pSamples.reset();
        CLogger::SetInstance(m_pPreviousLogger);
    }
    void SetUp() override
    {
        ASSERT_TRUE(Connect(1));
        MakeDocument(1);
    }
    bool Connect(int iTimes)
    {
        m_Link.Init();
        bool const f = RunUntil(
            m_Medium, [&] { return m_Monitor.m_iLinkUp >= iTimes; }, 60000);
        RunFor(m_Medium, 300);
        return f;
    }
    // A document whose script waits for the operator and records n tables.
    void MakeDocument(int nTables)
    {
        // Writes over the same file each time, so a test that calls this again must do so before
        // MakeState opens the document.
        CScrSample doc(0, &m_Manager, Path(), 4, false);
        CScrAnlScript& script = doc.GetConditions().GetScript();
        script.Clear();
        auto pWait = std::make_unique<CScrAnlWaitStep>();
        pWait->m_uiType = CScrAnlWaitStep::eOperator;
        pWait->m_sMessage = CStr(L"Close the valve");
        // The wait goes in at index 0 and the recordings are added behind it. A status with step 0
        // and the wait flag therefore means this step, and the script has nTables + 1 steps.
        script.InsertStep(std::move(pWait), 0);
        for (int i = 0; i < nTables; ++i)
        {
            auto p = std::make_unique<CScrAnlStoreRecording>();
            p->m_Record.SetName(CStr(L"T" + std::to_wstring(i)));
            p->m_Record.Select(0, true);
            script.InsertStep(std::move(p), script.GetCount());
        }
        // The saved status is the starting point the tests compare with: a refused program must
        // leave it as it is.
        doc.SetStatus(CSampleBase::eStatusNotAnalysed);
        ASSERT_EQ(doc.Save(Path()), 1);
    }
    CFileSpec Path() const { return CFileSpec(CStr(m_Dir.Folder() + L"run.ZEZ")); }
    void MakeState()
    {
        // The old state is dropped before the samples it works on are replaced.
        m_pState.reset();
        m_pSamples = std::make_shared<CRunSamples>(&m_Manager, Path());
        m_pSamples->RefreshAll(CAnalysisSamplesData::eModeRun);
        CServiceTestAnalysisState::SHooks hooks;
        hooks.m_fnEvent = [this](int i) { m_aEvents.push_back(i); };
        // The channel and the log monitor are passed as bare pointers, so both must outlive the
        // state. Events are only collected in m_aEvents; nothing here acts on them.
        m_pState = std::make_unique<CServiceTestAnalysisState>(nullptr, m_pUnit, m_pChannel.get(),
                                                               m_pLogMonitor.get(), m_pSamples, 0,
                                                               nullptr, std::move(hooks));
    }
    void Start()
    {
        MakeState();
        ASSERT_TRUE(m_pState->Enter());
        // Sent counts since the list was last cleared, so a test that starts a second run must
        // clear m_aIds first or this sees 2.
        ASSERT_EQ(Sent(CScrCommTransportBase::eRunProgram), 1u);
    }
    void FarSends(unsigned char ubID, std::string const& s)
    {
        m_Far.Channel(ciRunChannel).Send(ubID, TBytes(s.begin(), s.end()));
        RunFor(m_Medium, 300);
    }
    void Status(SStatus const& s) { FarSends(CScrCommTransportBase::eStatus, Encode(s)); }
    // What the far end got since the last call.
    void Take()
    {
        // Draining the far end once into two lists lets Sent and Requests be called in either
        // order without one losing messages the other needs. It also moves the clock by 300, which
        // counts in the timed tests.
        RunFor(m_Medium, 300);
        for (auto const& m : std::exchange(m_Far.Channel(ciRunChannel).m_aReceived, {}))
        {
            m_aIds.push_back(m.m_ubID);
            if (m.m_ubID == CScrCommTransportBase::eReqTableBlock && m.m_Data.size() >= 4)
                m_aRequests.emplace_back(m.m_Data[0] | (m.m_Data[1] << 8),
                                         m.m_Data[2] | (m.m_Data[3] << 8));
        }
    }
    // A running total: the messages stay in m_aIds. Requests, by contrast, hands its list over and
    // leaves it empty.
    std::size_t Sent(unsigned char ubID)
    {
        Take();
        return static_cast<std::size_t>(std::count(m_aIds.begin(), m_aIds.end(), ubID));
    }
    std::vector<TRequest> Requests()
    {
        Take();
        return std::exchange(m_aRequests, {});
    }
    // Valid only while a state exists, as it goes through m_pState without a check.
    CScrSample& Document() { return *m_pState->GetDocument(); }
    std::uint16_t UnitState() const { return m_pSamples->GetUnitState(0); }

    // Declared first, so the fresh logger is in place before any other member is built.
    std::shared_ptr<CLogger> m_pPreviousLogger;
    CWinModel m_model;
    CWnd* m_pMain = nullptr;
    CFakeClock m_Clock;
    CSimMedium m_Medium;
    CCommDataLink m_Link;
    CRecordingMonitor m_Monitor;
    SStack m_Far;
    CTempDir m_Dir;
    CFileManager m_Manager{CStr(L"4175"), true};
    std::shared_ptr<CScrCommTransport> m_pChannel =
        std::make_shared<CScrCommTransport>(&m_Link, ciRunChannel - 4);
    std::shared_ptr<CInstConfigBase> m_pUnit = std::make_shared<CInstConfigStartup>(1);
    // The log monitor is given the channel as a shared pointer. Dropping m_pChannel alone may thus
    // not end the channel, so a test that wants a new one resets the monitor first.
    std::unique_ptr<CScrLogMonitor> m_pLogMonitor = std::make_unique<CScrLogMonitor>(
        m_pChannel, std::make_shared<CInstSystemContext>(CStr(L"Unit 1"), CFileSpec()),
        [](char const*, CUnitScriptLog&) {});
    std::shared_ptr<CRunSamples> m_pSamples;
    std::unique_ptr<CServiceTestAnalysisState> m_pState;
    std::vector<int> m_aEvents;
    std::vector<unsigned char> m_aIds;
    std::vector<TRequest> m_aRequests;
};
} // namespace

TEST_F(CScrRunTest, TablesAreFetchedInTheOrderTheRunNeeds)
{
    // Only one block is asked for at a time. In the first case tables 1 and 2 each have blocks 0
    // to 2 full, a tie of 3, and table 1 wins; in the second it is 2 full blocks against 5, so
    // table 2 goes first. With no reply given, the case ends after the first request.
    struct SCase
    {
        char const* m_pszName;
        std::vector<STable> m_aTables;
        // SetUp's document records one table, yet the cases report up to three: the requests
        // follow what the status lists.
        std::vector<TRequest> m_aFirst;
        std::optional<std::string> m_oReply;
        std::vector<TRequest> m_aAfterReply;
    } const aCases[] = {
        // Table 0 holds the request while the others become known.
        {"equal backlog: the lower index first",
         {{0, 1, 1}, {0, 3, 5}, {0, 3, 5}},
         {{0, 0}},
         Block(0, 0, true, 1),
         {{1, 0}}},
        {"the larger backlog first",
         {{0, 1, 1}, {0, 2, 5}, {0, 5, 5}},
         {{0, 0}},
         Block(0, 0, true, 1),
         {{2, 0}}},
        {"old blocks dropped: from the lowest held", {{4, 6, 2}}, {{0, 4}}, {}, {}},
        {"a complete block moves the cursor on",
         {{0, 2, 3}},
         {{0, 0}},
         Block(0, 0, true, 5),
         {{0, 1}}},
        {"a block not asked for is dropped", {{0, 1, 3}}, {{0, 0}}, Block(0, 1, true, 5), {{0, 0}}},
        {"an empty block is dropped", {{0, 1, 3}}, {{0, 0}}, Block(0, 0, true, 0), {{0, 0}}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        Start();
        SStatus s;
        s.m_aTables = c.m_aTables;
        Status(s);
        EXPECT_EQ(Requests(), c.m_aFirst);
        if (c.m_oReply)
        {
            // A dropped reply must not leave the request hanging: for the wrong block number and
            // for the block of 0 points, {0, 0} is asked once more.
            FarSends(CScrCommTransportBase::eTableBlock, *c.m_oReply);
            EXPECT_EQ(Requests(), c.m_aAfterReply);
        }
        // The next case's run starts from an idle module.
        m_pState.reset();
        Status(Idle());
        // Start expects exactly one run request, so those of this case are removed before the
        // next.
        m_aIds.clear();
    }
}

TEST_F(CScrRunTest, APartBlockIsPolledLateInTheRunAndAtOnceAtItsEnd)
{
    Start();
    // Block 0 is both lowest and highest and has 3 points, so it is still filling and there is no
    // full block to fetch.
    Status(SStatus{1, 0, false, 0, 0, 0, {{0, 0, 3}}});
    // The helpers move the clock too: 300 in Status and 300 in Requests make 3,600 when the first
    // check is made, and 6,900 at the second. The poll must fall between them.
    RunFor(m_Medium, 3000);
    EXPECT_EQ(Requests(), std::vector<TRequest>{});
    RunFor(m_Medium, 3000);
    ASSERT_EQ(Requests(), (std::vector<TRequest>{{0, 0}}));
    // The block is marked as not complete. Its 3 points are stored, but the cursor has to stay on
    // block 0, which is asked for again later.
    FarSends(CScrCommTransportBase::eTableBlock, Block(0, 0, false, 3));
    EXPECT_EQ(Document().GetCollected().GetTable(0).GetPointCount(), 3u);

    // Two more points: in the run they wait; after the grace time they are fetched at once.
    Status(SStatus{1, 0, false, 0, 0, 0, {{0, 0, 5}}});
    EXPECT_EQ(Requests(), std::vector<TRequest>{});
    // From this status 1,600 passes before the first check, which is still within the grace time,
    // and 3,400 before the second, which is past it.
    Status(SStatus{3, 0, false, 0, 0, 0, {{0, 0, 5}}});
    RunFor(m_Medium, 1000);
    EXPECT_EQ(Requests(), std::vector<TRequest>{});
    RunFor(m_Medium, 1500);
    ASSERT_EQ(Requests(), (std::vector<TRequest>{{0, 0}}));
    // A table request is still open here, and it alone holds the done request back.
    EXPECT_EQ(Sent(CScrCommTransportBase::eDone), 0u);
    // The reply brings the whole block again, not just the new points. The count must become 5 and
    // not 8, so the points held for this block are replaced.
    FarSends(CScrCommTransportBase::eTableBlock, Block(0, 0, false, 5));
    EXPECT_EQ(Document().GetCollected().GetTable(0).GetPointCount(), 5u);
    EXPECT_EQ(Sent(CScrCommTransportBase::eDone), 1u);
}

TEST_F(CScrRunTest, DoneGoesOutAfterGraceTimeLogAndTablesAndTheRunClosesWhenTheModuleIsIdle)
{
    Start();
    // Attached in this test so that the log takes part in the decision; without it no records
    // would be asked for or taken.
    m_pLogMonitor->Attach();
    Status(SStatus{1, 0, false, 0, 0, 3, {}});
    EXPECT_EQ(UnitState(), CScrAnlMon::eUnitRunning);
    // The unit shows as completed as soon as the script has ended, while the document stays in the
    // running status until the run closes.
    Status(SStatus{3, 0, false, 0, 0, 3, {}});
    EXPECT_EQ(UnitState(), CScrAnlMon::eUnitCompleted);
    RunFor(m_Medium, 3000);
    // The log's records 0-2 have not come: no done yet.
    EXPECT_EQ(Sent(CScrCommTransportBase::eDone), 0u);
    // With first 0 and next 3, these three records bring the monitor level with the module. That
    // was the last thing missing, as the grace time had passed and there are no tables.
    FarSends(CScrCommTransportBase::eLogData, LogRecord(0) + LogRecord(1) + LogRecord(2));
    EXPECT_EQ(Sent(CScrCommTransportBase::eDone), 1u);
    // The module still reports the script ended, not idle: the run stays open.
    RunFor(m_Medium, 4000);
    EXPECT_FALSE(m_pState->IsFinished());
    EXPECT_EQ(Document().GetStatus(), CServiceTestAnalysisState::eStatusRunning);
    // Idle is what the module reports once it has let the run go. The close is decided on the
    // clock, not in the status itself, so some time passes before the check.
    Status(SStatus{0, 0, false, 0, 0, 3, {}});
    RunFor(m_Medium, 1100);
    EXPECT_TRUE(m_pState->IsFinished());
    EXPECT_EQ(Document().GetStatus(), CServiceTestAnalysisState::eStatusAnalysed);
    EXPECT_EQ(UnitState(), CScrAnlMon::eUnitFinished);
    // Still 1 in total: waiting for the idle status did not send the done request again.
    EXPECT_EQ(Sent(CScrCommTransportBase::eDone), 1u);
}

TEST_F(CScrRunTest, CancelInAnOperatorWaitCancelsTheScript)
{
    Start();
    Status(SStatus{1, 0, true, 0, 0, 0, {}});
    // The wait flag in the status raises the prompt, and its text comes from step 0 of the saved
    // document, not from the module.
    CScrWaitPrompt* pPrompt = m_pState->GetCtrl().GetWaitPrompt();
    ASSERT_NE(pPrompt, nullptr);
    EXPECT_EQ(pPrompt->GetText(), L"Close the valve");
    pPrompt->OnCancel();
    EXPECT_EQ(Sent(CScrCommTransportBase::eCancel), 1u);
    // Closing the prompt by cancel must not also answer the wait, or the script would go on to its
    // next step.
    EXPECT_EQ(Sent(CScrCommTransportBase::eContinue), 0u);
    Status(SStatus{4, 0, false, 0, 0, 0, {}});
    EXPECT_EQ(UnitState(), CScrAnlMon::eUnitCancelled);
    EXPECT_EQ(m_pState->GetCtrl().GetWaitPrompt(), nullptr);
    // A cancelled run ends like a completed one: grace time, then done, then the idle status that
    // closes it.
    RunFor(m_Medium, 2100);
    ASSERT_EQ(Sent(CScrCommTransportBase::eDone), 1u);
    Status(Idle());
    RunFor(m_Medium, 2100);
    EXPECT_TRUE(m_pState->IsFinished());
    EXPECT_EQ(UnitState(), CScrAnlMon::eUnitFinished);
}

TEST_F(CScrRunTest, RepeatClearsTheTablesAndRunsAgain)
{
    Start();
    Status(SStatus{1, 0, false, 0, 0, 0, {{0, 1, 2}}});
    ASSERT_EQ(Requests(), (std::vector<TRequest>{{0, 0}}));
    FarSends(CScrCommTransportBase::eTableBlock, Block(0, 0, true, 4));
    ASSERT_EQ(Document().GetCollected().GetTable(0).GetPointCount(), 4u);
    // Once the run has ended, the part block 1 is wanted too. Its 2 points join the 4 of block 0,
    // which gives the 6 checked below.
    Status(SStatus{3, 0, false, 0, 0, 0, {{0, 1, 2}}});
    RunFor(m_Medium, 2100);
    ASSERT_EQ(Requests(), (std::vector<TRequest>{{0, 1}}));
    FarSends(CScrCommTransportBase::eTableBlock, Block(0, 1, false, 2));
    Status(SStatus{0, 0, false, 0, 0, 0, {{0, 1, 2}}});
    RunFor(m_Medium, 2100);
    ASSERT_TRUE(m_pState->IsFinished());
    ASSERT_EQ(Document().GetCollected().GetTable(0).GetPointCount(), 6u);

    // On a finished run this button repeats. It empties the document and raises the event, but
    // starting again is left to the receiver, so the test calls Start itself.
    m_pState->OnButton0();
    EXPECT_EQ(m_aEvents, std::vector<int>{CServiceTestAnalysisState::eEventRepeat});
    EXPECT_EQ(Document().GetCollected().GetTable(0).GetPointCount(), 0u);
    EXPECT_EQ(Document().GetStatus(), CServiceTestAnalysisState::eStatusNotRun);
    // The first run's request is still in the list and would make the count in Start 2.
    m_aIds.clear();
    Start();
    // Start opens the document anew, so the 0 points are not just those of the object cleared
    // above.
    EXPECT_EQ(Document().GetCollected().GetTable(0).GetPointCount(), 0u);
    EXPECT_EQ(Document().GetStatus(), CServiceTestAnalysisState::eStatusRunning);
}

TEST_F(CScrRunTest, AProgramWithTooManyTablesIsNotSent)
{
    // 129 recordings and the wait step. The new file must be saved before MakeState reads it.
    MakeDocument(129);
    MakeState();
    EXPECT_FALSE(m_pState->Enter());
    EXPECT_EQ(Sent(CScrCommTransportBase::eRunProgram), 0u);
    EXPECT_EQ(m_aEvents, std::vector<int>{CServiceTestAnalysisState::eEventBack});
    bool fSaid = false;
    // The fixture's fresh logger holds only what this test caused, so finding the text among the
    // pending messages ties it to the refusal.
    for (SPendingMessage const& m : CLogger::Instance().GetPending())
        fSaid = fSaid || m.m_sText == CStr(CScrAnlMon::eTextTooManyTables);
    EXPECT_TRUE(fSaid);
    // Opened from the file again, to show that the refusal changed nothing on disk. The script
    // number of 0 below shows that the channel took up no run either.
    CScrSample doc(0, &m_Manager, Path(), 3, false);
    EXPECT_EQ(doc.GetStatus(), CSampleBase::eStatusNotAnalysed);
    EXPECT_EQ(m_pChannel->GetScriptNumber(), 0);
}

TEST_F(CScrRunTest, AReloadBeforeTheFirstStatusAsksForOneAndDecidesWhenItComes)
{
    // The same reload with two answers: a running module is taken up again, an idle one means the
    // run is over.
    for (std::uint8_t const ubRun : {1, 0})
    {
        SCOPED_TRACE(ubRun);
        // The log monitor is given up first because it was built on the old channel. The new
        // channel has had no status, which is the condition this test needs; the state then works
        // with a null log monitor.
        m_pLogMonitor.reset();
        m_pChannel.reset();
        m_pChannel = std::make_shared<CScrCommTransport>(&m_Link, ciRunChannel - 4);
        m_aEvents.clear();
        m_aIds.clear();
        MakeState();
        // Load comes before Reattach, so that the saved progress is there when the run is taken
        // up.
        std::istringstream is(NScrAnlMonRef::ksRecord);
        ASSERT_TRUE(m_pState->Load(is));
        ASSERT_TRUE(m_pState->Reattach());
        EXPECT_TRUE(m_pState->IsAwaitingStatus());
        EXPECT_EQ(Sent(CScrCommTransportBase::eReqStatus), 1u);
        // The wait flag is set in both rounds, so the run state alone decides: with 0 the flag is
        // passed over and the end event is raised.
        Status(SStatus{ubRun, 0, true, 0, 0, 0, {}});
        EXPECT_FALSE(m_pState->IsAwaitingStatus());
        if (ubRun == 1)
        {
            EXPECT_EQ(m_aEvents, std::vector<int>{});
            // Taken up in the wait: the prompt shows again.
            EXPECT_NE(m_pState->GetCtrl().GetWaitPrompt(), nullptr);
        }
        else
            EXPECT_EQ(m_aEvents, std::vector<int>{CServiceTestAnalysisState::eEventEnd});
        // The state points at the channel, so it has to go before the next round replaces it.
        m_pState.reset();
    }
}

TEST_F(CScrRunTest, ATableRequestALinkResetGaveUpIsAskedAgainAfterTheStatus)
{
    Start();
    Status(SStatus{1, 0, false, 0, 0, 0, {{0, 2, 5}}});
    ASSERT_EQ(Requests(), (std::vector<TRequest>{{0, 0}}));
    // Cleared so that status requests counted below are those made after the link reset.
    m_aIds.clear();
    ASSERT_TRUE(Connect(2));
    // Not asked again before a status: it asks for one until one comes.
    RunFor(m_Medium, 1500);
    EXPECT_EQ(Requests(), std::vector<TRequest>{});
    // At least one, not an exact number, because the request is repeated on a timer until a status
    // comes.
    EXPECT_GE(Sent(CScrCommTransportBase::eReqStatus), 1u);
    // Block 0 was never received, so the cursor has not moved and the request is the same as
    // before the reset.
    Status(SStatus{1, 1, false, 0, 0, 0, {{0, 2, 5}}});
    EXPECT_EQ(Requests(), (std::vector<TRequest>{{0, 0}}));
}

TEST_F(CScrRunTest, TheRunStatusShowsTheStepAndItsShareOfTheSteps)
{
    MakeDocument(8);
    CScrSample doc(0, &m_Manager, Path(), 3, false);
    // The script belongs to doc, and the log monitor is lent a pointer to it. The pointer is taken
    // back on the last line, before doc is destroyed.
    CScrAnlScript& script = doc.GetConditions().GetScript();
    m_pLogMonitor->SetScript(&script);
    CScrWndStatus status(m_pChannel.get(), m_pLogMonitor.get());
    EXPECT_EQ(status.GetLabel(0), CStr(CScrWndStatus::eScriptLabelText));
    struct SCase
    {
        char const* m_pszName;
        int m_iSteps;
        std::uint8_t m_ubRun;
        std::uint16_t m_uiStep;
        std::uint16_t m_uiPercent;
        std::wstring m_sProgress;
        std::optional<std::uint16_t> m_oLine;
        std::uint8_t m_ubStateAfter;
    } const aCases[] = {
        {"step 2 of 8", 8, 1, 2, 25, L"25% of Steps Complete", 2, 1},
        {"step 0 of 3", 3, 1, 0, 0, L"0% of Steps Complete", 0, 1},
        {"step 1 of 3", 3, 1, 1, 33, L"33% of Steps Complete", 1, 1},
        {"no steps", 0, 1, 0, 100, L"100% of Steps Complete", 1, 2},
        {"script ended", 3, 3, 1, 0, L"", std::nullopt, 3},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // The number of steps comes from the channel, not from the script, so the cases can use 8,
        // 3 or 0 with the same document of 9 steps.
        m_pChannel->SetScriptState(c.m_iSteps);
        m_pChannel->SetScriptInfo(CStr(L"run.ZEZ"), 1);
        Status(SStatus{c.m_ubRun, c.m_uiStep, false, 0, 0, 0, {}});
        EXPECT_EQ(status.GetPercent(), c.m_uiPercent);
        EXPECT_EQ(status.GetProgressText(), c.m_sProgress);
        EXPECT_EQ(status.GetValue(0), L"run.ZEZ");
        // With no steps the last line stays.
        if (c.m_oLine)
            EXPECT_EQ(status.GetValue(1), script.GetStepLine(*c.m_oLine));
        else
            EXPECT_EQ(status.GetValue(1), L"");
        EXPECT_EQ(status.GetState(), c.m_ubStateAfter);
        // An idle status between cases, so that each one begins as a new run. It leaves the step
        // line as it was.
        Status(SStatus{0, 0, false, 0, 0, 0, {}});
    }
    m_pLogMonitor->SetScript(nullptr);
}

TEST(ScrAnlMonRecord, ReadsAndWritesTheReferenceImage)
{
    using namespace NScrAnlMonRef;
    SScrAnlMonRecord r;
    std::istringstream is(ksRecord);
    ASSERT_TRUE(r.Read(is));
    EXPECT_EQ(r.m_uiLogAvailable, 65535u);
    EXPECT_EQ(r.m_uiLogReceived, 700u);
    EXPECT_EQ(r.m_auiHighest[127], 382u);
    EXPECT_EQ(r.m_auiTaken[8], 1u);
    std::ostringstream os;
    r.Write(os);
    // Compared as whole strings, so a field written in another order or width fails even if Read
    // would accept it.
    EXPECT_EQ(os.str(), ksRecord);
    // Three images with a version that is not accepted, and one that ends too early.
    for (std::string const& s : {ksVersion2, ksLogVersion2, ksTableVersion0, ksShort})
    {
        SScrAnlMonRecord bad;
        // A value set beforehand shows that a failed Read leaves the record as it was. Read may
        // therefore hand over its values only after the whole image has been accepted.
        bad.m_uiLogReceived = 9;
        std::istringstream isBad(s);
        EXPECT_FALSE(bad.Read(isBad));
        EXPECT_TRUE(isBad.fail());
        EXPECT_EQ(bad.m_uiLogReceived, 9u);
    }
}
