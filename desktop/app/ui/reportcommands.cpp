#include "reportcommands.h"

#include "audittrail.h"
#include "container.h"
#include "coordsubset.h"
#include "defaults.h"
#include "exportoptions.h"
#include "filefilterlist.h"
#include "filelistreport.h"
#include "filemanager.h"
#include "fileselector.h"
#include "fileselectorinfo.h"
#include "fileselectparams.h"
#include "filesubsystem.h"
#include "framehooks.h"
#include "mainframebase.h"
#include "msgbox.h"
#include "reportdelivery.h"
#include "reportdest.h"
#include "reportlogdlg.h"

#include <algorithm>
#include <map>
#include <memory>

namespace
{
constexpr int s_iSampleKind = 1;
constexpr int s_iListKind = 7;
constexpr int s_iReportFileKind = 10;
constexpr int s_iImportKind = 15;
constexpr int s_iOpenReportsMode = 1;
constexpr int s_iExportMode = 3;
constexpr int s_iReportSamplesMode = 5;
constexpr int s_iListMode = 7;
constexpr int s_iImportMode = 10;
constexpr int s_iCompactChars = 54;
constexpr std::uint16_t s_uwLastSubIndex = 10000;

bool RunReportLogDlg(CWnd* pParent, unsigned int uTemplate, CReportDest& destination,
                     CStr const& /*sCaption*/, TTime64& tStart)
{
    CReportLogDlg dlg(pParent, static_cast<int>(uTemplate), destination, nullptr, eAuditTrailText);
    if (!dlg.RunModal())
        return false;
    tStart = dlg.GetStartTime();
    return true;
}

TRunReportLogDialog& ReportLogDialogRunner()
{
    static TRunReportLogDialog s_pfn = &RunReportLogDlg;
    return s_pfn;
}

std::vector<CStr> ChosenPaths(CFileSelector const& selector)
{
    std::vector<CStr> paths = selector.GetSelectedPaths();
    if (paths.empty() && !selector.GetChosenPath().IsEmpty())
        paths.push_back(selector.GetChosenPath());
    return paths;
}

CCoordSubset* ActiveSample(CMainFrameBase& frame)
{
    CContainer* pFrame = frame.GetActiveDocumentFrame(0, false);
    CCoordSubset* pPart = pFrame ? pFrame->GetSubset() : nullptr;
    CFrameSamples* pSamples = GetFrameSamples();
    return pPart && pSamples && pSamples->IsSample(*pPart) ? pPart : nullptr;
}

CReportDest MakeScreenDestination(CFileSpec const& file)
{
    return CReportDest(CReportDest::eDestScreen, file, 1, 1,
                       static_cast<CReportDest::EReportFileType>(1), 1);
}

bool AskToReplace(CFileSpec const& target, bool& fCancelled)
{
    CMsgBox box;
    CMainFrameBase* pFrame = GetMainFrame();
    box.AskYesNoCancel(CStr(FormatFromStringId(eReplaceFileText) % target.GetPath().Text()),
                       pFrame ? pFrame->GetSafeWnd() : nullptr);
    fCancelled = box.IsCancel();
    if (!box.IsYes())
        return false;
    target.RemoveFile(); // a file that is already gone counts as deleted
    return true;
}
} // namespace

void SetReportLogDialogRunner(TRunReportLogDialog pfnRun)
{
    ReportLogDialogRunner() = pfnRun ? pfnRun : &RunReportLogDlg;
}

CFileSpec CMainFrameBase::GetKindFolderSpec(int iKind, CStr const& sPattern)
{
    CFileSpec spec;
    if (g_pFileSubsystem)
        spec.SetFolder(g_pFileSubsystem->GetSelectorInfo(iKind).GetSpec().GetFolder());
    spec.SetFileName(sPattern);
    return spec;
}

