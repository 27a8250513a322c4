// A main window's menu bar, pop-ups, accelerators and status bar shown by the Qt driver:
// QTest opens the menu with the mouse and with Alt and a letter, and fires an accelerator;
// what the program hears arrives through the model's input path, as in the model's tests.
#include "qttesting.h"
#include "winmenu.h"
#include "winsubclass.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Opening the File menu enables Open, as a program brings its items up to date then.
class CFrameHook : public CSubclassWnd
{
protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override
    {
        if (msg.m_uMsg == eWmInitMenuPopup)
            if (CMenu* pMenu = wnd.GetModel().GetMenu(wnd.GetHandle()))
                pMenu->EnableMenuItem(1001, true);
        return CSubclassWnd::WindowProc(wnd, msg, next);
    }
};

class CQtMenuTest : public testing::Test
{
protected:
    CQtMenuTest() : m_attachment(m_model)
    {
        CMenu& file = m_menu.AppendPopup(L"&File");
        file.AppendItem(1001, L"&Open\tCtrl+O", CMenu::eGrayed);
        file.AppendItem(1002, L"&Save", CMenu::eGrayed);
        file.AppendSeparator();
        file.AppendItem(1003, L"E&xit");
        CMenu& options = m_menu.AppendPopup(L"&Options");
        options.AppendItem(1004, L"&Large", CMenu::eChecked);

        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsCaption | eWsSysMenu | eWsVisible;
        main.m_sText = L"Menus";
        main.m_rect = SRect{0, 0, 400, 300};
        m_pMain = m_model.CreateWindow(main);
        m_hMain = m_pMain->GetHandle();
        m_hook.SubclassWindow(m_model, m_hMain);
        SCreateParams client;
        client.m_eKind = EWndKind::eMdiClient;
        client.m_rect = SRect{0, 0, 400, 277};
        client.m_hParent = m_hMain;
        m_model.CreateWindow(client);
        SCreateParams bar;
        bar.m_eKind = EWndKind::eStatusBar;
        bar.m_iId = 0xE801;
        bar.m_rect = SRect{0, 277, 400, 300};
        bar.m_hParent = m_hMain;
        bar.m_sText = L"Ready";
        m_model.CreateWindow(bar);
        m_model.SetMenu(m_hMain, &m_menu);
        m_model.SetAccelerators(m_hMain,
                                {{'O', true, false, false, 1001}, {'S', true, false, false, 1002}});
        m_model.SetFocus(m_hMain);
        m_seq.Only({eWmInitMenu, eWmInitMenuPopup, eWmMenuSelect, eWmCommand});
        m_seq.Clear();
    }
    ~CQtMenuTest() override
    {
        m_model.SetMenu(m_hMain, nullptr);
        m_model.DestroyWindow(m_hMain);
    }

    QMenuBar* Bar() const
    {
        CQtWndWidget* p = QtDriver().Widget(m_hMain);
        return p ? p->m_pMenuBar : nullptr;
    }
    static QAction* ActionOf(QMenu* pMenu, QString const& sText)
    {
        for (QAction* p : pMenu ? pMenu->actions() : QList<QAction*>())
            if (p->text() == sText)
                return p;
        return nullptr;
    }
    // The File menu opened and what it showed: Open enabled by the program, Save greyed.
    void ExpectFileMenuShown()
    {
        QMenu* pPopup = QtDriver().OpenPopup();
        ASSERT_NE(pPopup, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pPopup, 5000));
        QAction* pOpen = ActionOf(pPopup, "&Open\tCtrl+O");
        QAction* pSave = ActionOf(pPopup, "&Save");
        ASSERT_TRUE(pOpen && pSave);
        EXPECT_TRUE(pOpen->isEnabled());
        EXPECT_FALSE(pSave->isEnabled());
    }
    std::vector<SSeqEntry> Opened() const
    {
        return {
            SSeqEntry{0, MessageName(eWmInitMenu), eSent | eWParam,
                      reinterpret_cast<TWParam>(&m_menu), 0},
            SSeqEntry{0, MessageName(eWmInitMenuPopup), eSent | eWParam,
                      reinterpret_cast<TWParam>(m_menu.GetSubMenu(0)), 0},
            SSeqEntry{0, MessageName(eWmMenuSelect), eSent | eWParam, MakeWParam(0, eMfPopup), 0},
        };
    }
    static SSeqEntry Closed()
    {
        return SSeqEntry{0, MessageName(eWmMenuSelect), eSent | eWParam, MakeWParam(0, eMfClosed),
                         0};
    }
    static SSeqEntry Command(unsigned uId, unsigned uCode, int iFlags)
    {
        return SSeqEntry{0, MessageName(eWmCommand), iFlags | eWParam, MakeWParam(uId, uCode), 0};
    }

    CWinModel m_model;
    CQtAttachment m_attachment;
    CMenu m_menu;
    CFrameHook m_hook;
    CWnd* m_pMain = nullptr;
    TWndHandle m_hMain = 0;
    CMessageSequence m_seq{m_model};
};

