// The virtual console of a control process: the screen record that the console process
// copies to the LCD, and the key stream read from a real pipe with the PC's front-end
// records, script commands and queue-clear requests behind their codes.
#include "eventgroup.h"
#include "linkharness.h"
#include "messagequeue.h"
#include "pcsettings.h"
#include "pctestsupport.h"
#include "tm1shot.h"
#include "virtualconsole.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using TBytes = std::vector<unsigned char>;

TBytes Pattern(std::size_t n, unsigned char ubSeed)
{
    TBytes bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(ubSeed + i * 7);
    return bytes;
}

void Append(TBytes& bytes, TBytes const& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

template <class T> TBytes Bytes(T const& t)
{
    auto const* pub = reinterpret_cast<unsigned char const*>(&t);
    return TBytes(pub, pub + sizeof(T));
}

TBytes FloatBytes(float f)
{
    TBytes bytes(sizeof(f));
    std::memcpy(bytes.data(), &f, sizeof(f));
    return bytes;
}

// A program of one mark step and the text as the parameters of a step without a function.
std::string InertProgram(std::string const& sText)
{
    std::uint32_t const aul[4] = {32752, 0, 40000, static_cast<std::uint32_t>(sText.size())};
    return std::string(reinterpret_cast<char const*>(aul), sizeof(aul)) + sText;
}

// A program to execute, as the console process writes it behind the script key code.
TBytes ScriptCommand(std::string const& sProgram)
{
    // Sized first: GCC 12 sees a false overflow in an insert behind an initializer list.
    TBytes bytes(6 + sProgram.size());
    bytes[0] = eKeyScriptCommand;
    bytes[1] = CScrSystemArm::eExecute;
    auto const ulLength = static_cast<std::uint32_t>(sProgram.size());
    std::memcpy(bytes.data() + 2, &ulLength, 4);
    std::copy(sProgram.begin(), sProgram.end(), bytes.begin() + 6);
    return bytes;
}

std::string Program(CScrSystemArm& scripts)
{
    CScrProcess const& process = scripts.GetProcess();
    return process.GetScript() ? std::string(reinterpret_cast<char const*>(process.GetScript()),
                                             process.GetScriptLength())
                               : "<none>";
}

class VirtualConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        int aiPipe[2];
        ASSERT_EQ(::pipe2(aiPipe, O_CLOEXEC), 0);
        m_iRead = aiPipe[0];
        m_iWrite = aiPipe[1];
        m_pConsole =
            std::make_unique<CVirtualConsole>(m_iRead, &m_pShared->m_sScreenData, Scripts());
    }
    void TearDown() override
    {
        m_pConsole.reset();
        CloseWriter();
        if (m_iRead >= 0)
            ::close(m_iRead);
        CMessageQueue::Instance().Clear();
    }

    void Write(TBytes const& bytes)
    {
        ASSERT_EQ(::write(m_iWrite, bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    void CloseWriter()
    {
        if (m_iWrite >= 0)
            ::close(m_iWrite);
        m_iWrite = -1;
    }
    std::string Line(int i) const { return std::string(m_pConsole->GetLine(i), 20); }
    STaskUIScreenData& Screen() { return m_pShared->m_sScreenData; }
    CScrSystemArm& Scripts() { return m_pShared->m_ScrSystem; }

    std::unique_ptr<STaskUIShared> m_pShared = std::make_unique<STaskUIShared>();
    std::unique_ptr<CVirtualConsole> m_pConsole;
    int m_iRead = -1;
    int m_iWrite = -1;
};

// ---- The screen record

// Both processes map the same bytes, and the console process of another build may read
// them, so the offsets are checked as numbers rather than through the compiler.
TEST(TaskUIScreenData, LayoutIsTheSameInEveryBuild)
{
    struct SField
    {
        char const* pszName;
        std::size_t nOffset;
        std::size_t nExpected;
    };
    SField const asFields[] = {
        {"top line", offsetof(STaskUIScreenData, m_aszTopLine), 0},
        {"lines", offsetof(STaskUIScreenData, m_aachLines), 21},
        {"cursor visible", offsetof(STaskUIScreenData, m_ubCursorVisible), 81},
        {"cursor position", offsetof(STaskUIScreenData, m_ulCursorPosition), 84},
        {"remote", offsetof(STaskUIScreenData, m_ubRemote), 88},
        {"size", sizeof(STaskUIScreenData), 92},
    };
    for (SField const& s : asFields)
        EXPECT_EQ(s.nOffset, s.nExpected) << s.pszName;
}

TEST(TaskUIScreenData, StartsUnclaimedWithBlankLines)
{
    auto const pShared = std::make_unique<STaskUIShared>();
    auto const* pub = reinterpret_cast<unsigned char const*>(&pShared->m_sScreenData);
    EXPECT_EQ(pub[0], 0);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(pub + 21), 60), std::string(60, ' '));
    EXPECT_EQ(pub[81], 0);
    EXPECT_EQ(pub[88], 0);
}

