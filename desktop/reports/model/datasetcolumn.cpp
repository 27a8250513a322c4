#include "datasetcolumn.h"

#include "reportstream.h"

#include <cmath>
#include <utility>

using namespace NReportStream;

CDataSetColumn::CDataSetColumn(int nId) : CReportVersionCtrl(eClassCode, eVersion), m_nId(nId) {}

void CDataSetColumn::Clear()
{
    m_eKind = eEmpty;
    m_vStrings.clear();
    m_vNumbers.clear();
}

void CDataSetColumn::AddString(CStr s)
{
    m_eKind = eStrings;
    m_vStrings.push_back(std::move(s));
}

void CDataSetColumn::AddNumbers(double const* pdValues, std::size_t n)
{
    m_eKind = eNumbers;
    if (pdValues)
        m_vNumbers.insert(m_vNumbers.end(), pdValues, pdValues + n);
}

void CDataSetColumn::SetNumbers(double const* pdValues, std::size_t n)
{
    Clear();
    AddNumbers(pdValues, n);
}

std::size_t CDataSetColumn::GetCount() const
{
    return m_eKind == eStrings ? m_vStrings.size() : m_vNumbers.size();
}

double CDataSetColumn::GetMax() const
{
    if (m_eKind != eNumbers)
        return 0.0;
    bool bAny = false;
    double dMax = 0.0;
    for (double const d : m_vNumbers)
        if (!std::isnan(d) && (!bAny || d > dMax))
        {
            dMax = d;
            bAny = true;
        }
    return dMax;
}

double CDataSetColumn::GetMin() const
{
    if (m_eKind != eNumbers)
        return 0.0;
    bool bAny = false;
    double dMin = 0.0;
    for (double const d : m_vNumbers)
        if (!std::isnan(d) && (!bAny || d < dMin))
        {
            dMin = d;
            bAny = true;
        }
    return dMin;
}

void CDataSetColumn::Write(std::ostream& os) const
{
    WriteStamp(os, m_uwCode, m_uwVersion);
    WriteI32(os, m_nId);
    WriteText(os, m_sHeading);
    WriteU32(os, static_cast<std::uint32_t>(m_eKind));
    switch (m_eKind)
    {
    case eStrings:
        WriteU32(os, static_cast<std::uint32_t>(m_vStrings.size()));
        for (CStr const& s : m_vStrings)
            WriteText(os, s);
        break;
    case eNumbers:
        WriteU32(os, static_cast<std::uint32_t>(m_vNumbers.size()));
        for (double const d : m_vNumbers)
            WriteF64(os, d);
        break;
    default:
        WriteU32(os, 0);
        break;
    }
}

bool CDataSetColumn::Read(std::istream& is)
{
    std::int32_t nId = 0;
    std::uint32_t ulKind = 0;
    std::uint32_t ulCount = 0;
    CStr sHeading;
    if (!ReadStamp(is, m_uwReadVersion) || !ReadI32(is, nId) || !ReadText(is, sHeading) ||
        !ReadU32(is, ulKind) || !ReadU32(is, ulCount))
        return false;
    m_nId = nId;
    m_sHeading = sHeading;
    switch (ulKind)
    {
    case eStrings:
    {
        // A stored text takes at least 7 bytes.
        if (!CanHold(is, ulCount, 7))
        {
            is.setstate(std::ios::failbit);
            return false;
        }
        std::vector<CStr> v;
        v.reserve(ulCount);
        for (std::uint32_t ul = 0; ul < ulCount; ++ul)
        {
            CStr s;
            if (!ReadText(is, s))
                return false;
            v.push_back(std::move(s));
        }
        Clear();
        m_eKind = eStrings;
        m_vStrings = std::move(v);
        return true;
    }
    case eNumbers:
    {
        if (!CanHold(is, ulCount, 8))
        {
            is.setstate(std::ios::failbit);
            return false;
        }
        std::vector<double> v(ulCount);
        for (double& d : v)
            if (!ReadF64(is, d))
                return false;
        Clear();
        m_eKind = eNumbers;
        m_vNumbers = std::move(v);
        return true;
    }
    case eEmpty:
        Clear();
        return true;
    default:
        is.setstate(std::ios::failbit);
        return false;
    }
}

int CDataSetColumnMap::GetFreeId() const
{
    for (int n = 0;; ++n)
        if (!Find(n))
            return n;
}

CDataSetColumnMap::SEntry& CDataSetColumnMap::NewColumn()
{
    int const nId = GetFreeId();
    return Add(nId, std::make_unique<CDataSetColumn>(nId));
}

CDataSetColumnMap::SEntry& CDataSetColumnMap::Add(int nKey, std::unique_ptr<CDataSetColumn> pColumn)
{
    m_lstEntries.push_back({nKey, std::move(pColumn)});
    return m_lstEntries.back();
}

CDataSetColumnMap::SEntry* CDataSetColumnMap::Find(int nKey)
{
    for (SEntry& e : m_lstEntries)
        if (e.m_nKey == nKey)
            return &e;
    return nullptr;
}

CDataSetColumnMap::SEntry const* CDataSetColumnMap::Find(int nKey) const
{
    for (SEntry const& e : m_lstEntries)
        if (e.m_nKey == nKey)
            return &e;
    return nullptr;
}

CDataSetColumn* CDataSetColumnMap::FindColumn(int nKey)
{
    SEntry* const p = Find(nKey);
    return p ? p->m_pColumn.get() : nullptr;
}

void CDataSetColumnMap::Delete(int nKey)
{
    for (auto it = m_lstEntries.begin(); it != m_lstEntries.end(); ++it)
        if (it->m_nKey == nKey)
        {
            m_lstEntries.erase(it);
            return;
        }
}
