// The start record an analysis run sends to its unit (request 15), filled from the sample's
// information, geometry, cup and analysis conditions. Values go in their base units; a
// choice the instrument does not know is left 0.
#pragma once

#include "comchannels.h"

#include <cstdint>

namespace NKyn
{
class CAnalCond4170Data;
class CSample4170;
class CSampleGeometry;
} // namespace NKyn

using SStartAnalysis = CComOperTypes::SStartAnalysis;

void FillStartAnalysis(SStartAnalysis& start, NKyn::CSample4170& sample, std::uint16_t uwInsert);
void FillStartAnalysisMaterial(SStartAnalysis& start, NKyn::CSampleGeometry const& geometry);
void FillStartAnalysisConditions(SStartAnalysis& start, NKyn::CAnalCond4170Data const& cond);