int CMainFrameBase::OnReportSamples(zEvent*)
{
    if (!g_pFileSubsystem)
        return 1;
    CFileSpec start = GetKindFolderSpec(s_iSampleKind, CStr(L"*.SMP"));
    if (CCoordSubset* pSample = ActiveSample(*this))
        if (GetStatusMask(static_cast<std::uint16_t>(pSample->GetSubsetId())) &
            GetFrameSamples()->GetStatus(*pSample))
            start = pSample->GetFileSpec();
    // "*.RPT" names the reports to write; the selector lists samples, so it starts at the
    // sample: started at "*.RPT" it would take no sample's name.
    CFileSpec defaultPath = start;
    defaultPath.SetFileName(CStr(L"*.RPT"));

    SFileSelectParams params = GetFileSelectParams(s_iReportSamplesMode);
    params.LoadTitle(eReportTitleText);
    // Id 2245 heads the instrument log's event column; the report button shares export's.
    params.LoadOkText(eExportOkText);
    params.SetReportPattern(defaultPath.GetPath());
    auto const itMasked = std::find_if(m_mapStatusMasks.begin(), m_mapStatusMasks.end(),
                                       [](auto const& entry) { return entry.second != 0; });
    if (itMasked != m_mapStatusMasks.end())
        if (auto const itKind = m_mapKinds.find(itMasked->first); itKind != m_mapKinds.end())
            params.SetPattern(itKind->second.m_sPattern);
    params.SetShowColumn1640(true);
    params.SetShowColumn1641(true);
    params.SetMultiSelect(true);
    params.SetReportPattern(defaultPath.GetPath());

    CFileSelector selector(params, start.GetPath(),
                           &g_pFileSubsystem->GetSelectorInfo(s_iSampleKind),
                           static_cast<std::uint32_t>(m_nStatusMask), CStr(), GetSafeWnd());
    selector.IgnoreStatus();
    if (!selector.Run())
        return 1;
    if (CFrameSamples* pSamples = GetFrameSamples())
    {
        auto const paths = ChosenPaths(selector);
        for (CStr const& sPath : paths)
            pSamples->ReportSampleFile(CFileSpec(sPath), selector.GetReportDest(),
                                       paths.size() == 1);
    }
    return 1;
}

int CMainFrameBase::OnExportSamples(zEvent*)
{
    if (!g_pFileSubsystem || m_mapExporters.empty())
        return 1;
    CFileSpec defaultPath = GetKindFolderSpec(s_iSampleKind, CStr(L"*.SMP"));
    if (CCoordSubset* pSample = ActiveSample(*this))
        if (GetFrameSamples()->GetStatus(*pSample) != 0)
            defaultPath = pSample->GetFileSpec();

    SFileSelectParams params = GetFileSelectParams(s_iExportMode);
    params.LoadOkText(eExportOkText);
    params.LoadTitle(eExportTitleText);
    params.SetReportDestination(false);
    params.SetReportPattern(defaultPath.GetPath());
    params.SetShowColumn1640(true);
    params.SetMustExist(true);
    CFileSelector selector(params, defaultPath.GetPath(),
                           &g_pFileSubsystem->GetSelectorInfo(s_iSampleKind), 0, CStr(),
                           GetSafeWnd());
    AddDocumentFilters(&selector);
    if (!selector.Run())
        return 1;

    std::vector<CFileSpec> files;
    for (CStr const& sPath : ChosenPaths(selector))
        files.emplace_back(sPath);
    ExportSampleFiles(files);
    return 1;
}

void CMainFrameBase::ExportSampleFiles(std::vector<CFileSpec> const& files)
{
    std::map<int, std::vector<CFileSpec>> groups;
    for (CFileSpec const& path : files)
    {
        int const iApplication = GetApplicationNumber(path);
        if (m_mapExporters.count(iApplication))
            groups[iApplication].push_back(path);
    }
    CReportDest destination = MakeScreenDestination(CFileSpec());
    CExportOptions options;
    for (auto const& [iApplication, group] : groups)
    {
        TExporter const& exporter = m_mapExporters.at(iApplication);
        if (exporter && !exporter(group, destination, options))
            break;
    }
}

int CMainFrameBase::OnOpenReports(zEvent*)
{
    if (!g_pFileSubsystem)
        return 1;
    SFileSelectParams params = GetFileSelectParams(s_iOpenReportsMode);
    params.LoadTitle(eOpenReportsTitleText);
    params.SetPattern(CStr(L"*.REP"));
    params.SetMustExist(true);
    CFileSelectorInfo& info = g_pFileSubsystem->GetSelectorInfo(s_iReportFileKind);
    CFileSpec start;
    start.SetFolder(info.GetSpec().GetFolder());
    CFileSelector selector(params, start.GetPath(), &info, 0, CStr(), GetSafeWnd());
    if (!selector.Run())
        return 1;
    for (CStr const& sPath : ChosenPaths(selector))
        OpenReportFile(sPath);
    return 1;
}

