// A sample filled from one case of the summary's reference (summaryreport_ref.py).
#pragma once

#include "reporttable.h"
#include "sample4170.h"
#include "sampleinfo4170.h"
#include "summaryreport_ref.inc"

#include <string>
#include <vector>

inline void FillReferenceSample(NKyn::CSample4170& sample, NSummaryRef::SCase const& c)
{
    using namespace NKyn;
    SCellVolumes set;
    set.m_CellVolume = DKynCellVolume(c.m_dCell);
    set.m_ExpansionVolume = DKynExpansionVolume(c.m_dExp);
    CCollectedData4170& data = sample.GetCollected();
    data.SetCalibrationSet(0, set);
    data.SelectCalibrationSet(0, 1);
    for (std::size_t i = 0; i < c.m_P1.size(); ++i)
        data.PutAnalysisCycle(c.m_P1[i], c.m_P2[i], c.m_T[i], 60u * static_cast<unsigned>(i),
                              c.m_Excluded[i], static_cast<std::uint16_t>(i));
    CSampleInfo4170& info = sample.GetInfo();
    info.SetSampleMass(DKynSampleMass(c.m_dMass));
    info.m_MaterialProperties.m_Density1 = DKynDensity(c.m_dRef);
    info.m_MaterialProperties.m_Density3 = DKynDensity(c.m_dLiq);
    info.m_MaterialProperties.m_Density4 = DKynDensity(c.m_dSol);
}

// A value of the formatter's kind as a cell shows it, without and with its unit.
inline std::wstring Cell(TFormatter<double> const& f, double d)
{
    TFormattedNumeric<double> v(f);
    v.SetValue(d);
    return v.FormatUnpadded().Text();
}

inline std::wstring CellWithUnit(TFormatter<double> const& f, double d)
{
    TFormattedNumeric<double> v(f);
    v.SetValue(d);
    return v.GetTextWithUnit(0).Text();
}

// The cells of one column, blank cells as empty texts.
inline std::vector<std::wstring> ColumnCells(CReportTableData& table, int iColumn)
{
    std::vector<std::wstring> cells;
    STableColumnInfo* pInfo = table.GetColumn(iColumn);
    if (!pInfo)
        return cells;
    for (std::size_t i = 0; i < pInfo->GetEntryCount(); ++i)
    {
        CStr const s = pInfo->GetCellText(i);
        cells.push_back(s.IsBlank() ? L"" : s.Text());
    }
    return cells;
}
