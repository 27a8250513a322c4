// The controller's link endpoints as a trial of the controller's fuzz target (selector 7,
// fuzz_controller.h): the servers of channels 1-3 over three module slots, the start-up
// channel and module 0's script channel, all on one data link over a scripted medium. The
// input is records (fuzzrecords.h); a record's flags choose what it does:
//   flags % 8   0-4 a fragment to channel 1, 2, 3, 0 or the script channel
//               5 the link's sends completed and the clock moved on
//               6 module 0's state changed (bytes: its status, its queued operation)
//               7 a link reset, which resets every channel
#include "amstatus.h"
#include "cominitbe.h"
#include "commanualbe.h"
#include "commstartupmass.h"
#include "comoperbe.h"
#include "eventgroup.h"
#include "fuzz_controller.h"
#include "fuzzcorpus.h"
#include "fuzzrecords.h"
#include "keypipequeue.h"
#include "linkharness.h"
#include "physicalkeypad.h"
#include "physicalscreen.h"
#include "samlink.h"
#include "scrcommtransportmass.h"
#include "scrsystemarm.h"
#include "taskuishared.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <new>
#include <unistd.h>

using namespace NLinkTest;

namespace
{
// A block made in zero-filled memory, as main makes them in fresh shared memory.
template <class T> struct TZeroed
{
    TZeroed() : m_pv(std::calloc(1, sizeof(T))), m_p(new (m_pv) T) {}
    ~TZeroed()
    {
        m_p->~T();
        std::free(m_pv);
    }
    TZeroed(TZeroed const&) = delete;
    TZeroed& operator=(TZeroed const&) = delete;
    void* m_pv;
    T* m_p;
};

// Module slots, screen, keypad and key pipes: made once, for the process.
struct SSlots
{
    enum : unsigned
    {
        eSlots = 3
    };
    SSlots()
    {
        std::string const sFolder = FuzzTrialFolder();
        m_pScreen = std::make_unique<CPhysicalScreen>(6, sFolder + "lcd");
        m_pKeyPad = std::make_unique<CPhysicalKeyPad>(*m_pScreen, 6, sFolder + "kpd");
        for (unsigned ui = 0; ui < eSlots; ++ui)
        {
            if (::pipe2(m_aaiPipes[ui], O_CLOEXEC | O_NONBLOCK) != 0)
                std::abort();
            m_Link.SetModule(ui, m_aStatus[ui].m_p, m_aShared[ui].m_p);
            m_pKeyPad->SetOutputPipe(static_cast<int>(ui), m_aaiPipes[ui][1]);
        }
    }
    void Fresh()
    {
        for (unsigned ui = 0; ui < eSlots; ++ui)
        {
            SAMStatus& s = *m_aStatus[ui].m_p;
            s.Clear();
            s.m_ePresence = SAMStatus::ePresent;
            s.m_szSerialNumber[0] = static_cast<char>('A' + ui);
            s.m_iChamberVolume = 10;
            s.m_ulOptionBits = '0';
            s.m_ulBusyLight = '0';
        }
    }
    // What the keypad wrote goes: a full pipe would hold up the next trial.
    void Drain()
    {
        char ac[4096];
        for (auto const& aiPipe : m_aaiPipes)
            while (::read(aiPipe[0], ac, sizeof ac) > 0)
            {
            }
    }

