// SScrAnlMonRecord: what a service-test run keeps of its progress in the wizard's record,
// so that a run still going on the module is taken up again after a restart: the log
// numbers it has seen and, per recorded table, the module's block range and the PC's place.
//
// Stored form, 1290 bytes, little-endian:
//   0    u16 version 1             2  u16 log part version 1
//   4    u16 last log number available on the module
//   6    u16 last log number received
//   8    u16 table part version 1
//   10   128 x u16 highest block    266  128 x u16 lowest block held
//   522  128 x u16 points in the highest block
//   778  128 x u16 next block to fetch   1034  128 x u16 points already taken
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>

struct SScrAnlMonRecord
{
    enum : std::uint32_t
    {
        eTables = 128,
        eSize = 1290
    };
    enum : std::uint16_t
    {
        eVersion = 1
    };
    using TWords = std::array<std::uint16_t, eTables>;

    std::uint16_t m_uiLogAvailable = 0;
    std::uint16_t m_uiLogReceived = 0;
    TWords m_auiHighest{};
    TWords m_auiLowest{};
    TWords m_auiPoints{};
    TWords m_auiCursor{};
    TWords m_auiTaken{};

    // Another version at any of its three places, or a stream that ends early, fails the
    // stream and leaves the record as it was.
    bool Read(std::istream& is);
    void Write(std::ostream& os) const;
};
