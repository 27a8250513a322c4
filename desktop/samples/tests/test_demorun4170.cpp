// A demo run into a sample file: the test plays the run's part over the desktop's channels
// to the demo instrument (cup 0): the start stamps, the calibration sets of reply 102, each
// analysis-data reply stored inside an update bracket and saved in place, the P1 and P2
// traces appended, status 1 at the end. A fresh process (this program again, with the reader
// test only) reopens the file and writes its cycle table, whose times and volumes must agree
// with tests/fixtures/demorun_volumes.py, worked out from the stored seconds and pressures.
#include "collecteddata4170.h"
#include "comdemo.h"
#include "comfe.h"
#include "cycletables.h"
#include "filesubsystem.h"
#include "linkharness.h"
#include "logger.h"
#include "reportmodel.h"
#include "reporttable.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "samplelog.h"
#include "subsetfile.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace NLinkTest;

namespace
{
using NKyn::CCollectedData4170;
using NKyn::CSample4170;
using SAM = CComOperTypes::SOperationAMState;
using SStart = CComOperTypes::SStartAnalysis;
using SCalibration = CComOperTypes::SCalibration;

// The run passes the paths of the sample file and of the output table to the reader test through
// these two environment variables. Without them the reader skips itself.
constexpr char const* s_pszFileVariable = "VTR_DEMORUN_FILE";
constexpr char const* s_pszTableVariable = "VTR_DEMORUN_TABLE";
// Used both to start the analysis and to check the number of stored cycles and table rows.
constexpr std::int32_t s_lCycles = 4;

// Keeps the latest reply of each kind and counts all replies. SDemoLink::Ask() waits on the count,
// after which the test reads the members. The next reply of the same kind overwrites them, so they
// must be used before it is asked for.
class CRunSink : public CComOperFENotify
{
public:
    void RcvOperState(CComOperTypes::SOperationState const& state) override
    {
        m_State = state;
        ++m_iReplies;
    }
    void RcvCalibration(SCalibration const& calibration) override
    {
        m_Calibration = calibration;
        ++m_iReplies;
    }
    void RcvAnalysisData(TFloats const& f1, TFloats const& f2, TFloats const& f3, TWords const& u,
                         TBytes const& b) override
    {
        // The three float arrays arrive in the order P1, P2, temperature, with one entry per cycle
        // in each.
        m_P1 = f1;
        m_P2 = f2;
        m_Temperature = f3;
        m_Seconds = u;
        m_Exclusion = b;
        // Counted last, when the members are complete, because the count is what ends the wait.
        ++m_iReplies;
    }
    void RcvEquilData(std::uint32_t ulCycle, std::uint32_t ulElapsed, std::uint32_t ulKind,
                      TFloats const& readings) override
    {
        // The reply names its own cycle, time and kind, and the test stores these rather than what
        // it asked for.
        m_ulTraceCycle = ulCycle;
        m_ulTraceSeconds = ulElapsed;
        m_ulTraceKind = ulKind;
        m_Trace = readings;
        ++m_iReplies;
    }

    CComOperTypes::SOperationState m_State;
    SCalibration m_Calibration;
    TFloats m_P1, m_P2, m_Temperature, m_Trace;
    TWords m_Seconds;
    TBytes m_Exclusion;
    std::uint32_t m_ulTraceCycle = 0, m_ulTraceSeconds = 0, m_ulTraceKind = 0;
    int m_iReplies = 0;
};

// The desktop's operation channel on one side of a reliable medium, the demo's on the other.
struct SDemoLink
{
    SDemoLink()
        : m_Medium(CSimMedium::eReliable), m_Link(&m_Medium.Side(0)), m_Monitor(&m_Link),
          m_FarLink(&m_Medium.Side(1)), m_OperDemo(&m_FarLink, 1)
    {
        // The constructor returns only after the link has come up or the limit of 5000 has passed,
        // so a test can send requests at once.
        m_Link.Init();
        EXPECT_TRUE(RunUntil(
            m_Medium, [&] { return m_Monitor.m_iLinkUp > 0; }, 5000));
    }
    bool Ask(std::function<bool()> const& fnRequest)
    {
        // Taken before the request goes out, so that a reply arriving early is still counted as
        // new.
        int const iBefore = m_Sink.m_iReplies;
        // False if the request is refused, in which case there is no waiting, or if no reply comes
        // within the limit.
        return fnRequest() && RunUntil(
                                  m_Medium, [&] { return m_Sink.m_iReplies > iBefore; }, 5000);
    }

