#include "cstr.h"

#include "resources.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <istream>
#include <ostream>
#include <vector>

namespace
{
constexpr unsigned char kMarker = 0xE0;
constexpr std::uint32_t kOldMarker = 0x05765768;

// Windows-1252 0x80-0x9F; the other bytes are Latin-1.
constexpr char16_t s_auiCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

bool ReadU32(std::istream& is, std::uint32_t& ul)
{
    unsigned char aub[4];
    if (!is.read(reinterpret_cast<char*>(aub), 4))
        return false;
    ul = aub[0] | (aub[1] << 8) | (aub[2] << 16) | (static_cast<std::uint32_t>(aub[3]) << 24);
    return true;
}

void WriteU32(std::ostream& os, std::uint32_t ul)
{
    char const ac[4] = {static_cast<char>(ul & 0xFF), static_cast<char>((ul >> 8) & 0xFF),
                        static_cast<char>((ul >> 16) & 0xFF), static_cast<char>((ul >> 24) & 0xFF)};
    os.write(ac, 4);
}

// Reads up to n bytes in steps, so that a damaged count cannot make us allocate far more
// than the stream holds.
std::vector<char> ReadBytes(std::istream& is, std::uint32_t n)
{
    std::vector<char> bytes;
    std::size_t const uiStep = 1 << 16;
    while (bytes.size() < n)
    {
        std::size_t const uiChunk = std::min<std::size_t>(uiStep, n - bytes.size());
        std::size_t const uiOld = bytes.size();
        bytes.resize(uiOld + uiChunk);
        if (!is.read(bytes.data() + uiOld, static_cast<std::streamsize>(uiChunk)))
        {
            bytes.resize(uiOld + static_cast<std::size_t>(is.gcount()));
            break;
        }
    }
    return bytes;
}

std::size_t Utf16Units(std::wstring const& s)
{
    std::size_t ui = 0;
    for (wchar_t c : s)
        ui += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
    return ui;
}

std::wstring Lower(std::wstring s)
{
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

int Collate(std::wstring const& a, std::wstring const& b)
{
    int const i = std::wcscoll(a.c_str(), b.c_str());
    return i < 0 ? -1 : i > 0 ? 1 : 0;
}
} // namespace

std::wstring FromAnsi(char const* p, std::size_t n)
{
    std::wstring s;
    s.reserve(n);
    for (std::size_t ui = 0; ui < n; ++ui)
    {
        unsigned char const ub = static_cast<unsigned char>(p[ui]);
        s += ub >= 0x80 && ub < 0xA0 ? static_cast<wchar_t>(s_auiCp1252High[ub - 0x80])
                                     : static_cast<wchar_t>(ub);
    }
    return s;
}

std::string ToAnsi(std::wstring const& s)
{
    std::string out;
    out.reserve(s.size());
    for (wchar_t c : s)
    {
        std::uint32_t const ul = static_cast<std::uint32_t>(c);
        char cOut = '?';
        if (ul < 0x80 || (ul >= 0xA0 && ul <= 0xFF))
            cOut = static_cast<char>(ul);
        else
            for (int i = 0; i < 32; ++i)
                if (s_auiCp1252High[i] == ul && ul != 0xFFFD)
                    cOut = static_cast<char>(0x80 + i);
        out += cOut;
    }
    return out;
}

CStr::CStr(unsigned int uiStringId)
{
    if (wchar_t const* psz = FindResourceString(uiStringId))
        m_sText = psz;
}

CStr::CStr(boost::wformat const& format) : m_sText(format.str()) {}

CStr& CStr::operator=(CStr const& other)
{
    if (this != &other)
    {
        m_sText = other.m_sText;
        Changed();
    }
    return *this;
}

CStr& CStr::operator=(CStr&& other) noexcept
{
    m_sText = std::move(other.m_sText);
    m_sNarrow.clear();
    return *this;
}

CStr& CStr::operator=(wchar_t const* psz)
{
    m_sText = psz ? psz : L"";
    Changed();
    return *this;
}

CStr& CStr::operator=(boost::wformat const& format)
{
    m_sText = format.str();
    Changed();
    return *this;
}

void CStr::SetString(char const* psz)
{
    m_sText = psz ? FromAnsi(psz, std::strlen(psz)) : std::wstring();
    Changed();
}

void CStr::SetString(char const* psz, int iLength)
{
    m_sText =
        psz && iLength > 0 ? FromAnsi(psz, static_cast<std::size_t>(iLength)) : std::wstring();
    Changed();
}

bool CStr::IsBlank() const
{
    return std::all_of(m_sText.begin(), m_sText.end(),
                       [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)); });
}

