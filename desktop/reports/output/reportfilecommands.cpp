/*
 * Carries out the menu-level commands on report files: listing or reporting service tests,
 * reporting sample files and opening saved reports. Each command first gets its files from a
 * replaceable chooser, by default the file selector, and ends quietly when none come back. The two
 * reporting commands also ask for one common destination when several files are chosen, then go
 * through the files one by one. The chooser, the sample reporter and the service test reports are
 * held in static pointers that fall back to built-in defaults, so the commands call them without a
 * null test.
 */
#include "reportfilecommands.h"

#include "exportoptionseditor.h"
#include "filelistreport.h"
#include "fileselector.h"
#include "fileselectorinfo.h"
#include "fileselectparams.h"
#include "filesubsystem.h"
#include "hookregistry.h"
#include "instrumentsystembase.h"
#include "mainframebase.h"
#include "reportcommands.h"
#include "reportdelivery.h"
#include "reportdest.h"
#include "samplebase.h"

#include <memory>

namespace
{
constexpr int s_iServiceTestKind = 3;
constexpr int s_iReportFileKind = 4;
constexpr int s_iReportFileType = 29;
constexpr int s_iMultipleSelectMode = 3;

TServiceTestPattern g_pfnServiceTestPattern = nullptr;
NHooks::CRegistration const s_hookServiceTestPatterns("SetServiceTestPatterns",
                                                      &g_pfnServiceTestPattern);

class CNoServiceTests : public IServiceTestReports
{
public:
    CStr GetServiceTestPattern(int iFamily) override
    {
        return g_pfnServiceTestPattern ? g_pfnServiceTestPattern(iFamily) : CStr(L"*.ZEZ");
    }
    bool BuildServiceTestReports(int, CFileSpec const&, CReportModel&) override { return false; }
};

CNoServiceTests s_noServiceTests;
IServiceTestReports* s_pServiceTests = &s_noServiceTests;
// The stand-in finds no files and builds no report: it is not counted as installed.
NHooks::CRegistration const
    s_hookServiceTestReports("SetServiceTestReports",
                             [] { return s_pServiceTests != &s_noServiceTests; });

std::vector<CFileSpec> ChooseWithSelector(SReportFileChoice const& choice)
{
    std::vector<CFileSpec> files;
    // With no selector entry for this kind the result is empty, which callers treat like a
    // cancelled choice.
    if (!g_pFileSubsystem || !g_pFileSubsystem->HasSelectorInfo(choice.m_iKind))
        return files;
    CFileSelectorInfo& info = g_pFileSubsystem->GetSelectorInfo(choice.m_iKind);
    SFileSelectParams params = GetFileSelectParams(s_iMultipleSelectMode);
    params.LoadTitle(choice.m_uiTitleText);
    params.SetPattern(choice.m_sPattern);
    params.SetMustExist(choice.m_fMustExist);
    params.SetReportDestination(false);
    // The selector opens in the folder held by its entry, with the pattern in place of a file
    // name.
    CFileSpec start;
    start.SetFolder(info.GetSpec().GetFolder());
    start.SetFileName(choice.m_sPattern);
    CMainFrameBase* pMain = GetMainFrame();
    CFileSelector selector(params, start.GetPath(), &info, 0, CStr(),
                           pMain ? pMain->GetSafeWnd() : nullptr);
    // A negative type means no filter.
    if (choice.m_iFilterType >= 0)
        selector.AddTypeFilter(choice.m_iFilterType);
    if (choice.m_iSecondFilterType >= 0)
        selector.AddTypeFilter(choice.m_iSecondFilterType);
    selector.ApplyMultiSelect();
    if (!selector.Run())
        return files;
    std::vector<CStr> paths = selector.GetSelectedPaths();
    // When no selection list comes back, the single chosen path is used, so one file still gives a
    // list of one.
    if (paths.empty() && !selector.GetChosenPath().IsEmpty())
        paths.push_back(selector.GetChosenPath());
    for (CStr const& s : paths)
        files.emplace_back(s);
    return files;
}

// The only file chosen is the one sample the user asked to see reported.
void ReportOneSampleFile(CFileSpec const& file, CReportDest const& destination, bool fSingle)
{
    CSampleBase::ReportSampleFile(file, destination, fSingle, fSingle);
}

TChooseReportFiles s_pfnChoose = &ChooseWithSelector;
TReportSampleFile s_pfnReportSample = &ReportOneSampleFile;

CReportDest FreshScreenDestination()
{
    // Every command starts from a new record, so a destination picked for one run does not carry
    // over to the next.
    return CReportDest(CReportDest::eDestScreen, CFileSpec(), 1, 1, CReportDest::eFileXls, 1);
}

TWndHandle MainHandle()
{
    CMainFrameBase* pMain = GetMainFrame();
    CWnd* pWnd = pMain ? pMain->GetSafeWnd() : nullptr;
    return pWnd ? pWnd->GetHandle() : TWndHandle{};
}

std::vector<CFileSpec> ChooseServiceTests(int iFamily, unsigned int uiTitle, bool fFiltered)
{
    SReportFileChoice choice;
    choice.m_uiTitleText = uiTitle;
    choice.m_iKind = s_iServiceTestKind;
    choice.m_sPattern = GetServiceTestReports().GetServiceTestPattern(iFamily);
    choice.m_fMustExist = fFiltered;
    return s_pfnChoose(choice);
}

// The files, and with several of them where they all go, asked once. False when the user
// chose none or cancelled.
bool ChooseFilesAndDestination(int iFamily, unsigned int uiTitle, bool fFiltered,
                               std::vector<CFileSpec>& files, CReportDest& destination)
{
    files = ChooseServiceTests(iFamily, uiTitle, fFiltered);
    if (files.empty())
        return false;
    // A single file keeps the destination passed in, which both callers set to the screen. One
    // file therefore asks nothing, and two or more bring up the dialog.
    if (files.size() < 2)
        return true;
    CFileSpec spec;
    // The dialog starts from the first file's folder, whatever folders the others are in.
    spec.SetFolder(files.front().GetFolder());
    spec.SetFileName(CStr(L"*.*"));
    destination.SetFile(spec);
    CExportOptions options;
    return RunExportOptionsDialog(destination, options, false, false, false,
                                  CExportOptionsEditor::eFilesForm, CStr());
}
} // namespace

