/*
 * Stores the settings of a script report's graph in a versioned binary form and turns them into
 * either a graph with curves or a table that lists the settings. Parallel arrays are indexed by
 * slot: 0 is x, 1 the first curve, which is drawn in any case, and 2 to 6 the optional curves.
 * BuildReportTable first lets SetUpGraph create axes, columns and curves, then FillCurves puts the
 * selected records into those columns. FillCurves relies on the curves standing in slot order with
 * the same slots left out.
 */
#include "scrgraphitem.h"

#include "defaults.h"
#include "overlaylist.h"
#include "parametertable.h"
#include "reportgraph.h"
#include "reportmodel.h"
#include "scrcollecteddata.h"
#include "scrfamily.h"
#include "scrrectablelist.h"
#include "scrstatistics.h"
#include "scrstatitems.h"
#include "scrstored.h"

using namespace NScrStored;

namespace
{
constexpr std::uint32_t kGrey = 0x808080;

// Null when the family has no variables or the index is past its table, so callers have to test
// the result.
SScrVariableDesc const* Variable(std::uint32_t iFamily, std::uint16_t uiVariable)
{
    SScrFamilyTable const& t = GetScriptTypeTable(iFamily);
    return t.m_pVariables && uiVariable < t.m_nVariables ? &t.m_pVariables[uiVariable] : nullptr;
}

CStr TextOf(unsigned uiId)
{
    return uiId ? CStr(uiId) : CStr();
}

CStr Label(CStr const& sName, CStr const& sUnit)
{
    return CStr((MakeFormat(L"%s (%s)") % sName.Text() % sUnit.Text()).str());
}

CStr VariableLabel(std::uint32_t iFamily, std::uint16_t uiVariable)
{
    SScrVariableDesc const* p = Variable(iFamily, uiVariable);
    // An unknown variable still gives a label, with both parts empty: " ()".
    return p ? Label(TextOf(p->m_idLabel), TextOf(p->m_idUnit)) : Label(CStr(), CStr());
}

// Ids 1 (x), 2 (first curve), 3-7 (further curves): the axis of slot s is s + 1.
void SetUpAxis(CRSGraphAxisData& axis, bool fAuto, bool fLinear, double dMin, double dMax,
               std::uint32_t crText, std::uint32_t crScale)
{
    axis.m_bAutoMin = axis.m_bAutoMax = fAuto;
    // With automatic scaling the stored limits are not passed on, and the axis keeps the ones it
    // has.
    if (!fAuto)
    {
        axis.m_dMin = dMin;
        axis.m_dMax = dMax;
    }
    axis.m_bLinear = fLinear;
    // Switches the fonts off their style, since they are given colours of their own below.
    for (SRptFont* pFont : {&axis.m_TitleFont, &axis.m_LabelFont})
        pFont->m_bUseStyle = 0;
    auto const set = [](SRptFont& f, std::uint32_t cr)
    {
        // Red is the high byte of the three: 0x123456 gives red 0x12, green 0x34 and blue 0x56.
        f.m_byRed = static_cast<std::uint8_t>(cr >> 16);
        f.m_byGreen = static_cast<std::uint8_t>(cr >> 8);
        f.m_byBlue = static_cast<std::uint8_t>(cr);
    };
    set(axis.m_TitleFont, crText);
    set(axis.m_LabelFont, crScale);
    axis.m_crAxis = crScale;
}
} // namespace

CReportGraphData* AddScrGraphItem(CReportTypeData* pReportType, CReportDataItemBase* pPrevious)
{
    auto* pGraph = static_cast<CReportGraphData*>(pReportType->AddGraphItem());
    pGraph->SetRect(SRect{75, 0, 775, 650}, false);
    // Without a previous item there is nothing to be placed against, so the links are reset.
    if (pPrevious)
        pGraph->LinkTo(pPrevious, 6);
    else
        pGraph->ResetLinks();
    return pGraph;
}

CScrRptGraph::CScrRptGraph(std::uint32_t iFamily) : CScrShowIfBase(iFamily), m_iFamily(iFamily)
{
    // Named with its class because a virtual call in a constructor reaches no further than this
    // class anyway.
    CScrRptGraph::Clear();
}

