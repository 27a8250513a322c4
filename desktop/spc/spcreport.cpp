#include "spcreport.h"

#include "datetime.h"
#include "globalformatters.h"
#include "numstored.h"
#include "reportmodel.h"
#include "reporttable.h"
#include "spcopt.h"
#include "spcvariable.h"
#include "storedform.h"

#include <algorithm>
#include <istream>
#include <limits>
#include <ostream>
#include <string>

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
    for (std::size_t i = 0; i < uiRows; ++i)
        pColumn->AddString(Number(data.ConvertIndex(i, iOrder, iOther) + 1));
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

void CSPCGraphSet::GenerateReport(int /*iPage*/, CSPCAllData const& /*data*/,
                                  CSPCSampleList const* /*pSamples*/, CReportModel& model,
                                  CReportTypeData* pPage)
{
    CSPCReportOpt* const pOptions = GetOptions();
    if (!pOptions)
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
    }
}
