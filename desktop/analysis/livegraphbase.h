// CLiveGraphBase: the drawing view that shows a few x-y curves while a run goes on. It does
// not draw by itself: it builds a one-item report model, a graph item whose curves take
// their values from data-set columns of its own model, and shows that item in a report
// graph window filling the view. The derived view pushes the value arrays, curve names,
// axis titles and the x range; the base keeps the layout and the look of the graph and
// follows the user's graph defaults.
//
// Made with new on a view frame; it deletes itself with its window. The run header reaches
// it through CLiveGraphInterface.
#pragma once

#include "eventserver.h"
#include "livegraphinterface.h"
#include "reportgraph.h"
#include "reportgraphwin.h"
#include "reportmodel.h"
#include "vxview.h"

#include <cstdint>
#include <memory>
#include <vector>

class CLiveGraphBase : public CVXDrawView, public CLiveGraphInterface
{
public:
    enum : std::uint32_t
    {
        eBackground = 0xFFFFFF,
        eXAxisId = 1,
        eYAxisId = 2,
        eGraphType = 3,
        eLineStyle = 0,
        eMarkerKinds = 9,
        eColorCount = 16,
        eLegendMode = 2
    };
    // The graph item and its window reach past the view on the right and at the bottom.
    enum : int
    {
        eItemWidenRight = 46,
        eItemWidenBottom = 20,
        eWindowWidenRight = 20,
        eWindowWidenBottom = 20
    };
    static constexpr float s_fCompanionSaturation = 0.5f;

    // A rectangle of zero height takes what the frame offers its views.
    CLiveGraphBase(CVXViewFrame* pFrame, std::uint16_t nCurves, SRect const& rect);
    ~CLiveGraphBase() override;

    // The size operation of the drawing view.
    virtual void LayoutGraph();
    // The derived view's part; nothing here.
    virtual void RequestRefresh() {}
    virtual void ChooseYAxis() {}
    virtual void LoadSettings() {}
    virtual void SaveSettings() {}
    virtual void RefreshData() {}

    // CLiveGraphInterface
    void SetUnit(int iUnit) override;
    // A copy of the graph's model goes to the printer.
    void Print() override;

    // "Unit %d": the unit's settings section.
    CStr GetUnitText() const;
    int GetUnit() const { return m_nUnit; }
    std::uint16_t GetCurveCount() const { return m_nCurves; }

    // Append re-sends only the values the columns do not hold yet and redraws; replace does
    // not redraw. A curve that is not there, or n <= 0, changes nothing.
    void SetCurveData(int iCurve, int n, double const* pdX, double const* pdY, bool fAppend,
                      std::vector<std::uint32_t> const& points);
    void SetCurveName(int iCurve, CStr const& sName);
    void SetXAxisLinear(bool fLinear);
    void SetXAxisAutoRange(bool fAutoMin, bool fAutoMax);
    void SetXAxisRange(double dMin, double dMax);
    void SetXAxisTitle(CStr const& sTitle);
    void SetYAxisTitle(CStr const& sTitle);
    void Redraw();
    // Frame message 1324 of the main window: the graph defaults changed.
    int OnGraphDefaultsChanged(zEvent* pEvent);

    CReportModel& GetModel() { return m_Model; }
    CReportGraphData& GetGraph() { return m_Graph; }
    CReportGraphWin& GetGraphWin() { return m_GraphWin; }
    // A model of one report type holding a copy of the graph and of its columns.
    std::shared_ptr<CReportModel> MakePrintModel() const;

    void Draw(IDeviceContext&) override {}
    void OnSizeHook(unsigned int, int, int) override { LayoutGraph(); }

protected:
    static TColorRef GetCurveColor(int iCurve);
    // A linked curve with columns of its own for every curve (the analysis graph's).
    void AddCompanionCurves();
    CRSGraphCurveData* GetCurve(int iCurve) const;

    int m_nUnit = 0;
    std::uint16_t m_nCurves;
    // Destroyed in reverse: the graph item, the window, then the model.
    CReportModel m_Model;
    CReportGraphWin m_GraphWin;
    CReportGraphData m_Graph;

private:
    void BuildModel();
    void AddCurves();
    void AttachWindow();
    void SetupAxis(CRSGraphAxisData& axis);

    CEventServer* m_pDefaultsServer = nullptr; // the main window's, while bound
};
