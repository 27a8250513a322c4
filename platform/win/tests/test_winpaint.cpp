// What the control kinds draw, as the recording device context lists it: exact primitives
// and coordinates in the 6 x 13 dialog font's metrics, and the colours a field answers.
#include "winbuttons.h"
#include "winpaint.h"
#include "winsubclass.h"
#include "wintesting.h"

#include <algorithm>
#include <iterator>

namespace
{
// Gives the drawing tests a dialog as parent, a way to create one control in it, and helpers that
// build the expected primitives. A test paints a control into a CRecordingDC and compares the
// recorded list with its own.
class CWinPaintTest : public CWinTest
{
protected:
    CWinPaintTest()
    {
        SCreateParams top;
        top.m_eKind = EWndKind::eDialog;
        top.m_uStyle = eWsPopup | eWsVisible;
        top.m_rect = SRect{0, 0, 300, 200};
        m_pTop = m_model.CreateWindow(top);
        // The font goes to the dialog before any control exists. Control sets none on what it
        // creates, yet the expected texts carry this face and height.
        m_pTop->SendMessage(eWmSetFont,
                            m_model.FindOrCreateFont(MakeDialogFontDesc(L"MS Shell Dlg 2", 8)));
    }
    // Places the control at 20, 30 in the dialog. Expected rectangles nevertheless start at 0, 0,
    // so a painter that mixed up parent and control coordinates would be noticed.
    CWnd* Control(EWndKind eKind, std::uint32_t uStyle, std::wstring const& sText, int cx, int cy)
    {
        SCreateParams p;
        p.m_eKind = eKind;
        p.m_iId = 10;
        p.m_uStyle = eWsChild | eWsVisible | uStyle;
        p.m_sText = sText;
        p.m_rect = SRect{20, 30, 20 + cx, 30 + cy};
        p.m_hParent = m_pTop->GetHandle();
        return m_model.CreateWindow(p);
    }
    // Sets the fields that the plain primitives need and leaves the rest at their defaults, which
    // then take part in the comparison too.
    static SDrawOp Op(SDrawOp::EKind eKind, SRect r, TColorRef cr)
    {
        SDrawOp op;
        op.m_eKind = eKind;
        op.m_rect = r;
        op.m_cr = cr;
        return op;
    }
    static SDrawOp Text(SRect r, std::wstring const& s, unsigned int uFormat, TColorRef cr = 0)
    {
        SDrawOp op = Op(SDrawOp::eText, r, cr);
        op.m_sText = s;
        op.m_uFormat = uFormat;
        op.m_sFace = L"MS Shell Dlg 2";
        // 8 * 96 / 72 is 10.67, rounded to 11.
        op.m_iPixelHeight = 11; // 8 points at 96 dpi
        return op;
    }
    // Compares the whole list, so an extra, missing or reordered primitive fails the test just as
    // a wrong coordinate does.
    void ExpectOps(CRecordingDC const& dc, std::vector<SDrawOp> const& want)
    {
        EXPECT_EQ(dc.Ops(), want) << "recorded:\n" << dc.Listing();
    }

