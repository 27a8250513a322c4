// The keypad of the console process: its three modes, the bytes it lets through, the
// module it sends to, and the PC's front-end messages it writes into real pipes. The keypad
// device is a FIFO of the test; the expected pipe bytes are written out by hand from the
// key table and the pipe format.
#include "messagequeue.h"
#include "pctestsupport.h"
#include "physicalkeypad.h"
#include "physicalscreen.h"
#include "virtualconsole.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using TBytes = std::vector<unsigned char>;

// Keys go in through m_iKeys, the keypad takes them from its FIFO, and what it passes on is read
// from the pipe of the module concerned. The screen writes to a second FIFO, which Lcd() reads.
class PhysicalKeyPadTest : public ::testing::Test
{
protected:
    // Valid slots are 0 to 5, which makes -1 and 6 the nearest bad indices. On the keypad the
    // slots are numbered from 1.
    static constexpr int ciSlots = 6;

    void SetUp() override
    {
        std::string const sLcd = m_Folder / "lcd";
        m_sKeypad = m_Folder / "kpd";
        ASSERT_EQ(::mkfifo(sLcd.c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo(m_sKeypad.c_str(), 0600), 0);
        // The reading end comes first: a non-blocking open for writing fails on a FIFO without a
        // reader, and a blocking one would wait. The read side with O_NONBLOCK opens at once.
        m_iLcdReader = ::open(sLcd.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(m_iLcdReader, 0);
        m_pScreen = std::make_unique<CPhysicalScreen>(ciSlots, sLcd);
        m_pKeyPad = std::make_unique<CPhysicalKeyPad>(*m_pScreen, ciSlots, m_sKeypad);
        // For the same reason the writing end is opened after the keypad, whose constructor has by
        // then opened the FIFO for reading.
        m_iKeys = ::open(m_sKeypad.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(m_iKeys, 0);
        for (int i = 0; i < ciSlots; ++i)
        {
            int ai[2];
            // With both ends non-blocking, Piped() can read until nothing is left without getting
            // stuck on an empty pipe.
            ASSERT_EQ(::pipe2(ai, O_CLOEXEC | O_NONBLOCK), 0);
            m_aiPipeRead[i] = ai[0];
            m_aiPipeWrite[i] = ai[1];
            m_asRecords[i].Clear();
        }
    }
    void TearDown() override
    {
        // The keypad was built on a reference to the screen, so it goes first. Both go before the
        // descriptors of the test are closed.
        m_pKeyPad.reset();
        m_pScreen.reset();
        for (int i = 0; i < ciSlots; ++i)
        {
            ::close(m_aiPipeRead[i]);
            ::close(m_aiPipeWrite[i]);
        }
        ::close(m_iKeys);
        ::close(m_iLcdReader);
    }

    // A module whose control process has claimed its screen: pipe set, client added.
    void Register(int i)
    {
        std::strcpy(m_asRecords[i].m_aszTopLine, "Unit");
        // The pipe and the client are separate: without a pipe the keys of the slot are dropped,
        // and without a client select mode cannot choose it. Some tests set just the pipe.
        m_pKeyPad->SetOutputPipe(i, m_aiPipeWrite[i]);
        m_pScreen->AddClient(i, "Unit", &m_asRecords[i]);
    }
    // Types the characters on the keypad and lets it take them in, as the loop does.
    void Type(std::string const& s, bool fDiscard = false)
    {
        // The bytes are in the FIFO before ProcessChars runs, so no select is needed: the set
        // filled by InitFDSet can be passed on as if select had found the descriptor ready.
        ASSERT_EQ(::write(m_iKeys, s.data(), s.size()), static_cast<ssize_t>(s.size()));
        fd_set set;
        FD_ZERO(&set);
        m_pKeyPad->InitFDSet(&set);
        m_pKeyPad->ProcessChars(&set, fDiscard);
    }
    TBytes Piped(int i)
    {
        TBytes v;
        unsigned char aub[512];
        ssize_t n;
        // The loop ends when the empty pipe gives an error. Reading also removes the bytes, so
        // each call returns what has arrived since the one before.
        while ((n = ::read(m_aiPipeRead[i], aub, sizeof(aub))) > 0)
            v.insert(v.end(), aub, aub + n);
        return v;
    }
    std::string Lcd()
    {
        std::string s;
        char ach[512];
        ssize_t n;
        // Drains as Piped() does. Tests call Lcd() without using the result to get rid of earlier
        // output before the part they compare.
        while ((n = ::read(m_iLcdReader, ach, sizeof(ach))) > 0)
            s.append(ach, static_cast<std::size_t>(n));
        return s;
    }

    NPcTest::CTempFolder m_Folder;
    std::string m_sKeypad;
    int m_iLcdReader = -1;
    int m_iKeys = -1;
    int m_aiPipeRead[ciSlots] = {};
    int m_aiPipeWrite[ciSlots] = {};
    // The screen is given pointers to these records. They are declared before it, so they are
    // still there when it is destroyed.
    STaskUIScreenData m_asRecords[ciSlots];
    std::unique_ptr<CPhysicalScreen> m_pScreen;
    std::unique_ptr<CPhysicalKeyPad> m_pKeyPad;
};

// Function mode lasts for one key. The cases share one keypad, so each must end in standard mode
// or the next row would be read wrongly; the mode check after every row points to the culprit.
TEST_F(PhysicalKeyPadTest, TranslatesEachKeyInStandardAndFunctionMode)
{
    Register(0);
    struct SCase
    {
        char const* pszKeys;
        TBytes vExpected;
    };
    // "A44" shows the mode ending after one key: the first 4 gives 1, the second is a plain '4'.
    // In "AA4" the second A only leaves the mode. A7 to A9 have no function and give their digit,
    // while "Ab" gives nothing.
    SCase const asCases[] = {
        {"C", {14}},    {"E", {13}},       {"S", {23}},   {"X", {24}},   {".", {'.'}}, {"0", {'0'}},
        {"9", {'9'}},   {"b", {'b'}},      {"AE", {2}},   {"AS", {23}},  {"AX", {27}}, {"A.", {15}},
        {"A0", {26}},   {"A1", {25}},      {"A2", {21}},  {"A3", {20}},  {"A4", {1}},  {"A5", {18}},
        {"A6", {16}},   {"A7", {'7'}},     {"A8", {'8'}}, {"A9", {'9'}}, {"Ab", {}},   {"AA", {}},
        {"AA4", {'4'}}, {"A44", {1, '4'}},
    };
    for (SCase const& c : asCases)
    {
        Type(c.pszKeys);
        EXPECT_EQ(Piped(0), c.vExpected) << c.pszKeys;
        EXPECT_EQ(m_pKeyPad->GetMode(), CPhysicalScreen::eModeStandard) << c.pszKeys;
    }
}

TEST_F(PhysicalKeyPadTest, FunctionModeShowsItsMarkAndPutsTheNameBack)
{
    Register(0);
    // The text is 20 characters long and ends in B. The mark covers that last character, so B is
    // what has to come back.
    m_pScreen->UpdateClient(0, "Unit1 SN1         AB");
    Lcd();
    Type("A");
    EXPECT_EQ(m_pKeyPad->GetMode(), CPhysicalScreen::eModeFunction);
    // The literal is split because a hex escape takes in every hex digit that follows: "\x1bc"
    // would be one escape, not ESC and c. The same goes for \x14 before the B below. The bytes 1
    // and 20 are the place of the mark, the 20th character of the top line.
    EXPECT_EQ(Lcd(), std::string("\x1b"
                                 "c"
                                 "\x1bm\x01\x14+"));
    // Any key completes function mode; the byte it sends to the module's pipe is of no interest
    // here and stays unread.
    Type("4");
    EXPECT_EQ(Lcd(), std::string("\x1b"
                                 "c"
                                 "\x1bm\x01\x14"
                                 "B"));
}

TEST_F(PhysicalKeyPadTest, OnlyOperatorBytesPassThroughTheKeypad)
{
    // The PC's commands 128-150 carry payloads the reader would wait for; 255 is "no key".
    Register(0);
    // The values sit on the edges of the blocked range: 128, 141, 142, 149, 150 and 255 must
    // vanish, while 151 (0x97) and 233 (0xe9) must pass. There is no zero byte, so the string
    // keeps its full length.
    std::string const sTyped = "\x04\x08\x16\x7f"
                               "\x80\x8d\x8e\x95\x96\x97\xe9\xff";
    Type(sTyped);
    EXPECT_EQ(Piped(0), (TBytes{4, 8, 22, 127, 0x97, 0xE9}));
    // Checks the rule for all 256 values: 0 to 127 and 151 to 254 pass, 232 in all.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(CPhysicalKeyPad::IsOperatorByte(static_cast<unsigned char>(i)),
                  i < 128 || (i > 150 && i < 255))
            << i;
}

TEST_F(PhysicalKeyPadTest, SelectModeChoosesTheModuleThatIsShownAndReceivesKeys)
{
    Register(0);
    Register(2);
    Lcd();
    // Select mode is reached through function mode, so the screen shows the plus first and then
    // the star in the same place.
    Type("AC");
    EXPECT_EQ(m_pKeyPad->GetMode(), CPhysicalScreen::eModeSelect);
    EXPECT_EQ(Lcd(), std::string("\x1b"
                                 "c"
                                 "\x1bm\x01\x14+") +
                         "\x1b"
                         "c"
                         "\x1bm\x01\x14*");
    // Digits count from 1, so 3 selects index 2, and the keypad's module has to move together with
    // the screen's.
    Type("3");
    EXPECT_EQ(m_pScreen->GetCurrentIndex(), 2);
    EXPECT_EQ(m_pKeyPad->GetCurrentModule(), 2);
    EXPECT_EQ(m_pKeyPad->GetMode(), CPhysicalScreen::eModeStandard);
    Type("E");
    // Just the 13 arrives: the digit that made the choice was used up by select mode and not sent
    // on.
    EXPECT_EQ(Piped(2), TBytes{13});
    EXPECT_EQ(Piped(0), TBytes{});

    // A slot without a client, a non-digit and the digit 0 change nothing but the mode.
    for (char const* psz : {"AC5", "ACx", "AC0", "ACC"})
    {
        // Module 2 was chosen before and has to stay. The digit 5 means slot 4, which has no
        // client, and 0 would mean index -1.
        Type(psz);
        EXPECT_EQ(m_pScreen->GetCurrentIndex(), 2) << psz;
        EXPECT_EQ(m_pKeyPad->GetMode(), CPhysicalScreen::eModeStandard) << psz;
    }
    EXPECT_EQ(Piped(2), TBytes{}) << "the character that ends select mode is not a key";
}

TEST_F(PhysicalKeyPadTest, RemoteModeReadsAndDropsEverything)
{
    Register(0);
    // Discarding comes before translation, so the A must not switch to function mode either.
    Type("A4EEE", true);
    EXPECT_EQ(Piped(0), TBytes{});
    EXPECT_EQ(m_pKeyPad->GetMode(), CPhysicalScreen::eModeStandard);
    Type("E");
    // Had the five characters stayed in the FIFO, they would come out now and the pipe would hold
    // 1 and four times 13.
    EXPECT_EQ(Piped(0), TBytes{13}) << "the dropped characters were taken off the device";
}

TEST_F(PhysicalKeyPadTest, KeysForAModuleWithoutAPipeAreDropped)
{
    Type("EEE"); // module 0, nothing registered
    // Module 0 is still the current one. Giving module 1 a pipe must not redirect the keys to it.
    m_pKeyPad->SetOutputPipe(1, m_aiPipeWrite[1]);
    Type("E");
    EXPECT_EQ(Piped(1), TBytes{});
    for (int i = 0; i < ciSlots; ++i)
        EXPECT_EQ(Piped(i), TBytes{}) << i;
    // Both bad indices come with the pipe of module 0, the current module. If an index were
    // limited to the valid range or written out of bounds, the E below might turn up there.
    m_pKeyPad->SetOutputPipe(-1, m_aiPipeWrite[0]);
    m_pKeyPad->SetOutputPipe(6, m_aiPipeWrite[0]);
    Type("E");
    EXPECT_EQ(Piped(0), TBytes{});
}

TEST_F(PhysicalKeyPadTest, FrontEndMessagesAreWrittenByteForByte)
{
    for (int i = 0; i < ciSlots; ++i)
        m_pKeyPad->SetOutputPipe(i, m_aiPipeWrite[i]);
    CPhysicalKeyPad::SStartAnalysis sStart;
    // Neighbouring bytes differ, so a body that is shifted or cut shows in the compare. The cast
    // wraps on purpose: i = 85 gives 256, stored as 0.
    for (std::size_t i = 0; i < sStart.eSize; ++i)
        sStart.m_aubBytes[i] = static_cast<unsigned char>(i * 3 + 1);
    TBytes const vStart(sStart.m_aubBytes, sStart.m_aubBytes + sStart.eSize);
    // Builds an expected message from the command code, the analysis record and the arguments that
    // follow it.
    auto With = [&](std::initializer_list<unsigned char> head, TBytes const& mid,
                    std::initializer_list<unsigned char> tail)
    {
        TBytes v(head);
        v.insert(v.end(), mid.begin(), mid.end());
        v.insert(v.end(), tail);
        return v;
    };
    SCalibrationData sCal;
    // Four different bytes show the byte order: the least significant comes first, so 04 03 02 01
    // is expected.
    sCal.m_lPressureOffset = 0x01020304;
    sCal.m_fPressureScale = 1.5f;        // 00 00 C0 3F
    sCal.m_afExpansionVolume[2] = -2.0f; // 00 00 00 C0
    sCal.m_aulReserved[2] = 0xA1B2C3D4;
    // One code byte and 84 bytes of calibration data. Entries not set below stay 0, so a fresh
    // SCalibrationData has to be zero in every other field.
    TBytes vCal(85, 0);
    vCal[0] = 148;
    vCal[1] = 0x04, vCal[2] = 0x03, vCal[3] = 0x02, vCal[4] = 0x01;
    // The index is 1 for the code plus the offset of the field, here 8, plus the byte within it.
    // The expansion volume lies at offset 56 and the last reserved word at 80, which ends at 84.
    vCal[9 + 2] = 0xC0, vCal[9 + 3] = 0x3F;
    vCal[1 + 56 + 3] = 0xC0;
    vCal[1 + 80] = 0xD4, vCal[1 + 81] = 0xC3, vCal[1 + 82] = 0xB2, vCal[1 + 83] = 0xA1;

    struct SCase
    {
        char const* pszWhat;
        int iModule;
        bool fWritten;
        TBytes vExpected;
    };
    // The calls are made while the table is being built, before anything is read. Each row uses
    // another module, so every pipe holds one message when the loop gets to it. An insert value of
    // -1 goes out as the byte 0xFF.
    SCase const asCases[] = {
        {"PressKey", 3, m_pKeyPad->PressKey(3, 128), {128}},
        {"StartFrontEndAnalysis", 1, m_pKeyPad->StartFrontEndAnalysis(1, sStart),
         With({142}, vStart, {})},
        {"StartFrontEndZeroVolume", 2, m_pKeyPad->StartFrontEndZeroVolume(2, sStart, -1),
         With({143}, vStart, {0xFF})},
        {"StartFrontEndVolumeScale", 4, m_pKeyPad->StartFrontEndVolumeScale(4, sStart, 1.5f, 1),
         With({144}, vStart, {0x00, 0x00, 0xC0, 0x3F, 0x01})},
        {"CalibrateTemperatureOffset",
         5,
         m_pKeyPad->CalibrateTemperatureOffset(5, -2.0f),
         {145, 0x00, 0x00, 0x00, 0xC0}},
        {"CalibratePressureScale",
         0,
         m_pKeyPad->CalibratePressureScale(0, 1.5f),
         {146, 0x00, 0x00, 0xC0, 0x3F}},
    };
    for (SCase const& c : asCases)
    {
        EXPECT_TRUE(c.fWritten) << c.pszWhat;
        EXPECT_EQ(Piped(c.iModule), c.vExpected) << c.pszWhat;
    }
    // The loop has already emptied pipe 3, so only these three messages are in it. Their order in
    // the pipe must be the order of the calls.
    EXPECT_TRUE(m_pKeyPad->ResetPressureCalibration(3));
    EXPECT_TRUE(m_pKeyPad->ClearMessageQueue(3));
    EXPECT_TRUE(m_pKeyPad->SetAMCalibration(3, sCal));
    TBytes vThree{147, 150};
    vThree.insert(vThree.end(), vCal.begin(), vCal.end());
    EXPECT_EQ(Piped(3), vThree);
}

TEST_F(PhysicalKeyPadTest, FrontEndRequestsForBadModulesOrCodesWriteNothing)
{
    for (int i = 0; i < ciSlots; ++i)
        m_pKeyPad->SetOutputPipe(i, m_aiPipeWrite[i]);
    CPhysicalKeyPad::SStartAnalysis const sStart;
    // A refused request has to return false and also write nowhere; the pipe checks at the end
    // would catch an index that was forced onto a valid module.
    for (int iModule : {-1, 6, 255, -129})
    {
        EXPECT_FALSE(m_pKeyPad->PressKey(iModule, 13)) << iModule;
        EXPECT_FALSE(m_pKeyPad->StartFrontEndAnalysis(iModule, sStart)) << iModule;
        EXPECT_FALSE(m_pKeyPad->ClearMessageQueue(iModule)) << iModule;
    }
    // The payload-carrying codes go only through their own operations; 255 means no key.
    for (unsigned char ub : {142, 145, 148, 149, 150, 255})
        EXPECT_FALSE(m_pKeyPad->PressKey(0, ub)) << int(ub);
    // 141 and 151 are the neighbours of the refused codes on either side, so these two calls show
    // that the range is not cut too wide.
    EXPECT_TRUE(m_pKeyPad->PressKey(0, 141));
    EXPECT_TRUE(m_pKeyPad->PressKey(0, 151));
    EXPECT_EQ(Piped(0), (TBytes{141, 151}));
    for (int i = 1; i < ciSlots; ++i)
        EXPECT_EQ(Piped(i), TBytes{}) << i;
}

TEST_F(PhysicalKeyPadTest, AFullPipeNeverBlocksAndKeepsRecordsWholeAndInOrder)
{
    // The test's pipe is blocking, as main makes them: the keypad must not wait on it.
    int ai[2];
    ASSERT_EQ(::pipe2(ai, O_CLOEXEC), 0);
    m_pKeyPad->SetOutputPipe(0, ai[1]);
    // The capacity is asked for because it depends on the system; the amount of filling below is
    // worked out from it.
    int const iSize = ::fcntl(ai[1], F_GETPIPE_SZ);
    ASSERT_GT(iSize, 200);
    // 100 bytes stay free: too few for the 189-byte record, but enough for a single key. That
    // makes it possible to see whether the key overtakes the record.
    std::vector<char> const vFill(static_cast<std::size_t>(iSize - 100), 'f');
    ASSERT_EQ(::write(ai[1], vFill.data(), vFill.size()), static_cast<ssize_t>(vFill.size()));
    CPhysicalKeyPad::SStartAnalysis const sStart;
    // True means that the message was accepted, not that it is already in the pipe.
    EXPECT_TRUE(m_pKeyPad->StartFrontEndAnalysis(0, sStart)) << "189 bytes wait for room";
    EXPECT_TRUE(m_pKeyPad->PressKey(0, 13)) << "and the key waits behind them";
    std::vector<char> vRead(static_cast<std::size_t>(iSize));
    ::fcntl(ai[0], F_SETFL, O_NONBLOCK);
    // The buffer is as large as the pipe, so one read takes out everything. If part of the record
    // had been squeezed in, the count would be above the filling.
    ssize_t n = ::read(ai[0], vRead.data(), vRead.size());
    EXPECT_EQ(n, static_cast<ssize_t>(vFill.size())) << "no part of the record went in";
    // This call also sends what was waiting, now that there is room, and its own key must come
    // last.
    EXPECT_TRUE(m_pKeyPad->PressKey(0, 14));
    n = ::read(ai[0], vRead.data(), vRead.size());
    // 1 + 188 + 2 = 191 bytes: the whole record and then the two keys in the order they were
    // pressed.
    ASSERT_EQ(n, static_cast<ssize_t>(1 + CPhysicalKeyPad::SStartAnalysis::eSize + 2));
    EXPECT_EQ(static_cast<unsigned char>(vRead[0]), 142);
    EXPECT_EQ(vRead[static_cast<std::size_t>(n) - 2], 13);
    EXPECT_EQ(vRead[static_cast<std::size_t>(n) - 1], 14);
    ::close(ai[0]);
    // The console process ignores SIGPIPE, as here, so a gone reader is a failed write.
    struct sigaction sIgnore
    {
    };
    struct sigaction sOld
    {
    };
    // By default, writing to a pipe without a reader ends the process with SIGPIPE. Ignored, the
    // write returns an error, which PressKey can report. The old handling is restored afterwards
    // for the other tests.
    sIgnore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &sIgnore, &sOld);
    EXPECT_FALSE(m_pKeyPad->PressKey(0, 13)) << "no reader any more";
    ::sigaction(SIGPIPE, &sOld, nullptr);
    ::close(ai[1]);
}

TEST_F(PhysicalKeyPadTest, AKeypadWhoseDeviceWentAwayLeavesTheSelectSet)
{
    int iMaster = -1;
    int iSlave = -1;
    char achName[64] = {};
    // A pseudo-terminal is used because a FIFO cannot show a terminal's hang-up. Only the name of
    // the slave side is needed; the keypad opens it itself.
    ASSERT_EQ(::openpty(&iMaster, &iSlave, achName, nullptr, nullptr), 0);
    ::close(iSlave);
    CPhysicalKeyPad keypad(*m_pScreen, ciSlots, achName);
    keypad.SetOutputPipe(0, m_aiPipeWrite[0]);
    ASSERT_EQ(::write(iMaster, "E", 1), 1);
    fd_set set;
    FD_ZERO(&set);
    keypad.InitFDSet(&set);
    // Called with -1, MaxFD gives the keypad's own descriptor, which select and the FD_ISSET check
    // at the end both need.
    ASSERT_GE(keypad.MaxFD(-1), 0);
    // The limit of one second turns a key that does not arrive into a failed check instead of a
    // test that hangs.
    timeval tv{1, 0};
    ASSERT_EQ(::select(keypad.MaxFD(-1) + 1, &set, nullptr, nullptr, &tv), 1);
    keypad.ProcessChars(&set, false);
    EXPECT_EQ(Piped(0), TBytes{13}) << "a terminal in raw mode gives the key at once";

    ::close(iMaster);
    FD_ZERO(&set);
    keypad.InitFDSet(&set);
    // Closing the master hangs up the terminal, and the keypad learns of it by trying to read. No
    // select is needed, as the set already holds its descriptor.
    keypad.ProcessChars(&set, false); // reads the hang-up
    FD_ZERO(&set);
    keypad.InitFDSet(&set);
    // A descriptor that has hung up counts as readable all the time. Left in the set, it would
    // make every select return at once and the loop would spin.
    EXPECT_FALSE(FD_ISSET(keypad.MaxFD(-1), &set));
}

TEST_F(PhysicalKeyPadTest, TheControlProcessReadsWhatTheKeypadWrote)
{
    auto pShared = std::make_unique<STaskUIShared>();
    // The console reads the other end of module 1's pipe, so both sides of the format are tested
    // against each other without bytes written out by hand.
    CVirtualConsole console(m_aiPipeRead[1], &pShared->m_sScreenData, pShared->m_ScrSystem);
    m_pKeyPad->SetOutputPipe(1, m_aiPipeWrite[1]);
    CPhysicalKeyPad::SStartAnalysis sStart;
    sStart.m_aubBytes[0] = 0x42;
    // 0 and 187 are the first and the last byte of the 188-byte record, so a body that is one byte
    // short or shifted is noticed.
    sStart.m_aubBytes[187] = 0x24;
    SCalibrationData sCal;
    sCal.m_fPressureScale = 0.25f;
    sCal.m_alExpansionVolumeTime[1] = 1700000000;
    sCal.m_aulReserved[0] = 7;
    ASSERT_TRUE(m_pKeyPad->StartFrontEndVolumeScale(1, sStart, 12.5f, 1));
    ASSERT_TRUE(m_pKeyPad->SetAMCalibration(1, sCal));
    ASSERT_TRUE(m_pKeyPad->CalibratePressureScale(1, 17.25f));
    ASSERT_TRUE(m_pKeyPad->ClearMessageQueue(1));
    ASSERT_TRUE(m_pKeyPad->PressKey(1, 13));
    // The keys must come in the order of the calls above. The data of a message is fetched before
    // the next GetKey, so that it is compared while that message is the latest one read.
    EXPECT_EQ(console.GetKey(1000), eKeyVolumeScale);
    EXPECT_EQ(console.GetFrontEndAnalysisParameters(), sStart);
    EXPECT_EQ(console.GetFrontEndReferenceVolume(), 12.5f);
    EXPECT_TRUE(console.GetFrontEndInsert());
    EXPECT_EQ(console.GetKey(1000), eKeySetAMCalibration);
    EXPECT_EQ(console.GetFrontEndAMCalData(), sCal);
    EXPECT_EQ(console.GetKey(1000), eKeyPressureScale);
    EXPECT_EQ(console.GetFrontEndPressure(), 17.25f);
    EXPECT_EQ(console.GetKey(1000), eKeyNone) << "the queue-clear request is no key";
    EXPECT_EQ(console.GetKey(1000), eKeyEnter);
    // The queue is a single object for the whole process, so it is emptied to keep this test from
    // affecting later ones.
    CMessageQueue::Instance().Clear();
}
} // namespace
