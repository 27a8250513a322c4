// The geometry of a foam (Spumex) sample that the foam reports and the statistical process
// control compute from a sample: the geometric volume of its pieces, the cut surface and the
// volume of the cells cut open there, and the inputs of the foam formulas. The callers own
// both records; the sample document fills them.
#pragma once

#include "numvect.h"

#include <cstdint>

namespace NKyn
{
class CSampleGeometry;
}

struct SFoamGeometry
{
    double m_dPi = 0.0; // the caller sets it before the first computation
    double m_dVolume = 0.0;
    double m_dSampleMass = 0.0;
    double m_dExpectedDensity = 0.0;
    std::int32_t m_nPieces = 0;
    double m_dCubeEdge = 0.0;
    double m_dCylinderDiameter = 0.0;
    double m_dCylinderLength = 0.0;
    double m_dBoxA = 0.0;
    double m_dBoxB = 0.0;
    double m_dBoxC = 0.0;
    double m_dCutArea = 0.0;
    double m_dCutCellVolume = 0.0;
};

// In base units; the byte is 1 when the reversed volume formula is in force.
struct SFoamInputs
{
    double m_dCellVolume = 0.0;
    double m_dExpansionVolume = 0.0;
    std::uint8_t m_ubReversedFormula = 0;
    double m_dSampleMass = 0.0;
    double m_dCupVolume = 0.0;
    double m_dMaterialDensity = 0.0;
    double m_dDensity4 = 0.0;
    double m_dDensity3 = 0.0;
};

// The volume (and, when computed from the shape, the dimensions and pieces) into g; an
// unknown shape or mode leaves them as they were.
void ComputeFoamVolume(NKyn::CSampleGeometry const& geometry, SFoamGeometry& g);
// ComputeFoamVolume, then the cut area and the cut-cell volume.
void ComputeFoamCutSurface(NKyn::CSampleGeometry const& geometry, SFoamGeometry& g);

// The volume of the mass at the expected density as a percent of the geometric volume; 0
// when either is not above 0.
double MassVolumePercent(SFoamGeometry const& g);

// The mean change of volume over pressure between successive included cycles (exclusion
// byte 0), each counted cycle the next reference; equal pressures are skipped. 0 when none
// is counted.
double EvaluateCompressibility(CNumVector<double> const& vVolumes,
                               CNumVector<double> const& vPressures,
                               CNumVector<unsigned char> const& vExcluded);
