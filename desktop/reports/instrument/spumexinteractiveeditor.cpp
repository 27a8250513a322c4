#include "spumexinteractiveeditor.h"

#include "comboboxfield.h"
#include "container.h"
#include "cyclereport.h"
#include "formtemplate.h"
#include "graphaxisoptions.h"
#include "reporttypewin.h"
#include "sample4170.h"
#include "sampleinfo4170.h"
#include "sampleinfoeditors.h"

#include <algorithm>

namespace NKyn
{
namespace
{
constexpr unsigned int s_uTextCycleVolume = 23063;
} // namespace

CSpumexInteractiveEditor::CSpumexInteractiveEditor(CSample4170& sample, CContainer* pPage)
    : CVXIEditor(eTemplate, pPage, &sample.GetInfo(), nullptr, CStr()),
      CInteractive(GetWnd(), GetTemplateSize()), CInteractiveSize4170(pPage), m_Sample(sample),
      m_Inputs(*this, sample, [this] { Regenerate(); })
{
    m_pReportWin = std::make_unique<CReportTypeWin>(CReportTypeWin::eBodyPane);
    m_pReportWin->Create(m_Report.GetName(), SRect{}, GetWnd());
    CreateGraphPane(eGraphPane, true);
    bool const fTwoRuns = m_Sample.GetCollected().GetAnalysisType() == eTwoRunMethod;
    auto* pRun = new CVXComboBoxTypedField<ERunType>(eRunChoice, &m_eRun);
    pRun->AddItemValue(CStr(eTextFirstRun), eFirstRun, true);
    pRun->AddItemValue(CStr(eTextSecondRun), eSecondRun, false);
    pRun->m_fCommitOnChange = true;
    AddField(pRun);
    if (fTwoRuns)
        pRun->AddHandler(this, &CSpumexInteractiveEditor::OnRunChosen, eEventSelChange, 0);
    else
        for (int iId : {int(eRunCaption), int(eRunChoice)})
            ShowControl(iId, false);
    m_Inputs.AddFields(true);
    BindFields();
    if (std::uint16_t uwMask = 0; QueryDocumentStatus(*this, uwMask))
        ApplyLockMask(uwMask, true);
    m_fReady = true;
    Regenerate();
}

CSpumexInteractiveEditor::~CSpumexInteractiveEditor() = default;

int CSpumexInteractiveEditor::OnRunChosen(zEvent* /*pEvent*/)
{
    Regenerate();
    return 0;
}

CCollectedData4170::SCycleSet const& CSpumexInteractiveEditor::ShownSet() const
{
    CCollectedData4170 const& data = m_Sample.GetCollected();
    return m_eRun == eSecondRun && data.GetAnalysisType() == eTwoRunMethod ? data.GetRepeatSet()
                                                                           : data.GetAnalysisSet();
}

TExclusionFlags CSpumexInteractiveEditor::ReadExclusions() const
{
    auto const& bytes = ShownSet().m_Exclusion;
    TExclusionFlags flags;
    for (std::size_t i = 0; i < bytes.Size(); ++i)
        flags.push_back(bytes[i] != 0 ? 1 : 0);
    return flags;
}

SRect CSpumexInteractiveEditor::GetPaneRect(int nKind, int cxTotal, int cyTotal, int xSplit,
                                            int ySplit)
{
    SRect r = CInteractive::GetPaneRect(nKind, cxTotal, cyTotal, xSplit, ySplit);
    if (nKind == 2)
        r.m_right = cxTotal + r.m_left;
    else if (nKind == 3)
        r = SRect{};
    return r;
}

void CSpumexInteractiveEditor::OnGraphPaneCreated(int nPane, CReportModel* /*pModel*/,
                                                  CReportGraphData* /*pGraph*/)
{
    if (nPane != eGraphPane)
        return;
    if (CReportGraphRangeWin* pWin = GetGraphWin(eGraphPane))
    {
        pWin->SetSelection(ReadExclusions(), this, 0);
        pWin->ShowRange(false);
    }
}

void CSpumexInteractiveEditor::FillGraphPane(int nPane, CReportGraphData* pGraph)
{
    if (nPane != eGraphPane)
        return;
    SetupTrendAxes(m_Sample, *pGraph, CGraphAxisOptions(), CGraphAxisOptions(), NTrendPlot::eXCycle,
                   NTrendPlot::eYVolume, NTrendPlot::eYNone);
    std::uint16_t uwColor = 0;
    PlotTrendQuantity(m_Curves, *pGraph, GetReportModel(), nullptr, ShownSet(),
                      MakeReportCalculator(m_Sample), NTrendPlot::eYVolume, 2, 0, uwColor,
                      CStr(s_uTextCycleVolume), false, false);
    pGraph->m_Legend.m_nMode = 1;
    TExclusionFlags const flags = ReadExclusions();
    if (CReportGraphRangeWin* pWin = GetGraphWin(eGraphPane))
        pWin->SetSelection(flags, this, 0);
    if (!pGraph->GetCurves().empty())
        PlotAll(pGraph->GetCurves().front().get(), flags);
}

void CSpumexInteractiveEditor::BuildReportPane()
{
    CReportModel& model = GetReportModel();
    m_pReportWin->AttachReport(nullptr);
    if (m_pReportType)
        model.RemoveReportType(m_pReportType);
    m_pReportType = model.AddReportType(m_Report.GetName());
    if (!m_pReportType)
        return;
    m_Report.BuildReportItems(0, m_Sample, m_pReportType, model, nullptr);
    m_pReportWin->AttachReport(m_pReportType);
    if (CWnd* p = m_pReportWin->GetSafeWnd())
        p->Invalidate();
}

void CSpumexInteractiveEditor::Regenerate()
{
    if (!m_fReady)
        return;
    CInteractive::RefreshPanes();
    BuildReportPane();
}

void CSpumexInteractiveEditor::OnPointsExcluded(int /*nPane*/, TExclusionFlags const& flags)
{
    CCollectedData4170& data = m_Sample.GetCollected();
    bool const fRepeat = &ShownSet() == &data.GetRepeatSet();
    // At most one flag per cycle of the shown data set.
    std::size_t const n = std::min<std::size_t>(flags.size(), ShownSet().m_Exclusion.Size());
    for (std::size_t i = 0; i < n; ++i)
    {
        auto const ul = static_cast<std::uint32_t>(i);
        unsigned char const ub = flags[i] != 0 ? 1 : 0;
        if (fRepeat)
            data.SetRepeatExclusion(ul, ub);
        else
            data.SetExclusion(ul, ub);
    }
    Regenerate();
    SetModified(true);
}

void CSpumexInteractiveEditor::OnSizeHook(unsigned int /*nType*/, int cx, int cy)
{
    LayoutPanes(cx, cy, nullptr, nullptr, m_pReportWin ? m_pReportWin->GetSafeWnd() : nullptr);
}

void CSpumexInteractiveEditor::Undo()
{
    m_Inputs.RestoreSnapshot();
    CVXIEditor::Undo();
}

void CSpumexInteractiveEditor::DropUndo()
{
    m_Inputs.DropSnapshot();
}

bool CReportSpumex::OpenInteractiveEditor(CContainer* pFrame, CSample4170& sample, int /*iIndex*/)
{
    // The frame's own page: the frame has emptied it for this one.
    if (!pFrame || !HasFormTemplate(pFrame, CSpumexInteractiveEditor::eTemplate))
        return false;
    new CSpumexInteractiveEditor(sample, pFrame);
    return true;
}
} // namespace NKyn
