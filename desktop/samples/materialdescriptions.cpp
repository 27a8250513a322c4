/*
 * Builds the functions that turn numbers held by a record into description nodes. NumberListKind
 * and NumberPairKind each return a function that makes one list node, fills it through
 * AppendElement and hangs it under the caller's node. A null member goes to DescribeOpaqueMember
 * instead.
 */
#include "materialdescriptions.h"

namespace NMaterialMeta
{
namespace
{
// Describes the number into a scratch node, then hands the result to the list with its position.
void AppendElement(NMeta::STypeValue& list, double const& d, NMeta::SMemberDesc const& desc,
                   std::size_t uiPosition)
{
    static NMeta::TDescriber const s_Number = NMeta::NumberKind<double>();
    NMeta::STypeValue scratch;
    // The element's own name is empty: the position alone names it.
    s_Number({&d, NMeta::TTextFunction(&NMeta::DefaultName)}, scratch);
    (void)desc;
    NMeta::NDetail::AdoptElementNodes(list, scratch, uiPosition);
}
} // namespace

NMeta::TDescriber NumberListKind()
{
    return [](NMeta::SMemberDesc const& desc, NMeta::STypeValue& node) -> NMeta::STypeValue&
    {
        auto const* pValues = static_cast<CNumVector<double> const*>(desc.m_pMember);
        if (!pValues)
            return NMeta::DescribeOpaqueMember(desc, node);
        NMeta::STypeValue list(CStr(), CStr(), desc);
        // Positions count from 1: a vector of 3 numbers yields elements 1, 2 and 3, an empty one a
        // list to which no element is added.
        for (std::uint32_t ui = 0; ui < pValues->Size(); ++ui)
            AppendElement(list, (*pValues)[ui], desc, ui + 1);
        node.m_Children.push_back(std::move(list));
        return node;
    };
}

NMeta::TDescriber NumberPairKind(double const* (*pfnFirst)(void const*),
                                 double const* (*pfnSecond)(void const*))
{
    // Both function pointers are captured by value, since the returned function outlives this
    // call.
    return [pfnFirst, pfnSecond](NMeta::SMemberDesc const& desc,
                                 NMeta::STypeValue& node) -> NMeta::STypeValue&
    {
        if (!desc.m_pMember)
            return NMeta::DescribeOpaqueMember(desc, node);
        NMeta::STypeValue list(CStr(), CStr(), desc);
        AppendElement(list, *pfnFirst(desc.m_pMember), desc, 1);
        AppendElement(list, *pfnSecond(desc.m_pMember), desc, 2);
        node.m_Children.push_back(std::move(list));
        return node;
    };
}

NMeta::STypeValue& DescribeSilentMember(NMeta::SMemberDesc const& /*desc*/, NMeta::STypeValue& node)
{
    return node;
}
} // namespace NMaterialMeta
