// The schematic's controls and the four layouts read from their grids, against the
// independent reading of tests/fixtures/manualgrids_ref.py.
#include "mcgraph.h"
#include "winmenu.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "manualgrids_ref.inc"

namespace
{
// The valve factory the tests give to MakeSchematicPrototypes. It ignores its first argument, so
// the plain valve it makes depends on the orientation flag and the key alone.
std::unique_ptr<CMCCtrlValve> PlainValve(int, bool fVertical, char cKey)
{
    return std::make_unique<CMCCtrlValve>(fVertical, false, cKey);
}

// Answers a bitmap control's key as a string of one character. A null pointer, or a control of
// another kind, fails the cast and gives "?". A key of '\0' still gives a string of length one,
// not an empty one, so a comparison has to build its expected value the same way.
std::string TextOf(CMCControl const* p)
{
    auto const* pBitmap = dynamic_cast<CMCCtrlBitmap const*>(p);
    if (!pBitmap)
        return "?";
    return std::string(1, pBitmap->GetKey());
}

// Covers the four combinations of the two flags. Whatever the layout, the grid has 29 rows, and
// the rows of one grid share one length, so a column number means the same x in each of them.
TEST(ManualControlGrids, ChooseGridByTheTwoFlags)
{
    struct
    {
        bool m_fReverse;
        bool m_fLarge;
        EManualLayout m_eLayout;
        std::size_t m_nLength;
    } const aCases[] = {{false, false, EManualLayout::eA, 60},
                        {false, true, EManualLayout::eB, 58},
                        {true, true, EManualLayout::eC, 59},
                        {true, false, EManualLayout::eD, 60}};
    for (auto const& c : aCases)
    {
        EXPECT_EQ(ChooseGrid(c.m_fReverse, c.m_fLarge), c.m_eLayout);
        std::vector<std::string> const& rows = ManualControlGrid(c.m_eLayout);
        ASSERT_EQ(rows.size(), 29u);
        for (std::string const& row : rows)
            EXPECT_EQ(row.size(), c.m_nLength);
    }
}

// Every layout places its known count of controls, and the indexed and oriented pieces land where the
// independent reading puts them, in the frame their suffix chooses.
TEST(ManualControlGrids, ParseToTheReferenceControls)
{
    std::map<char, EManualLayout> const layouts = {{'A', EManualLayout::eA},
                                                   {'B', EManualLayout::eB},
                                                   {'C', EManualLayout::eC},
                                                   {'D', EManualLayout::eD}};
    // Matched by position to the entries of s_aGridCountRefs, not by layout letter: iLayout moves
    // on once for each entry. A change to that table's order or length needs the same change here.
    int const aiCounts[] = {70, 71, 74, 72};
    int iLayout = 0;
    for (SGridCountRef const& ref : s_aGridCountRefs)
    {
        SCOPED_TRACE(ref.m_cLayout);
        // Prototypes and graph are made anew for each layout, because clones join their
        // prototype's ring and a lookup by index there should meet this layout's clones alone.
        SSchematicPrototypes const protos = MakeSchematicPrototypes(PlainValve);
        EXPECT_EQ(protos.m_all.size(), 26u);
        CManualControlGraph graph;
        EManualLayout const eLayout = layouts.at(ref.m_cLayout);
        graph.ParseGrid(CManualControlGraph::PrepareGrid(ManualControlGrid(eLayout)),
                        protos.Pointers());
        EXPECT_EQ(graph.GetControlCount(), ref.m_iControls);
        EXPECT_EQ(graph.GetControlCount(), aiCounts[iLayout++]);
        EXPECT_EQ(static_cast<int>(ManualControlGrid(eLayout)[0].size()), ref.m_iRowLength);
        std::string sTabs;
        for (CMCControl* p : graph.GetTabList())
        {
            auto const* pValve = dynamic_cast<CMCCtrlValve const*>(p);
            ASSERT_NE(pValve, nullptr);
            // Builds a list such as "F1,E1", with no comma before the first entry. A valve without
            // a suffix would show its index as 65535, the 0xFFFF that stands for no index.
            sTabs += (sTabs.empty() ? "" : ",") + std::string(1, pValve->GetKey()) +
                     std::to_string(pValve->GetIndex());
        }
        EXPECT_EQ(sTabs, ref.m_pszTabs);
        // Each reference control is one placed control at its point with its key and frame.
        for (SGridControlRef const& c : s_aGridControlRefs)
        {
            // The reference table holds the controls of all the layouts together, so entries of
            // the others are passed over.
            if (c.m_cLayout != ref.m_cLayout)
                continue;
            int nFound = 0;
            for (int i = 0; i < graph.GetControlCount(); ++i)
            {
                auto const* p = dynamic_cast<CMCCtrlBitmap const*>(graph.GetControl(i));
                if (!p || p->GetPosition().m_x != c.m_iX || p->GetPosition().m_y != c.m_iY)
                    continue;
                // Counted rather than stopped at the first match, so that two bitmap controls
                // placed on the same point fail the check below as surely as none.
                ++nFound;
                EXPECT_EQ(static_cast<int>(p->GetState()), c.m_iFrame) << c.m_pszText;
                // A digit after the key is the control's index, so "F1" expects 1. A letter there
                // is left to the frame check above, since it can choose an orientation. For a text
                // of one character this reads the closing '\0', which is not a digit.
                if (c.m_pszText[1] >= '0' && c.m_pszText[1] <= '9')
                {
                    EXPECT_EQ(p->GetIndex(), static_cast<unsigned>(c.m_pszText[1] - '0'));
                }
            }
            EXPECT_EQ(nFound, 1) << c.m_pszText << " at " << c.m_iX << "," << c.m_iY;
        }
    }
}

// A grid cell is 8 by 8 in schematic coordinates: column c of row r lands at (8c, 8r). The E in
// column 7 of the first row is therefore at (56, 0), and the bar in column 2 of the second row at
// (16, 8).
TEST(ManualControlGrids, SuffixesDashesAndUnknownKeys)
{
    SSchematicPrototypes const protos = MakeSchematicPrototypes(PlainValve);
    CManualControlGraph graph;
    // "1" after F is its suffix, not a key; the dashes and '#' place nothing; the valve at the
    // end of its row takes no suffix.
    graph.ParseGrid(CManualControlGraph::PrepareGrid({"F1--#  E", "  |     "}), protos.Pointers());
    ASSERT_EQ(graph.GetControlCount(), 3);
    auto const* pF = dynamic_cast<CMCCtrlBitmap const*>(graph.GetControl(0));
    EXPECT_EQ(pF->GetPosition(), (SPoint{0, 0}));
    EXPECT_EQ(pF->GetIndex(), 1u);
    auto const* pE = dynamic_cast<CMCCtrlBitmap const*>(graph.GetControl(1));
    EXPECT_EQ(pE->GetPosition(), (SPoint{56, 0}));
    EXPECT_EQ(pE->GetIndex(), 0xFFFFu);
    EXPECT_EQ(TextOf(graph.GetControl(2)), std::string(1, '\0')); // a clone keeps no key
    EXPECT_EQ(graph.GetControl(2)->GetPosition(), (SPoint{16, 8}));
    // An index just outside either end answers null instead of reading past the list.
    EXPECT_EQ(graph.GetControl(-1), nullptr);
    EXPECT_EQ(graph.GetControl(3), nullptr);
    // The F prototype finds its clone by index; another index answers the prototype.
    EXPECT_EQ(protos.m_apValves[0]->FindIndexed(1), graph.GetControl(0));
    EXPECT_EQ(protos.m_apValves[0]->FindIndexed(2), protos.m_apValves[0]);
}

// Going forward from the last valve leads to the first, and backward from the first to the last. A
// start that is not in the tab list, such as pipe 1, or that is no control at all, such as -1 or
// 9, answers -1.
TEST(ManualControlGrids, NeighboursWrapAndSkipTheFocused)
{
    SSchematicPrototypes const protos = MakeSchematicPrototypes(PlainValve);
    CManualControlGraph graph;
    graph.ParseGrid(CManualControlGraph::PrepareGrid({"F1 ~ E1 ~ V1"}), protos.Pointers());
    ASSERT_EQ(graph.GetControlCount(), 5);
    // Controls 0, 2 and 4 are the valves; the pipes are not in the tab list.
    struct
    {
        int m_iFrom;
        bool m_fForward;
        int m_iTo;
    } const aCases[] = {{0, true, 2},  {2, true, 4},   {4, true, 0},  {0, false, 4},
                        {1, true, -1}, {-1, true, -1}, {9, false, -1}};
    for (auto const& c : aCases)
        EXPECT_EQ(graph.GetNeighbour(c.m_iFrom, c.m_fForward), c.m_iTo) << c.m_iFrom;

    CManualControlGraph one;
    one.ParseGrid(CManualControlGraph::PrepareGrid({"F1"}), protos.Pointers());
    // With a single valve the search wraps round to where it began. That valve has the focus and
    // is skipped, so there is no neighbour in either direction.
    one.GetControl(0)->SetFocus();
    EXPECT_EQ(one.GetNeighbour(0, true), -1);
    EXPECT_EQ(one.GetNeighbour(0, false), -1);
}

// Suffixes count as base 36 digits without regard to case: '0' to '9' give 0 to 9, and letters go
// on from 10, so 'z' is 10 + 25 = 35. Other characters give 0xFFFF, no index.
TEST(SchematicControls, SuffixIndexAndOrientation)
{
    struct
    {
        char m_c;
        unsigned int m_uIndex;
    } const aIndexes[] = {{'1', 1},  {'0', 0},      {'a', 10},     {'A', 10},
                          {'z', 35}, {'-', 0xFFFF}, {'\0', 0xFFFF}};
    for (auto const& c : aIndexes)
        EXPECT_EQ(CMCCtrlBitmap::IndexOfSuffix(c.m_c), c.m_uIndex) << c.m_c;

    CMCCtrlBitmap tee(1036, 4, false);
    tee.SetKey('t');
    // The place of a suffix in this string is the frame it chooses: 'u' stands third, so its clone
    // shows frame 2. A suffix that is not in the string, such as 'x', falls back to frame 0.
    tee.SetOrientationKeys("rlud");
    struct
    {
        char m_cSuffix;
        unsigned int m_uFrame;
    } const aFrames[] = {{'r', 0}, {'l', 1}, {'u', 2}, {'d', 3}, {'x', 0}};
    for (auto const& c : aFrames)
    {
        // Clone returns a bare pointer that the caller must delete, hence the unique_ptr.
        std::unique_ptr<CMCControl> p(tee.Clone(SPoint{8, 16}, c.m_cSuffix));
        EXPECT_EQ(static_cast<CMCCtrlBitmap*>(p.get())->GetState(), c.m_uFrame) << c.m_cSuffix;
        EXPECT_EQ(p->GetPosition(), (SPoint{8, 16}));
    }
}

// A ring stays whole whichever member goes first.
TEST(SchematicControls, RingsSurviveAnyOrderOfDestruction)
{
    for (int iFirst = 0; iFirst < 3; ++iFirst)
    {
        auto pProto = std::make_unique<CMCCtrlValve>(false, false, 'F');
        std::unique_ptr<CMCControl> aClones[3] = {
            std::unique_ptr<CMCControl>(pProto->Clone(SPoint{}, '1')),
            std::unique_ptr<CMCControl>(pProto->Clone(SPoint{}, '2')),
            std::unique_ptr<CMCControl>(pProto->Clone(SPoint{}, '3'))};
        // A member that is destroyed has to link its two neighbours to each other, or the walk in
        // FindIndexed would run into freed memory. Its index is then no longer found and the
        // prototype answers for it.
        aClones[iFirst].reset();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pProto->FindIndexed(static_cast<unsigned>(i + 1)),
                      i == iFirst ? pProto.get() : aClones[i].get());
        // The prototype leaves first: the clones still make a ring between themselves.
        pProto.reset();
        CMCCtrlBitmap* pLeft = nullptr;
        for (auto& p : aClones)
            if (p)
                pLeft = static_cast<CMCCtrlBitmap*>(p.get());
        ASSERT_NE(pLeft, nullptr);
        // Two clones are left, so one step from either must reach the other and a second step must
        // come back.
        EXPECT_NE(pLeft->RingNext(), pLeft);
        EXPECT_EQ(pLeft->RingNext()->RingNext(), pLeft);
    }
}