int CMainFrameBase::OnListFiles(zEvent*)
{
    if (!g_pFileSubsystem)
        return 1;
    CFileSpec start = GetKindFolderSpec(s_iSampleKind, CStr(L"*.SMP"));
    CContainer* pActive = GetActiveDocumentFrame(0, false);
    CCoordSubset* pActivePart = pActive ? pActive->GetSubset() : nullptr;
    bool const fActiveHasName = pActivePart && !pActivePart->GetFileSpec().GetFileName().IsEmpty();
    if (pActivePart && pActivePart->GetFileSpec().GetExtension() == start.GetExtension())
        start = pActivePart->GetFileSpec();
    CFileSpec output = start;
    output.SetFileName(CStr(L"LIST.LST"));

    SFileSelectParams params = GetFileSelectParams(s_iListMode);
    params.LoadTitle(eListTitleText);
    params.LoadOkText(eListOkText);
    params.SetShowColumn1640(true);
    params.SetShowColumn1641(true);
    params.SetReportPattern(output.GetPath());
    CFileSelector selector(params, start.GetPath(), &g_pFileSubsystem->GetSelectorInfo(s_iListKind),
                           0, CStr(), GetSafeWnd());
    AddRegisteredFilters(&selector);
    if (!fActiveHasName)
        selector.ApplyMultiSelect();
    if (!selector.Run())
        return 1;
    std::vector<CFileSpec> files;
    for (CStr const& sPath : ChosenPaths(selector))
        files.emplace_back(sPath);
    MakeFileListReport(CStr(L"List Files"), files, selector.GetReportDest());
    return 1;
}

int CMainFrameBase::OnAuditTrail(zEvent*)
{
    TRunReportLogDialog const pfnRun = ReportLogDialogRunner();
    if (!pfnRun)
        return 1;
    CFileSpec file;
    file.SetFolder(CDefaults::Instance().m_strProgramFolder);
    file.SetFileName(CStr(L"audit-trail.*"));
    CReportDest destination = MakeScreenDestination(CFileSpec());
    destination.SetFile(file);
    TTime64 tStart = 0;
    if (!pfnRun(GetSafeWnd(), eReportLogTemplate, destination,
                CStr(static_cast<unsigned int>(eAuditTrailText)), tStart))
        return 1;
    MakeAuditTrailReport(destination, SDateTime(tStart));
    return 1;
}

int CMainFrameBase::OnImportDataFiles(zEvent*)
{
    if (!g_pFileSubsystem)
        return 1;
    SFileSelectParams params = GetFileSelectParams(s_iImportMode);
    CFileSpec source = GetKindFolderSpec(s_iImportKind, CStr());
    source.SetFileName(CFileFilterList(params).GetPattern(0));
    CFileSpec targetFolder = GetKindFolderSpec(s_iSampleKind, CStr(L"*.SMP"));
    params.SetReportPattern(targetFolder.GetPath());
    CFileSelector selector(params, source.GetPath(),
                           &g_pFileSubsystem->GetSelectorInfo(s_iImportKind), 0,
                           CStr(static_cast<unsigned int>(eImportExtraText)), GetSafeWnd());
    if (!selector.Run())
        return 1;
    std::vector<CStr> const paths = ChosenPaths(selector);
    if (paths.empty())
        return 1;
    CStr const sFolder = CFileSpec(paths.front()).GetFolder();
    targetFolder.SetFolder(sFolder);
    g_pFileSubsystem->GetSelectorInfo(s_iImportKind).SetDirectory(sFolder);
    g_pFileSubsystem->GetSelectorInfo(s_iSampleKind).SetDirectory(sFolder);

    ImportFiles(ChooseImportTargets(paths, targetFolder));
    return 1;
}

std::vector<std::pair<CFileSpec, CFileSpec>>
CMainFrameBase::ChooseImportTargets(std::vector<CStr> const& paths, CFileSpec const& targetFolder)
{
    std::vector<std::pair<CFileSpec, CFileSpec>> pairs;
    for (CStr const& sPath : paths)
    {
        CFileSpec const from(sPath);
        CFileSpec target = targetFolder;
        target.SetFileName(from.GetName() + CStr(L".SMP"));
        // A sample chosen as its own source would be deleted before it is read.
        if (target == from)
        {
            CMsgBox().Post(FormatImportFailure(from, target, CStr()));
            continue;
        }
        if (CContainer* pShown = FindOpenDocument(target))
            if (!pShown->Close(false))
                continue;
        if (target.FileExists())
        {
            bool fCancelled = false;
            if (!AskToReplace(target, fCancelled))
            {
                if (fCancelled)
                    break;
                continue;
            }
        }
        pairs.emplace_back(from, target);
    }
    return pairs;
}

