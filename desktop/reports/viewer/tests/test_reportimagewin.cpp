// The image pane and its metafile cache, the metafile player against the fixtures that
// emf_ref.py writes from the published record layouts, and the header pane that shows a logo
// among its stacked parts, with its menu and dialog.
#include "reportheader.h"
#include "reportimage.h"
#include "reportimagewin.h"
#include "reportmodel.h"
#include "reportplainwin.h"
#include "resources.h"
#include "utf8.h"
#include "winemf.h"
#include "wininput.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
#include "emf_ref.inc"

template <std::size_t N> std::string Bytes(unsigned char const (&a)[N])
{
    return std::string(reinterpret_cast<char const*>(a), N);
}

// What the player drew, against the script's list: kinds in order and their rectangles (a
// polygon's bounds; -1 leaves a corner unchecked).
void ExpectOps(CRecordingDC const& dc, SEmfOpRef const* pRef, std::size_t nRef)
{
    ASSERT_EQ(dc.Ops().size(), nRef) << dc.Listing();
    for (std::size_t i = 0; i < nRef; ++i)
    {
        SDrawOp const& op = dc.Ops()[i];
        EXPECT_EQ(op.m_eKind, pRef[i].m_eKind) << i << "\n" << dc.Listing();
        SRect rc = op.m_rect;
        if (op.m_eKind == SDrawOp::ePolygon && !op.m_points.empty())
        {
            rc = {op.m_points[0].m_x, op.m_points[0].m_y, op.m_points[0].m_x, op.m_points[0].m_y};
            for (SPoint const& p : op.m_points)
                rc = {std::min(rc.m_left, p.m_x), std::min(rc.m_top, p.m_y),
                      std::max(rc.m_right, p.m_x), std::max(rc.m_bottom, p.m_y)};
        }
        SRect const& want = pRef[i].m_rect;
        EXPECT_EQ(rc.m_left, want.m_left) << i;
        EXPECT_EQ(rc.m_top, want.m_top) << i;
        if (want.m_right >= 0)
        {
            EXPECT_EQ(rc.m_right, want.m_right) << i;
        }
        if (want.m_bottom >= 0)
        {
            EXPECT_EQ(rc.m_bottom, want.m_bottom) << i;
        }
    }
}

class ImagePaneTest : public testing::Test
{
protected:
    ImagePaneTest()
    {
        char sz[] = "/tmp/imagepane-XXXXXX";
        m_dir = ::mkdtemp(sz);
        SCreateParams params;
        params.m_uStyle = eWsPopup | eWsVisible;
        params.m_rect = {0, 0, 800, 600};
        m_pParent = m_model.CreateWindow(params);
        m_pType = m_report.AddReportType(CStr(L"T"));
    }
    ~ImagePaneTest() override
    {
        CReportImageWin::SetChooser(nullptr);
        std::filesystem::remove_all(m_dir);
    }
    CStr Write(std::string const& sName, std::string const& sBytes) const
    {
        std::ofstream(m_dir / sName, std::ios::binary) << sBytes;
        return CStr(FromUtf8((m_dir / sName).string()));
    }
    CReportImageData* AddImage(CStr const& sPath)
    {
        auto* p = static_cast<CReportImageData*>(
            m_pType->AddItem(CreateReportItem(CReportDataItemBase::eImage)));
        p->SetRect({75, 0, 174, 49}, false);
        p->LoadFile(sPath);
        return p;
    }
    std::unique_ptr<CReportImageWin> Pane(CReportImageData* pImage)
    {
        auto p = std::make_unique<CReportImageWin>();
        p->ReadDeviceResolution(nullptr);
        EXPECT_TRUE(p->CreateItemWindow(pImage, m_pParent));
        p->OnDataChange(0);
        return p;
    }
    static std::size_t Played(CReportImageWin& pane)
    {
        CRecordingDC dc;
        pane.DrawPicture(dc, 0, 0, 200, 100);
        return dc.Ops().size();
    }

    std::filesystem::path m_dir;
    CWinModel m_model;
    CWnd* m_pParent = nullptr;
    CReportModel m_report;
    CReportTypeData* m_pType = nullptr;
};
} // namespace

