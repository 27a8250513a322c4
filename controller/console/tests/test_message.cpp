// Messages and the message queue: how texts fall into the two lines, messages from named
// values in the set-up language, error labels and beeps, and how the idle display steps
// through and removes queued messages.
#include "message.h"
#include "messagequeue.h"
#include "sharedsetup.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace NNamedValues;

namespace
{
EValue Code(int i)
{
    return static_cast<EValue>(i);
}

// A set-up block of the test's own, so that "the set-up language" is the one a case picks.
class MessageLanguageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pSavedSetup = SUnitSelections::Instance()->m_pSharedSetup;
        SUnitSelections::Instance()->m_pSharedSetup = &m_sSetup;
    }
    void TearDown() override { SUnitSelections::Instance()->m_pSharedSetup = m_pSavedSetup; }

    void SelectLanguage(EValue eLanguage) { m_sSetup.m_eLanguage = eLanguage; }

    SSharedSetup m_sSetup;
    SSharedSetup* m_pSavedSetup = nullptr;
};

void ExpectLines(CMessage const& message, char const* pszFirst, char const* pszSecond)
{
    EXPECT_EQ(message.GetFirstLine(), pszFirst);
    EXPECT_EQ(message.GetSecondLine(), pszSecond);
}

// ---- Splitting a text into the two lines

struct SSplitCase
{
    char const* pszName;
    char const* pszText;
    char const* pszFirst;
    char const* pszSecond;
};

void PrintTo(SSplitCase const& c, std::ostream* pos)
{
    *pos << c.pszName;
}

SSplitCase const s_asSplitCases[] = {
    {"TwoLines", "A\nB", "A", "B"},
    {"TrailingLineFeed", "A\nB\n", "A", "B"},
    {"ThirdLineDropped", "A\nB\nC", "A", "B"},
    {"LeadingLineFeed", "\nB", "", "B"},
    {"NoLineFeed", "A", "A", ""},
    {"Empty", "", "", ""},
    {"OnlyFirstLineEnded", "A\n", "A", ""},
    {"OnlyLineFeeds", "\n\n", "", ""},
    // Cut at the last line feed of the rest, so the inner one of four parts stays.
    {"FourPartsKeepInnerLineFeed", "A\nB\nC\nD", "A", "B\nC"},
};

class MessageSplit : public ::testing::TestWithParam<SSplitCase>
{
};

TEST_P(MessageSplit, FirstLineToFirstLineFeedSecondToLastOfTheRest)
{
    SSplitCase const& c = GetParam();
    // Start from lines that every case must overwrite, so a stale second line shows.
    CMessage message("old first", "old second");
    message.SplitMessage(c.pszText);
    ExpectLines(message, c.pszFirst, c.pszSecond);
}

INSTANTIATE_TEST_SUITE_P(Texts, MessageSplit, ::testing::ValuesIn(s_asSplitCases),
                         [](auto const& info) { return std::string(info.param.pszName); });

// ---- Messages from named values and from texts

struct SNamedCase
{
    char const* pszName;
    int iLanguage;
    int iFirst;
    int iSecond; // 0: a message of one named value
    char const* pszFirst;
    char const* pszSecond;
};

void PrintTo(SNamedCase const& c, std::ostream* pos)
{
    *pos << c.pszName;
}

SNamedCase const s_asNamedCases[] = {
    {"OneValueOfTwoLines", 900, 116, 0, "Pressure calibration", "reset to nominal"},
    {"OneValueGermanOfTwoLines", 901, 116, 0, "Druck-Kalibration", "Reset auf nominal"},
    {"OneValueWithoutLineFeed", 900, 4001, 0, "Invalid Date", ""},
    {"FrenchTextWithoutLineFeed", 902, 4700, 0, "Retour config. usine", ""},
    {"ItalianSameValueHasTwoLines", 904, 4700, 0, "Ripristina valori", "di fabbrica"},
    {"GermanTextStartsOnSecondLine", 901, 4001, 0, "", "Ungueltiges Datum"},
    {"TwoValues", 900, 4000, 4001, "Out of range", "Invalid Date"},
    {"TwoValuesFirstAlreadyFillsBoth", 900, 116, 4000, "Pressure calibration", "reset to nominal"},
};

