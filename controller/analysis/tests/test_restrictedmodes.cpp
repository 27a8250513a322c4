// The restricted modes of a module's dispatcher over a real key pipe: service mode and the
// quality-test menu behind the instrument's access codes, the reset marker, and the
// calibration file to and from a USB stick, with mount and umount played by the recording
// stand-in under a root folder of the test's own.
#include "analyzertestsupport.h"
#include "bootcontrol.h"
#include "controller.h"
#include "controllerconsole.h"
#include "crashtest.h"
#include "messagequeue.h"
#include "pctestsupport.h"
#include "qualitytestmodes.h"
#include "setupscope.h"
#include "taskuishared.h"
#include "virtualconsole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "accesscode_ref.inc"

using namespace NAnalyzerTest;

namespace
{
namespace fs = std::filesystem;
using NPcTest::CScopedEnv;
using NPcTest::ReadRecordedCalls;
using NPcTest::ReadText;
using NPcTest::SRecordedCall;
using NPcTest::WriteFile;

// One key as a string of one byte, so that key sequences can be joined with + to typed text and
// written to the pipe in one go.
std::string K(int i)
{
    return std::string(1, static_cast<char>(i));
}
std::string const E = K(eKeyEnter);
std::string const D = K(eKeyDone);
std::string const X = K(eKeyEscape);

// The virtual console with its beeper counted and every text line 2 ever showed kept.
class CWatchedConsole : public CVirtualConsole
{
public:
    using CVirtualConsole::CVirtualConsole;
    // Adds the number of beeps asked for, not the number of calls, and makes no sound.
    void Beep(int iCount) override { m_nBeeps += iCount; }
    // The text is copied before the base class gets it, so lines that are overwritten later can
    // still be searched. It must not be null, since a std::string is built from it.
    void SetLine(int iLine, char const* pszText) override
    {
        m_vsLines.emplace_back(pszText);
        CVirtualConsole::SetLine(iLine, pszText);
    }
    int m_nBeeps = 0;
    std::vector<std::string> m_vsLines;
};

// All the set-up is in the constructor, so a derived fixture can override SetUp without having to
// call this one.
class RestrictedModesTest : public ::testing::Test
{
protected:
    RestrictedModesTest()
        : m_pRecords(std::make_unique<SSharedAnalysisInfo[]>(3)),
          m_Analyzer(&m_Module, &m_pRecords[0], &m_pRecords[1], &m_pRecords[2], &m_Log)
    {
        m_sStandIn = VTR_RECORDING_COMMAND;
        fs::create_directories(m_Folder.Path() / "root/var/opt/lib");
        fs::create_directories(m_Folder.Path() / "bin");
        // The paths are relative to the folder of the settings file: the recorded calls show
        // bin/mount and dev/sda below the temporary folder. Nothing of the real machine is
        // mounted.
        std::string sSettings = "root = root\nclock.system = off\n"
                                "device.usb_disk = dev/sda\ndevice.usb_partition = dev/sda1\n";
        for (char const* psz : {"mount", "umount"})
        {
            // One program under two names: the first argument of a recorded call then tells
            // whether mount or umount was run.
            fs::create_symlink(m_sStandIn, m_Folder.Path() / "bin" / psz);
            sSettings += std::string("command.") + psz + " = bin/" + psz + "\n";
        }
        WriteFile(m_Folder / "test.settings", sSettings);
        EXPECT_TRUE(m_Settings.Load(m_Folder / "test.settings"));
        m_pRestricted = std::make_unique<CQualityTestModes>(m_Settings, CSysRoot(Root()));
        m_Analyzer.SetRoot(CSysRoot(Root()));
        // The queue is one instance for the whole process, so it is emptied before and after each
        // test to keep messages from passing between them.
        CMessageQueue::Instance().Clear();
        Options().m_CalibrationData.ResetNominalVolumes(10, true);

        int aiPipe[2];
        // With O_CLOEXEC the programs started for mount and umount don't inherit the key pipe.
        EXPECT_EQ(::pipe2(aiPipe, O_CLOEXEC), 0);
        m_iRead = aiPipe[0];
        m_iWrite = aiPipe[1];
        m_pVirtual = std::make_unique<CWatchedConsole>(m_iRead, &m_pShared->m_sScreenData,
                                                       m_pShared->m_ScrSystem);
        m_pConsole = std::make_unique<CControllerConsole>(m_pVirtual.get());
        m_pController = std::make_unique<CController>(m_pConsole.get(), &m_Analyzer, &m_Log, 1234,
                                                      m_pRestricted.get());
    }
    ~RestrictedModesTest() override
    {
        // Taken down by hand, users before what they use: the controller holds the console, and
        // that the virtual console, which reads from the pipe. Left to the members' own
        // destruction, they would go only after the body had closed both descriptors.
        m_pController.reset();
        m_pConsole.reset();
        m_pVirtual.reset();
        ::close(m_iWrite);
        ::close(m_iRead);
        CMessageQueue::Instance().Clear();
    }

