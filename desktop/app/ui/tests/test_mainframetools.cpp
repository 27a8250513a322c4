// The main frame's user tools from "menu.txt" and its help links: the items and submenus a
// file gives the help pop-up, the ids they take, and what the system's opener is handed;
// the opener is a stand-in that writes down its arguments.
#include "formdialog.h"
#include "mainframetesting.h"

#include "shellopen.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace
{
// The help pop-up as lines: "-" a separator, "text=id" an item, "text{...}" a submenu.
std::wstring Describe(CMenu const& menu)
{
    std::wstring s;
    for (std::size_t i = 0; i < menu.GetItemCount(); ++i)
    {
        // Recursion goes through the submenu branch alone, and each level starts with its own
        // empty string, so a nested list never begins with the "|" of its parent.
        CMenu::SItem const& item = menu.GetItem(i);
        if (!s.empty())
            s += L"|";
        // The separator flag is tested before the pop-up and the id, so a separator shows as "-"
        // whatever else the item holds. A submenu without items comes out as "Empty{}".
        if (item.m_uFlags & CMenu::eSeparator)
            s += L"-";
        else if (item.m_pPopup)
            s += item.m_sText + L"{" + Describe(*item.m_pPopup) + L"}";
        else
            s += item.m_sText + L"=" + std::to_wstring(item.m_uId);
    }
    return s;
}

// These items come before anything "menu.txt" adds, and s_sAbout comes after it. The tests join
// the two with the tools between them, so a change to a fixed item or its id is made here once.
std::wstring const s_sHelpItems = L"&Help Topics=57670|&Manual\tF1=1303|&Video Tutorials=1304|"
                                  L"&Product Page=1298|Maker's &Web Site=1301";
std::wstring const s_sAbout = L"&About...=57664";

// Puts a shell script in place of the system's opener. A command sent to the frame runs the
// script, the script writes its arguments to m_Seen, and Opened() waits for that file and takes it
// away.
class MainFrameTools : public MainFrameTest
{
protected:
    // The base is built first, then m_Seen from m_Dir, then m_sOpenerBefore, so both paths and the
    // old opener are ready when the body replaces it.
    MainFrameTools() : m_sOpenerBefore(GetShellOpenProgram())
    {
        std::filesystem::path const opener = m_Dir.Path() / "opener.sh";
        // The script prints to a ".tmp" file and renames it afterwards. Opened() polls for the
        // final name, and with a direct write it could read a file that is only half there. The
        // temporary stream closes at the end of the statement, before the script can be started.
        std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                              << m_Seen.string() << ".tmp'\nmv '" << m_Seen.string() << ".tmp' '"
                              << m_Seen.string() << "'\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        SetShellOpenProgram(opener.string());
    }
    // The opener setting is not part of the fixture, so it would stay in force for later tests if
    // it were not put back.
    ~MainFrameTools() override { SetShellOpenProgram(m_sOpenerBefore); }

    void Write(std::string const& sName, std::string const& sText = "x")
    {
        std::filesystem::path const path = m_Dir.Path() / sName;
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps CR LF and the exact line lengths that the menu cases depend on.
        std::ofstream(path, std::ios::binary) << sText;
    }
    // The help pop-up is the last entry of the menu bar, so its index follows the number of
    // entries.
    CMenu const& HelpPopup() const { return *Menu().GetSubMenu(Menu().GetItemCount() - 1); }
    // The opener's arguments, one a line; empty when it did not run within five seconds.
    std::string Opened()
    {
        for (int i = 0; i < 500 && !std::filesystem::exists(m_Seen); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream is(m_Seen);
        std::string s{std::istreambuf_iterator<char>(is), {}};
        // Removing the file makes the next call wait for the next run of the opener; otherwise it
        // would return the old arguments at once.
        std::filesystem::remove(m_Seen);
        return s;
    }
    std::string Folder() const { return Narrow(m_Dir.Folder()); }

    std::filesystem::path const m_Seen = m_Dir.Path() / "seen.txt";
    std::string m_sOpenerBefore;
};

TEST_F(MainFrameTools, MenuFileLinesBecomeToolsAndSubmenusBeforeTheLastItem)
{
    struct SCase
    {
        char const* m_pszName;
        std::string m_sMenu;
        std::wstring m_sTools; // between the two separators
    };
    // Tools are numbered from 1400 in the order they are found, across submenus, and a backslash
    // in a path counts as a slash. In the last case "A, a.exe" has 8 characters and 4,086 blanks
    // make it 4,094, which is still read. The line of 4,095 ends the reading, so C is not listed
    // although its file exists.
    SCase const aCases[] = {
        {"a submenu with a tool beside the file and one in a subfolder",
         "Lab Tools\nTool &A, a.exe\nTool B, sub\\b.exe\n", L"Lab Tools{Tool &A=1400|Tool B=1401}"},
        {"comment lines are skipped, blanks around label and file removed",
         "# Hidden, a.exe\n   Tool A  ,   a.exe   \n", L"Tool A=1400"},
        {"a blank line closes the submenu", "T\nA, a.exe\n   \nB, sub/b.exe\n",
         L"T{A=1400}|B=1401"},
        {"an empty line leaves the submenu open", "T\nA, a.exe\n\nB, sub/b.exe\n",
         L"T{A=1400|B=1401}"},
        {"lines may end with CR LF", "A, a.exe\r\nB, sub\\b.exe\r\n", L"A=1400|B=1401"},
        {"a missing tool takes no id", "A, missing.exe\nB, a.exe\n", L"B=1400"},
        {"a submenu without tools stays empty", "Empty\n", L"Empty{}"},
        {"a leading backslash is still beside the file", "A, \\a.exe\n", L"A=1400"},
        {"a line of 4,094 characters is read, a longer one ends the reading",
         "A, a.exe" + std::string(4086, ' ') + "\nB, sub/b.exe\n" + std::string(4095, 'x') +
             "\nC, a.exe\n",
         L"A=1400|B=1401"},
    };
    // Both files have to exist before the menu is read, because a line whose tool is missing gives
    // no item.
    Write("a.exe");
    Write("sub/b.exe");
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        Write("menu.txt", c.m_sMenu);
        // Each case needs an app of its own, so that its frame reads the "menu.txt" just written.
        m_pApp = std::make_unique<CFrameTestApp>();
        std::wstring sShown;
        // The call is only queued here and runs inside Run(), while the frame and its menu exist.
        // That is why the text is copied out and compared afterwards.
        m_input.Call([&] { sShown = Describe(HelpPopup()); });
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(sShown, s_sHelpItems + L"|-|" + c.m_sTools + L"|-|" + s_sAbout);
    }
}

TEST_F(MainFrameTools, AnEmptyFileGivesTwoSeparatorsAndAMissingOneNothing)
{
    // The first run has no "menu.txt" at all and gets no separators. The second has an empty one
    // and gets both, with nothing between them.
    std::wstring sShown;
    m_input.Call([&] { sShown = Describe(HelpPopup()); });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(sShown, s_sHelpItems + L"|" + s_sAbout);

    Write("menu.txt", "");
    m_pApp = std::make_unique<CFrameTestApp>();
    m_input.Call([&] { sShown = Describe(HelpPopup()); });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(sShown, s_sHelpItems + L"|-|-|" + s_sAbout);
}

TEST_F(MainFrameTools, AToolIsOpenedAsOneFullPathEvenWhenItsNameLooksLikeAnOption)
{
    Write("sub/-n.exe");
    // The name starts with a dash. The opener must get the path with its folder in front, so that
    // the argument itself does not start with one.
    Write("menu.txt", "Dashed, sub\\-n.exe\n");
    std::vector<CFileSpec> tools;
    std::string sOpened;
    m_input.Call(
        [&]
        {
            // The list is copied while the frame is up, for the checks after Run().
            tools = Frame().GetTools();
            SendCommand(1400);
            sOpened = Opened();
            SendCommand(1401); // no such tool
        });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_EQ(tools[0].GetPath(), CStr(m_Dir.Folder() + L"sub/-n.exe"));
    EXPECT_EQ(sOpened, Folder() + "sub/-n.exe\n");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MainFrameTools, AToolTheSystemCannotOpenShows1402WithTheErrorNumber)
{
    Write("a.exe");
    // Two lines for the same file give two tools, 1400 and 1401, so each way of failing has its
    // own command.
    Write("menu.txt", "A, a.exe\nB, a.exe\n");
    m_input.Call(
        [&]
        {
            // Gone since the menu was read: the opener is not started.
            std::filesystem::remove(m_Dir.Path() / "a.exe");
            SendCommand(1401);
            Write("a.exe");
            // Now the file is back but the opener itself is missing. Both causes lead to the same
            // message with error 2.
            SetShellOpenProgram((m_Dir.Path() / "no-such-opener").string());
            SendCommand(1400);
        });
    EXPECT_EQ(Run(), 0);
    std::wstring const sFile = m_Dir.Folder() + L"a.exe";
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{
                           L"The file \"" + sFile + L"\" cannot be opened (error 2).",
                           L"The file \"" + sFile + L"\" cannot be opened (error 2).",
                       }));
    // The script would have left this file behind had either command started it.
    EXPECT_FALSE(std::filesystem::exists(m_Seen));
}

