#include "hub.h"

#include <algorithm>
#include <cstring>

bool operator==(SSubsetKey const& a, SSubsetKey const& b)
{
    return a.m_iId == b.m_iId && a.m_sPath.Text() == b.m_sPath.Text();
}

bool operator!=(SSubsetKey const& a, SSubsetKey const& b)
{
    return !(a == b);
}

std::iostream& CDataRequest::GetStream()
{
    if (!m_pStream)
        m_pStream =
            std::make_unique<std::stringstream>(std::ios::in | std::ios::out | std::ios::binary);
    m_pStream->clear();
    m_pStream->seekg(0);
    m_pStream->seekp(0);
    return *m_pStream;
}

CodeRequest::CodeRequest(std::uint16_t uwCapacity, std::int32_t lKind)
    : CBaseRequest(lKind, 1, ePayloadCode), m_uwCapacity(uwCapacity),
      m_plValues(new std::int32_t[uwCapacity ? uwCapacity : 1]())
{
}

void CodeRequest::SetCode(std::int32_t lCode, std::uint16_t uwCount, std::int32_t const* plValues)
{
    m_lCode = lCode;
    m_uwCount = std::min(uwCount, m_uwCapacity);
    if (plValues && m_uwCount)
        std::memcpy(m_plValues.get(), plValues, m_uwCount * sizeof(std::int32_t));
}

CBaseVXI::~CBaseVXI()
{
    if (m_pHub)
        m_pHub->DisconnectAll(this);
}

Hub::~Hub()
{
    m_Connections.clear();
}

Hub::SConnection* Hub::Find(CBaseVXI* pClient, SSubsetKey const& key)
{
    for (SConnection& c : m_Connections)
        if (c.m_pClient == pClient && c.m_Key == key)
            return &c;
    return nullptr;
}

Hub::SConnection const* Hub::Find(CBaseVXI* pClient, SSubsetKey const& key) const
{
    for (SConnection const& c : m_Connections)
        if (c.m_pClient == pClient && c.m_Key == key)
            return &c;
    return nullptr;
}

bool Hub::Broadcast(CBaseVXI* pClient, SSubsetKey const& key, CBaseRequest& notification)
{
    if (!IsConnected(pClient, key))
        return false;
    // Indices, not iterators: a receiver may connect others while it is told.
    for (std::size_t ui = 0; ui < m_Connections.size(); ++ui)
    {
        SConnection const c = m_Connections[ui];
        if (c.m_pClient != pClient && c.m_Key == key && c.m_lMode != eModePassive)
            c.m_pClient->OnNotify(key, notification);
    }
    return true;
}

int Hub::Request(CBaseVXI* pClient, SSubsetKey const& key, CBaseRequest& request)
{
    if (!IsConnected(pClient, key))
        return CBaseRequest::eRefuse;
    return AskClients(pClient, key, request);
}

int Hub::AskClients(CBaseVXI* pClient, SSubsetKey const& key, CBaseRequest& request)
{
    bool fAccepted = false;
    for (std::size_t ui = 0; ui < m_Connections.size(); ++ui)
    {
        SConnection const c = m_Connections[ui];
        if (c.m_pClient == pClient || !(c.m_Key == key) || c.m_lMode == eModePassive)
            continue;
        int const iAnswer = c.m_pClient->OnRequest(key, request);
        if (iAnswer == CBaseRequest::eRefuse)
            return CBaseRequest::eRefuse;
        if (iAnswer == CBaseRequest::eAccept)
            fAccepted = true;
    }
    return fAccepted ? CBaseRequest::eAccept : CBaseRequest::eNotConcerned;
}

SSubsetKey Hub::Connect(CBaseVXI* pClient, std::int32_t lId, CStr const& sPath, std::int32_t lMode)
{
    if (lMode == 0 || !pClient)
        return GetEmptySubsetKey();
    SSubsetKey key;
    key.m_iId = lId;
    key.m_sPath = sPath;
    CBaseRequest request(CBaseRequest::eKindConnect, lMode, CBaseRequest::ePayloadNone);
    if (AskClients(pClient, key, request) == CBaseRequest::eRefuse)
        return GetEmptySubsetKey();
    if (SConnection* p = Find(pClient, key))
        p->m_lMode = lMode;
    else
        m_Connections.push_back(SConnection{key, lMode, pClient});
    return key;
}

void Hub::Disconnect(CBaseVXI* pClient, SSubsetKey const& key)
{
    auto const it = std::find_if(m_Connections.begin(), m_Connections.end(),
                                 [&](SConnection const& c)
                                 { return c.m_pClient == pClient && c.m_Key == key; });
    if (it != m_Connections.end())
        m_Connections.erase(it);
}

void Hub::DisconnectAll(CBaseVXI* pClient)
{
    std::erase_if(m_Connections, [&](SConnection const& c) { return c.m_pClient == pClient; });
}

std::int32_t Hub::GetMode(CBaseVXI* pClient, SSubsetKey const& key) const
{
    SConnection const* p = Find(pClient, key);
    return p ? p->m_lMode : 0;
}

bool Hub::IsConnected(CBaseVXI* pClient, SSubsetKey const& key) const
{
    return Find(pClient, key) != nullptr;
}

bool Hub::SetMode(CBaseVXI* pClient, SSubsetKey const& key, std::int32_t lMode)
{
    SConnection* p = Find(pClient, key);
    if (!p)
        return false;
    p->m_lMode = lMode;
    return true;
}

SSubsetKey Hub::FindKey(std::int32_t lId, CStr const& sPath) const
{
    SSubsetKey key;
    key.m_iId = lId;
    key.m_sPath = sPath;
    for (SConnection const& c : m_Connections)
        if (c.m_Key == key)
            return c.m_Key;
    return GetEmptySubsetKey();
}

void Hub::GetKeysOf(CBaseVXI* pClient, std::vector<SSubsetKey>& keys) const
{
    for (SConnection const& c : m_Connections)
        if (c.m_pClient == pClient)
            keys.push_back(c.m_Key);
}
