// SAccessCode: how an access code of the console (service mode, quality-test mode) is kept
// in the settings: never the code itself, only a random salt and a slow salted hash of the
// code's 20-character text (the code and the blanks that fill its field), PBKDF2 with
// HMAC-SHA-256. An entry matches when its hash, made the same way, is equal; the hashes are
// compared in constant time.
//
// Setting form: "pbkdf2-sha256$<iterations>$<salt, hex>$<hash, 32 bytes hex>"; the README
// shows how to make a new one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace NAccessCode
{
using TDigest = std::array<std::uint8_t, 32>;

// The SHA-256 digest of the bytes.
TDigest Sha256(std::string_view svData);
// HMAC-SHA-256 of the message under the key.
TDigest HmacSha256(std::string_view svKey, std::string_view svMessage);
// PBKDF2 with HMAC-SHA-256; n bytes of derived key.
std::vector<std::uint8_t> Pbkdf2Sha256(std::string_view svPassword, std::string_view svSalt,
                                       std::uint32_t ulIterations, std::size_t n);
// Equal length and equal bytes, in a time that does not depend on where they differ.
bool EqualInConstantTime(std::uint8_t const* p1, std::uint8_t const* p2, std::size_t n);
} // namespace NAccessCode

struct SAccessCode
{
    static constexpr std::size_t cnFieldWidth = 20;
    static constexpr std::uint32_t culMinIterations = 1000;
    static constexpr std::uint32_t culMaxIterations = 10000000;

    std::uint32_t m_ulIterations = 0;
    std::string m_sSalt; // raw bytes
    NAccessCode::TDigest m_Hash{};

    // False, the code untouched, for a setting not in the form above.
    bool Parse(std::string_view svSetting);
    std::string Format() const;
    // The code for a text (padded with blanks to the field width first), with a salt of its
    // own from the system's random source; false when none could be had.
    static bool Make(std::string_view svCode, std::uint32_t ulIterations, SAccessCode& code);
    // The entry as the console's 20-character field gives it, code and blanks.
    bool Matches(std::string_view svEntry) const;
};
