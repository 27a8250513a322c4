// CAnalysisReport: the density (or specific gravity) and volume report of an analysis data
// set. Kinds 102 "Volume" and 103 "Density" give the density form, 104 "Specific Gravity"
// the specific-gravity form; any other kind is taken as 103.
#pragma once

#include "namedvalues.h"
#include "report.h"

class CAnalysisReport : public CReport
{
public:
    // The data set (not owned, may be null) outlives the report.
    CAnalysisReport(CCollectedData const* pData, NNamedValues::EValue eKind);

    CCollectedData const* Data() const override { return m_pData; }
    bool HasData() const override;
    std::string Title() const override;
    std::string SerialNumber() const override;
    std::string ColumnHeading() const override;
    void PrintAnalysisInformation(std::ostream& os) override;
    void PrintTabularData(std::ostream& os) override;
    void PrintStatistics(std::ostream& os) override;
    void PrintTitleBlock(std::ostream& os) override;
    void SendSerialHeader(std::ostream& os) override;
    void SendSerialData(std::ostream& os) override;
    // The volume line of the statistics.
    virtual void PrintVolumeStatistics(std::ostream& os);

protected:
    bool IsSpecificGravity() const { return m_eKind == 104; }

    CCollectedData const* m_pData;
    NNamedValues::EValue m_eKind;
};

// The code sent for a chamber insert: the first two inserts are numbered the other way round.
int InsertCode(int iInsert);
// The calibration line of the information block: the cell and expansion volumes the set-up
// holds now for the data set's chamber insert.
std::string CalibrationVolumes(CCollectedData const& data);
