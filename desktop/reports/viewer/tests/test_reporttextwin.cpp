// The text pane: a text item in the rich-edit control, its Ctrl keys (the font dialog's
// among them), height, text form and printing, and the RTF that stored items hold.
#include "reportmodel.h"
#include "reporttextwin.h"
#include "winfontdlg.h"
#include "wininput.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
class TextPaneTest : public testing::Test
{
protected:
    TextPaneTest()
    {
        SCreateParams params;
        params.m_uStyle = eWsPopup | eWsVisible;
        params.m_rect = {0, 0, 800, 600};
        m_pParent = m_model.CreateWindow(params);
        m_pText = static_cast<CReportTextData*>(m_report.AddReportType(CStr(L"T"))->AddTextItem());
        m_pText->SetRect({75, 100, 774, 199}, false);
    }
    // The item as stored: plain or RTF text, with its style bits.
    void Show(std::wstring const& sText, bool fPlain = true, std::uint8_t byStyle = 0)
    {
        m_pText->m_sText = CStr(sText);
        m_pText->m_bPlainText = fPlain ? 1 : 0;
        m_pText->m_byStyle = byStyle;
        m_view.ReadDeviceResolution(nullptr);
        ASSERT_TRUE(m_view.CreateItemWindow(m_pText, m_pParent));
        m_view.OnDataChange(0);
    }
    void CtrlKey(unsigned uVk, bool fRepeat = false)
    {
        m_model.SetFocus(m_view.GetSafeHwnd());
        SInputEvent key;
        key.m_eKind = SInputEvent::eKey;
        key.m_uCode = uVk;
        key.m_fControl = true;
        key.m_fRepeat = fRepeat;
        m_model.ApplyInput(key);
        m_model.PumpMessages();
    }
    bool AllBold() const
    {
        for (SCharFormat const& cf : m_view.GetContent().m_formats)
            if (!cf.m_fBold)
                return false;
        return true;
    }

    CWinModel m_model;
    CWnd* m_pParent = nullptr;
    CReportModel m_report;
    CReportTextData* m_pText = nullptr;
    CReportTextWin m_view;
};
} // namespace

TEST_F(TextPaneTest, ItsTextFormIsTheLinesJoinedBetweenTwoLineEnds)
{
    Show(L"One\r\n\r\nTwo\r\nThree");
    std::wostringstream os;
    m_view.CopyAsText(os);
    EXPECT_EQ(os.str(), L"\r\nOneTwoThree\r\n");
}

TEST_F(TextPaneTest, CtrlBHeldDownTogglesBoldOnce)
{
    Show(L"Held");
    m_view.SelectAll();
    CtrlKey('B');
    CtrlKey('B', true);
    EXPECT_TRUE(AllBold());
    CtrlKey('B');
    EXPECT_FALSE(m_view.GetContent().m_formats.front().m_fBold);
}

TEST_F(TextPaneTest, WithUniformFormatCtrlBBoldsAllAndKeepsTheSelection)
{
    Show(L"Uniform text", true, CReportTextData::eUniformFormat);
    m_view.SetSel(2, 5);
    CtrlKey('B');
    EXPECT_TRUE(AllBold());
    int a = 0, b = 0;
    m_view.GetSel(a, b);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(2, 5));
}

TEST_F(TextPaneTest, ContentHeightCountsOneLineForNoTextAndNothingBelowOnePixel)
{
    Show(L"");
    int const iEmpty = m_view.GetContentHeight();
    EXPECT_GT(iEmpty, 2 * GetSystemMetrics(eSmCyEdge));
    m_view.SetText(L"x");
    EXPECT_EQ(m_view.GetContentHeight(), iEmpty);
    m_view.SetText(L"x\ry");
    EXPECT_GT(m_view.GetContentHeight(), iEmpty);
    CWnd* pWnd = m_view.GetSafeWnd();
    pWnd->MoveWindow({0, 0, 0, 40});
    EXPECT_EQ(m_view.GetContentHeight(), 0);
}

TEST_F(TextPaneTest, AnEmptyRichTextLeavesTheControlsText)
{
    Show(L"", false);
    EXPECT_EQ(m_view.GetText(), L"My Rich Edit Window");
}