wchar_t CStr::GetAt(int i) const
{
    return i >= 0 && i < GetLength() ? m_sText[static_cast<std::size_t>(i)] : 0;
}

void CStr::SetAt(int i, wchar_t c)
{
    if (i >= 0 && i < GetLength())
    {
        m_sText[static_cast<std::size_t>(i)] = c;
        Changed();
    }
}

char const* CStr::GetAsciiPtr() const
{
    m_sNarrow = ToAnsi(m_sText);
    return m_sNarrow.c_str();
}

int CStr::CopyToBuf(wchar_t* pBuffer, int n) const
{
    if (!pBuffer)
        return 0;
    if (n < 1 || n > GetLength())
        n = GetLength();
    std::copy(m_sText.begin(), m_sText.begin() + n, pBuffer);
    pBuffer[n] = 0;
    return n;
}

int CStr::CopyToBuf(wchar_t* pBuffer, int n, std::size_t uiCapacity) const
{
    if (!pBuffer || uiCapacity == 0)
        return 0;
    if (n < 1 || n > GetLength())
        n = GetLength();
    n = std::min<int>(n, static_cast<int>(std::min<std::size_t>(uiCapacity - 1, 0x7FFFFFFF)));
    std::copy(m_sText.begin(), m_sText.begin() + n, pBuffer);
    pBuffer[n] = 0;
    return n;
}

void CStr::Reserve(int n)
{
    if (n > 0)
        m_sText.reserve(static_cast<std::size_t>(n));
}

int CStr::Compare(CStr const& other) const
{
    return Collate(m_sText, other.m_sText);
}

int CStr::CompareNoCase(CStr const& other) const
{
    return Collate(Lower(m_sText), Lower(other.m_sText));
}

int CStr::CompareNoCase(wchar_t const* psz) const
{
    return psz ? Collate(Lower(m_sText), Lower(psz)) : -1;
}

void CStr::Append(wchar_t c, int iRepeat)
{
    if (iRepeat > 0)
        m_sText.append(static_cast<std::size_t>(iRepeat), c);
    Changed();
}

void CStr::Append(wchar_t const* p, int iLength)
{
    if (p && iLength > 0)
        m_sText.append(p, static_cast<std::size_t>(iLength));
    Changed();
}

void CStr::Append(wchar_t const* pBegin, wchar_t const* pEnd)
{
    if (!pBegin)
        return;
    if (!pEnd)
        m_sText.append(pBegin);
    else if (pEnd > pBegin)
        m_sText.append(pBegin, pEnd);
    Changed();
}

void CStr::AppendWithSeparator(CStr const& text, CStr const& separator)
{
    if (text.IsEmpty())
        return;
    if (!IsEmpty())
        Append(separator);
    Append(text);
}

CStr& CStr::operator+=(boost::wformat const& format)
{
    m_sText += format.str();
    Changed();
    return *this;
}

int CStr::Find(CStr const& s, int iStart) const
{
    if (iStart < 0)
        iStart = 0;
    if (iStart > GetLength())
        return -1;
    std::size_t const ui = m_sText.find(s.m_sText, static_cast<std::size_t>(iStart));
    return ui == std::wstring::npos ? -1 : static_cast<int>(ui);
}

