// The records a fuzz trial cuts its input into when it plays a sequence of events: u8 flags,
// u16 LE length, that many bytes (the last cut at the input's end), at most 256 of them;
// and a record handed to a link endpoint as a fragment.
#pragma once

#include "comtrns.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

struct SFuzzRecord
{
    std::uint8_t m_ubFlags;
    std::vector<unsigned char> m_Bytes;
};

inline std::vector<SFuzzRecord> FuzzRecords(std::uint8_t const* p, std::size_t n)
{
    std::vector<SFuzzRecord> a;
    while (n >= 3 && a.size() < 256)
    {
        std::size_t const uiLen = std::min<std::size_t>(p[1] | (p[2] << 8), n - 3);
        a.push_back({p[0], std::vector<unsigned char>(p + 3, p + 3 + uiLen)});
        p += 3 + uiLen;
        n -= 3 + uiLen;
    }
    return a;
}

// The record's bytes as one received fragment of the endpoint: at most what a packet carries.
inline void DeliverFragment(CCommTransport& endpoint, SFuzzRecord const& r)
{
    std::size_t const uiMost = CCommTransport::eFragment + CCommTransport::eLongHeader;
    endpoint.DataRecieved(reinterpret_cast<char const*>(r.m_Bytes.data()),
                          static_cast<int>(std::min(r.m_Bytes.size(), uiMost)));
}

// What the endpoint trials' records share: flags % 8 of 7 resets the link (only the link
// resets a channel: it holds the blocks it is sending), one below the number of endpoints
// is a fragment to that endpoint. False for the others, which the trial plays itself.
template <std::size_t N>
bool PlayLinkRecord(CCommDataLink& link, CCommTransport* (&apEndpoints)[N], SFuzzRecord const& r)
{
    unsigned const uiEvent = r.m_ubFlags % 8u;
    if (uiEvent == 7)
        link.Reset(true);
    else if (uiEvent < N)
        DeliverFragment(*apEndpoints[uiEvent], r);
    else
        return false;
    return true;
}
