// The instrument log: descriptors, entries, observers and message texts; the log file
// against the layout of tests/fixtures/instlog_ref.py, filtered reading, pruning, and
// pruning stopped by SIGKILL at each of its steps.
#include "instlog.h"
#include "instlogfile.h"
#include "instunitif.h"

#include "instlog_ref.inc"

#include "../../document/tests/tempdir.h"
#include "crashtest.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>

namespace
{
// An instrument reduced to a serial, a folder and a settings map. The log keeps the date of its
// last pruning in these settings, so a test that clears m_settings also makes the log forget that
// it has pruned today.
class CFakeUnit : public CInstUnitIf
{
public:
    CFakeUnit(CStr sSerial, CStr sFolder)
        : m_sSerial(std::move(sSerial)), m_sFolder(std::move(sFolder))
    {
    }
    CStr GetSerial() const override { return m_sSerial; }
    std::uint16_t GetUnit() const override { return 2; }
    void ReadSetting(CStr const& sKey, CStr& sOut, CStr const& sDefault, CIniFile const*,
                     bool fKeepEmpty) const override
    {
        auto const it = m_settings.find(sKey.Text());
        sOut = it == m_settings.end() ? sDefault : CStr(it->second);
        if (sOut.IsEmpty() && !fKeepEmpty)
            sOut = sDefault;
    }
    void WriteSetting(CStr const& sKey, CStr const& sValue) const override
    {
        m_settings[sKey.Text()] = sValue.Text();
    }
    CFileSpec GetHardwareDir() const override { return CFileSpec(m_sFolder + m_sSerial + L".sst"); }
    CStr GetHardwareFolder() const override { return m_sFolder; }

    CStr m_sSerial;
    CStr m_sFolder;
    mutable std::map<std::wstring, std::wstring> m_settings;
};

// Keeps each entry and its flag at the same index of two vectors. The log is given the recorder's
// address and outlives a recorder local to a test, so the tests call RemoveObserver before it goes
// out of scope.
struct SRecorder : NInstLog::CObserver
{
    void OnEntry(NInstLog::SEntry const& entry, bool fFlag) override
    {
        m_aEntries.push_back(entry);
        m_afFlags.push_back(fFlag);
    }
    std::vector<NInstLog::SEntry> m_aEntries;
    std::vector<bool> m_afFlags;
};

TTime64 g_tNow = 0;
TTime64 FakeNow()
{
    return g_tNow;
}

// Pruning goes by the local date, so times are built from local fields. Year and month are shifted
// to what mktime expects: 2024, 3, 5, 12 becomes tm_year 124 and tm_mon 2.
TTime64 LocalTime(int iYear, int iMonth, int iDay, int iHour)
{
    std::tm tm{};
    tm.tm_year = iYear - 1900;
    tm.tm_mon = iMonth - 1;
    tm.tm_mday = iDay;
    tm.tm_hour = iHour;
    // With -1 mktime finds out for itself whether daylight saving applies. The 0 left by tm{}
    // would declare standard time and put summer dates an hour off.
    tm.tm_isdst = -1;
    return static_cast<TTime64>(std::mktime(&tm));
}

// Filled field by field instead of converted from a time, so the expected bytes do not depend on
// the machine's time zone. The pointers in apField must stand in the order of s_aiStampFields.
SDateTime FixtureStamp()
{
    SDateTime t(0);
    std::int16_t* apField[] = {&t.m_iSeconds, &t.m_iMinutes, &t.m_iHours,
                               &t.m_iDay,     &t.m_iMonth,   &t.m_iYear,
                               &t.m_iWeekday, &t.m_iYearDay, &t.m_iDaylightSaving};
    for (std::size_t ui = 0; ui < SDateTime::eFieldCount; ++ui)
        *apField[ui] = s_aiStampFields[ui];
    return t;
}

std::string ReadBytes(CFileSpec const& file)
{
    std::ifstream is(file.GetNativePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>());
}

void WriteBytes(CFileSpec const& file, std::string const& sBytes)
{
    std::ofstream(file.GetNativePath(), std::ios::binary | std::ios::trunc) << sBytes;
}

std::vector<std::wstring> Texts(NInstLog::CIterator it)
{
    std::vector<std::wstring> a;
    for (; !it.IsEnd(); it.Next())
        a.push_back(it.Current().m_sText.Text());
    return a;
}

// Category 6 is left out because 7 covers it: as a filter value 7 takes in 2 and everything from 5
// upward, so an entry of category 9 passes too.
NInstLog::SFilter AllCategories(bool fNewestFirst = true)
{
    NInstLog::SFilter filter;
    filter.m_aCategories = {0, 1, 2, 3, 4, 5, 7};
    filter.m_fNewestFirst = fNewestFirst;
    return filter;
}

// Entries of one category, one a minute, the newest at tNewest.
std::string Entries(std::size_t uiCount, std::uint16_t nCategory, TTime64 tNewest,
                    wchar_t const* pszText = L"e")
{
    std::string s;
    // The oldest entry comes first: with uiCount 3 the stamps are tNewest - 120, tNewest - 60 and
    // tNewest. With uiCount 0 the body does not run, so uiCount - 1 cannot wrap round.
    for (std::size_t ui = 0; ui < uiCount; ++ui)
        AppendStoredLogEntry(s, CStr(pszText), nCategory,
                             SDateTime(tNewest - 60 * static_cast<TTime64>(uiCount - 1 - ui)));
    return s;
}

// Counts by parsing, and checks the log as a whole on the way: the reader returns the offset where
// it stopped, and less than the size means a cut or unreadable entry. The count up to there is
// still returned.
std::size_t CountEntries(std::string const& sBytes,
                         std::map<int, std::size_t>* pByCategory = nullptr)
{
    std::size_t uiCount = 0;
    std::size_t const uiEnd = ReadStoredLogEntries(sBytes,
                                                   [&](SStoredLogEntry&& e)
                                                   {
                                                       ++uiCount;
                                                       if (pByCategory)
                                                           ++(*pByCategory)[e.m_nCategory];
                                                   });
    EXPECT_EQ(uiEnd, sBytes.size()) << "the log does not read to its end";
    return uiCount;
}

// Gives each test its own folder, unit, log and log file object. The clock, the pruning hook and
// the view factory maker are static in their classes and outlast the log, so the destructor has to
// put them back.
class InstLog : public ::testing::Test
{
protected:
    InstLog()
    {
        g_tNow = LocalTime(2024, 3, 5, 12);
        CInstLogFile::SetClock(&FakeNow);
        m_pUnit = std::make_shared<CFakeUnit>(CStr(L"A100"), CStr(m_Dir.Folder()));
        m_pLog = CreateInstLog(m_pUnit);
        m_pFile = std::dynamic_pointer_cast<CInstLogFile>(m_pLog->GetConfig()->GetData().lock());
    }
    ~InstLog() override
    {
        CInstLogFile::SetClock(nullptr);
        CInstLogFile::SetPruneHook(nullptr);
        CInstLogConfig::SetViewFactoryMaker(nullptr);
    }

