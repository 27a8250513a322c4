// The statistics items of service-test reports: one recorded variable (kind 2) and a
// variable against time or another variable (kind 3), each with two levels of limits and
// every stored version its records have had.
#pragma once

#include "scrrptitem.h"
#include "scrstatistics.h"

#include <array>
#include <utility>
#include <vector>

// One label/value row of an item's report section.
using TScrRow = std::pair<CStr, CStr>;
// The rows as a parameter table titled with the item's title, linked below the previous item.
CReportDataItemBase* WriteScrSection(CReportTypeData* pReportType, CReportModel& model,
                                     CReportDataItemBase* pPrevious, CStr const& sTitle,
                                     std::vector<TScrRow> const& vRows);

// A decimals text that reads as a whole number from 0 to 9, else false.
bool ParseScrDecimals(CStr const& s, int& nDecimals);
CStr FormatScrFixed(double d, int nDecimals);
// The text id of the variable's chosen unit, or of its own unit, or 0.
unsigned ScrVariableUnitId(std::uint32_t iFamily, std::uint16_t uiVariable, std::uint16_t uiChoice);

class CScr1DComboBoxData : public CDataContainer
{
public:
    CScr1DComboBoxData() { CScr1DComboBoxData::Clear(); }
    void Clear() override;
    std::uint32_t GetSize() override { return 7; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    std::uint16_t m_wVariable = 0;
    std::uint16_t m_wDriftMinutes = 60;
    std::uint16_t m_wUnit = 0;
};

class CScr2DComboBoxData : public CDataContainer, public C2DCommonDataInterface
{
public:
    CScr2DComboBoxData() { CScr2DComboBoxData::Clear(); }
    void Clear() override;
    std::uint32_t GetSize() override { return 29; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    double GetXMax() const override { return m_dXMax; }
    double GetXMin() const override { return m_dXMin; }
    std::uint16_t GetXMode() const override { return m_eXMode; }
    std::uint16_t const& GetXVariable() const override { return m_iXVariable; }
    std::uint16_t const& GetYVariable() const override { return m_iYVariable; }
    std::uint16_t IsXRangeLimited() const override { return m_fXRange; }

    std::uint16_t m_eXMode = e2DElapsedTime;
    std::uint16_t m_iXVariable = 0;
    std::uint16_t m_iYVariable = 0;
    std::uint16_t m_fXRange = 0;
    double m_dXMin = 0;
    double m_dXMax = 1;
    std::uint16_t m_iXUnit = 0;
    std::uint16_t m_iYUnit = 0;
};

// The limits of N statistics at one level, with their messages.
template <std::size_t N> struct TScrLimitLevels
{
    std::array<std::uint16_t, N> m_awLowerOn{};
    std::array<std::uint16_t, N> m_awUpperOn{};
    std::array<double, N> m_adLower{};
    std::array<double, N> m_adUpper{};
    std::array<CStr, N> m_asLowerText;
    std::array<CStr, N> m_asUpperText;

    SScrLimitLevel Level(std::size_t i) const
    {
        return {m_awLowerOn[i] != 0, m_awUpperOn[i] != 0, m_adLower[i], m_adUpper[i]};
    }
};

class CScrRpt1DStat : public CScrRptItem, public CScrShowIfBase
{
public:
    explicit CScrRpt1DStat(std::uint32_t iFamily);

    void Clear() override;
    std::uint8_t GetVersion() override { return 8; }
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    CStr GetTitle() const override { return m_sTitle; }
    std::uint16_t GetItemKind() const override { return eScrItem1DStat; }
    bool IsShown(CScrCollectedData const* pData) override { return m_Condition.Matches(pData); }
    SScrEvalResult Evaluate(SScrRecTable const& desc, CScrCollTableData& table) override;
    // The settings: title, show-if rows and the item's own.
    CReportDataItemBase* AddReportTable(CReportModel& model, CReportTypeData* pReportType,
                                        CExportOptions* pOptions,
                                        CReportDataItemBase* pPrevious) override;
    CReportDataItemBase* BuildReportTable(CReportTypeData* pReportType, CReportModel& model,
                                          CReportDataItemBase* pPrevious, SScrRecTable const& desc,
                                          CScrCollTableData& table) override;
    // The statistic in its display unit and how it stands against its limits.
    EScrLimitOutcome TestLimits(std::size_t i, double dValue, double& dShown) const;
    CStr FormatValue(double dValue, std::size_t i) const;
    CStr GetStatLabel(std::size_t i) const;
    CStr GetStatUnit(std::size_t i) const;
    // The rows of the item's section: the variable, then each shown statistic judged.
    std::vector<TScrRow> SectionRows(SScrRecTable const& desc, CScrCollTableData& table) const;

    std::uint32_t m_iFamily;
    CStr m_sTitle;
    CScr1DComboBoxData m_choice;
    std::array<std::uint16_t, e1DStatCount> m_awShow{};
    TScrLimitLevels<e1DStatCount> m_first, m_second;
    std::array<CStr, e1DStatCount> m_asDecimals;
    std::array<CStr, e1DStatCount> m_asLabel;
};

class CScrRpt2DStat : public CScrRptItem, public CScrShowIfBase
{
public:
    explicit CScrRpt2DStat(std::uint32_t iFamily);

    void Clear() override;
    std::int16_t Read(std::istream& is) override;
    std::uint8_t GetVersion() override { return 10; }
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    CStr GetTitle() const override { return m_sTitle; }
    std::uint16_t GetItemKind() const override { return eScrItem2DStat; }
    bool IsShown(CScrCollectedData const* pData) override { return m_Condition.Matches(pData); }
    SScrEvalResult Evaluate(SScrRecTable const& desc, CScrCollTableData& table) override;
    // The settings: title, show-if rows and the item's own.
    CReportDataItemBase* AddReportTable(CReportModel& model, CReportTypeData* pReportType,
                                        CExportOptions* pOptions,
                                        CReportDataItemBase* pPrevious) override;
    CReportDataItemBase* BuildReportTable(CReportTypeData* pReportType, CReportModel& model,
                                          CReportDataItemBase* pPrevious, SScrRecTable const& desc,
                                          CScrCollTableData& table) override;
    EScrLimitOutcome TestLimits(std::size_t k, double dRaw, double& dShown) const;
    // A value already in display units.
    CStr FormatValue(double dValue, std::size_t k) const;
    CStr GetUnitText(std::size_t k) const;
    // The heading rows, then each reported statistic judged.
    std::vector<TScrRow> ResultRows(SScrRecTable const& desc, CScrCollTableData& table) const;

    std::uint32_t m_iFamily;
    CStr m_sTitle;
    CScr2DComboBoxData m_choice;
    std::array<std::uint16_t, e2DStatCount> m_aReport{};
    TScrLimitLevels<e2DStatCount> m_first, m_second;
    std::array<CStr, e2DStatCount> m_asDecimals;
    std::array<CStr, e2DStatCount> m_asLabel;

private:
    std::int16_t ReadVersion(std::istream& is, std::uint8_t ubVersion);
};
