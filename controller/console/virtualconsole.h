// CVirtualConsole: the console of one module's control process. Its screen is the module's
// screen record in shared memory, which the console process copies to the LCD while the
// module is shown; its keys come from the read end of the module's pipe, where the console
// process writes keypad and terminal bytes, the PC's front-end commands with their records,
// and script commands. Front-end records are kept here for the analyzer; script commands
// go to the module's script system and a queue-clear request to the message queue, so the
// caller sees neither.
//
// Each control process makes one, before its controller console, and registers it as the
// waiting side of the module's event group: a script engine waiting for events thereby
// keeps taking in what arrives on the pipe.
#pragma once

#include "consolebase.h"
#include "eventgroup.h"
#include "scrsystemarm.h"
#include "taskuishared.h"

#include <cstdint>
#include <string>

class CVirtualConsole : public CConsoleBase, public CEventGroupArmImp
{
public:
    CVirtualConsole(int iPipe, STaskUIScreenData* pScreenData, CScrSystemArm& rScrSystem);
    CVirtualConsole(CVirtualConsole const&) = delete;
    CVirtualConsole& operator=(CVirtualConsole const&) = delete;

    void SetUnitString(char const* pszSerialNumber, int iCellVolume) override;
    std::string GetUnitString() const override;
    EKeyCode GetKey() override { return GetKey(0); }
    // Waits up to the time for a key; eKeyNone when none came.
    EKeyCode GetKey(long lMilliseconds);
    char const* GetLine(int iLine) const override;
    void SetLine(int iLine, char const* pszText) override;
    char const* GetTopLine() const override { return m_pScreenData->m_aszTopLine; }
    void SetTopLine(char const* pszText) override;
    void ShowCursor(int iLine, int iColumn) override;
    void HideCursor() override { m_pScreenData->m_ubCursorVisible = 0; }
    void Beep(int iCount) override;
    SStartAnalysis const& GetFrontEndAnalysisParameters() const override
    {
        return m_sAnalysisParameters;
    }
    std::uint8_t GetFrontEndInsert() const override { return m_ubInsert; }
    float GetFrontEndReferenceVolume() const override { return m_fReferenceVolume; }
    float GetFrontEndTemperature() const override { return m_fTemperature; }
    float GetFrontEndPressure() const override { return m_fPressure; }
    SCalibrationData const& GetFrontEndAMCalData() const override { return m_sAMCalData; }
    bool IsRemote() const override { return m_pScreenData->m_ubRemote != 0; }

    // Takes in what arrives within the time, discarding ordinary keys; true when anything
    // was read from the pipe.
    bool WaitHandleEvents(unsigned long ulMilliseconds) override;

    // The console process writes a code and its payload back to back, so a payload that
    // stops coming for this long is a broken writer, not a slow one.
    static constexpr int ciPayloadWaitMs = 200;

private:
    // Reads the payload of a front-end code and keeps it; eKeyNone when it never came whole.
    EKeyCode TakeCode(std::uint8_t ubCode);
    // Reads exactly n bytes, each within the payload wait; false on time-out, end or error.
    bool ReadPayload(void* pBuffer, std::size_t n) const;

    int m_iPipe;
    bool m_fRead = false; // a byte was read during the last wait
    STaskUIScreenData* m_pScreenData;
    CScrSystemArm& m_rScrSystem;
    SStartAnalysis m_sAnalysisParameters;
    std::uint8_t m_ubInsert = 0;
    float m_fReferenceVolume = 0;
    float m_fTemperature = 0;
    float m_fPressure = 0;
    SCalibrationData m_sAMCalData;
};
