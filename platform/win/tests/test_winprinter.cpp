// The printer layer's recording backend, the preview's paging and scaled drawing, and the
// mouse capture a drag holds.
#include "winpreview.h"
#include "winprinter.h"

#include <gtest/gtest.h>

namespace
{
TEST(RecordingPrinters, DefaultCapsAndJobsKeptInOrder)
{
    CRecordingPrinterBackend printers;
    EXPECT_TRUE(printers.DefaultPrinter().empty());
    EXPECT_EQ(printers.StartJob(L"none", L"x"), nullptr);
    printers.AddPrinter(L"A", {300, 300, 2400, 3200});
    printers.AddPrinter(L"B", {100, 100, 800, 1000}, true);
    EXPECT_EQ(printers.DefaultPrinter(), L"B");
    std::vector<SPrinterInfo> const list = printers.ListPrinters();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FALSE(list[0].m_fDefault);
    EXPECT_TRUE(list[1].m_fDefault);

    std::unique_ptr<IPrintJob> pJob = printers.StartJob(L"A", L"Report");
    ASSERT_NE(pJob, nullptr);
    for (wchar_t const* psz : {L"one", L"two"})
    {
        IDeviceContext* pDC = pJob->StartPage();
        ASSERT_NE(pDC, nullptr);
        EXPECT_EQ(pDC->GetDeviceCaps(), (SDeviceCaps{300, 300, 2400, 3200}));
        pDC->DrawText({0, 0, 100, 20}, psz, eDtSingleLine);
    }
    EXPECT_TRUE(pJob->EndJob());
    EXPECT_EQ(pJob->StartPage(), nullptr);
    std::unique_ptr<IPrintJob> pAborted = printers.StartJob(L"B", L"Gone");
    pAborted->StartPage();
    pAborted->Abort();
    EXPECT_FALSE(pAborted->EndJob());

    ASSERT_EQ(printers.Jobs().size(), 2u);
    auto const& job = *printers.Jobs()[0];
    EXPECT_EQ(job.m_sDocument, L"Report");
    ASSERT_EQ(job.m_pages.size(), 2u);
    EXPECT_EQ(CRecordingPrinterBackend::PageTexts(*job.m_pages[1]),
              std::vector<std::wstring>{L"two"});
    EXPECT_TRUE(printers.Jobs()[1]->m_fAborted);
}

TEST(ScaledDC, MapsPointsAndFontsAndMeasuresInPagePixels)
{
    CRecordingDC target;
    CScaledDC dc(target, {10, 20}, 0.5, {200, 200, 1600, 2000});
    EXPECT_EQ(dc.GetDeviceCaps().m_iDpiY, 200);
    SFontDesc font;
    font.m_iPixelHeight = 40;
    font.m_iHeight = 40;
    font.m_iAveCharWidth = 20;
    font.m_fItalic = true;
    dc.SelectFont(font);
    dc.DrawText({100, 200, 300, 240}, L"abc", eDtSingleLine);
    dc.FillRect({0, 0, 100, 100}, 0x00FF00);
    ASSERT_EQ(target.Ops().size(), 2u);
    EXPECT_EQ(target.Ops()[0].m_rect, (SRect{60, 120, 160, 140}));
    EXPECT_EQ(target.Ops()[0].m_iPixelHeight, 20);
    EXPECT_EQ(target.Ops()[1].m_rect, (SRect{10, 20, 60, 70}));
    // Measured on the target (10 a character), answered in the page's pixels.
    EXPECT_EQ(dc.TextWidth(L"abc"), 60);
}

class CPages : public IPreviewSource
{
public:
    int GetPageCount() override { return 3; }
    SDeviceCaps GetPageCaps() override { return {100, 100, 850, 1100}; }
    void DrawPage(IDeviceContext& dc, int iPage) override
    {
        dc.DrawText({0, 0, 200, 20}, L"page " + std::to_wstring(iPage + 1), eDtSingleLine);
    }
    void PrintFromPreview() override { ++m_iPrinted; }
    int m_iPrinted = 0;
};

TEST(PreviewWnd, PagesForwardAndBackOneOrTwoAtATime)
{
    CWinModel model;
    CPages pages;
    CPreviewWnd preview(pages);
    ASSERT_TRUE(preview.Open(model, 0, {0, 0, 800, 700}));
    CWnd* pWnd = preview.GetSafeWnd();
    auto texts = [&]
    {
        CRecordingDC dc;
        preview.Paint(dc);
        return CRecordingPrinterBackend::PageTexts(dc);
    };
    EXPECT_EQ(texts(), std::vector<std::wstring>{L"page 1"});
    EXPECT_FALSE(pWnd->GetDlgItem(CPreviewWnd::ePrevButton)->IsEnabled());
    preview.ToggleTwoPages();
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"page 1", L"page 2"}));
    preview.NextPage();
    EXPECT_EQ(texts(), std::vector<std::wstring>{L"page 3"});
    EXPECT_FALSE(pWnd->GetDlgItem(CPreviewWnd::eNextButton)->IsEnabled());
    preview.NextPage();
    EXPECT_EQ(preview.GetFirstPage(), 2);
    preview.PrevPage();
    preview.PrevPage();
    EXPECT_EQ(preview.GetFirstPage(), 0);
    pWnd->SendMessage(eWmCommand, CPreviewWnd::ePrintButton);
    EXPECT_EQ(pages.m_iPrinted, 1);
    EXPECT_EQ(preview.GetSafeWnd(), nullptr);
}

class CCaptureHook : public CWndHook
{
public:
    TLResult OnMessage(CWnd&, SMessage const& msg, CNextHook const& next) override
    {
        if (msg.m_uMsg == eWmMouseMove || msg.m_uMsg == eWmLButtonUp)
            m_seen.push_back(msg.m_uMsg);
        return next(msg);
    }
    std::vector<unsigned> m_seen;
};

TEST(MouseCapture, TheCapturingWindowHearsMovesAndTheReleaseOffItself)
{
    CCaptureHook hook; // outlives the model's windows
    CWinModel model;
    CScriptedInput input;
    model.SetInputSource(&input);
    SCreateParams top;
    top.m_uStyle = eWsPopup | eWsVisible;
    top.m_rect = {0, 0, 400, 400};
    CWnd* pTop = model.CreateWindow(top);
    SCreateParams child;
    child.m_rect = {0, 0, 100, 100};
    child.m_hParent = pTop->GetHandle();
    child.m_pHook = &hook;
    CWnd* pChild = model.CreateWindow(child);
    model.SetCapture(pChild->GetHandle());
    EXPECT_EQ(model.GetCapture(), pChild->GetHandle());
    input.MouseMove({300, 300}, pTop->GetHandle());
    input.MouseUp({300, 300}, pTop->GetHandle());
    model.RunUntil([&] { return input.Remaining() == 0; });
    model.PumpMessages();
    EXPECT_EQ(hook.m_seen, (std::vector<unsigned>{eWmMouseMove, eWmLButtonUp}));
    model.SetCapture(pChild->GetHandle());
    model.ReleaseCapture();
    EXPECT_EQ(model.GetCapture(), 0u);
}
} // namespace