TEST(SchematicControls, BitmapCacheCountsUsesAndTheSharedSurfaceGoesWithTheLast)
{
    // The count belongs to the class, not to an object, so this start from zero holds only while
    // no valve made elsewhere is still alive.
    EXPECT_EQ(CMCBitmapCache::UseCount(1045), 0u);
    {
        CMCCtrlValve a(false, false, 'F');
        auto pB = std::make_unique<CMCCtrlValve>(false, false, 'E');
        // Valves with different keys share one bitmap. Making them only counts their use; the
        // bitmap is loaded and the shared surface made at the first draw.
        EXPECT_EQ(CMCBitmapCache::UseCount(1045), 2u);
        EXPECT_FALSE(CMCBitmapCache::IsLoaded(1045));
        EXPECT_FALSE(CMCCtrlBitmap::HasSharedDC());
        CRecordingDC dc;
        a.Draw(dc);
        EXPECT_TRUE(CMCBitmapCache::IsLoaded(1045));
        EXPECT_TRUE(CMCCtrlBitmap::HasSharedDC());
        pB.reset();
        EXPECT_EQ(CMCBitmapCache::UseCount(1045), 1u);
        EXPECT_TRUE(CMCCtrlBitmap::HasSharedDC());
    }
    EXPECT_EQ(CMCBitmapCache::UseCount(1045), 0u);
    EXPECT_FALSE(CMCCtrlBitmap::HasSharedDC());
}

