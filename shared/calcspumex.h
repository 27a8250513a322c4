// CCalcSpumex and its method forms: the inputs of a foam (Spumex) result, made by a data set
// for the foam methods: the sample's geometric volume, its mass, the cell wall density of
// the set-up and the shape's dimensions; method A adds the active area and the cut-cell
// volume; method D (the compressibility test) adds the average volume change per unit of
// pressure. The report that asks for one owns it; the destructor is virtual so that any of
// the forms may be deleted through the base.
#pragma once

#include "numvect.h"

class CCalcSpumex
{
public:
    virtual ~CCalcSpumex() = default;

    double m_dPi = 0;
    double m_dGeometricVolume = 0; // cm3
    double m_dSampleMass = 0;      // g
    double m_dCellWallDensity = 0; // g/cm3
    int m_iNumberOfPieces = 0;
    double m_dEdgeLength = 0; // cube
    double m_dCylinderDiameter = 0;
    double m_dCylinderHeight = 0;
    double m_dLongestEdge = 0; // rectangular solid
    double m_dShortestEdge = 0;
    double m_dRemainingEdge = 0;
};

// Method A, correction by cell dimensions.
class CCalcSpumexMethodA : public CCalcSpumex
{
public:
    double m_dActiveArea = 0;    // cm2
    double m_dCutCellVolume = 0; // cm3
};

// Method D, the compressibility test.
class CCalcSpumexMethodD : public CCalcSpumex
{
public:
    // The mean slope between consecutive included cycles of different pressure, in volume
    // per unit of pressure; 0 when there is none. Only the common length of the three is
    // used.
    double AverageVolumeChange(CNumVector<double> const& vVolumes,
                               CNumVector<double> const& vPressures,
                               CNumVector<bool> const& vExcluded) const;
    // Non-zero bytes count as excluded.
    double AverageVolumeChange(CNumVector<double> const& vVolumes,
                               CNumVector<double> const& vPressures,
                               CNumVector<unsigned char> const& vExcluded) const;
};
