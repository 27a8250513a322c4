#include "message.h"

namespace
{
std::string Text(NNamedValues::EValue eValue)
{
    return NNamedValues::String(eValue, NNamedValues::eSetupLanguage).GetStringPtr();
}
} // namespace

CMessage::CMessage(NNamedValues::EValue eText)
{
    SplitMessage(Text(eText));
}

CMessage::CMessage(NNamedValues::EValue eFirst, NNamedValues::EValue eSecond)
    : CMessage(Text(eFirst), Text(eSecond))
{
}

CMessage::CMessage(std::string const& sFirst, std::string const& sSecond)
{
    SplitMessage(sFirst + '\n' + sSecond);
}

void CMessage::SplitMessage(std::string_view svText)
{
    std::string_view::size_type const uiFirstBreak = svText.find('\n');
    m_sFirstLine = svText.substr(0, uiFirstBreak);
    if (uiFirstBreak == std::string_view::npos)
    {
        m_sSecondLine.clear();
        return;
    }
    std::string_view const svRest = svText.substr(uiFirstBreak + 1);
    // npos when the rest holds no line feed: the whole rest.
    m_sSecondLine = svRest.substr(0, svRest.rfind('\n'));
}

CError::CError(NNamedValues::EValue eKind, NNamedValues::EValue eText, std::string const& sDetail,
               bool fBeep)
    : CMessage(Text(eKind) + Text(eText), sDetail), m_fBeep(fBeep)
{
}
