// The collected data of a run: its stored form against tests/fixtures/collecteddata4170_ref.py
// in every version, the limits of cycles, traces and stored counts, observers and update
// brackets, calibration sets, and the equilibration traces in a real container file.
#include "collecteddata4170.h"
#include "containertest.h"
#include "documentlog.h"
#include "seqsegment.h"
#include "storedimage.h"
#include "subsetfile.h"
#include "tempdir.h"
#include "textdocument.h"
#include "tracesegment.h"
#include "typeregistry.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <sstream>

#include "collecteddata4170_ref.inc"

namespace
{
using NKyn::CCollDataView;
using NKyn::CCollectedData4170;
using NKyn::SCellVolumes;
using NKyn::SEquilibrationTrace;

std::string Bytes(SBytes const& b)
{
    return std::string(b.m_pBytes, b.m_uiSize);
}

SCellVolumes Set(wchar_t const* pszName, double dCell, double dExpansion)
{
    SCellVolumes set;
    set.m_sName = CStr(pszName);
    set.m_CellVolume = DKynCellVolume(dCell);
    set.m_ExpansionVolume = DKynExpansionVolume(dExpansion);
    return set;
}

// The run of the fixture, stored as the run stores it.
void FillRun(CCollectedData4170& data)
{
    // These values are also in the reference image s_V6Run, so a change here breaks the comparison
    // with it. Several other tests start from the same run: three analysis cycles, two repeat
    // cycles and set 1 of 3 selected.
    data.SetCode(65);
    data.SetUnit(2);
    data.SetSerial(CStr(L"SN-7"));
    SDateTime start;
    // Seconds first and daylight saving last, in the order of C's struct tm: the time is 03:04:05,
    // months count from 0 and years from 1900.
    short const aiStart[9] = {5, 4, 3, 17, 11, 126, 4, 350, 0};
    start.m_iSeconds = aiStart[0];
    start.m_iMinutes = aiStart[1];
    start.m_iHours = aiStart[2];
    start.m_iDay = aiStart[3];
    start.m_iMonth = aiStart[4];
    start.m_iYear = aiStart[5];
    start.m_iWeekday = aiStart[6];
    start.m_iYearDay = aiStart[7];
    start.m_iDaylightSaving = aiStart[8];
    data.SetStartTime(start);
    data.SetAnalysisType(2);
    data.SetNominalCellVolume(10.0f);
    data.SetFirstOptionFlag(1);
    EXPECT_EQ(data.SelectCalibrationSet(1, 3), 1);
    wchar_t const* const apszNames[] = {L"None", L"Set A", L"Set B"};
    for (unsigned int ui = 0; ui < 3; ++ui)
        data.SetCalibrationSet(ui, Set(apszNames[ui], s_adCells[ui], s_adExpansions[ui]));
    // Cycles must arrive in ascending order from 0, because an index beyond the end is refused.
    // The bracket turns the five writes into one notification.
    data.BeginUpdate();
    for (std::uint16_t uw = 0; uw < 3; ++uw)
        data.PutAnalysisCycle(s_aRun_p1[uw], s_aRun_p2[uw], s_aRun_t[uw], s_aRun_s[uw],
                              s_aRun_x[uw], uw);
    for (std::uint16_t uw = 0; uw < 2; ++uw)
        data.PutRepeatCycle(s_aRepeat_p1[uw], s_aRepeat_p2[uw], s_aRepeat_t[uw], s_aRepeat_s[uw],
                            s_aRepeat_x[uw], uw);
    data.EndUpdate();
}

// Counts the notifications it hears.
class CCountingView : public CCollDataView
{
public:
    void OnCollectedDataChanged(CCollectedData4170& /*data*/) override { ++m_nCalls; }
    int m_nCalls = 0;
};

// A part filled with n analysis cycles 0..n-1 (P1 = index, exclusion byte 0).
void FillCycles(CCollectedData4170& data, std::uint16_t n)
{
    data.BeginUpdate();
    // The index runs up by one from 0, so each call appends. Cycle 3, for example, gets P1 3, P2
    // 1.5 and an elapsed value of 180.
    for (std::uint16_t uw = 0; uw < n; ++uw)
        data.PutAnalysisCycle(uw, uw / 2.0f, 20.0f, uw * 60u, 0, uw);
    data.EndUpdate();
}
} // namespace

