/*
 * Formats the results of a calibration calculator as a printed page and, for the run with a
 * standard, as serial lines too. CReport sets the order: it asks HasData() first and calls the
 * printing and sending methods if that holds, which is why they use Data() and m_pCalculator
 * without a test of their own. Volumes and statistics are fetched from the calculator at each
 * call; the reports keep pointers and no results.
 */
#include "calibrationreports.h"

#include "analysisreport.h"
#include "calibrationcalculator.h"
#include "setupoptions.h"
#include "units.h"

#include <cstdio>
#include <sstream>

namespace
{
std::string Volume(double dVolume, bool fUnit)
{
    return DGlobalVolume(dVolume).GetValueString(fUnit, 0);
}

// i counts from 0 and is printed from 1, right-aligned to three places. The mark takes one place
// in either case, which keeps the columns aligned: i = 4 gives "  5*" for an excluded cycle and "
// 5 " otherwise. From cycle 1000 on, a fourth digit shifts the row.
std::string CycleNumber(CCollectedData const& data, int i)
{
    char acNumber[16];
    std::snprintf(acNumber, sizeof acNumber, "%3d", i + 1);
    return std::string(acNumber) + (data.IsExcluded(i) ? "*" : " ");
}

// Default stream notation gives at most six significant digits: 1234567 is written as 1.23457e+06.
// Unlike Line and Column it adds no ending, so the caller writes its own.
std::string Plain(double dValue)
{
    std::ostringstream os;
    os << dValue;
    return os.str();
}
} // namespace

// The text code is the chamber's base plus the insert number: volume 10 with insert 2 gives 307.
// The bases lie close together, so the insert must belong to the chamber: volume 1 with insert 3
// would give 306, the same text as volume 10 with insert 1.
std::string ChamberInsertName(int iNominalCellVolume, int iInsert)
{
    int iBase = 0;
    switch (iNominalCellVolume)
    {
    case 1:
        iBase = 303;
        break;
    case 10:
        iBase = 305;
        break;
    case 100:
        iBase = 308;
        break;
    case 2000:
        iBase = 311;
        break;
    default:
        return std::to_string(iInsert);
    }
    return ReportText(iBase + iInsert);
}

// ---- CCalibrationReportBase

CCalibrationReportBase::CCalibrationReportBase(CCalibrationCalculator const* pCalculator)
    : m_pCalculator(pCalculator)
{
}

// Null without a calculator and also when the calculator has no data set, so one test of the
// result covers both cases.
CCollectedData const* CCalibrationReportBase::Data() const
{
    return m_pCalculator != nullptr ? m_pCalculator->m_pData : nullptr;
}

std::string CCalibrationReportBase::SerialNumber() const
{
    return Data() != nullptr ? Data()->m_sSerialNumber : std::string();
}

// A run with every cycle excluded counts as having no data, so CReport writes its no-data text
// instead of averages over nothing.
bool CCalibrationReportBase::HasIncludedCycles() const
{
    return Data() != nullptr && Data()->IncludedCycles() > 0;
}

// CupMass reads the data set without a null test, so Data() must be set here. While the run is
// still going, end time and temperature show their labels alone.
void CCalibrationReportBase::PrintTimesAndTemperature(std::ostream& os)
{
    os << TwoColumn(StartTime(Data()), EndTime(Data())) << Newline(1);
    os << TwoColumn(EndingTemperature(Data()), CupMass(Data())) << Newline(1);
}

void CCalibrationReportBase::PrintPurgesAndInsert(std::ostream& os)
{
    IPurgeCount const& tPurges = SSetupOptions::Instance()->m_AnalysisParameters.m_tPurgeCount;
    os << TwoColumn(ReportText(1605) + ' ' + tPurges.GetValueString(false, 0), EndingCondition());
    int const iInsert = Data()->m_Parameters.m_eSampleCup;
    // Insert 0 means none. The line feed comes before the insert line, so the block ends on an
    // open line either way and the feeds that follow leave the same gap.
    if (iInsert != 0)
        os << Newline(1) << ReportText(3504) << ' '
           << ChamberInsertName(Data()->m_nChamberVolume, iInsert);
}

