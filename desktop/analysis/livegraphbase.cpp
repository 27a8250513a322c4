/*
 * Keeps the curves of a live graph in a small report model, shows them in a child window and
 * builds the copy that is printed. The constructor makes columns and axes, ties each curve to its
 * pair of columns and creates the window last, as each step uses what the earlier ones made.
 * Derived views then pass numbers to SetCurveData and texts to the title setters; Redraw lays the
 * graph out and tells the window. Changed graph defaults arrive through a handler on the main
 * frame, which the destructor removes.
 */
#include "livegraphbase.h"

#include "defaults.h"
#include "mainframebase.h"
#include "overlaylist.h"
#include "reportdelivery.h"

#include <algorithm>

namespace
{
constexpr TColorRef s_aCurveColors[CLiveGraphBase::eColorCount] = {
    MakeRgb(255, 0, 0),   MakeRgb(0, 225, 0),   MakeRgb(0, 0, 225),   MakeRgb(0, 158, 158),
    MakeRgb(158, 0, 158), MakeRgb(158, 158, 0), MakeRgb(0, 60, 120),  MakeRgb(158, 158, 158),
    MakeRgb(0, 205, 205), MakeRgb(255, 0, 255), MakeRgb(0, 255, 255), MakeRgb(255, 255, 0),
    MakeRgb(0, 128, 128), MakeRgb(128, 0, 128), MakeRgb(0, 128, 0),   MakeRgb(0, 0, 128)};

struct SAxisSetup
{
    std::uint8_t m_nKind;
    std::uint32_t m_nId;
    bool m_fShown;
};
// The curves refer to their axes by id, so the x and y entries must be present before AddCurves
// runs. The other four are created as well but hidden.
constexpr SAxisSetup s_aAxes[] = {{0, CLiveGraphBase::eXAxisId, true},
                                  {2, CLiveGraphBase::eYAxisId, true},
                                  {3, 3, false},
                                  {3, 4, false},
                                  {3, 5, false},
                                  {1, 6, false}};

void SetLook(CRSGraphCurveData& curve, TColorRef cr, std::uint8_t nMarker)
{
    curve.SetSmoothed(false);
    curve.SetGraphType(CLiveGraphBase::eGraphType);
    curve.SetLineStyle(CLiveGraphBase::eLineStyle);
    curve.SetMarker(nMarker);
    curve.SetLineColor(cr);
    curve.SetMarkerColor(cr);
}

// Copies the fields one by one and leaves out name, columns and line breaks, which MakePrintModel
// sets separately because the columns belong to another model.
void CopyLook(CRSGraphCurveData& to, CRSGraphCurveData const& from)
{
    to.m_nGraphType = from.m_nGraphType;
    to.m_nMarker = from.m_nMarker;
    to.m_bSmoothed = from.m_bSmoothed;
    to.m_bShown = from.m_bShown;
    to.m_crLine = from.m_crLine;
    to.m_crMarker = from.m_crMarker;
    to.m_nLineStyle = from.m_nLineStyle;
}
} // namespace

CLiveGraphBase::CLiveGraphBase(CVXViewFrame* pFrame, std::uint16_t nCurves, SRect const& rect)
    // Zero height with some width is the drawing view's own sign for the frame's client area.
    : CVXDrawView(pFrame, rect.Height() == 0 ? SRect{0, 0, 1, 0} : rect, eBackground),
      m_nCurves(nCurves)
{
    // The order matters: AddCurves walks the columns that BuildModel made, and the window is
    // attached to a graph that already has its curves and updated axes.
    BuildModel();
    AddCurves();
    m_Graph.UpdateAxes();
    AttachWindow();
}

CLiveGraphBase::~CLiveGraphBase()
{
    // The stored pointer is used only if it is still the current main frame. When the frame has
    // gone first, it must not be touched, and there is no handler left to remove.
    if (m_pDefaultsServer && m_pDefaultsServer == GetMainFrame())
        m_pDefaultsServer->RemoveOwnerHandlers(this, eEventFrameMessage);
}

TColorRef CLiveGraphBase::GetCurveColor(int iCurve)
{
    // The colours repeat once the table is used up: curve number eColorCount has the colour of
    // curve 0 again.
    return s_aCurveColors[static_cast<unsigned>(iCurve) % eColorCount];
}

