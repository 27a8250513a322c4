// The font dialog on the window model: it offers the driver's faces (and keeps a face it
// was given that is not installed), starts from the caller's font, colour and style text,
// gives back what the controls show on OK, refuses a size that is no number, and leaves the
// caller's record alone on Cancel.
#include "wincolordlg.h"
#include "windriver.h"
#include "winfontdlg.h"
#include "winlistbase.h"
#include "wintesting.h"

namespace
{
std::vector<std::wstring> ComboItems(CWnd& combo)
{
    std::vector<std::wstring> items;
    auto const n = static_cast<int>(combo.SendMessage(eCbGetCount));
    for (int i = 0; i < n; ++i)
    {
        std::wstring s(static_cast<std::size_t>(combo.SendMessage(eCbGetLbTextLen, i)) + 1, L'\0');
        combo.SendMessage(eCbGetLbText, static_cast<TWParam>(i),
                          reinterpret_cast<TLParam>(s.data()));
        s.resize(s.size() - 1);
        items.push_back(s);
    }
    return items;
}

void Choose(CWnd& dlg, int iId, std::wstring const& sItem)
{
    CWnd* pCombo = dlg.GetDlgItem(iId);
    ASSERT_NE(pCombo, nullptr);
    pCombo->SendMessage(eCbSelectString, static_cast<TWParam>(-1),
                        reinterpret_cast<TLParam>(sItem.c_str()));
    dlg.SendMessage(eWmCommand, MakeWParam(static_cast<unsigned>(iId), eCbnSelChange),
                    static_cast<TLParam>(pCombo->GetHandle()));
}

class CFontDialogTest : public CWinTest
{
protected:
    CFontDialogTest()
    {
        SWinDriver driver;
        driver.m_fnListFontFaces = [] { return std::vector<std::wstring>{L"Zeta Sans", L"Alpha"}; };
        m_model.SetDriver(driver);
        m_cf.m_uFlags = eCfBoth | eCfInitToLogFontStruct | eCfEffects | eCfForceFontExist;
        m_cf.m_logFont.m_sFace = L"Alpha";
        m_cf.m_logFont.m_iHeight = -16; // 12 points
        m_cf.m_logFont.m_iWeight = 700;
        m_cf.m_logFont.m_fItalic = true;
        m_cf.m_logFont.m_fStrikeOut = true;
        m_cf.m_logFont.m_iEscapement = 900;
        m_cf.m_logFont.m_iOrientation = 900;
        m_cf.m_crColor = 0x0000FF;
    }
    CWnd* Dialog() { return m_model.FromHandle(m_model.GetActiveWindow()); }

