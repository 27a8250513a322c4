#include "signinstate.h"

namespace
{
CStr& SignedInUser()
{
    static CStr s_sUser;
    return s_sUser;
}
} // namespace

bool IsSignInStateNone()
{
    return SignedInUser().IsEmpty();
}

CStr const& GetSignedInUserName()
{
    return SignedInUser();
}

void SetSignedInUser(CStr const& sUser)
{
    SignedInUser() = sUser;
}

void SetSignInStateNone()
{
    SignedInUser() = CStr();
}
