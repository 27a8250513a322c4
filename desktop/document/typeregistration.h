// Registering a record class with the member-description registry: the start-up code of
// the class's own file lists its members in declaration order (base parts first), each with
// its name function and the describer of its kind, and inserts the class describer under the
// class's run-time identity.
//
// A describer made for a declared type M is handed the address of an M (null when there is
// none) and appends that member's node or nodes. The value text is what the change log
// compares, the display text what users read.
#pragma once

#include "formattednumeric.h"
#include "typeregistry.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace NMeta
{
// Name functions: the file's default (the empty text), a text id, or "first (second)".
CStr DefaultName();
TTextFunction NameOf(unsigned int uiTextId);
TTextFunction NameOf(unsigned int uiFirstId, unsigned int uiSecondId);

// Text kind: value text the text itself, display text the text in double quotes.
STypeValue& DescribeTextMember(SMemberDesc const& desc, STypeValue& node);

// The leaf node of a member: value and display text under the member's name.
STypeValue& AppendValueNode(SMemberDesc const& desc, STypeValue& node, CStr sValue, CStr sDisplay);

// Value texts of the number kinds. Doubles of a quantity take 17 significant digits, so that
// every change of the stored number is seen, however few decimals the field shows.
CStr WriteSigned(long long llValue);
CStr WriteUnsigned(unsigned long long ullValue);
CStr WriteFloating(double dValue, int iSignificantDigits);
inline constexpr int s_iQuantityDigits = 17;
inline constexpr int s_iFloatDigits = 6;
inline constexpr int s_iDoubleDigits = 14;

namespace NDetail
{
template <class T> T FormattedValueType(TFormattedNumeric<T> const*);

template <class M> CStr NumberText(M value)
{
    if constexpr (std::is_same_v<M, bool>)
        return CStr(value ? L"1" : L"0");
    else if constexpr (std::is_same_v<M, float>)
        return WriteFloating(value, s_iFloatDigits);
    else if constexpr (std::is_floating_point_v<M>)
        return WriteFloating(static_cast<double>(value), s_iDoubleDigits);
    else if constexpr (std::is_signed_v<M>)
        return WriteSigned(value);
    else
        return WriteUnsigned(value);
}

// Moves the nodes that one element appended into the list's node, each name preceded by
// the element's 1-based position.
void AdoptElementNodes(STypeValue& list, STypeValue& scratch, std::size_t uiPosition);
} // namespace NDetail

// quantity (TFormattedNumeric<double>) and quantity16 (TFormattedNumeric<unsigned short>),
// and the named quantities derived from them.
template <class M> TDescriber QuantityKind()
{
    using TValue = decltype(NDetail::FormattedValueType(static_cast<M const*>(nullptr)));
    return [](SMemberDesc const& desc, STypeValue& node) -> STypeValue&
    {
        if (!desc.m_pMember)
            return DescribeOpaqueMember(desc, node);
        TFormattedNumeric<TValue> const& quantity = *static_cast<M const*>(desc.m_pMember);
        CStr sValue;
        if constexpr (std::is_floating_point_v<TValue>)
            sValue = WriteFloating(static_cast<double>(quantity.GetValue()), s_iQuantityDigits);
        else
            sValue = NDetail::NumberText(quantity.GetValue());
        return AppendValueNode(desc, node, std::move(sValue), quantity.GetTextWithUnit(0));
    };
}

// int16, uint16, uint8, uint32, long, float, double and bool: the display text is the value
// text.
template <class M> TDescriber NumberKind()
{
    static_assert(std::is_arithmetic_v<M>);
    return [](SMemberDesc const& desc, STypeValue& node) -> STypeValue&
    {
        if (!desc.m_pMember)
            return DescribeOpaqueMember(desc, node);
        CStr sValue = NDetail::NumberText(*static_cast<M const*>(desc.m_pMember));
        CStr sDisplay = sValue;
        return AppendValueNode(desc, node, std::move(sValue), std::move(sDisplay));
    };
}

// A number shown as yes (non-zero) or no; its value text stays the number, so 2 -> 1 is a
// change although both read "yes".
template <class M> TDescriber YesNoKind()
{
    static_assert(std::is_integral_v<M>);
    return [](SMemberDesc const& desc, STypeValue& node) -> STypeValue&
    {
        if (!desc.m_pMember)
            return DescribeOpaqueMember(desc, node);
        M const value = *static_cast<M const*>(desc.m_pMember);
        return AppendValueNode(desc, node, NDetail::NumberText(value), MakeBoolText(value != 0));
    };
}

// An enumeration shown by its own text function; a value without a text shows text 3433.
template <class E> TDescriber EnumKind(std::function<CStr(E)> text)
{
    static_assert(std::is_enum_v<E>);
    return [text = std::move(text)](SMemberDesc const& desc, STypeValue& node) -> STypeValue&
    {
        if (!desc.m_pMember)
            return DescribeOpaqueMember(desc, node);
        E const value = *static_cast<E const*>(desc.m_pMember);
        CStr sDisplay = text ? text(value) : CStr();
        if (sDisplay.IsEmpty())
            sDisplay = MakeUnknownText();
        return AppendValueNode(desc, node, WriteSigned(static_cast<long long>(value)),
                               std::move(sDisplay));
    };
}

namespace NDetail
{
// A record by the registration of its run-time type, which is handed the whole object.
template <class M>
STypeValue& DescribeRecordAt(M const* pRecord, SMemberDesc const& desc, STypeValue& node)
{
    if (!pRecord)
        return DescribeOpaqueMember(desc, node);
    if constexpr (std::is_polymorphic_v<M>)
        return DescribeCompoundMember({dynamic_cast<void const*>(pRecord), desc.m_Caption}, node,
                                      typeid(*pRecord));
    else
        return DescribeCompoundMember({pRecord, desc.m_Caption}, node, typeid(M));
}
} // namespace NDetail

// An embedded record.
template <class M> TDescriber RecordKind()
{
    return [](SMemberDesc const& desc, STypeValue& node) -> STypeValue&
    { return NDetail::DescribeRecordAt(static_cast<M const*>(desc.m_pMember), desc, node); };
}

// A pointer to a record (plain or owning); null gives the opaque node.
template <class M> TDescriber PointerKind()
{
    return [](SMemberDesc const& desc, STypeValue& node) -> STypeValue&
    {
        M const* pPointer = static_cast<M const*>(desc.m_pMember);
        if (!pPointer || !*pPointer)
            return DescribeOpaqueMember(desc, node);
        using TRecord = std::remove_cvref_t<decltype(**pPointer)>;
        TRecord const* pRecord = std::addressof(**pPointer);
        return NDetail::DescribeRecordAt(pRecord, desc, node);
    };
}

// A fixed array or a dynamic list: one node under the member's name whose children are the
// nodes the element kind appends for each element, named "1…", "2…" and so on.
template <class M> TDescriber ElementsKind(TDescriber element)
{
    return [element = std::move(element)](SMemberDesc const& desc, STypeValue& node) -> STypeValue&
    {
        M const* pElements = static_cast<M const*>(desc.m_pMember);
        if (!pElements)
            return DescribeOpaqueMember(desc, node);
        STypeValue list(CStr(), CStr(), desc);
        std::size_t uiPosition = 0;
        for (auto const& item : *pElements)
        {
            STypeValue scratch;
            element({std::addressof(item), desc.m_Caption}, scratch);
            NDetail::AdoptElementNodes(list, scratch, ++uiPosition);
        }
        node.m_Children.push_back(std::move(list));
        return node;
    };
}
template <class M> TDescriber ArrayKind(TDescriber element)
{
    return ElementsKind<M>(std::move(element));
}
template <class M> TDescriber ListKind(TDescriber element)
{
    return ElementsKind<M>(std::move(element));
}

// The base part B of a record T: its node goes to the base children, filled by B's
// registration.
template <class T, class B> TDescriber BaseKind()
{
    static_assert(std::is_base_of_v<B, T>);
    return [](SMemberDesc const& desc, STypeValue& node) -> STypeValue&
    {
        T const* pRecord = static_cast<T const*>(desc.m_pMember);
        if (!pRecord)
            return DescribeOpaqueMember(desc, node);
        STypeValue base(CStr(), CStr(), desc);
        STypeEntry const& entry = FindTypeEntry(typeid(B));
        if (entry.m_Describer)
            entry.m_Describer({static_cast<B const*>(pRecord), entry.m_Caption}, base);
        node.m_SecondChildren.push_back(std::move(base));
        return node;
    };
}

template <class T> class TClassRegistration
{
public:
    // An empty type name is the default name function: it yields the empty text.
    explicit TClassRegistration(TTextFunction typeName = TTextFunction())
        : m_TypeName(typeName ? std::move(typeName) : TTextFunction(&DefaultName))
    {
    }

    TClassRegistration& Member(CClassDescriber::TAccessor access, TDescriber describer,
                               TTextFunction name = TTextFunction())
    {
        m_Describer.Add({std::move(describer), name ? std::move(name) : TTextFunction(&DefaultName),
                         std::move(access)});
        return *this;
    }

    template <class M>
    TClassRegistration& Member(M T::*pMember, TDescriber describer,
                               TTextFunction name = TTextFunction())
    {
        return Member([pMember](void const* p) -> void const*
                      { return &(static_cast<T const*>(p)->*pMember); },
                      std::move(describer), std::move(name));
    }

    TClassRegistration& Text(CClassDescriber::TAccessor access, TTextFunction name)
    {
        return Member(std::move(access), &DescribeTextMember, std::move(name));
    }
    TClassRegistration& Text(CStr T::*pMember, TTextFunction name = TTextFunction())
    {
        return Member(pMember, &DescribeTextMember, std::move(name));
    }
    template <class M>
    TClassRegistration& Quantity(M T::*pMember, TTextFunction name = TTextFunction())
    {
        return Member(pMember, QuantityKind<M>(), std::move(name));
    }
    template <class M>
    TClassRegistration& Number(M T::*pMember, TTextFunction name = TTextFunction())
    {
        return Member(pMember, NumberKind<M>(), std::move(name));
    }
    template <class M>
    TClassRegistration& YesNo(M T::*pMember, TTextFunction name = TTextFunction())
    {
        return Member(pMember, YesNoKind<M>(), std::move(name));
    }
    template <class E>
    TClassRegistration& Enum(E T::*pMember, std::type_identity_t<std::function<CStr(E)>> text,
                             TTextFunction name = TTextFunction())
    {
        return Member(pMember, EnumKind<E>(std::move(text)), std::move(name));
    }
    template <class M>
    TClassRegistration& Record(M T::*pMember, TTextFunction name = TTextFunction())
    {
        return Member(pMember, RecordKind<M>(), std::move(name));
    }
    template <class M>
    TClassRegistration& Pointer(M T::*pMember, TTextFunction name = TTextFunction())
    {
        return Member(pMember, PointerKind<M>(), std::move(name));
    }
    // Fixed arrays and dynamic lists, with the describer of their elements' kind.
    template <class M>
    TClassRegistration& Elements(M T::*pMember, TDescriber element,
                                 TTextFunction name = TTextFunction())
    {
        return Member(pMember, ElementsKind<M>(std::move(element)), std::move(name));
    }
    template <class B> TClassRegistration& Base(TTextFunction name = TTextFunction())
    {
        return Member([](void const* p) { return p; }, BaseKind<T, B>(), std::move(name));
    }

    std::size_t GetMemberCount() const { return m_Describer.GetCount(); }

    // False when the class was registered before; the first registration stays.
    bool Register() { return RegisterType(typeid(T), STypeEntry{m_Describer, m_TypeName, 0}); }

private:
    CClassDescriber m_Describer;
    TTextFunction m_TypeName;
};
} // namespace NMeta
