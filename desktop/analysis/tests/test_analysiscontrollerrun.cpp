// A run of a sample document on the controller's own program with a simulated module: the
// unit's calibration taken from the instrument at connection, the run started, followed and
// reviewed by the analysis wizard, and the file read back afterwards.
#include "calrig.h"
#include "calsystem.h"
#include "controllerrun.h"
#include "paneframe.h"
#include "rungraphcheck.h"

#include "analcond4170.h"
#include "analysisstate.h"
#include "analysisstateview.h"
#include "analysiswizard.h"
#include "appmainwnd.h"
#include "calcdensora.h"
#include "collecteddata4170.h"
#include "defaultsample4170.h"
#include "filesubsystem.h"
#include "instinit4170.h"
#include "instinitstartup.h"
#include "instrument.h"
#include "instrumentquantities.h"
#include "instrumentsystem4170.h"
#include "mainframe.h"
#include "method4170.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "sampleinfo4170.h"
#include "samplelog.h"
#include "samplesdata4170.h"
#include "units.h"
#include "viewframe.h"
#include "zmenu.h"

using namespace NControllerRun;
using NKyn::CSample4170;

namespace
{
// Widens character by character without decoding, so it is right only for ASCII text such as the
// test's paths and serial number.
std::wstring Wide(std::string const& s)
{
    return std::wstring(s.begin(), s.end());
}

class CRunFiles : public CFileSubsystem
{
public:
    CRunFiles() : CFileSubsystem(CStr(L"4175")) {}
    // Takes ownership of p and deletes any earlier default of that type.
    void SetDefault(std::uint16_t uwType, CCoordSubset* p) { m_mapDefaults[uwType].reset(p); }
};

// The desktop program's set-up joined to a simulated module and its controller. A test calls
// StartInstrument, then Connect, and only then asks for the instrument system. Much of the set-up
// is process-wide, so the destructor undoes it in a fixed order.
class AnalysisOnTheController : public CControllerRun
{
protected:
    // The logger is replaced before the constructor's body runs, so what is logged during set-up
    // already goes to the test's own one.
    AnalysisOnTheController() : m_pOldLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        CLogger::Instance().SetLogUIFactory(
            [this](CFileSpec const& log, CFileSpec const&)
            { return std::make_unique<NCalTest::CRecordingUI>(m_Messages, m_Answers, log); });
        // Opened after the factory is in place, so that the message log gets the recording
        // interface.
        CMsgBox::OpenLog();
        for (std::int16_t iType : {1401, 1402, 1403, 1404, 1405, 1419, 1420})
            m_Files.GetFileManager().AddApplicationName(iType, CStr(L"4175"));
        SetDocumentFileManager(&m_Files.GetFileManager());
        RegisterInstrumentTypes4170(CStr(L"4175"));
        RegisterDocumentTypes4170();
        InstallCalSystem();
        UnitDefaultsSetup();
    }
    ~AnalysisOnTheController() override
    {
        // The wizard uses the instrument, so it goes before the instruments shut down; member
        // destruction would come too late.
        m_pWizard.reset();
        ShutDownInstruments();
        SetCalSystemFactory(nullptr);
        SetDocumentFileManager(nullptr);
        // m_pMain is still null when StartInstrument failed early. The menu is detached because
        // the model keeps a pointer to m_Menu.
        m_model.SetMenu(m_pMain ? m_pMain->GetHandle() : 0, nullptr);
        SetAppMainWnd(nullptr);
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
        CDefaults::Instance().SetDataFolder(CStr());
        UnitDefaultsSetup();
        // Restored last, so that messages logged during the shutdown still reach the recorder.
        CLogger::SetInstance(m_pOldLogger);
    }

