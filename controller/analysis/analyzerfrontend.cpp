// The desktop program's start record applied to the analyzer, the set-up and the shared
// equilibration rings, just before the operation that the record came with runs. The record
// is taken as sent: no unit conversion, and values outside an option's limits are stored
// with the limits beside them, exactly as the desktop program's own checks left them.
#include "analyzer.h"

#include "setupoptions.h"
#include "units.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
using SStart = CComOperTypes::SStartAnalysis;
using NNamedValues::EValue;

TChoice Choice(std::int32_t iValue, std::int32_t iFirst, std::int32_t iLast)
{
    return TChoice(EValue(iValue), EValue(iFirst), EValue(iLast));
}

// Whole seconds toward zero. A float off the wire may be anything; a value an int cannot
// hold must not reach the conversion, whose result would then be undefined.
int WholeSeconds(float f)
{
    if (std::isnan(f))
        return 0;
    double const d = std::trunc(static_cast<double>(f));
    if (d <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (d >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(d);
}

// A choice word of the record: 0 to iCount - 1 picks iFirst onwards, anything else keeps
// the current choice.
void SetChoice(TChoice& choice, std::uint32_t ul, std::int32_t iFirst, std::uint32_t ulCount)
{
    if (ul < ulCount)
        choice.SetValue(EValue(iFirst + static_cast<std::int32_t>(ul)));
}

double Widened(SStart const& s, TWireField<float> field)
{
    return static_cast<double>(s.Get(field));
}
} // namespace

void CAnalyzer::SetInsert(unsigned char ubInsert)
{
    if (ubInsert < eSampleCups)
        m_Parameters.m_eSampleCup = ubInsert;
}

void CAnalyzer::SetFrontEndAnalysisParameters(SStart const& s)
{
    SSetupOptions& setup = *SSetupOptions::Instance();
    SAnalysisParametersSetup& options = setup.m_AnalysisParameters;
    SAnalysisParameters& p = m_Parameters;

    // A run the desktop program starts always shows and reports densities.
    setup.m_ReportOptions.m_tDisplayMode.SetValue(EValue(103));

    p.m_tSampleMass.SetValue(Widened(s, SStart::cfSampleMass));
    p.m_tCupMass.SetValue(Widened(s, SStart::cfCupMass));
    p.m_tCupDensity.SetValue(Widened(s, SStart::cfCupDensity));

    SetInsert(s.GetSampleCup());
    setup.m_CalibrationData.m_eSampleCup = p.m_eSampleCup;

    options.m_tPurgeCount = IPurgeCount(s.Get(SStart::clNumberOfPurges));
    options.m_tPurgeFillPressure = DPressure(Widened(s, SStart::cfPurgeFillPressure));
    options.m_tCycleCount = ICycleCount(s.Get(SStart::clNumberOfCycles));
    options.m_tCycleFillPressure = DPressure(Widened(s, SStart::cfCycleFillPressure));
    options.m_tEquilibrationMode =
        Choice(s.Get(SStart::culEndByInterval) == 0 ? 400 : 401, 400, 401);
    options.m_tEquilibrationRate = DEquilibrationRate(Widened(s, SStart::cfEquilibrationRate));
    options.m_tIntervalTime = IIntervalSeconds(WholeSeconds(s.Get(SStart::cfIntervalTime)));
    options.m_tUseRunPrecision =
        Choice(s.Get(SStart::culUseRunPrecision) != 0 ? NNamedValues::eYes : NNamedValues::eNo,
               NNamedValues::eNo, NNamedValues::eYes);
    options.m_tRunPrecision = DRunPrecisionTolerance(Widened(s, SStart::cfPercentFullScale));
    std::uint32_t const ulMethod = s.Get(SStart::culMethod);
    if (ulMethod <= 5)
        options.m_tAnalysisMethod =
            Choice(NAnalysisMethod::eStandard + static_cast<std::int32_t>(ulMethod),
                   NAnalysisMethod::eStandard, NAnalysisMethod::eCellFractureTest);
    options.m_tCellWallDensity = DResinDensity(Widened(s, SStart::cfCellWallDensity));

    // The analyzer's method follows the set-up's, also when the record's was refused.
    p.m_tAnalysisMethod = options.m_tAnalysisMethod;

    p.m_tInitialPressure.SetValue(Widened(s, SStart::cfInitialPressure));
    p.m_tPressureIncrement.SetValue(Widened(s, SStart::cfPressureIncrement));
    p.m_tFinalPressure.SetValue(Widened(s, SStart::cfFinalPressure));
    p.m_tLowPressure.SetValue(Widened(s, SStart::cfLowPressure));
    p.m_tFracturePressure.SetValue(Widened(s, SStart::cfFracturePressure));

    // The number as received decides: method 0 keeps the previous foam inputs, and an
    // unknown method number still brings its foam inputs along.
    if (ulMethod != 0)
    {
        SetChoice(p.m_tSampleVolumeBy, s.Get(SStart::culSampleVolumeBy), 4300, 2);
        SetChoice(p.m_tShapeType, s.Get(SStart::culShape), 4400, 3);
        SetChoice(p.m_tMeasureCellBy, s.Get(SStart::culMeasureCellBy), 4500, 2);
        p.m_tEdgeLength.SetValue(Widened(s, SStart::cfEdgeLength));
        p.m_tCylinderDiameter.SetValue(Widened(s, SStart::cfCylinderDiameter));
        p.m_tCylinderHeight.SetValue(Widened(s, SStart::cfCylinderHeight));
        p.m_tLongestEdge.SetValue(Widened(s, SStart::cfLongestEdge));
        p.m_tShortestEdge.SetValue(Widened(s, SStart::cfShortestEdge));
        p.m_tRemainingEdge.SetValue(Widened(s, SStart::cfRemainingEdge));
        p.m_tChordLength.SetValue(Widened(s, SStart::cfChordLength));
        p.m_tCellDiameter.SetValue(Widened(s, SStart::cfCellDiameter));
        p.m_tNumberOfPieces.SetValue(s.Get(SStart::clNumberOfPieces));
        p.m_tCubeSkins.SetValue(s.Get(SStart::clCubeSkins));
        p.m_tCylinderSkins.SetValue(s.Get(SStart::clCylinderSkins));
        p.m_tLargeSkins.SetValue(s.Get(SStart::clLargeSkins));
        p.m_tSmallSkins.SetValue(s.Get(SStart::clSmallSkins));
        p.m_tRemainingSkins.SetValue(s.Get(SStart::clRemainingSkins));
        p.m_tGeometricVolume.SetValue(Widened(s, SStart::cfGeometricVolume));
        p.m_tActiveArea.SetValue(Widened(s, SStart::cfActiveArea));
    }

    p.m_fRecordP1Equilibration = s.Get(SStart::culRecordP1) != 0;
    p.m_ulP1RecordOption = s.Get(SStart::culP1RecordOption);
    p.m_ulP1EquilibrationSize = s.Get(SStart::culP1Readings);
    p.m_fRecordP2Equilibration = s.Get(SStart::culRecordP2) != 0;
    p.m_ulP2RecordOption = s.Get(SStart::culP2RecordOption);
    p.m_ulP2EquilibrationSize = s.Get(SStart::culP2Readings);
    if (m_pCurrent)
    {
        // The rings cut a size above their 999 readings down to 999.
        m_pCurrent->m_aEquilibration[0].SetEquilibrationDataSize(p.m_ulP1EquilibrationSize);
        m_pCurrent->m_aEquilibration[1].SetEquilibrationDataSize(p.m_ulP2EquilibrationSize);
    }
}
