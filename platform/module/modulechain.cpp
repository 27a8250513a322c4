#include "modulechain.h"

#include <algorithm>

CSimChain::CSimChain(int iModules)
{
    iModules = std::clamp(iModules, 0, kMaxModules);
    for (int i = 0; i < iModules; ++i)
        m_apModules.push_back(std::make_unique<CSimModule>(i));
}

std::string CSimChain::Feed(std::string_view bytes, std::uint64_t ullNow)
{
    std::string sUp;
    Tick(ullNow);
    if (!m_apModules.empty())
        Deliver(0, bytes, ullNow, sUp);
    return sUp;
}

void CSimChain::Deliver(std::size_t k, std::string_view bytes, std::uint64_t ullNow,
                        std::string& sUp)
{
    // Character by character all the way down, so that a reset a frame causes happens
    // between the bytes before and after that frame, as on the wire.
    CSimModule& module = *m_apModules[k];
    bool const fLast = k + 1 == m_apModules.size();
    for (char ch : bytes)
    {
        std::string sDown;
        CSimModule::EAction const eAction = module.Receive(ch, ullNow, sDown, sUp);
        if (!fLast)
        {
            if (eAction == CSimModule::EAction::eResetNextToApplication)
                m_apModules[k + 1]->ResetToApplication();
            else if (eAction == CSimModule::EAction::eResetNextToBootLoader)
                m_apModules[k + 1]->ResetToBootLoader();
            if (!sDown.empty())
                Deliver(k + 1, sDown, ullNow, sUp);
        }
    }
}

void CSimChain::Tick(std::uint64_t ullNow)
{
    for (auto& p : m_apModules)
        p->Tick(ullNow);
}

bool CSimChain::NeedsTicks() const
{
    return std::any_of(m_apModules.begin(), m_apModules.end(),
                       [](auto const& p) { return p->NeedsTicks(); });
}

std::optional<std::uint64_t> CSimChain::NextEvent() const
{
    std::optional<std::uint64_t> next;
    for (auto const& p : m_apModules)
    {
        std::optional<std::uint64_t> const t = p->NextEvent();
        if (t && (!next || *t < *next))
            next = t;
    }
    return next;
}

void CSimChain::ResetFirst(bool fBootLoader)
{
    if (m_apModules.empty())
        return;
    if (fBootLoader)
        m_apModules[0]->ResetToBootLoader();
    else
        m_apModules[0]->ResetToApplication();
}
