// A sample document's report, through the report model's delivery installed as start-up
// installs it, reaches a report window on the screen and the printer queue.
#include "exportoptions4170.h"
#include "filesubsystem.h"
#include "logger.h"
#include "reportdestdlg.h"
#include "reportdesthooks.h"
#include "reportwindowtesting.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "tempdir.h"
#include "utf8.h"
#include "wininput.h"
#include "winlistbase.h"
#include "winprinter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
// Gives the fixture a file subsystem under the application name "4175", the same name the fixture
// registers for its file types and instrument types.
class CTestFiles : public CFileSubsystem
{
public:
    CTestFiles() : CFileSubsystem(CStr(L"4175")) {}
};

class SampleReportTest : public ::testing::Test
{
protected:
    // The fresh logger goes in while the first member is initialised, so the members declared
    // after it are already built under it; the previous one is kept for the destructor.
    SampleReportTest() : m_pOldLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        UseProgramResources(m_model);
        for (std::int16_t iType : {1401, 1402, 1403, 1404, 1405, 1419, 1420})
            m_Files.GetFileManager().AddApplicationName(iType, CStr(L"4175"));
        SetDocumentFileManager(&m_Files.GetFileManager());
        RegisterInstrumentTypes4170(CStr(L"4175"));
        RegisterDocumentTypes4170();
        m_printers.AddPrinter(L"Queue", {100, 100, 800, 1000});
        SetPrinterBackend(&m_printers);
        InstallReportWindowDelivery();
    }
    ~SampleReportTest() override
    {
        // The delivery and the printer backend are unhooked first. The backend is a member of this
        // fixture, and the global pointer to it would otherwise outlive it.
        SetReportDelivery(nullptr);
        SetPrinterBackend(nullptr);
        // The loop walks its own copy of the handles, so destroying a window cannot disturb the
        // iteration.
        for (TWndHandle h : std::vector<TWndHandle>(m_model.GetTopLevelWindows()))
            m_model.DestroyWindow(h);
        SetDocumentFileManager(nullptr);
        CLogger::SetInstance(m_pOldLogger);
    }

    // Must stay the first member: its initialiser swaps the logger, and members are initialised in
    // the order they are declared.
    std::shared_ptr<CLogger> m_pOldLogger;
    CWinModel m_model;
    CTempDir m_Dir;
    CTestFiles m_Files;
    CRecordingPrinterBackend m_printers;
};

TEST_F(SampleReportTest, ReachesTheScreenAndThePrinter)
{
    // The cast gives null both when no sample was made and when it is of another type, so the one
    // assertion below covers both cases.
    std::unique_ptr<NKyn::CSample4170> pSample(dynamic_cast<NKyn::CSample4170*>(
        CreateSample4170(CFileSpec(CStr(m_Dir.Folder() + L"S1.SMP")), CCoordSubset::eModeEdit)));
    ASSERT_NE(pSample, nullptr);

    pSample->ReportToDestination(
        CReportDest(CReportDest::eDestScreen, CFileSpec(), 1, 1, CReportDest::eFileXls, 1));
    m_model.PumpMessages();
    CReportFrame* pFrame = NewestReportFrame(m_model);
    ASSERT_NE(pFrame, nullptr);
    EXPECT_TRUE(pFrame->GetSafeWnd()->IsWindowVisible());
    // One tab is expected for each report type the model holds, whatever number the sample
    // produces.
    EXPECT_EQ(pFrame->GetView()->GetTabCtrl().GetItemCount(),
              static_cast<int>(pFrame->GetModel()->GetReportTypes().size()));
    EXPECT_NE(pFrame->GetSafeWnd()->GetText().find(L"S1.SMP"), std::wstring::npos);
    // The window's path takes the sample's name with the report extension, S1.SMP giving S1.REP,
    // even though the destination above names eFileXls.
    EXPECT_TRUE(pFrame->GetPath().Text().ends_with(L"S1.REP"));
    pFrame->GetSafeWnd()->SendMessage(eWmClose);
    m_model.PumpMessages();
    EXPECT_EQ(NewestReportFrame(m_model), nullptr);

    // This destination passes 2 where the screen one passes 1, and two jobs are expected from the
    // single call.
    CReportDest printer(CReportDest::eDestPrinter, CFileSpec(), 1, 2, CReportDest::eFileRep, 1);
    pSample->ReportToDestination(printer);
    m_model.PumpMessages();
    // An assertion that stops the test, because the lines below index jobs 0 and 1.
    ASSERT_EQ(m_printers.Jobs().size(), 2u);
    EXPECT_EQ(m_printers.Jobs()[0]->m_sPrinter, L"Queue");
    EXPECT_FALSE(m_printers.Jobs()[0]->m_pages.empty());
    EXPECT_TRUE(m_printers.Jobs()[1]->m_fEnded);
    EXPECT_EQ(NewestReportFrame(m_model), nullptr);
}

