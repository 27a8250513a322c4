// The overlay list against the stored forms that tests/fixtures/reportparts_ref.py builds
// with Python's struct module, its selection through the installed selector hook, the
// default curve colours, saturation and markers, and the curve helpers of report graphs.
#include "datasetcolumn.h"
#include "graphrecords.h"
#include "overlaylist.h"
#include "ptrtable.h"
#include "reportgraph.h"
#include "reportmodel.h"
#include "reportparts_ref.inc"
#include "typeregistry.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// Zero-pads to two digits, so FileName(7) is /data/s07.SMP. The stored forms must hold the same
// pattern, as the read tests compare entry i with FileName(i).
std::wstring FileName(int i)
{
    wchar_t aw[32];
    std::swprintf(aw, 32, L"/data/s%02d.SMP", i);
    return aw;
}

std::wstring Label(int i)
{
    return L"Run " + std::to_wstring(i);
}

// Passes on the result of Read, where 0 means the record was refused and any other value means it
// was read.
std::int16_t ReadInto(OverlayList& list, std::string const& sImage)
{
    std::istringstream is(sImage);
    return list.Read(is);
}

// EXPECT_NE is used here because the fatal ASSERT macros of gtest return without a value and so do
// not compile in a function that returns a string.
std::string Written(OverlayList& list)
{
    std::ostringstream os;
    EXPECT_NE(list.Write(os), 0);
    return os.str();
}

// Entries 0 to 24 hold a marker, to see which a read leaves alone.
void FillMarkers(OverlayList& list)
{
    // A new list is empty, so an entry that a read skips would look the same as one it stored as
    // empty. Filling both arrays first tells the two apart.
    for (int i = 0; i < OverlayList::eEntryCount; ++i)
    {
        list.m_asFile[i] = CStr(L"keep");
        list.m_asLabel[i] = CStr(L"keep label");
    }
}
} // namespace

TEST(OverlayList, StartsEmptyWithItsTitleKindAndFlags)
{
    OverlayList list;
    EXPECT_EQ(list.m_sTitle, CStr(1897u));
    // Without this check the comparison above would also pass if text 1897 could not be found and
    // both sides were empty.
    EXPECT_FALSE(list.m_sTitle.IsEmpty());
    EXPECT_EQ(list.m_nDocKind, 0);
    EXPECT_EQ(list.m_nSelectorFlags, 128);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetCount(), 0);
    // GetSize has to agree with the number of bytes Write produces, for an empty list here and for
    // a full one in the round trip test.
    EXPECT_EQ(list.GetSize(), s_sOverlayEmpty.size());
    EXPECT_EQ(Written(list), s_sOverlayEmpty);
    // The flags gain 8 on the way in: 0x11 | 0x08 = 0x19. The starting value of 128 does not have
    // that bit, so it is SetTypeAndFlags that adds it.
    list.SetTypeAndFlags(6, 0x11);
    EXPECT_EQ(list.m_nDocKind, 6);
    EXPECT_EQ(list.m_nSelectorFlags, 0x19) << "bit 3 is always set";
}

TEST(OverlayList, CountsTheLeadingFilesOnly)
{
    OverlayList list;
    list.m_asFile[0] = CStr(L"/a.SMP");
    // Entry 1 stays empty, so the count stops there and gives 1 although entry 2 holds a path.
    list.m_asFile[2] = CStr(L"/c.SMP");
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_FALSE(list.IsEmpty());
    // This label lies past the counted entries, which shows that Clear goes through the whole
    // array and not just the first GetCount() entries.
    list.m_asLabel[2] = CStr(L"c");
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(list.m_asLabel[2].IsEmpty());
    EXPECT_EQ(list.m_sTitle, CStr(1897u)) << "Clear keeps the title";
}

