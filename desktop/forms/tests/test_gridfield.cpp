// The grid field on a plain owner view and in a form dialog: editing cells in place with the
// keys that begin and end an edit, refused characters and the text limit, rejected texts
// with their red cell and corner mark, the form's OK refused meanwhile, the current cell
// with its column's hint, and the refresh of the described columns.
#include "baseview.h"
#include "dialogfont.h"
#include "formdialog.h"
#include "formstesting.h"
#include "gridfield.h"
#include "inplaceedit.h"
#include "windc.h"

#include <cwctype>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int s_iGridId = 1200;
constexpr int s_iOtherId = 1300;

std::string Narrow(std::wstring const& s)
{
    std::string n;
    for (wchar_t c : s)
        n += static_cast<char>(c);
    return n;
}

using TLog = std::vector<std::string>;

// Three rows of a name (not empty) and a volume (digits); what the field asks and writes
// goes into the log.
class CGasData : public CVXGridData
{
public:
    explicit CGasData(TLog& log) : m_log(log) {}

    void Load() override
    {
        m_log.push_back("load");
        CVXGridField& grid = *GetGrid();
        grid.SetRowCount(1 + static_cast<int>(m_rows.size()));
        grid.SetColumnCount(3);
        for (std::size_t i = 0; i < m_rows.size(); ++i)
        {
            int const r = static_cast<int>(i) + 1;
            grid.SetItemText(r, 0, std::to_wstring(r));
            grid.SetItemText(r, 1, m_rows[i][0]);
            grid.SetItemText(r, 2, m_rows[i][1]);
        }
    }
    bool ValidateCellText(int, int iColumn, CStr const& sText) override
    {
        if (sText.IsEmpty())
            return false;
        if (iColumn == 1)
            for (wchar_t c : sText.Text())
                if (!std::iswdigit(static_cast<wint_t>(c)))
                    return false;
        return true;
    }
    void SetCellText(int iRow, int iColumn, CStr const& sText) override
    {
        m_log.push_back("write " + std::to_string(iRow) + "," + std::to_string(iColumn) + "=" +
                        Narrow(sText.Text()));
        m_rows[static_cast<std::size_t>(iRow)][static_cast<std::size_t>(iColumn)] = sText.Text();
    }
    void OnCurrentCellState(bool fValid) override
    {
        m_log.push_back(fValid ? "state valid" : "state invalid");
    }
    void OnComboCellSelected(int iRow, int iColumn) override
    {
        m_log.push_back("combo " + std::to_string(iRow) + "," + std::to_string(iColumn));
    }
    void OnSelectionChanged() override { m_log.push_back("selection"); }
    void OnKey(unsigned int uKey, unsigned int, unsigned int) override
    {
        m_log.push_back("key " + std::to_string(uKey));
    }

    TLog& m_log;
    std::vector<std::vector<std::wstring>> m_rows{
        {L"Argon", L"12"}, {L"Helium", L"7"}, {L"Nitrogen", L"300"}};
};

// A cell that refuses letters, and one that checks its text while it is edited.
class CNoLettersCell : public CVXBaseGridCell
{
public:
    bool AcceptsChar(wchar_t c) override { return !std::iswalpha(static_cast<wint_t>(c)); }
};

class CLiveDigitsCell : public CVXBaseGridCell
{
public:
    bool OnTextChanged(int, int, std::wstring const& sText) override
    {
        SetError(sText.empty() ||
                 !std::all_of(sText.begin(), sText.end(),
                              [](wchar_t c) { return std::iswdigit(static_cast<wint_t>(c)); }));
        return true;
    }
};

class CCountingCell : public CVXBaseGridCell
{
public:
    void RefreshValue() override { ++ms_iRefreshed; }
    static int ms_iRefreshed;
};
int CCountingCell::ms_iRefreshed = 0;

// The field, with the editor's error reports in the log.
class CLoggingGridField : public CVXGridField
{
public:
    CLoggingGridField(int iId, CVXGridData* pData, TLog& log) : CVXGridField(iId, pData), m_log(log)
    {
        AddColumn(std::make_unique<CVXGridColumn>(0, CStr(L"Name"), CStr(L"The gas")));
        AddColumn(std::make_unique<CVXGridColumn>(1, CStr(L"Volume"), CStr(L"In cm3")));
    }
    void OnEditErrorState(bool fError) override
    {
        m_log.push_back(fError ? "editor error" : "editor fine");
    }

