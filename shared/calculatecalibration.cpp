#include "calculatecalibration.h"

double CCalculateCalibrationScale::Scale(CNumVector<double> const& vP1,
                                         CNumVector<double> const& vP2, std::uint32_t i) const
{
    double const dP2 = i < vP2.Size() ? vP2[i] : 0.0;
    double const dVolume = Volume(vP1[i], dP2);
    return dVolume != 0.0 ? m_dStandardVolume / dVolume : 0.0;
}

CNumVector<double> CCalculateCalibrationScale::ScaleFactor(CNumVector<double> const& vP1,
                                                           CNumVector<double> const& vP2) const
{
    CNumVector<double> v(vP1.Size());
    for (std::uint32_t i = 0; i < v.Size(); ++i)
        v[i] = Scale(vP1, vP2, i);
    return v;
}

CNumVector<double> CCalculateCalibrationScale::CellVolume(double dCellVolume,
                                                          CNumVector<double> const& vP1,
                                                          CNumVector<double> const& vP2) const
{
    double const dOffset = GetVolumeOffset();
    CNumVector<double> v(vP1.Size());
    for (std::uint32_t i = 0; i < v.Size(); ++i)
        v[i] = dOffset + (dCellVolume - dOffset) * Scale(vP1, vP2, i);
    return v;
}

CNumVector<double> CCalculateCalibrationScale::ExpansionVolume(double dExpansionVolume,
                                                               CNumVector<double> const& vP1,
                                                               CNumVector<double> const& vP2) const
{
    CNumVector<double> v(vP1.Size());
    for (std::uint32_t i = 0; i < v.Size(); ++i)
        v[i] = dExpansionVolume * Scale(vP1, vP2, i);
    return v;
}
