// CCalculateCalibrationZero: the per-cycle volumes of an empty-cell (volume-offset) run on
// the calibration calculator: the offset that would make each cycle's measured volume zero,
// and the cell volume that does so. The calibration report and the volume-scale wizard's
// empty-run correction use it.
#pragma once

#include "calculatecalibration.h"
#include "numvect.h"

class CCalculateCalibrationZero : public CCalculateCalibration
{
public:
    using CCalculateCalibration::CCalculateCalibration;

    // Both over the cycles of P1; P2 has as many.
    CNumVector<double> Offset(CNumVector<double> const& vP1, CNumVector<double> const& vP2) const;
    CNumVector<double> CellVolume(double dCellVolume, CNumVector<double> const& vP1,
                                  CNumVector<double> const& vP2) const;
};
