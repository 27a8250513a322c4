// A unit's configuration against INI files of the test's own: sections, id bases and the
// configuration command, colours, serials and paths, the session id, and the listeners and
// observers of the busy, operating and unit-state flags.
#include "instconfigbase.h"

#include "appmainwnd.h"
#include "defaults.h"
#include "winmodel.h"
#include "zmenu.h"

#include "../../document/tests/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
// A fixture object is built for each test, so each one starts with an empty temporary folder, and
// the CDefaults singleton points into that folder before the test body creates its configurations.
class CInstConfigTest : public testing::Test
{
protected:
    CInstConfigTest()
    {
        CDefaults::Instance().SetDataFolder(CStr(m_dir.Folder() + L"data"));
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(AppIni())));
        CDefaults::Instance().SetDefaultImageName(CStr(L"4170"));
    }
    // CDefaults outlives the fixture, so its values are emptied here, or the next test would
    // inherit paths into a deleted folder. The instrument INI file is cleared too, although just
    // one test sets it. This body runs before m_dir is destroyed.
    ~CInstConfigTest() override
    {
        CDefaults::Instance().SetDataFolder(CStr());
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
        CDefaults::Instance().SetInstrumentIniFile(CFileSpec());
        CDefaults::Instance().SetDefaultImageName(CStr());
    }

    std::wstring AppIni() const { return m_dir.Folder() + L"4175.INI"; }
    // The stream is a temporary that truncates the file on opening and closes it at the end of the
    // statement. A second call with the same name therefore replaces the whole text, and the text
    // is on disk when the function returns.
    void WriteIni(std::string const& sText, char const* pszName = "4175.INI") const
    {
        std::ofstream(m_dir.Path() / pszName) << sText;
    }
    std::wstring Data() const { return m_dir.Folder() + L"data/"; }
    CStr Stored(wchar_t const* pszSection, wchar_t const* pszKey) const
    {
        CStr s;
        CIniFile(CFileSpec(CStr(AppIni())))
            .ReadString(CStr(pszSection), CStr(pszKey), s, 100, CStr(L"<none>"));
        return s;
    }

    CTempDir m_dir;
};

TEST_F(CInstConfigTest, UnitNumbersGiveSectionIdBaseAndTitle)
{
    struct SCase
    {
        std::uint16_t m_nUnit;
        wchar_t const* m_pszSection;
        // The expected base is 4000 + 100 * (unit - 1), so unit 3 has 4200. The diagnostic row
        // follows the same rule for a unit number of 65535 and gives 6557400, which does not fit
        // in 16 bits.
        int m_iIdBase;
        wchar_t const* m_pszTitle;
    };
    SCase const cases[] = {
        {1, L"Unit 1", 4000, L"Unit 1 (S100)"},
        {3, L"Unit 3", 4200, L"Unit 3 (S300)"},
        {6, L"Unit 6", 4500, L"Unit 6 ()"},
        {CInstConfigBase::eDiagnosticUnit, L"Diagnostic Unit", 4000 + 100 * 65534,
         L"Unit 0 (service)"},
    };
    // Unit 6 has no section, which leaves the brackets of its title empty. The diagnostic unit
    // does have a serial here, yet its title must show "service" and the number 0 instead.
    WriteIni("[Unit 1]\nSerial=S100\n[Unit 3]\nSerial=S300\n[Diagnostic Unit]\nSerial=X\n");
    for (SCase const& c : cases)
    {
        CInstConfigBase config(c.m_nUnit);
        EXPECT_EQ(config.GetSectionName(), c.m_pszSection) << c.m_nUnit;
        EXPECT_EQ(config.GetIdBase(), c.m_iIdBase) << c.m_nUnit;
        EXPECT_EQ(config.GetTitle(), c.m_pszTitle) << c.m_nUnit;
    }
}

