#include "spcreport.h"

#include "datasetcolumn.h"
#include "datetime.h"
#include "defaults.h"
#include "globalformatters.h"
#include "graphrecords.h"
#include "numspread.h"
#include "numstored.h"
#include "reportgraph.h"
#include "reportmodel.h"
#include "reporttable.h"
#include "spcopt.h"
#include "spcvariable.h"
#include "storedform.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <limits>
#include <ostream>
#include <string>
#include <unordered_map>

namespace
{
bool Differs(CStr const& a, CStr const& b)
{
    return a < b || b < a;
}
} // namespace

CSPCReport::CSPCReport(CCoordSubset* pParent) : CReportTypeBase(pParent, eOptionKey) {}

CSPCReport::CSPCReport(CFileManager* pHub, CFileSpec const& path, int iMode)
    : CReportTypeBase(pHub, path, iMode, eOptionKey)
{
}

CSPCReport::~CSPCReport() = default;

CSPCReportOpt* CSPCReport::GetOptions() const
{
    return dynamic_cast<CSPCReportOpt*>(GetParent());
}

std::shared_ptr<CBaseSPCVariable> CSPCReport::FindVariable(std::uint16_t uwId) const
{
    CSPCReportOpt* const pOptions = GetOptions();
    return pOptions ? pOptions->GetVarList().FindVariable(uwId) : nullptr;
}

CStr CSPCReport::GetVariableText(std::uint16_t uwId) const
{
    CSPCReportOpt* const pOptions = GetOptions();
    if (!pOptions)
        return CStr();
    auto pVariable = pOptions->GetVarList().FindVariable(uwId);
    if (!pVariable)
        pVariable = pOptions->GetVarList().FindVariable(0);
    return pVariable ? pVariable->GetLabel(1) : CStr();
}

CStr& CSPCReport::GetName(CStr& sOut)
{
    sOut = GetName();
    return sOut;
}

CStr CSPCReport::GetPageTitle(int /*iIndex*/)
{
    return GetName();
}

CSPCControlData::CSPCControlData()
    : m_Center(g_fmtAxisValue), m_NSigma(g_fmtNSigma), m_Upper(g_fmtAxisValue),
      m_Lower(g_fmtAxisValue)
{
}

CSPCControlData::CSPCControlData(CSPCControlData const& other)
    : CDataContainer(other), m_uwLimit(other.m_uwLimit), m_uwCenter(other.m_uwCenter),
      m_Center(other.m_Center), m_NSigma(other.m_NSigma), m_Upper(other.m_Upper),
      m_Lower(other.m_Lower)
{
}

CSPCControlData& CSPCControlData::operator=(CSPCControlData const& other)
{
    m_uwLimit = other.m_uwLimit;
    m_uwCenter = other.m_uwCenter;
    m_Center = other.m_Center;
    m_NSigma = other.m_NSigma;
    m_Upper = other.m_Upper;
    m_Lower = other.m_Lower;
    return *this;
}

CSPCControlData::~CSPCControlData() = default;

void CSPCControlData::Clear()
{
    m_uwLimit = eLimitNone;
    m_uwCenter = eCenterNone;
    for (TFormattedNumeric<double>* p : {&m_Center, &m_NSigma, &m_Upper, &m_Lower})
        *p = TFormattedNumeric<double>(p->GetFormatter());
}

std::int16_t CSPCControlData::ReadBody(std::istream& is)
{
    NStored::ReadU16(is, m_uwLimit);
    NStored::ReadU16(is, m_uwCenter);
    for (TFormattedNumeric<double>* p : {&m_Center, &m_NSigma, &m_Upper, &m_Lower})
    {
        double d = 0;
        NNumStored::ReadLE(is, d);
        *p = TFormattedNumeric<double>(p->GetFormatter(), d);
    }
    return 1;
}

std::int16_t CSPCControlData::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, m_uwLimit);
    NStored::WriteU16(os, m_uwCenter);
    for (TFormattedNumeric<double> const* p : {&m_Center, &m_NSigma, &m_Upper, &m_Lower})
        NNumStored::WriteLE(os, p->GetValue());
    return os.good() ? 1 : 0;
}

