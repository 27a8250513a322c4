#include "comphys.h"

CCommPhysicalEvH::~CCommPhysicalEvH()
{
    if (m_fRegistered && m_pPhysical)
        m_pPhysical->UnRegister(this);
}

void CCommPhysicalEvH::Register()
{
    if (m_pPhysical)
        m_pPhysical->Register(this);
    m_fRegistered = true;
}

CCommPhysical::CCommPhysical() = default;

char* CCommPhysical::GetRecieveBuff()
{
    SBuffer& buf = m_aBuffers[m_uiWriteIndex];
    if (buf.m_eState != eFree)
        return nullptr;
    buf.m_eState = eFilling;
    return buf.m_acData;
}

void CCommPhysical::NotifyDataAvailable(int iSize)
{
    SBuffer& buf = m_aBuffers[m_uiWriteIndex];
    buf.m_eState = eHolding;
    buf.m_uiSize = static_cast<std::uint32_t>(iSize);
    m_uiWriteIndex = (m_uiWriteIndex + 1) % eNumBuffers;
    if (m_pHandler)
        m_pHandler->DataAvailable();
}

void CCommPhysical::NotifyDataSent()
{
    if (m_pHandler)
        m_pHandler->DataSent();
}

void CCommPhysical::FreePacket()
{
    SBuffer& buf = m_aBuffers[m_uiReadIndex];
    buf.m_eState = eFree;
    buf.m_uiSize = 0;
    m_uiReadIndex = (m_uiReadIndex + 1) % eNumBuffers;
    BufferFreed();
}
