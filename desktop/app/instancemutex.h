// SInstanceMutex: the guard that lets one instance of the program run per machine. It is a
// lock file, named after the program's executable, in a folder that every session shares;
// the kernel releases the lock when its holder ends, also when it crashes, so a new
// instance can start at once.
#pragma once

#include "cstr.h"

#include <cstdint>

struct SInstanceMutex
{
    enum : std::uint32_t
    {
        eAlreadyExists = 183
    };
    // 0, eAlreadyExists while another instance holds the lock, else the system's error.
    std::uint32_t m_dwError = 0;
    int m_hMutex = -1;
};

// The lock file's name: "VeltranaCorporation<name>ApplicationRuning.lock".
CStr GetInstanceMutexName(CStr const& sExecutableName);

// Takes the lock in sFolder (made when missing) without following a link there; the record
// always comes back, with the error that creating it met.
SInstanceMutex* CreateInstanceMutex(CStr const& sFolder, CStr const& sExecutableName);
// Releases the lock and deletes the record; null is allowed.
void CloseInstanceMutex(SInstanceMutex* pMutex);

// The lock folder as the settings beside the program name it ("LockFolder" in section
// "private"), else the machine's shared temporary folder; a folder set below comes first.
CStr GetInstanceLockFolder();
// For tests, which run beside an instance of the program: their own lock folder, even where
// they have no settings (empty: the settings' again).
void SetInstanceLockFolder(CStr const& sFolder);
