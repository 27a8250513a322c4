// Cost of a number's text: one million formatter texts and bound-value stores, beside
// std::to_chars laid into a padded wide string as the formatter's text is (grouping off
// and on, under the classic locale and the same grouping by threes), the C runtime's
// snprintf without grouping, and the bare std::to_chars.
#include "formattednumeric.h"
#include "formatter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <locale>
#include <string>

namespace
{
constexpr int s_iCalls = 1000000;

std::array<double, 1024> const& Numbers()
{
    static std::array<double, 1024> s_adNumbers = []
    {
        std::array<double, 1024> a{};
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] = (static_cast<double>(i) * 7.919 - 2000.0) * (i % 3 == 0 ? 10.0 : 0.1);
        return a;
    }();
    return s_adNumbers;
}

TFormatter<double> const& Formatter()
{
    static TFormatter<double> const s_formatter(-1e6, 1e6, 0.0, {10, 3, 0, 0.0, 0.0, 0},
                                                {0, 3, 0, 0.0, 0.0, 0}, CQuantity());
    return s_formatter;
}

// The locale both sides write under: the classic one, or the same grouping by threes.
class CGroupingPunct : public std::numpunct<wchar_t>
{
protected:
    std::string do_grouping() const override { return "\3"; }
};

void UseGrouping(bool fGrouping)
{
    TFormatter<double>::UseLocale(fGrouping
                                      ? std::locale(std::locale::classic(), new CGroupingPunct)
                                      : std::locale::classic());
}

// Argument 1: with grouping.
void BM_FormatterFormat(benchmark::State& state)
{
    UseGrouping(state.range(0) != 0);
    auto const& ad = Numbers();
    std::size_t i = 0;
    for (auto _ : state)
    {
        CStr const s = Formatter().Format(ad[i++ & 1023]);
        benchmark::DoNotOptimize(s.GetStringPtr());
    }
    UseGrouping(false);
}

// The reference: std::to_chars laid into the formatter's own output type, a wide string
// padded to the width, grouped by threes with argument 1.
void BM_ToCharsWide(benchmark::State& state)
{
    bool const fGrouping = state.range(0) != 0;
    auto const& ad = Numbers();
    char sz[64];
    std::size_t i = 0;
    for (auto _ : state)
    {
        auto const r =
            std::to_chars(sz, sz + sizeof sz, ad[i++ & 1023], std::chars_format::fixed, 3);
        std::wstring s;
        s.reserve(16);
        char const* p = sz;
        if (*p == '-')
            s.push_back(static_cast<wchar_t>(*p++));
        char const* pPoint = p;
        while (pPoint != r.ptr && *pPoint != '.')
            ++pPoint;
        for (; p != pPoint; ++p)
        {
            s.push_back(static_cast<wchar_t>(*p));
            if (fGrouping && (pPoint - p) % 3 == 1 && pPoint - p > 1)
                s.push_back(L',');
        }
        for (; p != r.ptr; ++p)
            s.push_back(static_cast<wchar_t>(*p));
        if (s.size() < 10)
            s.insert(0, 10 - s.size(), L' ');
        benchmark::DoNotOptimize(s.data());
        benchmark::ClobberMemory();
    }
}

// Values beyond the formatter's limits of +-1e6: half of them show as a limit and are
// clamped onto it, half show beyond it and are kept.
std::array<double, 1024> const& OutsideNumbers()
{
    static std::array<double, 1024> s_adNumbers = []
    {
        std::array<double, 1024> a{};
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            double const dBeyond = i % 2 == 0 ? 0.0004 : 1.0 + static_cast<double>(i) * 7.919;
            a[i] = (i % 4 < 2 ? 1.0 : -1.0) * (1e6 + dBeyond);
        }
        return a;
    }();
    return s_adNumbers;
}

// What the operator waits for: the value stored, then its displayed text.
void BM_FormattedNumericSetValueAndText(benchmark::State& state)
{
    auto const& ad = Numbers();
    TFormattedNumeric<double> value(Formatter());
    std::size_t i = 0;
    for (auto _ : state)
    {
        value.SetValue(ad[i++ & 1023]);
        CStr const s = value.Format();
        benchmark::DoNotOptimize(s.GetStringPtr());
    }
}

// Values beyond the limits only, where the value's displayed text decides whether it is
// clamped.
void BM_FormattedNumericSetValueOutside(benchmark::State& state)
{
    auto const& ad = OutsideNumbers();
    TFormattedNumeric<double> value(Formatter());
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(value.SetValue(ad[i++ & 1023]));
}

void BM_Snprintf(benchmark::State& state)
{
    auto const& ad = Numbers();
    char sz[64];
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(std::snprintf(sz, sizeof sz, "%10.3f", ad[i++ & 1023]));
        benchmark::ClobberMemory();
    }
}

void BM_ToChars(benchmark::State& state)
{
    auto const& ad = Numbers();
    char sz[64];
    std::size_t i = 0;
    for (auto _ : state)
    {
        auto const r =
            std::to_chars(sz, sz + sizeof sz, ad[i++ & 1023], std::chars_format::fixed, 3);
        benchmark::DoNotOptimize(r.ptr);
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(BM_FormatterFormat)->Arg(0)->Arg(1)->Iterations(s_iCalls);
BENCHMARK(BM_ToCharsWide)->Arg(0)->Arg(1)->Iterations(s_iCalls);
BENCHMARK(BM_FormattedNumericSetValueAndText)->Iterations(s_iCalls);
BENCHMARK(BM_FormattedNumericSetValueOutside)->Iterations(s_iCalls);
BENCHMARK(BM_Snprintf)->Iterations(s_iCalls);
BENCHMARK(BM_ToChars)->Iterations(s_iCalls);
