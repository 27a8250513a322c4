#include "servicetests.h"

#include "instinit4170.h"
#include "scranlstep.h"
#include "scrfamily.h"
#include "scrlogmonitor.h"

void InstallServiceTests()
{
    SetScriptCatalogueRegistration(&RegisterScriptCatalogue);
    SetScriptLogFactory(&CScrLogMonitor::Create);
}

void ShutDownServiceTests()
{
    ClearScriptTypeTables();
}
