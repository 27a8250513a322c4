// CMSC1211: the boot loader of an analysis module's microcontroller, and the controller's
// copy of the module firmware. It wakes the boot loader, sets and checks the flash
// configuration registers, erases the program flash page by page and sends the firmware as
// Intel HEX text, each record acknowledged. The chain process reprograms a module with it
// whose firmware does not match; it also owns the chain's serial port.
#pragma once

#include "ioserial.h"

class CMSC1211
{
public:
    CMSC1211(CIOSerial& port, char const* pImage, unsigned int uiLength);

    CIOSerial& GetIO() const { return m_rPort; }
    bool FlashMode();
    bool EraseFlashPage(int iAddress) const;
    bool EraseFlash() const;
    bool SendHex() const;
    bool Program();
    unsigned long GetCrystalHz() const { return 22118400ul; }

    enum
    {
        ePageSize = 128,
        eFlashEnd = 0x7C00 // the last page starts at 0x7B80
    };

private:
    // Writes the commands without waiting for replies, so that the boot loader always ends
    // in the same state after a failed step.
    void WriteRest(char const* const* ppszCommands) const;

    CIOSerial& m_rPort;
    char const* m_pImage;
    unsigned int m_uiLength;
};

// The module firmware the controller carries, as Intel HEX text.
extern char const g_ab4170AMApp[];
extern unsigned int const g_ui4170AMAppLength;
