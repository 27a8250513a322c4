// The foam report's interactive page: the volume of every cycle of the shown run (upper left),
// in which a Ctrl-click excludes a cycle or takes it in again, above the foam report as it
// will print (lower part), beside the run's inputs: the sample mass, also from the balance,
// the calibration set and its volumes, and for a two-run method the run plotted. Every
// accepted change regenerates the graph and the report at once.
#pragma once

#include "editor.h"
#include "interactive.h"
#include "interactiveinputs.h"
#include "reportentries4170.h"
#include "reportoptions4170.h"
#include "trendplot.h"

#include <memory>

class CReportTypeWin;

namespace NKyn
{
class CSample4170;

class CSpumexInteractiveEditor : public CVXIEditor, public CInteractive, public CInteractiveSize4170
{
public:
    enum ERunType : int
    {
        eFirstRun = 0,
        eSecondRun = 1
    };
    enum : int
    {
        eTemplate = 23035,
        eSetsCaption = 1003,
        eRunCaption = 1010,
        eRunChoice = 1011,
        eGraphPane = 0,
        eReportPane = 2,
        eTwoRunMethod = 2
    };
    enum : unsigned int
    {
        eTextFirstRun = 23787,
        eTextSecondRun = 23788
    };

    CSpumexInteractiveEditor(CSample4170& sample, CContainer* pPage);
    ~CSpumexInteractiveEditor() override;

    void RefreshPanes() override { Regenerate(); }
    // The report spans the lower half; nothing sits lower right.
    SRect GetPaneRect(int nKind, int cxTotal, int cyTotal, int xSplit, int ySplit) override;
    void OnGraphPaneCreated(int nPane, CReportModel* pModel, CReportGraphData* pGraph) override;
    void FillGraphPane(int nPane, CReportGraphData* pGraph) override;
    void OnPointsExcluded(int nPane, TExclusionFlags const& flags) override;
    void OnSizeHook(unsigned int nType, int cx, int cy) override;
    // The sample information as the page found it.
    void Undo() override;
    // Only the page's own snapshot: other pages of the sample may hold theirs.
    void DropUndo() override;

    void Regenerate();
    ERunType GetRunChoice() const { return m_eRun; }
    CReportTypeData* GetReportPane() const { return m_pReportType; }
    CReportTypeWin* GetReportPaneWin() const { return m_pReportWin.get(); }
    CInteractiveSampleInputs& GetInputs() { return m_Inputs; }

private:
    int OnRunChosen(zEvent* pEvent);
    CCollectedData4170::SCycleSet const& ShownSet() const;
    TExclusionFlags ReadExclusions() const;
    void BuildReportPane();

    CSample4170& m_Sample;
    ERunType m_eRun = eFirstRun;
    CReportSpumex m_Report;
    STrendCurveMap m_Curves;
    CReportTypeData* m_pReportType = nullptr; // the editor's model's
    std::unique_ptr<CReportTypeWin> m_pReportWin;
    CInteractiveSampleInputs m_Inputs;
    bool m_fReady = false;
};
} // namespace NKyn
