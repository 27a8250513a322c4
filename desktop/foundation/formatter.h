// Number formatters: one kind of number the desktop program shows and accepts. A formatter
// knows the values' quantity, their limits and default, and two looks (padded for columns
// and edit fields, unpadded for running text). It converts between base and display units,
// writes the text in the user's locale, parses typed text and tells an edit field which
// characters it may take. Formatters are built once (most at start-up) and never change;
// the values bound to them (formattednumeric.h) hold pointers to them.
//
// Instances: double, unsigned short, short and unsigned long. The integer instances keep
// the width of the original program's types: 16 bits for the shorts and 32 bits for
// unsigned long, whose texts never go above 4294967295.
#pragma once

#include "cstr.h"
#include "quantity.h"

#include <iosfwd>
#include <locale>
#include <mutex>
#include <utility>

// How a number is written.
struct SFormatSpec
{
    enum : int
    {
        eFixed = 0,
        eScientific = 1,
        eSignificant = 2, // precision counts digits; resolved into fixed-point per value
        eAutomatic = 3    // fixed-point or scientific by magnitude
    };

    int m_iWidth = 0;     // minimum width, blanks on the left; 0 = no padding
    int m_iPrecision = 0; // decimals, or digits for eSignificant
    int m_iNotation = eFixed;
    double m_dFixedMax = 0.0; // eAutomatic: magnitudes below this are fixed-point
    double m_dFixedMin = 0.0; // eAutomatic: magnitudes above this are fixed-point
    int m_iSciPrecision = 0;  // eAutomatic: decimals when scientific

    bool operator==(SFormatSpec const&) const = default;
};

// Notation (fixed, scientific, general; other notations leave the stream's), precision and
// width for the next number written to the stream.
void ApplyFormatSpec(std::wostream& os, SFormatSpec const& spec);

// Class bits of IsAllowedInputChar.
enum : unsigned int
{
    eCharText = 0x1,         // letters, white space, punctuation
    eCharSignedDigits = 0x2, // digits, "-", "+"
    eCharDigits = 0x4,
    eCharNumber = 0x8, // digits and the number characters of the C runtime locale
    eCharHex = 0x10,
    eCharPrintable = 0x20, // and everything above 255
    eCharMultiline = 0x40, // printable and new lines and tabs, no braces
    eCharNumberAlt = 0x80, // as eCharNumber
    eCharPath = 0x100,     // letters, digits, blanks and the characters of a path
    eCharPattern = 0x200,  // as eCharPath, with the wildcards
    eCharFileName = 0x400  // as eCharPath without ".", "\" and "/"
};

// Whether an edit field with these class bits takes the character; 0 takes everything, any
// other bits refuse the double quote. The first bit present decides. The number characters
// are read from the C runtime locale at the time of the call.
bool IsAllowedInputChar(wchar_t c, unsigned int uiClassBits);

class CBaseFormatter
{
public:
    explicit CBaseFormatter(CQuantity const& quantity) : m_quantity(quantity) {}
    CBaseFormatter(CBaseFormatter const& other) = default;
    CBaseFormatter& operator=(CBaseFormatter const&) = delete;
    virtual ~CBaseFormatter() = default;

    // The unit label of the current display units; empty for a plain number.
    virtual CStr GetUnitLabel() const;

    CQuantity const& GetQuantity() const { return m_quantity; }

    // A fixed-point format written for the base unit, re-derived for the display unit so that
    // the same largest value stays readable and the decimals follow the factor's decade.
    // Other notations, and plain numbers, come back unchanged.
    SFormatSpec AdjustSpecToUnit(SFormatSpec const& spec) const;

private:
    CQuantity m_quantity;
};

template <class T> class TFormatter : public CBaseFormatter
{
public:
    TFormatter(T minimum, T maximum, T defaultValue, SFormatSpec const& padded,
               SFormatSpec const& unpadded, CQuantity const& quantity)
        : CBaseFormatter(quantity), m_tMinimum(minimum), m_tMaximum(maximum),
          m_tDefault(defaultValue), m_padded(padded), m_unpadded(unpadded)
    {
    }
    TFormatter(TFormatter const& other) = default;
    ~TFormatter() override = default;

    // Slot order as the values' vtables expect it.
    virtual SFormatSpec GetFormatSpecFor(double dDisplay) const;
    virtual SFormatSpec GetFormatSpec() const;
    virtual CStr Format(T value) const;
    virtual SFormatSpec GetRawFormatSpec() const { return m_padded; }
    virtual CStr FormatUnpadded(T value) const;
    virtual SFormatSpec GetUnpaddedSpecFor(double dDisplay) const;
    virtual SFormatSpec GetUnpaddedSpec() const;
    virtual SFormatSpec GetRawUnpaddedSpec() const { return m_unpadded; }
    virtual double ToDisplayUnit(double dBase) const;
    virtual double FromDisplayUnit(double dDisplay) const;
    // False, and the value untouched, unless the whole text converts and fits the type.
    // Limits are not checked here.
    virtual bool Parse(CStr const& sText, T& value) const;
    // The value as the user sees it, in display units (integers truncated).
    virtual T GetDisplayedValue(T value) const;
    // The value read back from its own padded text; the value itself when that fails.
    virtual T RoundToDisplay(T value) const;

    // Resolves the significant-digits and automatic notations for one display value.
    static SFormatSpec AdjustSpecForValue(SFormatSpec const& spec, double dValue);

    T GetMinimum() const { return m_tMinimum; }
    T GetMaximum() const { return m_tMaximum; }
    T GetDefault() const { return m_tDefault; }
    // GetDisplayedValue of the minimum and of the maximum, computed again only when the
    // display unit, the format or the locale has changed since the last call.
    std::pair<T, T> GetDisplayedLimits() const;

    // The user's default locale, all categories, built at start-up; the classic locale when
    // the environment names one that is not installed. Every text of this instance type is
    // written with it, and Parse removes its thousands separator.
    static std::locale const& GetLocale();
    // Replaces the locale of this instance type (tests, and a shell that changes locale).
    static void UseLocale(std::locale const& locale);

private:
    struct SLocaleStore;
    // What the displayed limits were derived from, and those values; a copy starts empty.
    struct SShownLimits
    {
        SShownLimits() = default;
        SShownLimits(SShownLimits const& /*other*/) {}
        SShownLimits& operator=(SShownLimits const&) = delete;

        std::mutex m_mutex;
        bool m_fValid = false;
        double m_adDisplay[4] = {};
        SFormatSpec m_aSpecs[2];
        unsigned int m_uiLocale = 0;
        wchar_t m_cRadix = L'\0';
        T m_tLow{};
        T m_tHigh{};
    };
    CStr Write(double dDisplay, SFormatSpec const& spec) const;
    SFormatSpec PaddedSpecFor(T value, double dDisplay) const;
    static SLocaleStore& LocaleStore();

    T m_tMinimum;
    T m_tMaximum;
    T m_tDefault;
    SFormatSpec m_padded;
    SFormatSpec m_unpadded;
    mutable SShownLimits m_shownLimits;
};

extern template class TFormatter<double>;
extern template class TFormatter<unsigned short>;
extern template class TFormatter<short>;
extern template class TFormatter<unsigned long>;

// The user's default locale or, when the environment names a missing one, the classic
// locale; never throws.
std::locale MakeUserLocale();
