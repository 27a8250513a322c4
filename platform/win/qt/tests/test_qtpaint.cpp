// The two backends of the device context agree: a control painted once into the recording
// backend and once into an image through QPainter has, at pixels the recorded primitives
// decide alone, exactly the recorded colour.
#include "qpainterdc.h"
#include "qttesting.h"
#include "winpaint.h"

#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
struct SProbe
{
    int m_x;
    int m_y;
    TColorRef m_cr;
};

// Where a text can put ink: its measured extent as laid out in its rectangle (one pixel
// more on each side); a text that wraps may fill the whole rectangle.
SRect TextExtent(SDrawOp const& op)
{
    SRect const& r = op.m_rect;
    if ((op.m_uFormat & eDtSingleLine) == 0 && (op.m_uFormat & eDtWordBreak) != 0 &&
        op.m_sText.find(L' ') != std::wstring::npos)
        return r;
    std::wstring sShown;
    for (std::size_t i = 0; i < op.m_sText.size(); ++i)
        if (op.m_sText[i] != L'&' || (op.m_uFormat & eDtNoPrefix) || ++i < op.m_sText.size())
            sShown += op.m_sText[i];
    SFontDesc const font = MakeDialogFontDesc(op.m_sFace, 8);
    int const cx = QtTextWidth(font, sShown);
    int const cy = QtLineHeight(font);
    int x = r.m_left;
    if (op.m_uFormat & eDtRight)
        x = r.m_right - cx;
    else if (op.m_uFormat & eDtCenter)
        x = r.m_left + (r.Width() - cx) / 2;
    int y = r.m_top;
    if ((op.m_uFormat & eDtSingleLine) && (op.m_uFormat & eDtVCenter))
        y = r.m_top + (r.Height() - cy) / 2;
    return SRect{x - 1, y - 1, x + cx + 1, y + cy + 1};
}

bool Covers(SDrawOp const& op, int x, int y)
{
    SRect r = op.m_rect;
    switch (op.m_eKind)
    {
    case SDrawOp::eLine:
    {
        int const x0 = std::min(r.m_left, r.m_right);
        int const x1 = std::max(r.m_left, r.m_right);
        int const y0 = std::min(r.m_top, r.m_bottom);
        int const y1 = std::max(r.m_top, r.m_bottom);
        return x >= x0 && x <= x1 && y >= y0 && y <= y1;
    }
    case SDrawOp::eClip:
        return false;
    case SDrawOp::eText:
        r = TextExtent(op);
        break;
    default:
        break;
    }
    return x >= r.m_left && x < r.m_right && y >= r.m_top && y < r.m_bottom;
}

int Distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

// Pixels that one primitive alone decides: its corners and middle, where no later
// primitive draws.
std::vector<SProbe> Probes(std::vector<SDrawOp> const& ops)
{
    std::vector<SProbe> probes;
    for (std::size_t i = 0; i < ops.size(); ++i)
    {
        SDrawOp const& op = ops[i];
        SRect const& r = op.m_rect;
        std::vector<SPoint> points;
        switch (op.m_eKind)
        {
        case SDrawOp::eFill:
            points = {{r.m_left, r.m_top},
                      {r.m_right - 1, r.m_bottom - 1},
                      {(r.m_left + r.m_right) / 2, (r.m_top + r.m_bottom) / 2}};
            break;
        case SDrawOp::eFrame:
            points = {{r.m_left, r.m_top},
                      {r.m_right - 1, r.m_bottom - 1},
                      {(r.m_left + r.m_right) / 2, r.m_top}};
            break;
        case SDrawOp::eLine:
            // The first pixel and the middle one (the end point is not drawn).
            points = {{r.m_left, r.m_top},
                      {(r.m_left + r.m_right) / 2, (r.m_top + r.m_bottom) / 2}};
            break;
        case SDrawOp::eFocus:
            points = {{r.m_left, r.m_top}};
            break;
        default:
            break;
        }
        for (SPoint const& p : points)
        {
            bool fLater = false;
            for (std::size_t j = i + 1; j < ops.size(); ++j)
                fLater = fLater || Covers(ops[j], p.m_x, p.m_y);
            if (!fLater)
                probes.push_back(SProbe{p.m_x, p.m_y, op.m_cr});
        }
    }
    return probes;
}

struct SControlCase
{
    char const* m_pszName;
    EWndKind m_eKind;
    std::uint32_t m_uStyle;
    std::uint32_t m_uExStyle;
    wchar_t const* m_pszText;
    bool m_fFocus;
    bool m_fDisabled;
};

