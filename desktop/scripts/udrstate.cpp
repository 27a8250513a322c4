#include "udrstate.h"

#include <algorithm>

std::uint32_t CUDRScripts::Add(CStr const& sName, CStr const& sText)
{
    if (GetCount() >= m_nMaxScripts)
        return 0;
    std::uint32_t const nId = m_nNextId++;
    m_lstScripts.push_back(SUDRScriptEntry{nId, sName, sText, 1});
    return nId;
}

bool CUDRScripts::Remove(std::uint32_t nId)
{
    if (nId == 0)
        return false;
    std::size_t const uiBefore = m_lstScripts.size();
    m_lstScripts.remove_if([nId](SUDRScriptEntry const& e) { return e.m_nId == nId; });
    return m_lstScripts.size() != uiBefore;
}

SUDRScriptEntry* CUDRScripts::Find(std::uint32_t nId)
{
    auto const it = std::find_if(m_lstScripts.begin(), m_lstScripts.end(),
                                 [nId](SUDRScriptEntry const& e) { return e.m_nId == nId; });
    return nId != 0 && it != m_lstScripts.end() ? &*it : nullptr;
}

CStr CUDRScripts::GetName(std::uint32_t nId) const
{
    SUDRScriptEntry const* p = const_cast<CUDRScripts*>(this)->Find(nId);
    return p ? p->m_sName : CStr();
}

CStr CUDRScripts::GetText(std::uint32_t nId) const
{
    SUDRScriptEntry const* p = const_cast<CUDRScripts*>(this)->Find(nId);
    return p ? p->m_sText : CStr();
}

void CUDRScripts::Reset()
{
    m_nNextId = 1;
    m_lstScripts.clear();
}

SUDRState::SUDRState(int nMaxScripts) : m_pScripts(std::make_shared<CUDRScripts>(nMaxScripts))
{
    for (auto& p : m_apResults)
        p = std::make_shared<CUDRSubReport>();
}

int SUDRState::GetResultCount() const
{
    int n = 0;
    for (auto const& p : m_apResults)
        n += p ? p->GetCount() : 0;
    return n;
}

SUDRResultItem SUDRState::GetResult(int iIndex) const
{
    for (auto const& p : m_apResults)
    {
        if (!p || iIndex < 0)
            continue;
        if (iIndex < p->GetCount())
            return p->GetItems()[static_cast<std::size_t>(iIndex)];
        iIndex -= p->GetCount();
    }
    return SUDRResultItem();
}

CStr SUDRState::GetResultName(int iIndex) const
{
    SUDRResultItem const item = GetResult(iIndex);
    CStr const sName = item.GetTitle();
    int const iKind = item.GetKind();
    int nSameName = 0;
    int nSameKind = 0;
    int nOrdinal = 0;
    int const nCount = GetResultCount();
    for (int i = 0; i < nCount; ++i)
    {
        SUDRResultItem const other = GetResult(i);
        if (other.GetTitle() != sName)
            continue;
        ++nSameName;
        if (other.GetKind() != iKind)
            continue;
        ++nSameKind;
        if (i <= iIndex)
            nOrdinal = nSameKind;
    }
    if (nSameName <= 1)
        return sName;
    CStr sKind;
    if (iKind == 1)
        sKind = CStr(eGraphKindText);
    else if (iKind == 2)
        sKind = CStr(eTableKindText);
    else if (iKind == 3)
        sKind = CStr(eSummaryKindText);
    if (nSameKind == 1)
        return CStr(MakeFormat(L"%s (%s)") % sName.Text() % sKind.Text());
    return CStr(MakeFormat(L"%s (%s %d)") % sName.Text() % sKind.Text() % nOrdinal);
}

SUDRStateKyn::SUDRStateKyn(int nMaxScripts) : SUDRState(nMaxScripts)
{
    for (auto& p : m_apConfigs)
        p = std::make_shared<SUDRConfig>();
}
