// The SPC report types, kept in the report list of the SPC options: CSPCReport is their base
// (variables are resolved through the options' variable list), CSPCGraphSet one page of up
// to three control charts or correlation graphs with their control data, CSPCTabularReport
// the table of every sample's values. Each is a segment of the options file under its
// report id. Their pages come with the charts and the tabular report; here are their records.
//
// Control data (37 bytes): u8 version 1, u16 limit mode, u16 centre mode, f64 centre, N
// sigma, upper and lower limit.
// Graph set (208 bytes with plain axis options): u8 version 1, u16 calculation, u16 sort,
// u16 x variable, x axis options, 3 x u16 y variables, 3 y axis options, 3 control data.
// Tabular report: u8 version 1, u16 sort, u32 count, count x u16 ids ascending.
#pragma once

#include "formattednumeric.h"
#include "graphaxisoptions.h"
#include "reportlist.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <vector>

class CBaseSPCVariable;
class CContainer;
class CReportGraphData;
class CReportModel;
class CReportTableData;
class CReportTypeData;
class CSPCAllData;
class CSPCReportOpt;
class CVXBaseView;
class CSPCSampleList;

namespace NSPC
{
// The x axis of a control chart and the order of the samples.
enum ESort : std::uint16_t
{
    eSortTime = 0,
    eSortFileName = 1,
    eSortYear = 2,
    eSortMinutes = 3,
    eSortDays = 4
};
} // namespace NSPC

class CSPCReport : public CReportTypeBase
{
public:
    enum : int
    {
        eOptionKey = 26
    };

    explicit CSPCReport(CCoordSubset* pParent);
    CSPCReport(CFileManager* pHub, CFileSpec const& path, int iMode);
    ~CSPCReport() override;

    // None when the parent is not SPC options or its list lacks the id.
    std::shared_ptr<CBaseSPCVariable> FindVariable(std::uint16_t uwId) const;
    // The list text of the variable, else that of the list's id-0 entry.
    CStr GetVariableText(std::uint16_t uwId) const;
    CSPCReportOpt* GetOptions() const;

    using CReportTypeBase::GetName;
    CStr& GetName(CStr& sOut) override;
    CStr GetPageTitle(int iIndex) override;
    int HasEditor() override { return 1; }
    int GetPageCount() override { return 1; }
    int GetSectionCount() override { return GetPageCount(); }
    using CCoordSubset::OpenEditor;
    // Makes this report's editor form in the frame; false when the program lacks its form.
    virtual bool OpenEditor(CContainer* pFrame) = 0;
    // Fills one page of the report from the store; the sample list is not read.
    virtual void GenerateReport(int iPage, CSPCAllData const& data, CSPCSampleList const* pSamples,
                                CReportModel& model, CReportTypeData* pPage) = 0;
};

class CSPCControlData : public CDataContainer
{
public:
    enum ECenter : std::uint16_t
    {
        eCenterNone = 0,
        eCenterMean = 1,
        eCenterStored = 2
    };
    enum ELimit : std::uint16_t
    {
        eLimitNone = 0,
        eLimitSigma = 1,
        eLimitStored = 2
    };
    enum : std::uint32_t
    {
        eStoredSize = 37
    };

    CSPCControlData();
    CSPCControlData(CSPCControlData const& other);
    CSPCControlData& operator=(CSPCControlData const& other);
    ~CSPCControlData() override;

    void Clear() override;
    std::uint32_t GetSize() override { return eStoredSize; }
    // The dialog of graph iSlot (1 to 3) on this record; the values stay as they were unless
    // it ends with OK.
    bool Edit(CVXBaseView* pParent, int iSlot);
    // The graph set judges the stream.
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    std::uint16_t m_uwLimit = eLimitNone;
    std::uint16_t m_uwCenter = eCenterNone;
    TFormattedNumeric<double> m_Center;
    TFormattedNumeric<double> m_NSigma;
    TFormattedNumeric<double> m_Upper;
    TFormattedNumeric<double> m_Lower;
};

// A control chart's numbers: the sample deviation (n - 1), 0 for one value or none; the
// variation 0 for a zero mean.
struct SSPCChartStatistics
{
    std::size_t m_nCount = 0;
    double m_dMean = 0.0;
    double m_dStdDev = 0.0;
    double m_dCoefVar = 0.0;
    static SSPCChartStatistics Of(std::span<double const> values);
};

// The least-squares line y = slope x + intercept of a correlation graph: slope 0 without
// spread in x, r 0 without spread in x or y.
struct SSPCCorrelation
{
    std::size_t m_nCount = 0;
    double m_dSlope = 0.0;
    double m_dIntercept = 0.0;
    double m_dR = 0.0;
    static SSPCCorrelation Of(std::span<double const> x, std::span<double const> y);
};

