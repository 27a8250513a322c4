// The volume calibrations' arithmetic. An offset calibration (data set kind 2) measures the
// empty cell and moves the cell volume so that the measured volume becomes zero; a slope
// calibration (kind 3) measures a standard of known volume and scales the expansion volume
// and the part of the cell volume outside the cup by the ratio of the standard's true to
// its measured volume.
//
// CCalibrationCalculator gives these per cycle and as distributions over the included
// cycles of one data set, which it reads and does not own; the analyzer averages them into
// the module's calibration and the calibration reports print them.
#pragma once

#include "calculatecalibration.h"
#include "collecteddata.h"
#include "numdist.h"

class CCalibrationCalculator
{
public:
    // The chamber volume is not used; the reversed-plumbing flag comes from the set-up.
    CCalibrationCalculator(int iChamberVolume, double dStandardVolume, double dCupVolume,
                           CCollectedData const* pData);

    // The cup mass entered again: every cell volume moves by the difference.
    void SetCupVolume(double dCupVolume) { m_dCupVolume = dCupVolume; }

    // i = -1 is the last cycle.
    double CellVolume(int i) const;
    double ExpansionVolume(int i) const;
    double Offset(int i) const;
    double ScaleFactor(int i) const;

    CNumDistribution CellVolumeStatistics() const;
    CNumDistribution ExpansionVolumeStatistics() const;
    CNumDistribution OffsetStatistics() const;
    CNumDistribution ScaleFactorStatistics() const;

    double m_dStandardVolume;
    double m_dRunCupVolume;
    double m_dCupVolume;
    CCollectedData const* m_pData;
    bool m_fReversedPlumbing;
    CNumDistribution m_OffsetStatistics;
    bool m_fComputeOffsets = true;

private:
    double MeasuredVolume(int i) const;
    double Scale(int i) const;
    template <class F> CNumDistribution Statistics(F fnValue) const;
};