int CStr::Find(wchar_t c, int iStart) const
{
    if (iStart < 0)
        iStart = 0;
    if (iStart >= GetLength())
        return -1;
    std::size_t const ui = m_sText.find(c, static_cast<std::size_t>(iStart));
    return ui == std::wstring::npos ? -1 : static_cast<int>(ui);
}

int CStr::Find(wchar_t const* psz, int iStart) const
{
    return psz ? Find(CStr(psz), iStart) : -1;
}

int CStr::ReverseFind(CStr const& s, int iStart) const
{
    if (iStart < 0)
        iStart = 0;
    if (iStart >= GetLength())
        return -1;
    int iLast = -1;
    for (int i = Find(s, iStart); i >= 0; i = Find(s, i + 1))
        iLast = i;
    return iLast;
}

int CStr::ReverseFind(wchar_t const* psz, int iStart) const
{
    return psz ? ReverseFind(CStr(psz), iStart) : -1;
}

int CStr::ReverseFind(wchar_t c, int iStart) const
{
    if (iStart >= GetLength())
        return -1;
    std::size_t const ui = m_sText.rfind(c);
    if (ui == std::wstring::npos || static_cast<int>(ui) < iStart)
        return -1;
    return static_cast<int>(ui);
}

int CStr::Insert(int i, wchar_t const* psz)
{
    if (!psz)
        return -1;
    i = std::clamp(i, 0, GetLength());
    m_sText.insert(static_cast<std::size_t>(i), psz);
    Changed();
    return GetLength();
}

int CStr::Insert(int i, wchar_t c)
{
    i = std::clamp(i, 0, GetLength());
    m_sText.insert(static_cast<std::size_t>(i), 1, c);
    Changed();
    return GetLength();
}

int CStr::Delete(int i, int iCount)
{
    if (i >= 0 && i < GetLength() && iCount > 0)
    {
        m_sText.erase(static_cast<std::size_t>(i), static_cast<std::size_t>(iCount));
        Changed();
    }
    return GetLength();
}

int CStr::Remove(CStr const& s, int iStart)
{
    if (s.IsEmpty())
        return 0;
    int const i = Find(s, iStart);
    if (i < 0)
        return 0;
    m_sText.erase(static_cast<std::size_t>(i), s.m_sText.size());
    Changed();
    return GetLength();
}

int CStr::RemoveAll(CStr const& s)
{
    if (s.IsEmpty())
        return -1;
    int const iFirst = Find(s, 0);
    for (int i = iFirst; i >= 0; i = Find(s, 0))
        m_sText.erase(static_cast<std::size_t>(i), s.m_sText.size());
    Changed();
    return iFirst;
}

int CStr::Replace(CStr const& sOld, CStr const& sNew, int iStart)
{
    if (IsEmpty() || sOld.IsEmpty() || sNew.IsEmpty() || Find(sOld, 0) < 0)
        return -1;
    iStart = std::clamp(iStart, 0, GetLength());
    // One pass over the remainder: a new text that holds the old one is not searched again.
    std::wstring sOut = m_sText.substr(0, static_cast<std::size_t>(iStart));
    std::size_t uiPos = static_cast<std::size_t>(iStart);
    int iCount = 0;
    for (std::size_t uiHit; (uiHit = m_sText.find(sOld.m_sText, uiPos)) != std::wstring::npos;)
    {
        sOut.append(m_sText, uiPos, uiHit - uiPos);
        sOut += sNew.m_sText;
        uiPos = uiHit + sOld.m_sText.size();
        ++iCount;
    }
    sOut.append(m_sText, uiPos, std::wstring::npos);
    m_sText = std::move(sOut);
    Changed();
    return iCount;
}

