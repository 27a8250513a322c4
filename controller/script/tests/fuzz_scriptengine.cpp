// A slot's script system as a trial of the controller's fuzz target (selector 9,
// fuzz_controller.h). The input is read twice: as the script sub-commands of the slot's
// key pipe (behind the key code), with no program let run, and as a program that the
// interpreter runs, when its repeats cannot make it run for long (a script may loop for as
// long as its counts say; that is no fault). The micro-steps and conditions read their
// parameters and do nothing else.
#include "eventgroup.h"
#include "fuzz_controller.h"
#include "scrprocess.h"
#include "scrprogram.h"
#include "scrrectask.h"
#include "scrsystemarm.h"

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{
std::uint32_t s_ulSum = 0;

void ReadParameters(void* pParameters, unsigned long ulLength)
{
    auto const* pub = static_cast<unsigned char const*>(pParameters);
    for (unsigned long ul = 0; ul < ulLength; ++ul)
        s_ulSum += pub[ul];
}
void MicroStep(void* pParameters, unsigned long ulLength, CScrControl*)
{
    ReadParameters(pParameters, ulLength);
}
bool Condition(void* pParameters, unsigned long ulLength, CScrControl*)
{
    ReadParameters(pParameters, ulLength);
    return ulLength > 0 && (static_cast<unsigned char const*>(pParameters)[0] & 1);
}
void RepeatEnd(unsigned short, unsigned short, CScrControl*) {}
double Signal()
{
    return 1.5;
}

class CGate : public CScrSystemArm::IRunGate
{
public:
    bool MayRunScript() const override { return m_fOpen; }
    bool m_fOpen = false;
};

struct SScriptSystem
{
    SScriptSystem() : m_Events(m_Semaphore), m_System(m_Events, 1)
    {
        static CScrProcess::TMicroStep const s_apfnSteps[] = {MicroStep, MicroStep, MicroStep,
                                                              MicroStep, MicroStep, MicroStep};
        static CScrProcess::TCondition const s_apfnConditions[] = {Condition, Condition};
        static CScrRecTask::TSignal s_apfnSignals[] = {Signal, Signal};
        CScrProcess::SetMicroSteps(s_apfnSteps, 6);
        CScrProcess::SetRepeatCondition(s_apfnConditions, 2);
        CScrProcess::SetRepeatEndCallback(&RepeatEnd);
        CScrProcess::SetDoIfCondition(s_apfnConditions, 2);
        CScrRecTask::SetSignals(s_apfnSignals, 2);
        CScrSystemArm::SetRunGate(&m_Gate);
    }
    CSemaphore m_Semaphore;
    CEventGroup m_Events;
    CScrSystemArm m_System;
    CGate m_Gate;
};

// Steps the program could run: each repeat may run its body count + 1 times.
bool RunsBriefly(std::string const& bytes)
{
    CScrProgramReader reader(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
    SScrStep step;
    std::uint64_t ullRuns = 1;
    std::uint64_t ullSteps = 0;
    while (reader.Next(step))
    {
        ++ullSteps;
        if ((step.m_ulCode == NScrStep::eRepeatBegin ||
             step.m_ulCode == NScrStep::eCondRepeatBegin) &&
            step.m_ulLength >= 2)
            ullRuns *= 1u + (step.m_pParams[0] | (step.m_pParams[1] << 8));
        if (ullRuns > 100000)
            return false;
    }
    return ullRuns * ullSteps <= 200000;
}

void ScriptEngineTrial(std::string const& bytes)
{
    static SScriptSystem s_Script;
    CScrSystemArm& system = s_Script.m_System;

    int aiPipe[2];
    if (bytes.size() <= 60000 && ::pipe2(aiPipe, O_CLOEXEC) == 0)
    {
        s_Script.m_Gate.m_fOpen = false;
        bool const fWritten =
            ::write(aiPipe[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(aiPipe[1]);
        int nLeft = 1;
        for (int i = 0;
             fWritten && i < 64 && nLeft > 0 && ::ioctl(aiPipe[0], FIONREAD, &nLeft) == 0; ++i)
            if (nLeft > 0)
                system.ReadPipeCommand(aiPipe[0]);
        ::close(aiPipe[0]);
    }
    system.GetProcess().DoneScript();

    if (RunsBriefly(bytes))
    {
        auto pProgram = std::make_unique<unsigned char[]>(bytes.size() + 1);
        std::copy(bytes.begin(), bytes.end(), pProgram.get());
        if (system.GetProcess().SetScript(pProgram.get(), bytes.size(), true))
        {
            static_cast<void>(pProgram.release());
            system.GetProcess().StartScript();
        }
        system.GetProcess().DoneScript();
    }
}

[[maybe_unused]] bool const s_fRegistered = TControllerFuzzTrials::Register(9, ScriptEngineTrial);
} // namespace
