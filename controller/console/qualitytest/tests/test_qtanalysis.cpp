// The quality-test menu and the analysis-module test over the analyzer tests' module, with
// keys, pauses and checks scripted on the simulated time.
#include "qtfixture.h"

#include "qualitytestmenu.h"

using namespace NQualityTestTest;
using NNamedValues::EValue;

namespace
{
class QualityTestMenuTest : public QualityTestFixture
{
protected:
    SQualityTestMenu m_Menu{&m_Analyzer, 0};

    int Edit()
    {
        return Run([&] { return m_Menu.Edit(m_pConsole.get()); });
    }
    // One option page of the analysis test, run until the script runs out.
    void Page(int iOption)
    {
        SQTAnalysisTest test(&m_Analyzer);
        CQualityTestEditor::TOption option(EValue(iOption), EValue(2200), EValue(2208));
        RunOut([&] { test.EditOption(option, *m_pConsole); });
    }
    int PageResult(int iOption)
    {
        SQTAnalysisTest test(&m_Analyzer);
        CQualityTestEditor::TOption option(EValue(iOption), EValue(2200), EValue(2208));
        return Run([&] { return test.EditOption(option, *m_pConsole); });
    }
    ELEDState Busy() const { return m_Module.GetBusyLEDState(); }
    ELEDState Power() const { return m_Module.GetPowerLEDState(); }
    EValveState Valve(int i) const { return m_Module.GetValveState(EValve(i)); }
};

TEST_F(QualityTestMenuTest, GoldenScreensInEnglishAndGerman)
{
    struct SCase
    {
        bool m_fGerman;
        std::vector<TScreen> m_vScreens;
    };
    std::string const sTop = "Unit  SN1001   10cm3";
    auto const fnLine = [](std::string s)
    {
        s.resize(20, ' ');
        return s;
    };
    auto const fnScreen = [&](std::string s0, std::string s1, std::string s2) {
        return TScreen{sTop, fnLine(s0), fnLine(s1), fnLine(s2), "no cursor"};
    };
    SCase const aCases[] = {
        {false,
         {fnScreen("", "Quality Test?", "Analysis Test"),
          fnScreen("Analysis Test", "Status LED?", "Next"),
          fnScreen("Analysis Test", "Status LED?", "On"),
          fnScreen("Analysis Test", "Status LED?", "Off"),
          fnScreen("Analysis Test", "Status LED?", "Blink"),
          fnScreen("Analysis Test", "Status LED?", "Next"),
          fnScreen("Analysis Test", "Power LED?", "Next"),
          fnScreen("Analysis Test", "Both LEDs?", "Next"),
          fnScreen("Analysis Test", "Temper. Sensor Value", "o: 20.0 n: 21.0 \260C  "),
          fnScreen("Analysis Test", "Transducer Value", "o 1.000 n 1.500 psig"),
          fnScreen("Analysis Test", "Fill Valve?", "Next"),
          fnScreen("Analysis Test", "Fill Valve?", "Open"),
          fnScreen("Analysis Test", "Fill Valve?", "Cycle"),
          fnScreen("Analysis Test", "Fill Valve?", "Next"),
          fnScreen("Analysis Test", "Expansion Valve?", "Next"),
          fnScreen("Analysis Test", "Vent Valve?", "Next"),
          fnScreen("Analysis Test", "Bypass Valve?", "Next"),
          fnScreen("", "Quality Test?", "Analysis Test")}},
        {true,
         {fnScreen("", "Qualit\344tstest?", "Analysentest"),
          fnScreen("Analysentest", "Status-LED?", "Weiter"),
          fnScreen("Analysentest", "Status-LED?", "Ein"),
          fnScreen("Analysentest", "Status-LED?", "Aus"),
          fnScreen("Analysentest", "Status-LED?", "Blinken"),
          fnScreen("Analysentest", "Status-LED?", "Weiter"),
          fnScreen("Analysentest", "Netz-LED?", "Weiter"),
          fnScreen("Analysentest", "Beide LEDs?", "Weiter"),
          fnScreen("Analysentest", "Temp.-Sensorwert", "o: 20.0 n: 21.0 \260C  "),
          fnScreen("Analysentest", "Druckaufnehmerwert", "o 1.000 n 1.500 psig"),
          fnScreen("Analysentest", "F\374llventil?", "Weiter"),
          fnScreen("Analysentest", "F\374llventil?", "Auf"),
          fnScreen("Analysentest", "F\374llventil?", "Zyklus"),
          fnScreen("Analysentest", "F\374llventil?", "Weiter"),
          fnScreen("Analysentest", "Expansionsventil?", "Weiter"),
          fnScreen("Analysentest", "Entl\374ftungsventil?", "Weiter"),
          fnScreen("Analysentest", "Bypassventil?", "Weiter"),
          fnScreen("", "Qualit\344tstest?", "Analysentest")}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_fGerman ? "German" : "English");
        if (c.m_fGerman)
            German();
        m_Module.m_iTemperatures = 0;
        m_Module.m_iPressures = 0;
        m_pVirtual->m_aScreens.clear();
        // Into the analysis test, "On" on the status LED, past the LED and reading pages, the
        // fill valve's two actions, past the other valves and so back to the menu.
        Script().Keys(E + C + E + C + C + E + E + E + E + E + C + C + C + E + E + E + E + D);
        Edit();
        EXPECT_EQ(m_pVirtual->m_aScreens, c.m_vScreens);
    }
}

// Key 14 runs through all eight groups; Enter on the five without a test shows the menu
// again; Escape and key 23 leave, and other keys beep.
TEST_F(QualityTestMenuTest, KeyFourteenWalksTheGroupsAndOnlyThreeRunATest)
{
    char const* const apszGroups[] = {"Analysis Test",      "Interconnect Test", "CPU Test",
                                      "Gas Flow Rate Test", "Leak Check",        "Volume Check",
                                      "Summary Report",     "Volume Check Data"};
    Script().Shows("Quality Test?", apszGroups[0]);
    for (int i = 1; i < 8; ++i)
    {
        Script().Keys(C).Shows("Quality Test?", apszGroups[i]);
        if (i >= 3)
            Script().Keys(E).Shows("Quality Test?", apszGroups[i]);
    }
    Script().Keys(C).Shows("Quality Test?", apszGroups[0]).Keys("5" + D);
    EXPECT_EQ(Edit(), 1);
    EXPECT_EQ(m_pVirtual->m_iBeeps, 1);
    for (TScreen const& s : m_pVirtual->m_aScreens)
        EXPECT_EQ(s[1], std::string(20, ' '));

    Script().Keys(X);
    EXPECT_EQ(Edit(), 0);
}

// Whatever group was chosen last, the menu starts on the analysis test; escape puts the
// chosen group back as it was on entry, key 23 keeps it.
TEST_F(QualityTestMenuTest, EveryEntryStartsOnTheAnalysisTest)
{
    Script().Keys(C + C + D);
    EXPECT_EQ(Edit(), 1);
    EXPECT_EQ(m_Menu.m_tTestGroup.GetValue(), 2103);
    Script().Shows("Quality Test?", "Analysis Test").Keys(C + X);
    EXPECT_EQ(Edit(), 0);
    EXPECT_EQ(m_Menu.m_tTestGroup.GetValue(), 2103);

    // A group ends after its last option; escape on a page only starts the page again.
    Script()
        .Keys(C + E + C + C + C + X)
        .Shows("Keypad?", "Next")
        .Keys(E + E + E)
        .Shows("Quality Test?", "Interconnect Test")
        .Keys(X);
    EXPECT_EQ(Edit(), 0);
    EXPECT_EQ(m_Menu.m_tTestGroup.GetValue(), 2103);
    EXPECT_EQ(m_Menu.EditSetupType(EValue(2105), m_pConsole.get()), 255);

    m_Menu.SetDefaults();
    EXPECT_EQ(m_Menu.m_tTestGroup.GetValue(), 2101);
    SQualityTestMenu* const pMenu = SQualityTestMenu::Instance(&m_Analyzer, 7);
    EXPECT_EQ(SQualityTestMenu::Instance(nullptr, 8), pMenu);
    EXPECT_EQ(SQualityTestMenu::Instance(nullptr, 9)->m_iConsolePid, 7);
}

TEST_F(QualityTestMenuTest, TheStatusLEDPageSwitchesTheBusyLED)
{
    m_Module.SetBusyLEDState(eLEDOn);
    Script()
        .Then([&] { EXPECT_EQ(Busy(), eLEDOff); })
        .Keys(C)
        .Shows("Status LED?", "On")
        .Keys(E)
        .Shows("Status LED?", "Off")
        .Then([&] { EXPECT_EQ(Busy(), eLEDOn); })
        // Escape and key 23 do not leave an action.
        .Keys(X + D)
        .Shows("Status LED?", "Off")
        .Keys(C)
        .Shows("Status LED?", "Blink")
        .Keys(E)
        .Shows("Status LED?", "Stop Blink")
        .Then([&] { EXPECT_EQ(Busy(), eLEDFlash); })
        .Keys(C)
        .Shows("Status LED?", "Next")
        // The offered action follows the state the page set.
        .Keys(C)
        .Shows("Status LED?", "On")
        .Keys(C + C)
        .Then([&] { EXPECT_EQ(Power(), eLEDOff); });
    Page(2200);
}

TEST_F(QualityTestMenuTest, LeavingALEDPageSetsThePowerLEDOnAndTheBusyLEDOff)
{
    struct SCase
    {
        int m_iOption;
        std::string m_sKeys;
        ELEDState m_eBusyBefore;
        ELEDState m_eBusy;
        ELEDState m_ePower;
    };
    SCase const aCases[] = {
        // "Off" on the power LED: leaving puts it on again.
        {2201, C + E + E + C + C, eLEDOn, eLEDOn, eLEDOn},
        {2201, C + C + E + C, eLEDOff, eLEDOff, eLEDOn},
        // Both: "On" sets both, leaving keeps the power LED on and the busy LED off.
        {2202, C + E + C + C, eLEDOff, eLEDOff, eLEDOn},
        {2200, C + E + C + C, eLEDOff, eLEDOff, eLEDOff},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_iOption);
        m_Module.SetPowerLEDState(eLEDOff);
        m_Module.SetBusyLEDState(c.m_eBusyBefore);
        Script().Keys(c.m_sKeys + E);
        EXPECT_EQ(PageResult(c.m_iOption), eKeyEnter);
        EXPECT_EQ(Busy(), c.m_eBusy);
        EXPECT_EQ(Power(), c.m_ePower);
    }
    // On the both page "On" changes both, "Blink" both too.
    m_Module.SetPowerLEDState(eLEDOff);
    Script()
        .Keys(C + E)
        .Then(
            [&]
            {
                EXPECT_EQ(Busy(), eLEDOn);
                EXPECT_EQ(Power(), eLEDOn);
            })
        .Keys(C + E)
        .Then(
            [&]
            {
                EXPECT_EQ(Busy(), eLEDFlash);
                EXPECT_EQ(Power(), eLEDFlash);
            });
    Page(2202);
}

