// The start-up handshake against a far end that plays the instrument's channel 0 from a
// small script; a test owner records what the handshake tells the unit start-up, and a
// log interface of the test's own answers the update question.
#include "instinitstartup.h"

#include "comcrc.h"
#include "defaults.h"
#include "instconfigbase.h"
#include "linkharness.h"
#include "programpath.h"
#include "startupowner.h"
#include "userstore.h"

#include "../../document/tests/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace NLinkTest;
using namespace NStartupTest;

namespace
{
// Writes the least significant byte first, whatever the host's byte order: 0x1234 becomes 34 12 00
// 00. The buffer must already hold four bytes from the given index on.
void Put32(TBytes& b, std::size_t ui, std::uint32_t ul)
{
    for (int i = 0; i < 4; ++i)
        b[ui + static_cast<std::size_t>(i)] = static_cast<unsigned char>(ul >> (8 * i));
}

// Copies the characters without a terminating zero, so the buffer must be large enough and already
// zero behind the text.
void PutText(TBytes& b, std::size_t ui, char const* psz)
{
    std::memcpy(b.data() + ui, psz, std::strlen(psz));
}

std::uint16_t CRCOf(TBytes const& bytes)
{
    return CCommCRC()(reinterpret_cast<char const*>(bytes.data()),
                      static_cast<unsigned int>(bytes.size()), 0);
}

// An image of 1000 bytes whose version text "IMG 2.0" lies at byte 100, ending in the two
// bytes that give it the wanted CRC-16.
TBytes Image(std::uint16_t uiCRC)
{
    TBytes image = Pattern(1000, 11);
    // The header field holds an address and not a file offset: the load base is added to 100, and
    // the reader has to subtract it again.
    Put32(image, 8, CInstInitStartup::eImageBase + 100);
    std::memset(image.data() + 100, 0, 32);
    PutText(image, 100, "IMG 2.0");
    CCommCRC const crc;
    // The CRC of the first 998 bytes is the start value for the last two, so the search below need
    // not run over the whole image for each candidate.
    unsigned short const uiHead = crc(reinterpret_cast<char const*>(image.data()), 998, 0);
    // Two free bytes at the end can bring a CRC-16 to any value, so trying all 65536 pairs finds a
    // match for whichever CRC is asked for.
    for (unsigned ui = 0; ui < 0x10000; ++ui)
    {
        char const ac[2] = {static_cast<char>(ui >> 8), static_cast<char>(ui)};
        if (crc(ac, 2, uiHead) == uiCRC)
        {
            image[998] = static_cast<unsigned char>(ac[0]);
            image[999] = static_cast<unsigned char>(ac[1]);
            break;
        }
    }
    return image;
}

// One reply of the far end, as message number and payload. The three builders below give the
// different forms in which the instrument may answer request 4.
struct SReply
{
    unsigned char m_ubID;
    TBytes m_Data;
};

// Message 14 has 84 bytes: state at 0, program flag at 4, CRC at 8 and the two version texts at 12
// and 44. What is not set stays zero, which also ends the texts.
SReply Query(std::uint32_t ulState, std::uint32_t ulProgram, std::uint32_t ulCRC)
{
    TBytes b(84);
    Put32(b, 0, ulState);
    Put32(b, 4, ulProgram);
    Put32(b, 8, ulCRC);
    PutText(b, 12, "BOOT 1.1");
    PutText(b, 44, "APP 1.2");
    return {14, b};
}

// Message 5 is given no CRC here, so the application's version text is what can differ from the
// image. The default text matches that of Image, and a test passes "IMG 2.1" to provoke the update
// question.
SReply Board(unsigned char ubFlags, std::uint32_t ulSize, char const* pszApp = "IMG 2.0",
             unsigned char ubProgram = 1)
{
    TBytes b(2137);
    b[0] = 1;
    b[1] = ubProgram;
    b[3] = ubFlags;
    Put32(b, 5, ulSize);
    PutText(b, 17, "BOOT 1.1");
    PutText(b, 49, pszApp);
    return {5, b};
}

// Message 16 starts with the 84 bytes of the plain query. The resize fills the rest with zeros,
// and the board serial goes to byte 28 of that added part, byte 112 of the message.
SReply Extended(SReply const& query, char const* pszBoardSerial)
{
    TBytes b = query.m_Data;
    b.resize(2132);
    PutText(b, 84 + 28, pszBoardSerial);
    return {16, b};
}

// The instrument's channel 0 as far as a test needs it: queries are answered from the
// list, the last one repeating, and after an execute request from the list of the new
// program; a download is asked for in one block and ends with the status given.
struct SFarScript
{
    // The defaults describe an uneventful run: status 0 lets the download succeed, and 19 zero
    // counters give nothing to log or clear. Passing no counters makes the far end answer with
    // message 15 instead.
    SFarScript(std::vector<SReply> aQueries, std::vector<SReply> aAfterExecute = {},
               unsigned char ubStatus = 0, std::optional<TBytes> counters = TBytes(19))
        : m_aQueries(std::move(aQueries)), m_aAfterExecute(std::move(aAfterExecute)),
          m_ubStatus(ubStatus), m_Counters(std::move(counters))
    {
    }
    std::vector<SReply> m_aQueries;
    std::vector<SReply> m_aAfterExecute;
    unsigned char m_ubStatus;
    std::optional<TBytes> m_Counters;
};

// One unit's link, its settings in a folder of its own, and the handshake on it.
struct SRig
{
    // The settings are in place before MakeUnit builds the configuration, whose image and INI
    // paths come from them.
    SRig()
        : m_Medium(CSimMedium::eReliable), m_Link(&m_Medium.Side(0)),
          m_Far(m_Medium.Side(1), {0}, false)
    {
        CDefaults::Instance().SetDataFolder(CStr(m_Dir.Folder() + L"data"));
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(m_Dir.Folder() + L"4175.INI")));
        CDefaults::Instance().SetDefaultImageName(CStr(L"4175"));
    }
    ~SRig()
    {
        // The handshake goes first, while the link, the owner and the settings it works with still
        // exist.
        m_pStartup.reset();
        CDefaults::Instance().SetDataFolder(CStr());
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
        CDefaults::Instance().SetDefaultImageName(CStr());
    }

    SRig(SRig const&) = delete;
    SRig& operator=(SRig const&) = delete;

    // Must be called before Run, which uses the start-up object made here. A null image leaves the
    // file out, for the tests of a missing image.
    void MakeUnit(char const* pszSerial, TBytes const* pImage)
    {
        m_pConfig = std::make_shared<CInstConfigBase>(1, 0);
        CStr sSerial;
        sSerial.SetString(pszSerial);
        m_pConfig->SetSerialAndReload(sSerial, CStr(), CStr(L"Unit %d"));
        // An output stream does not create folders, so without this the image would silently not
        // be written.
        std::filesystem::create_directories(m_Dir.Path() / "data" / "Hardware");
        if (pImage)
            std::ofstream(m_pConfig->GetImageFile().GetNativePath(), std::ios::binary)
                .write(reinterpret_cast<char const*>(pImage->data()),
                       static_cast<std::streamsize>(pImage->size()));
        m_pStartup = std::make_unique<CInstInitStartup>(&m_Link, &m_Owner, m_pConfig);
    }

    // Runs the far end's script until the owner hears the end of the handshake, then a
    // while longer to see that nothing follows.
    void Run(SFarScript const& script)
    {
        // These counters live outside the lambda because it runs many times during one handshake;
        // uiSeen makes sure that each received message is answered and recorded once.
        std::size_t uiSeen = 0;
        std::size_t uiQuery = 0;
        bool fExecuted = false;
        CRecordingChannel& far = m_Far.Channel(0);
        auto const step = [&]
        {
            for (; uiSeen < far.m_aReceived.size(); ++uiSeen)
            {
                // A copy, so that it stays valid if the list of received messages grows while the
                // reply is being sent.
                auto const m = far.m_aReceived[uiSeen];
                m_aRequests.push_back(m.m_ubID);
                m_aTimes.push_back(CFakeClock::Now());
                switch (m.m_ubID)
                {
                case 0:
                    far.Send(1, {});
                    break;
                case 2:
                    // From here on queries are answered by the list of the new program, starting
                    // again at its first entry.
                    fExecuted = true;
                    uiQuery = 0;
                    far.Send(3, {});
                    break;
                case 4:
                {
                    auto const& a = fExecuted ? script.m_aAfterExecute : script.m_aQueries;
                    // The index stops at the last entry: with two replies the queries get entries
                    // 0, 1, 1 and so on. The list must not be empty, since size() - 1 would wrap,
                    // so a script whose download succeeds needs at least one reply for after the
                    // execute request.
                    SReply const& r = a[std::min(uiQuery++, a.size() - 1)];
                    far.Send(r.m_ubID, r.m_Data);
                    break;
                }
                case 6:
                {
                    // The first four bytes stay zero, and the length from bytes 1 to 4 of the
                    // request is repeated in bytes 4 to 7. The whole image is thus asked for at
                    // once, 1000 bytes being E8 03 00 00.
                    TBytes ask(8);
                    Put32(ask, 4,
                          static_cast<std::uint32_t>(m.m_Data[1] | m.m_Data[2] << 8 |
                                                     m.m_Data[3] << 16 | m.m_Data[4] << 24));
                    far.Send(7, ask);
                    break;
                }
                case 8:
                    // Assigned and not appended, because the image arrives as a single block.
                    m_Downloaded = m.m_Data;
                    far.Send(9, {script.m_ubStatus});
                    break;
                case 11:
                    if (script.m_Counters)
                        far.Send(12, *script.m_Counters);
                    else
                        far.Send(15, {1, 2, 3, 4});
                    break;
                case 17:
                    // The session id, low byte first: 0x3039 is 12345, the number that the
                    // handshake test later finds in the settings.
                    far.Send(18, {0x39, 0x30, 0, 0});
                    break;
                // Other requests are recorded but get no reply. Request 13, which clears the
                // counters, is one of them, and the handshake must go on to 17 without an answer.
                default:
                    break;
                }
            }
        };
        m_pStartup->Start();
        // The condition does the far end's work as well: each evaluation first answers what has
        // arrived and then asks whether the owner is done. The limit ends the run if the handshake
        // hangs.
        RunUntil(
            m_Medium,
            [&]
            {
                step();
                return m_Owner.IsDone();
            },
            20000);
        // Returning false keeps the link running for the full time, so a late request or event
        // would show up in the recorded lists.
        RunUntil(
            m_Medium,
            [&]
            {
                step();
                return false;
            },
            1500);
    }

    // The order of the members matters: the folder comes before the logger that uses it, the
    // medium before the link and the far end on it, and the start-up object after the link and
    // owner whose addresses it gets.
    CTempDir m_Dir;
    CAnsweringLogger m_Logger{CFileSpec(CStr(m_Dir.Folder() + L"4175"))};
    SLogged& m_Logged = m_Logger.m_Logged;
    CFakeClock m_Clock;
    CSimMedium m_Medium;
    CCommDataLink m_Link;
    SStack m_Far;
    COwner m_Owner;
    std::shared_ptr<CInstConfigBase> m_pConfig;
    std::unique_ptr<CInstInitStartup> m_pStartup;
    std::vector<int> m_aRequests;
    std::vector<std::uint32_t> m_aTimes;
    TBytes m_Downloaded;
};
} // namespace

