// One trial of the link's decoders on outside bytes, chosen by the input's first byte:
//   0  packets into a data link (CRC made good unless a record says not), with a channel
//      on every number behind it: receive, decompression and transport reassembly
//   1  a compressed payload expanded with its pass count, and the compressor's round trip
//   2  fragments handed straight to a transport
//   3  requests to the request sides of channels 1-3 (channel, identifier, payload)
//   4  the reply decoders: vectors, equilibration readings, a script status's table list
//   5  a script program walked step by step, and a received copy of a recorded block
// Records of 0 and 2: u8 flags, u16 LE length, that many bytes. Used by the fuzz target
// and by the corpus replay of the ordinary tests.
#pragma once

#include <cstddef>
#include <cstdint>

int VtrFuzzLink(std::uint8_t const* pData, std::size_t uiSize);
