// CStr: the desktop program's one string class. Wide text (one wchar_t per character),
// loaded from the resource module by text id, compared by the locale's collation, and
// stored in the binary form every document record uses:
//
//   0  u8   marker 0xE0
//   1  u16  form version, 1
//   3  u32  byte count N: 0 when empty, else 2 x (UTF-16 units) + 2
//   7  N    UTF-16LE code units and one zero unit
//
// The older form 68 57 76 05 (u32 0x05765768), u32 n, n narrow bytes and a zero is read
// but never written. Narrow text is Windows-1252, the program's ANSI code page.
#pragma once

#include <boost/format.hpp>

#include <iosfwd>
#include <string>

class CStr
{
public:
    CStr() = default;
    CStr(CStr const& other) : m_sText(other.m_sText) {}
    CStr(CStr&& other) noexcept : m_sText(std::move(other.m_sText)) {}
    CStr(wchar_t const* psz) : m_sText(psz ? psz : L"") {} // NOLINT: converting by design
    explicit CStr(unsigned int uiStringId);
    CStr(boost::wformat const& format);             // NOLINT
    CStr(std::wstring s) : m_sText(std::move(s)) {} // NOLINT
    virtual ~CStr() = default;

    CStr& operator=(CStr const& other);
    CStr& operator=(CStr&& other) noexcept;
    CStr& operator=(wchar_t const* psz);
    CStr& operator=(boost::wformat const& format);

    // Narrow text in the ANSI code page.
    void SetString(char const* psz);
    void SetString(char const* psz, int iLength);

    int GetLength() const { return static_cast<int>(m_sText.size()); }
    bool IsEmpty() const { return m_sText.empty(); }
    bool IsBlank() const;
    wchar_t GetAt(int i) const;
    void SetAt(int i, wchar_t c);
    int GetCapacity() const { return static_cast<int>(m_sText.capacity()); }
    wchar_t const* GetStringPtr() const { return m_sText.c_str(); }
    char const* GetAsciiPtr() const;
    int CopyToBuf(wchar_t* pBuffer, int n) const;
    // Copies at most uiCapacity - 1 units and a terminator; returns the units copied.
    int CopyToBuf(wchar_t* pBuffer, int n, std::size_t uiCapacity) const;
    void Reserve(int n);
    std::wstring const& Text() const { return m_sText; }

    int Compare(CStr const& other) const;
    int CompareNoCase(CStr const& other) const;
    int CompareNoCase(wchar_t const* psz) const;

    void Append(CStr const& other)
    {
        m_sText += other.m_sText;
        Changed();
    }
    void Append(wchar_t c)
    {
        m_sText += c;
        Changed();
    }
    void Append(wchar_t c, int iRepeat);
    void Append(wchar_t const* p, int iLength);
    void Append(wchar_t const* pBegin, wchar_t const* pEnd);
    void AppendWithSeparator(CStr const& text, CStr const& separator);
    CStr& operator+=(boost::wformat const& format);
    CStr& operator+=(CStr const& other)
    {
        Append(other);
        return *this;
    }

    int Find(CStr const& s, int iStart = 0) const;
    int Find(wchar_t c, int iStart = 0) const;
    int Find(wchar_t const* psz, int iStart = 0) const;
    int ReverseFind(CStr const& s, int iStart = 0) const;
    int ReverseFind(wchar_t const* psz, int iStart = 0) const;
    int ReverseFind(wchar_t c, int iStart = 0) const;

    int Insert(int i, wchar_t const* psz);
    int Insert(int i, wchar_t c);
    int Delete(int i, int iCount = 1);
    int Remove(CStr const& s, int iStart = 0);
    int RemoveAll(CStr const& s);
    int Replace(CStr const& sOld, CStr const& sNew, int iStart = 0);
    int Replace(wchar_t cOld, wchar_t cNew, int iStart = 0);
    int ReplaceRepeatedly(CStr const& sOld, CStr const& sNew);
    int ReplaceRepeatedly(wchar_t cOld, wchar_t cNew);
    CStr& Trim();
    CStr& TrimRight();
    void ConvertToUpper();
    CStr& Clear();

    CStr Left(int n) const;
    CStr Right(int n) const;
    CStr Mid(int iStart, int iCount = -1) const;

    void Write(std::ostream& os) const;
    // Either stored form; a damaged form leaves the string empty and the stream's state
    // tells the caller.
    void Read(std::istream& is);
    void ReadAscii(std::istream& is, int n);
    int GetStoredSize() const;

    enum : std::uint32_t
    {
        eMaxStoredBytes = 0x10000000 // 256 MB: no record holds a longer text
    };

private:
    void Changed() { m_sNarrow.clear(); }

    std::wstring m_sText;
    mutable std::string m_sNarrow; // not part of the value
};

bool operator==(CStr const& a, CStr const& b);
bool operator!=(CStr const& a, CStr const& b);
bool operator==(CStr const& a, wchar_t const* b);
bool operator==(wchar_t const* a, CStr const& b);
bool operator!=(CStr const& a, wchar_t const* b);
bool operator<(CStr const& a, CStr const& b);
CStr operator+(CStr const& a, CStr const& b);
CStr operator+(CStr const& a, wchar_t const* b);
CStr operator+(wchar_t const* a, CStr const& b);
std::wostream& operator<<(std::wostream& os, CStr const& s);

bool IsNewStringFormatNext(std::istream& is);

// Format objects whose error reporting is off: surplus arguments are ignored and
// directives without one give no text.
boost::wformat MakeFormat(wchar_t const* psz);
boost::wformat MakeFormat(CStr const& s);
boost::wformat FormatFromStringId(unsigned int uiStringId);

// Windows-1252 conversions of the program's narrow text.
std::wstring FromAnsi(char const* p, std::size_t n);
std::string ToAnsi(std::wstring const& s);
