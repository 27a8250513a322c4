// The default styles dialog on the window model with the program's template 1057: what it
// shows, the fill entries and their stored codes, the checks of the two sizes, Save with
// either file unwritable, a style's font edited and then saved or dropped by Close, and the
// selection bar's way to it.
#include "curvedefaults.h"
#include "defaults.h"
#include "reportwindowtesting.h"
#include "rptdefstyledlg.h"
#include "tempdir.h"
#include "winfontdlg.h"
#include "winlistbase.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
namespace fs = std::filesystem;

// Runs the modal dialog of default styles on scripted input and compares the tables in memory and
// the files on disk afterwards. A test first queues its steps with Note, SetText and clicks, then
// calls Run, whose modal loop plays them in that order; a script therefore has to end in something
// that closes the dialog. The style table and the graph defaults are process-wide, so UseFiles
// points both at test folders and resets them, and the destructor does the same with empty paths.
// What a step sees is copied into locals of the test, because the controls are gone once Run
// returns.
class CDefStyleDlgTest : public CProgramWindowTest
{
protected:
    CDefStyleDlgTest()
    {
        // m_dir is ready here because members are initialised before the constructor's body runs.
        UseFiles(m_dir);
        m_savedSettings = CDefaults::Instance().m_SettingsFile;
        CDefaults::Instance().m_SettingsFile = CFileSpec(CStr((m_dir / "4175.INI").wstring()));
    }
    ~CDefStyleDlgTest() override
    {
        // The loop takes a copy of the handles, since destroying windows changes the set it would
        // otherwise walk through.
        for (TWndHandle h : std::vector<TWndHandle>(m_model.GetTopLevelWindows()))
            m_model.DestroyWindow(h);
        CDefaults::Instance().m_SettingsFile = m_savedSettings;
        SRptFont::SetStyleFilePath({});
        SRptFont::ResetStyleTable();
        SetCurveDefaultsPath({});
        ResetCurveDefaults();
    }
    // Takes a folder for each file, so that a test can make one of them unwritable and leave the
    // other good. The resets put the built-in values back in memory, whatever an earlier round
    // left there.
    void UseFiles(fs::path const& styles, fs::path const& curves)
    {
        SRptFont::SetStyleFilePath(styles / "font.dta");
        SRptFont::ResetStyleTable();
        SetCurveDefaultsPath(curves / "curve.dta");
        ResetCurveDefaults();
    }
    void UseFiles(fs::path const& dir) { UseFiles(dir, dir); }
    // The active window is the dialog on top, so while the font dialog is open above the styles
    // dialog this gives the font dialog.
    CWnd* Dialog() { return m_model.FromHandle(m_model.GetActiveWindow()); }
    // Each call makes a new dialog, which starts from whatever the tables hold at that moment.
    int Run()
    {
        CRptDefStyleDialog dlg;
        return dlg.DoModal(m_pMain);
    }
    // The function is kept by value because it runs later, inside the modal loop, when the
    // caller's argument may be gone. With no dialog up the step records a failure instead of using
    // a null pointer.
    void Note(std::function<void(CWnd&)> fn)
    {
        m_input.Call(
            [this, fn]
            {
                if (CWnd* p = Dialog())
                    fn(*p);
                else
                    ADD_FAILURE() << "no dialog up";
            });
    }
    void SetText(int iId, std::wstring const& s)
    {
        // The text is copied into the step for the same reason: the reference would not outlast
        // this call.
        Note([iId, s](CWnd& dlg) { dlg.GetDlgItem(iId)->SetWindowText(s); });
    }
    // The count covers the whole test and is never reset, so a test with several rounds compares
    // it with the number noted before the round.
    std::size_t Boxes() const { return m_model.GetMessageBoxes().size(); }
    std::wstring LastBox() const
    {
        return Boxes() ? m_model.GetMessageBoxes().back().m_sText : std::wstring();
    }

    CTempDir m_temp;
    // Has to stay below m_temp, since members are initialised in order of declaration and this one
    // reads its path.
    fs::path const m_dir = m_temp.Path();
    CFileSpec m_savedSettings;
};

