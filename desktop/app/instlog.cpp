#include "instlog.h"

#include "hookregistry.h"
#include "instlogfile.h"
#include "instunitif.h"

#include <climits>
#include <cmath>
#include <cwchar>
#include <iterator>

namespace
{
using NInstLog::SEventDesc;
using NInstLog::TEventDescPtr;
using NInstLog::TEventKey;

struct SEventRegistry
{
    std::map<std::int32_t, TEventKey> m_ids;
    std::map<TEventKey, TEventDescPtr> m_descs; // by category, then revision, both signed
};

SEventRegistry& Registry()
{
    static SEventRegistry s_Registry;
    return s_Registry;
}

CInstLogConfig::TViewFactoryMaker g_pfnViewFactoryMaker = nullptr;
NHooks::CRegistration const s_hookViewFactoryMaker("CInstLogConfig::SetViewFactoryMaker",
                                                   &g_pfnViewFactoryMaker);

// At most this many decimals: a token's digits come from a resource text, not from a
// printf field the runtime could take whole.
constexpr int kMaxDecimals = 99;

void AppendInserted(std::vector<NInstLog::SArgument>& aFormatted, double dValue)
{
    NInstLog::SArgument arg;
    arg.m_iFlag = NInstLog::SArgument::eNumeric;
    arg.m_Number.SetValue(dValue);
    aFormatted.push_back(arg);
}

CStr SecondsText(double dValue)
{
    double dRounded = std::trunc(dValue + 0.5);
    if (!(dRounded >= 1.0)) // NaN too
        dRounded = 1.0;
    if (dRounded > INT_MAX)
        dRounded = INT_MAX;
    wchar_t sz[32];
    std::swprintf(sz, 32, L"%i", static_cast<int>(dRounded));
    return CStr(sz);
}

CStr DecimalsText(double dValue, int iDecimals)
{
    wchar_t sz[512];
    std::swprintf(sz, 512, L"%.*f", iDecimals, dValue);
    return CStr(sz);
}
} // namespace

void RegisterEventDesc(NInstLog::SEventDesc const& desc)
{
    TEventKey const key(desc.m_iCategory, desc.m_iRevision);
    SEventRegistry& registry = Registry();
    // Half a registration would leave an id naming another kind's descriptor.
    if (registry.m_ids.count(desc.m_iEventId) != 0 || registry.m_descs.count(key) != 0)
        return;
    registry.m_ids.emplace(desc.m_iEventId, key);
    registry.m_descs.emplace(key, std::make_shared<SEventDesc const>(desc));
}

CStr FormatEventTemplate(CStr const& sTemplate, std::vector<double> const& aArgs,
                         CInstUnitIf const*, std::vector<NInstLog::SArgument>& aFormatted)
{
    std::wstring const& s = sTemplate.Text();
    std::wstring sOut;
    std::size_t uiArg = 0;
    std::size_t ui = 0;
    while (ui < s.size())
    {
        std::size_t const uiOpen = s.find(L'[', ui);
        if (uiOpen == std::wstring::npos)
        {
            sOut.append(s, ui, std::wstring::npos);
            break;
        }
        sOut.append(s, ui, uiOpen - ui);
        std::size_t const uiClose = s.find(L']', uiOpen);
        std::size_t const uiEnd = uiClose == std::wstring::npos ? s.size() : uiClose + 1;
        std::wstring const sToken = s.substr(uiOpen, uiEnd - uiOpen);
        ui = uiEnd;
        bool const fSeconds = sToken == L"[SEC]";
        bool const fDigits = sToken.size() > 1 && std::iswdigit(sToken[1]);
        if ((fSeconds || fDigits) && uiArg < aArgs.size())
        {
            double const dValue = aArgs[uiArg++];
            if (fSeconds)
                sOut += SecondsText(dValue).Text();
            else
            {
                int iDecimals = 0;
                for (std::size_t uiDigit = 1;
                     uiDigit < sToken.size() && std::iswdigit(sToken[uiDigit]); ++uiDigit)
                    iDecimals = std::min(kMaxDecimals, iDecimals * 10 + (sToken[uiDigit] - L'0'));
                sOut += DecimalsText(dValue, iDecimals).Text();
            }
            AppendInserted(aFormatted, dValue);
            continue;
        }
        // Named placeholders would be looked up here by their upper-cased token; this
        // system registers none, so the token stays as it is.
        sOut += sToken;
    }
    return CStr(sOut);
}

