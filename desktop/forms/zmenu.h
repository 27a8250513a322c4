// zMenu: the main menu, a menu of the window layer with an event server of its own. The main
// frame fires every menu command (kind 9) and every menu-update request (kind 8) of the
// application on it; whatever needs a command binds a handler here. The application object
// owns it once the main frame is loaded (menu resource 128).
#pragma once

#include "cstr.h"
#include "eventserver.h"
#include "winmenu.h"

#include <map>

class zMenu : public CMenu, public CEventServer
{
public:
    enum : unsigned int
    {
        eMainMenuId = 128
    };

    zMenu() = default;
    // The server's entries go first, then the menu.
    ~zMenu() override;

    // Why a command is greyed, for the main window's status bar while the command's pop-up is
    // open: the update handler that greys it sets the text, and an empty one when it does not.
    void SetGreyedText(unsigned int uId, CStr const& sText);
    // The text of the pop-up's first greyed command that has one; empty when none has.
    CStr GetGreyedText(CMenu const& popup) const;

private:
    std::map<unsigned int, CStr> m_mapGreyedTexts;
};