// These defaults also matter for reading: ReadVersion does not clear, and layouts without some of
// the slots leave them as set here.
void CScrRptGraph::Clear()
{
    m_Condition.Clear();
    m_sTitle = CStr(2151u);
    m_sel = SScrRecordSelection();
    m_fPoints = 0;
    m_fLines = 1;
    m_aVariable.fill(1);
    m_aVariable[0] = 0xFFFF;
    m_aVariable[1] = 0;
    m_aLinear.fill(1);
    m_aAutoScale.fill(1);
    m_adMin.fill(0.0);
    m_adMax.fill(1.0);
    m_eXMode = eXElapsed;
    m_aShown.fill(0);
    m_aShown[0] = m_aShown[1] = 1;
}

std::uint32_t CScrRptGraph::GetSize()
{
    // 209 stands for all but the title and the condition. The seven slots make up 168 of it: four
    // 16-bit arrays with 56 bytes and two arrays of doubles with 112. It has to change with any
    // fixed field in WriteBody.
    return 209 + static_cast<std::uint32_t>(m_sTitle.GetStoredSize()) + m_Condition.GetSize();
}

std::int16_t CScrRptGraph::ReadVersion(std::istream& is, std::uint8_t v)
{
    int const eCondition = v >= 6 ? eConditionRecord : v == 5 ? eConditionIndex : eConditionNone;
    // From here on f guards each further read, so the first failure stops the reading and the
    // result is 0.
    bool f = ReadScrCondition(is, m_Condition, eCondition) && ReadScrSelection(is, m_sel, v == 7);
    f = f && NStored::ReadU16(is, m_fPoints) && NStored::ReadU16(is, m_fLines);
    // The first versions held slots 0 to 2; the others keep their cleared values but a
    // maximum of 0.
    std::size_t const nSlots = v <= 1 ? 3U : static_cast<std::size_t>(eSlots);
    if (v <= 1)
        for (std::size_t s = 3; s < eSlots; ++s)
            m_adMax[s] = 0.0;
    // The arrays follow one another whole, not slot by slot; likewise all minimums come before all
    // maximums.
    f = f && ReadU16s(is, m_aVariable, nSlots) && ReadU16s(is, m_aLinear, nSlots) &&
        ReadU16s(is, m_aAutoScale, nSlots);
    for (std::size_t s = 0; f && s < nSlots; ++s)
        f = ReadF64(is, m_adMin[s]);
    for (std::size_t s = 0; f && s < nSlots; ++s)
        f = ReadF64(is, m_adMax[s]);
    if (!f)
        return 0;
    // Earlier layouts have a single time flag in place of the mode: nonzero means clock time, zero
    // a variable. Elapsed time can't come from them.
    if (v >= 3)
        f = NStored::ReadU16(is, m_eXMode) && NStored::ReadU16(is, m_sel.m_fRelativeTimes);
    else
    {
        std::uint16_t uiTime = 0;
        f = NStored::ReadU16(is, uiTime);
        m_eXMode = uiTime != 0 ? eXClock : eXVariable;
        m_sel.m_fRelativeTimes = 0;
        // The oldest layouts store one flag, for slot 2. Slots 0 and 1 stay shown and slots 3 to 6
        // hidden, as Clear left them.
        if (f && v <= 1)
        {
            std::uint16_t uiShown2 = 0;
            f = NStored::ReadU16(is, uiShown2);
            m_aShown[2] = uiShown2;
        }
    }
    // Before version 4 the title was a narrow text read with a size of 64.
    f = f && (v >= 4 ? ReadText(is, m_sTitle) : ReadNarrow(is, m_sTitle, 64));
    if (f && v >= 2)
        f = ReadU16s(is, m_aShown);
    return f ? 1 : 0;
}

std::int16_t CScrRptGraph::WriteBody(std::ostream& os)
{
    // The order has to match the path ReadVersion takes for its newest version. A change here
    // needs a new version and a branch there, or stored graphs are misread. The stream is tested
    // once at the end, as a failed state persists.
    if (m_Condition.Write(os) == 0)
        return 0;
    WriteScrSelection(os, m_sel);
    NStored::WriteU16(os, m_fPoints);
    NStored::WriteU16(os, m_fLines);
    WriteU16s(os, m_aVariable);
    WriteU16s(os, m_aLinear);
    WriteU16s(os, m_aAutoScale);
    WriteF64s(os, m_adMin);
    WriteF64s(os, m_adMax);
    NStored::WriteU16(os, m_eXMode);
    NStored::WriteU16(os, m_sel.m_fRelativeTimes);
    m_sTitle.Write(os);
    WriteU16s(os, m_aShown);
    return os.good() ? 1 : 0;
}