CSPCGraphSet::CSPCGraphSet(CCoordSubset* pParent, std::uint16_t uwId)
    : CSPCReport(pParent), m_uwId(uwId)
{
}

CSPCGraphSet::CSPCGraphSet(CFileManager* pHub, CFileSpec const& path, int iMode, std::uint16_t uwId)
    : CSPCReport(pHub, path, iMode), m_uwId(uwId)
{
}

CSPCGraphSet::~CSPCGraphSet() = default;

void CSPCGraphSet::Clear()
{
    m_uwCalc = eCorrelation;
    m_uwSort = NSPC::eSortFileName;
    m_uwXVar = 0;
    m_auwYVars.fill(0);
    m_XAxis.Clear();
    for (CGraphAxisOptions& axis : m_YAxes)
        axis.Clear();
    for (CSPCControlData& control : m_Control)
        control.Clear();
}

std::uint32_t CSPCGraphSet::GetSize()
{
    std::uint32_t ul = 13 + m_XAxis.GetSize();
    for (CGraphAxisOptions& axis : m_YAxes)
        ul += axis.GetSize();
    for (CSPCControlData& control : m_Control)
        ul += control.GetSize();
    return ul;
}

std::int16_t CSPCGraphSet::ReadBody(std::istream& is)
{
    if (!NStored::ReadU16(is, m_uwCalc) || !NStored::ReadU16(is, m_uwSort) ||
        !NStored::ReadU16(is, m_uwXVar) || m_XAxis.Read(is) == 0)
        return 0;
    for (std::uint16_t& uwId : m_auwYVars)
        if (!NStored::ReadU16(is, uwId))
            return 0;
    for (CGraphAxisOptions& axis : m_YAxes)
        if (axis.Read(is) == 0)
            return 0;
    for (CSPCControlData& control : m_Control)
        control.Read(is);
    return is.good() ? 1 : 0;
}

std::int16_t CSPCGraphSet::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, m_uwCalc);
    NStored::WriteU16(os, m_uwSort);
    NStored::WriteU16(os, m_uwXVar);
    m_XAxis.Write(os);
    for (std::uint16_t uwId : m_auwYVars)
        NStored::WriteU16(os, uwId);
    for (CGraphAxisOptions& axis : m_YAxes)
        axis.Write(os);
    for (CSPCControlData& control : m_Control)
        control.Write(os);
    return os.good() ? 1 : 0;
}

int CSPCGraphSet::GetEditorTabId()
{
    return m_uwId >= eFirstId && m_uwId <= eLastId ? m_uwId - eFirstId + 1 : 0;
}

std::uint16_t CSPCGraphSet::GetReportKey()
{
    if (m_uwId > eFirstId && m_uwId <= eLastId)
        return static_cast<std::uint16_t>(3002 + (m_uwId - eFirstId - 1));
    return 3001;
}

CReportTypeBase* CSPCGraphSet::Clone(CCoordSubset* pOwner)
{
    auto* p = new CSPCGraphSet(pOwner, m_uwId);
    p->Clear();
    ConnectAndLoadIfStored(*p);
    return p;
}

CStr CSPCGraphSet::GetName()
{
    CStr sTitle;
    bool fFirst = true;
    for (std::size_t i = 0; i < eSlots; ++i)
    {
        if (m_auwYVars[i] == 0)
            continue;
        CStr const sText = GetVariableText(m_auwYVars[i]);
        if (fFirst)
        {
            sTitle = sText;
            fFirst = false;
        }
        else if (Differs(sTitle, sText))
            sTitle += MakeFormat(L", %s") % sText.Text();
    }
    CStr const sNone(static_cast<unsigned int>(eTextNoVariables));
    if (fFirst)
        sTitle = sNone;
    if (m_uwCalc != eControlChart && Differs(sTitle, sNone))
        sTitle += MakeFormat(L" vs. %s") % GetVariableText(m_uwXVar).Text();
    if (m_uwDuplicate != 0)
        sTitle = CStr(MakeFormat(L"%s %u") % sTitle.Text() % m_uwDuplicate);
    return sTitle;
}