class MessageNamedValues : public MessageLanguageTest,
                           public ::testing::WithParamInterface<SNamedCase>
{
};

TEST_P(MessageNamedValues, TextsOfTheSetupLanguageSplit)
{
    SNamedCase const& c = GetParam();
    SelectLanguage(Code(c.iLanguage));
    CMessage const message =
        c.iSecond == 0 ? CMessage(Code(c.iFirst)) : CMessage(Code(c.iFirst), Code(c.iSecond));
    ExpectLines(message, c.pszFirst, c.pszSecond);
}

INSTANTIATE_TEST_SUITE_P(Values, MessageNamedValues, ::testing::ValuesIn(s_asNamedCases),
                         [](auto const& info) { return std::string(info.param.pszName); });

TEST_F(MessageLanguageTest, MessageTakesTheLanguageSelectedWhenItIsMade)
{
    SelectLanguage(eGerman);
    CMessage const german(Code(116));
    SelectLanguage(eEnglish);
    CMessage const english(Code(116));
    ExpectLines(german, "Druck-Kalibration", "Reset auf nominal");
    ExpectLines(english, "Pressure calibration", "reset to nominal");
}

TEST(MessageTexts, TwoTextsGoOnTheTwoLinesUnlessTheFirstHasALineFeed)
{
    ExpectLines(CMessage("Line one", "Line two"), "Line one", "Line two");
    ExpectLines(CMessage("", "Line two"), "", "Line two");
    ExpectLines(CMessage("Line one", ""), "Line one", "");
    ExpectLines(CMessage("A\nB", "C"), "A", "B");
}

// ---- Errors

struct SErrorCase
{
    char const* pszName;
    int iLanguage;
    int iKind;
    int iText;
    char const* pszDetail;
    char const* pszFirst;
    char const* pszSecond;
};

void PrintTo(SErrorCase const& c, std::ostream* pos)
{
    *pos << c.pszName;
}

SErrorCase const s_asErrorCases[] = {
    {"LabelRunsIntoTextDetailBelow", 900, 3702, 4000, "0.0 -> 10.0", "USR_ERR:Out of range",
     "0.0 -> 10.0"},
    {"EmptyDetail", 900, 3700, 4000, "", "SYS_ERR:Out of range", ""},
    {"TextOfTwoLinesPushesDetailOut", 900, 3706, 4104, "lost", "PRT_ERR: Timeout,",
     "failed to respond"},
    {"TextStartingOnSecondLine", 900, 3704, 4011, "", "DTA_ERR:", "No data to compute"},
    {"GermanLabelAndText", 901, 3702, 4001, "", "EIN_FLR:", "Ungueltiges Datum"},
    {"FrenchLabelAndText", 902, 3700, 4107, "", "ERR_SYS: Pas de", "pilote imprimante"},
};

class MessageError : public MessageLanguageTest, public ::testing::WithParamInterface<SErrorCase>
{
};

TEST_P(MessageError, KindLabelAndTextOnTheFirstLineDetailOnTheSecond)
{
    SErrorCase const& c = GetParam();
    SelectLanguage(Code(c.iLanguage));
    ExpectLines(CError(Code(c.iKind), Code(c.iText), c.pszDetail, false), c.pszFirst, c.pszSecond);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MessageError, ::testing::ValuesIn(s_asErrorCases),
                         [](auto const& info) { return std::string(info.param.pszName); });

// ---- The queue

class MessageQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { m_queue.Clear(); }
    void TearDown() override { m_queue.Clear(); }

    // Fills kinds 0, 1 and 2 with messages whose first lines are the given names.
    void Fill(std::vector<std::vector<std::string>> const& vvsContents)
    {
        for (int iQueue = 0; iQueue < CMessageQueue::ciQueueCount; ++iQueue)
            for (std::string const& sName : vvsContents.at(iQueue))
                m_queue.m_aQueues[iQueue].push_back(CMessage(sName, "detail"));
    }

    // Steps from the first message n times.
    void Step(int n)
    {
        m_queue.GoToFirstMessage();
        for (int i = 0; i < n; ++i)
            m_queue.GoToNextMessage();
    }

    // The current message and those the Change key would show after it, up to off the end.
    std::vector<std::string> VisitFromHere()
    {
        std::vector<std::string> vs;
        for (int iGuard = 0; !m_queue.OffEnd() && iGuard < 100; ++iGuard)
        {
            CMessage const* pMessage = m_queue.GetCurrentMessage();
            if (!pMessage)
            {
                vs.push_back("<null while not off the end>");
                break;
            }
            vs.push_back(pMessage->GetFirstLine());
            m_queue.GoToNextMessage();
        }
        return vs;
    }

    std::vector<std::vector<std::string>> Contents() const
    {
        std::vector<std::vector<std::string>> vvs;
        for (std::deque<CMessage> const& dqQueue : m_queue.m_aQueues)
        {
            vvs.emplace_back();
            for (CMessage const& message : dqQueue)
                vvs.back().push_back(message.GetFirstLine());
        }
        return vvs;
    }

    CMessageQueue& m_queue = CMessageQueue::Instance();
};

using TNames = std::vector<std::string>;
using TContents = std::vector<TNames>;

struct SQueueCase
{
    char const* pszName;
    TContents vContents; // kinds 0, 1 and 2
    int iSteps;          // GoToNextMessage calls from the first message
    TNames vExpected;    // the current message and the rest, up to off the end
    TContents vRemaining;
};

void PrintTo(SQueueCase const& c, std::ostream* pos)
{
    *pos << c.pszName;
}

class MessageQueueCase : public MessageQueueTest, public ::testing::WithParamInterface<SQueueCase>
{
protected:
    void FillCase()
    {
        Fill(GetParam().vContents);
        Step(GetParam().iSteps);
    }
};

// The Change key from the first message: every message once, in kind order, empty kinds
// skipped, then off the end.
class MessageQueueVisit : public MessageQueueCase
{
};

TEST_P(MessageQueueVisit, VisitsEveryMessageInKindOrderThenGoesOffTheEnd)
{
    FillCase();
    EXPECT_EQ(VisitFromHere(), GetParam().vExpected);
    EXPECT_TRUE(m_queue.OffEnd());
    EXPECT_EQ(m_queue.GetCurrentMessage(), nullptr);
    // From off the end the next Change starts again at the first message.
    m_queue.GoToNextMessage();
    EXPECT_EQ(VisitFromHere(), GetParam().vExpected);
    EXPECT_EQ(Contents(), GetParam().vContents);
}

SQueueCase const s_asVisitCases[] = {
    {"AllEmpty", {{}, {}, {}}, 1, {}, {}},
    {"ErrorAndResult", {{"E"}, {}, {"R"}}, 1, {"E", "R"}, {}},
    {"OnlyOutput", {{}, {"O"}, {}}, 1, {"O"}, {}},
    {"OnlyResults", {{}, {}, {"R1", "R2"}}, 1, {"R1", "R2"}, {}},
    {"EveryKind", {{"E1", "E2"}, {"O"}, {"R"}}, 1, {"E1", "E2", "O", "R"}, {}},
};

INSTANTIATE_TEST_SUITE_P(Contents, MessageQueueVisit, ::testing::ValuesIn(s_asVisitCases),
                         [](auto const& info) { return std::string(info.param.pszName); });

// The Clear key on the message reached after the given number of Change presses.
class MessageQueueClearCurrent : public MessageQueueCase
{
};

TEST_P(MessageQueueClearCurrent, RemovesItAndTheNextBecomesCurrent)
{
    FillCase();
    m_queue.ClearCurrentMessage();
    EXPECT_EQ(Contents(), GetParam().vRemaining);
    EXPECT_EQ(VisitFromHere(), GetParam().vExpected);
}