void CLiveGraphBase::SetupAxis(CRSGraphAxisData& axis)
{
    axis.m_bLinear = true;
    axis.m_bAutoMin = true;
    axis.m_bAutoMax = true;
    axis.m_bReversed = false;
    for (SRptFont* pFont : {&axis.m_TitleFont, &axis.m_LabelFont})
    {
        pFont->m_byRed = pFont->m_byGreen = pFont->m_byBlue = 0;
        pFont->m_bUseStyle = 0;
    }
    axis.m_nMajorGrid = IGridAxis::s_nGridDotted;
    axis.m_nMinorGrid = IGridAxis::s_nGridNone;
    axis.m_crAxis = 0;
}

void CLiveGraphBase::BuildModel()
{
    m_Model.SetTitle(CStr(L"Report Model"));
    // Two columns are made for each curve, x before y, so two curves give four columns. AddCurves
    // depends on this order.
    for (std::uint16_t i = 0; i < m_nCurves; ++i)
    {
        m_Model.NewDataSetColumn();
        m_Model.NewDataSetColumn();
    }
    m_Graph.ResetLinks();
    // Clears only the editable bit and leaves the other flags. The cast is needed because the
    // complement is computed as an int.
    m_Graph.m_byFlags &= static_cast<std::uint8_t>(~CReportDataItemBase::eFlagEditable);
    m_Graph.m_Legend.m_nMode = eLegendMode;
    for (SAxisSetup const& a : s_aAxes)
    {
        CRSGraphAxisData* pAxis = m_Graph.AddAxis(a.m_nKind, a.m_nId, CStr());
        SetupAxis(*pAxis);
        if (!a.m_fShown)
            pAxis->SetVisible(false);
    }
    CDefaults::Instance().ApplyHorzGrid(*m_Graph.FindAxis(eXAxisId));
    CDefaults::Instance().ApplyVertGrid(*m_Graph.FindAxis(eYAxisId));
}

void CLiveGraphBase::AddCurves()
{
    // The iterator takes the columns in pairs: curve 0 gets the first and second, curve 1 the
    // third and fourth. Nothing tests for the end, so BuildModel must have made two for every
    // curve.
    auto it = m_Model.GetColumns().Entries().begin();
    for (std::uint16_t i = 0; i < m_nCurves; ++i)
    {
        CDataSetColumn* pX = (it++)->m_pColumn.get();
        CDataSetColumn* pY = (it++)->m_pColumn.get();
        CRSGraphCurveData* pCurve =
            m_Graph.AddCurve(CStr(), pX, eXAxisId, pY, eYAxisId, nullptr, 0);
        SetLook(*pCurve, GetCurveColor(i), static_cast<std::uint8_t>(i % eMarkerKinds));
        pCurve->Show();
    }
}

void CLiveGraphBase::AddCompanionCurves()
{
    for (std::uint16_t i = 0; i < m_nCurves; ++i)
    {
        CRSGraphCurveData* pCurve = GetCurve(i);
        if (!pCurve)
            continue;
        // The companion has columns of its own, added behind those of the main curves, so the
        // pairing in AddCurves is not disturbed. It shares the marker and the axes of its curve
        // and differs in the saturation of its colour.
        CDataSetColumn* pX = m_Model.NewDataSetColumn().m_pColumn.get();
        CDataSetColumn* pY = m_Model.NewDataSetColumn().m_pColumn.get();
        auto pCompanion = std::make_unique<CRSGraphCurveData>();
        pCompanion->SetColumn(0, pX, eXAxisId);
        pCompanion->SetColumn(1, pY, eYAxisId);
        SetLook(*pCompanion, AdjustColorSaturation(GetCurveColor(i), s_fCompanionSaturation),
                static_cast<std::uint8_t>(i % eMarkerKinds));
        pCurve->LinkCurve(std::move(pCompanion));
        pCurve->Show();
    }
}

void CLiveGraphBase::AttachWindow()
{
    m_GraphWin.SetWindowName(m_Graph.GetName());
    m_GraphWin.CreateItemWindow(&m_Graph, GetSafeWnd());
    m_GraphWin.OnDataChange(0);
    LayoutGraph();
    if (CMainFrameBase* pMain = GetMainFrame())
    {
        // Without a main frame the graph still works but does not follow changed defaults. The
        // frame is remembered so that the destructor can remove the handler from the same object.
        pMain->AddHandler(this, &CLiveGraphBase::OnGraphDefaultsChanged, eEventFrameMessage,
                          CDefaults::eDefaultsChangedMessage);
        m_pDefaultsServer = pMain;
    }
}

CRSGraphCurveData* CLiveGraphBase::GetCurve(int iCurve) const
{
    auto const& curves = m_Graph.GetCurves();
    if (iCurve < 0 || static_cast<std::size_t>(iCurve) >= curves.size())
        return nullptr;
    return curves[static_cast<std::size_t>(iCurve)].get();
}

