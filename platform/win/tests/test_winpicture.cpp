// Pictures in the window layer: the canvas's fills, pictures and copied areas, the picture
// control from a template, its paint and its clicks, and posts from another thread.
#include "windc.h"
#include "winpaint.h"
#include "winpicture.h"
#include "winsubclass.h"
#include "wintesting.h"

#include <atomic>
#include <thread>

namespace
{
constexpr TColorRef s_crRed = MakeRgb(255, 0, 0);
constexpr TColorRef s_crBlue = MakeRgb(0, 0, 255);

// A 2 x 2 picture: opaque red, transparent, half-transparent white, opaque blue.
SPicture Quad()
{
    SPicture p;
    p.m_iWidth = 2;
    p.m_iHeight = 2;
    p.m_pixels = {0xFFFF0000u, 0x00FFFFFFu, 0x80FFFFFFu, 0xFF0000FFu};
    return p;
}

TEST(Canvas, DrawsPicturesOverWhatIsThereAndClipsEverything)
{
    CCanvas canvas(6, 4, MakeRgb(0, 0, 0));
    EXPECT_EQ(canvas.GetPixel(5, 3), MakeRgb(0, 0, 0));
    EXPECT_TRUE(canvas.DrawPicture(SRect{1, 1, 3, 3}, Quad()));
    EXPECT_EQ(canvas.GetPixel(1, 1), s_crRed);
    EXPECT_EQ(canvas.GetPixel(2, 1), MakeRgb(0, 0, 0)) << "transparent: the canvas shows";
    EXPECT_EQ(canvas.GetPixel(1, 2), MakeRgb(128, 128, 128)) << "half over black";
    EXPECT_EQ(canvas.GetPixel(2, 2), s_crBlue);
    // Stretched to 4 x 4 and partly outside: nearest pixels, cut at the edge.
    EXPECT_TRUE(canvas.DrawPicture(SRect{4, 0, 8, 4}, Quad()));
    EXPECT_EQ(canvas.GetPixel(5, 1), s_crRed);
    EXPECT_EQ(canvas.GetPixel(5, 3), MakeRgb(128, 128, 128));
    EXPECT_FALSE(canvas.DrawPicture(SRect{0, 0, 2, 2}, SPicture{}));
    SPicture bad = Quad();
    bad.m_pixels.pop_back();
    EXPECT_FALSE(canvas.DrawPicture(SRect{0, 0, 2, 2}, bad)) << "pixels that do not fit";

    canvas.FillRect(SRect{-3, -3, 2, 1}, s_crBlue);
    EXPECT_EQ(canvas.GetPixel(0, 0), s_crBlue);
    EXPECT_EQ(canvas.GetPixel(1, 0), s_crBlue);
    EXPECT_EQ(canvas.GetPixel(2, 0), MakeRgb(0, 0, 0));
    EXPECT_EQ(canvas.GetPixel(-1, 0), 0u);
    EXPECT_EQ(canvas.GetPixel(6, 0), 0u);
}

TEST(Canvas, AnAreaCopiedAwayComesBackExactly)
{
    CCanvas canvas(5, 5, s_crRed);
    canvas.FillRect(SRect{1, 1, 3, 3}, s_crBlue);
    CCanvas const saved = canvas.CopyArea(SRect{0, 0, 3, 3});
    ASSERT_EQ(saved.Width(), 3);
    ASSERT_EQ(saved.Height(), 3);
    EXPECT_EQ(saved.GetPixel(1, 1), s_crBlue);
    canvas.FillRect(SRect{0, 0, 5, 5}, MakeRgb(1, 2, 3));
    canvas.PutArea(SPoint{0, 0}, saved);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
        {
            TColorRef const crWant = x >= 3 || y >= 3     ? MakeRgb(1, 2, 3)
                                     : (x >= 1 && y >= 1) ? s_crBlue
                                                          : s_crRed;
            EXPECT_EQ(canvas.GetPixel(x, y), crWant) << x << "," << y;
        }
    // An area beyond the edge is cut to the canvas, and put back where it fits.
    CCanvas const corner = canvas.CopyArea(SRect{3, 3, 9, 9});
    EXPECT_EQ(corner.Width(), 2);
    EXPECT_TRUE(canvas.CopyArea(SRect{7, 7, 9, 9}).IsEmpty());
    canvas.PutArea(SPoint{4, -1}, saved); // its row 1 lands on row 0
    EXPECT_EQ(canvas.GetPixel(4, 0), s_crRed);
    EXPECT_EQ(canvas.GetPixel(4, 1), s_crRed);
    EXPECT_EQ(canvas.GetPixel(3, 0), MakeRgb(1, 2, 3)) << "left of it unchanged";
}

// Paints the picture control with a canvas of its own, and records its mouse.
class CCanvasPainter : public CSubclassWnd
{
public:
    CCanvas m_canvas{3, 2, s_crBlue};

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override
    {
        if (msg.m_uMsg == eWmPaint)
        {
            reinterpret_cast<IDeviceContext*>(msg.m_wParam)->DrawCanvas(SPoint{0, 0}, m_canvas);
            return 1;
        }
        return CSubclassWnd::WindowProc(wnd, msg, next);
    }
};

class PictureControl : public CWinTest
{
};

TEST_F(PictureControl, ComesFromTemplatesPaintsWhatItsObjectDrawsAndLetsClicksThrough)
{
    TWndHandle const hDlg = m_model.CreateDialogFromTemplate(560, 0, nullptr);
    ASSERT_NE(hDlg, 0u);
    CWnd* pDlg = m_model.FromHandle(hDlg);
    CWnd* pPicture = pDlg->GetDlgItem(100);
    ASSERT_NE(pPicture, nullptr);
    EXPECT_EQ(pPicture->GetKind(), EWndKind::ePicture);

    {
        CRecordingDC dc;
        PaintWindow(*pPicture, dc);
        ASSERT_EQ(dc.Ops().size(), 1u) << dc.Listing();
        EXPECT_EQ(dc.Ops()[0].m_eKind, SDrawOp::eFill) << "nobody paints it: the face";
        EXPECT_EQ(dc.Ops()[0].m_cr, s_crButtonFace);
    }
    CCanvasPainter painter;
    ASSERT_TRUE(painter.SubclassWindow(m_model, pPicture->GetHandle()));
    {
        CRecordingDC dc;
        PaintWindow(*pPicture, dc);
        ASSERT_EQ(dc.Ops().size(), 1u) << dc.Listing();
        EXPECT_EQ(dc.Ops()[0].m_eKind, SDrawOp::eCanvas);
        EXPECT_EQ(dc.Ops()[0].m_rect, (SRect{0, 0, 3, 2}));
    }

    CMessageSequence seq(m_model);
    seq.Only({eWmLButtonDown});
    SRect const& rc = pPicture->GetRect();
    SPoint const pt{rc.m_left + 4, rc.m_top + 3};
    m_input.ClickAt(pt, hDlg);
    PlayScript(m_model, m_input);
    EXPECT_SEQUENCE(seq, {{100, MessageName(eWmLButtonDown), ePosted | eParams, eMkLButton,
                           MakePointLParam(SPoint{4, 3})},
                          // handed on to the window it lies on, at the point there
                          {560, MessageName(eWmLButtonDown), eSent | eParams, eMkLButton,
                           MakePointLParam(pt)}});
    painter.UnsubclassWindow();
}

TEST_F(PictureControl, PostsFromAnotherThreadJoinTheQueueAndWakeTheDriver)
{
    CWnd* pWnd = Create(EWndKind::eGeneric, 77, 0);
    TWndHandle const hWnd = pWnd->GetHandle();
    std::atomic<int> iWakes{0};
    SWinDriver driver;
    driver.m_fnWake = [&] { ++iWakes; };
    m_model.SetDriver(driver);
    CMessageSequence seq(m_model);
    seq.Only({eWmApp + 1, eWmApp + 2, eWmApp + 3});
    EXPECT_FALSE(m_model.HasThreadPosts());
    std::thread worker(
        [&]
        {
            m_model.PostFromThread(hWnd, eWmApp + 1, 7, 8);
            m_model.PostFromThread(hWnd + 1000, eWmApp + 2); // no such window: dropped
        });
    worker.join();
    EXPECT_EQ(iWakes, 2);
    EXPECT_TRUE(m_model.HasThreadPosts());
    EXPECT_EQ(m_model.GetQueueLength(), 0u) << "joins on the model's thread";
    m_model.PumpMessages();
    EXPECT_FALSE(m_model.HasThreadPosts());
    EXPECT_SEQUENCE(seq, {{77, MessageName(eWmApp + 1), ePosted | eParams, 7, 8}});
    // Without a driver the post still arrives; nobody is woken.
    m_model.SetDriver(SWinDriver{});
    m_model.PostFromThread(hWnd, eWmApp + 3);
    m_model.PumpMessages();
    EXPECT_EQ(iWakes, 2);
    EXPECT_EQ(seq.Entries().size(), 2u);
    SPicture picture;
    EXPECT_FALSE(m_model.DecodePicture("GIF89a", picture)) << "no decoder, nothing decodes";
}
} // namespace
