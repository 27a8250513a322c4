// Frames with form views, drawing views and button bars, run through the window model: the
// focus moving across views with Tab and Shift+Tab, mnemonics offered to each view, the
// frame's close and destroy events, the bar's layout, and the shared drawing helpers as the
// recording backend sees them.
#include "appmainwnd.h"
#include "buttonfield.h"
#include "dialogfont.h"
#include "editfield.h"
#include "formstesting.h"
#include "formview.h"
#include "msgbox.h"
#include "vxview.h"

namespace
{
constexpr unsigned s_uEdit = 0x50810080u;   // child, visible, border, tab stop, auto scroll
constexpr unsigned s_uLabel = 0x50000000u;  // child, visible
constexpr unsigned s_uButton = 0x50010000u; // child, visible, tab stop

// A: two labelled edits; C: an edit and a button; D: no controls at all.
SDialogItemResource const s_aFormA[] = {
    {1100, eItemStatic, s_uLabel, 0, 5, 5, 30, 8, 21},
    {1001, eItemEdit, s_uEdit, 0, 40, 4, 60, 12, 0},
    {1101, eItemStatic, s_uLabel, 0, 5, 21, 30, 8, 22},
    {1002, eItemEdit, s_uEdit, 0, 40, 20, 60, 12, 0},
};
SDialogItemResource const s_aFormC[] = {
    {1003, eItemEdit, s_uEdit, 0, 5, 4, 60, 12, 0},
    {1004, eItemButton, s_uButton, 0, 70, 4, 40, 14, 27},
};
// The last member counts the items and has to match the array before it; 702 has no items, hence
// null and 0.
SDialogResource const s_aForms[] = {
    {700, 0, 0, 0, 120, 40, 0, 8, s_aFormA, 4},
    {701, 0, 0, 0, 120, 24, 0, 8, s_aFormC, 2},
    {702, 0, 0, 0, 80, 20, 0, 8, nullptr, 0},
};

// The forms above are searched first and the shared test forms after them, so template 601 still
// resolves, while 799 is found in neither.
SDialogResource const* FindViewForm(unsigned int uiId)
{
    for (SDialogResource const& r : s_aForms)
        if (r.m_uiId == uiId)
            return &r;
    return FormsTestDialog(uiId);
}

SDrawOp Op(SDrawOp::EKind eKind, SRect const& rect, TColorRef cr)
{
    SDrawOp op;
    op.m_eKind = eKind;
    op.m_rect = rect;
    op.m_cr = cr;
    return op;
}

// A frame that logs its closing hooks and lets the test choose its answers. m_fSetup has to be set
// before CreateFrame, which asks SetupFrame. The log is used unchecked, so it must not be null.
class CTestFrame : public CVXViewFrame
{
public:
    explicit CTestFrame(CMessageSequence* pSeq) : m_pSeq(pSeq) {}

    bool SetupFrame() override { return m_fSetup; }
    bool CanClose() override
    {
        m_pSeq->Note("CanClose");
        return m_fCanClose;
    }
    void OnCloseHook() override { m_pSeq->Note("OnCloseHook"); }
    void OnDestroyHook() override { m_pSeq->Note("OnDestroyHook"); }

    CMessageSequence* m_pSeq;
    bool m_fSetup = true;
    bool m_fCanClose = true;
};

// Stands for a view without controls: it takes no focus, so Tab and mnemonics have to pass it by.
class CTestDrawView : public CVXDrawView
{
public:
    CTestDrawView(CVXViewFrame* pFrame, SRect const& rect)
        : CVXDrawView(pFrame, rect, MakeRgb(0, 0, 128))
    {
    }
    void Draw(IDeviceContext& dc) override { dc.FillRect(SRect{1, 1, 5, 5}, MakeRgb(255, 0, 0)); }
};

class CFormViewsTest : public CFormsFrameTest
{
protected:
    CFormViewsTest()
    {
        // The source is copied, one function replaced and the copy set back, so that the lookup of
        // strings goes on as before.
        CWinModel::SResourceSource source = m_model.GetResourceSource();
        source.m_pfnFindDialog = &FindViewForm;
        m_model.SetResourceSource(source);
    }

