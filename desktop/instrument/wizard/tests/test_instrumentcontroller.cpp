// The unit's windows: where they open and how big, their captions, the placement and open
// flag they leave in the INI file for the next start, a grayed command, the close box of a
// window whose wizard offers a way out, and the stacking of a simple window's views.
#include "instrumentcontroller.h"
#include "instrumentsystemframe.h"
#include "instrumentwindows.h"
#include "unitwindowrig.h"

#include "buttonfield.h"
#include "vxview.h"

using namespace NUnitWindowTest;

namespace
{
// The two heights differ so that a window opened with the wrong view's size shows up in the
// checks.
enum : int
{
    eInstrumentHeight = 440,
    eStatusHeight = 110,
    eWidth = 560
};

class CBlankView : public CVXDrawView
{
public:
    // Starts with an empty rectangle; its place comes from the frame, which is what the stacking
    // test reads back.
    explicit CBlankView(CVXViewFrame& frame) : CVXDrawView(&frame, SRect{}, s_crButtonFace) {}
    void Draw(IDeviceContext&) override {}
};

TUnitViewFactory Blank()
{
    return [](CVXViewFrame& frame, CInstrumentSystemBase&) -> CVXFrameInterface*
    { return new CBlankView(frame); };
}

class UnitWindows : public CUnitWindowTest
{
protected:
    // Set before a test body makes its system and taken back in the destructor, so that the
    // factory does not outlast the test.
    UnitWindows() { SetSimpleControllerFactory(&MakeSimpleController); }
    ~UnitWindows() override { SetSimpleControllerFactory(nullptr); }

    // As this model registers them: the status view below the instrument window's content.
    void Register(CInstrumentSystemBase& system)
    {
        system.RegisterWindowKinds(Blank(), eInstrumentHeight, eWidth, Blank(), eStatusHeight,
                                   eWidth, Blank(), eStatusHeight, TUnitViewFactory(), 0);
    }
    static CInstrumentControllerBase* Find(CInstrumentSystemBase& system, wchar_t const* pszKey)
    {
        // Compares the characters, not the pointers, as the key in a test is a literal of its own.
        // The raw pointer returned carries no ownership.
        for (auto const& p : system.GetControllers())
            if (std::wstring(p->GetKind().m_pszKey) == pszKey)
                return p.get();
        return nullptr;
    }
    // Null stands both for an unknown key and for a controller without a frame, so the tests use
    // it as the sign of a closed window.
    static CWnd* FrameWnd(CInstrumentSystemBase& system, wchar_t const* pszKey)
    {
        CInstrumentControllerBase* p = Find(system, pszKey);
        return p && p->GetFrame() ? p->GetFrame()->GetWnd() : nullptr;
    }
    void Command(unsigned int uId) { m_Host.m_Menu.FireEvent(nullptr, eEventCommand, uId); }
};
} // namespace

TEST_F(UnitWindows, OpenCascadedFrom50And5WithTheirClientSizeAndTheirCaptions)
{
    struct SCase
    {
        wchar_t const* m_pszKey;
        unsigned int m_uCommand;
        int m_iClientHeight;
        std::wstring m_sCaption;    // "%s": the unit's title
        std::wstring m_sMinCaption; // "%d": the unit's number
    };
    // The order is that in which the windows cascade; a case is expected one step further than the
    // one before it.
    SCase const aCases[] = {
        {L"InstrumentWindow", 4001, eInstrumentHeight, L"Unit 1 (SN7) - Instrument",
         L"Instrument 1"},
        {L"StatusWindow", 4002, eStatusHeight, L"Unit 1 (SN7) - Status", L"Status 1"},
    };
    auto pSystem = MakeSystem();
    Register(*pSystem);
    // Both open when the unit comes up the first time; the log window does not. With no
    // placement of their own, the first opens at (50, 5), the next a caption's height down
    // and right of it, as a cascade goes.
    EXPECT_EQ(FrameWnd(*pSystem, L"LogWindow"), nullptr);
    CWnd* pFirst = FrameWnd(*pSystem, aCases[0].m_pszKey);
    ASSERT_NE(pFirst, nullptr);
    // The distance from the frame's top to the client's top is the cascade step, measured here
    // instead of assumed.
    int const iStep = pFirst->GetRect().m_top - pFirst->GetFrameRect().m_top;
    ASSERT_GT(iStep, 0);
    // Grows by the step on both axes: with a step of 25 the first window stands at (50, 5) and the
    // second at (75, 30).
    int iAt = 0;
    for (SCase const& c : aCases)
    {
        // The first six characters, Instru or Status, serve as the trace text, so a key needs at
        // least six.
        SCOPED_TRACE(testing::Message() << std::string(c.m_pszKey, c.m_pszKey + 6));
        CWnd* pWnd = FrameWnd(*pSystem, c.m_pszKey);
        ASSERT_NE(pWnd, nullptr);
        EXPECT_TRUE(pWnd->IsWindowVisible());
        EXPECT_EQ(pWnd->GetFrameRect().m_left, 50 + iAt);
        EXPECT_EQ(pWnd->GetFrameRect().m_top, 5 + iAt);
        iAt += iStep;
        EXPECT_EQ(pWnd->GetClientRect().Width(), eWidth);
        EXPECT_EQ(pWnd->GetClientRect().Height(), c.m_iClientHeight);
        EXPECT_EQ(pWnd->GetText(), c.m_sCaption);
        pWnd->SendMessage(eWmSysCommand, eScMinimize);
        EXPECT_EQ(pWnd->GetText(), c.m_sMinCaption);
        // The command brings it back, the same frame.
        CInstrumentSystemFrame* pFrame = Find(*pSystem, c.m_pszKey)->GetFrame();
        Command(c.m_uCommand);
        RunLoop();
        EXPECT_EQ(Find(*pSystem, c.m_pszKey)->GetFrame(), pFrame);
        EXPECT_FALSE(pWnd->IsIconic());
        EXPECT_EQ(pWnd->GetText(), c.m_sCaption);
    }
    // The log window opens by its command.
    Command(4004);
    ASSERT_NE(FrameWnd(*pSystem, L"LogWindow"), nullptr);
    EXPECT_EQ(FrameWnd(*pSystem, L"LogWindow")->GetText(), L"Unit 1 (SN7) - Instrument Log");
}

