#include "passwordhash.h"

#include <sodium.h>

#include <string>

namespace
{
bool SodiumReady()
{
    static bool const s_fReady = sodium_init() >= 0;
    return s_fReady;
}

// UTF-8 of the text, so that a code hashes alike whatever the settings file's encoding.
std::string Utf8(CStr const& s)
{
    std::string sOut;
    for (wchar_t const wc : s.Text())
    {
        auto const c = static_cast<std::uint32_t>(wc);
        if (c < 0x80)
            sOut += static_cast<char>(c);
        else if (c < 0x800)
        {
            sOut += static_cast<char>(0xC0 | c >> 6);
            sOut += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            sOut += static_cast<char>(0xE0 | c >> 12);
            sOut += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            sOut += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            sOut += static_cast<char>(0xF0 | c >> 18);
            sOut += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            sOut += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            sOut += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return sOut;
}

void WipeBytes(std::string& s)
{
    if (!s.empty())
        sodium_memzero(s.data(), s.size());
}
} // namespace

namespace NPasswordHash
{
CStr Hash(CStr const& sPlain)
{
    if (!SodiumReady())
        return CStr();
    std::string sBytes = Utf8(sPlain);
    char acHash[crypto_pwhash_STRBYTES] = {};
    int const iResult = crypto_pwhash_str_alg(
        acHash, sBytes.data(), sBytes.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
        crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13);
    WipeBytes(sBytes);
    if (iResult != 0)
        return CStr();
    std::wstring sOut;
    for (char const* p = acHash; *p; ++p)
        sOut += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return CStr(sOut);
}

bool IsHash(CStr const& sStored)
{
    return sStored.Text().rfind(L"$argon2id$", 0) == 0;
}

bool Verify(CStr const& sStored, CStr const& sTyped)
{
    if (!IsHash(sStored) || !SodiumReady())
        return false;
    std::string const sHash = Utf8(sStored);
    std::string sBytes = Utf8(sTyped);
    bool const fMatch =
        crypto_pwhash_str_verify(sHash.c_str(), sBytes.data(), sBytes.size()) == 0;
    WipeBytes(sBytes);
    return fMatch;
}

void Wipe(CStr& s)
{
    for (int i = 0; i < s.GetLength(); ++i)
        s.SetAt(i, L'\0');
    s.Clear();
}
} // namespace NPasswordHash