TEST_F(CDefStyleDlgTest, ShowsTheNineStylesAndTheGraphDefaults)
{
    std::vector<std::wstring> rows;
    std::wstring sColumn, sLine, sFill, sFrame;
    int iSelected = -1;
    Note(
        [&](CWnd& dlg)
        {
            CWnd& list = *dlg.GetDlgItem(CRptDefStyleDialog::eStyleList);
            rows = ListViewTexts(&list);
            // The caller supplies the buffer and its length for the column's heading, as with a
            // Windows list view.
            wchar_t ac[64] = {};
            SLvColumn col;
            col.m_uMask = eLvcfText;
            col.m_pszText = ac;
            col.m_cchTextMax = 64;
            list.SendMessage(eLvmGetColumn, 0, reinterpret_cast<TLParam>(&col));
            sColumn = ac;
            // Starting the search at -1 includes row 0 in it; a start at 0 would look from row 1
            // on.
            iSelected = static_cast<int>(
                list.SendMessage(eLvmGetNextItem, static_cast<TWParam>(-1), eLvniSelected));
            sLine = dlg.GetDlgItem(CRptDefStyleDialog::eLineWidthEdit)->GetText();
            sFill = dlg.GetDlgItem(CRptDefStyleDialog::eFillCombo)->GetText();
            sFrame = dlg.GetDlgItem(CRptDefStyleDialog::eFrameWidthEdit)->GetText();
        });
    m_input.Click(CRptDefStyleDialog::eCloseResult);
    EXPECT_EQ(Run(), CRptDefStyleDialog::eCloseResult);
    ASSERT_EQ(rows.size(), 9u);
    // The texts 2770 to 2778 are the nine rows in order, and 2779 is the heading of the column.
    EXPECT_EQ(rows.front(), CStr(2770).Text());
    EXPECT_EQ(rows.back(), CStr(2778).Text());
    EXPECT_EQ(sColumn, CStr(2779).Text());
    EXPECT_EQ(iSelected, 0);
    EXPECT_EQ(sLine, L"2");
    EXPECT_EQ(sFill, CStr(2886).Text()) << "code 0, horizontal, is entry 5";
    EXPECT_EQ(sFrame, L"1");
    EXPECT_FALSE(fs::exists(m_dir / "curve.dta")) << "Close writes nothing";
}

TEST_F(CDefStyleDlgTest, EachFillEntryStoresItsCode)
{
    // The index is the entry in the combo box and the value is the code stored for it: entry 0
    // stores -1, entry 1 stores 2 and entry 5 stores 0. The codes do not follow the order of the
    // list, so a new entry needs its place here too.
    int const aiCodes[] = {-1, 2, 4, 5, 3, 0, 1};
    for (int iEntry = 0; iEntry < 7; ++iEntry)
    {
        SCOPED_TRACE(iEntry);
        Note(
            [iEntry](CWnd& dlg)
            { dlg.GetDlgItem(CRptDefStyleDialog::eFillCombo)->SendMessage(eCbSetCurSel, iEntry); });
        // 7 and 9 differ from each other and from the defaults 2 and 1, so swapped or unsaved
        // fields would show up.
        SetText(CRptDefStyleDialog::eLineWidthEdit, L"7");
        SetText(CRptDefStyleDialog::eFrameWidthEdit, L"9");
        m_input.Click(CRptDefStyleDialog::eSaveButton);
        EXPECT_EQ(Run(), CRptDefStyleDialog::eCloseResult);
        // Nothing is left in the script, so Save closed the dialog by itself; no click on Close
        // was queued.
        EXPECT_EQ(m_input.Remaining(), 0u);
        EXPECT_EQ(CurveDefaults(), (SCurveDefaults{7, aiCodes[iEntry], 9}));
        // The values in memory are reset first, so what is compared next can only have come from
        // the file.
        ResetCurveDefaults();
        ASSERT_TRUE(ReadCurveDefaults()) << "the file holds it";
        EXPECT_EQ(CurveDefaults().nFillStyle, aiCodes[iEntry]);
    }
    EXPECT_EQ(Boxes(), 0u);
    EXPECT_TRUE(fs::exists(m_dir / "font.dta"));
    // A code outside the table shows as solid.
    EXPECT_EQ(CRptDefStyleDialog::EntryOfFillCode(6), 0);
}