int CStr::Replace(wchar_t cOld, wchar_t cNew, int iStart)
{
    if (IsEmpty() || m_sText.find(cOld) == std::wstring::npos)
        return -1;
    int iCount = 0;
    for (std::size_t ui = static_cast<std::size_t>(std::max(iStart, 0)); ui < m_sText.size(); ++ui)
        if (m_sText[ui] == cOld)
        {
            m_sText[ui] = cNew;
            ++iCount;
        }
    Changed();
    return iCount;
}

int CStr::ReplaceRepeatedly(CStr const& sOld, CStr const& sNew)
{
    int const iFirst = Replace(sOld, sNew, 0);
    // A new text holding the old one would form occurrences for ever: one pass only.
    if (iFirst > 0 && sNew.Find(sOld, 0) < 0)
        while (Find(sOld, 0) >= 0)
            Replace(sOld, sNew, 0);
    return iFirst;
}

int CStr::ReplaceRepeatedly(wchar_t cOld, wchar_t cNew)
{
    // Replacing one code unit by another forms no new occurrence: one pass does it all.
    return Replace(cOld, cNew, 0);
}

CStr& CStr::Trim()
{
    TrimRight();
    std::size_t ui = 0;
    while (ui < m_sText.size() && std::iswspace(static_cast<wint_t>(m_sText[ui])))
        ++ui;
    m_sText.erase(0, ui);
    Changed();
    return *this;
}

CStr& CStr::TrimRight()
{
    while (!m_sText.empty() && std::iswspace(static_cast<wint_t>(m_sText.back())))
        m_sText.pop_back();
    Changed();
    return *this;
}

void CStr::ConvertToUpper()
{
    for (wchar_t& c : m_sText)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    Changed();
}

CStr& CStr::Clear()
{
    m_sText.clear();
    Changed();
    return *this;
}

CStr CStr::Left(int n) const
{
    if (n <= 0)
        return CStr();
    return CStr(m_sText.substr(0, static_cast<std::size_t>(n)));
}

CStr CStr::Right(int n) const
{
    if (n <= 0)
        return CStr();
    if (n >= GetLength())
        return *this;
    return CStr(m_sText.substr(m_sText.size() - static_cast<std::size_t>(n)));
}

CStr CStr::Mid(int iStart, int iCount) const
{
    iStart = std::max(iStart, 0);
    if (iCount < 0)
        iCount = GetLength() - iStart;
    // The last iCount units of the first iStart + iCount.
    return Left(iStart + iCount).Right(iCount);
}

