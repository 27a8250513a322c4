/*
 * Counts how often the values of recorded variables fall into each bin of a common range and draws
 * the counts as curves over the bin centres. BuildReportTable sets up the graph and takes its
 * numbers from CountBins, which resolves the chosen slots to table columns and feeds the records
 * through one binning per column. Slot 0 is always counted and drawn, whatever its shown flag
 * says, and it also names the x axis. ReadVersion and WriteBody have to agree on the order of the
 * stored fields, and GetSize on their length.
 */
#include "scrhistogram.h"

#include "defaults.h"
#include "numbinning.h"
#include "overlaylist.h"
#include "parametertable.h"
#include "reportgraph.h"
#include "reportmodel.h"
#include "scrcollecteddata.h"
#include "scrfamily.h"
#include "scrgraphitem.h"
#include "scrrectablelist.h"
#include "scrstatistics.h"
#include "scrstatitems.h"
#include "scrstored.h"

using namespace NScrStored;

namespace
{
// Gives an empty text when the family has no variable table or the index lies beyond it, so an
// index read from a stored document cannot reach past the array.
CStr NameAndUnit(std::uint32_t iFamily, std::uint16_t uiVariable)
{
    SScrFamilyTable const& t = GetScriptTypeTable(iFamily);
    if (!t.m_pVariables || uiVariable >= t.m_nVariables)
        return CStr();
    SScrVariableDesc const& v = t.m_pVariables[uiVariable];
    CStr const sName = v.m_idLabel ? CStr(unsigned{v.m_idLabel}) : CStr();
    CStr const sUnit = v.m_idUnit ? CStr(unsigned{v.m_idUnit}) : CStr();
    return CStr((MakeFormat(L"%s (%s)") % sName.Text() % sUnit.Text()).str());
}
} // namespace

CScrRptHistogram::CScrRptHistogram(std::uint32_t iFamily)
    : CScrShowIfBase(iFamily), m_iFamily(iFamily)
{
    CScrRptHistogram::Clear();
}

// The family is left as it is: it is set at construction and not stored with the item, so an item
// must be constructed with the right family before it is read.
void CScrRptHistogram::Clear()
{
    m_Condition.Clear();
    m_sTitle = CStr(2167u);
    // Slot 0 starts on variable 0 and the other five on variable 1, but only slot 0 is marked as
    // shown, so a fresh item draws a single curve.
    m_aVariable.fill(1);
    m_aVariable[0] = 0;
    m_aShown.fill(0);
    m_aShown[0] = 1;
    m_fLinear = 1;
    m_dMin = 0.0;
    m_dMax = 1.0;
    m_nBins = 128;
}

std::uint32_t CScrRptHistogram::GetSize()
{
    // The fixed fields of WriteBody take 44 bytes: 12 for the variables, 12 for the shown flags, 2
    // for the scale flag, 16 for the two edges and 2 for the bin count. The remaining byte is
    // written outside WriteBody. A new field changes this sum as well as the reading and the
    // writing.
    return 45 + static_cast<std::uint32_t>(m_sTitle.GetStoredSize()) + m_Condition.GetSize();
}

std::int16_t CScrRptHistogram::ReadVersion(std::istream& is, std::uint8_t v)
{
    int const eCondition = v == 4 ? eConditionRecord : v == 3 ? eConditionIndex : eConditionNone;
    // The chain stops at the first read that fails, so the fields after it keep their earlier
    // values. The title is narrow text with a limit of 64 in version 1 only.
    bool const f = ReadScrCondition(is, m_Condition, eCondition) && ReadU16s(is, m_aVariable) &&
                   (v == 1 ? ReadNarrow(is, m_sTitle, 64) : ReadText(is, m_sTitle)) &&
                   ReadU16s(is, m_aShown) && NStored::ReadU16(is, m_fLinear) &&
                   ReadF64(is, m_dMin) && ReadF64(is, m_dMax) && NStored::ReadU16(is, m_nBins);
    return f ? 1 : 0;
}

std::int16_t CScrRptHistogram::WriteBody(std::ostream& os)
{
    if (m_Condition.Write(os) == 0)
        return 0;
    WriteU16s(os, m_aVariable);
    m_sTitle.Write(os);
    WriteU16s(os, m_aShown);
    NStored::WriteU16(os, m_fLinear);
    NNumStored::WriteLE(os, m_dMin);
    NNumStored::WriteLE(os, m_dMax);
    NStored::WriteU16(os, m_nBins);
    return os.good() ? 1 : 0;
}

