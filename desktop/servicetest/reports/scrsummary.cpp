#include "scrsummary.h"

#include "formulaparser.h"
#include "parametertable.h"
#include "scrcollecteddata.h"
#include "scrfamily.h"
#include "scrrectablelist.h"
#include "scrstored.h"

#include <boost/format.hpp>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

using namespace NScrStored;

namespace
{
double const kFailedValue = -std::numeric_limits<double>::max();

CStr CopyName(CStr const& s, std::uint32_t nCount)
{
    return CStr(s.Text() + L"-Copy" + (nCount > 0 ? std::to_wstring(nCount) : std::wstring()));
}

// A copy of the record through its stored form, counted on the source; the copy's own
// count starts at 0.
template <class T> std::unique_ptr<T> CountedCopy(T& source, std::unique_ptr<T> pCopy)
{
    ++source.m_nCopies;
    std::stringstream ss;
    source.Write(ss);
    pCopy->Read(ss);
    pCopy->m_nCopies = 0;
    return pCopy;
}

CStr UnitText(unsigned uiId)
{
    return uiId != 0 ? CStr(uiId) : CStr();
}

CStr Fixed(double d)
{
    wchar_t awc[64];
    std::swprintf(awc, std::size(awc), L"%f", d);
    return CStr(awc);
}
} // namespace

void CScrRptSummaryVar::Clear()
{
    m_Choice1D.Clear();
    m_Choice2D.Clear();
    m_nCopies = 0;
    m_sDataSource = L"Continuous";
    m_sName = L"Variable";
    m_sLabel = CStr();
    m_wDecimals = 9;
    m_fShowValue = 0;
    m_eStat = eStat1D;
    m_w1DStat = 0;
    m_w2DStat = 0;
}

std::uint32_t CScrRptSummaryVar::GetSize()
{
    return static_cast<std::uint32_t>(m_sDataSource.GetStoredSize() + m_sName.GetStoredSize() +
                                      m_sLabel.GetStoredSize()) +
           m_Choice1D.GetSize() + m_Choice2D.GetSize() + 17;
}

std::int16_t CScrRptSummaryVar::ReadBody(std::istream& is)
{
    Clear();
    bool const f = ReadText(is, m_sDataSource) && ReadText(is, m_sName) && ReadText(is, m_sLabel) &&
                   NStored::ReadU16(is, m_wDecimals) && NStored::ReadU16(is, m_fShowValue) &&
                   m_Choice1D.Read(is) != 0 && m_Choice2D.Read(is) != 0 &&
                   NStored::ReadU32(is, m_eStat) && NStored::ReadU32(is, m_nCopies) &&
                   NStored::ReadU16(is, m_w1DStat) && NStored::ReadU16(is, m_w2DStat);
    return f ? 1 : 0;
}

std::int16_t CScrRptSummaryVar::WriteBody(std::ostream& os)
{
    m_sDataSource.Write(os);
    m_sName.Write(os);
    m_sLabel.Write(os);
    NStored::WriteU16(os, m_wDecimals);
    NStored::WriteU16(os, m_fShowValue);
    if (m_Choice1D.Write(os) == 0 || m_Choice2D.Write(os) == 0)
        return 0;
    NStored::WriteU32(os, m_eStat);
    NStored::WriteU32(os, m_nCopies);
    NStored::WriteU16(os, m_w1DStat);
    NStored::WriteU16(os, m_w2DStat);
    return os.good() ? 1 : 0;
}

std::unique_ptr<CScrRptSummaryVar> CScrRptSummaryVar::MakeCopy()
{
    auto p = CountedCopy(*this, std::make_unique<CScrRptSummaryVar>(m_iFamily));
    p->m_sName = CopyName(m_sName, m_nCopies);
    p->m_sLabel = CopyName(m_sLabel, m_nCopies);
    return p;
}

