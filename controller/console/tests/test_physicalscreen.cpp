// The LCD of the console process: which client it shows, the exact bytes it sends for the
// start, client and remote screens, and that a refresh sends only what changed. The LCD is
// a FIFO of the test; the expected byte strings are written from the LCD's sequence table
// (ESC l clear, ESC c / ESC C cursor off / on, ESC m row column with 1-based binary bytes).
#include "namedvalues.h"
#include "pctestsupport.h"
#include "physicalscreen.h"
#include "screenlines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
std::string Esc(char ch)
{
    return std::string("\x1b") + ch;
}

// Rows and columns as the LCD counts them, from 1.
std::string Move(int iRow, int iColumn)
{
    // Both numbers go out as raw bytes, not digits: Move(4, 6) is the four bytes ESC, 'm', 4 and
    // 6.
    return Esc('m') + static_cast<char>(iRow) + static_cast<char>(iColumn);
}

std::string StartScreen()
{
    return Esc('l') + Move(3, 1) +
           NNamedValues::VersionString(NNamedValues::eEnglish).GetStringPtr() + Move(4, 1) +
           "Initialization" + Esc('c');
}

std::string RemoteScreen()
{
    return Esc('l') + Move(2, 1) + "  Remote Operation" + Esc('c');
}

// The fixture plays both neighbours of the screen: the control processes, by writing into
// m_asRecords, and the LCD, by reading the FIFO. A test changes a record, calls the screen and
// compares Sent() with the expected bytes, so a surplus byte fails as well as a missing one.
class PhysicalScreenTest : public ::testing::Test
{
protected:
    // Valid slots are 0 to 5. Before the first client registers, the screen reports 6, one past
    // the last, as its current index.
    static constexpr unsigned short cuiSlots = 6;

