#include "udrtype.h"

#include "reportlist4170.h"
#include "reportstream.h"
#include "storedform.h"
#include "typeregistration.h"

#include <algorithm>
#include <istream>
#include <ostream>

using NReportStream::ReadU16;
using NReportStream::ReadU32;
using NReportStream::WriteU16;
using NReportStream::WriteU32;

namespace
{
// The least a stored script entry takes: its id, two empty texts and its flags.
constexpr std::int64_t kMinEntryBytes = 4 + 7 + 7;

bool RegisterUserReport()
{
    using NMeta::NameOf;
    using TBase = SUDRConfigBase;
    bool fOk = NMeta::TClassRegistration<TBase>()
                   .YesNo(&TBase::m_bEnabled, NameOf(3633))
                   .Number(&TBase::m_nOption, NameOf(3635))
                   .Number(&TBase::m_nScriptId, NameOf(3464))
                   .Text(&TBase::m_sTitle, NameOf(3450))
                   .Register();
    fOk = NMeta::TClassRegistration<SUDRConfig>().Base<TBase>().Register() && fOk;
    fOk = NMeta::TClassRegistration<SUDRState>().Register() && fOk;
    NMeta::TClassRegistration<SUDRStateKyn> state;
    state.Base<SUDRState>();
    for (std::size_t i = 0; i < SUDRState::eSlotCount; ++i)
        state.Member([i](void const* p) -> void const*
                     { return static_cast<SUDRStateKyn const*>(p)->m_apConfigs[i].get(); },
                     NMeta::RecordKind<SUDRConfig>(), NameOf(3564));
    fOk = state.Register() && fOk;
    return NMeta::TClassRegistration<NKyn::CUDRType>(NameOf(NKyn::CUDRType::eTextName))
               .Base<NKyn::CReport4170>()
               .Register() &&
           fOk;
}
bool const s_fUserReportDescribed = RegisterUserReport();

NKyn::CReport4170* CreateUserReport()
{
    return new NKyn::CUDRType;
}
} // namespace

// --- script list ----------------------------------------------------------------------------

CUDRScripts::CUDRScripts(int nMaxScripts) : m_nMaxScripts(nMaxScripts) {}

std::uint32_t CUDRScripts::GetSize()
{
    std::uint32_t ul = 9;
    for (SUDRScriptEntry const& e : m_lstScripts)
        ul += 8 + static_cast<std::uint32_t>(e.m_sName.GetStoredSize() + e.m_sText.GetStoredSize());
    return ul;
}

std::int16_t CUDRScripts::ReadBody(std::istream& is)
{
    Reset();
    std::uint32_t ulCount = 0;
    std::uint32_t ulNext = 0;
    if (!ReadU32(is, ulCount) || !ReadU32(is, ulNext))
        return 0;
    std::int64_t const llLeft = NStored::BytesLeft(is);
    if (ulCount > static_cast<std::uint32_t>(std::max(m_nMaxScripts, 0)) ||
        (llLeft >= 0 && static_cast<std::int64_t>(ulCount) * kMinEntryBytes > llLeft))
        return 0;
    std::uint32_t ulHighest = 0;
    for (std::uint32_t i = 0; i < ulCount; ++i)
    {
        SUDRScriptEntry e;
        if (!ReadU32(is, e.m_nId))
            return 0;
        e.m_sName.Read(is);
        e.m_sText.Read(is);
        if (m_ubVersion >= 2 && !ReadU32(is, e.m_nFlags))
            return 0;
        if (!is)
            return 0;
        ulHighest = std::max(ulHighest, e.m_nId);
        m_lstScripts.push_back(std::move(e));
    }
    m_nNextId = std::max(ulNext, ulHighest + 1);
    return is.good() ? 1 : 0;
}

std::int16_t CUDRScripts::WriteBody(std::ostream& os)
{
    WriteU32(os, static_cast<std::uint32_t>(m_lstScripts.size()));
    WriteU32(os, m_nNextId);
    for (SUDRScriptEntry const& e : m_lstScripts)
    {
        WriteU32(os, e.m_nId);
        e.m_sName.Write(os);
        e.m_sText.Write(os);
        WriteU32(os, e.m_nFlags);
    }
    return os.good() ? 1 : 0;
}