TEST_F(UnitWindows, TheWindowsOpenAtTheNextStartAsTheyWereLeft)
{
    {
        // This system lives until the inner brace closes; its end plays the end of the program,
        // and the second MakeSystem below plays the next start.
        auto pSystem = MakeSystem();
        Register(*pSystem);
        CWnd* pInstrument = FrameWnd(*pSystem, L"InstrumentWindow");
        ASSERT_NE(pInstrument, nullptr);
        pInstrument->MoveWindow(SRect{120, 40, 700, 520});
        // Closed by hand: remembered closed at once.
        FrameWnd(*pSystem, L"StatusWindow")->SendMessage(eWmClose);
        EXPECT_EQ(FrameWnd(*pSystem, L"StatusWindow"), nullptr);
        // The open flag is the first number in the entry; comparing the blank as well keeps a
        // longer number from passing.
        EXPECT_EQ(ReadPlacement(L"StatusWindow").Text().substr(0, 2), L"0 ");
    } // the program ends with the instrument window open
    EXPECT_EQ(ReadPlacement(L"InstrumentWindow").Text().substr(0, 2), L"1 ");
    int aiValues[11] = {};
    // swscanf returns how many fields it converted, so the entry must hold at least eleven
    // integers; their values are not compared.
    ASSERT_EQ(std::swscanf(ReadPlacement(L"InstrumentWindow").GetStringPtr(),
                           L"%i %i %i %i %i %i %i %i %i %i %i", &aiValues[0], &aiValues[1],
                           &aiValues[2], &aiValues[3], &aiValues[4], &aiValues[5], &aiValues[6],
                           &aiValues[7], &aiValues[8], &aiValues[9], &aiValues[10]),
              11);

    auto pSystem = MakeSystem();
    Register(*pSystem);
    EXPECT_EQ(FrameWnd(*pSystem, L"StatusWindow"), nullptr);
    CWnd* pInstrument = FrameWnd(*pSystem, L"InstrumentWindow");
    ASSERT_NE(pInstrument, nullptr);
    EXPECT_EQ(pInstrument->GetRect().m_left, 120);
    EXPECT_EQ(pInstrument->GetRect().m_top, 40);
}

TEST_F(UnitWindows, AGrayedCommandSaysSoInsteadOfOpening)
{
    auto pSystem = MakeSystem();
    Register(*pSystem);
    // The status window opens with the unit, so it has to be closed before a command can show
    // whether it opens.
    FrameWnd(*pSystem, L"StatusWindow")->SendMessage(eWmClose);
    for (bool fGrayed : {true, false})
    {
        SCOPED_TRACE(fGrayed);
        m_Host.m_Menu.EnableMenuItem(4002, !fGrayed);
        Command(4002);
        EXPECT_EQ(FrameWnd(*pSystem, L"StatusWindow") != nullptr, !fGrayed);
        // One message in both passes: the grayed command left it, and the allowed command added
        // none.
        EXPECT_EQ(PendingMessages().size(), 1u);
    }
    ASSERT_FALSE(PendingMessages().empty());
    EXPECT_EQ(PendingMessages()[0], CStr(1994u).Text());
}

