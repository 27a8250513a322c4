// The live graph of a run against its sample: curve 0 holds one point per cycle held, each
// the volume that the calculation core gives for the stored pressures, and the x axis runs
// from 1 to the cycle count (0 to 2 while one cycle is held).
#pragma once

#include "analysisstate.h"
#include "analysisstateview.h"
#include "analysiswizard.h"
#include "calcdensora.h"
#include "collecteddata4170.h"
#include "sample4170.h"
#include "samplesdata4170.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

// Counts the checks and the mismatches, keeps the cycle counts seen and the first mismatch.
struct SGraphCheck
{
    int m_nChecks = 0;
    int m_nMismatches = 0;
    std::uint32_t m_ulMostCycles = 0;
    std::set<std::uint32_t> m_Seen; // the cycle counts checked
    std::string m_sFirstMismatch;

    void Check(CAnalysisGraphView& graph, NKyn::CSample4170& sample)
    {
        NKyn::CCollectedData4170& data = sample.GetCollected();
        std::uint32_t const n = data.GetCycleCount();
        if (n == 0)
            return;
        ++m_nChecks;
        m_ulMostCycles = std::max(m_ulMostCycles, n);
        m_Seen.insert(n);
        CCalcDensora const calc(data.GetCellVolume().GetValue(),
                                data.GetExpansionVolume().GetValue(),
                                data.GetReversedFormula() != 0, 1.0, 0.0);
        CRSGraphCurveData const& run = *graph.GetGraph().GetCurves()[0];
        std::vector<double> const& x = run.GetSlot(0).m_pColumn->GetNumbers();
        std::vector<double> const& y = run.GetSlot(1).m_pColumn->GetNumbers();
        CRSGraphAxisData const& axis = *graph.GetGraph().FindAxis(1);
        bool fOk = x.size() == n && y.size() == n && axis.m_dMin == (n > 1 ? 1.0 : 0.0) &&
                   axis.m_dMax == (n > 1 ? static_cast<double>(n) : 2.0);
        for (std::uint32_t i = 0; fOk && i < n; ++i)
            fOk = x[i] == i + 1.0 &&
                  std::fabs(y[i] - calc.Volume(data.GetAnalysisSet().m_P1[i],
                                               data.GetAnalysisSet().m_P2[i])) < 1e-12;
        if (!fOk && m_nMismatches++ == 0)
            m_sFirstMismatch = "cycles " + std::to_string(n) + ", points " +
                               std::to_string(y.size()) + ", x axis " +
                               std::to_string(axis.m_dMin) + " to " + std::to_string(axis.m_dMax);
    }
};

// The state page as the wizard's view makes it, with the graph bound to unit 1 as the run
// header binds it; null without a state page.
inline CAnalysisStateView* ShowStatePage(CAnalysisWizard& wizard, CVXViewFrame* pFrame)
{
    auto* pCommon = dynamic_cast<CKynStateCommon*>(wizard.GetState());
    auto* pPage = pCommon ? new CAnalysisStateView(pFrame, pCommon) : nullptr;
    if (pPage && pPage->GetGraph())
        pPage->GetGraph()->SetUnit(1);
    return pPage;
}

// The sample of the run's first slot.
inline NKyn::CSample4170* RunSample(CAnalysisWizard& wizard)
{
    return dynamic_cast<NKyn::CSample4170*>(wizard.GetSamples()->GetSample(0).get());
}