    CFileSpec const& LogFile() const { return m_pFile->GetLogFile(); }

    CTempDir m_Dir;
    std::shared_ptr<CFakeUnit> m_pUnit;
    std::shared_ptr<CInstLog> m_pLog;
    std::shared_ptr<CInstLogFile> m_pFile;
};

// ---- descriptors, entries, observers

TEST_F(InstLog, AnEntryTakesItsCategorysLatestDescriptor)
{
    struct SCase
    {
        std::int32_t m_iCategory;
        std::int32_t m_iRecorded;
        std::int32_t m_iTextId;
    } const aCases[] = {{3, 3, 2823}, {4, 4, 2824}, {9, 0, 0}, {-1, 0, 0}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_iCategory);
        SRecorder recorder;
        m_pLog->AddObserver(&recorder);
        m_pLog->AddEntry(c.m_iCategory, SDateTime(g_tNow), CStr(L"text"), true);
        m_pLog->RemoveObserver(&recorder);
        ASSERT_EQ(recorder.m_aEntries.size(), 1u);
        EXPECT_EQ(recorder.m_aEntries[0].GetCategory(), c.m_iRecorded);
        EXPECT_EQ(recorder.m_aEntries[0].m_pDesc->m_iTextId, c.m_iTextId);
        EXPECT_EQ(recorder.m_afFlags[0], true);
        // The entries of all four cases carry the same time, so asking for the one newest entry
        // must settle the tie by the order of adding: the second case has to give 4, not the
        // earlier 3.
        NInstLog::CIterator it = m_pLog->CreateIterator(1, AllCategories());
        EXPECT_EQ(it.Current().GetCategory(), c.m_iRecorded);
    }
}

