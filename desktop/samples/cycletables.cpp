/*
 * Turns the collected data of an analysed sample into report tables: the cell and expansion
 * volumes, one row per cycle, and the pressure readings of each equilibration trace.
 * AddCollectedDataTables checks the sample, asks an installed reader which tables are wanted and
 * calls the exporters in turn. Each exporter takes the last report item and returns the new last
 * one, or the one it was given when it has nothing to add, so calls can be chained freely. Values
 * stay in base units until a cell is written, where they are converted and formatted by helpers
 * set up once per table.
 */
#include "cycletables.h"

#include "calcdensora.h"
#include "collecteddata4170.h"
#include "hookregistry.h"
#include "numbertext.h"
#include "parametertable.h"
#include "reporttable.h"
#include "samplebase.h"
#include "seqsegment.h"

#include <iterator>
#include <utility>
#include <vector>

namespace NKyn
{
namespace
{
enum : unsigned int
{
    eTextP1 = 23087,
    eTextP2 = 23089,
    eTextRepeatCycles = 23226,
    eTextRepeatSecond = 23227,
    eTextCycles = 23228,
    eTextTimeHeading = 23230,
    eTextP1Heading = 23231,
    eTextP2Heading = 23232,
    eTextVolumeHeading = 23233,
    eTextTemperatureHeading = 23234,
    eTextSetName = 23237,
    eTextCellVolume = 23238,
    eTextExpansionVolume = 23239,
    eTextReadings = 23240,
    eTextCycleNumber = 23241,
    eTextCycleTime = 23242,
    eTextTraceTitle = 23820
};
constexpr int nLeft = 75;
constexpr int nRight = 775;
constexpr std::uint16_t uwSampleType = 1401;

// Null until a reader is installed, and while it is null AddCollectedDataTables adds no tables.
// The registration below publishes this variable's address under a name, so it can also be set
// that way.
TCollDataExportReader s_pfnReader = nullptr;
NHooks::CRegistration const s_hookCollDataExportReader("SetCollDataExportReader", &s_pfnReader);

// The cells' texts as the formats "%f" and "%u:%02u" give them under the program's global
// locale, whose punctuation is read once per table instead of a format being built per
// cell; what the direct digits decline goes through the format.
class CCellTexts
{
public:
    // A default-constructed std::locale is a copy of the global one at this moment. The direct
    // path keeps using that punctuation even if the global locale changes while the object lives.
    CCellTexts() : m_Punct(SNumberPunct::Of(std::locale())) {}

    CStr Fixed(double d) const
    {
        // Built on the first call and shared afterwards. The precision of 6 matches the default of
        // "%f", so both paths give 1.5 six decimals.
        static SFormatSpec const s_Spec = []
        {
            SFormatSpec spec;
            spec.m_iPrecision = 6;
            return spec;
        }();
        std::wstring s;
        if (NNumberText::WriteDirect(d, s_Spec, m_Punct, s))
            return CStr(std::move(s));
        return CStr(MakeFormat(L"%f") % d);
    }

    CStr Count(std::uint32_t ul) const
    {
        std::wstring s;
        // Widening to long long keeps the full unsigned range; a 32-bit signed type would turn
        // counts above 2147483647 negative.
        if (NNumberText::WriteDirect(static_cast<long long>(ul), SFormatSpec{}, m_Punct, s))
            return CStr(std::move(s));
        return CStr(MakeFormat(L"%u") % ul);
    }

    // Minutes are not folded into hours: 125 seconds give 2:05, and 3725 seconds give 62:05.
    CStr MinutesSeconds(std::uint32_t ulSeconds) const
    {
        std::uint32_t const ulRest = ulSeconds % 60;
        std::wstring s;
        // Grouping could reach the padded seconds too; such a locale takes the format.
        if (!m_Punct.m_sGrouping.empty() ||
            !NNumberText::WriteDirect(static_cast<long long>(ulSeconds / 60), SFormatSpec{},
                                      m_Punct, s))
            return CStr(MakeFormat(L"%u:%02u") % (ulSeconds / 60) % ulRest);
        // The rest is at most 59, so two digits suffice and each is a single character: 5 becomes
        // '0' and '5'.
        wchar_t const aSeconds[] = {L':', static_cast<wchar_t>(L'0' + ulRest / 10),
                                    static_cast<wchar_t>(L'0' + ulRest % 10)};
        // Room for the whole text at once, not a regrowth for the seconds.
        s.reserve(s.size() + std::size(aSeconds));
        s.append(aSeconds, std::size(aSeconds));
        return CStr(std::move(s));
    }

private:
    SNumberPunct m_Punct;
};

// A formatter's conversion to its display unit, as TFormatter::ToDisplayUnit converts,
// with the units chosen looked up once per table instead of once per cell.
class CDisplayUnit
{
public:
    // Keeps pointers to the formatter's quantity kinds, which must outlive this object, along with
    // the unit each has now. A unit switched later is not noticed.
    explicit CDisplayUnit(TFormatter<double> const& formatter)
    {
        for (CQuantityKind const* pKind : formatter.GetQuantity().GetKinds())
            m_aUnits.emplace_back(pKind, pKind->GetUnit());
    }

