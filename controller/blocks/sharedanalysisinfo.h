// The analysis records of a module slot in shared memory: what the slot's analyzer has
// collected so far (cycles, equilibration readings, the operation-state image), written
// without a lock by the control process and read at any time by the console process for
// the desktop program. Each field is written with one store, so a reader may see some
// fields of a change newer than others, never a torn field.
//
// The records are polymorphic and made in place by main, so only processes of the same
// program may call them.
#pragma once

#include "collectedcycles.h"
#include "comchannels.h"
#include "numvect.h"
#include "operation.h"

#include <cstdint>

struct SSharedCollectedData
{
    enum : std::uint32_t
    {
        eMaxCycles = 999
    };

    // Sets the operation, the counts and the image bytes a reader looks at first; the
    // cycle arrays are left as they are.
    SSharedCollectedData();
    SSharedCollectedData(SSharedCollectedData const&) = delete;
    SSharedCollectedData& operator=(SSharedCollectedData const&) = delete;

    // Cycles outside 0 to 998 are not kept (the dummy run passes -1).
    void AddDataPoint(int iCycle, float fP1, float fP2, float fTemperature,
                      unsigned long ulSeconds);
    void SetExclusionFlags(CCollectedCycles const* pData);
    virtual void SetData(CCollectedCycles const& data);

    // The count the current operation fills: repeat cycles have their own.
    std::uint16_t Count() const
    {
        return m_eOperation == NOperation::eRepeatAnalysis ? m_uiReportCycles : m_uiCycles;
    }

    NOperation::EOperation m_eOperation;
    CComOperTypes::SOperationAMState m_sState;
    std::uint16_t m_uiCycles;
    std::uint16_t m_uiReportCycles;
    float m_afP1[eMaxCycles];
    float m_afP2[eMaxCycles];
    float m_afTemperature[eMaxCycles];
    std::uint32_t m_aulSeconds[eMaxCycles]; // since the operation started
    std::uint8_t m_aubExcluded[eMaxCycles];

private:
    std::uint16_t& CountFor(NOperation::EOperation eOperation)
    {
        return eOperation == NOperation::eRepeatAnalysis ? m_uiReportCycles : m_uiCycles;
    }
};

// The readings taken while a pressure settled, per cycle a ring of the newest 500.
struct SSharedEquilibrationInfo
{
    enum : std::uint32_t
    {
        eMaxCycles = SSharedCollectedData::eMaxCycles,
        eMaxReadings = 500
    };

    void SetEquilibrationDataSize(unsigned long ulSize);
    // Cycles outside 0 to 998 are not kept.
    void AddEquilibrationPoint(unsigned long ulCycle, float fValue);
    // The newest readings of the cycle, oldest first; never the first reading of a cycle,
    // which was taken before the valve had settled.
    CNumVector<float> GetEquilibrationPoints(unsigned long ulCycle) const;

    float m_aafReadings[eMaxCycles][eMaxReadings];
    std::uint32_t m_aulCount[eMaxCycles]; // readings added, not reduced by the ring
    std::uint32_t m_ulDataSize;           // readings to hand out per cycle
};

struct SSharedAnalysisInfo final : SSharedCollectedData
{
    SSharedEquilibrationInfo m_aEquilibration[2]; // at P1, at P2
};
