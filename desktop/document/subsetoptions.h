// CSubsetOptions: the features an application offers in its documents, as numbered
// options with a one-byte flag, and the names of the applications that share the set.
// The registry holds one shared set per application name and a current set; a document
// keeps its own copy of the set of the application that created its file. The registry
// lives for the whole run and is filled during start-up, on the main thread only.
#pragma once

#include "cstr.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CSubsetOptions
{
public:
    using TOptionMap = std::map<std::int32_t, std::uint8_t>;

    // The options documents test; the second map is kept and merged, nothing reads it.
    TOptionMap m_Options;
    TOptionMap m_SecondOptions;
    std::vector<CStr> m_Names;

    bool IsOptionSet(std::int32_t lId) const;
    // Ids already present keep their flags.
    void Merge(CSubsetOptions const& other);
    void AddName(CStr const& sName);
};

// The option this instrument's documents test.
inline constexpr std::int32_t g_lInstrumentDocumentOption = 7168;

// A null set registers nothing.
void RegisterSubsetOptions(CStr const& sName, std::shared_ptr<CSubsetOptions> const& pSet);
// Nothing changes when no set has the name.
void SelectSubsetOptions(CStr const& sName);
bool HasSubsetOptions(CStr const& sName);
// The set of the name, or the current set when the name is unknown (null when none is).
CSubsetOptions* FindSubsetOptions(CStr const& sName);
CSubsetOptions* GetCurrentSubsetOptions();
bool IsOptionSet(CSubsetOptions const* pSet, std::int32_t lId);
// Empties the registry and forgets the current set (tests start from nothing).
void ResetSubsetOptions();
