// A person's use of a window's menu bar and accelerators on the model: what the program
// hears and in which order, as a message-sequence table.
#include "winmenu.h"
#include "winsubclass.h"
#include "wintesting.h"

namespace
{
// The main window's own handler: brings the menu up to date as a program does when it hears
// that the menu opens, and notes what the driver is asked to show.
class CMenuFrame : public CSubclassWnd
{
public:
    bool m_fEnableSave = false;

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override
    {
        if (msg.m_uMsg == eWmInitMenuPopup)
            if (CMenu* pMenu = wnd.GetModel().GetMenu(wnd.GetHandle()))
                pMenu->EnableMenuItem(1002, m_fEnableSave);
        return CSubclassWnd::WindowProc(wnd, msg, next);
    }
};

class CWinMenuTest : public CWinTest
{
protected:
    CWinMenuTest()
    {
        m_pMain = Create(EWndKind::eGeneric, 1, 0);
        m_hMain = m_pMain->GetHandle();
        m_frame.SubclassWindow(m_model, m_hMain);
        EXPECT_TRUE(m_menu.LoadMenu(m_model, 700));
        m_model.SetMenu(m_hMain, &m_menu);
        m_pEdit = Create(EWndKind::eEdit, 5, m_hMain);
        m_model.SetFocus(m_pEdit->GetHandle());
        SWinDriver driver;
        driver.m_fnMenuPopup = [this](TWndHandle, CMenu const* pPopup, int iIndex)
        {
            m_seq.Note(pPopup ? "shown" : "hidden", static_cast<TWParam>(iIndex),
                       pPopup ? pPopup->GetMenuState(1002) : -1);
        };
        m_model.SetDriver(driver);
        m_seq.Only({eWmInitMenu, eWmInitMenuPopup, eWmMenuSelect, eWmCommand, eWmKeyDown});
        m_seq.Clear();
    }
    ~CWinMenuTest() override { m_model.SetMenu(m_hMain, nullptr); }

    static SSeqEntry Select(TWParam wParam) { return SentW(1, eWmMenuSelect, wParam); }
    static SSeqEntry Shown(int iIndex, int iSaveState)
    {
        return SSeqEntry{-1, "shown", eNote | eParams, static_cast<TWParam>(iIndex), iSaveState};
    }
    static SSeqEntry Hidden() { return SSeqEntry{-1, "hidden", eNote | eParams, TWParam(-1), -1}; }
    static SSeqEntry Command(unsigned uId, unsigned uCode, int iFlags)
    {
        return SSeqEntry{1, MessageName(eWmCommand), iFlags | eWParam, MakeWParam(uId, uCode), 0};
    }
    void Run()
    {
        m_model.RunUntil([] { return false; });
    }

