// CConsoleBase: all screen and key traffic of a control process: a top line and three
// lines of 20 characters, a cursor, the buzzer, a key stream, and the last records the PC
// sent with its front-end commands. The prompts, messages and editors are written against
// this class only, so they never know where the screen is kept or where the keys come from.
//
// The control process owns its one console (a CVirtualConsole) for its whole life.
#pragma once

#include "calibrationdata.h"
#include "comchannels.h"
#include "keycode.h"

#include <cstdint>
#include <string>

class CConsoleBase
{
public:
    using SStartAnalysis = CComOperTypes::SStartAnalysis;

    // The module's identification in the top line: serial number and cell volume (cm3).
    virtual void SetUnitString(char const* pszSerialNumber, int iCellVolume) = 0;
    virtual std::string GetUnitString() const = 0;
    // The next key without waiting; eKeyNone when there is none.
    virtual EKeyCode GetKey() = 0;
    // The 20 characters of line 0 to 2, not terminated.
    virtual char const* GetLine(int iLine) const = 0;
    virtual void SetLine(int iLine, char const* pszText) = 0;
    virtual char const* GetTopLine() const = 0;
    virtual void SetTopLine(char const* pszText) = 0;
    virtual void ShowCursor(int iLine, int iColumn) = 0;
    virtual void HideCursor() = 0;
    virtual void Beep(int iCount) = 0;
    virtual SStartAnalysis const& GetFrontEndAnalysisParameters() const = 0;
    // The chamber insert that came with the last zero-volume or scale start (0, 1 or 2).
    virtual std::uint8_t GetFrontEndInsert() const = 0;
    virtual float GetFrontEndReferenceVolume() const = 0;
    virtual float GetFrontEndTemperature() const = 0;
    virtual float GetFrontEndPressure() const = 0;
    virtual SCalibrationData const& GetFrontEndAMCalData() const = 0;
    // A batch of screen changes is complete; a console whose screen is polled ignores it.
    virtual void UpdateDisplay() {}
    // True while the PC operates the instrument.
    virtual bool IsRemote() const { return false; }
    virtual ~CConsoleBase() = default;
};