TEST_F(InstLog, LookUpsOfDescriptorsKeysAndViewKinds)
{
    // Revision -1 asks for the latest one. A lookup that finds nothing does not fail: GetEventDesc
    // gives the empty descriptor, here for revision 7 of category 2 and for category 6, and
    // GetEventKey gives the pair (0, 0).
    auto const& pConfig = m_pLog->GetConfig();
    EXPECT_EQ(pConfig->GetEventDesc(2, -1)->m_iEventId, 2);
    EXPECT_EQ(pConfig->GetEventDesc(2, 1)->m_iTextId, 2822);
    EXPECT_EQ(pConfig->GetEventDesc(2, 7), NInstLog::SEventDesc::Empty());
    EXPECT_EQ(pConfig->GetEventDesc(6, -1), NInstLog::SEventDesc::Empty());
    EXPECT_EQ(pConfig->GetEventKey(4), NInstLog::TEventKey(4, 1));
    EXPECT_EQ(pConfig->GetEventKey(40), NInstLog::TEventKey(0, 0));

    struct SFactory : NInstLog::CViewFactory
    {
        CVXBaseView* CreateView(std::shared_ptr<NInstLog::CInstLogBase> const& pLog, CVXViewFrame*,
                                int, int, int iRight, int) override
        {
            m_pLog = pLog;
            m_iRight = iRight;
            return nullptr;
        }
        std::shared_ptr<NInstLog::CInstLogBase> m_pLog;
        int m_iRight = 0;
    };
    static std::shared_ptr<SFactory> s_pFactory;
    s_pFactory = std::make_shared<SFactory>();
    CInstLogConfig::SetViewFactoryMaker(
        [](std::shared_ptr<CInstUnitIf> const&) -> std::shared_ptr<NInstLog::CViewFactory>
        { return s_pFactory; });
    // The maker has to be installed before this call, because a log gets its factory when it is
    // created: m_pLog, made earlier by the fixture, still has none.
    auto const pLog = CreateInstLog(m_pUnit);
    EXPECT_EQ(pLog->GetConfig()->GetViewFactory(-3).lock(), s_pFactory);
    EXPECT_EQ(pLog->GetConfig()->GetViewFactory(1).lock(), nullptr);
    EXPECT_EQ(pLog->CreateView(nullptr, 0, 0, 300, 200, 1), nullptr);
    // SFactory returns null as well, so the null result above proves little by itself. That m_pLog
    // is still empty shows that kind 1 did not reach the factory.
    EXPECT_EQ(s_pFactory->m_pLog, nullptr);
    pLog->CreateView(nullptr, 0, 0, 300, 200, 0);
    EXPECT_EQ(s_pFactory->m_pLog, pLog);
    EXPECT_EQ(s_pFactory->m_iRight, 300);
    s_pFactory->m_pLog.reset(); // the log holds its factory
    // Without an installed maker a log has no view at all.
    EXPECT_EQ(m_pLog->GetConfig()->GetViewFactory(0).lock(), nullptr);
    s_pFactory.reset();
}

TEST_F(InstLog, TwoUnitsShareOneSetOfDescriptors)
{
    auto const pOther =
        CreateInstLog(std::make_shared<CFakeUnit>(CStr(L"B200"), CStr(m_Dir.Folder())));
    std::vector<NInstLog::TEventDescPtr> aOne;
    std::vector<NInstLog::TEventDescPtr> aTwo;
    m_pLog->GetEventDescs(aOne);
    pOther->GetEventDescs(aTwo);
    EXPECT_EQ(aOne, aTwo);
    std::map<std::int32_t, int> counts;
    // The count is limited to categories 0 to 5 because the descriptors belong to the process and
    // not to one log: the registration test below adds 9100, and the order of the tests must not
    // matter.
    for (auto const& p : aOne)
        if (p->m_iRevision == 1 && p->m_iCategory >= 0 && p->m_iCategory <= 5)
            ++counts[p->m_iCategory];
    EXPECT_EQ(counts,
              (std::map<std::int32_t, int>{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}));
}

// A descriptor has two keys, its event id and its pair of category and revision, and both must be
// free. The second call reuses id 9100, the third the pair (9100, 1). The third also carries text
// id 5, so the 0 found at the end shows that nothing was overwritten.
TEST_F(InstLog, ARegistrationClashingWithEitherKeyChangesNothing)
{
    NInstLog::SEventDesc desc;
    desc.m_iEventId = 9100;
    desc.m_iCategory = 9100;
    desc.m_iRevision = 1;
    RegisterEventDesc(desc);
    desc.m_iCategory = 9101; // the id is taken
    RegisterEventDesc(desc);
    desc.m_iEventId = 9102; // (9100, 1) is taken
    desc.m_iCategory = 9100;
    desc.m_iTextId = 5;
    RegisterEventDesc(desc);
    auto const& pConfig = m_pLog->GetConfig();
    EXPECT_EQ(pConfig->GetEventKey(9100), NInstLog::TEventKey(9100, 1));
    EXPECT_EQ(pConfig->GetEventDesc(9101, -1), NInstLog::SEventDesc::Empty());
    EXPECT_EQ(pConfig->GetEventKey(9102), NInstLog::TEventKey(0, 0));
    EXPECT_EQ(pConfig->GetEventDesc(9100, -1)->m_iTextId, 0);
}

TEST_F(InstLog, ARemovedObserverHearsNothingMore)
{
    SRecorder recorder;
    m_pLog->AddObserver(&recorder);
    m_pLog->AddObserver(&recorder);
    m_pLog->AddMessageEntry(SDateTime(g_tNow), CStr(L"one"), false);
    m_pLog->RemoveObserver(&recorder);
    m_pLog->RemoveObserver(&recorder);
    m_pLog->AddCalibrationEntry(SDateTime(g_tNow), CStr(L"two"), false);
    ASSERT_EQ(recorder.m_aEntries.size(), 1u);
    EXPECT_EQ(recorder.m_aEntries[0].m_sText, L"one");
    EXPECT_EQ(Texts(m_pLog->CreateIterator(0, AllCategories())),
              (std::vector<std::wstring>{L"two", L"one"}));
}

