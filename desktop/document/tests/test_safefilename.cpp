// File names made from a serial number: nothing in the text leaves the folder or hides a
// character the file system or a reader of the listing would trip over.
#include "safefilename.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(SafeFileNameTest, SeparatorsControlsAndDotNamesBecomeUnderscores)
{
    struct SCase
    {
        std::wstring m_sIn;
        std::wstring m_sOut;
    };
    SCase const cases[] = {
        {L"S123", L"S123"},
        {L"", L""},
        {L"../etc/x", L".._etc_x"},
        {L"a\\b", L"a_b"},
        {std::wstring(L"a\0b", 3), L"a_b"},
        {L"a\tb\nc\x1F", L"a_b_c_"},
        {L"a\x7F\x85z", L"a__z"},
        {L".", L"_"},
        {L"..", L"_"},
        {L"...", L"..."},
        {L".x", L".x"},
        {L"dem 12-ä", L"dem 12-ä"},
    };
    for (SCase const& c : cases)
        EXPECT_EQ(MakeSafeFileName(CStr(c.m_sIn)).Text(), c.m_sOut) << CStr(c.m_sIn).GetAsciiPtr();
}
} // namespace