TEST(CollectedData4170Stored, WritesTheReferenceImagesAndReadsThemBack)
{
    CCollectedData4170 data(nullptr);
    EXPECT_EQ(Written(data), Bytes(s_V6New));
    FillRun(data);
    EXPECT_EQ(Written(data), Bytes(s_V6Run));

    // A stored undecided trace kinds flag reads as "records carry kinds".
    CCollectedData4170 back(nullptr);
    ASSERT_TRUE(ReadFrom(back, Bytes(s_V6Run)));
    // A new part holds 2 here, meaning undecided, and stores it so. Reading turns it into 1, which
    // is why the part written back is compared with s_V6RunRead and not with s_V6Run.
    EXPECT_EQ(back.GetTraceKindsFlag(), 1);
    EXPECT_EQ(Written(back), Bytes(s_V6RunRead));
    EXPECT_EQ(back.GetCycleCount(), 3u);
    EXPECT_EQ(back.GetRepeatSet().m_P1.Size(), 2u);
    EXPECT_EQ(back.GetSelectedSetName().Text(), L"Set A");
    EXPECT_DOUBLE_EQ(back.GetCellVolume().GetValue(), s_adCells[1]);
    EXPECT_DOUBLE_EQ(back.GetExpansionVolume().GetValue(), s_adExpansions[1]);
    EXPECT_EQ(back.GetSerial().Text(), L"SN-7");
    // The mean is 68.25 / 3 = 22.75. It covers the three analysis cycles; the two repeat cycles do
    // not count.
    EXPECT_DOUBLE_EQ(back.GetMeanTemperature(), (22.5 + 22.75 + 23.0) / 3);
}

TEST(CollectedData4170Stored, ClearEmptiesTheCyclesOfBothSets)
{
    CCollectedData4170 data(nullptr);
    FillRun(data);
    data.Clear();
    EXPECT_EQ(Written(data), Bytes(s_V6Cleared));
    EXPECT_EQ(data.GetCycleCount(), 0u);
    EXPECT_EQ(data.GetRepeatSet().m_Exclusion.Size(), 0u);
    EXPECT_EQ(data.GetAnalysisSet().m_ExclusionSource.Size(), 0u);
    EXPECT_EQ(data.GetMeanTemperature(), 0.0);
}

TEST(CollectedData4170Stored, OlderVersionsFillWhatTheyLack)
{
    struct SCase
    {
        char const* m_pszName;
        SBytes const& m_Bytes;
        std::wstring m_asNames[3];
        std::uint16_t m_uwSets;
        std::uint16_t m_uwP1Traces;
        std::uint16_t m_uwP2Traces;
        std::uint16_t m_uwReversed;
        std::uint16_t m_uwKinds;
    };
    // In the cases before version 5 the names come from string resources picked by the nominal
    // volume: 10, 5 and 100 give two sets after None, 1 gives a single one and leaves the third
    // name empty. Version 5 brings its own names, and its count of 2 does not cut off the third.
    SCase const aCases[] = {
        {"v2, nominal 10",
         s_V2Nominal10,
         {L"None", CStr(23909u).Text(), CStr(23908u).Text()},
         3,
         0,
         4,
         0,
         0},
        {"v4, nominal 1", s_V4Nominal1, {L"None", CStr(23907u).Text(), L""}, 2, 2, 3, 1, 1},
        {"v1, nominal 5",
         s_V1Nominal5,
         {L"None", CStr(23906u).Text(), CStr(23905u).Text()},
         3,
         0,
         0,
         1,
         0},
        {"v3, nominal 100",
         s_V3Nominal100,
         {L"None", CStr(23911u).Text(), CStr(23910u).Text()},
         3,
         0,
         0,
         1,
         0},
        {"v5, named", s_V5Named, {L"None", L"Set A", L"Set B"}, 2, 0, 0, 1, 1},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CCollectedData4170 data(nullptr);
        ASSERT_TRUE(ReadFrom(data, Bytes(c.m_Bytes)));
        for (unsigned int ui = 0; ui < 3; ++ui)
            EXPECT_EQ(data.GetCellVolumes(ui).m_sName.Text(), c.m_asNames[ui]);
        EXPECT_EQ(data.GetCalibrationSelection()[0], c.m_uwSets);
        EXPECT_EQ(data.GetP1TraceCount(), c.m_uwP1Traces);
        EXPECT_EQ(data.GetP2TraceCount(), c.m_uwP2Traces);
        EXPECT_EQ(data.GetReversedFormula(), c.m_uwReversed);
        EXPECT_EQ(data.GetTraceKindsFlag(), c.m_uwKinds);
        // Exclusion sources as long as the exclusions, all "not received" for version 1.
        auto const& set = data.GetAnalysisSet();
        ASSERT_EQ(set.m_ExclusionSource.Size(), set.m_Exclusion.Size());
        if (data.GetStoredVersion() == 1)
        {
            for (std::uint32_t ul = 0; ul < set.m_ExclusionSource.Size(); ++ul)
                EXPECT_EQ(set.m_ExclusionSource[ul], 0);
        }
    }
}

TEST(CollectedData4170Stored, ReadingAgainKeepsTheTraceKindsOfAnOlderVersion)
{
    // Versions 1-5 do not store the flag: a part read over earlier contents keeps its own
    // (then settled to 0 or 1 by the version).
    CCollectedData4170 data(nullptr);
    // Read into a new part, s_V5Named gives 1, as the table above shows, because the undecided 2
    // is settled by the version. Here version 2 has already settled the flag to 0, and version 5
    // leaves a settled flag alone.
    ASSERT_TRUE(ReadFrom(data, Bytes(s_V2Nominal10)));
    EXPECT_EQ(data.GetTraceKindsFlag(), 0);
    ASSERT_TRUE(ReadFrom(data, Bytes(s_V5Named)));
    EXPECT_EQ(data.GetTraceKindsFlag(), 0);
}

