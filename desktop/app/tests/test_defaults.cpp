// The settings hub: the grid defaults as the settings file gives them, what they make of an
// axis, the file patterns, a missing settings file, and service mode's time limit on an
// injected clock.
#include "defaults.h"
#include "gridaxis.h"
#include "logger.h"
#include "optionkeys.h"
#include "programpath.h"
#include "utf8.h"
#include "winmodel.h"

#include "../../document/tests/tempdir.h"
#include "filebytes.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{
using TFlags = std::array<bool, 4>;

// Records what the hub sets on an axis. -1 means that a setter was not called, a value no
// std::uint8_t argument can produce.
class CTestAxis : public IGridAxis
{
public:
    CTestAxis(int iKind, bool fMode) : m_iKind(iKind), m_fMode(fMode) {}
    int GetAxisKind() const override { return m_iKind; }
    bool GetModeFlag() const override { return m_fMode; }
    void SetMajorGrid(std::uint8_t n) override { m_nMajor = n; }
    void SetMinorGrid(std::uint8_t n) override { m_nMinor = n; }

    int m_iKind;
    bool m_fMode;
    int m_nMajor = -1;
    int m_nMinor = -1;
};

// Static, so that the unit selection functions, lambdas without captures, can write to it.
std::vector<std::string> s_unitCalls;

class DefaultsTest : public testing::Test
{
protected:
    // SetInstance returns the logger it replaces. A fresh one for each test means that Pending
    // lists only that test's messages; the destructor puts the old one back.
    DefaultsTest() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        // The hub derives its file names from this one: 4175.INI for the settings and 4175.SMP for
        // the default sample, both in the temporary folder.
        SetProgramFileSpec(CFileSpec(CStr(m_Dir.Folder() + L"4175")));
        s_unitCalls.clear();
    }
    ~DefaultsTest() override
    {
        // Program file, unit functions, logger and option keys are shared by the whole process, so
        // whatever a test changed in them is undone here.
        CDefaults::SetUnitSelectionIo(nullptr, nullptr);
        SetProgramFileSpec(CFileSpec());
        CLogger::SetInstance(m_pPreviousLogger);
        for (int i = eFirstOptionKey; i <= eLastOptionKey; ++i)
            ClearOptionKey(i);
    }

    std::filesystem::path Ini() const { return m_Dir.Path() / "4175.INI"; }
    void WriteIni(std::string const& sPrivate)
    {
        // The keys go under [private], so each line in sPrivate needs its own \r\n.
        WriteBytes(Ini(), "[public]\r\n[private]\r\n" + sPrivate);
    }
    std::vector<std::wstring> Pending() const
    {
        std::vector<std::wstring> texts;
        for (SPendingMessage const& m : CLogger::Instance().GetPending())
            texts.push_back(m.m_sText.Text());
        return texts;
    }
    // Built-in arrays would compare by address; std::array compares the four values.
    static TFlags Flags(bool const (&ab)[4]) { return {ab[0], ab[1], ab[2], ab[3]}; }

    CTempDir m_Dir;
    std::shared_ptr<CLogger> m_pPreviousLogger;
};

struct SGridCase
{
    char const* m_pszName;
    char const* m_pszPrivate;
    TFlags m_horz;
    TFlags m_vert;
    int m_iMajor;
    int m_iMinor;
};