// The valve's colour passes: the mask in its colour on white, the state frame XORed on
// black; the frame size comes from the strip at the first draw.
TEST(SchematicControls, ValvesColourTheirBlitsByStateAndArming)
{
    struct
    {
        bool m_fOpen;
        bool m_fArmed;
        bool m_fFocused;
        TColorRef m_cr;
    } const aCases[] = {{false, false, false, 0xFFFFFF},
                        {false, true, false, 0x80FFFF},
                        {true, false, false, 0x00C000},
                        {true, true, true, 0x00C000}};
    // An open valve has the same colour whether armed or not; arming shows only on a closed one.
    // Focus leaves the colour alone and moves the source to the second row of the strip.
    for (auto const& c : aCases)
    {
        CMCCtrlValve valve(false, false, 'F');
        std::unique_ptr<CMCControl> p(valve.Clone(SPoint{80, 192}, '1'));
        auto& clone = static_cast<CMCCtrlValve&>(*p);
        clone.SetArmed(c.m_fArmed);
        if (c.m_fOpen)
            clone.Open();
        if (c.m_fFocused)
            clone.SetFocus();
        CRecordingDC dc;
        clone.Draw(dc);
        ASSERT_GE(dc.Ops().size(), 3u) << dc.Listing();
        SDrawOp const& mask = dc.Ops()[0];
        SDrawOp const& state = dc.Ops()[1];
        // Frames are 32 wide and 24 high. The strip has the closed frame at x 0, the open one at
        // 32 and the mask at 64, with the focused row at y 24. An open, focused valve thus takes
        // its mask from (64, 24) and its state from (32, 24).
        int const iRow = c.m_fFocused ? 24 : 0;
        EXPECT_EQ(mask.m_rect, (SRect{80, 192, 112, 216}));
        EXPECT_EQ(mask.m_ptSource, (SPoint{64, iRow}));
        EXPECT_EQ(mask.m_uRop, static_cast<unsigned>(eSrcCopy));
        EXPECT_EQ(mask.m_cr, c.m_cr);
        EXPECT_EQ(mask.m_crBack, 0xFFFFFFu);
        EXPECT_EQ(state.m_ptSource, (SPoint{c.m_fOpen ? 32 : 0, iRow}));
        EXPECT_EQ(state.m_uRop, static_cast<unsigned>(eSrcInvert));
        // XOR with black leaves a pixel as it was, so a black background here keeps the colour the
        // mask laid down. The mask must be drawn first for that reason.
        EXPECT_EQ(state.m_crBack, 0u);
        // The number label above, two thirds along.
        EXPECT_EQ(dc.Ops()[2].m_sText, L"1");
        // In whole numbers 2 * 32 / 3 is 21, so the label starts at x 101, and its top is at y
        // 180.
        EXPECT_EQ(dc.Ops()[2].m_rect.m_left, 80 + 2 * 32 / 3);
        EXPECT_EQ(dc.Ops()[2].m_rect.m_top, 192 - 12);
    }
}