    // The order of these members matters: links are built on the medium's sides, the channels on
    // the links, and destruction runs the other way round.
    CFakeClock m_Clock;
    CSimMedium m_Medium;
    CCommDataLink m_Link;
    CRecordingMonitor m_Monitor;
    CComOperFE m_Oper{&m_Link};
    CCommDataLink m_FarLink;
    CComOperDemo m_OperDemo;
    CRunSink m_Sink;
};

class CDemoFiles : public CFileSubsystem
{
public:
    CDemoFiles() : CFileSubsystem(CStr(L"4175")) {}
};

// The program's registrations as far as a sample file needs them.
struct SDocuments
{
    SDocuments()
    {
        for (std::int16_t iType : {1401, 1402, 1403, 1404, 1405, 1419, 1420})
            m_Files.GetFileManager().AddApplicationName(iType, CStr(L"4175"));
        // The documents find their file manager through this global pointer. m_Files is already
        // built here, as members come before the constructor's body.
        SetDocumentFileManager(&m_Files.GetFileManager());
        RegisterInstrumentTypes4170(CStr(L"4175"));
        RegisterDocumentTypes4170();
    }
    // The pointer leads into m_Files, so it is taken back before that member is destroyed.
    ~SDocuments() { SetDocumentFileManager(nullptr); }
    CFileManager* Hub() { return &m_Files.GetFileManager(); }
    CDemoFiles m_Files;
};

std::string Narrow(std::wstring const& s)
{
    // Cuts each wide character down to one byte, so it suits ASCII paths and numbers only.
    return std::string(s.begin(), s.end());
}

std::string ReadFile(std::string const& sPath)
{
    std::ifstream is(sPath);
    return std::string((std::istreambuf_iterator<char>(is)), std::istreambuf_iterator<char>());
}

// Runs argv with the extra environment, its output into sOut; the exit status or -1.
int RunProgram(std::vector<std::string> const& args, std::vector<std::string> const& env,
               std::string const& sOut)
{
    pid_t const pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0)
    {
        // putenv keeps the pointer and does not copy the string. That is fine here, since env
        // stays in place in the child until the new program takes over.
        for (std::string const& s : env)
            ::putenv(const_cast<char*>(s.c_str()));
        // Redirects standard output only; what the program writes to standard error still appears
        // with the test's own.
        std::FILE* pOut = std::freopen(sOut.c_str(), "w", stdout);
        // Exit code 127 means, as in a shell, that the program could not be started. _exit is used
        // so that the child does not run the parent's exit handlers or flush its copied buffers.
        if (!pOut)
            ::_exit(127);
        std::vector<char*> argv;
        for (std::string const& s : args)
            argv.push_back(const_cast<char*>(s.c_str()));
        // execv needs a null pointer after the last argument.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int iStatus = 0;
    if (::waitpid(pid, &iStatus, 0) != pid)
        return -1;
    // A program ended by a signal has no exit status and is reported as -1, like a failed fork.
    return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
}

} // namespace

