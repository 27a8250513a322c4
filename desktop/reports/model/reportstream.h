// Little-endian field reads and writes of the report file's bodies (report types, items,
// data-set columns, fonts). Every read says whether its bytes were there; a short read also
// fails the stream, so a body that goes on reading after a failure reads nothing more.
// Counts read from a file are checked with CanHold against the bytes that remain before
// anything is allocated for them.
#pragma once

#include "cstr.h"
#include "numstored.h"

#include <cstdint>
#include <istream>
#include <ostream>

namespace NReportStream
{
inline bool ReadU8(std::istream& is, std::uint8_t& ub)
{
    return NNumStored::ReadLE(is, ub);
}
inline bool ReadU16(std::istream& is, std::uint16_t& uw)
{
    return NNumStored::ReadLE(is, uw);
}
inline bool ReadU32(std::istream& is, std::uint32_t& ul)
{
    return NNumStored::ReadLE(is, ul);
}
inline bool ReadI32(std::istream& is, std::int32_t& l)
{
    return NNumStored::ReadLE(is, l);
}
inline bool ReadF64(std::istream& is, double& d)
{
    return NNumStored::ReadLE(is, d);
}
// Either stored form of a text; false (and a failed stream) when it was not all there.
inline bool ReadText(std::istream& is, CStr& s)
{
    s.Read(is);
    return !is.fail();
}

inline void WriteU8(std::ostream& os, std::uint8_t ub)
{
    NNumStored::WriteLE(os, ub);
}
inline void WriteU16(std::ostream& os, std::uint16_t uw)
{
    NNumStored::WriteLE(os, uw);
}
inline void WriteU32(std::ostream& os, std::uint32_t ul)
{
    NNumStored::WriteLE(os, ul);
}
inline void WriteI32(std::ostream& os, std::int32_t l)
{
    NNumStored::WriteLE(os, l);
}
inline void WriteF64(std::ostream& os, double d)
{
    NNumStored::WriteLE(os, d);
}
inline void WriteText(std::ostream& os, CStr const& s)
{
    s.Write(os);
}

// A class body's stamp: two u16 halves; readers keep the second.
inline void WriteStamp(std::ostream& os, std::uint16_t uwFirst, std::uint16_t uwSecond)
{
    WriteU16(os, uwFirst);
    WriteU16(os, uwSecond);
}
inline bool ReadStamp(std::istream& is, std::uint16_t& uwSecond)
{
    std::uint16_t uwFirst = 0;
    return ReadU16(is, uwFirst) && ReadU16(is, uwSecond);
}

// The bytes from the read position to the end; -1 when the stream cannot tell.
inline std::int64_t BytesLeft(std::istream& is)
{
    return NNumStored::BytesLeft(is);
}
// Whether n records of at least uiMinBytes each can still be in the stream. A stream that
// cannot tell its size is given the benefit of the doubt only for small counts.
inline bool CanHold(std::istream& is, std::uint64_t n, std::uint64_t uiMinBytes)
{
    if (!is.good())
        return false;
    std::int64_t const iLeft = BytesLeft(is);
    if (iLeft < 0)
        return n <= 0x10000;
    return n * uiMinBytes <= static_cast<std::uint64_t>(iLeft);
}
} // namespace NReportStream
