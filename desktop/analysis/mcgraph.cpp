/*
 * Turns a character grid into the controls of a schematic. ChooseGrid picks the layout,
 * ManualControlGrid gives its rows, and ParseGrid clones a prototype at each key it knows, then
 * sorts the clones for drawing and builds the tab list. The graph owns the clones, while the
 * prototypes made here belong to SSchematicPrototypes and are only borrowed for the parse. A
 * placed clone is reached afterwards by its index or through its prototype's ring, so a caller
 * that wants it that way must keep the prototypes.
 */
#include "mcgraph.h"

#include <algorithm>

CManualControlGraph::~CManualControlGraph()
{
    DeleteControls();
}

// Both lists are emptied before the first delete, so the graph holds no pointer to a dead control
// while destructors run.
void CManualControlGraph::DeleteControls()
{
    m_tabs.clear();
    std::vector<CMCControl*> const controls = std::move(m_controls);
    // A moved-from vector has an unspecified content, so it is cleared explicitly.
    m_controls.clear();
    for (CMCControl* p : controls)
        delete p;
}

// Gives each row the closing NUL at which ParseGrid stops.
std::vector<std::string> CManualControlGraph::PrepareGrid(std::vector<std::string> const& rows)
{
    std::vector<std::string> out = rows;
    for (std::string& s : out)
        s.push_back('\0');
    return out;
}

// Replaces whatever was placed before; pointers to earlier controls are dead after this call, even
// when rows is empty. Prototypes are matched in order, so the first with a given key wins, and
// null entries are passed over.
void CManualControlGraph::ParseGrid(std::vector<std::string> const& rows,
                                    std::vector<CMCControl*> const& prototypes)
{
    DeleteControls();
    if (rows.empty())
        return;
    // Every row as long as the first, its NUL included.
    std::size_t const nLength = rows[0].size();
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        std::string row = rows[r];
        // A shorter row is filled with NULs and a longer one cut, so the first row sets the width
        // for all. The size test in the loop covers a cut row that has lost its NUL.
        row.resize(nLength, '\0');
        for (std::size_t c = 0; c < row.size() && row[c] != '\0'; ++c)
        {
            char const ch = row[c];
            // Blanks and the dashes that sketch the outlines of boxes place nothing. As a suffix
            // they would still be taken, because that is read further down without this test.
            if (ch == ' ' || ch == '-')
                continue;
            auto it = std::find_if(prototypes.begin(), prototypes.end(),
                                   [ch](CMCControl* p) { return p && p->GetKey() == ch; });
            if (it == prototypes.end())
                continue;
            char cSuffix = 0;
            // Steps over the suffix so that it is not read as a key: in "el" the 'l' only selects
            // the frame of 'e'. At the end of a row the suffix stays 0.
            if ((*it)->TakesSuffix() && c + 1 < row.size() && row[c + 1] != '\0')
                cSuffix = row[++c];
            // One cell is 8 pixels, and c already stands on the suffix if there was one. "X1" at
            // column 2 of row 9 in s_gridA leaves c at 3 and gives (16, 72).
            SPoint const pt{static_cast<int>(8 * (cSuffix ? c - 1 : c)), static_cast<int>(8 * r)};
            if (CMCControl* p = (*it)->Clone(pt, cSuffix))
                m_controls.push_back(p);
        }
    }
    // Stable, so that controls of equal draw order keep the order of the grid, top to bottom and
    // left to right.
    std::stable_sort(m_controls.begin(), m_controls.end(),
                     [](CMCControl* a, CMCControl* b)
                     { return a->GetDrawOrder() < b->GetDrawOrder(); });
    // Must follow the sort, since ties in tab order are settled by the order of m_controls.
    BuildTabList();
}

// Disabled controls are listed too; GetNeighbour skips them, so enabling or disabling one does not
// need a new list.
void CManualControlGraph::BuildTabList()
{
    m_tabs.clear();
    for (CMCControl* p : m_controls)
        if (p->IsSelectable())
            m_tabs.push_back(p);
    std::stable_sort(m_tabs.begin(), m_tabs.end(),
                     [](CMCControl* a, CMCControl* b)
                     { return a->GetTabOrder() < b->GetTabOrder(); });
}

