#include "profile.h"

#include "cstr.h"
#include "utf8.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cwctype>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace NProfile
{
namespace
{
enum class EEncoding
{
    eUtf8,
    eUtf8Bom,
    eUtf16
};

struct SFileText
{
    bool m_fExists = false;
    bool m_fReadable = true;
    EEncoding m_eEncoding = EEncoding::eUtf8;
    bool m_fCrLf = false;
    std::vector<std::wstring> m_Lines;
};

std::function<void()>& BeforeReplaceHook()
{
    static std::function<void()> s_Hook;
    return s_Hook;
}

std::wstring Lower(std::wstring s)
{
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

std::wstring Trim(std::wstring const& s)
{
    std::size_t uiBegin = 0;
    std::size_t uiEnd = s.size();
    while (uiBegin < uiEnd && std::iswspace(static_cast<wint_t>(s[uiBegin])))
        ++uiBegin;
    while (uiEnd > uiBegin && std::iswspace(static_cast<wint_t>(s[uiEnd - 1])))
        --uiEnd;
    return s.substr(uiBegin, uiEnd - uiBegin);
}

bool ReadAll(int iFd, std::string& bytes)
{
    char acBuffer[65536];
    for (;;)
    {
        ssize_t const n = ::read(iFd, acBuffer, sizeof(acBuffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(acBuffer, static_cast<std::size_t>(n));
        if (bytes.size() > eMaxFileBytes)
            return false;
    }
}

std::wstring Decode(std::string const& bytes, EEncoding& eEncoding)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
    {
        eEncoding = EEncoding::eUtf16;
        return FromUtf16LE(bytes.data() + 2, bytes.size() - 2);
    }
    std::string sBody = bytes;
    eEncoding = EEncoding::eUtf8;
    if (sBody.compare(0, 3, "\xEF\xBB\xBF") == 0)
    {
        sBody.erase(0, 3);
        eEncoding = EEncoding::eUtf8Bom;
    }
    bool fValid = false;
    std::wstring s = FromUtf8(sBody, &fValid);
    if (!fValid)
        s = FromAnsi(sBody.data(), sBody.size());
    return s;
}

std::string Encode(std::wstring const& s, EEncoding eEncoding)
{
    if (eEncoding != EEncoding::eUtf16)
        return (eEncoding == EEncoding::eUtf8Bom ? std::string("\xEF\xBB\xBF") : std::string()) +
               ToUtf8(s);
    std::string out("\xFF\xFE", 2);
    AppendUtf16LE(out, s);
    return out;
}

SFileText Load(std::string const& sFile)
{
    SFileText text;
    int const iFd = ::open(sFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (iFd < 0)
    {
        text.m_fReadable = errno == ENOENT;
        return text;
    }
    text.m_fExists = true;
    std::string bytes;
    bool const fRead = ReadAll(iFd, bytes);
    ::close(iFd);
    if (!fRead)
    {
        text.m_fReadable = false;
        return text;
    }
    std::wstring const s = Decode(bytes, text.m_eEncoding);
    std::size_t uiStart = 0;
    while (uiStart < s.size())
    {
        std::size_t uiEnd = s.find(L'\n', uiStart);
        if (uiEnd == std::wstring::npos)
            uiEnd = s.size();
        std::wstring sLine = s.substr(uiStart, uiEnd - uiStart);
        if (!sLine.empty() && sLine.back() == L'\r')
        {
            sLine.pop_back();
            text.m_fCrLf = true;
        }
        text.m_Lines.push_back(std::move(sLine));
        uiStart = uiEnd + 1;
    }
    return text;
}

// A section header's name, or nothing when the line is no header.
std::optional<std::wstring> SectionOf(std::wstring const& sLine)
{
    std::wstring const s = Trim(sLine);
    if (s.empty() || s.front() != L'[')
        return std::nullopt;
    std::size_t const uiClose = s.find(L']');
    return Trim(s.substr(1, uiClose == std::wstring::npos ? std::wstring::npos : uiClose - 1));
}

// Key and raw value of a key line; nothing for comments and lines without "=".
bool SplitKeyLine(std::wstring const& sLine, std::wstring& sKey, std::wstring& sValue)
{
    std::wstring const s = Trim(sLine);
    if (s.empty() || s.front() == L';' || s.front() == L'#' || s.front() == L'[')
        return false;
    std::size_t const uiEqual = s.find(L'=');
    if (uiEqual == std::wstring::npos)
        return false;
    sKey = Trim(s.substr(0, uiEqual));
    sValue = Trim(s.substr(uiEqual + 1));
    if (sValue.size() >= 2 && (sValue.front() == L'"' || sValue.front() == L'\'') &&
        sValue.back() == sValue.front())
        sValue = sValue.substr(1, sValue.size() - 2);
    return !sKey.empty();
}

struct SPlace
{
    std::ptrdiff_t m_iSection = -1; // line of the section header
    std::ptrdiff_t m_iKey = -1;     // line of the key
    std::ptrdiff_t m_iInsert = -1;  // where a new key of the section goes
};

SPlace Find(SFileText const& text, std::wstring const& sSection, std::wstring const& sKey)
{
    SPlace place;
    std::wstring const sWantedSection = Lower(Trim(sSection));
    std::wstring const sWantedKey = Lower(Trim(sKey));
    bool fInSection = false;
    for (std::size_t ui = 0; ui < text.m_Lines.size(); ++ui)
    {
        std::wstring const& sLine = text.m_Lines[ui];
        if (std::optional<std::wstring> const name = SectionOf(sLine))
        {
            if (fInSection)
                break; // only the first section of that name counts
            fInSection = Lower(*name) == sWantedSection;
            if (fInSection)
                place.m_iSection = place.m_iInsert = static_cast<std::ptrdiff_t>(ui) + 1;
            continue;
        }
        if (!fInSection)
            continue;
        if (!Trim(sLine).empty())
            place.m_iInsert = static_cast<std::ptrdiff_t>(ui) + 1;
        std::wstring sLineKey;
        std::wstring sValue;
        if (place.m_iKey < 0 && SplitKeyLine(sLine, sLineKey, sValue) &&
            Lower(sLineKey) == sWantedKey)
            place.m_iKey = static_cast<std::ptrdiff_t>(ui);
    }
    return place;
}

bool HasBreakOrZero(std::wstring const& s)
{
    return s.find_first_of(std::wstring(L"\r\n\0", 3)) != std::wstring::npos;
}

bool WriteAllTo(int iFd, std::string const& bytes)
{
    std::size_t uiDone = 0;
    while (uiDone < bytes.size())
    {
        ssize_t const n = ::write(iFd, bytes.data() + uiDone, bytes.size() - uiDone);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        uiDone += static_cast<std::size_t>(n);
    }
    return true;
}

// An exclusive lock of the folder, so that two writers of the same file do not lose each
// other's change; readers need none, the rename is atomic.
class CFolderLock
{
public:
    explicit CFolderLock(std::string const& sFolder)
        : m_iFd(::open(sFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_iFd >= 0)
            while (::flock(m_iFd, LOCK_EX) != 0 && errno == EINTR)
            {
            }
    }
    ~CFolderLock()
    {
        if (m_iFd >= 0)
            ::close(m_iFd); // closing drops the lock
    }
    CFolderLock(CFolderLock const&) = delete;
    CFolderLock& operator=(CFolderLock const&) = delete;
    bool IsHeld() const { return m_iFd >= 0; }

private:
    int m_iFd;
};

bool Replace(std::string const& sFile, std::string const& bytes, bool fExisted)
{
    std::size_t const uiSlash = sFile.rfind('/');
    std::string const sFolder = uiSlash == std::string::npos ? std::string(".")
                                : uiSlash == 0               ? std::string("/")
                                                             : sFile.substr(0, uiSlash);
    std::string const sName = uiSlash == std::string::npos ? sFile : sFile.substr(uiSlash + 1);
    std::string sTemp = sFolder + "/." + sName + ".XXXXXX";
    int const iFd = ::mkstemp(sTemp.data());
    if (iFd < 0)
        return false;
    mode_t mode = 0644;
    struct stat st = {};
    if (fExisted && ::stat(sFile.c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    bool fGood = ::fchmod(iFd, mode) == 0 && WriteAllTo(iFd, bytes) && ::fsync(iFd) == 0;
    fGood = ::close(iFd) == 0 && fGood;
    if (fGood)
    {
        if (BeforeReplaceHook())
            BeforeReplaceHook()();
        fGood = ::rename(sTemp.c_str(), sFile.c_str()) == 0;
    }
    if (!fGood)
        ::unlink(sTemp.c_str());
    return fGood;
}
bool Store(std::string const& sFile, SFileText const& text)
{
    std::wstring sAll;
    for (std::wstring const& s : text.m_Lines)
    {
        sAll += s;
        sAll += text.m_fCrLf ? L"\r\n" : L"\n";
    }
    return Replace(sFile, Encode(sAll, text.m_eEncoding), text.m_fExists);
}
} // namespace

std::optional<std::wstring> ReadValue(std::string const& sFile, std::wstring const& sSection,
                                      std::wstring const& sKey)
{
    SFileText const text = Load(sFile);
    SPlace const place = Find(text, sSection, sKey);
    if (place.m_iKey < 0)
        return std::nullopt;
    std::wstring sLineKey;
    std::wstring sValue;
    SplitKeyLine(text.m_Lines[static_cast<std::size_t>(place.m_iKey)], sLineKey, sValue);
    return sValue;
}

int GetInt(std::string const& sFile, std::wstring const& sSection, std::wstring const& sKey,
           int iDefault)
{
    std::optional<std::wstring> const value = ReadValue(sFile, sSection, sKey);
    if (!value)
        return iDefault;
    std::wstring const& s = *value;
    std::size_t ui = 0;
    bool const fNegative = !s.empty() && s[0] == L'-';
    if (fNegative)
        ++ui;
    long long ll = 0;
    for (; ui < s.size() && s[ui] >= L'0' && s[ui] <= L'9'; ++ui)
        ll = std::min<long long>(ll * 10 + (s[ui] - L'0'), static_cast<long long>(INT_MAX) + 1);
    ll = fNegative ? -ll : std::min<long long>(ll, INT_MAX);
    return static_cast<int>(ll);
}

std::wstring GetString(std::string const& sFile, std::wstring const& sSection,
                       std::wstring const& sKey, std::wstring const& sDefault,
                       std::size_t uiBufferChars)
{
    if (uiBufferChars == 0)
        return std::wstring();
    std::optional<std::wstring> const value = ReadValue(sFile, sSection, sKey);
    std::wstring s = value ? *value : sDefault;
    if (s.size() > uiBufferChars - 1)
        s.resize(uiBufferChars - 1);
    return s;
}

bool WriteString(std::string const& sFile, std::wstring const& sSection, std::wstring const& sKey,
                 std::wstring const& sValue)
{
    std::wstring const sCleanKey = Trim(sKey);
    std::wstring const sCleanSection = Trim(sSection);
    if (sCleanKey.empty() || HasBreakOrZero(sKey) || HasBreakOrZero(sSection) ||
        HasBreakOrZero(sValue) || sCleanKey.find(L'=') != std::wstring::npos ||
        sCleanKey.front() == L'[' || sCleanKey.front() == L';' || sCleanKey.front() == L'#' ||
        sCleanSection.find(L']') != std::wstring::npos)
        return false;

    std::size_t const uiSlash = sFile.rfind('/');
    CFolderLock const lock(uiSlash == std::string::npos ? std::string(".")
                           : uiSlash == 0               ? std::string("/")
                                                        : sFile.substr(0, uiSlash));
    if (!lock.IsHeld())
        return false;
    SFileText text = Load(sFile);
    if (!text.m_fReadable)
        return false;
    // Blanks around a value, and quotes that enclose it, would be lost on reading; a
    // pair of quotes of our own keeps them.
    bool const fQuoted = sValue.size() >= 2 &&
                         (sValue.front() == L'"' || sValue.front() == L'\'') &&
                         sValue.back() == sValue.front();
    std::wstring const sStored =
        !sValue.empty() && (Trim(sValue) != sValue || fQuoted) ? L"\"" + sValue + L"\"" : sValue;
    std::wstring const sLine = sCleanKey + L"=" + sStored;
    SPlace const place = Find(text, sCleanSection, sCleanKey);
    if (place.m_iKey >= 0)
        text.m_Lines[static_cast<std::size_t>(place.m_iKey)] = sLine;
    else if (place.m_iSection >= 0)
        text.m_Lines.insert(text.m_Lines.begin() + place.m_iInsert, sLine);
    else
    {
        text.m_Lines.push_back(L"[" + sCleanSection + L"]");
        text.m_Lines.push_back(sLine);
    }
    return Store(sFile, text);
}

bool DeleteKey(std::string const& sFile, std::wstring const& sSection, std::wstring const& sKey)
{
    std::size_t const uiSlash = sFile.rfind('/');
    CFolderLock const lock(uiSlash == std::string::npos ? std::string(".")
                           : uiSlash == 0               ? std::string("/")
                                                        : sFile.substr(0, uiSlash));
    if (!lock.IsHeld())
        return false;
    SFileText text = Load(sFile);
    if (!text.m_fReadable)
        return false;
    SPlace const place = Find(text, sSection, sKey);
    if (place.m_iKey < 0)
        return true;
    text.m_Lines.erase(text.m_Lines.begin() + place.m_iKey);
    return Store(sFile, text);
}

void SetBeforeReplaceHook(std::function<void()> hook)
{
    BeforeReplaceHook() = std::move(hook);
}
} // namespace NProfile