TEST_F(InstLog, AnEventOfTheEmptyDescriptorIsNotRecorded)
{
    SRecorder recorder;
    m_pLog->AddObserver(&recorder);
    m_pLog->AddEvent(NInstLog::SEventDesc::Empty(), SDateTime(g_tNow), {1.0}, false);
    m_pLog->AddEvent(m_pLog->GetConfig()->GetEventDesc(1, -1), SDateTime(g_tNow), {}, false);
    m_pLog->RemoveObserver(&recorder);
    ASSERT_EQ(recorder.m_aEntries.size(), 1u);
    EXPECT_EQ(recorder.m_aEntries[0].GetCategory(), 1);
    // The event id is the text id: event 1 has text 1, none in the resource module.
    EXPECT_TRUE(recorder.m_aEntries[0].m_sText.IsEmpty());
}

// A number in brackets is a count of decimals: [3] turns 12.34567 into 12.346, and [4 at the end
// works without its closing bracket. [SEC] gives a whole number not below 1: 0.2 and -7 give 1,
// 2.5 gives 3. [Name] and [sec] stay as text and use up no argument, and a token for which no
// argument is left stays as well.
TEST(InstLogText, TokensAreFilledFromTheArgumentsInOrder)
{
    struct SCase
    {
        wchar_t const* m_pszTemplate;
        std::vector<double> m_adArgs;
        wchar_t const* m_pszText;
        std::vector<double> m_adRecorded;
    } const aCases[] = {
        {L"wait [SEC] s at [3] bar", {0.2, 12.34567}, L"wait 1 s at 12.346 bar", {0.2, 12.34567}},
        {L"wait [SEC] s at [3] bar", {0.2}, L"wait 1 s at [3] bar", {0.2}},
        {L"[SEC] then [SEC]", {2.5, -7}, L"3 then 1", {2.5, -7}},
        {L"valve [Name] and [sec]", {1}, L"valve [Name] and [sec]", {}},
        {L"[2]x", {1.5}, L"1.50x", {1.5}},
        {L"[12]", {0.125}, L"0.125000000000", {0.125}},
        {L"a", {}, L"a", {}},
        {L"[1] end [4", {1.25, 2}, L"1.2 end 2.0000", {1.25, 2}},
        {L"[", {}, L"[", {}},
        {L"[99999999999]", {1}, L"1.", {1}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << std::string(
                         c.m_pszTemplate, c.m_pszTemplate + std::wcslen(c.m_pszTemplate)));
        std::vector<NInstLog::SArgument> aFormatted;
        CStr const sText =
            FormatEventTemplate(CStr(c.m_pszTemplate), c.m_adArgs, nullptr, aFormatted);
        // In the table L"1." is shorthand for a 1 with 99 decimals: the huge count in
        // [99999999999] has to be limited to 99 and must not overflow.
        if (std::wstring(c.m_pszText) == L"1.")
            EXPECT_EQ(sText.Text(), L"1." + std::wstring(99, L'0'));
        else
            EXPECT_EQ(sText.Text(), c.m_pszText);
        std::vector<double> adRecorded;
        for (auto const& arg : aFormatted)
        {
            EXPECT_EQ(arg.m_iFlag, NInstLog::SArgument::eNumeric);
            EXPECT_TRUE(arg.m_sText.IsEmpty());
            adRecorded.push_back(arg.m_Number.GetValue());
        }
        EXPECT_EQ(adRecorded, c.m_adRecorded);
    }
}

// ---- the file

TEST_F(InstLog, EntriesAreStoredAsTheReferenceLaysThemOut)
{
    struct SCase
    {
        wchar_t const* m_pszText;
        std::int32_t m_iCategory;
        std::string const& m_sBytes;
    } const aCases[] = {{L"", 2, s_sEmptyText}, {L"ab", 1, s_sTwoChars}};
    // Grows with each case and is compared with the whole file, so an append may not touch earlier
    // bytes or put a header before them. The first append also prunes, as no date is stored yet,
    // and that must leave the bytes unchanged too.
    std::string sAll;
    for (SCase const& c : aCases)
    {
        m_pLog->AddEntry(c.m_iCategory, FixtureStamp(), CStr(c.m_pszText), false);
        sAll += c.m_sBytes;
        EXPECT_EQ(ReadBytes(LogFile()), sAll);
    }
    EXPECT_EQ(s_sTwoChars.size(), 35u);
    EXPECT_EQ(LogFile().GetFileName(), L"A100.log");
    EXPECT_EQ(m_pLog->GetFilePattern().GetFileName(), L"A100.LOG");
    NInstLog::CIterator it = m_pLog->CreateIterator(0, AllCategories());
    EXPECT_EQ(it.Current().m_Time, FixtureStamp());
    EXPECT_EQ(Texts(it), (std::vector<std::wstring>{L"ab", L""}));
}

