#include "cstr.h"

#include "cstr_ref.inc"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
std::string Stored(CStr const& s)
{
    std::ostringstream os;
    s.Write(os);
    return os.str();
}

CStr ReadFrom(std::string const& bytes, std::istringstream& is)
{
    is.str(bytes);
    CStr s(L"stale");
    s.Read(is);
    return s;
}
} // namespace

TEST(DesktopStr, StoredFormsAreTheGoldenBytes)
{
    for (SStoredCase const& c : s_aNewForms)
    {
        SCOPED_TRACE(CStr(c.m_psz).GetAsciiPtr());
        std::string const golden(c.m_pBytes, c.m_uiSize);
        CStr const s(c.m_psz);
        EXPECT_EQ(Stored(s), golden);
        EXPECT_EQ(s.GetStoredSize(), static_cast<int>(c.m_uiSize));
        std::istringstream is;
        EXPECT_EQ(ReadFrom(golden + "next", is).Text(), s.Text());
        EXPECT_EQ(is.tellg(), static_cast<std::streamoff>(c.m_uiSize)); // nothing more consumed
    }
    for (SStoredCase const& c : s_aOldForms)
    {
        std::istringstream is;
        EXPECT_EQ(ReadFrom(std::string(c.m_pBytes, c.m_uiSize), is).Text(), std::wstring(c.m_psz));
        EXPECT_FALSE(is.fail());
    }
}

TEST(DesktopStr, DamagedStoredFormsLeaveTheStringEmpty)
{
    struct SCase
    {
        char const* m_pszName;
        std::string m_sBytes;
        std::streamoff m_Consumed; // -1: the stream has failed
        bool m_fFailed;
    };
    std::vector<SCase> const cases = {
        {"neither form: 4 bytes consumed", std::string("\x01\x02\x03\x04rest", 8), 4, false},
        {"count beyond the limit", std::string("\xe0\x01\x00\xff\xff\xff\xff", 7), -1, true},
        {"count beyond the bytes there", std::string("\xe0\x01\x00\x00\x10\x00\x00\x61\x00", 9), -1,
         true},
        {"old form cut short",
         std::string("\x68\x57\x76\x05\x09\x00\x00\x00"
                     "ab",
                     10),
         -1, true},
        {"old form count beyond the limit", std::string("\x68\x57\x76\x05\xff\xff\xff\xff", 8), -1,
         true},
        {"nothing at all", std::string(), -1, true},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        std::istringstream is;
        CStr const s = ReadFrom(c.m_sBytes, is);
        EXPECT_EQ(is.fail(), c.m_fFailed);
        if (!c.m_fFailed)
        {
            EXPECT_EQ(is.tellg(), c.m_Consumed);
        }
        EXPECT_LE(s.GetLength(), 2); // at most what was there
    }
    EXPECT_TRUE(IsNewStringFormatNext(*std::make_unique<std::istringstream>("\xe0")));
}

TEST(DesktopStr, NarrowTextIsWindows1252)
{
    CStr s;
    s.SetString("caf\xe9 \x80 \x99");
    EXPECT_EQ(s.Text(), L"caf\u00e9 \u20ac \u2122");
    EXPECT_STREQ(s.GetAsciiPtr(), "caf\xe9 \x80 \x99");
    EXPECT_STREQ(CStr(L"\u4e2d").GetAsciiPtr(), "?");
    s.SetString("abcdef", 3);
    EXPECT_EQ(s.Text(), L"abc");
}

TEST(DesktopStr, FindAndReverseFind)
{
    CStr const s(L"abcabcab");
    EXPECT_EQ(s.Find(L"bc", 0), 1);
    EXPECT_EQ(s.Find(L"bc", 2), 4);
    EXPECT_EQ(s.Find(static_cast<wchar_t const*>(nullptr), 0), -1);
    EXPECT_EQ(s.Find(L'c', 6), -1);
    EXPECT_EQ(s.ReverseFind(CStr(L"ab"), 0), 6);
    EXPECT_EQ(s.ReverseFind(CStr(L"ab"), 8), -1);
    CStr const t(L"abcabcd");
    EXPECT_EQ(CStr(L"xxxaxxy").ReverseFind(L'a', 5), -1); // last 'a' at 3
    EXPECT_EQ(t.ReverseFind(L'c', 2), 5);
}

