/*
 * Turns a fatal signal, std::terminate or a failed allocation into a text dump in the log folder,
 * tells the user through a message program or stderr, and ends the process with 1. The install
 * steps prepare paths, texts, time offset and alternate stack beforehand, because a failing thread
 * must neither allocate nor take locks. Each failing path passes EnterCrash, which lets one thread
 * on, and then WriteMiniDump. Close signals take another route: their handler writes a byte to a
 * pipe, and a watcher thread calls the function given to SetCloseRequest. The last CCrashHandler
 * to go puts the previous handlers back.
 */
#include "crashhandler.h"

#include "filespec.h"
#include "programpath.h"
#include "utf8.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <errno.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <typeinfo>
#include <ucontext.h>
#include <unistd.h>

extern char** environ;

namespace
{
// Everything a handler reads after a fault: fixed buffers, filled in beforehand, and
// constant-initialised so that the application object may install us during static start.
constexpr std::size_t s_cPath = 4096;
constexpr std::size_t s_cText = 1024;

// Empty means not set yet: InstallProcessHandlers then derives the folder from the program's own
// place.
char g_szLogFolder[s_cPath];
// While this is empty, ShowText writes to stderr instead of starting a program.
char g_szMessageProgram[s_cPath];
char g_szStoppedText[s_cText];
char g_szNoDumpFileText[s_cText];
char g_szDumpFailedText[s_cText];
// Null means SystemLocalClock is used.
std::atomic<CCrashHandler::TLocalClock> g_pfnClock{nullptr};
// Seconds to add to UTC for local time, 3600 for a zone one hour ahead. Atomic, because the
// watcher thread stores it while a failing thread may read it.
std::atomic<long> g_lUtcOffset{0};
// The thread writing a dump; another failing thread waits for the end, the same one ends.
std::atomic<long> g_lCrashingThread{0};
// The write end of the close requests' pipe, -1 without a watcher; requests are taken while
// g_fCloseTaken is set, else the signal ends the process as before.
std::atomic<int> g_iCloseFd{-1};
std::atomic<bool> g_fCloseTaken{false};

// SIGABRT is not in this list: InstallProcessHandlers installs it, and OnFatalSignal treats its
// address and its previous handler differently.
constexpr int s_aiFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int s_aiCloseSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Indexed by signal number. An entry counts only while g_afSaved is set for the same number, and
// holds what was there before our first install.
struct sigaction g_aPrevious[NSIG];
bool g_afSaved[NSIG];

// The handlers run on this stack, so that a thread whose own stack has overflowed can still write
// its dump. WriteMiniDump's path buffer alone takes over 4 KB of it.
constexpr std::size_t s_cAltStack = 128 * 1024;
constexpr int s_iBacktraceFrames = 64;
// The failing thread's stack from its stack pointer on, with a memory-bearing dump type.
constexpr std::size_t s_cStackBytes = 32 * 1024;
// Code may keep live data in the bytes just below the stack pointer without moving it, so the
// stack dump starts this far lower.
constexpr std::size_t s_cRedZone = 128;

struct SDumpType
{
    char const* m_pszName;
    std::uint32_t m_uValue;
};
// The published values of the dump types' names.
constexpr SDumpType s_aDumpTypes[] = {
    {"MiniDumpNormal", 0x0},
    {"MiniDumpWithDataSegs", 0x1},
    {"MiniDumpWithFullMemory", 0x2},
    {"MiniDumpWithHandleData", 0x4},
    {"MiniDumpFilterMemory", 0x8},
    {"MiniDumpScanMemory", 0x10},
    {"MiniDumpWithUnloadedModules", 0x20},
    {"MiniDumpWithIndirectlyReferencedMemory", 0x40},
    {"MiniDumpFilterModulePaths", 0x80},
    {"MiniDumpWithProcessThreadData", 0x100},
    {"MiniDumpWithPrivateReadWriteMemory", 0x200},
    {"MiniDumpWithoutOptionalData", 0x400},
    {"MiniDumpWithFullMemoryInfo", 0x800},
    {"MiniDumpWithThreadInfo", 0x1000},
    {"MiniDumpWithCodeSegs", 0x2000},
    {"MiniDumpWithoutAuxiliaryState", 0x4000},
    {"MiniDumpWithFullAuxiliaryState", 0x8000},
    {"MiniDumpWithPrivateWriteCopyMemory", 0x10000},
    {"MiniDumpIgnoreInaccessibleMemory", 0x20000},
    {"MiniDumpWithTokenInformation", 0x40000},
    {"MiniDumpValidTypeFlags", 0x1FFFFF},
};
// Used when the variable is missing or its name is not in the table. It is one of the memory types
// below, so a dump has the stack part by default.
constexpr std::uint32_t s_uDefaultDumpType = 0x2;
// The types that carry memory get the failing thread's stack.
constexpr std::uint32_t s_uMemoryTypes =
    0x1 | 0x2 | 0x10 | 0x40 | 0x200 | 0x2000 | 0x8000 | 0x10000;
constexpr char const* s_pszDumpTypeVariable = "VTR_MINI_DUMP_TYPE";

constexpr char const* s_apszMonths[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};

// Exact comparison, case included. The loop stops at the first difference or at a's end, so equal
// characters there can only be both terminators.
bool SameText(char const* a, char const* b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// Copies with a terminator, cut at a character boundary of UTF-8.
void CopyText(char* pszTarget, std::size_t cTarget, char const* pszSource)
{
    std::size_t n = 0;
    while (pszSource[n] && n + 1 < cTarget)
        ++n;
    // The byte at n is the first one left out. If it continues a character, n steps back to that
    // character's first byte: "abé" into 4 bytes first gives n = 3, between the two bytes of é,
    // then n = 2, and "ab" is kept.
    if (pszSource[n])
        while (n > 0 && (static_cast<unsigned char>(pszSource[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(pszTarget, pszSource, n);
    pszTarget[n] = '\0';
}

// Appends to a fixed buffer; what does not fit is dropped.
class CBufferText
{
public:
    // The buffer needs room for at least the terminator, which is written here and kept behind the
    // text by each Add.
    CBufferText(char* psz, std::size_t c) : m_psz(psz), m_c(c) { m_psz[0] = '\0'; }
    void Add(char const* psz)
    {
        while (*psz)
            Add(*psz++);
    }
    void Add(char c)
    {
        if (m_n + 1 < m_c)
        {
            m_psz[m_n++] = c;
            m_psz[m_n] = '\0';
        }
    }
    void AddNumber(std::int64_t i, int iMinDigits)
    {
        char ac[24];
        int n = 0;
        bool const fNegative = i < 0;
        // Negating as unsigned also works for the smallest 64-bit value, which has no positive
        // counterpart.
        std::uint64_t u = fNegative ? 0 - static_cast<std::uint64_t>(i) : i;
        // Digits come out lowest first and are padded with zeros up to iMinDigits: 7 with 2 digits
        // is stored as '7', '0' and added backwards as "07". The sign is not counted. iMinDigits
        // must not exceed the 24 places of the array.
        do
        {
            ac[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0 || n < iMinDigits);
        if (fNegative)
            Add('-');
        while (n > 0)
            Add(ac[--n]);
    }

private:
    char* m_psz;
    std::size_t m_c;
    std::size_t m_n = 0;
};

// Buffered writes to a file descriptor; remembers whether one failed.
class CFdWriter
{
public:
    explicit CFdWriter(int fd) : m_fd(fd) {}
    ~CFdWriter() { Flush(); }
    CFdWriter(CFdWriter const&) = delete;
    CFdWriter& operator=(CFdWriter const&) = delete;

    void Text(char const* psz)
    {
        while (*psz)
            Char(*psz++);
    }
    void Char(char c)
    {
        if (m_n == sizeof m_ac)
            Flush();
        m_ac[m_n++] = c;
    }
    void Hex(std::uint64_t u, int iDigits)
    {
        // Writes exactly iDigits digits, highest first. Bits above them are left out, so the
        // caller picks a width that fits the type.
        for (int i = iDigits - 1; i >= 0; --i)
            Char("0123456789abcdef"[(u >> (4 * i)) & 0xF]);
    }
    void Address(void const* p)
    {
        Text("0x");
        Hex(reinterpret_cast<std::uintptr_t>(p), 2 * sizeof(void*));
    }
    void Number(std::int64_t i)
    {
        char ac[24];
        CBufferText text(ac, sizeof ac);
        text.AddNumber(i, 1);
        Text(ac);
    }
    void Raw(void const* p, std::size_t c)
    {
        // What is still buffered has to reach the file first, or the raw bytes would overtake the
        // text written before them.
        Flush();
        WriteAll(static_cast<char const*>(p), c);
    }
    void Flush()
    {
        WriteAll(m_ac, m_n);
        m_n = 0;
    }
    // Speaks only for what has been written out; call Flush first to include the buffered rest.
    bool IsOk() const { return m_fOk; }
    int GetFd() const { return m_fd; }

private:
    void WriteAll(char const* p, std::size_t c)
    {
        // A write may take only part of the bytes, so the loop goes on with the remainder. After
        // the first failure m_fOk stays false and nothing more is written.
        while (c > 0 && m_fOk)
        {
            ssize_t const n = ::write(m_fd, p, c);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                m_fOk = false;
                break;
            }
            p += n;
            c -= static_cast<std::size_t>(n);
        }
    }

    int m_fd;
    bool m_fOk = true;
    char m_ac[512];
    std::size_t m_n = 0;
};

std::int64_t SystemLocalClock()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Only a clock call and an atomic load, so a signal handler can use it. The offset is as old
    // as the last RefreshUtcOffset.
    return static_cast<std::int64_t>(now.tv_sec) + g_lUtcOffset.load();
}

// localtime_r may read the zone files, so it runs beforehand and on the watcher thread,
// which keeps the offset right across a change to or from summer time.
void RefreshUtcOffset()
{
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local))
        g_lUtcOffset.store(local.tm_gmtoff);
}

char const* SignalName(int iSignal)
{
    switch (iSignal)
    {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

char const* DumpTypeName(std::uint32_t uValue)
{
    for (SDumpType const& type : s_aDumpTypes)
        if (type.m_uValue == uValue)
            return type.m_pszName;
    return "";
}

// The variable read straight from the environment: getenv is not async-signal-safe.
char const* FindDumpTypeVariable()
{
    // The '=' must follow the name directly, or a longer variable that starts with the same text
    // would match. The result points into the environment itself and is not a copy.
    std::size_t const cName = std::strlen(s_pszDumpTypeVariable);
    for (char** p = environ; p && *p; ++p)
        if (std::strncmp(*p, s_pszDumpTypeVariable, cName) == 0 && (*p)[cName] == '=')
            return *p + cName + 1;
    return nullptr;
}

void const* ContextPc(void const* pContext)
{
    if (!pContext)
        return nullptr;
    auto const* pUc = static_cast<ucontext_t const*>(pContext);
#if defined(__x86_64__)
    return reinterpret_cast<void const*>(pUc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<void const*>(pUc->uc_mcontext.pc);
#else
    (void)pUc;
    return nullptr;
#endif
}

// Gives 0 without a context or on a processor not handled here; WriteStack then writes nothing.
std::uintptr_t ContextSp(void const* pContext)
{
    if (!pContext)
        return 0;
    auto const* pUc = static_cast<ucontext_t const*>(pContext);
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(pUc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return pUc->uc_mcontext.sp;
#else
    (void)pUc;
    return 0;
#endif
}

void WriteRegisters(CFdWriter& w, void const* pContext)
{
    w.Text("Registers:\n");
    if (!pContext)
    {
        w.Text("  (none)\n");
        return;
    }
    auto const* pUc = static_cast<ucontext_t const*>(pContext);
#if defined(__x86_64__)
    struct SReg
    {
        char const* m_pszName;
        int m_iIndex;
    };
    static constexpr SReg s_aRegs[] = {
        {"rax", REG_RAX},       {"rbx", REG_RBX},    {"rcx", REG_RCX},       {"rdx", REG_RDX},
        {"rsi", REG_RSI},       {"rdi", REG_RDI},    {"rbp", REG_RBP},       {"rsp", REG_RSP},
        {"r8", REG_R8},         {"r9", REG_R9},      {"r10", REG_R10},       {"r11", REG_R11},
        {"r12", REG_R12},       {"r13", REG_R13},    {"r14", REG_R14},       {"r15", REG_R15},
        {"rip", REG_RIP},       {"eflags", REG_EFL}, {"csgsfs", REG_CSGSFS}, {"err", REG_ERR},
        {"trapno", REG_TRAPNO}, {"cr2", REG_CR2}};
    for (SReg const& reg : s_aRegs)
    {
        w.Text("  ");
        w.Text(reg.m_pszName);
        w.Text(" 0x");
        w.Hex(static_cast<std::uint64_t>(pUc->uc_mcontext.gregs[reg.m_iIndex]), 16);
        w.Char('\n');
    }
#elif defined(__aarch64__)
    for (int i = 0; i < 31; ++i)
    {
        w.Text("  x");
        w.Number(i);
        w.Text(" 0x");
        w.Hex(pUc->uc_mcontext.regs[i], 16);
        w.Char('\n');
    }
    w.Text("  sp 0x");
    w.Hex(pUc->uc_mcontext.sp, 16);
    w.Text("\n  pc 0x");
    w.Hex(pUc->uc_mcontext.pc, 16);
    w.Text("\n  pstate 0x");
    w.Hex(pUc->uc_mcontext.pstate, 16);
    w.Char('\n');
#else
    (void)pUc;
    w.Text("  (not known on this processor)\n");
#endif
}

void CopyFile(CFdWriter& w, char const* pszPath)
{
    // The file is passed on in pieces as it is read, since its size is not known and nothing may
    // be allocated. One that does not open is left out without spoiling the dump.
    int const fd = ::open(pszPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char ac[1024];
    for (;;)
    {
        ssize_t const n = ::read(fd, ac, sizeof ac);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        w.Raw(ac, static_cast<std::size_t>(n));
    }
    ::close(fd);
}

// Memory goes through /proc/self/mem: an address that is not mapped is a read error there,
// not a second fault.
void WriteStack(CFdWriter& w, std::uintptr_t uSp)
{
    if (uSp == 0)
        return;
    int const fd = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Rounded down to 16 so that each line starts at an even address: a stack pointer of
    // 0x7ffc1238 less 0x80 is 0x7ffc11b8, which gives 0x7ffc11b0.
    std::uintptr_t uAt = (uSp - s_cRedZone) & ~std::uintptr_t(15);
    w.Text("Stack from ");
    w.Address(reinterpret_cast<void const*>(uAt));
    w.Text(":\n");
    unsigned char ac[256];
    // At most 128 reads of 256 bytes, each printed as 16 lines of 16 bytes. A failed or short read
    // means the mapped stack ends there, and the dump of it ends too.
    for (std::size_t uDone = 0; uDone < s_cStackBytes; uDone += sizeof ac, uAt += sizeof ac)
    {
        ssize_t const n = ::pread(fd, ac, sizeof ac, static_cast<off_t>(uAt));
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; i += 16)
        {
            w.Hex(uAt + static_cast<std::uintptr_t>(i), 2 * sizeof(void*));
            w.Char(':');
            for (ssize_t j = i; j < i + 16 && j < n; ++j)
            {
                w.Char(' ');
                w.Hex(ac[j], 2);
            }
            w.Char('\n');
        }
        if (static_cast<std::size_t>(n) < sizeof ac)
            break;
    }
    ::close(fd);
}

void WriteReason(CFdWriter& w, CCrashHandler::SExceptionInfo const& info)
{
    w.Text("Signal: ");
    if (info.m_iSignal != 0)
    {
        w.Number(info.m_iSignal);
        w.Char(' ');
        w.Text(SignalName(info.m_iSignal));
        w.Text(", code ");
        w.Number(info.m_iCode);
    }
    else
        w.Text("none");
    w.Char('\n');
    // Set for failures that come without a signal, through FailWithoutSignal.
    if (info.m_pszReason)
    {
        w.Text("Reason: ");
        w.Text(info.m_pszReason);
        w.Char('\n');
    }
    w.Text("Address: ");
    w.Address(info.m_pAddress);
    w.Char('\n');
}

// Goes from the facts that are simplest to get to the riskier ones, so that a second fault in the
// backtrace or the stack part leaves the earlier text in the file. The descriptor stays the
// caller's to close.
bool WriteDump(int fd, CCrashHandler::SExceptionInfo const& info, std::uint32_t uType)
{
    CFdWriter w(fd);
    w.Text("Crash dump of ");
    w.Text(program_invocation_name ? program_invocation_name : "the program");
    w.Text("\nProcess ");
    w.Number(::getpid());
    w.Text(", thread ");
    w.Number(static_cast<std::int64_t>(::syscall(SYS_gettid)));
    w.Char('\n');
    WriteReason(w, info);
    w.Text("Dump type: ");
    w.Text(DumpTypeName(uType));
    w.Text(" (0x");
    w.Hex(uType, 8);
    w.Text(")\n");
    WriteRegisters(w, info.m_pContext);
    w.Text("Backtrace:\n");
    // backtrace_symbols_fd writes straight to the descriptor, past our buffer. Without this flush
    // its lines would come before the text above.
    w.Flush();
    void* apFrames[s_iBacktraceFrames];
    int const nFrames = ::backtrace(apFrames, s_iBacktraceFrames);
    ::backtrace_symbols_fd(apFrames, nFrames, fd);
    w.Text("Modules:\n");
    // The memory map tells which module each backtrace address lies in and where that module was
    // loaded.
    CopyFile(w, "/proc/self/maps");
    if ((uType & s_uMemoryTypes) != 0)
        WriteStack(w, ContextSp(info.m_pContext));
    // The last buffered text must be written before IsOk is asked, or a full disk could go
    // unnoticed.
    w.Flush();
    return w.IsOk();
}

// A raw fork: the library's fork runs the atfork handlers, which may take locks that the
// failing thread holds. The child only execs.
pid_t ForkRaw()
{
#if defined(SYS_fork)
    return static_cast<pid_t>(::syscall(SYS_fork));
#else
    return static_cast<pid_t>(::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
#endif
}

void WriteStderr(char const* psz)
{
    CFdWriter w(STDERR_FILENO);
    w.Text(psz);
    w.Char('\n');
}

// Shows the text through the message program and waits until the person has read it.
void ShowText(char const* pszText)
{
    if (g_szMessageProgram[0] == '\0')
    {
        WriteStderr(pszText);
        return;
    }
    // execve takes pointers to non-const characters, though it leaves the text as it is; hence the
    // cast.
    char* apszArgs[] = {g_szMessageProgram, const_cast<char*>(pszText), nullptr};
    pid_t const pid = ForkRaw();
    if (pid == 0)
    {
        // The handler's blocked signals would stay blocked in the new program.
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(g_szMessageProgram, apszArgs, environ);
        ::_exit(127);
    }
    // No child could be made, so stderr is the remaining way to tell.
    if (pid < 0)
    {
        WriteStderr(pszText);
        return;
    }
    int iStatus = 0;
    while (::waitpid(pid, &iStatus, 0) < 0 && errno == EINTR)
    {
    }
}

// One thread writes the dump; a second failing thread waits for the process to end, and
// a fault inside the dump writer ends it at once.
void EnterCrash()
{
    long const lThread = static_cast<long>(::syscall(SYS_gettid));
    long lNone = 0;
    // On failure the exchange puts the holder into lNone. If thread 100 holds the dump, thread 200
    // reads 100 and pauses below until the process ends, while a second fault in 100 reads its own
    // number and exits. The number is not reset afterwards, because the process does not go on.
    if (g_lCrashingThread.compare_exchange_strong(lNone, lThread))
        return;
    if (lNone == lThread)
        ::_exit(1);
    for (;;)
        ::pause();
}

// Runs on the alternate stack with the other signals blocked, and does not return to the failing
// instruction: it ends in _exit, which runs no destructors or atexit functions.
void OnFatalSignal(int iSignal, siginfo_t* pInfo, void* pContext)
{
    EnterCrash();
    CCrashHandler::SExceptionInfo info;
    info.m_iSignal = iSignal;
    info.m_iCode = pInfo ? pInfo->si_code : 0;
    info.m_pContext = pContext;
    // Only the faults say where; for abort it is where the signal was raised.
    if (pInfo && iSignal != SIGABRT)
        info.m_pAddress = pInfo->si_addr;
    else
        info.m_pAddress = ContextPc(pContext);
    CCrashHandler::WriteMiniDump(info);
    // A handler that was there before (the sanitizers' report) has its say after the dump;
    // the process ends with 1 all the same (the sanitizers end through abort, which comes
    // back here to EnterCrash).
    if (iSignal != SIGABRT && g_afSaved[iSignal])
    {
        struct sigaction const& previous = g_aPrevious[iSignal];
        // SA_SIGINFO tells which of the two handler forms was stored; they may share the same
        // memory, so the flag must be looked at first.
        if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction)
            previous.sa_sigaction(iSignal, pInfo, pContext);
        else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN)
            previous.sa_handler(iSignal);
    }
    ::_exit(1);
}

// After EnterCrash.
[[noreturn]] void FailWithoutSignal(char const* pszReason, void const* pAddress)
{
    // No signal delivered a context here, so the registers are taken on the spot. The stack part
    // of the dump therefore starts in this function, with the failing callers above it.
    ucontext_t context;
    bool const fContext = ::getcontext(&context) == 0;
    CCrashHandler::SExceptionInfo info;
    info.m_pszReason = pszReason;
    info.m_pAddress = pAddress;
    info.m_pContext = fContext ? &context : nullptr;
    CCrashHandler::WriteMiniDump(info);
    ::_exit(1);
}

[[noreturn]] void OnTerminate()
{
    EnterCrash();
    // The exception's mangled type name: demangling would allocate.
    static char s_szReason[256];
    CBufferText reason(s_szReason, sizeof s_szReason);
    reason.Add("std::terminate");
    // Null when terminate was called without an exception being handled. For a std::runtime_error
    // the reason reads "std::terminate with an exception of type St13runtime_error".
    if (std::type_info const* pType = abi::__cxa_current_exception_type())
    {
        reason.Add(" with an exception of type ");
        reason.Add(pType->name());
    }
    FailWithoutSignal(s_szReason, __builtin_return_address(0));
}

[[noreturn]] void OnNoMemory()
{
    // operator new calls this when memory runs out. As it does not return, the caller gets neither
    // another try nor std::bad_alloc.
    EnterCrash();
    FailWithoutSignal("an allocation failed", __builtin_return_address(0));
}

void OnCloseSignal(int iSignal)
{
    // The interrupted code may be about to read errno, so it is put back at the end.
    int const iErrno = errno;
    int const fd = g_iCloseFd.load();
    if (!g_fCloseTaken.load() || fd < 0)
    {
        // Nobody takes requests: the signal does what it did before.
        ::sigaction(iSignal, &g_aPrevious[iSignal], nullptr);
        ::raise(iSignal);
    }
    else
    {
        // The byte is the signal's number, which is not 0; 0 is kept for StopWatcher. The pipe
        // does not block, so when it is full the write fails with EAGAIN and the loop ends, with
        // earlier requests still waiting in it.
        auto const c = static_cast<unsigned char>(iSignal);
        while (::write(fd, &c, 1) < 0 && errno == EINTR)
        {
        }
    }
    errno = iErrno;
}

void Install(int iSignal, struct sigaction const& action)
{
    struct sigaction previous
    {
    };
    // Only the first install saves the previous action. A later one would find our own handler
    // there, and the destructor would then put that back instead of the original.
    if (::sigaction(iSignal, &action, &previous) == 0 && !g_afSaved[iSignal])
    {
        g_aPrevious[iSignal] = previous;
        g_afSaved[iSignal] = true;
    }
}

// The close requests' watcher: made on first use, so that no order of static start matters.
struct SWatcher
{
    // Guards m_fnClose and m_fPending. It is held while the function runs, so that function must
    // not call SetCloseRequest itself.
    std::mutex m_mutex;
    std::function<void()> m_fnClose;
    // A request came while no function was set; the next function given to SetCloseRequest is
    // called for it at once. Several such requests become one call.
    bool m_fPending = false;
    std::thread m_thread;
    int m_iReadFd = -1;
    int m_iWriteFd = -1;
};
SWatcher& Watcher()
{
    static SWatcher s_watcher;
    return s_watcher;
}

void WatchCloseRequests()
{
    SWatcher& watcher = Watcher();
    // Wakes each minute to keep the local time's offset fresh for the dump's name.
    constexpr int s_iRefreshMs = 60 * 1000;
    for (;;)
    {
        pollfd poll{watcher.m_iReadFd, POLLIN, 0};
        int const iReady = ::poll(&poll, 1, s_iRefreshMs);
        RefreshUtcOffset();
        // A time-out or an interrupted wait has only refreshed the offset; there is nothing to
        // read.
        if (iReady <= 0)
            continue;
        unsigned char ac[16];
        ssize_t const n = ::read(watcher.m_iReadFd, ac, sizeof ac);
        for (ssize_t i = 0; i < n; ++i)
        {
            // StopWatcher's byte ends the thread; what was read behind it is dropped.
            if (ac[i] == 0)
                return;
            // Under the lock, so that once SetCloseRequest returns the old function is
            // called no more.
            std::lock_guard<std::mutex> const lock(watcher.m_mutex);
            if (watcher.m_fnClose)
                watcher.m_fnClose();
            else
                watcher.m_fPending = true;
        }
    }
}

void StartWatcher()
{
    SWatcher& watcher = Watcher();
    // Already running, so that InstallProcessHandlers may be called again.
    if (watcher.m_thread.joinable())
        return;
    int aiPipe[2] = {-1, -1};
    // Non-blocking, because a signal handler writes to it and must not get stuck; close-on-exec,
    // so that the message program does not inherit it. On failure g_iCloseFd stays -1 and close
    // signals act as they did before.
    if (::pipe2(aiPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    watcher.m_iReadFd = aiPipe[0];
    watcher.m_iWriteFd = aiPipe[1];
    watcher.m_thread = std::thread(&WatchCloseRequests);
    // Published last, when the pipe has its reader, so that the handler sees either no descriptor
    // or a working one.
    g_iCloseFd.store(aiPipe[1]);
}

void StopWatcher()
{
    SWatcher& watcher = Watcher();
    if (!watcher.m_thread.joinable())
        return;
    // Taken back first, so that signals from now on find no watcher. Only after the join does
    // nobody read the pipe, and it can be closed. Must not run on the watcher thread, which cannot
    // join itself.
    g_iCloseFd.store(-1);
    unsigned char const cStop = 0;
    while (::write(watcher.m_iWriteFd, &cStop, 1) < 0 && errno == EINTR)
    {
    }
    watcher.m_thread.join();
    ::close(watcher.m_iReadFd);
    ::close(watcher.m_iWriteFd);
    watcher.m_iReadFd = watcher.m_iWriteFd = -1;
    std::lock_guard<std::mutex> const lock(watcher.m_mutex);
    watcher.m_fnClose = nullptr;
    watcher.m_fPending = false;
}

// Counts the CCrashHandler objects. The handlers belong to the whole process, so only the last
// object to go removes them.
std::atomic<int> g_iHandlers{0};
std::terminate_handler g_pfnPreviousTerminate = nullptr;
std::new_handler g_pfnPreviousNew = nullptr;
} // namespace

CCrashHandler::CCrashHandler()
{
    ++g_iHandlers;
}

CCrashHandler::~CCrashHandler()
{
    if (--g_iHandlers > 0)
        return;
    StopWatcher();
    for (int i = 1; i < NSIG; ++i)
        if (g_afSaved[i])
        {
            ::sigaction(i, &g_aPrevious[i], nullptr);
            g_afSaved[i] = false;
        }
    if (g_pfnPreviousTerminate)
        std::set_terminate(g_pfnPreviousTerminate);
    // Set even when null, which is the ordinary state in which operator new throws. A null
    // terminate handler above only means that none was saved.
    std::set_new_handler(g_pfnPreviousNew);
    g_pfnPreviousTerminate = nullptr;
    g_pfnPreviousNew = nullptr;
    g_fCloseTaken.store(false);
}

void CCrashHandler::InstallProcessHandlers()
{
    // A folder set earlier through SetProgramFolder is kept.
    if (g_szLogFolder[0] == '\0')
        SetProgramFolder(GetProgramFileSpec().GetFolder());
    // The texts are fetched and converted now, since both may allocate. What is shown after a
    // failure is their state at this call.
    CopyText(g_szStoppedText, s_cText, ToUtf8(CStr(eStoppedText).Text()).c_str());
    CopyText(g_szNoDumpFileText, s_cText, ToUtf8(CStr(eNoDumpFileText).Text()).c_str());
    CopyText(g_szDumpFailedText, s_cText, ToUtf8(CStr(eDumpFailedText).Text()).c_str());
    RefreshUtcOffset();
    // The first backtrace loads the unwinder, which allocates: not after a fault.
    void* apFrames[4];
    ::backtrace(apFrames, 4);

    // On a second call the handler found is our own; saving it would make the destructor install
    // it again.
    std::new_handler const pfnNew = std::set_new_handler(&OnNoMemory);
    if (pfnNew != &OnNoMemory)
        g_pfnPreviousNew = pfnNew;

    struct sigaction fatal
    {
    };
    fatal.sa_sigaction = &OnFatalSignal;
    // SA_SIGINFO hands over the fault's details and the registers. The full mask keeps other
    // signals from interrupting the dump.
    fatal.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigfillset(&fatal.sa_mask);
    Install(SIGABRT, fatal);

    // Comes before the close signals are installed, so that their handler finds the pipe. Until
    // SetCloseRequest is called, such a signal still ends the process as before.
    StartWatcher();
    struct sigaction close
    {
    };
    close.sa_handler = &OnCloseSignal;
    // System calls that a close signal interrupts are restarted where the system allows it, so the
    // rest of the program need not expect EINTR from them.
    close.sa_flags = SA_RESTART;
    ::sigemptyset(&close.sa_mask);
    for (int iSignal : s_aiCloseSignals)
    {
        // A signal the program was started to ignore (nohup, a background job) stays so.
        struct sigaction current
        {
        };
        if (::sigaction(iSignal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        Install(iSignal, close);
    }
}

void CCrashHandler::InstallThreadHandlers()
{
    // The terminate handler and the signal actions hold for the whole process, but the alternate
    // stack below belongs to the calling thread. Each thread that is to survive a stack overflow
    // long enough for a dump has to call this itself.
    std::terminate_handler const pfnTerminate = std::set_terminate(&OnTerminate);
    if (pfnTerminate != &OnTerminate)
        g_pfnPreviousTerminate = pfnTerminate;

    // A thread keeps an alternate stack as large as ours (the sanitizers give the main
    // thread a smaller one); ours lives as long as the thread.
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 &&
        ((current.ss_flags & SS_DISABLE) != 0 || current.ss_size < s_cAltStack))
    {
        void* const p = ::mmap(nullptr, s_cAltStack, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED)
        {
            stack_t stack{};
            stack.ss_sp = p;
            stack.ss_size = s_cAltStack;
            if (::sigaltstack(&stack, nullptr) != 0)
                ::munmap(p, s_cAltStack);
        }
    }

    struct sigaction fatal
    {
    };
    fatal.sa_sigaction = &OnFatalSignal;
    // Without SA_ONSTACK the handler would run on the failing thread's normal stack, and the
    // alternate one set up above would go unused.
    fatal.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigfillset(&fatal.sa_mask);
    for (int iSignal : s_aiFatalSignals)
        Install(iSignal, fatal);
}

void CCrashHandler::WriteMiniDump(SExceptionInfo const& info)
{
    // Holds the longest case: a folder of 4095 characters, the slash, a name of at most 47 and the
    // terminator make 4144 of the 4160 bytes.
    char szPath[s_cPath + 64];
    CBufferText path(szPath, sizeof szPath);
    path.Add(g_szLogFolder);
    ::mkdir(g_szLogFolder, 0755);
    path.Add('/');
    char szName[48];
    TLocalClock const pfnClock = g_pfnClock.load();
    FormatDumpName(pfnClock ? pfnClock() : SystemLocalClock(), szName, sizeof szName);
    path.Add(szName);

    // Read at the time of the failure, so the variable's current value counts, not the one at
    // install.
    std::uint32_t const uType = ParseDumpType(FindDumpTypeVariable());
    // Replaces an earlier dump of the same minute; never follows a link put in its place.
    int const fd =
        ::open(szPath, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    {
        // In a block of its own, so that the destructor flushes the line before ShowText starts a
        // program and waits for it.
        CFdWriter err(STDERR_FILENO);
        err.Text(program_invocation_short_name ? program_invocation_short_name : "program");
        err.Text(": fatal error (");
        err.Text(info.m_iSignal     ? SignalName(info.m_iSignal)
                 : info.m_pszReason ? info.m_pszReason
                                    : "no reason given");
        err.Text("); dump ");
        err.Text(fd >= 0 ? szPath : "not written");
        err.Char('\n');
    }
    if (fd < 0)
        ShowText(g_szNoDumpFileText);
    else
    {
        if (!WriteDump(fd, info, uType))
            ShowText(g_szDumpFailedText);
        ::close(fd);
    }
    // Shown in either case; when the dump failed, the person first reads why and then this text.
    ShowText(g_szStoppedText);
}

void CCrashHandler::SetProgramFolder(CStr const& sFolder)
{
    CFileSpec folder;
    folder.SetFolder(sFolder);
    std::string sLog = folder.GetNativeFolder();
    // Trailing slashes go, but a lone "/" stays: "/opt/app/" gives "/opt/app/Log" and "/" gives
    // "/Log".
    while (sLog.size() > 1 && sLog.back() == '/')
        sLog.pop_back();
    sLog += sLog == "/" ? "Log" : "/Log";
    // A path too long for the buffer is ignored and the previous folder stays; cut short, it would
    // name some other folder.
    if (sLog.size() < s_cPath)
        CopyText(g_szLogFolder, s_cPath, sLog.c_str());
}

void CCrashHandler::SetMessageProgram(std::string const& sProgram)
{
    // Must be the program's full path, since execve does not search PATH. An empty string goes
    // back to stderr; one that is too long changes nothing.
    if (sProgram.size() < s_cPath)
        CopyText(g_szMessageProgram, s_cPath, sProgram.c_str());
}

void CCrashHandler::SetClock(TLocalClock pfnClock)
{
    // The function is called on the failing thread, possibly inside a signal handler, so it must
    // not allocate or lock. It returns local time in seconds since 1970; null goes back to the
    // system's clock.
    g_pfnClock.store(pfnClock);
}

void CCrashHandler::FormatDumpName(std::int64_t iLocalSeconds, char* pszBuffer, std::size_t cBuffer)
{
    // Days to the civil date of the proleptic Gregorian calendar, counted in eras of
    // 400 years from 0000-03-01, so that the leap day ends each counted year.
    std::int64_t iDays = iLocalSeconds / 86400;
    std::int64_t iSeconds = iLocalSeconds % 86400;
    // Division rounds towards zero, so times before 1970 need correcting: -1 gives day 0 and
    // second -1, which become day -1 and second 86399, the last one of 1969.
    if (iSeconds < 0)
    {
        iSeconds += 86400;
        --iDays;
    }
    // Shifts the day count from 1970-01-01 to 0000-03-01. As an example, 951829500 is day 11016
    // and second 47100, so z is 730484.
    std::int64_t const z = iDays + 719468;
    // A negative z is moved down first, so that the division rounds towards the earlier era. The
    // example gives era 4 and leaves doe 146096, the last day of its 400 years.
    std::int64_t const era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t const doe = z - era * 146097;
    // Takes out the leap days before dividing by 365: (146096 - 100 + 4 - 1) / 365 is 399. Without
    // the last term, that final leap day would be counted into a year 400.
    std::int64_t const yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t const doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, in a pattern of 153 days per five months. Day 365 of the year
    // gives mp 11, which starts at day 337, so iDay is 29.
    std::int64_t const mp = (5 * doy + 2) / 153;
    std::int64_t const iDay = doy - (153 * mp + 2) / 5 + 1;
    // Turns the month back to January as 1: 11 becomes 2. January and February belong to the next
    // calendar year, so the example ends as 2000, and the name is
    // "log_13.05_February-29-2000.dmp".
    std::int64_t const iMonth = mp < 10 ? mp + 3 : mp - 9;
    std::int64_t const iYear = yoe + era * 400 + (iMonth <= 2 ? 1 : 0);

    CBufferText name(pszBuffer, cBuffer);
    name.Add("log_");
    name.AddNumber(iSeconds / 3600, 2);
    name.Add('.');
    name.AddNumber(iSeconds / 60 % 60, 2);
    name.Add('_');
    name.Add(s_apszMonths[iMonth - 1]);
    name.Add('-');
    name.AddNumber(iDay, 2);
    name.Add('-');
    name.AddNumber(iYear, 4);
    name.Add(".dmp");
}

std::uint32_t CCrashHandler::ParseDumpType(char const* pszName)
{
    // Only the names in the table count, spelled exactly; a number such as "0x0" falls through to
    // the default.
    if (pszName)
        for (SDumpType const& type : s_aDumpTypes)
            if (SameText(type.m_pszName, pszName))
                return type.m_uValue;
    return s_uDefaultDumpType;
}

void CCrashHandler::SetCloseRequest(std::function<void()> fnClose)
{
    SWatcher& watcher = Watcher();
    std::lock_guard<std::mutex> const lock(watcher.m_mutex);
    watcher.m_fnClose = std::move(fnClose);
    // Stays set also when the function given is empty: a close signal is then remembered as
    // pending instead of ending the process.
    g_fCloseTaken.store(true);
    if (watcher.m_fnClose && watcher.m_fPending)
    {
        watcher.m_fPending = false;
        // The remembered request is answered here, on the caller's thread and under the lock;
        // later ones are answered on the watcher thread.
        watcher.m_fnClose();
    }
}
