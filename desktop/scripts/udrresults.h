// The results of one script slot: the records the engine makes from what a script returned
// (graphs, tables, summaries, or the output of a failed run), in the order they were made.
// The interpreter thread fills a slot's list while the main thread waits; the records never
// change after they were added.
#pragma once

#include "cstr.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct SUDRAxisRange
{
    bool m_bNoMin = true;
    bool m_bNoMax = true;
    double m_dMin = 0;
    double m_dMax = 0;
};

struct SUDRCurve
{
    CStr m_sName;
    bool m_bLeftAxis = true;
    std::int32_t m_nColor = -1; // red + 256 green + 65536 blue; -1 automatic
    std::int32_t m_nLineStyle = 0;
    std::uint8_t m_nMarker = 10; // 10 automatic
    std::uint8_t m_nGraphType = 3;
    bool m_bSmooth = false;
    std::vector<std::pair<double, double>> m_vPoints;
};

struct SUDRGraph
{
    CStr m_sTitle;
    CStr m_sXLabel;
    CStr m_sYLabel;
    CStr m_sYYLabel;
    bool m_bXLinear = true;
    bool m_bYLinear = true;
    bool m_bYYLinear = true;
    SUDRAxisRange m_rangeX;
    SUDRAxisRange m_rangeY;
    SUDRAxisRange m_rangeYY;
    std::vector<SUDRCurve> m_vCurves;
    CStr m_sXBarsId;
};

struct SUDRTableData
{
    CStr m_sName;
    std::vector<std::vector<CStr>> m_vColumns; // each heading first
};

struct SUDRTable
{
    CStr m_sTitle;
    std::vector<SUDRTableData> m_vTables;
};

struct SUDRSummarySection
{
    CStr m_sName;
    std::vector<std::pair<CStr, CStr>> m_vRows;
};

struct SUDRSummary
{
    CStr m_sTitle;
    std::vector<SUDRSummarySection> m_vSections;
};

struct SUDROutput
{
    CStr m_sTitle;
    CStr m_sStdout;
    CStr m_sStderr;
    CStr m_sErrorText;
};

// Exactly one of the four is set.
struct SUDRResultItem
{
    std::shared_ptr<SUDROutput> m_pOutput;
    std::shared_ptr<SUDRGraph> m_pGraph;
    std::shared_ptr<SUDRTable> m_pTable;
    std::shared_ptr<SUDRSummary> m_pSummary;

    std::shared_ptr<SUDROutput> GetOutput() const { return m_pOutput; }
    std::shared_ptr<SUDRGraph> GetGraph() const { return m_pGraph; }
    std::shared_ptr<SUDRTable> GetTable() const { return m_pTable; }
    std::shared_ptr<SUDRSummary> GetSummary() const { return m_pSummary; }
    bool IsEmpty() const { return !m_pOutput && !m_pGraph && !m_pTable && !m_pSummary; }
    // 0 output, 1 graph, 2 table, 3 summary; -1 empty.
    int GetKind() const;
    CStr GetTitle() const;
};

class CUDRSubReport
{
public:
    void AddGraph(std::shared_ptr<SUDRGraph> p);
    void AddTable(std::shared_ptr<SUDRTable> p);
    void AddSummary(std::shared_ptr<SUDRSummary> p);
    void AddOutput(std::shared_ptr<SUDROutput> p);
    void Clear() { m_vItems.clear(); }

    int CountGraphs() const;
    std::shared_ptr<SUDRGraph> GetGraph(int n) const;
    std::shared_ptr<SUDRSummary> GetSummary(int n) const;
    std::vector<SUDRResultItem> const& GetItems() const { return m_vItems; }
    int GetCount() const { return static_cast<int>(m_vItems.size()); }

private:
    std::vector<SUDRResultItem> m_vItems;
};
