// The report window under the Qt driver on the offscreen platform: a screenshot of a report
// of three types, and real print jobs on a print spooler of the test's own (Debian's cupsd on
// a configuration in a temporary folder, its own socket, browsing off, one raw queue that
// writes to a file: never a real printer), read back with pdfinfo and pdftotext.
#include "defaults.h"
#include "filesubsystem.h"
#include "logger.h"
#include "qtprinter.h"
#include "qttesting.h"
#include "reportdestdlg.h"
#include "reportframe.h"
#include "reportheader.h"
#include "reporttable.h"
#include "reportwindowtesting.h"
#include "resources.h"
#include "rptdefstyledlg.h"
#include "rptfontconvert.h"
#include "rptfontdialog.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "testspooler.h"
#include "winlistbase.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using NTestPrint::HasProgram;
using NTestPrint::RunProgram;

// Puts reports on Qt windows and on a private print spooler, then checks pictures, page counts and
// printed text. A test builds a model with AddType, gives it to ShowReportAtDestination and queues
// its further actions beforehand, because the wait or the modal dialog holds the test body until
// they have run. The WhenWaiting steps serve the two screenshot tests, the scripted input serves
// the print dialog. This flag is shared by the two printer tests: the first to run sets it and the
// other skips, so running both takes two processes.
bool s_fPrintersAsked = false;

CReportTypeData* AddType(CReportModel& model, std::wstring const& sName, int iLines, bool fHeader)
{
    CReportTypeData* pType = model.AddReportType(CStr(sName));
    if (fHeader)
    {
        // The cast is unchecked and relies on AddHeaderItem making a CReportHeaderData; the text
        // items below are treated the same way.
        auto* pHeader = static_cast<CReportHeaderData*>(pType->AddHeaderItem());
        pHeader->SetHeaderText(CStr(sName + L" header"));
        pHeader->SetTopCell1(CStr(L"Sample " + sName));
    }
    for (int i = 0; i < iLines; ++i)
    {
        auto* pText = static_cast<CReportTextData*>(pType->AddTextItem());
        pText->SetText(CStr(sName + L" line " + std::to_wstring(i)));
        // All lines get the same rectangle, so their order down the page does not come from these
        // coordinates.
        pText->SetRect({100, 0, 799, 19}, false);
    }
    CReportTableData* pTable = pType->AddTableItem();
    pTable->SetTitle(CStr(sName + L" results"));
    pTable->ShowTitle(true);
    for (int c = 0; c < 2; ++c)
    {
        CDataSetColumnMap::SEntry& e = model.NewDataSetColumn();
        // A cell's value tells its place: column 0 holds 0, 10, 20 and column 1 holds 1, 11, 21.
        for (int r = 0; r < 3; ++r)
            e.m_pColumn->AddString(CStr(std::to_wstring(r * 10 + c)));
        pTable->AddColumn(c, CStr(c ? L"Density" : L"Cycle"), e.m_pColumn.get());
    }
    return pType;
}