SScrHistogramCounts CScrRptHistogram::CountBins(SScrRecTable const& desc,
                                                CScrCollTableData& table) const
{
    SScrHistogramCounts r;
    std::vector<std::uint16_t> vColumns;
    for (std::size_t s = 0; s < eSlots; ++s)
    {
        // Because slot 0 is never skipped, vColumns holds at least one entry after the loop, which
        // the call of front() below relies on.
        if (s > 0 && m_aShown[s] == 0)
            continue;
        // A column at or beyond the table's values per point is missing too.
        std::uint16_t const uiColumn = FindScrColumn(desc, table, m_aVariable[s]);
        // One missing column gives up the whole count, not just its own slot: both result vectors
        // are still empty here.
        if (uiColumn == eMissingColumn)
            return r;
        vColumns.push_back(uiColumn);
    }
    int const iScale = m_fLinear ? CNumBinning::eLinear : CNumBinning::eLogarithmic;
    // The binning refuses a logarithmic edge that is not above 0.
    auto const edge = [this](double d) { return !m_fLinear && !(d > 0.0) ? 1e-30 : d; };
    std::vector<CNumBinning> vBins(vColumns.size());
    // Every binning gets the same count, edges and scale, so the curves can share one set of
    // centres. On a logarithmic scale with the default edges 0 and 1 the range becomes 1e-30 to 1;
    // the negated test also catches a NaN edge.
    for (CNumBinning& b : vBins)
        b.Init(m_nBins, edge(m_dMin), edge(m_dMax), iScale);
    std::uint32_t const n = std::min<std::uint32_t>(table.GetPointCount(), eMaxRecords);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        CScrRecPoint const point = table.GetRecord(i);
        // The first invalid record ends the count, so records after it are not looked at.
        if (!point.IsValid())
            break;
        for (std::size_t k = 0; k < vColumns.size(); ++k)
            vBins[k].Add(point.Get(vColumns[k]));
    }
    CNumVector<double> const centres = vBins.front().GetBinCentres();
    for (std::uint32_t i = 0; i < centres.Size(); ++i)
        r.m_vCentres.push_back(centres[i]);
    for (CNumBinning const& b : vBins)
    {
        std::vector<double> v;
        for (std::uint32_t i = 0; i < b.GetBinCount(); ++i)
            v.push_back(b.GetBins()[i]);
        r.m_vCounts.push_back(std::move(v));
    }
    return r;
}

CReportDataItemBase* CScrRptHistogram::BuildReportTable(CReportTypeData* pReportType,
                                                        CReportModel& model,
                                                        CReportDataItemBase* pPrevious,
                                                        SScrRecTable const& desc,
                                                        CScrCollTableData& table)
{
    CReportGraphData* pGraph = AddScrGraphItem(pReportType, pPrevious);
    pGraph->SetTitleText(m_sTitle);
    CRSGraphAxisData* pX = pGraph->AddAxis(0, 1, NameAndUnit(m_iFamily, m_aVariable[0]));
    // The x axis is pinned to the binning's edges instead of following the data.
    pX->m_bAutoMin = pX->m_bAutoMax = false;
    pX->m_dMin = m_dMin;
    pX->m_dMax = m_dMax;
    pX->m_bLinear = m_fLinear != 0;
    CDefaults::Instance().ApplyHorzGrid(*pX);
    CRSGraphAxisData* pY = pGraph->AddAxis(2, 2, CStr(L"Counts"));
    pY->m_bAutoMin = false;
    pY->m_dMin = 0.0;
    CDefaults::Instance().ApplyVertGrid(*pY);
    SScrHistogramCounts const counts = CountBins(desc, table);
    // The model keeps the columns through its own smart pointers; the raw pointers here only fill
    // them and pass them to the curves.
    CDataSetColumn* pCentres = model.NewDataSetColumn().m_pColumn.get();
    pCentres->AddNumbers(counts.m_vCentres.data(), counts.m_vCentres.size());
    std::size_t k = 0;
    for (std::size_t s = 0; s < eSlots; ++s)
    {
        if (s > 0 && m_aShown[s] == 0)
            continue;
        CDataSetColumn* pCounts = model.NewDataSetColumn().m_pColumn.get();
        // k counts the shown slots while s counts all of them: with slots 0, 2 and 5 shown, slot 5
        // takes m_vCounts[2]. The skip test must therefore match the one in CountBins. When the
        // count was given up, the curves are still added, with empty columns.
        if (k < counts.m_vCounts.size())
            pCounts->AddNumbers(counts.m_vCounts[k].data(), counts.m_vCounts[k].size());
        ++k;
        SScrVariableDesc const* p = nullptr;
        SScrFamilyTable const& t = GetScriptTypeTable(m_iFamily);
        if (t.m_pVariables && m_aVariable[s] < t.m_nVariables)
            p = &t.m_pVariables[m_aVariable[s]];
        CRSGraphCurveData* pCurve =
            pGraph->AddCurve(p && p->m_idLabel ? CStr(unsigned{p->m_idLabel}) : CStr(), pCentres, 1,
                             pCounts, 2, nullptr, 0);
        // The colour follows the slot and not k, so a curve keeps its colour when another slot is
        // hidden.
        std::uint32_t const cr = GetDefaultCurveColor(static_cast<int>(s));
        pCurve->Show();
        pCurve->SetLineColor(cr);
        pCurve->SetMarkerColor(cr);
        pCurve->SetLineStyle(0);
        pCurve->SetGraphType(0);
    }
    pGraph->m_Legend.m_nMode = 2;
    return pGraph;
}

CReportDataItemBase* CScrRptHistogram::AddReportTable(CReportModel& model,
                                                      CReportTypeData* pReportType,
                                                      CExportOptions* /*pOptions*/,
                                                      CReportDataItemBase* pPrevious)
{
    return AddScrItemSettings(
        *this, eTextSettingsTitle, m_sTitle, model, pReportType, pPrevious,
        [this](CParameterTable& table)
        {
            // Hidden slots get a row too, so the row numbers always run from 0 to 5 and match the
            // slot indices.
            for (std::size_t i = 0; i < eSlots; ++i)
                table.AddRow(
                    CStr(FormatFromStringId(CScrRptGraph::eTextSlot) % static_cast<int>(i)),
                    m_aShown[i] != 0 ? ScrVariableName(m_iFamily, m_aVariable[i])
                                     : CStr(CScrRptGraph::eTextNotShown));
        });
}
