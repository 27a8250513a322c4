/*
 * Reports the open and closed cell content of a sample from its geometric volume and the measured
 * volumes. Methods A and C work it out for each cycle of one analysis, with method A supplying a
 * volume of cut cells. Method B combines two analyses: PrintBody prints the first, moves
 * m_pCurrent to the repeat one, prints that with the summary and moves the pointer back. Method
 * B's summary and serial figures are left out when m_pCurrent is null or has no cycles.
 */
#include "spumexopencellreports.h"

#include "collecteddata.h"
#include "setupoptions.h"
#include "units.h"

namespace
{
constexpr NNamedValues::EValue ceChordLength = NNamedValues::EValue(4500);
constexpr std::int32_t ciRectangularSolid = 4402;
constexpr std::int32_t ciCylinder = 4401;

// The skins of the sample's own shape; a rectangular solid has three kinds of them.
TFormattedValue<int> SkinsCount(SAnalysisParameters const& p)
{
    switch (static_cast<std::int32_t>(p.m_tShapeType.GetValue()))
    {
    case ciCylinder:
        return p.m_tCylinderSkins;
    case ciRectangularSolid:
    {
        // A copy takes the sum, so the parameters keep their own counts: 2 large, 2 small and 1
        // remaining skin show as 5.
        TFormattedValue<int> skins = p.m_tLargeSkins;
        skins.SetValue(p.m_tLargeSkins.GetValue() + p.m_tSmallSkins.GetValue() +
                       p.m_tRemainingSkins.GetValue());
        return skins;
    }
    default:
        return p.m_tCubeSkins;
    }
}
} // namespace

// ---- Methods A and C

double CSpumexOpenCellReport::OpenPercentage(double dVolume) const
{
    if (!HasGeometry())
        return 0.0;
    double const dGeometric = GeometricVolume();
    // With a geometric volume of 100, a measured 20 and 5 of cut cells, 75 % is open and
    // ClosedPercentage gives 25. The result is not limited to 0 to 100: a measured 104 without cut
    // cells gives -4 open and 104 closed.
    return (dGeometric - dVolume - CutCellVolume()) / dGeometric * 100;
}

double CSpumexOpenCellReport::ClosedPercentage(double dVolume) const
{
    // Matches the 0 that OpenPercentage gives here, so the two add up to 100 in this case too.
    if (!HasGeometry())
        return 100.0;
    return 100 - OpenPercentage(dVolume);
}

void CSpumexOpenCellReport::PrintTabularData(std::ostream& os)
{
    CCollectedData const& data = *Data();
    double const dAverage = AverageVolume();
    int const n = data.m_nCycles;
    for (int i = 0; i < n; ++i)
    {
        double const dVolume = data.Volume(i);
        os << ' ' << CycleNumber(data, i) << "   " << Pressure(data.P1(i)) << "  "
           << Pressure(data.P2(i)) << "  " << Volume(dVolume) << "   " << Volume(dVolume - dAverage)
           << "  " << Percentage(OpenPercentage(dVolume), false) << "    "
           << Percentage(ClosedPercentage(dVolume), false) << "    " << Elapsed(data, i)
           << Newline(1);
        CheckForPageBreak(os, n - i - 1);
    }
}

void CSpumexOpenCellReport::PrintSummaryData(std::ostream& os)
{
    // The percentages come from the average volume. The open percentage is linear in the volume,
    // so this equals the mean of the percentages over the averaged cycles.
    double const dAverage = AverageVolume();
    os << SummaryLine(3411, DVolume(CellWallVolume()).GetValueString(true, 0));
    os << SummaryLine(3412, Percentage(CellWallPercentage(), true));
    os << SummaryLine(3414, Percentage(OpenPercentage(dAverage), true));
    os << SummaryLine(3417, Percentage(ClosedPercentage(dAverage), true));
}

void CSpumexOpenCellReport::SendSpumexSerialData(std::ostream& os)
{
    CNumDistribution const d = Data()->VolumeDistribution();
    // The two zeros stand where method B sends the average and deviation of its repeat analysis,
    // which keeps the open percentage on the fifth line here as there.
    os << Line(d.Ave()) << Line(d.StdDev()) << Line(0.0) << Line(0.0)
       << Line(OpenPercentage(d.Ave()));
}

std::string CSpumexMethodAReport::Subtitle() const
{
    return ReportText(3311);
}

std::string CSpumexMethodAReport::ColumnHeading() const
{
    return ReportText(3402);
}

double CSpumexMethodAReport::CutCellVolume() const
{
    // The cast gives null for a calculator of another type; the percentage is then formed without
    // a cut-cell share.
    auto const* pA = dynamic_cast<CCalcSpumexMethodA const*>(Calculator());
    return pA != nullptr ? pA->m_dCutCellVolume : 0.0;
}

void CSpumexMethodAReport::PrintAnalysisInformation(std::ostream& os)
{
    CSpumexReport::PrintAnalysisInformation(os);
    auto const* pA = dynamic_cast<CCalcSpumexMethodA const*>(Calculator());
    os << ReportText(4516) << ' '
       << DArea(pA != nullptr ? pA->m_dActiveArea : 0.0).GetValueString(true, 0) << Newline(1);
    SAnalysisParameters const& p = Data()->m_Parameters;
    // The set-up chooses which measure is shown, while the figure itself is the data set's.
    if (SSetupOptions::Instance()->m_AnalysisParameters.m_tMeasureCellBy.GetValue() ==
        ceChordLength)
        os << ReportText(4503) << ' ' << p.m_tChordLength.GetValueString(true, 0);
    else
        os << ReportText(4504) << ' ' << p.m_tCellDiameter.GetValueString(true, 0);
    os << Newline(1);
    // No line feed at the end: CReport adds three after the analysis information.
    os << ReportText(4511) << ' ' << SkinsCount(p).GetValueString(true, 0);
}