TEST_F(CQtMenuTest, TheMouseOpensAPopUpAndChoosesAnItemButNotAGreyedOne)
{
    WhenShownDoSteps(
        m_hMain, 3,
        [this](std::size_t i)
        {
            QMenuBar* pBar = Bar();
            ASSERT_NE(pBar, nullptr);
            QList<QAction*> const bar = pBar->actions();
            ASSERT_EQ(bar.size(), 2);
            if (i == 0)
            {
                EXPECT_EQ(bar[0]->text(), QString("&File"));
                QTest::mouseClick(pBar, Qt::LeftButton, {}, pBar->actionGeometry(bar[0]).center());
                return;
            }
            ExpectFileMenuShown();
            QMenu* pPopup = QtDriver().OpenPopup();
            ASSERT_NE(pPopup, nullptr);
            // The greyed item first: the menu stays open.
            QAction* pItem = ActionOf(pPopup, i == 1 ? "&Save" : "&Open\tCtrl+O");
            ASSERT_NE(pItem, nullptr);
            QTest::mouseClick(pPopup, Qt::LeftButton, {}, pPopup->actionGeometry(pItem).center());
        });
    EXPECT_TRUE(RunUntilWaitingIsDone(m_model));
    std::vector<SSeqEntry> expected = Opened();
    expected.push_back(Closed());
    expected.push_back(Command(1001, eCmdMenu, ePosted));
    EXPECT_TRUE(m_seq.Matches(expected));
    EXPECT_EQ(QtDriver().OpenPopup(), nullptr);
}

TEST_F(CQtMenuTest, AltAndTheMnemonicOpenThePopUpAndItsLetterChoosesAnItem)
{
    WhenShownDoSteps(m_hMain, 2,
                     [this](std::size_t i)
                     {
                         if (i == 0)
                         {
                             QTest::keyClick(QtDriver().Widget(m_hMain), Qt::Key_F,
                                             Qt::AltModifier);
                             return;
                         }
                         ExpectFileMenuShown();
                         QTest::keyClick(QtDriver().OpenPopup(), Qt::Key_X);
                     });
    EXPECT_TRUE(RunUntilWaitingIsDone(m_model));
    std::vector<SSeqEntry> expected = Opened();
    expected.push_back(Closed());
    expected.push_back(Command(1003, eCmdMenu, ePosted));
    EXPECT_TRUE(m_seq.Matches(expected));
}

TEST_F(CQtMenuTest, EscapeClosesThePopUpWithoutACommand)
{
    WhenShownDoSteps(m_hMain, 2,
                     [this](std::size_t i)
                     {
                         if (i == 0)
                             QTest::keyClick(QtDriver().Widget(m_hMain), Qt::Key_O,
                                             Qt::AltModifier);
                         else
                         {
                             ASSERT_NE(QtDriver().OpenPopup(), nullptr);
                             // The check mark shows as Qt's.
                             QAction* pLarge = ActionOf(QtDriver().OpenPopup(), "&Large");
                             ASSERT_NE(pLarge, nullptr);
                             EXPECT_TRUE(pLarge->isChecked());
                             QTest::keyClick(QtDriver().OpenPopup(), Qt::Key_Escape);
                         }
                     });
    EXPECT_TRUE(RunUntilWaitingIsDone(m_model));
    EXPECT_TRUE(m_seq.Matches({
        Opened()[0],
        SSeqEntry{0, MessageName(eWmInitMenuPopup), eSent | eWParam,
                  reinterpret_cast<TWParam>(m_menu.GetSubMenu(1)), 0},
        SSeqEntry{0, MessageName(eWmMenuSelect), eSent | eWParam, MakeWParam(1, eMfPopup), 0},
        Closed(),
    }));
    EXPECT_EQ(m_model.GetMenuWindow(), 0u);
}

// A context menu has its submenus: a letter opens one, its check marks show, and the item
// chosen there is what the pop-up returns.
TEST_F(CQtMenuTest, AContextMenuOpensItsSubmenusAndReturnsTheItemChosenThere)
{
    CMenu popup;
    popup.AppendItem(2001, L"&Automatic");
    CMenu& curves = popup.AppendPopup(L"C&urves");
    curves.AppendItem(2101, L"first", CMenu::eChecked);
    curves.AppendItem(2102, L"second");
    QMenu* pTop = nullptr;
    bool fChecked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout,
                     [&]
                     {
                         auto* pShown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                         if (!pShown)
                             return;
                         if (!pTop)
                         {
                             pTop = pShown;
                             QAction* pCurves = ActionOf(pShown, "C&urves");
                             QTest::keyClick(pShown, pCurves && pCurves->menu() ? Qt::Key_U
                                                                                : Qt::Key_Escape);
                         }
                         else if (pShown != pTop)
                         {
                             poll.stop();
                             QAction* pFirst = ActionOf(pShown, "first");
                             fChecked = pFirst && pFirst->isChecked();
                             QTest::keyClick(pShown, Qt::Key_Down);
                             QTest::keyClick(pShown, Qt::Key_Return);
                         }
                     });
    poll.start(10);
    EXPECT_EQ(m_model.TrackPopupMenu(m_hMain, popup, SPoint{40, 40}), 2102u);
    EXPECT_TRUE(fChecked);
}

