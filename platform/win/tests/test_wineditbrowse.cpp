// The edit with a browse button: what a press and release on its button send (the request
// reflected to the control first, the parent only when nobody answers it), that the edit
// part stays an edit, the template keyword, and how it is painted.
#include "wineditbrowse.h"
#include "winpaint.h"
#include "winsubclass.h"
#include "wintesting.h"

#include <algorithm>
#include <functional>

namespace
{
// Tells the parent from the control in the expected sequences.
constexpr int s_iParent = 1;
constexpr int s_iControl = 20;

// A 100 x 20 control at 10, 10 of its parent: the button is the square at its right end.
class CWinEditBrowseTest : public CWinTest
{
protected:
    // The browse control is made through SCreateParams, so its kind, style, text and place are all
    // set from the start.
    CWinEditBrowseTest()
    {
        m_pTop = Create(EWndKind::eGeneric, s_iParent, 0);
        SCreateParams p;
        p.m_eKind = EWndKind::eEditBrowse;
        p.m_iId = s_iControl;
        p.m_uStyle = eWsChild | eWsVisible | eWsTabStop | eWsBorder;
        p.m_sText = L"/data";
        // 100 wide and 20 high. All hit points and rectangles in the tests follow from these
        // numbers.
        p.m_rect = SRect{10, 10, 110, 30};
        p.m_hParent = m_pTop->GetHandle();
        m_pCtl = m_model.CreateWindow(p);
    }
    // Pumps after each event, so a press is fully handled before the Call or release that follows
    // it in the script.
    void Play()
    {
        SInputEvent e;
        while (m_input.NextInput(e))
        {
            m_model.ApplyInput(e);
            m_model.PumpMessages();
        }
    }
    // In the parent's client coordinates.
    static SPoint OnButton() { return SPoint{100, 20}; }
    // Less the control's origin 10, 10 this is 30, 10, left of the button, which begins at 80.
    // OnButton becomes 90, 10 and is on it.
    static SPoint OnEditPart() { return SPoint{40, 20}; }