// An index out of range gives null, so the -1 from IndexOf or GetNeighbour may be passed straight
// in.
CMCControl* CManualControlGraph::GetControl(int i) const
{
    return i >= 0 && i < GetControlCount() ? m_controls[static_cast<std::size_t>(i)] : nullptr;
}

int CManualControlGraph::IndexOf(CMCControl const* p) const
{
    auto it = std::find(m_controls.begin(), m_controls.end(), p);
    return it == m_controls.end() ? -1 : static_cast<int>(it - m_controls.begin());
}

// Both i and the result are indices into m_controls, though the walk goes through m_tabs. Gives -1
// when control i is missing, not selectable or disabled, or when no candidate is left.
int CManualControlGraph::GetNeighbour(int i, bool fForward) const
{
    CMCControl* p = GetControl(i);
    if (!p || !p->IsSelectable() || !p->IsEnabled())
        return -1;
    auto it = std::find(m_tabs.begin(), m_tabs.end(), p);
    if (it == m_tabs.end())
        return -1;
    int const n = static_cast<int>(m_tabs.size());
    int iPos = static_cast<int>(it - m_tabs.begin());
    // Gives up after the second wrap.
    for (int iWraps = 0;;)
    {
        iPos += fForward ? 1 : -1;
        if (iPos >= n || iPos < 0)
        {
            // The first wrap continues at the other end: with 3 tabs, forward from 2 goes to 3 and
            // then to 0. The second shows that the whole list has been seen, which ends the loop
            // when every tab is disabled or focused.
            if (++iWraps == 2)
                return -1;
            iPos = iPos >= n ? 0 : n - 1;
        }
        CMCControl* q = m_tabs[static_cast<std::size_t>(iPos)];
        if (!q)
            return -1;
        // The walk also comes back to the starting control, so a lone tab that does not have the
        // focus is its own neighbour; once focused it gives -1.
        if (q->IsSelectable() && q->IsEnabled() && !q->IsFocused())
            return IndexOf(q);
    }
}

// The first flag selects the pair of layouts in which the 'C' chamber stands to the left of 'S';
// the second selects the member of the pair that has the 'B' valve. Both true gives eC, both false
// eA.
EManualLayout ChooseGrid(bool fReversePlumbed, bool fLargeCellOrHighPressure)
{
    if (fReversePlumbed)
        return fLargeCellOrHighPressure ? EManualLayout::eC : EManualLayout::eD;
    return fLargeCellOrHighPressure ? EManualLayout::eB : EManualLayout::eA;
}

