// EKeyCode: the one byte that travels on a module's pipe from the console process to the
// module's control process: keypad keys, bytes typed on the serial terminal (printable
// characters stand for themselves) and the commands the console process injects for the
// PC. Codes 142 to 146 and 148 to 149 are followed on the pipe by their payload.
#pragma once

#include <cstdint>

enum EKeyCode : std::uint8_t
{
    eKeyAnalyze = 1,
    eKeyService = 2,
    eKeyPrintScreen = 4,
    eKeyBackspace = 8,
    eKeyEnter = 13,
    eKeyChange = 14,
    eKeyCalibrate = 15,
    eKeyPrint = 16,
    eKeyReview = 18,
    eKeyTransmit = 20,
    eKeySetup = 21,
    eKeyVersion = 22,
    eKeyDone = 23,
    eKeyClear = 24,
    eKeyManual = 25,
    eKeyZero = 26,
    eKeyEscape = 27,
    eKeyDelete = 127,
    eKeyOpenValve0 = 128,
    eKeyOpenValve1 = 129,
    eKeyOpenValve2 = 130,
    eKeyOpenValve3 = 131,
    eKeyCloseValve0 = 132,
    eKeyCloseValve1 = 133,
    eKeyCloseValve2 = 134,
    eKeyCloseValve3 = 135,
    eKeyCloseAllValves = 136,
    eKeyBusyLED2 = 137,
    eKeyBusyLED1 = 138,
    eKeyBusyLED0 = 139,
    eKeyQueryYes = 140,
    eKeyQueryNo = 141,
    eKeyStartAnalysis = 142,            // + SStartAnalysis
    eKeyZeroVolume = 143,               // + SStartAnalysis, insert byte
    eKeyVolumeScale = 144,              // + SStartAnalysis, float reference volume, insert byte
    eKeyTemperatureOffset = 145,        // + float
    eKeyPressureScale = 146,            // + float
    eKeyResetPressureCalibration = 147, //
    eKeySetAMCalibration = 148,         // + SCalibrationData
    eKeyScriptCommand = 149,            // + a script command, read by the script system
    eKeyClearMessageQueue = 150,
    eKeyNone = 255,
};