TEST_F(InstLog, AVersion1EntryIsReadAndRewrittenAsVersion2)
{
    WriteBytes(LogFile(), s_sVersion1);
    NInstLog::CIterator it = m_pLog->CreateIterator(0, AllCategories());
    ASSERT_FALSE(it.IsEnd());
    EXPECT_EQ(it.Current().m_sText.Text(), L"caf\u00e9 \u20ac");
    EXPECT_EQ(it.Current().GetCategory(), 0);
    EXPECT_EQ(it.Current().m_Time, FixtureStamp());
    // Nothing is dropped here, yet the entry must come out in the new form. No side file may
    // appear, because a version 1 entry counts as readable and not as damage.
    EXPECT_TRUE(m_pFile->Prune());
    EXPECT_EQ(ReadBytes(LogFile()), s_sVersion1AsVersion2);
    EXPECT_FALSE(m_pFile->GetSideFile().FileExists());
}

TEST_F(InstLog, UnreadableBytesEndReadingAndPruningMovesThemAside)
{
    std::string sTruncated = s_sTwoChars.substr(0, 20);
    // Reading stops at the first entry it cannot read, so m_asRead holds what comes before it,
    // newest first. Pruning splits the log at the same place: m_sKept and m_sAside together make
    // up m_sLog. In the last case the very first entry claims more text than the 9 bytes can hold,
    // so the log ends up empty.
    struct SCase
    {
        char const* m_pszName;
        std::string m_sLog;
        std::vector<std::wstring> m_asRead;
        std::string m_sKept;
        std::string m_sAside;
    } const aCases[] = {
        {"a version-3 entry third",
         s_sVersion3Third,
         {L"two", L"one"},
         s_sVersion3Third.substr(0, s_sVersion3Third.size() - s_sVersion3Tail.size()),
         s_sVersion3Tail},
        {"a truncated last entry", s_sEmptyText + sTruncated, {L""}, s_sEmptyText, sTruncated},
        {"a text longer than the file",
         s_sTwoChars.substr(0, 5) + std::string("\xff\xff\x00\x00", 4),
         {},
         "",
         s_sTwoChars.substr(0, 5) + std::string("\xff\xff\x00\x00", 4)},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        std::remove(m_pFile->GetSideFile().GetNativePath().c_str());
        m_pUnit->m_settings.clear();
        WriteBytes(LogFile(), c.m_sLog);
        EXPECT_EQ(Texts(m_pLog->CreateIterator(0, AllCategories())), c.m_asRead);
        EXPECT_TRUE(m_pFile->Prune());
        EXPECT_EQ(ReadBytes(LogFile()), c.m_sKept);
        EXPECT_EQ(ReadBytes(m_pFile->GetSideFile()), c.m_sAside);
        // A later damage is added to what was set aside before.
        m_pUnit->m_settings.clear();
        WriteBytes(LogFile(), c.m_sLog);
        EXPECT_TRUE(m_pFile->Prune());
        EXPECT_EQ(ReadBytes(m_pFile->GetSideFile()), c.m_sAside + c.m_sAside);
    }
}

TEST_F(InstLog, AStoredCategoryWithoutDescriptorReadsAsCategory0AndIsKept)
{
    WriteBytes(LogFile(), Entries(1, 9, g_tNow));
    NInstLog::SFilter filter;
    // The stored 9 passes this filter because 7 takes in everything from 5 up, while the entry
    // read back says 0, which 7 does not match. So the filter works on the stored number and not
    // on the descriptor's category.
    filter.m_aCategories = {7};
    NInstLog::CIterator it = m_pLog->CreateIterator(0, filter);
    ASSERT_FALSE(it.IsEnd());
    EXPECT_EQ(it.Current().GetCategory(), 0);
    EXPECT_TRUE(m_pFile->Prune());
    EXPECT_EQ(ReadBytes(LogFile()), Entries(1, 9, g_tNow));
}

TEST_F(InstLog, ASerialIsOneFileNameInTheUnitsFolder)
{
    auto const pLog =
        CreateInstLog(std::make_shared<CFakeUnit>(CStr(L"../x/.."), CStr(m_Dir.Folder())));
    auto const pFile = std::dynamic_pointer_cast<CInstLogFile>(pLog->GetConfig()->GetData().lock());
    for (CFileSpec const* p : {&pFile->GetLogFile(), &pFile->GetTempFile(), &pFile->GetSideFile()})
    {
        EXPECT_EQ(p->GetFolder(), CStr(m_Dir.Folder()));
        // Each slash of the serial becomes an underscore, so the seven characters of ../x/.. stay
        // one name. The log, the temporary file and the side file follow the same rule.
        EXPECT_EQ(p->GetName().Left(7), L".._x_..");
    }
    pLog->AddMessageEntry(SDateTime(g_tNow), CStr(L"x"), false);
    EXPECT_TRUE(pFile->GetLogFile().FileExists());
}

