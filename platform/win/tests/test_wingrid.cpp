// What the grid does for a person's input: the messages and notifications of a click, the
// arrows and an edit begun and ended, as a message-sequence table; how the key that begins
// an edit decides the editor's text and selection; suspended drawing; combo cells.
#include "windc.h"
#include "wingrid.h"
#include "winlists.h"
#include "winpaint.h"
#include "wintesting.h"

#include <string>
#include <vector>

namespace
{
constexpr int s_iGridId = 10;

// The grid's parent: notes what the grid tells it, with the cell as row * 10 + column.
class CGridParent : public CSubclassWnd
{
public:
    CMessageSequence* m_pSeq = nullptr;

protected:
    TLResult WindowProc(CWnd&, SMessage const& msg, CNextHook const& next) override
    {
        auto const* p = reinterpret_cast<SNmGridView const*>(msg.m_lParam);
        if (msg.m_uMsg == eWmNotify && p && m_pSeq)
        {
            char const* psz = p->m_hdr.m_iCode == eGvnSelChanged     ? "SelChanged"
                              : p->m_hdr.m_iCode == eGvnEndLabelEdit ? "EndLabelEdit"
                                                                     : "other";
            m_pSeq->Note(psz, static_cast<TWParam>(p->m_iRow * 10 + p->m_iColumn));
        }
        return next(msg);
    }
};

SSeqEntry Noted(char const* psz, int iCell)
{
    return SSeqEntry{-1, psz, eNote | eWParam, static_cast<TWParam>(iCell), 0};
}

class CWinGridTest : public CWinTest
{
protected:
    CWinGridTest() : m_grid(4, 3, 1, 1)
    {
        CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
        pTop->MoveWindow(SRect{0, 0, 400, 200});
        m_parent.SubclassWindow(m_model, pTop->GetHandle());
        m_grid.Create(m_model, pTop->GetHandle(), s_iGridId, SRect{10, 10, 300, 110});
        for (int r = 1; r < 4; ++r)
            for (int c = 1; c < 3; ++c)
                m_grid.SetItemText(r, c, L"v" + std::to_wstring(r) + std::to_wstring(c));
    }
    void Play() { PlayScript(m_model, m_input); }
    SPoint Middle(int iRow, int iColumn) const
    {
        SRect const r = m_grid.GetCellRect(iRow, iColumn);
        return SPoint{(r.m_left + r.m_right) / 2, (r.m_top + r.m_bottom) / 2};
    }
    TWndHandle Grid() const { return m_grid.GetSafeHwnd(); }
    CWnd* Editor() const { return m_model.FromHandle(m_grid.GetInPlaceWnd()); }