TEST(OverlayList, ReadsEveryStoredVersion)
{
    struct SCase
    {
        char const* m_pszName;
        // Held by reference, so the image has to outlive the table of cases.
        std::string const& m_sImage;
        int m_nEntries;
        bool m_fLabels;
    };
    // Versions 2 to 4 fill entries 0 to 7 and version 5 fills all 25. Version 2 stores no labels,
    // yet a read must still empty the labels of its 8 entries rather than leave old ones beside
    // new paths.
    SCase const aCases[] = {{"V2", s_sOverlayV2, 8, false},
                            {"V3", s_sOverlayV3, 8, true},
                            {"V4", s_sOverlayV4, 8, true},
                            {"V5", s_sOverlayV5, 25, true}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        OverlayList list;
        FillMarkers(list);
        ASSERT_NE(ReadInto(list, c.m_sImage), 0);
        for (int i = 0; i < OverlayList::eEntryCount; ++i)
        {
            SCOPED_TRACE(i);
            if (i < c.m_nEntries)
            {
                EXPECT_EQ(list.m_asFile[i].Text(), FileName(i));
                EXPECT_EQ(list.m_asLabel[i].Text(), c.m_fLabels ? Label(i) : L"");
            }
            else
            {
                EXPECT_EQ(list.m_asFile[i].Text(), L"keep") << "entries after the stored ones stay";
                EXPECT_EQ(list.m_asLabel[i].Text(), L"keep label");
            }
        }
    }
}

TEST(OverlayList, VersionOneHoldsThreeAnsiPathsWithEmptyLabels)
{
    OverlayList list;
    FillMarkers(list);
    ASSERT_NE(ReadInto(list, s_sOverlayV1), 0);
    EXPECT_EQ(list.m_asFile[0].Text(), L"/data/a.SMP");
    // In Windows-1252 the single byte E9 is U+00E9. Read as UTF-8, a lone E9 would be invalid, so
    // the path has to be converted by its code page.
    EXPECT_EQ(list.m_asFile[1].Text(), L"/data/b\u00e9.SMP") << "Windows-1252";
    EXPECT_EQ(list.m_asFile[2].Text(), L"/data/c.SMP");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(list.m_asLabel[i].IsEmpty());
    // Three paths fill entries 0 to 2, so entry 3 is the first that must keep its marker.
    EXPECT_EQ(list.m_asFile[3].Text(), L"keep");
}

TEST(OverlayList, VersionFiveRoundTripsByteForByte)
{
    OverlayList list;
    ASSERT_NE(ReadInto(list, s_sOverlayV5), 0);
    EXPECT_EQ(list.GetCount(), 25);
    EXPECT_EQ(list.GetSize(), s_sOverlayV5.size());
    // Write produces the version 5 form, so only an image of that version can come back byte for
    // byte.
    EXPECT_EQ(Written(list), s_sOverlayV5);
}

TEST(OverlayList, RefusesVersionsZeroAndSixAndACutImage)
{
    // Versions 0 and 6 lie just outside the readable range of 1 to 5. The third image fails for
    // its length instead.
    for (std::string const* p : {&s_sOverlayV0, &s_sOverlayV6, &s_sOverlayShort})
    {
        OverlayList list;
        // The markers make the clearing visible, since a list that started empty would pass even
        // if the refused read had left it alone. A successful read keeps the entries it does not
        // store, but a failed one keeps nothing.
        FillMarkers(list);
        EXPECT_EQ(ReadInto(list, *p), 0);
        EXPECT_TRUE(list.IsEmpty()) << "a refused record clears itself";
        EXPECT_TRUE(list.m_asLabel[24].IsEmpty());
    }
}

TEST(OverlayList, IsDescribedAsTwoArraysOfTwentyFiveTexts)
{
    OverlayList list;
    // Entry 0 stays empty on purpose: the description lists entries by position, so this path has
    // to appear as the second child, and all 25 children are there however few are filled.
    list.m_asFile[1] = CStr(L"/b.SMP");
    NMeta::STypeEntry const& entry = NMeta::FindTypeEntry(typeid(OverlayList));
    // The checks below call into the entry, so the test ends here if the type was never
    // registered.
    ASSERT_TRUE(entry.m_Describer);
    EXPECT_EQ(entry.m_Caption(), CStr(3559u));
    NMeta::STypeValue const node = NMeta::Describe(list);
    ASSERT_EQ(node.m_Children.size(), 2u);
    EXPECT_EQ(node.m_Children.front().m_sCaption, CStr(3563u));
    EXPECT_EQ(node.m_Children.back().m_sCaption, CStr(3531u));
    EXPECT_EQ(node.m_Children.front().m_Children.size(), 25u);
    EXPECT_EQ(std::next(node.m_Children.front().m_Children.begin())->m_sValue.Text(), L"/b.SMP");
}