std::uint32_t CUDRScripts::Add(CStr const& sName, CStr const& sText)
{
    if (GetCount() >= m_nMaxScripts)
        return 0;
    std::uint32_t const nId = m_nNextId++;
    m_lstScripts.push_back({nId, sName, sText, 1});
    return nId;
}

bool CUDRScripts::Remove(std::uint32_t nId)
{
    if (nId == 0)
        return false;
    std::size_t const n = m_lstScripts.size();
    std::erase_if(m_lstScripts, [nId](SUDRScriptEntry const& e) { return e.m_nId == nId; });
    return m_lstScripts.size() < n;
}

SUDRScriptEntry* CUDRScripts::Find(std::uint32_t nId)
{
    if (nId == 0)
        return nullptr;
    auto const it = std::find_if(m_lstScripts.begin(), m_lstScripts.end(),
                                 [nId](SUDRScriptEntry const& e) { return e.m_nId == nId; });
    return it != m_lstScripts.end() ? &*it : nullptr;
}

CStr CUDRScripts::GetName(std::uint32_t nId)
{
    SUDRScriptEntry const* p = Find(nId);
    return p ? p->m_sName : CStr();
}

CStr CUDRScripts::GetText(std::uint32_t nId)
{
    SUDRScriptEntry const* p = Find(nId);
    return p ? p->m_sText : CStr();
}

void CUDRScripts::Reset()
{
    m_nNextId = 1;
    m_lstScripts.clear();
}

// --- slot -----------------------------------------------------------------------------------

void SUDRConfig::Reset()
{
    m_bEnabled = 0;
    m_nOption = 0;
    m_nScriptId = 0;
    m_bInteractive = false;
    m_sTitle = CStr(static_cast<unsigned int>(eTextDefaultTitle));
}

std::uint32_t SUDRConfig::GetSize()
{
    return 11 + static_cast<std::uint32_t>(m_sTitle.GetStoredSize());
}

std::int16_t SUDRConfig::ReadBody(std::istream& is)
{
    if (!ReadU32(is, m_bEnabled) || !ReadU16(is, m_nOption) || !ReadU32(is, m_nScriptId))
        return 0;
    m_sTitle.Read(is);
    return is.good() ? 1 : 0;
}

std::int16_t SUDRConfig::WriteBody(std::ostream& os)
{
    WriteU32(os, m_bEnabled);
    WriteU16(os, m_nOption);
    WriteU32(os, m_nScriptId);
    m_sTitle.Write(os);
    return os.good() ? 1 : 0;
}

SUDRStateKyn::SUDRStateKyn() : SUDRState(eMaxScripts)
{
    for (auto& p : m_apConfigs)
        p = std::make_shared<SUDRConfig>();
}

// --- the report -----------------------------------------------------------------------------

namespace NKyn
{
CUDRType::CUDRType() : m_pState(std::make_shared<SUDRStateKyn>())
{
    m_sName = GetName();
}

void CUDRType::Clear()
{
    CReport4170::Clear();
    for (auto const& p : m_pState->m_apConfigs)
        p->Reset();
    m_pState->m_pScripts->Reset();
}

std::uint32_t CUDRType::GetSize()
{
    std::uint32_t ul = 3 + m_pState->m_pScripts->GetSize();
    for (auto const& p : m_pState->m_apConfigs)
        ul += p->GetSize();
    return ul;
}

std::int16_t CUDRType::ReadBody(std::istream& is)
{
    if (CReport4170::ReadBody(is) == 0)
        return 0;
    for (auto const& p : m_pState->m_apConfigs)
        if (p->Read(is) == 0)
            return 0;
    if (m_pState->m_pScripts->Read(is) == 0)
        return 0;
    return is.good() ? 1 : 0;
}

std::int16_t CUDRType::WriteBody(std::ostream& os)
{
    CReport4170::WriteBody(os);
    for (auto const& p : m_pState->m_apConfigs)
        if (p->Write(os) == 0)
            return 0;
    if (m_pState->m_pScripts->Write(os) == 0)
        return 0;
    return os.good() ? 1 : 0;
}
} // namespace NKyn

void InstallUserReports4170()
{
    NKyn::SetUserReportFactory4170(&CreateUserReport);
}