TEST(CollectedData4170Stored, CountsAboveTheLimitOrPastTheBytesAndNewerVersionsFail)
{
    auto const withCount = [](std::uint32_t ulCount, std::uint32_t ulBytes)
    {
        // Builds a body by hand: the prefix, the count as four bytes with the lowest first (5
        // becomes 05 00 00 00), the given number of zero bytes and the rest of the part. Count and
        // bytes are separate arguments so that they can disagree.
        std::string s = Bytes(s_CountPrefix);
        for (int i = 0; i < 4; ++i)
            s.push_back(static_cast<char>((ulCount >> (8 * i)) & 0xFF));
        s.append(ulBytes, '\0');
        return s + Bytes(s_CountSuffix);
    };
    CCollectedData4170 data(nullptr);
    // The largest allowed count succeeds when its bytes are there. One more fails even though its
    // bytes are there too, so it is the limit and not the length that refuses it.
    ASSERT_TRUE(ReadFrom(data, withCount(s_uiMaxCount, s_uiMaxCount)));
    EXPECT_EQ(data.GetAnalysisSet().m_Exclusion.Size(), s_uiMaxCount);
    // A count that the bytes cannot hold fails before anything is allocated for it.
    EXPECT_FALSE(ReadFrom(data, withCount(s_uiMaxCount + 1, s_uiMaxCount + 1)));
    EXPECT_EQ(data.GetAnalysisSet().m_Exclusion.Size(), 0u);
    EXPECT_FALSE(ReadFrom(data, withCount(5, 4)));
    EXPECT_FALSE(ReadFrom(data, withCount(0xFFFFFFFFu, 0)));

    // A newer version and every shortened body are refused, and the part is cleared.
    FillRun(data);
    EXPECT_FALSE(ReadFrom(data, Bytes(s_V7)));
    EXPECT_EQ(data.GetCycleCount(), 0u);
    std::string const run = Bytes(s_V6Run);
    // Cuts the run after 1, 8, 15 bytes and so on. The part is filled again for each length, since
    // the failure before has cleared it and an empty part would prove nothing.
    for (std::size_t ui = 1; ui < run.size(); ui += 7)
    {
        FillRun(data);
        EXPECT_FALSE(ReadFrom(data, run.substr(0, ui))) << ui;
        EXPECT_EQ(data.GetCycleCount(), 0u) << ui;
    }
}

TEST(CollectedData4170Cycles, StoresAtMost999CyclesAndNothingPastTheEnd)
{
    CCollectedData4170 data(nullptr);
    CCountingView view;
    data.AddObserver(&view);
    // Stores cycles 0 to 997. Index 998 then appends the 999th and last one; index 999 equals the
    // size, as an append does, and is still refused because of the limit, without a notification.
    FillCycles(data, 998);
    EXPECT_EQ(view.m_nCalls, 1); // once, when the bracket closed
    data.PutAnalysisCycle(1, 1, 1, 1, 0, 998);
    EXPECT_EQ(data.GetCycleCount(), 999u);
    EXPECT_EQ(view.m_nCalls, 2);
    data.PutAnalysisCycle(1, 1, 1, 1, 0, 999);
    data.PutRepeatCycle(1, 1, 1, 1, 0, 999);
    EXPECT_EQ(data.GetCycleCount(), 999u);
    EXPECT_EQ(view.m_nCalls, 2);

    CCollectedData4170 five(nullptr);
    FillCycles(five, 5);
    five.AddObserver(&view);
    view.m_nCalls = 0;
    // With five cycles the indices 0 to 4 replace and 5 would append. Index 7 would leave a gap,
    // so the call changes nothing and notifies no observer.
    five.PutAnalysisCycle(7, 7, 7, 7, 1, 7);
    EXPECT_EQ(five.GetCycleCount(), 5u);
    EXPECT_EQ(view.m_nCalls, 0);
    // Cycle 3 again: the reply's values, and the instrument's exclusion byte once more.
    five.PutAnalysisCycle(30.5f, 10.25f, 21.0f, 333, 1, 3);
    five.PutAnalysisCycle(30.5f, 10.25f, 21.0f, 333, 0, 3);
    auto const& set = five.GetAnalysisSet();
    EXPECT_EQ(set.m_P1[3], 30.5f);
    EXPECT_EQ(set.m_P2[3], 10.25f);
    EXPECT_EQ(set.m_Elapsed[3], 333u);
    EXPECT_EQ(set.m_Exclusion[3], 0);
    // The source 1 marks a byte received from the instrument. It stays 1 when the second call
    // changes the exclusion from 1 to 0, because the instrument may replace an earlier value of
    // its own.
    EXPECT_EQ(set.m_ExclusionSource[3], 1);
    EXPECT_EQ(view.m_nCalls, 2);
}

