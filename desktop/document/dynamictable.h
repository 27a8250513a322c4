// The dynamic tables of the document store: an ordered table of elements with a default
// element that stands in for every index out of range. Counts and indices are 16-bit.
// TDynamicTable keeps plain elements and stores their raw images; TDynamicTableDC keeps
// elements that are records themselves and stores each through its own Read and Write.
// The table owns its elements.
//
// Stored form of TDynamicTable<T> (a CDataContainer, version 1):
//
//   0  u8   version 1
//   1  u16  count n
//   3  ...  the default element's image (sizeof(T) bytes), then n element images
//
// Stored form of TDynamicTableDC<T>:
//
//   0  u8   version 1
//   1  u16  count n
//   3  u16  reserved, written 0, not read
//   5  ...  the default element, then n elements, each in its own stored form
//
// A stored count is checked against the bytes left in the stream before any element is
// made for it.
#pragma once

#include "datacontainer.h"
#include "storedform.h"

#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

// The fewest bytes one stored element can take; a count that needs more bytes than the
// stream holds is damaged.
template <class T> struct TStoredSizeTraits
{
    static constexpr std::uint32_t ms_ulMinimum = 1;
};

template <class T> class TDynamicTableBase : public NMeta::IsIterable
{
public:
    enum : std::uint32_t
    {
        eMaxCount = 0xFFFF
    };

    TDynamicTableBase() = default;
    explicit TDynamicTableBase(T const& defaultElement) : m_Default(defaultElement) {}
    TDynamicTableBase(TDynamicTableBase const& other) = default;
    virtual ~TDynamicTableBase() = default;

    TDynamicTableBase& operator=(TDynamicTableBase const& other)
    {
        Assign(other);
        return *this;
    }

    // Copies the other table's elements, not its default element.
    virtual void Assign(TDynamicTableBase const& other)
    {
        if (this != &other)
            m_Elements = other.m_Elements;
    }

    virtual bool RemoveAt(std::uint16_t uwIndex)
    {
        if (uwIndex >= m_Elements.size())
            return false;
        m_Elements.erase(m_Elements.begin() + uwIndex);
        return true;
    }

    virtual void RemoveAll() { m_Elements.clear(); }

    // Cuts the table to n elements or fills it up with copies of the default element.
    virtual std::uint16_t SetCount(std::uint16_t n)
    {
        if (n < m_Elements.size())
            m_Elements.erase(m_Elements.begin() + n, m_Elements.end());
        else if (n > m_Elements.size())
            m_Elements.resize(n, m_Default);
        return GetCount();
    }

    std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_Elements.size()); }
    T& GetAt(std::uint16_t uwIndex)
    {
        return uwIndex < m_Elements.size() ? m_Elements[uwIndex] : m_Default;
    }
    T const& GetAt(std::uint16_t uwIndex) const
    {
        return uwIndex < m_Elements.size() ? m_Elements[uwIndex] : m_Default;
    }
    // False when the table is full (65,535 elements).
    bool Append(T const& element)
    {
        if (m_Elements.size() >= eMaxCount)
            return false;
        m_Elements.push_back(element);
        return true;
    }
    bool Append(T&& element)
    {
        if (m_Elements.size() >= eMaxCount)
            return false;
        m_Elements.push_back(std::move(element));
        return true;
    }
    void Reserve(std::uint16_t uwCount) { m_Elements.reserve(uwCount); }
    T& GetDefault() { return m_Default; }
    T const& GetDefault() const { return m_Default; }

protected:
    T m_Default{};
    std::vector<T> m_Elements;
};

template <class T> class TDynamicTable : public CDataContainer, public TDynamicTableBase<T>
{
public:
    using TDynamicTableBase<T>::TDynamicTableBase;
    TDynamicTable() = default;
    TDynamicTable(TDynamicTable const& other) : CDataContainer(other), TDynamicTableBase<T>(other)
    {
    }
    TDynamicTable& operator=(TDynamicTable const& other)
    {
        CDataContainer::operator=(other);
        this->Assign(other);
        return *this;
    }

    // Every element becomes the default element; the count stays.
    void Clear() override
    {
        for (T& element : this->m_Elements)
            element = this->m_Default;
    }

    std::uint32_t GetSize() override
    {
        return 3 + static_cast<std::uint32_t>(sizeof(T)) * (this->GetCount() + 1u);
    }

    std::int16_t WriteBody(std::ostream& os) override
    {
        NStored::WriteU16(os, this->GetCount());
        WriteImage(os, this->m_Default);
        for (T const& element : this->m_Elements)
            WriteImage(os, element);
        return os.good() ? 1 : 0;
    }

    std::int16_t ReadBody(std::istream& is) override
    {
        std::uint16_t uwCount = 0;
        if (!NStored::ReadU16(is, uwCount) || !ReadImage(is, this->m_Default))
            return 0;
        if (!NStored::CanHold(is, uwCount, sizeof(T)))
        {
            is.setstate(std::ios::failbit);
            return 0;
        }
        if (uwCount != this->GetCount())
            this->SetCount(uwCount);
        for (T& element : this->m_Elements)
            if (!ReadImage(is, element))
                return 0;
        return is.good() ? 1 : 0;
    }

private:
    // Raw element images are the little-endian layout of the element type; record
    // elements (TDynamicTableDC) never come here.
    static_assert(std::endian::native == std::endian::little);

    static void WriteImage(std::ostream& os, T const& element)
    {
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            char ac[sizeof(T)];
            std::memcpy(ac, &element, sizeof(T));
            os.write(ac, sizeof(T));
        }
    }

    static bool ReadImage(std::istream& is, T& element)
    {
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            char ac[sizeof(T)];
            if (!is.read(ac, sizeof(T)))
                return false;
            std::memcpy(&element, ac, sizeof(T));
            return true;
        }
        return false;
    }
};

template <class T> class TDynamicTableDC : public TDynamicTable<T>
{
public:
    // Each element clears itself; the count stays.
    void Clear() override
    {
        for (T& element : this->m_Elements)
            element.Clear();
    }

    std::uint32_t GetSize() override
    {
        std::uint32_t ulSize = this->m_Default.GetSize() + 5;
        for (T& element : this->m_Elements)
            ulSize += element.GetSize();
        return ulSize;
    }

    std::int16_t WriteBody(std::ostream& os) override
    {
        NStored::WriteU16(os, this->GetCount());
        NStored::WriteU16(os, 0);
        if (!this->m_Default.Write(os))
            return 0;
        for (T& element : this->m_Elements)
            if (!element.Write(os))
                return 0;
        return os.good() ? 1 : 0;
    }

    // Stops at the first element that does not read; the ones after it stay as they were.
    std::int16_t ReadBody(std::istream& is) override
    {
        std::uint16_t uwCount = 0;
        std::uint16_t uwReserved = 0;
        if (!NStored::ReadU16(is, uwCount) || !NStored::ReadU16(is, uwReserved))
            return 0;
        if (!this->m_Default.Read(is))
            return 0;
        if (!NStored::CanHold(is, uwCount, TStoredSizeTraits<T>::ms_ulMinimum))
        {
            is.setstate(std::ios::failbit);
            return 0;
        }
        if (uwCount != this->GetCount())
            this->SetCount(uwCount);
        for (T& element : this->m_Elements)
            if (!element.Read(is))
                return 0;
        return is.good() ? 1 : 0;
    }
};
