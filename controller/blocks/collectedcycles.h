// CCollectedCycles: the raw cycles of one run of one module (P1, P2, temperature, elapsed
// time and an exclusion flag per cycle) and the operation that produced them. It is the
// part of a data set that the slot's shared analysis record mirrors; the full data set of
// the analyzer (CCollectedData, with its parameters, set-up copies and results) builds on
// it in the analysis library, so that this folder needs nothing of the console's.
//
// Invariant: after AddDataPoint the five vectors have exactly m_nCycles elements.
#pragma once

#include "numvect.h"
#include "operation.h"

#include <algorithm>
#include <cstdint>
#include <utility>

class CCollectedCycles
{
public:
    void SetBeginningOfAnalysis(NOperation::EOperation eOperation) { m_eOperation = eOperation; }
    // The next data point is the conditioning cycle and is not kept.
    void DoDummyRun() { m_nCycles = -1; }
    void AddDataPoint(double dP1, double dP2, double dTemperature, std::uint32_t ulElapsedMs)
    {
        if (m_nCycles < 0)
        {
            // The dummy cycle itself is dropped; cycles from before it do not come back.
            ++m_nCycles;
            m_vP1.SetDim(0, true);
            m_vP2.SetDim(0, true);
            m_vTemperature.SetDim(0, true);
            m_vElapsedTime.SetDim(0, true);
            m_vExcluded.SetDim(0, true);
            return;
        }
        auto const n = static_cast<std::uint32_t>(m_nCycles);
        Put(m_vP1, n, dP1);
        Put(m_vP2, n, dP2);
        Put(m_vTemperature, n, dTemperature);
        Put(m_vElapsedTime, n, ulElapsedMs);
        Put(m_vExcluded, n, false);
        ++m_nCycles;
    }

    // i = -1 is the last cycle.
    bool FixIndex(int& i) const
    {
        if (i == -1)
            i = m_nCycles - 1;
        return i >= 0 && i < m_nCycles;
    }
    double P1(int i) const { return FixIndex(i) ? m_vP1[Index(i)] : 0.0; }
    double P2(int i) const { return FixIndex(i) ? m_vP2[Index(i)] : 0.0; }
    double Temperature(int i) const { return FixIndex(i) ? m_vTemperature[Index(i)] : 0.0; }
    std::uint32_t ElapsedTime(int i) const { return FixIndex(i) ? m_vElapsedTime[Index(i)] : 0; }
    bool IsExcluded(int i) const
    {
        return FixIndex(i) && Index(i) < m_vExcluded.Size() && m_vExcluded[Index(i)];
    }
    // Cycles among the first m_nCycles whose flag is clear.
    int IncludedCycles() const
    {
        int n = 0;
        for (int i = 0; i < m_nCycles; ++i)
            n += IsExcluded(i) ? 0 : 1;
        return n;
    }

    int m_nCycles = 0; // -1 while a dummy run is pending
    NOperation::EOperation m_eOperation = NOperation::eNone;
    CNumVector<double> m_vP1;
    CNumVector<double> m_vP2;
    CNumVector<double> m_vTemperature;
    CNumVector<std::uint32_t> m_vElapsedTime; // ms since the run's start
    CNumVector<bool> m_vExcluded;

protected:
    static std::uint32_t Index(int i) { return static_cast<std::uint32_t>(i); }

private:
    // Element n becomes t and the vector ends behind it; the elements before n are kept.
    // Room for 999 cycles (what the shared record mirrors) is taken at the first cycle.
    template <class T> static void Put(CNumVector<T>& v, std::uint32_t n, T t)
    {
        if (n + 1 <= v.Capacity())
            v.SetDim(n + 1, true);
        else
        {
            std::uint32_t const uiKeep = std::min(n, v.Size());
            CNumVector<T> grown(std::max<std::uint32_t>(2 * n, 999));
            std::copy(v.Data(), v.Data() + uiKeep, grown.Data());
            std::fill(grown.Data() + uiKeep, grown.Data() + n, T{});
            grown.SetDim(n + 1, true);
            v = std::move(grown);
        }
        v[n] = t;
    }
};
