// The main frame's Window menu and its dialogs in the program's loop: the list of windows
// the menu keeps and shows, its commands, the window list dialog; the library manager and
// the new folder; and the about box's texts from the version data built into the program.
#include "formdialog.h"
#include "mainframetesting.h"

#include "aboutdlg.h"
#include "fileversioninfo.h"
#include "librarydialogs.h"
#include "listboxfield.h"
#include "shelllibrary.h"
#include "shellopen.h"
#include "windowmenu.h"
#include "winlistbase.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
constexpr std::size_t s_uiWindowMenu = 2; // in the menu's top row

class WindowMenu : public MainFrameTest
{
protected:
    // A shown MDI child titled as given; it becomes the active one.
    TWndHandle NewWindow(std::wstring const& sTitle)
    {
        SCreateParams params;
        params.m_sText = sTitle;
        params.m_uStyle = eWsVisible | eWsSysMenu;
        CWnd* p = m_model.CreateMdiChild(FrameHandle(), params);
        return p ? p->GetHandle() : 0;
    }
    // Opens the main menu as a person does, and closes it again.
    void OpenMenu()
    {
        m_model.SendMessage(FrameHandle(), eWmInitMenu, reinterpret_cast<TWParam>(&Menu()));
    }
    // The Window pop-up's items from position 3 on: "-", texts, "*" before a checked one.
    std::vector<std::wstring> Entries() const
    {
        std::vector<std::wstring> v;
        CMenu const& popup = *Menu().GetSubMenu(s_uiWindowMenu);
        for (std::size_t i = 3; i < popup.GetItemCount(); ++i)
        {
            CMenu::SItem const& item = popup.GetItem(i);
            std::wstring s = (item.m_uFlags & CMenu::eSeparator) ? L"-" : item.m_sText;
            if (item.m_uFlags & CMenu::eChecked)
                s = L"*" + s;
            v.push_back(s);
        }
        return v;
    }
    std::vector<std::uint32_t> EntryIds() const
    {
        std::vector<std::uint32_t> v;
        CMenu const& popup = *Menu().GetSubMenu(s_uiWindowMenu);
        for (std::size_t i = 4; i < popup.GetItemCount(); ++i)
            v.push_back(popup.GetItem(i).m_uId);
        return v;
    }
    TWndHandle Active() const { return m_model.GetMdiActive(FrameHandle()); }
};

TEST_F(WindowMenu, TheWindowPopupKeepsItsOwnThreeItemsAndListsNothingWithoutWindows)
{
    std::size_t uiItems = 0;
    std::vector<std::wstring> entries{L"not read"};
    m_input.Call(
        [&]
        {
            OpenMenu();
            uiItems = Menu().GetSubMenu(s_uiWindowMenu)->GetItemCount();
            entries = Entries();
        });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(uiItems, 3u);
    EXPECT_TRUE(entries.empty());
}

TEST_F(WindowMenu, NineWindowsAreListedInTheOrderFirstSeenWithTheActiveOneChecked)
{
    std::vector<std::wstring> entries;
    std::vector<std::uint32_t> ids;
    m_input.Call(
        [&]
        {
            for (int i = 1; i <= 3; ++i)
            {
                NewWindow(L"W" + std::to_wstring(i));
                OpenMenu();
            }
            // W1 on top now; the list keeps its order.
            m_model.MdiActivate(Frame().GetWindowMenuList().front());
            OpenMenu();
            entries = Entries();
            ids = EntryIds();
        });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(entries, (std::vector<std::wstring>{L"-", L"*&1 W1", L"&2 W2", L"&3 W3"}));
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{65280, 65281, 65282}));
}

TEST_F(WindowMenu, WithTwelveWindowsAndTheEleventhActiveTheFirstMovesToTheEnd)
{
    std::vector<TWndHandle> windows;
    std::vector<TWndHandle> firstSeen;
    std::vector<std::wstring> entries;
    std::vector<TWndHandle> list;
    m_input.Call(
        [&]
        {
            for (int i = 1; i <= 12; ++i)
                windows.push_back(NewWindow(L"W" + std::to_wstring(i)));
            // First seen all at once: top of the z-order first, W12 to W1.
            OpenMenu();
            firstSeen.assign(Frame().GetWindowMenuList().begin(),
                             Frame().GetWindowMenuList().end());
            m_model.MdiActivate(firstSeen.at(10)); // W2
            OpenMenu();
            entries = Entries();
            list.assign(Frame().GetWindowMenuList().begin(), Frame().GetWindowMenuList().end());
        });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(windows.size(), 12u);
    EXPECT_EQ(firstSeen, std::vector<TWndHandle>(windows.rbegin(), windows.rend()));
    std::vector<std::wstring> expected{L"-"};
    for (int i = 1; i <= 9; ++i)
        expected.push_back(L"&" + std::to_wstring(i) + L" W" + std::to_wstring(12 - i));
    expected.push_back(L"*&More Windows...");
    EXPECT_EQ(entries, expected);
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(list.front(), windows[10]);
    EXPECT_EQ(list.back(), windows[11]);
}

