// CSubsetOptions: the features an application offers in its documents, as numbered
// options with a one-byte flag, and the names of the applications that share the set.
// The registry holds one shared set per application name and a current set; a document
// keeps its own copy of the set of the application that created its file. The registry
// lives for the whole run and is filled during start-up, on the main thread only.
#pragma once

#include "cstr.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class CSubsetOptions
{
public:
    using TOptionMap = std::map<std::int32_t, std::uint8_t>;

    CSubsetOptions() = default;
    // The first pair of an id decides its flag.
    explicit CSubsetOptions(std::vector<std::pair<std::int32_t, std::uint8_t>> const& pairs);

    // The options documents test; the second map is kept and merged, nothing reads it.
    TOptionMap m_Options;
    TOptionMap m_SecondOptions;
    std::vector<CStr> m_Names;

    bool IsOptionSet(std::int32_t lId) const;
    // Ids already present keep their flags.
    void Merge(CSubsetOptions const& other);
    void AddName(CStr const& sName);
};

// One row of the instrument types' option table: an option id and its flag in each of the
// five columns (the types' sets).
struct SSubsetOptionRow
{
    std::int32_t m_lId;
    std::array<std::uint8_t, 5> m_abFlags;
};
// Five new sets, set c of the flags of column c, empty of names.
std::vector<std::shared_ptr<CSubsetOptions>>
MakeSubsetOptionSets(std::span<SSubsetOptionRow const> rows);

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
