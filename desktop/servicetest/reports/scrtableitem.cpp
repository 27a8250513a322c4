#include "scrtableitem.h"

#include "parametertable.h"
#include "reportitem.h"
#include "scrcollecteddata.h"
#include "scrfamily.h"
#include "scrrectablelist.h"
#include "scrstatistics.h"
#include "scrstored.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace NScrStored;

namespace
{
// The first record at or after a time in minutes; past every record (or past what 32 bits
// of milliseconds hold), the table's end.
std::uint64_t RecordAt(CScrCollTableData& table, double dMinutes, bool fRelative,
                       std::uint32_t ulT0)
{
    double const dMs = std::trunc(dMinutes * 60000.0);
    std::uint64_t const ulMs =
        std::isfinite(dMs) && dMs > 0 ? static_cast<std::uint64_t>(std::min(dMs, 1.8e19)) : 0;
    std::uint64_t const ulT = ulMs + (fRelative ? ulT0 : 0u);
    if (ulT > std::numeric_limits<std::uint32_t>::max())
        return table.GetPointCount();
    return table.FindRecordAtOrAfter(static_cast<std::uint32_t>(ulT));
}

} // namespace

SScrSelectedRecords SelectScrRecords(SScrRecordSelection const& sel, CScrCollTableData& table,
                                     bool fEveryBelowEnd)
{
    SScrSelectedRecords r;
    std::uint64_t const n = table.GetPointCount();
    if (n == 0)
        return r;
    std::uint32_t const ulT0 = table.GetRecord(0).GetTime().m_ulMs;
    std::uint64_t ulStart = 0;
    std::uint64_t ulEnd = n;
    if (sel.m_fFrom)
        ulStart = RecordAt(table, sel.m_dFrom, sel.m_fRelativeTimes != 0, ulT0);
    if (sel.m_fTo)
        ulEnd = RecordAt(table, sel.m_dTo, sel.m_fRelativeTimes != 0, ulT0);
    std::uint64_t const ulStep = sel.m_iStep == 0 ? 1 : sel.m_iStep;
    ulEnd = std::max(ulEnd, ulStart);
    if (sel.m_eCountMode == 1)
    {
        std::uint64_t const ulSpan = ulStep * sel.m_nLast;
        if (ulSpan < ulEnd)
            ulStart = std::max(ulStart, ulEnd - ulSpan);
    }
    else
        ulEnd = std::min(ulStart + ulStep * sel.m_nFirst, ulEnd);
    r.m_ulFirst = ulStart;
    r.m_ulStep = ulStep;
    r.m_ulCount =
        fEveryBelowEnd ? (ulEnd - ulStart + ulStep - 1) / ulStep : (ulEnd - ulStart) / ulStep;
    return r;
}

bool ReadScrSelection(std::istream& is, SScrRecordSelection& sel, bool fWideCounts)
{
    bool const f = NStored::ReadU16(is, sel.m_iStep) && NStored::ReadU16(is, sel.m_fFrom) &&
                   ReadF64(is, sel.m_dFrom) && NStored::ReadU16(is, sel.m_fTo) &&
                   ReadF64(is, sel.m_dTo) && NStored::ReadU16(is, sel.m_eCountMode);
    if (!f)
        return false;
    if (fWideCounts)
        return NStored::ReadU32(is, sel.m_nFirst) && NStored::ReadU32(is, sel.m_nLast);
    std::uint16_t uiFirst = 0, uiLast = 0;
    if (!NStored::ReadU16(is, uiFirst) || !NStored::ReadU16(is, uiLast))
        return false;
    sel.m_nFirst = uiFirst;
    sel.m_nLast = uiLast;
    return true;
}

void WriteScrSelection(std::ostream& os, SScrRecordSelection const& sel)
{
    NStored::WriteU16(os, sel.m_iStep);
    NStored::WriteU16(os, sel.m_fFrom);
    NNumStored::WriteLE(os, sel.m_dFrom);
    NStored::WriteU16(os, sel.m_fTo);
    NNumStored::WriteLE(os, sel.m_dTo);
    NStored::WriteU16(os, sel.m_eCountMode);
    NStored::WriteU32(os, sel.m_nFirst);
    NStored::WriteU32(os, sel.m_nLast);
}

