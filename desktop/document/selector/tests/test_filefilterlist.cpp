/*
 * Checks a list of file filters, pairs of a description and a pattern, from filling it to looking
 * things up in it. A new list is seeded with one entry made from the fixture's parameters, so a
 * test either clears that seed or counts it in its positions. Entries are then added by type, by
 * text or as a combination of the others, and looked up by position, by the current pattern or by
 * a file's path. Entry positions start at 0, but the position of the current filter starts at 1.
 */
#include "filefilterlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::wstring> Patterns(CFileFilterList const& list)
{
    std::vector<std::wstring> out;
    for (std::uint32_t ui = 0; ui < list.GetCount(); ++ui)
        out.push_back(list.GetPattern(ui).Text());
    return out;
}

class FileFilterListTest : public testing::Test
{
protected:
    // A list refers to these parameters and does not copy them, as the address check in the first
    // test shows. They have to outlive the lists, which a fixture member does for the local lists
    // of the tests.
    SFileSelectParams m_Params = GetFileSelectParams(3); // pattern "*.SMP"
};
} // namespace

TEST_F(FileFilterListTest, StartsWithTheParametersPattern)
{
    CFileFilterList list(m_Params);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetFilterText(0, CFileFilterList::eKindDescription), L"");
    EXPECT_EQ(list.GetPattern(0), L"*.SMP");
    EXPECT_EQ(list.GetCurrent(), L"");
    EXPECT_EQ(&list.GetParams(), &m_Params);

    list.Clear();
    list.AddTypeFilter(1);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetFilterText(0, CFileFilterList::eKindDescription), CStr(1331u));
    EXPECT_EQ(list.GetPattern(0), L"*.SMP");
}

TEST_F(FileFilterListTest, AddKeepsOnePerPairIgnoringCase)
{
    CFileFilterList list(m_Params);
    list.Clear();
    list.AddTypeFilter(1);
    list.AddTypeFilter(1);
    list.Add(CStr(1331u), CStr(L"*.smp"));            // the same pair in other case
    list.Add(CStr(L"Other samples"), CStr(L"*.SMP")); // another description: kept
    list.AddAllFilesFilter();
    list.AddAllFilesFilter();
    // Six calls leave three entries. The two equal patterns at the front differ in their
    // descriptions, so the pair decides what a duplicate is, not the pattern alone.
    EXPECT_EQ(Patterns(list), (std::vector<std::wstring>{L"*.SMP", L"*.SMP", L"*.*"}));
    EXPECT_EQ(list.GetFilterText(2, CFileFilterList::eKindDescription), CStr(1378u));
}

TEST_F(FileFilterListTest, TypeFiltersOnlyForTheFilterTypes)
{
    struct SCase
    {
        int m_iType;
        wchar_t const* m_pszPattern; // null: nothing added
    };
    // The cases sit on both sides of each bound: 0 and 63 add nothing, while 1 and 62 add a
    // filter.
    SCase const aCases[] = {{0, nullptr},  {-1, nullptr},     {63, nullptr},
                            {64, nullptr}, {1, L"*.SMP"},     {4, L"*.ANC"},
                            {62, L"*.*"},  {15, L"LIST.LST"}, {33, L"*.BMP"}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_iType);
        CFileFilterList list(m_Params);
        list.Clear();
        list.AddTypeFilter(c.m_iType);
        if (!c.m_pszPattern)
            EXPECT_EQ(list.GetCount(), 0u);
        else
        {
            ASSERT_EQ(list.GetCount(), 1u);
            EXPECT_EQ(list.GetPattern(0), c.m_pszPattern);
        }
    }
}

TEST_F(FileFilterListTest, CombinedFilterGoesInFrontOnce)
{
    CFileFilterList list(m_Params);
    list.Clear();
    list.AddTypeFilter(4);
    list.AddCombinedFilter(CStr(L"All documents"));
    EXPECT_EQ(list.GetCount(), 1u); // one filter: nothing combined

    list.AddTypeFilter(1);
    // The joined pattern follows the list order, so type 4, added first, comes first in it. The
    // repeated calls below must not fold the combined entry into a new one: the front pattern
    // stays "*.ANC; *.SMP".
    list.AddCombinedFilter(CStr(L"All documents"));
    list.AddCombinedFilter(CStr(L"ALL DOCUMENTS")); // an equal pair is there already
    list.AddCombinedFilter(CStr(L"All documents"));
    EXPECT_EQ(Patterns(list), (std::vector<std::wstring>{L"*.ANC; *.SMP", L"*.ANC", L"*.SMP"}));
    EXPECT_EQ(list.GetFilterText(0, CFileFilterList::eKindBoth), L"All documents*.ANC; *.SMP");
}

