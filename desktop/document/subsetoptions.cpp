#include "subsetoptions.h"

#include <algorithm>

namespace
{
struct SOptionRegistry
{
    std::map<CStr, std::shared_ptr<CSubsetOptions>> m_Sets;
    std::shared_ptr<CSubsetOptions> m_pCurrent;
};

SOptionRegistry& Registry()
{
    static SOptionRegistry s_Registry;
    return s_Registry;
}
} // namespace

bool CSubsetOptions::IsOptionSet(std::int32_t lId) const
{
    auto const it = m_Options.find(lId);
    return it != m_Options.end() && it->second != 0;
}

void CSubsetOptions::Merge(CSubsetOptions const& other)
{
    m_Options.insert(other.m_Options.begin(), other.m_Options.end());
    m_SecondOptions.insert(other.m_SecondOptions.begin(), other.m_SecondOptions.end());
}

void CSubsetOptions::AddName(CStr const& sName)
{
    if (std::find(m_Names.begin(), m_Names.end(), sName) == m_Names.end())
        m_Names.push_back(sName);
}

CSubsetOptions::CSubsetOptions(std::vector<std::pair<std::int32_t, std::uint8_t>> const& pairs)
{
    for (auto const& [lId, ubFlag] : pairs)
        m_Options.emplace(lId, ubFlag);
}

std::vector<std::shared_ptr<CSubsetOptions>>
MakeSubsetOptionSets(std::span<SSubsetOptionRow const> rows)
{
    std::vector<std::shared_ptr<CSubsetOptions>> sets;
    for (std::size_t c = 0; c < 5; ++c)
    {
        std::vector<std::pair<std::int32_t, std::uint8_t>> pairs;
        for (SSubsetOptionRow const& row : rows)
            pairs.emplace_back(row.m_lId, row.m_abFlags[c]);
        sets.push_back(std::make_shared<CSubsetOptions>(pairs));
    }
    return sets;
}

void RegisterSubsetOptions(CStr const& sName, std::shared_ptr<CSubsetOptions> const& pSet)
{
    if (!pSet)
        return;
    auto& sets = Registry().m_Sets;
    auto const it = sets.find(sName);
    if (it == sets.end())
    {
        auto pNew = std::make_shared<CSubsetOptions>(*pSet);
        pNew->m_Names.push_back(sName);
        sets.emplace(sName, std::move(pNew));
        return;
    }
    it->second->Merge(*pSet);
    it->second->AddName(sName);
}

void SelectSubsetOptions(CStr const& sName)
{
    auto& reg = Registry();
    auto const it = reg.m_Sets.find(sName);
    if (it != reg.m_Sets.end())
        reg.m_pCurrent = it->second;
}

bool HasSubsetOptions(CStr const& sName)
{
    return Registry().m_Sets.count(sName) != 0;
}

CSubsetOptions* FindSubsetOptions(CStr const& sName)
{
    auto& reg = Registry();
    auto const it = reg.m_Sets.find(sName);
    return it != reg.m_Sets.end() ? it->second.get() : reg.m_pCurrent.get();
}

CSubsetOptions* GetCurrentSubsetOptions()
{
    return Registry().m_pCurrent.get();
}

bool IsOptionSet(CSubsetOptions const* pSet, std::int32_t lId)
{
    return pSet && pSet->IsOptionSet(lId);
}

void ResetSubsetOptions()
{
    Registry().m_Sets.clear();
    Registry().m_pCurrent.reset();
}