TEST_F(UnitWindows, TheCloseBoxPressesTheWizardsWayOutWhenItIsOffered)
{
    enum EButton
    {
        eHidden,
        eDisabled,
        eActive
    };
    struct SCase
    {
        EButton m_e2;
        EButton m_e3;
        int m_iClicked; // -1: the window closes
    };
    // 502 goes first when it can be pressed, then 503; a hidden or disabled button is passed over,
    // and with neither ready the window closes.
    SCase const aCases[] = {
        {eActive, eActive, 502},  {eHidden, eActive, 503},  {eDisabled, eActive, 503},
        {eDisabled, eHidden, -1}, {eHidden, eDisabled, -1},
    };
    auto pSystem = MakeSystem();
    Register(*pSystem);
    CInstrumentControllerBase* pStatus = Find(*pSystem, L"StatusWindow");
    struct SClicks
    {
        int OnClick(zEvent* p)
        {
            m_aIds.push_back(static_cast<int>(p->m_nId));
            return 1;
        }
        std::vector<int> m_aIds;
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_e2 << " " << c.m_e3);
        Command(4002);
        CInstrumentSystemFrame* pFrame = pStatus->GetFrame();
        ASSERT_NE(pFrame, nullptr);
        auto* pBar = new CVXView(pFrame, SRect{0, 60, 560, 90});
        SClicks clicks;
        for (int i = 0; i < 4; ++i)
        {
            auto* pButton =
                new CVXButtonField(pBar, SRect{i * 80, 0, i * 80 + 75, 25}, 0, CStr(L"B"), 500 + i);
            pBar->AddField(pButton);
            pButton->AddHandler(&clicks, &SClicks::OnClick, eEventClick, 500 + i);
            // Buttons 500 and 501 stay active throughout, which shows that being pressable is not
            // enough for the close box to choose a button. Button 502 takes its state from m_e2
            // and 503 from m_e3.
            EButton const e = i == 2 ? c.m_e2 : i == 3 ? c.m_e3 : eActive;
            pButton->GetWnd()->ShowWindow(e != eHidden);
            // A hidden button is disabled too, since eActive alone enables.
            pButton->GetWnd()->EnableWindow(e == eActive);
        }
        pBar->BindFields();
        pFrame->SetButtonView(pBar);
        pFrame->GetWnd()->SendMessage(eWmClose);
        RunLoop();
        if (c.m_iClicked < 0)
        {
            EXPECT_EQ(pStatus->GetFrame(), nullptr);
            EXPECT_TRUE(clicks.m_aIds.empty());
            EXPECT_EQ(ReadPlacement(L"StatusWindow").Text().substr(0, 2), L"0 ");
            continue;
        }
        EXPECT_EQ(pStatus->GetFrame(), pFrame);
        EXPECT_EQ(clicks.m_aIds, std::vector<int>{c.m_iClicked});
        // Without the button view there is no way out to press, so the second close takes the
        // frame away and the next case starts with a new one.
        pFrame->SetButtonView(nullptr);
        pFrame->GetWnd()->SendMessage(eWmClose);
        ASSERT_EQ(pStatus->GetFrame(), nullptr);
    }
}

TEST_F(UnitWindows, ASimpleWindowStacksContentMiddleAndBottom)
{
    struct SCase
    {
        bool m_fMiddle;
        bool m_fBottom;
        SRect m_rcContent;
    };
    // Of 300 in height the bottom takes 60 and the middle 40: with both the content keeps 200,
    // with the bottom alone 240, with the middle alone 260.
    SCase const aCases[] = {
        {true, true, SRect{0, 0, 400, 200}},
        {false, true, SRect{0, 0, 400, 240}},
        {true, false, SRect{0, 0, 400, 260}},
        {false, false, SRect{0, 0, 400, 300}},
    };
    auto pSystem = MakeSystem();
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_fMiddle << c.m_fBottom);
        SSimpleWindowViews views;
        views.m_Content = Blank();
        views.m_iPreferredHeight = 300;
        views.m_iPreferredWidth = 400;
        if (c.m_fBottom)
            views.m_Bottom = Blank();
        // Set even when there is no bottom view, as is the middle's height below, so the cases
        // also show that a height without a factory takes no room.
        views.m_iBottomHeight = 60;
        if (c.m_fMiddle)
            views.m_Middle = Blank();
        views.m_iMiddleHeight = 40;
        // Made directly, outside the system's registered controllers, so that each case has its
        // own views and frame.
        CInstrumentSimpleController controller(pSystem->GetConfig(), *pSystem,
                                               g_InstrumentWindowKind, views);
        controller.ShowFrame();
        auto* pFrame = dynamic_cast<CInstrumentSimpleFrame*>(controller.GetFrame());
        ASSERT_NE(pFrame, nullptr);
        EXPECT_EQ(pFrame->GetContentView()->GetWnd()->GetRect(), c.m_rcContent);
        if (c.m_fMiddle)
        {
            // The middle follows the content directly. The extra parentheses keep the macro from
            // splitting the braces at their commas.
            EXPECT_EQ(pFrame->GetMiddleView()->GetWnd()->GetRect(),
                      (SRect{0, c.m_rcContent.m_bottom, 400, c.m_rcContent.m_bottom + 40}));
        }
        if (c.m_fBottom)
        {
            EXPECT_EQ(pFrame->GetBottomView()->GetWnd()->GetRect(), (SRect{0, 240, 400, 300}));
        }
        // Closes the frame while its controller still exists, as the controller ends with the loop
        // body.
        pFrame->GetWnd()->SendMessage(eWmClose);
    }
}
