/*
 * Keeps the link's handler and the main window's handle in file-wide variables and passes delivery
 * messages straight to that handler.
 */
#include "localdelivery.h"

#include "hookregistry.h"
namespace
{
NLocalDelivery::THandler s_pfnHandler = nullptr;
TWndHandle s_hMainWindow = 0;
NHooks::CRegistration const s_hookLocalDelivery("NLocalDelivery::SetHandler", &s_pfnHandler);
} // namespace

namespace NLocalDelivery
{
void SetHandler(THandler pfnHandler)
{
    s_pfnHandler = pfnHandler;
}

void SetMainWindow(TWndHandle hWnd)
{
    s_hMainWindow = hWnd;
}

TWndHandle GetMainWindow()
{
    return s_hMainWindow;
}

bool IsDeliveryMessage(unsigned int uMsg)
{
    return uMsg >= eFirstMessage && uMsg <= eLastMessage;
}

bool Deliver(unsigned int uMsg, TWParam, TLParam lParam)
{
    // Without a handler the message is not kept for a later SetHandler; false tells the caller it
    // went nowhere.
    if (!IsDeliveryMessage(uMsg) || lParam == 0 || !s_pfnHandler)
        return false;
    s_pfnHandler(uMsg, lParam);
    return true;
}
} // namespace NLocalDelivery