    std::string Root() const { return (m_Folder.Path() / "root").string(); }
    SSetupOptions& Options() { return m_Setup.Options(); }
    // The keys wait in the pipe until the code under test reads them on this same thread. A test
    // must therefore write every key before the call that uses it, and few enough to fit the
    // pipe's buffer.
    void Keys(std::string const& s) const
    {
        ASSERT_EQ(::write(m_iWrite, s.data(), s.size()), static_cast<ssize_t>(s.size()));
    }
    // The service key, then the keys that follow it.
    void Service(std::string const& sKeys)
    {
        Keys(K(eKeyService) + sKeys);
        m_pController->ProcessAKey();
    }
    int Beeps() const { return m_pVirtual->m_nBeeps; }
    std::string Top() const { return m_pVirtual->GetTopLine(); }

    CSetupScope m_Setup;
    NPcTest::CTempFolder m_Folder;
    CSimulatedTime m_Time;
    CFakeModule m_Module;
    CRecordingLog m_Log;
    // Declared before m_Analyzer, which gets the addresses of the three records, as it does those
    // of the module and the log above. The order of declaration is the order of initialisation.
    std::unique_ptr<SSharedAnalysisInfo[]> m_pRecords;
    CAnalyzer m_Analyzer;
    std::string m_sStandIn;
    CPcSettings m_Settings;
    std::unique_ptr<CRestrictedModes> m_pRestricted;
    // Has to come before m_pVirtual, which is given the addresses of two of its members and is
    // destroyed first.
    std::unique_ptr<STaskUIShared> m_pShared = std::make_unique<STaskUIShared>();
    int m_iRead = -1;
    int m_iWrite = -1;
    std::unique_ptr<CWatchedConsole> m_pVirtual;
    std::unique_ptr<CControllerConsole> m_pConsole;
    std::unique_ptr<CController> m_pController;
};

std::string const csCode = s_pszServiceCode;

TEST_F(RestrictedModesTest, TheServiceKeyAloneBeepsOnce)
{
    Service("");
    EXPECT_EQ(Beeps(), 1);
    // With no second key, no code is asked for.
    for (std::string const& s : m_pVirtual->m_vsLines)
        EXPECT_EQ(s.find("Password"), std::string::npos) << s;
}

// Wrong codes only beep and ask again; the right one opens service mode. No line ever shows
// the code.
TEST_F(RestrictedModesTest, OnlyTheWholeCodeOpensServiceModeAndItIsNeverShown)
{
    struct SCase
    {
        char const* m_pszName;
        std::string m_sBefore; // entries before the right one
        // One beep for each wrong entry; the right code that follows adds none.
        int m_iBeeps;
    };
    SCase const aCases[] = {
        {"the code", "", 0},
        {"a wrong code first", "123-456-789" + E, 1},
        {"a blank before the code, as from the serial terminal", " " + csCode + E, 1},
        {"a character too few", csCode.substr(0, csCode.size() - 1) + E, 1},
        {"the quality-test code", std::string(s_pszQualityTestCode) + E, 1},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // The counter runs on through all cases, so each case is measured by the difference.
        int const iBeeps = Beeps();
        m_pVirtual->m_vsLines.clear();
        // Escape at the cell volume leaves service mode at once.
        Service(X + c.m_sBefore + csCode + E + X);
        EXPECT_EQ(Beeps() - iBeeps, c.m_iBeeps);
        bool fVolumeAsked = false;
        for (std::string const& s : m_pVirtual->m_vsLines)
        {
            // Searching for the first three characters also finds a code that was shown only in
            // part while it was being typed.
            EXPECT_EQ(s.find(csCode.substr(0, 3)), std::string::npos) << s;
            // The question for the cell volume is the first sign that service mode was really
            // entered.
            fVolumeAsked = fVolumeAsked || s.starts_with("Nominal cell volume:");
        }
        EXPECT_TRUE(fVolumeAsked);
        // Escape at that question leaves the chamber volume as it was.
        EXPECT_EQ(m_Module.m_iChamber, 10);
    }
    // Escape at the code's prompt leaves without service mode.
    m_pVirtual->m_vsLines.clear();
    // The first escape leads to the question for the code, the second one leaves it.
    Service(X + X);
    for (std::string const& s : m_pVirtual->m_vsLines)
        EXPECT_FALSE(s.starts_with("Nominal cell volume:")) << s;
}

// Done and the quality-test code open the quality tests' menu; escape leaves it.
TEST_F(RestrictedModesTest, TheQualityTestCodeOpensTheQualityTestMenu)
{
    // Done after the service key leads to the quality tests, where escape in the same place leads
    // to service mode. The last escape closes the menu.
    Service(D + s_pszQualityTestCode + E + X);
    EXPECT_EQ(Beeps(), 0);
    auto const& vs = m_pVirtual->m_vsLines;
    EXPECT_TRUE(std::any_of(vs.begin(), vs.end(),
                            [](std::string const& s) { return s.starts_with("Analysis Test"); }));
}

TEST_F(RestrictedModesTest, ServiceModeSetsVolumePlumbingAndBothSerialNumbers)
{
    // A known ID is stored first, so that C777 in the file at the end must come from the keys.
    ASSERT_TRUE(CBootControl::SetBroadcastID("4175", "C001", m_Settings));
    // Module and options both start reversed; only then does the answer "1" have something to
    // change in each of them.
    m_Module.m_iReversed = 1;
    Options().m_CalibrationData.m_fReversedPlumbing = true;
    // In order: the code, the volume 100, "1" for normal plumbing, the analyzer's serial number
    // and the broadcast ID. Each answer is closed by Enter.
    Service(X + csCode + E + "100" + E + "1" + E + "2345" + E + "C777" + E);
    EXPECT_EQ(m_Module.m_iChamber, 100);
    EXPECT_EQ(Options().m_CalibrationData.GetNominalCellVolume(), 100);
    EXPECT_EQ(m_Module.m_iReversed, 0);
    // The next run takes the normal formula.
    EXPECT_FALSE(Options().m_CalibrationData.m_fReversedPlumbing);
    EXPECT_EQ(m_Module.m_sSerialUsed, "2345");
    EXPECT_EQ(Top(), "Unit  SN2345  100cm3");
    EXPECT_EQ(ReadText(Root() + "/var/opt/lib/vtr_broadcast_id"), "4175\nC777\n");
}

TEST_F(RestrictedModesTest, EscapeAtTheAnalyzerSerialKeepsVolumeAndPlumbing)
{
    // Volume and the answer "2", reversed plumbing, take effect with their own Enter, so the later
    // escape does not undo them. The half-typed "99" is dropped, and the top line still shows
    // SN1001.
    Service(X + csCode + E + "100" + E + "2" + E + "99" + X);
    EXPECT_EQ(m_Module.m_iChamber, 100);
    EXPECT_EQ(m_Module.m_iReversed, 1);
    EXPECT_EQ(m_Module.m_sSerialUsed, "");
    EXPECT_EQ(Top(), "Unit  SN1001  100cm3");
}

// Deleted first, said only by the process whose delete succeeded.
TEST_F(RestrictedModesTest, TheResetMarkerIsSaidOnceAndGone)
{
    std::string const sMarker = Root() + "/var/opt/lib/vtr_reset";
    WriteFile(sMarker, "");
    CMessageQueue::Instance().Clear();
    // The result tells whether this call removed the marker. The second call finds no file,
    // returns false and adds no second message.
    EXPECT_TRUE(m_pRestricted->CheckForReset(*m_pController, true));
    EXPECT_FALSE(m_pRestricted->CheckForReset(*m_pController, true));
    EXPECT_FALSE(fs::exists(sMarker));
    auto const& queue = CMessageQueue::Instance().m_aQueues[CMessageQueue::eQueueError];
    // An assertion rather than an expectation, because front() of an empty queue is undefined.
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front().GetFirstLine(), "Reset to factory");
    EXPECT_EQ(queue.front().GetSecondLine(), "defaults");
}