// Items the program puts into a shown pop-up, or takes out of it, show at once.
TEST_F(CQtMenuTest, AShownPopUpFollowsItemsInsertedAndDeleted)
{
    QStringList before;
    QStringList after;
    auto const texts = []
    {
        QStringList v;
        for (QAction* p : QtDriver().OpenPopup()->actions())
            v << (p->isSeparator() ? QString("-") : p->text());
        return v;
    };
    WhenShownDoSteps(m_hMain, 2,
                     [&](std::size_t i)
                     {
                         if (i == 0)
                         {
                             EXPECT_TRUE(m_model.OpenMenuPopup(m_hMain, 1));
                             return;
                         }
                         ASSERT_NE(QtDriver().OpenPopup(), nullptr);
                         before = texts();
                         CMenu& options = *m_menu.GetSubMenu(1);
                         options.InsertSeparator(0);
                         options.InsertItem(0, 1005, L"&Small");
                         options.DeleteItem(2);
                         ASSERT_NE(QtDriver().OpenPopup(), nullptr);
                         after = texts();
                         QTest::keyClick(QtDriver().OpenPopup(), Qt::Key_Escape);
                     });
    EXPECT_TRUE(RunUntilWaitingIsDone(m_model));
    EXPECT_EQ(before, QStringList{"&Large"});
    EXPECT_EQ(after, (QStringList{"&Small", "-"}));
}

TEST_F(CQtMenuTest, AnAcceleratorGivesItsCommandUnlessItsItemIsGreyed)
{
    WhenShownDoSteps(m_hMain, 2,
                     [this](std::size_t i)
                     {
                         QTest::keyClick(QtDriver().Widget(m_hMain), i == 0 ? Qt::Key_S : Qt::Key_O,
                                         Qt::ControlModifier);
                     });
    EXPECT_TRUE(RunUntilWaitingIsDone(m_model));
    std::vector<SSeqEntry> expected = {Opened()[0], Opened()[1]}; // Save: greyed, nothing
    expected.push_back(Opened()[0]);
    expected.push_back(Opened()[1]);
    expected.push_back(Command(1001, eCmdAccelerator, eSent));
    EXPECT_TRUE(m_seq.Matches(expected));
}

TEST_F(CQtMenuTest, TheScreenshotShowsTheMenuBarAboveTheClientAndTheStatusBarBelow)
{
    std::filesystem::create_directories(VTR_SCREENSHOT_DIR);
    std::string const sPath = std::string(VTR_SCREENSHOT_DIR) + "/qt_menubar.png";
    int iBarHeight = 0;
    WhenShownDoSteps(m_hMain, 1,
                     [&](std::size_t)
                     {
                         ASSERT_NE(Bar(), nullptr);
                         iBarHeight = Bar()->height();
                         ASSERT_TRUE(QtSystem().SaveScreenshot(m_hMain, sPath));
                     });
    EXPECT_TRUE(RunUntilWaitingIsDone(m_model));
    QImage const shot(QString::fromStdString(sPath));
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(iBarHeight, 10);
    // The caption, the bar, then the model's 300 pixels; the client widget starts below the
    // bar, where the model's points begin.
    EXPECT_EQ(shot.size(), QSize(400, 22 + iBarHeight + 300));
    QWidget* pClient = QtDriver().ClientWidget(m_hMain);
    ASSERT_NE(pClient, nullptr);
    EXPECT_EQ(pClient->geometry(), QRect(0, iBarHeight, 400, 300));
    // The status bar's face along the bottom, unlike the client above it.
    int const y = shot.height() - 4;
    EXPECT_EQ(shot.pixelColor(shot.width() - 30, y), QColor(0xF0, 0xF0, 0xF0));
}

TEST_F(CQtMenuTest, AMaximisedWindowKeepsItsMenuBarAboveTheModelsRectangle)
{
    WhenShownDoSteps(m_hMain, 2,
                     [this](std::size_t i)
                     {
                         if (i == 0)
                             QtDriver().Widget(m_hMain)->showMaximized();
                     });
    EXPECT_TRUE(RunUntilWaitingIsDone(m_model));
    ASSERT_TRUE(m_pMain->IsZoomed());
    QWidget* pWidget = QtDriver().Widget(m_hMain);
    ASSERT_TRUE(pWidget && Bar());
    // The model's rectangle is the client: the widget less the bar, the client widget at
    // the bottom of it.
    EXPECT_EQ(m_pMain->GetRect().Height() + Bar()->height(), pWidget->height());
    EXPECT_EQ(QtDriver().ClientWidget(m_hMain)->geometry(),
              QRect(0, Bar()->height(), pWidget->width(), m_pMain->GetRect().Height()));
}

TEST_F(CQtMenuTest, TheWaitCursorIsQtsOverrideCursorWhileTheModelWantsIt)
{
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        CWaitCursor wait(m_model);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
} // namespace
