// CCrashHandler: the last word of a desktop program that fails beyond recovery (a fatal
// signal, abort, std::terminate, a failed allocation). It writes a dump of the process (the
// reason, the registers, a backtrace, the mapped modules and, with a memory-bearing dump
// type, the failing thread's stack) as "Log/log_HH.MM_Month-DD-YYYY.dmp" in the program's
// folder, shows text 3034 through the message program and ends the process with status 1.
// Everything that runs after a fault is async-signal-safe: the paths, texts and the dump
// type table are prepared beforehand, and the dump's name is built without locale or
// allocation.
//
// SIGTERM, SIGINT and SIGHUP are no crash: they ask the application to close its main
// window as a person would (documents are asked to be saved). The signal only writes a byte
// to a pipe; a watcher thread hands the request to the close function the application set.
//
// The handlers are process-wide; one handler object installs them and puts back what was
// there before when it goes. The application object owns it. A fault handler that was
// there before (AddressSanitizer's, which it lets us replace) is called after the dump, so
// that its report is not lost.
#pragma once

#include "cstr.h"

#include <cstdint>
#include <functional>
#include <string>

class CCrashHandler
{
public:
    enum : unsigned int
    {
        eNoDumpFileText = 3031,
        eDumpFailedText = 3033,
        eStoppedText = 3034
    };
    // Seconds since 1970-01-01 00:00 of the local wall clock (UTC plus the zone's offset);
    // it must be async-signal-safe.
    using TLocalClock = std::int64_t (*)();

    CCrashHandler();
    virtual ~CCrashHandler();
    CCrashHandler(CCrashHandler const&) = delete;
    CCrashHandler& operator=(CCrashHandler const&) = delete;

    // abort, failed allocation, SIGABRT; SIGTERM, SIGINT and SIGHUP as close requests.
    void InstallProcessHandlers();
    // The terminate handler; SIGSEGV, SIGBUS, SIGFPE and SIGILL with an alternate stack for
    // the calling thread, so that a stack overflow is reported too.
    void InstallThreadHandlers();

    // What the dump tells about the failure; the handlers fill it in.
    struct SExceptionInfo
    {
        int m_iSignal = 0; // 0: not a signal
        int m_iCode = 0;   // the signal's si_code
        void const* m_pAddress = nullptr;
        char const* m_pszReason = nullptr; // without a signal
        void const* m_pContext = nullptr;  // the ucontext_t of the failure, or null
    };
    // Writes the dump and shows text 3034 (3031 or 3033 first when the dump could not be
    // made); it returns, the caller ends the process.
    static void WriteMiniDump(SExceptionInfo const& info);

    // Where "Log" is made: by default the folder of the running executable.
    static void SetProgramFolder(CStr const& sFolder);
    // The program that shows a text (its one argument) and ends when the person has read it;
    // empty: the text goes to standard error.
    static void SetMessageProgram(std::string const& sProgram);
    // Null: the system's clock.
    static void SetClock(TLocalClock pfnClock);
    // The dump's name for a local time, "log_14.05_March-07-2021.dmp"; cBuffer of at least
    // 40 bytes. Async-signal-safe.
    static void FormatDumpName(std::int64_t iLocalSeconds, char* pszBuffer, std::size_t cBuffer);
    // The dump type's published value for its exact name, or that of
    // "MiniDumpWithFullMemory".
    static std::uint32_t ParseDumpType(char const* pszName);

    // Close requests go to fnClose, on the watcher thread; a request that came while there
    // was none is handed on at once. An empty function keeps requests for later (the
    // application is starting or ending). Until the first call the signals end the process
    // as they always do.
    void SetCloseRequest(std::function<void()> fnClose);
};