bool CSPCGraphSet::HasSameVariables(CSPCGraphSet const* pOther) const
{
    if (!pOther)
        return false;
    if (m_auwYVars != pOther->m_auwYVars)
        return false;
    return m_uwCalc == eControlChart || m_uwXVar == pOther->m_uwXVar;
}

CSPCTabularReport::CSPCTabularReport(CCoordSubset* pParent) : CSPCReport(pParent) {}

CSPCTabularReport::CSPCTabularReport(CFileManager* pHub, CFileSpec const& path, int iMode)
    : CSPCReport(pHub, path, iMode)
{
}

CSPCTabularReport::~CSPCTabularReport() = default;

void CSPCTabularReport::Clear()
{
    m_uwSort = NSPC::eSortTime;
    m_setIds.clear();
}

std::uint32_t CSPCTabularReport::GetSize()
{
    return 7 + 2 * static_cast<std::uint32_t>(m_setIds.size());
}

std::int16_t CSPCTabularReport::ReadBody(std::istream& is)
{
    m_setIds.clear();
    std::uint32_t ulCount = 0;
    if (!NStored::ReadU16(is, m_uwSort) || !NStored::ReadU32(is, ulCount))
        return 0;
    if (ulCount > eMaxIds || !NStored::CanHold(is, ulCount, 2))
    {
        is.setstate(std::ios::failbit);
        return 0;
    }
    // In blocks: a long list of ids is read in one go, not two bytes at a time.
    unsigned char aub[4096];
    for (std::uint32_t ulLeft = ulCount; ulLeft > 0;)
    {
        std::uint32_t const ulIds = std::min<std::uint32_t>(ulLeft, sizeof aub / 2);
        if (!is.read(reinterpret_cast<char*>(aub), static_cast<std::streamsize>(2 * ulIds)))
            return 0;
        for (std::uint32_t ul = 0; ul < ulIds; ++ul)
            m_setIds.insert(NStored::GetU16(aub + 2 * ul));
        ulLeft -= ulIds;
    }
    return is.good() ? 1 : 0;
}

std::int16_t CSPCTabularReport::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, m_uwSort);
    NStored::WriteU32(os, static_cast<std::uint32_t>(m_setIds.size()));
    for (std::uint16_t uwId : m_setIds)
        NStored::WriteU16(os, uwId);
    return os.good() ? 1 : 0;
}

CReportTypeBase* CSPCTabularReport::Clone(CCoordSubset* pOwner)
{
    auto* p = new CSPCTabularReport(pOwner);
    p->Clear();
    ConnectAndLoadIfStored(*p);
    return p;
}

std::vector<std::uint16_t> CSPCTabularReport::GetSelectedVariables() const
{
    std::vector<std::uint16_t> vIds;
    for (std::uint16_t uwId : m_setIds)
        if (FindVariable(uwId))
            vIds.push_back(uwId);
    return vIds;
}

namespace
{
bool GoesToXlsFile(CSPCReportOpt* pOptions)
{
    if (!pOptions)
        return false;
    CReportDest const& destination = pOptions->GetReportDest();
    return destination.m_eDestKind == CReportDest::eDestFile &&
           destination.m_eFileType == CReportDest::eFileXls;
}

enum : std::uint8_t
{
    eAlignBits = STableColumnInfo::eAlignMask,
    eRight = STableColumnInfo::eAlignRight
};

STableColumnInfo* AddTableColumn(CReportTableData& table, CReportModel& model, CStr const& sHeading,
                                 CDataSetColumn*& pColumn, int nWidth, std::uint8_t byAlign)
{
    pColumn = model.NewDataSetColumn().m_pColumn.get();
    table.AddColumn(static_cast<int>(table.GetColumnCount()), sHeading, pColumn);
    STableColumnInfo* const pInfo = table.FindColumn(pColumn->GetId());
    if (pInfo)
    {
        pInfo->m_nWidth = nWidth;
        pInfo->m_byFlags = static_cast<std::uint8_t>((pInfo->m_byFlags & ~eAlignBits) | byAlign);
    }
    return pInfo;
}

CStr Number(std::size_t ui)
{
    return CStr(std::to_wstring(ui));
}
} // namespace

