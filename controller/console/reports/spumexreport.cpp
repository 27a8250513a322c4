/*
 * Lays out what the foam reports have in common and calls the derived class for the cycle table,
 * the summary lines and the transmitted results. PrintBody runs table, statistics and summary in
 * that order and uses the line counter m_nLine to decide on gaps and page breaks. The sample's
 * values come from the calculator made in the constructor, and the getters fall back to 0 without
 * one. Transmission takes its own path: header, method results, cycle count, precision settings,
 * cycle table.
 */
#include "spumexreport.h"

#include "collecteddata.h"
#include "units.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Below this the sample has no geometry to compare with.
constexpr double cdNoGeometry = 1e-9;
constexpr double cdPercentageLimit = 99.99;
} // namespace

// The calculator is made once, from pData, and does not follow when a derived class lets Data()
// return another data set later.
CSpumexReport::CSpumexReport(CCollectedData const* pData)
    : CAnalysisReport(pData, NNamedValues::EValue(102)),
      m_pCalculator(pData != nullptr ? pData->GetSpumexCalculator() : nullptr)
{
}

std::string CSpumexReport::Version() const
{
    return ReportText(3305);
}

std::string CSpumexReport::Title() const
{
    return ReportText(3310);
}

double CSpumexReport::GeometricVolume() const
{
    return m_pCalculator ? m_pCalculator->m_dGeometricVolume : 0.0;
}

double CSpumexReport::SampleMass() const
{
    return m_pCalculator ? m_pCalculator->m_dSampleMass : 0.0;
}

double CSpumexReport::CellWallDensity() const
{
    return m_pCalculator ? m_pCalculator->m_dCellWallDensity : 0.0;
}

double CSpumexReport::CellWallVolume() const
{
    double const dDensity = CellWallDensity();
    // A mass of 12 and a density of 1.2 give 10; with a geometric volume of 40, CellWallPercentage
    // then returns 25.
    return dDensity > 0 ? SampleMass() / dDensity : 0.0;
}

bool CSpumexReport::HasGeometry() const
{
    return GeometricVolume() >= cdNoGeometry;
}

double CSpumexReport::OfGeometricVolume(double dQuantity) const
{
    // The sign is kept: a change of -5 against a geometric volume of 20 gives -25.
    return HasGeometry() ? dQuantity / GeometricVolume() * 100 : 0.0;
}

double CSpumexReport::CellWallPercentage() const
{
    double const dGeometric = GeometricVolume();
    // Divides by any volume above 0: one of 5e-10 still gives a percentage here, while
    // OfGeometricVolume returns 0 for it.
    return dGeometric <= 0 ? 0.0 : CellWallVolume() / dGeometric * 100;
}

double CSpumexReport::AverageVolume() const
{
    CCollectedData const* pData = Data();
    return pData != nullptr ? pData->VolumeDistribution().Ave() : 0.0;
}

std::string CSpumexReport::CycleNumber(CCollectedData const& data, int i)
{
    char acNumber[16];
    std::snprintf(acNumber, sizeof acNumber, "%3d", i + 1);
    // The mark takes one place even when it is a space, so columns stay aligned, and method E can
    // split the text behind its third character.
    return std::string(acNumber) + (data.IsExcluded(i) ? "*" : " ");
}

std::string CSpumexReport::Pressure(double dPsig)
{
    return DPressure(dPsig).GetValueString(false, 1);
}

std::string CSpumexReport::Volume(double dCm3)
{
    return DVolume(dCm3).GetValueString(false, 0);
}

std::string CSpumexReport::Elapsed(CCollectedData const& data, int i)
{
    return CTime(CTimeInterval(data.ElapsedTime(i))).GetValueString(false, true);
}

std::string CSpumexReport::Percentage(double dValue, bool fUnit)
{
    return DPercentage(dValue, -cdPercentageLimit, cdPercentageLimit).GetValueString(fUnit, 0);
}

std::string CSpumexReport::Indent(std::int32_t iCode)
{
    return std::string(8, ' ') + ReportText(iCode);
}

