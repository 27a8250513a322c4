// The mass-spectrometer gases of a gas description: entries of a name and two columns of
// numbers that belong together index by index, in a linked list with an undo snapshot of
// its own. Only valid entries are ever held: a name, and no index where column 1 has a
// value while column 2 has 0.
//
// Stored form (a CDataContainer, version 1; little-endian): u8 1, u16 count, then per entry
// the name (CStr stored form), u32 n1, n1 f64, u32 n2, n2 f64.
#pragma once

#include "cstr.h"
#include "datacontainer.h"
#include "numvect.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>

struct SMassSpecTableEntry
{
    enum : std::uint32_t
    {
        eDefaultLength = 10
    };

    // An empty name and two columns of 10 zeros.
    SMassSpecTableEntry();

    bool IsValid() const;

    CStr m_sName;
    CNumVector<double> m_adColumn1;
    CNumVector<double> m_adColumn2;
};

namespace NMassSpecList
{
struct SMassSpecList
{
    SMassSpecTableEntry m_Entry;
    SMassSpecList* m_pNext = nullptr;
};
} // namespace NMassSpecList

class CMassSpecList : public CDataContainer, public NMeta::IsIterable
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = NMassSpecList::SMassSpecList;
        using difference_type = std::ptrdiff_t;
        using pointer = value_type const*;
        using reference = value_type const&;

        explicit const_iterator(pointer pNode = nullptr) : m_pNode(pNode) {}
        reference operator*() const { return *m_pNode; }
        pointer operator->() const { return m_pNode; }
        const_iterator& operator++()
        {
            m_pNode = m_pNode->m_pNext;
            return *this;
        }
        bool operator==(const_iterator const&) const = default;

    private:
        pointer m_pNode;
    };

    CMassSpecList() = default;
    CMassSpecList(CMassSpecList const& other);
    CMassSpecList& operator=(CMassSpecList const& other);
    ~CMassSpecList() override;

    // The entry shared by every new node and answered for an index outside the list.
    static SMassSpecTableEntry const& DefaultEntry();

    // False, the list unchanged, for an invalid entry.
    bool Append(SMassSpecTableEntry const& entry);
    SMassSpecTableEntry const& GetEntry(int iIndex) const;
    int GetCount() const { return m_nCount; }
    void RemoveAll();
    // Stops at the first entry that is refused.
    void Assign(CMassSpecList const& other);

    const_iterator begin() const { return const_iterator(m_pHead); }
    const_iterator end() const { return const_iterator(); }

    void Clear() override { RemoveAll(); }
    std::uint8_t GetVersion() override { return 1; }
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    void PushUndo() override;
    void RestoreUndo() override;
    bool HasUndo() override { return m_pSnapshot != nullptr; }
    void PopUndo() override { m_pSnapshot.reset(); }

private:
    std::unique_ptr<CMassSpecList> m_pSnapshot;
    NMassSpecList::SMassSpecList* m_pHead = nullptr;
    NMassSpecList::SMassSpecList* m_pTail = nullptr;
    std::int32_t m_nCount = 0;
};
