// The open-cell reports of the foam methods A (4201, corrected by the cell walls that cutting
// opened), B (4202, the analysis before and after recutting the sample) and C (4203, no
// correction): each cycle's volume against the sample's geometric volume, with the open-cell
// and closed-cell shares.
#pragma once

#include "spumexreport.h"

// Methods A and C: one table whose rows carry the open and closed percentages of each cycle.
class CSpumexOpenCellReport : public CSpumexReport
{
public:
    using CSpumexReport::CSpumexReport;

    void PrintTabularData(std::ostream& os) override;
    void PrintSummaryData(std::ostream& os) override;
    void SendSpumexSerialData(std::ostream& os) override;

protected:
    // The volume of the cut cells' walls that the measured volume is corrected by.
    virtual double CutCellVolume() const { return 0.0; }
    // The open share of a measured volume; 0 without geometry.
    double OpenPercentage(double dVolume) const;
    // The rest to 100; 100 without geometry.
    double ClosedPercentage(double dVolume) const;
};

class CSpumexMethodAReport : public CSpumexOpenCellReport
{
public:
    using CSpumexOpenCellReport::CSpumexOpenCellReport;

    std::string Subtitle() const override;
    std::string ColumnHeading() const override;
    void PrintAnalysisInformation(std::ostream& os) override;

protected:
    double CutCellVolume() const override;
};

class CSpumexMethodCReport : public CSpumexOpenCellReport
{
public:
    using CSpumexOpenCellReport::CSpumexOpenCellReport;

    std::string Subtitle() const override;
    std::string ColumnHeading() const override;
};

// Method B reports the first analysis and, when there is one with cycles, the repeat
// analysis after recutting. While the second table is printed its data set is the current
// one, so that a continuation page shows its values; a finished print goes back to the
// first, so the object prints and transmits alike again.
class CSpumexMethodBReport : public CSpumexReport
{
public:
    // Both data sets (not owned) outlive the report; the second may be null.
    CSpumexMethodBReport(CCollectedData const* pFirst, CCollectedData const* pSecond);

    CCollectedData const* Data() const override { return m_pCurrent; }
    std::string Subtitle() const override;
    std::string ColumnHeading() const override;
    void PrintAnalysisInformation(std::ostream& os) override;
    void PrintBody(std::ostream& os) override;
    void PrintTabularData(std::ostream& os) override;
    void SendSerialData(std::ostream& os) override;
    void PrintSummaryData(std::ostream& os) override;
    int NumberOfSummaryItems() const override { return 6; }
    void SendSpumexSerialData(std::ostream& os) override;

private:
    bool HasRepeatAnalysis() const { return m_pSecond != nullptr && m_pSecond->m_nCycles > 0; }
    void PrintPhase(std::ostream& os, std::int32_t iHeading);

    CCollectedData const* m_pSecond;
    CCollectedData const* m_pCurrent;
};