    // Sets the simulator's values before the controller starts, and fills the data folder and the
    // ini file before the program is pointed at them. A failed ASSERT only leaves this function,
    // so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void StartInstrument()
    {
        StartSimulator(1);
        // The factory's calibration with time stamps: the connection's merge takes it.
        std::ostringstream s;
        s << "635813,1700000000,2.56e-06,1700000000,1427188,1700000000";
        // Appends one group for each of three volumes. The first, 11.8427, is the cell volume that
        // the tests expect to find in the configuration and in the saved sample.
        for (float f : {11.8427f, 4.5105f, 1.3519f})
            s << "," << f << ",8.5913,1700000000,1700000000";
        // rfind with position 0 tests whether the reply starts with ok, so further text after it
        // is accepted here.
        ASSERT_EQ(Simulator("set 0 calibration " + s.str()).rfind("ok", 0), 0u);
        ASSERT_EQ(Simulator("set 0 chamber 10"), "ok");
        // The simulated sample's volume; the mean of the measured cycles is compared with this 5
        // at the end of the run.
        ASSERT_EQ(Simulator("set 0 sample 5"), "ok");
        ASSERT_NO_FATAL_FAILURE(StartController());
        // The file is read and written back with the line added, which keeps its earlier settings.
        // The line falls into whatever section comes last in the file.
        WriteText(m_sIni, ReadText(m_sIni) + "Units=1\n");
        fs::create_directories(Run("data/Hardware"));
        // The copy's name has to match the default image name set below, without its extension.
        fs::copy_file(VTR_FIRMWARE_IMAGE, Run("data/Hardware/4175.BIN"));
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(Wide(m_sIni))));
        CDefaults::Instance().SetDataFolder(CStr(Wide(Run("data").string() + "/")));
        CDefaults::Instance().SetDefaultImageName(CStr(L"4175"));
        m_pMain = CreateMainFrame(m_model, SRect{0, 0, 800, 600});
        SetAppMainWnd(m_pMain);
        for (wchar_t const* psz : {L"File", L"Options", L"Window"})
            m_Menu.AppendPopup(psz);
        m_model.SetMenu(m_pMain->GetHandle(), &m_Menu);
        // Drops the first three characters, the ok and the space, and leaves the bare serial
        // number. A reply shorter than three characters would throw.
        m_sSerial = Simulator("get 0 serial").substr(3);
        // The default documents are made here and not in the constructor, because their paths lie
        // in the data folder that has just been created.
        m_Files.SetDefault(1401,
                           CreateDefaultSample4170(m_Files.GetFileManager(), Path(L"4175.SMP"),
                                                   CStr(L"4175"), CCoordSubset::eModeEdit));
        m_Files.SetDefault(1420, CreateMethod4170(Path(L"default.MTH"), 4, false));
    }

    CFileSpec Path(std::wstring const& s) const
    {
        return CFileSpec(CStr(Wide(Run("data").string() + "/")) + CStr(s));
    }

    void Connect()
    {
        // The startup function has to be set before the manager starts.
        GetInstrumentManager(0)->SetStartup(&StartInstrumentUnits, 1020);
        StartInstrumentManager(0);
        // Connected means three things at once: no run-once lock is held, the system exists, and
        // its weak pointer leads to a live instrument. The loop is pumped for up to 120 seconds,
        // and a failure prints the logs.
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                CInstrumentSystem4170* p = GetInstrumentSystem4170(0);
                return !IsRunOnceLocked() && p && !p->GetInstrument().expired();
            },
            120s))
            << Logs();
    }

    // A sample of mass 1, no cup mass, three cycles ending by equilibration rate.
    CFileSpec MakeSample()
    {
        CFileSpec const path = Path(L"run.SMP");
        std::unique_ptr<CCoordSubset> pPart(CreateSample4170(path, CCoordSubset::eModeEdit));
        auto* pSample = dynamic_cast<CSample4170*>(pPart.get());
        // A function that returns a value cannot use ASSERT, so the failure is recorded and the
        // path is returned unsaved.
        EXPECT_TRUE(pSample);
        if (!pSample)
            return path;
        pSample->GetInfo().SetSampleMass(DKynSampleMass(1.0));
        NKyn::CAnalCond4170Data& cond = pSample->GetAnalysisConditions().GetData();
        cond.m_NumPurges = UKynNumPurges(1);
        cond.m_NumCycles = UKynNumCycles(3);
        cond.m_PurgeFillPressure = DKynFillPressure(19.5);
        cond.m_CycleFillPressure = DKynFillPressure(19.5);
        cond.m_uEquilMode = NKyn::eEquilByRate;
        // Saved here because the wizard opens the sample by its path, in the second test from
        // another process.
        EXPECT_NE(pPart->Save(CFileSpec()), 0);
        return path;
    }

    std::shared_ptr<CLogger> m_pOldLogger;
    std::vector<NCalTest::SMessage> m_Messages;
    std::deque<int> m_Answers;
    CRunFiles m_Files;
    CWnd* m_pMain = nullptr;
    zMenu m_Menu;
    std::string m_sSerial;
    std::unique_ptr<CAnalysisWizard> m_pWizard;
};
} // namespace

