// The user parameters: their stored forms against tests/fixtures/sampleparts_ref.py, the
// version-1 names, the list that always keeps three entries, and its numbered names.
#include "sampleparts_ref.inc"
#include "storedtest.h"
#include "userparameter.h"

#include <gtest/gtest.h>

namespace
{
// The hidden flag is passed as a number and not as a bool, so a test can start from a value such
// as 5 and see whether a read replaces it.
CUserParameter Parameter(wchar_t const* pszName, double dValue, std::uint16_t uwHidden)
{
    CUserParameter p;
    p.SetName(CStr(pszName));
    p.SetValue(dValue);
    p.SetHiddenFlag(uwHidden);
    return p;
}

// Each entry gets different values, so entries that are swapped or skipped show in the bytes. The
// set must agree with s_sListOdd, and only the middle entry is hidden.
void FillOdd(CUserParameterList& list)
{
    list.GetDefault() = Parameter(L"Default", 1.5, 0);
    list.GetParameter(0) = Parameter(L"Ash:", 1.0, 0);
    list.GetParameter(1) = Parameter(L"Moisture", -2.0, 1);
    list.GetParameter(2) = Parameter(L"", 999.0, 0);
}
} // namespace

TEST(UserParameter, WritesVersion2AndItsSizeIsTheBytesWritten)
{
    CUserParameter p = Parameter(L"Moisture", 12.5, 0);
    EXPECT_EQ(Written(p), s_sParameterV2);
    EXPECT_EQ(p.GetSize(), s_sParameterV2.size());

    // The size has to follow the name's length, so it is checked with an empty name as well.
    CUserParameter empty = Parameter(L"", 0.0, 1);
    EXPECT_EQ(empty.GetSize(), Written(empty).size());
}

TEST(UserParameter, ReadsBothVersionsAndWritesVersion2Back)
{
    struct SCase
    {
        std::string const* m_pBytes;
        wchar_t const* m_pszName;
        double m_dValue;
        std::uint16_t m_uwHidden;
        // The version 2 bytes expected when the record is written again, whichever version it was
        // read from.
        std::string const* m_pWritten;
    };
    SCase const aCases[] = {
        {&s_sParameterV2, L"Moisture", 12.5, 0, &s_sParameterV2},
        // Sixteen bytes without a zero are the whole name.
        {&s_sParameterV1Full, L"SixteenLetters!!", -3.0, 1, &s_sParameterV1FullAs2},
        // A first zero byte is an empty name, whatever follows it.
        {&s_sParameterV1Empty, L"", 2.0, 0, &s_sParameterV1EmptyAs2},
    };
    for (SCase const& c : aCases)
    {
        // The starting name, value and flag differ from those of every case, so a field that the
        // read leaves untouched is noticed.
        CUserParameter p = Parameter(L"before", 7.0, 5);
        ASSERT_TRUE(ReadFrom(p, *c.m_pBytes)) << c.m_dValue;
        EXPECT_EQ(p.GetName().Text(), c.m_pszName);
        EXPECT_EQ(p.GetValue(), c.m_dValue);
        EXPECT_EQ(p.GetHiddenFlag(), c.m_uwHidden);
        EXPECT_EQ(Written(p), *c.m_pWritten);
    }
}

TEST(UserParameter, RefusedAndShortRecordsAreCleared)
{
    // In order: a version 3 record, a valid record with its first byte set to zero, one that lacks
    // its last byte, and a version 1 record of ten bytes, which ends inside the sixteen-byte name.
    std::string const aBad[] = {s_sParameterV3, std::string(1, '\0') + s_sParameterV2.substr(1),
                                s_sParameterV2.substr(0, s_sParameterV2.size() - 1),
                                s_sParameterV1Full.substr(0, 10)};
    for (std::string const& bytes : aBad)
    {
        CUserParameter p = Parameter(L"before", 7.0, 0);
        EXPECT_FALSE(ReadFrom(p, bytes));
        // A failed read resets the parameter to the default name, zero and hidden. The starting
        // values "before", 7.0 and 0 are different in all three, so neither old nor half-read data
        // can pass for a cleared record.
        EXPECT_EQ(p.GetName(), CStr(CUserParameter::eTextDefaultName));
        EXPECT_EQ(p.GetValue(), 0.0);
        EXPECT_EQ(p.GetHiddenFlag(), 1);
    }
}