int CSPCTabularReport::GetPageCount()
{
    if (GoesToXlsFile(GetOptions()))
        return 1;
    std::size_t const uiCount = GetSelectedVariables().size();
    if (uiCount >= 65535)
        return 0;
    return static_cast<int>((uiCount + eColumnsPerPage - 1) / eColumnsPerPage);
}

CStr CSPCTabularReport::GetPageTitle(int iIndex)
{
    if (GetPageCount() == 1)
        return GetName();
    return CStr(boost::wformat(L"%s - %d") % GetName().Text() % (iIndex + 1));
}

void CSPCTabularReport::GenerateReport(int iPage, CSPCAllData const& data,
                                       CSPCSampleList const* /*pSamples*/, CReportModel& model,
                                       CReportTypeData* pPage)
{
    if (!pPage)
        return;
    CReportTableData* const pTable = pPage->AddTableItem();
    pTable->SetTitle(CStr(FormatFromStringId(eTextTableTitle) %
                          CStr(static_cast<unsigned int>(eTextTableName)).Text()));
    pTable->SetRect({30, 0, 775, 14}, true);
    pTable->ResetLinks();
    pTable->SetDisplayFlag1(false);
    pTable->ShowColumnHeadings(true);
    pTable->SetDisplayFlag2(false);

    bool const fByFile = m_uwSort == NSPC::eSortFileName;
    int const iOrder = fByFile ? CSPCAllData::eByFile : CSPCAllData::eByTime;
    int const iOther = fByFile ? CSPCAllData::eByTime : CSPCAllData::eByFile;
    unsigned int const uiFirst = fByFile ? eTextFileOrder : eTextTimeOrder;
    unsigned int const uiSecond = fByFile ? eTextTimeOrder : eTextFileOrder;
    std::size_t const uiRows = data.GetCount();

    CDataSetColumn* pColumn = nullptr;
    AddTableColumn(*pTable, model, CStr(uiFirst), pColumn, 35, eRight);
    for (std::size_t i = 0; i < uiRows; ++i)
        pColumn->AddString(Number(i + 1));
    STableColumnInfo* const pOther =
        AddTableColumn(*pTable, model, CStr(uiSecond), pColumn, 35, eRight);
    if (pOther)
        pOther->m_byFlags =
            static_cast<std::uint8_t>(pOther->m_byFlags & ~STableColumnInfo::eShown);
    // Each row's place in the other order, looked up once rather than searched a row at a
    // time (quadratic in the records).
    std::unordered_map<CSPCData const*, std::size_t> mapOther;
    for (std::size_t i = uiRows; i-- > 0;)
        mapOther[data.GetRecord(i, iOther).get()] = i;
    for (std::size_t i = 0; i < uiRows; ++i)
    {
        auto const it = mapOther.find(data.GetRecord(i, iOrder).get());
        pColumn->AddString(Number((it == mapOther.end() ? 0 : it->second) + 1));
    }
    AddTableColumn(*pTable, model, CStr(static_cast<unsigned int>(eTextFileName)), pColumn, 100,
                   STableColumnInfo::eAlignLeft);
    for (std::size_t i = 0; i < uiRows; ++i)
        pColumn->AddString(data.GetSampleFile(i, iOrder).GetFileName());
    AddTableColumn(*pTable, model, CStr(static_cast<unsigned int>(eTextSampleText)), pColumn, 185,
                   STableColumnInfo::eAlignLeft);
    for (std::size_t i = 0; i < uiRows; ++i)
        pColumn->AddString(data.GetSampleText(i, iOrder));
    AddTableColumn(*pTable, model, CStr(static_cast<unsigned int>(eTextDate)), pColumn, 80, eRight);
    for (std::size_t i = 0; i < uiRows; ++i)
    {
        TTime64 const t = data.GetSampleTime(i, iOrder);
        pColumn->AddString(t > 0 ? SDateTime(t).GetDateText()
                                 : CStr(static_cast<unsigned int>(eTextNoTime)));
    }

    std::vector<std::uint16_t> const vIds = GetSelectedVariables();
    std::size_t uiBegin = 0;
    std::size_t uiEnd = vIds.size();
    if (!GoesToXlsFile(GetOptions()))
    {
        uiBegin = std::min(vIds.size(),
                           static_cast<std::size_t>(iPage < 0 ? 0 : iPage) * eColumnsPerPage);
        uiEnd = std::min(uiBegin + eColumnsPerPage, vIds.size());
    }
    for (std::size_t uiId = uiBegin; uiId < uiEnd; ++uiId)
    {
        std::shared_ptr<CBaseSPCVariable> const pVariable = FindVariable(vIds[uiId]);
        if (!pVariable)
            continue;
        STableColumnInfo* const pInfo =
            AddTableColumn(*pTable, model, pVariable->GetLabel(0), pColumn, 86, eRight);
        for (std::size_t i = 0; i < uiRows; ++i)
        {
            TFormattedNumeric<double> const value =
                data.GetNumericValue(i, pVariable.get(), iOrder);
            pColumn->AddNumber(data.HasValue(i, pVariable.get(), iOrder)
                                   ? value.GetFormatter().ToDisplayUnit(value.GetValue())
                                   : std::numeric_limits<double>::quiet_NaN());
        }
        if (pInfo)
        {
            TFormattedNumeric<double> const first =
                data.GetNumericValue(0, pVariable.get(), iOrder);
            TFormatter<double> const& formatter = first.GetFormatter();
            ApplyFormatSpecToColumn(
                *pInfo, formatter.GetUnpaddedSpecFor(formatter.ToDisplayUnit(first.GetValue())));
        }
    }
}

