/*
 * Implements two configurable report sections, one with statistics of a single logged variable and
 * one with fit statistics of a variable against time or another variable. Each section object
 * stores its variable choice, shown flags, two levels of limits, decimals, labels and messages,
 * and reads and writes them as a versioned record. For a report, the column data is turned into
 * statistics, scaled to the chosen unit, tested against the limits and formatted into rows.
 * Evaluate takes the same path through TestLimits but collects pass and fail flags instead of
 * text, so report and verdict agree. Settings tables print the configuration itself, without data.
 */
#include "scrstatitems.h"

#include "numstored.h"
#include "parametertable.h"
#include "scrcollecteddata.h"
#include "scrfamily.h"
#include "scrgraphitem.h"
#include "scrstored.h"
#include "storedform.h"

#include <boost/format.hpp>

#include <cstdio>
#include <cwchar>
#include <functional>
#include <iterator>

#include <istream>
#include <ostream>

namespace
{
using namespace NScrStored;

// The stored order is all lower flags, all upper flags, all lower values, all upper values, not
// level by level. With 7 statistics that is 14 + 14 + 56 + 56 = 140 bytes, a figure the GetSize
// methods rely on. Reading stops at the first failure and leaves the rest of the levels untouched.
template <std::size_t N> bool ReadLimits(std::istream& is, TScrLimitLevels<N>& l)
{
    return ReadU16s(is, l.m_awLowerOn) && ReadU16s(is, l.m_awUpperOn) &&
           ReadF64s(is, l.m_adLower) && ReadF64s(is, l.m_adUpper);
}

// Must keep the field order of ReadLimits, since nothing in the stream marks which array is which.
template <std::size_t N> void WriteLimits(std::ostream& os, TScrLimitLevels<N> const& l)
{
    WriteU16s(os, l.m_awLowerOn);
    WriteU16s(os, l.m_awUpperOn);
    WriteF64s(os, l.m_adLower);
    WriteF64s(os, l.m_adUpper);
}

// The message texts are stored apart from the limits they belong to: both levels' numbers come
// first, then the decimals and labels, and only then these four text arrays.
template <std::size_t N>
bool ReadMessages(std::istream& is, TScrLimitLevels<N>& first, TScrLimitLevels<N>& second)
{
    return ReadTexts(is, first.m_asLowerText) && ReadTexts(is, first.m_asUpperText) &&
           ReadTexts(is, second.m_asLowerText) && ReadTexts(is, second.m_asUpperText);
}

template <std::size_t N>
void WriteMessages(std::ostream& os, TScrLimitLevels<N> const& first,
                   TScrLimitLevels<N> const& second)
{
    WriteTexts(os, first.m_asLowerText);
    WriteTexts(os, first.m_asUpperText);
    WriteTexts(os, second.m_asLowerText);
    WriteTexts(os, second.m_asUpperText);
}

// Texts vary in length, so their share of the record size has to be computed, while the limit
// numbers are a constant in GetSize.
template <std::size_t N>
std::uint32_t MessagesSize(TScrLimitLevels<N> const& first, TScrLimitLevels<N> const& second)
{
    return TextsSize(first.m_asLowerText) + TextsSize(first.m_asUpperText) +
           TextsSize(second.m_asLowerText) + TextsSize(second.m_asUpperText);
}

// Decimals and label alternate per statistic here: decimals 0, label 0, decimals 1, label 1 and so
// on. The older narrow layouts hold all decimals first and then all labels, so the two readers are
// not interchangeable.
template <std::size_t N>
bool ReadInterleaved(std::istream& is, std::array<CStr, N>& aDecimals, std::array<CStr, N>& aLabels)
{
    for (std::size_t i = 0; i < N; ++i)
        if (!ReadText(is, aDecimals[i]) || !ReadText(is, aLabels[i]))
            return false;
    return true;
}

template <class... T> CStr Text(unsigned uiId, T const&... args)
{
    // The fold over the comma operator feeds the arguments from left to right, so they must be
    // passed in the order of the placeholders in the string resource.
    boost::wformat fmt = FormatFromStringId(uiId);
    ((fmt % args), ...);
    return CStr(fmt.str());
}

// Returns null when the family has no variable table or the index is past its end, which can
// happen because the index comes from a stored record. Callers have to test the result.
SScrVariableDesc const* VariableDesc(std::uint32_t iFamily, std::uint16_t uiVariable)
{
    SScrFamilyTable const& t = GetScriptTypeTable(iFamily);
    return t.m_pVariables && uiVariable < t.m_nVariables ? &t.m_pVariables[uiVariable] : nullptr;
}

// The text of the chosen unit, or of the variable's own, or none.
unsigned VariableUnitId(std::uint32_t iFamily, std::uint16_t uiVariable, std::uint16_t uiChoice)
{
    SScrFamilyTable const& t = GetScriptTypeTable(iFamily);
    SScrVariableDesc const* p = VariableDesc(iFamily, uiVariable);
    if (p == nullptr)
        return 0;
    // The unit choices are indexed by the same variable number that VariableDesc has just checked,
    // so that table needs an entry for every variable of the family. A choice outside the
    // variable's list falls through to the variable's own unit.
    if (t.m_pUnitChoices != nullptr)
    {
        SScrUnitChoice const& c = t.m_pUnitChoices[uiVariable];
        if (c.m_pUnitIds != nullptr && uiChoice < c.m_nChoices)
            return c.m_pUnitIds[uiChoice];
    }
    return p->m_idUnit;
}

// The judged value text of one statistic: its limits, which it fails, and the units.
CStr JudgedText(EScrLimitOutcome e, CStr const& sValue, CStr const& sUnit,
                SScrLimitLevel const& first, SScrLimitLevel const& second, CStr const& sLower1,
                CStr const& sUpper1, CStr const& sLower2, CStr const& sUpper2,
                std::function<CStr(double)> const& format)
{
    // Without a value there is nothing to format, so the fixed text stands alone, with no unit and
    // no limits.
    if (e == eLimitsNoValue)
        return CStr(2685u);
    // When no limits apply, the text is just the value and its unit, with no status wording.
    if (e == eLimitsNone)
        return CStr((MakeFormat(L"%s %s") % sValue.Text() % sUnit.Text()).str());
    // A message entered by the user replaces the standard wording; an empty one falls back to a
    // string that differs by level, 1487 for the first and 2673 for the second.
    auto const message = [](CStr const& s, unsigned uiDefault)
    { return s.IsEmpty() ? CStr(uiDefault) : s; };
    // This status stays in place when none of the four outside outcomes below matches.
    CStr sStatus(1488u);
    if (e == eLimitsOutsideUpper1)
        sStatus = message(sUpper1, 1487);
    else if (e == eLimitsOutsideLower1)
        sStatus = message(sLower1, 1487);
    else if (e == eLimitsOutsideUpper2)
        sStatus = message(sUpper2, 2673);
    else if (e == eLimitsOutsideLower2)
        sStatus = message(sLower2, 2673);
    // The status, value and unit come first, and each level then appends its own limits. For
    // example, with first limits of 1 and 2 and a value of 2.5, the status is the first upper
    // message or string 1487, string 1489 adds both limits, and a second level with neither side
    // on adds nothing.
    std::wstring s = Text(1495, sStatus.Text(), sValue.Text(), sUnit.Text()).Text();
    auto const level =
        [&](SScrLimitLevel const& l, unsigned uiBoth, unsigned uiUpper, unsigned uiLower)
    {
        // One string covers both sides together, so this case must be tested before the single
        // sides. The limits go through the same formatter and carry the same unit as the value,
        // because they are compared with the value after scaling.
        if (l.m_fLowerOn && l.m_fUpperOn)
            s += Text(uiBoth, format(l.m_dLower).Text(), format(l.m_dUpper).Text(), sUnit.Text())
                     .Text();
        else if (l.m_fUpperOn)
            s += Text(uiUpper, format(l.m_dUpper).Text(), sUnit.Text()).Text();
        else if (l.m_fLowerOn)
            s += Text(uiLower, format(l.m_dLower).Text(), sUnit.Text()).Text();
    };
    level(first, 1489, 1490, 1491);
    level(second, 1492, 1494, 1493);
    return CStr((MakeFormat(L"%s %s") % L"" % s).str());
}

// Only sets flags and never clears one, so calling it once per statistic gathers all outcomes in a
// single result. Within and outside can therefore both be set when several statistics are judged.
void Judge(SScrEvalResult& r, EScrLimitOutcome e)
{
    switch (GetLimitLevel(e))
    {
    case 0:
        r.m_fWithin = 1;
        break;
    case 1:
        r.m_fOutside1 = 1;
        break;
    case 2:
        r.m_fOutside2 = 1;
        break;
    // Level 3 adds no flag, so such a statistic has no influence on the result.
    case 3:
        break;
    default:
        r.m_fNoData = 1;
        break;
    }
}
} // namespace

