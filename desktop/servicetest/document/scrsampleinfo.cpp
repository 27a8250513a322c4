#include "scrsampleinfo.h"

#include "parametertable.h"
#include "samplelog.h"
#include "storedform.h"

#include <istream>
#include <ostream>

CScrSampleInfo::CScrSampleInfo(std::uint32_t iFamily, CCoordSubset* pDocument)
    : CSampleInformationBase(pDocument), m_iFamily(iFamily)
{
    CScrSampleInfo::Clear();
    ConnectAndLoadIfStored(*this);
}

void CScrSampleInfo::Clear()
{
    CSampleInformationBase::Clear();
    m_sInfoLabel1 = L"Test";
    m_sInfoLabel2 = L"Operator";
    m_sInfoValue1.Clear();
    m_sInfoValue2.Clear();
    m_sInfoValue3.Clear();
    m_fHideInfo2 = 0;
    m_fHideInfo3 = 1;
    m_wSkippable = 0;
    m_wNumber = eDefaultNumber;
}

std::int16_t CScrSampleInfo::ReadBody(std::istream& is)
{
    if (!CSampleInformationBase::ReadBody(is))
        return 0;
    if (GetStoredVersion() < eFirstVersionWithSettings)
    {
        m_wSkippable = 0;
        m_wNumber = eDefaultNumber;
        return 1;
    }
    std::uint8_t ubIgnored = 0;
    return NStored::ReadU8(is, ubIgnored) && NStored::ReadU16(is, m_wSkippable) &&
                   NStored::ReadU16(is, m_wNumber)
               ? 1
               : 0;
}

std::int16_t CScrSampleInfo::WriteBody(std::ostream& os)
{
    if (!CSampleInformationBase::WriteBody(os))
        return 0;
    NStored::WriteU8(os, 1);
    NStored::WriteU16(os, m_wSkippable);
    NStored::WriteU16(os, m_wNumber);
    return os ? 1 : 0;
}

CReportDataItemBase* CScrSampleInfo::AddReportTable(CReportModel& model,
                                                    CReportTypeData* pReportType,
                                                    CExportOptions* /*pOptions*/,
                                                    CReportDataItemBase* pPrevious)
{
    CReportDataItemBase* pLast = pPrevious;
    CParameterTable table(pReportType, &pLast, CStr(eTextSettingsTitle), 75, 775, model);
    table.AddRow(GetInfoFieldLabel(1), GetInfoFieldValue(1));
    if (!IsInfoFieldHidden(2))
        table.AddRow(GetInfoFieldLabel(2), GetInfoFieldValue(2));
    return table.GetTable();
}
