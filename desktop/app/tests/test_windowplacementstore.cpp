// A window's placement kept in the settings file: restored (maximised, minimised, normal)
// from the stored eleven numbers, never shown when attached hidden, saved as it is left,
// and a window that is gone before it could be read leaves the value alone.
#include "windowplacementstore.h"

#include "inifile.h"

#include "../../document/tests/tempdir.h"
#include "filebytes.h"

#include <gtest/gtest.h>

namespace
{
class WindowPlacementStoreTest : public testing::Test
{
protected:
    WindowPlacementStoreTest()
    {
        m_model.SetWorkArea(SRect{0, 0, 1600, 1000});
        SWinDriver driver;
        driver.m_fnStyleChanged = [this](CWnd const& wnd)
        {
            if (wnd.GetStyle() & eWsVisible)
                m_iShownTimes += 1;
        };
        m_model.SetDriver(driver);
    }

    CFileSpec Ini() const { return CFileSpec(CStr(m_Dir.Folder() + L"4175.INI")); }
    void Store(CStr const& sValue) const
    {
        ASSERT_TRUE(CIniFile(Ini()).WriteString(L"private", L"MainWinPos", sValue));
    }
    CStr Stored() const
    {
        CStr s;
        CIniFile(Ini()).ReadString(L"private", L"MainWinPos", s, 512, L"(none)");
        return s;
    }
    // A hidden frame where a new window would go.
    CWnd* Frame()
    {
        SCreateParams params;
        params.m_uStyle = eWsCaption | eWsSysMenu | eWsMinimizeBox | eWsMaximizeBox;
        params.m_rect = SRect{10, 20, 410, 320};
        params.m_sText = L"4175";
        return m_model.CreateWindow(params);
    }
    static SRect NormalRect(CWnd const& wnd)
    {
        SWindowPlacement placement;
        EXPECT_TRUE(wnd.GetModel().GetWindowPlacement(wnd.GetHandle(), placement));
        return placement.m_rcNormalPosition;
    }

    CTempDir m_Dir;
    CWinModel m_model;
    int m_iShownTimes = 0;
};
} // namespace

TEST_F(WindowPlacementStoreTest, RestoresTheStoredStateAndNormalRectangle)
{
    struct SCase
    {
        wchar_t const* m_pszValue;
        bool m_fZoomed;
        bool m_fIconic;
        SRect m_rcWindow; // where the window is after Attach
    } const aCases[] = {
        {L"1 0 3 -1 -1 -1 -1 100 100 900 700", true, false, {0, 0, 1600, 1000}},
        {L"1 0 2 -1 -1 -1 -1 100 100 900 700", false, true, {100, 100, 900, 700}},
        {L"1 0 1 -1 -1 -1 -1 100 100 900 700", false, false, {100, 100, 900, 700}},
    };
    for (SCase const& c : aCases)
    {
        Store(c.m_pszValue);
        CWindowPlacementStore store;
        store.Init(Ini(), L"private", L"MainWinPos", 0);
        EXPECT_TRUE(store.IsStored());
        EXPECT_EQ(store.GetOpen(), 1) << c.m_pszValue;
        EXPECT_EQ(store.GetLength(), 44u);
        CWnd* pFrame = Frame();
        store.Attach(pFrame, true);
        EXPECT_TRUE(pFrame->IsWindowVisible()) << c.m_pszValue;
        EXPECT_EQ(pFrame->IsZoomed(), c.m_fZoomed) << c.m_pszValue;
        EXPECT_EQ(pFrame->IsIconic(), c.m_fIconic) << c.m_pszValue;
        EXPECT_EQ(pFrame->GetRect(), c.m_rcWindow) << c.m_pszValue;
        EXPECT_EQ(NormalRect(*pFrame), (SRect{100, 100, 900, 700})) << c.m_pszValue;
        EXPECT_EQ(store.GetOpen(), 1);
        // Saved at once, as it was.
        EXPECT_EQ(Stored(), CStr(c.m_pszValue));
        EXPECT_TRUE(store.Detach(true));
        m_model.DestroyWindow(pFrame->GetHandle());
    }
}

TEST_F(WindowPlacementStoreTest, AttachedHiddenTheWindowIsNeverShown)
{
    Store(L"1 0 3 -1 -1 -1 -1 100 100 900 700");
    std::vector<TWParam> shows;
    m_model.AddMessageHook(
        [&](SMessageRecord const& r)
        {
            if (r.m_msg.m_uMsg == eWmShowWindow)
                shows.push_back(r.m_msg.m_wParam);
        });
    CWindowPlacementStore store(Ini(), L"private", L"MainWinPos", 0);
    CWnd* pFrame = Frame();
    store.Attach(pFrame, false);
    m_model.PumpMessages();
    EXPECT_FALSE(pFrame->IsWindowVisible());
    EXPECT_EQ(m_iShownTimes, 0);
    EXPECT_TRUE(shows.empty());
    // Placed at the normal rectangle all the same; hiding takes no state.
    EXPECT_FALSE(pFrame->IsZoomed());
    EXPECT_EQ(pFrame->GetRect(), (SRect{100, 100, 900, 700}));
    EXPECT_EQ(Stored(), CStr(L"1 0 3 -1 -1 -1 -1 100 100 900 700")); // not saved
    // Nothing stored, hidden: still not shown.
    CWindowPlacementStore none(Ini(), L"private", L"OtherWinPos", 0);
    CWnd* pOther = Frame();
    none.Attach(pOther, false);
    EXPECT_FALSE(pOther->IsWindowVisible());
    EXPECT_EQ(m_iShownTimes, 0);
    m_model.ClearMessageHooks();
}