TEST(DemoRun4170, ARunOfTheDemoInstrumentIsStoredInTheSampleFileAndReadBackInAFreshProcess)
{
    CTempDir dir;
    std::string const sFile = Narrow(dir.Folder()) + "demo.SMP";
    SDemoLink t;
    {
        // This scope closes the run and its file manager before another process opens the file.
        SDocuments documents;
        CFileSpec const path{CStr(std::wstring(sFile.begin(), sFile.end()))};
        {
            // Creates the file in edit mode and closes it again, because the run below opens a
            // sample that already exists.
            CSample4170 editor(documents.Hub(), path, CCoordSubset::eModeEdit);
            editor.Connect();
            ASSERT_NE(editor.Save(CFileSpec()), 0);
        }
        CSample4170 run(documents.Hub(), path, CSampleBase::eModeRun);
        run.ConnectAndLoad();
        ASSERT_TRUE(run.IsLoaded());
        CCollectedData4170& data = run.GetCollected();

        // The start: status 2, stamps and unit, the calibration sets of reply 102.
        run.SetStatus(CSampleBase::eStatusAnalysing);
        run.SetStartTime(TTime64(1700000000));
        run.SetUnitNumber(1);
        run.SetSerialText(CStr(L"DEMO1"));
        // One reply carries the values of all three cups, so a single request serves the whole
        // loop.
        ASSERT_TRUE(t.Ask([&] { return t.m_Oper.ReqCalibration(0, &t.m_Sink); }));
        for (unsigned uiCup = 0; uiCup < 3; ++uiCup)
        {
            NKyn::SCellVolumes set;
            // CupBase() gives the place of a cup's block within the reply; the field constant is
            // the offset inside that block.
            set.m_CellVolume = DKynCellVolume(t.m_Sink.m_Calibration.Get(
                SCalibration::cfCellVolume, SCalibration::CupBase(uiCup)));
            set.m_ExpansionVolume = DKynExpansionVolume(t.m_Sink.m_Calibration.Get(
                SCalibration::cfExpansionVolume, SCalibration::CupBase(uiCup)));
            data.SetCalibrationSet(uiCup, set);
        }
        data.SelectCalibrationSet(0, 3);
        // Saved before the analysis starts. The polling loop reloads the collected data from the
        // file, so the calibration has to be there by then.
        ASSERT_NE(run.Save(CFileSpec()), 0);

        SStart start;
        start.Set(SStart::culSampleCup, std::uint32_t{0});
        start.Set(SStart::clNumberOfCycles, s_lCycles);
        // No waiting for equilibrium.
        start.Set(SStart::culEndByInterval, std::uint32_t{SAM::eEquilibrationNone});
        ASSERT_TRUE(t.m_Oper.StartAnalysis(start, 0));
        // Each poll moves the demo one step; every analysis reply is stored and saved.
        for (int iPoll = 0; iPoll < 50; ++iPoll)
        {
            // The state is asked before the data. If it already says finished, the data reply that
            // follows holds the last cycle, and the loop can end without missing one.
            ASSERT_TRUE(t.Ask([&] { return t.m_Oper.ReqOperState(&t.m_Sink); }));
            SAM const module = t.m_Sink.m_State.GetModule(0);
            ASSERT_TRUE(t.Ask([&] { return t.m_Oper.ReqAnalysisData(0, &t.m_Sink); }));
            data.BeginUpdate();
            // The file is the reference for what is stored: data are reloaded inside the bracket,
            // the new cycles added and the whole saved before the bracket closes.
            ASSERT_NE(data.Reload(run.GetRootFile()), 0);
            // A reply brings all cycles so far, so only those beyond the stored count are added.
            // With two stored and three received, just index 2 is put; with nothing new the loop
            // does not run.
            for (std::uint32_t ui = data.GetCycleCount(); ui < t.m_Sink.m_P1.Size(); ++ui)
                data.PutAnalysisCycle(t.m_Sink.m_P1[ui], t.m_Sink.m_P2[ui],
                                      t.m_Sink.m_Temperature[ui], t.m_Sink.m_Seconds[ui],
                                      t.m_Sink.m_Exclusion[ui], static_cast<std::uint16_t>(ui));
            ASSERT_NE(run.Save(CFileSpec()), 0);
            data.EndUpdate();
            // Tested after the save, so that the cycles of the last reply are in the file too. The
            // 50 polls are an upper bound that keeps a stuck run from looping forever.
            if (module.Get(SAM::culOperationStatus) == SAM::eStatusFinished)
                break;
        }
        // Also catches a loop that ran out of polls before all cycles had arrived.
        ASSERT_EQ(data.GetCycleCount(), static_cast<std::uint32_t>(s_lCycles));
        // Two cycles times two kinds make four traces, which the reader must find as two of P1 and
        // two of P2.
        for (std::uint32_t ulCycle : {1u, 2u})
            for (bool fP1 : {true, false})
            {
                ASSERT_TRUE(t.Ask(
                    [&]
                    {
                        return fP1 ? t.m_Oper.ReqP1EquilData(ulCycle, 0, &t.m_Sink)
                                   : t.m_Oper.ReqP2EquilData(ulCycle, 0, &t.m_Sink);
                    }));
                // No reload here, unlike in the polling loop: the trace is appended inside the
                // bracket and the sample saved after it.
                data.BeginUpdate();
                data.AddEquilibrationTrace(
                    static_cast<std::uint16_t>(t.m_Sink.m_ulTraceCycle), t.m_Sink.m_ulTraceSeconds,
                    static_cast<std::uint16_t>(t.m_Sink.m_ulTraceKind), t.m_Sink.m_Trace);
                data.EndUpdate();
                ASSERT_NE(run.Save(CFileSpec()), 0);
            }
        // 3725 seconds after the start time set above.
        run.SetEndTime(TTime64(1700003725));
        run.SetStatus(CSampleBase::eStatusAnalysed);
        ASSERT_NE(run.Save(CFileSpec()), 0);
    }

    std::string const sTable = Narrow(dir.Folder()) + "table.txt";
    std::string const sLog = Narrow(dir.Folder()) + "reader.txt";
    // /proc/self/exe is this test program itself, and the filter limits it to the reader test. A
    // new process has none of the objects or registrations made here, so what it reports can come
    // from the file alone.
    ASSERT_EQ(RunProgram({"/proc/self/exe", "--gtest_filter=DemoRun4170Reader.*"},
                         {std::string(s_pszFileVariable) + "=" + sFile,
                          std::string(s_pszTableVariable) + "=" + sTable},
                         sLog),
              0)
        << ReadFile(sLog);
    std::string const sVolumes = Narrow(dir.Folder()) + "volumes.txt";
    // An independent calculation from the same file, with one line of time and volume per cycle in
    // the reader's format.
    ASSERT_EQ(RunProgram({VTR_PYTHON_EXE, VTR_DEMORUN_VOLUMES_PY, VTR_CONTAINER_REF_PY, sFile}, {},
                         sVolumes),
              0);
    // The reader's lines: status, cycle and trace counts, then time and volume per cycle.
    std::istringstream table(ReadFile(sTable));
    std::istringstream python(ReadFile(sVolumes));
    std::string sStatus, sCycles, sTraces;
    std::getline(table, sStatus);
    std::getline(table, sCycles);
    std::getline(table, sTraces);
    EXPECT_EQ(sStatus, "status 1");
    EXPECT_EQ(sCycles, "cycles " + std::to_string(s_lCycles));
    EXPECT_EQ(sTraces, "traces P1 2 P2 2");
    int nRows = 0;
    // Stops at the shorter of the two outputs. The row count checked after the loop therefore
    // shows that both had a line for every cycle.
    for (std::string sRow, sExpected; std::getline(table, sRow) && std::getline(python, sExpected);
         ++nRows)
    {
        EXPECT_EQ(sRow, sExpected) << nRows;
        // The volume is what follows the first blank. It must be positive, so that two outputs
        // agreeing on zero do not pass.
        EXPECT_GT(std::stod(sRow.substr(sRow.find(' ') + 1)), 0.0) << sRow;
    }
    EXPECT_EQ(nRows, s_lCycles);
}