    // Created by the model and not deleted here; Control uses it as the parent.
    CWnd* m_pTop = nullptr;
};

// The frame around an MDI client may fill its background; where nobody does, the workspace
// colour shows.
class CClientBackground : public CSubclassWnd
{
protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override
    {
        // The word parameter carries the device context as a pointer. Without one there is nothing
        // to draw on, and the message goes down the chain like the others.
        if (msg.m_uMsg == eWmEraseBkgnd && msg.m_wParam)
        {
            reinterpret_cast<IDeviceContext*>(msg.m_wParam)->FillRect({0, 0, 5, 5}, s_crFrame);
            // A result other than 0 says that the background is done, which keeps the workspace
            // colour from being filled over it.
            return 1;
        }
        return CSubclassWnd::WindowProc(wnd, msg, next);
    }
};

TEST_F(CWinPaintTest, AnMdiClientIsFilledByItsBackgroundsPainterElseWithTheWorkspace)
{
    SCreateParams p;
    p.m_eKind = EWndKind::eMdiClient;
    p.m_uStyle = eWsChild | eWsVisible;
    p.m_rect = SRect{0, 0, 120, 80};
    p.m_hParent = m_pTop->GetHandle();
    CWnd* pClient = m_model.CreateWindow(p);
    CRecordingDC plain;
    PaintWindow(*pClient, plain);
    ExpectOps(plain, {Op(SDrawOp::eFill, {0, 0, 120, 80}, s_crAppWorkspace)});

    CClientBackground background;
    ASSERT_TRUE(background.SubclassWindow(m_model, pClient->GetHandle()));
    CRecordingDC painted;
    PaintWindow(*pClient, painted);
    // The small fill stands alone: once a painter has answered, the client adds no fill of its
    // own, even though most of its area was left untouched.
    ExpectOps(painted, {Op(SDrawOp::eFill, {0, 0, 5, 5}, s_crFrame)});
}

TEST_F(CWinPaintTest, FocusedEditWithCaret)
{
    CWnd* pEdit = Control(EWndKind::eEdit, eWsBorder, L"12a", 100, 20);
    m_model.SetFocus(pEdit->GetHandle());
    // Equal start and end place the caret without selecting anything.
    pEdit->SendMessage(eEmSetSel, 2, 2); // the caret after "12"
    CRecordingDC dc;
    PaintWindow(*pEdit, dc);
    // The text area begins at x 3, so the caret after two characters of 6 pixels stands at 3 + 2 *
    // 6 = 15 and covers the 13 rows of the font. The empty clip at the end lifts the clipping
    // again.
    ExpectOps(dc, {
                      Op(SDrawOp::eFrame, {0, 0, 100, 20}, MakeRgb(122, 122, 122)),
                      Op(SDrawOp::eFill, {1, 1, 99, 19}, s_crWindow),
                      Op(SDrawOp::eClip, {3, 2, 97, 18}, 0),
                      Text({3, 2, 97, 15}, L"12a", eDtLeft | eDtSingleLine | eDtNoPrefix),
                      Op(SDrawOp::eLine, {15, 2, 15, 15}, s_crFrame),
                      Op(SDrawOp::eClip, {}, 0),
                  });
}

TEST_F(CWinPaintTest, EditSelectionAndScrolling)
{
    // 20 characters of 6 pixels in a text area of 44: the caret at the end scrolls the
    // text left by 120 - 44 + 1 pixels.
    CWnd* pEdit = Control(EWndKind::eEdit, eWsBorder, L"abcdefghijklmnopqrst", 50, 20);
    m_model.SetFocus(pEdit->GetHandle());
    // An end of -1 means the end of the text, so the last two characters are selected.
    pEdit->SendMessage(eEmSetSel, 18, -1);
    CRecordingDC dc;
    PaintWindow(*pEdit, dc);
    // 3 - 77 = -74. The text's right edge, x0 + 121, then falls on 47, the end of the text area.
    int const x0 = 3 - (120 - 44 + 1);
    unsigned int const uFormat = eDtLeft | eDtSingleLine | eDtNoPrefix;
    // The whole text is drawn first, then the highlight over the selection, then the selected part
    // again in the light colour. "st" starts after 18 characters, at x0 + 108. No caret line is
    // drawn while there is a selection.
    ExpectOps(dc, {
                      Op(SDrawOp::eFrame, {0, 0, 50, 20}, MakeRgb(122, 122, 122)),
                      Op(SDrawOp::eFill, {1, 1, 49, 19}, s_crWindow),
                      Op(SDrawOp::eClip, {3, 2, 47, 18}, 0),
                      Text({x0, 2, x0 + 121, 15}, L"abcdefghijklmnopqrst", uFormat),
                      Op(SDrawOp::eFill, {x0 + 108, 2, x0 + 120, 15}, s_crHighlight),
                      Text({x0 + 108, 2, x0 + 121, 15}, L"st", uFormat, s_crLight),
                      Op(SDrawOp::eClip, {}, 0),
                  });
}

// A field's answer to the colour question is what the edit is filled with.
TEST_F(CWinPaintTest, EditTakesTheColoursItsFieldAnswers)
{
    struct CRedField : CWndHook
    {
        TLResult OnMessage(CWnd&, SMessage const& msg, CNextHook const& next) override
        {
            if (msg.m_uMsg != eWmReflect + eWmCtlColor)
                return next(msg);
            // The long parameter points to the structure that the edit reads afterwards, so the
            // answer is written in place.
            auto* p = reinterpret_cast<SCtlColor*>(msg.m_lParam);
            p->m_crBackground = MakeRgb(255, 0, 0);
            p->m_crText = MakeRgb(0, 0, 128);
            // Answers without calling next, so nothing further down the chain can replace the
            // colours.
            return 1;
        }
    } field;
    CWnd* pEdit = Control(EWndKind::eEdit, eWsBorder, L"x", 40, 20);
    pEdit->Hook(&field);
    CRecordingDC dc;
    PaintWindow(*pEdit, dc);
    // The order is frame, fill, clip, text, so index 1 is the background and index 3 the text.
    // Asserted first because reading past the end of the list would be undefined.
    ASSERT_GE(dc.Ops().size(), 4u) << dc.Listing();
    EXPECT_EQ(dc.Ops()[1].m_cr, MakeRgb(255, 0, 0));
    EXPECT_EQ(dc.Ops()[3].m_cr, MakeRgb(0, 0, 128));
    // The hook is a local while the edit lives on in the model, so it must be taken off before it
    // goes.
    pEdit->Unhook(&field);
}

TEST_F(CWinPaintTest, FocusedDefaultButton)
{
    CWnd* pButton = Control(EWndKind::eButton, eBsDefPushButton, L"OK", 100, 23);
    m_model.SetFocus(pButton->GetHandle());
    CRecordingDC dc;
    PaintWindow(*pButton, dc);
    // The dark frame of a default button takes the outermost pixel, and the two raised edges lie
    // inside it, at 1 and 2. That leaves 3 to 97 by 3 to 20 for the text, and the focus rectangle
    // is one pixel smaller again on all sides.
    ExpectOps(dc, {
                      Op(SDrawOp::eFill, {0, 0, 100, 23}, s_crButtonFace),
                      Op(SDrawOp::eFrame, {0, 0, 100, 23}, s_crFrame),
                      Op(SDrawOp::eLine, {1, 1, 98, 1}, s_crLight),
                      Op(SDrawOp::eLine, {1, 1, 1, 21}, s_crLight),
                      Op(SDrawOp::eLine, {1, 21, 99, 21}, s_crDarkShadow),
                      Op(SDrawOp::eLine, {98, 1, 98, 21}, s_crDarkShadow),
                      Op(SDrawOp::eLine, {2, 2, 97, 2}, s_crButtonFace),
                      Op(SDrawOp::eLine, {2, 2, 2, 20}, s_crButtonFace),
                      Op(SDrawOp::eLine, {2, 20, 98, 20}, s_crShadow),
                      Op(SDrawOp::eLine, {97, 2, 97, 20}, s_crShadow),
                      Text({3, 3, 97, 20}, L"OK", eDtCenter | eDtVCenter | eDtSingleLine),
                      Op(SDrawOp::eFocus, {4, 4, 96, 19}, s_crFrame),
                  });
}

TEST_F(CWinPaintTest, LabelsAlignAndGoGreyWhenDisabled)
{
    struct SCase
    {
        std::uint32_t m_uStyle;
        bool m_fEnabled;
        unsigned int m_uFormat;
        TColorRef m_crText;
    };
    // The styles turn into drawing flags: right and centre are added to the word break, and
    // eSsNoPrefix becomes eDtNoPrefix. The ampersand stays in the recorded text in all three
    // cases, since its treatment is left to the flags.
    for (SCase const& c :
         {SCase{0, true, eDtWordBreak, 0},
          SCase{eSsRight | eSsNoPrefix, true, eDtWordBreak | eDtRight | eDtNoPrefix, 0},
          SCase{eSsCenter, false, eDtWordBreak | eDtCenter, s_crGrayText}})
    {
        CWnd* pLabel = Control(EWndKind::eStatic, c.m_uStyle, L"&Name:", 60, 13);
        pLabel->EnableWindow(c.m_fEnabled);
        CRecordingDC dc;
        PaintWindow(*pLabel, dc);
        ExpectOps(dc, {Op(SDrawOp::eFill, {0, 0, 60, 13}, s_crButtonFace),
                       Text({0, 0, 60, 13}, L"&Name:", c.m_uFormat, c.m_crText)});
        m_model.DestroyWindow(pLabel->GetHandle());
    }
}

TEST_F(CWinPaintTest, EmptyWindowsDrawNothing)
{
    // A width of 0 leaves no area, so not even the border's frame may be recorded.
    CWnd* pEdit = Control(EWndKind::eEdit, eWsBorder, L"x", 0, 20);
    CRecordingDC dc;
    PaintWindow(*pEdit, dc);
    EXPECT_TRUE(dc.Ops().empty()) << dc.Listing();
}
// The primitives of one kind, in order.
std::vector<SDrawOp> OpsOf(CRecordingDC const& dc, SDrawOp::EKind eKind)
{
    // Keeps the recorded order, so callers can rely on positions within one kind.
    std::vector<SDrawOp> ops;
    std::copy_if(dc.Ops().begin(), dc.Ops().end(), std::back_inserter(ops),
                 [eKind](SDrawOp const& op) { return op.m_eKind == eKind; });
    return ops;
}

TEST_F(CWinPaintTest, CheckBoxWithTickTextAndFocus)
{
    CWnd* pBox = Control(EWndKind::eButton, eBsAutoCheckBox, L"&Wait", 100, 20);
    pBox->SendMessage(eBmSetCheck, eBstChecked);
    m_model.SetFocus(pBox->GetHandle());
    CRecordingDC dc;
    PaintWindow(*pBox, dc);
    std::vector<SDrawOp> const frames = OpsOf(dc, SDrawOp::eFrame);
    ASSERT_EQ(frames.size(), 1u) << dc.Listing();
    // The box is 13 pixels high: (20 - 13) / 2 rounds down to 3, giving rows 3 to 16.
    EXPECT_EQ(frames[0].m_rect, (SRect{0, 3, 13, 16})); // the box in the middle of 20 rows
    // The tick's lowest column: three black pixels.
    SDrawOp tick;
    tick.m_eKind = SDrawOp::eFill;
    tick.m_rect = SRect{5, 10, 6, 13};
    tick.m_cr = s_crFrame;
    // The tick is made of several fills, so one exact column is searched for and the rest of the
    // list is left open.
    EXPECT_NE(std::find(dc.Ops().begin(), dc.Ops().end(), tick), dc.Ops().end()) << dc.Listing();
    std::vector<SDrawOp> const texts = OpsOf(dc, SDrawOp::eText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].m_rect, (SRect{17, 0, 100, 20}));
    std::vector<SDrawOp> const focus = OpsOf(dc, SDrawOp::eFocus);
    ASSERT_EQ(focus.size(), 1u);
    // Around "Wait" without its ampersand: four characters of 6 pixels from x 17 end at 41. The
    // rectangle is one pixel larger on all sides, so it runs from 16 to 42 and from row 2 to 17.
    EXPECT_EQ(focus[0].m_rect, (SRect{16, 2, 17 + 4 * 6 + 1, 3 + 13 + 1})); // "Wait"
}

