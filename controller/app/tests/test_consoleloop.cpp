// The console process's loop: terminal input with TAB and a digit, the byte filter and the
// ends of input; the registration of slots as display clients; and the whole loop with its
// LCD, keypad and terminal on the test's own FIFOs and pseudo-terminal and the desktop
// side's stand-in peer on loopback, which turns the LCD into the remote screen.
#include "comstartup.h"
#include "keypipequeue.h"
#include "linkpeer.h"
#include "linktestsupport.h"
#include "physicalkeypad.h"
#include "physicalscreen.h"
#include "screenlines.h"
#include "tasksignals.h"
#include "taskui.h"
#include "tm1shot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "linkserver_ref.inc"

namespace
{
constexpr int ciSlots = 6;

std::string ReadAll(int fd)
{
    std::string s;
    char ach[1024];
    ssize_t n;
    while ((n = ::read(fd, ach, sizeof(ach))) > 0)
        s.append(ach, static_cast<std::size_t>(n));
    return s;
}

// Six slots as main makes them: shared blocks (here on the heap) and key pipes.
class CSlotSet
{
public:
    CSlotSet()
    {
        for (int i = 0; i < ciSlots; ++i)
        {
            m_apShared[i] = std::make_unique<STaskUIShared>();
            int ai[2];
            if (::pipe2(ai, O_CLOEXEC) != 0)
                ADD_FAILURE() << "no pipe";
            m_aiRead[i] = ai[0];
            ::fcntl(ai[0], F_SETFL, O_NONBLOCK);
            m_asSlots[i] = {m_apShared[i].get(), ai[1], nullptr};
        }
    }
    ~CSlotSet()
    {
        for (int i = 0; i < ciSlots; ++i)
        {
            ::close(m_aiRead[i]);
            ::close(m_asSlots[i].m_iKeyPipe);
        }
    }
    // What a control process does when it builds its virtual console.
    void Claim(int i, std::string const& sLine0 = "")
    {
        STaskUIScreenData& r = Record(i);
        std::strcpy(r.m_aszTopLine, "Unit  SN10         ");
        PutLine(r.m_aachLines[0], sLine0);
    }
    STaskUIScreenData& Record(int i) { return m_apShared[i]->m_sScreenData; }
    std::string Piped(int i) { return ReadAll(m_aiRead[i]); }
    int ReadEnd(int i) const { return m_aiRead[i]; }
    STaskUIData const* Slots() const { return m_asSlots; }

private:
    std::unique_ptr<STaskUIShared> m_apShared[ciSlots];
    STaskUIData m_asSlots[ciSlots];
    int m_aiRead[ciSlots] = {};
};

// Puts the process-wide signal flags back, whatever a test did with them.
class CSignalFlags
{
public:
    ~CSignalFlags()
    {
        g_fTaskChainInitDone = 0;
        g_fCOMPortFree = 1;
    }
};

class TerminalInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string const sLcd = m_Folder / "lcd";
        ASSERT_EQ(::mkfifo(sLcd.c_str(), 0600), 0);
        m_iLcd = ::open(sLcd.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_pScreen = std::make_unique<CPhysicalScreen>(ciSlots, sLcd);
        m_pKeyPad = std::make_unique<CPhysicalKeyPad>(*m_pScreen, ciSlots, m_Folder / "none");
        for (int i : {0, 1, 2})
        {
            m_Slots.Claim(i);
            m_apQueues[i] = std::make_unique<CKeyPipeQueue>(m_Slots.Slots()[i].m_iKeyPipe);
            m_pKeyPad->SetOutputPipe(i, m_apQueues[i].get());
            m_pScreen->AddClient(i, "Unit", &m_Slots.Record(i));
        }
        int ai[2];
        ASSERT_EQ(::pipe2(ai, O_CLOEXEC), 0);
        m_iTyped = ai[1];
        m_pStream = std::make_unique<CInputStream>(ai[0], *m_pScreen);
    }
    void TearDown() override
    {
        m_pStream.reset();
        m_pKeyPad.reset();
        m_pScreen.reset();
        if (m_iTyped >= 0)
            ::close(m_iTyped);
        ::close(m_iLcd);
    }
    // One turn's part of the stream: the target is the slot shown when the turn began.
    void Turn(std::string const& sTyped, bool fRemote = false)
    {
        if (!sTyped.empty())
        {
            ASSERT_EQ(::write(m_iTyped, sTyped.data(), sTyped.size()),
                      static_cast<ssize_t>(sTyped.size()));
        }
        fd_set set;
        FD_ZERO(&set);
        m_pStream->InitFDSet(&set);
        timeval tv{0, 0};
        ::select(m_pStream->MaxFD(-1) + 1, &set, nullptr, nullptr, &tv);
        CKeyPipeQueue* const pTarget =
            m_pScreen->IsDisplayValid() ? m_apQueues[m_pScreen->GetCurrentIndex()].get() : nullptr;
        EXPECT_TRUE(m_pStream->CheckFDActivity(&set, pTarget, fRemote));
    }
    bool Selected() const
    {
        fd_set set;
        FD_ZERO(&set);
        m_pStream->InitFDSet(&set);
        return m_pStream->Descriptor() >= 0 && FD_ISSET(m_pStream->Descriptor(), &set);
    }

