// The instrument system's own commands: manual control with sign-in required, the service
// commands in service mode, the calibration backup and the information file, also when its
// writer is killed at each of its steps (crashtest.h).
#include "instrumentsystembase.h"

#include "crashtest.h"

#include "instconfig4170.h"
#include "instlog.h"
#include "optionkeys.h"
#include "systemrig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace NSystemTest;

namespace
{
// The paths handed to the save and load overrides, each list in call order, so a test can tell
// which file was written and which was read.
struct SCalls
{
    std::vector<std::wstring> m_aSaved;
    std::vector<std::wstring> m_aLoaded;
};

// Records the calibration file calls instead of talking to an instrument. The serial contains a
// slash on purpose, because file names are derived from it. The SCalls object is the fixture's and
// must outlive the system.
class CFileSystem : public CInstrumentSystemBase
{
public:
    explicit CFileSystem(SCalls& calls) : CInstrumentSystemBase(nullptr), m_Calls(calls)
    {
        auto pConfig = std::make_shared<CInstConfig4170>(2);
        pConfig->SetSerialAndReload(CStr(L"AB/12"), CStr(), CStr(L"Unit %d"));
        SetConfig(pConfig, 0);
    }
    void SaveCalibrationFile(CFileSpec const& f) override
    {
        m_Calls.m_aSaved.push_back(f.GetPath().Text());
    }
    void LoadCalibrationFile(CFileSpec const& f) override
    {
        m_Calls.m_aLoaded.push_back(f.GetPath().Text());
    }

private:
    SCalls& m_Calls;
};

// What the replaced file chooser returns. The chooser is a plain function without state, so the
// test passes its choice through this global.
CFileSpec g_Chosen;
CFileSpec Choose(bool, int, CStr const&, CStr const&, CStr const&)
{
    return g_Chosen;
}

class InstrumentSystem : public testing::Test
{
protected:
    InstrumentSystem() { CInstrumentSystemBase::SetCalFileChooser(&Choose); }
    // The chooser, option key 8 and the service mode are shared by the whole process and not held
    // by one system, so they are put back here whatever the test did with them.
    ~InstrumentSystem() override
    {
        CInstrumentSystemBase::SetCalFileChooser(nullptr);
        ClearOptionKey(8);
        CDefaults::Instance().SetServiceMode(false);
    }
    SSystemRig m_Rig;
    SCalls m_Calls;
};
} // namespace

TEST_F(InstrumentSystem, RestoringFromTheBackupDoesNotOverwriteIt)
{
    CFileSystem system(m_Calls);
    CFileSpec const backup = system.GetBackupCalibrationFile();
    // The serial's slash follows the serial file-name rule, as the unit's other files do.
    EXPECT_EQ(backup.GetFileName().Text().find(L'/'), std::wstring::npos);
    EXPECT_NE(backup.GetFileName().Text().find(L"LAST.CAL"), std::wstring::npos);
    // The first two restores below are confirmed, the third is refused.
    m_Rig.m_Logger.m_Logged.m_aAnswers = {eAnswerOkYes, eAnswerOkYes};
    // The chosen file is the backup itself. Saving the current calibration there first would
    // destroy the very data about to be loaded, so no save may be recorded.
    g_Chosen = backup;
    system.RestoreCalibrationFromFile();
    EXPECT_TRUE(m_Calls.m_aSaved.empty());
    EXPECT_EQ(m_Calls.m_aLoaded, (std::vector<std::wstring>{backup.GetPath().Text()}));

    // With any other file the current calibration does go to the backup, and the chosen file is
    // the one loaded.
    CFileSpec other;
    other.SetPath(system.GetConfig()->GetHardwareFolder() + L"other.CAL");
    g_Chosen = other;
    system.RestoreCalibrationFromFile();
    EXPECT_EQ(m_Calls.m_aSaved, (std::vector<std::wstring>{backup.GetPath().Text()}));
    EXPECT_EQ(m_Calls.m_aLoaded.back(), other.GetPath().Text());

    m_Rig.m_Logger.m_Logged.m_aAnswers = {eAnswerNo};
    // The choice is still the other file, but the refusal leaves the number of loads at 2.
    system.RestoreCalibrationFromFile();
    EXPECT_EQ(m_Calls.m_aLoaded.size(), 2u);
}

