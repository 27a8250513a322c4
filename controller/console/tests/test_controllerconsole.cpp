// The controller console on a real virtual console: keys go into the module's pipe as the
// console process writes them, screens are read from the module's screen record, and every
// pause and time-out runs on the fake clock. A screen is recorded each time the console
// asks for a key and the screen differs from the last one recorded, so a scripted key
// sequence gives the exact run of screens the operator sees.
#include "consolespoolers.h"
#include "controllerconsole.h"
#include "linkharness.h"
#include "pctestsupport.h"
#include "scriptedconsole.h"
#include "setupoptions.h"
#include "virtualconsole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using namespace NConsoleTest;

class CRecordingSpoolers : public CConsoleSpoolers
{
public:
    bool Transmit(std::string const& sText) override
    {
        m_asJobs.push_back(sText);
        return m_fTransmitWorks;
    }
    std::vector<std::string> GetPrinterDrivers() const override { return m_asDrivers; }
    std::string GetCurrentPrinterDriver() const override { return m_sCurrent; }
    bool SetPrinterDriver(std::string const& sName) override
    {
        m_asSet.push_back(sName);
        if (m_fSetWorks)
            m_sCurrent = sName;
        return m_fSetWorks;
    }

    std::vector<std::string> m_asJobs;
    bool m_fTransmitWorks = true;
    std::vector<std::string> m_asDrivers;
    std::string m_sCurrent;
    std::vector<std::string> m_asSet;
    bool m_fSetWorks = true;
};

std::string const csTop = "Unit  SN1234   10cm3";

class ControllerConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        int aiPipe[2];
        ASSERT_EQ(::pipe2(aiPipe, O_CLOEXEC | O_NONBLOCK), 0);
        m_iRead = aiPipe[0];
        m_iWrite = aiPipe[1];
        m_pVirtual = std::make_unique<CScriptedConsole>(
            m_iRead, m_iWrite, &m_pShared->m_sScreenData, m_pShared->m_ScrSystem);
        m_pConsole = std::make_unique<CControllerConsole>(m_pVirtual.get());
        m_pConsole->SetSpoolers(&m_Spoolers);
    }
    void TearDown() override
    {
        m_pConsole.reset();
        m_pVirtual.reset();
        ::close(m_iWrite);
        ::close(m_iRead);
    }

    void Keys(std::string const& sKeys) const { m_pVirtual->Write(sKeys); }
    // Keys still waiting in the pipe.
    std::string Pending() const
    {
        std::string s;
        char c;
        while (::read(m_iRead, &c, 1) == 1)
            s += c;
        return s;
    }
    TScreen Screen() const { return m_pVirtual->Screen(); }
    std::vector<TScreen> const& Screens() const { return m_pVirtual->m_aScreens; }
    int Beeps() const { return m_pVirtual->m_iBeeps; }
    std::uint32_t Elapsed() const { return CFakeClock::Now() - m_ulStart; }

    CFakeClock m_Clock{100000};
    std::uint32_t m_ulStart = CFakeClock::Now();
    std::unique_ptr<STaskUIShared> m_pShared = std::make_unique<STaskUIShared>();
    std::unique_ptr<CScriptedConsole> m_pVirtual;
    std::unique_ptr<CControllerConsole> m_pConsole;
    CRecordingSpoolers m_Spoolers;
    int m_iRead = -1;
    int m_iWrite = -1;
};

// A decimal quantity of width 7 with 2 decimals in cm3, limits 0 to 100.
TFormattedValue<double> Volume(double d)
{
    return TFormattedValue<double>(d, 0.0, 100.0, SValueFormat{7, 2, '.'}, SValueFormat{7, 2, '.'},
                                   "cm3", "in3", 0.0610237, 1, EValue(802), nullptr);
}

// ---- Lines

TEST_F(ControllerConsoleTest, StartsWithBlankLinesAndNoCursor)
{
    EXPECT_EQ(m_pConsole->GetStoredLine(CControllerConsole::eContextLine), "");
    EXPECT_EQ(m_pConsole->GetStoredLine(CControllerConsole::ePromptLine), Blank());
    EXPECT_EQ(m_pConsole->GetStoredLine(CControllerConsole::eEntryLine), Blank());
    EXPECT_EQ(m_pConsole->m_nCursor, 0);
    EXPECT_FALSE(m_pConsole->m_fTextEntry);
}

TEST_F(ControllerConsoleTest, WriteLinePadsKeepsLongTextsAndMarksColumnTwenty)
{
    struct SCase
    {
        char const* pszText;
        bool fMark;
        char const* pszStored;
        char const* pszShown;
    };
    SCase const asCases[] = {
        {"Purge", false, "Purge               ", "Purge               "},
        {"Purge", true, "Purge              *", "Purge              *"},
        {"", true, "                   *", "                   *"},
        {"1234567890123456789012345", false, "1234567890123456789012345", "12345678901234567890"},
        {"1234567890123456789012345", true, "1234567890123456789*12345", "1234567890123456789*"},
    };
    for (SCase const& c : asCases)
    {
        m_pConsole->WriteLine(CControllerConsole::ePromptLine, c.pszText, c.fMark);
        EXPECT_EQ(m_pConsole->GetStoredLine(CControllerConsole::ePromptLine), c.pszStored)
            << c.pszText;
        EXPECT_EQ(Screen()[2], c.pszShown) << c.pszText;
    }
}

TEST_F(ControllerConsoleTest, SetLinesWritesTheLinesAndHidesTheCursor)
{
    m_pConsole->m_nCursor = 3;
    m_pConsole->ShowCursor();
    m_pConsole->SetLines("Context", "Prompt", "Entry", true);
    EXPECT_EQ(Screen(), (TScreen{csTop, "Context             ", "Prompt             *",
                                 "Entry               ", "no cursor"}));
    EXPECT_EQ(m_pConsole->m_nCursor, 0);

    m_pConsole->SetLineWithContext("Other", CControllerConsole::eEntryLine, "New");
    EXPECT_EQ(Screen(), (TScreen{csTop, "Other               ", "Prompt             *",
                                 "New                 ", "no cursor"}));
    m_pConsole->Clear();
    EXPECT_EQ(Screen(), (TScreen{csTop, Blank(), Blank(), Blank(), "no cursor"}));
}