CStr CScrRptSummaryVar::GetUnitText() const
{
    if (m_eStat == eStat1D)
    {
        // The chosen unit's; a relative deviation has none, a duration is in minutes.
        if (m_w1DStat == e1DRelStdDev)
            return CStr();
        if (m_w1DStat == e1DDuration)
            return CStr(10279u);
        return UnitText(ScrVariableUnitId(m_iFamily, m_Choice1D.m_wVariable, m_Choice1D.m_wUnit));
    }
    if (m_eStat != eStat2D)
        return CStr();
    CStr const sX =
        Is2DVariableMode(m_Choice2D.m_eXMode)
            ? UnitText(ScrVariableUnitId(m_iFamily, m_Choice2D.m_iXVariable, m_Choice2D.m_iXUnit))
            : CStr(10279u);
    CStr const sY =
        UnitText(ScrVariableUnitId(m_iFamily, m_Choice2D.m_iYVariable, m_Choice2D.m_iYUnit));
    return CStr(sY.Text() + L"/" + sX.Text());
}

double CScrFormulaEvalContext::RecordError(int iKind, CScrRptSummaryVar const& var) const
{
    m_mapErrors.emplace(iKind, var.m_sDataSource);
    return kFailedValue;
}

double CScrFormulaEvalContext::EvaluateVariable(CScrRptSummaryVar const& var) const
{
    if (!m_pCollData)
    {
        m_aUsed.push_back({&var, 0.0});
        return 0;
    }
    SScrRecTable const* pDesc = nullptr;
    if (!m_pTableList || !m_pTableList->Find(var.m_sDataSource))
        return RecordError(eNoDataSource, var);
    CScrCollTableData* pTable =
        FindScrSourceTable(*m_pTableList, *m_pCollData, var.m_sDataSource, pDesc);
    if (!pTable)
        return RecordError(eNoRecords, var);
    double dValue = 0;
    if (var.m_eStat == CScrRptSummaryVar::eStat1D)
    {
        std::uint16_t const uiColumn = FindScrColumn(*pDesc, *pTable, var.m_Choice1D.m_wVariable);
        std::vector<std::uint32_t> vTimes;
        std::vector<double> vValues;
        if (uiColumn == eMissingColumn || var.m_w1DStat >= e1DStatCount ||
            !ReadScrColumn(*pTable, uiColumn, vTimes, vValues) || vValues.empty())
            return RecordError(var.m_w1DStat >= e1DStatCount ? eUnsupported : eNoRecords, var);
        SScr1DStats const stats = Compute1DStats(vTimes, vValues, var.m_Choice1D.m_wDriftMinutes);
        dValue = stats.m_adValue[var.m_w1DStat];
        // A relative deviation and a duration keep their own units.
        if (var.m_w1DStat != e1DRelStdDev && var.m_w1DStat != e1DDuration)
            dValue *=
                GetUnitFactor(var.m_Choice1D.m_wVariable, var.m_iFamily, var.m_Choice1D.m_wUnit);
    }
    else if (var.m_eStat == CScrRptSummaryVar::eStat2D && var.m_w2DStat < e2DStatCount)
    {
        SScr2DData data;
        Fit2DData(*pDesc, *pTable, data, var);
        if (data.m_fit.m_nCount == 0)
            return RecordError(eNoPoints, var);
        Fit2DBand(data);
        Get2DStatistic(var.m_w2DStat, data, dValue);
        // A statistic without a value leaves the formula without one.
        if ((dValue == k2DNoValue &&
             (var.m_w2DStat == e2DBandSlope || var.m_w2DStat == e2DBandSpan)) ||
            (Is2DFirstFitStatistic(var.m_w2DStat) && data.m_fit.m_nCount < 2))
            m_fNoValue = true;
        dValue = Scale2DStatistic(var.m_iFamily, var.m_w2DStat, dValue, var,
                                  var.m_Choice2D.m_iXUnit, var.m_Choice2D.m_iYUnit);
    }
    else
        return RecordError(eUnsupported, var);
    m_aUsed.push_back({&var, dValue});
    return dValue;
}