TEST(CollectedData4170Cycles, TheRepeatSetLeavesItsExclusionSourceUnset)
{
    CCollectedData4170 data(nullptr);
    // Appending to the repeat set stores the exclusion byte 1 but leaves the source at 0, unlike
    // the analysis set, where such a call gives 1. GetCycleCount counts the analysis set and so
    // stays 0.
    data.PutRepeatCycle(19.5f, 8.5f, 21.0f, 30, 1, 0);
    data.PutRepeatCycle(19.5f, 8.5f, 21.0f, 61, 0, 2); // past the end
    auto const& repeat = data.GetRepeatSet();
    ASSERT_EQ(repeat.m_ExclusionSource.Size(), 1u);
    EXPECT_EQ(repeat.m_ExclusionSource[0], 0);
    EXPECT_EQ(repeat.m_Exclusion[0], 1);
    EXPECT_EQ(repeat.m_P1.Size(), 1u);
    EXPECT_EQ(data.GetCycleCount(), 0u);
}

TEST(CollectedData4170Cycles, ADamagedPartWithUnequalArraysStoresNothingPastAnyOfThem)
{
    // Three cycles but two exclusion bytes and sources: cycle 2 is missing from some arrays.
    CCollectedData4170 data(nullptr);
    ASSERT_TRUE(ReadFrom(data, Bytes(s_V6Unequal)));
    ASSERT_EQ(data.GetCycleCount(), 3u);
    // Index 2 exists in m_P1 but not in m_Exclusion. The whole call is refused, so that the cycle
    // does not end up with new readings beside a missing exclusion byte.
    data.PutAnalysisCycle(1.0f, 1.0f, 1.0f, 1, 1, 2);
    EXPECT_EQ(data.GetAnalysisSet().m_P1[2], s_aRun_p1[2]);
    EXPECT_EQ(data.GetAnalysisSet().m_Exclusion.Size(), 2u);
    // An editor's exclusion of a cycle that is not there is refused.
    EXPECT_FALSE(data.SetExclusion(2, 1));
    EXPECT_TRUE(data.SetExclusion(1, 0));
    EXPECT_EQ(data.GetAnalysisSet().m_Exclusion[1], 0);
}

TEST(CollectedData4170Observers, FiveSlotsAndBracketsThatNotifyOnce)
{
    CCollectedData4170 data(nullptr);
    CCountingView aViews[6];
    for (CCountingView& v : aViews)
        data.AddObserver(&v);
    data.NotifyObservers();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(aViews[i].m_nCalls, 1) << i;
    EXPECT_EQ(aViews[5].m_nCalls, 0);

    // Added twice it takes two slots; removing it empties only the first.
    CCollectedData4170 twice(nullptr);
    CCountingView view;
    twice.AddObserver(&view);
    twice.AddObserver(&view);
    twice.RemoveObserver(&view);
    twice.NotifyObservers();
    EXPECT_EQ(view.m_nCalls, 1);

    view.m_nCalls = 0;
    // Brackets nest: two are open, so the notification is held back until the second EndUpdate
    // brings the count to 0. The extra EndUpdate after that notifies at once and leaves the count
    // at 0 instead of -1.
    twice.BeginUpdate();
    twice.BeginUpdate();
    twice.PutAnalysisCycle(1, 1, 1, 1, 0, 0);
    twice.EndUpdate();
    EXPECT_EQ(view.m_nCalls, 0);
    twice.EndUpdate();
    EXPECT_EQ(view.m_nCalls, 1);
    twice.EndUpdate(); // no bracket open: at once
    EXPECT_EQ(view.m_nCalls, 2);
    EXPECT_EQ(twice.GetUpdateCount(), 0);
}

TEST(CollectedData4170Sets, IndicesOutsideTheSetsMeanSetZero)
{
    CCollectedData4170 data(nullptr);
    data.SetCalibrationSet(0, Set(L"zero", 10.0, 5.0));
    data.SetCalibrationSet(2, Set(L"two", 30.0, 15.0));
    data.SetCalibrationSet(3, Set(L"three", 40.0, 20.0)); // stores set 0
    EXPECT_EQ(data.GetCellVolumes(0).m_sName.Text(), L"three");
    EXPECT_EQ(data.GetCellVolumes(7).m_sName.Text(), L"three");
    EXPECT_EQ(data.GetCellVolumes(2).m_CellVolume.GetValue(), 30.0);

    EXPECT_EQ(data.SelectCalibrationSet(2, 2), 0); // not below the number of sets
    EXPECT_EQ(data.SelectCalibrationSet(2, 3), 2);
    EXPECT_EQ(data.GetSelectedSetName().Text(), L"two");
    EXPECT_EQ(data.GetExpansionVolume().GetValue(), 15.0);
    // A selection of 3 or more (a part of a unit with more sets) reads set 0.
    EXPECT_EQ(data.SelectCalibrationSet(5, 6), 5);
    EXPECT_EQ(data.GetSelectedSetName().Text(), L"three");
    EXPECT_EQ(data.GetCellVolume().GetValue(), 40.0);
    auto const selection = data.GetCalibrationSelection();
    EXPECT_EQ(selection[0], 6);
    EXPECT_EQ(selection[1], 5);
}