TEST_F(ControllerConsoleTest, ReplaceOverwritesGrowsAndKeepsTheCursor)
{
    m_pConsole->SetLine(CControllerConsole::ePromptLine, "P1: 12.345 psig");
    m_pConsole->m_nCursor = 4;
    m_pConsole->ShowCursor();
    m_pConsole->Replace(CControllerConsole::ePromptLine, "20.000", 4);
    EXPECT_EQ(m_pConsole->GetStoredLine(CControllerConsole::ePromptLine), "P1: 20.000 psig     ");
    m_pConsole->Replace(CControllerConsole::ePromptLine, "abcdef", 17);
    EXPECT_EQ(m_pConsole->GetStoredLine(CControllerConsole::ePromptLine),
              "P1: 20.000 psig  abcdef");
    // Past the end of the line: the gap is filled with blanks.
    m_pConsole->Replace(CControllerConsole::ePromptLine, "!", 25);
    EXPECT_EQ(m_pConsole->GetStoredLine(CControllerConsole::ePromptLine),
              "P1: 20.000 psig  abcdef  !");
    EXPECT_EQ(Screen()[2], "P1: 20.000 psig  abc");
    EXPECT_EQ(m_pConsole->m_nCursor, 4);
    EXPECT_EQ(Screen()[4], "cursor 2,3");
}

TEST(ControllerConsoleValves, FormatValvesShowsOpenAndClosedValvesAndTheBypass)
{
    struct SCase
    {
        EValveState ae[4];
        char const* pszExpected;
    };
    SCase const asCases[] = {
        {{eValveOpen, eValveClosed, eValveOpen, eValveClosed}, "       O-X-O"},
        {{eValveOpen, eValveClosed, eValveOpen, eValveOpen}, "       O-X=O"},
        {{eValveClosed, eValveClosed, eValveClosed, eValveClosed}, "       X-X-X"},
        {{eValveClosed, eValveOpen, eValveClosed, eValveOpen}, "       X-O=X"},
    };
    for (SCase const& c : asCases)
        EXPECT_EQ(CControllerConsole::FormatValves(c.ae[0], c.ae[1], c.ae[2], c.ae[3]),
                  c.pszExpected);
}

TEST_F(ControllerConsoleTest, ValveLinesGoOnLineZero)
{
    m_pConsole->SetLinesWithValves(eValveOpen, eValveClosed, eValveClosed, eValveOpen, "Fill",
                                   "17.000 psig");
    EXPECT_EQ(Screen(), (TScreen{csTop, "       O-X=X        ", "Fill                ",
                                 "17.000 psig         ", "no cursor"}));
    m_pConsole->SetLineWithValves(eValveClosed, eValveOpen, eValveClosed, eValveClosed,
                                  CControllerConsole::ePromptLine, "Expand", true);
    EXPECT_EQ(Screen()[1], "       X-O-X        ");
    EXPECT_EQ(Screen()[2], "Expand             *");
    m_pConsole->SetValveLine(eValveClosed, eValveClosed, eValveClosed, eValveClosed);
    EXPECT_EQ(Screen()[1], "       X-X-X        ");
}

// ---- Messages

TEST_F(ControllerConsoleTest, OnlyMessagesThatAskForItBeep)
{
    CError const beeping(EValue(3702), EValue(4000), "detail", true);
    m_pConsole->SetLines(beeping.GetFirstLine(), beeping.GetSecondLine());
    EXPECT_EQ(Beeps(), 0);
    m_pConsole->SetMessage(beeping);
    EXPECT_EQ(Beeps(), 1);
    m_pConsole->SetMessageWithContext("Context", beeping, true);
    EXPECT_EQ(Beeps(), 2);
    EXPECT_EQ(Screen(), (TScreen{csTop, "Context             ", "USR_ERR:Out of rang*",
                                 "detail              ", "no cursor"}));
    m_pConsole->SetMessage(CError(EValue(3702), EValue(4000), "", false));
    m_pConsole->SetMessage(CMessage(EValue(3902)));
    EXPECT_EQ(Beeps(), 2);
}

TEST_F(ControllerConsoleTest, SetMessageAndWaitEndsAfterFiveSecondsOrAtAKeyItConsumes)
{
    m_pConsole->SetMessageAndWait(CMessage(EValue(3906)));
    EXPECT_GE(Elapsed(), 5000u);
    EXPECT_LE(Elapsed(), 5200u);
    EXPECT_EQ(Screen()[2], "Automatic operation ");
    EXPECT_EQ(Screen()[3], "has been canceled   ");

    std::uint32_t const ulBefore = CFakeClock::Now();
    m_pVirtual->WriteAt(ulBefore + 1000, "7" + csEnter);
    m_pConsole->SetMessageAndWait(CMessage(EValue(3902)));
    EXPECT_GE(CFakeClock::Now() - ulBefore, 1000u);
    EXPECT_LE(CFakeClock::Now() - ulBefore, 1200u);
    EXPECT_EQ(m_pConsole->GetKey(), eKeyEnter); // the "7" went to the wait
}

// ---- Confirmations

