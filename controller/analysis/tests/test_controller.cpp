// The dispatcher of a module: keys and front-end commands written into a real pipe, read by
// the module's virtual console and acted on by CController over an analyzer on a module
// with simple physics and a simulated time. Also the start record of the desktop program
// applied field by field, against records and outcomes from an independent script.
#include "analyzertestsupport.h"
#include "controller.h"
#include "controllerconsole.h"
#include "directory.h"
#include "messagequeue.h"
#include "taskuishared.h"
#include "virtualconsole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>

#include "frontend_start_ref.inc"

using namespace NAnalyzerTest;

namespace
{
using TBytes = std::vector<unsigned char>;
using SStart = CComOperTypes::SStartAnalysis;

// The module of the analyzer tests, which also keeps the calibration values it is given.
class CCountingLog : public CRecordingLog
{
public:
    // Counts the call and does not forward it to CRecordingLog, so a test reads here how often a
    // key cleared the front-end log.
    void ClearMessages() override { ++m_nCleared; }
    unsigned m_nCleared = 0;
};

// Both vectors grow by one entry per call, in call order. A test that compares the whole vector
// therefore checks the value and also that the call came exactly once.
class CRecordingModule : public CFakeModule
{
public:
    bool CalibrateTemperature(float f) override
    {
        m_vfTemperatures.push_back(f);
        return true;
    }
    bool CalibratePressure(float f) override
    {
        // Recorded first and then forwarded, so the fake module still does its own part. The
        // temperature override above forwards nothing and simply reports success.
        m_vfPressures.push_back(f);
        return CFakeModule::CalibratePressure(f);
    }
    std::vector<float> m_vfTemperatures;
    std::vector<float> m_vfPressures;
};

// The virtual console with its beeper counted instead of sounded.
class CCountingConsole : public CVirtualConsole
{
public:
    using CVirtualConsole::CVirtualConsole;
    // Sums the requested beeps, not the calls: one call with iCount 2 counts the same as two calls
    // with 1.
    void Beep(int iCount) override { m_nBeeps += iCount; }
    int m_nBeeps = 0;
};

// Adds the float as its four bytes in memory order, with no conversion. Writer and reader of the
// pipe share one process here, so the byte order agrees by itself.
void AppendFloat(TBytes& bytes, float f)
{
    unsigned char ab[4];
    std::memcpy(ab, &f, 4);
    bytes.insert(bytes.end(), ab, ab + 4);
}

// A code and the start record behind it, as the console process writes them.
TBytes StartCommand(EKeyCode eCode, SStart const& sStart)
{
    // The code takes byte 0 and the record starts at byte 1. No length travels with them, so the
    // reader has to know from the code alone how many bytes to take, and a field added behind the
    // record must follow in exactly the order the reader expects.
    TBytes bytes(1 + SStart::eSize);
    bytes[0] = eCode;
    std::memcpy(bytes.data() + 1, sStart.m_aubBytes, SStart::eSize);
    return bytes;
}

// Describes a run that is over quickly: no purges and two cycles. Only the insert varies between
// callers; a field not set here keeps what the default constructor of SStart gave it.
SStart ShortRun(std::uint32_t ulCup)
{
    SStart s;
    s.Set(SStart::culSampleCup, ulCup);
    s.Set(SStart::cfSampleMass, 10.0f);
    s.Set(SStart::clNumberOfPurges, 0);
    s.Set(SStart::clNumberOfCycles, 2);
    s.Set(SStart::cfPurgeFillPressure, 17.0f);
    s.Set(SStart::cfCycleFillPressure, 17.0f);
    s.Set(SStart::cfEquilibrationRate, 0.005f);
    s.Set(SStart::cfIntervalTime, 60.0f);
    s.Set(SStart::culMethod, 0u);
    s.Set(SStart::cfCellWallDensity, 1.5f);
    return s;
}

SStart RecordFromBytes(std::string const& s)
{
    SStart sStart;
    // An EXPECT, because the ASSERT macros return without a value and so cannot stand in a
    // function that returns a record.
    EXPECT_EQ(s.size(), std::size_t(SStart::eSize));
    // The smaller of the two sizes bounds the copy, so a reference string of the wrong length
    // reports the failure above but reads and writes within both buffers. A short one leaves the
    // tail of the record as constructed.
    std::memcpy(sStart.m_aubBytes, s.data(), std::min(s.size(), std::size_t(SStart::eSize)));
    return sStart;
}

// Joins the whole chain in one thread: a test writes bytes into m_iWrite, m_pVirtual reads them
// from m_iRead, and m_pController acts on them through m_pConsole and m_Analyzer. Nothing happens
// until a test calls ProcessAKey, so results can be checked as soon as that call returns.
class DispatcherTest : public ::testing::Test
{
public: // the dialogue table's checks look in as well
    DispatcherTest()
        : m_pRecords(std::make_unique<SSharedAnalysisInfo[]>(3)),
          m_Analyzer(&m_Module, &m_pRecords[0], &m_pRecords[1], &m_pRecords[2], &m_Log)
    {
        m_Analyzer.SetRoot(CSysRoot(m_Folder.Path().string()));
        // The queue is one instance for the whole process. Without clearing it here and in the
        // destructor, messages left by one test would turn up in the next one's display and
        // counts.
        CMessageQueue::Instance().Clear();
        Options().m_CalibrationData.ResetNominalVolumes(10, true);
        for (std::size_t i = 0; i < 3; ++i)
        {
            // Every insert gets volumes above zero, set after the nominal reset. With a cell
            // volume of 0 the analyze key is refused, as the keypad case
            // AnalyzeRefusedWithoutChamberVolumes shows, and no run would start.
            Options().m_CalibrationData.m_atCellVolume[i].SetValue(11.8427);
            Options().m_CalibrationData.m_atExpansionVolume[i].SetValue(8.5913);
        }
        int aiPipe[2];
        // EXPECT again: a constructor cannot return early through an ASSERT macro.
        EXPECT_EQ(::pipe2(aiPipe, O_CLOEXEC), 0);
        m_iRead = aiPipe[0];
        m_iWrite = aiPipe[1];
        // The consoles are built in the body, once the pipe exists and the default initializer of
        // m_pShared has run. Each object takes a raw pointer to the one before it, which fixes the
        // order of these three steps.
        m_pVirtual = std::make_unique<CCountingConsole>(m_iRead, &m_pShared->m_sScreenData,
                                                        m_pShared->m_ScrSystem);
        m_pConsole = std::make_unique<CControllerConsole>(m_pVirtual.get());
        m_pController = std::make_unique<CController>(m_pConsole.get(), &m_Analyzer, &m_Log, 1234);
    }
    ~DispatcherTest() override
    {
        // Taken down in the reverse order of construction, since each object was given a plain
        // pointer to the next. The resets are explicit because members are otherwise destroyed
        // only after this body, when both pipe ends would already be closed.
        m_pController.reset();
        m_pConsole.reset();
        m_pVirtual.reset();
        ::close(m_iWrite);
        ::close(m_iRead);
        CMessageQueue::Instance().Clear();
    }