TEST_F(AnalysisOnTheController, ASampleIsAnalysedFollowedAndReviewed)
{
    ASSERT_NO_FATAL_FAILURE(StartInstrument());
    ASSERT_NO_FATAL_FAILURE(Connect());
    CInstrumentSystem4170* pSystem = GetInstrumentSystem4170(0);
    // Holds the unit through the rest of the test; the system itself hands out only a weak
    // pointer.
    std::shared_ptr<CInstrument> const pUnit = pSystem->GetInstrument().lock();
    ASSERT_TRUE(pUnit);
    std::shared_ptr<CInstConfig4170> const pConfig = pSystem->GetConfig4170();
    // Nothing in the test put calibration data into the configuration, so valid data must have
    // come from the instrument.
    ASSERT_TRUE(pConfig->IsCalDataValid());
    // The simulator was given a float, so the volume is compared within a tolerance.
    EXPECT_NEAR(pConfig->GetCellVolume(0), 11.8427, 1e-4);

    CFileSpec const path = MakeSample();
    m_pWizard = CAnalysisWizard::Create(pUnit, pConfig, pSystem->GetInstLog(), 0);
    ASSERT_TRUE(m_pWizard);
    m_pWizard->Start();
    // The file goes into slot 0 before Forward, which then leaves the selection and enters the
    // run, state 2.
    ASSERT_TRUE(m_pWizard->GetSamples()->SetSampleFile(0, path));
    ASSERT_TRUE(m_pWizard->Forward());
    ASSERT_EQ(m_pWizard->GetStateId(), 2);
    auto* pFrame = new CPaneFrame;
    ASSERT_TRUE(pFrame->CreateFrame(SRect{0, 0, 700, 500}));
    // The page is made from the wizard's present state object, so it belongs to the run state and
    // a later state needs a page of its own.
    CAnalysisStateView* pPage = ShowStatePage(*m_pWizard, pFrame);
    ASSERT_TRUE(pPage && pPage->GetGraph());
    SGraphCheck check;
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            // The condition also does the checking: on every pass in the run state the graph is
            // compared with the sample. The state is tested first, because the page must not be
            // read once the run has given way to the review.
            if (m_pWizard->GetStateId() == 2 && RunSample(*m_pWizard) && pPage->GetGraph())
                check.Check(*pPage->GetGraph(), *RunSample(*m_pWizard));
            return m_pWizard->GetStateId() == 3;
        },
        600s))
        << Logs() << " status " << pUnit->GetOperationStatus();
    // Without at least one check, the zero mismatches below would prove nothing.
    EXPECT_GT(check.m_nChecks, 0);
    EXPECT_EQ(check.m_nMismatches, 0) << check.m_sFirstMismatch;
    // The reply that brings the last cycle may also end the run, so the run's page need not
    // show it; the review does.
    EXPECT_LE(check.m_ulMostCycles, 3u);
    // The review shows the same in a page of its own.
    m_model.DestroyWindow(pPage->GetSafeHwnd());
    // Made from the review's state object; the run's page had to be destroyed first because its
    // state is over.
    pPage = ShowStatePage(*m_pWizard, pFrame);
    ASSERT_TRUE(pPage && pPage->GetGraph() && RunSample(*m_pWizard));
    SGraphCheck review;
    review.Check(*pPage->GetGraph(), *RunSample(*m_pWizard));
    // A sample without cycles makes Check return before it counts, so 1 also shows that the review
    // has data.
    EXPECT_EQ(review.m_nChecks, 1);
    EXPECT_EQ(review.m_nMismatches, 0) << review.m_sFirstMismatch;
    EXPECT_EQ(review.m_ulMostCycles, 3u);
    // Button 3 closes the review, which frees the unit, as the checks below confirm.
    m_pWizard->OnButton(3);
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
    EXPECT_FALSE(m_pWizard->IsActive());
    EXPECT_FALSE(pConfig->IsBusy());
    EXPECT_FALSE(pConfig->IsOperating());
    // The wizard and its samples are dropped first, so that what follows is read from the file and
    // not from memory.
    m_pWizard.reset();

    std::unique_ptr<CCoordSubset> pRead(OpenDocumentFile(path, CCoordSubset::eModeReadOnly, 1));
    auto* pSample = dynamic_cast<CSample4170*>(pRead.get());
    ASSERT_TRUE(pSample);
    EXPECT_EQ(pSample->GetStatus(), CSampleBase::eStatusAnalysed);
    NKyn::CCollectedData4170& data = pSample->GetCollected();
    // The sample stores the unit as 1, while the instrument system is fetched with index 0.
    EXPECT_EQ(data.GetUnit(), 1);
    EXPECT_EQ(std::string(data.GetSerial().GetAsciiPtr()), m_sSerial);
    EXPECT_NE(pSample->GetStartTime().GetTime(), 0);
    EXPECT_GE(pSample->GetEndTime().GetTime(), pSample->GetStartTime().GetTime());
    ASSERT_EQ(data.GetCycleCount(), 3u);
    // Built from the calibration stored in the file, which shows that the sample can be evaluated
    // without the instrument.
    CCalcDensoraCore const calc = data.MakeVolumeCalculator();
    EXPECT_NEAR(calc.GetCellVolume(), 11.8427, 1e-4);
    double dSum = 0;
    for (std::uint32_t i = 0; i < 3; ++i)
        dSum += calc.Volume(data.GetAnalysisSet().m_P1[i], data.GetAnalysisSet().m_P2[i]);
    // The mean of three cycles is compared and not each one, so that scatter between cycles is
    // evened out.
    EXPECT_NEAR(dSum / 3, 5.0, 0.005);
    std::shared_ptr<CSampleLog> const pLog = pSample->GetSampleLog();
    ASSERT_TRUE(pLog);
    std::vector<std::wstring> asTexts;
    for (CSampleLogItem const& item : pLog->GetItems())
        asTexts.push_back(item.m_sText.Text());
    // Must be an ASSERT: with fewer than two entries, size() - 2 would wrap round and index far
    // outside the vector.
    ASSERT_GE(asTexts.size(), 2u);
    std::wstring const sStart = CStr(30193u).Text();
    // The resource text is a format, so only the part before its first percent sign can be
    // compared. For a text like "Start %s", that would be the six characters "Start ".
    EXPECT_EQ(asTexts[asTexts.size() - 2].substr(0, sStart.find(L'%')),
              sStart.substr(0, sStart.find(L'%')));
    EXPECT_NE(asTexts[asTexts.size() - 2].find(Wide(m_sSerial)), std::wstring::npos);
    // The ending must be the last entry, directly after the entry for the start.
    EXPECT_EQ(asTexts.back(), CStr(2522u).Text());
}

