// The splash picture with Qt's image readers: the pixels of each step of an animation
// (transparency, disposal 3 giving the area back, disposal 2 filling it), a still picture
// of one frame or a PNG, and the splash dialog shown on Qt's offscreen platform, looked at
// in a screenshot and ended by a click.
#include "pictureexdlg.h"
#include "pictureextesting.h"
#include "qpainterdc.h"
#include "qttesting.h"
#include "splash_ref.inc"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

namespace
{
class QtPictureEx : public testing::Test
{
protected:
    QtPictureEx()
    {
        SWinDriver driver;
        driver.m_fnDecodePicture = &QtDecodePicture;
        m_model.SetDriver(driver);
    }

    CWinModel m_model;
    CSplashDir m_dir;
};

TEST_F(QtPictureEx, EachStepOfTheAnimationShowsWhatItsFramesAndDisposalsLeave)
{
    CPictureEx picture(m_dir.Folder());
    auto* pWaiter = new CTestWaiter(true);
    picture.SetWaiter(std::unique_ptr<CPictureEx::IWaiter>(pWaiter));
    CDoneListener listener;
    ASSERT_TRUE(picture.LoadFromMemory(s_sAnimatedGif.data(), s_sAnimatedGif.size()));
    picture.AddNotify(&listener);
    ASSERT_EQ(picture.GetFrames().size(), 3u);
    picture.Start();
    auto const probe = [&](std::size_t uStep)
    {
        SCOPED_TRACE(uStep);
        CCanvas const canvas = picture.GetCanvas();
        for (std::size_t i = 0; i < s_probePoints.size(); ++i)
            EXPECT_EQ(canvas.GetPixel(s_probePoints[i].m_x, s_probePoints[i].m_y),
                      s_animatedProbes[uStep][i])
                << s_probePoints[i].m_x << "," << s_probePoints[i].m_y;
    };
    for (std::size_t uFrame = 0; uFrame < 3; ++uFrame)
    {
        ASSERT_TRUE(pWaiter->WaitForWaits(uFrame + 1));
        probe(uFrame);
        pWaiter->Release();
    }
    ASSERT_TRUE(listener.WaitDone());
    picture.Stop();
    probe(3);
}

TEST_F(QtPictureEx, AStillPictureIsDrawnAtItsPixelSize)
{
    struct SCase
    {
        char const* m_pszName;
        std::string const& m_sBytes;
        int m_iWidth, m_iHeight;
        std::vector<std::tuple<int, int, std::uint32_t>> m_pixels;
    };
    SCase const cases[] = {
        {"one frame",
         s_sOneFrameGif,
         8,
         6,
         {{0, 0, s_uOneFrameLeft}, {3, 5, s_uOneFrameLeft}, {4, 0, s_uOneFrameRight}}},
        {"a PNG under the GIF's name",
         s_sStillPngGif,
         10,
         7,
         {{0, 0, s_uPngTop}, {9, 0, s_uPngTop}, {0, 1, s_uPngBody}, {9, 6, s_uPngBody}}},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        m_dir.WriteSplash(c.m_sBytes);
        CPictureEx picture(m_dir.Folder());
        ASSERT_TRUE(picture.Load(picture.GetPictureFile().GetPath()));
        EXPECT_EQ(picture.GetWidth(), c.m_iWidth);
        EXPECT_EQ(picture.GetHeight(), c.m_iHeight);
        EXPECT_TRUE(picture.Start());
        CCanvas const canvas = picture.GetCanvas();
        for (auto const& [x, y, cr] : c.m_pixels)
            EXPECT_EQ(canvas.GetPixel(x, y), cr) << x << "," << y;
    }
}

TEST_F(QtPictureEx, TheSplashShowsItsFramesOnTheScreenAndAClickEndsIt)
{
    std::string const sDir = VTR_SCREENSHOT_DIR;
    std::filesystem::create_directories(sDir);
    m_dir.WriteSplash(s_sShowcaseGif);
    CQtAttachment attachment(m_model);
    CPictureExDlg dlg(nullptr, m_dir.Folder());
    auto* pWaiter = new CTestWaiter(true);
    dlg.GetPicture().SetWaiter(std::unique_ptr<CPictureEx::IWaiter>(pWaiter));
    QImage shot;
    QtSystem().WhenWaiting(
        [&]
        {
            ASSERT_TRUE(QtSystem().WaitUntilExposed(dlg.GetSafeHwnd(), 5000));
            ASSERT_TRUE(pWaiter->WaitForWaits(1));
            pWaiter->Release(); // on to the second frame, which stays
            ASSERT_TRUE(pWaiter->WaitForWaits(2));
            shot = QtDriver().Screenshot(dlg.GetSafeHwnd());
            EXPECT_TRUE(QtSystem().SaveScreenshot(dlg.GetSafeHwnd(), sDir + "/splash.png"));
            ClickInWindow(dlg.GetSafeHwnd(), SPoint{10, 10});
        });
    EXPECT_FALSE(dlg.RunModal());
    EXPECT_FALSE(dlg.GetPicture().IsRunning());
    EXPECT_EQ(pWaiter->Waits().size(), 2u) << "the click ended it on the second frame";
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(160, 100)) << "borderless, at the picture's size";
    EXPECT_EQ(shot.pixel(s_showProbe.m_x, s_showProbe.m_y), QColor(ToQColor(s_uShowOrange)).rgb());
}
} // namespace
