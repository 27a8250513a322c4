#include "exportoptions4170.h"

#include "appmainwnd.h"
#include "audittrail.h"
#include "checkfield.h"
#include "coordsubset.h"
#include "mainframebase.h"
#include "reportdelivery.h"
#include "reportdesthooks.h"
#include "reportmodel.h"
#include "samplebase.h"

#include <algorithm>

namespace NKyn
{
namespace
{
bool AnyMatches(std::vector<CFileSpec> const& files, wchar_t const* pszPattern)
{
    CStr const sPattern(pszPattern);
    return std::any_of(files.begin(), files.end(),
                       [&](CFileSpec const& f) { return f.HasExtensionOf(sPattern); });
}
} // namespace

void CExportOptions4170::UnpackFlags()
{
    m_fCycleTables = (m_usExtra & 0x1) != 0;
    m_fP1Traces = (m_usExtra & 0x2) != 0;
    m_fP2Traces = (m_usExtra & 0x4) != 0;
}

void CExportOptions4170::PackFlags()
{
    m_usExtra = static_cast<std::uint16_t>((m_fCycleTables ? 0x1 : 0) | (m_fP1Traces ? 0x2 : 0) |
                                           (m_fP2Traces ? 0x4 : 0));
}

bool CExportOptions4170::IsResultSectionOn(int iIndex) const
{
    switch (iIndex)
    {
    case eCycleTables:
        return m_fCycleTables;
    case eP1Traces:
        return m_fP1Traces;
    case eP2Traces:
        return m_fP2Traces;
    default:
        return false;
    }
}

CExportOptionsEditor::CExportOptionsEditor(int iTemplateId, CExportOptions4170& options)
    : CMessageFormDlg(GetAppMainWnd(), iTemplateId), m_Options(options),
      m_pBackup(std::make_unique<CExportOptions4170>(options))
{
}

std::unique_ptr<CExportOptionsEditor> CExportOptionsEditor::Create(bool fEnableConditions,
                                                                   bool fEnableSampleParts,
                                                                   CReportDest* pDestination,
                                                                   CExportOptions4170& options)
{
    std::unique_ptr<CExportOptionsEditor> pDlg(new CExportOptionsEditor(
        pDestination ? eFormWithDestination : eFormWithoutDestination, options));
    auto addCheck = [&](int iId, bool* pfBound, bool fEnable)
    {
        auto* pField = new CVXCheckField(iId, pfBound);
        pDlg->AddField(pField);
        pField->Enable(fEnable);
    };
    addCheck(eConditionsCheck, &options.m_afFlags[CExportOptions::eConditionsFlag],
             fEnableConditions);
    addCheck(eCycleTablesCheck, &options.m_fCycleTables, fEnableSampleParts);
    addCheck(eP1TracesCheck, &options.m_fP1Traces, fEnableSampleParts);
    addCheck(eP2TracesCheck, &options.m_fP2Traces, fEnableSampleParts);
    addCheck(eSampleLogCheck, &options.m_afFlags[CExportOptions::eSampleLogFlag],
             fEnableSampleParts);
    addCheck(eLabelsCheck, &options.m_afFlags[CExportOptions::eLabelsFlag], true);
    if (pDestination)
        if (CSubEditor* pSub = CreateReportDestSubEditorHooked(*pDestination, pDlg.get()))
            pDlg->AddSubEditor(pSub);
    return pDlg;
}

bool CExportOptionsEditor::OnCancelQuery()
{
    m_Options = *m_pBackup;
    return true;
}

bool ReadCollDataExportFlags(CExportOptions* pOptions, SCollDataExportFlags& flags)
{
    auto const* p = dynamic_cast<CExportOptions4170 const*>(pOptions);
    if (!p)
        return false;
    flags.m_fLabels = p->ShowsLabels();
    for (int i = 0; i < 3; ++i)
        flags.m_afInstrument[i] = p->IsResultSectionOn(i);
    return true;
}

bool ExportSamples(std::vector<CFileSpec> const& files, CReportDest& destination,
                   CExportOptions& /*unused*/)
{
    bool const fHasSample = AnyMatches(files, L"*.SMP");
    bool const fHasMethod = AnyMatches(files, L"*.MTH");
    CExportOptions4170 options;
    options.LoadSettings(destination);
    bool fEnableConditions = true;
    if (!fHasSample && !fHasMethod)
    {
        options.SetFlags(0);
        options.m_afFlags[CExportOptions::eLabelsFlag] = true;
        options.m_afFlags[CExportOptions::eConditionsFlag] = true;
        fEnableConditions = false;
    }
    {
        std::unique_ptr<CExportOptionsEditor> const pDlg =
            CExportOptionsEditor::Create(fEnableConditions, fHasSample, &destination, options);
        if (!pDlg->RunModal())
            return false;
    }
    // A method holds no run and no log: its choice is not what the next sample export wants.
    if (fHasSample)
        options.SaveSettings(destination);
    CMainFrameBase* pMain = GetMainFrame();
    if (!pMain)
        return false;
    std::unique_ptr<CWaitCursor> const pWait = MakeMainWaitCursor();
    CWnd* pMainWnd = pMain->GetSafeWnd();
    TWndHandle const hMain = pMainWnd ? pMainWnd->GetHandle() : TWndHandle{};
    for (CFileSpec const& file : files)
    {
        std::unique_ptr<CCoordSubset> const pDocument(
            OpenDocumentFile(file, CCoordSubset::eModeReadOnly, 0));
        if (!pDocument)
            continue;
        auto pModel = std::make_shared<CReportModel>();
        CStr const sName(FormatFromStringId(CSampleBase::eTextReportTitle) %
                         file.GetFileName().Text());
        CReportTypeData* pType = pModel->AddReportType(sName);
        pDocument->AddReportParameters(*pModel, pType, &options, nullptr);
        ShowReportAtDestination(hMain, pModel, destination, pDocument->GetFileSpec());
    }
    return true;
}
} // namespace NKyn