// Escape or key 23 on a page, or Enter on anything but "Next", start the page again on
// "Next"; only Enter on "Next" leaves it.
TEST_F(QualityTestMenuTest, EscapeOnAPageStartsItAgainOnNext)
{
    for (int iOption : {2201, 2206})
    {
        SCOPED_TRACE(iOption);
        m_pVirtual->m_aScreens.clear();
        Script().Keys(X).Keys(D).Keys(C + C + C + X).Keys(E);
        EXPECT_EQ(PageResult(iOption), eKeyEnter);
        EXPECT_EQ(m_pVirtual->Line(2), "Next");
    }
}

TEST_F(QualityTestMenuTest, TheValvePageOpensClosesAndCycles)
{
    double dStart = 0;
    std::vector<std::pair<double, EValveState>> vStates;
    Script()
        .Keys(C)
        .Shows("Expansion Valve?", "Open")
        .Keys(E)
        .Shows("Expansion Valve?", "Close")
        .Then([&] { EXPECT_EQ(Valve(1), eValveOpen); })
        .Keys(E)
        .Shows("Expansion Valve?", "Open")
        .Then([&] { EXPECT_EQ(Valve(1), eValveClosed); })
        .Keys(C)
        .Shows("Expansion Valve?", "Cycle")
        .Keys(E)
        .Then(
            [&]
            {
                EXPECT_EQ(m_pVirtual->Line(2), "Stop Cycle");
                EXPECT_EQ(Valve(1), eValveOpen);
                dStart = CSimulatedTime::Seconds();
            });
    // The valve keeps toggling once a second, while the page shows "Next" too.
    for (int i = 0; i < 8; ++i)
    {
        Script().Wait(0.5).Then([&] { vStates.emplace_back(CSimulatedTime::Seconds(), Valve(1)); });
        if (i == 3)
            Script().Keys(C).Shows("Expansion Valve?", "Next");
    }
    Script()
        .Keys(C + C)
        .Shows("Expansion Valve?", "Stop Cycle")
        .Keys(E)
        .Shows("Expansion Valve?", "Cycle")
        .Then([&] { vStates.emplace_back(-1, Valve(1)); })
        .Wait(3)
        .Then([&] { EXPECT_EQ(Valve(1), vStates.back().second); });
    Page(2206);

    ASSERT_EQ(vStates.size(), 9u);
    int nToggles = 0;
    for (std::size_t i = 1; i + 1 < vStates.size(); ++i)
        nToggles += vStates[i].second != vStates[i - 1].second;
    double const dSeconds = vStates[7].first - dStart;
    // One toggle a second, seen at the 0.2-second polls.
    EXPECT_GE(nToggles, static_cast<int>(dSeconds) - 1);
    EXPECT_LE(nToggles, static_cast<int>(dSeconds) + 1);
    EXPECT_GE(nToggles, 3);
    // "Stop Cycle" reads the state again: the next "Open/Close" follows the valve.
    Script().Keys(C).Then(
        [&]
        {
            EXPECT_EQ(m_pVirtual->Line(2),
                      Valve(1) == eValveOpen ? std::string("Close") : std::string("Open"));
        });
    Page(2206);
}