namespace
{
// Each character is one 8 x 8 cell and the 29 rows make 232 pixels. A key marks the top left
// corner of its control; digits after a key are its index, and r, l or u after 'e', 'k' or 't'
// choose the frame. When editing, keep the rows equally long, because the first one sets the
// width.
std::vector<std::string> const s_gridA = {
    "                                                            ",
    "                                                            ",
    "                                                            ",
    "                 S1-----------                              ",
    "                 -           -                              ",
    "                 -           -      C1-------               ",
    "                 -           -      -       -               ",
    "                 -           -      -       -               ",
    "                 -           -      -       -               ",
    "  X1----------   -           -      -       -               ",
    "  -          -~~~- N1        -      -       -               ",
    "  ------------   -           -      -       -               ",
    "   M1            -           -      -       -               ",
    "                 -           -      -       -               ",
    "                 -           -      -       -               ",
    "  T1----------   -           -      -       -               ",
    "  -          -   -           -      -       -               ",
    "  ------------   -           -      -       -               ",
    "                 -           -      ---------               ",
    "                 -------------        |  |                  ",
    "                   |    |             |  |                  ",
    "                   |    |             |  |                  ",
    "    >              |    |             |  |           >      ",
    "                   |    |             |  |                  ",
    "          F1--     |    |     E1--    |  |      V1--        ",
    "   =====~~-  -~~==~el   er~=~~-  -~~=~el er~==~~-  -~~===   ",
    "          ----                ----              ----        ",
    "                                                            ",
    "                                                            ",
};
// As s_gridA, with the 'B' valve and its pipes added between the 'C' chamber and the bottom line.
// In "kr~tl" the pieces are 'k' in frame 0, '~', and 't' in frame 1; "tu" below is 't' in frame 2.
std::vector<std::string> const s_gridB = {
    "                                                          ",
    "                                                          ",
    "                                                          ",
    "                 S1-----------                            ",
    "                 -           -                            ",
    "                 -           -      C1--------            ",
    "                 -           -      -        -            ",
    "                 -           -      -        -            ",
    "                 -           -      -        -            ",
    "  X1----------   -           -      -        -            ",
    "  -          -~~~- N1        -      -        -            ",
    "  ------------   -           -      -        -            ",
    "   M1            -           -      -        -            ",
    "                 -           -      -        -            ",
    "                 -           -      -        -            ",
    "  T1----------   -           -      -        -            ",
    "  -          -   -           -      -        -            ",
    "  ------------   -           -      -        -            ",
    "                 -           -      ----------            ",
    "                 -------------        |  |                ",
    "                   |    |          kr~tl |                ",
    "                   |    |         B1--|  |                ",
    "    >              |    |         -  -_  |          >     ",
    "                   |    |         ----_  |                ",
    "          F1 -     |    |     E1-- |  |  |     V1--       ",
    "   =====~~-  -~~==~el   er~=~~-  -=tu~el er~=~~-  -~~==   ",
    "          ----                ----              ----      ",
    "                                                          ",
    "                                                          ",
};
// The 'C' chamber is on the left here, and the 'B' valve hangs below 'S'.
std::vector<std::string> const s_gridC = {
    "                                                           ",
    "                                                           ",
    "                                                           ",
    "                                  S1-----------            ",
    "                 C1---------      -           -            ",
    "                 -         -      -           -            ",
    "                 -         -      -           -            ",
    "                 -         -      -           -            ",
    "                 -         -      -           -            ",
    "                 -         -      -           -            ",
    "  X1----------   -         -      -           -            ",
    "  -          -~~~-         -      - N1        -            ",
    "  ------------   -         -      -           -            ",
    "   M1            -         -      -           -            ",
    "                 -         -      -           -            ",
    "                 -         -      -           -            ",
    "  T1----------   -         -      -           -            ",
    "  -          -   -----------      -           -            ",
    "  ------------     |  |           -           -            ",
    "                   |  |           -------------            ",
    "                   |  |            |  |   |                ",
    "                   |  |           B1--|   |                ",
    "    >              |  |           -  -_   |          >     ",
    "                   |  |           ----_   |                ",
    "          F1 -     |  |     E1--   |  |   |     V1--       ",
    "   =====~~-  -~~==~el er~=~~-  -~~=tu~el  er~=~~-  -~~==   ",
    "          ----              ----                ----       ",
    "                                                           ",
    "                                                           ",
};
// The chambers stand as in s_gridC, but without the 'B' valve, so its prototype is not cloned.
std::vector<std::string> const s_gridD = {
    "                                                            ",
    "                                                            ",
    "                                                            ",
    "                                  S1-----------             ",
    "                 C1---------      -           -             ",
    "                 -         -      -           -             ",
    "                 -         -      -           -             ",
    "                 -         -      -           -             ",
    "                 -         -      -           -             ",
    "                 -         -      -           -             ",
    "  X1----------   -         -      -           -             ",
    "  -          -~~~-         -      - N1        -             ",
    "  ------------   -         -      -           -             ",
    "   M1            -         -      -           -             ",
    "                 -         -      -           -             ",
    "                 -         -      -           -             ",
    "  T1----------   -         -      -           -             ",
    "  -          -   -----------      -           -             ",
    "  ------------     |  |           -           -             ",
    "                   |  |           -------------             ",
    "                   |  |             |    |                  ",
    "                   |  |             |    |                  ",
    "    >              |  |             |    |           >      ",
    "                   |  |             |    |                  ",
    "          F1 -     |  |     E1--    |    |      V1--        ",
    "   =====~~-  -~~==~el er~=~~-  -~~=~el   er~==~~-  -~~===   ",
    "          ----              ----                ----        ",
    "                                                            ",
    "                                                            ",
};
} // namespace

// The rows come without a closing NUL, which PrepareGrid adds. The reference is to static data and
// stays valid for the run of the program.
std::vector<std::string> const& ManualControlGrid(EManualLayout eLayout)
{
    switch (eLayout)
    {
    case EManualLayout::eB:
        return s_gridB;
    case EManualLayout::eC:
        return s_gridC;
    case EManualLayout::eD:
        return s_gridD;
    // Shares the final return, so a value outside the enumeration also gets the first grid.
    case EManualLayout::eA:
        break;
    }
    return s_gridA;
}

