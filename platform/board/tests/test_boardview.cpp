// The view with the controller's screen and keypad on the other side of its
// pseudo-terminals: what the controller shows arrives as the same four rows, and keys typed
// at the view reach the module's pipe; the legend the view shows is what the keypad does.
#include "boardview.h"
#include "pctestsupport.h"
#include "physicalkeypad.h"
#include "physicalscreen.h"
#include "screenlines.h"
#include "terminalpanel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{
// Reads the LCD until the decoder has seen every byte written so far (bounded).
void Drain(CBoardView& view)
{
    // The first poll allows 200 ms for output to start; after that, 20 ms of silence counts as the
    // end. Fifty rounds bound the wait if bytes keep coming.
    for (int i = 0; i < 50; ++i)
    {
        pollfd s{view.LcdDescriptor(), POLLIN, 0};
        if (::poll(&s, 1, i == 0 ? 200 : 20) <= 0)
            return;
        view.ReadLcd();
    }
}

TEST(BoardView, ShowsTheControllersScreenAndSendsItsKeys)
{
    NPcTest::CTempFolder folder;
    CBoardView view;
    std::string sError;
    // The view opens first because it makes the links that the screen and the keypad then open by
    // path.
    ASSERT_TRUE(view.Open(folder / "lcd", folder / "kpd", sError)) << sError;

    CPhysicalScreen screen(6, folder / "lcd");
    CPhysicalKeyPad keypad(screen, 6, folder / "kpd");
    Drain(view);
    EXPECT_EQ(view.Lcd().Initialisations(), 1u);
    EXPECT_EQ(view.Lcd().Row(3), Line20("Initialization"));

    // The top line is LCD row 0 and m_aachLines[n] is row n + 1, so index 2 is expected on row 3.
    STaskUIScreenData record;
    std::strcpy(record.m_aszTopLine, "Unit1 SN4711  10cm3");
    PutLine(record.m_aachLines[0], "Density");
    PutLine(record.m_aachLines[2], "Press ANALYZE");
    screen.AddClient(0, record.m_aszTopLine, &record);
    Drain(view);
    EXPECT_EQ(view.Lcd().Row(0), Line20("Unit1 SN4711  10cm3"));
    EXPECT_EQ(view.Lcd().Row(1), Line20("Density"));
    EXPECT_EQ(view.Lcd().Row(3), Line20("Press ANALYZE"));

    record.m_ubCursorVisible = 1;
    record.m_ulCursorPosition = 1 * 256 + 7;
    PutLine(record.m_aachLines[1], "Mass: 1.2345 g");
    screen.CheckUpdateScreen();
    Drain(view);
    EXPECT_EQ(view.Lcd().Row(2), Line20("Mass: 1.2345 g"));
    EXPECT_TRUE(view.Lcd().CursorVisible());
    EXPECT_EQ(view.Lcd().CursorRow(), 2);
    EXPECT_EQ(view.Lcd().CursorColumn(), 7);

    screen.SetRemoteMode(true);
    Drain(view);
    EXPECT_EQ(view.Lcd().Row(1), Line20("  Remote Operation"));
    EXPECT_EQ(view.Lcd().Row(0), Line20(""));
    EXPECT_FALSE(view.Lcd().CursorVisible());
    // Remote mode is left before the keys are tried, since the panel's own help says that no key
    // works in it.
    screen.SetRemoteMode(false);

    int aiPipe[2];
    ASSERT_EQ(::pipe2(aiPipe, O_CLOEXEC | O_NONBLOCK), 0);
    keypad.SetOutputPipe(0, aiPipe[1]);
    ASSERT_TRUE(view.SendKeys("A4E7"));
    std::string sPiped;
    // At most 50 waits of 20 ms, so missing keys fail the comparison below instead of hanging the
    // test. The pipe is non-blocking for the same reason: a read with nothing there returns at
    // once.
    for (int i = 0; i < 50 && sPiped.size() < 3; ++i)
    {
        fd_set set;
        FD_ZERO(&set);
        keypad.InitFDSet(&set);
        timeval tv{0, 20000};
        if (::select(keypad.MaxFD(-1) + 1, &set, nullptr, nullptr, &tv) > 0)
            keypad.ProcessChars(&set, false);
        char ach[16];
        ssize_t const n = ::read(aiPipe[0], ach, sizeof(ach));
        if (n > 0)
            sPiped.append(ach, static_cast<std::size_t>(n));
    }
    // Four keys give three bytes: A sends nothing, 4 after it sends 1, E sends 13 and 7 itself.
    // That E is 13 and not 2 shows that function mode ended with the 4. The literal is split
    // because "\x0d7" would be read as one escape.
    EXPECT_EQ(sPiped, std::string("\x01\x0d"
                                  "7"));
    ::close(aiPipe[0]);
    ::close(aiPipe[1]);
}

