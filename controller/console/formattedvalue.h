// Formatted values: every quantity the operator sees or edits, kept in its base unit together
// with its limits, its display format and its unit texts, and, where the set-up lets the
// operator choose the unit, the conversion into the chosen one. Only the shown text is
// converted; limits and stored values stay in the base unit.
//
// TGloballyFormattedValue<D, T> keeps the limits and formats of a quantity type D in statics,
// so that the set-up switches them for every value of the type in the process at once. The
// unit selection a value follows is a slot of the shared set-up block: a unit change made in
// one process shows in every process the next time a value is formatted.
//
// A value owns its unit texts; the selection pointer is borrowed from the shared block, which
// lives as long as the program.
#pragma once

#include "namedvalues.h"

#include <cstdint>
#include <iomanip>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>

// Display format of a number. A format nothing has set reads {0, 0, NUL}.
struct SValueFormat
{
    std::int32_t m_iWidth = 0;     // least number of characters, right-aligned, blank-filled
    std::int32_t m_iPrecision = 0; // digits after the decimal point
    char m_cSeparator = '\0';      // what the line editor enters for the point key
};

inline bool operator==(SValueFormat const& a, SValueFormat const& b)
{
    return a.m_iWidth == b.m_iWidth && a.m_iPrecision == b.m_iPrecision &&
           a.m_cSeparator == b.m_cSeparator;
}

// Dates and times (and any other kind without units): the value and its one format.
template <class T> class TFormattedValue
{
public:
    TFormattedValue() = default;
    TFormattedValue(T const& tValue, SValueFormat const& sFormat)
        : m_tValue(tValue), m_sFormat(sFormat)
    {
    }

    T const& GetValue() const { return m_tValue; }
    T& GetValue() { return m_tValue; }
    void SetValue(T const& tValue) { m_tValue = tValue; }
    SValueFormat const& GetFormat() const { return m_sFormat; }
    SValueFormat& GetFormat() { return m_sFormat; }

private:
    T m_tValue{};
    SValueFormat m_sFormat;
};