    CGridParent m_parent;
    CGridCtrl m_grid;
};

TEST_F(CWinGridTest, AClickTheArrowsAndAnEditGiveTheirMessages)
{
    CMessageSequence seq(m_model);
    seq.Only({eWmSetFocus, eWmKillFocus, eWmChar, eWmNotify, eWmClose});
    m_parent.m_pSeq = &seq;
    m_input.ClickAt(Middle(1, 1), Grid()).Key(eVkRight).Key(eVkDown).Type(L"7").Key(eVkReturn);
    Play();

    EXPECT_SEQUENCE(seq, {
                             SentW(s_iGridId, eWmSetFocus, 0), // the click takes the focus...
                             SentW(1, eWmNotify, s_iGridId),   // ...and selects the cell
                             Noted("SelChanged", 11),
                             SentW(1, eWmNotify, s_iGridId), // Right
                             Noted("SelChanged", 12),
                             SentW(1, eWmNotify, s_iGridId), // Down
                             Noted("SelChanged", 22),
                             // A character begins the edit: the editor takes the focus
                             // and is handed the character.
                             {s_iGridId, "eWmChar", ePosted | eWParam, L'7', 0},
                             Sent(s_iGridId, eWmKillFocus),
                             Sent(s_iInPlaceId, eWmSetFocus),
                             {s_iInPlaceId, "eWmChar", ePosted | eWParam, L'7', 0},
                             // Enter gives the focus back: the editor's text goes to the
                             // grid, the grid tells its parent, the editor closes.
                             {s_iInPlaceId, "eWmChar", ePosted | eWParam, L'\r', 0},
                             Sent(s_iInPlaceId, eWmKillFocus),
                             SentW(s_iGridId, eWmNotify, s_iInPlaceId),
                             SentW(1, eWmNotify, s_iGridId),
                             Noted("EndLabelEdit", 22),
                             Sent(s_iGridId, eWmSetFocus),
                             Posted(s_iInPlaceId, eWmClose),
                         });
    EXPECT_EQ(m_grid.GetItemText(2, 2), L"7");
    EXPECT_EQ(m_grid.GetFocusCell(), (SCellId{2, 2}));
    EXPECT_TRUE(m_grid.GetItemState(2, 2) & eGvisModified);
    EXPECT_FALSE(m_grid.GetItemState(1, 2) & eGvisModified);
    EXPECT_FALSE(m_grid.IsEditing());
    EXPECT_EQ(m_model.FromHandle(Grid())->GetChildren().size(), 0u); // the editor has gone
}

// The key that begins an edit of the cell "v11": the editor's text and selection at once,
// and the cell's text after typing "x" and Enter.
struct SBeginCase
{
    char const* m_pszName;
    std::function<void(CScriptedInput&, SPoint)> m_begin;
    std::wstring m_sEditor;
    int m_iSelStart;
    int m_iSelEnd;
    std::wstring m_sAfter;
};

class CBeginCases : public CWinGridTest, public testing::WithParamInterface<SBeginCase>
{
};

TEST_P(CBeginCases, DecideTheEditorsSelection)
{
    SBeginCase const& c = GetParam();
    m_input.ClickAt(Middle(1, 1), Grid());
    c.m_begin(m_input, Middle(1, 1));
    Play();
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->GetText(), c.m_sEditor);
    EXPECT_EQ(Editor()->GetSelStart(), c.m_iSelStart);
    EXPECT_EQ(Editor()->GetSelEnd(), c.m_iSelEnd);
    EXPECT_EQ(Editor()->GetRect(), m_grid.GetCellRect(1, 1));
    m_input.Type(L"x").Key(eVkReturn);
    Play();
    EXPECT_EQ(m_grid.GetItemText(1, 1), c.m_sAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Grid, CBeginCases,
    testing::Values(
        SBeginCase{"Enter", [](CScriptedInput& in, SPoint) { in.Key(eVkReturn); }, L"v11", 3, 3,
                   L"v11x"},
        SBeginCase{"F2", [](CScriptedInput& in, SPoint) { in.Key(eVkF2); }, L"v11", 3, 3, L"v11x"},
        SBeginCase{"ClickOnTheFocusCell", [](CScriptedInput& in, SPoint pt) { in.ClickAt(pt, 0); },
                   L"v11", 3, 3, L"v11x"},
        SBeginCase{"Backspace", [](CScriptedInput& in, SPoint) { in.Key(eVkBack); }, L"v1", 2, 2,
                   L"v1x"},
        SBeginCase{"Space", [](CScriptedInput& in, SPoint) { in.Type(L" "); }, L"v11", 0, 3, L"x"},
        // Characters whose codes are those of keys (F2, the arrows) replace the text.
        SBeginCase{"LetterQ", [](CScriptedInput& in, SPoint) { in.Type(L"q"); }, L"q", 1, 1, L"qx"},
        SBeginCase{"Parenthesis", [](CScriptedInput& in, SPoint) { in.Type(L"("); }, L"(", 1, 1,
                   L"(x"},
        SBeginCase{"Digit", [](CScriptedInput& in, SPoint) { in.Type(L"7"); }, L"7", 1, 1, L"7x"}),
    [](auto const& info) { return std::string(info.param.m_pszName); });

TEST_F(CWinGridTest, ClickOnTheFocusCellEditsOnlyWhenTheGridHadTheFocus)
{
    // The first click focuses the grid and selects; only a second one begins an edit.
    m_input.ClickAt(Middle(2, 1), Grid());
    Play();
    EXPECT_FALSE(m_grid.IsEditing());
    EXPECT_EQ(m_grid.GetFocusCell(), (SCellId{2, 1}));
    m_input.ClickAt(Middle(0, 1), Grid()).ClickAt(Middle(2, 2), Grid());
    Play();
    EXPECT_FALSE(m_grid.IsEditing()); // a fixed cell is not selected
    EXPECT_EQ(m_grid.GetFocusCell(), (SCellId{2, 2}));
    m_input.ClickAt(Middle(2, 2), Grid());
    Play();
    EXPECT_EQ(m_grid.GetEditCell(), (SCellId{2, 2}));
}

struct SEndCase
{
    char const* m_pszName;
    unsigned int m_uKey;
    std::wstring m_sCell;
    bool m_fGridFocused;
};

class CEndCases : public CWinGridTest, public testing::WithParamInterface<SEndCase>
{
};

TEST_P(CEndCases, EndTheEdit)
{
    SEndCase const& c = GetParam();
    CWnd* pTop = m_model.FromHandle(Grid())->GetParent();
    CWnd* pOther = Create(EWndKind::eEdit, 20, pTop->GetHandle());
    m_input.ClickAt(Middle(1, 1), Grid()).Type(L"ab");
    if (c.m_uKey)
        m_input.Key(c.m_uKey);
    else
        m_input.Call([&] { m_model.SetFocus(pOther->GetHandle()); });
    Play();
    EXPECT_FALSE(m_grid.IsEditing());
    EXPECT_EQ(m_grid.GetItemText(1, 1), c.m_sCell);
    EXPECT_EQ(m_model.GetFocus() == Grid(), c.m_fGridFocused);
}

INSTANTIATE_TEST_SUITE_P(Grid, CEndCases,
                         testing::Values(SEndCase{"Enter", eVkReturn, L"ab", true},
                                         SEndCase{"Tab", eVkTab, L"ab", true},
                                         SEndCase{"EscapeTakesNothing", eVkEscape, L"v11", true},
                                         SEndCase{"FocusElsewhere", 0, L"ab", false}),
                         [](auto const& info) { return std::string(info.param.m_pszName); });

TEST_F(CWinGridTest, ARefusedTextStaysOutAndTheCellKeepsItsState)
{
    class CPickyGrid : public CGridCtrl
    {
    public:
        CPickyGrid() : CGridCtrl(3, 3, 1, 1) {}
        bool ValidateEdit(int, int, std::wstring const& s) override { return s != L"no"; }
    };
    CPickyGrid grid;
    grid.Create(m_model, m_model.FromHandle(Grid())->GetParent()->GetHandle(), 11,
                SRect{10, 120, 300, 190});
    grid.SetItemText(1, 1, L"yes");
    m_input.ClickAt(Middle(1, 1), grid.GetSafeHwnd()).Type(L"no").Key(eVkReturn);
    Play();
    EXPECT_EQ(grid.GetItemText(1, 1), L"yes");
    EXPECT_FALSE(grid.GetItemState(1, 1) & eGvisModified);
}

TEST_F(CWinGridTest, SuspendedDrawingPaintsNothingAndRepaintsOnceOnResume)
{
    int iInvalidated = 0;
    SWinDriver driver;
    driver.m_fnInvalidate = [&](CWnd const& wnd) { iInvalidated += wnd.GetHandle() == Grid(); };
    m_model.SetDriver(driver);
    m_grid.SetRedraw(false);
    for (int r = 1; r < 4; ++r)
        m_grid.SetItemText(r, 1, L"new");
    m_grid.SetItemBkColour(1, 1, MakeRgb(255, 0, 0));
    CRecordingDC dc;
    PaintWindow(*m_model.FromHandle(Grid()), dc);
    EXPECT_TRUE(dc.Ops().empty());
    EXPECT_EQ(iInvalidated, 0);
    m_grid.SetRedraw(true);
    EXPECT_EQ(iInvalidated, 1);
    m_grid.SetRedraw(false);
    m_grid.SetRedraw(true); // nothing changed meanwhile
    EXPECT_EQ(iInvalidated, 1);
    // The message of a redraw lock does the same.
    m_model.SendMessage(Grid(), eWmSetRedraw, 0);
    m_grid.SetItemText(2, 2, L"x");
    m_model.SendMessage(Grid(), eWmSetRedraw, 1);
    EXPECT_EQ(iInvalidated, 2);
    m_model.SetDriver(SWinDriver{});
}

TEST_F(CWinGridTest, PaintsHeadersCellsAndTheFocusCell)
{
    m_grid.SetItemText(0, 1, L"Name");
    m_grid.SetItemFgColour(2, 1, MakeRgb(255, 0, 0));
    m_input.ClickAt(Middle(1, 2), Grid());
    Play();
    CRecordingDC dc;
    PaintWindow(*m_model.FromHandle(Grid()), dc);
    auto const find = [&](std::wstring const& s) -> SDrawOp const*
    {
        for (SDrawOp const& op : dc.Ops())
            if (op.m_eKind == SDrawOp::eText && op.m_sText == s)
                return &op;
        return nullptr;
    };
    ASSERT_NE(find(L"Name"), nullptr);
    EXPECT_TRUE(find(L"Name")->m_uFormat & eDtCenter); // a heading
    EXPECT_EQ(find(L"v21")->m_cr, MakeRgb(255, 0, 0));
    EXPECT_EQ(find(L"v11")->m_cr, 0u);
    SRect const rFocus = m_grid.GetCellRect(1, 2);
    int iFrames = 0;
    for (SDrawOp const& op : dc.Ops())
        iFrames += op.m_eKind == SDrawOp::eFrame && op.m_rect.m_left == rFocus.m_left &&
                   op.m_rect.m_top == rFocus.m_top;
    EXPECT_EQ(iFrames, 1) << dc.Listing();
}

TEST_F(CWinGridTest, AComboCellTakesAnOptionFromItsList)
{
    m_grid.SetCellType(2, 2, CGridCtrl::CellType<CGridCellCombo>());
    auto* pCombo = dynamic_cast<CGridCellCombo*>(m_grid.GetCell(2, 2));
    ASSERT_NE(pCombo, nullptr);
    EXPECT_EQ(pCombo->GetText(), L"v22"); // the new type keeps the text
    pCombo->SetOptions({L"Argon", L"Helium", L"Nitrogen"});
    m_grid.SetItemText(2, 2, L"Helium");
    m_input.ClickAt(Middle(2, 2), Grid()).Key(eVkF2);
    Play();
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->GetKind(), EWndKind::eComboBox);
    EXPECT_EQ(Editor()->GetText(), L"Helium");
    m_input.Key(eVkDown).Key(eVkReturn);
    Play();
    EXPECT_EQ(m_grid.GetItemText(2, 2), L"Nitrogen");
    // A character picks the next option beginning with it; Escape takes nothing.
    m_input.Type(L"a");
    Play();
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->GetText(), L"Argon");
    m_input.Key(eVkEscape);
    Play();
    EXPECT_EQ(m_grid.GetItemText(2, 2), L"Nitrogen");
}

TEST_F(CWinGridTest, TemplatesHoldGrids)
{
    SDialogTemplate tmpl;
    ASSERT_TRUE(LoadDialogTemplate(m_model, 503, tmpl));
    TWndHandle const hDlg = m_model.CreateDialogIndirect(tmpl, 0, nullptr);
    CWnd* pGrid = m_model.FromHandle(hDlg)->GetDlgItem(205);
    ASSERT_NE(pGrid, nullptr);
    EXPECT_EQ(pGrid->GetKind(), EWndKind::eGrid);
    EXPECT_EQ(pGrid->GetStyle() & eWsBorder, eWsBorder);
    CGridCtrl grid(2, 2, 1, 1);
    EXPECT_TRUE(grid.SubclassDlgItem(205, *m_model.FromHandle(hDlg)));
    EXPECT_EQ(GridCtrlOf(*pGrid), &grid);
    m_model.DestroyWindow(hDlg);
}
} // namespace