CStr FormatScrRecordTime(std::uint32_t ulMs)
{
    wchar_t awc[64];
    std::swprintf(awc, std::size(awc), L"%u:%02u:%02u.%02u", ulMs / 3600000u, ulMs / 60000u % 60u,
                  ulMs / 1000u % 60u, ulMs / 10u % 100u);
    return CStr(awc);
}

CScrRptTable::CScrRptTable(std::uint32_t iFamily) : CScrShowIfBase(iFamily), m_iFamily(iFamily)
{
    CScrRptTable::Clear();
}

void CScrRptTable::Clear()
{
    m_Condition.Clear();
    m_sTitle = CStr(2150u);
    m_sel = SScrRecordSelection();
    m_aColumnKind.fill(eColumnVariable);
    m_aColumnKind[0] = eColumnElapsed;
    m_aColumnVariable[0] = 0xFFFF;
    for (std::size_t c = 1; c < eColumns; ++c)
        m_aColumnVariable[c] = static_cast<std::uint16_t>(c - 1);
}

std::uint32_t CScrRptTable::GetSize()
{
    return 67 + static_cast<std::uint32_t>(m_sTitle.GetStoredSize()) + m_Condition.GetSize();
}

std::int16_t CScrRptTable::ReadVersion(std::istream& is, std::uint8_t v)
{
    int const eCondition = v >= 5 ? eConditionRecord : v == 4 ? eConditionIndex : eConditionNone;
    bool f = ReadScrCondition(is, m_Condition, eCondition) && ReadScrSelection(is, m_sel, v == 6);
    f = f && ReadU16s(is, m_aColumnKind) && ReadU16s(is, m_aColumnVariable) &&
        (v >= 3 ? ReadText(is, m_sTitle) : ReadNarrow(is, m_sTitle, 64));
    if (!f)
        return 0;
    m_sel.m_fRelativeTimes = 0;
    if (v >= 2 && !NStored::ReadU16(is, m_sel.m_fRelativeTimes))
        return 0;
    return 1;
}

std::int16_t CScrRptTable::WriteBody(std::ostream& os)
{
    if (m_Condition.Write(os) == 0)
        return 0;
    WriteScrSelection(os, m_sel);
    WriteU16s(os, m_aColumnKind);
    WriteU16s(os, m_aColumnVariable);
    m_sTitle.Write(os);
    NStored::WriteU16(os, m_sel.m_fRelativeTimes);
    return os.good() ? 1 : 0;
}

std::vector<CScrRptTable::SActiveColumn>
CScrRptTable::CollectColumns(SScrRecTable const& desc, CScrCollTableData& table) const
{
    std::vector<SActiveColumn> v;
    for (std::size_t c = 0; c < eColumns; ++c)
    {
        std::uint16_t const eKind = m_aColumnKind[c];
        if (eKind == eColumnClock || eKind == eColumnElapsed)
            v.push_back({eKind, 0, 0});
        else if (eKind == eColumnVariable)
        {
            // Also a column at or beyond the table's values per point is missing.
            std::uint16_t const uiColumn = FindScrColumn(desc, table, m_aColumnVariable[c]);
            if (uiColumn != eMissingColumn)
                v.push_back({eKind, m_aColumnVariable[c], uiColumn});
        }
    }
    return v;
}