// ---- filters

TEST(InstLogFilter, TheMessageGroupAndTheBounds)
{
    NInstLog::SFilter filter;
    filter.m_aCategories = {7};
    SDateTime const now(LocalTime(2024, 3, 5, 12));
    for (std::int32_t i : {0, 1, 2, 3, 4, 5, 6, 7, 9})
        EXPECT_EQ(filter.Matches(i, now), i == 2 || i >= 5) << i;
    EXPECT_FALSE(NInstLog::SFilter::Default().Matches(0, now));

    SDateTime beforeEpoch(0);
    beforeEpoch.m_iYear = 60;
    filter.m_aCategories = {2};
    EXPECT_TRUE(filter.Matches(2, beforeEpoch));
    filter.m_Start = SDateTime(LocalTime(2024, 3, 5, 0));
    filter.m_End = SDateTime(LocalTime(2024, 3, 6, 0));
    EXPECT_TRUE(filter.Matches(2, now));
    EXPECT_TRUE(filter.Matches(2, filter.m_Start));
    EXPECT_FALSE(filter.Matches(2, SDateTime(LocalTime(2024, 3, 4, 23))));
    EXPECT_FALSE(filter.Matches(2, SDateTime(LocalTime(2024, 3, 6, 1))));

    filter = NInstLog::SFilter();
    // Once m_fUseExpression is set the list no longer counts: 0 is listed and still does not
    // match. The expression is applied to the number as text, so ^1 takes 1 and 12 but not -1.
    filter.m_aCategories = {0};
    filter.m_fUseExpression = true;
    filter.m_Expression = std::regex("^1", std::regex::ECMAScript);
    EXPECT_TRUE(filter.Matches(1, now));
    EXPECT_TRUE(filter.Matches(12, now));
    EXPECT_FALSE(filter.Matches(0, now));
    EXPECT_FALSE(filter.Matches(-1, now));
}

TEST_F(InstLog, AMaximumKeepsTheNewestInEitherOrder)
{
    std::string s;
    // The stamps rise by a second per entry, so the digit is also the entry's rank in time. The
    // limit picks the newest three before the order is applied: oldest first gives 7, 8, 9 and not
    // 0, 1, 2.
    for (int i = 0; i < 10; ++i)
        AppendStoredLogEntry(s, CStr(std::to_wstring(i)), 2, SDateTime(g_tNow - 10 + i));
    WriteBytes(LogFile(), s);
    EXPECT_EQ(Texts(m_pLog->CreateIterator(3, AllCategories(true))),
              (std::vector<std::wstring>{L"9", L"8", L"7"}));
    EXPECT_EQ(Texts(m_pLog->CreateIterator(3, AllCategories(false))),
              (std::vector<std::wstring>{L"7", L"8", L"9"}));
    EXPECT_EQ(Texts(m_pLog->CreateIterator(-1, AllCategories(false))).size(), 10u);
    NInstLog::CIterator it = m_pLog->CreateIterator(1, AllCategories());
    it.Next();
    it.Next();
    EXPECT_TRUE(it.IsEnd());
    EXPECT_TRUE(it.Current().m_sText.IsEmpty());
    EXPECT_EQ(it.Current().m_Time, NInstLog::UnsetTime());
    EXPECT_TRUE(NInstLog::CIterator().IsEnd());
}

// ---- pruning

