#include "servicetests.h"

#include "framehooks.h"
#include "instinit4170.h"
#include "instrumentsystembase.h"
#include "msgbox.h"
#include "probdiag.h"
#include "reportfilecommands.h"
#include "reportmodel.h"
#include "schedstart.h"
#include "scranlstep.h"
#include "scrcontroller.h"
#include "scrfamily.h"
#include "scrlogmonitor.h"
#include "scrrpteditors.h"
#include "scrrptlistedit.h"
#include "scrsample.h"
#include "scrschedule.h"
#include "scrstepeditors.h"
#include "scrsummaryeditors.h"

namespace
{
CStr ServiceTestPattern(int iFamily)
{
    return GetServiceTestPattern(static_cast<std::uint32_t>(iFamily));
}

class CServiceTestReports : public IServiceTestReports
{
public:
    CStr GetServiceTestPattern(int iFamily) override { return ServiceTestPattern(iFamily); }
    bool BuildServiceTestReports(int iFamily, CFileSpec const& file, CReportModel& model) override
    {
        // One that does not open has shown why.
        CScrSample document(static_cast<std::uint32_t>(iFamily), GetDocumentFileManager(), file,
                            CCoordSubset::eModeReadOnly, true);
        if (!document.IsOpened())
            return false;
        model.SetTitle(CStr(CSampleBase::eTextSampleReport) +
                       file.GetCompactText(CSampleBase::eCompactPathChars));
        document.GenerateReports(model);
        if (!model.GetReportTypes().empty())
            return true;
        CMsgBox().Show(
            CStr(FormatFromStringId(CSampleBase::eTextNoReportMade) % file.GetPath().Text()));
        return false;
    }
};

CServiceTestReports s_reports;

bool EditServiceTestReport(CScrRpt& report, CWnd* pParent, CScrRecTableList const& tables)
{
    if (auto* pData = dynamic_cast<CScrRptData*>(&report))
        return EditScrRptData(*pData, pParent, tables);
    if (auto* pSummary = dynamic_cast<CScrRptSummary*>(&report))
        return EditScrRptSummary(*pSummary, pParent, &tables);
    return false;
}
} // namespace

void InstallServiceTests()
{
    SetScriptCatalogueRegistration(&RegisterScriptCatalogue);
    SetScriptLogFactory(&CScrLogMonitor::Create);
    SetServiceTestPatterns(&ServiceTestPattern);
    SetServiceTestReports(&s_reports);
    SetServiceTestDocumentsRegistration(&RegisterServiceTestDocuments);
    CInstrumentSystemBase::SetServiceTestDocumentsOpener(&OpenServiceTestDocuments);
    CScrAnlStep::SetEditor(&EditScriptStep);
    SetScrRptEditor(&EditServiceTestReport);
    SetFrameSamples(&WrapFrameSamples(GetFrameSamples()));
    SetProblemDiagnosticsFactory(&MakeProblemDiagnostics);
    SetServiceControllersMaker(&MakeServiceTestRunControllers);
    SetDiagScheduleFactory(&MakeDiagSchedule);
    SetScheduledResultMaker(&MakeScheduledResult);
    SetSchedDiagControllerFactory(&MakeSchedDiagController);
}

void ShutDownServiceTests()
{
    SetServiceTestReports(nullptr);
    ClearScriptTypeTables();
}