    CSignalFlags m_Flags;
    NPcTest::CTempFolder m_Folder;
    CSlotSet m_Slots;
    int m_iLcd = -1;
    int m_iTyped = -1;
    std::unique_ptr<CPhysicalScreen> m_pScreen;
    std::unique_ptr<CKeyPipeQueue> m_apQueues[ciSlots];
    std::unique_ptr<CPhysicalKeyPad> m_pKeyPad;
    std::unique_ptr<CInputStream> m_pStream;
};

TEST_F(TerminalInput, TabAndADigitSwitchTheDisplayAndTheRestGoesToTheShownSlot)
{
    struct SCase
    {
        char const* pszWhat;
        std::vector<std::string> vsReads; // one turn each
        int iShownAfter;
        std::string asPiped[3];
    };
    SCase const asCases[] = {
        {"TAB 3 in one read", {"\t3"}, 2, {"", "", ""}},
        {"TAB 3 in two reads", {"\t", "3"}, 2, {"", "", ""}},
        {"TAB x", {"\tx"}, 0, {"x", "", ""}},
        {"TAB 2 A: A goes to the slot shown when the turn began", {"\t2A"}, 1, {"A", "", ""}},
        {"TAB 2, then A in the next turn", {"\t2", "A"}, 1, {"", "A", ""}},
        {"TAB 7: no client there", {"\t7"}, 0, {"", "", ""}},
        {"TAB 0 is no slot and stays", {"\t0"}, 0, {"0", "", ""}},
        {"TAB TAB 3", {"\t\t3"}, 2, {"", "", ""}},
        {"text with a TAB inside", {"ab\t3cd"}, 2, {"abcd", "", ""}},
    };
    for (SCase const& c : asCases)
    {
        m_pScreen->ShowClient(0);
        for (std::string const& s : c.vsReads)
            Turn(s);
        EXPECT_EQ(m_pScreen->GetCurrentIndex(), c.iShownAfter) << c.pszWhat;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(m_Slots.Piped(i), c.asPiped[i]) << c.pszWhat << " slot " << i;
    }
    EXPECT_EQ(m_pKeyPad->GetCurrentModule(), 0) << "the keypad keeps its own module";
}

TEST_F(TerminalInput, OnlyOperatorBytesReachTheModule)
{
    // The PC's commands would make the reader wait for a payload that never comes.
    Turn(std::string("\x04\x08\x16\x7f"
                     "a") +
         "\x80\x8e\x94\x96\x97\xff"
         "\xe9");
    EXPECT_EQ(m_Slots.Piped(0), "\x04\x08\x16\x7f"
                                "a\x97\xe9");
}

