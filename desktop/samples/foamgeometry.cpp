#include "foamgeometry.h"

#include "calcspumex.h"
#include "samplegeometry.h"

#include <algorithm>

namespace
{
// Cell sizes of the two measuring methods of the cut cells.
constexpr double s_dLength0Divisor = 1.14;
constexpr double s_dLength1Divisor = 1.4515;
} // namespace

void ComputeFoamVolume(NKyn::CSampleGeometry const& s, SFoamGeometry& g)
{
    if (s.m_eComputeVolume == NKyn::CSampleGeometry::eEntered)
    {
        g.m_dVolume = s.m_Volume.GetValue();
        return;
    }
    if (s.m_eComputeVolume != NKyn::CSampleGeometry::eFromShape)
        return;
    double const n = s.m_Pieces.GetValue();
    switch (s.m_eShape)
    {
    case NKyn::CSampleGeometry::eCube:
    {
        double const e = s.m_CubeSide.GetValue();
        g.m_dCubeEdge = e;
        g.m_dVolume = e * e * e * n;
        break;
    }
    case NKyn::CSampleGeometry::eCylinder:
    {
        double const d = s.m_CylinderDiameter.GetValue();
        double const l = s.m_CylinderLength.GetValue();
        g.m_dCylinderDiameter = d;
        g.m_dCylinderLength = l;
        g.m_dVolume = g.m_dPi * 0.25 * d * d * l * n;
        break;
    }
    case NKyn::CSampleGeometry::eBlock:
    {
        g.m_dBoxA = s.m_BoxDim1.GetValue();
        g.m_dBoxB = s.m_BoxDim2.GetValue();
        g.m_dBoxC = s.m_BoxDim3.GetValue();
        g.m_dVolume = g.m_dBoxA * g.m_dBoxB * g.m_dBoxC * n;
        break;
    }
    default:
        return;
    }
    g.m_nPieces = static_cast<std::int32_t>(s.m_Pieces.GetValue());
}

void ComputeFoamCutSurface(NKyn::CSampleGeometry const& s, SFoamGeometry& g)
{
    ComputeFoamVolume(s, g);
    if (s.m_eComputeVolume == NKyn::CSampleGeometry::eEntered)
        g.m_dCutArea = s.m_Area.GetValue();
    else if (s.m_eComputeVolume == NKyn::CSampleGeometry::eFromShape)
    {
        double const n = g.m_nPieces;
        switch (s.m_eShape)
        {
        case NKyn::CSampleGeometry::eCube:
            g.m_dCutArea = (6.0 - s.m_CubeSkins.GetValue()) * g.m_dCubeEdge * g.m_dCubeEdge * n;
            break;
        case NKyn::CSampleGeometry::eCylinder:
        {
            double const d = g.m_dCylinderDiameter;
            g.m_dCutArea = ((2.0 - s.m_CylinderSkins.GetValue()) * (g.m_dPi * 0.25 * d * d) +
                            g.m_dPi * d * g.m_dCylinderLength) *
                           n;
            break;
        }
        case NKyn::CSampleGeometry::eBlock:
            g.m_dCutArea = ((2.0 - s.m_BoxSkins2.GetValue()) * g.m_dBoxC * g.m_dBoxB +
                            (2.0 - s.m_BoxSkins1.GetValue()) * g.m_dBoxC * g.m_dBoxA +
                            (2.0 - s.m_BoxSkins3.GetValue()) * g.m_dBoxB * g.m_dBoxA) *
                           n;
            break;
        default:
            break;
        }
    }
    g.m_dCutCellVolume = s.m_eMeasureBy == NKyn::CSampleGeometry::eMeasureLength0
                             ? s.m_MeasuredLength0.GetValue() * g.m_dCutArea / s_dLength0Divisor
                             : s.m_MeasuredLength1.GetValue() * g.m_dCutArea / s_dLength1Divisor;
}

double MassVolumePercent(SFoamGeometry const& g)
{
    if (g.m_dVolume <= 0 || g.m_dExpectedDensity <= 0)
        return 0.0;
    return g.m_dSampleMass / g.m_dExpectedDensity / g.m_dVolume * 100;
}

double EvaluateCompressibility(CNumVector<double> const& vVolumes,
                               CNumVector<double> const& vPressures,
                               CNumVector<unsigned char> const& vExcluded)
{
    // The controller's own reports take it from the same routine.
    return CCalcSpumexMethodD().AverageVolumeChange(vVolumes, vPressures, vExcluded);
}