    CMenu m_menu;
    CMenuFrame m_frame;
    CWnd* m_pMain = nullptr;
    TWndHandle m_hMain = 0;
    CWnd* m_pEdit = nullptr;
    CMessageSequence m_seq{m_model};
};

TEST_F(CWinMenuTest, APopUpIsInitialisedBeforeItShowsAndAChoicePostsItsCommand)
{
    m_frame.m_fEnableSave = true;
    m_input.OpenMenu(0, m_hMain).ChooseMenuItem(1002, m_hMain);
    Run();
    EXPECT_TRUE(m_seq.Matches({
        SentW(1, eWmInitMenu, reinterpret_cast<TWParam>(&m_menu)),
        SentW(1, eWmInitMenuPopup, reinterpret_cast<TWParam>(m_menu.GetSubMenu(0))),
        Select(MakeWParam(0, eMfPopup)),
        Shown(0, 0), // the program's enabling is what the driver shows
        Hidden(),
        Select(MakeWParam(0, eMfClosed)),
        Command(1002, eCmdMenu, ePosted),
    }));
    // The closed menu gives the focus to nobody by itself.
    EXPECT_EQ(m_model.GetMenuWindow(), 0u);
    EXPECT_EQ(m_model.GetFocus(), m_pEdit->GetHandle());
}

TEST_F(CWinMenuTest, AGreyedItemGivesNoCommandAndACheckShowsInTheState)
{
    m_menu.CheckMenuItem(1001, true);
    m_input.OpenMenu(0, m_hMain)
        .Call([this] { EXPECT_EQ(m_model.GetOpenMenuPopup(), 0); })
        .ChooseMenuItem(1002)
        .ChooseMenuItem(4242);
    Run();
    EXPECT_TRUE(m_seq.Matches({
        Sent(1, eWmInitMenu),
        Sent(1, eWmInitMenuPopup),
        Select(MakeWParam(0, eMfPopup)),
        Shown(0, CMenu::eGrayed),
        Hidden(),
        Select(MakeWParam(0, eMfClosed)),
    }));
    EXPECT_EQ(m_menu.GetMenuState(1001), int(CMenu::eChecked));
}

TEST_F(CWinMenuTest, AltWithTheMnemonicOpensThePopUpAndItsLetterChoosesTheItem)
{
    m_input.Alt(L'f').Type(L"s").Type(L"x");
    Run();
    // The greyed Save's letter leaves the menu open; Exit's chooses it.
    EXPECT_TRUE(m_seq.Matches({
        Sent(1, eWmInitMenu),
        Sent(1, eWmInitMenuPopup),
        Select(MakeWParam(0, eMfPopup)),
        Shown(0, CMenu::eGrayed),
        Hidden(),
        Select(MakeWParam(0, eMfClosed)),
        Command(1003, eCmdMenu, ePosted),
    }));
}

TEST_F(CWinMenuTest, EscapeClosesTheMenuAndTheArrowsMoveAlongTheBar)
{
    m_input.Alt(L'F').Key(eVkRight).Key(eVkEscape).Type(L"o");
    Run();
    // The bar's second item is a command, not a pop-up: selected, nothing shown. The typed
    // character after Escape goes to the edit again.
    EXPECT_TRUE(m_seq.Matches({
        Sent(1, eWmInitMenu),
        Sent(1, eWmInitMenuPopup),
        Select(MakeWParam(0, eMfPopup)),
        Shown(0, CMenu::eGrayed),
        Select(MakeWParam(1, 0)),
        Hidden(),
        Hidden(),
        Select(MakeWParam(0, eMfClosed)),
        SentW(1, eWmCommand, MakeWParam(5, eEnChange)),
    }));
    EXPECT_EQ(m_pEdit->GetText(), L"o");
}

TEST_F(CWinMenuTest, AcceleratorsInitialiseTheMenuAndGiveTheirCommandUnlessItIsGreyed)
{
    m_model.SetAccelerators(m_hMain, {{'O', true, false, false, 1001},
                                      {'S', true, false, false, 1002},
                                      {'H', false, false, true, 1010},
                                      {'Q', true, false, false, 77}});
    m_input.Key('O', false, true)
        .Key('S', false, true)
        .Call([this] { m_frame.m_fEnableSave = true; })
        .Key('S', false, true)
        .Alt(L'h')
        .Key('Q', false, true)
        .Key('O'); // without Ctrl: a plain key
    Run();
    TWParam const wFile = reinterpret_cast<TWParam>(m_menu.GetSubMenu(0));
    auto const init = [&]
    {
        return std::vector<SSeqEntry>{
            SentW(1, eWmInitMenu, reinterpret_cast<TWParam>(&m_menu)),
            SentW(1, eWmInitMenuPopup, wFile),
        };
    };
    std::vector<SSeqEntry> expected = init();
    expected.push_back(Command(1001, eCmdAccelerator, eSent));
    for (SSeqEntry const& e : init()) // Save greyed: no command
        expected.push_back(e);
    for (SSeqEntry const& e : init())
        expected.push_back(e);
    expected.push_back(Command(1002, eCmdAccelerator, eSent));
    // A command on the bar itself, and one that is in no menu.
    expected.push_back(SentW(1, eWmInitMenu, reinterpret_cast<TWParam>(&m_menu)));
    expected.push_back(Command(1010, eCmdAccelerator, eSent));
    expected.push_back(Command(77, eCmdAccelerator, eSent));
    expected.push_back(SSeqEntry{5, MessageName(eWmKeyDown), ePosted | eWParam, 'O', 0});
    EXPECT_TRUE(m_seq.Matches(expected));
}

TEST_F(CWinMenuTest, ADisabledWindowTakesNoAcceleratorAndNoMenu)
{
    m_model.SetAccelerators(m_hMain, {{'O', true, false, false, 1001}});
    m_pMain->EnableWindow(false);
    m_input.Call([this] { m_model.SetFocus(m_pEdit->GetHandle()); })
        .Key('O', false, true)
        .OpenMenu(0, m_hMain);
    Run();
    for (SSeqEntry const& e : m_seq.Entries())
        EXPECT_NE(e.m_sWhat, MessageName(eWmCommand));
    EXPECT_EQ(m_model.GetMenuWindow(), 0u);
}

TEST_F(CWinMenuTest, TheWaitCursorShowsWhileAnyScopeWantsIt)
{
    std::vector<bool> changes;
    SWinDriver driver;
    driver.m_fnWaitCursor = [&](bool fWait) { changes.push_back(fWait); };
    m_model.SetDriver(driver);
    {
        CWaitCursor outer(m_model);
        CWaitCursor inner(m_model);
        EXPECT_TRUE(m_model.IsWaitCursor());
    }
    m_model.EndWaitCursor(); // one end too many changes nothing
    EXPECT_FALSE(m_model.IsWaitCursor());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

// A context menu goes to the test's responder when there is one, else to the driver with
// its window, else nobody chooses; a window's cursor is told the driver only when it changes.
TEST_F(CWinMenuTest, ContextMenusGoToTheResponderOrTheDriverAndCursorsToTheDriver)
{
    CMenu popup;
    popup.AppendItem(3540, L"Open");
    std::vector<std::string> heard;
    SWinDriver driver;
    driver.m_fnTrackPopup = [&](TWndHandle h, CMenu const& m, SPoint pt) -> unsigned int
    {
        heard.push_back("driver " + std::to_string(h == m_hMain) + " " +
                        std::to_string(m.GetItemCount()) + " " + std::to_string(pt.m_x));
        return 3540;
    };
    driver.m_fnCursorChanged = [&](TWndHandle h, unsigned int uiId)
    { heard.push_back("cursor " + std::to_string(h == m_hMain) + " " + std::to_string(uiId)); };
    EXPECT_EQ(m_model.TrackPopupMenu(m_hMain, popup, SPoint{0, 0}), 0u); // nobody yet
    m_model.SetDriver(driver);
    EXPECT_EQ(m_model.TrackPopupMenu(m_hMain, popup, SPoint{7, 9}), 3540u);
    m_model.SetMenuResponder([](CMenu const&, SPoint) -> unsigned int { return 3541; });
    EXPECT_EQ(m_model.TrackPopupMenu(m_hMain, popup, SPoint{7, 9}), 3541u);
    m_model.SetMenuResponder(nullptr);
    m_model.SetCursorResource(m_hMain, 1046);
    m_model.SetCursorResource(m_hMain, 1046);
    m_model.SetCursorResource(m_hMain, 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"driver 1 1 7", "cursor 1 1046", "cursor 1 0"}));
}