    TLog& m_log;
};

// A plain view with the grid window and an edit to take the focus elsewhere.
class CGridOwner : public CSubclassWnd, public CVXBaseView
{
public:
    CGridOwner(CWinModel& model, TLog& log) : m_log(log)
    {
        SCreateParams params;
        params.m_uStyle = eWsPopup | eWsVisible;
        params.m_rect = SRect{0, 0, 400, 300};
        CreateWindow(model, params);
        for (auto const& [eKind, iId, rect] :
             {std::tuple{EWndKind::eGrid, s_iGridId, SRect{10, 10, 330, 130}},
              std::tuple{EWndKind::eEdit, s_iOtherId, SRect{10, 150, 110, 170}}})
        {
            SCreateParams child;
            child.m_eKind = eKind;
            child.m_iId = iId;
            child.m_uStyle = eWsChild | eWsVisible | eWsTabStop | eWsBorder;
            child.m_rect = rect;
            child.m_hParent = GetSafeHwnd();
            model.CreateWindow(child);
        }
    }
    CWnd* GetWnd() override { return GetSafeWnd(); }
    void SetModified(bool f) override
    {
        if (f)
            m_log.push_back("modified");
        CVXBaseView::SetModified(f);
    }
    void SetStatusText(CStr const& s) override { m_log.push_back("status " + Narrow(s.Text())); }
    void OnFieldInvalid(CVXField*) override { m_log.push_back("invalid"); }
    void OnFieldValid(CVXField*) override { m_log.push_back("valid"); }

    TLog& m_log;
};

class CGridFieldTest : public CFormsTest
{
protected:
    CGridFieldTest() : m_data(m_log), m_owner(m_model, m_log)
    {
        m_pField = new CLoggingGridField(s_iGridId, &m_data, m_log);
        m_owner.AddField(m_pField);
    }
    void Bind()
    {
        EXPECT_TRUE(m_owner.BindFields());
        m_log.clear();
    }
    void Play() { PlayScript(m_model, m_input); }
    // The middle of a data cell, in the grid's client area.
    SPoint Middle(int iRow, int iColumn) const
    {
        SRect const r = m_pField->GetCellRect(iRow + 1, iColumn + 1);
        return SPoint{(r.m_left + r.m_right) / 2, (r.m_top + r.m_bottom) / 2};
    }
    void ClickCell(int iRow, int iColumn)
    {
        m_input.ClickAt(Middle(iRow, iColumn), m_pField->GetSafeHwnd());
    }
    CWnd* Editor() const { return m_model.FromHandle(m_pField->GetInPlaceWnd()); }
    // The log's entries that begin with one of the words.
    TLog Logged(std::vector<std::string> const& words) const
    {
        TLog v;
        for (std::string const& s : m_log)
            for (std::string const& w : words)
                if (s.rfind(w, 0) == 0)
                    v.push_back(s);
        return v;
    }
    TLog Written() const { return Logged({"write"}); }

    TLog m_log;
    CGasData m_data;
    CGridOwner m_owner;
    CLoggingGridField* m_pField = nullptr;
};

TEST_F(CGridFieldTest, AttachSetsTheGridUpAndLoadsIt)
{
    EXPECT_TRUE(m_owner.BindFields());
    EXPECT_EQ(m_log.front(), "load");
    EXPECT_EQ(m_pField->GetWnd()->GetFont(), GetDialogFont());
    EXPECT_EQ(m_pField->GetFixedRowCount(), 1);
    EXPECT_EQ(m_pField->GetFixedColumnCount(), 1);
    EXPECT_EQ(m_pField->GetItemFormat(0, 0), eDtCenter | eDtVCenter | eDtSingleLine | eDtNoPrefix);
    EXPECT_EQ(m_pField->GetItemText(0, 1), L"Name"); // the descriptors' headings
    EXPECT_EQ(m_pField->GetItemText(0, 2), L"Volume");
    EXPECT_EQ(m_pField->GetCellText(2, 0), L"Nitrogen");
    EXPECT_NE(dynamic_cast<CVXBaseGridCell*>(m_pField->GetCell(1, 1)), nullptr);
    EXPECT_TRUE(m_pField->IsEditable());
    EXPECT_FALSE(m_pField->HasError());
}

