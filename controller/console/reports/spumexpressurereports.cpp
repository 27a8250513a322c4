/*
 * Prints and transmits the cycle table and the summary of the two pressure tests; the page around
 * them comes from the base class. Both tests boil down to a volume change, which the printed
 * summary also relates to the geometric volume. Method D gets it from its calculator, which takes
 * volumes, pressures and exclusions together. Method E subtracts two fixed cycles and so has no
 * result below three. Where there is a result, both transmit five lines, with zeros filling the
 * unused places.
 */
#include "spumexpressurereports.h"

#include "collecteddata.h"
#include "units.h"

// ---- Method D

std::string CSpumexMethodDReport::Subtitle() const
{
    return ReportText(3314);
}

std::string CSpumexMethodDReport::ColumnHeading() const
{
    return ReportText(3405);
}

void CSpumexMethodDReport::PrintTabularData(std::ostream& os)
{
    CCollectedData const& data = *Data();
    int const n = data.m_nCycles;
    for (int i = 0; i < n; ++i)
    {
        os << "       " << CycleNumber(data, i) << std::string(12, ' ') << Pressure(data.P1(i))
           << std::string(13, ' ') << Pressure(data.P2(i)) << std::string(12, ' ')
           << Volume(data.Volume(i)) << Newline(1);
        // Passes the number of rows still to come: with three cycles 2, 1 and then 0 behind the
        // last row.
        CheckForPageBreak(os, n - i - 1);
    }
}

double CSpumexMethodDReport::VolumeChange(bool fP2) const
{
    // The cast gives null both without a calculator and with one of another foam method; the
    // change is then 0, as it is without a data set.
    auto const* pD = dynamic_cast<CCalcSpumexMethodD const*>(Calculator());
    CCollectedData const* pData = Data();
    if (pD == nullptr || pData == nullptr)
        return 0.0;
    // The volumes of the set-up's calibration as it is now, like every other value here.
    pData->UpdateCalibrationVolumes();
    CNumVector<double> const vVolumes = pData->GetCalculator().Volume(pData->m_vP1, pData->m_vP2);
    return pD->AverageVolumeChange(vVolumes, fP2 ? pData->m_vP2 : pData->m_vP1, pData->m_vExcluded);
}

void CSpumexMethodDReport::PrintSummaryData(std::ostream& os)
{
    for (bool fP2 : {false, true})
    {
        double const dChange = VolumeChange(fP2);
        os << Indent(3420) << (fP2 ? "P2: " : "P1: ")
           << DCompressibility(dChange).GetValueString(true, 0) << Newline(1);
        os << SummaryLine(
            3421, DPercentCompressibility(OfGeometricVolume(dChange)).GetValueString(true, 0));
    }
}

void CSpumexMethodDReport::SendSpumexSerialData(std::ostream& os)
{
    os << Line(VolumeChange(false)) << Line(VolumeChange(true)) << Line(0.0) << Line(0.0)
       << Line(0.0);
}

// ---- Method E

std::string CSpumexMethodEReport::Subtitle() const
{
    return ReportText(3315);
}

std::string CSpumexMethodEReport::ColumnHeading() const
{
    return ReportText(3406);
}

void CSpumexMethodEReport::PrintTabularData(std::ostream& os)
{
    // The P1 column stands at a fixed place whatever the label's length in the language.
    constexpr std::size_t cuiPressureColumn = 28;
    CCollectedData const& data = *Data();
    int const n = data.m_nCycles;
    for (int i = 0; i < n; ++i)
    {
        std::string const sNumber = CycleNumber(data, i);
        // The label goes between the number and its mark: an excluded second cycle comes as "  2*"
        // and turns into "  2", a space, text 3423 and then "*".
        std::string sRow = "     " + sNumber.substr(0, 3) + ' ' + ReportText(i == 1 ? 3423 : 3422) +
                           sNumber.substr(3);
        os << Pad(sRow, cuiPressureColumn) << Pressure(data.P1(i)) << std::string(11, ' ')
           << Pressure(data.P2(i)) << std::string(9, ' ') << Volume(data.Volume(i)) << Newline(1);
        CheckForPageBreak(os, n - i - 1);
    }
}

double CSpumexMethodEReport::VolumeChange() const
{
    // Reads the cycles at index 0 and 2 without a check of its own, so a caller must first make
    // sure that there are at least three.
    CCollectedData const& data = *Data();
    return data.Volume(2) - data.Volume(0);
}

void CSpumexMethodEReport::PrintSummaryData(std::ostream& os)
{
    if (Data()->m_nCycles <= 2)
        return;
    double const dChange = VolumeChange();
    os << SummaryLine(3424, DVolume(dChange).GetValueString(true, 0));
    os << SummaryLine(3425, Percentage(OfGeometricVolume(dChange), true));
    os << SummaryLine(3426, Percentage(CellWallPercentage(), true));
}

void CSpumexMethodEReport::SendSpumexSerialData(std::ostream& os)
{
    // With two cycles or fewer the five lines are left out, not sent as zeros.
    if (Data()->m_nCycles <= 2)
        return;
    double const dChange = VolumeChange();
    os << Line(dChange) << Line(OfGeometricVolume(dChange)) << Line(0.0) << Line(0.0) << Line(0.0);
}