// Numbers: a double for quantities, an int for counts. Both have the same fields; for the int
// form the factor is an int as well.
template <class T>
requires(std::is_same_v<T, double> || std::is_same_v<T, int>) class TFormattedValue<T>
{
public:
    TFormattedValue(T tValue, T tMinimum, T tMaximum, SValueFormat const& sFormat,
                    SValueFormat const& sFormat2, std::string sUnit, std::string sUnit2, T tFactor,
                    std::int32_t iUnitGap, NNamedValues::EValue eBaseUnit,
                    NNamedValues::EValue const* peUnitSelection)
        : m_tValue(tValue), m_tMinimum(tMinimum), m_tMaximum(tMaximum), m_sFormat(sFormat),
          m_sUnit(std::move(sUnit)), m_sFormat2(sFormat2), m_sUnit2(std::move(sUnit2)),
          m_tFactor(tFactor), m_iUnitGap(iUnitGap), m_eBaseUnit(eBaseUnit),
          m_peUnitSelection(peUnitSelection)
    {
    }

    // A copy is always a plain value: limits and formats come through the source's getters,
    // so a copy of a shared type freezes that type's settings as they stand now. The value
    // editor checks entries against such a copy.
    TFormattedValue(TFormattedValue const& other)
        : m_tValue(other.m_tValue), m_tMinimum(other.GetMinimum()), m_tMaximum(other.GetMaximum()),
          m_sFormat(other.GetFormat()), m_sUnit(other.m_sUnit), m_sFormat2(other.GetFormat2()),
          m_sUnit2(other.m_sUnit2), m_tFactor(other.m_tFactor), m_iUnitGap(other.m_iUnitGap),
          m_eBaseUnit(other.m_eBaseUnit), m_peUnitSelection(other.m_peUnitSelection)
    {
    }

    // Assignment copies the fields as stored and keeps the target's type, so a shared type
    // still reads its statics afterwards.
    TFormattedValue& operator=(TFormattedValue const& other) = default;

    virtual ~TFormattedValue() = default;

    virtual std::string GetUnit() const { return IsBaseUnitInForce() ? m_sUnit : m_sUnit2; }
    virtual void SetMinimum(T const& tMinimum) { m_tMinimum = tMinimum; }
    virtual void SetMaximum(T const& tMaximum) { m_tMaximum = tMaximum; }
    virtual T const& GetMinimum() const { return m_tMinimum; }
    virtual T const& GetMaximum() const { return m_tMaximum; }
    virtual T ConvertUnits(T tValue) const
    {
        return IsBaseUnitInForce() ? tValue : static_cast<T>(tValue * m_tFactor);
    }
    virtual SValueFormat const& GetFormat() const { return m_sFormat; }
    virtual SValueFormat& GetFormat() { return m_sFormat; }
    virtual SValueFormat const& GetFormat2() const { return m_sFormat2; }
    virtual SValueFormat& GetFormat2() { return m_sFormat2; }

    // The unit selection is read on every call, never cached: another process may change it.
    bool IsBaseUnitInForce() const
    {
        return m_peUnitSelection == nullptr || *m_peUnitSelection == m_eBaseUnit;
    }

    // The number alone, in the format of the unit in force widened by iExtraDigits in both
    // width and precision. tValue must already be in the unit in force.
    std::string Format(T tValue, std::int32_t iExtraDigits) const
    {
        SValueFormat const& sFormat = IsBaseUnitInForce() ? GetFormat() : GetFormat2();
        std::ostringstream os;
        os << std::fixed << std::right << std::setfill(' ')
           << std::setprecision(sFormat.m_iPrecision + iExtraDigits)
           << std::setw(sFormat.m_iWidth + iExtraDigits) << tValue;
        return os.str();
    }

    // The value in the unit in force, with the unit text when fUnit is set. A value whose base
    // unit text is empty is shown without a unit even if it has a second unit text.
    std::string GetValueString(bool fUnit, std::int32_t iExtraDigits) const
    {
        std::string s = Format(ConvertUnits(m_tValue), iExtraDigits);
        if (fUnit && !m_sUnit.empty())
        {
            s.append(static_cast<std::size_t>(m_iUnitGap > 0 ? m_iUnitGap : 0), ' ');
            s += GetUnit();
        }
        return s;
    }

    T const& GetValue() const { return m_tValue; }
    T& GetValue() { return m_tValue; }
    void SetValue(T tValue) { m_tValue = tValue; }
    T GetFactor() const { return m_tFactor; }
    std::int32_t GetUnitGap() const { return m_iUnitGap; }
    NNamedValues::EValue GetBaseUnitCode() const { return m_eBaseUnit; }
    NNamedValues::EValue const* GetUnitSelection() const { return m_peUnitSelection; }

private:
    T m_tValue;
    T m_tMinimum;
    T m_tMaximum;
    SValueFormat m_sFormat;
    std::string m_sUnit;
    SValueFormat m_sFormat2;
    std::string m_sUnit2;
    T m_tFactor;
    std::int32_t m_iUnitGap;
    NNamedValues::EValue m_eBaseUnit;
    NNamedValues::EValue const* m_peUnitSelection;
};

// Files carry a formatted value as its bare value in the base unit, in the stream's notation;
// reading stores the number and leaves limits, formats and units alone.
template <class T>
requires(std::is_same_v<T, double> || std::is_same_v<T, int>) std::ostream&
operator<<(std::ostream& os, TFormattedValue<T> const& value)
{
    return os << value.GetValue();
}

template <class T>
requires(std::is_same_v<T, double> || std::is_same_v<T, int>) std::istream&
operator>>(std::istream& is, TFormattedValue<T>& value)
{
    T t{};
    if (is >> t)
        value.SetValue(t);
    return is;
}

// Texts: the format's width is the longest text the value may hold.
template <> class TFormattedValue<std::string>
{
public:
    TFormattedValue(std::string sValue, SValueFormat const& sFormat)
        : m_sValue(std::move(sValue)), m_sFormat(sFormat)
    {
    }
    TFormattedValue(TFormattedValue const&) = default;
    TFormattedValue& operator=(TFormattedValue const&) = default;
    virtual ~TFormattedValue() = default;

    // Trimmed: without trailing blanks. Untrimmed: at most the format's width of characters.
    std::string GetValueString(bool fTrim) const
    {
        if (fTrim)
        {
            std::size_t const n = m_sValue.find_last_not_of(' ');
            return n == std::string::npos ? std::string() : m_sValue.substr(0, n + 1);
        }
        std::size_t const nWidth =
            m_sFormat.m_iWidth > 0 ? static_cast<std::size_t>(m_sFormat.m_iWidth) : 0;
        return m_sValue.substr(0, nWidth);
    }

    std::string const& GetValue() const { return m_sValue; }
    std::string& GetValue() { return m_sValue; }
    void SetValue(std::string sValue) { m_sValue = std::move(sValue); }
    SValueFormat const& GetFormat() const { return m_sFormat; }
    SValueFormat& GetFormat() { return m_sFormat; }

private:
    std::string m_sValue;
    SValueFormat m_sFormat;
};

