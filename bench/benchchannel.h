// Channel 1 of a link benchmark at either end: receives into one buffer it keeps, and on
// the controller's side answers each request with its own bytes, or (a message with the ID
// eAckId) with one byte, so that a bulk transfer is timed to its arrival. The test channels
// record a copy of every message, which is the tests' cost, not the link's.
#pragma once

#include "comtrns.h"

#include <cstddef>
#include <vector>

namespace NLinkBench
{
using TBytes = std::vector<unsigned char>;

class CBenchChannel : public CCommTransport
{
public:
    enum : unsigned char
    {
        eEchoId = 7,
        eAckId = 9
    };

    CBenchChannel(CCommDataLink* pLink, bool fEcho) : CCommTransport(pLink, 1, true), m_fEcho(fEcho)
    {
        m_Buffer.reserve(1);
    }
    bool m_fEcho;
    std::size_t m_uiReceived = 0;
    std::size_t m_uiSent = 0;

    void Send(unsigned char ubID, TBytes const& data)
    {
        SendMessage(ubID, reinterpret_cast<char const*>(data.data()), data.size());
    }
    char* GetMemory(unsigned char, unsigned long ul) override
    {
        m_Buffer.resize(ul);
        return reinterpret_cast<char*>(m_Buffer.data());
    }
    void MessageRecieved(unsigned char ubID, char* p, unsigned long ul) override
    {
        ++m_uiReceived;
        if (!m_fEcho)
            return;
        // The request's buffer is the next request's: the reply goes from a copy.
        auto const* pub = reinterpret_cast<unsigned char const*>(p);
        if (ubID == eAckId)
            m_Reply.assign(1, 1);
        else
            m_Reply.assign(pub, pub + ul);
        Send(ubID, m_Reply);
    }
    void MessageSent(unsigned char, char const*, unsigned long) override { ++m_uiSent; }

private:
    TBytes m_Buffer;
    TBytes m_Reply;
};
} // namespace NLinkBench
