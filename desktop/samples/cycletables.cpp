#include "cycletables.h"

#include "calcdensora.h"
#include "collecteddata4170.h"

namespace NKyn
{
namespace
{
TCollDataExportReader s_pfnReader = nullptr;
} // namespace

void SetCollDataExportReader(TCollDataExportReader pfnReader)
{
    s_pfnReader = pfnReader;
}

CReportDataItemBase* AddCollectedDataTables(CCollectedData4170& /*data*/, CReportModel& /*model*/,
                                            CReportTypeData* /*pReportType*/,
                                            CExportOptions* /*pOptions*/,
                                            CReportDataItemBase* pPrevious)
{
    return pPrevious;
}
} // namespace NKyn