// Accepts a whole number from 0 to 9 with nothing after it: "3" gives 3, while "", "12", "-1" and
// "2x" are refused. On refusal nDecimals is left unchanged and the callers fall back to their
// default format.
bool ParseScrDecimals(CStr const& s, int& nDecimals)
{
    std::wstring const& w = s.Text();
    if (w.empty())
        return false;
    wchar_t* pEnd = nullptr;
    long const l = std::wcstol(w.c_str(), &pEnd, 10);
    // The end pointer distinguishes text without digits, where it has not moved, from trailing
    // characters, where it does not stand on the terminator. The upper bound also catches
    // overflow, for which wcstol returns the largest long.
    if (pEnd == w.c_str() || *pEnd != 0 || l < 0 || l > 9)
        return false;
    nDecimals = static_cast<int>(l);
    return true;
}

CStr FormatScrFixed(double d, int nDecimals)
{
    // The largest double has 309 digits before the point. With a sign, the point and up to 9
    // decimals that makes 320 characters plus the terminator, which fits.
    wchar_t awc[400];
    std::swprintf(awc, std::size(awc), L"%.*f", nDecimals, d);
    return CStr(awc);
}

CReportDataItemBase* WriteScrSection(CReportTypeData* pReportType, CReportModel& model,
                                     CReportDataItemBase* pPrevious, CStr const& sTitle,
                                     std::vector<TScrRow> const& vRows)
{
    // The table is given the address of pPrevious, so the pointer returned below is read only
    // after the rows are in, and a change the table has made to it by then reaches the caller for
    // chaining the next item.
    CParameterTable params(pReportType, &pPrevious, sTitle, 75, 775, model);
    params.SetLabelRatio(0.33);
    for (TScrRow const& row : vRows)
        params.AddRow(row.first, row.second);
    return pPrevious;
}

