/*
 * Shows one sample's trend report as a live page: two graphs and a text pane, filled from the
 * sample and the report's settings. The constructor builds the panes and fields first and sets
 * m_fReady near its end, because Regenerate, the one route to a redraw, does nothing before that.
 * Exclusion flags go round in a circle: ReadExclusions takes them from the analysis set for the
 * range pane, and OnPointsExcluded writes changed flags back to the sample and redraws.
 */
#include "trendinteractiveeditor.h"

#include "buttonfield.h"
#include "collecteddata4170.h"
#include "container.h"
#include "cyclereport.h"
#include "formtemplate.h"
#include "reportentries4170.h"
#include "sample4170.h"
#include "sampleinfo4170.h"
#include "sampleinfoeditors.h"
#include "summaryreport.h"
#include "winmenu.h"

namespace NKyn
{
namespace
{
// Equals eTextYAxis + 2 * 2 in trendplot.cpp (23059 + 4), volume being entry 2 of the formatter
// table there.
constexpr unsigned int s_uTextVolume = 23063;
} // namespace

CTrendPlotInteractiveEditor::CTrendPlotInteractiveEditor(CSample4170& sample,
                                                         CTrendPlotDataEdit& report,
                                                         CContainer* pPage)
    : CTrendPlotBaseEditor(eTemplate, report, pPage), CInteractive(GetWnd(), GetTemplateSize()),
      CInteractiveSize4170(pPage), m_Sample(sample),
      m_Inputs(*this, sample, [this] { Regenerate(); })
{
    // The search stops at the first summary report; with none in the list m_pSummary stays null
    // and FillTextPane adds no rows.
    if (auto* pOptions = dynamic_cast<CReportOptions4170*>(m_Sample.GetReportOptions()))
    {
        CReportListStandard& list = pOptions->GetReportList();
        for (int i = 0; i < list.GetCount() && !m_pSummary; ++i)
            m_pSummary = dynamic_cast<CSummaryReportDataEdit*>(list.GetItem(i));
    }
    CreateGraphPane(eTrendPane, true);
    CreateTextPane(eTextPane, 0.6);
    CreateGraphPane(eRangePane, false);
    m_Inputs.AddFields(false);
    auto* pOverlays = new CVXButtonField(eOverlays);
    AddField(pOverlays);
    pOverlays->AddHandler(this, &CTrendPlotInteractiveEditor::OnOverlays, eEventClick, 0);
    BindFields();
    // Set before ApplyTrendAxisChoices, so that a change it reports can already redraw the
    // finished panes.
    m_fReady = true;
    ApplyTrendAxisChoices(*this);
    if (std::uint16_t uwMask = 0; QueryDocumentStatus(*this, uwMask))
        ApplyLockMask(uwMask, true);
}

// Gives one flag per entry of the analysis set, in cycle order and reduced to 0 or 1: stored 0, 5,
// 0 becomes 0, 1, 0.
TExclusionFlags CTrendPlotInteractiveEditor::ReadExclusions() const
{
    auto const& bytes = m_Sample.GetCollected().GetAnalysisSet().m_Exclusion;
    TExclusionFlags flags;
    for (std::size_t i = 0; i < bytes.Size(); ++i)
        flags.push_back(bytes[i] != 0 ? 1 : 0);
    return flags;
}

void CTrendPlotInteractiveEditor::OnGraphPaneCreated(int nPane, CReportModel* /*pModel*/,
                                                     CReportGraphData* pGraph)
{
    if (nPane == eTrendPane && pGraph->GetTitleItem())
        pGraph->SetTitleText(m_Report.GetName());
    else if (nPane == eRangePane)
        if (CReportGraphRangeWin* pWin = GetGraphWin(eRangePane))
        {
            pWin->SetSelection(ReadExclusions(), this, 0);
            pWin->ShowRange(false);
        }
}

void CTrendPlotInteractiveEditor::FillGraphPane(int nPane, CReportGraphData* pGraph)
{
    if (nPane == eTrendPane)
    {
        // The printed report is built by the same function. Each pane has its own curve map,
        // because a map holds curve positions that are valid in one graph only.
        BuildTrendGraph(m_Curves, *pGraph, GetReportModel(), m_Report, m_Sample,
                        m_Report.GetName());
        return;
    }
    if (nPane != eRangePane)
        return;
    SetupTrendAxes(m_Sample, *pGraph, m_Report.m_XAxis, m_Report.m_YAxis, NTrendPlot::eXCycle,
                   NTrendPlot::eYVolume, NTrendPlot::eYNone);
    CCalcDensora const calc = MakeReportCalculator(m_Sample);
    std::uint16_t uwColor = 0;
    // Null settings put excluded cycles on the same curve as the others and plot by cycle number,
    // yet the returned mean still comes from the spread taken with the exclusion flags.
    double const dMean = PlotTrendQuantity(m_RangeCurves, *pGraph, GetReportModel(), nullptr,
                                           m_Sample.GetCollected(), calc, NTrendPlot::eYVolume, 2,
                                           0, uwColor, CStr(s_uTextVolume), false, false);
    if (CRSGraphAxisData* pY = pGraph->FindAxis(2))
        pY->m_dMinSpan = dMean * 0.001;
    pGraph->m_Legend.m_nMode = 1;
    if (!pGraph->GetCurves().empty())
        PlotAll(pGraph->GetCurves().front().get(), ReadExclusions());
}

void CTrendPlotInteractiveEditor::FillTextPane(CParameterTable* pTable)
{
    if (!m_pSummary || !pTable || !m_pSummary->BuildSummaryRows(m_Sample, *pTable))
        return;
    pTable->AddBlankRow();
    pTable->AddRow(
        CStr(),
        CStr(m_Sample.GetInfo().m_MaterialProperties.m_eDensityType == 0 ? 23743u : 23744u));
}

void CTrendPlotInteractiveEditor::Regenerate()
{
    // The qualified call is needed: this class overrides RefreshPanes to call Regenerate, so a
    // virtual call would recurse without end.
    if (m_fReady)
        CInteractive::RefreshPanes();
}

void CTrendPlotInteractiveEditor::OnPointsExcluded(int /*nPane*/, TExclusionFlags const& flags)
{
    CCollectedData4170& data = m_Sample.GetCollected();
    // At most one flag per cycle of the shown data set.
    std::size_t const n = std::min<std::size_t>(flags.size(), data.GetCycleCount());
    // Flags beyond the cycle count are dropped, and cycles beyond the last flag keep their state.
    // All flags are stored before the redraw, which reads them again.
    for (std::size_t i = 0; i < n; ++i)
        data.SetExclusion(static_cast<std::uint32_t>(i), flags[i] != 0 ? 1 : 0);
    Regenerate();
    SetModified(true);
}

void CTrendPlotInteractiveEditor::OnSizeHook(unsigned int /*nType*/, int cx, int cy)
{
    LayoutPanes(cx, cy);
}

int CTrendPlotInteractiveEditor::AddMenuItems(CMenu& menu, int iPosition)
{
    return AddReportSettingItem(menu, iPosition, m_Report);
}

bool CTrendPlotInteractiveEditor::OnMenuCommand(unsigned int uCommand)
{
    // Commands of the menu's pop-ups are nobody else's either.
    if ((uCommand >> 16) != 0)
        return true;
    if (!ToggleReportSetting(uCommand, m_Report))
        return false;
    SetModified(true);
    return true;
}

int CTrendPlotInteractiveEditor::OnOverlays(zEvent* /*pEvent*/)
{
    auto* pOptions = dynamic_cast<CReportOptions4170*>(m_Sample.GetReportOptions());
    if (pOptions && pOptions->SelectOverlayFiles())
        SetModified(true);
    return 1;
}

void CTrendPlotInteractiveEditor::Undo()
{
    // Sample inputs and report settings are both restored before the single redraw, so the panes
    // never show one without the other.
    m_Inputs.RestoreSnapshot();
    CTrendPlotBaseEditor::Undo();
    Regenerate();
}

void CTrendPlotInteractiveEditor::DropUndo()
{
    m_Inputs.DropSnapshot();
    CTrendPlotBaseEditor::DropUndo();
}

bool CTrendPlotDataEdit::OpenInteractiveEditor(CContainer* pFrame, CSample4170& sample,
                                               int /*iIndex*/)
{
    // The frame's own page: the frame has emptied it for this one.
    if (!pFrame || !HasFormTemplate(pFrame, CTrendPlotInteractiveEditor::eTemplate))
        return false;
    new CTrendPlotInteractiveEditor(sample, *this, pFrame);
    return true;
}
} // namespace NKyn