CStr CScrFormulaEvalContext::AppendErrors(CStr const& sText) const
{
    std::wstring s = sText.Text();
    for (auto const& [iKind, sSource] : m_mapErrors)
    {
        switch (iKind)
        {
        case eNoDataSource:
        case eNoRecords:
            s += (boost::wformat(L"Error: %s : %s\n") %
                  CStr(iKind == eNoDataSource ? 2204u : 2210u).Text() % sSource.Text())
                     .str();
            break;
        case eNoPoints:
            s += L"Error: The number of line points is 0.\n";
            break;
        default:
            s += L"Error: Unsupported statistic.\n";
            break;
        }
    }
    return CStr(s);
}

CStr CScrFormulaEvalContext::FormatUsedValue(std::size_t i) const
{
    SScrUsedVar const& u = m_aUsed.at(i);
    return CStr(u.m_pVar->m_sLabel.Text() + L" = " +
                FormatScrFixed(u.m_dValue, u.m_pVar->m_wDecimals).Text() + L" " +
                u.m_pVar->GetUnitText().Text());
}

int CSymExpressionContextScrFormula::FindVariable(char const* pszName) const
{
    for (std::size_t i = 0; i < m_vars.size(); ++i)
        if (std::string(m_vars[i]->m_sName.GetAsciiPtr()) == pszName)
            return static_cast<int>(i);
    return -1;
}

bool CSymExpressionContextScrFormula::IsConstant(CStr const& sName) const
{
    return FindVariable(sName.GetAsciiPtr()) >= 0 || CSymExpressionContext::IsConstant(sName);
}

CSymExpression CSymExpressionContextScrFormula::GetConstant(CStr const& sName) const
{
    int const i = FindVariable(sName.GetAsciiPtr());
    if (i < 0)
        return CSymExpressionContext::GetConstant(sName);
    return CSymExpression(new CSymExpressionImpVar(*m_vars[static_cast<std::size_t>(i)]));
}

double CSymExpressionImpVar::Evaluate(CSymEvalContext const* pContext, bool* /*pfError*/) const
{
    auto const* p = dynamic_cast<CScrFormulaEvalContext const*>(pContext);
    return p ? p->EvaluateVariable(m_var) : 0.0;
}

CScrSummarySubRpt::CScrSummarySubRpt(std::uint32_t iFamily, CScrRptSummary* pSummary)
    : CScrShowIfBase(iFamily), m_iFamily(iFamily), m_pSummary(pSummary)
{
    CScrSummarySubRpt::Clear();
}

void CScrSummarySubRpt::Clear()
{
    m_Condition.Clear();
    m_nCopies = 0;
    m_sTitle = L"Title";
    m_sName = L"Sub Report";
    m_sUnit = CStr();
    m_wDecimals = 9;
    m_sFormula = CStr();
    m_awLimitOn.fill(0);
    m_asLimitMsg.fill(CStr());
    m_adLimit.fill(0.0);
}

std::uint32_t CScrSummarySubRpt::GetSize()
{
    return static_cast<std::uint32_t>(m_sTitle.GetStoredSize() + m_sName.GetStoredSize() +
                                      m_sFormula.GetStoredSize() + m_sUnit.GetStoredSize()) +
           TextsSize(m_asLimitMsg) + 47 + m_Condition.GetSize();
}

std::int16_t CScrSummarySubRpt::ReadBody(std::istream& is)
{
    std::uint8_t const v = m_ubVersion;
    Clear();
    return ReadVersion(is, v);
}

std::int16_t CScrSummarySubRpt::ReadVersion(std::istream& is, std::uint8_t ubVersion)
{
    bool f = ReadText(is, m_sTitle) && ReadText(is, m_sName) && ReadText(is, m_sFormula) &&
             ReadText(is, m_sUnit) && NStored::ReadU16(is, m_wDecimals) &&
             ReadU16s(is, m_awLimitOn) && ReadF64s(is, m_adLimit) && ReadTexts(is, m_asLimitMsg) &&
             NStored::ReadU32(is, m_nCopies);
    if (!f)
        return 0;
    if (ubVersion >= 2)
        return m_Condition.Read(is) != 0 ? 1 : 0;
    std::uint32_t n = 0;
    if (!NStored::ReadU32(is, n))
        return 0;
    SetRequiredItem(m_Condition, n);
    return 1;
}