TEST_F(DefaultsTest, GridDefaultsFromTheSettingsFile)
{
    // GridHorz, GridVert and a complete GridLineStyle are needed together; otherwise GridMode and
    // GridStyle decide the flags. In the third row GridMode=2 gives horizontal major lines only,
    // replacing the parsed 1 1 1 1, while the styles 0 1 stay despite GridStyle=1. In the row with
    // the malformed pair GridMode is missing, which gives major lines in both directions, and
    // GridStyle=0 sets both styles to 0.
    SGridCase const aCases[] = {
        {"no grid keys", "", {1, 0, 1, 0}, {1, 0, 1, 0}, 1, 1},
        {"newer form",
         "GridHorz=1 0 1 0\r\nGridVert=1 1 0 0\r\nGridLineStyle=0 1\r\n",
         {1, 0, 1, 0},
         {1, 1, 0, 0},
         0,
         1},
        // The older keys decide all eight flags; the parsed styles stay.
        {"GridHorz without GridVert",
         "GridHorz=1 1 1 1\r\nGridLineStyle=0 1\r\nGridMode=2\r\nGridStyle=1\r\n",
         {1, 0, 1, 0},
         {0, 0, 0, 0},
         0,
         1},
        {"older form, vertical only",
         "GridMode=1\r\nGridStyle=0\r\n",
         {0, 0, 0, 0},
         {1, 0, 1, 0},
         0,
         0},
        {"older form, unknown mode", "GridMode=7\r\n", {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1},
        {"malformed style pair",
         "GridHorz=1 1 1 1\r\nGridVert=1 1 1 1\r\nGridLineStyle=0\r\nGridStyle=0\r\n",
         {1, 0, 1, 0},
         {1, 0, 1, 0},
         0,
         0},
        {"values other than 1 are off",
         "GridHorz=2 1 -1 1\r\nGridVert=0 0 0 1\r\nGridLineStyle=1 0\r\n",
         {0, 1, 0, 1},
         {0, 0, 0, 1},
         1,
         0},
    };
    for (SGridCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        WriteIni(c.m_pszPrivate);
        // The settings are read when a hub is made, so each row needs a new one after its file is
        // written.
        CDefaults const hub;
        ASSERT_EQ(hub.m_bValid, 1);
        EXPECT_EQ(Flags(hub.m_abGridHorz), c.m_horz);
        EXPECT_EQ(Flags(hub.m_abGridVert), c.m_vert);
        EXPECT_EQ(int(hub.m_eMajorGridStyle), c.m_iMajor);
        EXPECT_EQ(int(hub.m_eMinorGridStyle), c.m_iMinor);
        EXPECT_FALSE(hub.m_bFillHist);
        EXPECT_FALSE(hub.IsServiceMode());
    }
    EXPECT_TRUE(Pending().empty());
}

TEST_F(DefaultsTest, SwitchesAreReadAndUnitsLoadedFromTheSettingsFile)
{
    CDefaults::SetUnitSelectionIo(
        [](CStr const& s) { s_unitCalls.push_back("load " + ToUtf8(s.Text())); }, nullptr);
    // The key is spelled VeltosCompatable in the settings file, unlike the member
    // m_bVeltosCompatible; both spellings have to stay as they are for the value to be found.
    WriteIni("FillHist=1\r\nVeltosCompatable=1\r\nStartServiceMode=1\r\n");
    CDefaults const hub;
    EXPECT_TRUE(hub.m_bFillHist);
    EXPECT_TRUE(hub.m_bVeltosCompatible);
    EXPECT_TRUE(hub.IsServiceMode());
    // Service mode from the settings file runs without the timer and the option key that
    // ToggleServiceMode sets, so no time limit is counted for it.
    EXPECT_EQ(hub.m_uServiceTimer, 0u);
    EXPECT_FALSE(IsOptionKey(eOptionServiceMode));
    EXPECT_EQ(s_unitCalls, std::vector<std::string>{"load " + Ini().string()});
}

TEST_F(DefaultsTest, AxesTakeTheGridOfTheirDirectionAndMode)
{
    WriteIni("GridHorz=1 0 1 0\r\nGridVert=1 1 0 0\r\nGridLineStyle=0 1\r\n");
    CDefaults const hub;
    // Flags 0 and 1 are major and minor for an axis whose mode flag is set, flags 2 and 3 for one
    // without it. A line that is off gives 0, otherwise its style plus 1. For kind 2, vertical,
    // GridVert=1 1 0 0 with styles 0 1 gives 1 and 2 with the flag, 0 and 0 without.
    struct SAxisCase
    {
        int m_iKind;
        bool m_fMode;
        bool m_fVertical;
        int m_iMajor;
        int m_iMinor;
    } const aCases[] = {
        {0, true, false, 1, 0}, // solid major only
        {2, true, true, 1, 2},  // solid major, dotted minor
        {0, false, false, 1, 0}, {2, false, true, 0, 0},
        {3, true, true, 0, 0}, // kind 3 never gets a vertical grid
        {3, true, false, 1, 0},
    };
    for (SAxisCase const& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.m_iKind << " mode " << c.m_fMode
                                        << (c.m_fVertical ? " vertical" : " horizontal"));
        CTestAxis axis(c.m_iKind, c.m_fMode);
        if (c.m_fVertical)
            hub.ApplyVertGrid(axis);
        else
            hub.ApplyHorzGrid(axis);
        EXPECT_EQ(axis.m_nMajor, c.m_iMajor);
        EXPECT_EQ(axis.m_nMinor, c.m_iMinor);
    }
}