CReportDataItemBase* CScrRpt1DStat::BuildReportTable(CReportTypeData* pReportType,
                                                     CReportModel& model,
                                                     CReportDataItemBase* pPrevious,
                                                     SScrRecTable const& desc,
                                                     CScrCollTableData& table)
{
    return WriteScrSection(pReportType, model, pPrevious, m_sTitle, SectionRows(desc, table));
}

CReportDataItemBase* CScrRpt2DStat::BuildReportTable(CReportTypeData* pReportType,
                                                     CReportModel& model,
                                                     CReportDataItemBase* pPrevious,
                                                     SScrRecTable const& desc,
                                                     CScrCollTableData& table)
{
    return WriteScrSection(pReportType, model, pPrevious, m_sTitle, ResultRows(desc, table));
}

// ReadBody fills the fields in place, so these defaults survive only where a record does not
// supply a value. The drift time of 60 minutes matters for version 1 statistic records, which have
// none.
void CScr1DComboBoxData::Clear()
{
    m_wVariable = 0;
    m_wDriftMinutes = 60;
    m_wUnit = 0;
}

// Returns 1 on success and 0 on a short read. Fields read before the failure keep their new
// values.
std::int16_t CScr1DComboBoxData::ReadBody(std::istream& is)
{
    return NStored::ReadU16(is, m_wVariable) && NStored::ReadU16(is, m_wDriftMinutes) &&
                   NStored::ReadU16(is, m_wUnit)
               ? 1
               : 0;
}

std::int16_t CScr1DComboBoxData::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, m_wVariable);
    NStored::WriteU16(os, m_wDriftMinutes);
    NStored::WriteU16(os, m_wUnit);
    return os.good() ? 1 : 0;
}

// The default x axis is elapsed time with the range switched off; the bounds 0 and 1 are stored
// and reloaded even while m_fXRange is 0.
void CScr2DComboBoxData::Clear()
{
    m_eXMode = e2DElapsedTime;
    m_iXVariable = m_iYVariable = 0;
    m_fXRange = 0;
    m_dXMin = 0;
    m_dXMax = 1;
    m_iXUnit = m_iYUnit = 0;
}

std::int16_t CScr2DComboBoxData::ReadBody(std::istream& is)
{
    return NStored::ReadU16(is, m_eXMode) && NStored::ReadU16(is, m_iXVariable) &&
                   NStored::ReadU16(is, m_iYVariable) && NStored::ReadU16(is, m_fXRange) &&
                   ReadF64(is, m_dXMin) && ReadF64(is, m_dXMax) && NStored::ReadU16(is, m_iXUnit) &&
                   NStored::ReadU16(is, m_iYUnit)
               ? 1
               : 0;
}

// Keep the order in step with ReadBody. The version 7 branch of CScrRpt2DStat::ReadVersion reads
// most of these fields inline but finds the units further on, so a change here must not be copied
// there.
std::int16_t CScr2DComboBoxData::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, m_eXMode);
    NStored::WriteU16(os, m_iXVariable);
    NStored::WriteU16(os, m_iYVariable);
    NStored::WriteU16(os, m_fXRange);
    NNumStored::WriteLE(os, m_dXMin);
    NNumStored::WriteLE(os, m_dXMax);
    NStored::WriteU16(os, m_iXUnit);
    NStored::WriteU16(os, m_iYUnit);
    return os.good() ? 1 : 0;
}

CScrRpt1DStat::CScrRpt1DStat(std::uint32_t iFamily) : CScrShowIfBase(iFamily), m_iFamily(iFamily)
{
    // The qualified call makes plain that this class's own Clear runs, as virtual dispatch in a
    // constructor would not reach a derived override.
    CScrRpt1DStat::Clear();
}

void CScrRpt1DStat::Clear()
{
    m_Condition.Clear();
    m_sTitle = CStr(2153u);
    m_choice.Clear();
    m_awShow.fill(0);
    m_first = {};
    m_second = {};
    m_asDecimals = {};
    m_asLabel = {};
}

// Has to equal what is written, byte for byte. Next to the parts that report their own size there
// is 1 byte for the version, 14 for seven 16-bit shown flags and 280 for two limit levels of 140
// bytes each.
std::uint32_t CScrRpt1DStat::GetSize()
{
    return 1 + m_Condition.GetSize() + m_choice.GetSize() + 14 +
           static_cast<std::uint32_t>(m_sTitle.GetStoredSize()) + 280 + TextsSize(m_asDecimals) +
           TextsSize(m_asLabel) + MessagesSize(m_first, m_second);
}