TEST_F(InstrumentSystem, ABusyUnitTurnsManualControlOffOnlyWithSignInRequired)
{
    for (bool fSignIn : {true, false})
    {
        SCOPED_TRACE(fSignIn);
        if (fSignIn)
            SetOptionKey(8);
        else
            ClearOptionKey(8);
        CFileSystem system(m_Calls);
        CInstConfigBase& config = *system.GetConfig();
        system.ToggleManualControl();
        EXPECT_EQ(config.GetUnitState(), 1);
        // With sign-in required the state drops from 1 to 0 only while the unit is busy and
        // returns to 1 by itself afterwards, so the choice of manual control is kept underneath.
        // Without sign-in it stays 1 throughout.
        config.SetBusy();
        EXPECT_EQ(config.GetUnitState(), fSignIn ? 0 : 1);
        config.ClearBusy();
        EXPECT_EQ(config.GetUnitState(), 1);
    }
    // Switching on opens the unit's instrument window (unit 2: 4100 + 1).
    EXPECT_EQ(m_Rig.m_Host.m_aPosted, (std::vector<unsigned int>{4101, 4101}));
}

TEST_F(InstrumentSystem, ABusyUnitGreysItsCalibrationFilesAndSaysWhy)
{
    CFileSystem system(m_Calls);
    // Puts unit 2's popup at position 1 of the bar, directly after File. The same position is used
    // to fetch the popup and to remove it at the end.
    system.BuildUnitMenu(2, 1, 1021);
    CMenu* pPopup = m_Rig.m_Host.m_Menu.GetSubMenu(1);
    ASSERT_NE(pPopup, nullptr);
    CInstConfigBase& config = *system.GetConfig();
    for (bool fBusy : {true, false})
    {
        SCOPED_TRACE(fBusy);
        if (fBusy)
            config.SetBusy();
        else
            config.ClearBusy();
        // The items are brought up to date by the command-update event, which the test fires
        // itself before it reads their state.
        m_Rig.m_Host.m_Menu.FireEvent(nullptr, eEventCommandUpdate, 4100);
        for (unsigned int uId : {4190u, 4191u})
            EXPECT_EQ((pPopup->GetMenuState(uId) & CMenu::eGrayed) != 0, fBusy) << uId;
        // The reason shown for the grey items is string 30142 while the unit is busy, and nothing
        // once it is free again.
        EXPECT_EQ(m_Rig.m_Host.m_Menu.GetGreyedText(*pPopup).Text(),
                  fBusy ? CStr(30142u).Text() : std::wstring());
    }
    // The menu bar belongs to the rig and outlives the local system, so the unit's popup is taken
    // out while the system still exists.
    system.RemoveUnitMenu(1);
}

namespace
{
// Names of the calls made on the fake diagnostics, in order. Global because the system owns the
// fake and the test has no pointer to it.
std::vector<std::string> g_aDiagnosticCalls;
bool g_fConfirmed = false;

// Every call is noted and succeeds. Only Edit can return false, when g_fConfirmed is not set,
// which stands for a cancelled dialog.
class CFakeProblemDiagnostics : public CUnitProblemDiagnostics
{
public:
    bool ReloadFromFile() override { return Note("reload"); }
    bool SaveToFile() override { return Note("save"); }
    bool Edit(CInstrumentSystemBase&) override { return Note("edit") && g_fConfirmed; }

private:
    static bool Note(char const* psz)
    {
        g_aDiagnosticCalls.emplace_back(psz);
        return true;
    }
};

std::unique_ptr<CUnitProblemDiagnostics>
MakeFakeDiagnostics(std::shared_ptr<CInstConfigBase> const&)
{
    return std::make_unique<CFakeProblemDiagnostics>();
}
} // namespace

