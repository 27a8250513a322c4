/*
 * Implements a copy-on-write string: each buffer is one heap block whose leading counter says how
 * many strings hold it. SetString takes a reference when one string is assigned to another, and
 * Release gives it up, freeing the block with the last one. Changes in place are made only to a
 * buffer that is not shared; otherwise the text moves to a private one and the other holders keep
 * theirs. New text is built in a temporary string and then adopted, so a source inside the old
 * buffer stays readable.
 */
#include "str.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr unsigned kHeader = sizeof(std::uint32_t);

char const* OrEmpty(char const* psz)
{
    return psz ? psz : "";
}

int CompareBytes(char const* a, char const* b)
{
    int const i = std::strcmp(a, b);
    // strcmp() promises only the sign of its result, so it is brought to -1, 0 or 1 here.
    return i < 0 ? -1 : i > 0 ? 1 : 0;
}

int CompareBytesNoCase(char const* a, char const* b)
{
    for (;; ++a, ++b)
    {
        // tolower() takes values of the unsigned char range, so the cast keeps bytes above 127
        // from arriving as negative numbers.
        int const ca = std::tolower(static_cast<unsigned char>(*a));
        int const cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // The bytes are equal here, so a zero means both texts ended together. A shorter text has
        // already differed at its terminator, as "ab" does from "abc".
        if (ca == 0)
            return 0;
    }
}
} // namespace

// The count lies kHeader bytes before the text, so m_pszText must not be null here.
std::uint32_t& CStr::RefCount() const
{
    return *reinterpret_cast<std::uint32_t*>(m_pszText - kHeader);
}

bool CStr::IsShared() const
{
    return m_pszText && RefCount() > 1;
}

// Gives up this string's reference and leaves it without a buffer; a second call then does
// nothing.
void CStr::Release()
{
    if (m_pszText && --RefCount() == 0)
        std::free(m_pszText - kHeader);
    m_pszText = nullptr;
    m_uiLength = 0;
    m_uiCapacity = 0;
}

// Overwrites m_pszText without releasing it, so the caller must have dropped or saved the old
// buffer. uiCapacity leaves out the terminator: 8 takes 4 + 8 + 1 = 13 bytes.
void CStr::Allocate(unsigned int uiCapacity)
{
    // One block: the reference count, then the text and its terminator.
    char* pBlock = static_cast<char*>(std::malloc(kHeader + uiCapacity + 1));
    if (!pBlock)
        std::abort();
    m_pszText = pBlock + kHeader;
    RefCount() = 1;
    m_pszText[0] = '\0';
    m_uiCapacity = uiCapacity;
    m_uiLength = 0;
}

void CStr::MakeOwn(unsigned int uiCapacity)
{
    // A private buffer of at least uiCapacity that keeps the text.
    if (m_pszText && !IsShared() && m_uiCapacity >= uiCapacity)
        return;
    char* const pOld = m_pszText;
    std::uint32_t const uiLength = m_uiLength;
    bool const fShared = IsShared();
    char* const pBlockOld = pOld ? pOld - kHeader : nullptr;
    // The old block stays readable after this, because its other holders keep it alive. An
    // unshared one is freed only after its text has been copied.
    if (fShared)
        --RefCount();
    m_pszText = nullptr;
    Allocate(uiCapacity < uiLength ? uiLength : uiCapacity);
    if (pOld)
        std::memcpy(m_pszText, pOld, uiLength + 1);
    m_uiLength = uiLength;
    if (!fShared && pBlockOld)
        std::free(pBlockOld);
}

CStr::CStr(char const* psz)
{
    SetString(psz);
}

CStr::CStr(CStr const& other)
{
    SetString(other);
}

CStr& CStr::operator=(CStr const& other)
{
    SetString(other);
    return *this;
}

CStr& CStr::operator=(char const* psz)
{
    SetString(psz);
    return *this;
}

CStr::~CStr()
{
    Release();
}

void CStr::SetString(char const* psz)
{
    psz = OrEmpty(psz);
    std::uint32_t const uiLength = static_cast<std::uint32_t>(std::strlen(psz));
    if (m_pszText && !IsShared() && m_uiCapacity >= uiLength)
    {
        // memmove() because psz may point into this same buffer, as when a string is set to its
        // own tail.
        std::memmove(m_pszText, psz, uiLength + 1);
        m_uiLength = uiLength;
        return;
    }
    // The text may lie in the buffer being released.
    CStr copy;
    copy.Allocate(uiLength);
    std::memcpy(copy.m_pszText, psz, uiLength + 1);
    copy.m_uiLength = uiLength;
    Release();
    // Adopting the temporary's buffer raises its count to 2; the destruction of copy brings it
    // back to 1.
    SetString(copy);
}