TEST(EnhMetafile, FixturesPlayIntoTheScriptsPrimitivesAndADamagedRecordEndsThePicture)
{
    struct SCase
    {
        std::string m_sBytes;
        SEmfOpRef const* m_pOps;
        std::size_t m_nOps;
    } const cases[] = {
        {Bytes(s_abEmfShapes), s_aEmfShapesOps, std::size(s_aEmfShapesOps)},
        {Bytes(s_abEmfDamaged), s_aEmfDamagedOps, std::size(s_aEmfDamagedOps)},
    };
    for (SCase const& c : cases)
    {
        auto const p = CEnhMetafile::FromBytes(c.m_sBytes);
        ASSERT_TRUE(p);
        CRecordingDC dc;
        p->Play(dc, {0, 0, 200, 100});
        ExpectOps(dc, c.m_pOps, c.m_nOps);
    }
    // Without its header it is no metafile; cut short, what came before plays.
    EXPECT_FALSE(CEnhMetafile::FromBytes(Bytes(s_abEmfShapes).substr(4)));
    auto const pCut = CEnhMetafile::FromBytes(Bytes(s_abEmfShapes).substr(0, 88 + 40));
    ASSERT_TRUE(pCut);
    EXPECT_EQ(pCut->RecordCount(), 3u); // the header, the pen and its selection
}

TEST_F(ImagePaneTest, TwoPanesOnOneFileReadItOnceKeepItForTheOtherAndDropItWithBoth)
{
    CStr const sPath = Write("logo.emf", Bytes(s_abEmfShapes));
    auto a = Pane(AddImage(sPath));
    auto b = Pane(AddImage(sPath));
    EXPECT_GT(Played(*a), 2u);
    // Read once: the second pane plays the cached picture although the file went.
    std::filesystem::remove(m_dir / "logo.emf");
    EXPECT_GT(Played(*b), 2u);
    a.reset();
    EXPECT_TRUE(SMetafileCache::Instance().Lookup(sPath));
    EXPECT_GT(Played(*b), 2u);
    b.reset();
    EXPECT_FALSE(SMetafileCache::Instance().Lookup(sPath));
}

TEST(MetafileCache, AFullCacheOfFourGrowsToTwelve)
{
    SMetafileCache cache;
    for (int i = 0; i < 5; ++i)
        cache.Acquire(CStr(L"/nothing/" + std::to_wstring(i) + L".emf"));
    EXPECT_EQ(cache.m_nCapacity, 12);
    EXPECT_EQ(cache.m_nCount, 5);
    // A file that cannot be read has an entry without a picture.
    EXPECT_FALSE(cache.Lookup(CStr(L"/nothing/0.emf")));
    cache.Release(CStr(L"/nothing/0.emf"));
    EXPECT_EQ(cache.m_nCount, 4);
    EXPECT_EQ(cache.m_entries[0].m_sName, CStr(L"/nothing/4.emf"));
}

TEST_F(ImagePaneTest, ARightClickShowsTheChosenPictureAtOnce)
{
    CStr const sOld = Write("old.emf", Bytes(s_abEmfDamaged));
    CStr const sNew = Write("new.emf", Bytes(s_abEmfShapes));
    CReportImageData* pImage = AddImage(sOld);
    auto pane = Pane(pImage);
    EXPECT_EQ(Played(*pane), std::size(s_aEmfDamagedOps));
    CReportImageWin::SetChooser([&] { return CFileSpec(sNew); });
    m_model.SendMessage(pane->GetSafeHwnd(), eWmRButtonUp, 0, 0);
    EXPECT_EQ(pImage->GetPath(), sNew);
    EXPECT_EQ(Played(*pane), std::size(s_aEmfShapesOps));
}

TEST_F(ImagePaneTest, ABitmapItemDrawsOneStretch)
{
    CReportImageData* pImage = AddImage(Write("two.bmp", Bytes(s_abBitmap2x2)));
    ASSERT_EQ(pImage->GetImageType(), CReportImageData::eBitmapFile);
    auto pane = Pane(pImage);
    CRecordingDC dc;
    pane->DrawPicture(dc, 10, 20, 50, 40);
    ASSERT_EQ(dc.Ops().size(), 1u) << dc.Listing();
    EXPECT_EQ(dc.Ops()[0].m_eKind, SDrawOp::eCanvas);
    EXPECT_EQ(dc.Ops()[0].m_rect, (SRect{10, 20, 50, 40}));
}

