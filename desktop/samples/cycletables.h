// The report tables of a run's collected data: the calibration set and the per-cycle table
// (elapsed time, P1, P2, the sample volume of the pressure pair, temperature, in the user's
// display units), once for the analysis and once more for a repeat analysis, and the P1 and
// P2 equilibration traces. Each table spans 75 to 775 and is linked after the previous one;
// each function returns the last table it wrote, or the previous item when it wrote none.
//
// Which tables a report asks for comes from the instrument's export options; until those
// exist no reader is installed and the part adds no table.
#pragma once

#include "numvect.h"

#include <cstdint>

class CCalcDensoraCore;
class CExportOptions;
class CReportDataItemBase;
class CReportModel;
class CReportTypeData;

namespace NKyn
{
class CCollectedData4170;

// The export flags the collected data reads: the options' labels flag and the three
// instrument flags (0 cycle tables, 1 P1 traces, 2 P2 traces).
struct SCollDataExportFlags
{
    bool m_fLabels = true;
    bool m_afInstrument[3] = {false, false, false};
};
// False when the options are not the instrument's export options.
using TCollDataExportReader = bool (*)(CExportOptions* pOptions, SCollDataExportFlags& flags);
void SetCollDataExportReader(TCollDataExportReader pfnReader);

// The part's answer to a report section (AddReportParameters).
CReportDataItemBase* AddCollectedDataTables(CCollectedData4170& data, CReportModel& model,
                                            CReportTypeData* pReportType, CExportOptions* pOptions,
                                            CReportDataItemBase* pPrevious);

CReportDataItemBase* ExportCycleTables(CCollectedData4170 const& data, CReportTypeData* pReportType,
                                       CReportModel& model, bool fLabels,
                                       CReportDataItemBase* pPrevious);
CReportDataItemBase* WriteCycleTable(CCalcDensoraCore const& calculator,
                                     CReportTypeData* pReportType, CReportModel& model,
                                     bool fLabels, CReportDataItemBase* pPrevious,
                                     unsigned int uiTitleId,
                                     CNumVector<std::uint32_t> const& elapsed,
                                     CNumVector<float> const& p1, CNumVector<float> const& p2,
                                     CNumVector<float> const& temperature);
// Kind 1 (P1) or 2 (P2).
CReportDataItemBase* ExportEquilibrationTraces(CCollectedData4170& data, std::uint16_t uwKind,
                                               CReportTypeData* pReportType, CReportModel& model,
                                               bool fLabels, CReportDataItemBase* pPrevious);
} // namespace NKyn
