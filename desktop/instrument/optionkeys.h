// The desktop program's option flags: thirty numbered switches that the instrument system
// keeps (service mode, sign-in required, ...). So far only the flags themselves, as the
// file handling asks them; their observers come with the instrument system.
#pragma once

enum : int
{
    eFirstOptionKey = 1,
    eLastOptionKey = 30,
    eOptionServiceMode = 6,
    eOptionSignIn = 8 // users sign in and their folders are restricted
};

// A number outside 1 to 30 is never set and cannot be changed.
bool IsOptionKey(int iKey);
void SetOptionKey(int iKey);
void ClearOptionKey(int iKey);
