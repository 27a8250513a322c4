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

// An enhanced metafile as its writers lay it out: the header with the bounds, the records
// given, the end record.
class CMetafile
{
public:
    CMetafile(int iLeft, int iTop, int iRight, int iBottom)
    {
        for (int i :
             {1, 88, iLeft, iTop, iRight, iBottom, 0, 0, 1000, 1000, 0x464D4520, 0x10000, 0, 0})
            Put32(static_cast<std::uint32_t>(i));
        m_s += {char(1), char(0), char(0), char(0)}; // one handle, reserved
        for (int i : {0, 0, 0, 1024, 768, 271, 203})
            Put32(static_cast<std::uint32_t>(i));
    }
    // EMR_STRETCHDIBITS of a 24- or 32-bit bitmap (rows top first; stored bottom-up unless
    // fTopDown), its source rectangle stretched to the destination.
    CMetafile& Stretch(SRect const& dest, SRect const& src, int iBits, bool fTopDown,
                       std::vector<std::vector<std::uint32_t>> const& rows,
                       std::uint32_t uRop = 0x00CC0020)
    {
        int const iWidth = static_cast<int>(rows[0].size());
        int const iHeight = static_cast<int>(rows.size());
        std::string bits;
        for (int y = 0; y < iHeight; ++y)
        {
            std::string row;
            for (std::uint32_t u : rows[fTopDown ? y : iHeight - 1 - y])
            {
                row += {char(u & 0xFF), char(u >> 8 & 0xFF), char(u >> 16 & 0xFF)};
                if (iBits == 32)
                    row += char(0);
            }
            row.resize((row.size() + 3) / 4 * 4, '\0');
            bits += row;
        }
        Put32(81);
        Put32(static_cast<std::uint32_t>(80 + 40 + bits.size()));
        for (int i : {dest.m_left,
                      dest.m_top,
                      dest.m_right - 1,
                      dest.m_bottom - 1,
                      dest.m_left,
                      dest.m_top,
                      src.m_left,
                      src.m_top,
                      src.Width(),
                      src.Height(),
                      80,
                      40,
                      120,
                      static_cast<int>(bits.size()),
                      0,
                      static_cast<int>(uRop),
                      dest.Width(),
                      dest.Height(),
                      40,
                      iWidth,
                      fTopDown ? -iHeight : iHeight})
            Put32(static_cast<std::uint32_t>(i));
        m_s += {char(1), char(0), char(iBits), char(0)};
        for (int i = 0; i < 6; ++i)
            Put32(0);
        m_s += bits;
        return *this;
    }
    std::string Bytes(bool fEnd = true) const
    {
        std::string s = m_s;
        if (fEnd)
            for (std::uint32_t u : {14u, 20u, 0u, 16u, 20u})
                for (int i = 0; i < 4; ++i)
                    s += char(u >> (8 * i) & 0xFF);
        return s;
    }

private:
    void Put32(std::uint32_t u)
    {
        for (int i = 0; i < 4; ++i)
            m_s += char(u >> (8 * i) & 0xFF);
    }
    std::string m_s;
};

