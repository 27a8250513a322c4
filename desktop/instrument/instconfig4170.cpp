#include "instconfig4170.h"

#include <utility>

CInstConfig4170::CInstConfig4170(std::uint16_t nUnit, int iIdBase) : CInstConfigBase(nUnit, iIdBase)
{
}

CInstConfig4170::~CInstConfig4170() = default;

bool CInstConfig4170::IsCalDataValid() const
{
    return m_pCalData && m_pCalData->IsValid();
}

double CInstConfig4170::GetCellVolume(int iCup) const
{
    return m_pCalData ? m_pCalData->GetCellVolume(iCup) : 1.0;
}

double CInstConfig4170::GetExpansionVolume(int iCup) const
{
    return m_pCalData ? m_pCalData->GetExpansionVolume(iCup) : 1.0;
}

CStr CInstConfig4170::GetCupLabel(int iCup) const
{
    return m_pCalData ? m_pCalData->GetCupLabel(iCup) : CStr();
}

int CInstConfig4170::GetCupCount() const
{
    return m_pCalData ? m_pCalData->GetCupCount() : 0;
}

void CInstConfig4170::ShowConfiguration()
{
}

CInstConfig4170CalData::CInstConfig4170CalData(CInstConfig4170& config, std::shared_ptr<void> pOwner)
    : m_Config(config), m_pOwner(std::move(pOwner))
{
    m_Config.m_pCalData = this;
}

CInstConfig4170CalData::~CInstConfig4170CalData()
{
    if (m_Config.m_pCalData == this)
        m_Config.m_pCalData = nullptr;
}
