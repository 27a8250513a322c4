/*
 * Keeps the ordered pairs of description and pattern that a file selection offers, and looks them
 * up by index or by extension. Later additions pass through Find, which ignores case, so a
 * repeated pair is dropped and the first keeps its place. A combined filter goes in front instead
 * of at the end and so shifts the index of the filters behind it. The current text is kept apart
 * from the list and serves to find the filter in use.
 */
#include "filefilterlist.h"

#include "filetypes.h"

namespace
{
wchar_t const s_szJoin[] = L"; ";

bool IsCombined(CStr const& sPattern)
{
    return sPattern.Find(L';') >= 0;
}

CStr PatternExtension(CStr const& sPattern)
{
    return CFileSpec(sPattern).GetExtension();
}
} // namespace

CFileFilterList::CFileFilterList(SFileSelectParams& params) : m_Params(params)
{
    m_Filters.push_back({CStr(), params.m_sPattern});
}

bool CFileFilterList::Find(CStr const& sDescription, CStr const& sPattern) const
{
    for (SFilter const& filter : m_Filters)
        if (filter.m_sDescription.CompareNoCase(sDescription) == 0 &&
            filter.m_sPattern.CompareNoCase(sPattern) == 0)
            return true;
    return false;
}

void CFileFilterList::Add(CStr const& sDescription, CStr const& sPattern)
{
    if (!Find(sDescription, sPattern))
        m_Filters.push_back({sDescription, sPattern});
}

void CFileFilterList::AddAllFilesFilter()
{
    Add(CStr(static_cast<unsigned int>(eAllFilesText)), CStr(L"*.*"));
}

void CFileFilterList::AddTypeFilter(int iType)
{
    if (iType < CFileTypeData::eFirstFilterType || iType > CFileTypeData::eLastFilterType)
        return;
    SFileTypeEntry const& entry = CFileTypeData().FindByType(iType);
    // A type without a text gets an empty description; the selector then shows its pattern alone.
    CStr const sDescription = entry.m_lTextId == CFileTypeData::eNoText
                                  ? CStr()
                                  : CStr(static_cast<unsigned int>(entry.m_lTextId));
    Add(sDescription, entry.m_sPattern);
}

void CFileFilterList::AddCombinedFilter(CStr const& sDescription)
{
    if (m_Filters.size() < 2)
        return;
    // Combined filters already there are left out, so a second call finds its pair
    // instead of joining the joined patterns once more.
    CStr sJoined;
    for (SFilter const& filter : m_Filters)
        if (!IsCombined(filter.m_sPattern))
            sJoined.AppendWithSeparator(filter.m_sPattern, CStr(s_szJoin));
    // With "*.EMF" and "*.BMP" in the list, "*.EMF; *.BMP" becomes filter 0 and the two move to 1
    // and 2.
    if (!Find(sDescription, sJoined))
        m_Filters.insert(m_Filters.begin(), SFilter{sDescription, sJoined});
}

CStr CFileFilterList::GetPattern(std::uint32_t uiIndex) const
{
    return uiIndex < m_Filters.size() ? m_Filters[uiIndex].m_sPattern : CStr();
}

CStr CFileFilterList::GetFilterText(int iIndex, int iKind) const
{
    if (iIndex < 0 || static_cast<std::size_t>(iIndex) >= m_Filters.size())
        return CStr();
    SFilter const& filter = m_Filters[static_cast<std::size_t>(iIndex)];
    switch (iKind)
    {
    case eKindDescription:
        return filter.m_sDescription;
    case eKindPattern:
        return filter.m_sPattern;
    case eKindBoth:
        return filter.m_sDescription + filter.m_sPattern;
    default:
        return CStr();
    }
}

int CFileFilterList::GetCurrentFilterIndex() const
{
    CFileSpec const current(m_sCurrent);
    std::size_t uiStart = 0;
    // With the filters "*.EMF; *.BMP", "*.EMF" and "*.BMP" and the current text "*.BMP", the
    // search starts at 1, matches at 2 and returns 3.
    if (!m_Filters.empty() && IsCombined(m_Filters.front().m_sPattern))
        uiStart = 1;
    for (std::size_t ui = uiStart; ui < m_Filters.size(); ++ui)
        if (current.HasExtensionOf(m_Filters[ui].m_sPattern))
            return static_cast<int>(ui) + 1;
    // No match gives the first filter, and so does an empty list: check the count before using the
    // result as an index.
    return 1;
}

void CFileFilterList::GetFilterSpecs(std::vector<SFilterSpec>& out) const
{
    // Appends without emptying out first. The pointers lead into the list's own texts, so use the
    // specs before the list changes.
    for (SFilter const& filter : m_Filters)
        out.push_back({filter.m_sDescription.GetStringPtr(), filter.m_sPattern.GetStringPtr()});
}

bool CFileFilterList::Matches(CFileSpec const& file) const
{
    for (SFilter const& filter : m_Filters)
        if (file.HasExtensionOf(filter.m_sPattern))
            return true;
    return false;
}

CStr CFileFilterList::FindDescriptionFor(CStr const& sPath) const
{
    CFileSpec const file(sPath);
    for (SFilter const& filter : m_Filters)
        if (!IsCombined(filter.m_sPattern) &&
            PatternExtension(filter.m_sPattern).CompareNoCase(file.GetExtension()) == 0)
            return filter.m_sDescription;
    return CStr();
}
