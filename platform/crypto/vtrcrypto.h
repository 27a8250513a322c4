// The account-data cipher library "vtr-crypto.so": a shared library the desktop program
// loads at run time from its own folder and calls through two functions looked up by name.
// It keeps the six texts of the account file sealed with libsodium's secret box under a key
// of its own, which lives in a key file beside the account file (never in the code).
//
// Account file (written whole, replaced atomically):
//
// | offset | size     | meaning                                                      |
// |--------|----------|--------------------------------------------------------------|
// | 0      | 4        | "VTRA"                                                       |
// | 4      | 1        | format version, 1                                            |
// | 5      | 24       | nonce                                                        |
// | 29     | 16 + n   | secret box (XSalsa20-Poly1305) of the n bytes below          |
//
// Sealed content: the six texts in order (user, password, domain, developer group, analyst
// group, folder), each a 16-bit little-endian count of UTF-16 units followed by the units,
// little-endian; nothing after the sixth.
//
// Key file "vtr-crypto.key" in the account file's folder: the 32 key bytes, nothing else.
// Made with mode 0600 by the first encryption that finds none; a key file that is not a
// regular file of the running account, or that its group or others may read or write, is
// refused.
#pragma once

#include <cstdint>

namespace NVtrCrypto
{
inline constexpr char const* s_pszLibraryName = "vtr-crypto.so";
inline constexpr char const* s_pszDecryptName = "decrypt3";
inline constexpr char const* s_pszEncryptName = "encrypt3";
inline constexpr char const* s_pszKeyFileName = "vtr-crypto.key";

// Capacities of the six texts, in characters with the terminating zero.
inline constexpr int s_aiCapacity[6] = {513, 256, 31, 100, 100, 260};

// Error codes of both functions; 0 is success. Numbers of their own, apart from the
// system's error codes that the program shows for a library it cannot load.
enum EError : std::int32_t
{
    eOk = 0,
    eBadArgument = 1001,    // a null pointer
    eNoSodium = 1002,       // libsodium could not start
    eNoKey = 1003,          // no key file to decrypt with, or it cannot be read
    eKeyUnprotected = 1004, // the key file is not private to the running account
    eBadKey = 1005,         // the key file does not hold a key
    eCannotRead = 1006,     // the account file is missing or cannot be read
    eDamaged = 1007,        // not an account file, damaged, or sealed under another key
    eTooLong = 1008,        // a text does not fit its capacity
    eCannotWrite = 1009,    // the account file could not be written
    eKeyNotMade = 1010      // no key file could be made
};

// decrypt3 (path, &user, &password, &domain, &developer group, &analyst group, &folder,
// &error): fills the six caller-owned buffers of the capacities above in place. On any
// error every buffer is left empty (its first character zero) and nothing else is written.
using TDecrypt3 = std::int32_t (*)(wchar_t const* pszPath, wchar_t** ppUser, wchar_t** ppPassword,
                                   wchar_t** ppDomain, wchar_t** ppDeveloperGroup,
                                   wchar_t** ppAnalystGroup, wchar_t** ppFolder,
                                   std::int32_t* piError);
// encrypt3 (user, password, domain, developer group, analyst group, folder, path, &error):
// writes the six zero-terminated texts to the file at the path. A text beyond its capacity
// writes nothing.
using TEncrypt3 = std::int32_t (*)(wchar_t const* pszUser, wchar_t const* pszPassword,
                                   wchar_t const* pszDomain, wchar_t const* pszDeveloperGroup,
                                   wchar_t const* pszAnalystGroup, wchar_t const* pszFolder,
                                   wchar_t const* pszPath, std::int32_t* piError);
} // namespace NVtrCrypto