// Gives a test its own logger, folder, settings file and report delivery, and puts the
// process-wide ones back afterwards. The Qt driver is not attached here: a test that attaches it
// through ShowOnScreen must also detach it.
class CReportQtTest : public testing::Test
{
protected:
    CReportQtTest() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        UseProgramResources(m_model);
        // The process number keeps test processes running side by side out of each other's folder.
        // Tests in one process use the same name in turn, which works because the destructor
        // removes the folder.
        m_dir = fs::temp_directory_path() / ("reportqt_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        // The settings file is process-wide, so the old one is kept for the destructor and the
        // tests work on one in the temporary folder.
        m_savedSettings = CDefaults::Instance().m_SettingsFile;
        CDefaults::Instance().m_SettingsFile = CFileSpec(CStr((m_dir / "4175.INI").wstring()));
        SetReportDelivery(&m_delivery);
    }
    ~CReportQtTest() override
    {
        // Both pointers can refer to members of this fixture, so they are cleared before the
        // members go.
        SetReportDelivery(nullptr);
        SetPrinterBackend(nullptr);
        // The loop runs over a copy of the handles, because destroying a window changes the set of
        // top-level windows.
        for (TWndHandle h : std::vector<TWndHandle>(m_model.GetTopLevelWindows()))
            m_model.DestroyWindow(h);
        // The spooler works inside m_dir, so it is stopped before the folder is removed.
        m_spooler.Stop();
        CDefaults::Instance().m_SettingsFile = m_savedSettings;
        CLogger::SetInstance(m_pPreviousLogger);
        // With an error code remove_all reports a failure instead of throwing; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    CReportFrame* NewestFrame() { return NewestReportFrame(m_model); }
    // The last step of a run under the driver: the wait ends at once.
    static void Finish(bool& fDone)
    {
        // The flag is set before the event is posted, so that the condition given to RunUntil is
        // already true when the loop wakes and tests it.
        fDone = true;
        SInputEvent wake;
        wake.m_eKind = SInputEvent::eCall;
        QtSystem().PostInputAfter(0, wake);
    }
    // The report's window on the screen, the driver attached.
    CReportFrame* ShowOnScreen(std::shared_ptr<CReportModel> pModel)
    {
        // The driver is attached before the report is shown, so that the frame is created with the
        // driver in place. The caller destroys the windows and then calls Detach.
        QtSystem().Attach(m_model);
        ShowReportAtDestination(
            0, std::move(pModel),
            CReportDest(CReportDest::eDestScreen, CFileSpec(), 1, 1, CReportDest::eFileXls, 1),
            CFileSpec(L"/d/S1.SMP"));
        return NewestFrame();
    }

    bool StartSpooler() { return m_spooler.Start(m_dir); }
    std::vector<fs::path> WrittenJobs() { return m_spooler.WrittenJobs(); }

    // Declared first on purpose: members are built in this order, so the test's logger is in place
    // before the window model and the printers are constructed.
    std::shared_ptr<CLogger> m_pPreviousLogger;
    CWinModel m_model;
    CScriptedInput m_input;
    fs::path m_dir;
    CFileSpec m_savedSettings;
    CReportWindowDelivery m_delivery;
    // Becomes the program's printer backend only where a test passes it to SetPrinterBackend; the
    // destructor takes it out again.
    CQtPrinterBackend m_printers;
    NTestPrint::CTestSpooler m_spooler;
};

// One step changes what is on display and the next takes its picture, which leaves the loop time
// to paint in between. The order is header tab, body tab, then preview.
TEST_F(CReportQtTest, ThreeTypesScreenshot)
{
    auto pModel = std::make_shared<CReportModel>();
    pModel->SetTitle(CStr(L"Run 12"));
    AddType(*pModel, L"Summary", 3, true);
    AddType(*pModel, L"Cycles", 5, false);
    AddType(*pModel, L"Notes", 1, false);
    CReportFrame* pFrame = ShowOnScreen(pModel);
    ASSERT_NE(pFrame, nullptr);
    TWndHandle const h = pFrame->GetSafeHwnd();
    std::string const sDir = VTR_SCREENSHOT_DIR;
    fs::create_directories(sDir);
    bool fDone = false;
    // This only queues the step; nothing runs before RunUntil below. The steps hold the locals by
    // reference, so these must stay in scope until RunUntil has returned.
    QtSystem().WhenWaiting(
        [&]
        {
            EXPECT_TRUE(QtSystem().WaitUntilExposed(h, 5000));
            EXPECT_TRUE(QtSystem().SaveScreenshot(h, sDir + "/reportwindow_header.png"));
            // The tab is changed last, after the first picture is saved; the result is captured by
            // the following step.
            pFrame->GetView()->SelectReportTab(pFrame->TypeAt(1));
        });
    QtSystem().WhenWaiting(
        [&]
        {
            EXPECT_TRUE(QtSystem().SaveScreenshot(h, sDir + "/reportwindow_body.png"));
            CPreviewWnd* pPreview = pFrame->GetView()->OnFilePrintPreview();
            ASSERT_NE(pPreview, nullptr);
            pPreview->ToggleTwoPages();
            EXPECT_TRUE(QtSystem().WaitUntilExposed(pPreview->GetSafeHwnd(), 5000));
        });
    QtSystem().WhenWaiting(
        [&]
        {
            // The preview is fetched again from the view, since the pointer of the step before was
            // local to it.
            CPreviewWnd* pPreview = pFrame->GetView()->GetPreview();
            ASSERT_NE(pPreview, nullptr);
            // Three short types give three pages, because a type starts on a page of its own.
            EXPECT_EQ(pPreview->GetPageCount(), 3);
            EXPECT_TRUE(
                QtSystem().SaveScreenshot(pPreview->GetSafeHwnd(), sDir + "/reportpreview.png"));
            Finish(fDone);
        });
    m_model.RunUntil([&] { return fDone; });
    EXPECT_EQ(pFrame->GetView()->GetTabCtrl().GetItemCount(), 3);
    // The windows go while the driver is still attached, and Detach follows. The same loop in the
    // destructor then finds nothing left from this test.
    for (TWndHandle w : std::vector<TWndHandle>(m_model.GetTopLevelWindows()))
        m_model.DestroyWindow(w);
    QtSystem().Detach();
}

// The selection bar with one type hidden and two rows chosen, the two dialogs of fonts and
// styles, and the two-destination dialog (made modeless here, so that the screenshots need
// no input).
TEST_F(CReportQtTest, SelectionBarAndItsDialogsScreenshots)
{
    // Styles and curve defaults are process-wide. Pointing both at the empty temporary folder and
    // resetting the tables keeps files of the machine's user out of the pictures.
    SRptFont::SetStyleFilePath(m_dir / "font.dta");
    SRptFont::ResetStyleTable();
    SetCurveDefaultsPath(m_dir / "curve.dta");
    ResetCurveDefaults();
    auto pModel = std::make_shared<CReportModel>();
    pModel->SetTitle(CStr(L"Run 14"));
    AddType(*pModel, L"Summary", 3, true);
    AddType(*pModel, L"Cycles", 5, false);
    AddType(*pModel, L"Notes", 1, false);
    CReportFrame* pFrame = ShowOnScreen(pModel);
    ASSERT_NE(pFrame, nullptr);
    ASSERT_NE(pFrame->GetSelBar(), nullptr);
    // Hiding the middle type leaves two of the three tabs, which the count at the end of the test
    // confirms.
    pFrame->HideType(pFrame->TypeAt(1));
    CWnd* pList = pFrame->GetSelBar()->GetSafeWnd()->GetDlgItem(CTBRptSel::eListId);
    SLvItem select;
    // The mask names the bits that may change and the state gives their new value, so the message
    // selects a row and leaves its other state bits alone.
    select.m_uState = eLvisSelected;
    select.m_uStateMask = eLvisSelected;
    for (int i : {0, 1})
        pList->SendMessage(eLvmSetItemState, static_cast<TWParam>(i),
                           reinterpret_cast<TLParam>(&select));
    TWndHandle const h = pFrame->GetSafeHwnd();
    std::string const sDir = VTR_SCREENSHOT_DIR;
    fs::create_directories(sDir);

    SRptFont font;
    // With the use of a default style off, the dialog shows the face, size and effects set here.
    font.m_bUseStyle = 0;
    font.SetFace(CStr(L"DejaVu Serif"), 20, 0);
    font.m_byEffects = SRptFont::eBold | SRptFont::eItalic;
    SChooseFont cf;
    cf.m_uFlags = eRptFontDefaultFlags;
    // The record's size is in hundredths of an inch: 20 of them are 19.2 pixels at the 96 per inch
    // passed here. The dialog below gets the same 96, so that both conversions agree.
    cf.m_logFont = ToLogFontDesc(FontForDialog(font, 96));
    cf.m_crColor = 0x800000;
    // The dialog objects and the handles stand outside the steps, because a dialog opened in one
    // step is pictured and destroyed in the next.
    CRptFontDialog fontDlg(cf, font, 96);
    CRptDefStyleDialog styleDlg;
    TWndHandle hFont = 0;
    TWndHandle hStyles = 0;
    TWndHandle hDest = 0;
    // Folders that exist, so that the fields show no error.
    fs::create_directories(m_dir / "reports");
    CReportDest reportDest(CReportDest::eDestFile,
                           CFileSpec(CStr((m_dir / "reports" / "Run*.REP").wstring())), 1, 1,
                           CReportDest::eFileRep, 1);
    CReportDest exportDest(CReportDest::eDestScreen,
                           CFileSpec(CStr((m_dir / "reports" / "Run*.XLS").wstring())), 1, 2,
                           CReportDest::eFileXls, 1);
    bool fDone = false;
    QtSystem().WhenWaiting(
        [&]
        {
            EXPECT_TRUE(QtSystem().WaitUntilExposed(h, 5000));
            EXPECT_TRUE(QtSystem().SaveScreenshot(h, sDir + "/reportwindow_bar.png"));
            SDialogTemplate tmpl;
            ASSERT_TRUE(LoadDialogTemplate(m_model, CRptFontDialog::eTemplateId, tmpl));
            // The dialog is created without a modal loop, so this step can return and the next one
            // can run. It then has to be shown explicitly before the wait for its exposure.
            hFont = m_model.CreateDialogIndirect(tmpl, 0, &fontDlg);
            ASSERT_NE(hFont, 0u);
            m_model.FromHandle(hFont)->ShowWindow(true);
            EXPECT_TRUE(QtSystem().WaitUntilExposed(hFont, 5000));
        });
    QtSystem().WhenWaiting(
        [&]
        {
            EXPECT_TRUE(QtSystem().SaveScreenshot(hFont, sDir + "/rptfontdialog.png"));
            // The old dialog is destroyed before the next one opens, so at most one of them is up
            // at a time.
            m_model.DestroyWindow(hFont);
            hStyles =
                m_model.CreateDialogFromTemplate(CRptDefStyleDialog::eTemplateId, 0, &styleDlg);
            ASSERT_NE(hStyles, 0u);
            m_model.FromHandle(hStyles)->ShowWindow(true);
            EXPECT_TRUE(QtSystem().WaitUntilExposed(hStyles, 5000));
        });
    QtSystem().WhenWaiting(
        [&]
        {
            EXPECT_TRUE(QtSystem().SaveScreenshot(hStyles, sDir + "/rptdefstyledialog.png"));
            m_model.DestroyWindow(hStyles);
            // The destinations of a report and of its export side by side (form 1253).
            auto* pDestDlg = new CReportDestDlg(nullptr, reportDest, exportDest);
            ASSERT_TRUE(pDestDlg->CreateModeless(nullptr));
            // Only the handle is carried over to the next step, which takes the picture and
            // destroys the window through it.
            hDest = pDestDlg->GetSafeHwnd();
            EXPECT_TRUE(QtSystem().WaitUntilExposed(hDest, 5000));
        });
    QtSystem().WhenWaiting(
        [&]
        {
            EXPECT_TRUE(QtSystem().SaveScreenshot(hDest, sDir + "/reportdestdialog.png"));
            m_model.DestroyWindow(hDest);
            Finish(fDone);
        });
    m_model.RunUntil([&] { return fDone; });
    EXPECT_EQ(pFrame->GetView()->GetTabCtrl().GetItemCount(), 2);
    for (TWndHandle w : std::vector<TWndHandle>(m_model.GetTopLevelWindows()))
        m_model.DestroyWindow(w);
    QtSystem().Detach();
    // Both paths are process-wide and would otherwise go on naming a folder that the destructor
    // removes.
    SRptFont::SetStyleFilePath({});
    SetCurveDefaultsPath({});
}

// CUPS_SERVER names a socket that does not exist. The backend must then answer with an empty list,
// a status text and a null job rather than fail in some other way.
TEST_F(CReportQtTest, WithoutASpoolerNoPrintersAndItSaysSo)
{
    if (s_fPrintersAsked)
        GTEST_SKIP() << "the spooler was asked before in this process";
    // The flag is set before the first question, so the other printer test skips even if an
    // expectation below fails.
    s_fPrintersAsked = true;
    ::setenv("CUPS_SERVER", (m_dir / "no-such.sock").string().c_str(), 1);
    EXPECT_TRUE(m_printers.ListPrinters().empty());
    EXPECT_FALSE(m_printers.GetStatusText().empty());
    EXPECT_EQ(m_printers.StartJob(L"testq", L"x"), nullptr);
}

// Prints through the dialog, to a printer destination, from a sample and on a grey queue. The
// parts share one test because the printers are asked by only one test in a process.
TEST_F(CReportQtTest, RealPrintJobThroughTheDialog)
{
    if (s_fPrintersAsked)
        GTEST_SKIP() << "the spooler was asked before in this process";
    s_fPrintersAsked = true;
    if (!StartSpooler())
        GTEST_SKIP() << "no print spooler on this machine";
    if (!HasProgram("pdfinfo") || !HasProgram("pdftotext"))
        GTEST_SKIP() << "no PDF tools on this machine";
    // From here the print dialog and the printer destinations reach the test's spooler through
    // this backend.
    SetPrinterBackend(&m_printers);
    std::vector<SPrinterInfo> const printers = m_printers.ListPrinters();
    ASSERT_EQ(printers.size(), 1u);
    EXPECT_EQ(printers[0].m_sName, L"testq");
    // The scripted input has to be installed and filled before OnFilePrint, which does not return
    // until the dialog is closed.
    m_model.SetInputSource(&m_input);

    auto pModel = std::make_shared<CReportModel>();
    AddType(*pModel, L"Alpha", 2, true);
    AddType(*pModel, L"Beta", 2, true);
    // No driver is attached in this test, so the frame lives in the window model alone. The report
    // is passed without a move because the copies loop below prints it again.
    ShowReportAtDestination(
        0, pModel,
        CReportDest(CReportDest::eDestScreen, CFileSpec(), 1, 1, CReportDest::eFileXls, 1),
        CFileSpec(L"/d/S1.SMP"));
    CReportFrame* pFrame = NewestFrame();
    ASSERT_NE(pFrame, nullptr);
    m_input.Call(
        [&]
        {
            // This runs while the print dialog is the active window. If no dialog came up, the
            // combo stays null and the assertion reports it.
            CWnd* pDlg = m_model.FromHandle(m_model.GetActiveWindow());
            CWnd* pCombo = pDlg ? pDlg->GetDlgItem(CRSPrintDlg::ePrinterCombo) : nullptr;
            ASSERT_NE(pCombo, nullptr);
            // The message that fetches the entry's text takes no buffer length, so the array must
            // be longer than the name; "testq" needs six characters with its terminator.
            wchar_t acName[64] = {};
            pCombo->SendMessage(eCbGetLbText, 0, reinterpret_cast<TLParam>(acName));
            EXPECT_EQ(std::wstring(acName), L"testq");
            pCombo->SendMessage(eCbSetCurSel, 0);
        });
    m_input.Click(eIdOk);
    ASSERT_TRUE(pFrame->GetView()->OnFilePrint());
    std::vector<fs::path> const jobs = WrittenJobs();
    ASSERT_EQ(jobs.size(), 1u);
    std::string const sPdf = jobs[0].string();

    std::string sInfo;
    ASSERT_EQ(RunProgram({"pdfinfo", sPdf}, &sInfo), 0) << "no PDF at " << sPdf;
    std::smatch pages;
    // The match refers to characters inside sInfo, so sInfo must stay unchanged while pages is
    // read.
    ASSERT_TRUE(std::regex_search(sInfo, pages, std::regex("Pages:\\s+(\\d+)"))) << sInfo;
    EXPECT_EQ(pages[1].str(), "2");
    std::string sText;
    // The "-" sends the text to standard output, where RunProgram collects it. pdftotext puts a
    // form feed at the end of a page, which makes page breaks searchable.
    ASSERT_EQ(RunProgram({"pdftotext", "-layout", sPdf, "-"}, &sText), 0);
    std::size_t const uAlpha = sText.find("Alpha header");
    std::size_t const uAlphaLine = sText.find("Alpha line 1");
    std::size_t const uBeta = sText.find("Beta header");
    std::size_t const uPage = sText.find("Page 2 of 2");
    ASSERT_NE(uAlpha, std::string::npos) << sText;
    ASSERT_NE(uBeta, std::string::npos) << sText;
    EXPECT_LT(uAlpha, uAlphaLine);
    EXPECT_LT(uAlphaLine, uBeta);
    EXPECT_LT(uBeta, uPage);
    // The second type begins on the second page.
    EXPECT_LT(sText.find('\f'), uBeta);

    // A printer destination: as many jobs as copies, none for 0.
    for (int iCopies : {3, 0})
    {
        // The spooler's folder still holds the earlier jobs, so the difference is counted: 3
        // copies must add three files and 0 copies none.
        std::size_t const uBefore = WrittenJobs().size();
        CReportDest dest(CReportDest::eDestPrinter, CFileSpec(), 1, 1, CReportDest::eFileRep, 1);
        dest.m_usCopies = static_cast<std::uint16_t>(iCopies);
        ShowReportAtDestination(0, pModel, dest, CFileSpec(L"/d/S1.SMP"));
        m_model.PumpMessages();
        EXPECT_EQ(WrittenJobs().size() - uBefore, static_cast<std::size_t>(iCopies));
    }

    // A sample's report on the printer destination lands in the queue as well.
    class CTestFiles : public CFileSubsystem
    {
    public:
        CTestFiles() : CFileSubsystem(CStr(L"4175")) {}
    } files;
    // The application names are entered before the types are registered and the sample is made.
    for (std::int16_t iType : {1401, 1402, 1403, 1404, 1405, 1419, 1420})
        files.GetFileManager().AddApplicationName(iType, CStr(L"4175"));
    // The document code now refers to a manager owned by the local object, so it is set back to
    // null at the end of this part, while that object still exists.
    SetDocumentFileManager(&files.GetFileManager());
    RegisterInstrumentTypes4170(CStr(L"4175"));
    RegisterDocumentTypes4170();
    {
        // The inner block ends the sample's life before the file manager is withdrawn. A sample of
        // another class would make the cast give null and stop at the assertion.
        std::unique_ptr<NKyn::CSample4170> pSample(
            dynamic_cast<NKyn::CSample4170*>(CreateSample4170(
                CFileSpec(CStr((m_dir / "S2.SMP").wstring())), CCoordSubset::eModeEdit)));
        ASSERT_NE(pSample, nullptr);
        std::size_t const uBefore = WrittenJobs().size();
        pSample->ReportToDestination(
            CReportDest(CReportDest::eDestPrinter, CFileSpec(), 1, 1, CReportDest::eFileRep, 1));
        m_model.PumpMessages();
        std::vector<fs::path> const after = WrittenJobs();
        // This must be an assertion, because back() below is undefined on an empty vector.
        ASSERT_EQ(after.size(), uBefore + 1);
        // The sample documents' report contents come with their own generators: a page so far.
        std::string sSampleInfo;
        EXPECT_EQ(RunProgram({"pdfinfo", after.back().string()}, &sSampleInfo), 0) << sSampleInfo;
    }
    SetDocumentFileManager(nullptr);

    // A printer whose attributes offer no colour counts as a device of two colours, so that
    // the graphs tell its lines apart by markers; the raw queue prints colour.
    fs::path const ppd = m_dir / "grey.ppd";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before lpadmin reads it. The line that matters here is ColorDevice False. The printable area
    // leaves 18 points on all sides of A4: 595 - 18 = 577 and 842 - 18 = 824.
    std::ofstream(ppd) << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                          "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
                          "*PCFileName: \"GREY.PPD\"\n*Manufacturer: \"Test\"\n"
                          "*Product: \"(Grey)\"\n*ModelName: \"Grey\"\n"
                          "*ShortNickName: \"Grey\"\n*NickName: \"Grey\"\n"
                          "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
                          "*ColorDevice: False\n*DefaultColorSpace: Gray\n"
                          "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
                          "*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                          "*CloseUI: *PageSize\n*DefaultImageableArea: A4\n"
                          "*ImageableArea A4: \"18 18 577 824\"\n*DefaultPaperDimension: A4\n"
                          "*PaperDimension A4: \"595 842\"\n";
    // Adds a second queue with this description file, which the raw queue lacks, and has it write
    // into the same folder. The -E after the name enables the queue and lets it accept jobs.
    ASSERT_EQ(RunProgram({"lpadmin", "-p", "greyq", "-E", "-v", "tofile:" + m_dir.string(), "-P",
                          ppd.string()}),
              0);
    SDeviceCaps grey, colour;
    ASSERT_TRUE(m_printers.GetPageCaps(L"greyq", grey));
    ASSERT_TRUE(m_printers.GetPageCaps(L"testq", colour));
    // The limit of two is reported for the grey queue alone; the raw queue gives 0.
    EXPECT_EQ(grey.m_iColors, 2);
    EXPECT_EQ(colour.m_iColors, 0);
    std::unique_ptr<IPrintJob> const pJob = m_printers.StartJob(L"greyq", L"grey");
    ASSERT_NE(pJob, nullptr);
    IDeviceContext* pPage = pJob->StartPage();
    ASSERT_NE(pPage, nullptr);
    // The page's own device context must report the same limit as GetPageCaps, since drawing code
    // can ask the context it draws on.
    EXPECT_EQ(pPage->GetDeviceCaps().m_iColors, 2);
    // The job was started just for its page's capabilities, so it is dropped instead of finished.
    pJob->Abort();
}
} // namespace
