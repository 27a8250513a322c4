// The report window on the window model: tabs and panes, the splitter's share in rptsys.ini,
// print runs on the recording printers (the dialog's choices, the page order and totals,
// the guard against a second run), the preview, and delivery to screen, printer and file.
#include "defaults.h"
#include "inifile.h"
#include "logger.h"
#include "reportframe.h"
#include "reportheader.h"
#include "reportwindowtesting.h"
#include "resources.h"
#include "winlistbase.h"
#include "winmodel.h"
#include "winprinter.h"
#include "wintab.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
namespace fs = std::filesystem;

SDeviceCaps const s_page{100, 100, 800, 400};

// A type of the report whose print takes iPages pages on s_page.
CReportTypeData* AddTypeOfPages(CReportModel& model, std::wstring const& sName, int iPages,
                                bool fHeader = true)
{
    CReportTypeData* pType = model.AddReportType(CStr(sName));
    if (fHeader)
        static_cast<CReportHeaderData*>(pType->AddHeaderItem())
            ->SetHeaderText(CStr(sName + L" header"));
    // The probe is a hidden window of the test's model, as the view's print windows are.
    CWinModel* pModel = CWinModel::Current();
    SCreateParams params;
    params.m_uStyle = eWsPopup;
    CWnd* pParent = pModel ? pModel->CreateWindow(params) : nullptr;
    TWndHandle const hParent = pParent ? pParent->GetHandle() : 0;
    for (int i = 0;; ++i)
    {
        CReportTypeWin probe(CReportTypeWin::ePrint);
        probe.Create(CStr(L"Probe"), SRect{}, pParent);
        probe.AttachReport(pType);
        CRecordingDC dc;
        dc.SetDeviceCaps(s_page);
        probe.SetupPrintMetrics(dc, {0, 0, s_page.m_iWidth, s_page.m_iHeight}, nullptr);
        int const n = probe.PreparePrint(dc);
        if (n > iPages)
        {
            // One line too many: take it back.
            pType->GetItems().pop_back();
            probe.AttachReport(nullptr);
            if (pModel)
                pModel->DestroyWindow(hParent);
            return pType;
        }
        // The lines one below another.
        auto* pText = static_cast<CReportTextData*>(pType->AddTextItem());
        pText->SetText(CStr(sName + L" line " + std::to_wstring(i)));
        pText->SetRect({100, 20 * i, 799, 20 * i + 19}, false);
    }
}

bool HasText(CRecordingDC const& page, std::wstring const& s)
{
    for (std::wstring const& t : CRecordingPrinterBackend::PageTexts(page))
        if (t.find(s) != std::wstring::npos)
            return true;
    return false;
}

