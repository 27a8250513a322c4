// The library's two exported functions; see vtrcrypto.h for the file forms. Everything that
// held a clear text or the key is wiped before it is released.
#include "vtrcrypto.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

using namespace NVtrCrypto;

namespace
{
constexpr unsigned char s_aMagic[4] = {'V', 'T', 'R', 'A'};
constexpr unsigned char s_ucVersion = 1;
// 4 + 1 + 24 = 29 bytes, which is also the offset where the secret box begins.
constexpr std::size_t s_uHeader = sizeof(s_aMagic) + 1 + crypto_secretbox_NONCEBYTES;
// Six texts of at most 512 characters, each possibly two UTF-16 units, and their counts.
constexpr std::size_t s_uMaxSealed = 6 * (2 + 2 * 2 * 512);
// 29 + 16 + 6 * 2050 = 12345 bytes. It bounds what Decrypt allocates for a file; the tighter limit
// of each text is enforced by GetText.
constexpr std::size_t s_uMaxFile = s_uHeader + crypto_secretbox_MACBYTES + s_uMaxSealed;

// Bytes that are wiped when they go.
class CSecret
{
public:
    CSecret() = default;
    explicit CSecret(std::size_t n) : m_bytes(n) {}
    CSecret(CSecret const&) = delete;
    CSecret& operator=(CSecret const&) = delete;
    ~CSecret() { Wipe(); }
    // Overwrites the bytes but keeps the length, so Size() is unchanged afterwards and the content
    // must be assigned again before further use. sodium_memzero is used because a plain fill of
    // memory about to be freed may be optimized away.
    void Wipe()
    {
        if (!m_bytes.empty())
            sodium_memzero(m_bytes.data(), m_bytes.size());
    }
    std::vector<unsigned char>& Bytes() { return m_bytes; }
    unsigned char* Data() { return m_bytes.data(); }
    std::size_t Size() const { return m_bytes.size(); }

private:
    std::vector<unsigned char> m_bytes;
};

// Turns the wide path into the bytes the POSIX file calls take; U+00DC, for example, becomes C3
// 9C. The value is not checked for being a valid character.
std::string ToUtf8(wchar_t const* psz)
{
    std::string s;
    for (; *psz; ++psz)
    {
        auto const c = static_cast<std::uint32_t>(*psz);
        if (c < 0x80)
            s.push_back(static_cast<char>(c));
        else if (c < 0x800)
        {
            s.push_back(static_cast<char>(0xC0 | (c >> 6)));
            s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            s.push_back(static_cast<char>(0xE0 | (c >> 12)));
            s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else
        {
            s.push_back(static_cast<char>(0xF0 | (c >> 18)));
            s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return s;
}

std::string KeyFilePath(std::string const& sAccountFile)
{
    // "/srv/a/auinfo.sec" gives "/srv/a/vtr-crypto.key". A path without a slash gives the bare
    // name, so the key is then looked for in the current folder, like the account file.
    std::size_t const uSlash = sAccountFile.rfind('/');
    return (uSlash == std::string::npos ? std::string() : sAccountFile.substr(0, uSlash + 1)) +
           s_pszKeyFileName;
}

// Succeeds only with exactly n bytes. A short read is continued and an interrupted one repeated,
// while the end of the file counts as failure, because callers take n from the size they expect.
bool ReadAll(int fd, unsigned char* p, std::size_t n)
{
    while (n > 0)
    {
        ssize_t const r = ::read(fd, p, n);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// write() may accept only part of the data, so the loop advances by what was taken until nothing
// remains.
bool WriteAll(int fd, unsigned char const* p, std::size_t n)
{
    while (n > 0)
    {
        ssize_t const r = ::write(fd, p, n);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// The key is usable only when eOk is returned; after a failed read it may hold part of one.
std::int32_t ReadKey(std::string const& sPath, CSecret& key)
{
    // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a symbolic link,
    // which is reported as an unprotected key and not as a missing one.
    int const fd = ::open(sPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP ? eKeyUnprotected : eNoKey;
    struct stat st
    {
    };
    std::int32_t iResult = eOk;
    // The open descriptor is examined, not the path, so the file checked is the file read even if
    // the name is replaced meanwhile. Access is judged before size: 0640 & 077 leaves 040 and is
    // refused, whatever the length.
    if (::fstat(fd, &st) != 0)
        iResult = eNoKey;
    else if (!S_ISREG(st.st_mode) || (st.st_mode & 077) != 0 || st.st_uid != ::geteuid())
        iResult = eKeyUnprotected;
    else if (st.st_size != static_cast<off_t>(crypto_secretbox_KEYBYTES))
        iResult = eBadKey;
    else
    {
        key.Bytes().assign(crypto_secretbox_KEYBYTES, 0);
        if (!ReadAll(fd, key.Data(), key.Size()))
            iResult = eNoKey;
    }
    ::close(fd);
    return iResult;
}

// The existing key, or a new one in a new key file. The new key is written and synced under a
// name of its own and only then linked to the key file's name, so a crash never leaves a cut
// key there; link() replaces no name, so of two processes making the key at once the later
// one reads and uses the earlier one's.
std::int32_t ReadOrMakeKey(std::string const& sPath, CSecret& key)
{
    struct stat st
    {
    };
    // lstat sees a link itself, even a dangling one. Whatever already bears the name goes to
    // ReadKey and is accepted or refused there, never replaced, as files sealed under a lost key
    // could not be opened again.
    if (::lstat(sPath.c_str(), &st) == 0)
        return ReadKey(sPath, key);
    // In the key file's own folder, because link() cannot cross file systems. mkstemp overwrites
    // the six X in place, so sTemp then holds the real name.
    std::string sTemp = sPath + ".XXXXXX";
    int const fd = ::mkstemp(sTemp.data());
    if (fd < 0)
        return eKeyNotMade;
    key.Bytes().assign(crypto_secretbox_KEYBYTES, 0);
    // Needs sodium_init to have succeeded, which Encrypt sees to before it calls this function.
    randombytes_buf(key.Data(), key.Size());
    // The mode asked for may have been narrowed by the umask, never widened; make it exact.
    bool const fWritten =
        ::fchmod(fd, 0600) == 0 && WriteAll(fd, key.Data(), key.Size()) && ::fsync(fd) == 0;
    ::close(fd);
    // Zero means linked; EIO stands for a key not fully written. The errno is saved here because
    // the unlink that follows may change it. That unlink removes only the temporary name, while
    // the linked key file stays.
    int const iLinked = !fWritten ? EIO : ::link(sTemp.c_str(), sPath.c_str()) == 0 ? 0 : errno;
    ::unlink(sTemp.c_str());
    if (iLinked == 0)
        return eOk;
    // The key just generated was never published; it must not be used, since a later decryption
    // would read the other process's key from the file.
    key.Wipe();
    return iLinked == EEXIST ? ReadKey(sPath, key) : eKeyNotMade;
}

// Low byte first: 0xD83D is stored as 3D D8. Only values up to 0xFFFF fit; a count does, as
// Encrypt admits at most 512 characters and so 1024 units.
void PutUnit(std::vector<unsigned char>& out, std::uint32_t u)
{
    out.push_back(static_cast<unsigned char>(u & 0xFF));
    out.push_back(static_cast<unsigned char>(u >> 8));
}

// Appends the text as its count and UTF-16 units; false for a character no UTF-16 holds.
bool PutText(std::vector<unsigned char>& out, wchar_t const* psz)
{
    // Collected first because the count precedes the units and is unknown until the pairs are
    // formed. It also means that a refused text appends nothing to out.
    std::vector<std::uint32_t> units;
    for (; *psz; ++psz)
    {
        auto const c = static_cast<std::uint32_t>(*psz);
        if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF)
            return false;
        if (c < 0x10000)
            units.push_back(c);
        else
        {
            // U+1F511 less 0x10000 is 0xF511; its upper bits, 0x3D, give D83D and its lower ten
            // bits, 0x111, give DD11.
            units.push_back(0xD800 + ((c - 0x10000) >> 10));
            units.push_back(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    PutUnit(out, static_cast<std::uint32_t>(units.size()));
    for (std::uint32_t u : units)
        PutUnit(out, u);
    std::fill(units.begin(), units.end(), 0u);
    return true;
}

// Reads one text at offset into text (characters, without the zero): eOk, eDamaged for a
// malformed one, eTooLong for one that would not fit the capacity.
std::int32_t GetText(std::vector<unsigned char> const& in, std::size_t& uOffset, int iCapacity,
                     std::wstring& text)
{
    // The offset never passes the end of the input, so this subtraction cannot wrap.
    if (in.size() - uOffset < 2)
        return eDamaged;
    std::size_t const uUnits = in[uOffset] | static_cast<std::size_t>(in[uOffset + 1]) << 8;
    uOffset += 2;
    // Checks the whole text at once: a count of 3 needs 6 more bytes. The loop below relies on it
    // and reads without further bounds checks.
    if ((in.size() - uOffset) / 2 < uUnits)
        return eDamaged;
    for (std::size_t i = 0; i < uUnits; ++i)
    {
        std::uint32_t u = in[uOffset] | static_cast<std::uint32_t>(in[uOffset + 1]) << 8;
        uOffset += 2;
        // A zero inside a text would cut it short for a caller that reads up to the terminator,
        // and a low surrogate is valid only after a high one.
        if (u == 0 || (u >= 0xDC00 && u < 0xE000))
            return eDamaged;
        if (u >= 0xD800 && u < 0xDC00)
        {
            // The second half of a pair is counted as a unit too, so a high surrogate in the last
            // place has no partner.
            if (++i == uUnits)
                return eDamaged;
            std::uint32_t const low = in[uOffset] | static_cast<std::uint32_t>(in[uOffset + 1])
                                                        << 8;
            uOffset += 2;
            if (low < 0xDC00 || low >= 0xE000)
                return eDamaged;
            // Reverses PutText: D83D and DD11 give 0x10000 + 0xF400 + 0x111 = 0x1F511.
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        }
        // Capacity counts characters after pairs are joined, not units. With capacity 31, thirty
        // characters pass and the thirty-first is refused, which keeps the last place for the
        // zero.
        if (static_cast<int>(text.size()) + 1 >= iCapacity)
            return eTooLong;
        text.push_back(static_cast<wchar_t>(u));
    }
    return eOk;
}

// clear() alone would only reset the length and leave the characters in memory.
void WipeText(std::wstring& s)
{
    if (!s.empty())
        sodium_memzero(s.data(), s.size() * sizeof(wchar_t));
    s.clear();
}

// The caller's buffers are written only after everything has been authenticated and parsed;
// emptying them on an error is left to decrypt3.
std::int32_t Decrypt(wchar_t const* pszPath, wchar_t** apBuffers)
{
    // A repeated call returns 1, so only a negative result is a failure.
    if (sodium_init() < 0)
        return eNoSodium;
    std::string const sPath = ToUtf8(pszPath);
    CSecret key;
    if (std::int32_t const iKey = ReadKey(KeyFilePath(sPath), key); iKey != eOk)
        return iKey;
    int const fd = ::open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return eCannotRead;
    std::vector<unsigned char> file;
    struct stat st
    {
    };
    std::int32_t iResult = eOk;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        iResult = eCannotRead;
    else if (st.st_size < static_cast<off_t>(s_uHeader + crypto_secretbox_MACBYTES) ||
             st.st_size > static_cast<off_t>(s_uMaxFile))
        iResult = eDamaged;
    else
    {
        file.resize(static_cast<std::size_t>(st.st_size));
        if (!ReadAll(fd, file.data(), file.size()))
            iResult = eCannotRead;
    }
    ::close(fd);
    if (iResult != eOk)
        return iResult;
    // The size check above guarantees at least 45 bytes, so the header can be read here and the
    // subtractions below cannot wrap.
    if (std::memcmp(file.data(), s_aMagic, sizeof(s_aMagic)) != 0 ||
        file[sizeof(s_aMagic)] != s_ucVersion)
        return eDamaged;
    unsigned char const* pNonce = file.data() + sizeof(s_aMagic) + 1;
    std::size_t const uBox = file.size() - s_uHeader;
    CSecret clear(uBox - crypto_secretbox_MACBYTES);
    // Verifies the tag before it yields any text, so a change to the nonce, tag or content and a
    // different key all end here.
    if (crypto_secretbox_open_easy(clear.Data(), file.data() + s_uHeader, uBox, pNonce,
                                   key.Data()) != 0)
        return eDamaged;
    key.Wipe();
    std::array<std::wstring, 6> texts;
    std::size_t uOffset = 0;
    // Authenticated but not fitting: sealed by a writer that knows nothing of the limits.
    for (std::size_t i = 0; i < texts.size() && iResult == eOk; ++i)
        iResult = GetText(clear.Bytes(), uOffset, s_aiCapacity[i], texts[i]);
    // The whole content is the six texts: anything left over is no file of ours.
    if (iResult == eOk && uOffset != clear.Size())
        iResult = eDamaged;
    // Copies only when all six texts are good, so no mixture of old and new is handed out. GetText
    // has made sure that each fits with its zero.
    if (iResult == eOk)
        for (std::size_t i = 0; i < texts.size(); ++i)
            std::wmemcpy(apBuffers[i], texts[i].c_str(), texts[i].size() + 1);
    // Runs after a failed parse as well, since the texts before the bad one were already decoded.
    for (std::wstring& s : texts)
        WipeText(s);
    return iResult;
}

// Lengths and characters are checked before the key is fetched, so refused texts do not cause a
// key file to be made.
std::int32_t Encrypt(wchar_t const* const* apTexts, wchar_t const* pszPath)
{
    for (std::size_t i = 0; i < 6; ++i)
        if (std::wcslen(apTexts[i]) + 1 > static_cast<std::size_t>(s_aiCapacity[i]))
            return eTooLong;
    if (sodium_init() < 0)
        return eNoSodium;
    CSecret clear;
    for (std::size_t i = 0; i < 6; ++i)
        if (!PutText(clear.Bytes(), apTexts[i]))
            return eBadArgument;
    std::string const sPath = ToUtf8(pszPath);
    CSecret key;
    if (std::int32_t const iKey = ReadOrMakeKey(KeyFilePath(sPath), key); iKey != eOk)
        return iKey;
    // Six empty texts still take two count bytes each, so the smallest file is 29 + 16 + 12 = 57
    // bytes.
    std::vector<unsigned char> file(s_uHeader + crypto_secretbox_MACBYTES + clear.Size());
    std::memcpy(file.data(), s_aMagic, sizeof(s_aMagic));
    file[sizeof(s_aMagic)] = s_ucVersion;
    unsigned char* pNonce = file.data() + sizeof(s_aMagic) + 1;
    // The same key seals every file in the folder, so each encryption needs a nonce of its own; 24
    // random bytes make a repeat practically impossible.
    randombytes_buf(pNonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(file.data() + s_uHeader, clear.Data(), clear.Size(), pNonce, key.Data());
    clear.Wipe();
    key.Wipe();
    // Beside the file, then renamed over it: a failed write leaves the old file whole.
    std::string sTemp = sPath + ".XXXXXX";
    // In the target's folder, so that the rename stays within one file system, where it replaces
    // the old file in a single step.
    int const fd = ::mkstemp(sTemp.data());
    if (fd < 0)
        return eCannotWrite;
    // Synced before the rename; otherwise a system crash could leave the final name on a file
    // whose data never reached the disk.
    bool const fWritten =
        ::fchmod(fd, 0600) == 0 && WriteAll(fd, file.data(), file.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!fWritten || ::rename(sTemp.c_str(), sPath.c_str()) != 0)
    {
        ::unlink(sTemp.c_str());
        return eCannotWrite;
    }
    return eOk;
}

// Places only the terminator, so each buffer reads as empty. All six pointers must be valid, which
// is why decrypt3 calls it only after its argument check.
void ClearBuffers(wchar_t** apBuffers)
{
    for (int i = 0; i < 6; ++i)
        apBuffers[i][0] = L'\0';
}
} // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t
decrypt3(wchar_t const* pszPath, wchar_t** ppUser, wchar_t** ppPassword, wchar_t** ppDomain,
         wchar_t** ppDeveloperGroup, wchar_t** ppAnalystGroup, wchar_t** ppFolder,
         std::int32_t* piError)
{
    wchar_t** const appArgs[6] = {ppUser,           ppPassword,     ppDomain,
                                  ppDeveloperGroup, ppAnalystGroup, ppFolder};
    wchar_t* apBuffers[6] = {};
    bool fArgs = pszPath != nullptr;
    for (int i = 0; i < 6; ++i)
    {
        // Once false, the flag stays false: the later arguments are not dereferenced and their
        // entries in apBuffers become null.
        fArgs = fArgs && appArgs[i] && *appArgs[i];
        apBuffers[i] = fArgs ? *appArgs[i] : nullptr;
    }
    // Stays in force if any pointer is null; the buffers are then left as they were, because not
    // all of them can be reached.
    std::int32_t iResult = eBadArgument;
    if (fArgs)
    {
        iResult = Decrypt(pszPath, apBuffers);
        if (iResult != eOk)
            ClearBuffers(apBuffers);
    }
    if (piError)
        *piError = iResult;
    return iResult;
}

extern "C" __attribute__((visibility("default"))) std::int32_t
encrypt3(wchar_t const* pszUser, wchar_t const* pszPassword, wchar_t const* pszDomain,
         wchar_t const* pszDeveloperGroup, wchar_t const* pszAnalystGroup, wchar_t const* pszFolder,
         wchar_t const* pszPath, std::int32_t* piError)
{
    wchar_t const* const apTexts[6] = {pszUser,           pszPassword,     pszDomain,
                                       pszDeveloperGroup, pszAnalystGroup, pszFolder};
    bool fArgs = pszPath != nullptr;
    // An empty text is allowed, a null one is not: Encrypt measures each text with wcslen, which
    // needs a real string.
    for (wchar_t const* p : apTexts)
        fArgs = fArgs && p;
    std::int32_t const iResult = fArgs ? Encrypt(apTexts, pszPath) : eBadArgument;
    // The error pointer may be null; the return value carries the same code.
    if (piError)
        *piError = iResult;
    return iResult;
}
