// CIOSerial: one serial port of the controller board: port 0 is the serial terminal and
// report port, port 1 the module chain. Reads are timed and end at a terminator. The two
// ports are opened when first used, from the device paths of the settings, so that a
// missing device is an error its user can show instead of a failure before main.
//
// Reply time-outs follow the controller's time scale: a simulated chain answers that much
// faster.
#pragma once

#include <string>
#include <termios.h>

class CIOSerial
{
public:
    enum EParity
    {
        eParityNone = 0,
        eParityOdd = 1,
        eParityEven = 2
    };

    explicit CIOSerial(char const* pszPath);
    ~CIOSerial();
    CIOSerial(CIOSerial const&) = delete;
    CIOSerial& operator=(CIOSerial const&) = delete;

    // Port 0 or 1, opened on first use; any other index is a fault and gives port 0.
    static CIOSerial& GetDevice(int iIndex);
    // Closes both ports (restoring their settings); the next use opens them again.
    static void CloseDevices();

    bool IsOpen() const { return m_iFd >= 0; }
    std::string const& Path() const { return m_sPath; }
    int Error() const { return m_iError; } // errno of a failed open

    bool WriteChar(char ch) const;
    bool WriteString(char const* psz) const;

    // Each applies the change at once, and only when it is a change.
    bool SetBaud(unsigned uiSpeed);
    bool SetDataBits(int iBits);
    bool SetStopBits(int iBits);
    bool SetParity(EParity eParity);
    bool SetFlowControl(bool fXonXoff);
    bool GetAttributes(termios& s) const;
    bool SetAttributes(termios const& s) const;
    void SetupForEmbedded();

    void IFlush() const;
    void OFlush() const;
    void IOFlush() const;
    // A non-zero terminator reads line by line up to it; 0 reads each character.
    void SetEOL(char chTerminator) const;

    bool GetChar(char& ch) const;
    unsigned Read(char* pBuffer, unsigned uiSize, float fTimeout, char chTerminator) const;
    unsigned Read(char* pBuffer, unsigned uiSize, char chTerminator) const;
    bool ReplyContains(char const* pszText, char chTerminator) const;

    // Time-out for n characters: eight times what they take at 19,200 baud.
    static float TimeoutFor(unsigned uiCharacters)
    {
        return static_cast<float>(uiCharacters) * 10.0f * 8.0f / 19200.0f;
    }

private:
    bool WaitReadable(double dSeconds) const;
    bool Apply(termios const& s) const;

    std::string m_sPath;
    int m_iFd = -1;
    int m_iError = 0;
    bool m_fSaved = false;
    static constexpr int ciLineModeUnknown = -1;
    // The terminator of the line mode SetEOL set last (0: characters), while nothing else
    // has changed the settings since.
    mutable int m_iLineMode = ciLineModeUnknown;
    termios m_sSaved{};
};