namespace
{
enum : std::uint32_t
{
    eXAxis = 1,
    eYAxis = 2
};
enum : int
{
    eGraphLeft = 75,
    eGraphRight = 775,
    eGraphsHeight = 650,
    eTableBottom = 14,
    eGraphLink = 18,
    eTableLink = 6
};
enum : std::uint32_t
{
    eRed = 0x0000FF,
    eBlue = 0xFF0000
};
enum : unsigned int
{
    eTextChartTitle = 2299,
    eTextMean = 2302,
    eTextStdDev = 2303,
    eTextCoefVar = 2304,
    eTextCount = 2306,
    eTextChartData = 2307,
    eTextStatistics = 2308,
    eTextCorrelationTitle = 2310,
    eTextSlope = 2311,
    eTextIntercept = 2312,
    eTextCorrelation = 2313,
    eTextPairs = 2314,
    eTextCorrelationData = 2591
};

// The x axis title of a control chart's sort.
CStr SortAxisText(std::uint16_t uwSort)
{
    static unsigned int const s_auTexts[] = {2300, 2301, 2318, 2319, 2320};
    return uwSort < std::size(s_auTexts) ? CStr(s_auTexts[uwSort]) : CStr();
}

void SetAxisRange(CRSGraphAxisData& axis, CGraphAxisOptions const& options)
{
    bool const fAuto = options.m_fAutoRange != 0;
    axis.m_bAutoMin = axis.m_bAutoMax = fAuto;
    if (!fAuto)
    {
        axis.m_dMin = options.m_Minimum.GetValue();
        axis.m_dMax = options.m_Maximum.GetValue();
    }
}

void PrepareAxes(CRSGraphAxisData& x, CRSGraphAxisData& y)
{
    CDefaults::Instance().ApplyHorzGrid(x);
    CDefaults::Instance().ApplyVertGrid(y);
    for (CRSGraphAxisData* p : {&x, &y})
        p->m_TitleFont.m_bUseStyle = p->m_LabelFont.m_bUseStyle = 0;
}

// The value in the variable's display unit.
double DisplayValue(CSPCAllData const& data, std::size_t i, CBaseSPCVariable const& variable,
                    int iOrder)
{
    TFormattedNumeric<double> const value = data.GetNumericValue(i, &variable, iOrder);
    return value.GetFormatter().ToDisplayUnit(value.GetValue());
}

CDataSetColumn* NewColumn(CReportModel& model)
{
    return model.NewDataSetColumn().m_pColumn.get();
}

// One text cell a column, without headings or a title.
CReportTableData* AddStatisticsTable(CReportModel& model, CReportTypeData& page,
                                     CReportDataItemBase* pGraph, CStr const& sTitle,
                                     std::vector<std::pair<CStr, int>> const& cells)
{
    CReportTableData* const pTable = page.AddTableItem();
    pTable->SetRect({eGraphLeft, 0, eGraphRight, eTableBottom}, true);
    pTable->LinkTo(pGraph, eTableLink);
    pTable->SetTitle(sTitle);
    pTable->SetDisplayFlag1(false);
    pTable->SetDisplayFlag2(false);
    pTable->ShowColumnHeadings(false);
    pTable->ShowTitle(false);
    for (auto const& [sText, nWidth] : cells)
    {
        CDataSetColumn* const pColumn = NewColumn(model);
        pColumn->AddString(sText);
        pTable->AddColumn(static_cast<int>(pTable->GetColumnCount()), CStr(), pColumn);
        if (STableColumnInfo* pInfo = pTable->FindColumn(pColumn->GetId()))
        {
            pInfo->m_byFlags =
                static_cast<std::uint8_t>(pInfo->m_byFlags & ~STableColumnInfo::eAlignMask);
            pInfo->m_nWidth = nWidth;
        }
    }
    return pTable;
}

CStr Formatted(unsigned int uiText, double d)
{
    return CStr(FormatFromStringId(uiText) % d);
}

CStr Formatted(unsigned int uiText, std::size_t n)
{
    return CStr(FormatFromStringId(uiText) % n);
}
} // namespace