class CSPCGraphSet : public CSPCReport
{
public:
    enum ECalcType : std::uint16_t
    {
        eCorrelation = 0,
        eControlChart = 1
    };
    enum : std::uint16_t
    {
        eFirstId = 583,
        eLastId = 594,
        eSlots = 3
    };
    enum : unsigned int
    {
        eTextEntry = 2298,
        eTextNoVariables = 2324,
        eTextMissingVariable = 3725,
        eTextNothingToDraw = 3726,
        eEditorTemplate = 1140
    };

    CSPCGraphSet(CCoordSubset* pParent, std::uint16_t uwId);
    CSPCGraphSet(CFileManager* pHub, CFileSpec const& path, int iMode, std::uint16_t uwId);
    ~CSPCGraphSet() override;

    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(m_uwId); }
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    int GetEditorFormId() override { return eEditorTemplate; }
    // 1 to 12 for the ids 583 to 594.
    int GetEditorTabId() override;
    std::uint16_t GetReportKey() override;
    CReportTypeBase* Clone(CCoordSubset* pOwner) override;
    bool OpenEditor(CContainer* pFrame) override;
    CStr GetTypeName() override { return CStr(L"CSPCGraphSet"); }
    using CSPCReport::GetName;
    CStr GetName() override;

    // A graph a held y variable, with its statistics under it; the error table when none
    // is left.
    void GenerateReport(int iPage, CSPCAllData const& data, CSPCSampleList const* pSamples,
                        CReportModel& model, CReportTypeData* pPage) override;

    // The y ids, and the x id unless this set is a control chart.
    bool HasSameVariables(CSPCGraphSet const* pOther) const;

    std::uint16_t m_uwId;
    std::uint16_t m_uwCalc = eCorrelation;
    std::uint16_t m_uwSort = NSPC::eSortFileName;
    std::uint16_t m_uwXVar = 0;
    CGraphAxisOptions m_XAxis;
    std::array<std::uint16_t, eSlots> m_auwYVars{};
    std::array<CGraphAxisOptions, eSlots> m_YAxes;
    std::array<CSPCControlData, eSlots> m_Control;
    // Not stored: this set's place among those of the same variables, 0 when alone.
    std::uint16_t m_uwDuplicate = 0;

private:
    // Null when the variable has no values.
    CReportTableData* AddControlChart(std::size_t k, CBaseSPCVariable const& variable,
                                      CSPCAllData const& data, CReportModel& model,
                                      CReportTypeData& page, CReportGraphData& graph);
    CReportTableData* AddCorrelation(std::size_t k, CBaseSPCVariable const& variable,
                                     CBaseSPCVariable const& xVariable, CSPCAllData const& data,
                                     CReportModel& model, CReportTypeData& page,
                                     CReportGraphData& graph);
};

class CSPCTabularReport : public CSPCReport
{
public:
    enum : std::uint16_t
    {
        eReportId = 582,
        eReportKey = 3000
    };
    enum : unsigned int
    {
        eTextEntry = 2323,
        eEditorTemplate = 1141,
        eTextTableTitle = 2322,
        eTextTableName = 3071,
        eTextFileOrder = 2325,
        eTextTimeOrder = 2326,
        eTextFileName = 2290,
        eTextSampleText = 2291,
        eTextDate = 2292,
        eTextNoTime = 2293
    };
    enum : std::uint32_t
    {
        eMaxIds = 10000000
    };
    enum : int
    {
        eColumnsPerPage = 4
    };

    explicit CSPCTabularReport(CCoordSubset* pParent);
    CSPCTabularReport(CFileManager* pHub, CFileSpec const& path, int iMode);
    ~CSPCTabularReport() override;

    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(eReportId); }
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    int GetEditorFormId() override { return eEditorTemplate; }
    std::uint16_t GetReportKey() override { return eReportKey; }
    CReportTypeBase* Clone(CCoordSubset* pOwner) override;
    bool OpenEditor(CContainer* pFrame) override;
    CStr GetTypeName() override { return CStr(L"CSPCTabularReport"); }
    using CSPCReport::GetName;
    CStr GetName() override { return CStr(static_cast<unsigned int>(eTextEntry)); }
    // One page for an XLS file, else four variables a page.
    int GetPageCount() override;
    CStr GetPageTitle(int iIndex) override;
    void GenerateReport(int iPage, CSPCAllData const& data, CSPCSampleList const* pSamples,
                        CReportModel& model, CReportTypeData* pPage) override;
    // The selected ids the options' list still holds, ascending.
    std::vector<std::uint16_t> GetSelectedVariables() const;

    std::uint16_t m_uwSort = NSPC::eSortTime;
    std::set<std::uint16_t> m_setIds;
};