TEST(SchematicControls, ValveMenuCommandsKeysAndActivation)
{
    CMCCtrlValve valve(false, false, 'F');
    EXPECT_EQ(valve.GetMenuId(), 3530u);
    EXPECT_EQ(valve.GetCursorId(), 1046u);
    EXPECT_EQ(CMCCtrlValve(true, true, 'B').GetMenuId(), 3531u);
    auto menuFor = [&]
    {
        auto pMenu = std::make_unique<CMenu>();
        pMenu->AppendItem(eIdValveOpen, L"Open");
        pMenu->AppendItem(eIdValveClose, L"Close");
        // Starts grayed, so finding it enabled later shows that PrepareMenu sets this item too and
        // does not just leave it alone.
        pMenu->AppendItem(eIdValveAux, L"Pulse", CMenu::eGrayed);
        valve.PrepareMenu(*pMenu);
        return pMenu;
    };
    auto grayed = [](CMenu const& m, unsigned int uId)
    { return (m.GetMenuState(uId) & CMenu::eGrayed) != 0; };
    std::unique_ptr<CMenu> pClosed = menuFor();
    EXPECT_FALSE(grayed(*pClosed, eIdValveOpen));
    EXPECT_TRUE(grayed(*pClosed, eIdValveClose));
    EXPECT_FALSE(grayed(*pClosed, eIdValveAux));
    // Activation toggles: the closed valve opens here, and the two calls at the end of the test
    // open it and close it again. On this plain valve the state changes at once.
    valve.Activate(nullptr);
    EXPECT_EQ(valve.GetState(), 1u);
    std::unique_ptr<CMenu> pOpen = menuFor();
    EXPECT_TRUE(grayed(*pOpen, eIdValveOpen));
    EXPECT_FALSE(grayed(*pOpen, eIdValveClose));
    // P and the third command change nothing; the close command closes.
    valve.OnKey('P', false, false);
    valve.OnCommand(eIdValveAux, nullptr);
    valve.OnCommand(4000, nullptr);
    EXPECT_EQ(valve.GetState(), 1u);
    valve.OnCommand(eIdValveClose, nullptr);
    EXPECT_EQ(valve.GetState(), 0u);
    valve.Activate(nullptr);
    valve.Activate(nullptr);
    EXPECT_EQ(valve.GetState(), 0u);
}