CStr FormatEventText(std::int32_t iEventId, std::vector<double> const& aArgs,
                     CInstUnitIf const* pUnit, std::vector<NInstLog::SArgument>& aFormatted)
{
    // The table of id ranges that would map event ids to text ids is empty here, so the
    // event id is the text id.
    if (iEventId <= 0)
        return CStr();
    return FormatEventTemplate(CStr(static_cast<unsigned int>(iEventId)), aArgs, pUnit, aFormatted);
}

void CInstLogConfig::SetViewFactoryMaker(TViewFactoryMaker pfnMaker)
{
    g_pfnViewFactoryMaker = pfnMaker;
}

CInstLogConfig::CInstLogConfig(std::shared_ptr<CInstUnitIf> pUnit) : m_pUnit(std::move(pUnit))
{
    for (std::int32_t i = eLogAnalysis; i <= eLogOther; ++i)
    {
        SEventDesc desc;
        desc.m_iEventId = i;
        desc.m_iCategory = i;
        desc.m_iRevision = 1;
        desc.m_iTextId = eFirstCategoryTextId + i;
        RegisterEventDesc(desc);
    }
    if (g_pfnViewFactoryMaker)
        SetViewFactory(0, g_pfnViewFactoryMaker(m_pUnit));
}

void CInstLogConfig::SetViewFactory(std::int32_t iKind,
                                    std::shared_ptr<NInstLog::CViewFactory> pFactory)
{
    if (pFactory)
        m_factories[iKind] = std::move(pFactory);
    else
        m_factories.erase(iKind);
}

std::weak_ptr<NInstLog::CViewFactory> CInstLogConfig::GetViewFactory(std::int32_t iKind) const
{
    auto const it = m_factories.find(iKind < 0 ? 0 : iKind);
    if (it == m_factories.end())
        return {};
    return it->second;
}

TEventKey CInstLogConfig::GetEventKey(std::int32_t iEventId) const
{
    auto const it = Registry().m_ids.find(iEventId);
    return it == Registry().m_ids.end() ? TEventKey(0, 0) : it->second;
}

void CInstLogConfig::GetEventDescs(std::vector<TEventDescPtr>& aOut) const
{
    for (auto const& [key, pDesc] : Registry().m_descs)
        aOut.push_back(pDesc);
}

TEventDescPtr CInstLogConfig::GetEventDesc(std::int32_t iCategory, std::int32_t iRevision) const
{
    auto const& descs = Registry().m_descs;
    if (iRevision >= 0)
    {
        auto const it = descs.find(TEventKey(iCategory, iRevision));
        return it == descs.end() ? SEventDesc::Empty() : it->second;
    }
    auto const it = descs.upper_bound(TEventKey(iCategory, INT32_MAX));
    if (it == descs.begin())
        return SEventDesc::Empty();
    auto const itLast = std::prev(it);
    return itLast->first.first == iCategory ? itLast->second : SEventDesc::Empty();
}

CInstLog::CInstLog(std::shared_ptr<NInstLog::CConfig> pConfig) : m_pConfig(std::move(pConfig))
{
    if (!m_pConfig)
        return;
    if (auto const pData = m_pConfig->GetData().lock())
    {
        m_FilePattern = pData->GetFilePattern(m_pConfig->GetInstrument());
        m_observers.insert(pData.get());
    }
}

