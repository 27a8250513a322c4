#include "servicetests.h"

#include "framehooks.h"
#include "instinit4170.h"
#include "instrumentsystembase.h"
#include "probdiag.h"
#include "reportfilecommands.h"
#include "schedstart.h"
#include "scranlstep.h"
#include "scrcontroller.h"
#include "scrfamily.h"
#include "scrlogmonitor.h"
#include "scrsample.h"
#include "scrschedule.h"
#include "scrstepeditors.h"

namespace
{
CStr ServiceTestPattern(int iFamily)
{
    return GetServiceTestPattern(static_cast<std::uint32_t>(iFamily));
}
} // namespace

void InstallServiceTests()
{
    SetScriptCatalogueRegistration(&RegisterScriptCatalogue);
    SetScriptLogFactory(&CScrLogMonitor::Create);
    SetServiceTestPatterns(&ServiceTestPattern);
    SetServiceTestDocumentsRegistration(&RegisterServiceTestDocuments);
    CInstrumentSystemBase::SetServiceTestDocumentsOpener(&OpenServiceTestDocuments);
    CScrAnlStep::SetEditor(&EditScriptStep);
    SetFrameSamples(&WrapFrameSamples(GetFrameSamples()));
    SetProblemDiagnosticsFactory(&MakeProblemDiagnostics);
    SetServiceControllersMaker(&MakeServiceTestRunControllers);
    SetDiagScheduleFactory(&MakeDiagSchedule);
    SetScheduledResultMaker(&MakeScheduledResult);
    SetSchedDiagControllerFactory(&MakeSchedDiagController);
}

void ShutDownServiceTests()
{
    ClearScriptTypeTables();
}
