/*
 * Keeps a singly linked list of named two-column entries and stores, describes and restores it.
 * New nodes come only from Append, which checks the entry first; Assign and ReadBody both go
 * through it, so the rule holds for copied and loaded lists too. Head, tail and count change
 * together and must agree. The undo snapshot is a second list filled by Assign, and neither
 * RemoveAll nor Assign touches the snapshot of the list it works on.
 */
#include "massspeclist.h"

#include "gascompressibility.h"
#include "materialdescriptions.h"
#include "storedform.h"

#include <istream>
#include <ostream>

namespace
{
CNumVector<double> Zeros(std::uint32_t n)
{
    CNumVector<double> v(n);
    for (std::uint32_t ui = 0; ui < n; ++ui)
        v[ui] = 0.0;
    return v;
}

void WriteColumn(std::ostream& os, CNumVector<double> const& v)
{
    NMaterialStored::WriteDoubles(os, v);
}
} // namespace

SMassSpecTableEntry::SMassSpecTableEntry()
    : m_adColumn1(Zeros(eDefaultLength)), m_adColumn2(Zeros(eDefaultLength))
{
}

// An empty name is refused first, then the rows that both columns have are compared. The rule runs
// one way: a row of 5 and 0 is refused, a row of 0 and 5 passes, and the default entry fails only
// for its empty name.
bool SMassSpecTableEntry::IsValid() const
{
    if (m_sName.IsEmpty())
        return false;
    std::uint32_t const n = std::min(m_adColumn1.Size(), m_adColumn2.Size());
    // Not-a-number compares unequal to 0, so it counts as a value in either column.
    for (std::uint32_t ui = 0; ui < n; ++ui)
        if (m_adColumn1[ui] != 0.0 && m_adColumn2[ui] == 0.0)
            return false;
    return true;
}

CMassSpecList::CMassSpecList(CMassSpecList const& other) : CDataContainer(other)
{
    Assign(other);
}

CMassSpecList& CMassSpecList::operator=(CMassSpecList const& other)
{
    if (this != &other)
    {
        CDataContainer::operator=(other);
        Assign(other);
    }
    return *this;
}

CMassSpecList::~CMassSpecList()
{
    RemoveAll();
}

SMassSpecTableEntry const& CMassSpecList::DefaultEntry()
{
    static SMassSpecTableEntry const s_Default;
    return s_Default;
}

bool CMassSpecList::Append(SMassSpecTableEntry const& entry)
{
    if (!entry.IsValid())
        return false;
    auto* pNode = new NMassSpecList::SMassSpecList{entry, nullptr};
    // The tail pointer saves a walk to the end; an empty list has no tail, so its first node
    // becomes the head as well.
    if (m_pTail)
        m_pTail->m_pNext = pNode;
    else
        m_pHead = pNode;
    m_pTail = pNode;
    ++m_nCount;
    return true;
}

// The reference points into the node, so it lasts only until the entries are removed or
// reassigned.
SMassSpecTableEntry const& CMassSpecList::GetEntry(int iIndex) const
{
    if (iIndex < 0 || iIndex >= m_nCount)
        return DefaultEntry();
    NMassSpecList::SMassSpecList const* pNode = m_pHead;
    for (int i = 0; i < iIndex && pNode; ++i)
        pNode = pNode->m_pNext;
    return pNode ? pNode->m_Entry : DefaultEntry();
}

void CMassSpecList::RemoveAll()
{
    while (m_pHead)
    {
        NMassSpecList::SMassSpecList* pNext = m_pHead->m_pNext;
        delete m_pHead;
        m_pHead = pNext;
    }
    m_pTail = nullptr;
    m_nCount = 0;
}

void CMassSpecList::Assign(CMassSpecList const& other)
{
    // Emptying the list below would destroy the source if both were the same object.
    if (this == &other)
        return;
    RemoveAll();
    for (NMassSpecList::SMassSpecList const& node : other)
        if (!Append(node.m_Entry))
            break;
}

std::uint32_t CMassSpecList::GetSize()
{
    // 3 is the version byte and the u16 count; each entry adds its name, two u32 lengths (8) and 8
    // bytes per number. Two columns of 10 make 168 bytes plus the name.
    std::uint32_t ulSize = 3;
    for (NMassSpecList::SMassSpecList const& node : *this)
        ulSize += static_cast<std::uint32_t>(node.m_Entry.m_sName.GetStoredSize()) + 8 +
                  8 * (node.m_Entry.m_adColumn1.Size() + node.m_Entry.m_adColumn2.Size());
    return ulSize;
}

std::int16_t CMassSpecList::WriteBody(std::ostream& os)
{
    std::uint16_t const uwCount = m_nCount < 0 ? 0 : static_cast<std::uint16_t>(m_nCount);
    NStored::WriteU16(os, uwCount);
    int const iCount = static_cast<std::int16_t>(uwCount);
    int i = 0;
    for (NMassSpecList::SMassSpecList const* pNode = m_pHead; pNode && i < iCount && os.good();
         pNode = pNode->m_pNext, ++i)
    {
        pNode->m_Entry.m_sName.Write(os);
        WriteColumn(os, pNode->m_Entry.m_adColumn1);
        WriteColumn(os, pNode->m_Entry.m_adColumn2);
    }
    return os.good() ? 1 : 0;
}

std::int16_t CMassSpecList::ReadBody(std::istream& is)
{
    RemoveAll();
    std::uint16_t uwCount = 0;
    if (!NStored::ReadU16(is, uwCount))
        return 0;
    int const iCount = static_cast<std::int16_t>(uwCount);
    for (int i = 0; i < iCount && is.good(); ++i)
    {
        // An entry cut short by a failing stream is not appended, but those read before it stay in
        // the list although the result is 0.
        SMassSpecTableEntry entry = DefaultEntry();
        entry.m_sName.Read(is);
        NMaterialStored::ReadDoubles(is, entry.m_adColumn1);
        NMaterialStored::ReadDoubles(is, entry.m_adColumn2);
        // An entry the rule refuses is dropped without a word; reading goes on.
        if (is.good())
            Append(entry);
    }
    return is.good() ? 1 : 0;
}

void CMassSpecList::PushUndo()
{
    m_pSnapshot = std::make_unique<CMassSpecList>();
    m_pSnapshot->Assign(*this);
}

void CMassSpecList::RestoreUndo()
{
    // The snapshot is copied, not moved, so it can be restored again until PopUndo drops it.
    if (m_pSnapshot)
        Assign(*m_pSnapshot);
}

namespace
{
bool RegisterMassSpecDescriptions()
{
    using NMeta::NameOf;
    NMeta::TClassRegistration<NMassSpecList::SMassSpecList>()
        .Member(&NMassSpecList::SMassSpecList::m_Entry, NMeta::RecordKind<SMassSpecTableEntry>())
        .Register();
    NMeta::TClassRegistration<SMassSpecTableEntry>()
        .Text(&SMassSpecTableEntry::m_sName, NameOf(3450))
        .Member(&SMassSpecTableEntry::m_adColumn1, NMaterialMeta::NumberListKind(), NameOf(3521))
        .Member(&SMassSpecTableEntry::m_adColumn2, NMaterialMeta::NumberListKind(), NameOf(3522))
        .Register();
    return true;
}

bool const s_fMassSpecDescribed = RegisterMassSpecDescriptions();
} // namespace
