/*
 * Turns the cycles of one calibration run into the cell volume, expansion volume, offset and scale
 * factor that the run implies. The per-cycle results mostly rest on the measured volume, which is
 * worked out again on every call from the data set's own calculator and the cup volume of the run.
 * The distributions call the same per-cycle methods for each included cycle. A cup volume entered
 * later shifts the cell volume alone, and without a data set the results fall back to fixed
 * values.
 */
#include "calibrationcalculator.h"

#include "setupoptions.h"

CCalibrationCalculator::CCalibrationCalculator(int, double dStandardVolume, double dCupVolume,
                                               CCollectedData const* pData)
    : m_dStandardVolume(dStandardVolume), m_dRunCupVolume(dCupVolume), m_dCupVolume(dCupVolume),
      m_pData(pData),
      m_fReversedPlumbing(SSetupOptions::Instance()->m_CalibrationData.m_fReversedPlumbing)
{
}

// The volumes as they stand in the data set's calculator, with the run's cup volume.
double CCalibrationCalculator::MeasuredVolume(int i) const
{
    if (!m_pData || !m_pData->FixIndex(i))
        return 0.0;
    CCalcDensora const& data = m_pData->GetCalculator();
    CCalculateCalibration calc(data.GetCellVolume(), data.GetExpansionVolume(), m_fReversedPlumbing,
                               m_dRunCupVolume);
    calc.m_dStandardVolume = m_dStandardVolume;
    return calc.Volume(m_pData->P1(i), m_pData->P2(i));
}

// A standard of 10 that measured 8 gives 1.25. A measured volume of 0, which is also the answer
// for a bad index, gives 0 instead of a division by zero.
double CCalibrationCalculator::Scale(int i) const
{
    double const dVolume = MeasuredVolume(i);
    return dVolume != 0.0 ? m_dStandardVolume / dVolume : 0.0;
}

// Offset example: a cell of 150 that measured 0.4 when empty becomes 149.6. Slope example: with a
// cup of 50 and a scale of 1.02, the 100 outside the cup become 102 and the cell 152. The shift
// for a newly entered cup volume is added last, so the scale does not touch it.
double CCalibrationCalculator::CellVolume(int i) const
{
    double const dShift = m_dCupVolume - m_dRunCupVolume;
    if (!m_pData)
        return dShift;
    double const dCell = m_pData->GetCalculator().GetCellVolume();
    switch (m_pData->m_eAnalysisType)
    {
    case CCollectedData::eOffsetCalibration:
        return dCell - MeasuredVolume(i) + dShift;
    case CCollectedData::eSlopeCalibration:
        return m_dRunCupVolume + (dCell - m_dRunCupVolume) * Scale(i) + dShift;
    default:
        return dShift;
    }
}

double CCalibrationCalculator::ExpansionVolume(int i) const
{
    if (!m_pData)
        return 0.0;
    double const dExpansion = m_pData->GetCalculator().GetExpansionVolume();
    return m_pData->m_eAnalysisType == CCollectedData::eSlopeCalibration ? dExpansion * Scale(i)
                                                                         : dExpansion;
}

double CCalibrationCalculator::ScaleFactor(int i) const
{
    if (!m_pData || m_pData->m_eAnalysisType != CCollectedData::eSlopeCalibration)
        return 1.0;
    return Scale(i);
}

// With the data set's own cup volume, whatever the calibration's.
double CCalibrationCalculator::Offset(int i) const
{
    if (!m_pData || !m_pData->FixIndex(i))
        return 0.0;
    CCalcDensora const& data = m_pData->GetCalculator();
    CCalculateCalibration calc(data.GetCellVolume(), data.GetExpansionVolume(), m_fReversedPlumbing,
                               m_pData->m_Parameters.GetCupVolume());
    return -calc.Volume(m_pData->P1(i), m_pData->P2(i));
}

// Takes one of the per-cycle methods as a member pointer. Excluded cycles are skipped, and a
// missing data set gives an empty distribution.
template <class F> CNumDistribution CCalibrationCalculator::Statistics(F fnValue) const
{
    CNumDistribution d;
    if (!m_pData)
        return d;
    for (int i = 0; i < m_pData->m_nCycles; ++i)
        if (!m_pData->IsExcluded(i))
            d.Add((this->*fnValue)(i));
    return d;
}

CNumDistribution CCalibrationCalculator::CellVolumeStatistics() const
{
    return Statistics(&CCalibrationCalculator::CellVolume);
}

CNumDistribution CCalibrationCalculator::ExpansionVolumeStatistics() const
{
    return Statistics(&CCalibrationCalculator::ExpansionVolume);
}

CNumDistribution CCalibrationCalculator::OffsetStatistics() const
{
    // With the flag cleared, the distribution stored in the object is handed out and the cycles
    // are not looked at.
    if (!m_fComputeOffsets)
        return m_OffsetStatistics;
    return Statistics(&CCalibrationCalculator::Offset);
}

CNumDistribution CCalibrationCalculator::ScaleFactorStatistics() const
{
    return Statistics(&CCalibrationCalculator::ScaleFactor);
}
