// CPhysicalKeyPad: the instrument's keypad and the one way into a module's key pipe from
// the console process. It reads keypad characters, turns them into key codes in one of
// three modes (standard; function after A; module select after A then C) and writes them
// to the pipe of the module that receives keys; the PC's channels write their keys and
// front-end commands through it too.
//
// Keypad translation (other characters: unchanged in standard mode, dropped in function
// mode; codes 128-150 and 255 never come from the keypad):
//   key  standard          function
//   A    -> function mode  back to standard, nothing sent
//   C    14 Change         -> select mode (a digit 1-9 then shows that slot)
//   E    13 Enter          2 Service
//   S    23 Done           23 Done
//   X    24 Clear          27 Escape
//   .    '.'               15 Calibrate
//   0-6  the digit         26 Zero, 25 Manual, 21 Set-up, 20 Transmit, 1 Analyze,
//                          18 Review, 16 Print
//   7-9  the digit         the digit
//
// Key pipe messages (code byte, then the payload; little-endian, IEEE floats):
//   142 SStartAnalysis (188)          143 SStartAnalysis, insert (i8)
//   144 SStartAnalysis, reference volume (f32), insert (i8)
//   145 temperature (f32)             146 pressure (f32)
//   147 -                             148 SCalibrationData (84)
//   150 -
// A message goes whole into the slot's key pipe queue (CKeyPipeQueue), or is refused whole,
// behind whatever the script channel and the terminals queued before it: a control process
// that does not read its pipe never stalls the console process, and its reader never sees
// half a record. The console process ignores SIGPIPE, so a pipe whose reader is gone is
// only a refused message.
//
// Made once by the console process over its CPhysicalScreen; one thread only. The pipes
// and the queues given to it are the console process's; the keypad closes only its own
// device.
#pragma once

#include "calibrationdata.h"
#include "comchannels.h"
#include "keypipequeue.h"

#include <sys/select.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPhysicalScreen;

class CPhysicalKeyPad
{
public:
    using SStartAnalysis = CComOperTypes::SStartAnalysis;

    // Opens the keypad named by the controller's settings.
    CPhysicalKeyPad(CPhysicalScreen& rScreen, int iSlots);
    // Opens the given device (tests, stand-ins); one that cannot be opened is never read.
    CPhysicalKeyPad(CPhysicalScreen& rScreen, int iSlots, std::string const& sDevice);
    ~CPhysicalKeyPad();
    CPhysicalKeyPad(CPhysicalKeyPad const&) = delete;
    CPhysicalKeyPad& operator=(CPhysicalKeyPad const&) = delete;

    // The queue of a module's key pipe, which stays the caller's; ignored for a module out
    // of range. Until it is set, keys for that module are dropped.
    void SetOutputPipe(int iModule, CKeyPipeQueue* pQueue);
    // A keypad used on its own: a queue of the keypad's own over the write end (made
    // non-blocking), drained as later messages go in; -1 for none.
    void SetOutputPipe(int iModule, int iDescriptor);

    int MaxFD(int iDescriptor) const;
    // Adds the keypad to a select read set; a keypad that has reached its end (its device
    // went away) is left out, so it is not reported readable on every turn.
    void InitFDSet(fd_set* pSet) const;
    // Reads up to 32 characters when the keypad is in the set and handles each in the
    // current mode; with the discard flag (remote mode) they are read and dropped.
    void ProcessChars(fd_set const* pReadable, bool fDiscard);
    void ResetShiftMode();

    int GetMode() const { return m_iMode; }
    int GetCurrentModule() const { return m_iCurrentModule; }

    // For the PC's channels. Each returns true when the whole message was taken for the
    // pipe; false for a module out of range, a module without a pipe, a queue at its cap or
    // a pipe that broke. PressKey takes key codes only: 142-150 go through their own operations
    // below and 255 means "no key" to the reader, so those are refused.
    bool PressKey(int iModule, std::uint8_t ubCode);
    bool StartFrontEndAnalysis(int iModule, SStartAnalysis const& sStart);
    bool StartFrontEndZeroVolume(int iModule, SStartAnalysis const& sStart, signed char sbInsert);
    bool StartFrontEndVolumeScale(int iModule, SStartAnalysis const& sStart, float fReferenceVolume,
                                  signed char sbInsert);
    bool CalibrateTemperatureOffset(int iModule, float fTemperature);
    bool CalibratePressureScale(int iModule, float fPressure);
    bool ResetPressureCalibration(int iModule);
    bool SetAMCalibration(int iModule, SCalibrationData const& sCalibration);
    bool ClearMessageQueue(int iModule);

    // The bytes an operator may send from the keypad or a terminal: key codes and free
    // text pass, the PC's commands 128-150 (some carry binary payloads) and 255 do not.
    static bool IsOperatorByte(unsigned char ub);

    static constexpr std::size_t cnReadChunk = 32;

private:
    void Open(std::string const& sDevice);
    bool IsModuleValid(int iModule) const
    {
        return static_cast<unsigned>(iModule) < static_cast<unsigned>(m_iSlots);
    }
    bool WriteMessage(int iModule, unsigned char const* p, std::size_t n);
    bool WriteCodeAndFloat(int iModule, std::uint8_t ubCode, float f);
    void HandleChar(unsigned char ch);
    void SetMode(int iMode);

    CPhysicalScreen& m_rScreen;
    int m_iMode = 0;
    int m_iKeypad = -1;
    std::vector<CKeyPipeQueue*> m_vpQueues; // null while unset
    std::vector<std::unique_ptr<CKeyPipeQueue>> m_vpOwnQueues;
    int m_iSlots;
    int m_iCurrentModule = 0;
    bool m_fAtEnd = false;
};