// Reads every stored version into the current fields. Clear runs first, so whatever an older
// version lacks ends up with its default.
std::int16_t CScrRpt1DStat::ReadBody(std::istream& is)
{
    std::uint8_t const v = m_ubVersion;
    Clear();
    // From version 6 on the layout is shared and differs only at the front: version 8 holds a
    // complete condition, version 7 a 32-bit item number in its place, and version 6 neither.
    if (v >= 6)
    {
        if (v == 8 && m_Condition.Read(is) == 0)
            return 0;
        std::uint32_t n = 0;
        if (v == 7 && !NStored::ReadU32(is, n))
            return 0;
        SetRequiredItem(m_Condition, n);
        bool const f = m_choice.Read(is) != 0 && ReadU16s(is, m_awShow) && ReadText(is, m_sTitle) &&
                       ReadLimits(is, m_first) && ReadLimits(is, m_second) &&
                       ReadInterleaved(is, m_asDecimals, m_asLabel) &&
                       ReadMessages(is, m_first, m_second);
        return f ? 1 : 0;
    }
    // Version 1 knew only five statistics; the flags of the other two keep the 0 from Clear, so
    // they stay hidden.
    if (!NStored::ReadU16(is, m_choice.m_wVariable) || !ReadU16s(is, m_awShow, v == 1 ? 5 : 7))
        return 0;
    // Among these older layouts only version 5 has the title in the text form of the later ones;
    // versions 1 to 4 hold it as a narrow field of size 64.
    if (!(v == 5 ? ReadText(is, m_sTitle) : ReadNarrow(is, m_sTitle, 64)))
        return 0;
    if (v >= 2 && !NStored::ReadU16(is, m_choice.m_wDriftMinutes))
        return 0;
    if (v >= 3 && !ReadLimits(is, m_first))
        return 0;
    // Versions 1 to 3 end here. Version 4 added the unit choice, the second limits, the decimals,
    // the labels and the messages.
    if (v <= 3)
        return 1;
    if (!NStored::ReadU16(is, m_choice.m_wUnit) || !ReadLimits(is, m_second))
        return 0;
    bool const fTexts = v == 5 ? ReadInterleaved(is, m_asDecimals, m_asLabel)
                               : ReadNarrows(is, m_asDecimals, 2) && ReadNarrows(is, m_asLabel, 16);
    return fTexts && ReadMessages(is, m_first, m_second) ? 1 : 0;
}

// Writes the layout that ReadBody expects for version 8. A change in order or content needs a new
// version number there, and GetSize must follow it.
std::int16_t CScrRpt1DStat::WriteBody(std::ostream& os)
{
    if (m_Condition.Write(os) == 0 || m_choice.Write(os) == 0)
        return 0;
    WriteU16s(os, m_awShow);
    m_sTitle.Write(os);
    WriteLimits(os, m_first);
    WriteLimits(os, m_second);
    for (std::size_t i = 0; i < e1DStatCount; ++i)
    {
        m_asDecimals[i].Write(os);
        m_asLabel[i].Write(os);
    }
    WriteMessages(os, m_first, m_second);
    return os.good() ? 1 : 0;
}

// Scales the raw statistic to the chosen unit before testing, so the limits are understood in the
// displayed unit. dShown receives the scaled value, which callers print so that the text matches
// what was judged.
EScrLimitOutcome CScrRpt1DStat::TestLimits(std::size_t i, double dValue, double& dShown) const
{
    // A relative deviation and a duration have units of their own.
    bool const fOwnUnit = i == e1DRelStdDev || i == e1DDuration;
    dShown = fOwnUnit ? dValue
                      : dValue * GetUnitFactor(m_choice.m_wVariable, m_iFamily, m_choice.m_wUnit);
    return TestScrLimits(dShown, m_first.Level(i), m_second.Level(i));
}

// Expects a value already scaled by TestLimits. A valid decimals setting takes precedence over
// every special format, so a relative deviation of 0.0125 prints as "0.012500 (1.2500%)" by
// default but as "0.01" with two decimals.
CStr CScrRpt1DStat::FormatValue(double dValue, std::size_t i) const
{
    int nDecimals = 0;
    if (i < e1DStatCount && ParseScrDecimals(m_asDecimals[i], nDecimals))
        return FormatScrFixed(dValue, nDecimals);
    wchar_t awc[400];
    if (i == e1DRelStdDev)
        std::swprintf(awc, std::size(awc), L"%.6f (%.4f%%)", dValue, dValue * 100);
    else if (i == e1DDuration)
        std::swprintf(awc, std::size(awc), L"%.0f", dValue);
    else
        return FormatScriptVariable(m_choice.m_wVariable, m_iFamily, dValue);
    return CStr(awc);
}

CStr CScrRpt1DStat::GetStatLabel(std::size_t i) const
{
    if (!m_asLabel[i].IsEmpty())
        return m_asLabel[i];
    // The drift label contains its time span, so it is built from a format string; the other
    // labels are consecutive string ids starting at 2111.
    if (i == e1DDrift)
        return Text(2117, m_choice.m_wDriftMinutes);
    return CStr(static_cast<unsigned>(2111 + i));
}

CStr CScrRpt1DStat::GetStatUnit(std::size_t i) const
{
    if (i == e1DRelStdDev)
        return CStr();
    if (i == e1DDuration)
        return CStr(10279u);
    unsigned const uiUnit = VariableUnitId(m_iFamily, m_choice.m_wVariable, m_choice.m_wUnit);
    return uiUnit != 0 ? CStr(uiUnit) : CStr();
}