    CTestFrame* NewFrame()
    {
        auto* pFrame = new CTestFrame(&m_seq);
        EXPECT_TRUE(pFrame->CreateFrame(SRect{0, 20, 500, 400}));
        pFrame->GetWnd()->ShowWindow(true);
        return pFrame;
    }
    // Binds a field to whichever of the controls 1001 to 1004 the template has, so one helper
    // serves the three forms. The id picks the text of an edit: 1001 uses m_asText[0] and 1003
    // uses m_asText[2].
    CVXFormView* NewFormView(CTestFrame* pFrame, int iTemplate, int iTop)
    {
        auto* pView = new CVXFormView(pFrame, iTemplate, SRect{0, iTop, 300, iTop + 60});
        for (int iId : {1001, 1002, 1003})
            if (pView->GetWnd()->GetDlgItem(iId))
                pView->AddField(new CVXTextEditField(iId, &m_asText[iId - 1001], 20,
                                                     CVXEditField::eOptPrintable, 0, 0));
        if (pView->GetWnd()->GetDlgItem(1004))
        {
            auto* pButton = new CVXButtonField(1004);
            pButton->AddHandler(this, &CFormViewsTest::OnClick, eEventClick, 1004);
            pView->AddField(pButton);
        }
        // The sentinels are entries in the field list too, so they are added before BindFields
        // ties the fields to their windows. 2140 stands in front of the first control and 2141
        // behind the last; the focus reaching one of them is what carries it on to the next or
        // previous view.
        pView->AddTabSentinels();
        pView->BindFields();
        pFrame->AddView(pView);
        return pView;
    }
    int OnClick(zEvent* p)
    {
        m_seq.Note("Click", p->m_nId);
        return 0;
    }
    int OnFrameEvent(zEvent* p)
    {
        m_seq.Note("FrameClose", p->m_nId);
        return 0;
    }
    // Closing and destroying arrive as the same kind of event, told apart by id: 16 follows
    // OnCloseHook and 2 follows OnDestroyHook.
    void WatchFrame(CVXViewFrame* pFrame)
    {
        pFrame->AddHandler(this, &CFormViewsTest::OnFrameEvent, eEventFrameClose, 16);
        pFrame->AddHandler(this, &CFormViewsTest::OnFrameEvent, eEventFrameClose, 2);
    }
    void FocusField(CVXBaseView* pView, int iId)
    {
        m_model.SetFocus(pView->GetWnd()->GetDlgItem(iId)->GetHandle());
    }
    int FocusId()
    {
        CWnd* p = m_model.FromHandle(m_model.GetFocus());
        return p ? p->GetDlgCtrlId() : -1;
    }
    // Belongs to the fixture because the fields are given pointers into it.
    CStr m_asText[3] = {CStr(L"a"), CStr(L"b"), CStr(L"c")};
};

TEST_F(CFormViewsTest, TabAndShiftTabCrossTheViewsThatTakeTheFocus)
{
    CTestFrame* pFrame = NewFrame();
    CVXFormView* pA = NewFormView(pFrame, 700, 0);
    auto* pB = new CTestDrawView(pFrame, SRect{0, 60, 300, 100});
    pFrame->AddView(pB);
    CVXFormView* pC = NewFormView(pFrame, 701, 100);
    EXPECT_FALSE(pB->AcceptsFocus());
    pFrame->SetActiveView(pB); // refused: a drawing view takes no focus
    EXPECT_EQ(pFrame->GetActiveView(), nullptr);
    pFrame->SetActiveView(pA);
    pFrame->Activate();
    EXPECT_EQ(FocusId(), 1001);
    FocusField(pA, 1002);

    m_seq.Only({eWmSetFocus, eWmKillFocus});
    CVXFrameInterface* apActive[3] = {};
    // The first Tab leaves A's last field and passes over B to 1003, the second stays inside C and
    // the third wraps to A. The active view is read between the steps, since it must follow the
    // focus without a call to SetActiveView.
    m_input.Tab().Call([&] { apActive[0] = pFrame->GetActiveView(); }).Tab().Tab();
    m_input.Call([&] { apActive[1] = pFrame->GetActiveView(); }).Tab(true);
    m_input.Call([&] { apActive[2] = pFrame->GetActiveView(); });
    Play();
    EXPECT_SEQUENCE(m_seq, {
                               // From A's last field over its closing sentinel into C's first.
                               Sent(1002, eWmKillFocus),
                               Sent(2141, eWmSetFocus),
                               Sent(2141, eWmKillFocus),
                               Sent(1003, eWmSetFocus),
                               Sent(1003, eWmKillFocus),
                               Sent(1004, eWmSetFocus),
                               // From C's last field back round to A's first.
                               Sent(1004, eWmKillFocus),
                               Sent(2141, eWmSetFocus),
                               Sent(2141, eWmKillFocus),
                               Sent(1001, eWmSetFocus),
                               // Backwards from A's first field to C's last.
                               Sent(1001, eWmKillFocus),
                               Sent(2140, eWmSetFocus),
                               Sent(2140, eWmKillFocus),
                               Sent(1004, eWmSetFocus),
                           });
    EXPECT_EQ(apActive[0], pC);
    EXPECT_EQ(apActive[1], pA);
    EXPECT_EQ(apActive[2], pC);
}

TEST_F(CFormViewsTest, AViewOfSentinelsOnlyIsPassedOverAndOneViewWrapsInItself)
{
    CTestFrame* pFrame = NewFrame();
    CVXFormView* pA = NewFormView(pFrame, 700, 0);
    CVXFormView* pD = NewFormView(pFrame, 702, 60);
    // The two entries are the sentinels. HasFields leaves them out; if it counted them, D would
    // accept the focus with no control to put it on.
    ASSERT_EQ(pD->GetFieldEntries().size(), 2u);
    EXPECT_FALSE(pD->HasFields());
    EXPECT_FALSE(pD->AcceptsFocus());
    pFrame->SetActiveView(pA);
    FocusField(pA, 1002);

    m_seq.Only({eWmSetFocus});
    // D refuses the focus, so the search for a next view comes back to A itself and the Tab ends
    // on A's first field.
    m_input.Tab();
    Play();
    EXPECT_SEQUENCE(m_seq, {Sent(2141, eWmSetFocus), Sent(1001, eWmSetFocus)});
    EXPECT_EQ(pFrame->GetActiveView(), pA);
}

TEST_F(CFormViewsTest, RemovingTheActiveViewLeavesNoneAndTheFocusWhereItIs)
{
    CTestFrame* pFrame = NewFrame();
    CVXFormView* pA = NewFormView(pFrame, 700, 0);
    CVXFormView* pC = NewFormView(pFrame, 701, 60);
    pFrame->SetActiveView(pC);
    FocusField(pC, 1003);

    pFrame->RemoveView(pC);
    EXPECT_EQ(pFrame->GetActiveView(), nullptr);
    // Without an active view both calls still return true and leave the focus on 1003, in the view
    // that was taken off the list.
    EXPECT_TRUE(pFrame->FocusNextView());
    EXPECT_TRUE(pFrame->FocusPrevView());
    EXPECT_EQ(FocusId(), 1003);
    // Listed again, once, in its old entry.
    pFrame->AddView(pC, 1);
    // Adding a view that is already listed moves it: A's old entry becomes null and A goes to the
    // end. Entries are emptied, not erased, so C keeps its place, and code walking GetViews has to
    // expect null.
    pFrame->AddView(pA);
    EXPECT_EQ(pFrame->GetViews(), (std::vector<CVXFrameInterface*>{nullptr, pC, pA}));
}

TEST_F(CFormViewsTest, MnemonicsAreOfferedToEachViewInTurn)
{
    CTestFrame* pFrame = NewFrame();
    CVXFormView* pA = NewFormView(pFrame, 700, 0);
    pFrame->AddView(new CTestDrawView(pFrame, SRect{0, 60, 300, 100}));
    CVXFormView* pC = NewFormView(pFrame, 701, 100);
    FocusField(pA, 1001);

    m_seq.Only({eWmSetFocus});
    int iFocusAfterAccept = 0;
    // "&Accept" is C's; "&Lot:" is A's label before its edit 1002.
    m_input.Alt(L'a').Call([&] { iFocusAfterAccept = FocusId(); }).Alt(L'l');
    Play();
    EXPECT_SEQUENCE(m_seq, {
                               // C takes the key: its window gets the focus and hands
                               // it to its first field, then the button clicks.
                               Sent(701, eWmSetFocus),
                               Sent(2140, eWmSetFocus),
                               Sent(1003, eWmSetFocus),
                               Sent(1004, eWmSetFocus),
                               Noted("Click", 1004),
                               // Back in A, the label's edit.
                               Sent(700, eWmSetFocus),
                               Sent(1001, eWmSetFocus),
                               Sent(1002, eWmSetFocus),
                           });
    EXPECT_EQ(iFocusAfterAccept, 1004);
    // The test did not call SetActiveView after the keys; the view that took the mnemonic became
    // the active one.
    EXPECT_EQ(pFrame->GetActiveView(), pA);
    (void)pC;
}

TEST_F(CFormViewsTest, TheFrameFiresCloseAndDestroyUnlessItRefusesToClose)
{
    for (bool fCanClose : {false, true})
    {
        SCOPED_TRACE(fCanClose);
        CTestFrame* pFrame = NewFrame();
        NewFormView(pFrame, 701, 0);
        pFrame->m_fCanClose = fCanClose;
        WatchFrame(pFrame);
        // The handle is kept because a successful close takes the window away; from then on the
        // test asks FromHandle and leaves pFrame alone.
        TWndHandle const hFrame = pFrame->GetWnd()->GetHandle();
        m_seq.Only({eWmClose, eWmMdiDestroy, eWmDestroy});
        m_input.Call([&] { m_model.SendMessage(hFrame, eWmClose); });
        Play();
        if (!fCanClose)
        {
            // A refusal stops the close right after CanClose: no hook and no event follow, and the
            // window stays until the frame is deleted.
            EXPECT_SEQUENCE(m_seq, {Sent(0, eWmClose), Noted("CanClose", 0)});
            ASSERT_NE(m_model.FromHandle(hFrame), nullptr);
            delete pFrame; // takes its window and the view along
            EXPECT_EQ(m_model.FromHandle(hFrame), nullptr);
            continue;
        }
        // The close hook and event come before the destruction starts. The destroy hook and event
        // come after the frame's own eWmDestroy but before those of the view and its controls,
        // which follow in tab order with a sentinel at either end.
        EXPECT_SEQUENCE(m_seq, {
                                   Sent(0, eWmClose),
                                   Noted("CanClose", 0),
                                   Noted("OnCloseHook", 0),
                                   Noted("FrameClose", 16),
                                   Sent(s_iClientId, eWmMdiDestroy),
                                   Sent(0, eWmDestroy),
                                   Noted("OnDestroyHook", 0),
                                   Noted("FrameClose", 2),
                                   Sent(701, eWmDestroy),
                                   Sent(2140, eWmDestroy),
                                   Sent(1003, eWmDestroy),
                                   Sent(1004, eWmDestroy),
                                   Sent(2141, eWmDestroy),
                               });
        EXPECT_EQ(m_model.FromHandle(hFrame), nullptr);
    }
}

TEST_F(CFormViewsTest, AFrameWhoseSetupRefusesIsGone)
{
    auto* pFrame = new CTestFrame(&m_seq);
    pFrame->m_fSetup = false;
    // Counted beforehand, so that an equal number afterwards shows the refused frame left no
    // window behind; the test does not delete pFrame itself.
    std::size_t const uChildren = m_model.GetMdiClient(m_pMain->GetHandle())->GetChildren().size();
    EXPECT_FALSE(pFrame->CreateFrame(SRect{}));
    EXPECT_EQ(m_model.GetMdiClient(m_pMain->GetHandle())->GetChildren().size(), uChildren);
}

TEST_F(CFormViewsTest, AnUnmeasurableTemplatePostsItsMessageAndGivesAnEmptyView)
{
    CTestFrame* pFrame = NewFrame();
    // There is no template to take a size from, so the view is still made, with an empty
    // rectangle, and the failure is left as a pending message.
    auto* pView = new CVXFormView(pFrame, 799);
    EXPECT_EQ(pView->GetWnd()->GetRect(), SRect{});
    EXPECT_EQ(PendingMessages(),
              std::vector<std::wstring>{m_model.LoadString(CVXFormView::eTemplateErrorText)});
    // Without a rectangle the view takes the size of its template: 120 * 6 / 4 = 180 wide and 24 *
    // 13 / 8 = 39 high.
    auto* pMeasured = new CVXFormView(pFrame, 701);
    // 120 x 24 dialog units of the 8-point font: 180 x 39 pixels.
    EXPECT_EQ(pMeasured->GetWnd()->GetRect(), (SRect{0, 0, 180, 39}));
}

TEST_F(CFormViewsTest, AViewIsNamedByItsTemplatesCaption)
{
    // The name a tab over the view shows.
    CTestFrame* pFrame = NewFrame();
    auto* pView = new CVXFormView(pFrame, 601, SRect{0, 0, 300, 60});
    EXPECT_EQ(pView->GetWindowText().Text(), m_model.LoadString(28));
    EXPECT_EQ(pView->GetWnd()->GetStyle() & eWsCaption, 0u);
}

TEST_F(CFormViewsTest, AButtonBarPlacesItsKindsFromBothEdges)
{
    struct SCase
    {
        // Kind 2 lines up from the left edge and kind 1 ends at the right edge, with margins and
        // gaps of 10. The first kind 2 is at 10, the next at 10 + 60 + 10 = 80, and a kind 1 at
        // 400 - 60 - 10 = 330.
        int m_aiKinds[3];
        // For the kind 3 button, half of the 200 free pixels lies on either side: 10 + 60 + 100 =
        // 170.
        int m_aiLeft[3]; // of buttons 3001 to 3003
    };
    // A 400 x 40 bar of 60 x 20 buttons: 180 pixels of buttons and 200 free.
    SCase const aCases[] = {
        {{2, 2, 1}, {10, 80, 330}},  // left 10 apart, right at the edge
        {{2, 3, 1}, {10, 170, 330}}, // a kind 3: the free width spread evenly
        {{1, 1, 2}, {260, 330, 10}}, // a later kind 1 goes before the earlier ones
        {{2, 4, 1}, {10, 10, 330}},  // kind 4 takes the place of the one before
    };
    for (SCase const& c : aCases)
    {
        // The second kind differs in each case, so it is enough to name the one that failed.
        SCOPED_TRACE(c.m_aiKinds[1]);
        CTestFrame* pFrame = NewFrame();
        auto* pBar = new CVXView(pFrame, SRect{0, 0, 400, 40});
        for (int i = 0; i < 3; ++i)
        {
            SCreateParams button;
            button.m_eKind = EWndKind::eButton;
            button.m_iId = 3001 + i;
            button.m_uStyle = s_uButton;
            // Created at 0, 0, so the position found later is the work of LayoutFields. The size
            // is kept and the button centred in height: (40 - 20) / 2 = 10.
            button.m_rect = SRect{0, 0, 60, 20};
            button.m_hParent = pBar->GetWnd()->GetHandle();
            m_model.CreateWindow(button);
            pBar->AddLayoutField(new CVXButtonField(3001 + i), c.m_aiKinds[i]);
        }
        pBar->BindFields();
        pBar->LayoutFields();
        EXPECT_TRUE(pBar->AcceptsFocus());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pBar->GetWnd()->GetDlgItem(3001 + i)->GetRect(),
                      (SRect{c.m_aiLeft[i], 10, c.m_aiLeft[i] + 60, 30}))
                << "button " << 3001 + i;
        delete pFrame;
    }
}