// The fresh process's half: only when the run above starts it.
TEST(DemoRun4170Reader, WritesTheReopenedFilesCycleTable)
{
    char const* pszFile = std::getenv(s_pszFileVariable);
    char const* pszTable = std::getenv(s_pszTableVariable);
    // In an ordinary run of all tests the variables are not set and the test skips itself.
    if (!pszFile || !pszTable)
        GTEST_SKIP() << "started by DemoRun4170 only";
    // A logger of its own for this test; the earlier one is put back at the end.
    std::shared_ptr<CLogger> const pOld = CLogger::SetInstance(std::make_shared<CLogger>());
    SDocuments documents;
    std::string const sFile(pszFile);
    CCoordSubset* pPart =
        OpenDocumentFile(CFileSpec(CStr(std::wstring(sFile.begin(), sFile.end()))), 3, 0);
    // Takes ownership of the opened document. If it is no 4170 sample, or opening gave null, the
    // cast gives null and the assertion below stops the test.
    std::unique_ptr<CSample4170> pSample(dynamic_cast<CSample4170*>(pPart));
    ASSERT_TRUE(pSample);
    CCollectedData4170& data = pSample->GetCollected();
    // Indexed by trace kind, 1 for P1 and 2 for P2, so entry 0 stays unused.
    int anTraces[3] = {0, 0, 0};
    if (auto pReader = data.OpenTraceSegment())
        for (std::uint16_t uwKind : {std::uint16_t(1), std::uint16_t(2)})
        {
            // Opened anew for each kind, because counting one kind reads through the records to
            // the end.
            pReader = data.OpenTraceSegment();
            // A record that is not found ends the count for this kind.
            while (pReader && data.ReadTraceRecord(*pReader, uwKind).m_fFound)
                ++anTraces[uwKind];
        }
    CReportModel model;
    CReportTypeData* pType = model.AddReportType(CStr(L"run"));
    NKyn::ExportCycleTables(data, pType, model, true, nullptr);
    std::ofstream os(pszTable);
    // These three lines are read back by the run in this order, before the rows of the table.
    os << "status " << pSample->GetStatus() << "\n"
       << "cycles " << data.GetCycleCount() << "\n"
       << "traces P1 " << anTraces[1] << " P2 " << anTraces[2] << "\n";
    CReportTableData* pCycles = nullptr;
    // The cycle table is recognised by its five columns; the calibration table has fewer. If
    // several match, the last one is taken.
    for (auto& entry : pType->GetItems())
        if (auto* p = dynamic_cast<CReportTableData*>(entry.m_pItem.get());
            p && p->GetColumnCount() == 5)
            pCycles = p;
    ASSERT_TRUE(pCycles);
    // Column 0 is the time and column 3 the volume. They are written as "time volume", since the
    // run compares whole lines with the calculated ones.
    for (std::size_t ui = 0; ui < pCycles->GetColumn(0)->GetEntryCount(); ++ui)
        os << Narrow(pCycles->GetColumn(0)->GetCellText(ui).Text()) << " "
           << Narrow(pCycles->GetColumn(3)->GetCellText(ui).Text()) << "\n";
    CLogger::SetInstance(pOld);
}
