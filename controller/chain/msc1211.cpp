#include "msc1211.h"

#include "timer.h"

#include <cstdio>

CMSC1211::CMSC1211(CIOSerial& port, char const* pImage, unsigned int uiLength)
    : m_rPort(port), m_pImage(pImage), m_uiLength(uiLength)
{
    m_rPort.SetupForEmbedded();
}

bool CMSC1211::FlashMode()
{
    // The boot loader's replies end with its prompt; the mode is set before anything is
    // written, so that no reply arrives under the chain's line end.
    m_rPort.SetEOL('>');
    m_rPort.IFlush();
    m_rPort.WriteChar('\r');
    return m_rPort.ReplyContains("Ver", '>');
}

bool CMSC1211::EraseFlashPage(int iAddress) const
{
    char sz[16];
    std::snprintf(sz, sizeof(sz), "CP%04X", static_cast<unsigned>(iAddress) & 0xFFFFu);
    m_rPort.WriteString(sz);
    CTimer::BusyWaitMs(11);
    return m_rPort.ReplyContains("ok", '>');
}

bool CMSC1211::EraseFlash() const
{
    for (int iAddress = 0; iAddress < eFlashEnd; iAddress += ePageSize)
        if (!EraseFlashPage(iAddress))
            return false;
    m_rPort.WriteString("M8000");
    return m_rPort.ReplyContains("ok", '>');
}

bool CMSC1211::SendHex() const
{
    m_rPort.SetEOL(0);
    for (unsigned int ui = 0; ui < m_uiLength; ++ui)
    {
        m_rPort.WriteChar(m_pImage[ui]);
        bool const fLast = ui + 1 == m_uiLength;
        if (fLast || m_pImage[ui + 1] == ':')
        {
            CTimer::BusyWaitMs(10);
            char ch = 0;
            if (!m_rPort.GetChar(ch))
                return false;
            if (fLast)
                return ch == 'T';
            if (ch != '.')
                return false;
        }
        else
            CTimer::BusyWaitMs(1);
    }
    return false; // an empty image programs nothing
}

void CMSC1211::WriteRest(char const* const* ppszCommands) const
{
    for (; *ppszCommands; ++ppszCommands)
        m_rPort.WriteString(*ppszCommands);
}

bool CMSC1211::Program()
{
    m_rPort.SetEOL('>');
    // The full sequence, each step with the reply that shows it worked.
    struct SStep
    {
        char const* pszCommand;
        char const* pszReply;
    };
    static SStep const asSteps[] = {
        {"E", "E\r\n"}, {"RWFB15", "\r\n"}, {"RWFC65", "\r\n"}, {"RWFD56", "\r\n"},
        {"RRFB", "15"}, {"RRFC", "65"},     {"RRFD", "56"},
    };
    static char const* const apszAfter[] = {"RWFB15", "RWFC65", "RWFD56", "RRFB",
                                            "RRFC",   "RRFD",   "L",      nullptr};
    // The echo's result is looked at only together with the first register write.
    m_rPort.WriteString(asSteps[0].pszCommand);
    bool const fEcho = m_rPort.ReplyContains(asSteps[0].pszReply, '>');
    for (std::size_t ui = 1; ui < std::size(asSteps); ++ui)
    {
        m_rPort.WriteString(asSteps[ui].pszCommand);
        bool const fOk = m_rPort.ReplyContains(asSteps[ui].pszReply, '>') && (ui > 1 || fEcho);
        if (!fOk)
        {
            WriteRest(apszAfter + ui);
            return false;
        }
    }
    if (!EraseFlash())
    {
        m_rPort.WriteString("L");
        return false;
    }
    m_rPort.WriteString("L");
    return SendHex();
}
