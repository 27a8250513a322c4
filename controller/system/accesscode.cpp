/*
 * Stores an access code as a salted, iterated hash and checks entries against it. SHA-256 is the
 * base, HMAC is built on it, and PBKDF2 repeats the HMAC to make each guess slow. Make derives a
 * hash from a new code and a random salt, Format writes it as text, and Parse reads that text
 * back. Matches repeats the derivation with the stored salt and iteration count and compares the
 * results. Changing any step of this chain makes codes that are already stored stop matching.
 */
#include "accesscode.h"

#include <algorithm>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Round constants of SHA-256; Compress adds one in each of its 64 rounds.
constexpr std::uint32_t s_aulK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31, because a shift by 32 is undefined; the callers here use 2 to 25.
std::uint32_t Rotr(std::uint32_t ul, int n)
{
    return (ul >> n) | (ul << (32 - n));
}

// Hashes one message per object: Update may be called repeatedly, then Final once. Final leaves
// the state padded and m_nUsed at 64, so another message needs a new object.
class CSha256
{
public:
    // Input gathers in m_aubBlock and is compressed whenever 64 bytes are there, so the way a
    // message is split over calls doesn't affect the digest.
    void Update(std::string_view sv)
    {
        for (char c : sv)
        {
            m_aubBlock[m_nUsed++] = static_cast<std::uint8_t>(c);
            if (m_nUsed == 64)
            {
                Compress();
                m_nUsed = 0;
            }
        }
        m_ullBits += 8ull * sv.size();
    }
    NAccessCode::TDigest Final()
    {
        std::uint64_t const ullBits = m_ullBits;
        m_aubBlock[m_nUsed++] = 0x80;
        // The last 8 bytes of the final block hold the message length. A 55-byte message fills 56
        // bytes with its 0x80 mark and fits in one block; with 56 bytes the mark makes 57, so this
        // block is filled with zeros and the length goes into another.
        if (m_nUsed > 56)
        {
            while (m_nUsed < 64)
                m_aubBlock[m_nUsed++] = 0;
            Compress();
            m_nUsed = 0;
        }
        while (m_nUsed < 56)
            m_aubBlock[m_nUsed++] = 0;
        // The length is in bits and goes most significant byte first, like the digest words below.
        for (int i = 7; i >= 0; --i)
            m_aubBlock[m_nUsed++] = static_cast<std::uint8_t>(ullBits >> (8 * i));
        Compress();
        NAccessCode::TDigest digest{};
        for (std::size_t i = 0; i < 8; ++i)
            for (std::size_t j = 0; j < 4; ++j)
                digest[4 * i + j] = static_cast<std::uint8_t>(m_aulH[i] >> (24 - 8 * j));
        return digest;
    }

private:
    // Mixes the full block into m_aulH. The sums rely on unsigned 32-bit wraparound.
    void Compress()
    {
        std::uint32_t aulW[64];
        for (std::size_t i = 0; i < 16; ++i)
            aulW[i] = std::uint32_t(m_aubBlock[4 * i]) << 24 |
                      std::uint32_t(m_aubBlock[4 * i + 1]) << 16 |
                      std::uint32_t(m_aubBlock[4 * i + 2]) << 8 | m_aubBlock[4 * i + 3];
        // Words 16 to 63 are derived from earlier ones, so they must be filled in ascending order.
        for (std::size_t i = 16; i < 64; ++i)
        {
            std::uint32_t const s0 =
                Rotr(aulW[i - 15], 7) ^ Rotr(aulW[i - 15], 18) ^ (aulW[i - 15] >> 3);
            std::uint32_t const s1 =
                Rotr(aulW[i - 2], 17) ^ Rotr(aulW[i - 2], 19) ^ (aulW[i - 2] >> 10);
            aulW[i] = aulW[i - 16] + s0 + aulW[i - 7] + s1;
        }
        std::uint32_t a = m_aulH[0], b = m_aulH[1], c = m_aulH[2], d = m_aulH[3];
        std::uint32_t e = m_aulH[4], f = m_aulH[5], g = m_aulH[6], h = m_aulH[7];
        for (std::size_t i = 0; i < 64; ++i)
        {
            std::uint32_t const t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) +
                                     ((e & f) ^ (~e & g)) + s_aulK[i] + aulW[i];
            std::uint32_t const t2 =
                (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // The result is added to the previous state rather than replacing it, which chains each
        // block to those before it.
        m_aulH[0] += a;
        m_aulH[1] += b;
        m_aulH[2] += c;
        m_aulH[3] += d;
        m_aulH[4] += e;
        m_aulH[5] += f;
        m_aulH[6] += g;
        m_aulH[7] += h;
    }

    std::uint32_t m_aulH[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                               0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::uint8_t m_aubBlock[64] = {};
    // Stays below 64 between calls to Update, so there is room for the next byte.
    std::size_t m_nUsed = 0;
    std::uint64_t m_ullBits = 0;
};

// The view points into the digest, which must outlive it.
std::string_view Bytes(NAccessCode::TDigest const& digest)
{
    return {reinterpret_cast<char const*>(digest.data()), digest.size()};
}

// Accepts an empty string as zero bytes. On failure sBytes may hold the bytes read so far, so
// callers must use it only after true.
bool ParseHex(std::string_view sv, std::string& sBytes)
{
    if (sv.size() % 2 != 0)
        return false;
    sBytes.clear();
    for (std::size_t i = 0; i < sv.size(); i += 2)
    {
        unsigned int ui = 0;
        auto const [p, ec] = std::from_chars(sv.data() + i, sv.data() + i + 2, ui, 16);
        // from_chars stops quietly at the first character that is no digit, so "1g" would pass as
        // 1 without the check on p.
        if (ec != std::errc() || p != sv.data() + i + 2)
            return false;
        sBytes += static_cast<char>(ui);
    }
    return true;
}

std::string Hex(std::string_view sv)
{
    static constexpr char s_achDigits[] = "0123456789abcdef";
    std::string s;
    for (char c : sv)
    {
        // char may be signed; without the cast a byte such as 0xF0 could give a negative index.
        auto const ub = static_cast<unsigned char>(c);
        s += s_achDigits[ub >> 4];
        s += s_achDigits[ub & 15];
    }
    return s;
}

// The entry padded (or cut) to the field, as the code was when it was hashed.
std::string Field(std::string_view sv)
{
    std::string s(sv.substr(0, SAccessCode::cnFieldWidth));
    s.resize(SAccessCode::cnFieldWidth, ' ');
    return s;
}
} // namespace

namespace NAccessCode
{
TDigest Sha256(std::string_view svData)
{
    CSha256 sha;
    sha.Update(svData);
    return sha.Final();
}

TDigest HmacSha256(std::string_view svKey, std::string_view svMessage)
{
    std::string sKey(svKey);
    // A key longer than one 64-byte block is replaced by its hash; a shorter one is filled up with
    // zeros. The temporary digest lives until the string has copied it.
    if (sKey.size() > 64)
        sKey = std::string(Bytes(Sha256(sKey)));
    sKey.resize(64, '\0');
    std::string sInner(64, '\0'), sOuter(64, '\0');
    for (std::size_t i = 0; i < 64; ++i)
    {
        sInner[i] = static_cast<char>(sKey[i] ^ 0x36);
        sOuter[i] = static_cast<char>(sKey[i] ^ 0x5c);
    }
    CSha256 inner;
    inner.Update(sInner);
    inner.Update(svMessage);
    TDigest const innerDigest = inner.Final();
    CSha256 outer;
    outer.Update(sOuter);
    outer.Update(Bytes(innerDigest));
    return outer.Final();
}

// Builds the output from 32-byte blocks and cuts the last to fit: n = 40 takes one whole block and
// 8 bytes of a second. The cost grows with ulIterations times the number of blocks.
std::vector<std::uint8_t> Pbkdf2Sha256(std::string_view svPassword, std::string_view svSalt,
                                       std::uint32_t ulIterations, std::size_t n)
{
    std::vector<std::uint8_t> vub;
    for (std::uint32_t ulBlock = 1; vub.size() < n; ++ulBlock)
    {
        // The block number, counted from 1 and appended as four bytes with the highest first,
        // makes the blocks differ.
        std::string sFirst(svSalt);
        for (int i = 3; i >= 0; --i)
            sFirst += static_cast<char>(ulBlock >> (8 * i));
        TDigest u = HmacSha256(svPassword, sFirst);
        TDigest t = u;
        // Starts at 1 because the HMAC above was the first iteration.
        for (std::uint32_t ul = 1; ul < ulIterations; ++ul)
        {
            u = HmacSha256(svPassword, Bytes(u));
            for (std::size_t i = 0; i < t.size(); ++i)
                t[i] ^= u[i];
        }
        for (std::size_t i = 0; i < t.size() && vub.size() < n; ++i)
            vub.push_back(t[i]);
    }
    return vub;
}

bool EqualInConstantTime(std::uint8_t const* p1, std::uint8_t const* p2, std::size_t n)
{
    // The loop collects differences instead of stopping at the first, so its time doesn't tell how
    // many leading bytes agree; volatile keeps the compiler from shortening it.
    volatile std::uint8_t ubDiffer = 0;
    for (std::size_t i = 0; i < n; ++i)
        ubDiffer = ubDiffer | (p1[i] ^ p2[i]);
    return ubDiffer == 0;
}
} // namespace NAccessCode

// Reads scheme, iteration count, salt and hash, separated by '$'. The members are written only
// after all parts have passed, so a refused text leaves the object as it was.
bool SAccessCode::Parse(std::string_view sv)
{
    constexpr std::string_view svScheme = "pbkdf2-sha256$";
    if (!sv.starts_with(svScheme))
        return false;
    sv.remove_prefix(svScheme.size());
    std::size_t const nSalt = sv.find('$');
    if (nSalt == std::string_view::npos)
        return false;
    std::size_t const nHash = sv.find('$', nSalt + 1);
    if (nHash == std::string_view::npos)
        return false;
    std::uint32_t ul = 0;
    auto const [p, ec] = std::from_chars(sv.data(), sv.data() + nSalt, ul);
    // The number must reach right up to the '$', so "5000x" is refused, as is a value too large
    // for 32 bits. The upper limit bounds the time one Matches can take.
    if (ec != std::errc() || p != sv.data() + nSalt || ul < culMinIterations ||
        ul > culMaxIterations)
        return false;
    std::string sSalt, sHash;
    // The salt needs at least 8 bytes, that is 16 hex digits, and the hash must have exactly the
    // digest's length, or the copy below would run past sHash.
    if (!ParseHex(sv.substr(nSalt + 1, nHash - nSalt - 1), sSalt) || sSalt.size() < 8 ||
        !ParseHex(sv.substr(nHash + 1), sHash) || sHash.size() != m_Hash.size())
        return false;
    m_ulIterations = ul;
    m_sSalt = sSalt;
    for (std::size_t i = 0; i < m_Hash.size(); ++i)
        m_Hash[i] = static_cast<std::uint8_t>(sHash[i]);
    return true;
}

std::string SAccessCode::Format() const
{
    return "pbkdf2-sha256$" + std::to_string(m_ulIterations) + "$" + Hex(m_sSalt) + "$" +
           Hex(Bytes(m_Hash));
}

// Fills code only once the salt has been read; on false it is unchanged. ulIterations should lie
// within the limits that Parse checks, or the formatted text can't be read back.
bool SAccessCode::Make(std::string_view svCode, std::uint32_t ulIterations, SAccessCode& code)
{
    std::string sSalt(16, '\0');
    int const iFile = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (iFile < 0)
        return false;
    // A short read counts as failure, since the rest of the salt would stay zero.
    bool const fRead =
        ::read(iFile, sSalt.data(), sSalt.size()) == static_cast<ssize_t>(sSalt.size());
    ::close(iFile);
    if (!fRead)
        return false;
    // The code is padded to the field width because Matches hashes the entry as a full field,
    // blanks included.
    std::vector<std::uint8_t> const vub =
        NAccessCode::Pbkdf2Sha256(Field(svCode), sSalt, ulIterations, code.m_Hash.size());
    code.m_ulIterations = ulIterations;
    code.m_sSalt = sSalt;
    std::copy(vub.begin(), vub.end(), code.m_Hash.begin());
    return true;
}

bool SAccessCode::Matches(std::string_view svEntry) const
{
    // A code that never parsed opens nothing.
    if (m_ulIterations == 0 || svEntry.size() != cnFieldWidth)
        return false;
    // The entry is used as it comes: it must already have the full width, and a shorter one was
    // refused above rather than padded.
    std::vector<std::uint8_t> const vub =
        NAccessCode::Pbkdf2Sha256(svEntry, m_sSalt, m_ulIterations, m_Hash.size());
    return NAccessCode::EqualInConstantTime(vub.data(), m_Hash.data(), m_Hash.size());
}