void CMainFrameBase::ImportFiles(std::vector<std::pair<CFileSpec, CFileSpec>> const& pairs)
{
    CStr sReport;
    bool fChanged = false;
    for (auto const& [from, unsuffixed] : pairs)
    {
        std::uint16_t uwType = 0;
        CFileSpec target = unsuffixed;
        std::uint16_t const uwCount = ImportDataFile(from, 0, target, sReport, fChanged, uwType);
        for (std::uint16_t uw = 1; uw < uwCount && uw < s_uwLastSubIndex; ++uw)
        {
            target = unsuffixed;
            ImportDataFile(from, uw, target, sReport, fChanged, uwType);
        }
        if (uwType != 0)
            if (CCoordSubset* pPart = CreateDocumentForType(uwType, target, 4, true))
                OpenNewDocumentEditor(pPart);
    }
    if (!sReport.IsEmpty())
        CMsgBox().Post(sReport);
}

bool OpenReportFile(CStr const& sPath)
{
    CMainFrameBase* pFrame = GetMainFrame();
    if (OpenReportFile(pFrame ? pFrame->GetSafeHwnd() : TWndHandle{}, sPath))
        return true;
    CMsgBox().Show(CStr(FormatFromStringId(eNoReportText) % sPath.Text()),
                   pFrame ? pFrame->GetSafeWnd() : nullptr);
    return false;
}

int GetApplicationNumber(CFileSpec const& path)
{
    if (!g_pFileSubsystem)
        return 0;
    CFileManager& manager = g_pFileSubsystem->GetFileManager();
    CStr const sName = manager.GetCachedAttribute(path, 0);
    return sName.IsEmpty() ? 0 : manager.FindApplicationType(sName);
}

CStr FormatImportFailure(CFileSpec const& source, CFileSpec const& target, CStr const& sExtra)
{
    CStr sText(FormatFromStringId(eImportFailedText) %
               source.GetCompactText(s_iCompactChars).Text() %
               target.GetCompactText(s_iCompactChars).Text());
    if (!sExtra.IsEmpty())
        sText += CStr(L" ") + sExtra;
    sText += CStr(L"\r\n");
    return sText;
}

std::uint16_t ImportDataFile(CFileSpec const& source, std::uint16_t uwIndex, CFileSpec& target,
                             CStr& sReport, bool& fChanged, std::uint16_t& uwTypeOut)
{
    uwTypeOut = 0;
    // An existing target is never written over here; the command asked about it before.
    if (target.FileExists() || uwIndex > s_uwLastSubIndex)
    {
        sReport += FormatImportFailure(source, target, CStr());
        return 0;
    }
    CStr const sExtension = source.GetExtension();
    std::uint16_t uwType = 300;
    if (sExtension.CompareNoCase(CStr(L".SAA")) == 0)
        uwType = 907;
    else if (sExtension.CompareNoCase(CStr(L".ICCS")) == 0)
        uwType = 901;
    bool const fConverted = uwType != 300;

    std::unique_ptr<CCoordSubset> pPart(CreateDocumentForType(uwType, target, 4, true));
    CFrameSamples* pSamples = GetFrameSamples();
    if (!pPart || !pPart->IsLoaded() || !pSamples || !pSamples->IsSample(*pPart))
        return 0;
    CStr sError;
    std::uint16_t const uwCount = pSamples->ImportSample(*pPart, sError, source, uwIndex);
    if (sError.IsEmpty() && uwCount == 0)
        return 0;
    if (uwCount > 1)
    {
        target.SetName(target.GetName() + CStr(MakeFormat(CStr(L"-%d")) % uwIndex));
        target.SetExtension(CStr(L".SMP"));
        if (target.FileExists())
        {
            bool fCancelled = false;
            if (!AskToReplace(target, fCancelled))
                return uwCount;
        }
    }
    if (uwCount != 0)
    {
        if (pPart->GetTitle().IsEmpty())
        {
            // One pass: a name holding "$" itself must not be replaced again.
            std::wstring sTitle = CStr(static_cast<unsigned int>(eImportExtraText)).Text();
            std::wstring const sName = target.GetName().Text();
            for (std::size_t ui = sTitle.find(L'$'); ui != std::wstring::npos;
                 ui = sTitle.find(L'$', ui + sName.size()))
                sTitle.replace(ui, 1, sName);
            pPart->SetTitle(CStr(sTitle.c_str()));
        }
        pPart->Save(target);
    }
    if (!sError.IsEmpty())
    {
        fChanged = true;
        sReport += FormatImportFailure(source, target, sError);
    }
    else if (!fConverted)
        sReport +=
            CStr(FormatFromStringId(eImportedText) % source.GetCompactText(s_iCompactChars).Text() %
                 target.GetCompactText(s_iCompactChars).Text()) +
            CStr(L"\r\n");
    uwTypeOut = fConverted && uwCount != 0 ? uwType : 0;
    return uwCount;
}
