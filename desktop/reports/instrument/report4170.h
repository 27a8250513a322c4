// The instrument's report records: NKyn::CReport4170, the base of every report a sample of
// this instrument produces (at once a stored settings record in the sample's report list and
// the report's behaviour), and the four records that carry settings of their own. The
// working classes of each report derive from them (reportentries4170.h, summaryreport.h).
// The report list owns its records.
//
// Stored form (little-endian): u8 record version 1, u16 selection flag; a record with
// settings goes on with a settings version byte and its fields (GetSize of each):
//
//   CReport4170         3
//   CEquilReportData    66: settings 2, 10 x u16, X and Y axis options
//   CSummaryReportData  244: settings 2, 4 x 10 x u16 flags, 20 x f64 limits
//   CTabularReportData  78 + title: settings 3, CStr title, 7 x u16 columns, 3 x 10 x u16
//   CTrendPlotData      96: settings 2, 7 x u16, 4 x f64, 2 x u16, X and Y axis options
//
// Older settings versions are read (see the readers); the newest is always written. Stored
// enumerations and flags are kept as they are: an unknown quantity formats as a number.
#pragma once

#include "formattednumeric.h"
#include "graphaxisoptions.h"
#include "instrumentquantities.h"
#include "report.h"

#include <array>
#include <cstdint>
#include <vector>

class CContainer;
class CReportDataItemBase;
class CReportModel;
class CReportTypeData;

// The n of the trend plot's sigma lines.
class DNSigma : public TFormattedNumeric<double>
{
public:
    DNSigma();
    explicit DNSigma(double d);
};

namespace NTrendPlot
{
enum EXAxis : std::uint16_t
{
    eXCycle = 0,
    eXMinutes = 1,
    eXTemperature = 2
};
enum EYAxis : std::uint16_t
{
    eYP1 = 0,
    eYP2 = 1,
    eYVolume = 2,
    eYDensity = 3,
    eYSpecificGravity = 4,
    eYPoreVolume = 5,
    eYConcentration = 6,
    eYPorosity = 7,
    eYTemperature = 8,
    eYAsphaltVolume = 9,
    eYAsphaltDensity = 10,
    eYAsphaltSpecificGravity = 11,
    eYOverlayFiles = 12,
    eYNone = 13
};
} // namespace NTrendPlot

namespace NKyn
{
class CSample4170;

// Column kinds of the tabular report, 0 to 25.
enum ETableColumn : std::uint16_t
{
};
enum EQuantity : std::uint16_t
{
    eQuantityP1 = 0,
    eQuantityP2 = 1,
    eQuantityDensity = 3
};
enum EOverlay : std::uint16_t
{
    eOverlayCycles = 0,
    eOverlaySamples = 1
};

inline CStr TextOf(unsigned int uiId)
{
    return CStr(uiId);
}

// The value texts of the report enumerations; an unknown value gives text 3433.
CStr GetTableColumnValueText(ETableColumn e);
CStr GetEquilQuantityValueText(EQuantity e);
CStr GetOverlayModeValueText(EOverlay e);
CStr GetTrendXQuantityValueText(NTrendPlot::EXAxis e);
CStr GetTrendYQuantityValueText(NTrendPlot::EYAxis e);

class CReport4170 : public CBaseReport
{
public:
    enum : unsigned int
    {
        eTextType = 3520,
        eTextNewerList = 24068,
        eTextNameSuffix = 3611
    };
    enum : int
    {
        eLeft = 75,
        eRight = 775
    };

    CReport4170() = default;
    ~CReport4170() override;

    CStr GetTypeName() override { return CStr(L"NKyn::CReport4170"); }

    // Appends the report's items for one instance (GetSectionCount) to the report type,
    // the first linked after pPrevious (links reset without one); returns the last item.
    virtual CReportDataItemBase* BuildReportItems(int iInstance, CSample4170& sample,
                                                  CReportTypeData* pReportType, CReportModel& model,
                                                  CReportDataItemBase* pPrevious);
    // One of the report's interactive editors (GetPageCount of them); false when none opened.
    virtual bool OpenInteractiveEditor(CContainer* /*pFrame*/, CSample4170& /*sample*/,
                                       int /*iIndex*/)
    {
        return false;
    }
    // Work a report needs before its items are built from this sample (a user report's
    // scripts, which may ask about an untrusted one only with fMayAsk); nothing by default.
    virtual bool NeedsPreparation() const { return false; }
    virtual void Prepare(CSample4170& /*sample*/, bool /*fMayAsk*/) {}

