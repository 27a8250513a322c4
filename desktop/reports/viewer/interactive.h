// CInteractive: the base an interactive report editor combines with its editor view: live
// report panes (up to four graph panes, a text pane of label/value rows) in the quarters of
// the editor's client area, split at 64 % of the width and half the height, with the
// editor's own fields moving along with the vertical splitter. The derived editor fills the
// panes (FillGraphPane, FillTextPane) and calls RefreshPanes whenever its data change; points
// excluded in a graph pane come back through OnPointsExcluded.
//
// CInteractiveSize: the size of an editor's container window, kept in section "private" of
// the settings as "cx cy" under a key; the container asks for it when it shows the editor
// and reports every resize, and the last size is written when the object goes.
#pragma once

#include "cstr.h"
#include "filespec.h"
#include "parametertable.h"
#include "reportgraph.h"
#include "reportgraphrangewin.h"
#include "reportmodel.h"
#include "reporttypewin.h"
#include "unitselectionchangenotify.h"

#include <array>
#include <cfloat>
#include <map>
#include <memory>

class CContainer;

class CInteractive : public CReportGraphRangeWinNotify,
                     public CUnitSelectionChangeNotify,
                     public CGraphMenuContext
{
public:
    enum : int
    {
        ePaneCount = 4,
        eNoPane = 4,
        eMinRightWidth = 450,
        eTableRight = 450 // hundredths of an inch
    };
    enum : unsigned int
    {
        eTextPaneTitle = 1893,
        ePaneReportTitle = 3111
    };
    enum EAnchor : int
    {
        eAnchorSplitX = 1,
        eAnchorSplitY = 2,
        eAnchorBoth = 3
    };
    struct SSplit
    {
        int m_nWidth = 0; // the pane area: never smaller than the form
        int m_nHeight = 0;
        int m_nX = 0;
        int m_nY = 0;
    };

    // The editor's window is where the panes are made; the form is the editor's template.
    CInteractive(CWnd* pEditor, SPoint formSize);
    ~CInteractive() override;
    CInteractive(CInteractive const&) = delete;
    CInteractive& operator=(CInteractive const&) = delete;

    void OnRangeChanged(int nPane, bool fForce, double xMin, double xMax) override;
    void OnPointsExcluded(int /*nPane*/, TExclusionFlags const& /*flags*/) override {}
    void UnitsReset() override;

    virtual void RefreshPanes();
    virtual SRect GetPaneRect(int nKind, int cxTotal, int cyTotal, int xSplit, int ySplit);
    virtual void OnRangeSelected(int /*nPane*/, double /*xMin*/, double /*xMax*/) {}
    virtual void OnGraphPaneCreated(int /*nPane*/, CReportModel* /*pModel*/,
                                    CReportGraphData* /*pGraph*/)
    {
    }
    virtual void FillGraphPane(int /*nPane*/, CReportGraphData* /*pGraph*/) {}
    virtual void FillTextPane(CParameterTable* /*pTable*/) {}
    virtual void PlotAll(CRSGraphCurveData* pCurve, TExclusionFlags const& flags)
    {
        PlotGraph(pCurve, -DBL_MAX, DBL_MAX, flags);
    }
    virtual void PlotRange(CRSGraphCurveData* pCurve, double xMin, double xMax)
    {
        PlotGraph(pCurve, xMin, xMax, {});
    }
    // Slot 4 of the curve: 1 for each numeric x inside the range whose point is not
    // excluded, 0 otherwise.
    virtual void PlotGraph(CRSGraphCurveData* pCurve, double xMin, double xMax,
                           TExclusionFlags const& flags);
    virtual CWnd* GetDefaultPaneWindow() { return nullptr; }

    void CreateGraphPane(int nPane, bool fTrackRange);
    void CreateTextPane(int nPane, double dLabelRatio);
    void CreateTextPane(int nPane, double dLabelRatio, CStr const& sTitle);
    // The editor's size handler passes its client size and the windows it places itself.
    void LayoutPanes(int cx, int cy, CWnd* pPane0 = nullptr, CWnd* pPane1 = nullptr,
                     CWnd* pPane2 = nullptr, CWnd* pPane3 = nullptr);
    // A window of the editor that moves with the splitters; the first anchor stays.
    void TrackField(CWnd* pWnd, int nAnchor) { m_TrackedFields.emplace(pWnd, nAnchor); }

    SSplit ComputeSplit(int cx, int cy) const;
    SRect const& GetFormRect() const { return m_rcForm; }
    CReportModel& GetReportModel() { return m_model; }
    CReportGraphRangeWin* GetGraphWin(int nPane) const;
    CReportGraphData* GetGraphData(int nPane) const;
    CReportTypeWin* GetTextPaneWin() const { return m_pTextWin.get(); }
    CParameterTable* GetTextPaneTable() const { return m_pTextTable.get(); }
    int GetSplitX() const { return m_nSplitX; }
    int GetSplitY() const { return m_nSplitY; }

protected:
    void CreatePaneReport(int nPane, CStr const& sTitle);
    CStr LoadText(unsigned int uId) const;

    int m_nSplitX = 0;
    int m_nSplitY = 0;
    CWnd* m_pEditor;
    SRect m_rcForm;
    CReportModel m_model;
    std::array<bool, ePaneCount> m_afTrackRange{true, true, true, true};
    struct SPane
    {
        std::shared_ptr<CReportGraphData> m_pGraph;
        std::shared_ptr<CReportGraphRangeWin> m_pGraphWin;
        std::shared_ptr<CParameterTable> m_pTable;
        std::shared_ptr<CReportTypeWin> m_pReportWin;
    };
    std::array<SPane, ePaneCount> m_aPanes;
    int m_nTextPane = eNoPane;
    std::shared_ptr<CParameterTable> m_pTextTable;
    std::shared_ptr<CReportTypeWin> m_pTextWin;
    double m_dSplitRatioX = 0.64;
    double m_dSplitRatioY = 0.5;
    int m_nMinRightWidth = eMinRightWidth;
    std::map<CWnd*, int> m_TrackedFields;
};

class CInteractiveSize
{
public:
    // The settings file: the application's unless given.
    CInteractiveSize(CContainer* pContainer, CStr const& sKey, SPoint defaultSize);
    CInteractiveSize(CContainer* pContainer, CStr const& sKey, SPoint defaultSize,
                     CFileSpec const& settings);
    ~CInteractiveSize();
    CInteractiveSize(CInteractiveSize const&) = delete;
    CInteractiveSize& operator=(CInteractiveSize const&) = delete;

    // The stored size; blank, malformed or not positive in both parts gives the default.
    SPoint ReadSize(SPoint defaultSize) const;
    void SetSize(SPoint size) { m_Size = size; }
    SPoint GetSize() const { return m_Size; }

private:
    CContainer* m_pContainer;
    SPoint m_Size{0, 0};
    CStr m_sKey;
    CFileSpec m_Settings;
};