TEST_F(CInstConfigTest, KeysOfTheUnitSectionWithTheirDefaults)
{
    WriteIni("[Unit 2]\nSerial=S123\nModel=M1\nPort=COM3\nXAPIToken=tok\n"
             "BackColor=10 20 30\nForeColor=1 2 3\n");
    CInstConfigBase config(2, 0);
    EXPECT_EQ(config.GetSerial(), L"S123");
    EXPECT_EQ(config.GetModel(), L"M1");
    EXPECT_EQ(config.GetPort(), L"COM3");
    EXPECT_EQ(config.GetApiToken(), L"tok");
    // The first number of the key lands in the lowest byte: 10, 20 and 30 are 0x0A, 0x14 and 0x1E,
    // which makes 0x1E140A.
    EXPECT_EQ(config.GetBackColor(), 0x1E140Au);
    EXPECT_EQ(config.GetForeColor(), 0x030201u);

    CInstConfigBase empty(4, 0); // no section: every default
    EXPECT_TRUE(empty.GetSerial().IsEmpty());
    EXPECT_TRUE(empty.GetPort().IsEmpty());
    EXPECT_EQ(empty.GetBackColor(), 0xFFFFFFu);
    EXPECT_EQ(empty.GetForeColor(), 0u);
}

TEST_F(CInstConfigTest, ColoursKeepTheDefaultOfWhatCannotBeRead)
{
    struct SCase
    {
        char const* m_pszValue;
        std::uint32_t m_uBack;
        std::uint32_t m_uFore;
    };
    // Reading stops at the first number that fails, and the components from there on keep their
    // default, 0xFF for the background and 0 for the foreground. "10 20" thus gives 0xFF140A and
    // 0x00140A, while "x 20 30" loses all three although 20 and 30 are readable. In the last row
    // 256 becomes 00, and -1 and 511 become FF.
    SCase const cases[] = {
        {"10 20 30", 0x1E140A, 0x1E140A},
        {"10 20", 0xFF140A, 0x00140A},
        {"", 0xFFFFFF, 0},
        {"x 20 30", 0xFFFFFF, 0},
        {"10,20,30", 0xFFFF0A, 0x00000A},
        {"256 -1 511", 0xFFFF00, 0xFFFF00}, // each cut to 8 bits
    };
    for (SCase const& c : cases)
    {
        WriteIni(std::string("[Unit 1]\nBackColor=") + c.m_pszValue +
                 "\nForeColor=" + c.m_pszValue + "\n");
        CInstConfigBase config(1, 0);
        EXPECT_EQ(config.GetBackColor(), c.m_uBack) << c.m_pszValue;
        EXPECT_EQ(config.GetForeColor(), c.m_uFore) << c.m_pszValue;
    }
}

TEST_F(CInstConfigTest, DemoSerialsBeginWithDemInAnyCase)
{
    struct SCase
    {
        char const* m_pszSerial;
        bool m_fDemo;
    };
    // The false rows pin down a prefix comparison: "DE" is too short, "DXM1" breaks the run of
    // letters, and "XDEM" has it in the wrong place.
    SCase const cases[] = {{"dem123", true}, {"DEM", true},   {"Dem1", true},
                           {"dEm9", true},   {"DE", false},   {"DXM1", false},
                           {"", false},      {"S123", false}, {"XDEM", false}};
    for (SCase const& c : cases)
    {
        WriteIni(std::string("[Unit 1]\nSerial=") + c.m_pszSerial + "\n");
        EXPECT_EQ(CInstConfigBase(1, 0).IsDemoSerial(), c.m_fDemo) << c.m_pszSerial;
    }
}