TEST(VirtualConsoleScreen, ConstructionClaimsTheRecordButLeavesLinesAndCursor)
{
    int aiPipe[2];
    ASSERT_EQ(::pipe2(aiPipe, O_CLOEXEC), 0);
    auto const pShared = std::make_unique<STaskUIShared>();
    STaskUIShared& sShared = *pShared;
    // What the console process may already have put there.
    std::memcpy(sShared.m_sScreenData.m_aachLines[0], "Starting module ... ", 20);
    sShared.m_sScreenData.m_ubCursorVisible = 1;
    sShared.m_sScreenData.m_ulCursorPosition = 0x0105;
    {
        CVirtualConsole const console(aiPipe[0], &sShared.m_sScreenData, sShared.m_ScrSystem);
        EXPECT_EQ(std::string(sShared.m_sScreenData.m_aszTopLine, 21),
                  std::string("Unit                \0", 21));
        EXPECT_EQ(console.GetUnitString(), "Unit                ");
        EXPECT_EQ(std::string(console.GetLine(0), 20), "Starting module ... ");
        EXPECT_EQ(std::string(console.GetLine(1), 20), std::string(20, ' '));
        EXPECT_EQ(sShared.m_sScreenData.m_ubCursorVisible, 1);
        EXPECT_EQ(sShared.m_sScreenData.m_ulCursorPosition, 0x0105u);
    }
    ::close(aiPipe[0]);
    ::close(aiPipe[1]);
}

struct SUnitCase
{
    char const* pszSerial;
    int iCellVolume;
    char const* pszExpected;
};

TEST_F(VirtualConsoleTest, UnitStringShowsSerialNumberAndCellVolume)
{
    SUnitCase const asCases[] = {
        {"123", 10, "Unit  SN123    10cm3"},
        {"123", 999, "Unit  SN123   999cm3"},
        {"123", 1000, "Unit  SN123    1.00L"},
        {"12345", 1, "Unit  SN12345   1cm3"},
        {"12345", 2000, "Unit  SN12345  2.00L"},
        {"7", 1500, "Unit  SN7      1.50L"},
        {"", 100, "Unit  SN      100cm3"},
        // Too long for the line: cut at 20 characters, never beyond the record's field.
        {"1234567", 10, "Unit  SN1234567  10c"},
        {"123456789012345678901234567890", 10, "Unit  SN123456789012"},
    };
    for (SUnitCase const& c : asCases)
    {
        m_pConsole->SetUnitString(c.pszSerial, c.iCellVolume);
        EXPECT_EQ(m_pConsole->GetUnitString(), c.pszExpected)
            << c.pszSerial << " " << c.iCellVolume;
        EXPECT_STREQ(m_pConsole->GetTopLine(), m_pConsole->GetUnitString().c_str());
        EXPECT_EQ(Screen().m_aszTopLine[20], '\0');
        EXPECT_EQ(Line(0), std::string(20, ' ')) << "top line ran into line 0";
    }
}