TEST_F(CGridFieldTest, ReadOnlyDataIsNotEdited)
{
    m_data.SetReadOnly(true);
    Bind();
    ClickCell(0, 0);
    m_input.Key(eVkF2).Type(L"7");
    Play();
    EXPECT_FALSE(m_pField->IsEditing());
    EXPECT_EQ(m_pField->GetCellText(0, 0), L"Argon");
}

// Editing the first row: what the cell holds after the keys, and what
// reached the data interface.
struct SEditCase
{
    char const* m_pszName;
    int m_iColumn;
    std::function<void(CVXGridField&)> m_setUp;
    std::function<void(CScriptedInput&)> m_keys;
    std::wstring m_sCell;
    TLog m_written;
};

class CEditCases : public CGridFieldTest, public testing::WithParamInterface<SEditCase>
{
};

TEST_P(CEditCases, EditTheCell)
{
    SEditCase const& c = GetParam();
    Bind();
    if (c.m_setUp)
        c.m_setUp(*m_pField);
    ClickCell(0, c.m_iColumn);
    c.m_keys(m_input);
    Play();
    EXPECT_FALSE(m_pField->IsEditing());
    EXPECT_EQ(m_pField->GetCellText(0, c.m_iColumn), c.m_sCell);
    EXPECT_EQ(Written(), c.m_written);
}

INSTANTIATE_TEST_SUITE_P(
    GridField, CEditCases,
    testing::Values(
        SEditCase{"TypingSevenReplacesTheText",
                  1,
                  {},
                  [](CScriptedInput& in) { in.Type(L"7").Key(eVkReturn); },
                  L"7",
                  {"write 0,1=7"}},
        SEditCase{"EnterKeepsTheTextWithTheCaretAtItsEnd",
                  1,
                  {},
                  [](CScriptedInput& in) { in.Key(eVkReturn).Type(L"5").Key(eVkReturn); },
                  L"125",
                  {"write 0,1=125"}},
        SEditCase{"EscapeRestoresTheTextOfTheStart",
                  1,
                  {},
                  [](CScriptedInput& in) { in.Type(L"99").Key(eVkEscape); },
                  L"12",
                  {}},
        SEditCase{"ACellRefusingLettersTakesDigitsAndEditingKeys",
                  1,
                  [](CVXGridField& f)
                  { f.SetCellType(1, 2, CGridCtrl::CellType<CNoLettersCell>()); },
                  [](CScriptedInput& in)
                  { in.Key(eVkReturn).Type(L"a3b").Key(eVkBack).Type(L"x4").Key(eVkReturn); },
                  L"124",
                  {"write 0,1=124"}},
        SEditCase{"TheLimitFiveRefusesASixthCharacter",
                  0,
                  [](CVXGridField& f)
                  { dynamic_cast<CGridCell*>(f.GetCell(1, 1))->SetTextLimit(5); },
                  [](CScriptedInput& in) { in.Type(L"Krypton").Key(eVkReturn); },
                  L"Krypt",
                  {"write 0,0=Krypt"}}),
    [](auto const& info) { return std::string(info.param.m_pszName); });

TEST_F(CGridFieldTest, ARejectedTextIsRedWhileEditedAndMarkedInTheCorner)
{
    Bind();
    ClickCell(1, 1);
    m_input.Type(L"7x").Key(eVkReturn);
    Play();
    // Kept, in error: the cell red, the corner's red "X", the owner told.
    EXPECT_EQ(m_pField->GetCellText(1, 1), L"7x");
    EXPECT_TRUE(m_pField->IsCellInError(1, 1));
    EXPECT_TRUE(m_pField->HasError());
    EXPECT_EQ(m_pField->GetItemBkColour(2, 2), MakeRgb(255, 0, 0));
    EXPECT_EQ(m_pField->GetItemText(0, 0), L"X");
    EXPECT_EQ(m_pField->GetItemFgColour(0, 0), 255u);
    TLog const words{"write", "modified", "invalid", "valid"};
    EXPECT_EQ(Logged(words), (TLog{"write 1,1=7x", "modified", "invalid"}));

    // Edited again, the editor is red from the start; a valid text takes the marks away.
    m_log.clear();
    m_input.Key(eVkReturn);
    Play();
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(m_model.GetCtlColor(Editor()->GetHandle()).m_crBackground, CInPlaceEdit::s_crRed);
    m_input.Key(eVkBack).Key(eVkReturn);
    Play();
    EXPECT_FALSE(m_pField->HasError());
    EXPECT_EQ(m_pField->GetItemBkColour(2, 2), s_crGridDefault);
    EXPECT_EQ(m_pField->GetItemText(0, 0), L"");
    EXPECT_EQ(m_pField->GetItemFgColour(0, 0), s_crGridDefault);
    // Committed (the owner is modified by the commit and by the edit).
    EXPECT_EQ(Logged(words), (TLog{"write 1,1=7", "modified", "modified", "valid"}));
}