TEST_F(CInstConfigTest, HardwarePathsFollowTheSerialAndTheSubfolder)
{
    WriteIni("[Unit 1]\nSerial=../S1\n[Box 1]\nSerial=ignored\n");
    CInstConfigBase config(1, 0);
    std::wstring const sHw = Data() + L"Hardware/";
    // The serial's separators cannot lead out of the folder.
    EXPECT_EQ(config.GetHardwareDir().GetPath(), sHw + L".._S1.sst");
    EXPECT_EQ(config.GetSstFile().GetPath(), sHw + L".._S1.sst");
    EXPECT_EQ(config.GetHardwareFolder(), sHw);
    EXPECT_EQ(config.GetImageFile().GetPath(), sHw + L"4170.BIN");
    EXPECT_EQ(config.GetCfgFile().GetPath(), sHw + L".._S1.cfg");
    EXPECT_EQ(config.GetSchedDiagFile().GetPath(), sHw + L"scheddiagtests.._S1.dat");
    EXPECT_EQ(config.GetProbDiagFile().GetPath(), sHw + L"probdiag.._S1.dat");
    EXPECT_EQ(config.GetCalFile().GetPath(), sHw + L"cal.._S1.dat");
    EXPECT_EQ(config.GetInfoFile().GetPath(), sHw + L"info.._S1.dat");
    EXPECT_EQ(config.GetDataFolder(), Data());

    // A new serial wins over the file's; the subfolder names folder and image.
    config.SetSerialAndReload(CStr(L".."), CStr(L"M4170/"), CStr(L"Box %d"));
    EXPECT_EQ(config.GetSerial(), L"..");
    // The third argument of the reload is a format for the section name; the unit number 1 turns
    // "Box %d" into "Box 1", and later reads use that section.
    EXPECT_EQ(config.GetSectionName(), L"Box 1");
    // GetSerial still returns the two dots, but in file names this serial becomes a single
    // underscore, even though it holds no separator to replace.
    EXPECT_EQ(config.GetHardwareDir().GetPath(), Data() + L"M4170/_.sst");
    EXPECT_EQ(config.GetImageFile().GetPath(), Data() + L"M4170/M4170.BIN");

    // An empty serial is read from the section again.
    config.SetSerialAndReload(CStr(), CStr(), CStr(L"Box %d"));
    // Section Box 1 already held this serial during the previous reload, where the serial passed
    // as an argument took precedence over it.
    EXPECT_EQ(config.GetSerial(), L"ignored");
}

TEST_F(CInstConfigTest, TheInstrumentIniFileHoldsTheUnitSettingsWhenThereIsOne)
{
    WriteIni("[Unit 1]\nSerial=APP\nTCPAddr=10.0.0.1\n");
    WriteIni("[Unit 1]\nSerial=INST\n", "4170.INI");
    // The instrument file is set before the configuration is built, and the serial then comes from
    // it although the application file has the same section and key.
    CDefaults::Instance().SetInstrumentIniFile(CFileSpec(CStr(m_dir.Folder() + L"4170.INI")));
    CInstConfigBase config(1, 0);
    EXPECT_EQ(config.GetSerial(), L"INST");
    CStr s;
    // TCPAddr stands in the application file alone. The default comes back, so there is no
    // fallback from the instrument file to the application file.
    config.ReadSetting(CStr(L"TCPAddr"), s, CStr(L"0.0.0.0"));
    EXPECT_EQ(s, L"0.0.0.0");
    CIniFile const app{CFileSpec(CStr(AppIni()))};
    // The fourth argument names the INI file to read for this one call; the section is still that
    // of the unit.
    config.ReadSetting(CStr(L"TCPAddr"), s, CStr(L"0.0.0.0"), &app);
    EXPECT_EQ(s, L"10.0.0.1");
}

TEST_F(CInstConfigTest, ReadSettingReplacesAnEmptyValueUnlessKept)
{
    WriteIni("[Unit 1]\nEmpty=\nLong=" + std::string(100, 'x') + "\nNum=1234\nBig=70000\n");
    CInstConfigBase config(1, 0);
    struct SCase
    {
        wchar_t const* m_pszKey;
        bool m_fKeepEmpty;
        std::wstring m_sExpected;
    };
    // An empty value counts as missing unless the last argument keeps it, but a key that is absent
    // gives the default either way. The value of 100 characters comes back cut to 80.
    SCase const cases[] = {
        {L"Empty", false, L"dflt"},
        {L"Empty", true, L""},
        {L"Missing", true, L"dflt"},
        {L"Long", false, std::wstring(80, L'x')},
    };
    for (SCase const& c : cases)
    {
        CStr s;
        config.ReadSetting(CStr(c.m_pszKey), s, CStr(L"dflt"), nullptr, c.m_fKeepEmpty);
        EXPECT_EQ(s.Text(), c.m_sExpected) << c.m_pszKey << c.m_fKeepEmpty;
    }
    std::uint16_t n = 0;
    config.ReadSettingInt(CStr(L"Num"), n, 7);
    EXPECT_EQ(n, 1234);
    // The variable still holds 1234 from the call before, so the 7 shows that the default is
    // really stored and the variable not just left alone.
    config.ReadSettingInt(CStr(L"Missing"), n, 7);
    EXPECT_EQ(n, 7);

    config.WriteSetting(CStr(L"TCPAddr"), CStr(L"127.0.0.1"));
    config.WriteSettingInt(CStr(L"TCPPort"), 1040);
    EXPECT_EQ(Stored(L"Unit 1", L"TCPAddr"), L"127.0.0.1");
    EXPECT_EQ(Stored(L"Unit 1", L"TCPPort"), L"1040");
}