    // Set by the list reader before each read: the list was stored in version 2 or later.
    bool m_fNewerList = false;
    // " 2" for the second of two reports of one name in a list; set by the list.
    CStr m_sNameSuffix;

protected:
    CReport4170(CReport4170 const&) = default;
    CReport4170& operator=(CReport4170 const&) = default;
};

class CEquilReportData : public CReport4170
{
public:
    enum : std::uint8_t
    {
        eSettingsVersion = 2
    };

    CEquilReportData();
    ~CEquilReportData() override;

    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    std::uint16_t m_fTable = 0;
    std::uint16_t m_fGraph = 1;
    EQuantity m_eQuantity = eQuantityP2;
    UKynCycle m_FirstCycle;
    UKynCycle m_CycleStep;
    UKynEquilReportCycles m_Cycles;
    UKynEquilReportPoints m_PointStep;
    std::uint16_t m_fLines = 1;
    std::uint16_t m_fPoints = 1;
    EOverlay m_eOverlay = eOverlayCycles;
    CGraphAxisOptions m_XAxis;
    CGraphAxisOptions m_YAxis;
};

class CSummaryReportData : public CReport4170
{
public:
    enum : int
    {
        eQuantityCount = 10
    };
    enum : std::uint8_t
    {
        eSettingsVersion = 2
    };
    enum : std::uint32_t
    {
        eStoredSize = 244
    };
    using TFlags = std::array<std::uint16_t, eQuantityCount>;

    // Flags all 0 and the limits at their formatters' defaults; Clear gives the defaults.
    CSummaryReportData();
    ~CSummaryReportData() override;

    void Clear() override;
    std::uint32_t GetSize() override { return eStoredSize; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    // The formatter of quantity i's values and limits.
    static TFormatter<double> const& GetQuantityFormatter(int i);
    TFormattedNumeric<double>& GetLowerLimit(int i) { return m_Limits[2 * i]; }
    TFormattedNumeric<double>& GetUpperLimit(int i) { return m_Limits[2 * i + 1]; }

    TFlags m_anAverage{};
    TFlags m_anStdDev{};
    TFlags m_anCoefVar{};
    TFlags m_anLimitTest{};
    // Lower then upper limit of quantity 0, then of quantity 1, and so on.
    std::vector<TFormattedNumeric<double>> m_Limits;
};

class CTabularReportData : public CReport4170
{
public:
    enum : int
    {
        eColumnCount = 7,
        eQuantityCount = 10,
        eAnsiTitle = 41
    };
    enum : std::uint8_t
    {
        eSettingsVersion = 3
    };
    enum : unsigned int
    {
        eTextDefaultTitle = 23745
    };
    using TFlags = std::array<std::uint16_t, eQuantityCount>;

    CTabularReportData();
    ~CTabularReportData() override;

    CStr GetName() override { return m_sTitle; }
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    CStr m_sTitle;
    std::array<ETableColumn, eColumnCount> m_aeColumn{};
    TFlags m_anAverage{};
    TFlags m_anStdDev{};
    TFlags m_anCoefVar{};
};

class CTrendPlotData : public CReport4170
{
public:
    enum : std::uint8_t
    {
        eSettingsVersion = 2
    };

    CTrendPlotData();
    ~CTrendPlotData() override;

    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    // The shared graph-range formatter becomes a copy of the Y quantity's.
    static void SetGraphRangeFormatter(NTrendPlot::EYAxis eY);

    NTrendPlot::EXAxis m_eXAxis = NTrendPlot::eXMinutes;
    NTrendPlot::EYAxis m_eYAxis = NTrendPlot::eYDensity;
    NTrendPlot::EYAxis m_eOverlay = NTrendPlot::eYOverlayFiles;
    std::uint16_t m_fMeanLine = 1;
    std::uint16_t m_fReferenceLine = 0;
    std::uint16_t m_fSigmaLines = 0;
    std::uint16_t m_fLimitLines = 0;
    DGraphRange m_ReferenceValue;
    DGraphRange m_Limit1;
    DGraphRange m_Limit2;
    DNSigma m_NSigma;
    std::uint16_t m_fLines = 1;
    std::uint16_t m_fPoints = 1;
    CGraphAxisOptions m_XAxis;
    CGraphAxisOptions m_YAxis;
};

// Flags of stored versions without the specific-gravity quantity: elements 2 to 8 move up
// one place and 2 becomes 0.
void InsertSpecificGravityFlag(std::array<std::uint16_t, 10>& flags);
} // namespace NKyn