TEST_F(CWinPaintTest, DisabledRadioButtonIsGrey)
{
    CWnd* pRadio = Control(EWndKind::eButton, eBsAutoRadioButton | eWsDisabled, L"Low", 100, 20);
    // Disabling stops the user, not the program: the check state can still be set, and the dot
    // below depends on it.
    pRadio->SendMessage(eBmSetCheck, eBstChecked);
    CRecordingDC dc;
    PaintWindow(*pRadio, dc);
    std::vector<SDrawOp> const texts = OpsOf(dc, SDrawOp::eText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].m_cr, s_crGrayText);
    EXPECT_EQ(texts[0].m_rect.m_left, 16);
    // The dot in the middle of the circle, grey too; no focus.
    std::vector<SDrawOp> const fills = OpsOf(dc, SDrawOp::eFill);
    // The circle may bring other fills, so the dot is recognised by its grey colour and its top
    // row, 9.
    EXPECT_TRUE(std::any_of(fills.begin(), fills.end(),
                            [](SDrawOp const& op)
                            { return op.m_cr == s_crGrayText && op.m_rect.m_top == 9; }))
        << dc.Listing();
    EXPECT_TRUE(OpsOf(dc, SDrawOp::eFocus).empty());
}

// One button style with its text, the place expected for the image, and the rectangles of the
// texts; an empty m_texts demands that no text is drawn.
struct SImageCase
{
    char const* m_pszName;
    std::uint32_t m_uStyle;
    std::wstring m_sText;
    SRect m_rcBitmap;
    std::vector<SRect> m_texts;
};