void CStr::SetString(CStr const& other)
{
    // On self-assignment, Release would clear other as well and the text would be lost.
    if (&other == this || (m_pszText && m_pszText == other.m_pszText))
        return;
    Release();
    if (other.m_pszText)
    {
        m_pszText = other.m_pszText;
        ++RefCount();
        m_uiLength = other.m_uiLength;
        m_uiCapacity = other.m_uiCapacity;
    }
}

void CStr::Clear()
{
    Release();
}

// Unlike Clear, this keeps an unshared buffer and its capacity for the next text. A shared one is
// only let go, so the other holders still see their text.
void CStr::Erase()
{
    if (IsShared())
        Release();
    else if (m_pszText)
    {
        m_pszText[0] = '\0';
        m_uiLength = 0;
    }
}

// When the buffer has to grow, the text is dropped and the string is empty afterwards; otherwise
// the text stays.
void CStr::SetSize(unsigned int n)
{
    if (m_pszText && m_uiCapacity >= n)
        return; // large enough; a change to a shared buffer copies it first
    Release();
    Allocate(n);
}

void CStr::AppendBytes(char const* p, unsigned int n)
{
    if (n == 0)
        return;
    std::uint32_t const uiNew = m_uiLength + n;
    if (!m_pszText || IsShared() || m_uiCapacity < uiNew)
    {
        // The bytes may lie in our own buffer.
        char const* pSource = p;
        char* pCopy = nullptr;
        if (m_pszText && p >= m_pszText && p < m_pszText + m_uiCapacity + 1)
        {
            pCopy = static_cast<char*>(std::malloc(n));
            std::memcpy(pCopy, p, n);
            pSource = pCopy;
        }
        CStr grown;
        // Ten spare bytes let the next short appends go in place. With length 5 and capacity 8,
        // adding 4 gives length 9 and capacity 19.
        grown.Allocate(uiNew + 10);
        std::memcpy(grown.m_pszText, GetStringPtr(), m_uiLength);
        grown.m_uiLength = m_uiLength;
        std::memcpy(grown.m_pszText + grown.m_uiLength, pSource, n);
        grown.m_uiLength = uiNew;
        grown.m_pszText[uiNew] = '\0';
        std::free(pCopy);
        SetString(grown);
        return;
    }
    std::memmove(m_pszText + m_uiLength, p, n);
    m_uiLength = uiNew;
    m_pszText[uiNew] = '\0';
}

void CStr::Append(char c)
{
    AppendBytes(&c, 1);
}

void CStr::Append(char const* pBegin, char const* pEnd)
{
    if (!pBegin)
        return;
    if (!pEnd)
        pEnd = pBegin + std::strlen(pBegin);
    if (pEnd <= pBegin)
        return;
    AppendBytes(pBegin, static_cast<unsigned int>(pEnd - pBegin));
}

void CStr::Append(CStr const& other)
{
    // The extra reference makes the buffer count as shared when a string is appended to itself, so
    // AppendBytes builds a new one and the source stays unchanged while it is read.
    CStr const keep(other); // the other may be this string
    AppendBytes(keep.GetStringPtr(), keep.m_uiLength);
}

// Makes the buffer private first, so that writes do not show in other strings. There is room for
// GetCapacity() characters and a terminator, and writing does not change the stored length.
char* CStr::GetUnsafeStringPtr()
{
    MakeOwn(m_uiCapacity);
    return m_pszText;
}

bool CStr::IsBlank() const
{
    for (std::uint32_t ui = 0; ui < m_uiLength; ++ui)
        if (!std::isspace(static_cast<unsigned char>(m_pszText[ui])))
            return false;
    return true;
}

void CStr::ConvertToLower()
{
    if (!m_pszText)
        return;
    MakeOwn(m_uiCapacity);
    for (std::uint32_t ui = 0; ui < m_uiLength; ++ui)
        m_pszText[ui] = static_cast<char>(std::tolower(static_cast<unsigned char>(m_pszText[ui])));
}

int CStr::Find(char c, unsigned int uiStart) const
{
    for (std::uint32_t ui = uiStart; ui < m_uiLength; ++ui)
        if (m_pszText[ui] == c)
            return static_cast<int>(ui);
    return -1;
}