TEST_F(InstLog, PruningKeepsTheNewest10000AndWhatTheSettingsAllow)
{
    TTime64 const tDay = 86400;
    // The newest 10,000 entries stay whatever their age or category; an older one stays only while
    // its category allows it. Category 5 has no such allowance, so a single extra entry goes. For
    // category 0 the Analysis setting gives the days: with 1 the five old entries stay and make
    // 10,005, with abc, which is no number, they go.
    struct SCase
    {
        char const* m_pszName;
        std::size_t m_uiOld;
        std::uint16_t m_nOldCategory;
        TTime64 m_tOldAge;
        std::size_t m_uiRecent;
        wchar_t const* m_pszAnalysisDays;
        std::size_t m_uiKept;
    } const aCases[] = {
        {"12,000 recent entries", 2000, 0, tDay, 10000, nullptr, 12000},
        {"2,000 calibrations 100 days old", 2000, 1, 100 * tDay, 10000, nullptr, 10000},
        {"calibrations 88 days old", 2000, 1, 88 * tDay, 10000, nullptr, 12000},
        {"category 5 beyond the newest", 1, 5, 60, 10000, nullptr, 10000},
        {"one more than 10,000 of category 5", 1, 5, 0, 10000, nullptr, 10000},
        {"9,999 of category 5", 0, 5, 0, 9999, nullptr, 9999},
        {"Analysis abc", 5, 0, 60, 10000, L"abc", 10000},
        {"Analysis 1", 5, 0, 60, 10000, L"1", 10005},
        {"a missing log", 0, 0, 0, 0, nullptr, 0},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        m_pUnit->m_settings.clear();
        if (c.m_pszAnalysisDays)
            m_pUnit->m_settings[L"Analysis"] = c.m_pszAnalysisDays;
        // The old block ends an hour further back than m_tOldAge and holds one entry a minute. For
        // 88 days its oldest entry is 88 days, 1 hour and 1,999 minutes back, about 89.4 days, and
        // must still be kept.
        std::string const sOld = Entries(c.m_uiOld, c.m_nOldCategory, g_tNow - c.m_tOldAge - 3600);
        std::string const sRecent = Entries(c.m_uiRecent, 5, g_tNow);
        std::remove(LogFile().GetNativePath().c_str());
        if (c.m_uiOld + c.m_uiRecent != 0)
            WriteBytes(LogFile(), sOld + sRecent);
        EXPECT_TRUE(m_pFile->Prune());
        std::string const sKept = ReadBytes(LogFile());
        EXPECT_EQ(CountEntries(sKept), c.m_uiKept);
        // What stays is the newest entries, in their order.
        std::string const sAll = sOld + sRecent;
        // This holds because in each case the entries to be dropped stand at the front: what
        // remains must be exactly the tail of the bytes written.
        EXPECT_EQ(sKept, sAll.substr(sAll.size() - sKept.size()));
        EXPECT_EQ(m_pUnit->m_settings[L"LogFileUpdate"], SDateTime(g_tNow).GetDateText().Text());
    }
}

TEST_F(InstLog, PruningRunsOncePerLocalDate)
{
    WriteBytes(LogFile(), Entries(10001, 5, g_tNow - 3600));
    // The entry is appended before the pruning: 10,001 and one make 10,002, which are cut to
    // 10,000. Pruning first would leave 10,001.
    m_pLog->AddMessageEntry(SDateTime(g_tNow), CStr(L"first"), false);
    EXPECT_EQ(CountEntries(ReadBytes(LogFile())), 10000u);
    m_pLog->AddMessageEntry(SDateTime(g_tNow), CStr(L"second"), false);
    EXPECT_EQ(CountEntries(ReadBytes(LogFile())), 10001u);
    // This is 23:59:59 of the same day, so the count still grows, to 10,002. One second later the
    // date has changed, and 10,003 entries are cut back to 10,000.
    g_tNow = LocalTime(2024, 3, 5, 23) + 3599;
    m_pLog->AddMessageEntry(SDateTime(g_tNow), CStr(L"before midnight"), false);
    EXPECT_EQ(CountEntries(ReadBytes(LogFile())), 10002u);
    g_tNow = LocalTime(2024, 3, 6, 0);
    m_pLog->AddMessageEntry(SDateTime(g_tNow), CStr(L"after midnight"), false);
    EXPECT_EQ(CountEntries(ReadBytes(LogFile())), 10000u);
    EXPECT_EQ(Texts(m_pLog->CreateIterator(1, AllCategories()))[0], L"after midnight");
    EXPECT_EQ(m_pUnit->m_settings[L"LogFileUpdate"], SDateTime(g_tNow).GetDateText().Text());
}

TEST_F(InstLog, AFailedPruningLeavesTheLogAndStoresNoDate)
{
    std::string const sLog = Entries(10001, 5, g_tNow);
    WriteBytes(LogFile(), sLog);
    // A directory under the temporary file's name keeps the file from being created, so the
    // pruning fails before it can replace the log.
    std::filesystem::create_directory(m_pFile->GetTempFile().GetNativePath());
    EXPECT_FALSE(m_pFile->Prune());
    EXPECT_EQ(ReadBytes(LogFile()), sLog);
    // Asked with count() because operator[] would create the key. As long as no date is stored,
    // today still counts as a day without a pruning.
    EXPECT_EQ(m_pUnit->m_settings.count(L"LogFileUpdate"), 0u);
    std::filesystem::remove(m_pFile->GetTempFile().GetNativePath());
    EXPECT_TRUE(m_pFile->Prune());
    EXPECT_EQ(CountEntries(ReadBytes(LogFile())), 10000u);
}

// A child prunes and is killed at one named step; the log is then the old one or the new
// one, whole, and the next pruning finishes the work.
char const* g_pszKillAt = nullptr;