// The cases are a number below the range, a letter, an empty field and a text that is too long.
// "12" gets the message about its length, not the one about the range.
TEST_F(CDefStyleDlgTest, ABadSizeShowsTheCheckMessageAndKeepsTheGraphDefaults)
{
    struct SCase
    {
        int m_iEdit;
        std::wstring m_sText;
        std::wstring m_sMessage;
    } const cases[] = {
        {CRptDefStyleDialog::eLineWidthEdit, L"0", L"Please enter an integer between 1 and 9."},
        {CRptDefStyleDialog::eFrameWidthEdit, L"x", L"Please enter an integer between 1 and 9."},
        {CRptDefStyleDialog::eLineWidthEdit, L"", L"Please enter an integer between 1 and 9."},
        {CRptDefStyleDialog::eFrameWidthEdit, L"12", L"Please enter no more than 1 character(s)."},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_iEdit << " '" << c.m_sText << "'");
        // The round before has written this file, so it is removed to prove that the Save of this
        // round writes it anew.
        fs::remove(m_dir / "font.dta");
        std::size_t const nBefore = Boxes();
        // A good line width goes in first. Where the case is about the frame width, this 5 must
        // not be kept either: one bad field stops both sizes.
        SetText(CRptDefStyleDialog::eLineWidthEdit, L"5");
        SetText(c.m_iEdit, c.m_sText);
        m_input.Click(CRptDefStyleDialog::eSaveButton);
        bool fOpen = false;
        TWndHandle hFocus = 0;
        Note(
            [&](CWnd& dlg)
            {
                // The list can be found only if the styles dialog is still the active window after
                // the failed Save.
                fOpen = dlg.GetDlgItem(CRptDefStyleDialog::eStyleList) != nullptr;
                hFocus = m_model.GetFocus();
            });
        // Save leaves the dialog open here, so the script has to close it or Run would not return.
        m_input.Click(CRptDefStyleDialog::eCloseResult);
        EXPECT_EQ(Run(), CRptDefStyleDialog::eCloseResult);
        EXPECT_TRUE(fOpen);
        ASSERT_EQ(Boxes(), nBefore + 1);
        EXPECT_EQ(LastBox(), c.m_sMessage);
        EXPECT_NE(hFocus, 0u);
        // The defaults are still line width 2, fill code 0 and frame width 1.
        EXPECT_EQ(CurveDefaults(), (SCurveDefaults{2, 0, 1}));
        EXPECT_FALSE(fs::exists(m_dir / "curve.dta"));
        EXPECT_TRUE(fs::exists(m_dir / "font.dta")) << "the styles were written first";
    }
}

TEST_F(CDefStyleDlgTest, AFileThatCannotBeWrittenIsNamedAndTheDialogStaysOpen)
{
    // This folder is never created, so a file below it cannot be opened for writing. That makes
    // the failure without touching access rights.
    fs::path const missing = m_dir / "missing";
    struct SCase
    {
        char const* m_pszWhat;
        fs::path m_styles;
        fs::path m_curves;
        unsigned m_uiText;
    } const cases[] = {
        {"styles", missing, m_dir, CRptDefStyleDialog::eStylesNotWrittenText},
        {"graph defaults", m_dir, missing, CRptDefStyleDialog::eGraphNotWrittenText},
        {"neither", missing, missing, CRptDefStyleDialog::eNothingWrittenText},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        // Besides setting the two paths this resets the tables, so the 4 kept in memory by the
        // round before cannot pass for the result of this one.
        UseFiles(c.m_styles, c.m_curves);
        SetText(CRptDefStyleDialog::eLineWidthEdit, L"4");
        m_input.Click(CRptDefStyleDialog::eSaveButton);
        bool fOpen = false;
        Note([&](CWnd& dlg) { fOpen = dlg.GetDlgItem(CRptDefStyleDialog::eStyleList) != nullptr; });
        m_input.Click(CRptDefStyleDialog::eCloseResult);
        // Taken before Run, since queued steps have not been played yet and no box can have
        // appeared.
        std::size_t const nBefore = Boxes();
        EXPECT_EQ(Run(), CRptDefStyleDialog::eCloseResult);
        EXPECT_TRUE(fOpen);
        ASSERT_EQ(Boxes(), nBefore + 1);
        EXPECT_EQ(LastBox(), CStr(c.m_uiText).Text());
        EXPECT_EQ(CurveDefaults().wLineWidth, 4) << "memory keeps the values";
    }
}

