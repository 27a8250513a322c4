// The interactive trend plot page: the trend settings of the shared form beside the trend
// graph as it will print (upper left) and the sample volume of every cycle (lower right), in
// which a Ctrl-click excludes a cycle from the calculations or takes it in again; the sample
// mass typed into 241 regenerates both graphs at every keystroke that gives a number, and the
// first summary report of the sample's list shows its rows (lower left). A calibration set
// chosen, or its volumes typed, goes into the collected data at once; a balance reading
// lands in the mass while its field has the focus. The page keeps its size under the
// instrument's report-size key.
#pragma once

#include "interactive.h"
#include "interactiveinputs.h"
#include "reportoptions4170.h"
#include "trendplot.h"
#include "trendploteditor.h"

namespace NKyn
{
class CSample4170;
class CSummaryReportDataEdit;

class CTrendPlotInteractiveEditor : public CTrendPlotBaseEditor,
                                    public CInteractive,
                                    public CInteractiveSize4170
{
public:
    enum : int
    {
        eTemplate = 23034,
        eMassField = CInteractiveSampleInputs::eMassField,
        eOverlays = 1217,
        eCmdSelected = eCmdReportSetting,
        eTrendPane = 0,
        eTextPane = 2,
        eRangePane = 3
    };

    CTrendPlotInteractiveEditor(CSample4170& sample, CTrendPlotDataEdit& report, CContainer* pPage);

    void OnTrendChanged() override { Regenerate(); }
    void RefreshPanes() override { Regenerate(); }
    void OnGraphPaneCreated(int nPane, CReportModel* pModel, CReportGraphData* pGraph) override;
    void FillGraphPane(int nPane, CReportGraphData* pGraph) override;
    // The first summary report's rows of the sample's list, when it holds one.
    void FillTextPane(CParameterTable* pTable) override;
    void OnPointsExcluded(int nPane, TExclusionFlags const& flags) override;
    void OnSizeHook(unsigned int nType, int cx, int cy) override;
    // The graphs' menus tick, and toggle, whether the report goes out with the others.
    int AddMenuItems(CMenu& menu, int iPosition) override;
    bool OnMenuCommand(unsigned int uCommand) override;
    // The sample information comes back with the settings.
    void Undo() override;
    void DropUndo() override;

    void Regenerate();
    TExclusionFlags ReadExclusions() const;

    CInteractiveSampleInputs& GetInputs() { return m_Inputs; }

private:
    // New overlay files show at the next change.
    int OnOverlays(zEvent* pEvent);

    CSample4170& m_Sample;
    CSummaryReportDataEdit* m_pSummary = nullptr;
    STrendCurveMap m_Curves;
    STrendCurveMap m_RangeCurves;
    CInteractiveSampleInputs m_Inputs;
    bool m_fReady = false;
};
} // namespace NKyn
