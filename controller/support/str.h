// CStr: the controller's 8-bit string. Copies share one reference-counted buffer (a u32
// count followed by capacity + 1 bytes of text); a change to a shared buffer first makes a
// private copy. A null text reads as the empty string everywhere. One thread per string.
#pragma once

#include <cstdint>

class CStr
{
public:
    CStr() = default;
    CStr(char const* psz); // NOLINT: converting, as the controller's code expects
    CStr(CStr const& other);
    CStr& operator=(CStr const& other);
    CStr& operator=(char const* psz);
    virtual ~CStr();

    void SetString(char const* psz);
    void SetString(CStr const& other);
    void Clear();
    void Erase();
    void SetSize(unsigned int n);
    void Append(char c);
    void Append(char const* pBegin, char const* pEnd = nullptr);
    void Append(CStr const& other);

    char const* GetStringPtr() const { return m_pszText ? m_pszText : ""; }
    char const* GetAsciiPtr() const { return GetStringPtr(); }
    char* GetUnsafeStringPtr();
    unsigned int GetLength() const { return m_uiLength; }
    unsigned int GetCapacity() const { return m_uiCapacity; }
    bool IsEmpty() const { return m_uiLength == 0; }
    bool IsBlank() const;
    void ConvertToLower();
    int Find(char c, unsigned int uiStart = 0) const;
    void CopyToBuf(void* pBuffer) const;

    int Compare(CStr const& other, unsigned int uiOffset = 0) const;
    int Compare(char const* psz, unsigned int uiOffset = 0) const;
    int CompareNoCase(CStr const& other, unsigned int uiOffset = 0) const;
    int CompareNoCase(char const* psz, unsigned int uiOffset = 0) const;

    // Whether two strings share one buffer (for tests of the sharing).
    bool SharesBufferWith(CStr const& other) const
    {
        return m_pszText && m_pszText == other.m_pszText;
    }

private:
    std::uint32_t& RefCount() const;
    bool IsShared() const;
    void Release();
    void Allocate(unsigned int uiCapacity);
    void MakeOwn(unsigned int uiCapacity);
    void AppendBytes(char const* p, unsigned int n);

    char* m_pszText = nullptr;
    std::uint32_t m_uiLength = 0;
    std::uint32_t m_uiCapacity = 0;
};

bool operator==(CStr const& a, CStr const& b);
bool operator==(CStr const& a, char const* b);
bool operator==(char const* a, CStr const& b);
bool operator!=(CStr const& a, CStr const& b);
bool operator!=(CStr const& a, char const* b);
bool operator!=(char const* a, CStr const& b);
bool operator<(CStr const& a, CStr const& b);
bool operator<(CStr const& a, char const* b);
bool operator<(char const* a, CStr const& b);
bool operator<=(CStr const& a, CStr const& b);
bool operator<=(CStr const& a, char const* b);
bool operator<=(char const* a, CStr const& b);
bool operator>(CStr const& a, CStr const& b);
bool operator>(CStr const& a, char const* b);
bool operator>(char const* a, CStr const& b);
bool operator>=(CStr const& a, CStr const& b);
bool operator>=(CStr const& a, char const* b);
bool operator>=(char const* a, CStr const& b);
CStr operator+(CStr const& a, CStr const& b);
CStr operator+(CStr const& a, char const* b);
CStr operator+(char const* a, CStr const& b);