TEST_F(VirtualConsoleTest, TopLineIsCutAtTwentyCharacters)
{
    struct SCase
    {
        char const* pszText;
        char const* pszExpected;
    } const asCases[] = {
        {"Unit3 SN123    10cm3", "Unit3 SN123    10cm3"},
        {"a text of more than twenty characters", "a text of more than "},
        {"short", "short"},
        {"", ""},
        {nullptr, ""},
    };
    for (SCase const& c : asCases)
    {
        m_pConsole->SetTopLine(c.pszText);
        EXPECT_STREQ(m_pConsole->GetTopLine(), c.pszExpected);
        EXPECT_EQ(m_pConsole->GetUnitString(), c.pszExpected);
        EXPECT_EQ(Line(0), std::string(20, ' '));
    }
}

TEST_F(VirtualConsoleTest, SetLineShowsTwentyCharactersBlankFilled)
{
    struct SCase
    {
        char const* pszText;
        char const* pszExpected;
    } const asCases[] = {
        {"Pressure: 17.234 psig and more", "Pressure: 17.234 psi"},
        {"Ready", "Ready               "},
        {"exactly twenty chars", "exactly twenty chars"},
        {"", "                    "},
        {nullptr, "                    "},
    };
    for (int iLine = 0; iLine < 3; ++iLine)
        for (SCase const& c : asCases)
        {
            m_pConsole->SetLine(0, "line zero");
            m_pConsole->SetLine(1, "line one");
            m_pConsole->SetLine(2, "line two");
            STaskUIScreenData const sBefore = Screen();
            m_pConsole->SetLine(iLine, c.pszText);
            EXPECT_EQ(Line(iLine), c.pszExpected) << iLine;
            for (int iOther = 0; iOther < 3; ++iOther)
            {
                if (iOther != iLine)
                {
                    EXPECT_EQ(0, std::memcmp(Screen().m_aachLines[iOther],
                                             sBefore.m_aachLines[iOther], 20))
                        << "line " << iLine << " changed line " << iOther;
                }
            }
            EXPECT_EQ(Screen().m_ubCursorVisible, sBefore.m_ubCursorVisible);
            EXPECT_STREQ(Screen().m_aszTopLine, sBefore.m_aszTopLine);
        }
}

TEST_F(VirtualConsoleTest, LineNumbersOutsideTheScreenChangeNothing)
{
    m_pConsole->SetLine(2, "last line");
    m_pConsole->ShowCursor(2, 3);
    STaskUIScreenData const sBefore = Screen();
    for (int iLine : {-1, 3, 256})
    {
        m_pConsole->SetLine(iLine, "out of the screen, far out");
        EXPECT_EQ(0, std::memcmp(&Screen(), &sBefore, sizeof(sBefore))) << iLine;
        EXPECT_EQ(std::string(m_pConsole->GetLine(iLine), 20), std::string(20, ' ')) << iLine;
    }
}

TEST_F(VirtualConsoleTest, CursorIsLineTimes256PlusColumn)
{
    struct SCase
    {
        int iLine;
        int iColumn;
        std::uint32_t ulPosition;
    } const asCases[] = {{0, 0, 0}, {1, 7, 263}, {2, 19, 531}};
    for (auto const& c : asCases)
    {
        m_pConsole->HideCursor();
        m_pConsole->ShowCursor(c.iLine, c.iColumn);
        EXPECT_EQ(Screen().m_ulCursorPosition, c.ulPosition);
        EXPECT_EQ(Screen().m_ubCursorVisible, 1);
        // As the console process of either build reads it: little-endian at offset 84.
        auto const* pub = reinterpret_cast<unsigned char const*>(&Screen());
        EXPECT_EQ(pub[84], c.iColumn);
        EXPECT_EQ(pub[85], c.iLine);
        EXPECT_EQ(pub[81], 1);
    }
    m_pConsole->HideCursor();
    EXPECT_EQ(Screen().m_ubCursorVisible, 0);
    EXPECT_EQ(Screen().m_ulCursorPosition, 531u) << "hiding keeps the position";
}