TEST(CollectedData4170Descriptions, MembersInOrderAndTheExclusionSourceTexts)
{
    CCollectedData4170 data(nullptr);
    data.PutAnalysisCycle(1, 1, 1, 1, 0, 0);
    data.SetReversedFormula(1);
    NMeta::STypeValue const node = NMeta::Describe(data);
    std::vector<std::wstring> captions;
    for (NMeta::STypeValue const& child : node.m_Children)
        captions.push_back(child.m_sCaption.Text());
    std::vector<std::wstring> expected{CStr(23988u).Text()};
    for (unsigned int ui = 24001; ui <= 24022; ++ui)
        expected.push_back(CStr(ui).Text());
    EXPECT_EQ(captions, expected);
    auto const child = [&node](unsigned int uiId) -> NMeta::STypeValue const*
    {
        for (NMeta::STypeValue const& c : node.m_Children)
            if (c.m_sCaption == CStr(uiId))
                return &c;
        return nullptr;
    };
    ASSERT_NE(child(24018), nullptr);
    EXPECT_EQ(child(24018)->m_sDisplay, CStr(1480u));
    EXPECT_EQ(child(24020)->m_sDisplay, CStr(1481u));
    ASSERT_NE(child(24006), nullptr);
    ASSERT_EQ(child(24006)->m_Children.size(), 1u);
    EXPECT_EQ(child(24006)->m_Children.front().m_sDisplay, CStr(24036u));
}

// ---- Traces in a real container file.
namespace
{
class CollectedDataFileTest : public ::testing::Test
{
protected:
    CFileSpec Path(std::wstring const& s) const { return CFileSpec(CStr(m_Dir.Folder() + s)); }

    // The raw bytes of the part's trace segment.
    static std::string SegmentBytes(CCollectedData4170& data)
    {
        std::shared_ptr<CReadSegment> pReader = data.OpenTraceSegment();
        std::string s;
        if (!pReader)
            return s;
        char ac[256];
        std::uint32_t ulGot = 0;
        while (pReader->Read(ac, sizeof ac, &ulGot).IsOk() && ulGot > 0)
            s.append(ac, ulGot);
        // The loop also ends when Read fails after delivering part of a block. Those bytes have
        // not been appended yet, so they are added here: of 600 bytes the loop would take 256 and
        // 256, and this line the last 88.
        s.append(ac, pReader->IsOk() ? 0 : ulGot);
        return s;
    }

    static std::vector<SEquilibrationTrace> ReadAll(CCollectedData4170& data, std::uint16_t uwKind)
    {
        std::vector<SEquilibrationTrace> traces;
        std::shared_ptr<CReadSegment> pReader = data.OpenTraceSegment();
        if (!pReader)
            return traces;
        // The reader keeps its position between calls, so each one searches on from behind the
        // record found last. A record that is not found ends the list, whether the segment is
        // finished or holds no more of this kind.
        for (;;)
        {
            SEquilibrationTrace t = data.ReadTraceRecord(*pReader, uwKind);
            if (!t.m_fFound)
                return traces;
            traces.push_back(std::move(t));
        }
    }

    static CNumVector<float> Readings(std::initializer_list<float> values)
    {
        CNumVector<float> v(static_cast<std::uint32_t>(values.size()));
        std::uint32_t ul = 0;
        for (float f : values)
            v[ul++] = f;
        return v;
    }

    // Declared before the manager and so destroyed after it: the manager is gone before the folder
    // with its files is.
    CTempDir m_Dir;
    CFileManager m_Manager{CStr(L"4175"), true};
};

// A sample file's document with the collected data as its part.
class CRunDocument : public CTextDocument
{
public:
    CRunDocument(CFileManager* pHub, CFileSpec const& path, int iMode)
        : CTextDocument(1401, pHub, path, iMode)
    {
        // The document must be connected before the part is made, because the part reads its
        // stored data from the document's file while it is constructed.
        ConnectAndLoad();
        m_pData = std::make_unique<CCollectedData4170>(this);
    }
    bool Save()
    {
        CSubsetFile* pFile = GetRootFile();
        return pFile && CCoordSubset::WriteSegment(pFile) != 0 && m_pData->WriteSegment(pFile) != 0;
    }
    std::unique_ptr<CCollectedData4170> m_pData;
};

// A sample file with an empty collected data, for two documents to open.
bool MakeSample(CFileSpec const& path)
{
    // A hub of its own, gone with the document at the return, so that no open document of this
    // file is left when the test opens it twice.
    CFileManager hub{CStr(L"4175"), true};
    CRunDocument first(&hub, path, 4);
    return first.Save();
}
} // namespace