namespace
{
// FakeSelector is a free function, so its input and answers live in globals. They outlast a test,
// and each test must set g_vAnswer and g_fConfirm before it calls SelectFiles.
SOverlaySelection g_LastSelection;
bool g_fConfirm = false;
std::vector<CStr> g_vAnswer;

bool FakeSelector(SOverlaySelection& selection)
{
    // The copy is taken before the answer overwrites m_vChosen, so the tests see what SelectFiles
    // offered and not what came back.
    g_LastSelection = selection;
    // The selector works on the caller's list even when the user cancels.
    selection.m_vChosen = g_vAnswer;
    return g_fConfirm;
}

// gtest builds a new fixture for every test, so the hook is installed each time, even after a test
// has removed it, and it is taken out again when a test ends early.
class OverlaySelectTest : public ::testing::Test
{
protected:
    OverlaySelectTest() { SetOverlaySelectHook(&FakeSelector); }
    ~OverlaySelectTest() override { SetOverlaySelectHook(nullptr); }
};
} // namespace

TEST_F(OverlaySelectTest, TwentyFiveChosenFilesFillEveryEntryWithEmptyLabels)
{
    OverlayList list;
    list.SetTypeAndFlags(6, 0x40);
    list.m_asFile[0] = CStr(L"/old/a.SMP");
    list.m_asLabel[0] = CStr(L"old");
    // The gap at entry 1 would end GetCount at 1, but the selection has to offer this path as
    // well.
    list.m_asFile[2] = CStr(L"/old/c.SMP");
    g_vAnswer.clear();
    for (int i = 0; i < 25; ++i)
        g_vAnswer.emplace_back(FileName(i));
    g_fConfirm = true;
    EXPECT_TRUE(list.SelectFiles());
    EXPECT_EQ(g_LastSelection.m_sTitle, list.m_sTitle);
    EXPECT_EQ(g_LastSelection.m_vChosen,
              (std::vector<CStr>{CStr(L"/old/a.SMP"), CStr(L"/old/c.SMP")}))
        << "the non-empty paths start out chosen";
    // 0x40 with bit 3 added is 0x48, so the selector gets the flags as the list stores them.
    EXPECT_EQ(g_LastSelection.m_nSelectorFlags, 0x48);
    EXPECT_EQ(g_LastSelection.m_vAttributeGroups, (std::vector<int>{2, 1, 5}));
    EXPECT_EQ(g_LastSelection.m_nLimit, 25);
    EXPECT_EQ(list.GetCount(), 25);
    for (int i = 0; i < 25; ++i)
    {
        EXPECT_EQ(list.m_asFile[i].Text(), FileName(i));
        // Entry 0 had the label "old", which belonged to the replaced path and must not stay
        // beside the new one.
        EXPECT_TRUE(list.m_asLabel[i].IsEmpty());
    }
}

TEST_F(OverlaySelectTest, CancelledOrWithoutSelectorNothingChanges)
{
    OverlayList list;
    list.m_asFile[0] = CStr(L"/old/a.SMP");
    list.m_asLabel[0] = CStr(L"old");
    // The fake writes this path into the selection although it returns false, so the test fails if
    // SelectFiles takes over the choice before looking at the result.
    g_vAnswer = {CStr(L"/new.SMP")};
    g_fConfirm = false;
    EXPECT_FALSE(list.SelectFiles());
    EXPECT_EQ(list.m_asFile[0].Text(), L"/old/a.SMP");
    EXPECT_EQ(list.m_asLabel[0].Text(), L"old");
    EXPECT_TRUE(list.m_asFile[1].IsEmpty());
    SetOverlaySelectHook(nullptr);
    // With the answer set to true, a selector that was still installed would change the list, so
    // the false result must come from the missing hook.
    g_fConfirm = true;
    EXPECT_FALSE(list.SelectFiles());
    EXPECT_EQ(list.m_asFile[0].Text(), L"/old/a.SMP");
}

TEST(OverlayAttributeGroups, FollowTheDocumentFamily)
{
    // The vectors compare in order, so the sequence of the groups counts too. In these four cases
    // a kind is left out of its own list, and kind 6 also goes without group 4. Kinds 0 and 3 get
    // no groups.
    EXPECT_EQ(OverlayAttributeGroups(1), (std::vector<int>{2, 5, 4, 6}));
    EXPECT_EQ(OverlayAttributeGroups(2), (std::vector<int>{1, 5, 4, 6}));
    EXPECT_EQ(OverlayAttributeGroups(5), (std::vector<int>{2, 1, 4, 6}));
    EXPECT_EQ(OverlayAttributeGroups(6), (std::vector<int>{2, 1, 5}));
    EXPECT_TRUE(OverlayAttributeGroups(0).empty());
    EXPECT_TRUE(OverlayAttributeGroups(3).empty());
}

