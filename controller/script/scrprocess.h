// CScrProcess: the interpreter of a module's service-test script, and CScrProcessMon, the
// watchers it tells about its life cycle (recorded data, recording task, the script control
// and the module's step logger).
//
// A program is a sequence of steps (u32 code, u32 parameter length, the parameters; see
// scrprogram.h). Control steps (32752-32765) are the interpreter's own; any other code
// indexes the module type's micro-step table, registered once before the control processes
// fork. The interpreter lives in the slot's shared task block: the console process reads
// its state and step numbers for the status report, the control process runs it.
#pragma once

#include "tmtimer.h"

#include <cstdint>
#include <vector>

class CScrProcess;
class CScrControl;

class CScrProcessMon
{
public:
    virtual ~CScrProcessMon() = default;
    virtual void OnReset(CScrProcess*) {}
    virtual void OnStart(CScrProcess*) {}
    virtual void OnTerminate(CScrProcess*) {}
    virtual void OnDone(CScrProcess*) {}
    virtual void OnStep(unsigned short, CScrProcess*) {}
};

// One open repeat: where its body starts, how often it has run and may run, and its
// condition (the number of registered conditions means none).
struct SLoopStatus
{
    std::uint32_t m_ulPosition = 0; // offset of the step after the loop's begin step
    std::uint16_t m_uiCounter = 0;
    std::uint16_t m_uiCount = 0;
    std::uint16_t m_uiCondition = 0;
    unsigned char const* m_pConditionParams = nullptr; // inside the program
    std::uint32_t m_ulConditionLength = 0;
};

class CScrProcess
{
public:
    enum : std::uint16_t
    {
        eMaxMonitors = 8,
        eMaxLoops = 16,
        eMinParameterBuffer = 1024
    };

    enum EState : std::uint8_t
    {
        eIdle = 0,
        eRunning = 1,
        eRunningEpilogue = 2, // past the end marker
        eEnded = 3,
        eCancelled = 4 // ended after a cancel
    };

    using TMicroStep = void (*)(void* pParameters, unsigned long ulLength, CScrControl*);
    using TCondition = bool (*)(void* pParameters, unsigned long ulLength, CScrControl*);
    using TRepeatEnd = void (*)(unsigned short uiCondition, unsigned short uiCount, CScrControl*);

    explicit CScrProcess(unsigned long ulId);
    virtual ~CScrProcess();
    CScrProcess(CScrProcess const&) = delete;
    CScrProcess& operator=(CScrProcess const&) = delete;

    // Into the first free slot; a ninth watcher is not told anything.
    void Add(CScrProcessMon* pMonitor);
    void Remove(CScrProcessMon* pMonitor);
    unsigned short GetID() const { return m_uiId; }

    void SetControl(CScrControl* pControl) { m_pControl = pControl; }
    CScrControl* GetControl() const { return m_pControl; }

    // Only when idle and when every step lies within the program; false (and the program
    // stays the caller's) otherwise. An owned program is freed (delete[]) when the
    // interpreter is done with it.
    bool SetScript(unsigned char* pProgram, unsigned long ulLength, bool fOwned);
    // Runs the program when idle; returns when it has ended.
    void StartScript();
    void ExecuteScript();
    void CancelScript() { m_fCancel = true; }
    // After the end (state 3 or 4): forgets the program and goes back to idle.
    void DoneScript();

    // Reads the step at the position and moves the position past it; the parameters are
    // copied into the buffer, which grows (to at least 1,024 bytes) when they do not fit.
    static void GetStepParameters(unsigned char*& pBuffer, unsigned int& uiCapacity,
                                  unsigned char const*& pPosition, unsigned long& ulCode,
                                  unsigned long& ulLength);

    // The module type's tables, process-wide.
    static void SetMicroSteps(TMicroStep const* ppfnSteps, unsigned short uiCount);
    static void SetRepeatCondition(TCondition const* ppfnConditions, unsigned short uiCount);
    static void SetRepeatEndCallback(TRepeatEnd pfnCallback);
    // A do-if whose condition index is not below the count skips its block; the module
    // types register none, so every do-if block is skipped there.
    static void SetDoIfCondition(TCondition const* ppfnConditions, unsigned short uiCount = 0);

    unsigned char const* GetScript() const { return m_pProgram; }
    unsigned long GetScriptLength() const { return m_ulLength; }
    EState GetState() const { return static_cast<EState>(m_ubState); }
    unsigned short GetCurrentStep() const { return m_uiCurrentStep; }
    unsigned short GetHighestStep() const { return m_uiHighestStep; }
    std::uint32_t GetStepsExecuted() const { return m_ulStepsExecuted; }
    unsigned short GetLoopDepth() const { return m_uiLoopDepth; }
    bool IsCancelled() const { return m_fCancel; }
    // Milliseconds since the program started: the time of the script's log records.
    std::uint32_t GetElapsedMs() const { return m_Elapsed.Elapsed(); }
    bool IsChanged() const { return m_fChanged; }
    void ClearChanged() { m_fChanged = false; }

protected:
    void NotifyReset();
    void NotifyStart();
    void NotifyTerminate();
    void NotifyDone();
    void NotifyStep(unsigned short uiStep);

private:
    void ReleaseProgram();
    void ExecuteStep(unsigned long ulCode, unsigned long ulLength, unsigned char const*& pPosition);
    void SetStepNumber(unsigned short uiStep, bool fQuiet);
    void BeginRepeat(unsigned short uiCount, unsigned short uiCondition,
                     unsigned char const* pConditionParams, std::uint32_t ulConditionLength,
                     unsigned char const* pPosition);
    void EndRepeat(unsigned char const*& pPosition);
    void SkipIfBlock(unsigned char const*& pPosition);
    void Record(unsigned long ulCode, unsigned long ulLength);
    // The signal numbers of a recording step, from the parameter buffer at the offset; false
    // when the step is shorter than its count says.
    bool TakeSignals(unsigned long ulLength, unsigned long ulOffset, unsigned short uiCount);
    void CopyParameters(unsigned char const* pSource, std::uint32_t ulLength);
    unsigned char const* ProgramEnd() const { return m_pProgram + m_ulLength; }

    unsigned char* m_pProgram = nullptr;
    std::uint32_t m_ulLength = 0;
    bool m_fOwned = false;
    unsigned char* m_pParameters = nullptr;
    unsigned int m_uiCapacity = 0;
    std::uint16_t m_uiId;
    std::uint8_t m_ubState = eIdle;
    std::uint16_t m_uiCurrentStep = 0;
    std::uint16_t m_uiHighestStep = 0;
    std::uint32_t m_ulStepsExecuted = 0;
    std::uint16_t m_uiLoopDepth = 0;
    SLoopStatus m_asLoops[eMaxLoops];
    bool m_fCancel = false;
    CTimeTimer m_Elapsed;
    bool m_fMarked = false;
    CScrProcessMon* m_apMonitors[eMaxMonitors] = {};
    CScrControl* m_pControl = nullptr;
    bool m_fChanged = true;
    std::vector<unsigned short> m_vuiSignals; // of the recording step being run

    static TMicroStep const* ms_ppfnMicroSteps;
    static std::uint16_t ms_uiMicroSteps;
    static TCondition const* ms_ppfnConditions;
    static std::uint16_t ms_uiConditions;
    static TRepeatEnd ms_pfnRepeatEnd;
    static TCondition const* ms_ppfnDoIf;
    static std::uint16_t ms_uiDoIf;
};