class CImageCases : public CWinPaintTest, public testing::WithParamInterface<SImageCase>
{
};

TEST_P(CImageCases, ImageInTheMiddle)
{
    SImageCase const& c = GetParam();
    CWnd* pButton = Control(EWndKind::eButton, c.m_uStyle, c.m_sText, 100, 20);
    // The icon is set by message after creation, in the long parameter, with eImageIcon telling
    // what kind of image it is.
    pButton->SendMessage(eBmSetImage, eImageIcon, static_cast<TLParam>(LoadIconResource(2103)));
    CRecordingDC dc;
    PaintWindow(*pButton, dc);
    std::vector<SDrawOp> const bitmaps = OpsOf(dc, SDrawOp::eBitmap);
    ASSERT_EQ(bitmaps.size(), 1u) << dc.Listing();
    // The primitive carries the resource number, so this proves which image was drawn and not just
    // that there was one.
    EXPECT_EQ(bitmaps[0].m_uiBitmap, 2103u);
    // The face is 96 wide and the image 16: alone it starts at 2 + (96 - 16) / 2 = 42. Beside
    // "Del" the two are centred together with a gap of 4, 16 + 4 + 18 = 38 pixels, so the image
    // starts at 2 + 29 = 31 and the text at 31 + 16 + 4 = 51.
    EXPECT_EQ(bitmaps[0].m_rect, c.m_rcBitmap);
    std::vector<SRect> texts;
    for (SDrawOp const& op : OpsOf(dc, SDrawOp::eText))
        texts.push_back(op.m_rect);
    EXPECT_EQ(texts, c.m_texts);
}

// The face inside the edges is 2..98 by 2..18; "Del" is 18 pixels wide.
INSTANTIATE_TEST_SUITE_P(
    Styles, CImageCases,
    testing::Values(SImageCase{"IconStyleHidesTheText", eBsIcon, L"Del", {42, 2, 58, 18}, {}},
                    SImageCase{"NoText", 0, L"", {42, 2, 58, 18}, {}},
                    SImageCase{
                        "ImageBesideTheText", 0, L"Del", {31, 2, 47, 18}, {{51, 2, 98, 18}}}),
    [](auto const& info) { return std::string(info.param.m_pszName); });
} // namespace