TEST_F(TerminalInput, TypingWhileRemoteGoesNowhereButTabStillSwitches)
{
    Turn("abc", true);
    Turn("\t2xyz", true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_Slots.Piped(i), "") << i;
    EXPECT_EQ(m_pScreen->GetCurrentIndex(), 1);
    Turn("d");
    EXPECT_EQ(m_Slots.Piped(1), "d") << "what was typed while remote is not kept";
}

TEST_F(TerminalInput, NothingIsReadWhileAControlProcessHasThePort)
{
    // The control process signals once before it takes the port and once after.
    struct sigaction sOld
    {
    };
    ::sigaction(COMPortSignal(), nullptr, &sOld);
    ASSERT_TRUE(InstallHandler(COMPortSignal(), TaskCOMPort));
    ::raise(COMPortSignal());
    EXPECT_FALSE(Selected()) << "not selected, or select would spin";
    Turn("abc");
    EXPECT_EQ(m_Slots.Piped(0), "");
    ::raise(COMPortSignal());
    ::sigaction(COMPortSignal(), &sOld, nullptr);
    EXPECT_TRUE(Selected());
    Turn("");
    EXPECT_EQ(m_Slots.Piped(0), "abc") << "what waited on the port is read afterwards";
}

TEST_F(TerminalInput, AtItsEndTheStreamLeavesTheSelectSet)
{
    EXPECT_TRUE(Selected());
    ::close(m_iTyped);
    m_iTyped = -1;
    Turn("");
    EXPECT_TRUE(m_pStream->AtEnd());
    EXPECT_FALSE(Selected());
}

TEST_F(TerminalInput, WithoutAShownSlotCharactersAreDropped)
{
    m_pScreen->RemoveAllClients();
    Turn("abc");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_Slots.Piped(i), "") << i;
}

TEST(TerminalInputStream, ATerminalIsMadeRawAndPutBack)
{
    NPcTest::CTempFolder folder;
    CPhysicalScreen screen(ciSlots, folder / "none");
    int iMaster = -1;
    int iSlave = -1;
    ASSERT_EQ(::openpty(&iMaster, &iSlave, nullptr, nullptr, nullptr), 0);
    termios sBefore{};
    ASSERT_EQ(::tcgetattr(iSlave, &sBefore), 0);
    ASSERT_TRUE(sBefore.c_lflag & ICANON);
    int const iCopy = ::dup(iSlave);
    {
        CInputStream stream(iSlave, screen);
        termios sRaw{};
        ASSERT_EQ(::tcgetattr(iCopy, &sRaw), 0);
        EXPECT_FALSE(sRaw.c_lflag & (ICANON | ECHO | ISIG));
        EXPECT_FALSE(sRaw.c_iflag & (ICRNL | INLCR | IXON | ISTRIP | BRKINT));
        EXPECT_EQ(::fcntl(iCopy, F_GETFL) & O_NONBLOCK, 0);
    }
    termios sAfter{};
    ASSERT_EQ(::tcgetattr(iCopy, &sAfter), 0);
    EXPECT_EQ(sAfter.c_lflag, sBefore.c_lflag);
    EXPECT_EQ(sAfter.c_iflag, sBefore.c_iflag);
    ::close(iCopy);
    ::close(iMaster);
}

TEST(TerminalInputStream, APortThatCannotBeOpenedIsNeverReady)
{
    NPcTest::CTempFolder folder;
    CPhysicalScreen screen(ciSlots, folder / "none");
    CSerialStream stream(OpenTerminalPort(folder / "ttyAM0"), screen);
    EXPECT_LT(stream.Descriptor(), 0);
    fd_set set;
    FD_ZERO(&set);
    stream.InitFDSet(&set);
    EXPECT_EQ(stream.MaxFD(-1), -1);
    EXPECT_TRUE(stream.CheckFDActivity(&set, nullptr, false));
}

// ---- Registration of clients