TEST_F(CollectedDataFileTest, TracesAreAppendedInTheirSegmentAndReadBackByKind)
{
    CFileSpec const path = Path(L"run.SMP");
    {
        CRunDocument doc(&m_Manager, path, 4);
        CCollectedData4170& data = *doc.m_pData;
        EXPECT_FALSE(data.HasTraceSegment());
        EXPECT_EQ(data.OpenTraceSegment(), nullptr);
        // Refused: cycle 1000, no readings, kind 3; nothing changes.
        data.AddEquilibrationTrace(1000, 1, 1, Readings({1.0f}));
        data.AddEquilibrationTrace(0, 1, 1, CNumVector<float>());
        data.AddEquilibrationTrace(0, 1, 3, Readings({1.0f}));
        EXPECT_FALSE(data.HasTraceSegment());
        // Still 2, undecided: the first record that is really stored settles the flag to 1.
        EXPECT_EQ(data.GetTraceKindsFlag(), 2);
        EXPECT_EQ(data.GetP1TraceCount() + data.GetP2TraceCount(), 0);

        // The arguments are cycle, time, kind and readings. The four records lie in the segment in
        // the order of the calls, kinds mixed; ReadAll picks them apart later, so the second trace
        // of kind 2 is cycle 998 although it is the fourth record.
        data.AddEquilibrationTrace(0, 59, 1, Readings({1.0f, 2.0f}));
        data.AddEquilibrationTrace(0, 59, 2, Readings({3.0f}));
        data.AddEquilibrationTrace(1, 125, 1, Readings({4.0f, 5.0f, 6.0f}));
        data.AddEquilibrationTrace(998, 3725, 2, Readings({7.5f}));
        ASSERT_TRUE(data.HasTraceSegment());
        EXPECT_EQ(data.GetTraceKindsFlag(), 1);
        EXPECT_EQ(data.GetP1TraceCount(), 2);
        EXPECT_EQ(data.GetP2TraceCount(), 2);
        EXPECT_EQ(SegmentBytes(data), Bytes(s_TracesWithKinds));
        // The records are in the segment already, but the counters of both kinds belong to the
        // part and reach the file with this save.
        ASSERT_TRUE(doc.Save());
    }
    // Reopened with a hub of its own, as a fresh program would.
    CFileManager fresh{CStr(L"4175"), true};
    CRunDocument doc(&fresh, path, 3);
    CCollectedData4170& data = *doc.m_pData;
    EXPECT_EQ(data.GetP1TraceCount(), 2);
    std::vector<SEquilibrationTrace> const p1 = ReadAll(data, 1);
    ASSERT_EQ(p1.size(), 2u);
    EXPECT_EQ(p1[1].m_uwCycle, 1);
    EXPECT_EQ(p1[1].m_ulTime, 125u);
    EXPECT_EQ(p1[1].m_Readings.Size(), 3u);
    std::vector<SEquilibrationTrace> const p2 = ReadAll(data, 2);
    ASSERT_EQ(p2.size(), 2u);
    EXPECT_EQ(p2[1].m_uwCycle, 998);
    EXPECT_EQ(p2[1].m_Readings[0], 7.5f);

    // Read-only, the segment cannot be opened for writing: nothing is counted.
    data.AddEquilibrationTrace(5, 400, 1, Readings({1.0f}));
    EXPECT_EQ(data.GetP1TraceCount(), 2);
    EXPECT_EQ(ReadAll(data, 1).size(), 2u);
}

TEST_F(CollectedDataFileTest, Cycle999IsTheLastTraceTaken)
{
    CRunDocument doc(&m_Manager, Path(L"c999.SMP"), 4);
    // The limit here is one higher than for cycles: PutAnalysisCycle refuses index 999, while a
    // trace for 999 is taken and 1000 is refused.
    doc.m_pData->AddEquilibrationTrace(999, 4000, 1, Readings({1.5f, 2.5f}));
    EXPECT_EQ(SegmentBytes(*doc.m_pData), Bytes(s_TraceCycle999));
}

TEST_F(CollectedDataFileTest, OldTracesWithoutKindsAndCountsPastTheSegment)
{
    struct SCase
    {
        char const* m_pszName;
        SBytes const& m_Part;
        SBytes const& m_Records;
        std::uint16_t m_uwKind;
        std::vector<std::uint16_t> m_Cycles;
    };
    // Reading version 3 settles the kinds flag to 0: the records carry no kind, kind 0 finds both
    // of them, and asking for kind 2 finds none. The overlong count in the last case still leaves
    // the record before it readable.
    SCase const aCases[] = {
        // Version 3: no kinds, every record a P2 trace, read with kind 0.
        {"old", s_V3Nominal100, s_TracesOld, 0, {0, 1}},
        {"old read with a kind", s_V3Nominal100, s_TracesOld, 2, {}},
        // The second record's count runs past the segment: the search ends there.
        {"past the end", s_V5Named, s_TracesPastEnd, 2, {0}},
    };
    int n = 0;
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CRunDocument doc(&m_Manager, Path(L"old" + std::to_wstring(++n) + L".SMP"), 4);
        std::string const part = PartWithTraces(doc, Bytes(c.m_Part), Bytes(c.m_Records));
        ASSERT_TRUE(ReadFrom(*doc.m_pData, part));
        std::vector<std::uint16_t> cycles;
        for (SEquilibrationTrace const& t : ReadAll(*doc.m_pData, c.m_uwKind))
            cycles.push_back(t.m_uwCycle);
        EXPECT_EQ(cycles, c.m_Cycles);
    }
}

