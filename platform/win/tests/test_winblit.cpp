// Blits of the resource module's monochrome strips, as the recording backend lists them.
#include "resources.h"
#include "windc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Every strip of the schematic has whole frames: width = frames x frame width, and two rows
// of equal height where the pieces have a focused look.
TEST(SchematicStrips, HaveTheirFramesAndRows)
{
    struct SCase
    {
        unsigned int m_uiId;
        int m_iColumns; // state frames, and the mask frame where there is one
        int m_iRows;
        int m_iFrameWidth;
        int m_iFrameHeight;
    };
    SCase const aCases[] = {
        {1030, 1, 1, 8, 8},   {1031, 1, 1, 8, 8},     {1032, 1, 1, 8, 8},    {1033, 1, 1, 8, 8},
        {1034, 1, 1, 8, 8},   {1052, 1, 1, 8, 8},     {1036, 4, 1, 8, 8},    {1020, 2, 1, 8, 8},
        {1021, 2, 1, 8, 8},   {1023, 1, 1, 8, 8},     {1050, 1, 1, 8, 8},    {1054, 1, 1, 8, 8},
        {1055, 1, 1, 8, 8},   {1056, 1, 1, 8, 8},     {1057, 1, 1, 8, 8},    {1045, 3, 2, 32, 24},
        {1044, 3, 2, 24, 24}, {4008, 1, 1, 104, 136}, {4009, 1, 1, 72, 112}, {4010, 1, 1, 8, 8},
    };
    for (SCase const& c : aCases)
    {
        SBitmapResource const* p = FindBitmapResource(c.m_uiId);
        ASSERT_NE(p, nullptr) << c.m_uiId;
        EXPECT_EQ(p->m_iWidth, c.m_iColumns * c.m_iFrameWidth) << c.m_uiId;
        EXPECT_EQ(p->m_iHeight, c.m_iRows * c.m_iFrameHeight) << c.m_uiId;
        // One bit a pixel, grey: monochrome, so that blits colour it.
        ASSERT_GT(p->m_uiSize, 26u);
        EXPECT_EQ(std::memcmp(p->m_pPng + 12, "IHDR", 4), 0);
        EXPECT_EQ(p->m_pPng[24], 1) << c.m_uiId;
        EXPECT_EQ(p->m_pPng[25], 0) << c.m_uiId;
    }
}

// A blit is listed with its source, rectangle and operation in the colours of the moment;
// an id the module lacks draws nothing.
TEST(RecordingDC, ListsBlitsWithSourceOperationAndColours)
{
    CRecordingDC dc;
    dc.SetTextColor(0x80FFFF);
    dc.BitBlt(SRect{16, 8, 40, 24}, 1045, SPoint{48, 0}, eSrcCopy);
    dc.SetBkColor(0);
    dc.BitBlt(SRect{16, 8, 40, 24}, 1045, SPoint{24, 16}, eSrcInvert);
    dc.BitBlt(SRect{0, 0, 8, 8}, 9999, SPoint{}, eSrcErase);
    ASSERT_EQ(dc.Ops().size(), 2u) << dc.Listing();
    SDrawOp const& copy = dc.Ops()[0];
    EXPECT_EQ(copy.m_eKind, SDrawOp::eBlit);
    EXPECT_EQ(copy.m_rect, (SRect{16, 8, 40, 24}));
    EXPECT_EQ(copy.m_uiBitmap, 1045u);
    EXPECT_EQ(copy.m_ptSource, (SPoint{48, 0}));
    EXPECT_EQ(copy.m_uRop, static_cast<unsigned>(eSrcCopy));
    EXPECT_EQ(copy.m_cr, 0x80FFFFu);
    EXPECT_EQ(copy.m_crBack, 0xFFFFFFu);
    SDrawOp const& invert = dc.Ops()[1];
    EXPECT_EQ(invert.m_ptSource, (SPoint{24, 16}));
    EXPECT_EQ(invert.m_uRop, static_cast<unsigned>(eSrcInvert));
    EXPECT_EQ(invert.m_crBack, 0u);
    EXPECT_NE(dc.Listing().find("blit  (16,8)-(40,24) cr=80FFFF"), std::string::npos)
        << dc.Listing();
}

// Blits on an off-screen surface land where it is copied, with the rest of their record.
TEST(RecordingDC, BlitsOfABufferMoveWithIt)
{
    CRecordingDC dc;
    std::unique_ptr<IDeviceContext> pBuffer = dc.CreateBuffer(100, 50);
    ASSERT_TRUE(pBuffer);
    pBuffer->SetTextColor(0x00C000);
    pBuffer->BitBlt(SRect{8, 8, 32, 24}, 1045, SPoint{24, 0}, eSrcCopy);
    dc.CopyBuffer(SPoint{10, 20}, *pBuffer);
    ASSERT_EQ(dc.Ops().size(), 2u) << dc.Listing();
    EXPECT_EQ(dc.Ops()[1].m_rect, (SRect{18, 28, 42, 44}));
    EXPECT_EQ(dc.Ops()[1].m_ptSource, (SPoint{24, 0}));
    EXPECT_EQ(dc.Ops()[1].m_cr, 0x00C000u);
}
} // namespace