TEST(UnitStartup, TheHandshakeFollowsTheInstrumentsReplies)
{
    TBytes const image = Image(0x1234);
    std::uint32_t const ulCRC = 0x1234;
    // State 1, program flag 1 and the image's own CRC: the instrument is ready and already runs
    // this program, so no download is needed.
    SReply const match = Query(1, 1, ulCRC);
    SReply const differs = Query(1, 1, 0x4321);
    TBytes counters(19);
    // Only bytes 0, 3, 4, 9 and 14 count; the rest alone are no reason to clear.
    for (std::size_t ui : {1, 2, 5, 6, 7, 8, 10, 13, 15, 18})
        counters[ui] = 0xEE;
    // The 19 bytes mix widths: single bytes at 0, 3, 4, 9 and 14, a 16-bit number at 1 and 32-bit
    // numbers at 5, 10 and 15. 0x1234 is therefore logged as 4660, and 4000000000 shows that the
    // wide ones are unsigned.
    TBytes errors(19);
    errors[0] = 1;
    errors[1] = 0x34;
    errors[2] = 0x12;
    errors[3] = 3;
    errors[4] = 4;
    Put32(errors, 5, 70000);
    errors[9] = 9;
    Put32(errors, 10, 4000000000u);
    errors[14] = 14;
    Put32(errors, 15, 15);

    struct SCase
    {
        char const* m_pszName;
        char const* m_pszSerial;
        SFarScript m_Script;
        // Answers to the update question, in order. Their number is also the number of questions
        // expected, so a row without answers demands that the user is not asked.
        std::deque<int> m_aAnswers;
        // Each board flag that counts adds its own message, but the end comes once: 0x12 is 0x02
        // and 0x10 and gives 2356 and 2359 before a single "done 0".
        TEvents m_aEvents;
        // A full update runs 4, 6, 8, 2, 4, 11, 17: query, announce, send the image, execute,
        // query again, read the counters, fetch the session id. Request 0 comes before 6 in the
        // rows where the user agreed, and a failure cuts the sequence short.
        std::vector<int> m_aRequests;
        // Empty by default, so a row that gives no log lines requires that nothing was logged.
        std::vector<std::string> m_aLog = {};
    };
    std::vector<SCase> const aCases = {
        {"program flag 0: the download starts without a question",
         "T1",
         {{Query(1, 0, 0)}, {match}},
         {},
         {"progress 2375", "progress 2374", "progress 2373", "progress 2375", "progress 2376",
          "done 1"},
         {4, 6, 8, 2, 4, 11, 17}},
        {"a CRC field of 0x00011234 is not the image's 0x1234; the user says no",
         "T1",
         {{Query(1, 1, 0x00011234)}},
         {eAnswerNo},
         {"progress 2375", "done 0"},
         {4}},
        {"state 0 three times, then 1",
         "T1",
         {{Query(0, 1, ulCRC), Query(0, 1, ulCRC), Query(0, 1, ulCRC), match}},
         {},
         {"progress 2375", "progress 2376", "progress 2376", "progress 2376", "progress 2376",
          "done 1"},
         {4, 4, 4, 4, 11, 17}},
        {"state 2: the initialisation failed",
         "T1",
         {{Query(2, 1, ulCRC)}},
         {},
         {"progress 2375", "progress 2376", "message 2362", "done 0"},
         {4}},
        {"board flags 0x12: two messages, one end",
         "T1",
         {{Board(0x12, 0)}},
         {},
         {"progress 2375", "message 2356", "message 2359", "done 0"},
         {4}},
        {"board flag 0x04 with a size of 0x400001 says nothing",
         "T1",
         {{Board(0x04, 0x400001)}},
         {},
         {"progress 2375", "progress 2376", "done 1"},
         {4, 11, 17}},
        {"board flag 0x04 with a size of 0x400000 fails",
         "T1",
         {{Board(0x24, 0x400000)}},
         {},
         {"progress 2375", "message 2357", "message 2360", "done 0"},
         {4}},
        {"board with another application version: the question",
         "T1",
         {{Board(0, 0, "IMG 2.1")}},
         {eAnswerNo},
         {"progress 2375", "done 0"},
         {4}},
        {"board with the boot loader running",
         "T1",
         {{Board(0, 0, "", 0)}, {match}, 4},
         {},
         {"progress 2375", "progress 2374", "message 2353", "done 0"},
         {4, 6, 8}},
        {"download status 3",
         "T1",
         {{Query(1, 0, 0)}, {}, 3},
         {},
         {"progress 2375", "progress 2374", "message 2352", "done 0"},
         {4, 6, 8}},
        {"the user agrees, and the program still differs after the download",
         "T1",
         {{differs, Query(1, 0, 0)}, {differs}},
         {eAnswerOkYes},
         {"progress 2375", "progress 2372", "progress 2374", "progress 2373", "progress 2375",
          "message 2355", "done 0"},
         {4, 0, 6, 8, 2, 4}},
        {"the user agrees, and the download installs the program",
         "T1",
         {{differs}, {match}},
         {eAnswerOkYes},
         {"progress 2375", "progress 2372", "progress 2374", "progress 2373", "progress 2375",
          "progress 2376", "done 1"},
         {4, 0, 6, 8, 2, 4, 11, 17}},
        {"error counters of the other bytes only: nothing cleared",
         "T1",
         {{match}, {}, 0, counters},
         {},
         {"progress 2375", "progress 2376", "done 1"},
         {4, 11, 17}},
        {"error counters: logged and cleared",
         "T1",
         {{match}, {}, 0, errors},
         {},
         {"progress 2375", "progress 2376", "done 1"},
         {4, 11, 13, 17},
         {"Instrument error counters: 1 4660 3 4 70000",
          "Instrument error counters: 9 4000000000 14 15"}},
        {"an error reply instead of counters",
         "T1",
         {{match}, {}, 0, std::nullopt},
         {},
         {"progress 2375", "progress 2376", "done 1"},
         {4, 11, 17}},
        {"a demo unit's extended reply, whatever its board serial",
         "DEMO",
         {{Extended(match, "ZZZZ")}},
         {},
         {"progress 2375", "progress 2376", "done 1"},
         {4, 11, 17}},
        {"an extended reply with the unit's serial, blanks aside",
         " T1 ",
         {{Extended(match, "T1 ")}},
         {},
         {"progress 2375", "progress 2376", "done 1"},
         {4, 11, 17}},
        {"an extended reply with another serial",
         "T123",
         {{Extended(match, "T124")}},
         {},
         {"progress 2375", "message 2367", "done 0"},
         {4}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // A new rig for each row, so that no link state, setting or clock reading carries over.
        SRig t;
        t.m_Logged.m_aAnswers = c.m_aAnswers;
        t.MakeUnit(c.m_pszSerial, &image);
        t.Run(c.m_Script);
        EXPECT_EQ(t.m_Owner.m_aEvents, c.m_aEvents);
        EXPECT_EQ(t.m_aRequests, c.m_aRequests);
        EXPECT_EQ(t.m_Logged.m_aLog, c.m_aLog);
        EXPECT_EQ(t.m_Logged.m_aQuestions.size(), c.m_aAnswers.size());
        for (std::string const& s : t.m_Logged.m_aQuestions)
            EXPECT_EQ(s, cszUpdateQuestion);
        // Rows without a download leave this empty. In the others the image must have arrived
        // complete and unaltered, even where the instrument then reports a failure.
        if (!t.m_Downloaded.empty())
        {
            EXPECT_EQ(t.m_Downloaded, image);
        }
        // The session id is requested last, so only a successful handshake has stored one. Each
        // row ends with a "done" event, which back() relies on.
        if (c.m_aEvents.back() == "done 1")
        {
            CStr sId;
            t.m_pConfig->ReadSetting(CStr(L"SessionID"), sId, CStr(L"none"));
            EXPECT_EQ(Narrow(sId), "12345");
        }
    }
}

TEST(UnitStartup, AMissingImageEndsTheStartUpBeforeTheLinkIsStarted)
{
    SRig t;
    t.MakeUnit("T1", nullptr);
    t.m_pStartup->Start();
    // Time passes after the failed start, so that anything the link might send would appear in the
    // medium's log.
    RunFor(t.m_Medium, 3000);
    EXPECT_EQ(t.m_Owner.m_aEvents, (TEvents{"message 2351", "done 0"}));
    EXPECT_TRUE(t.m_Medium.m_aLog.empty());
}

// The instrument still initialising is asked again half a second after each reply; the
// version texts of the reply go to the configuration and the progress dialog.
TEST(UnitStartup, AnInitialisingInstrumentIsAskedAgainEveryHalfSecond)
{
    SRig t;
    TBytes const image = Image(0x1234);
    t.MakeUnit("T1", &image);
    // Only the fourth reply has state 1 and ends the waiting, which leaves three pauses to
    // measure.
    t.Run({{Query(0, 1, 0x1234), Query(0, 1, 0x1234), Query(0, 1, 0x1234), Query(1, 1, 0x1234)}});
    // An assertion that stops the test, because the loop below reads the first four recorded
    // times.
    ASSERT_EQ(t.m_aRequests, (std::vector<int>{4, 4, 4, 4, 11, 17}));
    for (std::size_t ui = 1; ui < 4; ++ui)
    {
        // The pause itself makes up the lower bound; the 50 above it leave room for the messages
        // to cross the link.
        EXPECT_GE(t.m_aTimes[ui] - t.m_aTimes[ui - 1], 500u);
        EXPECT_LT(t.m_aTimes[ui] - t.m_aTimes[ui - 1], 550u);
    }
    EXPECT_EQ(Narrow(t.m_pConfig->GetVersion1()), "BOOT 1.1");
    EXPECT_EQ(Narrow(t.m_pConfig->GetVersion2()), "APP 1.2");
    EXPECT_EQ(t.m_Owner.m_sBoot, "BOOT 1.1");
    EXPECT_EQ(t.m_Owner.m_sApp, "APP 1.2");
}

TEST(UnitStartup, AFailingLinkIsGivenUpFromTwelveRetries)
{
    SRig t;
    t.MakeUnit("T1", nullptr);
    // Called directly, without starting the handshake. Both calls are passed on to the owner, but
    // only the twelfth retry also closes and returns true.
    EXPECT_FALSE(t.m_pStartup->LinkFailing(11));
    EXPECT_TRUE(t.m_pStartup->LinkFailing(12));
    EXPECT_EQ(t.m_Owner.m_aEvents, (TEvents{"failing 11", "failing 12", "close"}));
}

TEST(UnitStartup, TheImagesVersionTextIsWhereBytes8To11Point)
{
    struct SCase
    {
        char const* m_pszName;
        std::size_t m_uiSize;
        std::uint32_t m_ulAddress;
        std::size_t m_uiTextAt;
        char const* m_pszText;
        char const* m_pszExpected;
    };
    std::uint32_t const ulBase = CInstInitStartup::eImageBase;
    // The rows lie on both sides of each limit. Base + 200 in a file of 210 bytes leaves exactly
    // ten characters and no terminating zero, while base + 400 in a file of 400 is the first
    // address past the end. Base - 1 would wrap to a huge offset if subtracted without a check.
    SCase const aCases[] = {
        {"inside the file", 400, ulBase + 200, 200, "V 1", "V 1"},
        {"at most 31 characters", 400, ulBase + 16, 16, "0123456789abcdefghijklmnopqrstuvwxyz",
         "0123456789abcdefghijklmnopqrstu"},
        {"ending with the file", 210, ulBase + 200, 200, "0123456789", "0123456789"},
        {"below the load address", 400, ulBase - 1, 0, "", ""},
        {"at the end of the file", 400, ulBase + 400, 0, "", ""},
        {"far beyond the file", 400, 0xFFFFFFFF, 0, "", ""},
        {"a file too short for the address", 10, 0, 0, "", ""},
    };
    CTempDir dir;
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // At least 12 bytes are made so that the address fits; the resize then cuts the short file
        // back to 10, in the middle of the address.
        TBytes image(std::max<std::size_t>(c.m_uiSize, 12), 'x');
        Put32(image, 8, c.m_ulAddress);
        image.resize(c.m_uiSize);
        // An offset of 0 means that the row places no text. The terminating zero is copied only if
        // there is room, so the text that ends with the file has none.
        if (c.m_uiTextAt > 0)
            std::memcpy(image.data() + c.m_uiTextAt, c.m_pszText,
                        std::min(std::strlen(c.m_pszText) + 1, c.m_uiSize - c.m_uiTextAt));
        std::string const sPath = (dir.Path() / "image.bin").string();
        std::ofstream(sPath, std::ios::binary)
            .write(reinterpret_cast<char const*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
        char acVersion[CInstInitStartup::eImageVersionSize];
        // The filler makes a buffer that was left untouched visible, so the rows with an empty
        // text require the function to write the zero itself.
        std::memset(acVersion, '?', sizeof acVersion);
        // An address that leads nowhere still counts as success with an empty text; the check
        // after the loop shows failure for a file that does not exist.
        ASSERT_TRUE(CInstInitStartup::ReadImageVersion(sPath, acVersion));
        EXPECT_EQ(std::string(acVersion), c.m_pszExpected);
    }
    char acVersion[CInstInitStartup::eImageVersionSize];
    EXPECT_FALSE(CInstInitStartup::ReadImageVersion((dir.Path() / "none.bin").string(), acVersion));
}

// The build's own image: the version the build names, and the CRC over its bytes.
TEST(UnitStartup, TheBuiltImageCarriesItsVersion)
{
    char acVersion[CInstInitStartup::eImageVersionSize];
    ASSERT_TRUE(CInstInitStartup::ReadImageVersion(VTR_FIRMWARE_IMAGE, acVersion));
    EXPECT_STREQ(acVersion, VTR_FIRMWARE_VERSION);
    std::ifstream file(VTR_FIRMWARE_IMAGE, std::ios::binary);
    TBytes const bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::uint16_t uiCRC = 0;
    ASSERT_TRUE(CInstInitStartup::FileCRC(VTR_FIRMWARE_IMAGE, uiCRC));
    // Guards the value of the CRC check: an image that fitted into one chunk would not show
    // whether the CRC is carried from one chunk to the next.
    EXPECT_GT(bytes.size(), 2u * 2048u) << "read in several chunks";
    EXPECT_EQ(uiCRC, CRCOf(bytes));
}

TEST(UnitStartup, TheRunOnceEntryLastsWhileTheLockIsHeld)
{
    CTempDir dir;
    // The store is redirected into the temporary folder, so the test does not touch the user's own
    // settings. The entry's name and value follow from the program path set next.
    NUserStore::SetFolder((dir.Path() / "config").string());
    SetProgramFileSpec(CFileSpec(CStr(dir.Folder() + L"bin/4175")));
    auto const entry = [] { return NUserStore::ReadValue(L"RunOnce", L"4175"); };
    struct SStep
    {
        char const* m_pszName;
        void (*m_pfnStep)();
        bool m_fLocked;
        bool m_fEntry;
    };
    // The steps build on each other. Locks are counted, so two need two unlocks before the entry
    // goes, and a surplus unlock changes nothing, as the next lock works at once. Discarding drops
    // the lock but leaves the entry, and an unlock after that does not remove it either.
    SStep const aSteps[] = {
        {"first lock", RunOnceLock, true, true},
        {"second lock", RunOnceLock, true, true},
        {"first unlock", RunOnceUnlock, true, true},
        {"second unlock", RunOnceUnlock, false, false},
        {"third unlock", RunOnceUnlock, false, false},
        {"lock again", RunOnceLock, true, true},
        {"discarded", DiscardRunOnceLock, false, true},
        {"an unlock after the discard", RunOnceUnlock, false, true},
    };
    for (SStep const& s : aSteps)
    {
        SCOPED_TRACE(s.m_pszName);
        s.m_pfnStep();
        EXPECT_EQ(IsRunOnceLocked(), s.m_fLocked);
        EXPECT_EQ(entry().has_value(), s.m_fEntry);
        if (entry())
        {
            EXPECT_EQ(*entry(), dir.Folder() + L"bin/4175");
        }
    }
    // Both settings are global to the process and would otherwise still point into the deleted
    // folder after this test.
    NUserStore::SetFolder(std::string());
    SetProgramFileSpec(CFileSpec());
}