SQueueCase const s_asClearCurrentCases[] = {
    {"LastOfErrorsWithResultsWaiting", {{"E"}, {}, {"R"}}, 1, {"R"}, {{}, {}, {"R"}}},
    {"FirstOfKind", {{"E1", "E2"}, {}, {}}, 1, {"E2"}, {{"E2"}, {}, {}}},
    {"MiddleOfKind", {{"E1", "E2", "E3"}, {}, {}}, 2, {"E3"}, {{"E1", "E3"}, {}, {}}},
    {"LastOfKindSkipsEmptyKind", {{"E1", "E2"}, {}, {"R"}}, 2, {"R"}, {{"E1"}, {}, {"R"}}},
    {"LastOfAll", {{}, {"O"}, {"R1", "R2"}}, 3, {}, {{}, {"O"}, {"R1"}}},
    {"OnlyMessage", {{"E"}, {}, {}}, 1, {}, {{}, {}, {}}},
    {"BeforeTheFirstChangesNothing", {{"E"}, {}, {"R"}}, 0, {}, {{"E"}, {}, {"R"}}},
    {"OffTheEndChangesNothing", {{"E"}, {}, {"R"}}, 3, {}, {{"E"}, {}, {"R"}}},
};

INSTANTIATE_TEST_SUITE_P(Positions, MessageQueueClearCurrent,
                         ::testing::ValuesIn(s_asClearCurrentCases),
                         [](auto const& info) { return std::string(info.param.pszName); });

// Emptying one kind while the display may be showing a message.
struct SClearKindCase
{
    SQueueCase sCase;
    CMessageQueue::EQueue eQueue;
};

void PrintTo(SClearKindCase const& c, std::ostream* pos)
{
    *pos << c.sCase.pszName;
}

class MessageQueueClearKind : public MessageQueueTest,
                              public ::testing::WithParamInterface<SClearKindCase>
{
};

TEST_P(MessageQueueClearKind, EmptiesThatKindAndNeverLeavesARemovedMessageCurrent)
{
    SQueueCase const& c = GetParam().sCase;
    Fill(c.vContents);
    Step(c.iSteps);
    m_queue.Clear(GetParam().eQueue);
    EXPECT_EQ(Contents(), c.vRemaining);
    EXPECT_EQ(VisitFromHere(), c.vExpected);
}

SClearKindCase const s_asClearKindCases[] = {
    {{"OtherKindKeepsPosition",
      {{"E1", "E2"}, {"O"}, {"R"}},
      2,
      {"E2", "O"},
      {{"E1", "E2"}, {"O"}, {}}},
     CMessageQueue::eQueueResult},
    {{"EarlierKindKeepsPosition",
      {{"E"}, {"O1", "O2"}, {"R"}},
      3,
      {"O2", "R"},
      {{}, {"O1", "O2"}, {"R"}}},
     CMessageQueue::eQueueError},
    {{"CurrentKindWasTheLastNonEmptyOne", {{"E"}, {"O1", "O2"}, {}}, 2, {}, {{"E"}, {}, {}}},
     CMessageQueue::eQueueOutput},
    {{"CurrentKindMovesOnToLaterKind", {{"E1", "E2"}, {}, {"R"}}, 2, {"R"}, {{}, {}, {"R"}}},
     CMessageQueue::eQueueError},
    {{"OffTheEndStaysOff", {{"E"}, {"O"}, {}}, 0, {}, {{}, {"O"}, {}}}, CMessageQueue::eQueueError},
};

INSTANTIATE_TEST_SUITE_P(Kinds, MessageQueueClearKind, ::testing::ValuesIn(s_asClearKindCases),
                         [](auto const& info) { return std::string(info.param.sCase.pszName); });

