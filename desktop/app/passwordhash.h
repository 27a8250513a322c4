// Salted password hashes for the codes the installation keeps in its settings (the service
// access code, the option password). The stored form is libsodium's encoded Argon2id string
// ("$argon2id$..."), which no plain password the dialogs accept resembles.
#pragma once

#include "cstr.h"

namespace NPasswordHash
{
// The stored form of the text; empty when hashing failed (out of memory).
CStr Hash(CStr const& sPlain);
// True when the stored text is a hash of this module's form.
bool IsHash(CStr const& sStored);
// True when the typed text matches the stored hash. A stored text that is no hash never
// matches here; callers that accept a plain stored value compare it themselves.
bool Verify(CStr const& sStored, CStr const& sTyped);
// Overwrites the text's characters before it is released.
void Wipe(CStr& s);
} // namespace NPasswordHash
