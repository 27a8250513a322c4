// The settings hub's commands on the main menu and the service access question, run through
// the window model on the program's own templates. The settings file is the test's own, with
// the hash of a code of the test's own.
#include "appmainwnd.h"
#include "defaults.h"
#include "dialogfont.h"
#include "logger.h"
#include "mainframe.h"
#include "optionkeys.h"
#include "passwordhash.h"
#include "programpath.h"
#include "servicepassword.h"
#include "shelldefaults.h"
#include "windc.h"
#include "wininput.h"
#include "winpaint.h"
#include "winsubclass.h"
#include "zmenu.h"

#include "../../../document/tests/tempdir.h"
#include "../../tests/filebytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Builds a main frame, a menu and a settings hub over a temporary INI file, fires menu commands at
// the hub, and checks its state, the file, the option keys, the pending log messages and the
// redraw requests. A command that opens a dialog runs it inside Fire, so a test queues its clicks
// and keys in m_input first and looks into the open dialog through queued Call steps. MakeHub has
// to come before Fire, since it writes the settings and binds the commands. What the hub posts to
// the main window is counted once Play has delivered it.
constexpr wchar_t s_szCode[] = L"kfr.mub";

// Counts what the hub posts to the main window.
class CPostCounter : public CSubclassWnd
{
public:
    int m_iDefaultsChanged = 0;

protected:
    // Passes the message on after counting, so the main window still gets to handle it.
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override
    {
        if (msg.m_uMsg == CDefaults::eDefaultsChangedMessage)
            ++m_iDefaultsChanged;
        return CSubclassWnd::WindowProc(wnd, msg, next);
    }
};

class ShellDefaultsTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_sHash = NPasswordHash::Hash(CStr(s_szCode)); }

    // Members are built in declaration order, so the fresh logger is in place before the window
    // model exists. The one it replaces is kept for the destructor to put back.
    ShellDefaultsTest() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        // The name 4175 has to match the one in Ini(), because the hub looks for its settings
        // beside the program file.
        SetProgramFileSpec(CFileSpec(CStr(m_Dir.Folder() + L"4175")));
        m_model.SetInputSource(&m_input);
        m_pMain = CreateMainFrame(m_model, SRect{0, 0, 760, 520});
        SetAppMainWnd(m_pMain);
        m_menu.AppendItem(CShellDefaults::eServiceModeCommand, L"Service mode");
        m_model.SetMenu(m_pMain->GetHandle(), &m_menu);
        m_posts.SubclassWindow(m_model, m_pMain->GetHandle());
    }
    ~ShellDefaultsTest() override
    {
        // The hub goes first, while the window, menu and logger it works with still exist.
        m_pHub.reset();
        // m_menu is destroyed before m_model, so the window must let go of it here.
        m_model.SetMenu(m_pMain->GetHandle(), nullptr);
        SetAppMainWnd(nullptr);
        ReleaseFonts();
        SetProgramFileSpec(CFileSpec());
        CLogger::SetInstance(m_pPreviousLogger);
        // Option keys live outside the fixture, and turning service mode on sets one, so a key
        // left set would carry over into the next test.
        for (int i = eFirstOptionKey; i <= eLastOptionKey; ++i)
            ClearOptionKey(i);
    }

    std::filesystem::path Ini() const { return m_Dir.Path() / "4175.INI"; }
    void MakeHub(std::string const& sPrivate)
    {
        WriteBytes(Ini(), "[private]\n" + sPrivate);
        // On a repeated call the new hub is created before reset destroys the old one, so
        // g_pDefaults is set only after both steps.
        m_pHub.reset(CreateDefaults());
        g_pDefaults = m_pHub.get();
        m_pHub->BindCommands();
    }
    std::string CodeLine() const { return "ServiceCodeHash=" + ToNarrow(s_sHash) + "\n"; }
    // Narrows character by character, which is right only for text whose characters fit in a char.
    static std::string ToNarrow(CStr const& s) { return {s.Text().begin(), s.Text().end()}; }
    int Fire(std::uint32_t nId, int iKind = eEventCommand)
    {
        return m_menu.FireEvent(m_pMain, iKind, nId);
    }
    // Delivers what was posted.
    void Play()
    {
        // The condition never holds, so the loop ends when the model has nothing left to deliver.
        m_model.RunUntil([] { return false; });
    }
    std::vector<std::wstring> Pending() const
    {
        std::vector<std::wstring> texts;
        for (SPendingMessage const& m : CLogger::Instance().GetPending())
            texts.push_back(m.m_sText.Text());
        return texts;
    }
    CWnd* Dialog() const { return m_model.FromHandle(m_model.GetActiveWindow()); }
    // Also gives false when no dialog is open or the control is missing, so only a true result
    // proves that the dialog was there.
    bool IsChecked(int iId) const
    {
        CWnd* pItem = Dialog() ? Dialog()->GetDlgItem(iId) : nullptr;
        return pItem && pItem->SendMessage(eBmGetCheck) != 0;
    }

    static CStr s_sHash;
    CTempDir m_Dir;
    std::shared_ptr<CLogger> m_pPreviousLogger;
    CWinModel m_model;
    CScriptedInput m_input;
    CWnd* m_pMain = nullptr;
    zMenu m_menu;
    CPostCounter m_posts;
    std::unique_ptr<CDefaults> m_pHub;
};
CStr ShellDefaultsTest::s_sHash;