std::int16_t CScrSummarySubRpt::WriteBody(std::ostream& os)
{
    for (CStr const* p : {&m_sTitle, &m_sName, &m_sFormula, &m_sUnit})
        p->Write(os);
    NStored::WriteU16(os, m_wDecimals);
    WriteU16s(os, m_awLimitOn);
    WriteF64s(os, m_adLimit);
    WriteTexts(os, m_asLimitMsg);
    NStored::WriteU32(os, m_nCopies);
    if (m_Condition.Write(os) == 0)
        return 0;
    return os.good() ? 1 : 0;
}

std::unique_ptr<CScrSummarySubRpt> CScrSummarySubRpt::MakeCopy()
{
    auto p = CountedCopy(*this, std::make_unique<CScrSummarySubRpt>(m_iFamily, m_pSummary));
    p->m_sName = CopyName(m_sName, m_nCopies);
    p->m_sTitle = CopyName(m_sTitle, m_nCopies);
    return p;
}

CScrSummarySubRpt::SResult CScrSummarySubRpt::EvaluateFormula(CScrCollectedData* pData,
                                                              CScrRecTableList const* pList) const
{
    SResult r;
    static std::vector<std::unique_ptr<CScrRptSummaryVar>> const s_none;
    CSymExpressionContextScrFormula const context(m_pSummary ? m_pSummary->m_apVars : s_none);
    bool fError = false;
    CStr sError;
    CSymExpression const expression =
        ParseFormula(m_sFormula.GetAsciiPtr(), context, fError, sError);
    if (fError)
    {
        r.m_sError = sError;
        return r;
    }
    CScrFormulaEvalContext const eval(pData, pList);
    r.m_dValue = expression.Evaluate(&eval, &fError);
    r.m_sError = eval.AppendErrors(CStr());
    r.m_aUsed = eval.m_aUsed;
    r.m_fNoValue = eval.m_fNoValue;
    r.m_fEvaluable = !fError && r.m_sError.IsEmpty();
    return r;
}

void CScrSummarySubRpt::CheckFormula(CStr& sText) const
{
    static std::vector<std::unique_ptr<CScrRptSummaryVar>> const s_none;
    CSymExpressionContextScrFormula const context(m_pSummary ? m_pSummary->m_apVars : s_none);
    bool fError = false;
    CStr sError;
    CSymExpression const expression =
        ParseFormula(m_sFormula.GetAsciiPtr(), context, fError, sError);
    std::wstring s = sText.Text();
    if (fError)
        s += m_sName.Text() + L":\n" + sError.Text() + L"\n";
    CScrFormulaEvalContext const eval(nullptr, nullptr);
    expression.Evaluate(&eval, &fError);
    if (fError)
        s += CStr(2686u).Text() + L"\n";
    sText = CStr(s);
}

int CScrSummarySubRpt::CheckLimits(double dValue, CStr& sText) const
{
    sText = CStr();
    int iStatus = eStatusNoLimit;
    bool fAny = false;
    for (int iLevel : {1, 0})
        for (int iSide : {1, 0})
        {
            std::size_t const k = static_cast<std::size_t>(2 * iSide + iLevel);
            if (m_awLimitOn[k] == 0)
                continue;
            fAny = true;
            // A NaN exceeds nothing here; the formula's evaluation refuses it first.
            bool const fOut = iSide == 1 ? dValue > m_adLimit[k] : dValue < m_adLimit[k];
            if (!fOut)
                continue;
            sText =
                !m_asLimitMsg[k].IsEmpty() ? m_asLimitMsg[k] : CStr(iLevel == 0 ? 2672u : 2673u);
            iStatus = iLevel == 0 ? eStatusOutside1 : eStatusOutside2;
        }
    if (fAny && sText.IsEmpty())
    {
        sText = CStr(2671u);
        iStatus = eStatusWithin;
    }
    return iStatus;
}