std::string CSpumexMethodCReport::Subtitle() const
{
    return ReportText(3313);
}

std::string CSpumexMethodCReport::ColumnHeading() const
{
    return ReportText(3404);
}

// ---- Method B

CSpumexMethodBReport::CSpumexMethodBReport(CCollectedData const* pFirst,
                                           CCollectedData const* pSecond)
    : CSpumexReport(pFirst), m_pSecond(pSecond), m_pCurrent(pFirst)
{
}

std::string CSpumexMethodBReport::Subtitle() const
{
    return ReportText(3312);
}

std::string CSpumexMethodBReport::ColumnHeading() const
{
    return ReportText(3403);
}

void CSpumexMethodBReport::PrintAnalysisInformation(std::ostream& os)
{
    // The run began with the first analysis and ends with the repeat one.
    PrintInformation(os, m_pData, m_pSecond);
}

void CSpumexMethodBReport::PrintPhase(std::ostream& os, std::int32_t iHeading)
{
    // A page break within the rows repeats the analysis information and the column heading, but
    // not this phase heading.
    os << Center(ReportText(iHeading)) << Newline(1);
    PrintSeparator(os, 35);
    PrintColumnHeading(os);
    PrintTabularData(os);
}

void CSpumexMethodBReport::PrintBody(std::ostream& os)
{
    m_pCurrent = m_pData;
    PrintPhase(os, 3418);
    // Without a repeat analysis the body ends after the first table, with no statistics or
    // summary; m_pCurrent already points at the first analysis, so nothing needs restoring.
    if (!HasRepeatAnalysis())
        return;
    os << Newline(2);
    PrintStatistics(os);
    if (m_nLine > 51)
    {
        os << '\f';
        StartPage(os);
    }
    else
        os << Newline(2);
    m_pCurrent = m_pSecond;
    PrintPhase(os, 3419);
    os << Newline(2);
    PrintStatistics(os);
    PrintSummary(os, true);
    // Later reads of m_pCurrent find the first analysis again, as after construction.
    m_pCurrent = m_pData;
}

void CSpumexMethodBReport::PrintTabularData(std::ostream& os)
{
    CCollectedData const& data = *Data();
    double const dAverage = AverageVolume();
    int const n = data.m_nCycles;
    for (int i = 0; i < n; ++i)
    {
        double const dVolume = data.Volume(i);
        os << ' ' << CycleNumber(data, i) << "      " << Pressure(data.P1(i)) << "     "
           << Pressure(data.P2(i)) << "     " << Volume(dVolume) << "     "
           << Volume(dVolume - dAverage) << "    " << Elapsed(data, i) << Newline(1);
        CheckForPageBreak(os, n - i - 1);
    }
}

void CSpumexMethodBReport::PrintSummaryData(std::ostream& os)
{
    if (m_pCurrent == nullptr || m_pCurrent->m_nCycles == 0)
        return;
    double const dFirst = m_pData->VolumeDistribution().Ave();
    // The closed volume is the first average less the rise from the first to the repeat one. With
    // averages of 30 and 34 and a geometric volume of 100, closed is 26 and open 74. PrintBody
    // asks for the summary while m_pCurrent is on the repeat analysis.
    double const dClosed = 2 * dFirst - AverageVolume();
    double const dOpen = GeometricVolume() - dClosed;
    os << SummaryLine(3413, DVolume(dOpen).GetValueString(true, 0));
    os << SummaryLine(3414, Percentage(OfGeometricVolume(dOpen), true));
    os << SummaryLine(3416, DVolume(dClosed).GetValueString(true, 0));
    os << SummaryLine(3417, Percentage(OfGeometricVolume(dClosed), true));
    os << SummaryLine(3411, DVolume(CellWallVolume()).GetValueString(true, 0));
    os << SummaryLine(3412, Percentage(CellWallPercentage(), true));
}

void CSpumexMethodBReport::SendSpumexSerialData(std::ostream& os)
{
    if (m_pCurrent == nullptr || m_pCurrent->m_nCycles == 0 || !HasRepeatAnalysis())
        return;
    CNumDistribution const first = m_pData->VolumeDistribution();
    CNumDistribution const second = m_pSecond->VolumeDistribution();
    // The same formula as in PrintSummaryData, but with both averages taken by name, since sending
    // does not move m_pCurrent.
    double const dOpen = GeometricVolume() - (2 * first.Ave() - second.Ave());
    os << Line(first.Ave()) << Line(first.StdDev()) << Line(second.Ave()) << Line(second.StdDev())
       << Line(OfGeometricVolume(dOpen));
}

void CSpumexMethodBReport::SendSerialData(std::ostream& os)
{
    CSpumexReport::SendSerialData(os);
    // A repeat analysis without cycles is none: its table would be a count of 0 alone.
    if (!HasRepeatAnalysis())
        return;
    // SendSerialDataTable writes no count, so it goes out first; a receiver needs it to split the
    // table.
    os << Line(m_pSecond->m_nCycles);
    SendSerialDataTable(os, m_pSecond);
}
