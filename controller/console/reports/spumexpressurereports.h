// The foam reports of the pressure tests: method D (4204, the compressibility test: the
// volume change per unit of pressure, against P1 and against P2) and method E (4205, the
// cell fracture test: lower, higher and again lower P1, and the volume change between the
// first and the third cycle).
#pragma once

#include "spumexreport.h"

class CSpumexMethodDReport : public CSpumexReport
{
public:
    using CSpumexReport::CSpumexReport;

    std::string Subtitle() const override;
    std::string ColumnHeading() const override;
    void PrintTabularData(std::ostream& os) override;
    void PrintSummaryData(std::ostream& os) override;
    void SendSpumexSerialData(std::ostream& os) override;

    // The average volume change per unit of the cycles' P1 (or P2) pressure, in cm3 per
    // psig; 0 when no two included cycles differ in pressure.
    double VolumeChange(bool fP2) const;
};

class CSpumexMethodEReport : public CSpumexReport
{
public:
    using CSpumexReport::CSpumexReport;

    std::string Subtitle() const override;
    std::string ColumnHeading() const override;
    void PrintTabularData(std::ostream& os) override;
    // No statistics line: the summary follows the table.
    void PrintStatistics(std::ostream&) override {}
    void PrintSummaryData(std::ostream& os) override;
    int NumberOfSummaryItems() const override { return 3; }
    void SendSpumexSerialData(std::ostream& os) override;

private:
    // The third cycle's volume less the first's, excluded or not.
    double VolumeChange() const;
};