void CScrRptTable::FillRows(CColumnTable& writer, std::vector<SActiveColumn> const& columns,
                            CScrCollTableData& table) const
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        writer.ClearColumn(static_cast<int>(i));
    SScrSelectedRecords const r = SelectScrRecords(m_sel, table, true);
    if (r.m_ulCount == 0)
        return;
    std::uint32_t const ulT0 = table.GetRecord(0).GetTime().m_ulMs;
    for (std::uint64_t k = 0; k < r.m_ulCount; ++k)
    {
        CScrRecPoint const point =
            table.GetRecord(static_cast<std::uint32_t>(r.m_ulFirst + k * r.m_ulStep));
        if (!point.IsValid())
            break;
        std::uint32_t const ulT = point.GetTime().m_ulMs;
        for (std::size_t i = 0; i < columns.size(); ++i)
        {
            SActiveColumn const& c = columns[i];
            CStr const sCell = c.m_eKind == eColumnClock ? FormatScrRecordTime(ulT)
                               : c.m_eKind == eColumnElapsed
                                   ? FormatScrRecordTime(ulT - ulT0)
                                   : FormatScriptVariable(c.m_uiVariable, m_iFamily,
                                                          point.Get(c.m_uiRecordColumn));
            writer.AddCellText(static_cast<int>(i), sCell);
        }
    }
}

CReportDataItemBase* CScrRptTable::BuildReportTable(CReportTypeData* pReportType,
                                                    CReportModel& model,
                                                    CReportDataItemBase* pPrevious,
                                                    SScrRecTable const& desc,
                                                    CScrCollTableData& table)
{
    std::vector<SActiveColumn> const columns = CollectColumns(desc, table);
    if (columns.empty())
    {
        auto* pText = static_cast<CReportTextData*>(pReportType->AddTextItem());
        pText->SetText(
            CStr((MakeFormat(L"%s : %s") % CStr(3111u).Text() % CStr(2211u).Text()).str()));
        if (pPrevious)
            pText->LinkTo(pPrevious, 6);
        return pText;
    }
    CColumnTable writer(pReportType, &pPrevious, m_sTitle,
                        static_cast<std::uint16_t>(columns.size()), 75, 775, model);
    for (std::size_t i = 0; i < columns.size(); ++i)
    {
        SActiveColumn const& c = columns[i];
        CStr sName, sUnit;
        if (c.m_eKind == eColumnVariable)
        {
            sName = ScrVariableName(m_iFamily, c.m_uiVariable);
            unsigned const uiUnit = ScrVariableUnitId(m_iFamily, c.m_uiVariable, 0);
            sUnit = uiUnit ? CStr(uiUnit) : CStr();
        }
        else
        {
            sName = CStr(c.m_eKind == eColumnClock ? 2212u : 2213u);
            sUnit = CStr(2214u);
        }
        writer.SetColumnHeading(static_cast<int>(i),
                                CStr(sName.Text() + L"\b (" + sUnit.Text() + L")"));
        if (STableColumnInfo* pInfo = writer.GetColumnInfo(static_cast<int>(i)))
        {
            pInfo->SetAlignment(STableColumnInfo::eAlignRight);
            pInfo->m_eFormat = 1;
            pInfo->m_nPrecision = 1;
        }
    }
    FillRows(writer, columns, table);
    return writer.GetTable();
}

CReportDataItemBase* CScrRptTable::AddReportTable(CReportModel& model, CReportTypeData* pReportType,
                                                  CExportOptions* /*pOptions*/,
                                                  CReportDataItemBase* pPrevious)
{
    return AddScrItemSettings(
        *this, eTextSettingsTitle, m_sTitle, model, pReportType, pPrevious,
        [this](CParameterTable& table)
        {
            for (std::size_t c = 0; c < eColumns; ++c)
            {
                CStr const sLabel(FormatFromStringId(eTextColumn) % static_cast<int>(c));
                switch (m_aColumnKind[c])
                {
                case eColumnNone:
                    table.AddRow(sLabel, CStr(eTextColumnNone));
                    break;
                case eColumnClock:
                    table.AddRow(sLabel, CStr(eTextColumnClock));
                    break;
                case eColumnVariable:
                    table.AddRow(sLabel, ScrVariableName(m_iFamily, m_aColumnVariable[c]));
                    break;
                case eColumnElapsed:
                    table.AddRow(sLabel, CStr(eTextColumnElapsed));
                    break;
                default:
                    table.AddBlankRow();
                    break;
                }
            }
        });
}