TEST_F(CFormViewsTest, TheProgressBarFillsItsShareOfTheBar)
{
    SRect const rc{10, 10, 110, 30};
    TColorRef const crBar = MakeRgb(0, 128, 0);
    struct SCase
    {
        int m_iPercent;
        std::vector<SDrawOp> m_ops;
    };
    SFontDesc const font = *m_model.GetFontDesc(GetDialogFont());
    SDrawOp const back = Op(SDrawOp::eFill, rc, 0x00FFFFFF);
    SDrawOp text = Op(SDrawOp::eText, rc, 0x00A0A0A0);
    text.m_sText = L"50 %";
    text.m_uFormat = eDtCenter | eDtVCenter | eDtSingleLine;
    text.m_sFace = font.m_sFace;
    text.m_iPixelHeight = FontPixelHeight(font);
    SDrawOp const frame = Op(SDrawOp::eFrame, rc, 0);
    // The share is limited to the range 0 to 100: 150 fills the bar, 40 fills 100 * 40 / 100 = 40
    // pixels, from 10 to 50, and -5 draws no bar at all. The text comes after the bar so that it
    // stays readable, and the frame is drawn last.
    SCase const aCases[] = {
        {150, {back, Op(SDrawOp::eFill, rc, crBar), text, frame}},
        {40, {back, Op(SDrawOp::eFill, {10, 10, 50, 30}, crBar), text, frame}},
        {-5, {back, text, frame}},
    };
    for (SCase const& c : aCases)
    {
        CRecordingDC dc;
        // The recorded text carries the face and height of the selected font, so this has to be
        // the font the expected operation was built from.
        dc.SelectFont(font);
        DrawProgressBar(dc, rc, crBar, CStr(L"50 %"), c.m_iPercent);
        EXPECT_EQ(dc.Ops(), c.m_ops) << c.m_iPercent << "\n" << dc.Listing();
    }
}