// The first row names the variable, or says that it is missing. It is the only row when there is
// no column, the column cannot be read or it holds no values.
std::vector<TScrRow> CScrRpt1DStat::SectionRows(SScrRecTable const& desc,
                                                CScrCollTableData& table) const
{
    std::vector<TScrRow> vRows;
    std::uint16_t const uiColumn = FindScrColumn(desc, table, m_choice.m_wVariable);
    SScrVariableDesc const* pVariable = VariableDesc(m_iFamily, m_choice.m_wVariable);
    CStr const sName = uiColumn == eMissingColumn ? CStr(2211u)
                       : pVariable != nullptr     ? CStr(unsigned{pVariable->m_idLabel})
                                                  : CStr();
    vRows.emplace_back(CStr(L" "), sName);
    std::vector<std::uint32_t> vTimes;
    std::vector<double> vValues;
    if (uiColumn == eMissingColumn || !ReadScrColumn(table, uiColumn, vTimes, vValues) ||
        vValues.empty())
        return vRows;
    SScr1DStats const stats = Compute1DStats(vTimes, vValues, m_choice.m_wDriftMinutes);
    for (std::size_t i = 0; i < e1DStatCount; ++i)
    {
        if (m_awShow[i] == 0)
            continue;
        double dShown = 0;
        EScrLimitOutcome const e = TestLimits(i, stats.m_adValue[i], dShown);
        // Captures the index so that JudgedText can print the limits with the same decimals as the
        // value itself.
        auto const format = [this, i](double d) { return FormatValue(d, i); };
        CStr const sValue =
            JudgedText(e, FormatValue(dShown, i), GetStatUnit(i), m_first.Level(i),
                       m_second.Level(i), m_first.m_asLowerText[i], m_first.m_asUpperText[i],
                       m_second.m_asLowerText[i], m_second.m_asUpperText[i], format);
        vRows.emplace_back(CStr((MakeFormat(L"%s:") % GetStatLabel(i).Text()).str()), sValue);
    }
    return vRows;
}

// Judges the statistics that are both shown and limited. A missing column counts as no data even
// when no limits are set, because it is tested first.
SScrEvalResult CScrRpt1DStat::Evaluate(SScrRecTable const& desc, CScrCollTableData& table)
{
    std::uint16_t const uiColumn = FindScrColumn(desc, table, m_choice.m_wVariable);
    if (uiColumn == eMissingColumn)
        return NoDataEvalResult(m_sTitle);
    // A hidden statistic is not judged even if it has limits, so nothing can fail that the report
    // does not show.
    auto const judged = [this](std::size_t i)
    { return m_awShow[i] != 0 && (m_first.Level(i).IsSet() || m_second.Level(i).IsSet()); };
    bool fAny = false;
    for (std::size_t i = 0; i < e1DStatCount; ++i)
        fAny = fAny || judged(i);
    // With nothing to judge, the column is not read and no statistics are computed.
    if (!fAny)
        return ClearEvalResult();
    std::vector<std::uint32_t> vTimes;
    std::vector<double> vValues;
    ReadScrColumn(table, uiColumn, vTimes, vValues);
    if (vValues.empty())
        return NoDataEvalResult(m_sTitle);
    SScr1DStats const stats = Compute1DStats(vTimes, vValues, m_choice.m_wDriftMinutes);
    SScrEvalResult r;
    r.m_sName = m_sTitle;
    for (std::size_t i = 0; i < e1DStatCount; ++i)
    {
        double dShown = 0;
        if (judged(i))
            Judge(r, TestLimits(i, stats.m_adValue[i], dShown));
    }
    return r;
}

CScrRpt2DStat::CScrRpt2DStat(std::uint32_t iFamily) : CScrShowIfBase(iFamily), m_iFamily(iFamily)
{
    CScrRpt2DStat::Clear();
}

void CScrRpt2DStat::Clear()
{
    m_Condition.Clear();
    m_sTitle = CStr(2154u);
    m_choice.Clear();
    m_aReport.fill(0);
    m_first = {};
    m_second = {};
    m_asDecimals = {};
    m_asLabel = {};
}

// Handles version 0 itself and passes everything else, including an empty stream, to the base.
// peek leaves the byte in place, so the base still finds the version it expects.
std::int16_t CScrRpt2DStat::Read(std::istream& is)
{
    // The first records were version 0, which the record base takes for none.
    if (is.peek() != 0)
        return CDataContainer::Read(is);
    is.get();
    m_ubVersion = 0;
    if (ReadVersion(is, 0) != 0)
        return 1;
    // A failed read may have filled some fields already; clearing them restores the defaults
    // before the failure is reported.
    Clear();
    return 0;
}

// The constant 631 is 1 byte for the version, 30 for fifteen 16-bit flags and 600 for two limit
// levels of 300 bytes each, 30 + 30 + 120 + 120.
std::uint32_t CScrRpt2DStat::GetSize()
{
    return 631 + static_cast<std::uint32_t>(m_sTitle.GetStoredSize()) + m_Condition.GetSize() +
           m_choice.GetSize() + TextsSize(m_asDecimals) + TextsSize(m_asLabel) +
           MessagesSize(m_first, m_second);
}

std::int16_t CScrRpt2DStat::ReadBody(std::istream& is)
{
    return ReadVersion(is, m_ubVersion);
}