TEST_F(DefaultsTest, SavedDefaultsComeBackAndTheOlderKeysStay)
{
    CDefaults::SetUnitSelectionIo(nullptr, [](CStr const& s)
                                  { s_unitCalls.push_back("save " + ToUtf8(s.Text())); });
    // GridMode=2 with GridStyle=0 loads as horizontal 1 0 1 0, vertical 0 0 0 0 and styles 0 0.
    // The changes below turn this into 1 1 1 0, 0 0 0 1 and 0 1, which are then saved in the newer
    // form.
    WriteIni("GridMode=2\r\nGridStyle=0\r\nStartServiceMode=0\r\n");
    {
        CDefaults hub;
        hub.m_abGridHorz[1] = true;
        hub.m_abGridVert[3] = true;
        hub.m_eMinorGridStyle = CDefaults::eGridStyleDotted;
        hub.m_bFillHist = true;
        hub.SaveGraphDefaults();
    }
    std::string const sFile = ReadBytes(Ini());
    EXPECT_NE(sFile.find("GridHorz=1 1 1 0\r\n"), std::string::npos) << sFile;
    EXPECT_NE(sFile.find("GridVert=0 0 0 1\r\n"), std::string::npos) << sFile;
    EXPECT_NE(sFile.find("GridLineStyle=0 1\r\n"), std::string::npos) << sFile;
    EXPECT_NE(sFile.find("FillHist=1\r\n"), std::string::npos) << sFile;
    // The older key stays in the file but no longer counts: the reload finds all three newer keys
    // and takes its flags from them.
    EXPECT_NE(sFile.find("GridMode=2\r\n"), std::string::npos) << sFile;
    EXPECT_EQ(s_unitCalls, std::vector<std::string>{"save " + Ini().string()});
    CDefaults const again;
    EXPECT_EQ(Flags(again.m_abGridHorz), (TFlags{1, 1, 1, 0}));
    EXPECT_EQ(Flags(again.m_abGridVert), (TFlags{0, 0, 0, 1}));
    EXPECT_EQ(again.m_eMinorGridStyle, CDefaults::eGridStyleDotted);
    EXPECT_TRUE(again.m_bFillHist);
}

TEST_F(DefaultsTest, FilePatternsAndTheDefaultSample)
{
    WriteIni("");
    CDefaults hub;
    // Types that are not known, here 0 and -1, get the pattern *.$$$ instead of an error.
    std::pair<short, wchar_t const*> const aCases[] = {
        {1401, L"*.SMP"}, {1622, L"*.SRO-067"}, {0, L"*.$$$"},        {338, L"*.MTH"},
        {1419, L"*.CUP"}, {1453, L"*.ANC"},     {1620, L"*.ZEZ-067"}, {-1, L"*.$$$"}};
    for (auto const& [nType, pszPattern] : aCases)
        EXPECT_EQ(hub.GetFilePattern(nType).Text(), pszPattern) << nType;
    EXPECT_EQ(hub.GetDefaultSampleSpec().GetPath().Text(), m_Dir.Folder() + L"4175.SMP");
    EXPECT_EQ(hub.m_strProgramFolder.Text(), m_Dir.Folder());
    EXPECT_EQ(hub.m_SettingsFile.GetPath().Text(), m_Dir.Folder() + L"4175.INI");
}