void PrintTo(SControlCase const& c, std::ostream* pOs)
{
    *pOs << c.m_pszName;
}

class CPaintBackendsTest : public testing::TestWithParam<SControlCase>
{
};

TEST_P(CPaintBackendsTest, RecordedPrimitivesMatchThePaintedPixels)
{
    SControlCase const& c = GetParam();
    CWinModel model;
    SCreateParams top;
    top.m_eKind = EWndKind::eDialog;
    top.m_uStyle = eWsPopup | eWsVisible;
    top.m_rect = SRect{0, 0, 200, 100};
    CWnd* pTop = model.CreateWindow(top);
    SFontDesc const font = MakeDialogFontDesc(L"MS Shell Dlg 2", 8);
    pTop->SendMessage(eWmSetFont, model.FindOrCreateFont(font));
    SCreateParams ctl;
    ctl.m_eKind = c.m_eKind;
    ctl.m_iId = 10;
    ctl.m_uStyle = c.m_uStyle;
    ctl.m_uExStyle = c.m_uExStyle;
    ctl.m_sText = c.m_pszText;
    ctl.m_rect = SRect{10, 10, 110, 33};
    ctl.m_hParent = pTop->GetHandle();
    CWnd* pCtl = model.CreateWindow(ctl);
    ASSERT_NE(pCtl, nullptr);
    if (c.m_fFocus)
        model.SetFocus(pCtl->GetHandle());
    if (c.m_fDisabled)
        pCtl->EnableWindow(false);

    CRecordingDC recording(&QtTextWidth, &QtLineHeight);
    PaintWindow(*pCtl, recording);
    QImage image(pCtl->GetRect().Width(), pCtl->GetRect().Height(), QImage::Format_RGB32);
    image.fill(Qt::magenta); // nothing painted would show
    {
        QPainter painter(&image);
        CQPainterDC dc(painter);
        PaintWindow(*pCtl, dc);
    }
    std::vector<SProbe> const probes = Probes(recording.Ops());
    EXPECT_GE(probes.size(), 2u) << recording.Listing();
    for (SProbe const& p : probes)
        EXPECT_EQ(image.pixel(p.m_x, p.m_y), ToQColor(p.m_cr).rgb())
            << "at " << p.m_x << "," << p.m_y << "\n"
            << recording.Listing();
    // Each text has ink where it was recorded: pixels nearer its colour than the fill
    // beneath (glyph edges are blended).
    std::vector<SDrawOp> const& ops = recording.Ops();
    for (std::size_t i = 0; i < ops.size(); ++i)
    {
        SDrawOp const& op = ops[i];
        if (op.m_eKind != SDrawOp::eText || op.m_sText.empty())
            continue;
        SRect const e = TextExtent(op);
        QRect const r = QRect(e.m_left, e.m_top, e.Width(), e.Height()).intersected(image.rect());
        int iInk = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
            {
                QRgb crBelow = qRgb(255, 0, 255);
                for (std::size_t j = 0; j < i; ++j)
                    if (ops[j].m_eKind == SDrawOp::eFill && Covers(ops[j], x, y))
                        crBelow = ToQColor(ops[j].m_cr).rgb();
                QRgb const px = image.pixel(x, y);
                if (Distance(px, ToQColor(op.m_cr).rgb()) < Distance(px, crBelow))
                    ++iInk;
            }
        EXPECT_GE(iInk, 4) << "no ink of \"" << std::string(op.m_sText.begin(), op.m_sText.end())
                           << "\"\n"
                           << recording.Listing();
        // And none beyond its extent: the pixel after it keeps the fill's colour.
        int const x = e.m_right + 1;
        int const y = (e.m_top + e.m_bottom) / 2;
        bool fLater = false;
        for (std::size_t j = i + 1; j < ops.size(); ++j)
            fLater = fLater || Covers(ops[j], x, y);
        std::size_t iFill = ops.size();
        for (std::size_t j = 0; j < i; ++j)
            if (ops[j].m_eKind == SDrawOp::eFill && Covers(ops[j], x, y))
                iFill = j;
        if (!fLater && iFill < ops.size() && x < image.width())
        {
            EXPECT_EQ(image.pixel(x, y), ToQColor(ops[iFill].m_cr).rgb()) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    QtPaint, CPaintBackendsTest,
    testing::Values(SControlCase{"Edit", EWndKind::eEdit, eWsChild | eWsVisible | eWsBorder, 0,
                                 L"12a", true, false},
                    SControlCase{"ClientEdgeEdit", EWndKind::eEdit, eWsChild | eWsVisible,
                                 eWsExClientEdge, L"Sample", false, false},
                    SControlCase{"DisabledEdit", EWndKind::eEdit, eWsChild | eWsVisible | eWsBorder,
                                 0, L"x", false, true},
                    SControlCase{"DefaultButton", EWndKind::eButton,
                                 eWsChild | eWsVisible | eBsDefPushButton, 0, L"OK", true, false},
                    SControlCase{"Button", EWndKind::eButton, eWsChild | eWsVisible, 0, L"&Cancel",
                                 false, false},
                    SControlCase{"Label", EWndKind::eStatic, eWsChild | eWsVisible, 0, L"&Name:",
                                 false, false},
                    SControlCase{"RightLabel", EWndKind::eStatic, eWsChild | eWsVisible | eSsRight,
                                 0, L"pcs", false, true}),
    [](auto const& info) { return std::string(info.param.m_pszName); });
} // namespace

// What is drawn on an off-screen surface lands where the surface is copied, in both
// backends, and nothing of it before the copy.
TEST(OffScreenSurface, DrawsWhereItIsCopied)
{
    struct
    {
        SPoint m_ptAt;
        SRect m_rcFill; // on the surface
    } const aCases[] = {
        {{0, 0}, {2, 3, 10, 8}}, {{5, 7}, {0, 0, 4, 4}}, {{20, 1}, {10, 10, 12, 12}}};
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_ptAt.m_x);
        TColorRef const cr = MakeRgb(10, 120, 200);
        CRecordingDC recording;
        std::unique_ptr<IDeviceContext> pRecorded = recording.CreateBuffer(30, 20);
        ASSERT_TRUE(pRecorded);
        pRecorded->FillRect(c.m_rcFill, cr);
        EXPECT_TRUE(recording.Ops().empty());
        recording.CopyBuffer(c.m_ptAt, *pRecorded);
        ASSERT_EQ(recording.Ops().size(), 2u);
        EXPECT_EQ(recording.Ops()[0].m_eKind, SDrawOp::eBuffer);
        EXPECT_EQ(recording.Ops()[0].m_rect,
                  (SRect{c.m_ptAt.m_x, c.m_ptAt.m_y, c.m_ptAt.m_x + 30, c.m_ptAt.m_y + 20}));
        SRect const rcMoved = recording.Ops()[1].m_rect;
        EXPECT_EQ(rcMoved,
                  (SRect{c.m_rcFill.m_left + c.m_ptAt.m_x, c.m_rcFill.m_top + c.m_ptAt.m_y,
                         c.m_rcFill.m_right + c.m_ptAt.m_x, c.m_rcFill.m_bottom + c.m_ptAt.m_y}));

        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        {
            QPainter painter(&image);
            CQPainterDC dc(painter);
            std::unique_ptr<IDeviceContext> pBuffer = dc.CreateBuffer(30, 20);
            ASSERT_TRUE(pBuffer);
            pBuffer->FillRect(c.m_rcFill, cr);
            EXPECT_EQ(image.pixel(rcMoved.m_left, rcMoved.m_top), qRgb(255, 0, 255));
            dc.CopyBuffer(c.m_ptAt, *pBuffer);
        }
        EXPECT_EQ(image.pixel(rcMoved.m_left, rcMoved.m_top), ToQColor(cr).rgb());
        EXPECT_EQ(image.pixel(rcMoved.m_right - 1, rcMoved.m_bottom - 1), ToQColor(cr).rgb());
        // The rest of the surface is its white ground; beyond it the image is untouched.
        EXPECT_EQ(image.pixel(c.m_ptAt.m_x + 29, c.m_ptAt.m_y + 19), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(59, 39), qRgb(255, 0, 255));
    }
}

