// CAccountSystem: what sign-in asks of the operating system about accounts: the account that
// runs the program, this computer's name (the domain of local accounts) and the groups of an
// account. The real one reads the password and group databases; tests install their own.
#pragma once

#include "cstr.h"

#include <vector>

class CAccountSystem
{
public:
    enum : int
    {
        eMaxComputerName = 30
    };

    virtual ~CAccountSystem() = default;

    // The name of the account running the program (its effective user); empty when the
    // account has no name. Never taken from the environment.
    virtual CStr GetUserName();
    // The host's name up to its first dot, at most 30 characters.
    virtual CStr GetComputerName();
    // The names of the groups the account belongs to, its primary group included; empty for
    // an account the system does not know.
    virtual std::vector<CStr> GetGroups(CStr const& sUser);

    static CAccountSystem& Instance();
    // Null goes back to the real system. The caller keeps the object.
    static void SetInstance(CAccountSystem* pSystem);
};