SSPCChartStatistics SSPCChartStatistics::Of(std::span<double const> values)
{
    SNumDeviations const d = NumDeviations(values);
    SSPCChartStatistics out;
    out.m_nCount = d.m_nCount;
    out.m_dMean = d.m_dMean;
    if (d.m_nCount >= 2 && d.m_dSquares > 0)
        out.m_dStdDev = std::sqrt(d.m_dSquares / static_cast<double>(d.m_nCount - 1));
    out.m_dCoefVar = out.m_dMean != 0 ? out.m_dStdDev / out.m_dMean : 0.0;
    return out;
}

SSPCCorrelation SSPCCorrelation::Of(std::span<double const> x, std::span<double const> y)
{
    SNumPairedDeviations const d = NumPairedDeviations(x, y);
    SSPCCorrelation out;
    out.m_nCount = d.m_nCount;
    out.m_dSlope = d.m_dSxx > 0 ? d.m_dSxy / d.m_dSxx : 0.0;
    out.m_dIntercept = d.m_dMeanY - out.m_dSlope * d.m_dMeanX;
    out.m_dR = d.m_dSxx > 0 && d.m_dSyy > 0 ? d.m_dSxy / std::sqrt(d.m_dSxx * d.m_dSyy) : 0.0;
    return out;
}

void CSPCGraphSet::GenerateReport(int /*iPage*/, CSPCAllData const& data,
                                  CSPCSampleList const* /*pSamples*/, CReportModel& model,
                                  CReportTypeData* pPage)
{
    CSPCReportOpt* const pOptions = GetOptions();
    if (!pOptions || !pPage)
        return;
    CBaseSPCVarList const& list = pOptions->GetVarList();
    int iCount = 0;
    for (std::uint16_t uwId : m_auwYVars)
    {
        if (uwId == 0)
            continue;
        if (list.FindVariable(uwId))
            ++iCount;
        else
            AddError(eTextMissingVariable);
    }
    bool fMissingX = false;
    if (m_uwCalc != eControlChart)
    {
        if (m_uwXVar == 0)
            iCount = 0;
        else if (!list.FindVariable(m_uwXVar))
        {
            fMissingX = true;
            AddError(eTextMissingVariable);
        }
    }
    if (iCount == 0 || fMissingX)
    {
        AddError(eTextNothingToDraw);
        DoError(pPage, model, nullptr);
        return;
    }
    CReportDataItemBase* pPrevious = nullptr;
    int const iBottom = eGraphsHeight / iCount;
    for (std::size_t k = 0; k < eSlots; ++k)
    {
        std::shared_ptr<CBaseSPCVariable> const pVariable =
            m_auwYVars[k] != 0 ? list.FindVariable(m_auwYVars[k]) : nullptr;
        if (!pVariable)
            continue;
        auto* const pGraph = static_cast<CReportGraphData*>(pPage->AddGraphItem());
        pGraph->SetRect({eGraphLeft, 0, eGraphRight, iBottom}, false);
        if (pPrevious)
            pGraph->LinkTo(pPrevious, eGraphLink);
        else
            pGraph->ResetLinks();
        CReportTableData* const pTable =
            m_uwCalc == eControlChart ? AddControlChart(k, *pVariable, data, model, *pPage, *pGraph)
                                      : AddCorrelation(k, *pVariable, *list.FindVariable(m_uwXVar),
                                                       data, model, *pPage, *pGraph);
        pGraph->UpdateAxes();
        pPrevious = pTable ? static_cast<CReportDataItemBase*>(pTable) : pGraph;
    }
}

