/*
 * Keeps the settings of the equilibration, summary, tabular and trend plot reports: their
 * defaults, their binary form and the descriptions by which their members are registered. A
 * ReadBody reads the base part, then a settings version byte, then the fields in the order
 * WriteBody wrote them, and finally renumbers or fills in what an older version lacked. WriteBody
 * writes the newest version only, so an old body is converted once it is saved again. The base's
 * m_fNewerList has to be read first, because some version 1 layouts depend on it. The trend plot
 * also switches the formatter of DGraphRange, which is set on the class and not on one plot.
 */
#include "report4170.h"

#include "globalformatters.h"
#include "reportstream.h"
#include "typeregistration.h"

#include <istream>
#include <ostream>

using NReportStream::ReadF64;
using NReportStream::ReadU16;
using NReportStream::ReadU8;
using NReportStream::WriteF64;
using NReportStream::WriteU16;
using NReportStream::WriteU8;

namespace
{
// The column names are consecutive, 24039 to 24064, so kinds 0 to 25 are found by adding the kind
// to the first ID. The quantity names reuse parts of the same run.
enum : unsigned int
{
    eTextUnknown = 3433,
    eTextFirstColumn = 24039,
    eTextLastColumn = 24064,
    eTextOverlayCycles = 24129,
    eTextOverlaySamples = 24130,
    eTextXCycle = 24133,
    eTextXMinutes = 3537,
    eTextXTemperature = 3509,
    eTextP1Detail = 24134,
    eTextP2Detail = 24135,
    eTextOverlayFiles = 24079
};

// Reads only the first n flags and leaves the rest of the array untouched, which lets old, shorter
// layouts use the same array. n must not exceed N.
template <std::size_t N> bool ReadFlags(std::istream& is, std::array<std::uint16_t, N>& a, int n)
{
    for (int i = 0; i < n; ++i)
        if (!ReadU16(is, a[static_cast<std::size_t>(i)]))
            return false;
    return true;
}

template <std::size_t N> void WriteFlags(std::ostream& os, std::array<std::uint16_t, N> const& a)
{
    for (std::uint16_t uw : a)
        WriteU16(os, uw);
}

template <class E> bool ReadEnum(std::istream& is, E& e)
{
    // The value goes through a 16-bit local, so the enum keeps its old value when the read fails.
    // The number is not compared with the known enumerators; the text functions below answer an
    // unknown one with the text for unknown.
    std::uint16_t uw = 0;
    if (!ReadU16(is, uw))
        return false;
    e = static_cast<E>(uw);
    return true;
}

template <class Q> bool ReadCount(std::istream& is, Q& q)
{
    std::uint16_t uw = 0;
    if (!ReadU16(is, uw))
        return false;
    q = Q(uw);
    return true;
}

bool ReadRange(std::istream& is, DGraphRange& r)
{
    double d = 0;
    if (!ReadF64(is, d))
        return false;
    r = DGraphRange(d);
    return true;
}

// The first settings byte: false when it is missing or newer than ours.
bool ReadSettingsVersion(std::istream& is, std::uint8_t ubNewest, std::uint8_t& ub)
{
    return ReadU8(is, ub) && ub <= ubNewest;
}

TFormatter<double> const* QuantityFormatter(NTrendPlot::EYAxis e)
{
    using namespace NTrendPlot;
    switch (e)
    {
    case eYP1:
    case eYP2:
        return &g_fmtKynFillPressure;
    case eYVolume:
    case eYAsphaltVolume:
        return &g_fmtKynVolume;
    case eYDensity:
    case eYAsphaltDensity:
        return &g_fmtKynDensity;
    case eYSpecificGravity:
    case eYAsphaltSpecificGravity:
        return &g_fmtKynSpecificGravity;
    case eYPoreVolume:
        return &g_fmtKynPoreVolume;
    case eYConcentration:
        return &g_fmtKynConcentration;
    case eYPorosity:
        return &g_fmtKynPercentPorosity;
    case eYTemperature:
        return &g_fmtKynTemperature;
    // Quantities without a formatter of their own, such as the file overlay, give null, and
    // SetGraphRangeFormatter then leaves the current formatter in place.
    default:
        return nullptr;
    }
}

bool RegisterReportRecords()
{
    using NMeta::NameOf;
    using namespace NKyn;
    // The common base is registered before the four report types, which name it as their base.
    bool fOk = NMeta::TClassRegistration<CReport4170>(NameOf(CReport4170::eTextType))
                   .Base<CBaseReport>()
                   .YesNo(&CReport4170::m_fNewerList, NameOf(CReport4170::eTextNewerList))
                   .Text(&CReport4170::m_sNameSuffix, NameOf(CReport4170::eTextNameSuffix))
                   .Register();
    {
        using T = CEquilReportData;
        // Register stands to the left of fOk here and in the blocks below, so a type is still
        // registered after an earlier one has failed, while the failure stays in the result.
        fOk = NMeta::TClassRegistration<T>(NameOf(24096))
                  .Base<CReport4170>()
                  .YesNo(&T::m_fTable, NameOf(24097))
                  .YesNo(&T::m_fGraph, NameOf(24098))
                  .Enum(&T::m_eQuantity, &GetEquilQuantityValueText, NameOf(24099))
                  .Quantity(&T::m_FirstCycle, NameOf(24100))
                  .Quantity(&T::m_CycleStep, NameOf(24101))
                  .Quantity(&T::m_Cycles, NameOf(24102))
                  .Quantity(&T::m_PointStep, NameOf(24103))
                  .YesNo(&T::m_fLines, NameOf(24092))
                  .YesNo(&T::m_fPoints, NameOf(24093))
                  .Enum(&T::m_eOverlay, &GetOverlayModeValueText, NameOf(24083))
                  .Record(&T::m_XAxis, NameOf(24094))
                  .Record(&T::m_YAxis, NameOf(24095))
                  .Register() &&
              fOk;
    }
    {
        using T = CSummaryReportData;
        using TLimits = std::vector<TFormattedNumeric<double>>;
        NMeta::TClassRegistration<T> r(NameOf(24104));
        r.Base<CReport4170>()
            .Elements(&T::m_anAverage, NMeta::YesNoKind<std::uint16_t>(), NameOf(24105))
            .Elements(&T::m_anStdDev, NMeta::YesNoKind<std::uint16_t>(), NameOf(24106))
            .Elements(&T::m_anCoefVar, NMeta::YesNoKind<std::uint16_t>(), NameOf(24107))
            .Elements(&T::m_anLimitTest, NMeta::YesNoKind<std::uint16_t>(), NameOf(24108));
        // The limits live in a vector, so they have no member pointers and are reached through a
        // function that captures the index. Limit i is named by text 24109 + i: limit 5, the upper
        // limit of quantity 2, has text 24114. The at() call relies on the constructor having
        // filled the vector.
        for (std::size_t i = 0; i < 2 * T::eQuantityCount; ++i)
            r.Member([i](void const* p) -> void const*
                     { return &(static_cast<T const*>(p)->m_Limits.at(i)); },
                     NMeta::QuantityKind<TLimits::value_type>(),
                     NameOf(24109 + static_cast<unsigned int>(i)));
        fOk = r.Register() && fOk;
    }
    {
        using T = CTabularReportData;
        fOk = NMeta::TClassRegistration<T>(NameOf(3567))
                  .Base<CReport4170>()
                  .Text(&T::m_sTitle, NameOf(3450))
                  .Elements(&T::m_aeColumn, NMeta::EnumKind<ETableColumn>(&GetTableColumnValueText),
                            NameOf(24031))
                  .Elements(&T::m_anAverage, NMeta::YesNoKind<std::uint16_t>(), NameOf(24032))
                  .Elements(&T::m_anStdDev, NMeta::YesNoKind<std::uint16_t>(), NameOf(24033))
                  .Elements(&T::m_anCoefVar, NMeta::YesNoKind<std::uint16_t>(), NameOf(24034))
                  .Register() &&
              fOk;
    }
    {
        using T = CTrendPlotData;
        fOk = NMeta::TClassRegistration<T>(NameOf(24080))
                  .Base<CReport4170>()
                  .Enum(&T::m_eXAxis, &GetTrendXQuantityValueText, NameOf(24081))
                  .Enum(&T::m_eYAxis, &GetTrendYQuantityValueText, NameOf(24082))
                  .Enum(&T::m_eOverlay, &GetTrendYQuantityValueText, NameOf(24083))
                  .YesNo(&T::m_fMeanLine, NameOf(24084))
                  .YesNo(&T::m_fReferenceLine, NameOf(24085))
                  .YesNo(&T::m_fSigmaLines, NameOf(24086))
                  .YesNo(&T::m_fLimitLines, NameOf(24087))
                  .Quantity(&T::m_ReferenceValue, NameOf(24088))
                  .Quantity(&T::m_Limit1, NameOf(24089))
                  .Quantity(&T::m_Limit2, NameOf(24090))
                  .Quantity(&T::m_NSigma, NameOf(24091))
                  .YesNo(&T::m_fLines, NameOf(24092))
                  .YesNo(&T::m_fPoints, NameOf(24093))
                  .Record(&T::m_XAxis, NameOf(24094))
                  .Record(&T::m_YAxis, NameOf(24095))
                  .Register() &&
              fOk;
    }
    return fOk;
}
// Initialising this constant runs the registration during static initialisation, so no other code
// has to call it. The order relative to objects in other source files is not fixed by the
// language.
bool const s_fRecordsDescribed = RegisterReportRecords();
} // namespace