    double operator()(double dBase) const
    {
        // The conversions are chained in the order of the kinds, each working on the result of the
        // one before. With no kinds the value comes back unchanged.
        double d = dBase;
        for (auto const& [pKind, nUnit] : m_aUnits)
            d = pKind->ToUnit(d, nUnit);
        return d;
    }

private:
    std::vector<std::pair<CQuantityKind const*, std::int16_t>> m_aUnits;
};

CStr WithArgument(unsigned int uiTextId, CStr const& sArgument)
{
    // The text resource serves as the format string, so it needs a placeholder for the argument.
    return CStr(MakeFormat(CStr(uiTextId)) % sArgument.Text());
}

// Numbers of a cycle table line up as the value column of a label table does.
void FlagNumberColumn(STableColumnInfo* pInfo)
{
    // Clears bit 0x02 and sets 0x04 while keeping the other bits: 0x03 becomes 0x05. A column
    // without info is passed over.
    if (pInfo)
        pInfo->m_byFlags = static_cast<std::uint8_t>((pInfo->m_byFlags & ~0x02u) | 0x04u);
}
} // namespace

void SetCollDataExportReader(TCollDataExportReader pfnReader)
{
    // Replaces any earlier reader; passing null switches the tables off again.
    s_pfnReader = pfnReader;
}

CReportDataItemBase* AddCollectedDataTables(CCollectedData4170& data, CReportModel& model,
                                            CReportTypeData* pReportType, CExportOptions* pOptions,
                                            CReportDataItemBase* pPrevious)
{
    // Both tests are needed: the cast gives access to the sample's status, and the type id narrows
    // it to type 1401. A missing parent makes the cast yield null, so IsType is not reached.
    auto const* pSample = dynamic_cast<CSampleBase const*>(data.GetParent());
    if (!pSample || !data.GetParent()->IsType(uwSampleType))
        return pPrevious;
    // Samples not yet analysed and data without cycles leave the report as it was, before the
    // export options are even looked at.
    if (pSample->GetStatus() == CSampleBase::eStatusNotAnalysed || data.GetCycleCount() == 0)
        return pPrevious;
    SCollDataExportFlags flags;
    // The flags count only if the reader returns true; otherwise nothing is exported, whatever it
    // may have put in them.
    if (!s_pfnReader || !s_pfnReader(pOptions, flags))
        return pPrevious;
    CReportDataItemBase* pLast = pPrevious;
    if (flags.m_afInstrument[0])
        pLast = ExportCycleTables(data, pReportType, model, flags.m_fLabels, pLast);
    // Index 0 of the flags stands for the cycle tables, while 1 and 2 are used both as index and
    // as the trace kind handed on. The first kind's tables thus come before the second's.
    for (std::uint16_t uwKind = 1; uwKind <= 2; ++uwKind)
        if (flags.m_afInstrument[uwKind])
            pLast =
                ExportEquilibrationTraces(data, uwKind, pReportType, model, flags.m_fLabels, pLast);
    return pLast;
}

CReportDataItemBase* ExportCycleTables(CCollectedData4170 const& data, CReportTypeData* pReportType,
                                       CReportModel& model, bool fLabels,
                                       CReportDataItemBase* pPrevious)
{
    // A table without a report type would die with its writer.
    if (!pReportType)
        return pPrevious;
    // Made once and used for both cycle sets, so all volumes in the report rest on the same
    // calculation inputs.
    CCalcDensoraCore const calculator = data.MakeVolumeCalculator();
    DKynCellVolume const& cell = data.GetCellVolume();
    DKynExpansionVolume const& expansion = data.GetExpansionVolume();
    // Converted by each quantity's own formatter, so that the numbers agree with the unit labels
    // printed beside them below.
    double const dCell = cell.GetFormatter().ToDisplayUnit(cell.GetValue());
    double const dExpansion = expansion.GetFormatter().ToDisplayUnit(expansion.GetValue());
    CReportDataItemBase* pLast = pPrevious;
    CCellTexts const texts;
    // With labels, the set name and both volumes appear as captioned rows with units. Without
    // them, a bare table of two cells holds just the two volumes, cell volume first, and the set
    // name is left out.
    if (fLabels)
    {
        CParameterTable table(true, pReportType, &pLast, CStr(), nLeft, nRight, model);
        table.AddRowById(eTextSetName, data.GetSelectedSetName());
        table.AddRowById(eTextCellVolume,
                         CStr(MakeFormat(L"%f %s") % dCell % cell.GetUnitLabel().Text()));
        table.AddRowById(eTextExpansionVolume,
                         CStr(MakeFormat(L"%f %s") % dExpansion % expansion.GetUnitLabel().Text()));
        pLast = table.GetTable();
    }
    else
    {
        CColumnTable table(false, pReportType, &pLast, CStr(), 2, nLeft, nRight, model);
        table.SetColumnHeading(0, CStr());
        table.SetColumnHeading(1, CStr());
        table.AddCellText(0, texts.Fixed(dCell));
        table.AddCellText(1, texts.Fixed(dExpansion));
        pLast = table.GetTable();
    }
    CCollectedData4170::SCycleSet const& analysis = data.GetAnalysisSet();
    // A repeat analysis yields two cycle tables, first the analysis set and then the repeat set,
    // each with its own title. Any other type yields the first alone, under the plain cycles
    // title.
    bool const fRepeat = data.GetAnalysisType() == CCollectedData4170::eAnalysisTypeRepeat;
    pLast = WriteCycleTable(calculator, pReportType, model, fLabels, pLast,
                            fRepeat ? eTextRepeatCycles : eTextCycles, analysis.m_Elapsed,
                            analysis.m_P1, analysis.m_P2, analysis.m_Temperature);
    if (fRepeat)
    {
        CCollectedData4170::SCycleSet const& repeat = data.GetRepeatSet();
        pLast = WriteCycleTable(calculator, pReportType, model, fLabels, pLast, eTextRepeatSecond,
                                repeat.m_Elapsed, repeat.m_P1, repeat.m_P2, repeat.m_Temperature);
    }
    return pLast;
}

CReportDataItemBase* WriteCycleTable(CCalcDensoraCore const& calculator,
                                     CReportTypeData* pReportType, CReportModel& model,
                                     bool fLabels, CReportDataItemBase* pPrevious,
                                     unsigned int uiTitleId,
                                     CNumVector<std::uint32_t> const& elapsed,
                                     CNumVector<float> const& p1, CNumVector<float> const& p2,
                                     CNumVector<float> const& temperature)
{
    std::uint32_t const ulCount = elapsed.Size();
    // The four vectors are read with one index, so differing lengths would read past the end of a
    // shorter one; such a set gets no table. Four empty vectors do pass, giving a table with
    // headings and no rows.
    if (!pReportType || p1.Size() != ulCount || p2.Size() != ulCount ||
        temperature.Size() != ulCount)
        return pPrevious;
    TFormatter<double> const& pressure = g_fmtKynFillPressure;
    TFormatter<double> const& volume = g_fmtKynVolume;
    TFormatter<double> const& degrees = g_fmtKynTemperature;
    CReportDataItemBase* pLast = pPrevious;
    CColumnTable table(fLabels, pReportType, &pLast, CStr(uiTitleId), 5, nLeft, nRight, model);
    table.SetColumnHeading(0, CStr(eTextTimeHeading));
    table.SetColumnHeading(1, WithArgument(eTextP1Heading, pressure.GetUnitLabel()));
    table.SetColumnHeading(2, WithArgument(eTextP2Heading, pressure.GetUnitLabel()));
    table.SetColumnHeading(3, WithArgument(eTextVolumeHeading, volume.GetUnitLabel()));
    table.SetColumnHeading(4, WithArgument(eTextTemperatureHeading, degrees.GetUnitLabel()));
    for (int i = 0; i < 5; ++i)
        FlagNumberColumn(table.GetColumnInfo(i));
    table.ReserveRows(ulCount);
    // The texts and converters are prepared outside the loop because locale and unit lookups would
    // otherwise be repeated for every cell.
    CCellTexts const texts;
    CDisplayUnit const toPressure(pressure);
    CDisplayUnit const toVolume(volume);
    CDisplayUnit const toDegrees(degrees);
    for (std::uint32_t ul = 0; ul < ulCount; ++ul)
    {
        table.AddCellText(0, texts.MinutesSeconds(elapsed[ul]));
        table.AddCellText(1, texts.Fixed(toPressure(p1[ul])));
        table.AddCellText(2, texts.Fixed(toPressure(p2[ul])));
        // The volume is computed from the pressures as stored, not from the converted ones in the
        // neighbouring columns. Only the result is converted, so the user's pressure unit cannot
        // affect it.
        table.AddCellText(3, texts.Fixed(toVolume(calculator.Volume(p1[ul], p2[ul]))));
        table.AddCellText(4, texts.Fixed(toDegrees(temperature[ul])));
    }
    return table.GetTable();
}

CReportDataItemBase* ExportEquilibrationTraces(CCollectedData4170& data, std::uint16_t uwKind,
                                               CReportTypeData* pReportType, CReportModel& model,
                                               bool fLabels, CReportDataItemBase* pPrevious)
{
    // Kinds other than P1 and P2 are refused here, so the choices of title and heading below can
    // treat everything that is not P1 as P2.
    if (!pReportType ||
        (uwKind != CCollectedData4170::eKindP1 && uwKind != CCollectedData4170::eKindP2))
        return pPrevious;
    // Old parts hold P2 traces only, without kinds.
    if (!data.HasTraceSegment() || (uwKind == CCollectedData4170::eKindP1 && !data.HasTraceKinds()))
        return pPrevious;
    // Parts without kinds are read with 0 in place of a kind. By this point the request can only
    // be for P2 in that case, so the titles still fit.
    std::uint16_t const uwWanted = data.HasTraceKinds() ? uwKind : 0;
    // The segment is opened once and the same reader is passed to every ReadTraceRecord call,
    // which lets the loop take one matching record after another.
    std::shared_ptr<CReadSegment> pReader = data.OpenTraceSegment();
    if (!pReader)
        return pPrevious;
    CStr const sTitle = WithArgument(
        eTextTraceTitle, CStr(uwKind == CCollectedData4170::eKindP1 ? eTextP1 : eTextP2));
    TFormatter<double> const& pressure = g_fmtKynFillPressure;
    CStr const sHeading =
        WithArgument(uwKind == CCollectedData4170::eKindP1 ? eTextP1Heading : eTextP2Heading,
                     pressure.GetUnitLabel());
    CReportDataItemBase* pLast = pPrevious;
    CCellTexts const texts;
    CDisplayUnit const toPressure(pressure);
    for (;;)
    {
        // A record that is not found ends the loop. If that happens on the first read, no table
        // has been made and pPrevious is returned unchanged.
        SEquilibrationTrace const trace = data.ReadTraceRecord(*pReader, uwWanted);
        if (!trace.m_fFound)
            break;
        // Cycles are counted from 0 in the record and from 1 in the report. Widening before the
        // addition keeps 65535 from wrapping: it becomes 65536.
        std::uint32_t const ulCycle = std::uint32_t(trace.m_uwCycle) + 1;
        if (fLabels)
        {
            CParameterTable table(true, pReportType, &pLast, sTitle, nLeft, nRight, model);
            table.AddNumberRowById(eTextReadings, 0, trace.m_Readings.Size());
            table.AddNumberRowById(eTextCycleNumber, 0, ulCycle);
            table.AddRowById(eTextCycleTime, texts.MinutesSeconds(trace.m_ulTime));
            pLast = table.GetTable();
        }
        else
        {
            CColumnTable table(false, pReportType, &pLast, sTitle, 2, nLeft, nRight, model);
            table.SetColumnHeading(0, CStr());
            table.SetColumnHeading(1, CStr());
            // The cells fill two rows of two columns: the number of readings with a blank beside
            // it, then the cycle number and its time. The blank keeps the second column in step,
            // so that the time stands next to its cycle.
            table.AddCellText(0, texts.Count(trace.m_Readings.Size()));
            table.AddCellText(1, CStr());
            table.AddCellText(0, texts.Count(ulCycle));
            table.AddCellText(1, texts.MinutesSeconds(trace.m_ulTime));
            pLast = table.GetTable();
        }
        // Follows the trace's summary table, since pLast was moved on in both branches. Only the
        // first of its three columns receives readings; the others have blank headings and no
        // cells.
        CColumnTable readings(fLabels, pReportType, &pLast, CStr(), 3, nLeft, nRight, model);
        readings.SetColumnHeading(0, sHeading);
        readings.SetColumnHeading(1, CStr());
        readings.SetColumnHeading(2, CStr());
        for (std::uint32_t ul = 0; ul < trace.m_Readings.Size(); ++ul)
            readings.AddCellText(0, texts.Fixed(toPressure(trace.m_Readings[ul])));
        // Moves the chain on, so the next trace's summary is placed after these readings.
        pLast = readings.GetTable();
    }
    return pLast;
}
} // namespace NKyn