TEST_F(VirtualConsoleTest, RemoteFlagIsTheOneTheConsoleProcessSets)
{
    EXPECT_FALSE(m_pConsole->IsRemote());
    Screen().m_ubRemote = 1;
    EXPECT_TRUE(m_pConsole->IsRemote());
    Screen().m_ubRemote = 0;
    EXPECT_FALSE(m_pConsole->IsRemote());
    CConsoleBase const& base = *m_pConsole;
    Screen().m_ubRemote = 1;
    EXPECT_TRUE(base.IsRemote()) << "must override the base, which is never remote";
}

// ---- Keys

TEST_F(VirtualConsoleTest, EmptyPipeGivesNoKeyAndClearsTheReadFlag)
{
    EXPECT_EQ(m_pConsole->GetKey(), eKeyNone);
    EXPECT_EQ(m_pConsole->GetKey(0), eKeyNone);
    Write({eKeyEnter});
    EXPECT_TRUE(m_pConsole->WaitHandleEvents(0));
    EXPECT_FALSE(m_pConsole->WaitHandleEvents(0));
}

TEST_F(VirtualConsoleTest, PlainCodesArriveUnchangedAndInOrder)
{
    TBytes const codes = {eKeyAnalyze,
                          eKeyService,
                          eKeyPrintScreen,
                          eKeyBackspace,
                          eKeyEnter,
                          eKeyChange,
                          eKeyCalibrate,
                          eKeyPrint,
                          eKeyReview,
                          eKeyTransmit,
                          eKeySetup,
                          eKeyVersion,
                          eKeyDone,
                          eKeyClear,
                          eKeyManual,
                          eKeyZero,
                          eKeyEscape,
                          '0',
                          '9',
                          '.',
                          '-',
                          'A',
                          eKeyDelete,
                          eKeyOpenValve0,
                          eKeyOpenValve3,
                          eKeyCloseValve0,
                          eKeyCloseValve3,
                          eKeyCloseAllValves,
                          eKeyBusyLED2,
                          eKeyBusyLED1,
                          eKeyBusyLED0,
                          eKeyQueryYes,
                          eKeyQueryNo,
                          eKeyResetPressureCalibration,
                          151,
                          254};
    Write(codes);
    for (unsigned char ub : codes)
        EXPECT_EQ(m_pConsole->GetKey(), ub);
    EXPECT_EQ(m_pConsole->GetKey(), eKeyNone);
}

struct SFrontEndCase
{
    char const* pszName;
    TBytes bytes; // code and payload as the console process writes them
    std::function<void(CConsoleBase const&)> fnCheck;
};

