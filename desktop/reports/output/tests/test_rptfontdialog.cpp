// The font dialog of a report item on the window model with the program's template 1056:
// check box 1533 follows the record's use of a default style and switches the font
// controls; OK stores the dialog's font (size by the back conversion) or only the use of
// the style, with the style's colour; Cancel leaves the record as it was.
#include "reportwindowtesting.h"
#include "rptfontdialog.h"
#include "tempdir.h"
#include "winlistbase.h"

#include <gtest/gtest.h>

namespace
{
// Opens the modal font dialog on a font record and checks which fields of the record OK or Cancel
// changes. Look and Toggle only queue steps, which run in order once EditRptFont has opened the
// dialog, so a test queues them first and ends with OK or Cancel. The record decides between its
// own font and a default style, and the dialog shows that choice by enabling or disabling the
// sixteen controls listed here. The style table is process-wide: the fixture recolours style 5 for
// the tests and resets the table afterwards.
int const s_aiFontControls[] = {1088, 1089, 1090, 1091, 1092, 1093, 1094, 1136,
                                1137, 1138, 1139, 1140, 1040, 1041, 1072, 1073};

// What the dialog showed at one moment. It has to be copied out while the dialog is up, since the
// controls no longer exist when EditRptFont returns.
struct SShown
{
    bool m_fChecked = false;
    int m_nEnabled = 0; // font controls enabled
    std::wstring m_sFace, m_sStyle, m_sSize, m_sColor;
};

class CRptFontDialogTest : public CProgramWindowTest
{
protected:
    CRptFontDialogTest()
    {
        // No style file: the built-in table, with style 5 in a colour of its own.
        SRptFont::SetStyleFilePath(m_temp.Path() / "font.dta");
        SRptFont::ResetStyleTable();
        // A reference into the table, so the assignments change the shared style itself. The
        // colour 10, 20, 30 differs from the red of OwnFont, which shows whose colour a record
        // ends up with.
        SRptStyle& five = SRptFont::StyleTable()[5];
        five.m_byRed = 10;
        five.m_byGreen = 20;
        five.m_byBlue = 30;
    }
    ~CRptFontDialogTest() override
    {
        // Takes back the colour given to style 5, which would otherwise reach later tests in the
        // process.
        SRptFont::ResetStyleTable();
        SRptFont::SetStyleFilePath({});
    }
    CWnd* Dialog() { return m_model.FromHandle(m_model.GetActiveWindow()); }
    // The step writes into the caller's object later, so that object must live until EditRptFont
    // has returned.
    void Look(SShown& shown)
    {
        m_input.Call(
            [this, &shown]
            {
                CWnd& dlg = *Dialog();
                shown.m_fChecked = dlg.GetDlgItem(1533)->SendMessage(eBmGetCheck) == eBstChecked;
                shown.m_nEnabled = 0;
                for (int iId : s_aiFontControls)
                    shown.m_nEnabled += dlg.GetDlgItem(iId)->IsEnabled() ? 1 : 0;
                shown.m_sFace = dlg.GetDlgItem(eFdFace)->GetText();
                shown.m_sStyle = dlg.GetDlgItem(eFdStyle)->GetText();
                shown.m_sSize = dlg.GetDlgItem(eFdSize)->GetText();
                shown.m_sColor = dlg.GetDlgItem(eFdColor)->GetText();
            });
    }
    // Setting the check mark by message changes only the mark and sends no notice. The click is
    // therefore reported to the dialog separately, with the control's number and the notification
    // code packed into one parameter.
    void Toggle()
    {
        m_input.Call(
            [this]
            {
                CWnd& dlg = *Dialog();
                CWnd* pCheck = dlg.GetDlgItem(CRptFontDialog::eUseStyleCheck);
                bool const fOn = pCheck->SendMessage(eBmGetCheck) == eBstChecked;
                pCheck->SendMessage(eBmSetCheck, fOn ? eBstUnchecked : eBstChecked);
                dlg.SendMessage(eWmCommand, MakeWParam(CRptFontDialog::eUseStyleCheck, eBnClicked),
                                static_cast<TLParam>(pCheck->GetHandle()));
            });
    }
    // An own font whose values differ from style 5 where it matters: italic against the style's
    // bold, and red against its colour. The style number is 5 already but has no effect while
    // m_bUseStyle is 0.
    static SRptFont OwnFont()
    {
        SRptFont font;
        font.m_bUseStyle = 0;
        font.m_nStyle = 5;
        font.SetFace(CStr(L"DejaVu Serif"), 14, 0);
        font.m_byEffects = SRptFont::eItalic | SRptFont::eAutoColor;
        font.m_byRed = 0xFF;
        font.m_nEscapement = 450;
        return font;
    }