TEST_F(FileFilterListTest, FilterTextKindsAndBadIndexes)
{
    CFileFilterList list(m_Params);
    list.Add(CStr(L"Samples"), CStr(L"*.SMP"));
    struct SCase
    {
        int m_iIndex;
        int m_iKind;
        wchar_t const* m_pszText;
    };
    // The seed holds position 0, so "Samples" is at 1 and 2 is the first position past the end.
    // Kind 2 joins description and pattern without a separator, and a bad kind or position gives
    // an empty text.
    SCase const aCases[] = {{1, 0, L"Samples"}, {1, 1, L"*.SMP"}, {1, 2, L"Samples*.SMP"},
                            {1, 3, L""},        {1, -1, L""},     {2, 0, L""},
                            {-1, 1, L""}};
    for (SCase const& c : aCases)
        EXPECT_EQ(list.GetFilterText(c.m_iIndex, c.m_iKind), c.m_pszText)
            << c.m_iIndex << "/" << c.m_iKind;
    EXPECT_EQ(list.GetPattern(2), L"");
    EXPECT_EQ(list.GetPattern(0xFFFFFFFFu), L"");
}

TEST_F(FileFilterListTest, CurrentFilterIndex)
{
    CFileFilterList list(m_Params);
    list.Clear();
    list.Add(CStr(L"Pictures"), CStr(L"*.EMF; *.BMP"));
    list.Add(CStr(L"Metafiles"), CStr(L"*.EMF"));
    list.Add(CStr(L"Bitmaps"), CStr(L"*.BMP"));
    struct SCase
    {
        wchar_t const* m_pszCurrent;
        int m_iIndex;
    };
    // The combined filter is skipped in the search but counted in the position.
    SCase const aCases[] = {{L"*.BMP", 3}, {L"*.emf", 2}, {L".BMP", 3},
                            {L"a.bmp", 3}, {L"*.TXT", 1}, {L"", 1}};
    // Pictures is at 1, Metafiles at 2 and Bitmaps at 3. The extension decides, in either case and
    // with or without a name before it, so "a.bmp" and ".BMP" both give 3. A pattern that no entry
    // has, and an empty one, fall back to 1.
    for (SCase const& c : aCases)
    {
        list.SetCurrent(CStr(c.m_pszCurrent));
        EXPECT_EQ(list.GetCurrentFilterIndex(), c.m_iIndex) << c.m_pszCurrent;
    }

    CFileFilterList plain(m_Params); // no combined filter first: the search starts at 1
    plain.Add(CStr(L"Bitmaps"), CStr(L"*.BMP"));
    plain.SetCurrent(CStr(L"*.SMP"));
    EXPECT_EQ(plain.GetCurrentFilterIndex(), 1);
    plain.SetCurrent(CStr(L"*.BMP"));
    EXPECT_EQ(plain.GetCurrentFilterIndex(), 2);
}

TEST_F(FileFilterListTest, SpecsPointIntoTheList)
{
    CFileFilterList list(m_Params);
    list.Add(CStr(L"Samples"), CStr(L"*.SMP"));
    std::vector<CFileFilterList::SFilterSpec> specs;
    specs.push_back({L"kept", L"kept"});
    list.GetFilterSpecs(specs);
    ASSERT_EQ(specs.size(), 3u); // appended
    EXPECT_EQ(std::wstring(specs[1].m_pszName), L"");
    EXPECT_EQ(std::wstring(specs[1].m_pszSpec), L"*.SMP");
    EXPECT_EQ(std::wstring(specs[2].m_pszName), L"Samples");
}

TEST_F(FileFilterListTest, MatchesAndDescriptions)
{
    CFileFilterList list(m_Params);
    list.Clear();
    list.Add(CStr(L"Pictures"), CStr(L"*.EMF; *.BMP"));
    list.Add(CStr(L"Samples"), CStr(L"*.SMP"));
    list.Add(CStr(L"Tubes"), CStr(L"*.STB"));
    struct SCase
    {
        wchar_t const* m_pszPath;
        bool m_fMatches;
        wchar_t const* m_pszDescription;
    };
    SCase const aCases[] = {
        {L"/data/s1.smp", true, L"Samples"}, {L"/data/T.STB", true, L"Tubes"},
        {L"/data/p.bmp", true, L""},  // only the combined filter has it
        {L"/data/p.emf", false, L""}, // a combined pattern's own extension is its last one
        {L"/data/readme", false, L""},       {L"/data/x.SMPX", false, L""},
    };
    // Case does not matter, but the extension must agree as a whole, so x.SMPX fails against
    // *.SMP. A match does not promise a description: p.bmp has the first without the second.
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszPath);
        EXPECT_EQ(list.Matches(CFileSpec(c.m_pszPath)), c.m_fMatches);
        EXPECT_EQ(list.FindDescriptionFor(CStr(c.m_pszPath)), c.m_pszDescription);
    }
}