void CCalibrationReportBase::PrintVolumeStatistic(std::ostream& os, std::int32_t iLabel,
                                                  double dAverage, double dDeviation, bool fTight)
{
    os << TwoColumn(ReportText(iLabel) + (fTight ? "" : " ") + Volume(dAverage, true),
                    ReportText(3410) + Volume(dDeviation, true))
       << Newline(1);
}

// ---- CZeroCellVolumeReport

CZeroCellVolumeReport::CZeroCellVolumeReport(CCalibrationCalculator const* pCalculator)
    : CCalibrationReportBase(pCalculator)
{
}

bool CZeroCellVolumeReport::HasData() const
{
    return HasIncludedCycles();
}

std::string CZeroCellVolumeReport::Title() const
{
    return ReportText(3502);
}

std::string CZeroCellVolumeReport::ColumnHeading() const
{
    return ReportText(3505);
}

// Runs again on every page a table break begins, so it must be repeatable.
void CZeroCellVolumeReport::PrintAnalysisInformation(std::ostream& os)
{
    PrintTimesAndTemperature(os);
    PrintPurgesAndInsert(os);
}

void CZeroCellVolumeReport::PrintTabularData(std::ostream& os)
{
    CCollectedData const& data = *Data();
    double const dAverage = m_pCalculator->CellVolumeStatistics().Ave();
    int const n = data.m_nCycles;
    for (int i = 0; i < n; ++i)
    {
        double const dCell = m_pCalculator->CellVolume(i);
        os << std::string(15, ' ') << CycleNumber(data, i) << std::string(10, ' ')
           << Volume(dCell, false) << std::string(10, ' ') << Volume(dCell - dAverage, false)
           << Newline(1);
        // The count is 0 after the last row, so a finished table does not begin another page.
        CheckForPageBreak(os, n - i - 1);
    }
}

void CZeroCellVolumeReport::PrintStatistics(std::ostream& os)
{
    CNumDistribution const offsets = m_pCalculator->OffsetStatistics();
    CNumDistribution const cells = m_pCalculator->CellVolumeStatistics();
    PrintVolumeStatistic(os, 3509, offsets.Ave(), offsets.StdDev(), false);
    PrintVolumeStatistic(os, 3507, cells.Ave(), cells.StdDev(), false);
}

// ---- CCalibrationReport

CCalibrationReport::CCalibrationReport(CCollectedData const* pPrevious,
                                       CCalibrationCalculator const* pCalculator)
    : CCalibrationReportBase(pCalculator), m_pPrevious(pPrevious)
{
}

bool CCalibrationReport::HasData() const
{
    // HasIncludedCycles comes first because it also proves Data() non-null for the type test.
    return HasIncludedCycles() && Data()->m_eAnalysisType == CCollectedData::eSlopeCalibration;
}

std::string CCalibrationReport::Title() const
{
    return ReportText(3500);
}

std::string CCalibrationReport::ColumnHeading() const
{
    return ReportText(3506);
}

void CCalibrationReport::PrintAnalysisInformation(std::ostream& os)
{
    PrintTimesAndTemperature(os);
    os << ReportText(3503) << ' '
       << DCalibrationVolume(m_pCalculator->m_dStandardVolume).GetValueString(true, 0)
       << Newline(1);
    PrintPurgesAndInsert(os);
}

void CCalibrationReport::PrintTabularData(std::ostream& os)
{
    CCollectedData const& data = *Data();
    double const dCellAverage = m_pCalculator->CellVolumeStatistics().Ave();
    double const dExpansionAverage = m_pCalculator->ExpansionVolumeStatistics().Ave();
    int const n = data.m_nCycles;
    for (int i = 0; i < n; ++i)
    {
        double const dCell = m_pCalculator->CellVolume(i);
        double const dExpansion = m_pCalculator->ExpansionVolume(i);
        os << std::string(5, ' ') << CycleNumber(data, i) << std::string(8, ' ')
           << Volume(dCell, false) << std::string(6, ' ') << Volume(dCell - dCellAverage, false)
           << std::string(9, ' ') << Volume(dExpansion, false) << std::string(6, ' ')
           << Volume(dExpansion - dExpansionAverage, false) << Newline(1);
        CheckForPageBreak(os, n - i - 1);
    }
}