class UsbTest : public RestrictedModesTest
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running.
        if (m_sStandIn.empty() || !fs::exists(m_sStandIn))
            GTEST_SKIP() << "no recording stand-in for the machine the tests run on";
        fs::create_directories(m_sCalibration);
        fs::create_directories(m_sStick);
        // The instrument's own calibration, 92 bytes of 'o', so that each test can tell whether it
        // was replaced.
        WriteFile(m_sCalibration + "/1001", m_sOld);
    }
    std::vector<SRecordedCall> Calls() const { return ReadRecordedCalls(m_sLog); }
    std::vector<std::string> Shown() const { return m_pVirtual->m_vsLines; }
    bool Showed(std::string const& s) const
    {
        for (std::string const& sLine : m_pVirtual->m_vsLines)
            if (sLine.starts_with(s))
                return true;
        return false;
    }

    std::string m_sCalibration = Root() + "/var/opt/lib/4175/calibration";
    std::string m_sStick = Root() + "/mnt/usb";
    std::string m_sOld = std::string(92, 'o');
    std::string m_sLog = m_Folder / "calls.log";
    CScopedEnv m_EnvLog{"VTR_RECORDING_LOG", m_sLog};
};

TEST_F(UsbTest, WithoutAStickNothingIsTouched)
{
    CScopedEnv const env("VTR_RECORDING_EXIT", "32");
    Keys(E + E);
    m_pRestricted->LoadCalibrationFromStick(*m_pController);
    Keys(E);
    m_pRestricted->CopyCalibrationToStick(*m_pController);
    EXPECT_TRUE(Showed("Check USB stick"));
    EXPECT_EQ(ReadText(m_sCalibration + "/1001"), m_sOld);
    EXPECT_EQ(fs::directory_iterator(m_sCalibration)->path().filename(), "1001");
    std::vector<SRecordedCall> const vCalls = Calls();
    // Two transfers with two attempts each: first the whole disk, then its first partition.
    // Nothing was mounted, so there is no umount among the calls.
    ASSERT_EQ(vCalls.size(), 4u);
    std::string const sDev = (m_Folder.Path() / "dev").string();
    EXPECT_EQ(vCalls[0].m_vsArgv, (std::vector<std::string>{
                                      (m_Folder.Path() / "bin/mount").string(), "-t", "vfat", "-o",
                                      "sync,nosuid,nodev,noexec", sDev + "/sda", m_sStick}));
    // Argument 5 is the device: program, -t, vfat, -o and the options are 0 to 4. at() throws
    // instead of reading past a shorter call.
    EXPECT_EQ(vCalls[1].m_vsArgv.at(5), sDev + "/sda1");
}