TEST_F(CGridFieldTest, ACellCheckingItsTextTurnsTheEditorRedAsItIsTyped)
{
    Bind();
    m_pField->SetCellType(1, 2, CGridCtrl::CellType<CLiveDigitsCell>());
    ClickCell(0, 1);
    m_input.Type(L"4");
    Play();
    ASSERT_NE(Editor(), nullptr);
    TWndHandle const hEditor = Editor()->GetHandle();
    EXPECT_EQ(m_model.GetCtlColor(hEditor).m_crBackground, CInPlaceEdit::s_crWhite);
    m_input.Type(L"y");
    Play();
    EXPECT_EQ(m_model.GetCtlColor(hEditor).m_crBackground, CInPlaceEdit::s_crRed);
    EXPECT_TRUE(m_model.GetCtlColor(hEditor).m_fTransparentText);
    m_input.Key(eVkBack);
    Play();
    EXPECT_EQ(m_model.GetCtlColor(hEditor).m_crBackground, CInPlaceEdit::s_crWhite);
    EXPECT_EQ(Logged({"editor"}), (TLog{"editor fine", "editor error", "editor fine"}));
}

TEST_F(CGridFieldTest, TheEditorWidensToItsTextUpToTheGridsEdge)
{
    Bind();
    ClickCell(0, 0);
    m_input.Type(L"Argon and some more");
    Play();
    ASSERT_NE(Editor(), nullptr);
    SRect const rCell = m_pField->GetCellRect(1, 1);
    SRect const r = Editor()->GetRect();
    EXPECT_EQ(r.m_left, rCell.m_left);
    EXPECT_EQ(r.Width(), m_model.MeasureText(GetDialogFont(), L"Argon and some more  "));
    m_input.Type(L" and ever more until it reaches the edge");
    Play();
    EXPECT_EQ(Editor()->GetRect().m_right, m_pField->GetWnd()->GetClientRect().m_right);
}

TEST_F(CGridFieldTest, CtrlWithAnArrowEndsTheEditAndMovesOn)
{
    Bind();
    ClickCell(0, 1);
    m_input.Type(L"8").Key(eVkDown, false, true);
    Play();
    EXPECT_EQ(m_pField->GetCellText(0, 1), L"8");
    EXPECT_FALSE(m_pField->IsEditing());
    EXPECT_EQ(m_pField->GetCurrentCell(), (SCellId{2, 2}));
}

TEST_F(CGridFieldTest, TheCurrentCellShowsItsColumnsHintAndFollowsTheFocus)
{
    Bind();
    m_pField->SetCellType(2, 2, CGridCtrl::CellType<CVXGridCellCombo>());
    TWndHandle const hOther = m_owner.GetWnd()->GetDlgItem(s_iOtherId)->GetHandle();
    ClickCell(0, 1);
    m_input.Key(eVkDown);
    m_input.Call([&] { m_model.SetFocus(hOther); });
    Play();
    EXPECT_EQ(m_log, (TLog{// The focus comes: the first cell is current.
                           "status The gas",
                           // The click and Down: a combo cell is told as well.
                           "status In cm3", "selection", "combo 1,1", "status In cm3", "selection",
                           "key 40",
                           // The focus leaves: the current cell is valid.
                           "state valid"}));
    EXPECT_EQ(m_pField->GetCurrentCell(), (SCellId{2, 2}));
    EXPECT_FALSE(m_pField->GetItemState(2, 2) & eGvisFocused);
    EXPECT_EQ(m_owner.GetCurrentField(), nullptr);

    // Back again: the last focus cell is current and marked.
    m_log.clear();
    m_input.Call([&] { m_model.SetFocus(m_pField->GetSafeHwnd()); });
    Play();
    EXPECT_EQ(m_log, (TLog{"status In cm3"}));
    EXPECT_TRUE(m_pField->GetItemState(2, 2) & eGvisFocused);
    EXPECT_EQ(m_owner.GetCurrentField(), m_pField);
}