TEST_F(ShellDefaultsTest, FillHistogramsTogglesWithoutSavingAndAsksForARedraw)
{
    MakeHub("FillHist=0\n");
    EXPECT_EQ(Fire(CShellDefaults::eFillHistCommand), 1);
    EXPECT_TRUE(m_pHub->m_bFillHist);
    EXPECT_EQ(Fire(CShellDefaults::eFillHistCommand), 1);
    EXPECT_FALSE(m_pHub->m_bFillHist);
    Play();
    EXPECT_EQ(m_posts.m_iDefaultsChanged, 2);
    EXPECT_EQ(ReadBytes(Ini()), "[private]\nFillHist=0\n");
}

TEST_F(ShellDefaultsTest, GridDialogShowsTheDefaultsAndSavesWhatIsChosen)
{
    MakeHub("GridHorz=1 0 1 0\nGridVert=1 1 0 0\nGridLineStyle=0 1\n");
    bool afShown[6] = {};
    // Queued ahead of the clicks, so it sees the boxes as the dialog first sets them from the
    // file.
    m_input.Call(
        [&]
        {
            afShown[0] = IsChecked(1111);
            afShown[1] = IsChecked(1110);
            afShown[2] = IsChecked(1112);
            afShown[3] = IsChecked(1121);
            afShown[4] = IsChecked(1114);
            afShown[5] = IsChecked(1117);
        });
    // 1110 turns the second number of GridHorz on, 1 0 1 0 to 1 1 1 0; 1120 the fourth of
    // GridVert, 1 1 0 0 to 1 1 0 1; 1115 moves the first of GridLineStyle from 0 to 1. The last
    // click, on 1, closes the dialog and saves.
    m_input.Click(1110).Click(1120).Click(1115).Click(1);
    EXPECT_EQ(Fire(CShellDefaults::eGraphGridCommand), 1);
    EXPECT_TRUE(afShown[0]);
    EXPECT_FALSE(afShown[1]);
    EXPECT_TRUE(afShown[2]);
    EXPECT_FALSE(afShown[3]);
    EXPECT_TRUE(afShown[4]);
    EXPECT_TRUE(afShown[5]);
    std::string const sFile = ReadBytes(Ini());
    EXPECT_NE(sFile.find("GridHorz=1 1 1 0\n"), std::string::npos) << sFile;
    EXPECT_NE(sFile.find("GridVert=1 1 0 1\n"), std::string::npos) << sFile;
    EXPECT_NE(sFile.find("GridLineStyle=1 1\n"), std::string::npos) << sFile;
    EXPECT_TRUE(m_pHub->m_abGridVert[3]);
    Play();
    EXPECT_EQ(m_posts.m_iDefaultsChanged, 1);

    // Cancelled: nothing changes, the redraw is asked for all the same.
    m_input.Click(1111).Click(1114).Key(eVkEscape);
    // Without the Escape, the two clicks would have cleared the first GridHorz number and put the
    // first line style back to 0.
    EXPECT_EQ(Fire(CShellDefaults::eGraphGridCommand), 1);
    EXPECT_TRUE(m_pHub->m_abGridHorz[0]);
    EXPECT_EQ(m_pHub->m_eMajorGridStyle, CDefaults::eGridStyleDotted);
    EXPECT_EQ(ReadBytes(Ini()), sFile);
    Play();
    // The counter runs on from the first dialog, so 2 means one more request.
    EXPECT_EQ(m_posts.m_iDefaultsChanged, 2);
    EXPECT_TRUE(Pending().empty());
}