TEST_F(CFormViewsTest, DpiFontsScaleTheHeightOfThe96DpiFont)
{
    auto const drawnHeight = [this](TFontHandle hFont)
    {
        CRecordingDC dc;
        dc.SelectFont(*m_model.GetFontDesc(hFont));
        dc.DrawText(SRect{0, 0, 50, 20}, L"x", 0);
        return dc.Ops().back().m_iPixelHeight;
    };
    EXPECT_EQ(GetDpiLogFont(96).m_iHeight, -11);
    EXPECT_EQ(GetDpiLogFont(120).m_iHeight, -7); // -1056 / 120 = -8, then -7.5 truncated
    EXPECT_EQ(GetDpiLogFont(120).m_iWeight, 900);
    EXPECT_EQ(drawnHeight(GetDpiFont(120)), 7);
    EXPECT_EQ(drawnHeight(GetCurrentDpiFont()), 11);
    // Equal handles show that the font for a resolution is made once and then reused.
    EXPECT_EQ(GetDpiFont(120), GetDpiFont(120));

    // The rounding is not symmetric: 11 * 96 / 120 gives 8, and adding the half makes 8.5,
    // truncated to 8, where the negative height came out as -7.
    CDpiFontCache positive(SLogFont{L"MS Shell Dlg 2", 11, 900, 3, 2, 2});
    EXPECT_EQ(positive.Get(120).m_logFont.m_iHeight, 8);
    EXPECT_EQ(drawnHeight(positive.GetFont(120)), 8);

    // The conversion of dialog units rests on these two: 4 units across are 6 pixels and 8 units
    // down are 13.
    EXPECT_EQ(GetDialogTextMetrics().m_iHeight, 13);
    EXPECT_EQ(GetDialogTextMetrics().m_iAveCharWidth, 6);
}
} // namespace
