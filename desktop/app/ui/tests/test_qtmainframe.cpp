// The main frame shown by the Qt driver on Qt's offscreen platform: its menu bar from menu
// 128, its status bar, and the empty client's background, the pictures beside the program
// read by the driver and the centre one blended in at alpha 37; and the platform's message
// box that start-up shows before there is any main window.
#include "aboutdlg.h"
#include "appmainwnd.h"
#include "baseapp.h"
#include "container.h"
#include "defaults.h"
#include "dialogfont.h"
#include "instancemutex.h"
#include "logger.h"
#include "logwindows.h"
#include "mainframebase.h"
#include "programpath.h"
#include "qttesting.h"
#include "winmenu.h"
#include "zmenu.h"

#include "../../../document/tests/tempdir.h"
#include "../../../document/tests/textdocument.h"

#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
// A picture of one colour, saved as a PNG where the main frame looks for it.
void WritePng(std::filesystem::path const& path, int iWidth, int iHeight, QColor const& color)
{
    QImage image(iWidth, iHeight, QImage::Format_ARGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

// src over dst at alpha 37 of 255, as the client shows the centre picture.
int Blend37(int iSrc, int iDst)
{
    return (iSrc * 37 + iDst * (255 - 37) + 127) / 255;
}

class QtMainFrame : public testing::Test
{
protected:
    QtMainFrame() : m_sFolderBefore(CDefaults::Instance().m_strProgramFolder)
    {
        CDefaults::Instance().m_strProgramFolder = CStr(m_Dir.Folder());
        SetInstanceLockFolder(CStr(m_Dir.Folder()));
    }
    ~QtMainFrame() override
    {
        CDefaults::Instance().m_strProgramFolder = m_sFolderBefore;
        SetInstanceLockFolder(CStr());
    }

    // The frame with menu 128 shown for one screenshot; its client's size in pixels.
    QImage Shoot(std::string const& sName)
    {
        CWinModel model;
        CQtAttachment const attachment(model);
        CMenu menu;
        EXPECT_TRUE(menu.LoadMenu(model, CMainFrameBase::eFrameResourceId));
        QImage shot;
        {
            CMainFrameBase frame(220, nullptr);
            EXPECT_TRUE(frame.Create(model, SRect{0, 0, 400, 300}));
            TWndHandle const hMain = frame.GetSafeHwnd();
            model.SetMenu(hMain, &menu);
            frame.GetSafeWnd()->ShowWindow(true);
            m_client = frame.GetMdiClient()->GetRect();
            m_sStatus = frame.GetStatusBar()->GetText();
            std::filesystem::create_directories(VTR_SCREENSHOT_DIR);
            std::string const sPath = std::string(VTR_SCREENSHOT_DIR) + "/" + sName;
            WhenShownDoSteps(hMain, 1,
                             [&](std::size_t)
                             { EXPECT_TRUE(QtSystem().SaveScreenshot(hMain, sPath)); });
            EXPECT_TRUE(RunUntilWaitingIsDone(model));
            if (CQtWndWidget* p = QtDriver().Widget(hMain); p && p->m_pMenuBar)
            {
                m_iBarHeight = p->m_pMenuBar->height();
                for (QAction* pAction : p->m_pMenuBar->actions())
                    m_sBar += pAction->text() + " ";
            }
            model.SetMenu(hMain, nullptr);
            model.DestroyWindow(hMain);
            shot = QImage(QString::fromStdString(sPath));
        }
        return shot;
    }
    // A pixel of the client area (the caption and the menu bar above it).
    QColor ClientPixel(QImage const& shot, int x, int y) const
    {
        return shot.pixelColor(x, 22 + m_iBarHeight + y);
    }

    CTempDir m_Dir;
    CStr m_sFolderBefore;
    SRect m_client;
    int m_iBarHeight = 0;
    QString m_sBar;
    std::wstring m_sStatus;
};

// The frame's system colour 21, a grey.
int const s_iDark = static_cast<int>(CMainFrameBase::s_cr3dDarkShadow & 0xFF);
QColor Dark()
{
    return QColor(s_iDark, s_iDark, s_iDark);
}

TEST_F(QtMainFrame, WithNeitherPictureTheClientIsOneFlatColourUnderMenu128AndAboveTheStatusBar)
{
    QImage const shot = Shoot("qt_mainframe_flat.png");
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(m_sBar, QString("&File &Settings &Window &Help "));
    ASSERT_GT(m_iBarHeight, 10);
    EXPECT_EQ(shot.size(), QSize(400, 22 + m_iBarHeight + 300));
    // The client above the status bar's 23 pixels.
    EXPECT_EQ(m_client, (SRect{0, 0, 400, 277}));
    QColor const dark = Dark();
    for (QPoint const pt : {QPoint(0, 0), QPoint(200, 138), QPoint(399, 276)})
        EXPECT_EQ(ClientPixel(shot, pt.x(), pt.y()), dark) << pt.x() << "," << pt.y();
    EXPECT_EQ(ClientPixel(shot, 390, 290), QColor(0xF0, 0xF0, 0xF0)); // the status bar
    EXPECT_EQ(m_sStatus, L"Ready");
}

TEST_F(QtMainFrame, TheCentrePictureIsBlendedInAtAlpha37OverTheClientColourOrTheBackground)
{
    // 40 x 20, opaque red, centred: x from 200 - 20, y from 277 / 2 - 10 = 128.
    WritePng(m_Dir.Path() / "VtrCenterIcon.png", 40, 20, QColor(255, 0, 0));
    QImage shot = Shoot("qt_mainframe_centre.png");
    ASSERT_FALSE(shot.isNull());
    QColor const blended(Blend37(255, s_iDark), Blend37(0, s_iDark), Blend37(0, s_iDark));
    EXPECT_EQ(ClientPixel(shot, 180, 128), blended);
    EXPECT_EQ(ClientPixel(shot, 219, 147), blended);
    EXPECT_EQ(ClientPixel(shot, 179, 128), Dark());
    EXPECT_EQ(ClientPixel(shot, 220, 148), Dark());

    // Over a background picture, stretched over the whole client.
    WritePng(m_Dir.Path() / "Bkgnd.png", 2, 2, QColor(0, 0, 200));
    shot = Shoot("qt_mainframe_background.png");
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(ClientPixel(shot, 5, 5), QColor(0, 0, 200));
    EXPECT_EQ(ClientPixel(shot, 200, 138), QColor(Blend37(255, 0), 0, Blend37(0, 200)));
}

// The pictures the build makes and ships beside the program: the ground stretched over the
// client, and the name (the metafile's letters, 368 x 112 pixels, their colour 120, 170, 230)
// blended into its middle, the ground showing between the letters.
TEST_F(QtMainFrame, TheProgramsOwnGroundAndCentrePictureAreDrawn)
{
    for (char const* psz : {"Bkgnd.png", "VtrCenterIcon.emf"})
        std::filesystem::copy_file(std::filesystem::path(VTR_ARTWORK_DIR) / psz,
                                   m_Dir.Path() / psz);
    QImage const shot = Shoot("qt_mainframe_artwork.png");
    ASSERT_FALSE(shot.isNull());
    // The centre picture from (200 - 184, 277 / 2 - 56) = (16, 82); the "4" has one lit
    // pixel in its top row, its fourth of five (16 pixels each).
    QColor const ground = ClientPixel(shot, 2, 90);
    EXPECT_NE(ground, Dark()) << "no ground";
    EXPECT_EQ(ClientPixel(shot, 16 + 8, 90), ground) << "between the letters";
    EXPECT_EQ(ClientPixel(shot, 16 + 3 * 16 + 8, 90),
              QColor(Blend37(120, ground.red()), Blend37(170, ground.green()),
                     Blend37(230, ground.blue())));
}

// Two document frames in the client, and the Window menu open over them: its own three
// items, then the frames in the order the menu first saw them, the active one checked. The
// menu's picture is laid over the window's where Qt shows it.
TEST_F(QtMainFrame, TheWindowMenuListsTheDocumentFramesAndChecksTheActiveOne)
{
    CWinModel model;
    CQtAttachment const attachment(model);
    zMenu menu;
    ASSERT_TRUE(menu.LoadMenu(model, CMainFrameBase::eFrameResourceId));
    CFileManager hub;
    std::filesystem::create_directories(VTR_SCREENSHOT_DIR);
    std::string const sFrames = std::string(VTR_SCREENSHOT_DIR) + "/qt_mainframe_two_frames.png";
    std::string const sMenu = std::string(VTR_SCREENSHOT_DIR) + "/qt_mainframe_window_menu.png";
    QStringList items;
    std::vector<std::wstring> titles;
    {
        CMainFrameBase frame(220, nullptr);
        ASSERT_TRUE(frame.Create(model, SRect{0, 0, 640, 420}));
        TWndHandle const hMain = frame.GetSafeHwnd();
        model.SetMenu(hMain, &menu);
        SetAppMainWnd(frame.GetSafeWnd());
        for (std::uint16_t uwType : {1401, 1403})
        {
            auto* pFrame = new CContainer(new CEmptyPageDocument(uwType, &hub), true);
            ASSERT_TRUE(pFrame->Create());
            // A document without a file or a page: named and shown here as its editor would.
            CWnd* pWnd = pFrame->GetWnd();
            pWnd->SetWindowText(uwType == 1401 ? L"Quartz 1.SMP" : L"Helium Run.ANC");
            pWnd->ShowWindow(true);
            model.MdiActivate(pWnd->GetHandle());
            titles.push_back(pWnd->GetText());
            // Seen by the menu one after the other, as a person opens them.
            model.SendMessage(hMain, eWmInitMenu, reinterpret_cast<TWParam>(&menu));
        }
        frame.GetSafeWnd()->ShowWindow(true);
        WhenShownDoSteps(hMain, 3,
                         [&](std::size_t i)
                         {
                             if (i == 0)
                                 EXPECT_TRUE(QtSystem().SaveScreenshot(hMain, sFrames));
                             else if (i == 1)
                                 EXPECT_TRUE(model.OpenMenuPopup(hMain, 2));
                             else
                             {
                                 QMenu* pPopup = QtDriver().OpenPopup();
                                 CQtWndWidget* pMain = QtDriver().Widget(hMain);
                                 ASSERT_TRUE(pPopup && pMain);
                                 ASSERT_TRUE(QTest::qWaitForWindowExposed(pPopup, 5000));
                                 for (QAction* pAction : pPopup->actions())
                                     items << (pAction->isSeparator()
                                                   ? QString("-")
                                                   : (pAction->isChecked() ? "*" : "") +
                                                         pAction->text());
                                 QImage shot = pMain->grab().toImage();
                                 QPainter painter(&shot);
                                 painter.drawPixmap(pPopup->mapToGlobal(QPoint(0, 0)) -
                                                        pMain->mapToGlobal(QPoint(0, 0)),
                                                    pPopup->grab());
                                 painter.end();
                                 EXPECT_TRUE(shot.save(QString::fromStdString(sMenu), "PNG"));
                                 model.CloseMenu();
                             }
                         });
        EXPECT_TRUE(RunUntilWaitingIsDone(model));
        while (!frame.GetDocumentFrames().empty())
            model.DestroyWindow(frame.GetDocumentFrames().back()->GetWnd()->GetHandle());
        SetAppMainWnd(nullptr);
        model.SetMenu(hMain, nullptr);
        model.DestroyWindow(hMain);
    }
    ReleaseFonts();
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(items,
              (QStringList{"Application &Log\tCtrl+L", "&Close All Reports",
                           "Ne&xt Window\tCtrl+F6", "-", "&1 " + QString::fromStdWString(titles[0]),
                           "*&2 " + QString::fromStdWString(titles[1])}));
    EXPECT_FALSE(QImage(QString::fromStdString(sFrames)).isNull());
    EXPECT_FALSE(QImage(QString::fromStdString(sMenu)).isNull());
}

// The about box with the program's picture (the centre picture beside the program, here
// red) fitted into its picture control, and the version texts.
TEST_F(QtMainFrame, TheAboutBoxShowsTheProgramsPictureAndVersion)
{
    WritePng(m_Dir.Path() / "VtrCenterIcon.png", 40, 20, QColor(255, 0, 0));
    std::string const sPath = std::string(VTR_SCREENSHOT_DIR) + "/qt_aboutbox.png";
    std::filesystem::create_directories(VTR_SCREENSHOT_DIR);
    CWinModel model;
    QImage shot;
    std::wstring sProduct;
    {
        CQtAttachment const attachment(model);
        CMainFrameBase frame(220, nullptr);
        ASSERT_TRUE(frame.Create(model, SRect{0, 0, 640, 420}));
        SetAppMainWnd(frame.GetSafeWnd());
        QtSystem().WhenWaiting(
            [&]
            {
                TWndHandle h = 0;
                for (TWndHandle hTop : model.GetTopLevelWindows())
                    if (CWnd* p = model.FromHandle(hTop); p && p->GetDlgItem(CAboutDlg::eIconId))
                        h = hTop;
                ASSERT_NE(h, 0u);
                ASSERT_TRUE(QtSystem().WaitUntilExposed(h, 5000));
                sProduct = model.FromHandle(h)->GetDlgItem(CAboutDlg::eProductId)->GetText();
                EXPECT_TRUE(QtSystem().SaveScreenshot(h, sPath));
                SInputEvent close;
                close.m_eKind = SInputEvent::eClose;
                close.m_hWnd = h;
                QtSystem().PostInputAfter(0, close);
            });
        {
            CAboutDlg dialog(frame.GetSafeWnd());
            dialog.RunModal();
        }
        SetAppMainWnd(nullptr);
        model.DestroyWindow(frame.GetSafeHwnd());
    }
    ReleaseFonts();
    shot = QImage(QString::fromStdString(sPath));
    ASSERT_FALSE(shot.isNull());
    EXPECT_FALSE(sProduct.empty());
    // Somewhere in the picture control's place the picture is red.
    bool fRed = false;
    for (int y = 0; y < shot.height() && !fRed; ++y)
        for (int x = 0; x < shot.width() / 4 && !fRed; ++x)
            fRed = shot.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(fRed);
}

// Start-up that ends before the main window: the box is the platform's own.
class CEarlyApp : public CBaseApp
{
public:
    void RegisterModel() override {}
    CMainFrameBase* CreateMainFrame() override { return nullptr; }
    CFileSubsystem* CreateFileSubsystem() override { return nullptr; }
    void SetUpMainFrame(CMainFrameBase*) override {}
    void StartInstruments() override {}
    CCoordSubset* CreateDefaultSample(CFileManager&, CFileSpec const&, int) override
    {
        return nullptr;
    }
};

TEST_F(QtMainFrame, StartUpWithoutSettingsShowsThePlatformMessageBoxWithNoMainWindow)
{
    auto const pLogger = CLogger::SetInstance(std::make_shared<CLogger>());
    CLogger::Instance().SetLogUIFactory(&MakeLogUI);
    SetProgramFileSpec(CFileSpec(CStr(m_Dir.Folder() + L"4175")));
    CWinModel model;
    std::vector<QString> shown;
    std::size_t uiWindows = 99;
    {
        CQtAttachment const attachment(model);
        CBoxButtonPress const press(QMessageBox::Ok,
                                    [&](QMessageBox& box)
                                    {
                                        shown.push_back(box.text());
                                        uiWindows = 0;
                                        for (TWndHandle h : model.GetTopLevelWindows())
                                            if (CWnd* p = model.FromHandle(h);
                                                p && p->IsWindowVisible())
                                                ++uiWindows;
                                    });
        CEarlyApp app;
        EXPECT_EQ(app.RunApplication(model), 1);
    }
    SetProgramFileSpec(CFileSpec());
    CLogger::SetInstance(pLogger);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), QString::fromStdWString(CStr(1558).Text()));
    EXPECT_EQ(uiWindows, 0u);
    ASSERT_FALSE(model.GetMessageBoxes().empty());
    EXPECT_EQ(model.GetMessageBoxes().back().m_hOwner, 0u);
    EXPECT_EQ(model.GetMessageBoxes().back().m_iAnswer, eIdOk);
}
} // namespace
