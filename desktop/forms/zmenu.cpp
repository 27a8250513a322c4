#include "zmenu.h"

zMenu::~zMenu()
{
    // The entries are the server's own members and go with it; the items go after it, with
    // the menu base.
}

void zMenu::SetGreyedText(unsigned int uId, CStr const& sText)
{
    if (sText.IsEmpty())
        m_mapGreyedTexts.erase(uId);
    else
        m_mapGreyedTexts[uId] = sText;
}

CStr zMenu::GetGreyedText(CMenu const& popup) const
{
    for (std::size_t i = 0; i < popup.GetItemCount(); ++i)
    {
        SItem const& item = popup.GetItem(i);
        if ((item.m_uFlags & (eGrayed | eDisabled)) == 0)
            continue;
        auto const it = m_mapGreyedTexts.find(item.m_uId);
        if (it != m_mapGreyedTexts.end())
            return it->second;
    }
    return CStr();
}
