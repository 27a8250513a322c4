#include "servicetests.h"

#include "instinit4170.h"
#include "reportfilecommands.h"
#include "scranlstep.h"
#include "scrfamily.h"
#include "scrlogmonitor.h"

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
}

void ShutDownServiceTests()
{
    ClearScriptTypeTables();
}