TEST_F(VirtualConsoleTest, FrontEndRecordsAreKeptBehindTheirCodes)
{
    TBytes const start = Pattern(188, 3);
    TBytes const calibration = Pattern(84, 101);
    auto StartIs = [](CConsoleBase const& c, TBytes const& expected)
    {
        auto const& s = c.GetFrontEndAnalysisParameters();
        return TBytes(s.m_aubBytes, s.m_aubBytes + 188) == expected;
    };
    std::vector<SFrontEndCase> vCases;
    {
        TBytes b{eKeyStartAnalysis};
        Append(b, start);
        vCases.push_back(
            {"start analysis", b, [&](CConsoleBase const& c) { EXPECT_TRUE(StartIs(c, start)); }});
    }
    {
        TBytes b{eKeyZeroVolume};
        Append(b, Pattern(188, 50));
        b.push_back(1);
        vCases.push_back({"zero volume", b,
                          [&](CConsoleBase const& c)
                          {
                              EXPECT_TRUE(StartIs(c, Pattern(188, 50)));
                              EXPECT_TRUE(c.GetFrontEndInsert());
                          }});
    }
    {
        TBytes b{eKeyVolumeScale};
        Append(b, Pattern(188, 77));
        Append(b, FloatBytes(12.5f));
        b.push_back(0);
        vCases.push_back({"volume scale", b,
                          [&](CConsoleBase const& c)
                          {
                              EXPECT_TRUE(StartIs(c, Pattern(188, 77)));
                              EXPECT_EQ(c.GetFrontEndReferenceVolume(), 12.5f);
                              EXPECT_FALSE(c.GetFrontEndInsert());
                          }});
    }
    {
        TBytes b{eKeyTemperatureOffset};
        Append(b, FloatBytes(-1.25f));
        vCases.push_back({"temperature offset", b, [&](CConsoleBase const& c) {
                              EXPECT_EQ(c.GetFrontEndTemperature(), -1.25f);
                          }});
    }
    {
        TBytes b{eKeyPressureScale};
        Append(b, FloatBytes(1.0625f));
        vCases.push_back({"pressure scale", b, [&](CConsoleBase const& c) {
                              EXPECT_EQ(c.GetFrontEndPressure(), 1.0625f);
                          }});
    }
    vCases.push_back(
        {"reset pressure calibration", {eKeyResetPressureCalibration}, [](CConsoleBase const&) {}});
    {
        TBytes b{eKeySetAMCalibration};
        Append(b, calibration);
        vCases.push_back({"module calibration", b,
                          [&](CConsoleBase const& c)
                          {
                              auto const& s = c.GetFrontEndAMCalData();
                              EXPECT_EQ(Bytes(s), calibration);
                          }});
    }
    for (SFrontEndCase const& c : vCases)
    {
        // A key right behind the payload shows that exactly the payload was taken.
        TBytes b = c.bytes;
        b.push_back(eKeyEnter);
        Write(b);
        EXPECT_EQ(m_pConsole->GetKey(), c.bytes[0]) << c.pszName;
        c.fnCheck(*m_pConsole);
        EXPECT_EQ(m_pConsole->GetKey(), eKeyEnter) << c.pszName;
    }
}

TEST_F(VirtualConsoleTest, EachRecordStaysUntilItsOwnCodeOverwritesIt)
{
    TBytes b{eKeyVolumeScale};
    Append(b, Pattern(188, 9));
    Append(b, FloatBytes(100.0f));
    b.push_back(1);
    b.push_back(eKeyTemperatureOffset);
    Append(b, FloatBytes(0.5f));
    b.push_back(eKeyPressureScale);
    Append(b, FloatBytes(2.0f));
    b.push_back(eKeyStartAnalysis);
    Append(b, Pattern(188, 200));
    Write(b);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(m_pConsole->GetKey(), eKeyNone);
    auto const& s = m_pConsole->GetFrontEndAnalysisParameters();
    EXPECT_EQ(TBytes(s.m_aubBytes, s.m_aubBytes + 188), Pattern(188, 200));
    EXPECT_TRUE(m_pConsole->GetFrontEndInsert()) << "142 carries no insert flag";
    EXPECT_EQ(m_pConsole->GetFrontEndReferenceVolume(), 100.0f);
    EXPECT_EQ(m_pConsole->GetFrontEndTemperature(), 0.5f);
    EXPECT_EQ(m_pConsole->GetFrontEndPressure(), 2.0f);
}

