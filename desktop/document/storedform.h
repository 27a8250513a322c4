// Little-endian reads and writes of the fixed-width fields in the document store's stored
// images, and the bytes a stream still holds, against which every stored count is checked
// before anything is allocated or read for it.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

namespace NStored
{
inline bool ReadU8(std::istream& is, std::uint8_t& ub)
{
    char c = 0;
    if (!is.get(c))
        return false;
    ub = static_cast<std::uint8_t>(c);
    return true;
}

inline bool ReadU16(std::istream& is, std::uint16_t& uw)
{
    unsigned char aub[2];
    if (!is.read(reinterpret_cast<char*>(aub), 2))
        return false;
    uw = static_cast<std::uint16_t>(aub[0] | (aub[1] << 8));
    return true;
}

inline bool ReadU32(std::istream& is, std::uint32_t& ul)
{
    unsigned char aub[4];
    if (!is.read(reinterpret_cast<char*>(aub), 4))
        return false;
    ul = aub[0] | (aub[1] << 8) | (aub[2] << 16) | (static_cast<std::uint32_t>(aub[3]) << 24);
    return true;
}

inline void WriteU8(std::ostream& os, std::uint8_t ub)
{
    os.put(static_cast<char>(ub));
}

inline void WriteU16(std::ostream& os, std::uint16_t uw)
{
    char const ac[2] = {static_cast<char>(uw & 0xFF), static_cast<char>(uw >> 8)};
    os.write(ac, 2);
}

inline void WriteU32(std::ostream& os, std::uint32_t ul)
{
    char const ac[4] = {static_cast<char>(ul & 0xFF), static_cast<char>((ul >> 8) & 0xFF),
                        static_cast<char>((ul >> 16) & 0xFF), static_cast<char>(ul >> 24)};
    os.write(ac, 4);
}

inline void PutU16(unsigned char* p, std::uint16_t uw)
{
    p[0] = static_cast<unsigned char>(uw);
    p[1] = static_cast<unsigned char>(uw >> 8);
}

inline void PutU32(unsigned char* p, std::uint32_t ul)
{
    PutU16(p, static_cast<std::uint16_t>(ul));
    PutU16(p + 2, static_cast<std::uint16_t>(ul >> 16));
}

inline std::uint16_t GetU16(unsigned char const* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The bytes between the read position and the end, or -1 when the stream cannot tell (it
// does not seek). The position is left where it was.
inline std::int64_t BytesLeft(std::istream& is)
{
    if (!is.good())
        return 0;
    std::istream::pos_type const pos = is.tellg();
    if (pos == std::istream::pos_type(-1))
        return -1;
    is.seekg(0, std::ios::end);
    std::istream::pos_type const end = is.tellg();
    is.seekg(pos);
    if (end == std::istream::pos_type(-1) || !is.good())
    {
        is.clear();
        is.seekg(pos);
        return -1;
    }
    return static_cast<std::int64_t>(end - pos);
}

// Whether n items of at least uiMinBytes each can still be in the stream.
inline bool CanHold(std::istream& is, std::uint64_t n, std::uint64_t uiMinBytes)
{
    std::int64_t const iLeft = BytesLeft(is);
    return iLeft < 0 || n * uiMinBytes <= static_cast<std::uint64_t>(iLeft);
}
} // namespace NStored
