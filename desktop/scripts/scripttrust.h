// The trust of report scripts. Scripts travel inside documents and run with the user's
// rights, so one runs only when the SHA-256 of its text is on the user's allow-list (a file
// of the user's own store, readable by the user alone, never in a document or the settings)
// or was allowed until the program ends. Only a report the user asked to see on the screen
// may ask, once per text: everything else (opening, printing, files, the end of a run)
// never asks and leaves an untrusted script unrun.
#pragma once

#include "cstr.h"

#include <string>

namespace NScriptTrust
{
enum EAnswer : int
{
    eTrust,  // on the list from now on
    eRunNow, // until the program ends
    eDontRun
};
// Shows the script and takes the answer; installed by the program (the trust dialog).
using TAsk = EAnswer (*)(CStr const& sName, CStr const& sText);
void SetAsker(TAsk pfnAsk);

// Lowercase hex of the SHA-256 of the text's UTF-8 form.
std::string HashText(CStr const& sText);
// The allow-list: NUserStore's folder, "trusted-scripts", one hash a line.
std::string GetListFile();
bool IsOnList(CStr const& sText);
// False when the list could not be written.
bool AddToList(CStr const& sText);
bool IsTrusted(CStr const& sText);

// While one is alive, untrusted scripts may be asked about: one sample's report to the
// screen at the user's command, or the interactive view. Answers hold for the scope.
class CAskScope
{
public:
    CAskScope();
    ~CAskScope();
    CAskScope(CAskScope const&) = delete;
    CAskScope& operator=(CAskScope const&) = delete;
};
bool MayAsk();

// Whether the script may run now, asking when that is allowed.
bool CheckScript(CStr const& sName, CStr const& sText);

// Tests: the program's end, which forgets what was allowed until then.
void ForgetSession();
} // namespace NScriptTrust
