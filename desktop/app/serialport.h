// CSerialPort: a serial device opened for reading and writing, held exclusively, its line
// configured from a text and its reads returning at once with whatever has arrived. The
// analytical balance owns one.
//
// Port names: "COMn" (n from 1, letters in any case) is /dev/ttyS(n-1); a name beginning
// with "/" is the device itself. Line parameters keep the stored form
// "baud,parity,data bits,stop bits", for example "9600,n,7,2":
//   baud     110 to 230400, or the short forms 11, 15, 30, 60, 12, 24, 48, 96, 19
//   parity   n, e, o, m (mark), s (space)
//   data     5 to 8
//   stop     1 or 2
// An empty or missing field keeps the device's current setting; anything else is refused.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <termios.h>

class CSerialPort
{
public:
    CSerialPort() = default;
    ~CSerialPort() { Close(); }
    CSerialPort(CSerialPort const&) = delete;
    CSerialPort& operator=(CSerialPort const&) = delete;

    // The device a port name stands for; nothing for a name that stands for none.
    static std::optional<std::string> DevicePath(std::string const& sPort);
    // Changes tio as the parameters say; false for parameters out of the form.
    static bool ApplyLineParams(std::string const& sParams, termios& tio);

    // Closes first. On failure the port stays closed and sError says why.
    bool Open(std::string const& sPort, std::string const& sParams, std::string& sError);
    // Drops whatever waits in either direction, then closes.
    void Close();
    bool IsOpen() const { return m_iFd >= 0; }

    // Bytes that wait to be read; 0 also when the question fails.
    std::size_t BytesWaiting() const;
    // The bytes read, 0 when none wait, -1 on an error.
    long Read(char* pBuffer, std::size_t uiSize);

private:
    int m_iFd = -1;
};