TEST_F(ControllerConsoleTest, ConfirmStartShowsTheOperationAndReturnsTheEndingKey)
{
    struct SCase
    {
        std::string sDetail;
        std::string sKeys;
        EKeyCode eExpected;
        int iBeeps;
        TScreen expected;
    };
    SCase const asCases[] = {
        {"",
         "x" + csChange + csEnter,
         eKeyEnter,
         2,
         {csTop, "Anls                ", "[ENTER] to start.   ", "[ESCAPE] to cancel. ",
          "no cursor"}},
        {"Sample 7",
         csDone,
         eKeyDone,
         0,
         {csTop, "Anls                ", "Sample 7            ", "[ENTER] to start.   ",
          "no cursor"}},
        {"",
         csEscape,
         eKeyEscape,
         0,
         {csTop, "Anls                ", "[ENTER] to start.   ", "[ESCAPE] to cancel. ",
          "no cursor"}},
    };
    for (SCase const& c : asCases)
    {
        int const iBeeps = Beeps();
        Keys(c.sKeys);
        EXPECT_EQ(m_pConsole->ConfirmStartOperation(EValue(1101), c.sDetail), c.eExpected);
        EXPECT_EQ(Beeps() - iBeeps, c.iBeeps);
        EXPECT_EQ(Screen(), c.expected);
        EXPECT_EQ(Pending(), "");
    }
}

TEST_F(ControllerConsoleTest, ConfirmCancelIsTrueOnlyForEnterWithinFiveSeconds)
{
    TScreen const asking{csTop, "Anls                ", "[ENTER] to cancel   ",
                         "automatic operation.", "no cursor"};
    m_pVirtual->WriteAt(m_ulStart + 3000, csEnter);
    EXPECT_TRUE(m_pConsole->ConfirmCancelOperation(EValue(1101)));
    EXPECT_EQ(Screens().back(), asking);
    EXPECT_EQ(Screen(), (TScreen{csTop, "Anls                ", "Automatic operation ",
                                 "has been canceled   ", "no cursor"}));
    EXPECT_GE(Elapsed(), 5000u); // 3 s asking, then the 2 s pause
    EXPECT_LE(Elapsed(), 5200u);

    Keys(csDone);
    EXPECT_FALSE(m_pConsole->ConfirmCancelOperation(EValue(1101)));
    EXPECT_EQ(Screen(), asking);

    std::uint32_t const ulBefore = CFakeClock::Now();
    EXPECT_FALSE(m_pConsole->ConfirmCancelOperation(EValue(1101)));
    EXPECT_GE(CFakeClock::Now() - ulBefore, 5000u);
    EXPECT_LE(CFakeClock::Now() - ulBefore, 5200u);
    EXPECT_EQ(Screen(), asking);
}

// ---- Beeps

TEST_F(ControllerConsoleTest, BeepAtIntervalBeepsFirstAndThenOnlyAfterMoreThanTheInterval)
{
    std::vector<std::uint32_t> aulBeeps;
    for (int iSecond = 0; iSecond <= 25; ++iSecond)
    {
        int const iBefore = Beeps();
        m_pConsole->BeepAtInterval(CTimeInterval(10000), 1);
        if (Beeps() != iBefore)
            aulBeeps.push_back(Elapsed() / 1000);
        CFakeClock::Advance(1000);
    }
    EXPECT_EQ(aulBeeps, (std::vector<std::uint32_t>{0, 11, 22}));
}

// ---- Screen dump and version

TEST_F(ControllerConsoleTest, PrintScreenAndVersionKeysGoToTheSerialQueue)
{
    m_pConsole->SetLines("       O-X-O", "P1 \"fill\"", "12.000 psig", true);
    Keys(K(eKeyPrintScreen) + K(eKeyVersion) + "5");
    EXPECT_EQ(m_pConsole->GetKey(), eKeyNone);
    EXPECT_EQ(m_pConsole->GetKey(), eKeyNone);
    EXPECT_EQ(m_pConsole->GetKey(), EKeyCode('5'));
    ASSERT_EQ(m_Spoolers.m_asJobs.size(), 2u);
    EXPECT_EQ(m_Spoolers.m_asJobs[0], "\"Unit  SN1234   10cm3\"\r\n"
                                      "\"       O-X-O        \"\r\n"
                                      "\"P1 \"fill\"          *\"\r\n"
                                      "\"12.000 psig         \"\r\n");
    EXPECT_EQ(m_Spoolers.m_asJobs[1], "\"DensoraXT 4175 V4.00\"\r\n");
    EXPECT_EQ(Beeps(), 0);

    // A dump the queue did not take is lost, but not in silence.
    m_Spoolers.m_fTransmitWorks = false;
    Keys(K(eKeyPrintScreen));
    EXPECT_EQ(m_pConsole->GetKey(), eKeyNone);
    EXPECT_EQ(Beeps(), 1);
}

// ---- Printer driver