void CLiveGraphBase::LayoutGraph()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    SRect const rcClient = pWnd->GetClientRect();
    // The item and its window are widened by separate amounts beyond the client area. For the
    // window, right and bottom are the last pixels inside, hence the minus one.
    m_Graph.SetRect({rcClient.m_left, rcClient.m_top, rcClient.m_right + eItemWidenRight,
                     rcClient.m_bottom + eItemWidenBottom},
                    true);
    // The window's own pixel rectangle (right and bottom inside it).
    m_GraphWin.SaveLayoutRect();
    m_GraphWin.SetPixelRect({rcClient.m_left, rcClient.m_top,
                             rcClient.m_right + eWindowWidenRight - 1,
                             rcClient.m_bottom + eWindowWidenBottom - 1},
                            false);
    m_GraphWin.RecalcSize();
    m_GraphWin.UpdateSize();
}

void CLiveGraphBase::SetUnit(int iUnit)
{
    // The unit is set first because settings are kept per unit; the data is refreshed last so that
    // it is computed with the settings just loaded.
    m_nUnit = iUnit;
    LoadSettings();
    RefreshData();
}

CStr CLiveGraphBase::GetUnitText() const
{
    return CStr(MakeFormat(L"Unit %d") % m_nUnit);
}

void CLiveGraphBase::SetCurveData(int iCurve, int n, double const* pdX, double const* pdY,
                                  bool fAppend, std::vector<std::uint32_t> const& points)
{
    CRSGraphCurveData* pCurve = GetCurve(iCurve);
    // Empty or missing input leaves the curve as it was; it does not clear it.
    if (!pCurve || n <= 0 || !pdX || !pdY)
        return;
    CDataSetColumn* pX = pCurve->GetSlot(0).m_pColumn;
    CDataSetColumn* pY = pCurve->GetSlot(1).m_pColumn;
    if (!pX || !pY)
        return;
    pCurve->SetLineBreaks(points);
    auto const uN = static_cast<std::size_t>(n);
    // Replacing the numbers does not redraw, so the caller has to call Redraw when all its curves
    // are set. Appending redraws by itself at the end.
    if (!fAppend)
    {
        pX->SetNumbers(pdX, uN);
        pY->SetNumbers(pdY, uN);
        return;
    }
    // The arrays hold the whole series from its start, not just the new points. With 5 points
    // stored and n = 8, the points 5, 6 and 7 are added. A series no longer than the stored one
    // adds nothing, and earlier points are not updated. The y column is taken to be as long as the
    // x column.
    for (std::size_t k = pX->GetCount(); k < uN; ++k)
    {
        pX->AddNumber(pdX[k]);
        pY->AddNumber(pdY[k]);
    }
    Redraw();
}

void CLiveGraphBase::SetCurveName(int iCurve, CStr const& sName)
{
    if (iCurve < 0 || iCurve >= m_nCurves)
        return;
    if (CRSGraphCurveData* pCurve = GetCurve(iCurve))
        pCurve->m_sName = sName;
}

void CLiveGraphBase::SetXAxisLinear(bool fLinear)
{
    m_Graph.FindAxis(eXAxisId)->m_bLinear = fLinear;
}

void CLiveGraphBase::SetXAxisAutoRange(bool fAutoMin, bool fAutoMax)
{
    // The axis is used without a test because BuildModel always creates it. The setters here
    // change only the model; the window follows at the next Redraw.
    CRSGraphAxisData* pAxis = m_Graph.FindAxis(eXAxisId);
    pAxis->m_bAutoMin = fAutoMin;
    pAxis->m_bAutoMax = fAutoMax;
}

void CLiveGraphBase::SetXAxisRange(double dMin, double dMax)
{
    CRSGraphAxisData* pAxis = m_Graph.FindAxis(eXAxisId);
    // Only the limits are set. The automatic range that SetupAxis switched on stays on until
    // SetXAxisAutoRange changes it.
    pAxis->m_dMin = dMin;
    pAxis->m_dMax = dMax;
}

void CLiveGraphBase::SetXAxisTitle(CStr const& sTitle)
{
    CRSGraphAxisData* pAxis = m_Graph.FindAxis(eXAxisId);
    // The grid defaults are applied before the title is stored, so the title given here is the one
    // that remains.
    CDefaults::Instance().ApplyHorzGrid(*pAxis);
    pAxis->m_sTitle = sTitle;
}

void CLiveGraphBase::SetYAxisTitle(CStr const& sTitle)
{
    CRSGraphAxisData* pAxis = m_Graph.FindAxis(eYAxisId);
    CDefaults::Instance().ApplyVertGrid(*pAxis);
    pAxis->m_sTitle = sTitle;
}

