#include "udrinteractive.h"

#include "collecteddata4170.h"
#include "container.h"
#include "cyclereport.h"
#include "graphaxisoptions.h"
#include "parametertable.h"
#include "reportgraph.h"
#include "sample4170.h"
#include "udremit.h"
#include "udrtype.h"

namespace NKyn
{
CUDRInteractiveEditor::CUDRInteractiveEditor(CUDRType& report, int iSlot, CSample4170& sample,
                                             CContainer* pFrame)
    : CVXIEditor(eTemplate, pFrame, &report, nullptr, CStr()),
      CInteractive(GetWnd(), GetTemplateSize()), CInteractiveSize4170(pFrame), m_Report(report),
      m_Sample(sample), m_pResults(report.GetState().GetResults(iSlot)),
      m_pConfig(report.GetState().GetConfigs()[static_cast<std::size_t>(iSlot)])
{
    m_pConfig->m_bInteractive = true;
    RunSlot();
    CreateGraphPane(eFirstGraphPane, true);
    CreateGraphPane(eSecondGraphPane, true);
    CStr sSection(eNoSummaryText);
    if (std::shared_ptr<SUDRSummary> const pSummary = m_pResults->GetSummary(0);
        pSummary && !pSummary->m_vSections.empty() && !pSummary->m_vSections[0].m_vRows.empty())
        sSection = pSummary->m_vSections[0].m_sName;
    CreateTextPane(eTextPane, 0.5, sSection);
    CreateGraphPane(eSelectionPane, false);
    BindFields();
    m_fReady = true;
    CInteractive::RefreshPanes();
    // The page may have taken its size already (while the script ran, or as the page before
    // it): no size message would place the panes.
    if (CWnd* pWnd = GetWnd())
        LayoutPanes(pWnd->GetClientRect().Width(), pWnd->GetClientRect().Height());
}

CUDRInteractiveEditor::~CUDRInteractiveEditor()
{
    m_pConfig->m_bInteractive = false;
}

void CUDRInteractiveEditor::RunSlot()
{
    m_Report.RunInteractive(m_Sample);
}

std::shared_ptr<SUDRGraph> CUDRInteractiveEditor::Graph(int n) const
{
    return n < m_pResults->CountGraphs() ? m_pResults->GetGraph(n) : nullptr;
}

void CUDRInteractiveEditor::RefreshPanes()
{
    if (!m_fReady)
        return;
    RunSlot();
    CInteractive::RefreshPanes();
}

TExclusionFlags CUDRInteractiveEditor::CycleFlags() const
{
    auto const& bytes = m_Sample.GetCollected().GetAnalysisSet().m_Exclusion;
    TExclusionFlags flags(bytes.Size(), 0);
    for (std::size_t i = 0; i < flags.size(); ++i)
        flags[i] = bytes[i] != 0 ? 1 : 0;
    return flags;
}

void CUDRInteractiveEditor::OnGraphPaneCreated(int nPane, CReportModel* /*pModel*/,
                                               CReportGraphData* /*pGraph*/)
{
    CReportGraphRangeWin* pWin = nPane == eSelectionPane ? GetGraphWin(nPane) : nullptr;
    if (!pWin)
        return;
    pWin->SetSelection(CycleFlags(), this, nPane);
    pWin->ShowRange(false);
}

void CUDRInteractiveEditor::FillSelectionPane(CReportGraphData& graph)
{
    CGraphAxisOptions const automatic;
    SetupTrendAxes(m_Sample, graph, automatic, automatic, NTrendPlot::eXCycle, NTrendPlot::eYVolume,
                   NTrendPlot::eYNone);
    std::uint16_t uwColor = 0;
    PlotTrendQuantity(m_SelectionCurves, graph, GetReportModel(), nullptr, m_Sample.GetCollected(),
                      MakeReportCalculator(m_Sample), NTrendPlot::eYVolume, eTrendYAxisId, 0,
                      uwColor, GetTrendYAxisTitle(NTrendPlot::eYVolume), false, false);
    if (!graph.GetCurves().empty())
        PlotAll(graph.GetCurves().front().get(), CycleFlags());
}

void CUDRInteractiveEditor::OnPointsExcluded(int /*nPane*/, TExclusionFlags const& flags)
{
    CCollectedData4170& data = m_Sample.GetCollected();
    for (std::size_t i = 0; i < std::min<std::size_t>(flags.size(), data.GetCycleCount()); ++i)
        data.SetExclusion(static_cast<std::uint32_t>(i), flags[i] != 0 ? 1 : 0);
    SetModified(true);
    RefreshPanes();
}

void CUDRInteractiveEditor::FillGraphPane(int nPane, CReportGraphData* pGraph)
{
    if (!pGraph)
        return;
    if (nPane == eSelectionPane)
    {
        FillSelectionPane(*pGraph);
        return;
    }
    if (std::shared_ptr<SUDRGraph> const p = Graph(nPane == eFirstGraphPane ? 0 : 1))
        FillScriptGraph(*p, GetReportModel(), *pGraph);
    else
        pGraph->SetTitleText(CStr(eNoGraphText));
}

void CUDRInteractiveEditor::FillTextPane(CParameterTable* pTable)
{
    std::shared_ptr<SUDRSummary> const pSummary = m_pResults->GetSummary(0);
    if (!pTable || !pSummary || pSummary->m_vSections.empty() ||
        pSummary->m_vSections[0].m_vRows.empty())
    {
        if (pTable)
            pTable->AddRow(CStr(eNoSummaryText), CStr());
        return;
    }
    for (auto const& [sLabel, sValue] : pSummary->m_vSections[0].m_vRows)
        pTable->AddRow(sLabel, sValue);
}

void CUDRInteractiveEditor::OnSizeHook(unsigned int /*nType*/, int cx, int cy)
{
    LayoutPanes(cx, cy);
}

int CUDRInteractiveEditor::AddMenuItems(CMenu& menu, int iPosition)
{
    return AddReportSettingItem(menu, iPosition, m_Report);
}

bool CUDRInteractiveEditor::OnMenuCommand(unsigned int uCommand)
{
    if (!ToggleReportSetting(uCommand, m_Report))
        return false;
    SetModified(true);
    RefreshPanes();
    return true;
}
} // namespace NKyn