// Takes the version as a parameter so that Read can use it for version 0 as well. Versions 7 and
// later share one branch, and the older ones each stop where their record ended.
std::int16_t CScrRpt2DStat::ReadVersion(std::istream& is, std::uint8_t v)
{
    Clear();
    if (v >= 7)
    {
        if (v == 10 && m_Condition.Read(is) == 0)
            return 0;
        std::uint32_t n = 0;
        if (v == 9 && !NStored::ReadU32(is, n))
            return 0;
        // Only version 9 has this number. A zero means that no item is required and leaves the
        // condition as Clear set it.
        if (v == 9 && n != 0)
        {
            m_Condition.SetAlways(0);
            SetRequiredItem(m_Condition, n);
        }
        CScr2DComboBoxData& c = m_choice;
        // Version 7 has the choice fields directly in the record, with the units only after the
        // first limits; from version 8 on they form a record of their own that includes the units.
        // Both differences must be handled together or the stream position shifts.
        bool const fChoice = v >= 8 ? m_choice.Read(is) != 0
                                    : NStored::ReadU16(is, c.m_eXMode) &&
                                          NStored::ReadU16(is, c.m_iXVariable) &&
                                          NStored::ReadU16(is, c.m_iYVariable) &&
                                          NStored::ReadU16(is, c.m_fXRange) &&
                                          ReadF64(is, c.m_dXMin) && ReadF64(is, c.m_dXMax);
        bool const f =
            fChoice && ReadU16s(is, m_aReport) && ReadText(is, m_sTitle) &&
            ReadLimits(is, m_first) &&
            (v >= 8 || (NStored::ReadU16(is, c.m_iXUnit) && NStored::ReadU16(is, c.m_iYUnit))) &&
            ReadLimits(is, m_second) && ReadInterleaved(is, m_asDecimals, m_asLabel) &&
            ReadMessages(is, m_first, m_second);
        return f ? 1 : 0;
    }
    CScr2DComboBoxData& c = m_choice;
    std::uint16_t uiMode = 0;
    if (!NStored::ReadU16(is, uiMode))
        return 0;
    // Version 6 stores the mode as it is used now. Before that the field was a plain yes or no: 0
    // means a variable on the x axis, anything else clock time.
    c.m_eXMode =
        v == 6 ? uiMode : static_cast<std::uint16_t>(uiMode != 0 ? e2DClockTime : e2DVariable);
    // The number of statistics grew from 11 through 14 to 15. The new ones were added at the end,
    // so the older flags keep their index and the missing ones stay 0.
    std::size_t const nFlags = v >= 3 ? 15 : v == 2 ? 14 : 11;
    if (!NStored::ReadU16(is, c.m_iXVariable) || !NStored::ReadU16(is, c.m_iYVariable) ||
        !NStored::ReadU16(is, c.m_fXRange) || !ReadF64(is, c.m_dXMin) || !ReadF64(is, c.m_dXMax) ||
        !ReadU16s(is, m_aReport, nFlags) || !ReadNarrow(is, m_sTitle, 64))
        return 0;
    if (v <= 3)
        return 1;
    if (!ReadLimits(is, m_first))
        return 0;
    if (v == 4)
        return 1;
    bool const f = NStored::ReadU16(is, c.m_iXUnit) && NStored::ReadU16(is, c.m_iYUnit) &&
                   ReadLimits(is, m_second) && ReadNarrows(is, m_asDecimals, 2) &&
                   ReadNarrows(is, m_asLabel, 16) && ReadMessages(is, m_first, m_second);
    return f ? 1 : 0;
}

// Produces the version 10 layout of ReadVersion: condition, choice, flags, title, both limit
// levels, decimals with labels, then messages.
std::int16_t CScrRpt2DStat::WriteBody(std::ostream& os)
{
    if (m_Condition.Write(os) == 0 || m_choice.Write(os) == 0)
        return 0;
    WriteU16s(os, m_aReport);
    m_sTitle.Write(os);
    WriteLimits(os, m_first);
    WriteLimits(os, m_second);
    for (std::size_t k = 0; k < e2DStatCount; ++k)
    {
        m_asDecimals[k].Write(os);
        m_asLabel[k].Write(os);
    }
    WriteMessages(os, m_first, m_second);
    return os.good() ? 1 : 0;
}

// The scaling depends on the statistic, since a slope involves both units and a mean only one, so
// the choice and both unit selections are passed on. As in the one-variable section, the limits
// apply to the scaled value.
EScrLimitOutcome CScrRpt2DStat::TestLimits(std::size_t k, double dRaw, double& dShown) const
{
    dShown = Scale2DStatistic(m_iFamily, static_cast<std::uint16_t>(k), dRaw, m_choice,
                              m_choice.m_iXUnit, m_choice.m_iYUnit);
    return TestScrLimits(dShown, m_first.Level(k), m_second.Level(k));
}

CStr CScrRpt2DStat::FormatValue(double dValue, std::size_t k) const
{
    int nDecimals = 0;
    if (k < e2DStatCount && ParseScrDecimals(m_asDecimals[k], nDecimals))
        return FormatScrFixed(dValue, nDecimals);
    wchar_t awc[400];
    switch (k)
    {
    case e2DSlope:
    case e2DCovariance:
    case e2DBandSlope:
        std::swprintf(awc, std::size(awc), L"%g", dValue);
        break;
    case e2DInterceptXOnY:
    case e2DStdDevX:
    case e2DMinX:
    case e2DMaxX:
    case e2DBandSpan:
        // In the time modes the x axis has no variable whose format could be used, so a fixed four
        // decimals apply. A statistic without a case of its own is formatted like the y variable.
        if (Is2DVariableMode(m_choice.m_eXMode))
            return FormatScriptVariable(m_choice.m_iXVariable, m_iFamily, dValue);
        std::swprintf(awc, std::size(awc), L"%.4f", dValue);
        break;
    case e2DCorrelation:
    case e2DMaxRelDeviation:
        std::swprintf(awc, std::size(awc), L"%.6f", dValue);
        break;
    default:
        return FormatScriptVariable(m_choice.m_iYVariable, m_iFamily, dValue);
    }
    return CStr(awc);
}