TEST_F(ShellDefaultsTest, TheDeliveredKindOfCodeOpensServiceModeAndTheMarkFollows)
{
    MakeHub(CodeLine());
    // The typed code is held by the control but drawn as stars only.
    std::vector<std::wstring> drawn;
    m_input.Type(s_szCode);
    // Runs between the typing and the Return, while the field still holds the code, and paints it
    // into a recording DC to collect the text drawn.
    m_input.Call(
        [&]
        {
            CWnd* pCode = Dialog() ? Dialog()->GetDlgItem(CTestPasswordDlg::eCodeId) : nullptr;
            if (!pCode)
                return;
            CRecordingDC dc;
            PaintWindow(*pCode, dc);
            for (SDrawOp const& op : dc.Ops())
                if (op.m_eKind == SDrawOp::eText)
                    drawn.push_back(op.m_sText);
        });
    m_input.Key(eVkReturn);
    EXPECT_EQ(Fire(CShellDefaults::eServiceModeCommand), 1);
    // One text of seven bullets, one for each character of the code.
    EXPECT_EQ(drawn, std::vector<std::wstring>{std::wstring(7, s_cPasswordBullet)});
    EXPECT_TRUE(m_pHub->IsServiceMode());
    EXPECT_TRUE(IsOptionKey(eOptionServiceMode));
    EXPECT_EQ(m_pHub->m_uServiceTimer, 12u);
    // The update is sent for id 1000, not for the service command, and the service item's mark
    // must follow all the same.
    EXPECT_EQ(Fire(1000, eEventCommandUpdate), 0);
    EXPECT_TRUE(m_menu.GetMenuState(CShellDefaults::eServiceModeCommand) & CMenu::eChecked);

    // Off again without a question.
    EXPECT_EQ(Fire(CShellDefaults::eServiceModeCommand), 1);
    EXPECT_FALSE(m_pHub->IsServiceMode());
    EXPECT_FALSE(IsOptionKey(eOptionServiceMode));
    EXPECT_EQ(Fire(CShellDefaults::eServiceModeCommand, eEventCommandUpdate), 0);
    EXPECT_FALSE(m_menu.GetMenuState(CShellDefaults::eServiceModeCommand) & CMenu::eChecked);
    EXPECT_TRUE(Pending().empty());
}

TEST_F(ShellDefaultsTest, OneCapitalLetterIsRefusedWithAnEmptyFocusedField)
{
    MakeHub(CodeLine());
    std::wstring sWrong(s_szCode);
    // Only the case of the third letter differs, so the comparison must be case-sensitive.
    sWrong[2] = L'R';
    // Starts as something other than empty, so a step that never reached the field can't pass for
    // a cleared one.
    std::wstring sAfter = L"?";
    bool fOpen = false;
    bool fFocused = false;
    m_input.Type(sWrong).Key(eVkReturn);
    m_input.Call(
        [&]
        {
            CWnd* pCode = Dialog() ? Dialog()->GetDlgItem(CTestPasswordDlg::eCodeId) : nullptr;
            fOpen = pCode != nullptr;
            if (pCode)
            {
                sAfter = pCode->GetText();
                fFocused = m_model.GetFocus() == pCode->GetHandle();
            }
        });
    // The refusal leaves the dialog open, so Escape is needed to end it and let Fire return.
    m_input.Key(eVkEscape);
    Fire(CShellDefaults::eServiceModeCommand);
    EXPECT_TRUE(fOpen);
    EXPECT_EQ(sAfter, L"");
    EXPECT_TRUE(fFocused);
    EXPECT_EQ(Pending(), std::vector<std::wstring>{CStr(1980u).Text()});
    EXPECT_FALSE(m_pHub->IsServiceMode());
    EXPECT_FALSE(IsOptionKey(eOptionServiceMode));
}

TEST_F(ShellDefaultsTest, OptionFlagsFourAndFiveAndTheStartSettingSkipTheQuestion)
{
    struct SCase
    {
        char const* m_pszName;
        int m_iFlag; // -1: none
        char const* m_pszPrivate;
    } const aCases[] = {
        {"flag 4", 4, ""}, {"flag 5", 5, ""}, {"StartServiceMode", -1, "StartServiceMode=1\n"}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // The case before leaves service mode's own key set, which would blur what lets this one
        // in.
        for (int i = eFirstOptionKey; i <= eLastOptionKey; ++i)
            ClearOptionKey(i);
        if (c.m_iFlag >= 0)
            SetOptionKey(c.m_iFlag);
        // No code is stored: a question would refuse.
        MakeHub(c.m_pszPrivate);
        if (m_pHub->IsServiceMode())
            Fire(CShellDefaults::eServiceModeCommand); // on from the start: off first
        EXPECT_EQ(Fire(CShellDefaults::eServiceModeCommand), 1);
        EXPECT_TRUE(m_pHub->IsServiceMode());
        EXPECT_TRUE(IsOptionKey(eOptionServiceMode));
        EXPECT_TRUE(Pending().empty());
    }
}

TEST_F(ShellDefaultsTest, WithoutAStoredHashAccessIsRefused)
{
    // The second setting stores the code itself where its hash belongs, and that must be refused
    // just like no setting.
    for (std::string const& sPrivate :
         {std::string(), "ServiceCodeHash=" + ToNarrow(CStr(s_szCode)) + "\n"})
    {
        MakeHub(sPrivate);
        Fire(CShellDefaults::eServiceModeCommand);
        EXPECT_FALSE(m_pHub->IsServiceMode());
        EXPECT_FALSE(IsOptionKey(eOptionServiceMode));
    }
    // Both passes share one logger, so there is one message from each. It is text 1981, where a
    // wrong code gives 1980.
    EXPECT_EQ(Pending(), std::vector<std::wstring>(2, CStr(1981u).Text()));
}
} // namespace