namespace
{
// Red sits in the low byte, so Rgb(1, 2, 3) is 0x030201. Nothing is masked, so each part must be
// within 0 to 255 or it spills into the next one.
std::uint32_t Rgb(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r | (g << 8) | (b << 16));
}
} // namespace

TEST(CurveLook, DefaultColoursSaturationAndMarkers)
{
    struct SColour
    {
        int m_nIndex;
        std::uint32_t m_cr;
    };
    // Colours are not unique to an index: 0 and 16 share one, as do 8 and 10. Indexes beyond 15
    // must still give a colour.
    for (SColour const& c :
         {SColour{0, Rgb(224, 0, 0)}, SColour{16, Rgb(224, 0, 0)}, SColour{2, Rgb(0, 0, 225)},
          SColour{8, Rgb(0, 255, 255)}, SColour{10, Rgb(0, 255, 255)},
          SColour{12, Rgb(0, 128, 128)}, SColour{15, Rgb(0, 0, 128)}, SColour{33, Rgb(0, 128, 0)}})
        EXPECT_EQ(GetDefaultCurveColor(c.m_nIndex), c.m_cr) << c.m_nIndex;

    struct SSaturation
    {
        std::uint32_t m_crIn;
        float m_fFactor;
        std::uint32_t m_crOut;
    };
    // The expected values fit moving each channel away from or towards the mean of the three. For
    // (255, 0, 0) and 0.4 the mean is 85, giving 85 + 0.4 * 170 = 153 and 85 - 0.4 * 85 = 51.
    // Fractions are cut, so 44.8 becomes 44, and results are held within 0 to 255: 75 + 1.5 * 150
    // = 300 ends as 255.
    for (SSaturation const& s : {SSaturation{Rgb(255, 0, 0), 0.4f, Rgb(153, 51, 51)},
                                 SSaturation{Rgb(224, 0, 0), 0.4f, Rgb(134, 44, 44)},
                                 SSaturation{Rgb(0, 0, 225), 1.5f, Rgb(0, 0, 255)},
                                 SSaturation{Rgb(0, 128, 0), 0.5f, Rgb(21, 85, 21)},
                                 SSaturation{Rgb(10, 20, 30), 1.0f, Rgb(10, 20, 30)}})
        EXPECT_EQ(AdjustColorSaturation(s.m_crIn, s.m_fFactor), s.m_crOut)
            << std::hex << s.m_crIn << " x " << s.m_fFactor;

    // The values fit the low 16 bits of the index taken modulo 9: 65546 becomes 10 and then 1,
    // where the full number modulo 9 would give 8. 65535 still fits in 16 bits and gives 6.
    for (auto [ulIndex, ubMarker] :
         {std::pair<std::uint32_t, int>{9, 0}, {18, 0}, {0, 0}, {65546, 1}, {8, 8}, {65535, 6}})
        EXPECT_EQ(GetDefaultMarkerStyle(ulIndex), ubMarker) << ulIndex;
}