void CLiveGraphBase::Redraw()
{
    // The markers are set back to the ones given by the curve number, in the same way as in
    // AddCurves, so a marker changed elsewhere does not outlast a redraw.
    for (std::uint16_t i = 0; i < m_nCurves; ++i)
        if (CRSGraphCurveData* pCurve = GetCurve(i))
            pCurve->SetMarker(static_cast<std::uint8_t>(i % eMarkerKinds));
    LayoutGraph();
    m_GraphWin.OnDataChange(CReportDataItemViewBase::eNoticeRescale);
}

int CLiveGraphBase::OnGraphDefaultsChanged(zEvent*)
{
    // The defaults are written into the axes first, so that the redraw already shows them.
    CDefaults::Instance().ApplyHorzGrid(*m_Graph.FindAxis(eXAxisId));
    CDefaults::Instance().ApplyVertGrid(*m_Graph.FindAxis(eYAxisId));
    Redraw();
    return 0;
}

std::shared_ptr<CReportModel> CLiveGraphBase::MakePrintModel() const
{
    auto pModel = std::make_shared<CReportModel>();
    pModel->SetTitle(m_Model.GetTitle());
    // The columns are copied under their old keys before any curve is made, since the curves below
    // find their data by these keys. The report thus has its own numbers and is not changed by
    // points that arrive later.
    for (CDataSetColumnMap::SEntry const& e : m_Model.GetColumns().Entries())
        pModel->GetColumns().Add(e.m_nKey, std::make_unique<CDataSetColumn>(*e.m_pColumn));
    CReportTypeData* pType = pModel->AddReportType(m_Model.GetTitle());
    auto* pGraph = static_cast<CReportGraphData*>(pType->AddGraphItem());
    pGraph->SetRect(m_Graph.GetRect(), false);
    pGraph->m_byFlags = m_Graph.m_byFlags;
    pGraph->m_Legend = m_Graph.m_Legend;
    // AddAxis creates the entry, then the assignment copies all the other settings of the axis,
    // such as range and grid.
    for (CReportGraphData::SAxisEntry const& e : m_Graph.GetAxes())
        *pGraph->AddAxis(e.m_pAxis->m_nKind, e.m_pAxis->m_nId, e.m_pAxis->m_sTitle) = *e.m_pAxis;
    CDataSetColumnMap& columns = pModel->GetColumns();
    // Translates a slot of the live curve into the copied column with the same id. A slot without
    // a column stays empty in the copy.
    auto const column = [&columns](CRSGraphCurveData const& c, int iSlot) {
        return c.GetSlot(iSlot).m_pColumn ? columns.FindColumn(c.GetSlot(iSlot).m_nColumnId)
                                          : nullptr;
    };
    for (auto const& pCurve : m_Graph.GetCurves())
    {
        CRSGraphCurveData* pCopy = pGraph->AddCurve(
            pCurve->m_sName, column(*pCurve, 0), pCurve->GetSlot(0).m_nAxisId, column(*pCurve, 1),
            pCurve->GetSlot(1).m_nAxisId, nullptr, 0, pCurve->GetLineBreaks());
        CopyLook(*pCopy, *pCurve);
        CRSGraphCurveData* pLast = pCopy;
        // Linked curves form a chain. Each copy is hung on the last one, and pLast then moves on
        // to it, so the order of the chain is kept.
        for (CRSGraphCurveData const* p = pCurve->GetLinkedCurve(); p; p = p->GetLinkedCurve())
        {
            auto pLinked = std::make_unique<CRSGraphCurveData>();
            pLinked->m_sName = p->m_sName;
            pLinked->SetColumn(0, column(*p, 0), p->GetSlot(0).m_nAxisId);
            pLinked->SetColumn(1, column(*p, 1), p->GetSlot(1).m_nAxisId);
            pLinked->SetLineBreaks(p->GetLineBreaks());
            pLast->LinkCurve(std::move(pLinked));
            pLast = pLast->GetLinkedCurve();
            CopyLook(*pLast, *p);
        }
    }
    pGraph->UpdateAxes();
    return pModel;
}

void CLiveGraphBase::Print()
{
    CReportDest dest;
    dest.m_eDestKind = CReportDest::eDestPrinter;
    dest.m_fReportActive = 1;
    CMainFrameBase* pMain = GetMainFrame();
    // The report gets the separate copy, not the live model. Without a main frame it is shown with
    // no owner window.
    ShowReportAtDestination(pMain ? pMain->GetSafeHwnd() : 0, MakePrintModel(), dest, CFileSpec());
}