TEST_F(CWinMenuTest, AWindowThatGoesWithItsMenuOpenLeavesNoMenuOpen)
{
    m_input.OpenMenu(0, m_hMain).Call([this] { m_model.DestroyWindow(m_hMain); });
    Run();
    EXPECT_EQ(m_model.GetMenuWindow(), 0u);
    EXPECT_EQ(m_model.GetOpenMenuPopup(), -1);
}
} // namespace

namespace
{
// Items, separators and pop-ups put in at a place, taken out and checked by place; a place
// past the end appends, and nothing happens at a place where there is no item.
TEST(WinMenuEdit, ItemsAreInsertedDeletedAndCheckedByPlace)
{
    auto const describe = [](CMenu const& menu)
    {
        std::wstring s;
        for (std::size_t i = 0; i < menu.GetItemCount(); ++i)
        {
            CMenu::SItem const& item = menu.GetItem(i);
            s += (item.m_uFlags & CMenu::eChecked) ? L"*" : L"";
            if (item.m_uFlags & CMenu::eSeparator)
                s += L"-";
            else if (item.m_pPopup)
                s += item.m_sText + L"{" + std::to_wstring(item.m_pPopup->GetItemCount()) + L"}";
            else
                s += item.m_sText;
            s += L" ";
        }
        return s;
    };
    CMenu menu;
    menu.AppendItem(1, L"a");
    menu.AppendItem(2, L"z");
    menu.InsertItem(1, 3, L"m", CMenu::eChecked | CMenu::ePopup);
    menu.InsertSeparator(0);
    CMenu& sub = menu.InsertPopup(99, L"P", nullptr);
    sub.AppendItem(4, L"in");
    EXPECT_EQ(describe(menu), L"- a *m z P{1} ");
    EXPECT_EQ(menu.FindItem(4)->m_sText, L"in");
    EXPECT_TRUE(menu.CheckItemAt(4, true));
    EXPECT_FALSE(menu.CheckItemAt(5, true));
    EXPECT_TRUE(menu.CheckItemAt(2, false));
    EXPECT_EQ(describe(menu), L"- a m z *P{1} ");
    EXPECT_TRUE(menu.DeleteItem(4)); // the pop-up with its item
    EXPECT_FALSE(menu.DeleteItem(4));
    EXPECT_EQ(menu.FindItem(4), nullptr);
    EXPECT_TRUE(menu.DeleteItem(0));
    EXPECT_EQ(describe(menu), L"a m z ");
}
} // namespace