// "Open" and "Close" stop a cycle; leaving the page leaves the valve as it was last.
TEST_F(QualityTestMenuTest, OpenStopsACycleAndLeavingKeepsTheValve)
{
    EValveState eChosen = eValveClosed;
    Script()
        .Keys(C + C + E)
        .Wait(2.1)
        // Next, then Open/Close, which offers what the valve is not now.
        .Keys(C + C)
        .Then(
            [&]
            {
                EXPECT_EQ(m_pVirtual->Line(2), Valve(0) == eValveOpen ? "Close" : "Open");
                eChosen = Valve(0) == eValveOpen ? eValveClosed : eValveOpen;
            })
        .Keys(E)
        .Wait(3)
        .Then([&] { EXPECT_EQ(Valve(0), eChosen); })
        .Keys(C + C + E);
    EXPECT_EQ(PageResult(2205), eKeyEnter);
    EXPECT_EQ(Valve(0), eChosen);
}

TEST_F(QualityTestMenuTest, TheBypassPageOffersOpenWithoutABypassValve)
{
    Script()
        .Keys(C)
        .Shows("Bypass Valve?", "Open")
        .Keys(E)
        .Shows("Bypass Valve?", "Close")
        .Keys(C + C + C)
        // The analyzer reports the valve closed whatever the module says.
        .Shows("Bypass Valve?", "Open");
    Page(2208);
    m_Module.m_fHighPressure = true;
    Script().Keys(C).Shows("Bypass Valve?", "Close");
    Page(2208);
}