// A child process plays the first desktop and is killed during the run; the parent then connects
// as the second desktop. The simulator and the controller are started before the fork, so they go
// on while the desktops change.
TEST_F(AnalysisOnTheController, ADesktopKilledMidRunTakesTheRunUpWhenStartedAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartInstrument());
    CFileSpec const path = MakeSample();
    fs::path const marker = Run("first-cycle");
    // Output still in the buffers would be copied into the child and could be written twice.
    std::fflush(nullptr);
    // The fork comes before Connect, so the parent holds nothing of the child's run and has to
    // learn of it from the controller and the files.
    pid_t const pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0)
    {
        // The first desktop: starts the run, says when a cycle is stored, then waits to go.
        Connect();
        CInstrumentSystem4170* pSystem = GetInstrumentSystem4170(0);
        std::shared_ptr<CInstrument> const pUnit = pSystem->GetInstrument().lock();
        // Assertions in the child would not reach the parent's results, so the steps here are not
        // checked; a failure shows in the parent as a missing marker or an unfinished run.
        m_pWizard = CAnalysisWizard::Create(pUnit, pSystem->GetConfig4170(), nullptr, 0);
        m_pWizard->Start();
        m_pWizard->GetSamples()->SetSampleFile(0, path);
        m_pWizard->Forward();
        PumpUntil(
            [&]
            {
                // The sample is fetched again on each pass, since the slot may be empty or may be
                // given another object.
                auto const pSample =
                    std::dynamic_pointer_cast<CSample4170>(m_pWizard->GetSamples()->GetSample(0));
                return pSample && pSample->GetCollected().GetCycleCount() > 0;
            },
            300s);
        // The marker file is the child's only signal to the parent.
        WriteText(marker, "1");
        // The condition is never true, so the child goes on serving its run until it is killed,
        // for 600 seconds at most.
        PumpUntil([] { return false; }, 600s);
        // _exit skips the destructors and exit handlers, which the child must not run on what it
        // shares with the parent.
        _exit(1);
    }
    bool const fCycle = WaitFor([&] { return fs::exists(marker); }, 300s);
    // SIGKILL cannot be caught, so the child gets no chance to save or to sign off. It is sent
    // even when the marker is missing, so that no child is left behind.
    kill(pid, SIGKILL);
    int iStatus = 0;
    // Waits until the child is really gone, so that two desktops are not connected at once, and
    // clears its process entry.
    waitpid(pid, &iStatus, 0);
    // Checked only after the kill and the wait, because a failed ASSERT leaves the test at once.
    ASSERT_TRUE(fCycle) << Logs();

    ASSERT_NO_FATAL_FAILURE(Connect());
    CInstrumentSystem4170* pSystem = GetInstrumentSystem4170(0);
    std::shared_ptr<CInstrument> const pUnit = pSystem->GetInstrument().lock();
    ASSERT_TRUE(pUnit);
    m_pWizard = CAnalysisWizard::Create(pUnit, pSystem->GetConfig4170(), nullptr, 0);
    ASSERT_TRUE(m_pWizard);
    // Start has not been called on this wizard: Create alone must find the run going on and enter
    // state 2.
    EXPECT_TRUE(m_pWizard->IsActive());
    EXPECT_EQ(m_pWizard->GetStateId(), 2);
    ASSERT_TRUE(PumpUntil([&] { return m_pWizard->GetStateId() == 3; }, 600s))
        << Logs() << " status " << pUnit->GetOperationStatus();
    m_pWizard->OnButton(3);
    m_pWizard.reset();
    std::unique_ptr<CCoordSubset> pRead(OpenDocumentFile(path, CCoordSubset::eModeReadOnly, 1));
    auto* pSample = dynamic_cast<CSample4170*>(pRead.get());
    ASSERT_TRUE(pSample);
    EXPECT_EQ(pSample->GetStatus(), CSampleBase::eStatusAnalysed);
    // All three cycles must be in the file, those from before the kill included, with none lost or
    // stored twice.
    EXPECT_EQ(pSample->GetCollected().GetCycleCount(), 3u);
}
