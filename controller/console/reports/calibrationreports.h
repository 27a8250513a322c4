// The reports of the calibration runs: CZeroCellVolumeReport, the empty-cell run's cell
// volume and offset per cycle, and CCalibrationReport, the run with the calibration standard:
// cell and expansion volume per cycle, offset and scale factor. Both show the data set of a
// calibration calculator that outlives them; only the calibration report has a serial form.
#pragma once

#include "report.h"

class CCalibrationCalculator;

// The information lines and table rows both calibration reports share.
class CCalibrationReportBase : public CReport
{
public:
    explicit CCalibrationReportBase(CCalibrationCalculator const* pCalculator);

    CCollectedData const* Data() const override;
    std::string SerialNumber() const override;

protected:
    bool HasIncludedCycles() const;
    // Start and end, temperature and cup mass: two lines, each with its line feed.
    void PrintTimesAndTemperature(std::ostream& os);
    // The set-up's purges and the ending condition, then the chamber insert when there is
    // one; no line feed after the last.
    void PrintPurgesAndInsert(std::ostream& os);
    // A statistics line: label, one space (unless fTight) and average; the deviation on the
    // right; both with unit.
    void PrintVolumeStatistic(std::ostream& os, std::int32_t iLabel, double dAverage,
                              double dDeviation, bool fTight);

    CCalibrationCalculator const* m_pCalculator;
};

class CZeroCellVolumeReport : public CCalibrationReportBase
{
public:
    explicit CZeroCellVolumeReport(CCalibrationCalculator const* pCalculator);

    bool HasData() const override;
    std::string Title() const override;
    std::string ColumnHeading() const override;
    void PrintAnalysisInformation(std::ostream& os) override;
    void PrintTabularData(std::ostream& os) override;
    void PrintStatistics(std::ostream& os) override;
    void SendSerialHeader(std::ostream&) override {}
    void SendSerialData(std::ostream&) override {}
};

class CCalibrationReport : public CCalibrationReportBase
{
public:
    // The preceding data set (the zero-volume run) may be null.
    CCalibrationReport(CCollectedData const* pPrevious, CCalibrationCalculator const* pCalculator);

    bool HasData() const override;
    std::string Title() const override;
    std::string ColumnHeading() const override;
    void PrintAnalysisInformation(std::ostream& os) override;
    void PrintTabularData(std::ostream& os) override;
    void PrintStatistics(std::ostream& os) override;
    void SendSerialHeader(std::ostream& os) override;
    void SendSerialData(std::ostream& os) override;

private:
    CCollectedData const* m_pPrevious;
};

// The chamber insert's name on a module of that nominal cell volume; the insert's number
// where the module has no names.
std::string ChamberInsertName(int iNominalCellVolume, int iInsert);
