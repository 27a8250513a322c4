// The interactive view of one slot of the instrument's script report (template 1352): the
// slot's first two graphs, and its first summary's first section as label/value rows, in
// the panes of CInteractive beside the view's form, and in the lower right the sample's
// volume of every cycle, where a Ctrl-click excludes a cycle or takes it in again (the
// sample keeps the flags with its collected data). The view reruns only its own slot (and
// any other slot that is shown interactively) whenever it refreshes, as after each such
// click; closing it ends that.
#pragma once

#include "editor.h"
#include "interactive.h"
#include "reportoptions4170.h"
#include "trendplot.h"
#include "udrstate.h"

#include <memory>

class CContainer;

namespace NKyn
{
class CSample4170;
class CUDRType;

class CUDRInteractiveEditor : public CVXIEditor, public CInteractive, public CInteractiveSize4170
{
public:
    enum : int
    {
        eTemplate = 1352,
        eFirstGraphPane = 0,
        eSecondGraphPane = 1,
        eTextPane = 2,
        eSelectionPane = 3
    };
    enum : unsigned int
    {
        eNoGraphText = 3058,
        eNoSummaryText = 3059
    };

    CUDRInteractiveEditor(CUDRType& report, int iSlot, CSample4170& sample, CContainer* pFrame);
    ~CUDRInteractiveEditor() override;

    void RefreshPanes() override;
    void FillGraphPane(int nPane, CReportGraphData* pGraph) override;
    void FillTextPane(CParameterTable* pTable) override;
    void OnGraphPaneCreated(int nPane, CReportModel* pModel, CReportGraphData* pGraph) override;
    // The flags go into the sample's cycles (at most one per cycle), then the slot reruns.
    void OnPointsExcluded(int nPane, TExclusionFlags const& flags) override;
    void OnSizeHook(unsigned int nType, int cx, int cy) override;
    // The graphs' menus tick, and toggle, whether the report goes out with the others.
    int AddMenuItems(CMenu& menu, int iPosition) override;
    bool OnMenuCommand(unsigned int uCommand) override;

private:
    void RunSlot();
    std::shared_ptr<SUDRGraph> Graph(int n) const;
    TExclusionFlags CycleFlags() const;
    void FillSelectionPane(CReportGraphData& graph);

    CUDRType& m_Report;
    CSample4170& m_Sample;
    std::shared_ptr<CUDRSubReport> m_pResults;
    std::shared_ptr<SUDRConfig> m_pConfig;
    STrendCurveMap m_SelectionCurves;
    bool m_fReady = false;
};
} // namespace NKyn
