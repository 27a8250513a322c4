// Little-endian reading and writing of wire and stored forms. Every reader is told how
// many bytes are there and never reads past them.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>
#include <type_traits>

inline std::uint16_t LoadU16(void const* pv)
{
    unsigned char const* p = static_cast<unsigned char const*>(pv);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadU32(void const* pv)
{
    unsigned char const* p = static_cast<unsigned char const*>(pv);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void StoreU32(void* pv, std::uint32_t ul)
{
    unsigned char* p = static_cast<unsigned char*>(pv);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(ul >> (8 * i));
}

inline bool ReadU32(std::istream& is, std::uint32_t& ul)
{
    unsigned char aub[4];
    if (!is.read(reinterpret_cast<char*>(aub), 4))
        return false;
    ul = LoadU32(aub);
    return true;
}

inline void WriteU32(std::ostream& os, std::uint32_t ul)
{
    char ac[4];
    StoreU32(ac, ul);
    os.write(ac, 4);
}

class CWireWriter
{
public:
    explicit CWireWriter(unsigned char* p) : m_p(p) {}
    void U8(std::uint8_t ub) { *m_p++ = ub; }
    void S8(std::int8_t sb) { *m_p++ = static_cast<unsigned char>(sb); }
    void U16(std::uint16_t ui)
    {
        U8(static_cast<std::uint8_t>(ui));
        U8(static_cast<std::uint8_t>(ui >> 8));
    }
    void U32(std::uint32_t ul)
    {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<std::uint8_t>(ul >> (8 * i)));
    }
    void F32(float f)
    {
        std::uint32_t ul;
        std::memcpy(&ul, &f, 4);
        U32(ul);
    }
    void Bytes(void const* p, std::size_t n)
    {
        if (n)
            std::memcpy(m_p, p, n);
        m_p += n;
    }
    unsigned char* Pos() const { return m_p; }

private:
    unsigned char* m_p;
};

class CWireReader
{
public:
    CWireReader(unsigned char const* p, std::size_t n) : m_p(p), m_uiLeft(p ? n : 0) {}
    bool U8(std::uint8_t& ub)
    {
        if (!Need(1))
            return false;
        ub = *m_p++;
        --m_uiLeft;
        return true;
    }
    bool S8(std::int8_t& sb)
    {
        std::uint8_t ub = 0;
        if (!U8(ub))
            return false;
        sb = static_cast<std::int8_t>(ub);
        return true;
    }
    bool U16(std::uint16_t& ui)
    {
        if (!Need(2))
            return false;
        ui = static_cast<std::uint16_t>(m_p[0] | (m_p[1] << 8));
        Skip(2);
        return true;
    }
    bool U32(std::uint32_t& ul)
    {
        if (!Need(4))
            return false;
        ul = m_p[0] | (m_p[1] << 8) | (m_p[2] << 16) | (static_cast<std::uint32_t>(m_p[3]) << 24);
        Skip(4);
        return true;
    }
    bool F32(float& f)
    {
        std::uint32_t ul = 0;
        if (!U32(ul))
            return false;
        std::memcpy(&f, &ul, 4);
        return true;
    }
    bool Bytes(void* p, std::size_t n)
    {
        if (!Need(n))
            return false;
        if (n)
            std::memcpy(p, m_p, n);
        Skip(n);
        return true;
    }
    bool Skip(std::size_t n)
    {
        if (!Need(n))
            return false;
        m_p += n;
        m_uiLeft -= n;
        return true;
    }
    std::size_t Left() const { return m_uiLeft; }

private:
    bool Need(std::size_t n) const { return m_uiLeft >= n; }

    unsigned char const* m_p;
    std::size_t m_uiLeft;
};

// A record carried as its exact bytes until its fields are laid out.
template <std::size_t N> struct TWireRecord
{
    static constexpr std::size_t eSize = N;
    unsigned char m_aubBytes[N] = {};

    void Encode(CWireWriter& w) const { w.Bytes(m_aubBytes, N); }
    bool Decode(CWireReader& r) { return r.Bytes(m_aubBytes, N); }
    bool operator==(TWireRecord const& other) const
    {
        return std::memcmp(m_aubBytes, other.m_aubBytes, N) == 0;
    }
};

// One field of a wire record: its type and byte offset. Records with repeated parts (one per
// module, one per sample cup) name the field within the part and add the part's base.
template <class T> struct TWireField
{
    static_assert(std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::int32_t> ||
                  std::is_same_v<T, float>);
    std::size_t m_uiOffset;
};

// A wire record with named fields, read and written little-endian at their offsets, whatever
// the compiler would make of a struct. Every field starts on a 4-byte boundary of an aligned
// image, so on the board and on a PC a field is one aligned load or store: a record kept in
// shared memory is never seen with half a field written. Offsets beyond the record read 0
// and write nothing.
template <std::size_t N> struct alignas(4) TWireFields : TWireRecord<N>
{
    template <class T> T Get(TWireField<T> field, std::size_t uiBase = 0) const
    {
        std::size_t const uiOffset = uiBase + field.m_uiOffset;
        if (N < 4 || uiOffset > N - 4)
            return T{};
        std::uint32_t ul;
        std::memcpy(&ul, this->m_aubBytes + uiOffset, 4);
        if constexpr (std::endian::native == std::endian::big)
            ul = Swap(ul);
        return std::bit_cast<T>(ul);
    }
    template <class T> void Set(TWireField<T> field, T value, std::size_t uiBase = 0)
    {
        std::size_t const uiOffset = uiBase + field.m_uiOffset;
        if (N < 4 || uiOffset > N - 4)
            return;
        std::uint32_t ul = std::bit_cast<std::uint32_t>(value);
        if constexpr (std::endian::native == std::endian::big)
            ul = Swap(ul);
        std::memcpy(this->m_aubBytes + uiOffset, &ul, 4);
    }

    // A text field of uiSize bytes: up to the first NUL, or all of it when it is full.
    std::string GetText(std::size_t uiOffset, std::size_t uiSize) const
    {
        if (uiOffset >= N)
            return {};
        uiSize = std::min(uiSize, N - uiOffset);
        char const* p = reinterpret_cast<char const*>(this->m_aubBytes + uiOffset);
        std::size_t uiLength = 0;
        while (uiLength < uiSize && p[uiLength])
            ++uiLength;
        return std::string(p, uiLength);
    }
    // Copies at most uiSize bytes of the text and fills the rest of the field with NULs.
    void SetText(std::size_t uiOffset, std::size_t uiSize, std::string const& s)
    {
        if (uiOffset >= N)
            return;
        uiSize = std::min(uiSize, N - uiOffset);
        std::size_t const uiCopy = std::min(uiSize, s.size());
        std::memset(this->m_aubBytes + uiOffset, 0, uiSize);
        std::memcpy(this->m_aubBytes + uiOffset, s.data(), uiCopy);
    }

    // A part of the record (one module's record, say) as a record of its own.
    template <class TPart> TPart GetPart(std::size_t uiOffset) const
    {
        TPart part;
        if (uiOffset <= N && TPart::eSize <= N - uiOffset)
            std::memcpy(part.m_aubBytes, this->m_aubBytes + uiOffset, TPart::eSize);
        return part;
    }
    template <class TPart> void SetPart(std::size_t uiOffset, TPart const& part)
    {
        if (uiOffset <= N && TPart::eSize <= N - uiOffset)
            std::memcpy(this->m_aubBytes + uiOffset, part.m_aubBytes, TPart::eSize);
    }

private:
    static std::uint32_t Swap(std::uint32_t ul)
    {
        return (ul >> 24) | ((ul >> 8) & 0xFF00u) | ((ul << 8) & 0xFF0000u) | (ul << 24);
    }
};

// An enumeration that travels as a 32-bit value.
template <class E> class CFixedEnum32
{
public:
    CFixedEnum32(E e = E{}) : m_ulValue(static_cast<std::uint32_t>(e)) {}
    explicit CFixedEnum32(std::uint32_t ul) : m_ulValue(ul) {}
    E Get() const { return static_cast<E>(m_ulValue); }
    std::uint32_t Raw() const { return m_ulValue; }
    operator E() const { return Get(); }

private:
    std::uint32_t m_ulValue;
};