CStr CScrRpt2DStat::GetUnitText(std::size_t k) const
{
    auto const unit = [this](std::uint16_t uiVariable, std::uint16_t uiChoice)
    {
        unsigned const uiId = VariableUnitId(m_iFamily, uiVariable, uiChoice);
        return uiId != 0 ? CStr(uiId).Text() : std::wstring();
    };
    // The time modes use the same unit text, 10279, as the duration in the one-variable section.
    std::wstring const x = Is2DVariableMode(m_choice.m_eXMode)
                               ? unit(m_choice.m_iXVariable, m_choice.m_iXUnit)
                               : CStr(10279u).Text();
    std::wstring const y = unit(m_choice.m_iYVariable, m_choice.m_iYUnit);
    switch (k)
    {
    case e2DSlope:
    case e2DBandSlope:
        // Compound units follow the quantity: with y in bar and x in mm, a slope shows "bar / mm"
        // and a covariance "mm bar".
        return CStr((MakeFormat(L"%s / %s") % y % x).str());
    case e2DInterceptXOnY:
    case e2DStdDevX:
    case e2DMinX:
    case e2DMaxX:
    case e2DBandSpan:
        return CStr(x);
    case e2DCorrelation:
    case e2DMaxRelDeviation:
        return CStr();
    case e2DCovariance:
        return CStr((MakeFormat(L"%s %s") % x % y).str());
    case e2DMaxDifference:
        return CStr((MakeFormat(L"%s - %s") % x % y).str());
    default:
        return CStr(y);
    }
}

// Builds the statistic rows first but puts the rows describing the axes, the range and missing
// columns in front of them. With no points the result ends in a no-data row instead of statistics.
std::vector<TScrRow> CScrRpt2DStat::ResultRows(SScrRecTable const& desc,
                                               CScrCollTableData& table) const
{
    SScr2DData data;
    Fit2DData(desc, table, data, m_choice);
    std::size_t const n = data.m_fit.m_nCount;
    std::vector<TScrRow> vStats;
    if (n > 0)
    {
        // Works on the data that Fit2DData has filled, so it must come after it and before the
        // first Get2DStatistic call.
        Fit2DBand(data);
        for (std::uint16_t k = 0; k < e2DStatCount; ++k)
        {
            if (m_aReport[k] == 0)
                continue;
            CStr const sLabel = m_asLabel[k].IsEmpty() ? CStr(2123u + k) : m_asLabel[k];
            double v = 0;
            Get2DStatistic(k, data, v);
            CStr sValue;
            // The band statistics signal a missing result through the exact value k2DNoValue,
            // which must not reach the scaling or the limits. The row then shows the two band
            // levels in place of a value.
            if ((k == e2DBandSlope || k == e2DBandSpan) && v == k2DNoValue)
                sValue =
                    CStr((MakeFormat(L" %s") %
                          Text(2140, data.m_bandResult.m_dY10, data.m_bandResult.m_dY90).Text())
                             .str());
            else if (Is2DFirstFitStatistic(k) && n < 2)
                sValue = CStr((MakeFormat(L" %s") % CStr(2220u).Text()).str());
            else
            {
                double dShown = 0;
                EScrLimitOutcome const e = TestLimits(k, v, dShown);
                auto const format = [this, k](double d) { return FormatValue(d, k); };
                sValue = JudgedText(e, FormatValue(dShown, k), GetUnitText(k), m_first.Level(k),
                                    m_second.Level(k), m_first.m_asLowerText[k],
                                    m_first.m_asUpperText[k], m_second.m_asLowerText[k],
                                    m_second.m_asUpperText[k], format);
            }
            vStats.emplace_back(CStr((MakeFormat(L"%s:") % sLabel.Text()).str()), sValue);
        }
    }
    std::vector<TScrRow> vRows;
    bool const fVariable = Is2DVariableMode(m_choice.m_eXMode);
    // Only variable mode reads a column for the x axis, so a missing one is of interest in that
    // mode alone.
    if (fVariable && data.m_fXMissing)
        vRows.emplace_back(CStr(), CStr(2211u));
    auto const name = [this](std::uint16_t uiVariable)
    {
        SScrVariableDesc const* p = VariableDesc(m_iFamily, uiVariable);
        return p != nullptr ? CStr(unsigned{p->m_idLabel}) : CStr();
    };
    CStr const sX = m_choice.m_eXMode == e2DClockTime     ? CStr(2156u)
                    : m_choice.m_eXMode == e2DElapsedTime ? CStr(2157u)
                                                          : name(m_choice.m_iXVariable);
    vRows.emplace_back(
        CStr(
            (MakeFormat(L"%s %s") % name(m_choice.m_iYVariable).Text() % CStr(2215u).Text()).str()),
        sX);
    if (m_choice.m_fXRange != 0)
    {
        // A time range fits in one row with both bounds. A variable range takes two, because each
        // bound goes through the variable's own format.
        if (!fVariable)
            vRows.emplace_back(CStr(), Text(m_choice.m_eXMode == e2DClockTime ? 2216 : 2217,
                                            m_choice.m_dXMin, m_choice.m_dXMax));
        else
        {
            // The bounds are printed as stored, without a unit factor, so the variable's own unit
            // is used and not the chosen one.
            SScrVariableDesc const* p = VariableDesc(m_iFamily, m_choice.m_iXVariable);
            CStr const sUnit = p != nullptr ? CStr(unsigned{p->m_idUnit}) : CStr();
            vRows.emplace_back(CStr(), Text(2218, FormatScriptVariable(m_choice.m_iXVariable,
                                                                       m_iFamily, m_choice.m_dXMin)
                                                      .Text()));
            vRows.emplace_back(
                CStr(),
                Text(
                    2219,
                    FormatScriptVariable(m_choice.m_iXVariable, m_iFamily, m_choice.m_dXMax).Text(),
                    sUnit.Text()));
        }
    }
    if (data.m_fYMissing)
        vRows.emplace_back(CStr(), CStr(2211u));
    if (n == 0)
    {
        vRows.emplace_back(CStr(), CStr(2220u));
        return vRows;
    }
    vRows.insert(vRows.end(), vStats.begin(), vStats.end());
    return vRows;
}