// A valve's two passes on a white surface: the mask copied in the valve's colour, then the
// state frame XORed over it in black. Ink comes out black, the body in the colour, the rest
// stays white; an erase of the frame over black leaves it in the text colour on white paper.
TEST(MonochromeBlits, ColourTheStripByTheTextAndBackgroundColours)
{
    struct
    {
        TColorRef m_cr;
    } const aCases[] = {{0xFFFFFF}, {0x80FFFF}, {0x00C000}};
    SRect const rcValve{10, 4, 42, 28}; // one 32 x 24 frame of the horizontal valve
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_cr);
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            CQPainterDC dc(painter);
            dc.SetTextColor(c.m_cr);
            dc.BitBlt(rcValve, 1045, SPoint{64, 0}, eSrcCopy); // the mask
            dc.SetBkColor(0);
            dc.BitBlt(rcValve, 1045, SPoint{0, 0}, eSrcInvert); // closed
        }
        EXPECT_EQ(image.pixel(10 + 16, 4 + 12), qRgb(0, 0, 0));         // the closed bar
        EXPECT_EQ(image.pixel(10 + 8, 4 + 12), ToQColor(c.m_cr).rgb()); // the body
        EXPECT_EQ(image.pixel(10 + 16, 4 + 0), qRgb(255, 255, 255));    // outside it
        EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));
    }
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        CQPainterDC dc(painter);
        dc.SetTextColor(0x0000FF);
        dc.BitBlt(SRect{0, 0, 32, 24}, 1045, SPoint{0, 0}, eSrcErase);
    }
    EXPECT_EQ(image.pixel(16, 12), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(16, 0), qRgb(255, 255, 255));
}

