// The interactive trend plot page: the trend settings of the shared form beside the trend
// graph as it will print (upper left) and the sample volume of every cycle (lower right), in
// which a Ctrl-click excludes a cycle from the calculations or takes it in again; the sample
// mass typed into 241 regenerates both graphs at every keystroke that gives a number, and the
// first summary report of the sample's list shows its rows (lower left). A calibration set
// chosen, or its volumes typed, goes into the collected data at once. The
// page keeps its size under the instrument's report-size key.
#pragma once

#include "collecteddata4170.h"
#include "cupproperties.h"
#include "interactive.h"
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
        eMassField = 241,
        eFirstSet = 1000,
        eLastSet = 1002,
        eCellCaption = 1004,
        eCellVolume = 1005,
        eCellUnits = 1006,
        eExpansionCaption = 1007,
        eExpansionVolume = 1008,
        eExpansionUnits = 1009,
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

    void Regenerate();
    TExclusionFlags ReadExclusions() const;

private:
    int OnMassCommitted(zEvent* pEvent);
    int OnSetClicked(zEvent* pEvent);
    int OnVolumeCommitted(zEvent* pEvent);

    CSample4170& m_Sample;
    CSummaryReportDataEdit* m_pSummary = nullptr;
    STrendCurveMap m_Curves;
    STrendCurveMap m_RangeCurves;
    DKynSampleMass m_Mass;
    DKynCellVolume m_CellVolume;
    DKynExpansionVolume m_ExpansionVolume;
    std::uint16_t m_uwSelectedSet = 0;
    std::uint16_t m_uwSetCount = 0;
    bool m_fReady = false;
};
} // namespace NKyn