CReportTableData* CSPCGraphSet::AddControlChart(std::size_t k, CBaseSPCVariable const& variable,
                                                CSPCAllData const& data, CReportModel& model,
                                                CReportTypeData& page, CReportGraphData& graph)
{
    CStr const sSort = SortAxisText(m_uwSort);
    graph.SetTitleText(
        CStr(FormatFromStringId(eTextChartTitle) % variable.GetLabel(2).Text() % sSort.Text()));
    if (data.CountValues(&variable) == 0)
        return nullptr;
    int const iOrder =
        m_uwSort == NSPC::eSortFileName ? CSPCAllData::eByFile : CSPCAllData::eByTime;
    CRSGraphAxisData* const pX = graph.AddAxis(CRSGraphAxisData::eBottom, eXAxis, sSort);
    CRSGraphAxisData* const pY =
        graph.AddAxis(CRSGraphAxisData::eLeft, eYAxis, variable.GetLabel(3));
    if (m_uwSort == NSPC::eSortTime || m_uwSort == NSPC::eSortFileName)
    {
        pX->m_bAutoMin = pX->m_bAutoMax = false;
        pX->m_dMin = 0;
        pX->m_dMax = static_cast<double>(data.GetCount()) + 1;
    }
    SetAxisRange(*pY, m_YAxes[k]);
    PrepareAxes(*pX, *pY);

    CDataSetColumn* const pXColumn = NewColumn(model);
    CDataSetColumn* const pYColumn = NewColumn(model);
    std::vector<double> vValues;
    for (std::size_t i = 0; i < data.GetCount(); ++i)
    {
        if (!data.HasValue(i, &variable, iOrder))
            continue;
        double const y = DisplayValue(data, i, variable, iOrder);
        vValues.push_back(y);
        pXColumn->AddNumber(data.GetAxisValue(i, m_uwSort));
        pYColumn->AddNumber(y);
    }
    SSPCChartStatistics const stats = SSPCChartStatistics::Of(vValues);
    CSPCControlData const& control = m_Control[k];
    auto line = [&](double dLevel, std::uint32_t nStyle)
    {
        CRSGraphOverlayData* const pLine = graph.AddLineOverlay(0.0, dLevel, eXAxis, eYAxis);
        pLine->m_crColor = eRed;
        pLine->m_nPenStyle = nStyle;
        pLine->m_bShown = true;
    };
    if (control.m_uwCenter == CSPCControlData::eCenterMean)
        line(stats.m_dMean, 0);
    else if (control.m_uwCenter == CSPCControlData::eCenterStored)
        line(control.m_Center.GetValue(), 0);
    if (control.m_uwLimit == CSPCControlData::eLimitSigma)
    {
        double const dSpread = control.m_NSigma.GetValue() * stats.m_dStdDev;
        line(stats.m_dMean + dSpread, 1);
        line(stats.m_dMean - dSpread, 1);
    }
    else if (control.m_uwLimit == CSPCControlData::eLimitStored)
    {
        line(control.m_Upper.GetValue(), 1);
        line(control.m_Lower.GetValue(), 1);
    }
    CRSGraphCurveData* const pCurve =
        graph.AddCurve(CStr(FormatFromStringId(eTextChartData) % (k + 1)), pXColumn, eXAxis,
                       pYColumn, eYAxis, nullptr, 0);
    pCurve->m_sName = variable.GetLabel(2);
    pCurve->SetSmoothed(false);
    pCurve->SetGraphType(3);
    pCurve->SetMarker(1);
    pCurve->SetLineColor(eBlue);
    pCurve->SetMarkerColor(eBlue);
    pCurve->SetLineStyle(0);
    pCurve->Show();
    return AddStatisticsTable(model, page, &graph,
                              CStr(FormatFromStringId(eTextStatistics) % (k + 1)),
                              {{Formatted(eTextMean, stats.m_dMean), 160},
                               {Formatted(eTextStdDev, stats.m_dStdDev), 220},
                               {Formatted(eTextCoefVar, stats.m_dCoefVar), 160},
                               {Formatted(eTextCount, stats.m_nCount), 160}});
}