namespace
{
// Outside the test so that the poster's lambda needs no capture. The test empties it first and
// takes the poster away at the end, so messages of later tests do not land here.
std::vector<std::wstring> g_Posted;
} // namespace

TEST_F(CollectedDataFileTest, TracesPastTheSegmentsSizeLimitAreRefusedAndShown)
{
    g_Posted.clear();
    SetDocumentMessagePoster([](CStr const& s) { g_Posted.push_back(s.Text()); });
    CFileSpec const path = Path(L"full.SMP");
    CRunDocument doc(&m_Manager, path, 4);
    CCollectedData4170& data = *doc.m_pData;
    // Records of 262,150 bytes: the 153rd takes the segment past 40,100,001 bytes.
    CNumVector<float> readings(0xFFFF);
    std::uint16_t uwCycle = 0;
    for (; uwCycle < 152; ++uwCycle)
        data.AddEquilibrationTrace(uwCycle, uwCycle, 2, readings);
    EXPECT_EQ(data.GetP2TraceCount(), 152);
    EXPECT_TRUE(g_Posted.empty());
    data.AddEquilibrationTrace(uwCycle++, 0, 2, readings);
    EXPECT_EQ(data.GetP2TraceCount(), 153) << "the record that fills the segment is in the file";
    ASSERT_EQ(g_Posted.size(), 1u);
    EXPECT_NE(g_Posted[0].find(path.GetPath().Text()), std::wstring::npos) << g_Posted[0];
    std::string const full = SegmentBytes(data);
    // One reading is a tiny record, but the segment is past its limit, so it is refused, not
    // counted, and reported again. The kind differs from the records before, which shows that the
    // limit holds for the segment and not per kind.
    data.AddEquilibrationTrace(uwCycle, 0, 1, Readings({1.0f}));
    EXPECT_EQ(data.GetP1TraceCount(), 0);
    EXPECT_EQ(g_Posted.size(), 2u);
    EXPECT_EQ(SegmentBytes(data).size(), full.size());
    EXPECT_EQ(ReadAll(data, 2).size(), 153u);
    SetDocumentMessagePoster(nullptr);
}

TEST_F(CollectedDataFileTest, AnOldTraceSegmentTakesNoRecordWithAKind)
{
    CRunDocument doc(&m_Manager, Path(L"oldadd.SMP"), 4);
    std::string const part = PartWithTraces(doc, Bytes(s_V3Nominal100), Bytes(s_TracesOld));
    ASSERT_TRUE(ReadFrom(*doc.m_pData, part));
    // The kinds flag of this part is 0, so its records carry no kind and one that has a kind would
    // not fit beside them. The call is refused, and both the bytes and the flag stay as they were.
    doc.m_pData->AddEquilibrationTrace(2, 30, 2, Readings({1.0f}));
    EXPECT_EQ(SegmentBytes(*doc.m_pData), Bytes(s_TracesOld));
    EXPECT_EQ(doc.m_pData->GetTraceKindsFlag(), 0);
}

TEST_F(CollectedDataFileTest, ANewSampleFileWithoutThePartReadsNothing)
{
    CRunDocument doc(&m_Manager, Path(L"new.SMP"), 4);
    EXPECT_EQ(doc.m_pData->GetCycleCount(), 0u);
    FillRun(*doc.m_pData);
    ASSERT_TRUE(doc.Save());

    CFileManager fresh{CStr(L"4175"), true};
    CRunDocument again(&fresh, Path(L"new.SMP"), 3);
    EXPECT_EQ(again.m_pData->GetCycleCount(), 3u);
    EXPECT_EQ(again.m_pData->GetSelectedSetName().Text(), L"Set A");
}