TEST_F(ControllerConsoleTest, EditPrinterDriverWithoutDriversReportsAndGoesOn)
{
    EXPECT_EQ(m_pConsole->EditPrinterDriver("Printer:"), eKeyEnter);
    EXPECT_EQ(Screens().back(), (TScreen{csTop, Blank(), "SYS_ERR: No printer ",
                                         "drivers found       ", "no cursor"}));
    EXPECT_GE(Elapsed(), 5000u);
    EXPECT_TRUE(m_Spoolers.m_asSet.empty());
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(ControllerConsoleTest, EditPrinterDriverCyclesTheDriversFromTheCurrentOne)
{
    m_Spoolers.m_asDrivers = {"Orlan/LX", "QX/Laser", "Generic"};
    m_Spoolers.m_sCurrent = "QX/Laser";
    Keys(csChange + "7" + csChange + csChange + csDone);
    EXPECT_EQ(m_pConsole->EditPrinterDriver("Printer:"), eKeyDone);
    std::vector<std::string> asShown;
    for (TScreen const& s : Screens())
        asShown.push_back(s[3]);
    EXPECT_EQ(asShown, (std::vector<std::string>{"QX/Laser            ", "Generic             ",
                                                 "Orlan/LX            ", "QX/Laser            "}));
    EXPECT_EQ(Screen()[2], "Printer:            ");
    EXPECT_EQ(m_Spoolers.m_asSet, (std::vector<std::string>{"QX/Laser"}));
    EXPECT_EQ(Beeps(), 1);

    Keys(csChange + csEscape);
    EXPECT_EQ(m_pConsole->EditPrinterDriver("Printer:"), eKeyEscape);
    EXPECT_EQ(m_Spoolers.m_asSet.size(), 1u);
}

TEST_F(ControllerConsoleTest, EditPrinterDriverStartsAtTheFirstForAnUnknownCurrentDriver)
{
    m_Spoolers.m_asDrivers = {"Orlan/LX", "QX/Laser"};
    m_Spoolers.m_sCurrent = "Gone";
    m_pVirtual->WriteAt(m_ulStart + 6000, csEnter);
    EXPECT_EQ(m_pConsole->EditPrinterDriver("Printer:"), eKeyEnter);
    ASSERT_GE(Screens().size(), 2u);
    EXPECT_EQ(Screens()[0], (TScreen{csTop, Blank(), "SYS_ERR: Printer    ", "driver not found    ",
                                     "no cursor"}));
    EXPECT_EQ(Screens()[1], (TScreen{csTop, Blank(), "Printer:            ", "Orlan/LX            ",
                                     "no cursor"}));
    EXPECT_EQ(m_Spoolers.m_asSet, (std::vector<std::string>{"Orlan/LX"}));

    // A driver that cannot be made current is reported and the option offered again.
    m_Spoolers.m_fSetWorks = false;
    m_Spoolers.m_sCurrent = "QX/Laser";
    Keys(csEnter);
    EXPECT_EQ(m_pConsole->EditPrinterDriver("Printer:"), eKeyNone);
    EXPECT_EQ(Screen()[2], "SYS_ERR: Printer    ");
}

// ---- Number editors

TEST_F(ControllerConsoleTest, EnteringThreePointOneTwoAndDeletingTheTwo)
{
    auto volume = Volume(12.5);
    Keys("3.125" + csChange + csEnter);
    EXPECT_EQ(m_pConsole->SubEdit("Volume:", &volume, false), eKeyEnter);
    auto const S = [](char const* psz2, char const* pszCursor) {
        return TScreen{csTop, Blank(), "Volume:             ", psz2, pszCursor};
    };
    EXPECT_EQ(Screens(), (std::vector<TScreen>{
                             S("  12.50 cm3         ", "cursor 2,0"),
                             S("3       cm3         ", "cursor 2,1"),
                             S("3.      cm3         ", "cursor 2,2"),
                             S("3.1     cm3         ", "cursor 2,3"),
                             S("3.12    cm3         ", "no cursor"),
                             S("3.1     cm3         ", "cursor 2,3"),
                         }));
    EXPECT_EQ(Beeps(), 1); // the "5" after the last decimal
    EXPECT_DOUBLE_EQ(volume.GetValue(), 3.1);
}

TEST_F(ControllerConsoleTest, AValueOutOfRangeShowsTheLimitsAndStays)
{
    auto volume = Volume(12.5);
    Keys("150" + csEnter);
    EXPECT_EQ(m_pConsole->SubEdit("Volume:", &volume, false), eKeyNone);
    EXPECT_EQ(Screens().back(), (TScreen{csTop, Blank(), "USR_ERR:Out of range",
                                         "   0.00 ->  100.00  ", "no cursor"}));
    EXPECT_GE(Elapsed(), 5000u);
    EXPECT_LE(Elapsed(), 6500u);
    EXPECT_DOUBLE_EQ(volume.GetValue(), 12.5);
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(ControllerConsoleTest, ASecondUnitIsCheckedInTheBaseUnitAndShownInItsOwn)
{
    EValue eSelection = EValue(801); // kPag in force
    TFormattedValue<double> pressure(10.0, 0.0, 20.0, SValueFormat{6, 3, '.'},
                                     SValueFormat{6, 1, '.'}, "psig", "kPag", 6.894757, 1,
                                     EValue(800), &eSelection);
    Keys("150" + csEnter);
    EXPECT_EQ(m_pConsole->SubEdit("Fill:", &pressure, false), eKeyNone);
    EXPECT_EQ(Screens().front()[3], "  68.9 kPag         ");
    EXPECT_EQ(Screens().back()[3], "   0.0 ->  137.9    ");
    EXPECT_DOUBLE_EQ(pressure.GetValue(), 10.0);

    Keys("130" + csEnter);
    EXPECT_EQ(m_pConsole->SubEdit("Fill:", &pressure, false), eKeyEnter);
    EXPECT_NEAR(pressure.GetValue(), 130 / 6.894757, 1e-9);
}

TEST_F(ControllerConsoleTest, EnterAtOnceKeepsAnIntAndReadsBackADoubleAsShown)
{
    ICycleCount cycles(3);
    Keys(csEnter);
    EXPECT_EQ(m_pConsole->SubEdit("Number of Cycles:", &cycles, false), eKeyEnter);
    EXPECT_EQ(cycles.GetValue(), 3);
    EXPECT_EQ(m_pConsole->m_nCursor, 1);
    EXPECT_EQ(Screen()[3], "  3                 ");

    auto volume = Volume(12.3456);
    Keys(csDone);
    EXPECT_EQ(m_pConsole->SubEdit("Volume:", &volume, false), eKeyDone);
    EXPECT_DOUBLE_EQ(volume.GetValue(), 12.35);

    // An emptied field leaves the value alone.
    Keys(csClear + csEnter);
    EXPECT_EQ(m_pConsole->SubEdit("Volume:", &volume, false), eKeyEnter);
    EXPECT_DOUBLE_EQ(volume.GetValue(), 12.35);
    Keys(csEscape);
    EXPECT_EQ(m_pConsole->SubEdit("Volume:", &volume, false), eKeyEscape);
}

TEST_F(ControllerConsoleTest, ReadOnlyValuesIgnoreEditingKeys)
{
    auto volume = Volume(12.5);
    Keys(csClear + K(eKeyBackspace) + K(eKeyDelete) + "9" + csEnter);
    EXPECT_EQ(m_pConsole->SubEdit("Volume:", &volume, true), eKeyEnter);
    EXPECT_EQ(Screens(), (std::vector<TScreen>{{csTop, Blank(), "Volume:             ",
                                                "  12.50 cm3         ", "no cursor"}}));
    EXPECT_EQ(Beeps(), 0);
    EXPECT_DOUBLE_EQ(volume.GetValue(), 12.5);
    Keys(csChange);
    EXPECT_EQ(m_pConsole->SubEdit("Volume:", &volume, true), eKeyChange);
}

TEST_F(ControllerConsoleTest, TheCycleCountWithRunPrecision)
{
    ICycleCount cycles(3);
    TChoice precision(NNamedValues::eNo, NNamedValues::eNo, NNamedValues::eYes);
    m_pConsole->m_fTextEntry = false;
    Keys(csEnter + "2" + csEnter);
    EXPECT_EQ(m_pConsole->SubEdit("Number of Cycles:", &cycles, false), eKeyEnter);
    EXPECT_EQ(m_pConsole->EditRunPrecision("Run Precision?", &precision, cycles.GetValue()),
              eKeyNone);
    auto const S = [](char const* psz1, char const* psz2) {
        return TScreen{csTop, Blank(), psz1, psz2, "no cursor"};
    };
    std::vector<TScreen> const expected{
        {csTop, Blank(), "Number of Cycles:   ", "  3                 ", "cursor 2,0"},
        S("Run Precision?      ", "No                  "),
        S("Run Precision?      ", "Yes                 "),
        S("USR_ERR: Number of  ", "cycles must be >= 5 "),
    };
    EXPECT_EQ(Screens(), expected);
    EXPECT_EQ(precision.GetValue(), NNamedValues::eYes);

    // With five cycles yes stands; "1" and Change move between the two.
    struct SCase
    {
        int iCycles;
        std::string sKeys;
        EKeyCode eExpected;
        EValue eValue;
    };
    SCase const asCases[] = {
        {5, "2" + csEnter, eKeyEnter, NNamedValues::eYes},
        {5, "1" + csDone, eKeyDone, NNamedValues::eNo},
        {3, "1" + csEnter, eKeyEnter, NNamedValues::eNo},
        {5, csChange + csEnter, eKeyEnter, NNamedValues::eYes},
        {5, csChange + csEnter, eKeyEnter, NNamedValues::eNo},
        {5, "2" + csEscape, eKeyEscape, NNamedValues::eNo},
    };
    for (SCase const& c : asCases)
    {
        Keys(c.sKeys);
        EXPECT_EQ(m_pConsole->EditRunPrecision("Run Precision?", &precision, c.iCycles),
                  c.eExpected)
            << c.iCycles;
        EXPECT_EQ(precision.GetValue(), c.eValue) << c.iCycles;
    }
    int const iBeeps = Beeps();
    Keys("3" + csEnter);
    m_pConsole->EditRunPrecision("Run Precision?", &precision, 5);
    EXPECT_EQ(Beeps() - iBeeps, 1);
}

// ---- Dates and times

TEST_F(ControllerConsoleTest, DatesAndTimesAreTypedWithThePointKeyAndChecked)
{
    struct SCase
    {
        bool fDate;
        char const* pszKeys;
        EKeyCode eExpected;
        char const* pszResult; // shown afterwards: the value or the error's first line
    };
    SCase const asCases[] = {
        {true, "29.02.24", eKeyEnter, "29/02/24"},
        {true, "29.02.23", eKeyNone, "USR_ERR:Invalid Date"},
        {true, "31.04.23", eKeyNone, "USR_ERR:Invalid Date"},
        {true, "1.2.26", eKeyEnter, "01/02/26"},
        {true, "1", eKeyNone, "USR_ERR:Invalid Date"},
        {false, "23.59.59", eKeyEnter, "23:59:59"},
        {false, "24.00.00", eKeyNone, "USR_ERR:Invalid Time"},
        {false, "7.5", eKeyEnter, "07:05:00"},
    };
    for (SCase const& c : asCases)
    {
        TFormattedValue<CDate> date(CDate(16, 12, 26), SValueFormat{8, 0, '/'});
        TFormattedValue<CTime> time(CTime(9, 30, 0), SValueFormat{8, 0, ':'});
        m_pConsole->m_fTextEntry = false;
        Keys(c.pszKeys + csEnter);
        if (c.fDate)
        {
            EXPECT_EQ(m_pConsole->SubEdit("Date:", &date, false), c.eExpected) << c.pszKeys;
            std::string const sShown =
                c.eExpected == eKeyNone ? Screen()[2] : date.GetValue().GetValueString();
            EXPECT_EQ(sShown.substr(0, std::strlen(c.pszResult)), c.pszResult) << c.pszKeys;
            if (c.eExpected == eKeyNone)
            {
                EXPECT_EQ(date.GetValue(), CDate(16, 12, 26)) << c.pszKeys;
            }
        }
        else
        {
            EXPECT_EQ(m_pConsole->SubEdit("Time:", &time, false), c.eExpected) << c.pszKeys;
            std::string const sShown =
                c.eExpected == eKeyNone ? Screen()[2] : time.GetValue().GetValueString(true, true);
            EXPECT_EQ(sShown.substr(0, std::strlen(c.pszResult)), c.pszResult) << c.pszKeys;
        }
        EXPECT_NE(m_pConsole->m_nCursor, 1) << c.pszKeys;
    }
    TFormattedValue<CDate> date(CDate(16, 12, 26), SValueFormat{8, 0, '/'});
    Keys(csEnter);
    EXPECT_EQ(m_pConsole->SubEdit("Date:", &date, false), eKeyEnter);
    EXPECT_EQ(Screen()[3], "16/12/26            ");
    EXPECT_EQ(m_pConsole->m_nCursor, 1); // nothing typed: the clock is left alone
}

// ---- Texts

TEST_F(ControllerConsoleTest, TextsKeepTheirFillBlanksAndAreTrimmedWhenShownAgain)
{
    SZDescription description("Old text");
    Keys("Ab1." + csEnter);
    EXPECT_EQ(m_pConsole->Edit("Description:", &description, false), eKeyEnter);
    EXPECT_TRUE(m_pConsole->m_fTextEntry);
    // The point key enters the description's separator.
    EXPECT_EQ(description.GetValue(), "Ab1-                ");
    Keys(csEnter);
    m_pConsole->Edit("Description:", &description, false);
    EXPECT_EQ(Screens()[Screens().size() - 1][3], "Ab1-                ");
    EXPECT_EQ(Screens().back()[4], "cursor 2,0");
    EXPECT_EQ(description.GetValue(), "Ab1-                ");

    // Without the text flag a letter is no number.
    m_pConsole->m_fTextEntry = false;
    Keys("A" + csEnter);
    EXPECT_EQ(m_pConsole->SubEdit("Description:", &description, false), eKeyEnter);
    EXPECT_EQ(Beeps(), 1);
}

TEST_F(ControllerConsoleTest, FileTextsRefuseTheDoubleQuote)
{
    struct SCase
    {
        std::string sOld;
        std::string sKeys;
        char const* pszValue;
        int iBeeps;
    };
    SCase const asCases[] = {
        // The first key clears the field only when it is taken.
        {"Keep", "\"" + csEnter, "Keep                ", 1},
        {"Old", "a\"b" + csEnter, "ab                  ", 1},
        {"Old", "'x'" + csEnter, "'x'                 ", 0},
        // A quote that was already in the value does not survive an edit.
        {"Say \"hi\"", csEnter, "Say hi            ", 0},
    };
    for (SCase const& c : asCases)
    {
        SZDescription description(c.sOld);
        int const iBeeps = Beeps();
        Keys(c.sKeys);
        EXPECT_EQ(m_pConsole->Edit("Sample ID:", &description, false,
                                   CControllerConsole::csvFileTextRefused),
                  eKeyEnter);
        EXPECT_EQ(description.GetValue(), c.pszValue) << c.sKeys;
        EXPECT_EQ(Beeps() - iBeeps, c.iBeeps) << c.sKeys;
    }
    // The refusal lasts only as long as that edit.
    SZDescription description("x");
    Keys("\"" + csEnter);
    m_pConsole->Edit("Sample ID:", &description, false);
    EXPECT_EQ(description.GetValue(), "\"                   ");
}

TEST_F(ControllerConsoleTest, LongTextsScrollAndDeleteFromTheEnd)
{
    TFormattedValue<std::string> address("", SValueFormat{30, 0, '.'});
    std::string const sTyped = "abcdefghijklmnopqrstuvw"; // 23 characters
    Keys(sTyped + csChange + csEnter);
    EXPECT_EQ(m_pConsole->Edit("E-mail Address:", &address, false), eKeyEnter);
    ASSERT_GE(Screens().size(), 3u);
    TScreen const& afterAll = Screens()[Screens().size() - 2];
    // Scrolled by four: the cursor waits on the blank behind the last character.
    EXPECT_EQ(afterAll[3], "efghijklmnopqrstuvw ");
    EXPECT_EQ(afterAll[4], "cursor 2,19");
    EXPECT_EQ(Screens().back()[3], "defghijklmnopqrstuv ");
    // The cleared field was 30 blanks wide.
    EXPECT_EQ(address.GetValue(), "abcdefghijklmnopqrstuv        ");

    // A full field: the next character is refused and Change deletes the last one.
    TFormattedValue<std::string> ip("", SValueFormat{4, 0, '.'});
    Keys("1.2.3" + csChange + csEnter);
    EXPECT_EQ(m_pConsole->Edit("IP Address:", &ip, false), eKeyEnter);
    EXPECT_EQ(ip.GetValue(), "1.2                 ");
    EXPECT_EQ(Beeps(), 1);
}

TEST_F(ControllerConsoleTest, DeleteOnAValueJustShownRemovesItsLastCharacter)
{
    auto volume = Volume(12.5);
    Keys(csChange + "7" + csEnter);
    EXPECT_EQ(m_pConsole->SubEdit("Volume:", &volume, false), eKeyEnter);
    EXPECT_EQ(Screens()[1][3], "  12.5  cm3         ");
    EXPECT_EQ(Screens()[1][4], "cursor 2,6");
    EXPECT_DOUBLE_EQ(volume.GetValue(), 12.57);

    // Nothing left to delete and no cursor: refused.
    m_pConsole->ClearEntry();
    m_pConsole->HideCursor();
    EXPECT_FALSE(m_pConsole->DeleteCharacter());
}

// ---- Choices

TEST_F(ControllerConsoleTest, ChoicesByDigitChangeAndPassedKeys)
{
    struct SCase
    {
        std::string sKeys;
        bool fReadOnly;
        bool fPass;
        EKeyCode eExpected;
        EValue eValue;
        int iBeeps;
    };
    SCase const asCases[] = {
        {"3" + csEnter, false, false, eKeyEnter, EValue(902), 0},
        {"4" + csDone, false, false, eKeyDone, EValue(903), 0},
        {"15" + csEnter, false, false, eKeyEnter, EValue(900), 1},
        {"25", false, true, EKeyCode('5'), EValue(901), 0}, // passed: nothing kept
        {"4" + csChange + csEnter, false, false, eKeyEnter, EValue(900), 0},
        {"4" + csEscape, false, false, eKeyEscape, EValue(901), 0},
        {"3" + csChange + "5" + csEnter, true, false, eKeyEnter, EValue(901), 0},
    };
    for (SCase const& c : asCases)
    {
        TChoice language(EValue(901), EValue(900), EValue(903));
        int const iBeeps = Beeps();
        Keys(c.sKeys);
        EXPECT_EQ(m_pConsole->Edit("Language?", &language, c.fReadOnly, c.fPass), c.eExpected)
            << c.sKeys;
        EXPECT_EQ(language.GetValue(), c.eValue) << c.sKeys;
        EXPECT_EQ(Beeps() - iBeeps, c.iBeeps) << c.sKeys;
    }
}

TEST_F(ControllerConsoleTest, ChoiceScreensFollowTheDigits)
{
    TChoice language(EValue(950), EValue(900), EValue(903)); // clamped into the choices
    Keys("3" + std::string("1") + csChange + csEnter);
    EXPECT_EQ(m_pConsole->Edit("Language?", &language, false, false), eKeyEnter);
    std::vector<std::string> asShown;
    for (TScreen const& s : Screens())
        asShown.push_back(s[3]);
    EXPECT_EQ(asShown, (std::vector<std::string>{"Espa\361ol             ", "Francais            ",
                                                 "English             ", "Deutsch             "}));
    EXPECT_EQ(language.GetValue(), EValue(901));
    EXPECT_FALSE(m_pConsole->m_fTextEntry);
}

TEST_F(ControllerConsoleTest, SampleCupChoicesFollowTheCellSize)
{
    struct SCase
    {
        int iCellSize;
        ESampleCup eCup;
        std::string sKeys;
        char const* pszFirstShown;
        ESampleCup eResult;
    };
    SCase const asCases[] = {
        {1, eLargeInsert, csEnter, "0.1 cm3             ", eLargeInsert},
        {10, eNoInsert, "3" + csEnter, "None                ", eSmallInsert},
        {100, eSmallInsert, csChange + csEnter, "10 cm3              ", eNoInsert},
        {2000, eLargeInsert, "3" + csDone, "Large               ", eSmallInsert},
        {1, eSmallInsert, csEnter, "None                ", eNoInsert},     // beyond the last
        {50, eLargeInsert, csEnter, "None                ", eNoInsert},    // no inserts
        {1, eSmallInsert, csEscape, "None                ", eSmallInsert}, // kept
    };
    for (SCase const& c : asCases)
    {
        ESampleCup eCup = c.eCup;
        m_pConsole->Clear();
        m_pVirtual->Record();
        std::size_t const nScreens = Screens().size();
        Keys(c.sKeys);
        m_pConsole->EditSampleCup("Which chamber?", &eCup, c.iCellSize);
        ASSERT_GT(Screens().size(), nScreens);
        EXPECT_EQ(Screens()[nScreens][3], c.pszFirstShown) << c.iCellSize;
        EXPECT_EQ(eCup, c.eResult) << c.iCellSize;
    }
    // The stored form of an analysis's parameters.
    std::int32_t iCup = eNoInsert;
    Keys("2" + csEnter);
    EXPECT_EQ(m_pConsole->EditSampleCup("Which chamber?", &iCup, 100), eKeyEnter);
    EXPECT_EQ(iCup, eLargeInsert);
}

// ---- Yes/no and display-only items

TEST_F(ControllerConsoleTest, YesNoFlipsWithChangeAndMarksThePrompt)
{
    bool fFlag = false;
    Keys(csChange);
    EXPECT_EQ(m_pConsole->Edit("Print Report", "[C] to change", &fFlag, false), eKeyChange);
    EXPECT_TRUE(fFlag);
    EXPECT_EQ(Screen()[2], "Print Report       *");
    EXPECT_EQ(Screen()[3], "[C] to change       ");

    Keys("9" + csChange + csEnter);
    EXPECT_EQ(m_pConsole->Edit("Print Report", "[C] to change", &fFlag, true), eKeyEnter);
    EXPECT_TRUE(fFlag);
    EXPECT_EQ(Beeps(), 0);
    Keys("9" + csEscape);
    EXPECT_EQ(m_pConsole->Edit("Print Report", "[C] to change", &fFlag, false), eKeyEscape);
    EXPECT_EQ(Beeps(), 1);
}

TEST_F(ControllerConsoleTest, DisplayOnlyItemsTakeOneKeyAndBeepAtChanges)
{
    struct SCase
    {
        std::string sKey;
        EKeyCode eExpected;
        int iBeeps;
    };
    SCase const asCases[] = {
        {"", eKeyNone, 0},       {csEnter, eKeyEnter, 0}, {csChange, eKeyChange, 1},
        {csDone, eKeyDone, 1},   {csClear, eKeyClear, 1}, {csEscape, eKeyEscape, 1},
        {"5", EKeyCode('5'), 0},
    };
    for (SCase const& c : asCases)
    {
        int const iBeeps = Beeps();
        Keys(c.sKey);
        EXPECT_EQ(m_pConsole->Edit("Serial Number:", "1234"), c.eExpected);
        EXPECT_EQ(Beeps() - iBeeps, c.iBeeps);
    }
    EXPECT_EQ(Screen()[3], "1234                ");
}

// ---- Option groups

// Three options 1601 to 1603; each is a yes/no item whose prompt is its code.
class CTestGroup : public CEditor
{
public:
    NNamedValues::EValue GetFirstOption() const override { return EValue(1601); }
    NNamedValues::EValue GetLastOption() const override { return EValue(1603); }
    int EditOption(TOption& option, CControllerConsole& console) override
    {
        m_aiVisited.push_back(option.GetValue());
        bool& f = m_afFlags[option.GetValue() - 1601];
        return console.Edit("Option " + std::to_string(option.GetValue()), "", &f, false);
    }
    NNamedValues::EValue Title() const override { return EValue(1501); }

    std::vector<int> m_aiVisited;
    bool m_afFlags[3] = {};
};

TEST_F(ControllerConsoleTest, EditOptionGroupWalksTheGroup)
{
    struct SCase
    {
        std::string sKeys;
        EKeyCode eExpected;
        std::vector<int> aiVisited;
    };
    SCase const asCases[] = {
        {csEnter + csEnter + csEnter, eKeyEnter, {1601, 1602, 1603}},
        {csDone, eKeyDone, {1601}},
        {csEnter + csEscape, eKeyEscape, {1601, 1602}},
        // Change flips the flag and stays on the option.
        {csChange + csEnter + csChange + csDone, eKeyDone, {1601, 1601, 1602, 1602}},
    };
    for (SCase const& c : asCases)
    {
        CTestGroup group;
        Keys(c.sKeys);
        EXPECT_EQ(m_pConsole->EditOptionGroup(group), c.eExpected) << c.aiVisited.size();
        EXPECT_EQ(group.m_aiVisited, c.aiVisited);
    }
    CTestGroup group;
    Keys(csChange + csEnter + csEnter + csChange + csEnter);
    m_pConsole->EditOptionGroup(group);
    EXPECT_EQ(Screen(), (TScreen{csTop, "Analysis Parameters ", "Option 1603        *", Blank(),
                                 "no cursor"}));
    EXPECT_TRUE(group.m_afFlags[0]);
    EXPECT_FALSE(group.m_afFlags[1]);
    EXPECT_TRUE(group.m_afFlags[2]);
}

class CTestQualityTests : public CQualityTestEditor
{
public:
    NNamedValues::EValue GetFirstOption() const override { return EValue(10); }
    NNamedValues::EValue GetLastOption() const override { return EValue(12); }
    int EditOption(TOption& option, CControllerConsole& console) override
    {
        m_aiVisited.push_back(option.GetValue());
        return console.Edit("Test " + std::to_string(option.GetValue()), "");
    }
    std::string Title() const override { return "Quality Tests"; }

    std::vector<int> m_aiVisited;
};

TEST_F(ControllerConsoleTest, EditQltyTestGroupWalksTheTests)
{
    CTestQualityTests tests;
    // Polling with no key repeats the same test until a key comes.
    Keys(csEnter);
    m_pVirtual->WriteAt(m_ulStart + 1000, csEnter + csEnter);
    EXPECT_EQ(m_pConsole->EditQltyTestGroup(tests), eKeyEnter);
    EXPECT_EQ(tests.m_aiVisited.front(), 10);
    EXPECT_GT(std::count(tests.m_aiVisited.begin(), tests.m_aiVisited.end(), 11), 2);
    EXPECT_EQ(tests.m_aiVisited.back(), 12);
    EXPECT_LE(Elapsed(), 1400u);
    EXPECT_EQ(Screen()[1], "Quality Tests       ");
}
// ---- The real queues

// The console on the real spoolers: the dump becomes one serial transmission job handed to
// the recording stand-in of lpr, and the driver editor works on the driver files and the
// link under the root folder.
class ControllerConsoleQueues : public ControllerConsoleTest
{
protected:
    void SetUp() override
    {
        if (m_sStandIn.empty() || !std::filesystem::exists(m_sStandIn))
            GTEST_SKIP() << "no recording stand-in for the machine the tests run on";
        ControllerConsoleTest::SetUp();
        std::filesystem::create_directories(m_folder.Path() / "root/var/opt/lib/print_filters");
        NPcTest::WriteFile(m_folder / "console.settings", "root = root\n"
                                                          "command.lpr = " +
                                                              m_sStandIn +
                                                              "\n"
                                                              "device.printer = dev/usb/lp0\n"
                                                              "device.terminal = dev/ttyAM0\n"
                                                              "clock.system = off\n");
        std::string sError;
        ASSERT_TRUE(m_settings.Load(m_folder / "console.settings", &sError)) << sError;
        m_pQueues = std::make_unique<CLPDConsoleSpoolers>(m_settings);
        m_pConsole->SetSpoolers(m_pQueues.get());
    }

    std::string Under(std::string const& sBoardPath) const
    {
        return (m_folder.Path() / "root").string() + sBoardPath;
    }

    std::string const m_sStandIn = VTR_RECORDING_COMMAND;
    NPcTest::CTempFolder m_folder;
    std::string const m_sLog = m_folder / "lpr.log";
    NPcTest::CScopedEnv m_envLog{"VTR_RECORDING_LOG", m_sLog};
    CPcSettings m_settings;
    std::unique_ptr<CLPDConsoleSpoolers> m_pQueues;
};

TEST_F(ControllerConsoleQueues, PrintScreenQueuesOneSerialJob)
{
    m_pConsole->SetLines("Context", "Prompt", "Entry");
    Keys(K(eKeyPrintScreen));
    EXPECT_EQ(m_pConsole->GetKey(), eKeyNone);
    std::vector<NPcTest::SRecordedCall> const aCalls = NPcTest::ReadRecordedCalls(m_sLog);
    ASSERT_EQ(aCalls.size(), 1u);
    ASSERT_EQ(aCalls[0].m_vsArgv.size(), 4u);
    EXPECT_EQ(aCalls[0].m_vsArgv[2], "-PSerial_Transmission");
    std::ifstream in(aCalls[0].m_vsArgv[3], std::ios::binary);
    std::string const sJob((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(sJob, "\"Unit  SN1234   10cm3\"\r\n"
                    "\"Context             \"\r\n"
                    "\"Prompt              \"\r\n"
                    "\"Entry               \"\r\n");
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(ControllerConsoleQueues, EditPrinterDriverLinksTheChosenDriverFile)
{
    std::string const sDrivers = Under("/var/opt/lib/print_filters/");
    NPcTest::WriteFile(sDrivers + "Only\\One", "filter");
    m_pVirtual->WriteAt(m_ulStart + 6000, csEnter); // after the message's wait
    EXPECT_EQ(m_pConsole->EditPrinterDriver("Printer:"), eKeyEnter);
    // No link at first: reported, then the only driver is offered and chosen.
    EXPECT_EQ(Screens().front()[3], "driver not found    ");
    EXPECT_EQ(Screen()[3], "Only/One            ");
    EXPECT_EQ(m_pQueues->GetCurrentPrinterDriver(), "Only/One");
}
} // namespace