    TZeroed<SAMStatus> m_aStatus[eSlots];
    TZeroed<STaskUIShared> m_aShared[eSlots];
    int m_aaiPipes[eSlots][2] = {};
    std::unique_ptr<CPhysicalScreen> m_pScreen;
    std::unique_ptr<CPhysicalKeyPad> m_pKeyPad;
    SAMLink m_Link;
};

// A calibration's wait for the module is the trial's, not the clock's.
class CFuzzOperBE : public CComOperBE
{
public:
    using CComOperBE::CComOperBE;

protected:
    void Wait(unsigned long) override {}
};

// The start-up channel's own handling, with a download kept in memory.
class CFuzzStartup : public CCommStartupMassBase
{
public:
    using CCommStartupMassBase::CCommStartupMassBase;
    void OnQuery() override
    {
        SendMessage(eRepQuery, reinterpret_cast<char const*>(m_aubQueryReply), eQueryReplySize);
    }
    void OnQueryError() override {}
    void DoReset() override {}
    void DoExecute() override {}
    std::uint32_t FlashBlockSize() const override { return 0x10000; }
    std::uint32_t ComBlockSize() const override { return 0x8000; }
    std::uint8_t CanDownload(SDownloadInfo const& info) override
    {
        return info.m_ulImageSize <= (1u << 20) ? eStatusComplete : eStatusRefused;
    }
    bool DoDownload(char const* p, std::uint32_t ulOffset, std::uint32_t ulLength,
                    SDownloadInfo const& info) override
    {
        if (ulOffset + ulLength > info.m_ulImageSize || ulLength > FlashBlockSize())
            std::abort();
        for (std::uint32_t ul = 0; ul < ulLength; ++ul)
            m_ulSum += static_cast<unsigned char>(p[ul]);
        return true;
    }
    std::uint8_t CheckDownload(SDownloadInfo const&) override { return eStatusComplete; }
    void OnSetIPData(SIPData const& data) override { m_ulSum += data.m_aubAddress[0]; }
    void OnClearErrors() override {}

private:
    std::uint32_t m_ulSum = 0;
};

struct SEndpoints
{
    explicit SEndpoints(SSlots& slots)
        : m_Phys(true, false), m_Link(&m_Phys), m_Init(&m_Link, slots.m_Link),
          m_Manual(&m_Link, slots.m_pKeyPad.get(), slots.m_Link),
          m_Oper(&m_Link, slots.m_pKeyPad.get(), slots.m_Link), m_Events(m_Semaphore),
          m_pSystem(std::make_unique<CScrSystemArm>(m_Events, 1)), m_Queue(slots.m_aaiPipes[0][1]),
          m_Script(&m_Link, 4, *m_pSystem, static_cast<char>(149), &m_Queue)
    {
    }
    // Replies the link has begun to send stay with it until a reset hands them back.
    ~SEndpoints() { m_Link.Reset(true); }
    void CompleteAll()
    {
        for (int i = 0; i < 200 && m_Phys.Complete(); ++i)
        {
        }
    }

    CFakeClock m_Clock;
    CScriptedPhysical m_Phys;
    CCommDataLink m_Link;
    CComInitBE m_Init;
    CComManualBE m_Manual;
    CFuzzOperBE m_Oper;
    CFuzzStartup m_Startup{&m_Link};
    CSemaphore m_Semaphore;
    CEventGroup m_Events;
    std::unique_ptr<CScrSystemArm> m_pSystem;
    CKeyPipeQueue m_Queue;
    CScrCommTransportMass m_Script;
};

void EndpointTrial(std::string const& bytes)
{
    static SSlots s_Slots;
    s_Slots.Fresh();
    {
        SEndpoints e(s_Slots);
        CCommTransport* apEndpoints[] = {&e.m_Init, &e.m_Manual, &e.m_Oper, &e.m_Startup,
                                         &e.m_Script};
        for (SFuzzRecord const& r :
             FuzzRecords(reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size()))
        {
            if (PlayLinkRecord(e.m_Link, apEndpoints, r))
            {
            }
            else if (r.m_ubFlags % 8 == 5)
            {
                e.CompleteAll();
                CFakeClock::Advance(1500);
                CTimeOneShot::Tick();
                e.m_Script.CheckStatus();
            }
            else
            {
                SAMStatus& s = *s_Slots.m_aStatus[0].m_p;
                s.m_ulModuleStatus = r.m_Bytes.empty() ? 0 : r.m_Bytes[0];
                s.m_ubOperationQueued = r.m_Bytes.size() > 1 ? r.m_Bytes[1] : 0;
            }
            s_Slots.Drain();
        }
        e.CompleteAll();
    }
    s_Slots.Drain();
}

[[maybe_unused]] bool const s_fRegistered = TControllerFuzzTrials::Register(7, EndpointTrial);
} // namespace
