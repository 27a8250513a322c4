// What the instrument's cycle reports (summary, tabular, foam, equilibration) share: the
// calculator filled from a sample, the per-cycle quantities of its first data set, and the
// texts of their cells and notes.
#pragma once

#include "calcdensora.h"
#include "cstr.h"
#include "formatter.h"

#include <cstdint>
#include <vector>

class CReportDataItemBase;
class CReportTextData;
class CReportTypeData;

namespace NKyn
{
class CSample4170;

CCalcDensora MakeReportCalculator(CSample4170 const& sample);
std::vector<double> ToValues(CCalcDensoraCore::TVector const& v);

// The first data set of the sample's collected data, in doubles.
struct SCycleValues
{
    explicit SCycleValues(CSample4170& sample);

    CCalcDensora m_Calc;
    CCalcDensoraCore::TVector m_P1;
    CCalcDensoraCore::TVector m_P2;
    CCalcDensoraCore::TVector m_Temperature;
    std::vector<std::uint32_t> m_Elapsed;
    std::vector<unsigned char> m_Excluded;
};

// The value stored as a value of the formatter's kind (clamped where it shows within the
// limits), without unit.
CStr QuantityCellText(TFormatter<double> const& f, double d);
// The same with a blank and the unit label.
CStr QuantityTextWithUnit(TFormatter<double> const& f, double d);
// Minutes and seconds; the minutes are not wrapped at an hour.
CStr ElapsedTimeText(std::uint32_t ulSeconds);

// A read-only plain-text item of the text, after pPrevious (links reset without one).
CReportTextData* AddReportNote(CReportTypeData& type, CStr const& sText,
                               CReportDataItemBase* pPrevious, int nLeft, int nRight, int nHeight,
                               int nLinkValue);
} // namespace NKyn
