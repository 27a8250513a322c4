#include "sharedanalysisinfo.h"

#include <algorithm>
#include <cstring>

SSharedCollectedData::SSharedCollectedData()
    : m_eOperation(NOperation::eNone), m_uiCycles(0), m_uiReportCycles(0)
{
    using S = CComOperTypes::SOperationAMState;
    m_sState.Set(S::culEquilibrationMode, std::uint32_t{S::eEquilibrationNone});
    m_sState.Set(S::culPromptCounter, 0u);
    m_sState.Set(S::culWaitingForRecut, 0u);
}

void SSharedCollectedData::AddDataPoint(int iCycle, float fP1, float fP2, float fTemperature,
                                        unsigned long ulSeconds)
{
    if (iCycle < 0 || iCycle >= static_cast<int>(eMaxCycles))
        return;
    auto const ui = static_cast<std::size_t>(iCycle);
    m_afP1[ui] = fP1;
    m_afP2[ui] = fP2;
    m_afTemperature[ui] = fTemperature;
    m_aulSeconds[ui] = static_cast<std::uint32_t>(ulSeconds);
    m_aubExcluded[ui] = 0;
    CountFor(m_eOperation) = static_cast<std::uint16_t>(iCycle + 1);
}

void SSharedCollectedData::SetExclusionFlags(CCollectedCycles const* pData)
{
    if (!pData)
        return;
    std::uint32_t const n = std::min<std::uint32_t>(pData->m_vExcluded.Size(), eMaxCycles);
    for (std::uint32_t ui = 0; ui < n; ++ui)
        m_aubExcluded[ui] = pData->m_vExcluded[ui] ? 1 : 0;
}

void SSharedCollectedData::SetData(CCollectedCycles const& data)
{
    int const n = std::clamp(data.m_nCycles, 0, static_cast<int>(eMaxCycles));
    CountFor(data.m_eOperation) = static_cast<std::uint16_t>(n);
    for (int i = 0; i < n; ++i)
    {
        auto const ui = static_cast<std::size_t>(i);
        m_afP1[ui] = static_cast<float>(data.P1(i));
        m_afP2[ui] = static_cast<float>(data.P2(i));
        m_afTemperature[ui] = static_cast<float>(data.Temperature(i));
        m_aulSeconds[ui] = data.ElapsedTime(i) / 1000;
        m_aubExcluded[ui] = ui < data.m_vExcluded.Size()
                                ? (data.m_vExcluded[static_cast<std::uint32_t>(i)] ? 1 : 0)
                                : 1;
    }
}

void SSharedEquilibrationInfo::SetEquilibrationDataSize(unsigned long ulSize)
{
    m_ulDataSize = static_cast<std::uint32_t>(std::min<unsigned long>(ulSize, eMaxCycles));
    std::fill(std::begin(m_aulCount), std::end(m_aulCount), 0u);
}

void SSharedEquilibrationInfo::AddEquilibrationPoint(unsigned long ulCycle, float fValue)
{
    if (ulCycle >= eMaxCycles)
        return;
    std::uint32_t const ulCount = m_aulCount[ulCycle];
    m_aafReadings[ulCycle][ulCount % eMaxReadings] = fValue;
    m_aulCount[ulCycle] = ulCount + 1;
}

CNumVector<float> SSharedEquilibrationInfo::GetEquilibrationPoints(unsigned long ulCycle) const
{
    CNumVector<float> v;
    if (ulCycle >= eMaxCycles || m_aulCount[ulCycle] == 0)
        return v;
    std::uint32_t const ulCount = m_aulCount[ulCycle];
    std::uint32_t const n =
        std::min({m_ulDataSize, ulCount - 1, static_cast<std::uint32_t>(eMaxReadings)});
    v.SetDim(n, false);
    for (std::uint32_t ui = 0; ui < n; ++ui)
        v[ui] = m_aafReadings[ulCycle][(ulCount - n + ui) % eMaxReadings];
    return v;
}