// The buffer must have room for GetLength() + 1 bytes, as the terminator is copied too.
void CStr::CopyToBuf(void* pBuffer) const
{
    if (pBuffer)
        std::memcpy(pBuffer, GetStringPtr(), m_uiLength + 1);
}

// The offset skips characters of the other text, not of this one: "bc" against "abc" with offset 1
// gives 0. An offset past the end is held at the terminator, which compares with an empty text.
int CStr::Compare(CStr const& other, unsigned int uiOffset) const
{
    unsigned int const uiAt = uiOffset < other.m_uiLength ? uiOffset : other.m_uiLength;
    return CompareBytes(GetStringPtr(), other.GetStringPtr() + uiAt);
}

int CStr::Compare(char const* psz, unsigned int uiOffset) const
{
    if (!psz)
        return -1;
    std::size_t const uiLen = std::strlen(psz);
    return CompareBytes(GetStringPtr(), psz + (uiOffset < uiLen ? uiOffset : uiLen));
}

int CStr::CompareNoCase(CStr const& other, unsigned int uiOffset) const
{
    unsigned int const uiAt = uiOffset < other.m_uiLength ? uiOffset : other.m_uiLength;
    return CompareBytesNoCase(GetStringPtr(), other.GetStringPtr() + uiAt);
}

int CStr::CompareNoCase(char const* psz, unsigned int uiOffset) const
{
    if (!psz)
        return -1;
    std::size_t const uiLen = std::strlen(psz);
    return CompareBytesNoCase(GetStringPtr(), psz + (uiOffset < uiLen ? uiOffset : uiLen));
}

namespace
{
// The operators come through here, so a null pointer equals an empty string, whereas Compare
// returns -1 for null.
int Cmp(char const* a, char const* b)
{
    return CompareBytes(OrEmpty(a), OrEmpty(b));
}
} // namespace

bool operator==(CStr const& a, CStr const& b)
{
    return Cmp(a.GetStringPtr(), b.GetStringPtr()) == 0;
}
bool operator==(CStr const& a, char const* b)
{
    return Cmp(a.GetStringPtr(), b) == 0;
}
bool operator==(char const* a, CStr const& b)
{
    return Cmp(a, b.GetStringPtr()) == 0;
}
bool operator!=(CStr const& a, CStr const& b)
{
    return !(a == b);
}
bool operator!=(CStr const& a, char const* b)
{
    return !(a == b);
}
bool operator!=(char const* a, CStr const& b)
{
    return !(a == b);
}
bool operator<(CStr const& a, CStr const& b)
{
    return Cmp(a.GetStringPtr(), b.GetStringPtr()) < 0;
}
bool operator<(CStr const& a, char const* b)
{
    return Cmp(a.GetStringPtr(), b) < 0;
}
bool operator<(char const* a, CStr const& b)
{
    return Cmp(a, b.GetStringPtr()) < 0;
}
bool operator<=(CStr const& a, CStr const& b)
{
    return Cmp(a.GetStringPtr(), b.GetStringPtr()) <= 0;
}
bool operator<=(CStr const& a, char const* b)
{
    return Cmp(a.GetStringPtr(), b) <= 0;
}
bool operator<=(char const* a, CStr const& b)
{
    return Cmp(a, b.GetStringPtr()) <= 0;
}
bool operator>(CStr const& a, CStr const& b)
{
    return Cmp(a.GetStringPtr(), b.GetStringPtr()) > 0;
}
bool operator>(CStr const& a, char const* b)
{
    return Cmp(a.GetStringPtr(), b) > 0;
}
bool operator>(char const* a, CStr const& b)
{
    return Cmp(a, b.GetStringPtr()) > 0;
}
bool operator>=(CStr const& a, CStr const& b)
{
    return Cmp(a.GetStringPtr(), b.GetStringPtr()) >= 0;
}
bool operator>=(CStr const& a, char const* b)
{
    return Cmp(a.GetStringPtr(), b) >= 0;
}
bool operator>=(char const* a, CStr const& b)
{
    return Cmp(a, b.GetStringPtr()) >= 0;
}

CStr operator+(CStr const& a, CStr const& b)
{
    CStr result(a);
    result.Append(b);
    return result;
}

CStr operator+(CStr const& a, char const* b)
{
    CStr result(a);
    result.Append(b);
    return result;
}

CStr operator+(char const* a, CStr const& b)
{
    CStr result(a);
    result.Append(b);
    return result;
}
