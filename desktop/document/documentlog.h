// Where the document store writes its notes: the application log, which belongs to the
// application shell above this library. The shell installs its writer when its logger is
// made (CMsgBox::Log); notes given before that are kept, oldest first and at most
// eMaxKept of them, and handed to the writer when it arrives.
#pragma once

#include "cstr.h"

using TApplicationLogWriter = void (*)(CStr const& sText);

enum : std::size_t
{
    eMaxKeptLogNotes = 200
};

// A null writer takes the current one away; notes are kept again from then on.
void SetApplicationLogWriter(TApplicationLogWriter pfnWriter);
void LogToApplication(CStr const& sText);

// How the document store shows a file error (code and path) and its other messages to
// the user. The shell installs its message box here; without it both go to the log.
using TFileErrorShower = void (*)(int iCode, CStr const& sPath);
using TDocumentMessageShower = void (*)(CStr const& sText);
void SetFileErrorShower(TFileErrorShower pfnShower);
void SetDocumentMessageShower(TDocumentMessageShower pfnShower);
void ShowDocumentFileError(int iCode, CStr const& sPath);
void ShowDocumentMessage(CStr const& sText);
// A message posted without waiting for the user, once while the same text is pending.
// The shell installs its poster; without it the text goes to the log.
void SetDocumentMessagePoster(TDocumentMessageShower pfnPoster);
void PostDocumentMessageOnce(CStr const& sText);