int CScrSummarySubRpt::FormatResult(SResult const& result, CStr const& sLabel,
                                    std::vector<TScrRow>& vRows) const
{
    bool const fNoValue = result.m_fNoValue;
    CStr const sValue = fNoValue ? CStr(2685u) : FormatScrFixed(result.m_dValue, m_wDecimals);
    CStr const sUnit = fNoValue ? CStr() : m_sUnit;
    CStr sLimits;
    int iStatus = CheckLimits(result.m_dValue, sLimits);
    if (fNoValue)
        iStatus = eStatusNoValue;
    std::wstring s = sLimits.Text();
    s +=
        sUnit.IsEmpty()
            ? (boost::wformat(L",\n%s = %s") % CStr(2675u).Text() % sValue.Text()).str()
            : (boost::wformat(L",\n%s = %s %s") % CStr(2675u).Text() % sValue.Text() % sUnit.Text())
                  .str();
    for (int iLevel : {0, 1})
    {
        bool const fLower = m_awLimitOn[static_cast<std::size_t>(iLevel)] != 0;
        bool const fUpper = m_awLimitOn[static_cast<std::size_t>(2 + iLevel)] != 0;
        CStr const sLower = Fixed(m_adLimit[static_cast<std::size_t>(iLevel)]);
        CStr const sUpper = Fixed(m_adLimit[static_cast<std::size_t>(2 + iLevel)]);
        if (fLower && fUpper)
            s += (FormatFromStringId(iLevel == 0 ? 1489u : 1492u) % sLower.Text() % sUpper.Text() %
                  m_sUnit.Text())
                     .str();
        else if (fLower)
            s += (FormatFromStringId(iLevel == 0 ? 1491u : 1493u) % sLower.Text() % m_sUnit.Text())
                     .str();
        else if (fUpper)
            s += (FormatFromStringId(iLevel == 0 ? 1490u : 1494u) % sUpper.Text() % m_sUnit.Text())
                     .str();
    }
    vRows.emplace_back(sLabel, CStr(s));
    return iStatus;
}

std::vector<TScrRow> CScrSummarySubRpt::EvaluationRows(CScrCollectedData* pData,
                                                       CScrRecTableList const* pList) const
{
    SResult const r = EvaluateFormula(pData, pList);
    std::wstring sLabel = m_sName.Text();
    if (sLabel.empty() || sLabel.back() != L':')
        sLabel += L':';
    std::vector<TScrRow> vRows;
    if (!r.m_fEvaluable)
    {
        // The evaluator's refusal alone leaves no reason of its own.
        vRows.emplace_back(CStr(sLabel), r.m_sError.IsEmpty() ? CStr(2686u) : r.m_sError);
        return vRows;
    }
    vRows.emplace_back(CStr(2684u), m_sFormula);
    FormatResult(r, CStr(sLabel), vRows);
    CScrFormulaEvalContext context(pData, pList);
    context.m_aUsed = r.m_aUsed;
    for (std::size_t i = 0; i < r.m_aUsed.size(); ++i)
        if (r.m_aUsed[i].m_pVar->m_fShowValue != 0)
            vRows.emplace_back(CStr(2674u), context.FormatUsedValue(i));
    for (TScrRow& row : vRows)
    {
        row.first.Trim();
        row.second.Trim();
    }
    vRows.emplace_back(CStr(), CStr());
    return vRows;
}

CReportDataItemBase* CScrSummarySubRpt::BuildReportTable(CReportTypeData* pReportType,
                                                         CReportModel& model,
                                                         CReportDataItemBase* pPrevious,
                                                         SScrRecTable const& desc,
                                                         CScrCollTableData& table)
{
    return WriteScrSection(pReportType, model, pPrevious, m_sTitle,
                           EvaluationRows(table.GetOwner(), desc.m_pList));
}

