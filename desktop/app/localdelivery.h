// NLocalDelivery: how the packets of demo mode's in-process link reach their end through
// the window layer's queue. An end posts one of the messages 1524-1543 with 0 and its own
// id (never a pointer) as parameters; the main window hands every such message to Deliver,
// which passes it to the handler the link installed. Until a main window has said that it
// does so (SetMainWindow), the link posts to a message-only window of its own instead.
// Main thread only.
#pragma once

#include "winbase.h"

namespace NLocalDelivery
{
enum : unsigned int
{
    eFirstMessage = 1524,
    eLastMessage = 1543,
    eNumMessages = eLastMessage - eFirstMessage + 1
};

using THandler = void (*)(unsigned int uMsg, TLParam lEnd);

// Installed by the link; null removes it.
void SetHandler(THandler pfnHandler);

// The main window that hands these messages on; 0 when there is none (or it goes).
void SetMainWindow(TWndHandle hWnd);
TWndHandle GetMainWindow();

bool IsDeliveryMessage(unsigned int uMsg);
// For the main window's procedure: true when the message was a delivery and went to the
// link (an end id of 0 is not one).
bool Deliver(unsigned int uMsg, TWParam wParam, TLParam lParam);
} // namespace NLocalDelivery
