// End to end: report options with two report parts and a sample log, stored in a container
// file and read back, build a report (the options' parameters, a report's error table and the
// log's table) that is shown in a report window under the Qt driver on the offscreen
// platform and saved as PDF (read back with pdftotext) and as XLS (read back with xlrd).
#include "defaults.h"
#include "logger.h"
#include "loguiinterface.h"
#include "pdfdocument.h"
#include "programpath.h"
#include "qttesting.h"
#include "reportdelivery.h"
#include "reportframe.h"
#include "reportoptionsbase.h"
#include "reportwindowtesting.h"
#include "rsysview.h"
#include "runtofile.h"
#include "samplelog.h"
#include "subsetfile.h"
#include "tempdir.h"
#include "testreporttype.h"
#include "utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
namespace fs = std::filesystem;

// The options with their two reports and the document's log beside them.
class CDocumentOptions : public CReportOptionsBase
{
public:
    // The reports copied from the defaults are in the list before the loop connects them, so each
    // copy is tied to this object and not to the shared defaults. The test passes the defaults
    // twice, once for the writing object and once for the reading one.
    CDocumentOptions(CFileManager* pHub, CFileSpec const& path, int iMode,
                     CReportListBase const& defaults)
        : CReportOptionsBase(pHub, path, iMode, 1), m_Log(this)
    {
        CopyReportList(defaults, this);
        Connect();
        m_Log.Connect();
        for (std::uint16_t uw = 0; uw < m_ReportList.GetCount(); ++uw)
            m_ReportList.GetAt(uw)->Connect();
    }
    std::int16_t GetSubsetId() override { return 1460; }
    std::int16_t Reload(CSubsetFile* pFile) override
    {
        // The log is read only if the options were read, and in the same order as WriteSegment
        // writes them, since both take their data from the one file. Any nonzero results are
        // reduced to 1, and a failure of either part gives 0.
        return CReportOptionsBase::Reload(pFile) != 0 && m_Log.Reload(pFile) != 0 ? 1 : 0;
    }
    std::int16_t WriteSegment(CSubsetFile* pFile) override
    {
        return CReportOptionsBase::WriteSegment(pFile) != 0 && m_Log.WriteSegment(pFile) != 0 ? 1
                                                                                              : 0;
    }

    CSampleLog m_Log;
};

// Adds nothing but a name; the error table the test puts into the report comes from the base
// class's AddError and DoError.
class CDensityReport : public CBaseReport
{
public:
    CDensityReport() { m_sName = L"Density report"; }
};

// Answers OK at once, so no message can hold up the test by waiting for a user, and drops the log
// lines because this test reads none of them.
class CQuietLogUI : public CLogUIInterface
{
public:
    explicit CQuietLogUI(CFileSpec log) : m_log(std::move(log)) {}
    CFileSpec GetLogFile() override { return m_log; }
    unsigned int GetMaxLogSize() override { return 1u << 20; }
    void AddLine(CStr const&) override {}
    int ShowLogWindow(bool) override { return 0; }
    int Show(CStr const&, int, CWnd*, bool) override { return eAnswerOkYes; }
    bool ReplacePostedText(CStr const&, CStr const&) override { return false; }

private:
    CFileSpec m_log;
};

// Reads in binary so that line ends and zero bytes arrive unchanged. A file that can't be opened
// gives an empty string, which then fails the caller's search for its texts.
std::string ReadBytes(fs::path const& path)
{
    std::ifstream is(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(is), {});
}

