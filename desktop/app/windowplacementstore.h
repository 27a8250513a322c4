// CWindowPlacementStore: keeps the position, size and show state of one window as one INI
// value and puts the window back there the next time. The value is eleven integers
// separated by single blanks: the open flag, then the placement's flags, show command,
// minimised x y, maximised x y and normal rectangle left top right bottom (show commands as
// winplacement.h numbers them). Main thread only.
//
// The store follows the window by its handle, so a window destroyed before Detach is simply
// no longer there to be read: nothing is saved for it.
#pragma once

#include "cstr.h"
#include "filespec.h"
#include "winmodel.h"
#include "winplacement.h"

#include <cstdint>

class CWindowPlacementStore
{
public:
    enum : int
    {
        eValueCapacity = 512, // characters read of the stored value
        ePlacementLength = 44 // the placement record's length once one is stored
    };

    CWindowPlacementStore() = default;
    CWindowPlacementStore(CFileSpec const& iniFile, CStr const& sSection, CStr const& sKey,
                          std::int16_t nOpen);
    ~CWindowPlacementStore();
    CWindowPlacementStore(CWindowPlacementStore const&) = delete;
    CWindowPlacementStore& operator=(CWindowPlacementStore const&) = delete;

    // Takes the INI file, section, key and open flag, then reads the value.
    void Init(CFileSpec const& iniFile, CStr const& sSection, CStr const& sKey, std::int16_t nOpen);
    // A value with fewer than eleven numbers fills those present; the rest stay.
    void Read();
    // Applies a stored placement (hidden when fShow is false, the window is then never
    // shown); with fShow the window is shown (normally when nothing is stored) and the
    // placement saved at once.
    void Attach(CWnd* pWnd, bool fShow);
    // Saves and forgets the window; false when none was attached. fKeepOpen false clears
    // the open flag first, so the value says the window was closed.
    bool Detach(bool fKeepOpen);
    // Writes the window's current placement; a window that cannot be read leaves the value.
    void Save();

    bool IsStored() const { return m_nStored != 0; }
    std::int16_t GetOpen() const { return m_nOpen; }
    void SetOpen(std::int16_t nOpen) { m_nOpen = nOpen; }
    std::uint32_t GetLength() const { return m_uLength; }
    SWindowPlacement const& GetPlacement() const { return m_Placement; }
    CWnd* GetWindow() const;

    // The stored form of an open flag and a placement.
    static CStr Format(std::int16_t nOpen, SWindowPlacement const& placement);

private:
    void InvalidateMainWindow() const;

    std::int16_t m_nStored = 0;
    std::int16_t m_nOpen = 0;
    std::uint32_t m_uLength = 0;
    SWindowPlacement m_Placement;
    // The window tracked: its model and handle (0: none).
    CWinModel* m_pModel = nullptr;
    TWndHandle m_hWnd = 0;
    CFileSpec m_IniFile;
    CStr m_sSection;
    CStr m_sKey;
};