// The unit's problem-diagnostic command: the texts read again, the dialog, and the texts kept
// when it is confirmed or read again to drop the edits.
TEST_F(InstrumentSystem, TheProblemDiagnosticCommandSavesOnlyConfirmedTexts)
{
    // The factory is needed only while the system is constructed, so it is removed again straight
    // afterwards and can't affect other tests. The command fired later still reaches the fake.
    SetProblemDiagnosticsFactory(&MakeFakeDiagnostics);
    CFileSystem system(m_Calls);
    SetProblemDiagnosticsFactory(nullptr);
    system.BuildUnitMenu(2, 1, 1021);
    system.RegisterServiceCommands();
    for (bool fConfirmed : {true, false})
    {
        g_fConfirmed = fConfirmed;
        g_aDiagnosticCalls.clear();
        // A confirmed dialog gives reload, edit, save. A cancelled one gives reload, edit, reload,
        // and the second reload throws the edits away.
        m_Rig.m_Host.m_Menu.FireEvent(nullptr, eEventCommand, 4121);
        EXPECT_EQ(g_aDiagnosticCalls,
                  (std::vector<std::string>{"reload", "edit", fConfirmed ? "save" : "reload"}));
    }
    system.RemoveUnitMenu(1);
}

TEST_F(InstrumentSystem, ServiceCommandsAreEnabledOnlyInServiceMode)
{
    CFileSystem system(m_Calls);
    system.BuildUnitMenu(2, 1, 1021);
    CMenu* pPopup = m_Rig.m_Host.m_Menu.GetSubMenu(1);
    ASSERT_NE(pPopup, nullptr);
    // The items are added by the test so that there is something whose grey state can be read
    // after the update event.
    for (unsigned int uId : {4106u, 4108u, 4109u, 4110u, 4119u, 4120u, 4121u})
        pPopup->AppendItem(uId, L"service");
    system.RegisterServiceCommands();
    for (bool fService : {false, true})
    {
        SCOPED_TRACE(fService);
        CDefaults::Instance().SetServiceMode(fService);
        // The event is fired for 4106 alone, and the states of all seven items are read after it.
        m_Rig.m_Host.m_Menu.FireEvent(nullptr, eEventCommandUpdate, 4106);
        for (unsigned int uId : {4106u, 4108u, 4109u, 4110u})
            EXPECT_EQ((pPopup->GetMenuState(uId) & CMenu::eGrayed) == 0, fService);
        // These three stay enabled in both modes, unlike the four above, which follow the service
        // mode.
        for (unsigned int uId : {4119u, 4120u, 4121u})
            EXPECT_EQ(pPopup->GetMenuState(uId) & CMenu::eGrayed, 0);
    }
    system.RemoveUnitMenu(1);
    EXPECT_EQ(m_Rig.m_Host.Captions(), (std::vector<std::wstring>{L"File", L"Options", L"Window"}));
}

