/*
 * Wraps one byte stream in a compound file of 512-byte sectors. WriteCompoundFile first works out
 * how many sectors each part takes and from that where each part starts, then writes the parts
 * front to back without seeking. The sector numbers put in the header and tables therefore hold
 * only while the parts are written in that same order. Sector 0 begins right after the header, so
 * sector n lies at byte (n + 1) * 512.
 */
#include "xlsworkbook.h"

#include <algorithm>
#include <array>

namespace
{
constexpr std::uint32_t s_uSectorBytes = 512;
constexpr std::uint32_t s_uIdsPerSector = s_uSectorBytes / 4;
constexpr std::uint32_t s_uHeaderDifat = 109;
constexpr std::uint32_t s_uFree = 0xFFFFFFFF;
constexpr std::uint32_t s_uEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t s_uFatSector = 0xFFFFFFFD;
constexpr std::uint32_t s_uDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t s_uNoStream = 0xFFFFFFFF;
// Streams below this size would live in the mini stream; ours are padded up to it.
constexpr std::size_t s_uMiniCutoff = 4096;

// Low byte first on any host. The vector must already reach past at + 1, as nothing grows here.
void PutU16(std::vector<std::uint8_t>& v, std::size_t at, unsigned int u)
{
    v[at] = static_cast<std::uint8_t>(u & 0xFF);
    v[at + 1] = static_cast<std::uint8_t>((u >> 8) & 0xFF);
}

void PutU32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t u)
{
    PutU16(v, at, u & 0xFFFF);
    PutU16(v, at + 2, u >> 16);
}

void PutEntry(std::vector<std::uint8_t>& dir, std::size_t at, std::u16string const& sName,
              unsigned int uType, std::uint32_t uChild, std::uint32_t uStart, std::uint32_t uSize)
{
    std::size_t const uChars = std::min<std::size_t>(sName.size(), 31);
    for (std::size_t i = 0; i < uChars; ++i)
        PutU16(dir, at + 2 * i, sName[i]);
    // The length is in bytes and counts the closing zero: the 10 characters of Root Entry give 22.
    // Taking at most 31 units leaves room for that zero in the 64-byte name field.
    PutU16(dir, at + 64, static_cast<unsigned int>(uChars ? (uChars + 1) * 2 : 0));
    dir[at + 66] = static_cast<std::uint8_t>(uType);
    dir[at + 67] = uType ? 1 : 0; // black
    PutU32(dir, at + 68, s_uNoStream);
    PutU32(dir, at + 72, s_uNoStream);
    PutU32(dir, at + 76, uChild);
    PutU32(dir, at + 116, uStart);
    PutU32(dir, at + 120, uSize);
}
} // namespace