TEST_F(TextPaneTest, AnItemsRtfIsShownAndEditingLeavesTheItemAsStored)
{
    std::wstring const sRtf =
        L"{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}"
        L"{\\colortbl;\\red255\\green0\\blue0;}{\\*\\generator x;}{\\info{\\title T}}"
        L"\\pard\\qc\\f0\\fs24 A{\\b B}\\cf1 C\\'e9\\u8364?\\par\\pard\\qr\\f1\\i D}";
    Show(sRtf, false);
    SRichContent const& c = m_view.GetContent();
    EXPECT_EQ(c.m_sText, L"ABC\u00e9\u20ac\rD");
    EXPECT_EQ(c.m_formats[0].m_sFace, L"Arial");
    EXPECT_EQ(c.m_formats[0].m_iTwips, 240);
    EXPECT_FALSE(c.m_formats[0].m_fBold);
    EXPECT_TRUE(c.m_formats[1].m_fBold);
    EXPECT_FALSE(c.m_formats[2].m_fBold);
    EXPECT_FALSE(c.m_formats[2].m_fAutoColor);
    EXPECT_EQ(c.m_formats[2].m_cr, MakeRgb(255, 0, 0));
    EXPECT_EQ(c.m_formats[6].m_sFace, L"Times");
    EXPECT_TRUE(c.m_formats[6].m_fItalic);
    EXPECT_EQ(c.m_align, (std::vector<EParaAlign>{eParaCenter, eParaRight}));
    // Typing changes the pane, not the item.
    m_model.SetFocus(m_view.GetSafeHwnd());
    m_model.SendMessage(m_view.GetSafeHwnd(), eWmChar, L'z', 1);
    EXPECT_EQ(m_view.GetText(), L"zABC\u00e9\u20ac\rD");
    EXPECT_EQ(m_pText->GetText().Text(), sRtf);
}

TEST_F(TextPaneTest, ItPrintsFourScreenPixelsBelowItsPlace)
{
    Show(L"Printed");
    CRecordingDC printer;
    printer.SetDeviceCaps({600, 600, 4800, 6600});
    ASSERT_EQ(m_view.LayoutForPrint(printer, {0, 0, 4800, 6600}, {0, 0, 4800, 6600}), 0);
    SRect const rc = m_view.GetPlacementRect(0);
    m_view.PrintItem(printer, 0, rc);
    SDrawOp const* pText = nullptr;
    for (SDrawOp const& op : printer.Ops())
        if (op.m_eKind == SDrawOp::eText && !pText)
            pText = &op;
    ASSERT_TRUE(pText) << printer.Listing();
    EXPECT_EQ(pText->m_sText, L"Printed");
    EXPECT_EQ(pText->m_rect.m_top, rc.m_top + 4 * 600 / 96);
    // In the item's font, at the printer's resolution.
    EXPECT_EQ(pText->m_iPixelHeight, m_pText->GetFont().GetCharFormat().Font(600).m_iPixelHeight);
}

TEST_F(TextPaneTest, CtrlFGivesTheChosenFontToTheWordAtTheCaret)
{
    Show(L"One two");
    int const iTwips = m_view.GetContent().m_formats.at(0).m_iTwips;
    m_view.SetSel(5, 5);
    // The person takes 14 points and OK.
    static wchar_t const s_szSize[] = L"14";
    m_model.AddMessageHook(
        [this](SMessageRecord const& r)
        {
            if (r.m_msg.m_uMsg != eWmInitDialog)
                return;
            CWnd* pDlg = m_model.FromHandle(r.m_msg.m_hWnd);
            CWnd* pSize = pDlg ? pDlg->GetDlgItem(eFdSize) : nullptr;
            ASSERT_TRUE(pSize);
            m_model.PostMessage(pSize->GetHandle(), eWmSetText, 0,
                                reinterpret_cast<TLParam>(s_szSize));
            m_model.PostMessage(pDlg->GetHandle(), eWmCommand, eIdOk);
        });
    CtrlKey('F');
    m_model.ClearMessageHooks();
    std::vector<SCharFormat> const& f = m_view.GetContent().m_formats;
    ASSERT_EQ(f.size(), 7u);
    for (std::size_t i = 0; i < f.size(); ++i)
        EXPECT_EQ(f[i].m_iTwips, i >= 4 ? 280 : iTwips) << i;
    int a = 0, b = 0;
    m_view.GetSel(a, b);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(m_model.GetFocus(), m_view.GetSafeHwnd());
}