void CStr::Write(std::ostream& os) const
{
    std::uint32_t const ulBytes =
        IsEmpty() ? 0 : static_cast<std::uint32_t>(2 * Utf16Units(m_sText) + 2);
    char const acHead[3] = {static_cast<char>(kMarker), 1, 0};
    os.write(acHead, 3);
    WriteU32(os, ulBytes);
    if (IsEmpty())
        return;
    std::string bytes;
    bytes.reserve(ulBytes);
    auto unit = [&](std::uint32_t ui)
    {
        bytes += static_cast<char>(ui & 0xFF);
        bytes += static_cast<char>((ui >> 8) & 0xFF);
    };
    for (wchar_t c : m_sText)
    {
        std::uint32_t const ul = static_cast<std::uint32_t>(c);
        if (ul > 0xFFFF)
        {
            unit(0xD800 + ((ul - 0x10000) >> 10));
            unit(0xDC00 + ((ul - 0x10000) & 0x3FF));
        }
        else
            unit(ul);
    }
    unit(0);
    os.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void CStr::Read(std::istream& is)
{
    Clear();
    int const iNext = is.peek();
    if (iNext == std::char_traits<char>::eof())
    {
        is.setstate(std::ios::failbit);
        return;
    }
    if (iNext == kMarker)
    {
        is.get();
        char acVersion[2];
        std::uint32_t ulBytes = 0;
        if (!is.read(acVersion, 2) || !ReadU32(is, ulBytes) || ulBytes == 0)
            return;
        if (ulBytes > eMaxStoredBytes)
        {
            is.setstate(std::ios::failbit);
            return;
        }
        std::vector<char> const bytes = ReadBytes(is, ulBytes);
        std::wstring s;
        for (std::size_t ui = 0; ui + 1 < bytes.size(); ui += 2)
        {
            std::uint32_t const uiUnit = static_cast<unsigned char>(bytes[ui]) |
                                         (static_cast<unsigned char>(bytes[ui + 1]) << 8);
            if (uiUnit == 0)
                break;
            if (uiUnit >= 0xD800 && uiUnit < 0xDC00 && ui + 3 < bytes.size())
            {
                std::uint32_t const uiLow = static_cast<unsigned char>(bytes[ui + 2]) |
                                            (static_cast<unsigned char>(bytes[ui + 3]) << 8);
                if (uiLow >= 0xDC00 && uiLow < 0xE000)
                {
                    s += static_cast<wchar_t>(0x10000 + ((uiUnit - 0xD800) << 10) +
                                              (uiLow - 0xDC00));
                    ui += 2;
                    continue;
                }
            }
            s += static_cast<wchar_t>(uiUnit);
        }
        m_sText = std::move(s);
        return;
    }
    std::uint32_t ulMarker = 0;
    std::uint32_t ulCount = 0;
    if (!ReadU32(is, ulMarker) || ulMarker != kOldMarker || !ReadU32(is, ulCount))
        return;
    if (ulCount >= eMaxStoredBytes)
    {
        is.setstate(std::ios::failbit);
        return;
    }
    ReadAscii(is, static_cast<int>(ulCount + 1));
}

void CStr::ReadAscii(std::istream& is, int n)
{
    Clear();
    if (n <= 0)
        return;
    std::vector<char> const bytes = ReadBytes(is, static_cast<std::uint32_t>(n));
    std::size_t const uiLength = std::find(bytes.begin(), bytes.end(), '\0') - bytes.begin();
    m_sText = FromAnsi(bytes.data(), uiLength);
}

int CStr::GetStoredSize() const
{
    return IsEmpty() ? 7 : static_cast<int>(2 * Utf16Units(m_sText) + 9);
}

bool operator==(CStr const& a, CStr const& b)
{
    return a.Compare(b) == 0;
}

bool operator!=(CStr const& a, CStr const& b)
{
    return a.Compare(b) != 0;
}

bool operator==(CStr const& a, wchar_t const* b)
{
    return b && a.Compare(CStr(b)) == 0;
}

bool operator==(wchar_t const* a, CStr const& b)
{
    return b == a;
}

bool operator!=(CStr const& a, wchar_t const* b)
{
    return b && a.Compare(CStr(b)) != 0;
}

bool operator<(CStr const& a, CStr const& b)
{
    return a.Compare(b) < 0;
}

CStr operator+(CStr const& a, CStr const& b)
{
    return CStr(a.Text() + b.Text());
}

CStr operator+(CStr const& a, wchar_t const* b)
{
    return b ? CStr(a.Text() + b) : CStr();
}

CStr operator+(wchar_t const* a, CStr const& b)
{
    return a ? CStr(a + b.Text()) : CStr();
}

std::wostream& operator<<(std::wostream& os, CStr const& s)
{
    return os << s.Text();
}

bool IsNewStringFormatNext(std::istream& is)
{
    return is.peek() == kMarker;
}

boost::wformat MakeFormat(wchar_t const* psz)
{
    boost::wformat format(psz ? psz : L"");
    format.exceptions(boost::io::no_error_bits);
    return format;
}

boost::wformat MakeFormat(CStr const& s)
{
    return MakeFormat(s.GetStringPtr());
}

boost::wformat FormatFromStringId(unsigned int uiStringId)
{
    return MakeFormat(CStr(uiStringId));
}