// A file destination of each type writes the sample's report under the template's name
// without a window.
TEST_F(SampleReportTest, ReachesAFileOfEachType)
{
    std::unique_ptr<NKyn::CSample4170> pSample(dynamic_cast<NKyn::CSample4170*>(
        CreateSample4170(CFileSpec(CStr(m_Dir.Folder() + L"S1.SMP")), CCoordSubset::eModeEdit)));
    ASSERT_NE(pSample, nullptr);
    struct
    {
        CReportDest::EReportFileType m_eType;
        wchar_t const* m_pszFile;
        // The bytes the file must begin with; only a prefix of this length is compared, so the
        // rest of the content may vary.
        std::string m_sStart;
    } const cases[] = {{CReportDest::eFileRep, L"RS1.REP", std::string("\x0F\x07\x06\x03", 4)},
                       {CReportDest::eFileXls, L"RS1.XLS", "\xD0\xCF\x11\xE0"},
                       {CReportDest::eFileXml, L"RS1.XML", "\xEF\xBB\xBF<?xml"},
                       {CReportDest::eFileTxt, L"RS1.TXT", "\xFF\xFE"},
                       {CReportDest::eFileEcd, L"RS1.ECD", ""}};
    for (auto const& c : cases)
    {
        // The same pattern serves each type: the star takes the sample's name and the extension
        // follows the file type, so R*.REP with S1 and eFileXls must give RS1.XLS.
        pSample->ReportToDestination(CReportDest(CReportDest::eDestFile,
                                                 CFileSpec(CStr(m_Dir.Folder() + L"R*.REP")), 1, 1,
                                                 c.m_eType, 1));
        m_model.PumpMessages();
        EXPECT_EQ(NewestReportFrame(m_model), nullptr);
        std::ifstream is(std::filesystem::path(m_Dir.Folder() + c.m_pszFile), std::ios::binary);
        ASSERT_TRUE(is.good()) << c.m_sStart;
        std::string const s(std::istreambuf_iterator<char>(is), {});
        EXPECT_EQ(s.substr(0, c.m_sStart.size()), c.m_sStart);
    }
}

// The export of samples chooses the destination in its own dialog: the kind, the folder and
// the file type of the report destination stand below the export's switches.
TEST_F(SampleReportTest, TheExportDialogEditsItsDestination)
{
    // The hooks are global, so they are saved here and put back at the end of the test for
    // whatever runs next.
    SReportDestHooks const saved = GetReportDestHooks();
    InstallReportDestHooks();
    CScriptedInput input;
    m_model.SetInputSource(&input);
    CReportDest destination(CReportDest::eDestFile, CFileSpec(CStr(m_Dir.Folder() + L"*.XLS")), 1,
                            1, CReportDest::eFileXls, 1);
    NKyn::CExportOptions4170 options;
    std::unique_ptr<NKyn::CExportOptionsEditor> const pDlg =
        NKyn::CExportOptionsEditor::Create(true, true, &destination, options);
    std::vector<std::int64_t> shown;
    // The steps are queued before RunModal, which does not return until the dialog has closed. A
    // failed assertion in here leaves only the lambda; the queued key and click still run.
    input.Call(
        [&]
        {
            CWnd* pFocus = m_model.FromHandle(m_model.GetFocus());
            CWnd* pForm = pFocus ? pFocus->GetParent() : nullptr;
            ASSERT_NE(pForm, nullptr);
            for (int iId : {1360, 1361, 1362, 1443, 1446})
                ASSERT_NE(pForm->GetDlgItem(iId), nullptr) << iId;
            for (int iId : {1360, 1361, 1362})
                shown.push_back(pForm->GetDlgItem(iId)->SendMessage(eBmGetCheck));
            CWnd* pType = pForm->GetDlgItem(1446);
            shown.push_back(pType->SendMessage(eCbGetCount));
            shown.push_back(pType->SendMessage(eCbGetCurSel));
            std::wstring const sFolder = pForm->GetDlgItem(1443)->GetText();
            EXPECT_FALSE(sFolder.empty());
            // Position 0 means the shown folder is a leading part of the temporary one, so a
            // missing trailing separator still passes.
            EXPECT_EQ(std::wstring(m_Dir.Folder()).find(sFolder), 0u) << ToUtf8(sFolder);
            // The focus moves to the type list so that the Down key queued next lands there.
            m_model.SetFocus(pType->GetHandle());
        });
    // Moves the choice one entry on, from index 1, the workbook, to index 2, XML.
    input.Key(eVkDown);
    input.Click(1);
    EXPECT_TRUE(pDlg->RunModal());
    // Report file, workbook, XML and text: the PDF library is not beside the tests.
    EXPECT_EQ(shown, (std::vector<std::int64_t>{0, 0, 1, 4, 1}));
    // The dialog was given the destination's address and writes the choice back through it: the
    // type turns from eFileXls to eFileXml and the pattern's extension from .XLS to .XML.
    EXPECT_EQ(destination.m_eFileType, CReportDest::eFileXml);
    EXPECT_TRUE(destination.GetFileSpec().GetPath().Text().ends_with(L".XML"));
    SetReportDestHooks(saved);
}
} // namespace
