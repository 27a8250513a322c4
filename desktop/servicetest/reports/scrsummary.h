// The summary report of a service-test run: named variables, each one statistic of a data
// source, and sub-reports whose formulas combine them by name, each result judged against
// two levels of limits.
#pragma once

#include "scrrpt.h"
#include "scrstatitems.h"
#include "symexpression.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

class CScrRptSummary;

class CScrRptSummaryVar : public CDataContainer, public C2DCommonDataInterface
{
public:
    enum EStat : std::uint32_t
    {
        eStat1D = 0,
        eStat2D = 1
    };

    explicit CScrRptSummaryVar(std::uint32_t iFamily) : m_iFamily(iFamily)
    {
        CScrRptSummaryVar::Clear();
    }

    void Clear() override;
    std::uint8_t GetVersion() override { return 1; }
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    double GetXMax() const override { return m_Choice2D.m_dXMax; }
    double GetXMin() const override { return m_Choice2D.m_dXMin; }
    std::uint16_t GetXMode() const override { return m_Choice2D.m_eXMode; }
    std::uint16_t const& GetXVariable() const override { return m_Choice2D.m_iXVariable; }
    std::uint16_t const& GetYVariable() const override { return m_Choice2D.m_iYVariable; }
    std::uint16_t IsXRangeLimited() const override { return m_Choice2D.m_fXRange; }

    // Counts the copy on the source; the copy's name and label carry "-Copy" and that count.
    std::unique_ptr<CScrRptSummaryVar> MakeCopy();
    CStr GetUnitText() const;

    std::uint32_t m_iFamily;
    std::uint32_t m_nCopies = 0;
    CStr m_sDataSource;
    CStr m_sName;
    CStr m_sLabel;
    std::uint16_t m_wDecimals = 9;
    std::uint16_t m_fShowValue = 0;
    CScr1DComboBoxData m_Choice1D;
    CScr2DComboBoxData m_Choice2D;
    std::uint32_t m_eStat = eStat1D;
    std::uint16_t m_w1DStat = 0;
    std::uint16_t m_w2DStat = 0;
};

// One reference of a formula to a variable, as evaluated.
struct SScrUsedVar
{
    CScrRptSummaryVar const* m_pVar;
    double m_dValue;
};

// What the variables of one evaluation read and leave: the run, the references in order,
// the first data source of each kind of failure, and whether some statistic had no value.
class CScrFormulaEvalContext : public CSymEvalContext
{
public:
    enum EError : int
    {
        eNoDataSource = 0,
        eNoRecords = 1,
        eNoPoints = 2,
        eUnsupported = 3
    };
    CScrFormulaEvalContext(CScrCollectedData* pData, CScrRecTableList const* pList)
        : m_pCollData(pData), m_pTableList(pList)
    {
    }
    double EvaluateVariable(CScrRptSummaryVar const& var) const;
    // The lines of the failures, in the order of their kinds.
    CStr AppendErrors(CStr const& sText) const;
    CStr FormatUsedValue(std::size_t i) const;

    CScrCollectedData* m_pCollData;
    CScrRecTableList const* m_pTableList;
    mutable std::vector<SScrUsedVar> m_aUsed;
    mutable std::map<int, CStr> m_mapErrors;
    mutable bool m_fNoValue = false;

private:
    double RecordError(int iKind, CScrRptSummaryVar const& var) const;
};

// Resolves a formula's names: the summary's variables by their narrow names, byte for
// byte, then the base's constant and functions.
class CSymExpressionContextScrFormula : public CSymExpressionContext
{
public:
    explicit CSymExpressionContextScrFormula(
        std::vector<std::unique_ptr<CScrRptSummaryVar>> const& vars)
        : m_vars(vars)
    {
    }
    int FindVariable(char const* pszName) const;
    bool IsConstant(CStr const& sName) const override;
    CSymExpression GetConstant(CStr const& sName) const override;

private:
    std::vector<std::unique_ptr<CScrRptSummaryVar>> const& m_vars;
};

class CSymExpressionImpVar : public CSymExpressionImp
{
public:
    explicit CSymExpressionImpVar(CScrRptSummaryVar const& var) : m_var(var) {}
    // Without an evaluation context of the summary (an editor's check), 0.
    double Evaluate(CSymEvalContext const* pContext, bool* pfError) const override;

private:
    CScrRptSummaryVar const& m_var;
};