void CInstLog::AddEvent(TEventDescPtr const& pDesc, SDateTime const& time,
                        std::vector<double> const& aArgs, bool fFlag)
{
    if (!pDesc || (pDesc->m_iCategory == 0 && pDesc->m_iRevision == 0))
        return;
    std::shared_ptr<CInstUnitIf> const pUnit = m_pConfig ? m_pConfig->GetInstrument() : nullptr;
    std::vector<NInstLog::SArgument> aFormatted;
    NInstLog::SEntry entry;
    entry.m_pDesc = pDesc;
    entry.m_sText = FormatEventText(pDesc->m_iEventId, aArgs, pUnit.get(), aFormatted);
    entry.m_Time = time;
    for (std::size_t ui = 0; ui < aFormatted.size(); ++ui)
    {
        NInstLog::SArgument arg = aFormatted[ui];
        // Arguments beyond the descriptor's own are kept with field id 0.
        if (ui < pDesc->m_aArgDescs.size())
            arg.m_iFieldId = pDesc->m_aArgDescs[ui].m_iFieldId;
        else
            arg.m_iFieldId = 0;
        entry.m_aArgs.push_back(arg);
    }
    NotifyObservers(entry, fFlag);
}

void CInstLog::AddEntry(std::int32_t iCategory, SDateTime const& time, CStr const& sText,
                        bool fFlag)
{
    NInstLog::SEntry entry;
    if (m_pConfig)
        entry.m_pDesc = m_pConfig->GetEventDesc(iCategory, -1);
    entry.m_sText = sText;
    entry.m_Time = time;
    NotifyObservers(entry, fFlag);
}

NInstLog::CIterator CInstLog::CreateIterator(std::int32_t iMaximum, NInstLog::SFilter const& filter)
{
    if (!m_pConfig)
        return {};
    auto const pData = m_pConfig->GetData().lock();
    return pData ? pData->CreateIterator(iMaximum, filter) : NInstLog::CIterator();
}

void CInstLog::GetEventDescs(std::vector<TEventDescPtr>& aOut)
{
    if (m_pConfig)
        m_pConfig->GetEventDescs(aOut);
}

void CInstLog::AddObserver(NInstLog::CObserver* pObserver)
{
    if (pObserver)
        m_observers.insert(pObserver);
}

void CInstLog::RemoveObserver(NInstLog::CObserver* pObserver)
{
    m_observers.erase(pObserver);
}

void CInstLog::AddAnalysisEntry(SDateTime const& time, CStr const& sText, bool fFlag)
{
    AddEntry(eLogAnalysis, time, sText, fFlag);
}

void CInstLog::AddCalibrationEntry(SDateTime const& time, CStr const& sText, bool fFlag)
{
    AddEntry(eLogCalibration, time, sText, fFlag);
}

void CInstLog::AddMessageEntry(SDateTime const& time, CStr const& sText, bool fFlag)
{
    AddEntry(eLogMessage, time, sText, fFlag);
}

CVXBaseView* CInstLog::CreateView(CVXViewFrame* pParent, int iLeft, int iTop, int iRight,
                                  int iBottom, std::int32_t iKind)
{
    if (!m_pConfig)
        return nullptr;
    auto const pFactory = m_pConfig->GetViewFactory(iKind).lock();
    auto const pSelf = weak_from_this().lock();
    if (!pFactory || !pSelf)
        return nullptr;
    return pFactory->CreateView(pSelf, pParent, iLeft, iTop, iRight, iBottom);
}

void CInstLog::SetFolder(CStr const& sPath)
{
    if (!m_pConfig)
        return;
    if (auto const pData = m_pConfig->GetData().lock())
        pData->SetFolder(CFileSpec(sPath));
}

void CInstLog::NotifyObservers(NInstLog::SEntry const& entry, bool fFlag)
{
    // A copy, so that an observer leaving during the round cannot upset it; one that left
    // is not called.
    std::set<NInstLog::CObserver*> const observers = m_observers;
    for (NInstLog::CObserver* pObserver : observers)
        if (m_observers.count(pObserver) != 0)
            pObserver->OnEntry(entry, fFlag);
}

std::shared_ptr<CInstLog> CreateInstLog(std::shared_ptr<CInstUnitIf> pUnit)
{
    auto pConfig = std::make_shared<CInstLogConfig>(std::move(pUnit));
    pConfig->SetData(std::make_shared<CInstLogFile>(pConfig));
    return std::make_shared<CInstLog>(std::move(pConfig));
}