// Calibrations copied to the stick one after another by a child killed as it enters its
// Nth write or rename (crashtest.h): the stick's file is always whole, the copy last reported
// made or the next.
TEST_F(UsbTest, AKilledCopyLeavesTheStickWithTheLastCopyOrTheNext)
{
    if (!NCrashTest::Supported())
        GTEST_SKIP() << "no ptrace here";
    constexpr int ciGenerations = 3;
    // Each generation has its own letter, 'a' for the file already on the stick and 'b' to 'd' for
    // the three copies, so a mixture of two copies matches neither.
    auto const fnBytes = [](int iGeneration) { return std::string(92, char('a' + iGeneration)); };
    std::string const sOnStick = m_sStick + "/1001";
    // The path has its links resolved and ends in a slash, so it names what lies inside the
    // stick's folder. The functions that follow prepare the stick, make the copies in the child
    // and check what the child left.
    long const lSteps = NCrashTest::RunEveryStep(
        fs::canonical(m_sStick).string() + "/", [&] { WriteFile(sOnStick, fnBytes(0)); },
        [&](NCrashTest::CReporter const& r)
        {
            for (int i = 1; i <= ciGenerations; ++i)
            {
                WriteFile(m_sCalibration + "/1001", fnBytes(i));
                Keys(E);
                m_pRestricted->CopyCalibrationToStick(*m_pController);
                // Reported only once the copy has been read back whole, so a report is a promise
                // that the check below can rely on.
                if (ReadText(sOnStick) == fnBytes(i))
                    r.Report(std::to_string(i));
            }
        },
        [&](NCrashTest::SRun const& run, long lRun)
        {
            SCOPED_TRACE("killed at step " + std::to_string(lRun));
            // Each run either got to its end or was stopped at exactly the step asked for.
            EXPECT_TRUE(run.m_fCompleted || run.m_lSteps == lRun);
            // Without a report the stick may still hold generation 0, the file prepared before the
            // run.
            int const iSaved = run.m_Reports.empty() ? 0 : std::stoi(run.m_Reports.back());
            std::string const sFile = ReadText(sOnStick);
            // The child can be killed between finishing a copy and reporting it. After the report
            // "2", for example, the file may be all 'c' or already all 'd', but nothing in
            // between.
            EXPECT_TRUE(sFile == fnBytes(iSaved) || sFile == fnBytes(iSaved + 1))
                << sFile.size() << " bytes after " << iSaved;
            EXPECT_TRUE(!run.m_fCompleted || iSaved == ciGenerations);
        });
    // More steps than copies means that at least one copy takes several, so the child was also
    // stopped in the middle of a copy.
    EXPECT_GT(lSteps, ciGenerations);
}

