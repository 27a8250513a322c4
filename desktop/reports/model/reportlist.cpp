#include "reportlist.h"

CReportListBase::~CReportListBase()
{
    ClearReports();
}

CReportTypeBase* CReportListBase::GetAt(std::uint16_t uwIndex) const
{
    return uwIndex < m_Reports.size() ? m_Reports[uwIndex] : nullptr;
}

int CReportListBase::Add(CReportTypeBase* pReport)
{
    m_Reports.push_back(pReport);
    return 1;
}

void CReportListBase::ClearReports()
{
    if (m_uwOwner != 0)
        for (auto* p : m_Reports)
            delete p;
    m_Reports.clear();
}