    // Puts the bytes into the pipe without starting a turn. The same thread reads them later, so
    // everything written in advance must fit the pipe's buffer or this write would block for ever.
    // A failed ASSERT leaves only this helper; the calling test goes on.
    void Write(TBytes const& bytes)
    {
        ASSERT_EQ(::write(m_iWrite, bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    // One key and one turn of the dispatcher. It suits codes that stand alone; a code with data
    // behind it has to be written together with that data before ProcessAKey is called.
    void Key(unsigned char ub)
    {
        // The round brackets matter: TBytes(1, ub) is one byte of value ub, while braces would
        // make two bytes, 1 and ub.
        Write(TBytes(1, ub));
        m_pController->ProcessAKey();
    }
    // Sets the flag straight in the screen data that the virtual console was given at
    // construction, so it is in place for the next turn without any key being sent.
    void SetRemote(bool f) { m_pShared->m_sScreenData.m_ubRemote = f ? 1 : 0; }
    // Copies exactly 20 characters, the width of a display line, whether or not a terminator
    // follows. Comparisons therefore need the padding, a substr or TrimSpaces.
    std::string Line(int i) const { return std::string(m_pVirtual->GetLine(i), 20); }
    SSetupOptions& Options() { return m_Setup.Options(); }
    int Beeps() const { return m_pVirtual->m_nBeeps; }

    // The declaration order is needed: m_Analyzer is initialized with the addresses of m_Module,
    // m_pRecords and m_Log, so these must stand before it. Destruction runs backwards, so the
    // analyzer is gone before the objects it points to.
    CSetupScope m_Setup;
    NPcTest::CTempFolder m_Folder;
    CSimulatedTime m_Time;
    CRecordingModule m_Module;
    CCountingLog m_Log;
    std::unique_ptr<SSharedAnalysisInfo[]> m_pRecords;
    CAnalyzer m_Analyzer;
    std::unique_ptr<STaskUIShared> m_pShared = std::make_unique<STaskUIShared>();
    int m_iRead = -1;
    int m_iWrite = -1;
    std::unique_ptr<CCountingConsole> m_pVirtual;
    std::unique_ptr<CControllerConsole> m_pConsole;
    std::unique_ptr<CController> m_pController;
};

// ---- Start-up

TEST_F(DispatcherTest, ConstructionLabelsTheUnitAndSetsTheNominalCell)
{
    // The chamber has to be changed before a second controller is built, because the label and the
    // nominal volume are expected from the constructor alone; the fixture's own controller was
    // built with the earlier chamber.
    m_Module.m_iChamber = 100;
    m_pController = std::make_unique<CController>(m_pConsole.get(), &m_Analyzer, &m_Log, 1234);
    EXPECT_EQ(std::string(m_pVirtual->GetTopLine()), "Unit  SN1001  100cm3");
    EXPECT_EQ(Options().m_CalibrationData.GetNominalCellVolume(), 100);
}

TEST_F(DispatcherTest, InitializeShowsTheVersionAndReleasesThePressure)
{
    // One valve starts open, so finding all four closed at the end is the work of Initialize.
    // Clearing the log afterwards leaves only the commands that Initialize itself gives.
    m_Module.SetValves(eValveOpen, eValveClosed, eValveClosed, eValveClosed, false);
    m_Module.m_vsLog.clear();
    m_pController->Initialize();
    EXPECT_EQ(TrimSpaces(Line(1)),
              NNamedValues::VersionString(NNamedValues::eSetupLanguage).GetStringPtr());
    EXPECT_EQ(TrimSpaces(Line(2)), CControllerConsole::Text(NNamedValues::EValue(1300)));
    // Expansion, vent and bypass opened to let the gas out, then everything closed.
    ASSERT_GE(m_Module.m_vsLog.size(), 2u);
    EXPECT_EQ(m_Module.m_vsLog.front().substr(0, 7), "valves ");
    // The first and the last command must differ: a start-up that only closed the valves, by one
    // repeated command, would pass the state check below but never let the gas out.
    EXPECT_NE(m_Module.m_vsLog.front(), m_Module.m_vsLog.back());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_Module.GetValveState(EValve(i)), eValveClosed) << i;
}

// ---- Valves and the busy LED

TEST_F(DispatcherTest, ValveAndBusyLEDKeys)
{
    SetRemote(true); // else every turn ends with the busy LED off
    struct SCase
    {
        unsigned char ubKey;
        EValveState aeBefore[4];
        EValveState aeAfter[4];
        ELEDState eLED;
    };
    constexpr EValveState O = eValveOpen, X = eValveClosed;
    // For the first four keys the valve is the key less 128, for the next four the key less 132:
    // key 130 opens valve 2, key 134 closes it. Opening starts with all valves closed and closing
    // with all open, so a wrong or additional valve shows. Key 136 closes whatever is open, here
    // from a mixed state.
    SCase const asCases[] = {
        {128, {X, X, X, X}, {O, X, X, X}, eLEDOff}, {129, {X, X, X, X}, {X, O, X, X}, eLEDOff},
        {130, {X, X, X, X}, {X, X, O, X}, eLEDOff}, {131, {X, X, X, X}, {X, X, X, O}, eLEDOff},
        {132, {O, O, O, O}, {X, O, O, O}, eLEDOff}, {133, {O, O, O, O}, {O, X, O, O}, eLEDOff},
        {134, {O, O, O, O}, {O, O, X, O}, eLEDOff}, {135, {O, O, O, O}, {O, O, O, X}, eLEDOff},
        {136, {O, X, O, O}, {X, X, X, X}, eLEDOff}, {137, {X, X, X, X}, {X, X, X, X}, eLEDFlash},
        {138, {X, X, X, X}, {X, X, X, X}, eLEDOn},  {139, {X, X, X, X}, {X, X, X, X}, eLEDOff},
    };
    for (SCase const& c : asCases)
    {
        m_Module.SetValves(c.aeBefore[0], c.aeBefore[1], c.aeBefore[2], c.aeBefore[3], false);
        // Set before each key, so that eLEDOff behind a valve key means the key left the LED
        // alone, and the state left by one row cannot pass for the result of the next.
        m_Module.SetBusyLEDState(eLEDOff);
        Key(c.ubKey);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m_Module.GetValveState(EValve(i)), c.aeAfter[i])
                << "key " << int(c.ubKey) << " valve " << i;
        EXPECT_EQ(m_Module.GetBusyLEDState(), c.eLED) << "key " << int(c.ubKey);
    }
    // A beep is the dispatcher's answer to a key it has no action for, so silence shows that each
    // of the twelve codes was recognised.
    EXPECT_EQ(Beeps(), 0);
}

// The counterpart to key 137 in the table above: in remote mode it leaves the LED flashing, while
// here the end of the same turn has already switched it off.
TEST_F(DispatcherTest, OutsideRemoteModeEveryTurnEndsWithTheBusyLEDOff)
{
    Key(137);
    EXPECT_EQ(m_Module.GetBusyLEDState(), eLEDOff);
}

// Answers of the analyzer's questions and unknown codes reaching the idle loop only beep.
TEST_F(DispatcherTest, KeysWithoutActionBeepOnce)
{
    SetRemote(true);
    unsigned char const aubKeys[] = {140, 141, 151, 200, 'x'};
    int n = 0;
    for (unsigned char ub : aubKeys)
    {
        Key(ub);
        // Compares the running total, so each key has to add exactly one beep; two beeps for one
        // key and none for the next would fail at the first of them.
        EXPECT_EQ(Beeps(), ++n) << int(ub);
    }
    EXPECT_TRUE(m_Module.m_vsLog.empty()) << "no valve or operation command";
}

// ---- Calibration values from the desktop program

TEST_F(DispatcherTest, CalibrationValueKeys)
{
    SetRemote(true);
    TBytes temperature(1, eKeyTemperatureOffset);
    // 23.5 and the other values compared in this test as doubles are exact in binary, so plain
    // equality holds and widening from float to double changes nothing.
    AppendFloat(temperature, 23.5f);
    Write(temperature);
    // A single turn has to take the code and the four bytes behind it. Were the data left in the
    // pipe, the next command would be read from the middle of a number.
    m_pController->ProcessAKey();
    EXPECT_EQ(m_Module.m_vfTemperatures, std::vector<float>{23.5f});

    TBytes pressure(1, eKeyPressureScale);
    AppendFloat(pressure, 15.25f);
    Write(pressure);
    m_pController->ProcessAKey();
    EXPECT_EQ(m_Module.m_vfPressures, std::vector<float>{15.25f});

    Key(eKeyResetPressureCalibration);
    EXPECT_EQ(std::count(m_Module.m_vsLog.begin(), m_Module.m_vsLog.end(), "reset pressure"), 1);

    // Starts from the module's present calibration and changes three values, so the record stays
    // plausible and the comparison of the whole structure below shows that the other fields came
    // through unharmed.
    SCalibrationData sCal = m_Module.m_sCalibration;
    sCal.m_fPressureScale = 2.5e-6f;
    sCal.m_afCellVolume[1] = 4.25f;
    sCal.m_afExpansionVolume[2] = 7.75f;
    TBytes cal(1 + SCalibrationData::eSize);
    cal[0] = eKeySetAMCalibration;
    std::memcpy(cal.data() + 1, &sCal, SCalibrationData::eSize);
    Write(cal);
    m_pController->ProcessAKey();
    EXPECT_EQ(m_Module.m_sCalibration, sCal);
    // The one command has two destinations: the module receives the whole record, and the set-up
    // takes over the cell and expansion volumes for each insert. Indexes 1 and 2 are used so that
    // a mix-up with insert 0 would show.
    EXPECT_DOUBLE_EQ(Options().m_CalibrationData.m_atCellVolume[1].GetValue(), 4.25);
    EXPECT_DOUBLE_EQ(Options().m_CalibrationData.m_atExpansionVolume[2].GetValue(), 7.75);
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(DispatcherTest, ClearMessageQueueKeyEmptiesTheQueueSilently)
{
    SetRemote(true);
    CMessageQueue::Instance().m_aQueues[CMessageQueue::eQueueError].push_back(
        CMessage("first", "second"));
    Key(eKeyClearMessageQueue);
    EXPECT_TRUE(CMessageQueue::Instance().m_aQueues[CMessageQueue::eQueueError].empty());
    EXPECT_EQ(Beeps(), 0);
}

// ---- Operations started by the desktop program

TEST_F(DispatcherTest, StartAnalysisRunsWithTheRecordsConditions)
{
    SetRemote(true);
    // Put at 102 beforehand, so the 103 expected after the run can only come from the start
    // command.
    Options().m_ReportOptions.m_tDisplayMode.SetValue(NNamedValues::EValue(102));
    m_Module.m_dSample = 5.0;
    Write(StartCommand(eKeyStartAnalysis, ShortRun(0)));
    // The complete run takes place inside this one call, in simulated time. When it returns, the
    // collected data are final and the operation is back to eNone.
    m_pController->ProcessAKey();

    ASSERT_NE(m_Analyzer.GetCurrentData(), nullptr);
    CCollectedData const& data = *m_Analyzer.GetCurrentData();
    EXPECT_EQ(data.m_eAnalysisType, CCollectedData::eAnalysis);
    EXPECT_EQ(data.m_nCycles, 2);
    EXPECT_EQ(Options().m_AnalysisParameters.m_tCycleCount.GetValue(), 2);
    EXPECT_EQ(Options().m_AnalysisParameters.m_tPurgeCount.GetValue(), 0);
    EXPECT_DOUBLE_EQ(data.m_Parameters.m_tSampleMass.GetValue(), 10.0);
    EXPECT_EQ(Options().m_ReportOptions.m_tDisplayMode.GetValue(), 103);
    EXPECT_EQ(m_Analyzer.GetOperation(), NOperation::eNone);
}

// Two inserts arrive with a calibration command: one in the record and one as the last byte. The
// record's goes into the set-up, the last byte decides the run only. With 2 in the record and 0 in
// the byte, the calibration runs on 0 and the set-up keeps 2. A byte that is no insert leaves the
// run on the record's.
struct SInsertCase
{
    char const* pszName;
    EKeyCode eCode;
    std::uint32_t ulRecordCup;
    signed char sbCommandCup;
    std::int32_t iRunCup;   // the insert the calibration ran on
    std::int32_t iSetupCup; // the set-up's current insert afterwards
    bool fNeedsWholeByte;   // the console must hand on the insert byte, not a flag
};

// Adds nothing to the fixture but the parameter, so the cases share its pipe, analyzer and
// volumes, each with a fresh set.
class DispatcherInsertTest : public DispatcherTest,
                             public ::testing::WithParamInterface<SInsertCase>
{
};

TEST_P(DispatcherInsertTest, CommandInsertDecidesTheRun)
{
    SInsertCase const& c = GetParam();
    // Asks the compiler for the return type of GetFrontEndInsert. If it is bool, inserts 2 and -1
    // both arrive as 1, and the cases that depend on the full byte are skipped; 0 and 1 survive
    // the conversion and are tested either way.
    if (c.fNeedsWholeByte && std::is_same_v<decltype(m_pVirtual->GetFrontEndInsert()), bool>)
        GTEST_SKIP() << "the virtual console keeps the insert byte but hands on only a flag";
    SetRemote(true);
    TBytes bytes = StartCommand(c.eCode, ShortRun(c.ulRecordCup));
    // The order on the pipe is code, record, then for the scale command alone the standard volume,
    // and the insert byte last. Appending the float after the insert would shift every byte read
    // from there on.
    if (c.eCode == eKeyVolumeScale)
        AppendFloat(bytes, 3.5f);
    // The cast turns -1 into 255, the byte the dispatcher has to recognise as no insert.
    bytes.push_back(static_cast<unsigned char>(c.sbCommandCup));
    Write(bytes);
    m_pController->ProcessAKey();

    ASSERT_NE(m_Analyzer.GetCurrentData(), nullptr);
    CCollectedData const& data = *m_Analyzer.GetCurrentData();
    EXPECT_EQ(data.m_eAnalysisType, c.eCode == eKeyZeroVolume ? CCollectedData::eOffsetCalibration
                                                              : CCollectedData::eSlopeCalibration);
    EXPECT_EQ(data.m_Parameters.m_eSampleCup, c.iRunCup);
    EXPECT_EQ(Options().m_CalibrationData.m_eSampleCup, c.iSetupCup);
    if (c.eCode == eKeyVolumeScale)
    {
        EXPECT_DOUBLE_EQ(data.m_Parameters.m_tCalStdVolume.GetValue(), 3.5);
        auto const ubCup = static_cast<unsigned char>(c.sbCommandCup);
        // Guards the index: 255 would lie outside the reference volumes. The volume is filed under
        // the insert of the command, not of the record: with 0 in the record and 2 in the byte,
        // entry 2 must hold 3.5.
        if (SCalibrationDataSetup::IsCup(ubCup))
        {
            EXPECT_DOUBLE_EQ(Options().m_CalibrationData.m_atReferenceVolume[ubCup].GetValue(),
                             3.5);
        }
    }
}

// pszName becomes part of the test's name, so it must be unique in the list and hold only letters,
// digits and underscores, hence Minus1 for -1.
INSTANTIATE_TEST_SUITE_P(
    Commands, DispatcherInsertTest,
    ::testing::Values(SInsertCase{"OffsetCommandInsert0", eKeyZeroVolume, 2, 0, 0, 2, false},
                      SInsertCase{"OffsetCommandInsert1", eKeyZeroVolume, 0, 1, 1, 0, false},
                      SInsertCase{"OffsetCommandInsert2", eKeyZeroVolume, 1, 2, 2, 1, true},
                      // -1 as an unsigned byte is no insert: the record's stays.
                      SInsertCase{"OffsetCommandInsertMinus1", eKeyZeroVolume, 1, -1, 1, 1, true},
                      SInsertCase{"ScaleCommandInsert1", eKeyVolumeScale, 0, 1, 1, 0, false},
                      SInsertCase{"ScaleCommandInsert2", eKeyVolumeScale, 0, 2, 2, 0, true}),
    [](::testing::TestParamInfo<SInsertCase> const& info) { return info.param.pszName; });

// ---- Idle display and messages

TEST_F(DispatcherTest, IdleValueLineAlternatesEveryTwoSeconds)
{
    std::string sSeen;
    for (int i = 0; i < 16; ++i)
    {
        // No key is written, so each pass is a pure idle turn. Sixteen turns with four characters
        // each make 64 characters in sSeen.
        m_pController->ProcessAKey();
        sSeen += Line(2).substr(0, 4);
    }
    // Pressure first; the start-up's own waits have already used part of the first period.
    ASSERT_EQ(sSeen.substr(0, 4), "P = ");
    // A turn lasts 0.4 s: after the first switch, five turns of each in turn.
    std::size_t const uiFirst = sSeen.find("T = ");
    ASSERT_NE(uiFirst, std::string::npos);
    std::string sRuns;
    // Takes the first letter of ten turns, 40 characters in steps of four. Two seconds at 0.4 s a
    // turn make five turns for each value, so the ten letters cover one full period of each.
    for (std::size_t i = uiFirst; i < uiFirst + 40 && i < sSeen.size(); i += 4)
        sRuns += sSeen[i];
    EXPECT_EQ(sRuns, std::string("TTTTTPPPPP").substr(0, sRuns.size()));
    // Needed because the comparison above is cut to the length of sRuns and would accept a short
    // run. Ten letters are there only if the first switch comes by the seventh turn: 64 less 40
    // leaves offset 24.
    EXPECT_EQ(sRuns.size(), 10u);
    EXPECT_EQ(Line(0).substr(0, 7), "       ") << "the valve states";
    EXPECT_EQ(Line(1).substr(0, 6), CControllerConsole::Text(NNamedValues::EValue(1000)));
}

// The reload line's last column marks errors and undelivered reports, not results.
TEST_F(DispatcherTest, IdleReloadLineMarksWaitingErrorsAndReports)
{
    struct SCase
    {
        char const* pszName;
        CMessageQueue::EQueue eQueue;
        char chMark;
    };
    for (SCase const& c : {SCase{"error", CMessageQueue::eQueueError, '*'},
                           SCase{"report", CMessageQueue::eQueueOutput, '*'},
                           SCase{"result", CMessageQueue::eQueueResult, ' '}})
    {
        // Each queue goes through three turns: empty, with one message, empty again. The outer two
        // show that the mark follows the present content of the queues and is neither left over
        // from the last case nor stuck once set.
        auto& queue = CMessageQueue::Instance();
        queue.Clear();
        m_pController->ProcessAKey();
        EXPECT_EQ(Line(1)[19], ' ') << c.pszName << ": nothing queued";
        queue.m_aQueues[c.eQueue].push_back(CMessage("queued", "detail"));
        m_pController->ProcessAKey();
        EXPECT_EQ(Line(1).substr(0, 6), CControllerConsole::Text(NNamedValues::EValue(1000)));
        EXPECT_EQ(Line(1)[19], c.chMark) << c.pszName;
        queue.Clear();
        m_pController->ProcessAKey();
        EXPECT_EQ(Line(1)[19], ' ') << c.pszName << ": the mark goes with the messages";
    }
}

TEST_F(DispatcherTest, OverrangePressureShowsTheErrorAndBeepsEveryTenSeconds)
{
    // 30 / 2.56e-6 is about 11718750 counts; with the 635813 added, the raw reading is about
    // 12354563, well inside a 32-bit integer.
    m_Module.m_lRawOverride = 635813 + static_cast<std::int32_t>(30.0 / 2.56e-6); // 30 psig
    m_pController->ProcessAKey();
    EXPECT_EQ(Line(1).substr(0, 8), "USR_ERR:");
    EXPECT_EQ(TrimSpaces(Line(2)), "Pressure overrange");
    EXPECT_EQ(Beeps(), 1);
    // Pressure turns alternate with temperature turns; the beeps keep 10 s apart.
    std::vector<double> vdBeeps{CSimulatedTime::Seconds()};
    for (int i = 0; i < 100; ++i)
    {
        int const n = Beeps();
        // Read before the turn, because the turn itself moves the simulated clock on. At 0.4 s a
        // turn the hundred passes cover about 40 s, enough for the three beeps asked for below.
        double const dNow = CSimulatedTime::Seconds();
        m_pController->ProcessAKey();
        if (Beeps() > n)
            vdBeeps.push_back(dNow);
    }
    ASSERT_GE(vdBeeps.size(), 3u);
    // Only a lower limit is checked: a beep that falls due during a temperature turn has to wait
    // for the next pressure turn. The 1e-9 absorbs rounding in the summed simulated time.
    for (std::size_t i = 1; i < vdBeeps.size(); ++i)
        EXPECT_GE(vdBeeps[i] - vdBeeps[i - 1], 10.0 - 1e-9) << i;
}

TEST_F(DispatcherTest, RemoteModeLeavesTheScreenAndTheLEDAlone)
{
    // Lines and LED are first given values that an idle turn outside remote mode would overwrite.
    // One turn without a key and one with a key follow, and both must leave them as they are; the
    // expected lines carry the padding to 20 characters.
    SetRemote(true);
    m_pVirtual->SetLine(1, "remote line 1");
    m_pVirtual->SetLine(2, "remote line 2");
    m_Module.SetBusyLEDState(eLEDOn);
    m_pController->ProcessAKey();
    Key(150);
    EXPECT_EQ(Line(1), "remote line 1       ");
    EXPECT_EQ(Line(2), "remote line 2       ");
    EXPECT_EQ(m_Module.GetBusyLEDState(), eLEDOn);
}

TEST_F(DispatcherTest, ChangeKeyShowsQueuedMessagesUntilAnotherKey)
{
    // Nothing queued: the idle display comes back in the same turn.
    m_pVirtual->SetLine(1, "stale");
    Key(eKeyChange);
    EXPECT_FALSE(m_pController->IsMessageShown());
    // Five letters and 15 blanks give the 20 characters that Line returns, so the comparison fails
    // if the old text is still there.
    EXPECT_NE(Line(1), std::string("stale").append(15, ' '));

    auto& queue = CMessageQueue::Instance();
    queue.m_aQueues[CMessageQueue::eQueueError].push_back(CMessage("Error one", "detail 1"));
    queue.m_aQueues[CMessageQueue::eQueueResult].push_back(CMessage("Result two", "detail 2"));
    Key(eKeyChange);
    EXPECT_TRUE(m_pController->IsMessageShown());
    EXPECT_EQ(Line(1).substr(0, 9), "Error one");
    // No key: the message stays.
    m_pController->ProcessAKey();
    EXPECT_EQ(Line(1).substr(0, 9), "Error one");
    Key(eKeyChange);
    EXPECT_EQ(Line(1).substr(0, 10), "Result two");
    // Clear removes the shown message; the queue has nothing after it.
    Key(eKeyClear);
    // Clear takes away only the message on show. The error stays queued, yet the viewing ends,
    // since the viewer does not go back to earlier messages by itself; the next change key finds
    // the error again.
    EXPECT_EQ(queue.m_aQueues[CMessageQueue::eQueueResult].size(), 0u);
    EXPECT_FALSE(m_pController->IsMessageShown());
    // Any other key ends the viewing and rewinds the viewer.
    Key(eKeyChange);
    EXPECT_EQ(Line(1).substr(0, 9), "Error one");
    Key(139);
    EXPECT_FALSE(m_pController->IsMessageShown());
    EXPECT_NE(Line(1).substr(0, 9), "Error one");
    Key(eKeyChange);
    EXPECT_EQ(Line(1).substr(0, 9), "Error one") << "the viewer starts at the first again";
}

TEST_F(DispatcherTest, ReportKeysClearTheFrontEndLogButTransmitDoesNot)
{
    struct SCase
    {
        unsigned char ubKey;
        unsigned nCleared;
    };
    SCase const asCases[] = {{eKeyPrint, 1}, {eKeyTransmit, 0}, {eKeyReview, 1}};
    for (SCase const& c : asCases)
    {
        // The count adds up over the life of the fixture, so it starts from zero for each key. No
        // analysis is run beforehand: the log is cleared whether or not there is a report to give
        // out.
        m_Log.m_nCleared = 0;
        Key(c.ubKey);
        EXPECT_EQ(m_Log.m_nCleared, c.nCleared) << int(c.ubKey);
    }
}

// ---- Turns and messages

TEST_F(DispatcherTest, AShownMessageWaitsOneStepPerTurnAndAChangeKeyNone)
{
    CMessageQueue::Instance().m_aQueues[CMessageQueue::eQueueError].push_back(
        CMessage("Error one", "detail 1"));
    double const dStart = CSimulatedTime::Seconds();
    Key(eKeyChange);
    // Exact equality is right here although these are doubles: the clock must not have been moved
    // at all.
    EXPECT_EQ(CSimulatedTime::Seconds(), dStart) << "the message turn ends at once";
    // Without a key the turn rests one step rather than polling the pipe without pause.
    m_pController->ProcessAKey();
    EXPECT_NEAR(CSimulatedTime::Seconds() - dStart, CController::cdIdleStep, 1e-9);
    EXPECT_EQ(Line(1).substr(0, 9), "Error one");
}

TEST_F(DispatcherTest, AStartRecordThatBreaksOffStartsNothing)
{
    SetRemote(true);
    TBytes bytes = StartCommand(eKeyStartAnalysis, ShortRun(0));
    // Keeps the code and the first 99 bytes of the record. Closing the write end afterwards is
    // what lets the reader find the end of the data; with that end still open, a blocking read
    // would wait for the rest for ever.
    bytes.resize(100);
    Write(bytes);
    ::close(m_iWrite);
    m_iWrite = ::open("/dev/null", O_WRONLY | O_CLOEXEC); // for the fixture's close
    m_pController->ProcessAKey();
    EXPECT_EQ(m_Analyzer.GetCurrentData(), nullptr);
    // A start that is accepted sets the display mode to 103, as the run test above shows. The 102
    // found here means that no part of the broken record was applied.
    EXPECT_EQ(Options().m_ReportOptions.m_tDisplayMode.GetValue(), 102);
    EXPECT_EQ(Beeps(), 0);
}

// ---- Keypad operations, with the console's own editors reading the keys from the pipe

// A script that runs out would leave an editor waiting for ever; in simulated time that
// shows as hours passing, which no dialogue here takes.
void BoundedSleep(std::uint64_t ullMicroseconds)
{
    // The clock is moved first and checked afterwards. Beyond six simulated hours the process is
    // aborted, because a reported test failure would not bring the control back out of an editor
    // that keeps polling for a key.
    SimulatedSleep(ullMicroseconds);
    if (CSimulatedTime::Seconds() > 6 * 3600.0)
    {
        std::fprintf(stderr, "a keypad dialogue is still waiting for keys\n");
        std::abort();
    }
}

// One dialogue as a script. fnPrepare may be null and is then passed over; fnCheck is called
// without a test, so each case must supply it. sKeys holds every key, including the one that opens
// the dialogue.
struct SKeypadCase
{
    char const* pszName;
    std::function<void(DispatcherTest&)> fnPrepare;
    std::string sKeys;
    std::function<void(DispatcherTest&)> fnCheck;
};

class DispatcherKeypadTest : public DispatcherTest,
                             public ::testing::WithParamInterface<SKeypadCase>
{
};

bool Logged(CFakeModule const& m, std::string const& sPrefix)
{
    // rfind with position 0 can match only at the very start, so this asks whether an entry begins
    // with the prefix; entries may carry further text behind it.
    return std::any_of(m.m_vsLog.begin(), m.m_vsLog.end(),
                       [&](std::string const& s) { return s.rfind(sPrefix, 0) == 0; });
}

TEST_P(DispatcherKeypadTest, Dialogue)
{
    SKeypadCase const& c = GetParam();
    SetSleeper(&BoundedSleep);
    // These defaults keep a run short: no purges, two cycles. They are set before fnPrepare, so a
    // case can still replace them.
    Options().m_AnalysisParameters.m_tPurgeCount.SetValue(0);
    Options().m_AnalysisParameters.m_tCycleCount.SetValue(2);
    Options().m_AnalysisParameters.m_tCycleFillPressure.SetValue(17.0);
    m_Module.m_dSample = 5.0;
    if (c.fnPrepare)
        c.fnPrepare(*this);
    // The whole script is in the pipe before the turn begins. ProcessAKey takes the first key, and
    // the editors it opens read the rest from the same pipe. The conversion to unsigned char
    // restores codes that are negative as a signed char.
    Write(TBytes(c.sKeys.begin(), c.sKeys.end()));
    m_pController->ProcessAKey();
    c.fnCheck(*this);
    EXPECT_EQ(m_Module.GetBusyLEDState(), eLEDOff) << "the idle turn's end";
}

// In the braces of sKeys a constant that does not fit into char would be a forbidden narrowing.
// These constants and the char casts in the cases do the conversion beforehand.
constexpr char ccEnter = eKeyEnter, ccDone = eKeyDone, ccEscape = eKeyEscape;

INSTANTIATE_TEST_SUITE_P(
    Keys, DispatcherKeypadTest,
    ::testing::Values(
        SKeypadCase{"ZeroMenuEscape",
                    nullptr,
                    {char(eKeyZero), ccEscape},
                    [](DispatcherTest& t)
                    {
                        EXPECT_FALSE(Logged(t.m_Module, "zero"));
                        EXPECT_EQ(t.m_Analyzer.GetCurrentData(), nullptr);
                    }},
        SKeypadCase{"ZeroPressure",
                    nullptr,
                    {char(eKeyZero), ccEnter, ccEnter},
                    [](DispatcherTest& t) { EXPECT_TRUE(Logged(t.m_Module, "zero")); }},
        SKeypadCase{"ZeroPressureConfirmationDone",
                    nullptr,
                    {char(eKeyZero), ccEnter, ccDone},
                    [](DispatcherTest& t) { EXPECT_FALSE(Logged(t.m_Module, "zero")); }},
        SKeypadCase{"ZeroVolume",
                    nullptr,
                    {char(eKeyZero), '2', ccEnter, ccEnter},
                    [](DispatcherTest& t)
                    {
                        // The digit 2 picks the entry in the zero menu, the first enter accepts
                        // it, and the second one starts the calibration. The same keys without the
                        // digit zero the pressure instead.
                        ASSERT_NE(t.m_Analyzer.GetCurrentData(), nullptr);
                        EXPECT_EQ(t.m_Analyzer.GetCurrentData()->m_eAnalysisType,
                                  CCollectedData::eOffsetCalibration);
                        EXPECT_EQ(t.m_Analyzer.GetCurrentData()->m_nCycles, 2);
                    }},
        SKeypadCase{"ZeroVolumeStoredNotStarted",
                    [](DispatcherTest& t)
                    { t.m_Analyzer.GetParameters().m_tCupMass.SetValue(3.0); },
                    {char(eKeyZero), '2', ccEnter, ccDone},
                    [](DispatcherTest& t)
                    {
                        // Done at the last prompt stores the parameters but starts no run. The cup
                        // mass was put at 3 beforehand, so the 0 proves that the storing took
                        // place.
                        EXPECT_EQ(t.m_Analyzer.GetCurrentData(), nullptr);
                        EXPECT_EQ(t.m_Analyzer.GetParameters().m_tCupMass.GetValue(), 0.0)
                            << "no cup mass asked for: 0 g stored";
                    }},
        SKeypadCase{"AnalyzeWithoutPrompts",
                    nullptr,
                    {char(eKeyAnalyze), ccEnter},
                    [](DispatcherTest& t)
                    {
                        // Display mode is left at the fixture's, in which enter alone starts the
                        // run. The next two cases switch to 103 to have the sample mass asked for.
                        ASSERT_NE(t.m_Analyzer.GetCurrentData(), nullptr);
                        EXPECT_EQ(t.m_Analyzer.GetCurrentData()->m_eAnalysisType,
                                  CCollectedData::eAnalysis);
                        EXPECT_EQ(t.m_Analyzer.GetCurrentData()->m_nCycles, 2);
                        EXPECT_EQ(t.m_Log.m_nCleared, 1u);
                    }},
        SKeypadCase{
            "AnalyzeSampleMassStoredByDone",
            [](DispatcherTest& t)
            { t.Options().m_ReportOptions.m_tDisplayMode.SetValue(NNamedValues::EValue(103)); },
            {char(eKeyAnalyze), '7', ccDone},
            [](DispatcherTest& t)
            {
                EXPECT_EQ(t.m_Analyzer.GetCurrentData(), nullptr);
                EXPECT_DOUBLE_EQ(t.m_Analyzer.GetParameters().m_tSampleMass.GetValue(), 7.0);
            }},
        SKeypadCase{
            "AnalyzeSampleMassEscapeKeepsNothing",
            [](DispatcherTest& t)
            {
                t.Options().m_ReportOptions.m_tDisplayMode.SetValue(NNamedValues::EValue(103));
                t.m_Analyzer.GetParameters().m_tSampleMass.SetValue(1.0);
            },
            {char(eKeyAnalyze), '7', ccEscape},
            [](DispatcherTest& t)
            {
                // Unlike done, escape drops what was typed: the mass is still the 1 set beforehand
                // and not the 7 from the script.
                EXPECT_EQ(t.m_Analyzer.GetCurrentData(), nullptr);
                EXPECT_DOUBLE_EQ(t.m_Analyzer.GetParameters().m_tSampleMass.GetValue(), 1.0);
            }},
        SKeypadCase{"AnalyzeRefusedWithoutChamberVolumes",
                    [](DispatcherTest& t)
                    { t.Options().m_CalibrationData.m_atCellVolume[0].SetValue(0.0); },
                    {char(eKeyAnalyze)},
                    [](DispatcherTest& t)
                    {
                        // The script holds the analyze key alone, so the refusal has to come
                        // before any editor opens; a prompt would wait for keys until BoundedSleep
                        // aborts.
                        EXPECT_EQ(t.m_Analyzer.GetCurrentData(), nullptr);
                        auto const& q =
                            CMessageQueue::Instance().m_aQueues[CMessageQueue::eQueueError];
                        ASSERT_EQ(q.size(), 1u);
                        EXPECT_EQ(q.front().GetFirstLine(), "DTA_ERR: Chamber");
                        EXPECT_EQ(q.front().GetSecondLine(), "volumes must be > 0");
                    }},
        SKeypadCase{"ResetPressureCalibrationYes",
                    nullptr,
                    {char(eKeyCalibrate), '6', ccEnter, '2', ccEnter},
                    [](DispatcherTest& t) { EXPECT_TRUE(Logged(t.m_Module, "reset pressure")); }},
        SKeypadCase{"ResetPressureCalibrationNo",
                    nullptr,
                    {char(eKeyCalibrate), '6', ccEnter, ccEnter},
                    [](DispatcherTest& t) { EXPECT_FALSE(Logged(t.m_Module, "reset pressure")); }},
        SKeypadCase{"CalibrateMenuEscape",
                    nullptr,
                    {char(eKeyCalibrate), ccEscape},
                    [](DispatcherTest& t) { EXPECT_TRUE(t.m_Module.m_vsLog.empty()); }},
        SKeypadCase{"CalibrateTemperature",
                    nullptr,
                    {char(eKeyCalibrate), '2', ccEnter, '2', '4', ccEnter},
                    [](DispatcherTest& t)
                    { EXPECT_EQ(t.m_Module.m_vfTemperatures, std::vector<float>{24.0f}); }},
        SKeypadCase{"ManualModeTogglesAndClosesFillOnLeaving",
                    nullptr,
                    {char(eKeyManual), '7', '9', '5', 'q', ccEscape},
                    [](DispatcherTest& t)
                    {
                        // Leaving manual mode is not a full reset: vent and bypass stay open as
                        // the keys left them, while fill must be closed and averaging switched
                        // off.
                        EXPECT_EQ(t.m_Module.GetValveState(SAMStatus::eValveFill), eValveClosed);
                        EXPECT_EQ(t.m_Module.GetValveState(SAMStatus::eValveVent), eValveOpen);
                        EXPECT_EQ(t.m_Module.GetValveState(SAMStatus::eValveBypass), eValveOpen);
                        EXPECT_FALSE(t.m_Module.m_fAveraging);
                        EXPECT_EQ(t.Beeps(), 1) << "'q' is no manual key";
                    }}),
    [](::testing::TestParamInfo<SKeypadCase> const& info) { return info.param.pszName; });

// ---- The start record, field by field

double Observed(std::string const& sName, CAnalyzer& a, SSetupOptions& o,
                SSharedAnalysisInfo const& r)
{
    // p holds the parameters of the analyzer's run, s those of the set-up. Insert and method exist
    // in both and can differ, so the table below has a separate name for each place.
    SAnalysisParameters const& p = a.GetParameters();
    SAnalysisParametersSetup const& s = o.m_AnalysisParameters;
    using F = std::function<double()>;
    // Everything is brought to double, so counts, choices, flags and pressures go through one
    // comparison. The functions capture by reference, which is sound because the map lives only
    // for this call, and only the one asked for is run.
    std::map<std::string, F> const m = {
        {"DisplayMode", [&] { return double(o.m_ReportOptions.m_tDisplayMode.GetValue()); }},
        {"SampleMass", [&] { return p.m_tSampleMass.GetValue(); }},
        {"CupMass", [&] { return p.m_tCupMass.GetValue(); }},
        {"CupDensity", [&] { return p.m_tCupDensity.GetValue(); }},
        {"Cup", [&] { return double(p.m_eSampleCup); }},
        {"SetupCup", [&] { return double(o.m_CalibrationData.m_eSampleCup); }},
        {"Purges", [&] { return double(s.m_tPurgeCount.GetValue()); }},
        {"PurgesMin", [&] { return double(s.m_tPurgeCount.GetMinimum()); }},
        {"PurgesMax", [&] { return double(s.m_tPurgeCount.GetMaximum()); }},
        {"PurgeFillPressure", [&] { return s.m_tPurgeFillPressure.GetValue(); }},
        {"Cycles", [&] { return double(s.m_tCycleCount.GetValue()); }},
        {"CyclesMin", [&] { return double(s.m_tCycleCount.GetMinimum()); }},
        {"CyclesMax", [&] { return double(s.m_tCycleCount.GetMaximum()); }},
        {"CycleFillPressure", [&] { return s.m_tCycleFillPressure.GetValue(); }},
        {"EquilibrationMode", [&] { return double(s.m_tEquilibrationMode.GetValue()); }},
        {"EquilibrationRate", [&] { return s.m_tEquilibrationRate.GetValue(); }},
        {"Interval", [&] { return double(s.m_tIntervalTime.GetValue()); }},
        {"IntervalMin", [&] { return double(s.m_tIntervalTime.GetMinimum()); }},
        {"IntervalMax", [&] { return double(s.m_tIntervalTime.GetMaximum()); }},
        {"UseRunPrecision", [&] { return double(s.m_tUseRunPrecision.GetValue()); }},
        {"PercentFullScale", [&] { return s.m_tRunPrecision.GetValue(); }},
        {"SetupMethod", [&] { return double(s.m_tAnalysisMethod.GetValue()); }},
        {"Method", [&] { return double(p.m_tAnalysisMethod.GetValue()); }},
        {"CellWallDensity", [&] { return s.m_tCellWallDensity.GetValue(); }},
        {"InitialPressure", [&] { return p.m_tInitialPressure.GetValue(); }},
        {"PressureIncrement", [&] { return p.m_tPressureIncrement.GetValue(); }},
        {"FinalPressure", [&] { return p.m_tFinalPressure.GetValue(); }},
        {"LowPressure", [&] { return p.m_tLowPressure.GetValue(); }},
        {"FracturePressure", [&] { return p.m_tFracturePressure.GetValue(); }},
        {"SampleVolumeBy", [&] { return double(p.m_tSampleVolumeBy.GetValue()); }},
        {"Shape", [&] { return double(p.m_tShapeType.GetValue()); }},
        {"MeasureCellBy", [&] { return double(p.m_tMeasureCellBy.GetValue()); }},
        {"EdgeLength", [&] { return p.m_tEdgeLength.GetValue(); }},
        {"CylinderDiameter", [&] { return p.m_tCylinderDiameter.GetValue(); }},
        {"CylinderHeight", [&] { return p.m_tCylinderHeight.GetValue(); }},
        {"LongestEdge", [&] { return p.m_tLongestEdge.GetValue(); }},
        {"ShortestEdge", [&] { return p.m_tShortestEdge.GetValue(); }},
        {"RemainingEdge", [&] { return p.m_tRemainingEdge.GetValue(); }},
        {"ChordLength", [&] { return p.m_tChordLength.GetValue(); }},
        {"CellDiameter", [&] { return p.m_tCellDiameter.GetValue(); }},
        {"NumberOfPieces", [&] { return double(p.m_tNumberOfPieces.GetValue()); }},
        {"CubeSkins", [&] { return double(p.m_tCubeSkins.GetValue()); }},
        {"CylinderSkins", [&] { return double(p.m_tCylinderSkins.GetValue()); }},
        {"LargeSkins", [&] { return double(p.m_tLargeSkins.GetValue()); }},
        {"SmallSkins", [&] { return double(p.m_tSmallSkins.GetValue()); }},
        {"RemainingSkins", [&] { return double(p.m_tRemainingSkins.GetValue()); }},
        {"GeometricVolume", [&] { return p.m_tGeometricVolume.GetValue(); }},
        {"ActiveArea", [&] { return p.m_tActiveArea.GetValue(); }},
        {"RecordP1", [&] { return double(p.m_fRecordP1Equilibration); }},
        {"P1RecordOption", [&] { return double(p.m_ulP1RecordOption); }},
        {"P1Readings", [&] { return double(p.m_ulP1EquilibrationSize); }},
        {"P1Ring", [&] { return double(r.m_aEquilibration[0].m_ulDataSize); }},
        {"RecordP2", [&] { return double(p.m_fRecordP2Equilibration); }},
        {"P2RecordOption", [&] { return double(p.m_ulP2RecordOption); }},
        {"P2Readings", [&] { return double(p.m_ulP2EquilibrationSize); }},
        {"P2Ring", [&] { return double(r.m_aEquilibration[1].m_ulDataSize); }},
    };
    auto const it = m.find(sName);
    // A name in the reference table without an accessor is reported as a failure of its own; the
    // -1 is merely a value to return and says nothing about the analyzer.
    if (it == m.end())
    {
        ADD_FAILURE() << "no accessor for " << sName;
        return -1;
    }
    return it->second();
}

TEST(FrontEndStartRecord, AppliedFieldByField)
{
    CSetupScope scope;
    CSimulatedTime time;
    CFakeModule module;
    CRecordingLog log;
    auto pRecords = std::make_unique<SSharedAnalysisInfo[]>(3);
    CAnalyzer analyzer(&module, &pRecords[0], &pRecords[1], &pRecords[2], &log);
    // Readings counted before the record start again from none.
    pRecords[0].m_aEquilibration[0].AddEquilibrationPoint(3, 1.0f);
    // One analyzer and one set-up serve all cases, so a value that a record does not touch can
    // carry over from the case before. The order of the cases is therefore part of the test.
    for (auto const& c : NFrontEndStartRef::kCases)
    {
        analyzer.SetFrontEndAnalysisParameters(RecordFromBytes(*c.m_psRecord));
        for (std::size_t i = 0; i < c.m_nExpected; ++i)
        {
            auto const& e = c.m_pExpected[i];
            // Compared exactly, with no tolerance, so the table must give the very double the
            // analyzer holds. The float 0.005f, for instance, becomes about 0.00499999989 when
            // widened, not 0.005.
            EXPECT_EQ(Observed(e.m_pszName, analyzer, scope.Options(), pRecords[0]), e.m_dValue)
                << c.m_pszTitle << ": " << e.m_pszName;
        }
        EXPECT_EQ(pRecords[0].m_aEquilibration[0].m_aulCount[3], 0u) << c.m_pszTitle;
    }
}

TEST(FrontEndStartRecord, SetInsertTakesOnlyTheThreeCups)
{
    CSetupScope scope;
    CFakeModule module;
    // Records and log are null, which works only as long as neither the constructor nor SetInsert
    // uses them.
    CAnalyzer analyzer(&module, nullptr, nullptr, nullptr, nullptr);
    struct SCase
    {
        unsigned char ub;
        std::int32_t iExpected;
    };
    scope.Options().m_CalibrationData.m_eSampleCup = 0;
    // The rows build on each other: 3 is refused and leaves the 2 of the row before, 255 leaves 0,
    // and 128 leaves 1. As signed bytes 128 and 255 would be negative and pass a plain check for
    // less than 3, so they test that the byte is taken as unsigned.
    SCase const asCases[] = {{2, 2}, {3, 2}, {0, 0}, {255, 0}, {1, 1}, {128, 1}};
    for (SCase const& c : asCases)
    {
        analyzer.SetInsert(c.ub);
        EXPECT_EQ(analyzer.GetParameters().m_eSampleCup, c.iExpected) << int(c.ub);
    }
    EXPECT_EQ(scope.Options().m_CalibrationData.m_eSampleCup, 0) << "the set-up is not touched";
}
} // namespace