// An enumerated choice: a named value within a run of consecutive codes. Four 32-bit words,
// passed and copied by value; the fourth is carried along and never read.
template <> class TFormattedValue<NNamedValues::EValue>
{
public:
    TFormattedValue() = default;
    TFormattedValue(NNamedValues::EValue eValue, NNamedValues::EValue eMinimum,
                    NNamedValues::EValue eMaximum, std::int32_t iReserved = 0)
        : m_eValue(eValue), m_eMinimum(eMinimum), m_eMaximum(eMaximum), m_iReserved(iReserved)
    {
    }

    NNamedValues::EValue GetValue() const { return m_eValue; }
    void SetValue(NNamedValues::EValue eValue) { m_eValue = eValue; }
    NNamedValues::EValue GetMinimum() const { return m_eMinimum; }
    NNamedValues::EValue GetMaximum() const { return m_eMaximum; }
    void SetMinimum(NNamedValues::EValue eMinimum) { m_eMinimum = eMinimum; }
    void SetMaximum(NNamedValues::EValue eMaximum) { m_eMaximum = eMaximum; }
    std::int32_t GetReserved() const { return m_iReserved; }

private:
    NNamedValues::EValue m_eValue{};
    NNamedValues::EValue m_eMinimum{};
    NNamedValues::EValue m_eMaximum{};
    std::int32_t m_iReserved = 0;
};

static_assert(sizeof(TFormattedValue<NNamedValues::EValue>) == 16,
              "a choice is four 32-bit words wherever it is copied");

inline std::ostream& operator<<(std::ostream& os,
                                TFormattedValue<NNamedValues::EValue> const& value)
{
    return os << static_cast<std::int32_t>(value.GetValue());
}

inline std::istream& operator>>(std::istream& is, TFormattedValue<NNamedValues::EValue>& value)
{
    std::int32_t i = 0;
    if (is >> i)
        value.SetValue(static_cast<NNamedValues::EValue>(i));
    return is;
}

// Every value of the quantity type D shares one pair of limits and one pair of formats. The
// instance's own limits and formats stay at zero and are not read. The statics start as
// {1, 1, "."} and 0 in every process; the first value constructed of a type sets the real
// ones, and the set-up switches them later.
template <class D, class T> class TGloballyFormattedValue : public TFormattedValue<T>
{
public:
    TGloballyFormattedValue(T tValue, std::string sUnit, std::string sUnit2, T tFactor,
                            std::int32_t iUnitGap, NNamedValues::EValue eBaseUnit,
                            NNamedValues::EValue const* peUnitSelection)
        : TFormattedValue<T>(tValue, T{}, T{}, SValueFormat{}, SValueFormat{}, std::move(sUnit),
                             std::move(sUnit2), tFactor, iUnitGap, eBaseUnit, peUnitSelection)
    {
    }

    void SetMinimum(T const& tMinimum) override { ms_tMinimum = tMinimum; }
    void SetMaximum(T const& tMaximum) override { ms_tMaximum = tMaximum; }
    T const& GetMinimum() const override { return ms_tMinimum; }
    T const& GetMaximum() const override { return ms_tMaximum; }
    SValueFormat const& GetFormat() const override { return ms_sFormat; }
    SValueFormat& GetFormat() override { return ms_sFormat; }
    SValueFormat const& GetFormat2() const override { return ms_sFormat2; }
    SValueFormat& GetFormat2() override { return ms_sFormat2; }

    // Constant-initialised, one definition per type however many sources use it.
    static inline T ms_tMinimum{};
    static inline T ms_tMaximum{};
    static inline SValueFormat ms_sFormat{1, 1, '.'};
    static inline SValueFormat ms_sFormat2{1, 1, '.'};
};

// Mix-ins of the shared types: whether the type's statics have been given their real values.
// The pressure types switch with the module's pressure range, the volume and mass types with
// the cell size.
template <class D> struct TPressureDependentFormat
{
    static inline bool ms_fIsInit = false;
};

template <class D> struct TCellDependentFormat
{
    static inline bool ms_fIsInit = false;
};
