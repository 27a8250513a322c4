// CScrSystemArm: the script system of one module slot: the interpreter with its log ring,
// recorded data and recording task, over memory of its own. It lives in the slot's shared
// task block, made by main; the console process writes script commands into the slot's key
// pipe (behind key code 149) and the slot's control process reads them here.
//
// A program taken from the pipe runs at once, inside the read, and the read returns when it
// has ended; the operator's commands reach the control, whose waits the script's steps make.
#pragma once

#include "csemaphore.h"
#include "eventgroup.h"
#include "scrcontrol.h"
#include "scrdata.h"
#include "scrlogmonitor.h"
#include "scrprocess.h"
#include "scrrecdata.h"
#include "scrrectask.h"

#include <cstdint>

class CKeyPipeQueue;

class CScrSystemArm
{
public:
    enum ESubCommand : std::uint8_t
    {
        eExecute = 0, // u32 length, then the program
        eContinue = 1,
        eContinueData = 2, // f32 value
        eSkip = 3,
        eSuspend = 4,
        eResume = 5,
        eCancel = 6,
        eDone = 7
    };

    // Whether the control process may run a program now: a module in the middle of an
    // analysis or calibration must not (its waits read the same pipe). Process-wide; set by
    // each control process, none means always.
    class IRunGate
    {
    public:
        virtual ~IRunGate() = default;
        virtual bool MayRunScript() const = 0;
    };
    static void SetRunGate(IRunGate const* pGate);

    enum : std::uint32_t
    {
        eRecordBlocks = 256,
        // Far above any service-test program; a longer length is a broken writer.
        eMaxProgramLength = 1024 * 1024,
        ePayloadWaitMs = 200
    };

    CScrSystemArm(CEventGroup& events, unsigned short uiId);
    ~CScrSystemArm();
    CScrSystemArm(CScrSystemArm const&) = delete;
    CScrSystemArm& operator=(CScrSystemArm const&) = delete;

    // Reads one sub-command and its payload; one that breaks off or is unknown is dropped
    // whole, so that the next key code read from the pipe is a real one. A program is run
    // here and the call returns when it has ended (it stays loaded until "done").
    void ReadPipeCommand(int iFd);

    // The writers of the console process; false when the pipe failed.
    static bool PipeCommandExecute(int iFd, char chKey, char const* pProgram,
                                   unsigned int uiLength);
    static bool PipeCommandContinueData(int iFd, char chKey, float fValue);
    static bool PipeHeader(int iFd, char chKey, char chSub);
    // The same into the console process's queue of the pipe; false when it refused.
    static bool PipeCommandExecute(CKeyPipeQueue& queue, char chKey, char const* pProgram,
                                   unsigned int uiLength);
    static bool PipeCommandContinueData(CKeyPipeQueue& queue, char chKey, float fValue);
    static bool PipeHeader(CKeyPipeQueue& queue, char chKey, char chSub);

    CScrProcess& GetProcess() { return m_Process; }
    CScrControl& GetControl() { return m_Control; }
    CScrLogMonitor& GetLog() { return m_Log; }
    CScrRecData& GetRecData() { return m_RecData; }
    CScrRecTask& GetRecTask() { return m_RecTask; }
    CEventGroup& GetEvents() { return *m_pEvents; }
    CSemaphore& GetSemaphore() { return m_Semaphore; }
    // The record blocks as the recorded data keeps them: block records, then the blocks.
    char const* GetRecordMemory() const { return m_achRecordMemory; }

private:
    char m_achLog[CScrLogMonitor::eScriptLogSize];
    alignas(8) char m_achRecordMemory[CScrRecBlockSet::SharedSize(eRecordBlocks)];
    CSemaphore m_Semaphore;
    CScrProcess m_Process;
    CScrControl m_Control;
    CEventGroup* m_pEvents;
    CScrLogMonitor m_Log;
    CScrRecData m_RecData;
    CScrRecTask m_RecTask;
};
