/*
 * Checks that a hash made from a text verifies that text and no near miss, that hashing the same
 * text again gives a different stored form, and that a stored value which is not a proper hash
 * verifies nothing.
 */
#include "passwordhash.h"

#include <gtest/gtest.h>

TEST(PasswordHash, AHashVerifiesItsTextOnlyAndNeverLooksLikeTheText)
{
    CStr const sHash = NPasswordHash::Hash(CStr(L"wmb.qex"));
    ASSERT_TRUE(NPasswordHash::IsHash(sHash));
    EXPECT_EQ(sHash.Find(L"wmb.qex"), -1);
    EXPECT_TRUE(NPasswordHash::Verify(sHash, CStr(L"wmb.qex")));
    // Near misses: a change of case at either end, a missing last character, no text at all, and a
    // trailing space, which must not be trimmed.
    for (wchar_t const* psz : {L"wmb.qeX", L"Wmb.qex", L"wmb.qe", L"", L"wmb.qex "})
        EXPECT_FALSE(NPasswordHash::Verify(sHash, CStr(psz))) << psz;
    // Salted: the same text twice gives two stored forms, both valid.
    CStr const sAgain = NPasswordHash::Hash(CStr(L"wmb.qex"));
    EXPECT_NE(sAgain.Text(), sHash.Text());
    EXPECT_TRUE(NPasswordHash::Verify(sAgain, CStr(L"wmb.qex")));
}

TEST(PasswordHash, EmptyAndWideTextsHashAndAPlainStoredValueNeverVerifies)
{
    CStr const sEmpty = NPasswordHash::Hash(CStr());
    EXPECT_TRUE(NPasswordHash::Verify(sEmpty, CStr()));
    EXPECT_FALSE(NPasswordHash::Verify(sEmpty, CStr(L" ")));
    CStr const sWide = NPasswordHash::Hash(CStr(L"M\u00fcller\u20ac"));
    EXPECT_TRUE(NPasswordHash::Verify(sWide, CStr(L"M\u00fcller\u20ac")));
    EXPECT_FALSE(NPasswordHash::Verify(sWide, CStr(L"Muller")));
    EXPECT_FALSE(NPasswordHash::IsHash(CStr(L"wmb.qex")));
    // Equal texts still fail, as the stored value is no hash and there is no fallback to plain
    // comparison.
    EXPECT_FALSE(NPasswordHash::Verify(CStr(L"wmb.qex"), CStr(L"wmb.qex")));
    EXPECT_FALSE(NPasswordHash::Verify(CStr(L"$argon2id$damaged"), CStr(L"x")));
}

TEST(PasswordHash, WipeEmptiesTheText)
{
    CStr s(L"secret");
    NPasswordHash::Wipe(s);
    EXPECT_TRUE(s.IsEmpty());
}
