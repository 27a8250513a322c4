// A module's replies on the chain as a trial of the controller's fuzz target (selector 8,
// fuzz_controller.h): the input's first byte chooses the query, the rest (with a ";" put
// behind it, so that no read waits out its time) is what the module answers, written into
// a pseudo-terminal's far end that stands for the chain, in the chain's line mode.
#include "amchain.h"
#include "fuzz_controller.h"
#include "tmtimer.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
// The chain's far end and the port, made once for the process.
struct SChain
{
    SChain()
        : m_iMaster(OpenMaster()), m_Port(::ptsname(m_iMaster)),
          m_Boot(m_Port, g_ab4170AMApp, g_ui4170AMAppLength), m_Chain(m_Boot, 1)
    {
        // The line mode of the queries before the first reply comes: a change of mode
        // does not end a line that came before it.
        m_Port.SetEOL(';');
    }
    static int OpenMaster()
    {
        int const iMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (iMaster < 0 || ::grantpt(iMaster) != 0 || ::unlockpt(iMaster) != 0)
            std::abort();
        ::fcntl(iMaster, F_SETFL, O_NONBLOCK);
        return iMaster;
    }
    // The commands the controller sent (and the echo) go, and what is left of a reply.
    void Drain()
    {
        char ac[4096];
        while (::read(m_iMaster, ac, sizeof ac) > 0)
        {
        }
        m_Port.IFlush();
    }

    int m_iMaster;
    CIOSerial m_Port;
    CMSC1211 m_Boot;
    CAMChain m_Chain;
};

// A text the chain handed back ends within its buffer.
void CheckEnds(char const* psz, std::size_t uiSize)
{
    if (std::memchr(psz, '\0', uiSize) == nullptr)
        std::abort();
}

void ChainReplyTrial(std::string const& bytes)
{
    static SChain s_Chain;
    if (bytes.empty())
        return;
    // Within the terminal's line, which drops what goes beyond it. Terminators alone are
    // silence, which a read waits out (the chain's tests have it); behind the reply a line
    // feed ends the line also when the reply's last byte escapes the terminator.
    std::string sReply = bytes.substr(1, 4000);
    if (sReply.find_first_not_of(';') == std::string::npos)
        return;
    sReply += ";\n";
    s_Chain.Drain();
    if (::write(s_Chain.m_iMaster, sReply.data(), sReply.size()) < 0)
        return;
    // Replies come at once; the time-outs only end reads of nothing.
    double const dScale = TimeScale();
    SetTimeScale(200);
    CAMChain& chain = s_Chain.m_Chain;
    // One query each: a second would wait out its time for a reply of its own.
    switch (static_cast<unsigned char>(bytes[0]) % 10)
    {
    case 0:
        chain.Query(0);
        if (chain.GetModel().size() > 4)
            std::abort();
        break;
    case 1:
    {
        char szSerial[6] = {};
        chain.GetSerialNumber(0, szSerial, 5);
        CheckEnds(szSerial, sizeof szSerial);
        break;
    }
    case 2:
    {
        SConfiguration config;
        chain.GetConfiguration(0, config);
        break;
    }
    case 3:
    {
        char chStatus = 0;
        chain.GetStatus(0, chStatus);
        break;
    }
    case 4:
    {
        EValveState ae[4] = {eValveClosed, eValveClosed, eValveClosed, eValveClosed};
        chain.GetValves(0, ae[0], ae[1], ae[2], ae[3]);
        break;
    }
    case 5:
    {
        SLEDs leds;
        chain.GetLEDs(0, leds);
        break;
    }
    case 6:
    {
        long l = 0;
        chain.GetPressure(0, l);
        break;
    }
    case 7:
    {
        SCalibrationData cal;
        chain.GetCalibrationData(0, cal);
        break;
    }
    case 8:
    {
        long l = 0;
        chain.GetTemperature(0, l);
        break;
    }
    default:
    {
        char szValue[257] = {};
        chain.SendGet(0, "GXY", szValue, 256);
        CheckEnds(szValue, sizeof szValue);
        break;
    }
    }
    SetTimeScale(dScale);
}

[[maybe_unused]] bool const s_fRegistered = TControllerFuzzTrials::Register(8, ChainReplyTrial);
} // namespace