std::uint8_t CScrRptGraph::CurveKind() const
{
    // Equal flags mean both or neither, so a curve with neither lines nor points gets the same
    // kind as one with both.
    if ((m_fLines != 0) == (m_fPoints != 0))
        return 3;
    return m_fLines != 0 ? 1 : 2;
}

void CScrRptGraph::SetUpGraph(CReportGraphData& graph, CReportModel& model) const
{
    graph.SetTitleText(m_sTitle);
    // Both time modes share one unit text; FillCurves supplies their values in minutes.
    CStr const sX = m_eXMode == eXVariable
                        ? VariableLabel(m_iFamily, m_aVariable[0])
                        : Label(CStr(m_eXMode == eXClock ? 2156u : 2157u), CStr(10065u));
    CRSGraphAxisData* pX = graph.AddAxis(0, 1, sX);
    SetUpAxis(*pX, m_aAutoScale[0] != 0, m_aLinear[0] != 0, m_adMin[0], m_adMax[0], 0, kGrey);
    CDefaults::Instance().ApplyHorzGrid(*pX);
    // Starts at 1 for slot 1, which is not asked whether it is shown.
    int nCurves = 1;
    for (std::size_t s = 2; s < eSlots; ++s)
        nCurves += m_aShown[s] != 0 ? 1 : 0;
    // Hidden slots get an axis too, so axis ids stay s + 1 whichever curves are shown.
    for (std::size_t s = 1; s < eSlots; ++s)
    {
        CRSGraphAxisData* pY = graph.AddAxis(s == 1 ? 2 : 3, static_cast<std::uint32_t>(s + 1),
                                             VariableLabel(m_iFamily, m_aVariable[s]));
        // From three curves on, each axis takes a colour by slot so that it can be told from the
        // others; with one or two the text is black and the scale grey.
        std::uint32_t const cr = nCurves > 2 ? GetDefaultCurveColor(static_cast<int>(s - 1)) : 0u;
        SetUpAxis(*pY, m_aAutoScale[s] != 0, m_aLinear[s] != 0, m_adMin[s], m_adMax[s], cr,
                  nCurves > 2 ? cr : kGrey);
        CDefaults::Instance().ApplyVertGrid(*pY);
    }
    // Seven columns: x, the first curve's y and one per further slot.
    std::array<CDataSetColumn*, eSlots> apColumns{};
    for (CDataSetColumn*& p : apColumns)
        p = model.NewDataSetColumn().m_pColumn.get();
    for (std::size_t s = 1; s < eSlots; ++s)
    {
        if (s > 1 && m_aShown[s] == 0)
            continue;
        SScrVariableDesc const* p = Variable(m_iFamily, m_aVariable[s]);
        // All curves share column 0 and axis 1 for x, while slot s has column s and axis s + 1.
        CRSGraphCurveData* pCurve =
            graph.AddCurve(p ? TextOf(p->m_idLabel) : CStr(), apColumns[0], 1, apColumns[s],
                           static_cast<std::uint32_t>(s + 1), nullptr, 0);
        pCurve->Show();
        pCurve->SetMarker(static_cast<std::uint8_t>(s == 1 ? 1 : s % 10));
        pCurve->SetLineColor(s == 1 ? 255u : GetDefaultCurveColor(static_cast<int>(s - 1)));
        pCurve->SetLineStyle(0);
        pCurve->SetGraphType(CurveKind());
    }
    graph.m_Legend.m_nMode = 2;
}

