// CConsoleSpoolers: what the controller console needs of the print and serial spoolers:
// one text handed to the serial transmission queue (the print-screen and version dumps) and
// the printer drivers of the print queue (the printer-driver editor). A console uses
// CLPDConsoleSpoolers (the real queues) unless it is given another.
//
// Kept apart from the spoolers themselves so that the console's screens and editors can be
// driven in tests without a line-printer client.
#pragma once

#include "pcsettings.h"

#include <string>
#include <vector>

class CConsoleSpoolers
{
public:
    // Writes the text into a new serial transmission job and queues it; false when the job
    // could not be queued.
    virtual bool Transmit(std::string const& sText) = 0;
    // The names of the installed printer drivers.
    virtual std::vector<std::string> GetPrinterDrivers() const = 0;
    // The current driver's name; empty when none is set.
    virtual std::string GetCurrentPrinterDriver() const = 0;
    // False when the driver could not be made the current one.
    virtual bool SetPrinterDriver(std::string const& sName) = 0;

protected:
    CConsoleSpoolers() = default;
    CConsoleSpoolers(CConsoleSpoolers const&) = default;
    CConsoleSpoolers& operator=(CConsoleSpoolers const&) = default;
    ~CConsoleSpoolers() = default;
};

// The real queues: one CSerialTransmit job per text, one CPrinter per driver request.
class CLPDConsoleSpoolers final : public CConsoleSpoolers
{
public:
    explicit CLPDConsoleSpoolers(CPcSettings const& settings = CPcSettings::Instance())
        : m_pSettings(&settings)
    {
    }

    bool Transmit(std::string const& sText) override;
    std::vector<std::string> GetPrinterDrivers() const override;
    std::string GetCurrentPrinterDriver() const override;
    bool SetPrinterDriver(std::string const& sName) override;

private:
    CPcSettings const* m_pSettings; // lives as long as the program
};
