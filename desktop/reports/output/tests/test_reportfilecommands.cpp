// The unit menu's commands for chosen files: several sample files ask once where their
// reports go (form 1128) and each is reported there; Cancel ends the command; report files
// open each in its own window; the menu reaches the commands through what start-up installs.
#include "exportoptionseditor.h"
#include "filesubsystem.h"
#include "instrumentsystembase.h"
#include "reportdelivery.h"
#include "reportfilecommands.h"
#include "reportwindowtesting.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
// The commands run here with the file chooser and the sample reporter replaced by functions that
// answer from, and record into, the vectors below. The fixture installs both, writes two sample
// files into a temporary folder and puts the previous functions back at the end. A test fills
// s_chosen, queues input if a form is expected, and calls the command, which returns when it is
// done. What was asked is then in s_choices and what was sent in s_reported, while opened reports
// are found in the kept deliveries.
std::vector<CFileSpec> s_chosen;
std::vector<SReportFileChoice> s_choices;
std::vector<CFileSpec> Choose(SReportFileChoice const& choice)
{
    s_choices.push_back(choice);
    return s_chosen;
}
struct SReported
{
    CFileSpec m_file;
    CReportDest m_dest;
    bool m_fSingle;
};
std::vector<SReported> s_reported;
void Report(CFileSpec const& file, CReportDest const& dest, bool fSingle)
{
    // File and destination are stored as copies, so they can be examined after the command has
    // returned.
    s_reported.push_back({file, dest, fSingle});
}

class CCommandTestFiles : public CFileSubsystem
{
public:
    CCommandTestFiles() : CFileSubsystem(CStr(L"4175")) {}
};

class ReportFileCommands : public CProgramWindowTest
{
protected:
    // Sets up file types, file manager and instrument types before the samples, which are created
    // and saved through them.
    ReportFileCommands()
    {
        for (std::int16_t iType : {1401, 1402, 1403, 1404, 1405, 1419, 1420})
            m_Files.GetFileManager().AddApplicationName(iType, CStr(L"4175"));
        // A pointer into this fixture's own m_Files, which the destructor withdraws before that
        // member is destroyed.
        SetDocumentFileManager(&m_Files.GetFileManager());
        RegisterInstrumentTypes4170(CStr(L"4175"));
        RegisterDocumentTypes4170();
        m_pOldChooser = SetReportFileChooser(&Choose);
        m_pOldReporter = SetSampleFileReporter(&Report);
        // These lists and the kept deliveries outlive a test, so leftovers would upset the counts.
        s_reported.clear();
        s_chosen.clear();
        s_choices.clear();
        GetKeptReportDelivery().m_Deliveries.clear();
        for (wchar_t const* psz : {L"S1.SMP", L"S2.SMP"})
        {
            CFileSpec const path(CStr(m_Dir.Folder() + psz));
            std::unique_ptr<CCoordSubset> pSample(CreateSample4170(path, CCoordSubset::eModeEdit));
            // Saving with an empty spec writes to the path given at creation, where later tests
            // read the sample back.
            EXPECT_TRUE(pSample && pSample->Save(CFileSpec()) != 0);
            m_samples.push_back(path);
        }
    }
    ~ReportFileCommands() override
    {
        SetReportFileChooser(m_pOldChooser);
        SetSampleFileReporter(m_pOldReporter);
        GetKeptReportDelivery().m_Deliveries.clear();
        SetDocumentFileManager(nullptr);
    }
    // Finds a form by going through the hooks of the top-level windows, and gives the first one's
    // template id, or 0 when no form is open. It has to be called from a queued step, while the
    // form is up.
    int ActiveForm()
    {
        for (TWndHandle h : m_model.GetTopLevelWindows())
            if (CWnd* p = m_model.FromHandle(h))
                for (CWndHook* pHook : p->GetHooks())
                    if (auto* pDlg = dynamic_cast<CVXFormDialog*>(pHook))
                        return pDlg->GetTemplateId();
        return 0;
    }

    CTempDir m_Dir;
    CCommandTestFiles m_Files;
    TChooseReportFiles m_pOldChooser = nullptr;
    TReportSampleFile m_pOldReporter = nullptr;
    std::vector<CFileSpec> m_samples;
};