TEST_F(InstrumentSystem, TheInformationFileIsUTF16WithItsHeaderLines)
{
    CFileSystem system(m_Calls);
    system.WriteInfoFile();
    // Opened in binary so that the byte order mark and the line ends are seen exactly as stored.
    std::ifstream in(system.GetConfig()->GetInfoFile().GetNativePath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string const sBytes = s.str();
    ASSERT_GE(sBytes.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(sBytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(sBytes[1]), 0xFE);
    std::wstring sText;
    // Joins two bytes, low one first: 41 00 becomes 0x0041, the letter A. The loop starts behind
    // the two-byte mark, and the condition on ui + 1 keeps it from reading past an odd last byte.
    for (std::size_t ui = 2; ui + 1 < sBytes.size(); ui += 2)
        sText += static_cast<wchar_t>(static_cast<unsigned char>(sBytes[ui]) |
                                      static_cast<unsigned char>(sBytes[ui + 1]) << 8);
    // A search backwards from position 0 can match only at the very start, so this checks the
    // prefix.
    EXPECT_EQ(sText.rfind(L"Instrument unit information\r\n", 0), 0u);
    // Inside the text the serial keeps its slash; only file names have to do without it.
    EXPECT_NE(sText.find(L"Serial number: AB/12\r\n"), std::wstring::npos);
    EXPECT_NE(sText.find(L"\r\n\r\n" + std::wstring(80, L'-') + L"\r\n"), std::wstring::npos);
}

namespace
{
// Generations of some flushes of the buffer each, with the generation on every line.
std::string InfoFileBytes(int iGeneration)
{
    std::string sBytes = "\xFF\xFE";
    // Generation 0 has 300 lines, generation 1 has 340 and generation 3 has 420. Different lengths
    // and the number on each line mean that a mix of two generations can't equal either. Each
    // character is followed by a zero byte, which is UTF-16 low byte first for plain ASCII.
    for (int i = 0; i < 300 + 40 * iGeneration; ++i)
        for (char c :
             "generation " + std::to_string(iGeneration) + " line " + std::to_string(i) + "\r\n")
            sBytes += {c, '\0'};
    return sBytes;
}
} // namespace

TEST(InfoFileWriterCrash, TheFileIsTheLastWrittenOrTheNextWhole)
{
    if (!NCrashTest::Supported())
        GTEST_SKIP() << "no ptrace here";
    CTempDir dir;
    std::filesystem::path const folder = std::filesystem::canonical(dir.Path());
    CFileSpec const file(CStr((folder / "infoAB12.dat").wstring()));
    // The line count and text must stay the same as in InfoFileBytes, which builds the expected
    // bytes without the writer.
    auto write = [&](int iGeneration)
    {
        CInfoFileWriter out(file);
        for (int i = 0; i < 300 + 40 * iGeneration; ++i)
            out.WriteLine(CStr(L"generation " + std::to_wstring(iGeneration) + L" line " +
                               std::to_wstring(i)));
        return out.Finish();
    };
    int const nGenerations = 3;
    // The first function writes generation 0 as the starting state, the second is the program that
    // gets killed, and the third checks the file left behind by each run.
    long const lSteps = NCrashTest::RunEveryStep(
        folder.string() + "/", [&] { ASSERT_TRUE(write(0)); },
        [&](NCrashTest::CReporter const& r)
        {
            // A generation is reported only after Finish has succeeded, so a kill may fall between
            // the file being replaced and the report.
            for (int i = 1; i <= nGenerations; ++i)
                if (write(i))
                    r.Report(std::to_string(i));
        },
        [&](NCrashTest::SRun const& run, long lRun)
        {
            SCOPED_TRACE("killed at step " + std::to_string(lRun));
            // Without a report the last generation known to be saved is 0, the one from the
            // preparation.
            int const iSaved = run.m_Reports.empty() ? 0 : std::stoi(run.m_Reports.back());
            std::ifstream in(file.GetNativePath(), std::ios::binary);
            std::string const sFile(std::istreambuf_iterator<char>(in), {});
            // After a report of 1 the file must be generation 1 or 2 in full. The second is
            // allowed because the new file may already be in place when its report is lost.
            EXPECT_TRUE(sFile == InfoFileBytes(iSaved) || sFile == InfoFileBytes(iSaved + 1))
                << "a cut file of " << sFile.size() << " bytes";
            EXPECT_TRUE(!run.m_fCompleted || iSaved == nGenerations);
        });
    EXPECT_GT(lSteps, 2 * nGenerations); // several writes and a rename each
}

TEST_F(InstrumentSystem, OnlyAnUncalibratedRealUnitIsWarnedOf)
{
    // Without a valid calibration the serial A100 is warned of, but Demo1 is not. A valid
    // calibration needs no warning.
    struct SCase
    {
        wchar_t const* m_pszSerial;
        bool m_fValid;
        bool m_fWarned;
    } const aCases[] = {{L"A100", false, true}, {L"A100", true, false}, {L"Demo1", false, false}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_fWarned);
        auto const pConfig = std::make_shared<CInstConfig4170>(1);
        pConfig->SetSerialAndReload(CStr(c.m_pszSerial), CStr(), CStr(L"Unit %d"));
        auto const pLog = CreateInstLog(pConfig);
        struct SCounter : NInstLog::CObserver
        {
            void OnEntry(NInstLog::SEntry const& entry, bool) override
            {
                m_aCategories.push_back(entry.GetCategory());
            }
            std::vector<std::int32_t> m_aCategories;
        } counter;
        pLog->AddObserver(&counter);
        // The rig's log keeps growing over the cases, so only the difference to this count is
        // compared.
        int const iBefore = m_Rig.Logged("has no valid calibration");
        pConfig->WarnIfUncalibrated(pLog.get(), c.m_fValid);
        // The log has been given the address of a local object, so it must be unregistered before
        // the end of this pass destroys it.
        pLog->RemoveObserver(&counter);
        // One warning goes to two places: a single message entry in the unit's own log, and one
        // line in the application's log, checked next.
        EXPECT_EQ(counter.m_aCategories, c.m_fWarned ? std::vector<std::int32_t>{eLogMessage}
                                                     : std::vector<std::int32_t>{});
        EXPECT_EQ(m_Rig.Logged("has no valid calibration") - iBefore, c.m_fWarned ? 1 : 0);
    }
}