TEST(UserParameterList, NewAndClearedLists)
{
    CUserParameterList list;
    ASSERT_EQ(list.GetCount(), 3);
    CStr const sDefault(CUserParameter::eTextDefaultName);
    for (unsigned int i = 0; i < 3; ++i)
    {
        // A new list gives all three entries the plain default name. Only Clear() adds the
        // numbers, as checked further down.
        EXPECT_EQ(list.GetParameter(i).GetName(), sDefault);
        EXPECT_TRUE(list.GetParameter(i).IsHidden());
    }

    FillOdd(list);
    list.Clear();
    ASSERT_EQ(list.GetCount(), 3);
    for (unsigned int i = 0; i < 3; ++i)
    {
        CUserParameter const& p = list.GetParameter(i);
        // The numbers start at 1, so entry 0 ends in " 1" and entry 2 in " 3".
        EXPECT_EQ(p.GetName().Text(), sDefault.Text() + L" " + std::to_wstring(i + 1));
        EXPECT_EQ(p.GetValue(), 0.0);
        EXPECT_EQ(p.GetHiddenFlag(), 1);
    }
    // Clear() resets the three entries but leaves the default entry with the name FillOdd() gave
    // it.
    EXPECT_EQ(list.GetDefault().GetName().Text(), L"Default");
}

TEST(UserParameterList, KeepsThreeEntriesWhateverCountIsAsked)
{
    CUserParameterList list;
    // SetCount() returns the count that then applies, not the one asked for. Smaller, larger and
    // the largest 16-bit values all end at 3.
    for (std::uint16_t n : {0, 1, 2, 4, 0xFFFF})
        EXPECT_EQ(list.SetCount(n), 3) << n;
    EXPECT_EQ(list.SetCount(3), 3);
}

TEST(UserParameterList, WritesItsStoredForm)
{
    CUserParameterList list;
    FillOdd(list);
    EXPECT_EQ(Written(list), s_sListOdd);
    EXPECT_EQ(list.GetSize(), s_sListOdd.size());

    CUserParameterList plain;
    // The names are set explicitly, so the expected bytes do not depend on the default name's
    // text. Values and flags stay as a new list has them and are checked along with the rest.
    plain.GetDefault().SetName(CStr(L"User parameter"));
    for (unsigned int i = 0; i < 3; ++i)
        plain.GetParameter(i).SetName(CStr(L"User parameter"));
    EXPECT_EQ(Written(plain), s_sListDefault);
}

TEST(UserParameterList, ReadsThreeEntriesWhateverTheStoredCount)
{
    for (std::string const* pBytes : {&s_sListOdd, &s_sListCount5, &s_sListCount0xFFFF})
    {
        CUserParameterList list;
        // The stored count does not control how many entries are read; otherwise a count of 0xFFFF
        // would run past the end of the data and fail.
        ASSERT_TRUE(ReadFrom(list, *pBytes));
        ASSERT_EQ(list.GetCount(), 3);
        EXPECT_EQ(list.GetDefault().GetName().Text(), L"Default");
        EXPECT_EQ(list.GetParameter(0).GetName().Text(), L"Ash:");
        EXPECT_EQ(list.GetParameter(1).GetValue(), -2.0);
        EXPECT_TRUE(list.GetParameter(1).IsHidden());
        EXPECT_EQ(list.GetParameter(2).GetValue(), 999.0);
        // All three inputs are written as the same bytes, so a differing stored count is not
        // carried over into the new record.
        EXPECT_EQ(Written(list), s_sListOdd);
    }
}

TEST(UserParameterList, AnEntryOfVersion1IsReadAndWrittenAsVersion2)
{
    CUserParameterList list;
    ASSERT_TRUE(ReadFrom(list, s_sListV1Entry));
    EXPECT_EQ(list.GetParameter(0).GetName().Text(), L"Ash");
    // The entry remembers the version it was read from, but that does not decide how it is
    // written: the list goes out with the entry in version 2.
    EXPECT_EQ(list.GetParameter(0).GetStoredVersion(), 1);
    EXPECT_EQ(Written(list), s_sListV1EntryAs2);
}

TEST(UserParameterList, AFailingEntryFailsTheList)
{
    CUserParameterList list;
    EXPECT_FALSE(ReadFrom(list, s_sListBadSecond));
    // Even after a failed read the list has its three entries, so indexes 0 to 2 remain usable.
    EXPECT_EQ(list.GetCount(), 3);
}
