/*
 * Produces the density or specific-gravity report of one analysis data set, both as printed text
 * and as a serial transmission. The constructor settles the kind once; title, column heading,
 * table columns and statistics then follow IsSpecificGravity(). HasData() and SerialNumber() test
 * for a null data set, while the Print and SendSerial methods use the pointer directly, so a
 * caller has to ask HasData() first.
 */
#include "analysisreport.h"

#include "collecteddata.h"
#include "setupoptions.h"
#include "units.h"

#include <sstream>

namespace
{
// The temperature column: one decimal in four places, without unit.
std::string CycleTemperature(double dCelsius)
{
    return DTemperature(dCelsius).GetValueString(false, 0);
}

// Uses a stream of its own, so precision or width set on the report's stream has no effect here. A
// double comes out with at most six significant digits, 12.345678 as 12.3457.
template <class T> std::string Bare(T tValue)
{
    std::ostringstream os;
    os << tValue;
    return os.str();
}
} // namespace

// Maps 1 to 2 and 2 to 1; every other number, 0, 3 or a negative one included, gives 0.
int InsertCode(int iInsert)
{
    if (iInsert == 1)
        return 2;
    if (iInsert == 2)
        return 1;
    return 0;
}

std::string CalibrationVolumes(CCollectedData const& data)
{
    SCalibrationDataSetup const& cal = SSetupOptions::Instance()->m_CalibrationData;
    int const iInsert = data.m_Parameters.m_eSampleCup;
    // The insert is checked before it serves as an index: 0 up to eSampleCups - 1 pass. For any
    // other number the index 0 is a mere filler, and the line shows its two labels without
    // volumes.
    bool const fKnownInsert = iInsert >= 0 && iInsert < eSampleCups;
    auto const uiInsert = static_cast<std::size_t>(fKnownInsert ? iInsert : 0);
    std::string const sCell =
        fKnownInsert ? cal.m_atCellVolume[uiInsert].GetValueString(true, 0) : std::string();
    std::string const sExpansion =
        fKnownInsert ? cal.m_atExpansionVolume[uiInsert].GetValueString(true, 0) : std::string();
    return TwoColumn(ReportText(1801) + ' ' + sCell, ReportText(1802) + ' ' + sExpansion);
}

CAnalysisReport::CAnalysisReport(CCollectedData const* pData, NNamedValues::EValue eKind)
    : m_pData(pData),
      m_eKind(eKind == 102 || eKind == 103 || eKind == 104 ? eKind : NNamedValues::EValue(103))
{
}

bool CAnalysisReport::HasData() const
{
    return m_pData != nullptr && m_pData->IncludedCycles() > 0;
}

std::string CAnalysisReport::Title() const
{
    return ReportText(IsSpecificGravity() ? 3309 : 3308);
}

std::string CAnalysisReport::SerialNumber() const
{
    return m_pData != nullptr ? m_pData->m_sSerialNumber : std::string();
}

std::string CAnalysisReport::ColumnHeading() const
{
    return ReportText(IsSpecificGravity() ? 3401 : 3400);
}

void CAnalysisReport::PrintTitleBlock(std::ostream& os)
{
    CReport::PrintTitleBlock(os);
    for (SZDescription const* pLine :
         {&m_pData->m_Parameters.m_tDescription1, &m_pData->m_Parameters.m_tDescription2})
        if (!pLine->GetValue().empty())
            os << Newline(1) << Center(pLine->GetValue());
}

void CAnalysisReport::PrintAnalysisInformation(std::ostream& os)
{
    SAnalysisParameters const& p = m_pData->m_Parameters;
    os << TwoColumn(ReportText(3318) + ' ' + p.m_tSampleID.GetValue(), StartTime(m_pData))
       << Newline(1);
    os << TwoColumn(ReportText(3320) + ' ' + p.m_tSampleMass.GetValueString(true, 0),
                    EndTime(m_pData))
       << Newline(1);
    os << TwoColumn(EndingTemperature(m_pData), CupMass(m_pData)) << Newline(1);
    os << TwoColumn(ReportText(1605) + ' ' + m_pData->m_tPurgeCount.GetValueString(false, 0),
                    EndingCondition())
       << Newline(1);
    os << CalibrationVolumes(*m_pData);
}