DNSigma::DNSigma() : TFormattedNumeric<double>(g_fmtNSigma) {}

DNSigma::DNSigma(double d) : TFormattedNumeric<double>(g_fmtNSigma, d) {}

namespace NKyn
{
CStr GetTableColumnValueText(ETableColumn e)
{
    // Kind 6 gives text 24045; kind 25 is the last with a name, and 26 gives the text for unknown.
    unsigned int const u = e;
    return TextOf(u <= eTextLastColumn - eTextFirstColumn ? eTextFirstColumn + u : eTextUnknown);
}

CStr GetEquilQuantityValueText(EQuantity e)
{
    // The same names as column kinds 2 to 9, then 20 to 22.
    if (e <= 7)
        return TextOf(eTextFirstColumn + 2 + e);
    // Quantity 8 gives 24039 + 20 + 0 = 24059, the name of column kind 20.
    if (e <= 10)
        return TextOf(eTextFirstColumn + 20 + (e - 8));
    return TextOf(eTextUnknown);
}

CStr GetOverlayModeValueText(EOverlay e)
{
    switch (e)
    {
    case eOverlayCycles:
        return TextOf(eTextOverlayCycles);
    case eOverlaySamples:
        return TextOf(eTextOverlaySamples);
    }
    return TextOf(eTextUnknown);
}

CStr GetTrendXQuantityValueText(NTrendPlot::EXAxis e)
{
    switch (e)
    {
    case NTrendPlot::eXCycle:
        return TextOf(eTextXCycle);
    case NTrendPlot::eXMinutes:
        return TextOf(eTextXMinutes);
    case NTrendPlot::eXTemperature:
        return TextOf(eTextXTemperature);
    }
    return TextOf(eTextUnknown);
}

CStr GetTrendYQuantityValueText(NTrendPlot::EYAxis e)
{
    using namespace NTrendPlot;
    // The two pressures get a second text in brackets to tell them apart. The tests after this one
    // compare by enumerator order, so a new quantity must be placed with care: one inserted before
    // eYTemperature shifts the names of those behind it.
    if (e == eYP1 || e == eYP2)
        return TextOf(eTextFirstColumn + 2 + e) + L" (" +
               TextOf(e == eYP1 ? eTextP1Detail : eTextP2Detail) + L")";
    if (e <= eYTemperature)
        return TextOf(eTextFirstColumn + 2 + e);
    if (e <= eYAsphaltSpecificGravity)
        return TextOf(eTextFirstColumn + 20 + (e - eYAsphaltVolume));
    if (e == eYOverlayFiles)
        return TextOf(eTextOverlayFiles);
    return TextOf(eTextUnknown);
}

// Makes room at index 2 for the specific gravity, which version 1 did not store, and switches it
// off. Flags 1, 1, 0, 1 become 1, 1, 0, 0, 1. The loop runs from the top down so that a flag is
// copied before its place is overwritten; the former last element drops out. It must run just once
// on a version 1 array.
void InsertSpecificGravityFlag(std::array<std::uint16_t, 10>& flags)
{
    for (std::size_t i = 9; i > 2; --i)
        flags[i] = flags[i - 1];
    flags[2] = 0;
}

CReport4170::~CReport4170() = default;

CReportDataItemBase* CReport4170::BuildReportItems(int /*iInstance*/, CSample4170& /*sample*/,
                                                   CReportTypeData* /*pReportType*/,
                                                   CReportModel& /*model*/,
                                                   CReportDataItemBase* pPrevious)
{
    // The base adds no items: handing back the previous item leaves the caller's chain as it was.
    return pPrevious;
}

// --- equilibration --------------------------------------------------------------------------

CEquilReportData::CEquilReportData()
{
    // Naming the class makes plain that this Clear runs, and not one of a derived class, whose
    // members do not exist yet.
    CEquilReportData::Clear();
}

CEquilReportData::~CEquilReportData() = default;

void CEquilReportData::Clear()
{
    CReport4170::Clear();
    m_fTable = 0;
    m_fGraph = 1;
    m_eQuantity = eQuantityP2;
    m_FirstCycle = UKynCycle(1);
    m_CycleStep = UKynCycle(1);
    m_Cycles = UKynEquilReportCycles(8);
    m_PointStep = UKynEquilReportPoints(1);
    m_fLines = 1;
    m_fPoints = 1;
    m_eOverlay = eOverlayCycles;
    m_XAxis.Clear();
    m_YAxis.Clear();
}

std::uint32_t CEquilReportData::GetSize()
{
    // The version byte and ten 16-bit values of WriteBody take 21 of the 24 bytes. A field added
    // there must be counted here too.
    return 24 + m_XAxis.GetSize() + m_YAxis.GetSize();
}

std::int16_t CEquilReportData::ReadBody(std::istream& is)
{
    std::uint8_t ubSettings = 0;
    if (CReport4170::ReadBody(is) == 0 || !ReadSettingsVersion(is, eSettingsVersion, ubSettings))
        return 0;
    // The chain is evaluated from left to right and stops at the first failure, so its order is
    // the file layout and must match WriteBody. On failure the members read so far keep their new
    // values; the object is then a mix of old and new settings.
    if (!ReadU16(is, m_fTable) || !ReadU16(is, m_fGraph) || !ReadEnum(is, m_eQuantity) ||
        !ReadCount(is, m_FirstCycle) || !ReadCount(is, m_CycleStep) || !ReadCount(is, m_Cycles) ||
        !ReadCount(is, m_PointStep) || !ReadU16(is, m_fLines) || !ReadU16(is, m_fPoints) ||
        !ReadEnum(is, m_eOverlay) || m_XAxis.Read(is) == 0 || m_YAxis.Read(is) == 0)
        return 0;
    if (ubSettings == 1)
    {
        // Lists before version 2 had no P1 quantity; version 1 had no specific gravity.
        std::uint16_t uw = m_eQuantity;
        // The order of the two steps matters, because the second test uses numbers that already
        // include P1. From an older list, a stored 3 becomes 4 and then 5. With the steps swapped
        // it would end as 4, which is the specific gravity. From a newer list, 3 stays 3 and 4
        // becomes 5.
        if (!m_fNewerList)
            ++uw;
        if (uw >= 4)
            ++uw;
        m_eQuantity = static_cast<EQuantity>(uw);
    }
    // good() is also false once a read has run into the end of the stream, so a body cut short is
    // not reported as read.
    return is.good() ? 1 : 0;
}

std::int16_t CEquilReportData::WriteBody(std::ostream& os)
{
    CReport4170::WriteBody(os);
    WriteU8(os, eSettingsVersion);
    // A braced list in a range-for needs elements of one type, hence the casts of the enums. The
    // sequence is the one ReadBody expects.
    for (std::uint16_t uw :
         {m_fTable, m_fGraph, static_cast<std::uint16_t>(m_eQuantity), m_FirstCycle.GetValue(),
          m_CycleStep.GetValue(), m_Cycles.GetValue(), m_PointStep.GetValue(), m_fLines, m_fPoints,
          static_cast<std::uint16_t>(m_eOverlay)})
        WriteU16(os, uw);
    if (m_XAxis.Write(os) == 0 || m_YAxis.Write(os) == 0)
        return 0;
    return os.good() ? 1 : 0;
}

// --- summary --------------------------------------------------------------------------------

TFormatter<double> const& CSummaryReportData::GetQuantityFormatter(int i)
{
    // The index is the quantity number used for the flags and limits. Entries 7 to 9 use the
    // volume, density and specific gravity formatters a second time.
    static TFormatter<double> const* const s_apFormatter[eQuantityCount] = {
        &g_fmtKynVolume,         &g_fmtKynDensity,       &g_fmtKynSpecificGravity,
        &g_fmtKynPoreVolume,     &g_fmtKynConcentration, &g_fmtKynPercentPorosity,
        &g_fmtKynTemperature,    &g_fmtKynVolume,        &g_fmtKynDensity,
        &g_fmtKynSpecificGravity};
    // An index outside the table falls back to the volume formatter instead of reading past the
    // end.
    return *s_apFormatter[i >= 0 && i < eQuantityCount ? i : 0];
}

CSummaryReportData::CSummaryReportData()
{
    m_Limits.reserve(2 * eQuantityCount);
    // Limits are stored in pairs, the lower of quantity q at 2q and the upper at 2q + 1, so i / 2
    // finds the quantity: limits 6 and 7 belong to quantity 3. Clear and ReadBody assign by index
    // and need the vector at its full length.
    for (int i = 0; i < 2 * eQuantityCount; ++i)
        m_Limits.emplace_back(GetQuantityFormatter(i / 2));
}

CSummaryReportData::~CSummaryReportData() = default;

void CSummaryReportData::Clear()
{
    CReport4170::Clear();
    for (TFlags* p : {&m_anAverage, &m_anStdDev, &m_anCoefVar, &m_anLimitTest})
        p->fill(0);
    // By default only volume and density, quantities 0 and 1, show their average and standard
    // deviation.
    for (TFlags* p : {&m_anAverage, &m_anStdDev})
        (*p)[0] = (*p)[1] = 1;
    for (int i = 0; i < 2 * eQuantityCount; ++i)
        m_Limits[static_cast<std::size_t>(i)] =
            TFormattedNumeric<double>(GetQuantityFormatter(i / 2));
}

std::int16_t CSummaryReportData::ReadBody(std::istream& is)
{
    std::uint8_t ubSettings = 0;
    if (CReport4170::ReadBody(is) == 0 || !ReadSettingsVersion(is, eSettingsVersion, ubSettings))
        return 0;
    // Rebuilds a limit with the formatter of its quantity; a failed read leaves the old limit in
    // place.
    auto const readLimit = [&](int iLimit)
    {
        double d = 0;
        if (!ReadF64(is, d))
            return false;
        m_Limits[static_cast<std::size_t>(iLimit)] =
            TFormattedNumeric<double>(GetQuantityFormatter(iLimit / 2), d);
        return true;
    };
    TFlags* const apFlags[] = {&m_anAverage, &m_anStdDev, &m_anCoefVar, &m_anLimitTest};
    // From version 2 on, the flags and limits are stored in full and in today's order, so this
    // branch returns before the conversion below.
    if (ubSettings >= 2)
    {
        for (TFlags* p : apFlags)
            if (!ReadFlags(is, *p, eQuantityCount))
                return 0;
        for (int i = 0; i < 2 * eQuantityCount; ++i)
            if (!readLimit(i))
                return 0;
        return is.good() ? 1 : 0;
    }
    int const n = m_fNewerList ? 6 : 5;
    for (TFlags* p : apFlags)
        if (!ReadFlags(is, *p, n))
            return 0;
    // These are today's numbers of the quantities that version 1 stored, in stored order.
    // Porosity, 5, exists only in newer lists and comes before temperature, 6, which is last in
    // both. So 10 limits follow in an older list and 12 in a newer one.
    std::vector<int> quantities = {0, 1, 3, 4};
    if (m_fNewerList)
        quantities.push_back(5);
    quantities.push_back(6);
    for (int q : quantities)
        if (!readLimit(2 * q) || !readLimit(2 * q + 1))
            return 0;
    // The quantities that version 1 did not know take their formatters' whole range.
    for (int q : {2, 7, 8, 9})
    {
        TFormatter<double> const& f = GetQuantityFormatter(q);
        // Quantity 7, for example, gets its minimum in limit 14 and its maximum in limit 15.
        m_Limits[static_cast<std::size_t>(2 * q)] = TFormattedNumeric<double>(f, f.GetMinimum());
        m_Limits[static_cast<std::size_t>(2 * q + 1)] =
            TFormattedNumeric<double>(f, f.GetMaximum());
    }
    for (TFlags* p : apFlags)
        InsertSpecificGravityFlag(*p);
    return is.good() ? 1 : 0;
}

std::int16_t CSummaryReportData::WriteBody(std::ostream& os)
{
    CReport4170::WriteBody(os);
    WriteU8(os, eSettingsVersion);
    for (TFlags const* p : {&m_anAverage, &m_anStdDev, &m_anCoefVar, &m_anLimitTest})
        WriteFlags(os, *p);
    // The vector order, lower then upper for one quantity after another, is the order in which the
    // version 2 branch of ReadBody counts its limits.
    for (TFormattedNumeric<double> const& limit : m_Limits)
        WriteF64(os, limit.GetValue());
    return os.good() ? 1 : 0;
}

// --- tabular --------------------------------------------------------------------------------

CTabularReportData::CTabularReportData()
{
    CTabularReportData::Clear();
}

CTabularReportData::~CTabularReportData() = default;

void CTabularReportData::Clear()
{
    CReport4170::Clear();
    m_sTitle = CStr(static_cast<unsigned int>(eTextDefaultTitle));
    // The default columns are kinds 1, 2, 3 and so on; kind 0 is not among them.
    for (int i = 0; i < eColumnCount; ++i)
        m_aeColumn[static_cast<std::size_t>(i)] = static_cast<ETableColumn>(i + 1);
    for (TFlags* p : {&m_anAverage, &m_anStdDev, &m_anCoefVar})
        p->fill(0);
    for (TFlags* p : {&m_anAverage, &m_anStdDev})
        (*p)[0] = (*p)[1] = 1;
}

std::uint32_t CTabularReportData::GetSize()
{
    // The title varies in length and is measured separately; the constant covers the fixed part,
    // so it must grow with any field added to WriteBody.
    return 78 + static_cast<std::uint32_t>(m_sTitle.GetStoredSize());
}

std::int16_t CTabularReportData::ReadBody(std::istream& is)
{
    std::uint8_t ubSettings = 0;
    if (CReport4170::ReadBody(is) == 0 || !ReadSettingsVersion(is, eSettingsVersion, ubSettings))
        return 0;
    // Before version 3 the title was stored as ASCII text, with eAnsiTitle passed as its size. The
    // wrong reader would leave the stream at the wrong place for the columns.
    if (ubSettings >= 3)
        m_sTitle.Read(is);
    else
        m_sTitle.ReadAscii(is, eAnsiTitle);
    // The title readers' results are not used, so the stream itself is tested before the columns
    // are read.
    if (!is)
        return 0;
    for (ETableColumn& e : m_aeColumn)
        if (!ReadEnum(is, e))
            return 0;
    // Version 1 stored six flags per group with a newer list and five with an older one; reading
    // more would run into the next group.
    int const n = ubSettings >= 2 ? eQuantityCount : (m_fNewerList ? 6 : 5);
    for (TFlags* p : {&m_anAverage, &m_anStdDev, &m_anCoefVar})
        if (!ReadFlags(is, *p, n))
            return 0;
    if (ubSettings == 1)
    {
        // Version 1 knew neither the specific gravity (column 6 on) nor its deviation (16 on).
        for (ETableColumn& e : m_aeColumn)
        {
            std::uint16_t uw = e;
            // The first step moves a kind into numbering that has the specific gravity, and the
            // second tests that new number. A stored 5 stays 5, 6 becomes 7, 14 becomes 15, and 15
            // becomes 16 and then 17. Testing 16 first would leave the stored 15 at 16, the
            // deviation that version 1 did not have.
            if (uw >= 6)
                ++uw;
            if (uw >= 16)
                ++uw;
            e = static_cast<ETableColumn>(uw);
        }
        for (TFlags* p : {&m_anAverage, &m_anStdDev, &m_anCoefVar})
            InsertSpecificGravityFlag(*p);
    }
    return is.good() ? 1 : 0;
}

std::int16_t CTabularReportData::WriteBody(std::ostream& os)
{
    CReport4170::WriteBody(os);
    WriteU8(os, eSettingsVersion);
    m_sTitle.Write(os);
    for (ETableColumn e : m_aeColumn)
        WriteU16(os, e);
    for (TFlags const* p : {&m_anAverage, &m_anStdDev, &m_anCoefVar})
        WriteFlags(os, *p);
    return os.good() ? 1 : 0;
}

// --- trend plot -----------------------------------------------------------------------------

void CTrendPlotData::SetGraphRangeFormatter(NTrendPlot::EYAxis eY)
{
    // The formatter is replaced on the class, so the choice reaches beyond this plot, and the plot
    // cleared or read last decides it.
    if (TFormatter<double> const* pFormatter = QuantityFormatter(eY))
        DGraphRange::ReplaceFormatter(*pFormatter);
}

CTrendPlotData::CTrendPlotData()
{
    CTrendPlotData::Clear();
}

CTrendPlotData::~CTrendPlotData() = default;

void CTrendPlotData::Clear()
{
    CReport4170::Clear();
    m_eXAxis = NTrendPlot::eXMinutes;
    m_eYAxis = NTrendPlot::eYDensity;
    m_eOverlay = NTrendPlot::eYOverlayFiles;
    m_fMeanLine = 1;
    m_fReferenceLine = 0;
    m_fSigmaLines = 0;
    m_fLimitLines = 0;
    // The defaults of the range formatter as it was before this plot's Y quantity.
    m_ReferenceValue = DGraphRange();
    m_Limit1 = DGraphRange();
    m_Limit2 = DGraphRange();
    m_NSigma = DNSigma(3);
    m_fLines = 1;
    m_fPoints = 1;
    m_XAxis.Clear();
    m_YAxis.Clear();
    // This comes last because the ranges above are meant to be built under the earlier formatter.
    SetGraphRangeFormatter(m_eYAxis);
}

std::uint32_t CTrendPlotData::GetSize()
{
    return 54 + m_XAxis.GetSize() + m_YAxis.GetSize();
}

std::int16_t CTrendPlotData::ReadBody(std::istream& is)
{
    std::uint8_t ubSettings = 0;
    if (CReport4170::ReadBody(is) == 0 || !ReadSettingsVersion(is, eSettingsVersion, ubSettings))
        return 0;
    // The factor is read into a plain double because m_NSigma has its own formatter and is not a
    // DGraphRange. It is assigned only after the whole chain has succeeded.
    double dSigma = 0;
    if (!ReadEnum(is, m_eXAxis) || !ReadEnum(is, m_eYAxis) || !ReadEnum(is, m_eOverlay) ||
        !ReadU16(is, m_fMeanLine) || !ReadU16(is, m_fReferenceLine) ||
        !ReadU16(is, m_fSigmaLines) || !ReadU16(is, m_fLimitLines) ||
        !ReadRange(is, m_ReferenceValue) || !ReadRange(is, m_Limit1) || !ReadRange(is, m_Limit2) ||
        !ReadF64(is, dSigma) || !ReadU16(is, m_fLines) || !ReadU16(is, m_fPoints) ||
        m_XAxis.Read(is) == 0 || m_YAxis.Read(is) == 0)
        return 0;
    m_NSigma = DNSigma(dSigma);
    if (ubSettings == 1)
    {
        // Version 1 had no specific gravity among the Y quantities.
        for (NTrendPlot::EYAxis* p : {&m_eYAxis, &m_eOverlay})
            if (*p >= 4)
                *p = static_cast<NTrendPlot::EYAxis>(*p + 1);
    }
    // This must follow the renumbering: a version 1 body with Y quantity 4 now holds 5, and the
    // formatter has to suit the new number.
    SetGraphRangeFormatter(m_eYAxis);
    return is.good() ? 1 : 0;
}

std::int16_t CTrendPlotData::WriteBody(std::ostream& os)
{
    CReport4170::WriteBody(os);
    WriteU8(os, eSettingsVersion);
    for (std::uint16_t uw :
         {static_cast<std::uint16_t>(m_eXAxis), static_cast<std::uint16_t>(m_eYAxis),
          static_cast<std::uint16_t>(m_eOverlay), m_fMeanLine, m_fReferenceLine, m_fSigmaLines,
          m_fLimitLines})
        WriteU16(os, uw);
    // The reference value, the two limits and the sigma factor are written as doubles between the
    // two groups of 16-bit values, just where ReadBody looks for them.
    for (double d : {m_ReferenceValue.GetValue(), m_Limit1.GetValue(), m_Limit2.GetValue(),
                     m_NSigma.GetValue()})
        WriteF64(os, d);
    WriteU16(os, m_fLines);
    WriteU16(os, m_fPoints);
    if (m_XAxis.Write(os) == 0 || m_YAxis.Write(os) == 0)
        return 0;
    return os.good() ? 1 : 0;
}
} // namespace NKyn
