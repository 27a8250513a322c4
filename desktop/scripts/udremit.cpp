#include "udremit.h"

#include "datasetcolumn.h"
#include "defaults.h"
#include "graphrecords.h"
#include "overlaylist.h"
#include "parametertable.h"
#include "pymanager.h"
#include "report.h"
#include "reportgraph.h"
#include "reportmodel.h"

namespace
{
enum : std::uint32_t
{
    eXAxisId = 1,
    eYAxisId = 2,
    eYYAxisId = 3
};
enum : int
{
    eLeft = 75,
    eRight = 775,
    eGraphLinkValue = 6
};

void ApplyRange(CRSGraphAxisData& axis, SUDRAxisRange const& range, bool fLinear)
{
    axis.m_bAutoMin = range.m_bNoMin;
    axis.m_bAutoMax = range.m_bNoMax;
    axis.m_bLinear = fLinear;
    if (!range.m_bNoMin)
        axis.m_dMin = range.m_dMin;
    if (!range.m_bNoMax)
        axis.m_dMax = range.m_dMax;
}

CReportDataItemBase* EmitGraph(SUDRGraph const& graph, CReportModel& model, CReportTypeData* pType,
                               CReportDataItemBase* pLast)
{
    auto* pGraph = static_cast<CReportGraphData*>(pType->AddGraphItem());
    pGraph->SetRect(SRect{eLeft, 0, eRight, pLast ? 630 : 650}, false);
    if (pLast)
        pGraph->LinkTo(pLast, eGraphLinkValue);
    else
        pGraph->ResetLinks();
    FillScriptGraph(graph, model, *pGraph);
    return pGraph;
}
} // namespace

void FillScriptGraph(SUDRGraph const& graph, CReportModel& model, CReportGraphData& graphItem)
{
    CReportGraphData* const pGraph = &graphItem;
    pGraph->SetTitleText(graph.m_sTitle);
    bool fRightAxis = false;
    for (SUDRCurve const& curve : graph.m_vCurves)
        fRightAxis = fRightAxis || !curve.m_bLeftAxis;
    CRSGraphAxisData* pX = pGraph->AddAxis(CRSGraphAxisData::eBottom, eXAxisId, graph.m_sXLabel);
    CRSGraphAxisData* pY = pGraph->AddAxis(CRSGraphAxisData::eLeft, eYAxisId, graph.m_sYLabel);
    ApplyRange(*pX, graph.m_rangeX, graph.m_bXLinear);
    ApplyRange(*pY, graph.m_rangeY, graph.m_bYLinear);
    if (fRightAxis)
        ApplyRange(*pGraph->AddAxis(CRSGraphAxisData::eRight, eYYAxisId, graph.m_sYYLabel),
                   graph.m_rangeYY, graph.m_bYYLinear);
    CDefaults::Instance().ApplyHorzGrid(*pX);
    CDefaults::Instance().ApplyVertGrid(*pY);
    bool fFirstAutomatic = true;
    for (std::size_t i = 0; i < graph.m_vCurves.size(); ++i)
    {
        SUDRCurve const& curve = graph.m_vCurves[i];
        CDataSetColumn* pXColumn = model.NewDataSetColumn().m_pColumn.get();
        CDataSetColumn* pYColumn = model.NewDataSetColumn().m_pColumn.get();
        pXColumn->SetHeading(graph.m_sXLabel);
        pYColumn->SetHeading(curve.m_bLeftAxis ? graph.m_sYLabel : graph.m_sYYLabel);
        for (auto const& [dX, dY] : curve.m_vPoints)
        {
            pXColumn->AddNumber(dX);
            pYColumn->AddNumber(dY);
        }
        CRSGraphCurveData* pCurve =
            pGraph->AddCurve(curve.m_sName, pXColumn, eXAxisId, pYColumn,
                             curve.m_bLeftAxis ? eYAxisId : eYYAxisId, nullptr, 0);
        pCurve->SetSmoothed(curve.m_bSmooth);
        pCurve->SetGraphType(curve.m_nGraphType);
        std::uint32_t crColor = static_cast<std::uint32_t>(curve.m_nColor);
        if (curve.m_nColor < 0)
        {
            crColor = GetDefaultCurveColor(static_cast<int>(i % 16));
            if (fFirstAutomatic)
                crColor = AdjustColorSaturation(crColor, 0.4f);
            fFirstAutomatic = false;
        }
        pCurve->SetLineColor(crColor);
        pCurve->SetMarkerColor(crColor);
        pCurve->SetLineStyle(static_cast<std::uint32_t>(curve.m_nLineStyle));
        pCurve->SetMarker(curve.m_nMarker >= 10 ? static_cast<std::uint8_t>(i % 9)
                                                : curve.m_nMarker);
        pCurve->Show();
    }
    pGraph->UpdateAxes();
}

CReportDataItemBase* EmitScriptResults(CReport& report, SUDRResultItem const& item,
                                       CReportModel& model, CReportTypeData* pType,
                                       CReportDataItemBase* pLast)
{
    if (!CPyManager::IsPythonUsable())
        return report.DoError(pType, model, pLast);
    if (std::shared_ptr<SUDROutput> const pOutput = item.GetOutput())
    {
        if (pOutput->m_sErrorText.IsEmpty())
            return pLast;
        report.AddError(pOutput->m_sErrorText);
        return report.DoError(pType, model, pLast);
    }
    if (std::shared_ptr<SUDRGraph> const pGraph = item.GetGraph())
        return EmitGraph(*pGraph, model, pType, pLast);
    if (std::shared_ptr<SUDRTable> const pTable = item.GetTable())
    {
        for (SUDRTableData const& data : pTable->m_vTables)
        {
            CColumnTable table(true, pType, &pLast, data.m_sName,
                               static_cast<std::uint16_t>(data.m_vColumns.size()), eLeft, eRight,
                               model);
            for (std::size_t c = 0; c < data.m_vColumns.size(); ++c)
            {
                std::vector<CStr> const& column = data.m_vColumns[c];
                int const i = static_cast<int>(c);
                table.SetColumnHeading(i, column.front());
                for (std::size_t k = 1; k < column.size(); ++k)
                    table.AddCellText(i, column[k]);
            }
            pLast = table.GetTable();
        }
        return pLast;
    }
    if (std::shared_ptr<SUDRSummary> const pSummary = item.GetSummary())
    {
        for (SUDRSummarySection const& section : pSummary->m_vSections)
        {
            CParameterTable table(pType, &pLast, section.m_sName, eLeft, eRight, model);
            for (auto const& [sLabel, sValue] : section.m_vRows)
                table.AddRow(sLabel, sValue);
            // The tables chain on from a previous item only: the first is set here.
            pLast = table.GetTable();
        }
    }
    return pLast;
}