class ReportPartsQtTest : public testing::Test
{
protected:
    // Logger, settings file, program path and delivery are process-wide. The old values are kept
    // here for the destructor to put back, so other tests in the same process see no trace of this
    // one.
    ReportPartsQtTest() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        UseProgramResources(m_model);
        m_savedSettings = CDefaults::Instance().m_SettingsFile;
        CDefaults::Instance().m_SettingsFile = CFileSpec(CStr(Path("4175.INI").wstring()));
        m_savedProgram = GetProgramFileSpec();
        SetProgramFileSpec(CFileSpec(CStr(Path("4175").wstring())));
        SetReportDelivery(&m_delivery);
        // The factory captures this fixture, so the logger holding it must not outlive the
        // fixture; the destructor puts the previous logger back. It has to be set before Open.
        CLogger::Instance().SetLogUIFactory(
            [this](CFileSpec const&, CFileSpec const&) -> std::unique_ptr<CLogUIInterface>
            { return std::make_unique<CQuietLogUI>(CFileSpec(CStr(Path("app.log").wstring()))); });
        CLogger::Instance().Open();
        m_Defaults.SetOwner(1);
        // The order matters to the test: 3000 lands at position 0 and 3001 at position 1, which is
        // where GetAt(1) later finds the Tabular report.
        m_Defaults.Add(new CTestReportType(nullptr, 3000, L"Control chart"));
        m_Defaults.Add(new CTestReportType(nullptr, 3001, L"Tabular"));
        // The program path now points into the temporary folder, so the PDF library is copied
        // there under the name the program looks for.
        fs::copy_file(VTR_PDF_LIBRARY, Path(ToUtf8(GetPdfLibraryFileName().Text()).c_str()),
                      fs::copy_options::overwrite_existing);
    }
    ~ReportPartsQtTest() override
    {
        SetReportDelivery(nullptr);
        // Walks a copy of the window list, because destroying a window changes the model's own
        // list during the loop.
        for (TWndHandle h : std::vector<TWndHandle>(m_model.GetTopLevelWindows()))
            m_model.DestroyWindow(h);
        SetProgramFileSpec(m_savedProgram);
        CDefaults::Instance().m_SettingsFile = m_savedSettings;
        CLogger::SetInstance(m_pPreviousLogger);
    }

    fs::path Path(char const* psz) const { return m_Dir.Path() / psz; }
    CFileSpec Spec(char const* psz) const { return CFileSpec(CStr(Path(psz).wstring())); }

    CTempDir m_Dir;
    std::shared_ptr<CLogger> m_pPreviousLogger;
    CWinModel m_model;
    CFileSpec m_savedSettings;
    CFileSpec m_savedProgram;
    CReportWindowDelivery m_delivery;
    CReportListBase m_Defaults;
    CFileManager m_Manager;
};
} // namespace