void SetServiceTestPatterns(TServiceTestPattern pfn)
{
    g_pfnServiceTestPattern = pfn;
}

void SetServiceTestReports(IServiceTestReports* pReports)
{
    s_pServiceTests = pReports ? pReports : &s_noServiceTests;
}

IServiceTestReports& GetServiceTestReports()
{
    return *s_pServiceTests;
}

TChooseReportFiles SetReportFileChooser(TChooseReportFiles pfnChoose)
{
    // The old function is returned so that a caller can put it back later; null selects the file
    // selector again.
    TChooseReportFiles const pfnOld = s_pfnChoose;
    s_pfnChoose = pfnChoose ? pfnChoose : &ChooseWithSelector;
    return pfnOld;
}

std::vector<CFileSpec> ChooseReportFiles(SReportFileChoice const& choice)
{
    return s_pfnChoose(choice);
}

TReportSampleFile SetSampleFileReporter(TReportSampleFile pfnReport)
{
    TReportSampleFile const pfnOld = s_pfnReportSample;
    s_pfnReportSample = pfnReport ? pfnReport : &ReportOneSampleFile;
    return pfnOld;
}

void ListServiceTestFiles(int iFamily)
{
    // The last argument ends up as the must-exist flag of the choice, not as a type filter.
    std::vector<CFileSpec> const files = ChooseServiceTests(iFamily, eListServiceTestTitle, false);
    if (files.empty())
        return;
    CStr sTitle(eListServiceTestTitle);
    sTitle += CStr(L" - ");
    // The title names only the first file's folder, as in "title - folder". The front element
    // exists because an empty list has already returned.
    sTitle += files.front().GetFolder();
    MakeFileListReport(sTitle, files, FreshScreenDestination());
}

void ReportServiceTestFiles(int iFamily)
{
    std::vector<CFileSpec> files;
    CReportDest destination = FreshScreenDestination();
    if (!ChooseFilesAndDestination(iFamily, eReportServiceTestTitle, false, files, destination))
        return;
    for (CFileSpec const& file : files)
    {
        // Each file gets a model of its own, held by a shared pointer that is passed on for
        // display. A file whose reports cannot be built is passed over and the loop goes on.
        auto pModel = std::make_shared<CReportModel>();
        if (GetServiceTestReports().BuildServiceTestReports(iFamily, file, *pModel))
            ShowReportAtDestination(MainHandle(), pModel, destination, file);
    }
}

void ReportSampleFiles(int iFamily)
{
    std::vector<CFileSpec> files;
    CReportDest destination = FreshScreenDestination();
    if (!ChooseFilesAndDestination(iFamily, eReportSampleFilesTitle, true, files, destination))
        return;
    // The last argument is true only for a lone file; the default reporter hands it on twice to
    // ReportSampleFile.
    for (CFileSpec const& file : files)
        s_pfnReportSample(file, destination, files.size() == 1);
}

void OpenReportFiles(int /*iFamily*/)
{
    SReportFileChoice choice;
    choice.m_uiTitleText = eOpenReportFilesTitle;
    choice.m_iKind = s_iReportFileKind;
    choice.m_sPattern = CStr(L"*.REP"); // the files it opens, not spreadsheets
    choice.m_iFilterType = s_iReportFileType;
    choice.m_fMustExist = true;
    // The returned list lives until the loop ends, and an empty one opens nothing.
    for (CFileSpec const& file : s_pfnChoose(choice))
        OpenReportFile(file.GetPath());
}

void InstallReportFileCommands()
{
    // The commands reach the instrument system only through this table, so it must be set before
    // they are used from there.
    CInstrumentSystemBase::SReportFileCommands commands;
    commands.m_pfnReportSampleFiles = &ReportSampleFiles;
    commands.m_pfnOpenReportFiles = &OpenReportFiles;
    commands.m_pfnReportServiceTests = &ReportServiceTestFiles;
    commands.m_pfnListServiceTestFiles = &ListServiceTestFiles;
    CInstrumentSystemBase::SetReportFileCommands(commands);
}
