/*
 * Answers the configuration request from the modules' status blocks, rebuilding the whole reply on
 * each call so that nothing from an earlier answer stays in it.
 */
#include "cominitbe.h"

#include "protorecords.h"

CComInitBE::CComInitBE(CCommDataLink* pLink, SAMLink const& amLink)
    : CComInitBaseBE(pLink), m_AMLink(amLink)
{
}

void CComInitBE::ReqInstConfig()
{
    m_sReply = SInstConfig{};
    if (!m_AMLink.IsInitDone())
    {
        // The module count and the records keep their defaults here.
        m_sReply.Set(SInstConfig::culStatus, 0u);
        RcvInstConfig(m_sReply);
        return;
    }
    std::uint32_t const ulCount = m_AMLink.NumberOfAMs();
    m_sReply.Set(SInstConfig::culStatus, 1u);
    m_sReply.Set(SInstConfig::culModuleCount, ulCount);
    for (std::uint32_t ui = 0; ui < ulCount; ++ui)
        m_sReply.SetModule(ui, MakeInstModule(*m_AMLink.Status(ui)));
    RcvInstConfig(m_sReply);
}