TEST_F(UsbTest, CopyToTheStickAndLoadFromIt)
{
    Keys(E);
    m_pRestricted->CopyCalibrationToStick(*m_pController);
    EXPECT_EQ(ReadText(m_sStick + "/1001"), m_sOld);
    EXPECT_TRUE(Showed("Calibration for"));
    std::vector<SRecordedCall> const vCalls = Calls();
    ASSERT_EQ(vCalls.size(), 2u); // mounted at once, then unmounted
    EXPECT_EQ(vCalls[1].m_vsArgv, (std::vector<std::string>{
                                      (m_Folder.Path() / "bin/umount").string(), "-f", m_sStick}));

    std::string const sNew(92, 'n');
    // The stick's file now differs from the instrument's, so the comparison after loading shows
    // that the bytes really came from the stick.
    WriteFile(m_sStick + "/1001", sNew);
    Keys(E + E);
    m_pRestricted->LoadCalibrationFromStick(*m_pController);
    EXPECT_EQ(ReadText(m_sCalibration + "/1001"), sNew);
    // After the load the module has been given the serial number 1001.
    EXPECT_EQ(m_Module.m_sSerialUsed, "1001");
}

// A file that is no calibration, or a link, changes nothing.
TEST_F(UsbTest, OnlyA92ByteFileOnTheStickIsLoaded)
{
    // 91 and 93 bytes lie on either side of the one accepted size. The link leads to a file of
    // exactly 92 bytes, so it is refused for being a link and not for its size.
    struct SCase
    {
        char const* m_pszName;
        std::function<void(std::string const&)> m_fnMake;
    };
    SCase const aCases[] = {
        {"short", [](std::string const& s) { WriteFile(s, std::string(91, 's')); }},
        {"long", [](std::string const& s) { WriteFile(s, std::string(93, 'l')); }},
        {"a link",
         [this](std::string const& s)
         {
             WriteFile(m_Folder / "elsewhere", std::string(92, 'e'));
             fs::create_symlink(m_Folder / "elsewhere", s);
         }},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // Clears away the file of the case before, since a link can't be created under a name that
        // exists. In the first round there is nothing to remove, which is no error.
        fs::remove(m_sStick + "/1001");
        c.m_fnMake(m_sStick + "/1001");
        m_pVirtual->m_vsLines.clear();
        Keys(E + E);
        m_pRestricted->LoadCalibrationFromStick(*m_pController);
        EXPECT_TRUE(Showed("Can't read"));
        EXPECT_EQ(ReadText(m_sCalibration + "/1001"), m_sOld);
        // No half-made new file may stay beside the old calibration either.
        EXPECT_FALSE(fs::exists(m_sCalibration + "/1001.new"));
    }
    // A name that is no plain file name is never looked for.
    EXPECT_FALSE(m_pRestricted->TransferCalibrationFile(*m_pController, "..", false));
    EXPECT_FALSE(m_pRestricted->TransferCalibrationFile(*m_pController, "a/b", true));
}
} // namespace

namespace
{
// The set-up key: what Done keeps is in the module's options file; Escape writes nothing.
TEST_F(RestrictedModesTest, TheSetupKeySavesWhatDoneKeeps)
{
    std::string const C = K(eKeyChange);
    // The last answer is closed by Done instead of Enter, which keeps what was entered up to
    // there.
    Keys(K(eKeySetup) + C + E + "3" + E + "2" + D);
    m_pController->ProcessAKey();
    // Both options are changed in memory first, so that 104 and yes after the load can only have
    // come from the file.
    Options().m_ReportOptions.m_tDisplayMode.SetValue(NNamedValues::EValue(102));
    Options().m_ReportOptions.m_tRequestSampleID.SetValue(NNamedValues::eNo);
    std::string sProblem;
    ASSERT_TRUE(Options().Load("4175", "1001", CSysRoot(Root()), &sProblem)) << sProblem;
    EXPECT_EQ(Options().m_ReportOptions.m_tDisplayMode.GetValue(), 104);
    EXPECT_EQ(Options().m_ReportOptions.m_tRequestSampleID.GetValue(), NNamedValues::eYes);

    Keys(K(eKeySetup) + C + E + "1" + E + X);
    m_pController->ProcessAKey();
    // Escape drops the new answer in memory as well; the load that follows shows that the file was
    // not changed either.
    EXPECT_EQ(Options().m_ReportOptions.m_tDisplayMode.GetValue(), 104);
    ASSERT_TRUE(Options().Load("4175", "1001", CSysRoot(Root()), &sProblem)) << sProblem;
    EXPECT_EQ(Options().m_ReportOptions.m_tDisplayMode.GetValue(), 104);
}
} // namespace
