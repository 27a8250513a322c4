/*
 * Searches, copies and resets reports that sit in a pointer table, skipping empty places. Lookups
 * go by the 16-bit key and stop at the first match, so a second report with the same key is never
 * found by key. A static initializer registers the list's description for the metadata.
 */
#include "reportlist.h"

#include "optionkeys.h"
#include "typeregistration.h"

namespace
{
bool RegisterReportListDescription()
{
    using NMeta::NameOf;
    return NMeta::TClassRegistration<CReportListBase>(NameOf(CReportListBase::eTextType))
        .Member(&CReportListBase::m_Reports, &NMeta::DescribePtrTableEntries<CReportTypeBase>)
        .Register();
}
bool const s_fReportListDescribed = RegisterReportListDescription();
} // namespace

CReportTypeBase::CReportTypeBase(CCoordSubset* pOwner, int nOptionKey)
    : CCoordSubset(pOwner), m_nOptionKey(nOptionKey)
{
}

CReportTypeBase::CReportTypeBase(CFileManager* pHub, CFileSpec const& path, int iMode,
                                 int nOptionKey)
    : CCoordSubset(pHub, path, iMode, 1), m_nOptionKey(nOptionKey)
{
}

CReportTypeBase::~CReportTypeBase() = default;

CStr CReportTypeBase::GetPageTitle(int /*iIndex*/)
{
    CStr s;
    return GetName(s);
}

bool CReportTypeBase::IsAvailable() const
{
    return IsOptionKey(m_nOptionKey);
}

CReportListBase::~CReportListBase() = default;

int CReportListBase::IndexOfKey(std::uint16_t uwKey) const
{
    for (std::uint16_t uw = 0; uw < GetCount(); ++uw)
        if (CReportTypeBase* p = GetAt(uw); p && p->GetReportKey() == uwKey)
            return uw;
    return -1;
}

CReportTypeBase* CReportListBase::FindByKey(std::uint16_t uwKey) const
{
    int const i = IndexOfKey(uwKey);
    return i < 0 ? nullptr : GetAt(static_cast<std::uint16_t>(i));
}

int CReportListBase::Add(CReportTypeBase* pReport)
{
    // Whether the list later deletes this report depends on its owner flag, not on this call.
    m_Reports.Append(pReport);
    return 1;
}

void CReportListBase::ResetReports()
{
    for (std::uint16_t uw = 0; uw < GetCount(); ++uw)
        if (CReportTypeBase* p = GetAt(uw))
            p->Clear();
}

void CReportListBase::CopyFrom(CReportListBase const& source, CCoordSubset* pOwner)
{
    // Without this test the clear below could delete the very reports that are to be copied.
    if (&source == this)
        return;
    ClearReports();
    // Set after the clear, so the old reports go under the old flag: borrowed ones are not
    // deleted.
    SetOwner(1);
    // Empty places and reports whose Clone gives null are left out, so indexes may differ from the
    // source's.
    for (std::uint16_t uw = 0; uw < source.GetCount(); ++uw)
        if (CReportTypeBase* p = source.GetAt(uw))
            if (CReportTypeBase* pCopy = p->Clone(pOwner))
                Add(pCopy);
}