// A code whose payload breaks off must neither block the control process nor act on half
// a record: the key is dropped and the last whole record stays.
TEST_F(VirtualConsoleTest, BrokenPayloadsAreDroppedWithoutBlocking)
{
    struct SCase
    {
        char const* pszName;
        unsigned char ubCode;
        std::size_t nPayloadBytes;
    } const asCases[] = {
        {"lone start analysis", eKeyStartAnalysis, 0},
        {"half a start record", eKeyStartAnalysis, 100},
        {"zero volume without insert byte", eKeyZeroVolume, 188},
        {"volume scale cut in the float", eKeyVolumeScale, 190},
        {"three bytes of a temperature", eKeyTemperatureOffset, 3},
        {"lone pressure", eKeyPressureScale, 0},
        {"calibration one byte short", eKeySetAMCalibration, 83},
    };
    TBytes good{eKeyVolumeScale};
    Append(good, Pattern(188, 1));
    Append(good, FloatBytes(7.0f));
    good.push_back(1);
    good.push_back(eKeyTemperatureOffset);
    Append(good, FloatBytes(3.0f));
    good.push_back(eKeyPressureScale);
    Append(good, FloatBytes(4.0f));
    good.push_back(eKeySetAMCalibration);
    Append(good, Pattern(84, 2));
    Write(good);
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(m_pConsole->GetKey(), eKeyNone);

    for (auto const& c : asCases)
    {
        TBytes b{c.ubCode};
        Append(b, Pattern(c.nPayloadBytes, 0xEE));
        Write(b);
        EXPECT_EQ(m_pConsole->GetKey(), eKeyNone) << c.pszName;
        auto const& s = m_pConsole->GetFrontEndAnalysisParameters();
        EXPECT_EQ(TBytes(s.m_aubBytes, s.m_aubBytes + 188), Pattern(188, 1)) << c.pszName;
        EXPECT_TRUE(m_pConsole->GetFrontEndInsert()) << c.pszName;
        EXPECT_EQ(m_pConsole->GetFrontEndReferenceVolume(), 7.0f) << c.pszName;
        EXPECT_EQ(m_pConsole->GetFrontEndTemperature(), 3.0f) << c.pszName;
        EXPECT_EQ(m_pConsole->GetFrontEndPressure(), 4.0f) << c.pszName;
        auto const& cal = m_pConsole->GetFrontEndAMCalData();
        EXPECT_EQ(Bytes(cal), Pattern(84, 2)) << c.pszName;
        // The pipe is still usable afterwards.
        Write({eKeyDone});
        EXPECT_EQ(m_pConsole->GetKey(), eKeyDone) << c.pszName;
    }
}

TEST_F(VirtualConsoleTest, PayloadCutByTheWriterClosingIsDropped)
{
    TBytes b{eKeySetAMCalibration};
    Append(b, Pattern(40, 5));
    Write(b);
    CloseWriter();
    EXPECT_EQ(m_pConsole->GetKey(), eKeyNone);
    auto const& cal = m_pConsole->GetFrontEndAMCalData();
    EXPECT_EQ(Bytes(cal), TBytes(84, 0));
    EXPECT_EQ(m_pConsole->GetKey(), eKeyNone) << "a closed pipe has no keys";
}

TEST_F(VirtualConsoleTest, ScriptCommandGoesToTheScriptSystemNotToTheCaller)
{
    TBytes b = ScriptCommand(InertProgram("RUN 3"));
    b.push_back(eKeyEnter);
    Append(b, {eKeyScriptCommand, CScrSystemArm::eContinueData});
    Append(b, FloatBytes(2.5f));
    b.push_back(eKeyChange);
    Write(b);
    EXPECT_EQ(m_pConsole->GetKey(), eKeyNone);
    EXPECT_EQ(Program(Scripts()), InertProgram("RUN 3"));
    EXPECT_EQ(Scripts().GetProcess().GetStepsExecuted(), 2u);
    EXPECT_EQ(m_pConsole->GetKey(), eKeyEnter);
    EXPECT_EQ(m_pConsole->GetKey(), eKeyNone);
    EXPECT_EQ(Scripts().GetControl().GetExternalData(), 2.5f);
    EXPECT_EQ(m_pConsole->GetKey(), eKeyChange);
    EXPECT_EQ(m_pConsole->GetKey(), eKeyNone);
}

