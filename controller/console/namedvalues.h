// Named values: every word that the controller shows on its console, prints in a report or
// stores as an enumerated choice is a code with one text per console language (English,
// German, French, Spanish, Italian). Texts are ISO 8859-1 bytes; a line feed splits a console
// message into its two lines.
//
// The text table and the group ends are constant data. The code-to-row map is a global built
// before main; each process of the controller has its own copy after the fork and uses it
// from its one thread, so there is no lock.
#pragma once

#include "str.h"

#include <cstdint>
#include <map>

namespace NNamedValues
{
// Codes are grouped by hundreds without gaps inside a group; a code between a group's end
// and the next hundred is no named value. Only the codes the console code names itself are
// listed here; the rest are used by number, as the texts are documented by number.
enum EValue : std::int32_t
{
    eNo = 0,
    eYes = 1,
    eEmptyText = 2,
    eSetupLanguage = 2, // as a language: the one selected in the set-up
    eEnglish = 900,
    eGerman = 901,
    eFrench = 902,
    eSpanish = 903,
    eItalian = 904,
    eVersionLabel = 3304,
    eSpumexVersionLabel = 3305,
};
} // namespace NNamedValues

// The codes of the older enumeration that older options and data files hold: one run of
// consecutive codes per enumerated option, in the order of the option's current group.
// Listed are the first codes of the runs that the readers map.
namespace NCompatibilityNamedValues
{
enum EValue : std::int32_t
{
    eAnlsDisplayModeFirst = 5,     // 102-104
    eP1P2EndFirst = 34,            // 400-401
    eTransmissionFormatFirst = 36, // 500-501
    eBaudRateFirst = 40,           // 602-609
    eDataBitsFirst = 48,           // 700-701
    eStopBitsFirst = 50,           // 702-703
    eParityFirst = 52,             // 704-706
    eXonXoffFirst = 55,            // 707-708
    ePressureUnitFirst = 57,       // 800-801
    eLengthUnitFirst = 59,         // 802-803
    eLanguageFirst = 61,           // 900-904
    eOperationFirst = 69,          // from 1101
    eSpumexMethodFirst = 249,      // 4200-4205
    eSampleVolumeFirst = 255,      // 4300-4301
    eShapeFirst = 257,             // 4400-4403
    eMeasureCellByFirst = 261,     // 4500-4501
};
} // namespace NCompatibilityNamedValues

namespace NNamedValues
{
inline constexpr int ciGroupCount = 48;
inline constexpr int ciValueCount = 357;
inline constexpr int ciLanguageCount = 5;

// Entry g is the end of group g (its last code plus one); group g starts at g * 100.
extern std::int32_t const sNamedValueGroups[ciGroupCount];

// Row r belongs to the r-th code in ascending order; the columns are the languages in the
// order of their codes 900-904. No pointer is null; an empty text stands for the English one.
extern char const* const a_szString[ciValueCount][ciLanguageCount];

// Code to row of the text table.
class CNamedValuesEnumerator
{
public:
    CNamedValuesEnumerator();

    // Ordered-map subscript: a code outside the table is added with row 0, so it reads as
    // the text of "No" and the map grows by one entry per such code.
    unsigned int& operator[](EValue eValue) { return m_Rows[eValue]; }

    std::map<EValue, unsigned int> const& Rows() const { return m_Rows; }

private:
    std::map<EValue, unsigned int> m_Rows;
};

extern CNamedValuesEnumerator cNamedValuesEnumerator;

// The text of a code in a language: 900-904, 2 for the one selected in the set-up, English
// for anything else. A code outside the table gives the text of code 0; nothing is reported.
CStr String(EValue eValue, EValue eLanguage);

// The program's version label in a language; the foam edition has its own.
CStr VersionString(EValue eLanguage);

// Replaces a code read from an older file by the current one, given the first current code
// of its option and the first old code of that option.
void MapNamedValue(EValue& eValue, EValue eNewFirst, NCompatibilityNamedValues::EValue eOldFirst);

// The same for an enumerated option (TFormattedValue<EValue>): the option's minimum is the
// first current code, and a result outside the option's range becomes the minimum, so that a
// damaged or newer file cannot leave a choice that the option does not offer.
template <class TChoice>
void MapNamedValue(TChoice& option, NCompatibilityNamedValues::EValue eOldFirst)
{
    std::int64_t const i = std::int64_t(option.GetValue()) + option.GetMinimum() - eOldFirst;
    option.SetValue(i < option.GetMinimum() || i > option.GetMaximum() ? option.GetMinimum()
                                                                       : EValue(i));
}
} // namespace NNamedValues

// Set in the foam edition of the program; selects its version label. Nothing in the program
// sets it at run time.
extern bool g_fIsSpumex;