// Pens: a dotted line on an opaque background alternates the pen's colour with the
// background's, a transparent one leaves the gaps as they were; a wide solid pen covers its
// width; a diagonal line reaches both ends; the state comes back after a restore.
TEST(QtPens, DottedOpaqueWideAndDiagonalLinesAndTheSavedState)
{
    TColorRef const crPen = MakeRgb(0, 0, 200);
    TColorRef const crBack = MakeRgb(255, 255, 255);
    for (bool bOpaque : {true, false})
    {
        SCOPED_TRACE(bOpaque);
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        {
            QPainter painter(&image);
            CQPainterDC dc(painter);
            dc.SaveState();
            dc.SetBkMode(bOpaque ? eBkOpaque : eBkTransparent);
            dc.SetBkColor(crBack);
            dc.DrawPenLine({0, 5}, {40, 5}, SPen{ePenDot, 1, crPen});
            dc.RestoreState();
            dc.DrawPenLine({0, 10}, {40, 10}, SPen{ePenSolid, 3, crPen});
            dc.DrawPenLine({0, 19}, {19, 0}, SPen{ePenSolid, 1, crPen});
        }
        int iPen = 0;
        int iGap = 0;
        for (int x = 0; x < 40; ++x)
        {
            QRgb const rgb = image.pixel(x, 5);
            if (rgb == ToQColor(crPen).rgb())
                ++iPen;
            else if (rgb == (bOpaque ? ToQColor(crBack).rgb() : qRgb(255, 0, 255)))
                ++iGap;
        }
        EXPECT_GT(iPen, 10);
        EXPECT_GT(iGap, 10);
        EXPECT_EQ(iPen + iGap, 40);
        for (int y : {9, 10, 11})
            EXPECT_EQ(image.pixel(20, y), ToQColor(crPen).rgb()) << y;
        EXPECT_EQ(image.pixel(20, 13), qRgb(255, 0, 255));
        EXPECT_NE(image.pixel(1, 18), qRgb(255, 0, 255));
        EXPECT_NE(image.pixel(18, 1), qRgb(255, 0, 255));
    }
    // A dashed line drawn a pixel at a time keeps its gaps, as one drawn in one piece.
    for (int iStep : {40, 1})
    {
        SCOPED_TRACE(iStep);
        QImage image(40, 3, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            CQPainterDC dc(painter);
            for (int x = 0; x < 40; x += iStep)
                dc.DrawPenLine({x, 1}, {x + iStep, 1}, SPen{ePenDash, 1, crPen});
        }
        int iGap = 0;
        for (int x = 0; x < 40; ++x)
            iGap += image.pixel(x, 1) == qRgb(255, 255, 255) ? 1 : 0;
        EXPECT_GE(iGap, 10);
    }
    CRecordingDC dc;
    dc.SaveState();
    dc.SetBkMode(eBkOpaque);
    dc.DrawPenLine({0, 0}, {5, 5}, SPen{ePenDashDot, 2, crPen});
    dc.RestoreState();
    EXPECT_FALSE(dc.IsOpaque());
    ASSERT_EQ(dc.Ops().size(), 1u);
    EXPECT_EQ(dc.Ops()[0].m_pen, (SPen{ePenDashDot, 2, crPen}));
    EXPECT_TRUE(dc.Ops()[0].m_fOpaque);
}