TEST_F(VirtualConsoleTest, ClearMessageQueueEmptiesEveryKindAndIsNoKey)
{
    CMessageQueue& queue = CMessageQueue::Instance();
    for (auto& deque : queue.m_aQueues)
        deque.push_back(CMessage("first", "second"));
    queue.GoToNextMessage();
    Write({eKeyClearMessageQueue, eKeyChange});
    EXPECT_EQ(m_pConsole->GetKey(), eKeyNone);
    for (auto const& deque : queue.m_aQueues)
        EXPECT_TRUE(deque.empty());
    EXPECT_EQ(queue.GetCurrentMessage(), nullptr);
    EXPECT_EQ(m_pConsole->GetKey(), eKeyChange);
}

// ---- Waiting

// Counts the one-shot ticks of a wait: each tick moves the fake clock on by 1 ms and arms
// the timer for that instant, so the next tick fires it again, and the one after that.
class CTickCounter : public CTimeOneShotEvH
{
public:
    CTickCounter()
    {
        m_timer.SetHandler(this);
        m_timer.Start(0);
    }
    void TimeExpired() override
    {
        ++m_iTicks;
        if (m_fnOnTick)
            m_fnOnTick(m_iTicks);
        NLinkTest::CFakeClock::Advance(1);
        m_timer.Start(0);
    }

    int m_iTicks = 0;
    std::function<void(int)> m_fnOnTick;

private:
    CTimeOneShot m_timer;
};

TEST_F(VirtualConsoleTest, WaitRunsInSlicesOfAtMost100Milliseconds)
{
    NLinkTest::CFakeClock const clock;
    struct SCase
    {
        long lTimeout;
        int iSlices;
    } const asCases[] = {{0, 1}, {50, 1}, {100, 2}, {250, 3}};
    for (auto const& c : asCases)
    {
        CTickCounter counter;
        EXPECT_EQ(m_pConsole->GetKey(c.lTimeout), eKeyNone) << c.lTimeout;
        EXPECT_EQ(counter.m_iTicks, c.iSlices) << c.lTimeout;
    }
}

TEST_F(VirtualConsoleTest, KeyArrivingInALaterSliceEndsTheWait)
{
    NLinkTest::CFakeClock const clock;
    CTickCounter counter;
    counter.m_fnOnTick = [this](int iTick)
    {
        if (iTick == 3)
            Write({eKeyZero});
    };
    EXPECT_EQ(m_pConsole->GetKey(1000), eKeyZero);
    EXPECT_EQ(counter.m_iTicks, 3);
}

TEST_F(VirtualConsoleTest, WaitHandleEventsTakesInAndReportsWhatWasRead)
{
    struct SCase
    {
        char const* pszName;
        TBytes bytes;
        bool fRead;
    };
    TBytes start{eKeyStartAnalysis};
    Append(start, Pattern(188, 60));
    SCase const asCases[] = {
        {"nothing", {}, false},
        {"ordinary key", {eKeyEnter}, true},
        {"script command", ScriptCommand(InertProgram("GO")), true},
        {"queue clear", {eKeyClearMessageQueue}, true},
        {"front-end record", start, true},
        {"broken record", {eKeyPressureScale, 1}, true},
    };
    for (SCase const& c : asCases)
    {
        if (!c.bytes.empty())
            Write(c.bytes);
        EXPECT_EQ(m_pConsole->WaitHandleEvents(0), c.fRead) << c.pszName;
        EXPECT_EQ(m_pConsole->GetKey(), eKeyNone) << c.pszName << ": the key is consumed";
    }
    auto const& s = m_pConsole->GetFrontEndAnalysisParameters();
    EXPECT_EQ(TBytes(s.m_aubBytes, s.m_aubBytes + 188), Pattern(188, 60));
    EXPECT_EQ(Program(Scripts()), InertProgram("GO"));
}