TEST_F(ImagePaneTest, AHeadersLogoIsPlayedInItsPlace)
{
    auto* pHeader = static_cast<CReportHeaderData*>(m_pType->AddHeaderItem());
    pHeader->SetRect({75, 0, 774, 99}, false);
    ASSERT_TRUE(pHeader->SetLogoFile(Write("logo.emf", Bytes(s_abEmfShapes))));
    CReportHeaderWin win;
    win.ReadDeviceResolution(nullptr);
    ASSERT_TRUE(win.CreateItemWindow(pHeader, m_pParent));
    CRecordingDC dc;
    win.Paint(dc);
    std::size_t nEllipses = 0;
    for (SDrawOp const& op : dc.Ops())
    {
        nEllipses += op.m_eKind == SDrawOp::eEllipse;
        EXPECT_EQ(op.m_sText.find(L"logo.emf"), std::wstring::npos) << dc.Listing();
    }
    EXPECT_EQ(nEllipses, 1u) << dc.Listing();
}

// The header pane on the program's resources: its children stacked, its menu and dialog.
class HeaderPaneTest : public ImagePaneTest
{
protected:
    HeaderPaneTest()
    {
        CWinModel::SResourceSource source;
        source.m_pfnFindString = &FindResourceString;
        source.m_pfnFindDialog = &FindDialogResource;
        source.m_pfnFindMenu = &FindMenuResource;
        m_model.SetResourceSource(source);
        m_pHeader = static_cast<CReportHeaderData*>(m_pType->AddHeaderItem());
        m_pHeader->SetRect({75, 0, 774, 99}, false);
        m_pHeader->SetHeaderText(CStr(L"Lab header"));
        m_pHeader->SetLogoSize(0.5, 2.0);
        m_pHeader->SetTopCell1(CStr(L"Top cell"));
        m_pHeader->AddParameter(CStr(L"Mass"), CStr(L"1.0000 g"));
    }
    CReportHeaderWin& Pane()
    {
        if (!m_pane.GetSafeWnd())
        {
            m_pane.ReadDeviceResolution(nullptr);
            EXPECT_TRUE(m_pane.CreateItemWindow(m_pHeader, m_pParent));
            m_pane.OnDataChange(0);
        }
        m_pane.RecalcSize();
        return m_pane;
    }
    SRect ChildRect(CReportDataItemBase const* p) { return Pane().GetChildRect(p->GetName()); }
    std::wstring Text()
    {
        std::wostringstream os;
        Pane().CopyAsText(os);
        return os.str();
    }

    CReportHeaderData* m_pHeader = nullptr;
    CReportHeaderWin m_pane;
};

TEST_F(HeaderPaneTest, WhatIsSwitchedOffOrEmptyIsOutOfSightTakesNoRoomAndNoText)
{
    SRect const rcOut{CReportHeaderWin::eOutOfSight, 0, 0, 0};
    SRect const rcLogo = ChildRect(m_pHeader->m_pLogo);
    SRect const rcText = ChildRect(m_pHeader->m_pHeaderText);
    // The logo first, centred, its own size; the text below it.
    EXPECT_EQ(rcLogo.m_right - rcLogo.m_left, 201);
    EXPECT_NEAR(rcLogo.m_left + rcLogo.m_right, 75 + 774, 2);
    EXPECT_EQ(rcLogo.m_top, 2);
    EXPECT_EQ(rcLogo.m_bottom, 53);
    EXPECT_EQ(rcText.m_top, rcLogo.m_bottom + 6);
    EXPECT_EQ(ChildRect(m_pHeader->m_pNoteText), rcOut);
    int const nHeight = Pane().GetItemRect().m_bottom - Pane().GetItemRect().m_top;
    EXPECT_EQ(Text().find(L"Lab header"), 0u) << Text();

    // Logo off: the text and the tables move up by the logo's room.
    m_pHeader->m_bShowLogo = 0;
    EXPECT_EQ(ChildRect(m_pHeader->m_pLogo), rcOut);
    EXPECT_EQ(ChildRect(m_pHeader->m_pHeaderText).m_top, rcLogo.m_top);
    SRect const rcTop = ChildRect(m_pHeader->m_pTopTable);
    EXPECT_EQ(rcTop.m_top, ChildRect(m_pHeader->m_pHeaderText).m_bottom + 6);
    int const nRoom = rcLogo.m_bottom + 6 - rcLogo.m_top;
    EXPECT_NEAR(Pane().GetItemRect().m_bottom - Pane().GetItemRect().m_top, nHeight - nRoom, 1);

    // Header text off: neither shown nor written.
    m_pHeader->m_bShowText = 0;
    EXPECT_EQ(ChildRect(m_pHeader->m_pHeaderText), rcOut);
    EXPECT_EQ(ChildRect(m_pHeader->m_pTopTable).m_top, rcLogo.m_top);
    EXPECT_EQ(Text().find(L"Lab header"), std::wstring::npos) << Text();

    // A note with text is shown last of the texts and ends the text form.
    m_pHeader->SetNoteText(CStr(L"A note"));
    EXPECT_NE(ChildRect(m_pHeader->m_pNoteText), rcOut);
    std::wstring const s = Text();
    EXPECT_EQ(s.rfind(L"A note"), s.size() - 6) << s;
}

