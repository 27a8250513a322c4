// The data hub: every object that works on one document file (the container file, its
// directory and attribute segment, the document parts and their editors) connects to
// the hub under a key {segment id, file path} and meets the others of that key there, to
// announce changes, ask permission and hand over unsaved data. The hub does not own its
// clients; a client removes its own connections when it is destroyed.
//
// Request fields, in this order: kind (0 connection, 1 data, others chosen by the sender
// of a code request), mode (the mode asked for; 1 in data and code requests), payload
// (0 none, 1 byte stream, 4 code with values). Answers: 0 refuse, 1 accept, 2 not
// concerned.
#pragma once

#include "cstr.h"
#include "datacontainer.h"
#include "subsetkey.h"

#include <cstdint>
#include <memory>
#include <sstream>
#include <vector>

class Hub;

// Paths of one key compare case-sensitively, as paths do: two files whose names differ
// only in case are two documents.
bool operator==(SSubsetKey const& a, SSubsetKey const& b);
bool operator!=(SSubsetKey const& a, SSubsetKey const& b);

class CBaseRequest
{
public:
    enum : std::int32_t
    {
        eKindConnect = 0,
        eKindData = 1,
        ePayloadNone = 0,
        ePayloadStream = 1,
        ePayloadCode = 4
    };
    enum : int
    {
        eRefuse = 0,
        eAccept = 1,
        eNotConcerned = 2
    };

    CBaseRequest(std::int32_t lKind, std::int32_t lMode, std::int32_t lPayload)
        : m_lKind(lKind), m_lMode(lMode), m_lPayload(lPayload)
    {
    }
    virtual ~CBaseRequest() = default;

    std::int32_t m_lKind;
    std::int32_t m_lMode;
    std::int32_t m_lPayload;
};

class CDataRequest : public CBaseRequest
{
public:
    CDataRequest() : CBaseRequest(eKindData, 1, ePayloadStream) {}
    // Made on first use; both positions rewound to 0 each time.
    std::iostream& GetStream();

private:
    std::unique_ptr<std::stringstream> m_pStream;
};

class CodeRequest : public CBaseRequest
{
public:
    CodeRequest(std::uint16_t uwCapacity, std::int32_t lKind);
    // The count is clipped to the capacity.
    void SetCode(std::int32_t lCode, std::uint16_t uwCount, std::int32_t const* plValues);

    std::int32_t m_lCode = 0;
    std::uint16_t m_uwCount = 0;
    std::uint16_t m_uwCapacity;
    std::unique_ptr<std::int32_t[]> m_plValues;
};

class CBaseVXI
{
public:
    explicit CBaseVXI(Hub* pHub = nullptr) : m_pHub(pHub) {}
    CBaseVXI(CBaseVXI const&) = delete;
    CBaseVXI& operator=(CBaseVXI const&) = delete;
    // Removes every connection of this client from its hub.
    virtual ~CBaseVXI();
    virtual void OnNotify(SSubsetKey const& key, CBaseRequest& notification) = 0;
    virtual int OnRequest(SSubsetKey const& key, CBaseRequest& request) = 0;

    Hub* GetHub() const { return m_pHub; }
    void SetHub(Hub* pHub) { m_pHub = pHub; }

protected:
    Hub* m_pHub;
};

// A hub client that is also a persistent record: the directory, the attribute segment
// and every document part.
class CFileVXI : public CBaseVXI, public CDataContainer
{
public:
    explicit CFileVXI(Hub* pHub = nullptr) : CBaseVXI(pHub) {}
    void OnNotify(SSubsetKey const& /*key*/, CBaseRequest& /*notification*/) override {}
    int OnRequest(SSubsetKey const& /*key*/, CBaseRequest& /*request*/) override
    {
        return CBaseRequest::eNotConcerned;
    }
    virtual std::int16_t GetSubsetId() = 0;
};

class Hub
{
public:
    struct SConnection
    {
        SSubsetKey m_Key;
        std::int32_t m_lMode = 0;
        CBaseVXI* m_pClient = nullptr;
    };
    enum : std::int32_t
    {
        eModePassive = 2
    };

    Hub() = default;
    Hub(Hub const&) = delete;
    Hub& operator=(Hub const&) = delete;
    virtual ~Hub();

    virtual bool Broadcast(CBaseVXI* pClient, SSubsetKey const& key, CBaseRequest& notification);
    virtual int Request(CBaseVXI* pClient, SSubsetKey const& key, CBaseRequest& request);
    virtual int AskClients(CBaseVXI* pClient, SSubsetKey const& key, CBaseRequest& request);

    // Mode 0 connects nothing and returns the empty key; so does a refusal.
    SSubsetKey Connect(CBaseVXI* pClient, std::int32_t lId, CStr const& sPath, std::int32_t lMode);
    void Disconnect(CBaseVXI* pClient, SSubsetKey const& key);
    void DisconnectAll(CBaseVXI* pClient);
    std::int32_t GetMode(CBaseVXI* pClient, SSubsetKey const& key) const;
    bool IsConnected(CBaseVXI* pClient, SSubsetKey const& key) const;
    bool SetMode(CBaseVXI* pClient, SSubsetKey const& key, std::int32_t lMode);
    SSubsetKey FindKey(std::int32_t lId, CStr const& sPath) const;
    void GetKeysOf(CBaseVXI* pClient, std::vector<SSubsetKey>& keys) const;
    void CollectKeys(CBaseVXI* pClient, std::vector<SSubsetKey>& keys) const
    {
        GetKeysOf(pClient, keys);
    }
    std::size_t GetConnectionCount() const { return m_Connections.size(); }

private:
    SConnection* Find(CBaseVXI* pClient, SSubsetKey const& key);
    SConnection const* Find(CBaseVXI* pClient, SSubsetKey const& key) const;

    std::vector<SConnection> m_Connections; // in the order they were made
};