    void SetUp() override
    {
        m_sLcd = m_Folder / "lcd";
        ASSERT_EQ(::mkfifo(m_sLcd.c_str(), 0600), 0);
        // The read end has to be open before the screen opens the path: a non-blocking open for
        // writing fails on a FIFO without a reader, and a blocking one would wait. With O_NONBLOCK
        // this open returns at once although no writer exists yet.
        m_iReader = ::open(m_sLcd.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(m_iReader, 0);
        for (int i = 0; i < cuiSlots; ++i)
            m_asRecords[i].Clear();
    }
    void TearDown() override
    {
        // The screen goes before the reader, because a write to a FIFO without a reader raises
        // SIGPIPE.
        m_pScreen.reset();
        if (m_iReader >= 0)
            ::close(m_iReader);
    }

    void Make()
    {
        m_pScreen = std::make_unique<CPhysicalScreen>(cuiSlots, m_sLcd);
        ASSERT_GE(m_pScreen->Descriptor(), 0);
    }
    // What the screen sent since the last call.
    std::string Sent()
    {
        std::string s;
        char ach[512];
        ssize_t n;
        // The loop ends on -1 when the FIFO is empty and on 0 when no writer has it open, so it
        // does not block.
        while ((n = ::read(m_iReader, ach, sizeof(ach))) > 0)
            s.append(ach, static_cast<std::size_t>(n));
        return s;
    }
    // A record as a control process leaves it: claimed, three lines written.
    STaskUIScreenData* Claim(int i, std::string const& sTop, std::string const& s0 = "",
                             std::string const& s1 = "", std::string const& s2 = "")
    {
        STaskUIScreenData& r = m_asRecords[i];
        // At most 20 characters are copied and a shorter name is filled up with zero bytes, so
        // nothing of an earlier name in the same record shows through.
        std::strncpy(r.m_aszTopLine, sTop.c_str(), 20);
        PutLine(r.m_aachLines[0], s0);
        PutLine(r.m_aachLines[1], s1);
        PutLine(r.m_aachLines[2], s2);
        // The screen goes on reading through this pointer after AddClient, so the record must stay
        // in place while it is registered.
        return &r;
    }
    void Add(int i, std::string const& sTop, std::string const& s0 = "")
    {
        // Claim runs first because it is an argument; AddClient may then overwrite the first line,
        // as it does for a client that is not shown.
        m_pScreen->AddClient(i, sTop, Claim(i, sTop, s0));
    }
    std::string Record(int i, int iLine) const
    {
        // Taken by length, not up to a zero byte, so trailing blanks count in the comparison.
        return std::string(m_asRecords[i].m_aachLines[iLine], 20);
    }

    NPcTest::CTempFolder m_Folder;
    std::string m_sLcd;
    int m_iReader = -1;
    STaskUIScreenData m_asRecords[cuiSlots];
    std::unique_ptr<CPhysicalScreen> m_pScreen;
};

TEST_F(PhysicalScreenTest, OpensWithEscWThenTheStartScreen)
{
    Make();
    EXPECT_EQ(Sent(), Esc('W') + StartScreen());
    EXPECT_EQ(m_pScreen->GetCurrentIndex(), cuiSlots);
    EXPECT_FALSE(m_pScreen->IsDisplayValid());
}

TEST_F(PhysicalScreenTest, FirstClientIsDrawnWholeWithItsCursor)
{
    Make();
    Sent();
    STaskUIScreenData* p = Claim(0, "Unit1 SN123   10cm3", "Ready", "", "Press ANALYZE");
    p->m_ubCursorVisible = 1;
    p->m_ulCursorPosition = 2 * 256 + 5;
    m_pScreen->AddClient(0, "Unit1 SN123   10cm3", p);
    EXPECT_EQ(Sent(), Esc('l') + Move(1, 1) + "Unit1 SN123   10cm3" + Move(2, 1) + Line20("Ready") +
                          Move(3, 1) + Line20("") + Move(4, 1) + Line20("Press ANALYZE") +
                          Move(4, 6) + Esc('C'));
    EXPECT_EQ(m_pScreen->GetCurrentIndex(), 0);
    EXPECT_TRUE(m_pScreen->IsDisplayValid());
}

TEST_F(PhysicalScreenTest, ASecondClientIsNotShownAndReadsNotConnected)
{
    Make();
    Add(0, "Unit1", "first");
    Sent();
    Add(1, "Unit2", "second");
    EXPECT_EQ(Sent(), "");
    // Registering wrote this text into the record itself: 3 blanks, 13 characters and 4 blanks
    // fill the 20 columns.
    EXPECT_EQ(Record(1, 0), "   Not Connected    ");
    EXPECT_EQ(Record(0, 0), Line20("first"));
    EXPECT_EQ(m_pScreen->GetCurrentIndex(), 0);
    EXPECT_TRUE(m_pScreen->IsDisplayIndexValid(1));
}

TEST_F(PhysicalScreenTest, RefreshSendsOnlyWhatChanged)
{
    Make();
    Add(0, "Unit1", "a");
    Sent();
    m_pScreen->CheckUpdateScreen();
    EXPECT_EQ(Sent(), "") << "nothing changed";

    STaskUIScreenData& r = m_asRecords[0];
    PutLine(r.m_aachLines[1], "P1 17.2");
    m_pScreen->CheckUpdateScreen();
    EXPECT_EQ(Sent(), Esc('c') + Move(3, 1) + Line20("P1 17.2"));
    m_pScreen->CheckUpdateScreen();
    EXPECT_EQ(Sent(), "");

    // The cursor appears, moves, and goes; a line change under a visible cursor puts it back.
    struct SStep
    {
        char const* pszWhat;
        bool fVisible;
        int iLine, iColumn;
        char const* pszLine2; // nullptr: unchanged
        std::string sExpected;
    };
    SStep const asSteps[] = {
        {"shown", true, 0, 3, nullptr, Move(2, 4) + Esc('C')},
        {"same place", true, 0, 3, nullptr, ""},
        {"moved", true, 1, 19, nullptr, Move(3, 20)},
        {"line changed", true, 1, 19, "x",
         Esc('c') + Move(4, 1) + Line20("x") + Move(3, 20) + Esc('C')},
        {"hidden", false, 1, 19, nullptr, Esc('c')},
        {"still hidden", false, 2, 2, nullptr, ""},
    };
    for (SStep const& s : asSteps)
    {
        r.m_ubCursorVisible = s.fVisible ? 1 : 0;
        r.m_ulCursorPosition = static_cast<std::uint32_t>(s.iLine * 256 + s.iColumn);
        if (s.pszLine2)
            PutLine(r.m_aachLines[2], s.pszLine2);
        m_pScreen->CheckUpdateScreen();
        EXPECT_EQ(Sent(), s.sExpected) << s.pszWhat;
    }
}

TEST_F(PhysicalScreenTest, TopLineChangesArriveThroughUpdateClientOnly)
{
    Make();
    Add(0, "Unit  SN1");
    Add(1, "Unit  SN2");
    Sent();
    // The name is changed in the record only, which CheckUpdateScreen does not pick up.
    std::strcpy(m_asRecords[0].m_aszTopLine, "Unit1 SN1");
    m_pScreen->CheckUpdateScreen();
    EXPECT_EQ(Sent(), "");
    m_pScreen->UpdateClient(0, "Unit1 SN1");
    EXPECT_EQ(Sent(), Move(1, 1) + "Unit1 SN1");
    // The same name a second time sends nothing, just like a name for a slot that is not shown or
    // has no client.
    m_pScreen->UpdateClient(0, "Unit1 SN1");
    m_pScreen->UpdateClient(1, "Unit2 SN2"); // not shown
    m_pScreen->UpdateClient(3, "Unit4");     // no client
    EXPECT_EQ(Sent(), "");
}

TEST_F(PhysicalScreenTest, RemoteModeShowsTheRemoteScreenAndMarksEveryRecord)
{
    Make();
    Add(0, "Unit1", "zero");
    Add(2, "Unit3", "two");
    Sent();
    m_pScreen->SetRemoteMode(true);
    EXPECT_EQ(Sent(), RemoteScreen());
    EXPECT_TRUE(m_pScreen->IsRemoteMode());
    EXPECT_FALSE(m_pScreen->IsDisplayValid());
    EXPECT_EQ(m_asRecords[0].m_ubRemote, 1);
    EXPECT_EQ(m_asRecords[2].m_ubRemote, 1);
    EXPECT_EQ(m_asRecords[1].m_ubRemote, 0) << "no client there";

    // Three calls, one screen: setting the mode again and refreshing send nothing, so the bytes
    // below come from ShowClient.
    m_pScreen->SetRemoteMode(true);
    m_pScreen->CheckUpdateScreen();
    m_pScreen->ShowClient(2);
    EXPECT_EQ(Sent(), RemoteScreen()) << "any ShowClient while remote draws the remote screen";

    m_pScreen->SetRemoteMode(false);
    // Slot 0 comes back, not slot 2: the ShowClient(2) made while remote has no effect on what is
    // shown afterwards.
    EXPECT_EQ(Sent(), Esc('l') + Move(1, 1) + "Unit1" + Move(2, 1) + Line20("zero") + Move(3, 1) +
                          Line20("") + Move(4, 1) + Line20("") + Esc('c'));
    EXPECT_EQ(m_pScreen->GetCurrentIndex(), 0);
    EXPECT_EQ(m_asRecords[0].m_ubRemote, 0);
}

TEST_F(PhysicalScreenTest, PcBeforeAnyModuleKeepsTheStartScreenUntilOneRegisters)
{
    Make();
    Sent();
    // With no client registered the mode is only remembered; the first AddClient then draws the
    // remote screen.
    m_pScreen->SetRemoteMode(true);
    EXPECT_EQ(Sent(), "");
    Add(1, "Unit2");
    EXPECT_EQ(Sent(), RemoteScreen());
    EXPECT_EQ(m_asRecords[1].m_ubRemote, 0) << "the loop sets the new client's flag itself";
}

TEST_F(PhysicalScreenTest, ASlotShownEmptyIsDrawnWhenItsClientArrives)
{
    // After the PC leaves, slot 0 is shown even when it has no client yet; the client that
    // then registers there must replace the start screen.
    Make();
    Add(1, "Unit2", "one");
    m_pScreen->SetRemoteMode(true);
    // Leaving remote mode selects slot 0 although only slot 1 has a client, which sets up the case
    // under test.
    m_pScreen->SetRemoteMode(false);
    Sent();
    EXPECT_EQ(m_pScreen->GetCurrentIndex(), 0);
    Add(0, "Unit1", "zero");
    EXPECT_EQ(m_pScreen->GetCurrentIndex(), 0);
    EXPECT_TRUE(m_pScreen->IsDisplayValid());
    // Only the start is compared: 2 bytes for the clear, 4 for the move and 5 for the name.
    EXPECT_EQ(Sent().substr(0, 2 + 4 + 5), Esc('l') + Move(1, 1) + "Unit1");
}

TEST_F(PhysicalScreenTest, RemovingTheShownClientShowsTheLowestLeft)
{
    Make();
    // Slot 3 registers first and is therefore the one shown; the later clients do not take its
    // place.
    Add(3, "Unit4", "three");
    Add(1, "Unit2", "one");
    Add(5, "Unit6", "five");
    m_pScreen->RemoveClient(1); // not shown: nothing drawn
    Sent();
    m_pScreen->ShowClient(5);
    m_pScreen->RemoveClient(5);
    // Slot 1 is already gone, so with 5 removed only 3 is left.
    EXPECT_EQ(m_pScreen->GetCurrentIndex(), 3);
    std::string const s = Sent();
    EXPECT_NE(s.find(Move(1, 1) + "Unit4"), std::string::npos);
    m_pScreen->RemoveAllClients();
    EXPECT_EQ(Sent(), "") << "none left: the LCD is not redrawn";
    EXPECT_FALSE(m_pScreen->IsDisplayValid());
}

TEST_F(PhysicalScreenTest, ModeMarkSitsAtRowOneColumnTwenty)
{
    Make();
    std::string const sLong = "Unit1 SN12345 10cm3Z"; // 20 characters, the last is Z
    m_pScreen->AddClient(0, sLong, Claim(0, sLong));
    Sent();
    struct
    {
        CPhysicalScreen::EModeDisplay eMode;
        char chMark;
    } const asCases[] = {{CPhysicalScreen::eModeFunction, '+'},
                         {CPhysicalScreen::eModeSelect, '*'},
                         {CPhysicalScreen::eModeStandard, 'Z'}};
    for (auto const& c : asCases)
    {
        // Standard mode has no mark of its own: it puts back the name's 20th character, here Z.
        m_pScreen->SetModeMark(c.eMode);
        EXPECT_EQ(Sent(), Esc('c') + Move(1, 20) + c.chMark) << c.chMark;
    }
    // Five characters do not reach column 20, so standard mode has to write a blank there.
    m_pScreen->UpdateClient(0, "Short");
    Sent();
    m_pScreen->SetModeMark(CPhysicalScreen::eModeStandard);
    EXPECT_EQ(Sent(), Esc('c') + Move(1, 20) + ' ');
}

TEST_F(PhysicalScreenTest, IndexesOutOfRangeAreIgnored)
{
    Make();
    Sent();
    // 6 is the first index past the slots. 65535 and 65536 are what -1 and 0 could be confused
    // with if an index were cut to 16 bits before the range check.
    for (int i : {-1, 6, 7, 65535, 65536})
    {
        m_pScreen->AddClient(i, "bad", &m_asRecords[0]);
        m_pScreen->UpdateClient(i, "bad");
        m_pScreen->RemoveClient(i);
        EXPECT_FALSE(m_pScreen->IsDisplayIndexValid(i)) << i;
    }
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(m_asRecords[0].m_aszTopLine[0], 0);
}

TEST_F(PhysicalScreenTest, ARecordsCursorAndNameNeverLeaveTheScreen)
{
    // The record is another process's memory: a wild cursor position or an overlong name
    // must still give row 1-4, column 1-20 and at most one row of name.
    Make();
    STaskUIScreenData* p = Claim(0, "");
    p->m_ubCursorVisible = 1;
    // Both parts are far out of range and must end at the last row and column, Move(4, 20).
    p->m_ulCursorPosition = 0xFFFFFFFF;
    Sent();
    m_pScreen->AddClient(0, std::string(30, 'N'), p);
    std::string const s = Sent();
    // 30 bytes: clear and move take 6, the name is cut from 30 to 20 characters, and the move to
    // row 2 takes 4.
    EXPECT_EQ(s.substr(0, 6 + 20 + 4), Esc('l') + Move(1, 1) + std::string(20, 'N') + Move(2, 1));
    EXPECT_EQ(s.substr(s.size() - 6), Move(4, 20) + Esc('C'));
}

TEST_F(PhysicalScreenTest, AWriteTheLcdDidNotTakeIsMadeGoodByAFullRedraw)
{
    Make();
    Add(0, "Unit1", "before");
    Sent();
    // Fill the FIFO so that the screen's next write fails.
    int const iFiller = ::open(m_sLcd.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(iFiller, 0);
    std::vector<char> const vFill(4096, '#');
    while (::write(iFiller, vFill.data(), vFill.size()) > 0)
    {
    }
    // A block of up to PIPE_BUF bytes is written to a FIFO whole or not at all, so the first loop
    // can leave a gap smaller than a block. Single bytes close it; otherwise the short update
    // below would still fit.
    while (::write(iFiller, vFill.data(), 1) > 0)
    {
    }
    ::close(iFiller);
    PutLine(m_asRecords[0].m_aachLines[0], "lost");
    m_pScreen->CheckUpdateScreen(); // the FIFO is full: this is lost
    // Reading makes room again and shows that no part of the failed update got in.
    std::string const sFill = Sent();
    EXPECT_EQ(sFill.find_first_not_of('#'), std::string::npos);

    PutLine(m_asRecords[0].m_aachLines[1], "after");
    m_pScreen->CheckUpdateScreen();
    // "lost" changed before the failed write and "after" behind it, yet both arrive, because the
    // whole screen is sent instead of the differences.
    EXPECT_EQ(Sent(), Esc('l') + Move(1, 1) + "Unit1" + Move(2, 1) + Line20("lost") + Move(3, 1) +
                          Line20("after") + Move(4, 1) + Line20("") + Esc('c'));
    m_pScreen->CheckUpdateScreen();
    EXPECT_EQ(Sent(), "");
}

TEST(PhysicalScreen, WithoutADeviceItKeepsItsStateAndSendsNothing)
{
    NPcTest::CTempFolder folder;
    CPhysicalScreen screen(6, folder / "missing");
    // No FIFO was made at this path, so the open fails; the calls below must work on the state
    // alone.
    EXPECT_LT(screen.Descriptor(), 0);
    STaskUIScreenData record;
    screen.AddClient(0, "Unit1", &record);
    EXPECT_TRUE(screen.IsDisplayValid());
    screen.CheckUpdateScreen();
    screen.SetRemoteMode(true);
    EXPECT_EQ(record.m_ubRemote, 1);
}
} // namespace