TEST_F(HeaderPaneTest, TheDialogWithAnEmptyLogoNameKeepsThePictureAndAppliesTheSize)
{
    CStr const sLogo = Write("logo.emf", Bytes(s_abEmfShapes));
    ASSERT_TRUE(m_pHeader->SetLogoFile(sLogo));
    CReportHeaderWin& pane = Pane();
    // The menu's Edit Header; in the dialog an empty file name, a height below the limit
    // (refused with the range), then 1.25 by 3 inches.
    m_model.SetMenuResponder([](CMenu const&, SPoint) { return CReportHeaderWin::eCmdEditHeader; });
    static wchar_t const s_szEmpty[] = L"";
    static wchar_t const s_szLow[] = L"0.05";
    static wchar_t const s_szHeight[] = L"1.25";
    static wchar_t const s_szWidth[] = L"3";
    m_model.AddMessageHook(
        [&](SMessageRecord const& r)
        {
            if (r.m_msg.m_uMsg != eWmInitDialog)
                return;
            CWnd* pDlg = m_model.FromHandle(r.m_msg.m_hWnd);
            ASSERT_TRUE(pDlg);
            auto set = [&](int iId, wchar_t const* psz)
            {
                CWnd* p = pDlg->GetDlgItem(iId);
                ASSERT_TRUE(p) << iId;
                m_model.PostMessage(p->GetHandle(), eWmSetText, 0, reinterpret_cast<TLParam>(psz));
            };
            set(CRSHeaderDialog::eFileEdit, s_szEmpty);
            set(CRSHeaderDialog::eHeightEdit, s_szLow);
            m_model.PostMessage(pDlg->GetHandle(), eWmCommand, eIdOk);
            set(CRSHeaderDialog::eHeightEdit, s_szHeight);
            set(CRSHeaderDialog::eWidthEdit, s_szWidth);
            m_model.PostMessage(pDlg->GetHandle(), eWmCommand, eIdOk);
        });
    m_model.SetFocus(pane.GetSafeHwnd());
    pane.GetSafeWnd()->SendMessage(eWmRButtonUp, 0, 0);
    m_model.ClearMessageHooks();
    ASSERT_EQ(m_model.GetMessageBoxes().size(), 1u);
    EXPECT_EQ(m_model.GetMessageBoxes()[0].m_sText, L"Enter a value from 0.1 to 7.5.");
    EXPECT_EQ(m_pHeader->m_pLogo->GetPath(), sLogo);
    EXPECT_EQ(m_pHeader->m_pLogo->GetImageType(), CReportImageData::eMetafile);
    SRect const rc = m_pHeader->m_pLogo->GetRect();
    EXPECT_EQ(rc, (SRect{275, rc.m_top, 575, rc.m_top + 125}));
    EXPECT_EQ(ChildRect(m_pHeader->m_pLogo).m_right - ChildRect(m_pHeader->m_pLogo).m_left, 301);

    // Accepted unchanged (it starts with the logo's size), the size stays.
    m_model.SetMenuResponder([](CMenu const&, SPoint) { return CReportHeaderWin::eCmdEditHeader; });
    m_model.AddMessageHook(
        [&](SMessageRecord const& r)
        {
            if (r.m_msg.m_uMsg == eWmInitDialog)
                m_model.PostMessage(r.m_msg.m_hWnd, eWmCommand, eIdOk);
        });
    pane.EditHeader();
    m_model.ClearMessageHooks();
    EXPECT_EQ(m_pHeader->m_pLogo->GetRect(), rc);
}

TEST_F(HeaderPaneTest, TheMenusCopyWritesTheShownHeader)
{
    CReportHeaderWin& pane = Pane();
    m_model.SetMenuResponder([](CMenu const&, SPoint) { return CReportHeaderWin::eCmdCopy; });
    m_model.SetFocus(pane.GetSafeHwnd());
    SInputEvent key;
    key.m_eKind = SInputEvent::eKey;
    key.m_uCode = eVkF10;
    key.m_fShift = true;
    m_model.ApplyInput(key);
    m_model.PumpMessages();
    EXPECT_EQ(m_model.GetClipboardText(), Text());
    EXPECT_EQ(Text().find(L"Lab header"), 0u);
}