    SChooseFont m_cf;
};

TEST_F(CFontDialogTest, StartsFromTheCallersFontAmongTheDriversFaces)
{
    m_cf.m_logFont.m_sFace = L"Not Installed";
    std::vector<std::wstring> faces;
    std::wstring sFace, sStyle, sSize, sColor;
    bool fStrike = false, fUnderline = true;
    int iSamplePixels = 0;
    m_input.Call(
        [&]
        {
            CWnd& dlg = *Dialog();
            faces = ComboItems(*dlg.GetDlgItem(eFdFace));
            sFace = dlg.GetDlgItem(eFdFace)->GetText();
            sStyle = dlg.GetDlgItem(eFdStyle)->GetText();
            sSize = dlg.GetDlgItem(eFdSize)->GetText();
            sColor = dlg.GetDlgItem(eFdColor)->GetText();
            fStrike = dlg.GetDlgItem(eFdStrikeOut)->SendMessage(eBmGetCheck) == eBstChecked;
            fUnderline = dlg.GetDlgItem(eFdUnderline)->SendMessage(eBmGetCheck) == eBstChecked;
            iSamplePixels =
                m_model.GetFontDesc(dlg.GetDlgItem(eFdSample)->GetFont())->m_iPixelHeight;
        });
    m_input.Click(eIdOk);
    CFontDialogCore dlg(m_cf);
    EXPECT_EQ(dlg.DoModal(m_model), eIdOk);
    EXPECT_EQ(faces, (std::vector<std::wstring>{L"Alpha", L"Not Installed", L"Zeta Sans"}));
    EXPECT_EQ(sFace, L"Not Installed");
    EXPECT_EQ(sStyle, L"Bold Italic");
    EXPECT_EQ(sSize, L"12");
    EXPECT_EQ(sColor, L"Red");
    EXPECT_TRUE(fStrike);
    EXPECT_FALSE(fUnderline);
    EXPECT_EQ(iSamplePixels, 16);
    // OK without a change gives the font back as it came, the turn included.
    EXPECT_EQ(m_cf.m_logFont.m_sFace, L"Not Installed");
    EXPECT_EQ(m_cf.m_logFont.m_iHeight, -16);
    EXPECT_EQ(m_cf.m_logFont.m_iWeight, 700);
    EXPECT_EQ(m_cf.m_logFont.m_iOrientation, 900);
    EXPECT_EQ(m_cf.m_iPointSize, 120);
    EXPECT_EQ(m_cf.m_sStyle, L"Bold Italic");
}

TEST_F(CFontDialogTest, OkGivesWhatTheControlsShow)
{
    m_input.Call(
        [&]
        {
            CWnd& dlg = *Dialog();
            Choose(dlg, eFdFace, L"Zeta Sans");
            Choose(dlg, eFdStyle, L"Italic");
            Choose(dlg, eFdColor, L"Blue");
            dlg.GetDlgItem(eFdSize)->SetWindowText(L"14");
            dlg.GetDlgItem(eFdStrikeOut)->SendMessage(eBmSetCheck, eBstUnchecked);
            dlg.GetDlgItem(eFdUnderline)->SendMessage(eBmSetCheck, eBstChecked);
        });
    m_input.Click(eIdOk);
    CFontDialogCore dlg(m_cf);
    ASSERT_EQ(dlg.DoModal(m_model), eIdOk);
    EXPECT_EQ(m_cf.m_logFont.m_sFace, L"Zeta Sans");
    EXPECT_EQ(m_cf.m_logFont.m_iWeight, 400);
    EXPECT_TRUE(m_cf.m_logFont.m_fItalic);
    EXPECT_TRUE(m_cf.m_logFont.m_fUnderline);
    EXPECT_FALSE(m_cf.m_logFont.m_fStrikeOut);
    EXPECT_EQ(m_cf.m_logFont.m_iHeight, -19); // 14 points at 96 dpi, rounded
    EXPECT_EQ(m_cf.m_iPointSize, 140);
    EXPECT_EQ(m_cf.m_crColor, 0xFF0000u);
    EXPECT_EQ(m_cf.m_sStyle, L"Italic");
}

TEST_F(CFontDialogTest, ASizeThatIsNoNumberKeepsTheDialogOpenAndCancelChangesNothing)
{
    SChooseFont const before = m_cf;
    std::vector<std::wstring> texts;
    for (wchar_t const* psz : {L"abc", L"0", L"1639", L""})
    {
        m_input.Call([&, psz] { Dialog()->GetDlgItem(eFdSize)->SetWindowText(psz); });
        m_input.Click(eIdOk);
    }
    bool fStillOpen = false;
    m_input.Call([&] { fStillOpen = Dialog() && Dialog()->GetDlgItem(eFdSize); });
    m_input.Click(eIdCancel);
    CFontDialogCore dlg(m_cf);
    EXPECT_EQ(dlg.DoModal(m_model), eIdCancel);
    EXPECT_TRUE(fStillOpen);
    EXPECT_EQ(m_model.GetMessageBoxes().size(), 4u);
    EXPECT_EQ(m_cf.m_logFont, before.m_logFont);
    EXPECT_EQ(m_cf.m_crColor, before.m_crColor);
}

TEST_F(CFontDialogTest, WithoutEffectsTheirControlsAreHiddenAndTheStyleTextLeads)
{
    m_cf.m_uFlags = eCfBoth | eCfInitToLogFontStruct | eCfUseStyle;
    m_cf.m_sStyle = L"Italic";
    bool fColorShown = true, fUnderlineShown = true;
    std::wstring sStyle;
    m_input.Call(
        [&]
        {
            fColorShown = Dialog()->GetDlgItem(eFdColor)->IsWindowVisible();
            fUnderlineShown = Dialog()->GetDlgItem(eFdUnderline)->IsWindowVisible();
            sStyle = Dialog()->GetDlgItem(eFdStyle)->GetText();
        });
    m_input.Click(eIdOk);
    CFontDialogCore dlg(m_cf);
    EXPECT_EQ(dlg.DoModal(m_model), eIdOk);
    EXPECT_FALSE(fColorShown);
    EXPECT_FALSE(fUnderlineShown);
    EXPECT_EQ(sStyle, L"Italic");
    EXPECT_EQ(m_cf.m_crColor, 0x0000FFu) << "no effects: the colour stays";
    EXPECT_TRUE(m_cf.m_logFont.m_fStrikeOut) << "no effects: the flags stay";
}

TEST(FontPoints, ConvertAtTheScreensResolution)
{
    EXPECT_EQ(FontHeightFromPoints(120), -16);
    EXPECT_EQ(FontHeightFromPoints(100), -13);
    EXPECT_EQ(FontPointsFromHeight(-13), 98);
    EXPECT_EQ((FontPointsFromHeight(-13) + 5) / 10, 10);
    EXPECT_EQ(FontPointsFromHeight(16), 120);
}
} // namespace

// The colour dialog starts at the caller's colour, refuses a part above 255 with its
// message, and gives the parts typed on OK; Cancel gives nothing.
TEST_F(CFontDialogTest, TheColourDialogTakesItsPartsAndRefusesOnesOutOfRange)
{
    std::wstring sRedAtStart;
    m_input.Call([&] { sRedAtStart = Dialog()->GetDlgItem(eCcRed)->GetText(); });
    m_input.Call([&] { Dialog()->GetDlgItem(eCcBlue)->SetWindowText(L"256"); });
    m_input.Click(eIdOk);
    m_input.Call([&] { Dialog()->GetDlgItem(eCcBlue)->SetWindowText(L"7"); });
    m_input.Click(eIdOk);
    TColorRef cr = MakeRgb(12, 34, 56);
    EXPECT_TRUE(ChooseSolidColor(cr, nullptr));
    EXPECT_EQ(sRedAtStart, L"12");
    EXPECT_EQ(cr, MakeRgb(12, 34, 7));
    EXPECT_EQ(m_model.GetMessageBoxes().size(), 1u);
    m_input.Click(eIdCancel);
    EXPECT_FALSE(ChooseSolidColor(cr, nullptr));
    EXPECT_EQ(cr, MakeRgb(12, 34, 7));
}
