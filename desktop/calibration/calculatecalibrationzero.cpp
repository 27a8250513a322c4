/*
 * Computes a volume for each cycle of P1 through the base class's Volume and returns its distance
 * from zero or from a given cell volume; both methods walk P1 and take the matching P2 by index.
 */
#include "calculatecalibrationzero.h"

namespace
{
// A short P2 counts its missing cycles as 0, which measures nothing.
double P2At(CNumVector<double> const& vP2, std::uint32_t i)
{
    return i < vP2.Size() ? vP2[i] : 0.0;
}
} // namespace

CNumVector<double> CCalculateCalibrationZero::Offset(CNumVector<double> const& vP1,
                                                     CNumVector<double> const& vP2) const
{
    CNumVector<double> v(vP1.Size());
    for (std::uint32_t i = 0; i < v.Size(); ++i)
        v[i] = 0.0 - Volume(vP1[i], P2At(vP2, i)); // a cycle measuring 0 shows 0, not -0
    return v;
}

CNumVector<double> CCalculateCalibrationZero::CellVolume(double dCellVolume,
                                                         CNumVector<double> const& vP1,
                                                         CNumVector<double> const& vP2) const
{
    CNumVector<double> v(vP1.Size());
    // With a cell volume of 12.0, a cycle that measures 0.5 gives 11.5.
    for (std::uint32_t i = 0; i < v.Size(); ++i)
        v[i] = dCellVolume - Volume(vP1[i], P2At(vP2, i));
    return v;
}
