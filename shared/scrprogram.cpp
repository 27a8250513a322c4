#include "scrprogram.h"

#include "comwire.h"

bool CScrProgramReader::Next(SScrStep& step)
{
    if (m_uiPos >= m_n)
        return false;
    CWireReader r(m_p + m_uiPos, m_n - m_uiPos);
    std::uint32_t ulCode = 0, ulLength = 0;
    if (!r.U32(ulCode) || !r.U32(ulLength) || ulLength > r.Left())
    {
        m_fDamaged = true;
        m_uiPos = m_n;
        return false;
    }
    step.m_ulCode = ulCode;
    step.m_ulLength = ulLength;
    step.m_pParams = m_p + m_uiPos + 8;
    step.m_uiOffset = m_uiPos;
    m_uiPos += 8 + std::size_t(ulLength);
    return true;
}