TEST_F(ReportFileCommands, SeveralSampleFilesGoWhereTheOptionsDialogSays)
{
    s_chosen = m_samples;
    int iForm = 0;
    m_input.Call([&] { iForm = ActiveForm(); });
    m_input.Click(1361); // the printer
    m_input.Click(eIdOk);
    ReportSampleFiles(0);
    EXPECT_EQ(iForm, CExportOptionsEditor::eFilesForm);
    // One call to the chooser covers both files.
    ASSERT_EQ(s_choices.size(), 1u);
    EXPECT_EQ(s_choices[0].m_uiTitleText, 2080u);
    EXPECT_EQ(s_choices[0].m_iKind, 3);
    EXPECT_TRUE(s_choices[0].m_fMustExist);
    ASSERT_EQ(s_reported.size(), 2u);
    for (std::size_t i = 0; i < s_reported.size(); ++i)
    {
        EXPECT_EQ(s_reported[i].m_file.GetPath(), m_samples[i].GetPath());
        EXPECT_EQ(s_reported[i].m_dest.m_eDestKind, CReportDest::eDestPrinter);
        // Both reports get the first sample's folder, though each keeps its own source file.
        EXPECT_EQ(s_reported[i].m_dest.GetFileSpec().GetFolder(), m_samples[0].GetFolder());
        EXPECT_FALSE(s_reported[i].m_fSingle);
    }
    EXPECT_EQ(m_input.Remaining(), 0u);
}

TEST_F(ReportFileCommands, CancelInTheOptionsEndsTheCommand)
{
    s_chosen = m_samples;
    m_input.Key(eVkEscape);
    ReportSampleFiles(0);
    EXPECT_TRUE(s_reported.empty());
}

TEST_F(ReportFileCommands, OneSampleFileGoesToTheScreenWithoutAsking)
{
    // No input is queued, as a single file must not bring up the options form.
    s_chosen = {m_samples[0]};
    ReportSampleFiles(0);
    ASSERT_EQ(s_reported.size(), 1u);
    EXPECT_EQ(s_reported[0].m_dest.m_eDestKind, CReportDest::eDestScreen);
    EXPECT_EQ(s_reported[0].m_dest.m_fReportActive, 1);
    EXPECT_TRUE(s_reported[0].m_fSingle);
}

TEST_F(ReportFileCommands, ReportFilesOpenEachInItsWindow)
{
    // Two report files, written from a sample's report kept by the delivery.
    std::unique_ptr<NKyn::CSample4170> pSample(dynamic_cast<NKyn::CSample4170*>(
        CreateSample4170(m_samples[0], CCoordSubset::eModeReadOnly)));
    ASSERT_NE(pSample, nullptr);
    pSample->ReportToDestination(
        CReportDest(CReportDest::eDestScreen, CFileSpec(), 1, 1, CReportDest::eFileXls, 1));
    ASSERT_EQ(GetKeptReportDelivery().m_Deliveries.size(), 1u);
    // Sharing ownership keeps the model alive when the deliveries are cleared below.
    std::shared_ptr<CReportModel> const pModel = GetKeptReportDelivery().m_Deliveries[0].m_pModel;
    std::vector<CFileSpec> reports;
    for (wchar_t const* psz : {L"A.REP", L"B.REP"})
    {
        reports.emplace_back(CStr(m_Dir.Folder() + psz));
        // Closed at the end of each pass, so the file is complete before the command opens it.
        std::ofstream os(reports.back().GetNativePath(), std::ios::binary);
        ASSERT_TRUE(pModel->WriteReportFile(os));
    }
    // The sample's own report must not be counted among the opened ones.
    GetKeptReportDelivery().m_Deliveries.clear();
    s_chosen = reports;
    s_choices.clear();
    OpenReportFiles(0);
    ASSERT_EQ(s_choices.size(), 1u);
    EXPECT_EQ(s_choices[0].m_sPattern, L"*.REP");
    EXPECT_EQ(s_choices[0].m_iFilterType, 29);
    auto const& kept = GetKeptReportDelivery().m_Deliveries;
    ASSERT_EQ(kept.size(), 2u);
    for (std::size_t i = 0; i < kept.size(); ++i)
    {
        EXPECT_TRUE(kept[i].m_bOpened);
        EXPECT_EQ(kept[i].m_sPath, reports[i].GetPath());
    }
}

TEST_F(ReportFileCommands, StartUpGivesTheUnitMenuTheCommands)
{
    InstallReportFileCommands();
    // The service-test files of this system: none loads until their library is installed.
    s_chosen = {m_samples[0]};
    ReportServiceTestFiles(0);
    // A file was chosen, yet nothing is delivered, because no loader for it is installed.
    EXPECT_TRUE(GetKeptReportDelivery().m_Deliveries.empty());
    ASSERT_EQ(s_choices.size(), 1u);
    EXPECT_EQ(s_choices[0].m_sPattern, L"*.ZEZ");
    EXPECT_EQ(s_choices[0].m_uiTitleText, 2092u);
    // The families' own patterns once the service tests give them.
    SetServiceTestPatterns([](int i) { return CStr(i == 1 ? L"*.ZEZ-067" : L"*.ZEZ"); });
    s_choices.clear();
    ReportServiceTestFiles(1);
    ASSERT_EQ(s_choices.size(), 1u);
    EXPECT_EQ(s_choices[0].m_sPattern, L"*.ZEZ-067");
    // Both settings are process-wide and would otherwise reach the tests that follow.
    SetServiceTestPatterns(nullptr);
    CInstrumentSystemBase::SetReportFileCommands({});
}
} // namespace