// Borrowed pointers in the order of m_all, valid while this object keeps its prototypes.
std::vector<CMCControl*> SSchematicPrototypes::Pointers() const
{
    std::vector<CMCControl*> out;
    for (auto const& p : m_all)
        out.push_back(p.get());
    return out;
}

// Makes one prototype for each kind and records those the caller needs to address later. The
// recorded pointers are to prototypes, not to placed controls: the clone marked "X1" is found by
// asking m_pPressure for index 1 with FindIndexed.
SSchematicPrototypes MakeSchematicPrototypes(TMakeValve const& makeValve)
{
    SSchematicPrototypes protos;
    // The returned pointer stays valid as m_all grows, because growth moves the owning pointers
    // and not the controls.
    auto add = [&](std::unique_ptr<CMCControl> p) -> CMCControl*
    {
        protos.m_all.push_back(std::move(p));
        return protos.m_all.back().get();
    };
    // A piece with one row, so it cannot be selected. Null for pszOrient means that it takes no
    // suffix, and the next character in the grid is read as a key of its own.
    auto plain = [&](char cKey, unsigned int uBitmap, unsigned int uFrames, char const* pszOrient)
    {
        auto p = std::make_unique<CMCCtrlBitmap>(uBitmap, uFrames, false);
        p->SetKey(cKey);
        if (pszOrient)
            p->SetOrientationKeys(pszOrient);
        add(std::move(p));
    };
    plain('|', 1030, 1, nullptr);
    plain('/', 1031, 1, nullptr);
    plain('~', 1032, 1, nullptr);
    plain('`', 1033, 1, nullptr);
    plain('=', 1034, 1, nullptr);
    plain('_', 1052, 1, nullptr);
    // The number of frames must match the length of the key string, as the position of a suffix in
    // it is used as the frame: r, l, u, d give 0 to 3.
    plain('t', 1036, 4, "rlud");
    plain('k', 1020, 2, "rl");
    plain('e', 1021, 2, "rl");
    plain('y', 1050, 1, nullptr);
    plain('r', 1023, 1, nullptr);
    plain('.', 1054, 1, nullptr);
    plain('*', 1055, 1, nullptr);
    plain('[', 1056, 1, nullptr);
    plain('!', 1057, 1, nullptr);
    // The position in this array is the valve number handed to makeValve and the index into
    // m_apValves, so the order must not change on its own.
    char const acValves[] = {'F', 'E', 'V', 'B'};
    for (int i = 0; i < 4; ++i)
    {
        // The second argument is true for 'B' alone, the valve that stands in a vertical run of
        // pipe in grids B and C.
        std::unique_ptr<CMCCtrlValve> p = makeValve(i, i == 3, acValves[i]);
        // Taken before the move, after which p is empty.
        protos.m_apValves[i] = p.get();
        add(std::move(p));
    }
    add(std::make_unique<CMCCtrlChamber>(4008, 'S'));
    // The cast holds because add returns the very object made in this call. 56 x 24 pixels are 7 x
    // 3 cells.
    protos.m_pCellVolume = static_cast<CMCCtrlText*>(
        add(std::make_unique<CMCCtrlText>(SMCSize{56, 24}, 'N', eDtCenter | eDtVCenter)));
    add(std::make_unique<CMCCtrlChamber>(4009, 'C'));
    // 96 x 24 pixels are 12 x 3 cells, the box sketched by "T1----------" and the two rows below
    // it. Change one and the other no longer fits. The pressure readout follows the same measure.
    protos.m_pTemperature = static_cast<CMCCtrlBorderText*>(add(std::make_unique<CMCCtrlBorderText>(
        SMCSize{96, 24}, SPoint{0, 2}, 2, eDtRight, 'T', eDtSingleLine)));
    protos.m_pPressure = static_cast<CMCCtrlBorderText*>(add(std::make_unique<CMCCtrlBorderText>(
        SMCSize{96, 24}, SPoint{0, 2}, 2, eDtRight, 'X', eDtSingleLine)));
    // Format 0 sets the text left and at the top, without a frame; 112 pixels are 14 cells.
    protos.m_pMaxPressure =
        static_cast<CMCCtrlText*>(add(std::make_unique<CMCCtrlText>(SMCSize{112, 24}, 'M', 0)));
    plain('>', 4010, 1, nullptr);
    return protos;
}
