// The desktop program's option flags: thirty numbered switches, global to the application,
// that turn features of the user interface and the reports on or off. Any code asks a flag;
// views whose content depends on one observe changes through COptionKeyNotify. Nothing is
// stored: every flag is clear when the program starts. Main thread only.
#pragma once

enum : int
{
    eFirstOptionKey = 0,
    eLastOptionKey = 29,
    eOptionKeyCount = 30,
    eOptionServiceMode = 6,
    eOptionSignIn = 8,         // users sign in and their folders are restricted
    eOptionModelFeature = 26,  // set by the model's registrations at start-up
    eOptionCupProperties = 27, // INI "ShowCupProperties"
    eOptionAsphalt = 28        // INI "ShowAsphaltOption"
};

// A number outside 0 to 29 is never set; setting or clearing it changes nothing and tells
// no one.
bool IsOptionKey(int iKey);
// Both tell every observer, newest first, also when the flag already had the value.
void SetOptionKey(int iKey);
void ClearOptionKey(int iKey);

// An observer links itself into the one global list while it lives; the list never owns it.
class COptionKeyNotify
{
public:
    COptionKeyNotify();
    virtual ~COptionKeyNotify();
    COptionKeyNotify(COptionKeyNotify const&) = delete;
    COptionKeyNotify& operator=(COptionKeyNotify const&) = delete;

    virtual void OnOptionKeyChanged(int iKey, bool fValue) = 0;

private:
    friend void SetOptionKey(int iKey);
    friend void ClearOptionKey(int iKey);
    static void NotifyAll(int iKey, bool fValue);

    COptionKeyNotify* m_pNext = nullptr;
};