// Takes the same steps as ResultRows, but looks for limits first, so the fit is skipped when
// nothing is to be judged.
SScrEvalResult CScrRpt2DStat::Evaluate(SScrRecTable const& desc, CScrCollTableData& table)
{
    bool fAny = false;
    for (std::size_t k = 0; k < e2DStatCount; ++k)
        fAny =
            fAny || (m_aReport[k] != 0 && (m_first.Level(k).IsSet() || m_second.Level(k).IsSet()));
    if (!fAny)
        return ClearEvalResult();
    SScr2DData data;
    Fit2DData(desc, table, data, m_choice);
    if (data.m_fit.m_nCount == 0)
        return NoDataEvalResult(m_sTitle);
    Fit2DBand(data);
    SScrEvalResult r;
    r.m_sName = m_sTitle;
    for (std::uint16_t k = 0; k < e2DStatCount; ++k)
    {
        if (m_aReport[k] == 0)
            continue;
        double v = 0;
        Get2DStatistic(k, data, v);
        bool const fBand = k == e2DBandSlope || k == e2DBandSpan;
        // A shown statistic that cannot be computed sets the no-data flag even if it has no limits
        // itself, as long as another one has. With a single point this applies to every first-fit
        // statistic.
        if ((fBand && v == k2DNoValue) || (Is2DFirstFitStatistic(k) && data.m_fit.m_nCount < 2))
        {
            r.m_fNoData = 1;
            continue;
        }
        double dShown = 0;
        Judge(r, TestLimits(k, v, dShown));
    }
    return r;
}

// Makes the file-local lookup available to other code under an external name; 0 means that there
// is no unit text.
unsigned ScrVariableUnitId(std::uint32_t iFamily, std::uint16_t uiVariable, std::uint16_t uiChoice)
{
    return VariableUnitId(iFamily, uiVariable, uiChoice);
}

namespace
{
// "Yes", with the decimals and the label when they are set.
CStr ShownSettingText(CStr const& sDecimals, CStr const& sLabel)
{
    CStr s(CParameterTable::eYesText);
    if (!sDecimals.IsEmpty())
        s += CStr(L" ") + CStr(1483u) + CStr(L" ") + sDecimals;
    if (!sLabel.IsEmpty())
        s += CStr(L" ") + CStr(1484u) + CStr(L" ") + sLabel;
    return s;
}
} // namespace

// Lists the settings, not results. The standard label stays on the left even when the user has set
// one; the custom label then appears in the value text after "Yes".
CReportDataItemBase* CScrRpt1DStat::AddReportTable(CReportModel& model,
                                                   CReportTypeData* pReportType,
                                                   CExportOptions* /*pOptions*/,
                                                   CReportDataItemBase* pPrevious)
{
    return AddScrItemSettings(
        *this, 2109, m_sTitle, model, pReportType, pPrevious,
        [this](CParameterTable& table)
        {
            table.AddRowById(2110, ScrVariableName(m_iFamily, m_choice.m_wVariable));
            for (std::size_t i = 0; i < e1DStatCount; ++i)
            {
                CStr const sLabel = i == e1DDrift ? Text(2117, m_choice.m_wDriftMinutes)
                                                  : CStr(static_cast<unsigned>(2111 + i));
                table.AddRow(sLabel, m_awShow[i] != 0
                                         ? ShownSettingText(m_asDecimals[i], m_asLabel[i])
                                         : CStr(CParameterTable::eNoText));
            }
        });
}

CReportDataItemBase* CScrRpt2DStat::AddReportTable(CReportModel& model,
                                                   CReportTypeData* pReportType,
                                                   CExportOptions* /*pOptions*/,
                                                   CReportDataItemBase* pPrevious)
{
    return AddScrItemSettings(
        *this, 2120, m_sTitle, model, pReportType, pPrevious,
        [this](CParameterTable& table)
        {
            table.AddRowById(2121, ScrXName(m_iFamily, m_choice.m_eXMode, m_choice.m_iXVariable));
            table.AddRowById(2122, ScrVariableName(m_iFamily, m_choice.m_iYVariable));
            for (std::size_t k = 0; k < e2DStatCount; ++k)
            {
                auto const uiLabel = static_cast<unsigned>(2123 + k);
                // These statistics are listed with a bare yes or no, so decimals or a label set
                // for them do not appear here, though ResultRows does use them.
                bool const fYesNoOnly = k == 4 || k == 5 || (k >= 7 && k <= 10);
                if (fYesNoOnly || m_aReport[k] == 0)
                    table.AddYesNoRowById(uiLabel, m_aReport[k] != 0);
                else
                    table.AddRowById(uiLabel, ShownSettingText(m_asDecimals[k], m_asLabel[k]));
            }
        });
}