    CTempDir m_temp;
};

TEST_F(CRptFontDialogTest, AFontOfStyleFiveOpensCheckedAndOkTakesTheStylesColour)
{
    SRptFont font = OwnFont();
    font.UseStyle(5);
    SShown shown;
    Look(shown);
    // Called from a pane: the pane's top-level window owns the dialog and waits for it.
    SCreateParams pane;
    // The pane is a child of the main window, so disabling the owner can be observed on a window
    // other than the one passed to EditRptFont.
    pane.m_hParent = m_pMain->GetHandle();
    pane.m_rect = {0, 0, 100, 100};
    CWnd* pPane = m_model.CreateWindow(pane);
    // Starts as true, so the later check for false also proves that the queued step has run.
    bool fMainEnabled = true;
    m_input.Call([&] { fMainEnabled = m_pMain->IsEnabled(); });
    m_input.Click(eIdOk);
    ASSERT_TRUE(EditRptFont(font, pPane));
    EXPECT_FALSE(fMainEnabled);
    EXPECT_TRUE(m_pMain->IsEnabled());
    EXPECT_TRUE(shown.m_fChecked);
    EXPECT_EQ(shown.m_nEnabled, 0);
    EXPECT_EQ(shown.m_sStyle, L"Bold") << "the style's bold, not the record's italic";
    EXPECT_EQ(font.m_sFace, CStr(L"DejaVu Serif"));
    EXPECT_EQ(font.m_nSize, 14);
    // The dialog showed the style's bold, yet the record keeps its own italic: with a style in use
    // OK writes back the use, the number and the colour.
    EXPECT_EQ(font.m_byEffects, SRptFont::eItalic | SRptFont::eAutoColor);
    EXPECT_EQ(font.m_bUseStyle, 1);
    EXPECT_EQ(font.m_nStyle, 5);
    EXPECT_EQ((std::array{font.m_byRed, font.m_byGreen, font.m_byBlue}),
              (std::array<std::uint8_t, 3>{10, 20, 30}));
    // The escapement is not among the values edited here and has to come through OK unchanged.
    EXPECT_EQ(font.m_nEscapement, 450);
}

TEST_F(CRptFontDialogTest, AnOwnFontOpensAsItIsAndOkStoresTheDialogsFont)
{
    SRptFont font = OwnFont();
    SShown shown;
    Look(shown);
    // Queued after Look, so the snapshot still shows the colour and effects the record came with.
    m_input.Call(
        [this]
        {
            CWnd& dlg = *Dialog();
            dlg.GetDlgItem(eFdColor)->SendMessage(eCbSelectString, static_cast<TWParam>(-1),
                                                  reinterpret_cast<TLParam>(L"Blue"));
            dlg.GetDlgItem(eFdUnderline)->SendMessage(eBmSetCheck, eBstChecked);
        });
    m_input.Click(eIdOk);
    ASSERT_TRUE(EditRptFont(font, m_pMain));
    EXPECT_FALSE(shown.m_fChecked);
    EXPECT_EQ(shown.m_nEnabled, 16);
    EXPECT_EQ(shown.m_sFace, L"DejaVu Serif");
    EXPECT_EQ(shown.m_sStyle, L"Italic");
    // A size of 14 is 13.44 pixels at 96 per inch, cut to 13; those are 9.75 points, shown as 10.
    EXPECT_EQ(shown.m_sSize, L"10"); // height -13 at 96 pixels per inch
    EXPECT_EQ(shown.m_sColor, L"Red");
    // -13 comes back as 14, not 13 (13 x 96 / 100 would give 12).
    EXPECT_EQ(font.m_nSize, 14);
    EXPECT_EQ(font.m_sFace, CStr(L"DejaVu Serif"));
    // Underline is added to what was there, and the automatic colour flag stays although a colour
    // was chosen.
    EXPECT_EQ(font.m_byEffects, SRptFont::eItalic | SRptFont::eUnderline | SRptFont::eAutoColor);
    EXPECT_EQ((std::array{font.m_byRed, font.m_byGreen, font.m_byBlue}),
              (std::array<std::uint8_t, 3>{0, 0, 0xFF}));
    EXPECT_EQ(font.m_bUseStyle, 0);
}

// Runs the check box from both starting states. The number of enabled controls shows the state of
// the dialog, m_bUseStyle the state of the record, and after Cancel the two differ.
TEST_F(CRptFontDialogTest, TheCheckBoxSwitchesTheControlsAndCancelKeepsTheRecord)
{
    struct SCase
    {
        char const* m_pszWhat;
        bool m_fUseStyleBefore;
        int m_nToggles;
        bool m_fOk;
        int m_nEnabledAfter;
        std::uint8_t m_bUseStyleAfter;
    } const cases[] = {
        {"own font, checked, OK", false, 1, true, 0, 1},
        {"own font, checked and unchecked, OK", false, 2, true, 16, 0},
        {"style, unchecked, OK", true, 1, true, 16, 0},
        {"own font, checked, Cancel", false, 1, false, 0, 0},
        {"style, unchecked, Cancel", true, 1, false, 16, 1},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        SRptFont font = OwnFont();
        font.m_bUseStyle = c.m_fUseStyleBefore ? 1 : 0;
        // A copy taken before the dialog opens, to compare with after Cancel.
        SRptFont const before = SRptFont(font);
        // An even number of toggles ends where it began: two of them on an own font leave all 16
        // controls enabled and the style unused.
        for (int i = 0; i < c.m_nToggles; ++i)
            Toggle();
        SShown shown;
        Look(shown);
        m_input.Click(c.m_fOk ? eIdOk : eIdCancel);
        // The result is true for OK and false for Cancel, so a caller can tell whether the record
        // was changed.
        EXPECT_EQ(EditRptFont(font, m_pMain), c.m_fOk);
        EXPECT_EQ(shown.m_nEnabled, c.m_nEnabledAfter);
        EXPECT_EQ(font.m_bUseStyle, c.m_bUseStyleAfter);
        if (!c.m_fOk)
        {
            EXPECT_EQ(font.m_sFace, before.m_sFace);
            EXPECT_EQ(font.m_byRed, before.m_byRed);
        }
    }
}
} // namespace