TEST_F(CInstConfigTest, SessionIdComparesWithTheStoredOneAndIsWrittenAlways)
{
    struct SCase
    {
        char const* m_pszStored; // null: no key
        std::uint32_t m_uId;
        bool m_fChanged;
        wchar_t const* m_pszWritten;
    };
    // The stored text is compared as a number: "abc" and a missing key count as 0, "12x" as 12,
    // and "-1" wraps to 4294967295. The last column shows the rewrite even when nothing changed,
    // as with "abc", which is replaced by 0.
    SCase const cases[] = {
        {"abc", 0, false, L"0"},
        {nullptr, 0, false, L"0"},
        {nullptr, 5, true, L"5"},
        {"5", 5, false, L"5"},
        {"12x", 12, false, L"12"},
        {"7", 8, true, L"8"},
        {"-1", 4294967295u, false, L"4294967295"},
        {"4294967295", 4294967295u, false, L"4294967295"},
    };
    for (SCase const& c : cases)
    {
        WriteIni(c.m_pszStored ? std::string("[Unit 1]\nSessionID=") + c.m_pszStored + "\n"
                               : std::string("[Unit 1]\n"));
        CInstConfigBase config(1, 0);
        config.SetSessionID(c.m_uId);
        EXPECT_EQ(config.IsSessionChanged(), c.m_fChanged) << c.m_uId;
        EXPECT_EQ(Stored(L"Unit 1", L"SessionID"), c.m_pszWritten) << c.m_uId;
    }
}

// What listeners and observers heard, in order.
std::vector<std::string> s_heard;

// Building a listener does not register it; that takes a call of Attach. The base class shares
// ownership of the configuration, so a listener keeps it alive.
class CListener : public CInstConfigData
{
public:
    CListener(std::shared_ptr<CInstConfigBase> p, char const* pszName)
        : CInstConfigData(std::move(p)), m_sName(pszName)
    {
    }
    void OnBusyChanged(bool f) override { s_heard.push_back(m_sName + " busy " + (f ? "1" : "0")); }
    void OnOperatingChanged(bool f) override
    {
        s_heard.push_back(m_sName + " oper " + (f ? "1" : "0"));
    }
    void OnConfigDialogOK() override { s_heard.push_back(m_sName + " ok"); }

private:
    std::string m_sName;
};

// Unlike the listeners, which use Attach, an observer is registered by handing its address to
// AddStateObserver.
class CObserver : public CInstConfigNotify
{
public:
    using CInstConfigNotify::CInstConfigNotify;
    void OnUnitStateChanged(int iState) override
    {
        s_heard.push_back("state " + std::to_string(iState));
    }
};

TEST_F(CInstConfigTest, ListenersHearBusyAndOperatingChanges)
{
    auto pConfig = std::make_shared<CInstConfigBase>(1, 0);
    CListener a(pConfig, "A");
    CListener b(pConfig, "B");
    a.Attach();
    b.Attach();
    a.Attach(); // once only
    EXPECT_TRUE(a.IsAttached());
    // Never attached, so a "U" entry in the heard list would fail every step below.
    CListener unattached(pConfig, "U");

    struct SCase
    {
        char const* m_pszStep;
        void (*m_pfnStep)(CInstConfigBase&);
        std::vector<std::string> m_heard;
        bool m_fBusy;
    };
    // The rows are one sequence on one configuration, so their order matters. Setting busy
    // notifies each time, even when it is already set, but busy is not counted: one clear after
    // two sets ends it. Clearing notifies only if the flag was set.
    SCase const cases[] = {
        {"clear while clear", [](CInstConfigBase& c) { c.ClearBusy(); }, {}, false},
        {"set", [](CInstConfigBase& c) { c.SetBusy(); }, {"A busy 1", "B busy 1"}, true},
        {"set again", [](CInstConfigBase& c) { c.SetBusy(); }, {"A busy 1", "B busy 1"}, true},
        {"clear", [](CInstConfigBase& c) { c.ClearBusy(); }, {"A busy 0", "B busy 0"}, false},
        {"clear twice", [](CInstConfigBase& c) { c.ClearBusy(); }, {}, false},
        {"operating",
         [](CInstConfigBase& c) { c.SetOperating(true); },
         {"A oper 1", "B oper 1"},
         false},
        {"operating again",
         [](CInstConfigBase& c) { c.SetOperating(true); },
         {"A oper 1", "B oper 1"},
         false},
        {"dialog ok",
         [](CInstConfigBase& c) { c.NotifyConfigDialogOK(); },
         {"A ok", "B ok"},
         false},
    };
    for (SCase const& c : cases)
    {
        s_heard.clear();
        c.m_pfnStep(*pConfig);
        EXPECT_EQ(s_heard, c.m_heard) << c.m_pszStep;
        EXPECT_EQ(pConfig->IsBusy(), c.m_fBusy) << c.m_pszStep;
    }
    EXPECT_TRUE(pConfig->IsOperating());
}

