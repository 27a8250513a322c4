// The per-cycle arithmetic of the volume calibrations, which both programs do: the
// controller when it averages a module's calibration, the desktop in its calibration
// wizards and report.
#pragma once

#include "calcdensora.h"
#include "numvect.h"

#include <cstdint>

// A pycnometer calculator set up with a data set's volumes, and the standard's volume.
class CCalculateCalibration : public CCalcDensora
{
public:
    CCalculateCalibration(double dCellVolume, double dExpansionVolume, bool fReversed,
                          double dVolumeOffset)
        : CCalcDensora(dCellVolume, dExpansionVolume, fReversed, 0.0, dVolumeOffset)
    {
    }

    double m_dStandardVolume = 0; // cm3; the user sets it before use
};

// The slope formulas over whole vectors. A P2 shorter than P1 counts its missing cycles as
// 0, which gives a measured volume and a scale factor of 0.
class CCalculateCalibrationScale : public CCalculateCalibration
{
public:
    using CCalculateCalibration::CCalculateCalibration;

    CNumVector<double> ScaleFactor(CNumVector<double> const& vP1,
                                   CNumVector<double> const& vP2) const;
    CNumVector<double> CellVolume(double dCellVolume, CNumVector<double> const& vP1,
                                  CNumVector<double> const& vP2) const;
    CNumVector<double> ExpansionVolume(double dExpansionVolume, CNumVector<double> const& vP1,
                                       CNumVector<double> const& vP2) const;

private:
    double Scale(CNumVector<double> const& vP1, CNumVector<double> const& vP2,
                 std::uint32_t i) const;
};