SScrEvalResult CScrSummarySubRpt::Evaluate(SScrRecTable const& desc, CScrCollTableData& table)
{
    SResult const r = EvaluateFormula(table.GetOwner(), desc.m_pList);
    if (!r.m_fEvaluable)
        return NoDataEvalResult(m_sTitle);
    std::vector<TScrRow> vRows;
    SScrEvalResult e;
    switch (FormatResult(r, m_sName, vRows))
    {
    case eStatusWithin:
        e.m_fWithin = 1;
        break;
    case eStatusOutside1:
        e.m_fOutside1 = 1;
        break;
    case eStatusOutside2:
        e.m_fOutside2 = 1;
        break;
    case eStatusNoValue:
        e.m_fNoData = 1;
        break;
    default:
        return ClearEvalResult();
    }
    e.m_sName = m_sTitle;
    return e;
}

CScrRptSummary::CScrRptSummary(std::uint32_t iFamily) : m_iFamily(iFamily)
{
    CScrRptSummary::Clear();
}

void CScrRptSummary::Clear()
{
    m_sTitle = CStr(2667u);
    m_wEnabled = 1;
}

std::uint32_t CScrRptSummary::GetSize()
{
    std::uint32_t ul = static_cast<std::uint32_t>(m_sTitle.GetStoredSize()) + 10;
    for (auto const& p : m_apVars)
        ul += p->GetSize();
    for (auto const& p : m_apSubRpts)
        ul += p->GetSize();
    return ul;
}

std::int16_t CScrRptSummary::ReadBody(std::istream& is)
{
    Clear();
    m_apVars.clear();
    m_apSubRpts.clear();
    std::uint8_t ubEnabled = 0;
    std::uint32_t nVars = 0, nSubs = 0;
    if (!ReadText(is, m_sTitle) || !NStored::ReadU8(is, ubEnabled) ||
        !NStored::ReadU32(is, nVars) || !NStored::ReadU32(is, nSubs))
        return 0;
    m_wEnabled = ubEnabled;
    // A count the stream cannot supply ends at the first record that fails.
    for (std::uint32_t i = 0; i < nVars; ++i)
    {
        auto p = std::make_unique<CScrRptSummaryVar>(m_iFamily);
        if (p->Read(is) == 0)
            return 0;
        m_apVars.push_back(std::move(p));
    }
    for (std::uint32_t i = 0; i < nSubs; ++i)
    {
        auto p = std::make_unique<CScrSummarySubRpt>(m_iFamily, this);
        if (p->Read(is) == 0)
            return 0;
        m_apSubRpts.push_back(std::move(p));
    }
    return 1;
}

std::int16_t CScrRptSummary::WriteBody(std::ostream& os)
{
    m_sTitle.Write(os);
    NStored::WriteU8(os, static_cast<std::uint8_t>(m_wEnabled));
    NStored::WriteU32(os, static_cast<std::uint32_t>(m_apVars.size()));
    NStored::WriteU32(os, static_cast<std::uint32_t>(m_apSubRpts.size()));
    for (auto const& p : m_apVars)
        if (p->Write(os) == 0)
            return 0;
    for (auto const& p : m_apSubRpts)
        if (p->Write(os) == 0)
            return 0;
    return os.good() ? 1 : 0;
}

std::unique_ptr<CScrRpt> CScrRptSummary::Clone()
{
    std::stringstream ss;
    Write(ss);
    auto p = std::make_unique<CScrRptSummary>(m_iFamily);
    p->Read(ss);
    return p;
}

bool CScrRptSummary::IsShown(CScrCollectedData const* pData)
{
    for (auto const& p : m_apSubRpts)
        if (p->IsShown(pData))
            return true;
    return false;
}

SScrEvalTable CScrRptSummary::BuildReportTable(CScrRecTableList const& list,
                                               CScrCollectedData& data)
{
    SScrEvalTable t;
    t.m_sTitle = m_sTitle;
    SScrRecTable const* pFirst = list.GetAt(0);
    SScrRecTable const* pDesc = nullptr;
    CScrCollTableData* pTable =
        pFirst ? FindScrSourceTable(list, data, pFirst->m_sName, pDesc) : nullptr;
    if (!pTable)
    {
        t.m_vResults.push_back(NoDataEvalResult(m_sTitle));
        return t;
    }
    for (auto const& p : m_apSubRpts)
    {
        if (!p->IsShown(&data))
            continue;
        SScrEvalResult const r = p->Evaluate(*pDesc, *pTable);
        if (r.HasFlags())
            t.m_vResults.push_back(r);
    }
    return t;
}