TEST_F(CGridFieldTest, RefreshRunsTheDescribedColumnsWithDrawingSuspended)
{
    m_pField->SetDefaultCellType(CGridCtrl::CellType<CCountingCell>());
    Bind();
    m_pField->SetFocus();
    int iInvalidated = 0;
    SWinDriver driver;
    driver.m_fnInvalidate = [&](CWnd const& wnd)
    { iInvalidated += wnd.GetHandle() == m_pField->GetSafeHwnd(); };
    m_model.SetDriver(driver);
    m_log.clear();
    CCountingCell::ms_iRefreshed = 0;
    m_pField->AddColumn(
        std::make_unique<CVXGridColumn>(1, CStr(L"Vol."), CStr(L"In cm3, at 20 C")));
    m_pField->Refresh();
    EXPECT_EQ(CCountingCell::ms_iRefreshed, 6); // two described columns of three rows
    EXPECT_EQ(iInvalidated, 1);
    EXPECT_EQ(m_pField->GetItemText(0, 2), L"Vol.");
    EXPECT_EQ(m_log, (TLog{"status The gas"})); // current: the hint again
    // A change of units refreshes as well.
    NotifyUnitsReset();
    EXPECT_EQ(CCountingCell::ms_iRefreshed, 12);
    m_model.SetDriver(SWinDriver{});
}

// The form dialog around the grid: its OK is refused while a cell is in error.
class CGridDlg : public CVXFormDialog
{
public:
    CGridDlg(CWnd* pParent, CVXGridData& data, TLog& log) : CVXFormDialog(pParent, 610)
    {
        m_pGrid = new CLoggingGridField(s_iGridId, &data, log);
        AddField(m_pGrid);
    }
    CLoggingGridField* m_pGrid;
};

TEST_F(CGridFieldTest, TheFormsOkIsRefusedWhileTheFieldHasAnError)
{
    CGasData data(m_log);
    CGridDlg dlg(m_pMain, data, m_log);
    bool fOkEnabled = true;
    bool fOpen = false;
    // The grid has the focus first, on its first cell; Right goes to the volume.
    m_input.Key(eVkRight).Type(L"x").Key(eVkReturn).Click(eIdOk);
    m_input.Call(
        [&]
        {
            fOpen = dlg.GetWnd() != nullptr;
            fOkEnabled = dlg.GetOkField()->IsEnabled();
        });
    m_input.Type(L"5").Key(eVkReturn).Click(eIdOk);
    EXPECT_TRUE(dlg.RunModal());
    EXPECT_TRUE(fOpen);
    EXPECT_FALSE(fOkEnabled);
    EXPECT_EQ(data.m_rows[0][1], L"5");
    EXPECT_TRUE(dlg.IsModified());
}

TEST_F(CGridFieldTest, TabFromTheEditorGoesOnInTheFormsTabOrder)
{
    CGasData data(m_log);
    CGridDlg dlg(m_pMain, data, m_log);
    int iFocus = 0;
    m_input.Type(L"Neon").Tab().Call(
        [&] { iFocus = m_model.FromHandle(m_model.GetFocus())->GetDlgCtrlId(); });
    m_input.Key(eVkReturn); // the default button now
    EXPECT_TRUE(dlg.RunModal());
    EXPECT_EQ(iFocus, eIdOk);
    EXPECT_EQ(data.m_rows[0][0], L"Neon");
}

TEST_F(CGridFieldTest, ClosingTheFormWhileEditingWritesNothing)
{
    CGasData data(m_log);
    CGridDlg dlg(m_pMain, data, m_log);
    m_input.Type(L"Xenon").Close();
    EXPECT_FALSE(dlg.RunModal());
    EXPECT_EQ(data.m_rows[0][0], L"Argon");
    EXPECT_EQ(Written(), TLog{});
}
} // namespace