TEST(BoardView, LinksOnlyWhereNoOtherFileIs)
{
    NPcTest::CTempFolder folder;
    {
        std::ofstream(folder / "lcd") << "a file";
        CBoardView view;
        std::string sError;
        // An ordinary file at the link's path must make Open fail, with the reason in sError.
        EXPECT_FALSE(view.Open(folder / "lcd", folder / "kpd", sError));
        EXPECT_NE(sError.find("not a link"), std::string::npos) << sError;
    }
    {
        CBoardView view;
        std::string sError;
        ASSERT_TRUE(view.Open(folder / "lcd2", folder / "kpd", sError)) << sError;
        struct stat st
        {
        };
        EXPECT_EQ(::lstat((folder / "kpd").c_str(), &st), 0);
    }
    struct stat st
    {
    };
    // The view went out of scope above. lstat looks at the link itself; stat would fail on a
    // dangling link as well and so could not tell it from a removed one.
    EXPECT_NE(::lstat((folder / "kpd").c_str(), &st), 0) << "the view removes its links";
}
} // namespace

TEST(BoardView, TheLegendSaysWhatTheKeypadSends)
{
    // The keypad on a FIFO: what is written is there to read at once, so each key's code
    // (or its absence) is known as soon as the keypad has taken the bytes.
    NPcTest::CTempFolder folder;
    std::string const sDevice = folder / "kpd";
    ASSERT_EQ(::mkfifo(sDevice.c_str(), 0600), 0);
    CPhysicalScreen screen(6, folder / "no-lcd");
    CPhysicalKeyPad keypad(screen, 6, sDevice);
    // The keypad must already have the FIFO open: a non-blocking open for writing fails while
    // there is no reader.
    int const iKeys = ::open(sDevice.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(iKeys, 0);
    int aiPipe[2];
    ASSERT_EQ(::pipe2(aiPipe, O_CLOEXEC | O_NONBLOCK), 0);
    keypad.SetOutputPipe(0, aiPipe[1]);

    std::vector<SLegendKey> vKeys = StandardKeys();
    vKeys.insert(vKeys.end(), FunctionKeys().begin(), FunctionKeys().end());
    for (SLegendKey const& k : vKeys)
    {
        SCOPED_TRACE(k.m_pszTyped);
        std::string sKeys;
        for (char const* p = k.m_pszTyped; *p; ++p)
            sKeys += static_cast<char>(KeypadCharacter(static_cast<unsigned char>(*p)));
        ASSERT_EQ(::write(iKeys, sKeys.data(), sKeys.size()), ssize_t(sKeys.size()));
        fd_set set;
        FD_ZERO(&set);
        keypad.InitFDSet(&set);
        timeval tv{5, 0};
        ASSERT_EQ(::select(keypad.MaxFD(-1) + 1, &set, nullptr, nullptr, &tv), 1);
        // One call has to take the whole sequence, up to three bytes for AC2, as there is no
        // second round.
        keypad.ProcessChars(&set, false);
        char ach[16];
        ssize_t const n = ::read(aiPipe[0], ach, sizeof(ach));
        // A read that finds the pipe empty returns -1 and becomes an empty string, which is what
        // entries with code -1 expect.
        std::string const sSent = n > 0 ? std::string(ach, static_cast<std::size_t>(n)) : "";
        EXPECT_EQ(sSent, k.m_iCode < 0 ? std::string() : std::string(1, char(k.m_iCode)));
        // The entry "A" alone leaves the keypad in function mode; without the reset, the C that
        // follows would be taken as a key after A.
        keypad.ResetShiftMode();
    }
    ::close(iKeys);
    ::close(aiPipe[0]);
    ::close(aiPipe[1]);
}
