// CScrRecTableList: the recording tables of one script, one per recording name, sorted by
// name in the order of the 16-bit characters. A table's position is the table index the
// program's recording records carry and the index of the recorded table of a run.
#pragma once

#include "cstr.h"

#include <cstdint>
#include <memory>
#include <vector>

class CScrRecTableList;

struct SScrRecTable
{
    std::uint32_t m_iFamily = 0;
    CStr m_sName;
    std::vector<std::uint16_t> m_vSignals;
    std::uint16_t m_uiReferences = 1;
    CScrRecTableList* m_pList = nullptr;
};

class CScrRecTableList
{
public:
    explicit CScrRecTableList(std::uint32_t iFamily = 0) : m_iFamily(iFamily) {}
    CScrRecTableList(CScrRecTableList const&) = delete;
    CScrRecTableList& operator=(CScrRecTableList const&) = delete;

    SScrRecTable* Find(CStr const& sName) const;
    SScrRecTable* Add(CStr const& sName);
    std::uint16_t IndexOf(CStr const& sName) const;
    std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_vEntries.size()); }
    SScrRecTable const* GetAt(std::uint16_t i) const
    {
        return i < m_vEntries.size() ? m_vEntries[i].get() : nullptr;
    }
    void Release(SScrRecTable* pEntry);
    void SetSignalCount(SScrRecTable* pEntry, std::uint16_t n);
    void RemoveAll() { m_vEntries.clear(); }
    std::uint32_t GetFamily() const { return m_iFamily; }
    // The list's size beyond what a u16 count can name.
    std::size_t GetFullCount() const { return m_vEntries.size(); }

private:
    std::uint32_t m_iFamily;
    std::vector<std::unique_ptr<SScrRecTable>> m_vEntries;
};

std::uint16_t GetEntryValueCount(SScrRecTable const& entry);
std::uint16_t FindVariableIndex(SScrRecTable const& entry, std::uint16_t uiVariable);
