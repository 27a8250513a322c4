// The sign-in state as the file handling sees it: whether somebody is signed in and the
// text kept for that user, which is also the user's own folder. Sign-in itself (accounts,
// the prompt, the web service) sets it; so far only the state.
#pragma once

#include "cstr.h"

bool IsSignInStateNone();
// Empty while nobody is signed in.
CStr const& GetSignedInUserName();
void SetSignedInUser(CStr const& sUser);
void SetSignInStateNone();