TEST(DesktopStr, EditingOperations)
{
    struct SCase
    {
        char const* m_pszName;
        std::wstring m_sStart;
        std::function<int(CStr&)> m_fnEdit;
        int m_iResult;
        std::wstring m_sEnd;
    };
    std::vector<SCase> const cases = {
        {"replace", L"a-b-c", [](CStr& s) { return s.Replace(CStr(L"-"), CStr(L"+"), 0); }, 2,
         L"a+b+c"},
        {"replace from 2", L"a-b-c", [](CStr& s) { return s.Replace(CStr(L"-"), CStr(L"+"), 2); },
         1, L"a-b+c"},
        {"replace, empty new", L"a-b", [](CStr& s) { return s.Replace(CStr(L"-"), CStr(), 0); }, -1,
         L"a-b"},
        {"replace, absent", L"abc", [](CStr& s) { return s.Replace(CStr(L"x"), CStr(L"y"), 0); },
         -1, L"abc"},
        {"replace, only before start", L"-ab",
         [](CStr& s) { return s.Replace(CStr(L"-"), CStr(L"+"), 1); }, 0, L"-ab"},
        {"replace new holding old", L"aa",
         [](CStr& s) { return s.ReplaceRepeatedly(CStr(L"a"), CStr(L"aa")); }, 2, L"aaaa"},
        {"replace repeatedly", L"aaab",
         [](CStr& s) { return s.ReplaceRepeatedly(CStr(L"ab"), CStr(L"b")); }, 1, L"b"},
        {"replace code unit", L"a.b.c", [](CStr& s) { return s.Replace(L'.', L',', 0); }, 2,
         L"a,b,c"},
        {"remove all forms new ones", L"aabb", [](CStr& s) { return s.RemoveAll(CStr(L"ab")); }, 1,
         L""},
        {"remove all, absent", L"abc", [](CStr& s) { return s.RemoveAll(CStr(L"x")); }, -1, L"abc"},
        {"remove first after", L"xaxa", [](CStr& s) { return s.Remove(CStr(L"a"), 2); }, 3, L"xax"},
        {"remove, absent", L"abc", [](CStr& s) { return s.Remove(CStr(L"z"), 0); }, 0, L"abc"},
        {"insert", L"ac", [](CStr& s) { return s.Insert(1, L"b"); }, 3, L"abc"},
        {"insert null", L"ac",
         [](CStr& s) { return s.Insert(1, static_cast<wchar_t const*>(nullptr)); }, -1, L"ac"},
        {"delete", L"abcdef", [](CStr& s) { return s.Delete(1, 2); }, 4, L"adef"},
        {"trim", L" \t ab c \n", [](CStr& s) { return s.Trim().GetLength(); }, 4, L"ab c"},
        {"trim right", L"  x  ", [](CStr& s) { return s.TrimRight().GetLength(); }, 3, L"  x"},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        CStr s(c.m_sStart);
        EXPECT_EQ(c.m_fnEdit(s), c.m_iResult);
        EXPECT_EQ(s.Text(), c.m_sEnd);
    }
}

TEST(DesktopStr, SubstringsAccessAndConcatenation)
{
    CStr const s(L"abcdef");
    EXPECT_EQ(s.Mid(2, -1).Text(), L"cdef");
    EXPECT_EQ(s.Mid(1, 2).Text(), L"bc");
    EXPECT_EQ(s.Left(10).Text(), L"abcdef");
    EXPECT_EQ(s.Right(2).Text(), L"ef");
    EXPECT_EQ(s.GetAt(-1), 0);
    EXPECT_EQ(s.GetAt(6), 0);
    EXPECT_TRUE((s + static_cast<wchar_t const*>(nullptr)).IsEmpty());
    EXPECT_TRUE((static_cast<wchar_t const*>(nullptr) + s).IsEmpty());
    EXPECT_EQ((s + L"g").Text(), L"abcdefg");

    wchar_t ac[16];
    EXPECT_EQ(s.CopyToBuf(ac, 0), 6);
    EXPECT_EQ(std::wstring(ac), L"abcdef");
    EXPECT_EQ(s.CopyToBuf(ac, 2), 2);
    EXPECT_EQ(std::wstring(ac), L"ab");
    EXPECT_EQ(s.CopyToBuf(nullptr, 2), 0);
    wchar_t acSmall[4];
    EXPECT_EQ(s.CopyToBuf(acSmall, 0, 4), 3);
    EXPECT_EQ(std::wstring(acSmall), L"abc");

    CStr list;
    list.AppendWithSeparator(CStr(L"a"), CStr(L", "));
    list.AppendWithSeparator(CStr(), CStr(L", "));
    list.AppendWithSeparator(CStr(L"b"), CStr(L", "));
    EXPECT_EQ(list.Text(), L"a, b");
    EXPECT_TRUE(CStr(L" \t").IsBlank());
    EXPECT_FALSE(CStr(L" x").IsBlank());
}

TEST(DesktopStr, ComparisonAndNullPointers)
{
    CStr const s(L"Abc");
    EXPECT_TRUE(s == L"Abc");
    EXPECT_FALSE(s == static_cast<wchar_t const*>(nullptr));
    EXPECT_FALSE(s != static_cast<wchar_t const*>(nullptr));
    EXPECT_EQ(s.CompareNoCase(L"aBC"), 0);
    EXPECT_EQ(s.CompareNoCase(static_cast<wchar_t const*>(nullptr)), -1);
    EXPECT_TRUE(CStr(L"a") < CStr(L"b"));
    EXPECT_TRUE(CStr() == CStr(L""));
}

TEST(DesktopStr, FormatsIgnoreMissingAndSurplusArguments)
{
    EXPECT_EQ(CStr(MakeFormat(L"%1% of %2%") % 3).Text(), L"3 of ");
    EXPECT_EQ(CStr(MakeFormat(L"%1%") % 3 % 4 % L"x").Text(), L"3");
    CStr s(L"n=");
    s += MakeFormat(CStr(L"%d")) % 42;
    EXPECT_EQ(s.Text(), L"n=42");
    EXPECT_TRUE(CStr(999999u).IsEmpty()); // no such text id
    EXPECT_EQ(CStr(1480u).Text(), L"Yes");
    EXPECT_EQ(CStr(FormatFromStringId(1481)).Text(), L"No");
}
