// The trust dialog of our own: the script that came with a document, in fixed pitch, with
// Trust, Run now and Don't run. The program installs it as the trust step's question.
#pragma once

#include "scripttrust.h"

namespace NScriptTrust
{
enum : unsigned int
{
    eTrustTemplate = 1357,
    eTrustTextId = 1008,
    eTrustButton = 100,
    eRunNowButton = 101
};
// Don't run when no dialog can be shown.
EAnswer AskInDialog(CStr const& sName, CStr const& sText);
} // namespace NScriptTrust
