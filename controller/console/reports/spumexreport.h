// CSpumexReport: the base of the foam methods' "Corrected Volume Report". It keeps the
// analysis report's data access, title block and serial header, and writes its own
// information block (with the sample's geometric volume and the set-up's cell wall
// density), the volume statistics in the selected volume unit, and a summary block between
// two rules that each method fills. The foam calculator is made from the data set when the
// report is made and belongs to the report.
#pragma once

#include "analysisreport.h"
#include "calcspumex.h"

#include <memory>

class CSpumexReport : public CAnalysisReport
{
public:
    // The data set (not owned, may be null) outlives the report.
    explicit CSpumexReport(CCollectedData const* pData);

    std::string Version() const override;
    std::string Title() const override;
    void PrintAnalysisInformation(std::ostream& os) override;
    void PrintBody(std::ostream& os) override;
    void PrintTabularData(std::ostream& os) override = 0;
    void PrintStatistics(std::ostream& os) override;
    void SendSerialHeader(std::ostream& os) override;
    void SendSerialData(std::ostream& os) override;
    void PrintVolumeStatistics(std::ostream& os) override;

    virtual void PrintSummaryData(std::ostream& os) = 0;
    virtual int NumberOfSummaryItems() const { return 4; }
    virtual void SendSpumexSerialData(std::ostream& os) = 0;

    // A centred rule of dashes and its line feed.
    void PrintSeparator(std::ostream& os, int iWidth);
    // The summary block; gap puts two line feeds before it when it stays on the page.
    void PrintSummary(std::ostream& os, bool fGap);
    // Eight spaces and the named value: the start of every summary line.
    static std::string Indent(std::int32_t iCode);

protected:
    // The information block with the start time of one data set and the end of another
    // (method B spans two runs); everything else comes from Data.
    void PrintInformation(std::ostream& os, CCollectedData const* pStarted,
                          CCollectedData const* pEnded);
    // The calculator's values; 0 without a calculator (no data set, or not a foam method).
    double GeometricVolume() const;
    double SampleMass() const;
    double CellWallDensity() const;
    // Sample mass over cell wall density; 0 without a density.
    double CellWallVolume() const;
    // A geometric volume to compare with (not too small to divide by).
    bool HasGeometry() const;
    // q as a percentage of the geometric volume; 0 without geometry.
    double OfGeometricVolume(double dQuantity) const;
    // The cell wall volume's percentage, whose guard is "no geometric volume at all".
    double CellWallPercentage() const;
    // The average of the included cycles' volumes of Data.
    double AverageVolume() const;

    // The row's pieces: cycle number with its exclusion mark, a pressure with one more
    // decimal, a volume without unit, the elapsed time.
    static std::string CycleNumber(CCollectedData const& data, int i);
    static std::string Pressure(double dPsig);
    static std::string Volume(double dCm3);
    static std::string Elapsed(CCollectedData const& data, int i);
    // A percentage in the foam reports' form; limits are for the editors only.
    static std::string Percentage(double dValue, bool fUnit);
    // One summary line: indent, one space, the value text.
    std::string SummaryLine(std::int32_t iCode, std::string const& sValue);

    CCalcSpumex const* Calculator() const { return m_pCalculator.get(); }

private:
    std::unique_ptr<CCalcSpumex> m_pCalculator;
};
