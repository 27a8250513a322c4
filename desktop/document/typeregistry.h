// The member-description scheme: record classes describe their members once, at start-up,
// so that generic code can turn any record into a tree of named values (STypeValue). The
// registry maps a type's run-time identity to its describer; the sign-in change log
// compares the trees of a document before and after an edit (DiffDescriptions), and the
// report subsystems walk them. The registry is made on first use, filled during start-up
// and kept until the program ends.
#pragma once

#include "cstr.h"

#include <cstdint>
#include <functional>
#include <list>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace NMeta
{
using TTextFunction = std::function<CStr()>;

// What a describer is handed: the member (or object) to describe, null when there is none,
// and the caption of the member (may be empty).
struct SMemberDesc
{
    void const* m_pMember = nullptr;
    TTextFunction m_Caption;

    CStr GetCaption() const { return m_Caption ? m_Caption() : CStr(); }
};

// One node of a value tree; nodes are copied or moved, never shared.
struct STypeValue
{
    STypeValue() = default;
    STypeValue(CStr sValue, CStr sDisplay, SMemberDesc const& desc);

    CStr m_sValue;   // as stored, e.g. a code number in decimal
    CStr m_sDisplay; // as users read it, e.g. the name of that code
    CStr m_sCaption;
    std::list<STypeValue> m_Children;
    // Filled only by the describers of some types (base parts); empty otherwise.
    std::list<STypeValue> m_SecondChildren;
};

// Appends what it describes to the node's children and returns the node.
using TDescriber = std::function<STypeValue&(SMemberDesc const&, STypeValue&)>;

struct STypeEntry
{
    TDescriber m_Describer;
    TTextFunction m_Caption; // handed on in the description when the describer runs
    std::uint32_t m_ulFlags = 0;
};

using TTypeRegistry = std::unordered_map<std::type_index, STypeEntry>;

TTypeRegistry& GetTypeRegistry();
// The entry of the type, or the default entry: no describer, an empty caption, flag 0.
STypeEntry const& FindTypeEntry(std::type_index type);
// The first registration of a type stays; false when the type had one already.
bool RegisterType(std::type_index type, STypeEntry entry);

TTextFunction MakeStringIdText(unsigned int uiTextId);
CStr MakeUnknownText();
CStr MakeBoolText(bool fValue);
TTextFunction MakeFormattedIdText(unsigned int uiTextId, int iNumber);
// "name (unit)".
TTextFunction BuildTypeEntry(TTextFunction nameText, TTextFunction unitText);

// The member cannot be described: one child whose value and display texts are text 3433.
STypeValue& DescribeOpaqueMember(SMemberDesc const& desc, STypeValue& node);
// A compound member of the given type: a child captioned from desc, filled by the type's
// describer when it has one, appended to the node.
STypeValue& DescribeCompoundMember(SMemberDesc const& desc, STypeValue& node, std::type_index type);

// A class describer: the members of one class in declaration order, each with its
// describer, its caption and where it lies in the object.
class CClassDescriber
{
public:
    using TAccessor = std::function<void const*(void const*)>;
    struct SMemberRecord
    {
        TDescriber m_Describer;
        TTextFunction m_Caption;
        TAccessor m_Access; // object address -> member address
    };

    void Add(SMemberRecord record) { m_Members.push_back(std::move(record)); }
    std::size_t GetCount() const { return m_Members.size(); }
    STypeValue& operator()(SMemberDesc const& desc, STypeValue& node) const;

private:
    std::vector<SMemberRecord> m_Members;
};

// Describes an object through the entry of its dynamic type; an unregistered type gives a
// root node without children.
STypeValue DescribeObject(void const* pObject, std::type_index type);
// Pointers go to the overloads that take them (a document part's, coordsubset.h).
template <class T>
requires(!std::is_pointer_v<T>) STypeValue Describe(T const& object)
{
    if constexpr (std::is_polymorphic_v<T>)
        return DescribeObject(dynamic_cast<void const*>(&object), typeid(object));
    else
        return DescribeObject(&object, typeid(T));
}

// The changes from one description of a record to another, one line per change (CR LF
// after each), under the captions of the groups that hold them; empty when nothing
// changed.
CStr DiffDescriptions(STypeValue const& baseline, STypeValue const& current);
} // namespace NMeta