// "For ever" from the event group must wait, not poll once: the key comes only in the
// second slice.
TEST_F(VirtualConsoleTest, WaitHandleEventsTakesNegativeTimesAsTheLongestWait)
{
    NLinkTest::CFakeClock const clock;
    for (unsigned long ulMs : {0xFFFFFFFFul, 0x80000000ul})
    {
        CTickCounter counter;
        counter.m_fnOnTick = [this](int iTick)
        {
            if (iTick == 2)
                Write({eKeyEnter});
        };
        EXPECT_TRUE(m_pConsole->WaitHandleEvents(ulMs)) << ulMs;
        EXPECT_EQ(counter.m_iTicks, 2) << ulMs;
    }
}

TEST_F(VirtualConsoleTest, EventGroupWaitsThroughTheConsoleUntilTheOperatorContinues)
{
    CEventGroup& group = m_pShared->m_EventGroup;
    group.SetHandler(m_pConsole.get());

    // Keys pressed while a script waits are consumed; the operator's command ends the wait.
    TBytes b{eKeyEnter, eKeyChange, eKeyScriptCommand, CScrSystemArm::eContinue};
    Write(b);
    unsigned long ulFound = 0;
    EXPECT_TRUE(group.RetrieveMS(CScrControl::eEventContinue, &ulFound, 60000));
    EXPECT_EQ(ulFound, CScrControl::eEventContinue);
    EXPECT_EQ(m_pConsole->GetKey(), eKeyNone);

    EXPECT_FALSE(group.RetrieveMS(CScrControl::eEventContinue, &ulFound, 0))
        << "nothing left on the pipe";
}

// ---- Buzzer

class VirtualConsoleBeepTest : public VirtualConsoleTest
{
protected:
    void SetUp() override
    {
        VirtualConsoleTest::SetUp();
        m_savedSettings = CPcSettings::Instance();
        m_sBuzzer = m_folder / "interconnect_in";
        NPcTest::WriteFile(m_sBuzzer, "");
        std::string const sSettings = m_folder / "pc.settings";
        NPcTest::WriteFile(
            sSettings, "device.interconnect_in = " + m_sBuzzer +
                           "\ndevice.interconnect_out = " + (m_folder / "interconnect_out") + "\n");
        std::string sError;
        ASSERT_TRUE(CPcSettings::Instance().Load(sSettings, &sError)) << sError;
    }
    void TearDown() override
    {
        CPcSettings::Instance() = m_savedSettings;
        VirtualConsoleTest::TearDown();
    }
    std::string Written() const
    {
        std::ifstream in(m_sBuzzer, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    NPcTest::CTempFolder m_folder;
    CPcSettings m_savedSettings;
    std::string m_sBuzzer;
};

TEST_F(VirtualConsoleBeepTest, SoundsCountTimesHalfASecondApart)
{
    struct SCase
    {
        int iCount;
        char const* pszCommands;
        std::uint32_t ulSlept;
    } const asCases[] = {{3, "333", 1000}, {1, "3", 0}, {0, "", 0}, {-1, "", 0}};
    for (auto const& c : asCases)
    {
        NPcTest::WriteFile(m_sBuzzer, "");
        NLinkTest::CFakeClock const clock(5000);
        m_pConsole->Beep(c.iCount);
        EXPECT_EQ(Written(), c.pszCommands) << c.iCount;
        EXPECT_EQ(NLinkTest::CFakeClock::Now() - 5000, c.ulSlept) << c.iCount;
    }
}

TEST_F(VirtualConsoleBeepTest, MissingBoardBeepsNowhere)
{
    CPcSettings::Instance() = m_savedSettings;
    std::string const sSettings = m_folder / "missing.settings";
    NPcTest::WriteFile(sSettings,
                       "device.interconnect_in = " + (m_folder / "no/such/device") + "\n");
    ASSERT_TRUE(CPcSettings::Instance().Load(sSettings));
    NLinkTest::CFakeClock const clock(5000);
    m_pConsole->Beep(2);
    EXPECT_EQ(Written(), "");
    EXPECT_EQ(NLinkTest::CFakeClock::Now() - 5000, 500u) << "the beeps keep their pacing";
}
} // namespace
