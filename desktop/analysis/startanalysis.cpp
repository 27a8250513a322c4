/*
 * Turns a sample document into the flat record that starts an analysis. The entry function writes
 * the insert number and the cup and mass values, then hands the geometry and the conditions to two
 * helpers that write into the same record. Each helper reads its source and touches only the
 * fields it names, so the order of the calls does not matter. The record must arrive zeroed,
 * because an out-of-range choice is skipped and not overwritten.
 */
#include "startanalysis.h"

#include "analcond4170.h"
#include "cupproperties.h"
#include "sample4170.h"
#include "samplegeometry.h"
#include "sampleinfo4170.h"

namespace
{
using S = SStartAnalysis;

void PutFloat(S& start, TWireField<float> field, double d)
{
    start.Set(field, static_cast<float>(d));
}

// Only the values the instrument knows are sent; any other leaves the zeroed field.
void PutChoice(S& start, TWireField<std::uint32_t> field, unsigned uValue, unsigned uMax)
{
    // With uMax 2, the values 0, 1 and 2 are written, while 3 writes nothing. A record reused from
    // an earlier run would therefore keep that run's choice.
    if (uValue <= uMax)
        start.Set(field, static_cast<std::uint32_t>(uValue));
}

// T is deduced from the field, so signed and unsigned count fields share this one function and a
// count cannot be cast to the wrong field type.
template <class T> void PutCount(S& start, TWireField<T> field, unsigned short uw)
{
    start.Set(field, static_cast<T>(uw));
}

void PutFlag(S& start, TWireField<std::uint32_t> field, std::uint16_t uw)
{
    // Any nonzero value is sent as 1, so a stored 2 also reaches the record as 1.
    start.Set(field, uw != 0 ? 1u : 0u);
}
} // namespace

void FillStartAnalysis(S& start, NKyn::CSample4170& sample, std::uint16_t uwInsert)
{
    NKyn::CSampleInfo4170& info = sample.GetInfo();
    start.Set(S::culSampleCup, static_cast<std::uint32_t>(uwInsert));
    PutFloat(start, S::cfSampleMass, info.GetMass().GetValue());
    PutFloat(start, S::cfCupMass, info.GetCup().GetMass().GetValue());
    PutFloat(start, S::cfCupDensity, info.GetCup().GetDensity().GetValue());
    FillStartAnalysisMaterial(start, info.m_Geometry);
    FillStartAnalysisConditions(start, sample.GetAnalysisConditions().GetData());
}

void FillStartAnalysisMaterial(S& start, NKyn::CSampleGeometry const& g)
{
    PutChoice(start, S::culSampleVolumeBy, g.m_eComputeVolume, 1);
    PutFloat(start, S::cfGeometricVolume, g.m_Volume.GetValue());
    PutFloat(start, S::cfActiveArea, g.m_Area.GetValue());
    PutChoice(start, S::culShape, g.m_eShape, 2);
    PutFloat(start, S::cfEdgeLength, g.m_CubeSide.GetValue());
    PutFloat(start, S::cfCylinderDiameter, g.m_CylinderDiameter.GetValue());
    PutFloat(start, S::cfCylinderHeight, g.m_CylinderLength.GetValue());
    // Edges and skins are matched by position: BoxDim1 goes with BoxSkins1 further down, 2 with 2
    // and 3 with 3. Change the two groups together.
    PutFloat(start, S::cfLongestEdge, g.m_BoxDim1.GetValue());
    PutFloat(start, S::cfShortestEdge, g.m_BoxDim2.GetValue());
    PutFloat(start, S::cfRemainingEdge, g.m_BoxDim3.GetValue());
    PutCount(start, S::clNumberOfPieces, g.m_Pieces.GetValue());
    PutChoice(start, S::culMeasureCellBy, g.m_eMeasureBy, 1);
    PutFloat(start, S::cfChordLength, g.m_MeasuredLength0.GetValue());
    PutFloat(start, S::cfCellDiameter, g.m_MeasuredLength1.GetValue());
    PutCount(start, S::clCubeSkins, g.m_CubeSkins.GetValue());
    PutCount(start, S::clCylinderSkins, g.m_CylinderSkins.GetValue());
    PutCount(start, S::clLargeSkins, g.m_BoxSkins1.GetValue());
    PutCount(start, S::clSmallSkins, g.m_BoxSkins2.GetValue());
    PutCount(start, S::clRemainingSkins, g.m_BoxSkins3.GetValue());
}

void FillStartAnalysisConditions(S& start, NKyn::CAnalCond4170Data const& c)
{
    PutCount(start, S::clNumberOfPurges, c.m_NumPurges.GetValue());
    PutFloat(start, S::cfPurgeFillPressure, c.m_PurgeFillPressure.GetValue());
    PutCount(start, S::clNumberOfCycles, c.m_NumCycles.GetValue());
    PutFloat(start, S::cfCycleFillPressure, c.m_CycleFillPressure.GetValue());
    // The mode only selects. The rate and the interval time are both sent whichever of the two is
    // chosen.
    PutChoice(start, S::culEndByInterval, c.m_uEquilMode, 1);
    PutFloat(start, S::cfEquilibrationRate, c.m_EquilRate.GetValue());
    PutFloat(start, S::cfIntervalTime, c.m_EquilTime.GetValue());
    PutFlag(start, S::culUseRunPrecision, c.m_uUseRunPrecision);
    PutFloat(start, S::cfPercentFullScale, c.m_RunPrecision.GetValue());
    PutFlag(start, S::culRecordP1, c.m_uCollectP1Traces);
    PutCount(start, S::culP1RecordOption, c.m_P1TraceCycles.GetValue());
    PutCount(start, S::culP1Readings, c.m_P1TracePoints.GetValue());
    PutFlag(start, S::culRecordP2, c.m_uCollectP2Traces);
    PutCount(start, S::culP2RecordOption, c.m_P2TraceCycles.GetValue());
    PutCount(start, S::culP2Readings, c.m_P2TracePoints.GetValue());
    PutChoice(start, S::culMethod, c.m_uAnalysisType, 5);
    PutFloat(start, S::cfCellWallDensity, c.m_ExpectedDensity.GetValue());
    // The five foam pressures share one array and their meaning lies in the index alone: 0
    // initial, 1 increment, 2 final, 3 low, 4 fracture.
    PutFloat(start, S::cfInitialPressure, c.m_FoamFillPressure[0].GetValue());
    PutFloat(start, S::cfPressureIncrement, c.m_FoamFillPressure[1].GetValue());
    PutFloat(start, S::cfFinalPressure, c.m_FoamFillPressure[2].GetValue());
    PutFloat(start, S::cfLowPressure, c.m_FoamFillPressure[3].GetValue());
    PutFloat(start, S::cfFracturePressure, c.m_FoamFillPressure[4].GetValue());
}
