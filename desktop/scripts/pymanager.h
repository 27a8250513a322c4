// The interpreter thread of the report scripts: one embedded interpreter, started on a
// thread of its own at the manager's first use and never finalised, that runs jobs one at a
// time in the order they were queued. Every Python call of the program is made on that
// thread; the main thread only queues jobs and waits for them.
#pragma once

#include "cstr.h"
#include "nthread.h"

#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CReport;

// The interpreter, numpy or scipy is missing.
inline constexpr unsigned int s_uNotUsableText = 1770;

// A job of the interpreter thread; the queue and the caller each hold a reference.
class CPyScriptBase
{
public:
    CPyScriptBase();
    virtual ~CPyScriptBase();
    CPyScriptBase(CPyScriptBase const&) = delete;
    CPyScriptBase& operator=(CPyScriptBase const&) = delete;

    // On the interpreter thread; true on success.
    virtual bool Run() = 0;
    virtual void OnSucceeded() {}
    virtual void OnFailed() {}
    // The interpreter could not be started: the job is failed without Run.
    virtual void OnNoInterpreter(std::wstring const& /*sWhy*/) {}

    // Held while the job reads its inputs or writes its results on the interpreter thread.
    NThread::CMutex* m_pMutex;
};

class CPyManager : public NThread::CDetachedThread
{
public:
    static CPyManager& Instance();
    // Whether Instance was ever called: the thread exists.
    static bool IsBuilt();

    void QueueScript(std::shared_ptr<CPyScriptBase> pJob);

    // The interpreter's home, kept once (the main frame sets it).
    static void SetPythonFolder(CStr const& sFolder);
    static CStr const& GetPythonFolder();
    // The module search path: the setting "PythonPath" (section "private", entries joined by
    // ":") of the settings file, by default Debian's standard library, dist-packages and
    // lib-dynload folders. Read on the main thread before the interpreter starts.
    static void ReadSettings(std::string const& sIniFile);
    static void SetModulePaths(std::vector<std::string> const& lstPaths);
    static std::vector<std::string> GetModulePaths();
    static std::vector<std::string> DefaultModulePaths();
    // numpy/ and scipy/ in the second entry of the search path.
    static bool IsPythonUsable();

    // Raises in the script of that job, if it is still the one running, at its next check.
    void Interrupt(std::shared_ptr<CPyScriptBase> const& pJob);
    // Takes the job out of the queue when it has not started: true when it was there.
    bool Withdraw(std::shared_ptr<CPyScriptBase> const& pJob);
    bool IsCurrent(std::shared_ptr<CPyScriptBase> const& pJob) const;
    // The caller gave up on the running job: until it ends, no other job is taken.
    void Abandon(std::shared_ptr<CPyScriptBase> const& pJob);
    bool IsHeldByAbandonedJob() const;
    // Jobs queued and not yet ended.
    bool IsIdle() const;

    int Run() override;

    // Tests hold the thread before the interpreter starts; called on the thread.
    using TStartHook = void (*)();
    static void SetStartHook(TStartHook pfnHook);

private:
    CPyManager();
    ~CPyManager() override;
    bool StartInterpreter(std::wstring& sError);
    static int RaiseStop(void* pArg);

    struct SQueue
    {
        mutable NThread::CMutex m_mutex;
        NThread::CCountingSemaphore m_semJobs{0, 0};
        std::list<std::shared_ptr<CPyScriptBase>> m_lstJobs;
        std::shared_ptr<CPyScriptBase> m_pCurrent;
        std::shared_ptr<CPyScriptBase> m_pAbandoned;
    };
    SQueue* m_pQueue;
    // The job a pending stop is meant for; the stop does nothing to any other.
    std::atomic<CPyScriptBase*> m_pStopTarget{nullptr};
    std::atomic<bool> m_fInterpreterUp{false};
};

// Runs one job to its end on the main thread (the batch of user-defined reports): text 1770
// in the report when the interpreter is not usable; the job's error text in a message box.
// False when the job did not run.
class CUDRScript;
bool RunScriptAndWait(CReport& report, std::shared_ptr<CUDRScript> const& pJob);