TEST_F(CInstConfigTest, ListenersAndObserversLeaveWhenDestroyed)
{
    auto pConfig = std::make_shared<CInstConfigBase>(1, 0);
    CListener a(pConfig, "A");
    a.Attach();
    {
        // The inner scope destroys b and the observer while the configuration lives on. It holds
        // their plain addresses, so if they stayed registered the calls after the scope would
        // reach dead objects.
        CListener b(pConfig, "B");
        b.Attach();
        pConfig->AddListener(&b); // no duplicate
        CObserver observer(pConfig);
        pConfig->AddStateObserver(&observer);
        s_heard.clear();
        pConfig->SetBusy();
        pConfig->SetUnitState(1);
        // "B busy 1" appears once although b was added by Attach and again by AddListener.
        EXPECT_EQ(s_heard, (std::vector<std::string>{"A busy 1", "B busy 1", "state 1"}));
        EXPECT_EQ(pConfig->GetUnitState(), 1);
    }
    s_heard.clear();
    pConfig->ClearBusy();
    pConfig->SetUnitState(0);
    EXPECT_EQ(s_heard, (std::vector<std::string>{"A busy 0"}));
    EXPECT_EQ(pConfig.use_count(), 2); // a's reference
}

TEST_F(CInstConfigTest, TheMenuCommandShowsTheConfigurationWhileItLives)
{
    class CShowing : public CInstConfigBase
    {
    public:
        using CInstConfigBase::CInstConfigBase;
        void ShowConfiguration() override { ++m_iShown; }
        int m_iShown = 0;
    };
    CWinModel model;
    SCreateParams main;
    // Window, menu and application main window are set up before the configurations, which are
    // given no menu themselves and yet have their handler in this one right after construction.
    main.m_uStyle = eWsPopup;
    CWnd* pMain = model.CreateWindow(main);
    zMenu menu;
    model.SetMenu(pMain->GetHandle(), &menu);
    SetAppMainWnd(pMain);
    {
        CShowing unit3(3);
        CShowing noCommand(2, 0);
        // Only unit3 adds a handler; the second constructor argument of 0 leaves the command out
        // for the other one.
        EXPECT_EQ(menu.GetHandlerCount(), 1u);
        // The command is the id base plus 3, so 4203 belongs to unit 3 and 4103 would be that of
        // unit 2. FireEvent gives 1 when a handler took the event and 0 otherwise.
        EXPECT_EQ(menu.FireEvent(pMain, eEventCommand, 4203), 1);
        EXPECT_EQ(menu.FireEvent(pMain, eEventCommand, 4103), 0);
        EXPECT_EQ(unit3.m_iShown, 1);
        EXPECT_EQ(noCommand.m_iShown, 0);
    }
    // The handler must go with its configuration, or the menu would call into a destroyed object.
    EXPECT_EQ(menu.GetHandlerCount(), 0u);
    EXPECT_EQ(menu.FireEvent(pMain, eEventCommand, 4203), 0);
    // The menu is declared after the model and so destroyed before it; the window must let go of
    // its address first.
    model.SetMenu(pMain->GetHandle(), nullptr);
    SetAppMainWnd(nullptr);
}
} // namespace