// The reading pages show the previous and the current reading two seconds apart, in the
// set-up's pressure unit, and leave at the first poll after Enter.
TEST_F(QualityTestMenuTest, TheReadingPagesShowTwoReadingsTwoSecondsApart)
{
    Script()
        .Shows("Temper. Sensor Value", "o: 20.0 n: 21.0 \260C")
        .Wait(1.7)
        .Shows("Temper. Sensor Value", "o: 20.0 n: 21.0 \260C")
        .Wait(0.3)
        .Shows("Temper. Sensor Value", "o: 21.0 n: 22.0 \260C")
        .Keys(C + D + X)
        .Wait(2)
        .Shows("Temper. Sensor Value", "o: 22.0 n: 23.0 \260C")
        .Wait(0.1);
    double dKey = 0;
    Script().Then([&] { dKey = CSimulatedTime::Seconds(); }).Keys(E);
    EXPECT_EQ(PageResult(2203), eKeyEnter);
    EXPECT_EQ(m_pVirtual->m_iBeeps, 3);
    EXPECT_LE(CSimulatedTime::Seconds() - dKey, 0.2 + 1e-6);

    m_pShared->m_ePressureUnit = EValue(801);
    SSetupOptions::SetPressureDependentTypes(false);
    Script().Then([&] { EXPECT_TRUE(m_pVirtual->Line(2).starts_with("o ")); }).Keys(E);
    EXPECT_EQ(PageResult(2204), eKeyEnter);
    // 1.0 and 1.5 psig, with the whole unit on the line.
    EXPECT_EQ(m_pVirtual->Line(2), "o  6.89 n 10.34 kPag");

    EXPECT_EQ(PageResult(2199), eKeyNone);
    EXPECT_EQ(PageResult(2209), eKeyNone);
}

// Every named value of these menus fits its line in all five languages.
TEST(QualityTestTexts, EveryNamedValueFitsItsLine)
{
    std::pair<int, int> const aRanges[] = {{2100, 2108}, {2200, 2208}, {2300, 2302}, {2400, 2401},
                                           {2500, 2501}, {2600, 2602}, {2700, 2701}, {2800, 2801},
                                           {2900, 2902}, {3000, 3002}, {3100, 3101}, {3200, 3203}};
    for (int iLanguage = 900; iLanguage <= 904; ++iLanguage)
        for (auto const& [iFirst, iLast] : aRanges)
            for (int i = iFirst; i <= iLast; ++i)
            {
                std::string const s =
                    NNamedValues::String(EValue(i), EValue(iLanguage)).GetStringPtr();
                EXPECT_FALSE(s.empty()) << i;
                EXPECT_LE(s.size(), 20u) << i << " in " << iLanguage << ": \"" << s << '"';
            }
}
} // namespace
