#include "hookregistry.h"

#include <algorithm>
#include <mutex>

namespace NHooks
{
namespace
{
struct SEntry
{
    char const* m_pszName;
    TIsInstalled m_pfnIsInstalled;
    bool (*m_pfnIsStored)(void const* pStorage);
    void const* m_pStorage;

    bool IsInstalled() const
    {
        return m_pfnIsInstalled ? m_pfnIsInstalled() : m_pfnIsStored(m_pStorage);
    }
};

// Filled by static initialisers of any order, hence made at first use.
struct SRegistry
{
    std::mutex m_mutex;
    std::vector<SEntry> m_entries;
};

SRegistry& Registry()
{
    static SRegistry s_registry;
    return s_registry;
}

void AddEntry(SEntry const& entry)
{
    SRegistry& registry = Registry();
    std::lock_guard const lock(registry.m_mutex);
    registry.m_entries.push_back(entry);
}
} // namespace

CRegistration::CRegistration(char const* pszName, TIsInstalled pfnIsInstalled)
{
    AddEntry({pszName, pfnIsInstalled, nullptr, nullptr});
}

void CRegistration::Add(char const* pszName, TIsStored pfnIsStored, void const* pStorage)
{
    AddEntry({pszName, nullptr, pfnIsStored, pStorage});
}

std::vector<SHookState> GetHookStates()
{
    std::vector<SEntry> entries;
    {
        SRegistry& registry = Registry();
        std::lock_guard const lock(registry.m_mutex);
        entries = registry.m_entries;
    }
    std::vector<SHookState> states;
    states.reserve(entries.size());
    for (SEntry const& entry : entries)
        states.push_back({entry.m_pszName, entry.IsInstalled()});
    std::sort(states.begin(), states.end(),
              [](SHookState const& a, SHookState const& b) { return a.m_sName < b.m_sName; });
    return states;
}
} // namespace NHooks
