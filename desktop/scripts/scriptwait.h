// The main thread's wait for one script job. The message loop keeps running meanwhile (the
// timers, the instrument link, painting) while the program's windows take no input: after a
// short delay a wait dialog of our own shows with Cancel. Cancel, or the time limit, raises in the script at its next check; a
// script still running a grace time later is abandoned: its results are dropped, and no
// other job runs until it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CUDRScript;

class CScriptWait
{
public:
    enum EOutcome : int
    {
        eEnded,     // ran to its end by itself
        eStopped,   // cancelled or over its time, and then ended
        eAbandoned, // still running after the grace time
        eRefused    // an abandoned job still holds the interpreter: not queued
    };
    enum : unsigned int
    {
        eTemplate = 1356,
        eTextId = 1776,        // the dialog's message
        eStoppedText = 1777,   // the report's note of a stopped script
        eAbandonedText = 1778, // and of one that would not stop
        eBusyText = 1779       // a run refused while one is abandoned
    };
    static constexpr std::uint32_t s_uShowDelayMs = 500;
    static constexpr std::uint32_t s_uGraceMs = 5000;
    static constexpr std::uint32_t s_uSliceMs = 100;
    static constexpr std::uint32_t s_uDefaultLimitS = 300;

    // What the person sees while a job runs; tests give their own.
    class IWaitUI
    {
    public:
        virtual ~IWaitUI() = default;
        virtual void Show() = 0;
        // Runs the message loop at most about uMaxMs, less when woken; false once the person
        // pressed Cancel.
        virtual bool Turn(std::uint32_t uMaxMs) = 0;
        // Any thread: Turn returns soon.
        virtual void Wake() = 0;
    };
    using TClock = std::uint64_t (*)(); // milliseconds
    using TUIFactory = std::unique_ptr<IWaitUI> (*)();

    // Null: the monotonic clock; the window layer's dialog.
    static void SetClock(TClock pfnClock);
    static void SetUIFactory(TUIFactory pfnFactory);
    // "ScriptTimeLimit" (seconds) in the section "public"; 300 when it is missing.
    static void ReadSettings(std::string const& sIniFile);
    static void SetTimeLimit(std::uint32_t uSeconds);
    static std::uint32_t GetTimeLimit();

    // Queues the job and waits as above.
    static EOutcome Run(std::shared_ptr<CUDRScript> const& pJob);
};