CReportDataItemBase* CScrRptSummary::Generate(CReportTypeData* pReportType, CReportModel& model,
                                              CReportDataItemBase* pPrevious,
                                              CScrRecTableList const& list, CScrCollectedData& data)
{
    SScrRecTable const* pFirst = list.GetAt(0);
    SScrRecTable const* pDesc = nullptr;
    CScrCollTableData* pTable =
        pFirst ? FindScrSourceTable(list, data, pFirst->m_sName, pDesc) : nullptr;
    if (!pTable)
        return nullptr;
    CReportDataItemBase* pLast = AddScrHeading(pReportType, pPrevious, m_sTitle);
    for (auto const& p : m_apSubRpts)
        if (p->IsShown(&data))
            pLast = p->BuildReportTable(pReportType, model, pLast, *pDesc, *pTable);
    return pLast;
}

CReportDataItemBase* CScrRptSummary::AddReportTable(CReportModel& model,
                                                    CReportTypeData* pReportType,
                                                    CExportOptions* pOptions,
                                                    CReportDataItemBase* pPrevious)
{
    CReportDataItemBase* pLast = AddScrReportSettings(*this, CStr(L"Name: ") + m_sTitle, nullptr,
                                                      model, pReportType, pPrevious);
    for (auto const& p : m_apSubRpts)
        pLast = p->AddReportTable(model, pReportType, pOptions, pLast);
    return pLast;
}

CReportDataItemBase* CScrSummarySubRpt::AddReportTable(CReportModel& model,
                                                       CReportTypeData* pReportType,
                                                       CExportOptions* /*pOptions*/,
                                                       CReportDataItemBase* pPrevious)
{
    CReportDataItemBase* pLast = pPrevious;
    CParameterTable table(pReportType, &pLast, m_sTitle, 75, 775, model);
    table.AddRowById(2688, m_sTitle);
    DescribeConditions(table);
    table.AddRowById(CScrRptItem::eTextTitleRow, m_sName);
    table.AddRowById(2684, m_sFormula);
    table.AddRowById(2689, m_sUnit);
    table.AddRowById(2690, CStr(std::to_wstring(m_wDecimals)));
    // The formula with every variable 0: its parse error, or each variable it uses.
    static std::vector<std::unique_ptr<CScrRptSummaryVar>> const s_none;
    CSymExpressionContextScrFormula const context(m_pSummary ? m_pSummary->m_apVars : s_none);
    bool fError = false;
    CStr sError;
    CSymExpression const expression =
        ParseFormula(m_sFormula.GetAsciiPtr(), context, fError, sError);
    if (fError)
    {
        table.AddRowById(2691, sError);
        return table.GetTable();
    }
    CScrFormulaEvalContext const eval(nullptr, nullptr);
    expression.Evaluate(&eval, &fError);
    if (fError)
    {
        table.AddRow(CStr(), CStr(2692u));
        return table.GetTable();
    }
    table.AddBlankRow();
    for (SScrUsedVar const& used : eval.m_aUsed)
    {
        CScrRptSummaryVar const& v = *used.m_pVar;
        table.AddRowById(2693, v.m_sDataSource);
        table.AddRowById(2695, v.m_sName);
        table.AddYesNoRowById(2674, v.m_fShowValue != 0);
        table.AddRowById(2694, v.m_sLabel);
        table.AddRowById(2690, CStr(std::to_wstring(v.m_wDecimals)));
        table.AddYesNoRowById(v.m_eStat == CScrRptSummaryVar::eStat1D ? 2153 : 2154, true);
        table.AddBlankRow();
    }
    return table.GetTable();
}
