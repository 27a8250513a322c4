// CNumVector<T>: the dynamic array of numbers for per-cycle data and the vectors carried
// in replies. A size, a capacity and a heap block; SetDim reuses the block when it can.
//
// Stored form (stored records, interpolation tables):
//   u32 LE   count (at most eMaxStoredCount)
//   count x  elements, each sizeof(T) bytes little-endian
// Element types are fixed-width: the board's 4-byte long is std::int32_t here, so that the
// stored and sent forms are the same on every machine.
#pragma once

#include "comwire.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <type_traits>
#include <utility>

template <class T> class CNumVector
{
    static_assert(std::is_arithmetic_v<T>, "numbers only");
    static_assert(!std::is_same_v<T, long> && !std::is_same_v<T, unsigned long>,
                  "use std::int32_t or std::uint32_t: long differs between the board and a PC");

public:
    enum : std::uint32_t
    {
        eMaxStoredCount = 10000000
    };

    CNumVector() = default;
    explicit CNumVector(std::uint32_t n) { SetDim(n, false); }
    CNumVector(CNumVector const& other) { CopyFrom(other); }
    CNumVector(CNumVector&& other) noexcept
        : m_uiSize(std::exchange(other.m_uiSize, 0)),
          m_uiCapacity(std::exchange(other.m_uiCapacity, 0)),
          m_pData(std::exchange(other.m_pData, nullptr))
    {
    }
    template <class U> explicit CNumVector(CNumVector<U> const& other)
    {
        SetDim(other.Size(), false);
        for (std::uint32_t ui = 0; ui < m_uiSize; ++ui)
            m_pData[ui] = Convert(other[ui]);
    }
    ~CNumVector() { SetDim(0, true); }

    CNumVector& operator=(CNumVector const& other)
    {
        if (this != &other)
        {
            SetDim(0, true);
            CopyFrom(other);
        }
        return *this;
    }
    CNumVector& operator=(CNumVector&& other) noexcept
    {
        if (this != &other)
        {
            SetDim(0, true);
            m_uiSize = std::exchange(other.m_uiSize, 0);
            m_uiCapacity = std::exchange(other.m_uiCapacity, 0);
            m_pData = std::exchange(other.m_pData, nullptr);
        }
        return *this;
    }

    // With fOwned false the object is taken to hold no storage (a fresh object). With true
    // the block is kept while n fits in it; otherwise it is replaced and the contents lost.
    void SetDim(std::uint32_t n, bool fOwned)
    {
        if (fOwned && n > 0 && n <= m_uiCapacity)
        {
            m_uiSize = n;
            return;
        }
        if (fOwned)
            delete[] m_pData;
        m_pData = nullptr;
        m_uiCapacity = 0;
        m_uiSize = 0;
        if (n > 0)
            m_pData = new T[n];
        m_uiCapacity = n;
        m_uiSize = n;
    }

    std::uint32_t Size() const { return m_uiSize; }
    std::uint32_t Capacity() const { return m_uiCapacity; }
    T* Data() { return m_pData; }
    T const* Data() const { return m_pData; }
    T& operator[](std::uint32_t ui) { return m_pData[ui]; }
    T const& operator[](std::uint32_t ui) const { return m_pData[ui]; }

    bool operator==(CNumVector const& other) const
    {
        return m_uiSize == other.m_uiSize && std::equal(m_pData, m_pData + m_uiSize, other.m_pData);
    }

    void Write(std::ostream& os) const
    {
        WriteU32(os, m_uiSize);
        unsigned char aub[sizeof(T)];
        for (std::uint32_t ui = 0; ui < m_uiSize; ++ui)
        {
            ToLittleEndian(m_pData[ui], aub);
            os.write(reinterpret_cast<char const*>(aub), sizeof(T));
        }
    }

    // A count above the limit fails the stream and leaves the vector as it was; a stream
    // that ends early fails and leaves the vector empty.
    void Read(std::istream& is)
    {
        std::uint32_t uiCount = 0;
        if (!ReadU32(is, uiCount))
            return;
        if (uiCount > eMaxStoredCount)
        {
            is.setstate(std::ios::failbit);
            return;
        }
        SetDim(uiCount, true);
        unsigned char aub[sizeof(T)];
        for (std::uint32_t ui = 0; ui < uiCount; ++ui)
        {
            if (!is.read(reinterpret_cast<char*>(aub), sizeof(T)))
            {
                SetDim(0, true);
                return;
            }
            m_pData[ui] = FromLittleEndian(aub);
        }
    }

private:
    template <class U> static T Convert(U u)
    {
        if constexpr (std::is_same_v<T, bool>)
            return u != 0;
        else
            return static_cast<T>(u);
    }

    void CopyFrom(CNumVector const& other)
    {
        SetDim(other.m_uiSize, false);
        if (m_uiSize > 0)
            std::copy(other.m_pData, other.m_pData + m_uiSize, m_pData);
    }

    static void ToLittleEndian(T t, unsigned char* pub)
    {
        std::memcpy(pub, &t, sizeof(T));
        if constexpr (std::endian::native == std::endian::big)
            std::reverse(pub, pub + sizeof(T));
    }
    static T FromLittleEndian(unsigned char* pub)
    {
        if constexpr (std::endian::native == std::endian::big)
            std::reverse(pub, pub + sizeof(T));
        T t;
        std::memcpy(&t, pub, sizeof(T));
        if constexpr (std::is_same_v<T, bool>)
            t = *pub != 0; // any byte but 0 is true, never an invalid bool
        return t;
    }

    std::uint32_t m_uiSize = 0;
    std::uint32_t m_uiCapacity = 0;
    T* m_pData = nullptr;
};

inline CNumVector<double> ToDouble(CNumVector<float> const& v)
{
    return CNumVector<double>(v);
}

inline CNumVector<bool> ToBool(CNumVector<unsigned char> const& v)
{
    return CNumVector<bool>(v);
}

// Integer division, truncated toward zero; callers never divide by 0.
inline CNumVector<std::int32_t> operator/(CNumVector<std::int32_t> const& v, std::int32_t iDiv)
{
    CNumVector<std::int32_t> result(v.Size());
    for (std::uint32_t ui = 0; ui < v.Size(); ++ui)
        result[ui] = v[ui] / iDiv;
    return result;
}