std::string CSpumexReport::SummaryLine(std::int32_t iCode, std::string const& sValue)
{
    return Indent(iCode) + ' ' + sValue + Newline(1);
}

void CSpumexReport::PrintAnalysisInformation(std::ostream& os)
{
    PrintInformation(os, Data(), Data());
}

void CSpumexReport::PrintInformation(std::ostream& os, CCollectedData const* pStarted,
                                     CCollectedData const* pEnded)
{
    // Needs a data set, unlike the statistics, which print an empty distribution without one.
    CCollectedData const& data = *Data();
    SAnalysisParameters const& p = data.m_Parameters;
    os << TwoColumn(ReportText(3318) + ' ' + p.m_tSampleID.GetValue(), StartTime(pStarted))
       << Newline(1);
    os << TwoColumn(ReportText(3320) + ' ' + p.m_tSampleMass.GetValueString(true, 0),
                    EndTime(pEnded))
       << Newline(1);
    os << TwoColumn(EndingTemperature(pEnded),
                    ReportText(4515) + ' ' +
                        DGeometricVolume(GeometricVolume()).GetValueString(true, 0))
       << Newline(1);
    os << TwoColumn(ReportText(1605) + ' ' + data.m_tPurgeCount.GetValueString(false, 0),
                    EndingCondition())
       << Newline(1);
    os << CalibrationVolumes(data) << Newline(1);
    // Left open behind its left half: method A writes into the right one.
    os << TwoColumn(ReportText(1601) + ' ' +
                        DResinDensity(CellWallDensity()).GetValueString(true, 0),
                    std::string());
}

void CSpumexReport::PrintBody(std::ostream& os)
{
    PrintDataTable(os);
    os << Newline(2);
    // Taken behind the two line feeds, so that it shows whether PrintStatistics printed a line.
    // Method E prints none, and its summary then gets no second gap.
    std::int32_t const nLine = m_nLine;
    PrintStatistics(os);
    PrintSummary(os, m_nLine > nLine);
}

void CSpumexReport::PrintStatistics(std::ostream& os)
{
    PrintVolumeStatistics(os);
}

void CSpumexReport::PrintVolumeStatistics(std::ostream& os)
{
    CCollectedData const* pData = Data();
    CNumDistribution const d = pData != nullptr ? pData->VolumeDistribution() : CNumDistribution();
    os << TwoColumn(ReportText(3407) + ' ' + DVolume(d.Ave()).GetValueString(true, 0),
                    ReportText(3410) + DVolume(d.StdDev()).GetValueString(true, 0))
       << Newline(1);
}

void CSpumexReport::PrintSeparator(std::ostream& os, int iWidth)
{
    // A negative width becomes 0 before the cast, which would otherwise turn it into a huge
    // length.
    os << Center(std::string(static_cast<std::size_t>(std::max(iWidth, 0)), '-')) << Newline(1);
}

void CSpumexReport::PrintSummary(std::ostream& os, bool fGap)
{
    // Also in the unpaged form: the summary is never split from its rules.
    if (m_nLine + NumberOfSummaryItems() > 54)
    {
        os << '\f';
        StartPage(os);
    }
    else if (fGap)
        os << Newline(2);
    PrintSeparator(os, 59);
    PrintSummaryData(os);
    PrintSeparator(os, 59);
}

void CSpumexReport::SendSerialHeader(std::ostream& os)
{
    CAnalysisReport::SendSerialHeader(os);
    os << Line(CellWallDensity());
    os << Line(GeometricVolume());
}

void CSpumexReport::SendSerialData(std::ostream& os)
{
    CCollectedData const* pData = Data();
    if (pData == nullptr)
        return;
    // The method's results go out ahead of the cycle count, so a receiver reads them before it
    // knows how many rows follow.
    SendSpumexSerialData(os);
    os << Line(pData->m_nCycles);
    os << (pData->m_fUseRunPrecision ? 1 : 0) << "\r\n";
    os << Line(pData->m_dRunPrecisionTolerance);
    SendSerialDataTable(os, pData);
}