TEST_F(ReportPartsQtTest, TheDocumentsReportIsShownAndSavedAsPdfAndXls)
{
    {
        // The writing object lives in its own block, so it is gone before the file is opened again
        // below. What the second object holds can then only have come from the file or the
        // defaults.
        CDocumentOptions options(&m_Manager, Spec("doc.spc"), 4, m_Defaults);
        ASSERT_NE(options.GetRootFile(), nullptr);
        options.Clear();
        options.SetTitle(CStr(L"Weekly options"));
        options.m_sHeaderText = CStr(L"Lab 4");
        options.m_wShowLogo = 0;
        // Selecting 3001 and giving it the setting 42 makes the stored state differ from the
        // defaults; both show up again in the saved files.
        options.SelectReport(3001);
        static_cast<CTestReportType*>(options.m_ReportList.GetAt(1))->m_uwSetting = 42;
        ASSERT_TRUE(options.m_Log.AddItem(SDateTime(1700000000), CStr(L"Run started")));
        ASSERT_NE(options.WriteSegment(options.GetRootFile()), 0);
        options.GetRootFile()->Commit();
    }
    CDocumentOptions options(&m_Manager, Spec("doc.spc"), 3, m_Defaults);
    ASSERT_NE(options.Reload(options.GetRootFile()), 0);

    auto pModel = std::make_shared<CReportModel>();
    pModel->SetTitle(CStr(L"Weekly"));
    CReportTypeData* pType = pModel->AddReportType(CStr(L"Summary"));
    // pLast carries the last item placed so far. Each part gets it and goes below, so the order is
    // parameters, then the error table, then the log table.
    CReportDataItemBase* pLast = options.AddReportParameters(*pModel, pType, nullptr, nullptr);
    CDensityReport density;
    density.AddError(CStr(L"The sample mass is zero."));
    pLast = density.DoError(pType, *pModel, pLast);
    options.m_Log.AddLogTable(pType, pLast, *pModel);

    // The model is attached before the report is shown, so that its window is created under the Qt
    // driver.
    QtSystem().Attach(m_model);
    ShowReportAtDestination(
        0, pModel,
        CReportDest(CReportDest::eDestScreen, CFileSpec(), 1, 1, CReportDest::eFileXls, 1),
        Spec("doc.spc"));
    CReportFrame* pFrame = NewestReportFrame(m_model);
    ASSERT_NE(pFrame, nullptr);
    TWndHandle const h = pFrame->GetSafeHwnd();
    bool fDone = false;
    bool fPdf = false;
    bool fXls = false;
    // The saves run from inside the message loop, once it has nothing left to do and the window
    // can be exposed. The empty call posted at the end gives the loop an event to wake for, so
    // that RunUntil looks at fDone again.
    QtSystem().WhenWaiting(
        [&]
        {
            EXPECT_TRUE(QtSystem().WaitUntilExposed(h, 5000));
            fPdf = pFrame->GetView()->SaveToFile(Spec("doc.PDF"));
            fXls = pFrame->GetView()->SaveToFile(Spec("doc.XLS"));
            fDone = true;
            SInputEvent wake;
            wake.m_eKind = SInputEvent::eCall;
            QtSystem().PostInputAfter(0, wake);
        });
    m_model.RunUntil([&] { return fDone; });
    for (TWndHandle w : std::vector<TWndHandle>(m_model.GetTopLevelWindows()))
        m_model.DestroyWindow(w);
    QtSystem().Detach();
    // The results are asserted only after Detach. A failed ASSERT returns from the test, and doing
    // that earlier would leave Qt attached to a model that is about to be destroyed.
    ASSERT_TRUE(fPdf);
    ASSERT_TRUE(fXls);

    ASSERT_EQ(RunToFile({"/usr/bin/pdftotext", "-layout", Path("doc.PDF").string(),
                         Path("doc.txt").string()},
                        Path("pdftotext.out").string()),
              0);
    std::string const sPdf = ReadBytes(Path("doc.txt"));
    // The yes and no texts come from the string resources, so the test doesn't depend on their
    // wording. Report 3001 was selected and must read yes; 3000 was not and must read no.
    std::string const sYes = ToUtf8(CStr(1480u).Text());
    std::string const sNo = ToUtf8(CStr(1481u).Text());
    for (std::string const& s :
         {std::string("Weekly options"), std::string("Lab 4"), "Control chart: " + sNo,
          "Tabular: " + sYes, std::string("Setting"), std::string("42"),
          std::string("The sample mass is zero."), std::string("Run started")})
        EXPECT_NE(sPdf.find(s), std::string::npos) << s << "\n" << sPdf;

    // The stream is a temporary that closes at the end of the statement, so the script is complete
    // on disk before Python is started. It prints each cell that isn't empty on a line of its own.
    std::ofstream(Path("cells.py")) << "import sys, xlrd\n"
                                       "book = xlrd.open_workbook(sys.argv[1])\n"
                                       "for sheet in book.sheets():\n"
                                       "    for r in range(sheet.nrows):\n"
                                       "        for c in range(sheet.ncols):\n"
                                       "            v = sheet.cell_value(r, c)\n"
                                       "            if v != '':\n"
                                       "                print(v)\n";
    ASSERT_EQ(RunToFile({VTR_PYTHON_EXE, Path("cells.py").string(), Path("doc.XLS").string()},
                        Path("cells.txt").string()),
              0)
        << ReadBytes(Path("cells.txt"));
    std::string const sCells = ReadBytes(Path("cells.txt"));
    // In the workbook the report's line keeps its indent of eight spaces inside the cell, so the
    // search includes them. The PDF search leaves them out, because pdftotext chooses its own
    // spacing.
    for (std::string const& s :
         {std::string("Weekly options"), "        Tabular: " + sYes, std::string("42"),
          std::string("The sample mass is zero."), std::string("Run started")})
        EXPECT_NE(sCells.find(s), std::string::npos) << s << "\n" << sCells;
}