    CWnd* m_pTop = nullptr;
    CWnd* m_pCtl = nullptr;
};

// The request has the same wParam, control id and eEbnBrowse, in both forms. Only the window and
// the message differ.
SSeqEntry BrowseAsked(int iWindow, unsigned int uMsg)
{
    return SentW(iWindow, uMsg, MakeWParam(s_iControl, eEbnBrowse));
}

TEST_F(CWinEditBrowseTest, ButtonAndEditPartShareTheClientArea)
{
    // The button is as wide as the control is high: 100 - 20 = 80 is its left edge and the right
    // edge of the edit part.
    EXPECT_EQ(EditBrowseButtonRect(*m_pCtl), (SRect{80, 0, 100, 20}));
    EXPECT_EQ(EditBrowseEditRect(*m_pCtl), (SRect{0, 0, 80, 20}));
    // A narrow control keeps half of itself for the text.
    m_pCtl->MoveWindow(SRect{10, 10, 40, 30});
    // Now 30 wide. A square button of 20 would leave 10 for the text, so it is cut to half the
    // width, 15.
    EXPECT_EQ(EditBrowseButtonRect(*m_pCtl), (SRect{15, 0, 30, 20}));
}

TEST_F(CWinEditBrowseTest, ClickOnTheButtonFocusesTheEditThenAsksForBrowsing)
{
    CMessageSequence seq(m_model);
    seq.Only({eWmLButtonDown, eWmLButtonUp, eWmSetFocus, eWmCommand, eWmReflect + eWmCommand});
    bool fPressedBetween = false;
    // The Call sits between press and release, the only time when the pressed state can be seen.
    m_input.MouseDown(OnButton(), m_pTop->GetHandle())
        .Call([&] { fPressedBetween = m_pCtl->IsPressed(); })
        .MouseUp(OnButton(), m_pTop->GetHandle());
    Play();
    // Nobody answers the reflected request: the parent hears of it.
    EXPECT_SEQUENCE(seq, {Posted(s_iControl, eWmLButtonDown), Sent(s_iControl, eWmSetFocus),
                          Posted(s_iControl, eWmLButtonUp),
                          BrowseAsked(s_iControl, eWmReflect + eWmCommand),
                          BrowseAsked(s_iParent, eWmCommand)});
    EXPECT_TRUE(fPressedBetween);
    EXPECT_FALSE(m_pCtl->IsPressed());
    // Asking for browsing leaves the text alone. Changing it is up to whoever answers.
    EXPECT_EQ(m_pCtl->GetText(), L"/data");
}

TEST_F(CWinEditBrowseTest, FieldThatAnswersTheRequestKeepsItFromTheParent)
{
    // Stands for a field class that handles its own browsing: it sees the reflected command before
    // the control's default handling does.
    struct CField : CWndHook
    {
        int m_iBrowsed = 0;
        TLResult OnMessage(CWnd&, SMessage const& msg, CNextHook const& next) override
        {
            if (msg.m_uMsg == eWmReflect + eWmCommand && HighWord(msg.m_wParam) == eEbnBrowse)
            {
                ++m_iBrowsed;
                // Any answer but 0 counts as handled here, and the parent is then not told.
                return 1;
            }
            return next(msg);
        }
    } field;
    m_pCtl->Hook(&field);
    CMessageSequence seq(m_model);
    seq.Only({eWmCommand, eWmReflect + eWmCommand});
    m_input.ClickAt(OnButton(), m_pTop->GetHandle());
    Play();
    EXPECT_SEQUENCE(seq, {BrowseAsked(s_iControl, eWmReflect + eWmCommand)});
    EXPECT_EQ(field.m_iBrowsed, 1);
    // field is a local and ends before the control does, so it has to be taken off the control
    // first.
    m_pCtl->Unhook(&field);
}

// Three things must hold for a request: press on the button, release on the button, and the
// control enabled at both. Each case breaks one of them.
TEST_F(CWinEditBrowseTest, NoBrowsingWithoutAWholeClickOnAnEnabledButton)
{
    struct SCase
    {
        char const* m_pszWhat;
        // Queues the input for one case. It may also change the control directly, which then takes
        // effect before Play.
        std::function<void()> m_fnInput;
    };
    SCase const cases[] = {
        {"released beside the button",
         [this]
         {
             m_input.MouseDown(OnButton(), m_pTop->GetHandle())
                 .MouseMove(OnEditPart(), m_pTop->GetHandle())
                 .MouseUp(OnEditPart(), m_pTop->GetHandle());
         }},
        {"pressed on the edit part, released on the button",
         [this] {
             m_input.MouseDown(OnEditPart(), m_pTop->GetHandle())
                 .MouseUp(OnButton(), m_pTop->GetHandle());
         }},
        {"disabled between press and release",
         [this]
         {
             // The change is queued so that it falls between the two mouse events. Made directly,
             // it would come before the press and repeat the last case.
             m_input.MouseDown(OnButton(), m_pTop->GetHandle())
                 .Call([this] { m_pCtl->EnableWindow(false); })
                 .MouseUp(OnButton(), m_pTop->GetHandle());
         }},
        {"disabled control",
         [this]
         {
             m_pCtl->EnableWindow(false);
             m_input.ClickAt(OnButton(), m_pTop->GetHandle());
         }},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        // The control is shared by the cases, and the one before may have left it disabled.
        m_pCtl->EnableWindow(true);
        // A new recorder for each case, so entries do not add up over the loop.
        CMessageSequence seq(m_model);
        seq.Only({eWmCommand, eWmReflect + eWmCommand});
        c.m_fnInput();
        Play();
        EXPECT_SEQUENCE(seq, {});
        // The pressed state must end even when the release came elsewhere or the control was
        // disabled meanwhile.
        EXPECT_FALSE(m_pCtl->IsPressed());
    }
}

TEST_F(CWinEditBrowseTest, EditPartTypesAndReportsChangesAsAnEdit)
{
    // Gives the control the focus, without which the typed characters below would not reach it.
    m_input.ClickAt(OnEditPart(), m_pTop->GetHandle());
    Play();
    EXPECT_EQ(m_model.GetFocus(), m_pCtl->GetHandle());
    CMessageSequence seq(m_model);
    seq.Only({eWmCommand});
    // Puts the caret behind the five characters of "/data", with nothing selected.
    m_pCtl->SendMessage(eEmSetSel, 5, 5);
    // Three changes, so three notifications: "/data/", "/data/x" and, after Back, "/data/" again.
    m_input.Type(L"/x").Key(eVkBack);
    Play();
    EXPECT_EQ(m_pCtl->GetText(), L"/data/");
    TWParam const wChange = MakeWParam(s_iControl, eEnChange);
    EXPECT_SEQUENCE(seq,
                    {SentW(s_iParent, eWmCommand, wChange), SentW(s_iParent, eWmCommand, wChange),
                     SentW(s_iParent, eWmCommand, wChange)});
    EXPECT_EQ(m_pCtl->SendMessage(eWmGetDlgCode),
              static_cast<TLResult>(eDlgcWantChars | eDlgcHasSetSel | eDlgcWantArrows));
    // Its colours are an edit's: white while enabled, the face when disabled.
    EXPECT_EQ(m_model.GetCtlColor(m_pCtl->GetHandle()).m_crBackground, s_crWindow);
    m_pCtl->EnableWindow(false);
    EXPECT_EQ(m_model.GetCtlColor(m_pCtl->GetHandle()).m_crBackground, s_crButtonFace);
}

TEST_F(CWinEditBrowseTest, TemplateKeywordMakesTheControlInAnEditsStyle)
{
    SDialogTemplate tmpl;
    // Reads the template without making windows, so kind and style are checked before the model
    // acts on them.
    ASSERT_TRUE(LoadDialogTemplate(m_model, 543, tmpl));
    ASSERT_EQ(tmpl.m_items.size(), 2u);
    EXPECT_EQ(tmpl.m_items[1].m_eKind, EWndKind::eEditBrowse);
    EXPECT_EQ(tmpl.m_items[1].m_uStyle, 0x50810080u);
    // Tab reaches it as any edit, and it takes the typing.
    TWndHandle const hDlg = m_model.CreateDialogFromTemplate(543, 0, nullptr);
    CWnd* pDlg = m_model.FromHandle(hDlg);
    ASSERT_NE(pDlg, nullptr);
    // 301 comes before the control, so one Tab should land on 302 and the characters after it go
    // there.
    m_model.SetFocus(pDlg->GetDlgItem(301)->GetHandle());
    m_input.Tab().Type(L"ab");
    SInputEvent e;
    while (m_input.NextInput(e))
    {
        m_model.ApplyInput(e);
        m_model.PumpMessages();
    }
    EXPECT_EQ(m_model.GetFocus(), pDlg->GetDlgItem(302)->GetHandle());
    EXPECT_EQ(pDlg->GetDlgItem(302)->GetText(), L"ab");
}

TEST_F(CWinEditBrowseTest, PaintsTheEditPartThenTheButton)
{
    m_pTop->SendMessage(eWmSetFont,
                        m_model.FindOrCreateFont(MakeDialogFontDesc(L"MS Shell Dlg 2", 8)));
    // Takes over the parent's font handle, so both windows use the same font object.
    m_pCtl->SendMessage(eWmSetFont, m_pTop->SendMessage(eWmGetFont));
    // Collects the drawing operations in a list, so the test can check their order, place and
    // colour without a screen.
    CRecordingDC dc;
    PaintWindow(*m_pCtl, dc);
    std::vector<SDrawOp> const& ops = dc.Ops();
    // The size is asserted before ops is indexed, and the listing shows what was painted if it
    // fails.
    ASSERT_GE(ops.size(), 6u) << dc.Listing();
    // The edit's border and background end where the button begins.
    EXPECT_EQ(ops[0].m_eKind, SDrawOp::eFrame);
    EXPECT_EQ(ops[0].m_rect, (SRect{0, 0, 80, 20}));
    // The background lies one pixel inside the frame on each side: 0, 0, 80, 20 becomes 1, 1, 79,
    // 19.
    EXPECT_EQ(ops[1].m_rect, (SRect{1, 1, 79, 19}));
    auto const button =
        std::find_if(ops.begin(), ops.end(),
                     [](SDrawOp const& op) {
                         // Found by its exact rectangle, so the test does not depend on how many
                         // operations the text takes.
                         return op.m_eKind == SDrawOp::eFill && op.m_rect == SRect{80, 0, 100, 20};
                     });
    // Must stop the test, because button is followed as an iterator below.
    ASSERT_NE(button, ops.end()) << dc.Listing();
    EXPECT_EQ(button->m_cr, s_crButtonFace);
    // Three black dots after the face; grey ones when disabled.
    auto const dots = std::count_if(button, ops.end(),
                                    [](SDrawOp const& op) {
                                        // A dot is known by its width of 2 and its colour.
                                        // Counting from the button's face leaves out what the edit
                                        // part drew before it.
                                        return op.m_eKind == SDrawOp::eFill &&
                                               op.m_rect.Width() == 2 && op.m_cr == s_crFrame;
                                    });
    EXPECT_EQ(dots, 3);
    m_pCtl->EnableWindow(false);
    // A second recorder, so that the black dots of the first painting are not in the list.
    CRecordingDC grey;
    PaintWindow(*m_pCtl, grey);
    EXPECT_EQ(std::count_if(grey.Ops().begin(), grey.Ops().end(),
                            [](SDrawOp const& op) {
                                return op.m_eKind == SDrawOp::eFill && op.m_rect.Width() == 2 &&
                                       op.m_cr == s_crGrayText;
                            }),
              3);
}
} // namespace
