// CLocaleScope: one locale for the length of a test, on both sides a formatter uses: the
// C runtime of this thread (parsing, character classes, printf for the expected texts) and
// the stream locale of every formatter instance type. A locale the machine lacks leaves
// everything as it was and says so, for the test to skip.
#pragma once

#include "formatter.h"
#include "units.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <locale.h>
#include <locale>
#include <string>

class CLocaleScope
{
public:
    explicit CLocaleScope(char const* pszName)
        : m_double(TFormatter<double>::GetLocale()),
          m_unsignedShort(TFormatter<unsigned short>::GetLocale()),
          m_short(TFormatter<short>::GetLocale()),
          m_unsignedLong(TFormatter<unsigned long>::GetLocale())
    {
        m_hLocale = newlocale(LC_ALL_MASK, pszName, nullptr);
        if (m_hLocale == nullptr)
            return;
        std::locale streamLocale;
        try
        {
            streamLocale = std::locale(pszName);
        }
        catch (std::exception const&)
        {
            freelocale(m_hLocale);
            m_hLocale = nullptr;
            return;
        }
        m_hPrevious = uselocale(m_hLocale);
        UseStreamLocale(streamLocale);
    }
    ~CLocaleScope()
    {
        if (m_hLocale == nullptr)
            return;
        uselocale(m_hPrevious);
        freelocale(m_hLocale);
        TFormatter<double>::UseLocale(m_double);
        TFormatter<unsigned short>::UseLocale(m_unsignedShort);
        TFormatter<short>::UseLocale(m_short);
        TFormatter<unsigned long>::UseLocale(m_unsignedLong);
    }
    CLocaleScope(CLocaleScope const&) = delete;
    CLocaleScope& operator=(CLocaleScope const&) = delete;

    bool IsInstalled() const { return m_hLocale != nullptr; }

    static void UseStreamLocale(std::locale const& locale)
    {
        TFormatter<double>::UseLocale(locale);
        TFormatter<unsigned short>::UseLocale(locale);
        TFormatter<short>::UseLocale(locale);
        TFormatter<unsigned long>::UseLocale(locale);
    }

private:
    locale_t m_hLocale = nullptr;
    locale_t m_hPrevious = nullptr;
    std::locale m_double;
    std::locale m_unsignedShort;
    std::locale m_short;
    std::locale m_unsignedLong;
};

// glibc's printf in the thread's current locale, widened in that locale: the independent
// reference for every formatted text.
inline std::wstring PrintfText(char const* pszFormat, ...)
{
    char szBuffer[1024];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(szBuffer, sizeof szBuffer, pszFormat, args);
    va_end(args);
    std::mbstate_t state{};
    char const* p = szBuffer;
    std::wstring s(sizeof szBuffer, L'\0');
    std::size_t const n = std::mbsrtowcs(s.data(), &p, s.size(), &state);
    s.resize(n == static_cast<std::size_t>(-1) ? 0 : n);
    return s;
}

// A test name made of a locale's name.
inline std::string LocaleTestName(::testing::TestParamInfo<char const*> const& info)
{
    std::string s = info.param;
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return s;
}

// Units are program-wide and the C runtime locale is the thread's: every test of a formatted
// number starts from the default units in the classic locale and leaves them so.
class CDefaultUnitsTest : public ::testing::Test
{
protected:
    void SetUp() override { UnitDefaultsSetup(); }
    void TearDown() override { UnitDefaultsSetup(); }

    CLocaleScope m_classic{"C"};
};