TEST_F(MessageQueueTest, ClearAllEmptiesEveryKindAndStartsAgainAtTheFirstKind)
{
    Fill({{"E"}, {"O"}, {"R"}});
    Step(3);
    ASSERT_EQ(m_queue.GetCurrentMessage()->GetFirstLine(), "R");
    m_queue.Clear();
    EXPECT_TRUE(m_queue.OffEnd());
    EXPECT_EQ(m_queue.GetCurrentMessage(), nullptr);
    EXPECT_EQ(Contents(), TContents({{}, {}, {}}));
    // Had the kind stayed at results, the next Change would show "R2" first.
    Fill({{"E2"}, {}, {"R2"}});
    m_queue.GoToNextMessage();
    EXPECT_EQ(VisitFromHere(), TNames({"E2", "R2"}));
}

TEST_F(MessageQueueTest, GoToFirstMessageStartsAgainBeforeTheFirstKind)
{
    Fill({{"E"}, {}, {"R"}});
    Step(2);
    ASSERT_EQ(m_queue.GetCurrentMessage()->GetFirstLine(), "R");
    m_queue.GoToFirstMessage();
    EXPECT_TRUE(m_queue.OffEnd());
    EXPECT_EQ(m_queue.GetCurrentMessage(), nullptr);
    m_queue.GoToNextMessage();
    EXPECT_EQ(VisitFromHere(), TNames({"E", "R"}));
}

TEST_F(MessageQueueTest, MessageTakenAwayByAProducerIsNeverCurrent)
{
    // The queues are open to the producers; one that pops the shown message must not leave
    // the display reading past the end of the queue.
    Fill({{"E1", "E2"}, {}, {"R"}});
    Step(2);
    m_queue.m_aQueues[CMessageQueue::eQueueError].pop_back();
    EXPECT_EQ(m_queue.GetCurrentMessage(), nullptr);
    m_queue.ClearCurrentMessage();
    EXPECT_EQ(Contents(), TContents({{"E1"}, {}, {"R"}}));
    EXPECT_EQ(VisitFromHere(), TNames({"R"}));
}

TEST_F(MessageQueueTest, ErrorBeepsWhenShownDirectlyButNotFromTheQueue)
{
    CError const beeping(Code(3702), Code(4000), "detail", true);
    CError const silent(Code(3702), Code(4000), "detail", false);
    CMessage const& shown = beeping;
    EXPECT_TRUE(shown.Beep());
    EXPECT_FALSE(static_cast<CMessage const&>(silent).Beep());
    EXPECT_FALSE(CMessage("plain", "message").Beep());

    m_queue.m_aQueues[CMessageQueue::eQueueError].push_back(beeping);
    m_queue.GoToNextMessage();
    CMessage const* pQueued = m_queue.GetCurrentMessage();
    ASSERT_NE(pQueued, nullptr);
    EXPECT_FALSE(pQueued->Beep());
    EXPECT_EQ(pQueued->GetFirstLine(), beeping.GetFirstLine());
    EXPECT_EQ(pQueued->GetSecondLine(), "detail");
}

TEST(MessageQueueKind, IncrementGivesTheNextKindAndWrapsAfterResults)
{
    struct SCase
    {
        CMessageQueue::EQueue eFrom;
        CMessageQueue::EQueue eNext;
    } const asCases[] = {
        {CMessageQueue::eQueueError, CMessageQueue::eQueueOutput},
        {CMessageQueue::eQueueOutput, CMessageQueue::eQueueResult},
        {CMessageQueue::eQueueResult, CMessageQueue::eQueueError},
    };
    for (SCase const& c : asCases)
    {
        SCOPED_TRACE(testing::Message() << "from " << int(c.eFrom));
        CMessageQueue::EQueue ePrefix = c.eFrom;
        EXPECT_EQ(++ePrefix, c.eNext);
        EXPECT_EQ(ePrefix, c.eNext);
        CMessageQueue::EQueue ePostfix = c.eFrom;
        EXPECT_EQ(ePostfix++, c.eFrom);
        EXPECT_EQ(ePostfix, c.eNext);
    }
}
} // namespace