TEST_F(DefaultsTest, AMissingSettingsFileLeavesTheHubInvalidAndSaysSo)
{
    {
        // Code that only wants a folder never meets the hub's message.
        EXPECT_EQ(CDefaults::Instance().GetApplicationIniFile().GetPath().Text(),
                  m_Dir.Folder() + L"4175.INI");
        EXPECT_TRUE(Pending().empty());
    }
    // No settings file was written in this test. The hub still gets its m_pAppIni, but m_pIni
    // stays null and the text with id 1563 is logged once.
    CDefaults hub;
    EXPECT_EQ(hub.m_bValid, 0);
    EXPECT_EQ(hub.m_pIni, nullptr);
    ASSERT_NE(hub.m_pAppIni, nullptr);
    EXPECT_TRUE(hub.m_SettingsFile.IsEmpty());
    EXPECT_EQ(Pending(), std::vector<std::wstring>{CStr(1563u).Text()});
    // Nothing to save to: no file appears.
    hub.SaveGraphDefaults();
    EXPECT_FALSE(std::filesystem::exists(Ini()));
}

TEST_F(DefaultsTest, InstanceIsTheHubWhileItIsSet)
{
    WriteIni("");
    EXPECT_NE(&CDefaults::Instance(), nullptr);
    auto pHub = std::make_unique<CDefaults>();
    // The test sets the pointer itself; the hub's destructor clears it again, so Instance does not
    // return a deleted object.
    g_pDefaults = pHub.get();
    EXPECT_EQ(&CDefaults::Instance(), pHub.get());
    pHub.reset();
    EXPECT_EQ(g_pDefaults, nullptr);
    EXPECT_NE(&CDefaults::Instance(), nullptr);
}

// Service mode on a main window of a model, with the access question answered by the test.
TTime64 s_tNow = 0;
// The model's clock in milliseconds, separate from s_tNow, which counts seconds for the hub. Both
// are static because the clock lambdas capture nothing.
std::uint32_t s_uModelMs = 0;

// Supplies the main window and the answer to the access question, and counts how often it is
// asked. The base constructor has already read the settings when SetClock runs here.
class CTestHub : public CDefaults
{
public:
    explicit CTestHub(CWnd* pMain) : m_pMain(pMain)
    {
        SetClock([] { return s_tNow; });
    }
    int m_iAsked = 0;
    bool m_fAnswer = true;

protected:
    CWnd* GetMainWindow() override { return m_pMain; }
    bool AskServiceAccess() override
    {
        ++m_iAsked;
        return m_fAnswer;
    }

private:
    CWnd* m_pMain;
};

class ServiceModeTest : public DefaultsTest
{
protected:
    ServiceModeTest()
    {
        // Set before the window is made and before any timer starts, so that due times count from
        // the test's clock and not from real time.
        m_model.SetClock([] { return s_uModelMs; });
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_rect = SRect{0, 0, 400, 300};
        m_pMain = m_model.CreateWindow(main);
        s_tNow = 36000; // 10:00
        s_uModelMs = 0;
    }
    bool TimerRuns() const
    {
        std::uint32_t uMs = 0;
        // NextTimerDue returns false when no timer is set; the due time itself does not matter
        // here.
        return m_model.NextTimerDue(uMs);
    }

    CWinModel m_model;
    CWnd* m_pMain = nullptr;
};