// The window layer reads the metafiles beside the program itself, with no driver to decode
// pictures: bitmaps stretched into place, the rows of a bottom-up bitmap and its source
// rectangle counted from its lowest row, transparent where nothing was drawn.
TEST(Metafile, StretchedBitmapsLandWhereTheirRecordsPutThemAndNothingElseShows)
{
    std::uint32_t const r = 0xFF0000, g = 0x00FF00, b = 0x0000FF, w = 0xFFFFFF;
    std::vector<std::vector<std::uint32_t>> const bitmap = {{r, g}, {b, w}};
    struct SCase
    {
        char const* m_pszName;
        int m_iBits;
        bool m_fTopDown;
    } const aCases[] = {{"24 bits, bottom-up", 24, false}, {"32 bits, top-down", 32, true}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // Bounds from (10, 20): the picture is 6 x 4; the bitmap doubled at (11, 21), then
        // its lower right pixel alone over the top right corner; a record drawn otherwise
        // than by copying is passed over.
        std::string const bytes =
            CMetafile(10, 20, 15, 23)
                .Stretch(SRect{11, 21, 15, 25}, SRect{0, 0, 2, 2}, c.m_iBits, c.m_fTopDown, bitmap)
                .Stretch(SRect{15, 20, 16, 21},
                         SRect{1, c.m_fTopDown ? 1 : 0, 2, c.m_fTopDown ? 2 : 1}, c.m_iBits,
                         c.m_fTopDown, bitmap)
                .Stretch(SRect{10, 20, 16, 24}, SRect{0, 0, 2, 2}, c.m_iBits, c.m_fTopDown, bitmap,
                         0x00EE0086)
                .Bytes();
        CWinModel model;
        SPicture picture;
        ASSERT_TRUE(model.DecodePicture(bytes, picture));
        ASSERT_EQ(picture.m_iWidth, 6);
        ASSERT_EQ(picture.m_iHeight, 4);
        auto const at = [&](int x, int y) { return picture.m_pixels[std::size_t(y * 6 + x)]; };
        EXPECT_EQ(at(1, 1), 0xFF000000u | r);
        EXPECT_EQ(at(2, 2), 0xFF000000u | r);
        EXPECT_EQ(at(3, 1), 0xFF000000u | g);
        EXPECT_EQ(at(1, 3), 0xFF000000u | b) << "cut at the bounds";
        EXPECT_EQ(at(4, 3), 0xFF000000u | w);
        EXPECT_EQ(at(5, 0), 0xFF000000u | w);
        EXPECT_EQ(at(0, 0), 0u);
        EXPECT_EQ(at(5, 1), 0u);
    }
}

TEST(Metafile, ADamagedOneIsNoPicture)
{
    std::vector<std::vector<std::uint32_t>> const bitmap = {{0x123456, 0x654321}};
    CMetafile const good =
        CMetafile(0, 0, 3, 3).Stretch(SRect{0, 0, 2, 1}, SRect{0, 0, 2, 1}, 24, true, bitmap);
    std::string const bytes = good.Bytes();
    std::string shortBits = bytes;
    shortBits[88 + 60] = 4; // the bitmap's bits claimed shorter than its row
    std::string outside = bytes;
    outside[88 + 32] = 1; // a source rectangle beyond the bitmap
    std::string huge = bytes;
    huge[16 + 3] = 0x40; // bounds of a billion pixels across
    std::string const aBad[] = {
        good.Bytes(false),  bytes.substr(0, bytes.size() - 4), shortBits, outside, huge,
        bytes.substr(0, 60)};
    CWinModel model;
    SPicture picture;
    ASSERT_TRUE(model.DecodePicture(bytes, picture));
    for (std::string const& s : aBad)
    {
        SPicture none;
        EXPECT_FALSE(DecodeEnhancedMetafile(s, none));
        EXPECT_TRUE(none.IsEmpty());
    }
    EXPECT_FALSE(IsEnhancedMetafile(std::string("\x89PNG\r\n\x1a\n") + std::string(80, '\0')));
}

// A picture written as a metafile reads back pixel for pixel, with the header's frame,
// description and size as written and the end record last.
TEST(Metafile, OneWrittenReadsBackAsItsPicture)
{
    SPicture picture;
    picture.m_iWidth = 3;
    picture.m_iHeight = 2;
    picture.m_pixels = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC, 0xFFDDEEFF, 0xFF000000};
    std::string const bytes = EncodeEnhancedMetafile(picture, 80, 53, L"meta");
    auto const u32 = [&bytes](std::size_t n)
    {
        std::uint32_t u = 0;
        for (std::size_t i = 0; i < 4; ++i)
            u |= std::uint32_t(static_cast<unsigned char>(bytes[n + i])) << (8 * i);
        return u;
    };
    EXPECT_EQ(u32(48), bytes.size());
    EXPECT_EQ(u32(32), 79u); // the frame's right, inclusive
    EXPECT_EQ(u32(36), 52u);
    EXPECT_EQ(bytes.substr(u32(64), 12), std::string("m\0e\0t\0a\0\0\0\0\0", 12));
    EXPECT_EQ(u32(bytes.size() - 20), 14u);
    SPicture back;
    ASSERT_TRUE(DecodeEnhancedMetafile(bytes, back));
    EXPECT_EQ(back.m_iWidth, 3);
    EXPECT_EQ(back.m_iHeight, 2);
    EXPECT_EQ(back.m_pixels, picture.m_pixels);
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
