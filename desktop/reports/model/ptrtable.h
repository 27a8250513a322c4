// PtrTable<T>: an ordered table of pointers with a default entry for indices out of range.
// While the owner flag is set the table deletes what it drops: on removal, on clearing, when
// it is cut short and when it goes. The report lists and statistical process control keep
// their reports in it. Not copyable: two tables owning the same reports would free them
// twice.
#pragma once

#include "dynamictable.h"
#include "typeregistration.h"

#include <cstdint>
#include <string>

template <class T> class PtrTable : public TDynamicTableBase<T*>
{
public:
    PtrTable() : TDynamicTableBase<T*>(nullptr) {}
    PtrTable(PtrTable const&) = delete;
    PtrTable& operator=(PtrTable const&) = delete;
    ~PtrTable() override { DeleteFrom(0); }

    // The other's pointers, borrowed: this table then owns none of them.
    void Assign(TDynamicTableBase<T*> const& other) override
    {
        if (this == &other)
            return;
        DeleteFrom(0);
        TDynamicTableBase<T*>::Assign(other);
        m_uwOwner = 0;
    }

    // False for an index out of range.
    bool RemoveAt(std::uint16_t uwIndex) override
    {
        if (uwIndex >= this->m_Elements.size())
            return false;
        if (m_uwOwner != 0)
            delete this->m_Elements[uwIndex];
        this->m_Elements.erase(this->m_Elements.begin() + uwIndex);
        return true;
    }

    void RemoveAll() override { DeleteFrom(0); }

    // New entries are the default entry; entries cut off are deleted while owned.
    std::uint16_t SetCount(std::uint16_t n) override
    {
        if (n < this->m_Elements.size())
            DeleteFrom(n);
        else
            this->m_Elements.resize(n, this->m_Default);
        return this->GetCount();
    }

    void SetOwner(std::uint16_t uwOwner) { m_uwOwner = uwOwner; }
    std::uint16_t IsOwner() const { return m_uwOwner; }

private:
    void DeleteFrom(std::size_t uiFirst)
    {
        if (uiFirst >= this->m_Elements.size())
            return;
        if (m_uwOwner != 0)
            for (std::size_t ui = uiFirst; ui < this->m_Elements.size(); ++ui)
                delete this->m_Elements[ui];
        this->m_Elements.erase(this->m_Elements.begin() + static_cast<std::ptrdiff_t>(uiFirst),
                               this->m_Elements.end());
    }

    std::uint16_t m_uwOwner = 0;
};

namespace NMeta
{
// The entries of a pointer table, each under its 1-based position and described through the
// registration of its run-time class; a null entry gives the placeholder child.
template <class T> STypeValue& DescribePtrTableEntries(SMemberDesc const& desc, STypeValue& node)
{
    auto const* pTable = static_cast<PtrTable<T> const*>(desc.m_pMember);
    if (!pTable)
        return DescribeOpaqueMember(desc, node);
    for (std::uint16_t uw = 0; uw < pTable->GetCount(); ++uw)
    {
        unsigned int const uiPosition = uw + 1u;
        TTextFunction const caption = [uiPosition] { return CStr(std::to_wstring(uiPosition)); };
        NDetail::DescribeRecordAt<T>(pTable->GetAt(uw), {nullptr, caption}, node);
    }
    return node;
}
} // namespace NMeta
