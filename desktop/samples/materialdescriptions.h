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
// A member with a place in the list that adds nothing.
NMeta::STypeValue& DescribeSilentMember(NMeta::SMemberDesc const& desc, NMeta::STypeValue& node);
} // namespace NMaterialMeta