TEST_F(ServiceModeTest, EndsAtTheFirstTickAtOrAfterSeventyThreeHours)
{
    WriteIni("");
    CTestHub hub(m_pMain);
    EXPECT_EQ(hub.ToggleServiceMode(), 1);
    EXPECT_EQ(hub.m_iAsked, 1);
    ASSERT_TRUE(hub.IsServiceMode());
    EXPECT_TRUE(IsOptionKey(eOptionServiceMode));
    EXPECT_EQ(hub.m_uServiceTimer, 12u);
    std::uint32_t uDue = 0;
    ASSERT_TRUE(m_model.NextTimerDue(uDue));
    // The model's clock stands at 0, so the first tick is due after one minute. The ticks are not
    // pumped: the test moves s_tNow and calls CheckServiceModeTimeout directly.
    EXPECT_EQ(uDue, 60000u);

    TTime64 const tLimit = 73 * 3600;
    // The limit is 262800 seconds. At 60, 262740 and 262799 seconds service mode stays on; at
    // exactly 262800 it ends, so the limit itself already counts as reached.
    for (TTime64 tAt : {TTime64(60), tLimit - 60, tLimit - 1})
    {
        s_tNow = 36000 + tAt;
        hub.CheckServiceModeTimeout();
        EXPECT_TRUE(hub.IsServiceMode()) << tAt;
    }
    s_tNow = 36000 + tLimit;
    hub.CheckServiceModeTimeout();
    EXPECT_FALSE(hub.IsServiceMode());
    EXPECT_FALSE(IsOptionKey(eOptionServiceMode));
    EXPECT_EQ(hub.m_uServiceTimer, 0u);
    EXPECT_FALSE(TimerRuns());
}

TEST_F(ServiceModeTest, AClockSetBackKeepsItOn)
{
    WriteIni("");
    CTestHub hub(m_pMain);
    hub.ToggleServiceMode();
    // The elapsed time is now -3600 seconds. It must count as below the limit; taken as an
    // unsigned number it would be huge and end service mode at once.
    s_tNow = 36000 - 3600;
    hub.CheckServiceModeTimeout();
    EXPECT_TRUE(hub.IsServiceMode());
    EXPECT_TRUE(IsOptionKey(eOptionServiceMode));
    EXPECT_TRUE(TimerRuns());
    // Switched off by the command: the timer goes, no question.
    hub.ToggleServiceMode();
    EXPECT_EQ(hub.m_iAsked, 1);
    EXPECT_FALSE(hub.IsServiceMode());
    EXPECT_FALSE(IsOptionKey(eOptionServiceMode));
    EXPECT_FALSE(TimerRuns());
}

TEST_F(ServiceModeTest, RefusedAccessAndTheStartSetting)
{
    WriteIni("");
    {
        CTestHub hub(m_pMain);
        hub.m_fAnswer = false;
        // The key is set beforehand to show that a refusal clears it, not just that it leaves it
        // alone.
        SetOptionKey(eOptionServiceMode);
        hub.ToggleServiceMode();
        EXPECT_FALSE(hub.IsServiceMode());
        EXPECT_FALSE(IsOptionKey(eOptionServiceMode));
        EXPECT_FALSE(TimerRuns());
    }
    // "StartServiceMode": on from the start without timer or flag; once off, the command
    // switches it on again without asking, with timer and flag.
    WriteIni("StartServiceMode=1\r\n");
    // The first hub is gone by now, and this one reads the rewritten file. The first toggle
    // switches service mode off and the second on again, with m_iAsked still 0.
    CTestHub hub(m_pMain);
    EXPECT_TRUE(hub.IsServiceMode());
    EXPECT_FALSE(TimerRuns());
    hub.ToggleServiceMode();
    EXPECT_FALSE(hub.IsServiceMode());
    hub.ToggleServiceMode();
    EXPECT_EQ(hub.m_iAsked, 0);
    EXPECT_TRUE(hub.IsServiceMode());
    EXPECT_TRUE(IsOptionKey(eOptionServiceMode));
    EXPECT_TRUE(TimerRuns());
}
} // namespace