// Writes one row per cycle; excluded cycles stay in the table, marked with an asterisk. Deviations
// are worked out before rounding: an average of 10.04 and a value of 10.26 give 0.22, even if
// fewer decimals are shown.
void CAnalysisReport::PrintTabularData(std::ostream& os)
{
    bool const fSG = IsSpecificGravity();
    double const dAverageVolume = m_pData->VolumeDistribution().Ave();
    double const dAverage =
        fSG ? m_pData->SpecificGravityDistribution().Ave() : m_pData->DensityDistribution().Ave();
    int const n = m_pData->m_nCycles;
    for (int i = 0; i < n; ++i)
    {
        char acNumber[16];
        std::snprintf(acNumber, sizeof acNumber, "%3d", i + 1);
        double const dVolume = m_pData->Volume(i);
        os << "    " << acNumber << (m_pData->IsExcluded(i) ? "*" : " ");
        os << "   " << DCm3Volume(dVolume).GetValueString(false, 0) << "   "
           << DCm3Volume(dVolume - dAverageVolume).GetValueString(false, 0);
        if (fSG)
        {
            double const d = m_pData->SpecificGravity(i);
            os << "    " << DSpecificGravity(d).GetValueString(false, 0) << "    "
               << DSpecificGravity(d - dAverage).GetValueString(false, 0);
        }
        else
        {
            double const d = m_pData->Density(i);
            os << "    " << DDensity(d).GetValueString(false, 0) << "    "
               << DDensity(d - dAverage).GetValueString(false, 0);
        }
        os << "  " << CTime(CTimeInterval(m_pData->ElapsedTime(i))).GetValueString(false, true);
        os << "      " << CycleTemperature(m_pData->Temperature(i));
        os << Newline(1);
        // Called after the row's line break with the number of rows still to come: with 5 cycles
        // it gets 4 after the first row and 0 after the last.
        CheckForPageBreak(os, n - i - 1);
    }
}

// The volume line goes through a virtual method, so a derived report can replace it and keep the
// density or specific-gravity line.
void CAnalysisReport::PrintStatistics(std::ostream& os)
{
    PrintVolumeStatistics(os);
    if (IsSpecificGravity())
    {
        CNumDistribution const d = m_pData->SpecificGravityDistribution();
        os << TwoColumn(ReportText(3409) + ' ' + DSpecificGravity(d.Ave()).GetValueString(true, 0),
                        ReportText(3410) + DSpecificGravity(d.StdDev()).GetValueString(true, 0));
    }
    else
    {
        CNumDistribution const d = m_pData->DensityDistribution();
        os << TwoColumn(ReportText(3408) + ' ' + DDensity(d.Ave()).GetValueString(true, 0),
                        ReportText(3410) + DDensity(d.StdDev()).GetValueString(true, 0));
    }
    os << Newline(1);
}

void CAnalysisReport::PrintVolumeStatistics(std::ostream& os)
{
    CNumDistribution const d = m_pData->VolumeDistribution();
    os << TwoColumn(ReportText(3407) + ' ' + DCm3Volume(d.Ave()).GetValueString(true, 0),
                    ReportText(3410) + DCm3Volume(d.StdDev()).GetValueString(true, 0))
       << Newline(1);
}

void CAnalysisReport::SendSerialHeader(std::ostream& os)
{
    SAnalysisParameters const& p = m_pData->m_Parameters;
    // The fields carry no labels, so a receiver can tell them apart by position only; adding,
    // dropping or moving one changes the transmission format.
    os << Quote(Pad(p.m_tDescription1.GetValue(), 20), true);
    os << Quote(Pad(p.m_tDescription2.GetValue(), 20), true);
    os << Quote(Pad(p.m_tSampleID.GetValue(), 20), true);
    os << Bare(p.m_tSampleMass.GetValue()) << "\r\n";
    os << Bare(m_pData->m_tPurgeCount.GetValue()) << "\r\n";
    os << Bare(m_pData->m_tEquilibrationRate.GetValue()) << "\r\n";
    os << Line(InsertCode(p.m_eSampleCup));
    // Comes before the two reads of the calculator, so that the volumes sent are those it holds
    // after the update.
    m_pData->UpdateCalibrationVolumes();
    os << Line(m_pData->GetCalculator().GetCellVolume());
    os << Line(m_pData->GetCalculator().GetExpansionVolume());
}

void CAnalysisReport::SendSerialData(std::ostream& os)
{
    // The kind is not looked at here: density figures are sent for the specific-gravity form too.
    // Volume goes before density, and each average before its deviation.
    CNumDistribution const v = m_pData->VolumeDistribution();
    CNumDistribution const d = m_pData->DensityDistribution();
    os << Line(v.Ave()) << Line(v.StdDev()) << Line(d.Ave()) << Line(d.StdDev());
    os << Line(m_pData->m_nCycles);
    os << (m_pData->m_fUseRunPrecision ? 1 : 0) << "\r\n";
    os << Line(m_pData->m_dRunPrecisionTolerance);
    SendSerialDataTable(os, m_pData);
}
