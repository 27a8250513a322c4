// Member kinds the material-data records describe with beyond those of the scheme: a
// vector of numbers and a fixed pair of numbers, each one node whose children are the
// elements named "1", "2", ...
#pragma once

#include "numvect.h"
#include "typeregistration.h"

namespace NMaterialMeta
{
// A CNumVector<double>.
NMeta::TDescriber NumberListKind();
// Two numbers given by their addresses in the object.
NMeta::TDescriber NumberPairKind(double const* (*pfnFirst)(void const*),
                                 double const* (*pfnSecond)(void const*));
// A list whose elements the element kind describes under the empty name, each then named
// by its position.
template <class M> NMeta::TDescriber ListKind(NMeta::TDescriber element)
{
    return [element = std::move(element)](NMeta::SMemberDesc const& desc,
                                          NMeta::STypeValue& node) -> NMeta::STypeValue&
    {
        M const* pElements = static_cast<M const*>(desc.m_pMember);
        if (!pElements)
            return NMeta::DescribeOpaqueMember(desc, node);
        NMeta::STypeValue list(CStr(), CStr(), desc);
        std::size_t uiPosition = 0;
        for (auto const& item : *pElements)
        {
            NMeta::STypeValue scratch;
            element({std::addressof(item), NMeta::TTextFunction(&NMeta::DefaultName)}, scratch);
            NMeta::NDetail::AdoptElementNodes(list, scratch, ++uiPosition);
        }
        node.m_Children.push_back(std::move(list));
        return node;
    };
}

// A member with a place in the list that adds nothing.
NMeta::STypeValue& DescribeSilentMember(NMeta::SMemberDesc const& desc, NMeta::STypeValue& node);
} // namespace NMaterialMeta