TEST_F(WindowPlacementStoreTest, SavesWhereTheWindowWasLeftAndRestoresItNextTime)
{
    {
        CWindowPlacementStore store(Ini(), L"private", L"MainWinPos", 0);
        EXPECT_FALSE(store.IsStored());
        CWnd* pFrame = Frame();
        store.Attach(pFrame, true);
        // Nothing stored: shown normally where it was made, and saved at once.
        EXPECT_TRUE(pFrame->IsWindowVisible());
        EXPECT_EQ(Stored(), CStr(L"1 0 1 -1 -1 -1 -1 10 20 410 320"));
        // A person moves it, then maximises it.
        SInputEvent placed;
        placed.m_eKind = SInputEvent::eWindowPlaced;
        placed.m_hWnd = pFrame->GetHandle();
        placed.m_uCode = eSwShowNormal;
        placed.m_rect = SRect{50, 60, 650, 560};
        m_model.ApplyInput(placed);
        placed.m_uCode = eSwShowMaximized;
        placed.m_rect = SRect{0, 0, 1600, 1000};
        m_model.ApplyInput(placed);
        m_model.PumpMessages();
        ASSERT_TRUE(pFrame->IsZoomed());
        // Closed: the value says so, and a later Detach stores nothing more.
        EXPECT_TRUE(store.Detach(false));
        EXPECT_EQ(Stored(), CStr(L"0 0 3 -1 -1 -1 -1 50 60 650 560"));
        EXPECT_FALSE(store.Detach(false));
        m_model.DestroyWindow(pFrame->GetHandle());
    }
    CWindowPlacementStore store(Ini(), L"private", L"MainWinPos", 1);
    EXPECT_EQ(store.GetOpen(), 0);
    CWnd* pFrame = Frame();
    store.Attach(pFrame, true);
    EXPECT_TRUE(pFrame->IsZoomed());
    EXPECT_EQ(NormalRect(*pFrame), (SRect{50, 60, 650, 560}));
    // Restored by a person: back at the normal rectangle.
    SInputEvent placed;
    placed.m_eKind = SInputEvent::eWindowPlaced;
    placed.m_hWnd = pFrame->GetHandle();
    placed.m_uCode = eSwShowNormal;
    placed.m_rect = SRect{50, 60, 650, 560};
    m_model.ApplyInput(placed);
    EXPECT_FALSE(pFrame->IsZoomed());
    EXPECT_EQ(pFrame->GetRect(), (SRect{50, 60, 650, 560}));
}

TEST_F(WindowPlacementStoreTest, DestructionSavesAndAGoneWindowLeavesTheValue)
{
    {
        CWindowPlacementStore store(Ini(), L"private", L"MainWinPos", 0);
        CWnd* pFrame = Frame();
        store.Attach(pFrame, true);
        pFrame->MoveWindow(SRect{1, 2, 301, 202});
    }
    EXPECT_EQ(Stored(), CStr(L"1 0 1 -1 -1 -1 -1 1 2 301 202"));

    Store(L"1 0 1 -1 -1 -1 -1 5 6 7 8");
    {
        CWindowPlacementStore store(Ini(), L"private", L"MainWinPos", 0);
        CWnd* pFrame = Frame();
        store.Attach(pFrame, false);
        m_model.DestroyWindow(pFrame->GetHandle());
        store.Save();
        EXPECT_FALSE(store.Detach(true));
        CWnd* pLater = Frame();
        store.Attach(pLater, false);
        m_model.DestroyWindow(pLater->GetHandle());
    } // nothing to save at the end either
    EXPECT_EQ(Stored(), CStr(L"1 0 1 -1 -1 -1 -1 5 6 7 8"));
}

TEST_F(WindowPlacementStoreTest, AShortValueFillsTheNumbersItHas)
{
    Store(L"1 2 3 4 5 6 7 8 9 10 11");
    CWindowPlacementStore store(Ini(), L"private", L"MainWinPos", 0);
    Store(L"0 0 2 -4");
    store.Read();
    SWindowPlacement const& p = store.GetPlacement();
    EXPECT_EQ(store.GetOpen(), 0);
    EXPECT_EQ(p.m_uFlags, 0u);
    EXPECT_EQ(p.m_iShowCmd, 2);
    EXPECT_EQ(p.m_ptMinPosition.m_x, -4);
    EXPECT_EQ(p.m_ptMinPosition.m_y, 5);
    EXPECT_EQ(p.m_ptMaxPosition.m_x, 6);
    EXPECT_EQ(p.m_rcNormalPosition, (SRect{8, 9, 10, 11}));
    // Text after the numbers stops the reading there.
    Store(L"1 0 1 -1 -1 x 0 0 0 0 0");
    store.Read();
    EXPECT_EQ(store.GetPlacement().m_ptMaxPosition.m_x, 6);
    EXPECT_EQ(store.GetPlacement().m_ptMinPosition.m_y, -1);
    // An empty value is nothing stored; what was read stays.
    Store(L"");
    store.Read();
    EXPECT_FALSE(store.IsStored());
    EXPECT_EQ(store.GetPlacement().m_rcNormalPosition, (SRect{8, 9, 10, 11}));
}
