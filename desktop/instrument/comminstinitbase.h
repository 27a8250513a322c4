// CCommInstInitBase: what a unit's start-up object offers the channel-0 client it creates:
// the end of the handshake, the unit's messages and title, the answer to a failing link,
// and the lines of the unit's progress dialog. The start-up object owns the client and
// outlives it.
#pragma once

#include "cstr.h"

class CWnd;

class CCommInstInitBase
{
public:
    enum : int
    {
        eUpdateQuestionText = 2361,
        eStopRetries = 12 // a link failing this often is given up
    };

    virtual ~CCommInstInitBase() = default;

    virtual CStr GetUnitTitle() = 0;
    virtual void OnStartupDone(bool fSuccess) = 0;
    virtual void OnStartupFailed() = 0;
    // True: the link is given up (the unit start-up stops the link's units first).
    virtual bool OnLinkFailing(int iRetries) { return iRetries >= eStopRetries; }
    // The text, formatted with the unit's title, posted and logged.
    virtual void ShowUnitMessage(int iTextId) = 0;
    virtual int GetUpdateQuestionId() { return eUpdateQuestionText; }

    // The progress dialog; each does nothing once the dialog is closed.
    virtual void SetProgressText(int iTextId) = 0;
    virtual void SetProgressStatus(CStr const& sText) = 0;
    virtual void SetProgressBootVersion(CStr const& sText) = 0;
    virtual void SetProgressAppVersion(CStr const& sText) = 0;
    virtual void CloseProgressDialog() = 0;
    // Null once the dialog is closed; questions then go over the main window.
    virtual CWnd* GetProgressWindow() = 0;
};