TEST_F(WindowMenu, AHiddenWindowLeavesTheListAndComesBackAtItsEnd)
{
    std::vector<std::wstring> hidden;
    std::vector<std::wstring> shownAgain;
    m_input.Call(
        [&]
        {
            TWndHandle const h1 = NewWindow(L"W1");
            OpenMenu();
            NewWindow(L"W2");
            OpenMenu();
            NewWindow(L"W3");
            OpenMenu();
            m_model.FromHandle(h1)->ShowWindow(false);
            OpenMenu();
            hidden = Entries();
            m_model.FromHandle(h1)->ShowWindow(true);
            OpenMenu();
            shownAgain = Entries();
        });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(hidden, (std::vector<std::wstring>{L"-", L"&1 W2", L"*&2 W3"}));
    // Shown again, it is on top and so the active one.
    EXPECT_EQ(shownAgain, (std::vector<std::wstring>{L"-", L"&1 W2", L"&2 W3", L"*&3 W1"}));
}

TEST_F(WindowMenu, AnEntryBringsItsWindowForwardAndAStaleOneIsIgnored)
{
    std::vector<TWndHandle> windows;
    TWndHandle hAfterChoice = 0;
    TWndHandle hAfterStale = 0;
    TWndHandle hAfterNext = 0;
    m_input.Call(
        [&]
        {
            for (int i = 1; i <= 3; ++i)
            {
                windows.push_back(NewWindow(L"W" + std::to_wstring(i)));
                OpenMenu();
            }
            SendCommand(65280, eCmdMenu);
            hAfterChoice = Active();
            m_model.DestroyWindow(windows[1]);
            SendCommand(65281, eCmdMenu); // W2's entry, gone since the menu was built
            SendCommand(65288, eCmdMenu); // no ninth window
            hAfterStale = Active();
            SendCommand(57680, eCmdMenu); // Next Window: the one other left
            hAfterNext = Active();
        });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(hAfterChoice, windows[0]);
    EXPECT_EQ(hAfterStale, windows[0]);
    EXPECT_EQ(hAfterNext, windows[2]);
}

// The texts of the window list dialog's list, which is the active window.
std::vector<std::wstring> ListedTexts(CWinModel& model)
{
    std::vector<std::wstring> texts;
    CWnd* pDialog = model.FromHandle(model.GetActiveWindow());
    CWnd* pList = pDialog ? pDialog->GetDlgItem(CWindowMenuDlg::eListId) : nullptr;
    if (!pList)
        return texts;
    int const n = static_cast<int>(pList->SendMessage(eLbGetCount));
    for (int i = 0; i < n; ++i)
    {
        std::wstring s(static_cast<std::size_t>(pList->SendMessage(eLbGetTextLen, i)) + 1, L'\0');
        pList->SendMessage(eLbGetText, i, reinterpret_cast<TLParam>(s.data()));
        s.resize(s.size() - 1);
        texts.push_back(s);
    }
    return texts;
}

TEST_F(WindowMenu, MoreWindowsListsEveryWindowToActivateOrClose)
{
    std::vector<TWndHandle> windows;
    std::vector<std::wstring> listed;
    std::vector<std::wstring> afterClose;
    TWndHandle hActive = 0;
    bool fW2Gone = false;
    m_input
        .Call(
            [&]
            {
                for (int i = 1; i <= 10; ++i)
                {
                    windows.push_back(NewWindow(L"W" + std::to_wstring(i)));
                    OpenMenu();
                }
                SendCommand(65289, eCmdMenu);
                hActive = Active();
                fW2Gone = m_model.FromHandle(windows[1]) == nullptr;
            })
        .Call([&] { listed = ListedTexts(m_model); })
        .Click(CWindowMenuDlg::eCloseWindowId) // the first, W2
        .Call([&] { afterClose = ListedTexts(m_model); })
        .Click(CWindowMenuDlg::eActivateId); // now W3, and the dialog ends
    EXPECT_EQ(Run(), 0);
    // Opened one by one, the tenth moved W1 to the end.
    std::vector<std::wstring> expected;
    for (int i = 2; i <= 10; ++i)
        expected.push_back(L"W" + std::to_wstring(i));
    expected.push_back(L"W1");
    EXPECT_EQ(listed, expected);
    expected.erase(expected.begin());
    EXPECT_EQ(afterClose, expected);
    EXPECT_TRUE(fW2Gone);
    EXPECT_EQ(hActive, windows[2]);
}
} // namespace
