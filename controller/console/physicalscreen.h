// CPhysicalScreen: the instrument's one LCD (4 rows of 20 characters) as the console
// process drives it. It knows one client per module slot (the slot's screen record in
// shared memory, which it never owns), shows one of them at a time and sends the LCD only
// what changed since the last refresh. While the PC operates the instrument it shows the
// remote screen instead.
//
// LCD rows: row 1 is the client's top line (its name), rows 2-4 are lines 0-2 of the
// record; the mode mark of the keypad sits at row 1, column 20.
//
// LCD byte stream (raw bytes; text bytes are written at the current position):
//   ESC W            1B 57          sent once after opening
//   ESC l            1B 6C          clear the display
//   ESC c            1B 63          hide the cursor
//   ESC C            1B 43          show the cursor
//   ESC m row col    1B 6D rr cc    move the cursor; row 1-4, column 1-20, binary bytes
//
// Made once by the console process, which owns it for its whole life; one thread only.
#pragma once

#include "taskuishared.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

class CPhysicalScreen
{
public:
    enum EModeDisplay
    {
        eModeStandard = 0,
        eModeFunction = 1,
        eModeSelect = 2
    };

    static constexpr int ciRows = 4;
    static constexpr int ciColumns = STaskUIScreenData::ciLineWidth;

    // Opens the LCD named by the controller's settings.
    explicit CPhysicalScreen(unsigned short uiSlots);
    // Opens the given device (tests, stand-ins). A device that cannot be opened leaves the
    // screen without one: nothing is shown and nothing is reported.
    CPhysicalScreen(unsigned short uiSlots, std::string const& sDevice);
    ~CPhysicalScreen();
    CPhysicalScreen(CPhysicalScreen const&) = delete;
    CPhysicalScreen& operator=(CPhysicalScreen const&) = delete;

    // Shows a slot's client, the start screen for an empty slot or an index out of range,
    // or the remote screen while remote. Nothing happens when the index is already shown.
    void ShowClient(int iIndex);
    // Ignored for an index out of range. The record stays the caller's (shared memory).
    void AddClient(int iIndex, std::string const& sName, STaskUIScreenData* pRecord);
    void UpdateClient(int iIndex, std::string const& sName);
    void RemoveClient(int iIndex);
    void RemoveAllClients();
    void SetRemoteMode(bool fOn);
    bool IsRemoteMode() const { return m_fRemote; }
    // The periodic refresh: redraws what changed in the shown client's record.
    void CheckUpdateScreen();
    void SetModeMark(EModeDisplay eMode);

    bool IsDisplayIndexValid(int iIndex) const;
    bool IsDisplayValid() const { return IsDisplayIndexValid(m_uiShown); }
    int GetCurrentIndex() const { return m_uiShown; }
    int GetSlotCount() const { return m_uiSlots; }

    // Device primitives, each one write to the LCD. Rows and columns count from 0 here and
    // go out plus 1; a position off the 4 x 20 screen is moved onto its edge, so the LCD
    // never sees a row or column it does not have.
    void ClearDisplay();
    void PlaceCursor(int iRow, int iColumn);
    void ShowCursor();
    void HideCursor();
    void SendString(char const* pch, std::size_t n);
    void SendString(char const* psz);
    void SendString(std::string const& s) { SendString(s.data(), s.size()); }
    void RestoreCursor();

    int Descriptor() const { return m_iLcd; }

private:
    struct SShadow
    {
        std::array<std::array<char, ciColumns>, STaskUIScreenData::ciLineCount> m_aachLines{};
        bool m_fCursorVisible = false;
        int m_iCursorLine = 0;
        int m_iCursorColumn = 0;
        bool m_fRemote = false;
    };

    void Open(std::string const& sDevice);
    void Write(void const* pv, std::size_t n);
    // The record as it is now, copied once, so that one refresh compares one snapshot.
    static SShadow Snapshot(STaskUIScreenData const& sRecord);
    void DrawClient(int iIndex);
    void DrawRemoteScreen();
    void DrawStartScreen();
    void SendName(std::string const& sName);

    unsigned short m_uiSlots;
    std::vector<STaskUIScreenData*> m_vpClients;
    SShadow m_sShadow;
    std::vector<std::string> m_vsNames;
    bool m_fRemote = false;
    unsigned short m_uiShown = 0;
    int m_iLcd = -1;
    // A write to the LCD failed or was cut short: the next refresh redraws the whole
    // screen, so a display that stalled for a moment comes back right.
    bool m_fRedraw = false;
};