CReportTableData* CSPCGraphSet::AddCorrelation(std::size_t k, CBaseSPCVariable const& variable,
                                               CBaseSPCVariable const& xVariable,
                                               CSPCAllData const& data, CReportModel& model,
                                               CReportTypeData& page, CReportGraphData& graph)
{
    graph.SetTitleText(CStr(FormatFromStringId(eTextCorrelationTitle) %
                            variable.GetLabel(2).Text() % xVariable.GetLabel(2).Text()));
    if (data.CountValues(&variable) == 0 || data.CountValues(&xVariable) == 0)
        return nullptr;
    int const iOrder =
        m_uwSort == NSPC::eSortFileName ? CSPCAllData::eByFile : CSPCAllData::eByTime;
    CRSGraphAxisData* const pX =
        graph.AddAxis(CRSGraphAxisData::eBottom, eXAxis, xVariable.GetLabel(3));
    CRSGraphAxisData* const pY =
        graph.AddAxis(CRSGraphAxisData::eLeft, eYAxis, variable.GetLabel(3));
    SetAxisRange(*pX, m_XAxis);
    SetAxisRange(*pY, m_YAxes[k]);
    PrepareAxes(*pX, *pY);
    CSPCReportOpt* const pOptions = GetOptions();
    bool const fLabels = pOptions && pOptions->m_uwLabelPoints != 0;

    CDataSetColumn* const pXColumn = NewColumn(model);
    CDataSetColumn* const pYColumn = NewColumn(model);
    CDataSetColumn* const pLabels = fLabels ? NewColumn(model) : nullptr;
    std::vector<double> vX;
    std::vector<double> vY;
    for (std::size_t i = 0; i < data.GetCount(); ++i)
    {
        if (!data.HasValue(i, &xVariable, iOrder) || !data.HasValue(i, &variable, iOrder))
            continue;
        vX.push_back(DisplayValue(data, i, xVariable, iOrder));
        vY.push_back(DisplayValue(data, i, variable, iOrder));
        pXColumn->AddNumber(vX.back());
        pYColumn->AddNumber(vY.back());
        // The label counts every sample, with a value or not.
        if (pLabels)
            pLabels->AddString(CStr(std::to_wstring(i + 1)));
    }
    SSPCCorrelation const fit = SSPCCorrelation::Of(vX, vY);
    CRSGraphCurveData* const pCurve =
        graph.AddCurve(CStr(FormatFromStringId(eTextCorrelationData) % (k + 1)), pXColumn, eXAxis,
                       pYColumn, eYAxis, nullptr, 0);
    pCurve->m_sName = variable.GetLabel(2);
    pCurve->SetSmoothed(false);
    pCurve->SetGraphType(2);
    pCurve->SetMarker(1);
    pCurve->SetLineColor(eBlue);
    pCurve->SetMarkerColor(eBlue);
    pCurve->SetLineStyle(0);
    pCurve->Show();
    if (pLabels)
        pCurve->SetColumn(3, pLabels, 0);
    CRSGraphOverlayData* const pLine =
        graph.AddLineOverlay(fit.m_dSlope, fit.m_dIntercept, eXAxis, eYAxis);
    pLine->m_crColor = eRed;
    pLine->m_nPenStyle = 0;
    pLine->m_bShown = true;
    return AddStatisticsTable(model, page, &graph,
                              CStr(FormatFromStringId(eTextStatistics) % (k + 1)),
                              {{Formatted(eTextSlope, fit.m_dSlope), 150},
                               {Formatted(eTextIntercept, fit.m_dIntercept), 150},
                               {Formatted(eTextCorrelation, fit.m_dR), 250},
                               {Formatted(eTextPairs, fit.m_nCount), 150}});
}