TEST_F(MainFrameTools, HelpLinksOpenTheFilesBesideTheProgramAndTheWebPages)
{
    // The three help files are made first, because a missing one gives a message box instead, as
    // the end of this test shows for the manual.
    Write("4175.pdf");
    Write("manual/index.htm");
    Write("video/videos.html");
    struct SCase
    {
        unsigned int m_uCommand;
        std::string m_sOpened;
    };
    std::vector<SCase> const cases = {
        {57670, Folder() + "4175.pdf\n"},         {1303, Folder() + "manual/index.htm\n"},
        {1304, Folder() + "video/videos.html\n"}, {1301, "https://maker.example/\n"},
        {1298, "https://product.example/page\n"},
    };
    std::vector<std::string> opened;
    m_input.Call(
        [&]
        {
            // No product page: nothing at all, not even a failed start.
            EXPECT_TRUE(Frame().GetProductPageUrl().IsEmpty());
            std::string const sOpener = GetShellOpenProgram();
            // With an opener that cannot start, any attempt to open the empty address would add a
            // message box, and the list of two boxes at the end would not match.
            SetShellOpenProgram((m_Dir.Path() / "no-such-opener").string());
            SendCommand(1298);
            SetShellOpenProgram(sOpener);
            Frame().SetMakerWebSiteUrl(CStr(L"https://maker.example/"));
            Frame().SetProductPageUrl(CStr(L"https://product.example/page"));
            for (SCase const& c : cases)
            {
                SendCommand(c.m_uCommand);
                // Reading after each command ties every output to its own case and clears m_Seen
                // for the next.
                opened.push_back(Opened());
            }
            // The two failures come last and in this order: a missing file names the file, and a
            // missing opener names the web page.
            std::filesystem::remove(m_Dir.Path() / "manual/index.htm");
            SendCommand(1303);
            SetShellOpenProgram((m_Dir.Path() / "no-such-opener").string());
            SendCommand(1301);
        });
    EXPECT_EQ(Run(), 0);
    // The loop below indexes both lists, so their sizes must agree first.
    ASSERT_EQ(opened.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(opened[i], cases[i].m_sOpened) << cases[i].m_uCommand;
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{
                           L"The file \"" + m_Dir.Folder() +
                               L"manual/index.htm\" cannot be opened (error 2).",
                           L"The web page \"https://maker.example/\" cannot be opened (error 2).",
                       }));
}
TEST_F(MainFrameTools, F1AndAHelpRequestOpenTheManual)
{
    Write("manual/index.htm");
    std::vector<std::string> opened;
    // The frame gets the focus in a step before the key, so that F1 is sent to it.
    m_input.Call([&] { m_model.SetFocus(FrameHandle()); })
        .Key(eVkF1)
        .Call(
            [&]
            {
                opened.push_back(Opened());
                // The help message is sent straight to the frame, as a second way to the manual
                // beside the key.
                m_model.SendMessage(FrameHandle(), eWmHelp);
                opened.push_back(Opened());
            });
    EXPECT_EQ(Run(), 0);
    std::string const sManual = Folder() + "manual/index.htm\n";
    EXPECT_EQ(opened, (std::vector<std::string>{sManual, sManual}));
}
} // namespace
