/*
 * Builds and searches one slot's result list, a single sequence in which all four kinds of record
 * stand in the order they were added. Each Add method wraps its record in an item with just that
 * pointer set, and the readers tell the kind by which pointer is not null.
 */
#include "udrresults.h"

int SUDRResultItem::GetKind() const
{
    if (m_pOutput)
        return 0;
    if (m_pGraph)
        return 1;
    if (m_pTable)
        return 2;
    if (m_pSummary)
        return 3;
    return -1;
}

CStr SUDRResultItem::GetTitle() const
{
    if (m_pOutput)
        return m_pOutput->m_sTitle;
    if (m_pGraph)
        return m_pGraph->m_sTitle;
    if (m_pTable)
        return m_pTable->m_sTitle;
    if (m_pSummary)
        return m_pSummary->m_sTitle;
    return CStr();
}

void CUDRSubReport::AddGraph(std::shared_ptr<SUDRGraph> p)
{
    SUDRResultItem item;
    item.m_pGraph = std::move(p);
    m_vItems.push_back(std::move(item));
}

void CUDRSubReport::AddTable(std::shared_ptr<SUDRTable> p)
{
    SUDRResultItem item;
    item.m_pTable = std::move(p);
    m_vItems.push_back(std::move(item));
}

void CUDRSubReport::AddSummary(std::shared_ptr<SUDRSummary> p)
{
    SUDRResultItem item;
    item.m_pSummary = std::move(p);
    m_vItems.push_back(std::move(item));
}

void CUDRSubReport::AddOutput(std::shared_ptr<SUDROutput> p)
{
    SUDRResultItem item;
    item.m_pOutput = std::move(p);
    m_vItems.push_back(std::move(item));
}

int CUDRSubReport::CountGraphs() const
{
    int n = 0;
    for (SUDRResultItem const& item : m_vItems)
        n += item.m_pGraph ? 1 : 0;
    return n;
}

std::shared_ptr<SUDRGraph> CUDRSubReport::GetGraph(int n) const
{
    // The index counts graphs only, because n drops only at an item that holds one. With output,
    // graph A, table, graph B, index 1 passes A and returns B; a negative index never reaches 0
    // and gives null.
    for (SUDRResultItem const& item : m_vItems)
        if (item.m_pGraph && n-- == 0)
            return item.m_pGraph;
    return nullptr;
}

std::shared_ptr<SUDRSummary> CUDRSubReport::GetSummary(int n) const
{
    for (SUDRResultItem const& item : m_vItems)
        if (item.m_pSummary && n-- == 0)
            return item.m_pSummary;
    return nullptr;
}