TEST_F(CDefStyleDlgTest, AnEditedStyleIsSavedOrDroppedByClose)
{
    // Entry 3 of the table belongs to row 2 of the list: the rows count from 0 and the styles
    // shown from 1.
    int const iBuiltIn = SRptFont::StyleTable()[3].m_nSize;
    // Queues the whole edit but runs nothing, so it can be used before each of the two runs. It
    // leaves the script with the styles dialog on top again.
    auto editThirdStyle = [this]
    {
        Note(
            [](CWnd& dlg)
            {
                CWnd& list = *dlg.GetDlgItem(CRptDefStyleDialog::eStyleList);
                SLvItem item;
                item.m_uStateMask = eLvisSelected;
                // Row -1 addresses all rows, and with the state still unset this clears the
                // selection. The next message then selects row 2 alone.
                list.SendMessage(eLvmSetItemState, static_cast<TWParam>(-1),
                                 reinterpret_cast<TLParam>(&item));
                item.m_uState = eLvisSelected;
                list.SendMessage(eLvmSetItemState, 2, reinterpret_cast<TLParam>(&item));
            });
        // Edit opens the font dialog in a modal loop of its own, so the step queued next finds
        // that dialog as the active window.
        m_input.Click(CRptDefStyleDialog::eEditButton);
        // The font dialog: 24 points, bold, in blue.
        Note(
            [](CWnd& font)
            {
                font.GetDlgItem(eFdSize)->SetWindowText(L"24");
                font.GetDlgItem(eFdStyle)->SendMessage(eCbSelectString, static_cast<TWParam>(-1),
                                                       reinterpret_cast<TLParam>(L"Bold"));
                font.GetDlgItem(eFdColor)->SendMessage(eCbSelectString, static_cast<TWParam>(-1),
                                                       reinterpret_cast<TLParam>(L"Blue"));
            });
        // This OK closes the font dialog; the styles dialog stays open and waits for Save or
        // Close.
        m_input.Click(eIdOk);
    };
    // 24 points are 32 pixels at 96 per inch: 34 hundredths of an inch give 32 again.
    int const iEdited = 34;

    editThirdStyle();
    int iInMemory = 0;
    // Runs after the font dialog's OK and before Close, and shows that the edit already stands in
    // the shared table while the dialog is open. Close must therefore put the old value back.
    Note([&](CWnd&) { iInMemory = SRptFont::StyleTable()[3].m_nSize; });
    m_input.Click(CRptDefStyleDialog::eCloseResult);
    EXPECT_EQ(Run(), CRptDefStyleDialog::eCloseResult);
    EXPECT_EQ(iInMemory, iEdited);
    EXPECT_EQ(SRptFont::StyleTable()[3].m_nSize, iBuiltIn) << "Close drops the edit";

    editThirdStyle();
    m_input.Click(CRptDefStyleDialog::eSaveButton);
    EXPECT_EQ(Run(), CRptDefStyleDialog::eCloseResult);
    SRptStyle const saved = SRptFont::StyleTable()[3];
    // The conversion has to round up: 32 x 100 / 96 is 33.3, and 33 hundredths would come back as
    // 31.68 pixels, cut to 31, where 34 give 32.64 and so 32.
    EXPECT_EQ(saved.m_nSize, iEdited);
    // Only the bold bit is compared; the style's other effects may be set or not.
    EXPECT_EQ(saved.m_byEffects & SRptFont::eBold, SRptFont::eBold);
    EXPECT_EQ((std::array{saved.m_byRed, saved.m_byGreen, saved.m_byBlue}),
              (std::array<std::uint8_t, 3>{0, 0, 0xFF}));
    // Resetting the table first makes sure that the size checked below was read from the file.
    SRptFont::ResetStyleTable();
    ASSERT_TRUE(SRptFont::LoadStyleTable());
    EXPECT_EQ(SRptFont::StyleTable()[3].m_nSize, iEdited) << "the file holds it";
}

TEST_F(CDefStyleDlgTest, TheSelectionBarRunsItAndTheReportStaysOnDisplay)
{
    auto pReport = std::make_shared<CReportModel>();
    pReport->AddReportType(CStr(L"A"));
    pReport->AddReportType(CStr(L"B"));
    auto* pFrame = new CReportFrame;
    ASSERT_TRUE(pFrame->CreateForModel(nullptr, pReport, CReportDest::eDestScreen));
    pFrame->ShowFrame();
    m_model.PumpMessages();
    std::wstring sCaption;
    // The steps are queued before the button's command is sent, because SendMessage returns only
    // when the modal dialog has closed.
    Note([&](CWnd& dlg) { sCaption = dlg.GetText(); });
    m_input.Click(CRptDefStyleDialog::eCloseResult);
    CWnd* pBar = pFrame->GetSelBar()->GetSafeWnd();
    pBar->SendMessage(eWmCommand, CTBRptSel::eStylesButton);
    EXPECT_EQ(sCaption, L"Default Styles");
    // The first type was on display before the dialog ran and must still be there.
    EXPECT_EQ(pFrame->GetView()->GetDisplayedType(), pFrame->TypeAt(0));
}
} // namespace