// A box with a size keeps it whatever its text: 152 + 56 = 208 and 80 + 24 = 104. A box of size
// zero takes the width of its text as measured on the surface it is drawn on.
TEST(SchematicControls, TextBoxesDrawInTheirSizeOrTheirTextsExtent)
{
    CMCCtrlText sized(SMCSize{56, 24}, 'N', eDtCenter | eDtVCenter);
    sized.SetPosition(152, 80);
    // The result tells whether the text differed from the one held, so setting the same text again
    // answers false.
    EXPECT_TRUE(sized.SetTextIfChanged(L"1.0 L"));
    EXPECT_FALSE(sized.SetTextIfChanged(L"1.0 L"));
    CMCCtrlText free(SMCSize{0, 0}, 'M', 0);
    free.SetPosition(10, 20);
    free.SetText(L"abcd");
    CRecordingDC dc;
    sized.Draw(dc);
    free.Draw(dc);
    std::vector<SDrawOp> texts;
    // Other operations a control may record are left out, so the two entries follow the order of
    // the Draw calls.
    for (SDrawOp const& op : dc.Ops())
        if (op.m_eKind == SDrawOp::eText)
            texts.push_back(op);
    ASSERT_EQ(texts.size(), 2u) << dc.Listing();
    EXPECT_EQ(texts[0].m_rect, (SRect{152, 80, 208, 104}));
    // The single line flag was not given to the constructor; the drawing adds it.
    EXPECT_EQ(texts[0].m_uFormat, static_cast<unsigned>(eDtCenter | eDtVCenter | eDtSingleLine));
    int const iWidth = dc.TextWidth(L"abcd");
    // Without this a measured width of zero would let an empty box pass the next check.
    EXPECT_GT(iWidth, 0);
    EXPECT_EQ(texts[1].m_rect.m_right, 10 + iWidth);
}
} // namespace