// ---- Two documents of one file: a run and an editor.
TEST_F(CollectedDataFileTest, TheRunsWriteReachesAnEditorWhichMergesItsOwnWrites)
{
    CFileSpec const path = Path(L"shared.SMP");
    ASSERT_TRUE(MakeSample(path));
    // Both documents share m_Manager, which is how the run's write reaches the editor. The editor
    // is opened first, in the writing mode, so the run meets a file that is already claimed.
    CRunDocument editor(&m_Manager, path, 4);
    CRunDocument run(&m_Manager, path, CCollectedData4170::eModeRun);
    ASSERT_NE(run.m_pData->GetRootFile(), nullptr);
    FillRun(*run.m_pData);
    // The editor refuses the run's claim; the run writes all the same and tells it.
    ASSERT_NE(run.m_pData->WriteSegment(run.GetRootFile()), 0);
    EXPECT_EQ(editor.m_pData->GetCycleCount(), 3u);

    // A notification under a key that differs only in case is another file's.
    SSubsetKey key = editor.m_pData->GetKey();
    std::wstring sUpper = key.m_sPath.Text();
    for (wchar_t& c : sUpper)
        c = static_cast<wchar_t>(std::towupper(c));
    // The check needs a letter that changes under towupper; a path without one would make the two
    // keys equal and leave nothing to tell apart.
    ASSERT_NE(sUpper, key.m_sPath.Text());
    key.m_sPath = CStr(sUpper);
    // A fourth cycle makes the state in the file differ from the three the editor knew, and the
    // Clear below makes a reload visible: the count stays 0 for the foreign key and becomes 4 for
    // the editor's own.
    run.m_pData->PutAnalysisCycle(1, 1, 1, 1, 0, 3);
    ASSERT_NE(run.m_pData->WriteSegment(run.GetRootFile()), 0);
    editor.m_pData->Clear();
    CBaseRequest written(CollectedDataBase::eKindSegmentWritten, 1, CBaseRequest::ePayloadNone);
    editor.m_pData->OnNotify(key, written);
    EXPECT_EQ(editor.m_pData->GetCycleCount(), 0u);
    editor.m_pData->OnNotify(editor.m_pData->GetKey(), written);
    EXPECT_EQ(editor.m_pData->GetCycleCount(), 4u);

    // The editor's own save takes the stored cycles and keeps its own calibration names.
    editor.m_pData->Clear();
    editor.m_pData->SetCalibrationSet(1, SCellVolumes{CStr(L"mine"), {}, {}});
    // The write merges before it stores: without taking the cycles from the file, the cleared
    // editor would save an empty set over the run's four.
    ASSERT_NE(editor.m_pData->WriteSegment(editor.GetRootFile()), 0);
    EXPECT_EQ(editor.m_pData->GetCycleCount(), 4u);
    EXPECT_EQ(editor.m_pData->GetCellVolumes(1).m_sName.Text(), L"mine");
}

TEST(CollectedData4170Cycles, AUsersDecisionOutlastsTheInstrumentsByte)
{
    CCollectedData4170 data(nullptr);
    ASSERT_TRUE(ReadFrom(data, Bytes(s_V6Decided)));
    // The loop sends the bytes 0, 0, 1. Cycle 0 was decided by a user, source 2, and keeps its
    // exclusion 1 against the 0. Cycles 1 and 2 take the instrument's bytes and end with source 1.
    for (std::uint16_t uw = 0; uw < 3; ++uw)
        data.PutAnalysisCycle(s_aRun_p1[uw], s_aRun_p2[uw], s_aRun_t[uw], s_aRun_s[uw],
                              uw == 2 ? 1 : 0, uw);
    auto const& set = data.GetAnalysisSet();
    EXPECT_EQ(set.m_Exclusion[0], 1);
    EXPECT_EQ(set.m_Exclusion[1], 0);
    EXPECT_EQ(set.m_Exclusion[2], 1);
    EXPECT_EQ(set.m_ExclusionSource[0], 2);
    EXPECT_EQ(set.m_ExclusionSource[1], 1);
    EXPECT_EQ(set.m_ExclusionSource[2], 1);
}

TEST_F(CollectedDataFileTest, AnEditorsMergeKeepsItsDecisionsAndTheInstrumentsExclusions)
{
    CFileSpec const path = Path(L"decided.SMP");
    ASSERT_TRUE(MakeSample(path));
    CRunDocument editor(&m_Manager, path, 4);
    CRunDocument run(&m_Manager, path, CCollectedData4170::eModeRun);
    FillRun(*run.m_pData); // exclusions 0 1 0 from the instrument
    ASSERT_NE(run.m_pData->WriteSegment(run.GetRootFile()), 0);

    // The editor decided on cycle 0 and has not heard of cycle 1's source, which the run
    // excluded: that exclusion stays.
    std::string decided = Bytes(s_V6Decided);
    // Replaces what the run's write has just put into the editor's part. The merge then goes cycle
    // by cycle: source 2 keeps the editor's 1 for cycle 0 although the run stored 0, while cycles
    // 1 and 2 end with the run's 1 and 0 and source 1.
    ASSERT_TRUE(ReadFrom(*editor.m_pData, decided));
    ASSERT_NE(editor.m_pData->WriteSegment(editor.GetRootFile()), 0);
    auto const& set = editor.m_pData->GetAnalysisSet();
    ASSERT_EQ(set.m_Exclusion.Size(), 3u);
    EXPECT_EQ(set.m_Exclusion[0], 1);
    EXPECT_EQ(set.m_Exclusion[1], 1);
    EXPECT_EQ(set.m_Exclusion[2], 0);
    EXPECT_EQ(set.m_ExclusionSource[0], 2);
    EXPECT_EQ(set.m_ExclusionSource[1], 1);
    EXPECT_EQ(set.m_ExclusionSource[2], 1);
    EXPECT_EQ(editor.m_pData->GetSerial().Text(), L"SN-7"); // the run's head
}
