#include "scrrectablelist.h"

#include <algorithm>

namespace
{
bool NameLess(CStr const& a, CStr const& b)
{
    // Ordinal over UTF-16 units; every name here is within the basic plane.
    return a.Text() < b.Text();
}
} // namespace

SScrRecTable* CScrRecTableList::Find(CStr const& sName) const
{
    for (auto const& p : m_vEntries)
        if (p->m_sName.Text() == sName.Text())
            return p.get();
    return nullptr;
}

SScrRecTable* CScrRecTableList::Add(CStr const& sName)
{
    auto p = std::make_unique<SScrRecTable>();
    p->m_iFamily = m_iFamily;
    p->m_sName = sName;
    p->m_pList = this;
    SScrRecTable* const pEntry = p.get();
    auto const it = std::upper_bound(m_vEntries.begin(), m_vEntries.end(), sName,
                                     [](CStr const& s, std::unique_ptr<SScrRecTable> const& e)
                                     { return NameLess(s, e->m_sName); });
    m_vEntries.insert(it, std::move(p));
    return pEntry;
}

std::uint16_t CScrRecTableList::IndexOf(CStr const& sName) const
{
    for (std::size_t i = 0; i < m_vEntries.size(); ++i)
        if (m_vEntries[i]->m_sName.Text() == sName.Text())
            return static_cast<std::uint16_t>(i);
    return 0;
}

void CScrRecTableList::Release(SScrRecTable* pEntry)
{
    auto const it = std::find_if(m_vEntries.begin(), m_vEntries.end(),
                                 [pEntry](auto const& p) { return p.get() == pEntry; });
    if (it == m_vEntries.end())
        return;
    if ((*it)->m_uiReferences > 0)
        --(*it)->m_uiReferences;
    if ((*it)->m_uiReferences == 0)
        m_vEntries.erase(it);
}

void CScrRecTableList::SetSignalCount(SScrRecTable* pEntry, std::uint16_t n)
{
    if (pEntry)
        pEntry->m_vSignals.assign(n, 0xFFFF);
}

std::uint16_t GetEntryValueCount(SScrRecTable const& entry)
{
    return static_cast<std::uint16_t>(entry.m_vSignals.size());
}

std::uint16_t FindVariableIndex(SScrRecTable const& entry, std::uint16_t uiVariable)
{
    auto const it = std::find(entry.m_vSignals.begin(), entry.m_vSignals.end(), uiVariable);
    return static_cast<std::uint16_t>(it - entry.m_vSignals.begin());
}
