#include "typeregistration.h"

#include <locale>
#include <sstream>

namespace NMeta
{
namespace
{
// Value texts are compared, never shown: they must not follow the user's locale.
std::wostringstream MakeValueStream()
{
    std::wostringstream os;
    os.imbue(std::locale::classic());
    return os;
}
} // namespace

CStr DefaultName()
{
    return CStr();
}

TTextFunction NameOf(unsigned int uiTextId)
{
    return MakeStringIdText(uiTextId);
}

TTextFunction NameOf(unsigned int uiFirstId, unsigned int uiSecondId)
{
    return BuildTypeEntry(MakeStringIdText(uiFirstId), MakeStringIdText(uiSecondId));
}

STypeValue& AppendValueNode(SMemberDesc const& desc, STypeValue& node, CStr sValue, CStr sDisplay)
{
    node.m_Children.emplace_back(std::move(sValue), std::move(sDisplay), desc);
    return node;
}

STypeValue& DescribeTextMember(SMemberDesc const& desc, STypeValue& node)
{
    if (!desc.m_pMember)
        return DescribeOpaqueMember(desc, node);
    CStr const& sText = *static_cast<CStr const*>(desc.m_pMember);
    return AppendValueNode(desc, node, sText, CStr(MakeFormat(L"\"%s\"") % sText.Text()));
}

CStr WriteSigned(long long llValue)
{
    std::wostringstream os = MakeValueStream();
    os << llValue;
    return CStr(os.str());
}

CStr WriteUnsigned(unsigned long long ullValue)
{
    std::wostringstream os = MakeValueStream();
    os << ullValue;
    return CStr(os.str());
}

CStr WriteFloating(double dValue, int iSignificantDigits)
{
    std::wostringstream os = MakeValueStream();
    os.precision(iSignificantDigits);
    os << dValue;
    return CStr(os.str());
}

namespace NDetail
{
void AdoptElementNodes(STypeValue& list, STypeValue& scratch, std::size_t uiPosition)
{
    for (STypeValue& child : scratch.m_Children)
    {
        child.m_sCaption = CStr(MakeFormat(L"%u") % uiPosition) + child.m_sCaption;
        list.m_Children.push_back(std::move(child));
    }
}
} // namespace NDetail
} // namespace NMeta