void CScrRptGraph::FillCurves(CReportGraphData& graph, SScrRecTable const& desc,
                              CScrCollTableData& table) const
{
    // Cleared before any early return, so a graph without usable data ends up empty and a second
    // call doesn't append to old points. The shared x column is cleared once per curve, which does
    // no harm.
    auto const& curves = graph.GetCurves();
    for (auto const& p : curves)
        for (int i : {0, 1})
            if (CDataSetColumn* pColumn = p->GetSlot(i).m_pColumn)
                pColumn->Clear();
    if (curves.empty() || table.GetPointCount() == 0)
        return;
    // Holds just the y columns: entry c belongs to curve c. The x column is kept apart in uiX,
    // whose 0 in the time modes is not used.
    std::vector<std::uint16_t> vColumns; // slot 0 (mode 2), then the curves' slots
    std::uint16_t const uiX =
        m_eXMode == eXVariable ? FindScrColumn(desc, table, m_aVariable[0]) : std::uint16_t{0};
    if (uiX == eMissingColumn)
        return;
    for (std::size_t s = 1; s < eSlots; ++s)
    {
        if (s > 1 && m_aShown[s] == 0)
            continue;
        std::uint16_t const uiColumn = FindScrColumn(desc, table, m_aVariable[s]);
        // One shown variable missing from the table leaves the whole graph empty, not just its
        // curve.
        if (uiColumn == eMissingColumn)
            return;
        vColumns.push_back(uiColumn);
    }
    SScrSelectedRecords const r = SelectScrRecords(m_sel, table, false);
    // Taken from the first record of the table, not the first selected one, so a selection that
    // starts later keeps its distance from the beginning.
    std::uint32_t const ulT0 = table.GetRecord(0).GetTime().m_ulMs;
    CDataSetColumn* pXColumn = curves[0]->GetSlot(0).m_pColumn;
    // The index is worked out in 64 bits, so the product can't overflow 32. First 10, step 5 and
    // count 3 give records 10, 15 and 20. An invalid record ends the loop instead of being
    // skipped.
    for (std::uint64_t k = 0; k < r.m_ulCount; ++k)
    {
        CScrRecPoint const point =
            table.GetRecord(static_cast<std::uint32_t>(r.m_ulFirst + k * r.m_ulStep));
        if (!point.IsValid())
            break;
        std::uint32_t const ulT = point.GetTime().m_ulMs;
        // Milliseconds to minutes: with the first record at 30000, one at 150000 gives 2.5 as
        // clock time and 2.0 as elapsed time.
        double const dX = m_eXMode == eXClock     ? ulT / 60000.0
                          : m_eXMode == eXElapsed ? (ulT - ulT0) / 60000.0
                                                  : point.Get(uiX);
        pXColumn->AddNumber(dX);
        // One number per column and record keeps x and y in step by row.
        for (std::size_t c = 0; c < vColumns.size() && c < curves.size(); ++c)
            if (CDataSetColumn* pY = curves[c]->GetSlot(1).m_pColumn)
                pY->AddNumber(point.Get(vColumns[c]));
    }
}

CReportDataItemBase* CScrRptGraph::BuildReportTable(CReportTypeData* pReportType,
                                                    CReportModel& model,
                                                    CReportDataItemBase* pPrevious,
                                                    SScrRecTable const& desc,
                                                    CScrCollTableData& table)
{
    CReportGraphData* pGraph = AddScrGraphItem(pReportType, pPrevious);
    SetUpGraph(*pGraph, model);
    FillCurves(*pGraph, desc, table);
    // Returned so that the next item can be linked to it; the graph stays in the report even
    // without points.
    return pGraph;
}

// Gives the plain name without the unit, unlike the axis label; the variable matters just when x
// is neither of the two times.
CStr ScrXName(std::uint32_t iFamily, std::uint16_t uiMode, std::uint16_t uiVariable)
{
    if (uiMode == CScrRptGraph::eXClock)
        return CStr(2156u);
    if (uiMode == CScrRptGraph::eXElapsed)
        return CStr(2157u);
    return ScrVariableName(iFamily, uiVariable);
}

CReportDataItemBase* CScrRptGraph::AddReportTable(CReportModel& model, CReportTypeData* pReportType,
                                                  CExportOptions* /*pOptions*/,
                                                  CReportDataItemBase* pPrevious)
{
    return AddScrItemSettings(
        *this, eTextSettingsTitle, m_sTitle, model, pReportType, pPrevious,
        [this](CParameterTable& table)
        {
            table.AddYesNoRowById(eTextPoints, m_fPoints != 0);
            table.AddYesNoRowById(eTextLines, m_fLines != 0);
            table.AddRowById(eTextXName, ScrXName(m_iFamily, m_eXMode, m_aVariable[0]));
            // Starts at 1 because slot 0 is the x row above, so the numbers shown are 1 to 6. A
            // hidden slot keeps its row and says so.
            for (std::size_t i = 1; i < eSlots; ++i)
                table.AddRow(CStr(FormatFromStringId(eTextSlot) % static_cast<int>(i)),
                             m_aShown[i] != 0 ? ScrVariableName(m_iFamily, m_aVariable[i])
                                              : CStr(eTextNotShown));
        });
}