TEST(CheckForNewClients, ClaimedSlotsBecomeClientsNumberedOnceTheChainIsUp)
{
    CSignalFlags const flags;
    NPcTest::CTempFolder folder;
    std::string const sLcd = folder / "lcd";
    ASSERT_EQ(::mkfifo(sLcd.c_str(), 0600), 0);
    int const iLcd = ::open(sLcd.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    CPhysicalScreen screen(ciSlots, sLcd);
    CPhysicalKeyPad keypad(screen, ciSlots, folder / "none");
    CSlotSet slots;

    CheckForNewClients(slots.Slots(), ciSlots, &screen, nullptr, &keypad, false);
    EXPECT_FALSE(screen.IsDisplayValid()) << "no slot claimed: the start screen stays";

    slots.Claim(2, "two");
    slots.Claim(4, "four");
    slots.Record(4).m_aszTopLine[4] = static_cast<char>(0xFF);
    CheckForNewClients(slots.Slots(), ciSlots, &screen, nullptr, &keypad, false);
    EXPECT_EQ(screen.GetCurrentIndex(), 2);
    EXPECT_TRUE(screen.IsDisplayIndexValid(4));
    EXPECT_EQ(std::string(slots.Record(4).m_aachLines[0], 20), "   Not Connected    ");
    EXPECT_EQ(slots.Record(2).m_aszTopLine[4], ' ') << "not numbered before the chain is up";
    EXPECT_TRUE(keypad.PressKey(4, 13)) << "the slot's pipe was given to the keypad";
    EXPECT_EQ(slots.Piped(4), "\r");
    EXPECT_FALSE(keypad.PressKey(3, 13));

    g_fTaskChainInitDone = 1;
    ReadAll(iLcd);
    CheckForNewClients(slots.Slots(), ciSlots, &screen, nullptr, &keypad, false);
    EXPECT_EQ(std::string(slots.Record(2).m_aszTopLine), "Unit3 SN10         ");
    EXPECT_EQ(static_cast<unsigned char>(slots.Record(4).m_aszTopLine[4]), 0xFF);
    EXPECT_EQ(ReadAll(iLcd), std::string("\x1bm\x01\x01") + "Unit3 SN10         ")
        << "the shown client's new name goes to row 1";

    slots.Claim(5);
    CheckForNewClients(slots.Slots(), ciSlots, &screen, nullptr, &keypad, true);
    EXPECT_TRUE(screen.IsRemoteMode()) << "a client added while the PC is there";
    EXPECT_EQ(slots.Record(5).m_ubRemote, 1);
    EXPECT_EQ(slots.Record(2).m_ubRemote, 1);
    EXPECT_FALSE(screen.IsDisplayIndexValid(0)) << "a slot whose unit line stays empty";
    ::close(iLcd);
}

// ---- The whole loop

class ConsoleLoop : public NLinkServerTest::CLinkServerTest
{
protected:
    void SetUp() override
    {
        CLinkServerTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(CBootControl::SetBroadcastID("4175", "S123", m_Settings));
        WriteInRoot("/etc/network/interfaces", "auto eth0\niface eth0 inet static\n");

        // The link tests' settings, with the front panel's devices of this test.
        std::string const sLcd = m_folder / "lcd";
        std::string const sKeypad = m_folder / "kpd";
        ASSERT_EQ(::mkfifo(sLcd.c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo(sKeypad.c_str(), 0600), 0);
        m_iLcd = ::open(sLcd.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(m_iLcd, 0);
        ASSERT_EQ(::openpty(&m_iTerminal, &m_iTerminalSlave, m_achTerminal, nullptr, nullptr), 0);
        ASSERT_EQ(::openpty(&m_iInput, &m_iInputSlave, nullptr, nullptr, nullptr), 0);
        std::string sText = NLinkServerTest::ReadText(m_folder / "test.settings");
        sText += "device.lcd = " + sLcd + "\ndevice.keypad = " + sKeypad +
                 "\ndevice.terminal = " + m_achTerminal + "\n";
        NPcTest::WriteFile(m_folder / "loop.settings", sText);
        std::string sError;
        ASSERT_TRUE(m_Settings.Load(m_folder / "loop.settings", &sError)) << sError;

        m_pLoop =
            std::make_unique<CConsoleLoop>(m_Slots.Slots(), ciSlots, m_Settings, m_iInputSlave);
        m_iKeys = ::open(sKeypad.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(m_iKeys, 0);
        CBootControl::InitDone(true);
    }
    void TearDown() override
    {
        m_pPeer.reset();
        m_pLoop.reset();
        for (int fd : {m_iLcd, m_iKeys, m_iTerminal, m_iTerminalSlave, m_iInput})
            if (fd >= 0)
                ::close(fd);
        CLinkServerTest::TearDown();
    }

    // Turns the loop (and the peer, when there is one) until the condition holds.
    template <class F> bool TurnUntil(F fnDone, int iTurns = 500)
    {
        for (int i = 0; i < iTurns; ++i)
        {
            m_pLoop->Turn();
            if (m_pPeer)
                m_PeerLoop.Step(0);
            m_sLcd += ReadAll(m_iLcd);
            if (fnDone())
                return true;
        }
        return false;
    }
    bool LcdShows(std::string const& s) { return m_sLcd.find(s) != std::string::npos; }
    void Connect()
    {
        m_pPeer = std::make_unique<NLinkPeer::CLinkPeer>(m_Settings);
        m_PeerLoop.Add(&m_pPeer->m_Physical);
        ASSERT_TRUE(m_pPeer->SendDatagramBytes(NLinkServerRef::kDatagramMatch));
        TurnUntil([] { return false; }, 5);
        ASSERT_TRUE(m_pPeer->Connect());
        ASSERT_TRUE(TurnUntil([&] { return m_pLoop->Tcp().IsConnected(); }));
    }

    CSignalFlags m_Flags;
    CSlotSet m_Slots;
    int m_iLcd = -1;
    int m_iKeys = -1;
    int m_iTerminal = -1;
    int m_iTerminalSlave = -1;
    char m_achTerminal[64] = {};
    int m_iInput = -1;
    int m_iInputSlave = -1; // the loop's standard input, closed by it
    std::string m_sLcd;
    std::unique_ptr<CConsoleLoop> m_pLoop;
    std::unique_ptr<NLinkPeer::CLinkPeer> m_pPeer;
    NLinkPeer::CLinkLoop m_PeerLoop;
};

TEST_F(ConsoleLoop, ShowsTheModulesLinesAndTheRemoteScreenWhileThePcIsThere)
{
    ASSERT_TRUE(TurnUntil([&] { return LcdShows("Initialization"); }));
    g_fTaskChainInitDone = 1;
    m_Slots.Claim(0, "Density");
    m_Slots.Claim(1, "Other module");
    ASSERT_TRUE(TurnUntil([&] { return m_pLoop->Screen().IsDisplayIndexValid(1); }));
    EXPECT_EQ(m_pLoop->Screen().GetCurrentIndex(), 0);
    std::string const sModule0 = std::string("\x1bl\x1bm\x01\x01") + "Unit1 SN10         " +
                                 "\x1bm\x02\x01" + Line20("Density");
    EXPECT_TRUE(LcdShows(sModule0)) << m_sLcd;

    // A line the control process writes reaches the LCD at a refresh.
    PutLine(m_Slots.Record(0).m_aachLines[2], "Press ANALYZE");
    ASSERT_TRUE(TurnUntil([&] { return LcdShows("\x1bm\x04\x01" + Line20("Press ANALYZE")); }));

    // The keypad's keys reach the shown module.
    ASSERT_EQ(::write(m_iKeys, "E", 1), 1);
    std::string sPiped;
    ASSERT_TRUE(TurnUntil([&] { return (sPiped += m_Slots.Piped(0)) == "\r"; }));

    Connect();
    std::string const sRemote = std::string("\x1bl\x1bm\x02\x01") + "  Remote Operation\x1b"
                                                                    "c";
    ASSERT_TRUE(TurnUntil([&] { return LcdShows(sRemote); }));
    EXPECT_TRUE(m_pLoop->Screen().IsRemoteMode());
    EXPECT_EQ(m_Slots.Record(0).m_ubRemote, 1);
    EXPECT_EQ(m_Slots.Record(1).m_ubRemote, 1);

    // While remote, keypad, terminal and standard input reach no module.
    m_sLcd.clear();
    ASSERT_EQ(::write(m_iKeys, "EEA4", 4), 4);
    ASSERT_EQ(::write(m_iTerminal, "typed", 5), 5);
    ASSERT_EQ(::write(m_iInput, "more", 4), 4);
    PutLine(m_Slots.Record(0).m_aachLines[1], "hidden");
    TurnUntil([] { return false; }, 40);
    for (int i = 0; i < ciSlots; ++i)
        EXPECT_EQ(m_Slots.Piped(i), "") << i;
    EXPECT_FALSE(LcdShows("hidden")) << "the remote screen stays";

    // The PC leaves: module 0 again, as it is now.
    m_pPeer.reset();
    m_PeerLoop = NLinkPeer::CLinkLoop();
    ASSERT_TRUE(TurnUntil([&] { return !m_pLoop->Screen().IsRemoteMode(); }));
    ASSERT_TRUE(TurnUntil([&] { return LcdShows(Line20("hidden")); }));
    EXPECT_EQ(m_Slots.Record(0).m_ubRemote, 0);
}

TEST_F(ConsoleLoop, TabAndADigitOnTheSerialTerminalSwitchTheLcd)
{
    g_fTaskChainInitDone = 1;
    m_Slots.Claim(0, "zero");
    m_Slots.Claim(2, "two");
    ASSERT_TRUE(TurnUntil([&] { return m_pLoop->Screen().IsDisplayIndexValid(2); }));
    m_sLcd.clear();
    ASSERT_EQ(::write(m_iTerminal, "\t3", 2), 2);
    ASSERT_TRUE(TurnUntil([&] { return m_pLoop->Screen().GetCurrentIndex() == 2; }));
    ASSERT_TRUE(TurnUntil([&] { return LcdShows("Unit3 SN10"); }));
    EXPECT_TRUE(LcdShows("   Not Connected    ")) << "its control process has not written line 0";
    ASSERT_EQ(::write(m_iTerminal, "ok", 2), 2);
    std::string sPiped;
    ASSERT_TRUE(TurnUntil([&] { return (sPiped += m_Slots.Piped(2)) == "ok"; }));
    EXPECT_EQ(m_Slots.Piped(0), "");
    EXPECT_EQ(m_pLoop->KeyPad().GetCurrentModule(), 0);
}

TEST_F(ConsoleLoop, AProgramOfAMegabyteReachesThePipeWholeWhileTheLoopServesTheLink)
{
    m_Slots.Claim(0, "zero");
    ASSERT_TRUE(TurnUntil([&] { return m_pLoop->Screen().IsDisplayIndexValid(0); }));
    Connect();
    m_pPeer->Reset();
    ASSERT_TRUE(TurnUntil([&] { return m_pPeer->IsUp(); }));
    EXPECT_NE(::fcntl(m_Slots.Slots()[0].m_iKeyPipe, F_GETFL) & O_NONBLOCK, 0)
        << "a blocking write would stall this one-threaded test for good";

    NLinkTest::TBytes const program = NLinkTest::Pattern(1000000, 7);
    NLinkTest::CRecordingChannel& script = m_pPeer->Channel(4);
    script.Send(CScrCommTransportBase::eRunProgram, program);
    // A slow control process: a few kilobytes a turn.
    std::string sPiped;
    auto fnRead = [&]
    {
        char ach[4096];
        ssize_t const n = ::read(m_Slots.ReadEnd(0), ach, sizeof(ach));
        if (n > 0)
            sPiped.append(ach, static_cast<std::size_t>(n));
    };
    CKeyPipeQueue& queue = *m_pLoop->KeyPipe(0);
    ASSERT_TRUE(TurnUntil(
        [&]
        {
            fnRead();
            return queue.HasPending();
        },
        5000));

    // The link is served meanwhile, and keys from the PC's channels wait behind the program.
    CPhysicalKeyPad::SStartAnalysis sStart;
    sStart.m_aubBytes[0] = 0x42;
    EXPECT_TRUE(m_pLoop->KeyPad().PressKey(0, 13));
    EXPECT_TRUE(m_pLoop->KeyPad().StartFrontEndAnalysis(0, sStart));
    std::size_t const nReplies = script.m_aReceived.size();
    script.Send(CScrCommTransportBase::eReqStatus, {});
    // The control process reads nothing meanwhile, so the program is still going in whatever
    // the reply's round trip costs on a loaded machine.
    ASSERT_TRUE(TurnUntil([&] { return script.m_aReceived.size() > nReplies; }));
    EXPECT_TRUE(queue.HasPending()) << "the status came while the program was still going in";
    ASSERT_TRUE(TurnUntil(
        [&]
        {
            fnRead();
            return !queue.HasPending();
        },
        5000));
    sPiped += m_Slots.Piped(0);

    std::string sExpected("\x95\x00\x40\x42\x0f\x00", 6);
    sExpected.append(program.begin(), program.end());
    sExpected += '\r';
    sExpected += '\x8e';
    sExpected.append(sStart.m_aubBytes, sStart.m_aubBytes + sizeof(sStart.m_aubBytes));
    ASSERT_EQ(sPiped.size(), sExpected.size());
    EXPECT_TRUE(sPiped == sExpected) << "the bytes differ";
}

TEST_F(ConsoleLoop, AnIdleLoopSleepsToTheNextRefreshAndInputWakesItAtOnce)
{
    using namespace std::chrono;
    m_Slots.Claim(0, "zero");
    ASSERT_TRUE(TurnUntil([&] { return LcdShows("zero"); }));
    m_pLoop->SetIdleSleep(true);
    while (m_pLoop->Turns() % 10 != 1)
        m_pLoop->Turn();

    // One turn for the nine idle ones up to the refresh, which shows the new line.
    std::uint32_t const ulBefore = m_pLoop->Turns();
    PutLine(m_Slots.Record(0).m_aachLines[1], "asleep");
    auto const t0 = steady_clock::now();
    m_pLoop->Turn();
    auto const slept = steady_clock::now() - t0;
    EXPECT_EQ(m_pLoop->Turns(), ulBefore + 10);
    EXPECT_GE(slept, milliseconds(90));
    m_sLcd += ReadAll(m_iLcd);
    EXPECT_TRUE(LcdShows(Line20("asleep")));

    // A key typed meanwhile ends the sleep: it reaches the slot in the same turn.
    ASSERT_EQ(::write(m_iTerminal, "k", 1), 1);
    std::uint32_t const ulTyped = m_pLoop->Turns();
    m_pLoop->Turn();
    EXPECT_EQ(m_Slots.Piped(0), "k");
    EXPECT_LT(m_pLoop->Turns() - ulTyped, 10u) << "the refresh is not skipped";
}

// A connected desktop that has nothing to say keeps its link's timers running; the loop
// sleeps to the earlier of the next refresh and the next timer instead of turning every
// 10 ms, and a timer that is due ends the sleep at once.
TEST_F(ConsoleLoop, AQuietDesktopLeavesTheLoopAsleepBetweenRefreshesAndTimers)
{
    m_Slots.Claim(0, "zero");
    Connect();
    m_pPeer->Reset();
    ASSERT_TRUE(TurnUntil([&] { return m_pPeer->IsUp(); }));
    m_pLoop->SetIdleSleep(true);

    // Thirty refreshes' worth of turns: a wake-up for each refresh, a few for the link's
    // keep-alive; three hundred at the 10 ms beat.
    std::uint32_t const ulEnd = m_pLoop->Turns() + 300;
    std::uint32_t const ulWakeUps = m_pLoop->WakeUps();
    ASSERT_TRUE(TurnUntil([&] { return m_pLoop->Turns() >= ulEnd; }, 1000));
    EXPECT_LE(m_pLoop->WakeUps() - ulWakeUps, 60u);
    EXPECT_TRUE(m_pLoop->Tcp().IsConnected());
    EXPECT_TRUE(m_pPeer->IsUp());

    struct CFired : CTimeOneShotEvH
    {
        void TimeExpired() override { m_fFired = true; }
        bool m_fFired = false;
    } fired;
    CTimeOneShot timer;
    timer.SetHandler(&fired);
    while (m_pLoop->Turns() % 10 != 1)
        m_pLoop->Turn();
    std::uint32_t const ulBefore = m_pLoop->Turns();
    timer.Start(30);
    NLinkTest::CFakeClock::Advance(30);
    m_pLoop->Turn();
    EXPECT_TRUE(fired.m_fFired);
    EXPECT_EQ(m_pLoop->Turns(), ulBefore + 1) << "a timer due ends the sleep at once";
}

// A connection made before its datagram (or after one naming another instrument) waits in
// the backlog without keeping the idle loop awake, and is taken once a datagram names this
// instrument. The bound is on processor time, far above an idle loop's and far below a
// spinning one's.
TEST_F(ConsoleLoop, AConnectionWaitingForItsDatagramLeavesTheLoopIdle)
{
    m_Slots.Claim(0, "zero");
    ASSERT_TRUE(TurnUntil([&] { return LcdShows("zero"); }));
    m_pLoop->SetIdleSleep(true);
    auto const fnCpuSeconds = []
    {
        rusage usage{};
        ::getrusage(RUSAGE_THREAD, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    struct SCase
    {
        char const* pszWhat;
        NLinkTest::TBytes datagram; // empty: none
    };
    for (SCase const& c : {SCase{"before any datagram", {}},
                           SCase{"after another instrument's", NLinkServerRef::kDatagramOther}})
    {
        SCOPED_TRACE(c.pszWhat);
        if (!c.datagram.empty())
        {
            ASSERT_TRUE(NLinkPeer::CLinkPeer(m_Settings).SendDatagramBytes(c.datagram));
            ASSERT_TRUE(TurnUntil([&] { return !m_pLoop->Tcp().IsHandleBroadcast(); }));
        }
        NLinkPeer::CSocket const waiting =
            NLinkPeer::CSocket::Connect("127.0.0.1", m_Settings.LinkPort());
        ASSERT_GE(waiting.Get(), 0);
        double const dCpuBefore = fnCpuSeconds();
        auto const tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < tEnd)
            m_pLoop->Turn();
        EXPECT_LT(fnCpuSeconds() - dCpuBefore, 0.5);
        EXPECT_FALSE(m_pLoop->Tcp().IsConnected());

        ASSERT_TRUE(
            NLinkPeer::CLinkPeer(m_Settings).SendDatagramBytes(NLinkServerRef::kDatagramMatch));
        ASSERT_TRUE(TurnUntil([&] { return m_pLoop->Tcp().IsConnected(); }))
            << "the waiting connection is taken";
        ::shutdown(waiting.Get(), SHUT_RDWR);
        ASSERT_TRUE(TurnUntil([&] { return !m_pLoop->Tcp().IsConnected(); }));
    }
}

TEST_F(ConsoleLoop, StandardInputAtItsEndIsNoLongerSelected)
{
    ::close(m_iInput); // the terminal hangs up
    m_iInput = -1;
    ASSERT_TRUE(TurnUntil([&] { return m_pLoop->StandardInput().AtEnd(); }, 50));
    // The loop's turns now wait their 10 ms again; nothing else is asserted about time.
    EXPECT_FALSE(m_pLoop->Terminal().AtEnd());
}
} // namespace