class CScrSummarySubRpt : public CScrRptItem, public CScrShowIfBase
{
public:
    enum : std::size_t
    {
        eLimits = 4 // k = 2 x side + level: lower first, lower second, upper first, upper second
    };
    enum EStatus : int
    {
        eStatusNoLimit = 0,
        eStatusWithin = 1,
        eStatusOutside1 = 2,
        eStatusOutside2 = 3,
        eStatusNoValue = 4
    };
    // The outcome of one evaluation of the formula.
    struct SResult
    {
        bool m_fEvaluable = false;
        double m_dValue = 0;
        bool m_fNoValue = false;
        CStr m_sError;
        std::vector<SScrUsedVar> m_aUsed;
    };

    CScrSummarySubRpt(std::uint32_t iFamily, CScrRptSummary* pSummary);

    void Clear() override;
    std::uint8_t GetVersion() override { return 2; }
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    CStr GetTitle() const override { return m_sTitle; }
    std::uint16_t GetItemKind() const override { return eScrItemSummarySub; }
    bool IsShown(CScrCollectedData const* pData) override { return m_Condition.Matches(pData); }
    // The settings: title, show-if rows and the item's own.
    CReportDataItemBase* AddReportTable(CReportModel& model, CReportTypeData* pReportType,
                                        CExportOptions* pOptions,
                                        CReportDataItemBase* pPrevious) override;
    CReportDataItemBase* BuildReportTable(CReportTypeData* pReportType, CReportModel& model,
                                          CReportDataItemBase* pPrevious, SScrRecTable const& desc,
                                          CScrCollTableData& table) override;
    SScrEvalResult Evaluate(SScrRecTable const& desc, CScrCollTableData& table) override;

    std::unique_ptr<CScrSummarySubRpt> MakeCopy();
    // The rows of the section: the formula, then the result and the values shown, or the
    // reasons it has none.
    std::vector<TScrRow> EvaluationRows(CScrCollectedData* pData,
                                        CScrRecTableList const* pList) const;
    SResult EvaluateFormula(CScrCollectedData* pData, CScrRecTableList const* pList) const;
    // The parse and evaluation problems of the formula with every variable 0.
    void CheckFormula(CStr& sText) const;
    int CheckLimits(double dValue, CStr& sText) const;
    int FormatResult(SResult const& result, CStr const& sLabel, std::vector<TScrRow>& vRows) const;

    std::uint32_t m_iFamily;
    CScrRptSummary* m_pSummary;
    std::uint32_t m_nCopies = 0;
    CStr m_sTitle;
    CStr m_sName;
    CStr m_sUnit;
    std::uint16_t m_wDecimals = 9;
    CStr m_sFormula;
    std::array<std::uint16_t, eLimits> m_awLimitOn{};
    std::array<CStr, eLimits> m_asLimitMsg;
    std::array<double, eLimits> m_adLimit{};

private:
    std::int16_t ReadVersion(std::istream& is, std::uint8_t ubVersion);
};

class CScrRptSummary : public CScrRpt
{
public:
    explicit CScrRptSummary(std::uint32_t iFamily);

    void Clear() override;
    std::uint8_t GetVersion() override { return 1; }
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    bool IsEditable() override { return true; }

    std::unique_ptr<CScrRpt> Clone() override;
    std::uint16_t GetKind() const override { return eScrRptSummary; }
    CStr GetTitle() const override { return m_sTitle; }
    bool IsShown(CScrCollectedData const* pData) override;
    SScrEvalTable BuildReportTable(CScrRecTableList const& list, CScrCollectedData& data) override;
    // The heading and each shown sub-report's section, over the first data source; nothing
    // when the run has no table of it.
    CReportDataItemBase* Generate(CReportTypeData* pReportType, CReportModel& model,
                                  CReportDataItemBase* pPrevious, CScrRecTableList const& list,
                                  CScrCollectedData& data);
    CReportDataItemBase* Generate(CReportTypeData* pReportType, CReportModel& model,
                                  CReportDataItemBase* pPrevious, CScrRecTableList const& list,
                                  CScrCollectedData& data, CSampleLog const* /*pLog*/) override
    {
        return Generate(pReportType, model, pPrevious, list, data);
    }
    // Its name and enabled flag, then each sub-report's settings.
    CReportDataItemBase* AddReportTable(CReportModel& model, CReportTypeData* pReportType,
                                        CExportOptions* pOptions,
                                        CReportDataItemBase* pPrevious) override;

    std::uint32_t m_iFamily;
    CStr m_sTitle;
    std::vector<std::unique_ptr<CScrRptSummaryVar>> m_apVars;
    std::vector<std::unique_ptr<CScrSummarySubRpt>> m_apSubRpts;
};
