#include "scrreportopt.h"

#include "parametertable.h"
#include "scrfamily.h"
#include "scrsummary.h"
#include "storedform.h"

#include <algorithm>
#include <istream>
#include <ostream>

std::uint32_t CScrRptList::GetSize()
{
    std::uint32_t ul = 3;
    for (auto const& p : m_vReports)
        ul += 2 + p->GetSize();
    return ul;
}

std::unique_ptr<CScrRpt> CScrRptList::CreateReport(std::uint16_t uwKind) const
{
    switch (uwKind)
    {
    case eScrRptLog:
        return std::make_unique<CScrRptLog>();
    case eScrRptData:
        return std::make_unique<CScrRptData>(m_iFamily);
    case eScrRptSummary:
        return std::make_unique<CScrRptSummary>(m_iFamily);
    default:
        return nullptr;
    }
}

std::int16_t CScrRptList::ReadBody(std::istream& is)
{
    RemoveAll();
    std::uint16_t n = 0;
    if (!NStored::ReadU16(is, n))
        return 0;
    // Every report takes at least its kind and version byte.
    if (!NStored::CanHold(is, n, 3))
        return 0;
    std::vector<std::unique_ptr<CScrRpt>> v;
    for (std::uint16_t i = 0; i < n; ++i)
    {
        std::uint16_t uwKind = 0;
        if (!NStored::ReadU16(is, uwKind))
            return 0;
        std::unique_ptr<CScrRpt> p = CreateReport(uwKind);
        if (!p || !p->Read(is))
            return is ? 1 : 0;
        v.push_back(std::move(p));
    }
    m_vReports = std::move(v);
    return is ? 1 : 0;
}

std::int16_t CScrRptList::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, GetCount());
    for (auto const& p : m_vReports)
    {
        NStored::WriteU16(os, p->GetKind());
        if (!p->Write(os))
            return 0;
    }
    return os ? 1 : 0;
}

void CScrRptList::Insert(std::unique_ptr<CScrRpt> pReport, std::uint16_t uwPosition)
{
    if (pReport && uwPosition <= m_vReports.size())
        m_vReports.insert(m_vReports.begin() + uwPosition, std::move(pReport));
}

void CScrRptList::Remove(std::uint16_t uwPosition)
{
    if (uwPosition < m_vReports.size())
        m_vReports.erase(m_vReports.begin() + uwPosition);
}

void CScrRptList::Swap(std::uint16_t i, std::uint16_t j)
{
    if (i < m_vReports.size() && j < m_vReports.size())
        std::swap(m_vReports[i], m_vReports[j]);
}

void CScrRptList::InsertCopies(CScrRptList const& other, std::uint16_t uwPosition)
{
    uwPosition = std::min(uwPosition, GetCount());
    for (auto const& p : other.m_vReports)
        Insert(p->Clone(), uwPosition++);
}

std::uint16_t CScrRptList::CountEnabled() const
{
    return static_cast<std::uint16_t>(std::count_if(m_vReports.begin(), m_vReports.end(),
                                                    [](std::unique_ptr<CScrRpt> const& p)
                                                    { return p->IsEnabled(); }));
}

CScrReportOpt::CScrReportOpt(std::uint32_t iFamily, CCoordSubset* pDocument)
    : CScrSegmentedPart(iFamily, pDocument), m_List(iFamily)
{
    Load();
}

CScrReportOpt::CScrReportOpt(std::uint32_t iFamily, CFileManager* pHub, CFileSpec const& path,
                             int iMode)
    : CScrSegmentedPart(iFamily, pHub, path, iMode), m_List(iFamily)
{
    Load();
}

std::int16_t CScrReportOpt::GetSubsetId()
{
    return static_cast<std::int16_t>(GetReportOptCode(m_iFamily));
}

void CScrReportOpt::Clear()
{
    m_sTitle = L"Script Test Report Options";
    m_List.Clear();
    m_uwSegment = 0;
}

CCoordSubset* CreateScrReportOpt(CFileSpec const& path, int iMode)
{
    return new CScrReportOpt(0, GetDocumentFileManager(), path, iMode);
}

CCoordSubset* CreateScrReportOpt067(CFileSpec const& path, int iMode)
{
    return new CScrReportOpt(1, GetDocumentFileManager(), path, iMode);
}

CReportDataItemBase* CScrRptList::AddReportTable(CReportModel& model, CReportTypeData* pReportType,
                                                 CExportOptions* pOptions,
                                                 CReportDataItemBase* pPrevious)
{
    CReportDataItemBase* pLast = pPrevious;
    for (auto const& p : m_vReports)
        pLast = p->AddReportTable(model, pReportType, pOptions, pLast);
    return pLast;
}

CReportDataItemBase* CScrReportOpt::AddReportTable(CReportModel& model,
                                                   CReportTypeData* pReportType,
                                                   CExportOptions* pOptions,
                                                   CReportDataItemBase* pPrevious)
{
    CReportDataItemBase* pLast =
        AddTitleTable(eTextSettingsTitle, eTextTitleRow, model, pReportType, pPrevious);
    return m_List.AddReportTable(model, pReportType, pOptions, pLast);
}