void CCalibrationReport::PrintStatistics(std::ostream& os)
{
    CNumDistribution const offsets = m_pCalculator->OffsetStatistics();
    CNumDistribution const scales = m_pCalculator->ScaleFactorStatistics();
    CNumDistribution const cells = m_pCalculator->CellVolumeStatistics();
    CNumDistribution const expansions = m_pCalculator->ExpansionVolumeStatistics();
    PrintVolumeStatistic(os, 3509, offsets.Ave(), offsets.StdDev(), false);
    // A ratio: the volume format, but no unit and no unit conversion.
    DGlobalVolume const tFormat;
    os << TwoColumn(ReportText(3510) + ' ' + tFormat.Format(scales.Ave(), 0),
                    ReportText(3410) + tFormat.Format(scales.StdDev(), 0))
       << Newline(1);
    PrintVolumeStatistic(os, 3507, cells.Ave(), cells.StdDev(), false);
    PrintVolumeStatistic(os, 3508, expansions.Ave(), expansions.StdDev(), true);
}

void CCalibrationReport::SendSerialHeader(std::ostream& os)
{
    // These lines carry no labels, so a receiver can tell the values apart by position alone; keep
    // the order.
    CCollectedData const& data = *Data();
    os << Line(m_pCalculator->m_dStandardVolume);
    os << Plain(data.m_tPurgeCount.GetValue()) << "\r\n";
    os << Plain(data.m_tEquilibrationRate.GetValue()) << "\r\n";
    os << Line(InsertCode(data.m_Parameters.m_eSampleCup));
}

void CCalibrationReport::SendSerialData(std::ostream& os)
{
    CCollectedData const& data = *Data();
    CNumDistribution const cells = m_pCalculator->CellVolumeStatistics();
    CNumDistribution const expansions = m_pCalculator->ExpansionVolumeStatistics();
    os << Line(cells.Ave()) << Line(cells.StdDev()) << Line(expansions.Ave())
       << Line(expansions.StdDev());
    int const n = data.m_nCycles;
    os << Line(n);
    // A cycle beyond the preceding run's, or no preceding run, sends 0.
    auto const PreviousP1 = [this](int i) { return m_pPrevious ? m_pPrevious->P1(i) : 0.0; };
    auto const PreviousP2 = [this](int i) { return m_pPrevious ? m_pPrevious->P2(i) : 0.0; };
    // Single column sends five blocks of n lines: the previous run's P1 and P2, this run's P1 and
    // P2, then the flags. With n = 3 that is 15 lines. Cell and expansion volumes per cycle go out
    // in the other format alone.
    if (IsSingleColumn())
    {
        for (int i = 0; i < n; ++i)
            os << Line(PreviousP1(i));
        for (int i = 0; i < n; ++i)
            os << Line(PreviousP2(i));
        for (int i = 0; i < n; ++i)
            os << Line(data.P1(i));
        for (int i = 0; i < n; ++i)
            os << Line(data.P2(i));
        // 1 marks a cycle that counts and 0 an excluded one, the reverse of IsExcluded.
        for (int i = 0; i < n; ++i)
            os << Line(data.IsExcluded(i) ? 0 : 1);
        return;
    }
    os << "\r\n\r\n\r\n";
    for (int i = 0; i < n; ++i)
    {
        double const dCell = m_pCalculator->CellVolume(i);
        double const dExpansion = m_pCalculator->ExpansionVolume(i);
        // Ten fields per row. The flag is streamed directly and needs its comma here; the final
        // Line ends the row with CR LF, so no comma trails.
        os << Plain(i + 1) << ", " << Column(PreviousP1(i)) << Column(PreviousP2(i))
           << Column(data.P1(i)) << Column(data.P2(i)) << (data.IsExcluded(i) ? 0 : 1) << ", "
           << Column(dCell) << Column(dCell - cells.Ave()) << Column(dExpansion)
           << Line(dExpansion - expansions.Ave());
    }
}