// Sectors in order: the stream, one directory sector, the allocation table, and the
// extra table of allocation-table sectors that files beyond 109 table sectors need.
void WriteCompoundFile(std::ostream& os, std::u16string const& sStreamName,
                       std::vector<std::uint8_t> const& stream)
{
    std::size_t const uStreamBytes = std::max(stream.size(), s_uMiniCutoff);
    auto const uStreamSectors =
        static_cast<std::uint32_t>((uStreamBytes + s_uSectorBytes - 1) / s_uSectorBytes);
    // The tables must map their own sectors too, so the counts are raised until they agree. With
    // 127 stream sectors, one table sector makes 129 in all and needs 2; with 2 the total is 130,
    // which still fits.
    std::uint32_t uFat = 1;
    std::uint32_t uDifat = 0;
    for (;;)
    {
        std::uint32_t const uTotal = uStreamSectors + 1 + uFat + uDifat;
        std::uint32_t const uNeedFat = (uTotal + s_uIdsPerSector - 1) / s_uIdsPerSector;
        // One slot in each extra sector links to the next, which leaves 127 ids: 110 table sectors
        // need (1 + 126) / 127 = 1, and 237 need 2.
        std::uint32_t const uNeedDifat =
            uNeedFat > s_uHeaderDifat
                ? (uNeedFat - s_uHeaderDifat + s_uIdsPerSector - 2) / (s_uIdsPerSector - 1)
                : 0;
        if (uNeedFat == uFat && uNeedDifat == uDifat)
            break;
        uFat = std::max(uFat, uNeedFat);
        uDifat = std::max(uDifat, uNeedDifat);
    }
    std::uint32_t const uDirAt = uStreamSectors;
    std::uint32_t const uFatAt = uDirAt + 1;
    std::uint32_t const uDifatAt = uFatAt + uFat;

    std::vector<std::uint8_t> header(s_uSectorBytes, 0);
    std::array<std::uint8_t, 8> const aSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(aSignature.begin(), aSignature.end(), header.begin());
    PutU16(header, 24, 0x003E);
    PutU16(header, 26, 0x0003);
    PutU16(header, 28, 0xFFFE);
    PutU16(header, 30, 9);
    PutU16(header, 32, 6);
    PutU32(header, 44, uFat);
    PutU32(header, 48, uDirAt);
    PutU32(header, 56, static_cast<std::uint32_t>(s_uMiniCutoff));
    PutU32(header, 60, s_uEndOfChain);
    PutU32(header, 64, 0);
    PutU32(header, 68, uDifat ? uDifatAt : s_uEndOfChain);
    PutU32(header, 72, uDifat);
    for (std::uint32_t i = 0; i < s_uHeaderDifat; ++i)
        PutU32(header, 76 + 4 * i, i < uFat ? uFatAt + i : s_uFree);
    os.write(reinterpret_cast<char const*>(header.data()),
             static_cast<std::streamsize>(header.size()));

    // Zeros fill up the last sector and short streams: a stream of 100 bytes takes 8 sectors, and
    // the directory below gives its size as 4096.
    std::vector<std::uint8_t> body(static_cast<std::size_t>(uStreamSectors) * s_uSectorBytes, 0);
    std::copy(stream.begin(), stream.end(), body.begin());
    os.write(reinterpret_cast<char const*>(body.data()), static_cast<std::streamsize>(body.size()));

    std::vector<std::uint8_t> dir(s_uSectorBytes, 0);
    PutEntry(dir, 0, u"Root Entry", 5, 1, s_uEndOfChain, 0);
    PutEntry(dir, 128, sStreamName, 2, s_uNoStream, 0, static_cast<std::uint32_t>(uStreamBytes));
    PutEntry(dir, 256, u"", 0, s_uNoStream, 0, 0);
    PutEntry(dir, 384, u"", 0, s_uNoStream, 0, 0);
    os.write(reinterpret_cast<char const*>(dir.data()), static_cast<std::streamsize>(dir.size()));

    // Bytes of 0xFF make each slot s_uFree until it is set.
    std::vector<std::uint8_t> fat(static_cast<std::size_t>(uFat) * s_uSectorBytes, 0xFF);
    for (std::uint32_t i = 0; i < uStreamSectors; ++i)
        PutU32(fat, 4 * i, i + 1 < uStreamSectors ? i + 1 : s_uEndOfChain);
    PutU32(fat, 4 * uDirAt, s_uEndOfChain);
    for (std::uint32_t i = 0; i < uFat; ++i)
        PutU32(fat, 4 * (uFatAt + i), s_uFatSector);
    for (std::uint32_t i = 0; i < uDifat; ++i)
        PutU32(fat, 4 * (uDifatAt + i), s_uDifatSector);
    os.write(reinterpret_cast<char const*>(fat.data()), static_cast<std::streamsize>(fat.size()));

    std::vector<std::uint8_t> difat(static_cast<std::size_t>(uDifat) * s_uSectorBytes, 0xFF);
    for (std::uint32_t i = s_uHeaderDifat; i < uFat; ++i)
    {
        // The last slot of each extra sector is left for the link, so table sector 109 goes to
        // slot 0 of the first one and table sector 236 to slot 0 of the second.
        std::uint32_t const k = i - s_uHeaderDifat;
        std::uint32_t const uSector = k / (s_uIdsPerSector - 1);
        PutU32(difat, uSector * s_uSectorBytes + 4 * (k % (s_uIdsPerSector - 1)), uFatAt + i);
    }
    for (std::uint32_t s = 0; s < uDifat; ++s)
        PutU32(difat, s * s_uSectorBytes + 4 * (s_uIdsPerSector - 1),
               s + 1 < uDifat ? uDifatAt + s + 1 : s_uEndOfChain);
    os.write(reinterpret_cast<char const*>(difat.data()),
             static_cast<std::streamsize>(difat.size()));
}
