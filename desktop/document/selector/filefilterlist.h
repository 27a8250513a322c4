// CFileFilterList: the file types a selection offers, in display order, each a description
// and a pattern ("*.SMP", or several such joined by "; " for a combined filter), and the
// current pattern or extension text. The file selector owns one per selection; it refers
// to that selection's parameters, which must outlive it.
#pragma once

#include "cstr.h"
#include "fileselectparams.h"
#include "filespec.h"

#include <cstdint>
#include <vector>

class CFileFilterList
{
public:
    struct SFilter
    {
        CStr m_sDescription;
        CStr m_sPattern;
    };
    // The form the system dialog takes; the texts belong to the list.
    struct SFilterSpec
    {
        wchar_t const* m_pszName;
        wchar_t const* m_pszSpec;
    };

    enum : int
    {
        eKindDescription = 0,
        eKindPattern = 1,
        eKindBoth = 2,
        eAllFilesText = 1378
    };

    // Starts with one filter: no description, the parameters' pattern.
    explicit CFileFilterList(SFileSelectParams& params);

    SFileSelectParams& GetParams() const { return m_Params; }
    std::size_t GetCount() const { return m_Filters.size(); }
    CStr const& GetCurrent() const { return m_sCurrent; }
    void SetCurrent(CStr const& sCurrent) { m_sCurrent = sCurrent; }

    // Nothing when an equal pair (ignoring case) is already there.
    void Add(CStr const& sDescription, CStr const& sPattern);
    bool Find(CStr const& sDescription, CStr const& sPattern) const;
    void AddAllFilesFilter();
    // Types 1 to 62 only.
    void AddTypeFilter(int iType);
    // The current text stays.
    void Clear() { m_Filters.clear(); }
    // With two filters or more: all patterns joined by "; " in front, once.
    void AddCombinedFilter(CStr const& sDescription);

    // Empty for an index beyond the list.
    CStr GetPattern(std::uint32_t uiIndex) const;
    // Empty for an index beyond the list or an unknown kind.
    CStr GetFilterText(int iIndex, int iKind) const;
    // 1-based; a combined filter in front is skipped in the search, not in the count.
    int GetCurrentFilterIndex() const;
    void GetFilterSpecs(std::vector<SFilterSpec>& out) const;
    bool Matches(CFileSpec const& file) const;
    // The first single-pattern filter with the path's extension; empty when none.
    CStr FindDescriptionFor(CStr const& sPath) const;

private:
    SFileSelectParams& m_Params;
    std::vector<SFilter> m_Filters;
    CStr m_sCurrent;
};