TEST_F(InstLog, PruningKilledAtAnyStepLeavesTheOldOrTheNewLog)
{
    // Gives the pruning both of its jobs: three entries too many to drop and an unreadable tail to
    // set aside.
    std::string const sOld = Entries(10003, 5, g_tNow - 3600) + s_sVersion3Tail;
    struct SCase
    {
        char const* m_pszPoint;
        bool m_fReplaced;
    } const aCases[] = {{"start", false},
                        {"temp-half", false},
                        {"temp-written", false},
                        {"side-written", false},
                        {"renamed", true}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszPoint);
        WriteBytes(LogFile(), sOld);
        std::remove(m_pFile->GetSideFile().GetNativePath().c_str());
        std::remove(m_pFile->GetTempFile().GetNativePath().c_str());
        m_pUnit->m_settings.clear();
        // Set before the fork so that the child inherits it; the hook is a lambda without captures
        // and learns the step from this global.
        g_pszKillAt = c.m_pszPoint;
        pid_t const pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            CInstLogFile::SetPruneHook(
                [](char const* psz)
                {
                    if (std::strcmp(psz, g_pszKillAt) == 0)
                        ::kill(::getpid(), SIGKILL);
                });
            // The child is meant to die inside this call. If the step is not reached, _exit(3)
            // ends it without running the exit handlers copied from the parent, and the
            // WIFSIGNALED check fails.
            m_pFile->Prune();
            ::_exit(3);
        }
        int iStatus = 0;
        ASSERT_EQ(::waitpid(pid, &iStatus, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(iStatus));
        EXPECT_EQ(WTERMSIG(iStatus), SIGKILL);
        std::string const sAfter = ReadBytes(LogFile());
        EXPECT_EQ(sAfter.size() == sOld.size(), !c.m_fReplaced);
        if (c.m_fReplaced)
            EXPECT_EQ(CountEntries(sAfter), 10000u);
        else
            EXPECT_EQ(sAfter, sOld);
        // The parent's settings never saw the child's date: the next append prunes.
        EXPECT_TRUE(m_pFile->Prune());
        std::string const sFinal = ReadBytes(LogFile());
        EXPECT_EQ(CountEntries(sFinal), 10000u);
        std::string const sAside = ReadBytes(m_pFile->GetSideFile());
        ASSERT_FALSE(sAside.empty());
        // The tail may be there more than once. A child killed at side-written has already set it
        // aside while the old log still holds it, so the next pruning adds it again. Whole copies
        // are accepted, a partial one is not.
        EXPECT_EQ(sAside.size() % s_sVersion3Tail.size(), 0u);
        EXPECT_EQ(sAside.substr(0, s_sVersion3Tail.size()), s_sVersion3Tail);
    }
}

// Appends, the first of which prunes the log, killed at every write and rename in turn: the
// log always reads to its end, holds every entry reported added, and never less than the
// newest 10,000 entries.
TEST_F(InstLog, AppendingAndPruningKilledAtEveryStepLoseNoEntry)
{
    if (!NCrashTest::Supported())
        GTEST_SKIP() << "no ptrace here";
    std::string const sOld = Entries(10020, 5, g_tNow - 3600);
    std::string const sFolder = std::filesystem::canonical(m_Dir.Path()).string() + "/";
    // The first function restores the starting state, the second does the work that gets killed,
    // and the third judges the files left behind.
    NCrashTest::RunEveryStep(
        sFolder,
        [&]
        {
            WriteBytes(LogFile(), sOld);
            std::remove(m_pFile->GetTempFile().GetNativePath().c_str());
            m_pUnit->m_settings.clear();
        },
        [&](NCrashTest::CReporter const& r)
        {
            for (int i = 0; i < 4; ++i)
            {
                m_pLog->AddMessageEntry(SDateTime(g_tNow), CStr(L"added " + std::to_wstring(i)),
                                        false);
                // Reported only after the append has returned. An entry being written when the
                // kill comes may be in the log or not; a reported one is required to be there.
                r.Report(std::to_string(i));
            }
        },
        [&](NCrashTest::SRun const& run, long lRun)
        {
            SCOPED_TRACE("killed at step " + std::to_string(lRun));
            EXPECT_TRUE(run.m_fCompleted || run.m_lSteps == lRun);
            std::string const sLog = ReadBytes(LogFile());
            std::vector<std::wstring> texts;
            std::size_t const uiEnd = ReadStoredLogEntries(sLog, [&](SStoredLogEntry&& e)
                                                           { texts.push_back(e.m_sText.Text()); });
            EXPECT_EQ(uiEnd, sLog.size()) << "a cut entry";
            // Before the rename the log holds at least 10,020 entries and after it at least
            // 10,000; a run that completes ends with 10,003.
            EXPECT_GE(texts.size(), 10000u);
            for (std::string const& sAdded : run.m_Reports)
                EXPECT_NE(std::find(texts.begin(), texts.end(),
                                    L"added " + std::wstring(sAdded.begin(), sAdded.end())),
                          texts.end())
                    << "entry " << sAdded << " lost";
        },
        24); // a pruning writes every entry: its steps are many and alike
}
} // namespace
