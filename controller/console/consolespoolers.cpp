#include "consolespoolers.h"

#include "spooler.h"

bool CLPDConsoleSpoolers::Transmit(std::string const& sText)
{
    CSerialTransmit job(*m_pSettings);
    job.OutputStream() << sText;
    return job.Spool() == ESpoolResult::eSpooled;
}

std::vector<std::string> CLPDConsoleSpoolers::GetPrinterDrivers() const
{
    return CPrinter(*m_pSettings).GetDrivers();
}

std::string CLPDConsoleSpoolers::GetCurrentPrinterDriver() const
{
    return CPrinter(*m_pSettings).GetCurrentDriver();
}

bool CLPDConsoleSpoolers::SetPrinterDriver(std::string const& sName)
{
    return CPrinter(*m_pSettings).SetDriver(sName);
}