class CReportWindowTest : public testing::Test
{
protected:
    CReportWindowTest() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        UseProgramResources(m_model);
        m_model.SetInputSource(&m_input);
        m_dir = fs::temp_directory_path() /
                ("reportwindow_" + std::to_string(::getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        m_savedSettings = CDefaults::Instance().m_SettingsFile;
        CDefaults::Instance().m_SettingsFile = CFileSpec(CStr((m_dir / "4175.INI").wstring()));
        m_printers.AddPrinter(L"Test printer", s_page);
        SetPrinterBackend(&m_printers);
        SetReportDelivery(&m_delivery);
    }
    ~CReportWindowTest() override
    {
        SetReportDelivery(nullptr);
        SetPrinterBackend(nullptr);
        for (TWndHandle h : std::vector<TWndHandle>(m_model.GetTopLevelWindows()))
            m_model.DestroyWindow(h);
        CDefaults::Instance().m_SettingsFile = m_savedSettings;
        CLogger::SetInstance(m_pPreviousLogger);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // The newest report window.
    CReportFrame* NewestFrame() { return NewestReportFrame(m_model); }
    CReportFrame* ShowOnScreen(std::shared_ptr<CReportModel> pModel)
    {
        ShowReportAtDestination(0, std::move(pModel), MakeScreenDest(), CFileSpec(L"/data/S1.SMP"));
        m_model.PumpMessages();
        return NewestFrame();
    }
    static CReportDest MakeScreenDest()
    {
        return CReportDest(CReportDest::eDestScreen, CFileSpec(), 1, 1, CReportDest::eFileXls, 1);
    }
    std::string ReadIni() const
    {
        std::ifstream is(m_dir / "rptsys.ini");
        return std::string(std::istreambuf_iterator<char>(is), {});
    }
    // The print dialog's list view while it is up.
    CWnd* DialogList()
    {
        CWnd* p = m_model.FromHandle(m_model.GetActiveWindow());
        return p ? p->GetDlgItem(CRSPrintDlg::eListId) : nullptr;
    }
    void SelectOnly(int iRow)
    {
        CWnd* pList = DialogList();
        ASSERT_NE(pList, nullptr);
        SLvItem none;
        none.m_uStateMask = eLvisSelected;
        pList->SendMessage(eLvmSetItemState, static_cast<TWParam>(-1),
                           reinterpret_cast<TLParam>(&none));
        SLvItem one;
        one.m_uState = eLvisSelected;
        one.m_uStateMask = eLvisSelected;
        pList->SendMessage(eLvmSetItemState, static_cast<TWParam>(iRow),
                           reinterpret_cast<TLParam>(&one));
    }

    std::shared_ptr<CLogger> m_pPreviousLogger;
    CWinModel m_model;
    CScriptedInput m_input;
    fs::path m_dir;
    CFileSpec m_savedSettings;
    CRecordingPrinterBackend m_printers;
    CReportWindowDelivery m_delivery;
};

TEST(SplitShare, TextsReadAsAShareWithinZeroToOne)
{
    struct SCase
    {
        std::wstring m_sText;
        double m_dShare;
    } const cases[] = {{L"0.2", 0.2}, {L"0.35", 0.35}, {L"7", 1.0},   {L"-1", 0.0},
                       {L"abc", 0.2}, {L"", 0.2},      {L"nan", 0.2}, {L"0.5x", 0.5}};
    for (SCase const& c : cases)
        EXPECT_DOUBLE_EQ(ParseSplitShare(c.m_sText), c.m_dShare)
            << std::string(c.m_sText.begin(), c.m_sText.end());
    EXPECT_EQ(FormatSplitShare(0.4), L"0.4000");
    EXPECT_EQ(FormatSplitShare(1.0), L"1.0000");
}

TEST_F(CReportWindowTest, OneTabPerTypeHeaderPaneAboveBodyPane)
{
    auto pModel = std::make_shared<CReportModel>();
    CReportTypeData* a = AddTypeOfPages(*pModel, L"First", 1, true);
    CReportTypeData* b = AddTypeOfPages(*pModel, L"Second", 1, false);
    AddTypeOfPages(*pModel, L"Third", 1, false);
    CReportFrame* pFrame = ShowOnScreen(pModel);
    ASSERT_NE(pFrame, nullptr);
    CRSysView& view = *pFrame->GetView();
    ASSERT_EQ(view.GetTabCtrl().GetItemCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(view.GetTabCtrl().GetParamAt(i), reinterpret_cast<TLParam>(pFrame->TypeAt(i)));
    CRSysSplitterWnd* pSplit = view.GetSplitter();
    ASSERT_TRUE(pSplit && pSplit->GetTopPane() && pSplit->GetBottomPane());
    EXPECT_EQ(pSplit->GetTopPane()->GetReport(), a);
    int const iBar = pSplit->GetBarTop();
    EXPECT_EQ(pSplit->GetTopPane()->GetSafeWnd()->GetRect().m_bottom, iBar);
    EXPECT_EQ(pSplit->GetBottomPane()->GetSafeWnd()->GetRect().m_top, iBar + 4);
    CRecordingDC grey;
    pSplit->Paint(grey);
    EXPECT_EQ(grey.Ops().at(0).m_cr, CRSysSplitterWnd::s_crBar);

    view.SelectReportTab(b);
    pSplit = view.GetSplitter();
    EXPECT_EQ(pSplit->GetTopPane(), nullptr);
    EXPECT_EQ(pSplit->GetBottomPane()->GetSafeWnd()->GetRect(),
              pSplit->GetSafeWnd()->GetClientRect());
    CRecordingDC white;
    pSplit->Paint(white);
    EXPECT_EQ(white.Ops().at(0).m_cr, CRSysSplitterWnd::s_crWhite);
    EXPECT_TRUE(pFrame->GetPath().Text().ends_with(L"S1.REP"));
}

TEST_F(CReportWindowTest, TheKeyboardGoesFromTheFrameToTheTabsAndTabWalksTheItems)
{
    auto pModel = std::make_shared<CReportModel>();
    AddTypeOfPages(*pModel, L"First", 1, true);
    CReportFrame* pFrame = ShowOnScreen(pModel);
    ASSERT_NE(pFrame, nullptr);
    CRSysView& view = *pFrame->GetView();
    CRSysSplitterWnd* pSplit = view.GetSplitter();
    ASSERT_TRUE(pSplit && pSplit->GetTopPane() && pSplit->GetBottomPane());
    m_model.SetFocus(pFrame->GetSafeHwnd());
    EXPECT_EQ(m_model.GetFocus(), view.GetTabCtrl().GetSafeHwnd());
    // Tab: the header first, then the body's first line.
    std::vector<TWndHandle> walked;
    for (int i = 0; i < 2; ++i)
    {
        SInputEvent tab;
        tab.m_eKind = SInputEvent::eKey;
        tab.m_uCode = eVkTab;
        m_model.ApplyInput(tab);
        m_model.PumpMessages();
        walked.push_back(m_model.GetFocus());
    }
    CReportDataItemViewBase* pHeader = pSplit->GetTopPane()->GetHeaderWin();
    ASSERT_TRUE(pHeader);
    EXPECT_EQ(walked[0], pHeader->GetSafeHwnd());
    ASSERT_FALSE(pSplit->GetBottomPane()->GetItemViews().empty());
    EXPECT_EQ(walked[1], pSplit->GetBottomPane()->GetItemViews().front().m_pView->GetSafeHwnd());
}

TEST_F(CReportWindowTest, PlaceholderTabWhileTheModelHasNoType)
{
    CReportFrame* pFrame = ShowOnScreen(std::make_shared<CReportModel>());
    ASSERT_NE(pFrame, nullptr);
    CWnd* pTab = pFrame->GetView()->GetTabCtrl().GetSafeWnd();
    ASSERT_EQ(pFrame->GetView()->GetTabCtrl().GetItemCount(), 1);
    wchar_t acText[64] = {};
    STcItem item;
    item.m_uMask = eTcifText;
    item.m_pszText = acText;
    item.m_cchTextMax = 64;
    pTab->SendMessage(eTcmGetItem, 0, reinterpret_cast<TLParam>(&item));
    EXPECT_EQ(std::wstring(acText), CStr(3074u).Text());
    EXPECT_FALSE(pFrame->GetView()->HasRealTabs());
}

TEST_F(CReportWindowTest, DraggingTheBarStoresTheShare)
{
    auto pModel = std::make_shared<CReportModel>();
    AddTypeOfPages(*pModel, L"First", 1, true);
    SCreateParams params;
    params.m_uStyle = eWsPopup | eWsVisible;
    params.m_rect = {0, 0, 300, 505};
    CWnd* pParent = m_model.CreateWindow(params);
    struct SCase
    {
        int m_iDown; // below the bar's top
        int m_iTo;
        char const* m_pszStored;
    } const cases[] = {{1, 101, "0.4000"}, {2, 2000, "1.0000"}};
    for (SCase const& c : cases)
    {
        CRSysSplitterWnd split;
        ASSERT_TRUE(split.Create(*pParent, {0, 0, 300, 505},
                                 pModel->GetReportTypes().front().m_pType.get()));
        int const iBar = split.GetBarTop();
        m_input.Drag({150, iBar + c.m_iDown}, {150, iBar + c.m_iTo}, pParent->GetHandle());
        m_model.RunUntil([&] { return m_input.Remaining() == 0; });
        m_model.PumpMessages();
        EXPECT_NE(ReadIni().find(std::string("SplitLoc=") + c.m_pszStored), std::string::npos)
            << ReadIni();
    }
    // A damaged value reads as a share within 0 to 1.
    CIniFile(CRSysSplitterWnd::GetIniFile())
        .WriteString(CStr(L"Settings"), CStr(L"SplitLoc"), CStr(L"x1"));
    EXPECT_DOUBLE_EQ(CRSysSplitterWnd().GetShare(), 0.2);
    fs::remove(m_dir / "rptsys.ini");
    EXPECT_DOUBLE_EQ(CRSysSplitterWnd().GetShare(), 0.2);
}

TEST_F(CReportWindowTest, PrintRunsInOrderWithTheJobsTotal)
{
    auto pModel = std::make_shared<CReportModel>();
    AddTypeOfPages(*pModel, L"Alpha", 3);
    AddTypeOfPages(*pModel, L"Beta", 2);
    CReportFrame* pFrame = ShowOnScreen(pModel);
    ASSERT_NE(pFrame, nullptr);
    CRSysView& view = *pFrame->GetView();

    // All rows (the shown tabs) as the dialog starts: five pages.
    bool fSecondIgnored = false;
    m_input.Call([&] { fSecondIgnored = !view.OnFilePrint(); });
    m_input.Click(eIdOk);
    EXPECT_TRUE(view.OnFilePrint());
    EXPECT_TRUE(fSecondIgnored);
    ASSERT_EQ(m_printers.Jobs().size(), 1u);
    auto const& pages = m_printers.Jobs()[0]->m_pages;
    ASSERT_EQ(pages.size(), 5u);
    for (std::size_t p = 0; p < pages.size(); ++p)
    {
        EXPECT_TRUE(HasText(*pages[p], L"Page " + std::to_wstring(p + 1) + L" of 5")) << p;
        EXPECT_EQ(HasText(*pages[p], L"Beta header"), p >= 3) << p;
    }

    // Only the second: its two pages.
    m_input.Call([&] { SelectOnly(1); });
    m_input.Click(eIdOk);
    EXPECT_TRUE(view.OnFilePrint());
    ASSERT_EQ(m_printers.Jobs().size(), 2u);
    ASSERT_EQ(m_printers.Jobs()[1]->m_pages.size(), 2u);
    EXPECT_TRUE(HasText(*m_printers.Jobs()[1]->m_pages[0], L"Beta header"));
    EXPECT_TRUE(HasText(*m_printers.Jobs()[1]->m_pages[1], L"Page 2 of 2"));

    // None chosen: the warning, and the dialog stays until Cancel.
    std::size_t const uBoxes = m_model.GetMessageBoxes().size();
    bool fStillUp = false;
    m_input.Click(CRSPrintDlg::eNoneButton);
    m_input.Click(eIdOk);
    m_input.Call([&] { fStillUp = DialogList() != nullptr; });
    m_input.Click(eIdCancel);
    EXPECT_FALSE(view.OnFilePrint());
    EXPECT_TRUE(fStillUp);
    ASSERT_EQ(m_model.GetMessageBoxes().size(), uBoxes + 1);
    EXPECT_EQ(m_model.GetMessageBoxes().back().m_sText, CStr(3075u).Text());
    EXPECT_EQ(m_printers.Jobs().size(), 2u);
    EXPECT_FALSE(view.IsPrinting());

    // No printer at all: OK says so and the dialog stays.
    SetPrinterBackend(nullptr);
    m_input.Click(eIdOk);
    m_input.Click(eIdCancel);
    EXPECT_FALSE(view.OnFilePrint());
    EXPECT_EQ(m_model.GetMessageBoxes().size(), uBoxes + 2);
    EXPECT_FALSE(view.IsPrinting());
}

TEST_F(CReportWindowTest, PreviewShowsEveryTypeWithoutTheDialog)
{
    auto pModel = std::make_shared<CReportModel>();
    AddTypeOfPages(*pModel, L"Alpha", 3);
    AddTypeOfPages(*pModel, L"Beta", 2);
    CReportFrame* pFrame = ShowOnScreen(pModel);
    ASSERT_NE(pFrame, nullptr);
    // The frame passes the command on to its view.
    pFrame->GetSafeWnd()->SendMessage(eWmCommand, CReportFrame::ePrintPreviewCommand);
    m_model.PumpMessages();
    CPreviewWnd* pPreview = pFrame->GetView()->GetPreview();
    ASSERT_NE(pPreview, nullptr);
    EXPECT_EQ(pPreview->GetPageCount(), 5);
    EXPECT_EQ(m_input.Remaining(), 0u);
    for (int i = 0; i < 3; ++i)
        pPreview->NextPage();
    pPreview->ToggleTwoPages();
    CRecordingDC dc;
    pPreview->Paint(dc);
    EXPECT_TRUE(HasText(dc, L"Page 4 of 5"));
    EXPECT_TRUE(HasText(dc, L"Page 5 of 5"));
    EXPECT_TRUE(HasText(dc, L"Beta header"));
    pPreview->Close();
    EXPECT_TRUE(m_printers.Jobs().empty());
}

TEST_F(CReportWindowTest, OutputNamesFromTheDestinationsTemplate)
{
    struct SCase
    {
        int m_eKind;
        wchar_t const* m_pszTemplate;
        int m_eType;
        wchar_t const* m_pszName;
        wchar_t const* m_pszPath;
    } const cases[] = {
        {CReportDest::eDestScreen, L"/out/Cal*.XLS", CReportDest::eFileXls, L"/d/Run1.5.SMP",
         L"/out/CalRun1.5.REP"},
        {CReportDest::eDestFile, L"/out/Cal*.XLS", CReportDest::eFileXls, L"/d/Run1.5.SMP",
         L"/out/CalRun1.5.XLS"},
        {CReportDest::eDestFile, L"/out/*.XLS", CReportDest::eFileTxt, L"/d/S7.SMP",
         L"/out/S7.TXT"},
        {CReportDest::eDestFile, L"/out/Fixed.XLS", CReportDest::eFileEcd, L"/d/S7.SMP",
         L"/out/Fixed.ECD"},
    };
    for (SCase const& c : cases)
    {
        CReportDest dest(static_cast<CReportDest::EReportDestKind>(c.m_eKind),
                         CFileSpec(c.m_pszTemplate), 1, 1,
                         static_cast<CReportDest::EReportFileType>(c.m_eType), 1);
        EXPECT_EQ(MakeReportOutputSpec(dest, CFileSpec(c.m_pszName)).GetPath().Text(), c.m_pszPath);
    }
}

TEST_F(CReportWindowTest, PrinterCopiesAndUnknownKinds)
{
    struct SCase
    {
        int m_iCopies;
        std::size_t m_uJobs;
    } const cases[] = {{3, 3}, {0, 0}, {12, 10}};
    for (SCase const& c : cases)
    {
        std::size_t const uBefore = m_printers.Jobs().size();
        auto pModel = std::make_shared<CReportModel>();
        AddTypeOfPages(*pModel, L"Alpha", 1);
        CReportDest dest(CReportDest::eDestPrinter, CFileSpec(), 1, 1, CReportDest::eFileRep, 1);
        dest.m_usCopies = static_cast<std::uint16_t>(c.m_iCopies);
        ShowReportAtDestination(0, pModel, dest, CFileSpec(L"/d/S.SMP"));
        m_model.PumpMessages();
        EXPECT_EQ(m_printers.Jobs().size() - uBefore, c.m_uJobs) << c.m_iCopies;
        EXPECT_EQ(NewestFrame(), nullptr) << "printer reports close";
    }
    auto pModel = std::make_shared<CReportModel>();
    AddTypeOfPages(*pModel, L"Alpha", 1);
    CReportDest odd = MakeScreenDest();
    odd.m_eDestKind = static_cast<CReportDest::EReportDestKind>(9);
    ShowReportAtDestination(0, pModel, odd, CFileSpec(L"/d/S.SMP"));
    m_model.PumpMessages();
    ASSERT_NE(NewestFrame(), nullptr);
    EXPECT_TRUE(NewestFrame()->GetSafeWnd()->IsWindowVisible());
}

TEST_F(CReportWindowTest, FileDestinationWritesTheReportFile)
{
    auto pModel = std::make_shared<CReportModel>();
    AddTypeOfPages(*pModel, L"Alpha", 1);
    CReportDest dest(CReportDest::eDestFile, CFileSpec(CStr((m_dir / "R*.XLS").wstring())), 1, 1,
                     CReportDest::eFileRep, 1);
    ShowReportAtDestination(0, pModel, dest, CFileSpec(L"/d/S9.SMP"));
    m_model.PumpMessages();
    EXPECT_TRUE(fs::exists(m_dir / "RS9.REP"));
    EXPECT_EQ(NewestFrame(), nullptr);
    EXPECT_TRUE(OpenReportFile(0, CStr((m_dir / "RS9.REP").wstring())));
    m_model.PumpMessages();
    ASSERT_NE(NewestFrame(), nullptr);
    EXPECT_EQ(NewestFrame()->GetView()->GetTabCtrl().GetItemCount(), 1);
}

TEST_F(CReportWindowTest, HidingTheShownTypeSelectsItsNeighbour)
{
    auto pModel = std::make_shared<CReportModel>();
    CReportTypeData* a = AddTypeOfPages(*pModel, L"A", 1, false);
    CReportTypeData* b = AddTypeOfPages(*pModel, L"B", 1, false);
    CReportTypeData* c = AddTypeOfPages(*pModel, L"C", 1, false);
    CReportFrame* pFrame = ShowOnScreen(pModel);
    ASSERT_NE(pFrame, nullptr);
    CRSysView& view = *pFrame->GetView();
    view.SelectReportTab(b);
    pFrame->HideType(b);
    EXPECT_EQ(view.GetDisplayedType(), a);
    EXPECT_EQ(view.GetTabCtrl().GetItemCount(), 2);
    pFrame->ShowType(b);
    view.SelectReportTab(a);
    pFrame->HideType(a);
    EXPECT_EQ(view.GetDisplayedType(), b);
    pFrame->RemoveType(c);
    EXPECT_EQ(pModel->GetReportTypes().size(), 2u);
    EXPECT_EQ(view.GetDisplayedType(), b);
    EXPECT_EQ(pFrame->IsTypeShown(a), 0);
}

TEST_F(CReportWindowTest, TheWheelScrollsThePaneUnderThePointer)
{
    auto pModel = std::make_shared<CReportModel>();
    AddTypeOfPages(*pModel, L"Long", 12, false);
    CReportFrame* pFrame = ShowOnScreen(pModel);
    ASSERT_NE(pFrame, nullptr);
    CReportTypeWin* pPane = pFrame->GetView()->GetSplitter()->GetBottomPane();
    CWnd* pPaneWnd = pPane->GetSafeWnd();
    int const iLine = pPaneWnd->GetClientRect().Height() / 8;
    ASSERT_GT(pPane->GetContentHeight(), 4 * pPaneWnd->GetClientRect().Height());
    struct SCase
    {
        int m_iDelta;
        int m_iMoved;
    } const cases[] = {{-120, 3 * iLine},
                       {-60, 3 * iLine},
                       {-240, 2 * pPaneWnd->GetClientRect().Height()},
                       {120, -3 * iLine}};
    for (SCase const& c : cases)
    {
        int const iBefore = pPane->GetScrollPos();
        m_input.Wheel({20, 20}, c.m_iDelta, pPaneWnd->GetHandle());
        m_model.RunUntil([&] { return m_input.Remaining() == 0; });
        m_model.PumpMessages();
        EXPECT_EQ(pPane->GetScrollPos() - iBefore, c.m_iMoved) << c.m_iDelta;
    }
}

TEST_F(CReportWindowTest, ProvisionalReportRefusesSaveAndPrintOnTheScreen)
{
    auto pModel = std::make_shared<CReportModel>();
    AddTypeOfPages(*pModel, L"Alpha", 1);
    pModel->SetPreliminary();
    CReportFrame* pFrame = ShowOnScreen(pModel);
    ASSERT_NE(pFrame, nullptr);
    pFrame->SetPath(CStr((m_dir / "P.REP").wstring()));
    CWnd* pWnd = pFrame->GetSafeWnd();
    for (unsigned uCmd : {57603u, 57604u, 57607u, 57608u, 57609u})
        pWnd->SendMessage(eWmCommand, uCmd);
    m_model.PumpMessages();
    EXPECT_EQ(pFrame->GetView()->GetPreview(), nullptr);
    EXPECT_FALSE(pFrame->GetView()->OnFilePrint());
    EXPECT_FALSE(pFrame->SaveAs());
    EXPECT_TRUE(m_printers.Jobs().empty());
    EXPECT_FALSE(fs::exists(m_dir / "P.REP"));
}
} // namespace