TEST(CurveHelpers, AddAndReuseCurves)
{
    CReportModel model;
    CReportGraphData graph;
    EXPECT_EQ(GetCurveAt(graph, 0), nullptr);
    CRSGraphCurveData* pFirst = AddCurveWithNewColumns(graph, model);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_TRUE(pFirst->m_sName.IsEmpty());
    EXPECT_EQ(pFirst->GetSlot(0).m_nAxisId, 1u);
    EXPECT_EQ(pFirst->GetSlot(1).m_nAxisId, 2u);
    EXPECT_FALSE(pFirst->GetSlot(2).m_bInUse);
    ASSERT_NE(pFirst->GetSlot(0).m_pColumn, nullptr);
    ASSERT_NE(pFirst->GetSlot(0).m_pColumn, pFirst->GetSlot(1).m_pColumn);
    EXPECT_EQ(model.GetColumns().Entries().size(), 2u);

    // Name, colour and cells are all changed first, so that the reuse below shows which of them it
    // resets.
    pFirst->m_sName = CStr(L"old");
    pFirst->SetLineColor(Rgb(1, 2, 3));
    pFirst->GetSlot(0).m_pColumn->AddString(CStr(L"1"));
    pFirst->GetSlot(1).m_pColumn->AddString(CStr(L"2"));
    // Index 0 exists, so the curve is emptied and returned, and the axis ids 7 and 8 go unused.
    EXPECT_EQ(GetOrAddCurve(graph, model, 0, 7, 8), pFirst);
    EXPECT_TRUE(pFirst->m_sName.IsEmpty());
    EXPECT_EQ(pFirst->GetSlot(0).m_pColumn->GetCount(), 0u);
    EXPECT_EQ(pFirst->GetSlot(1).m_pColumn->GetCount(), 0u);
    EXPECT_EQ(pFirst->m_crLine, Rgb(1, 2, 3)) << "a reused curve keeps its look";
    EXPECT_EQ(pFirst->GetSlot(0).m_nAxisId, 1u) << "and its axes";

    // None of these indexes exists when its turn comes: the graph has 1, 2 and then 3 curves. Each
    // call appends just one curve, so index 9 does not pad the list and the total is 4.
    for (int nIndex : {-1, 2, 9})
    {
        CRSGraphCurveData* pNew = GetOrAddCurve(graph, model, nIndex, 3, 4);
        ASSERT_NE(pNew, nullptr);
        EXPECT_NE(pNew, pFirst);
        EXPECT_EQ(pNew->GetSlot(0).m_nAxisId, 3u);
        EXPECT_EQ(pNew->GetSlot(1).m_nAxisId, 4u);
    }
    EXPECT_EQ(graph.GetCurves().size(), 4u);
    EXPECT_EQ(GetCurveAt(graph, 3), graph.GetCurves()[3].get());
    EXPECT_EQ(GetCurveAt(graph, 4), nullptr);
}

namespace
{
// Counts through a pointer to an outside integer, because the object itself is gone by the time
// the test looks. That integer must outlive every object.
struct SCounted
{
    explicit SCounted(int* piGone) : m_piGone(piGone) {}
    ~SCounted() { ++*m_piGone; }
    int* m_piGone;
};
} // namespace

TEST(PtrTable, DeletesWhatItDropsOnlyWhileOwning)
{
    int iGone = 0;
    {
        PtrTable<SCounted> table;
        EXPECT_EQ(table.GetAt(0), nullptr) << "the default entry";
        table.Append(new SCounted(&iGone));
        table.Append(new SCounted(&iGone));
        table.Append(new SCounted(&iGone));
        // Set after the entries were appended, so ownership belongs to the table as a whole and
        // covers entries it already holds.
        table.SetOwner(1);
        EXPECT_TRUE(table.RemoveAt(1));
        EXPECT_EQ(iGone, 1);
        // The removal closed the gap and left two entries, so 2 is now one past the end.
        EXPECT_FALSE(table.RemoveAt(2)) << "out of range";
        EXPECT_EQ(table.SetCount(4), 4);
        EXPECT_EQ(table.GetAt(3), nullptr) << "new entries are the default entry";
        // Of the three entries cut off, one is a real object and two are null, so the tally rises
        // by just one, from 1 to 2.
        EXPECT_EQ(table.SetCount(1), 1);
        EXPECT_EQ(iGone, 2) << "entries cut off go";
    }
    EXPECT_EQ(iGone, 3) << "the destructor deletes the rest";

    iGone = 0;
    // This object is on the stack, so a table that deleted it would break the program. It is
    // declared after iGone and destroyed before it, and its own destructor runs only after the
    // last check.
    SCounted kept(&iGone);
    {
        PtrTable<SCounted> borrowed;
        borrowed.Append(&kept);
        EXPECT_TRUE(borrowed.RemoveAt(0));
        borrowed.Append(&kept);
        borrowed.RemoveAll();
        EXPECT_EQ(borrowed.GetCount(), 0);
        // Added once more so that the table's destructor also meets an entry it must leave alone,
        // after RemoveAt and RemoveAll have been tried.
        borrowed.Append(&kept);
    }
    EXPECT_EQ(iGone, 0) << "a table that does not own its entries deletes none";
}
