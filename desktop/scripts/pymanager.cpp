#include <Python.h>

#include "pymanager.h"

#include "interpreterhome.h"
#include "profile.h"
#include "utf8.h"

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <thread>

namespace
{
std::mutex& PathMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}
std::vector<std::string>& Paths()
{
    static std::vector<std::string> s_lstPaths = CPyManager::DefaultModulePaths();
    return s_lstPaths;
}
std::atomic<CPyManager*> g_pManager{nullptr};
std::atomic<CPyManager::TStartHook> g_pfnStartHook{nullptr};

bool IsFolder(std::string const& sPath)
{
    struct stat st
    {
    };
    return ::stat(sPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::wstring StatusText(PyStatus const& status)
{
    std::string s = status.err_msg ? status.err_msg : "";
    if (status.func)
        s = std::string(status.func) + ": " + s;
    return FromUtf8(s);
}
} // namespace

CPyScriptBase::CPyScriptBase() : m_pMutex(new NThread::CMutex) {}

CPyScriptBase::~CPyScriptBase()
{
    delete m_pMutex;
}

CPyManager::CPyManager() : m_pQueue(new SQueue) {}

CPyManager::~CPyManager()
{
    delete m_pQueue;
}

CPyManager& CPyManager::Instance()
{
    // The manager and its thread live until the process ends; nothing waits for the thread
    // at exit, so nothing may destroy what it uses.
    static CPyManager* const s_pManager = []
    {
        auto* p = new CPyManager;
        g_pManager = p;
        p->Start(2, 0);
        return p;
    }();
    return *s_pManager;
}

bool CPyManager::IsBuilt()
{
    return g_pManager.load() != nullptr;
}

void CPyManager::QueueScript(std::shared_ptr<CPyScriptBase> pJob)
{
    NThread::CMutexLock const lock(m_pQueue->m_mutex);
    m_pQueue->m_lstJobs.push_back(std::move(pJob));
    m_pQueue->m_semJobs.Post();
}

void CPyManager::SetPythonFolder(CStr const& sFolder)
{
    SetInterpreterHome(sFolder);
}

CStr const& CPyManager::GetPythonFolder()
{
    return GetInterpreterHome();
}

std::vector<std::string> CPyManager::DefaultModulePaths()
{
    return {"/usr/lib/python3.11", "/usr/lib/python3/dist-packages",
            "/usr/lib/python3.11/lib-dynload"};
}

void CPyManager::ReadSettings(std::string const& sIniFile)
{
    std::optional<std::wstring> const value =
        NProfile::ReadValue(sIniFile, L"private", L"PythonPath");
    if (!value)
        return;
    std::vector<std::string> lst;
    std::string const s = ToUtf8(*value);
    std::size_t uiStart = 0;
    while (uiStart <= s.size())
    {
        std::size_t const uiEnd = std::min(s.find(':', uiStart), s.size());
        lst.push_back(s.substr(uiStart, uiEnd - uiStart));
        uiStart = uiEnd + 1;
    }
    SetModulePaths(lst);
}

void CPyManager::SetModulePaths(std::vector<std::string> const& lstPaths)
{
    std::lock_guard<std::mutex> const lock(PathMutex());
    Paths() = lstPaths;
}

std::vector<std::string> CPyManager::GetModulePaths()
{
    std::lock_guard<std::mutex> const lock(PathMutex());
    return Paths();
}

bool CPyManager::IsPythonUsable()
{
    std::vector<std::string> const lst = GetModulePaths();
    if (lst.size() < 2 || lst[1].empty())
        return false;
    std::string const sSite = lst[1] + "/";
    return IsFolder(sSite + "scipy/") && IsFolder(sSite + "numpy/");
}

bool CPyManager::StartInterpreter(std::wstring& sError)
{
    // The malloc allocator lets the sanitizers see the interpreter's memory.
    PyPreConfig preconfig;
    PyPreConfig_InitIsolatedConfig(&preconfig);
    preconfig.allocator = PYMEM_ALLOCATOR_MALLOC;
    preconfig.utf8_mode = 1;
    PyStatus status = Py_PreInitialize(&preconfig);
    if (PyStatus_Exception(status))
    {
        sError = StatusText(status);
        return false;
    }
    // The frames' data stacks come from the arena allocator: from malloc too, so that the
    // leak check sees the references they hold.
    PyObjectArenaAllocator arenas{nullptr,
                                  [](void*, std::size_t uiSize) { return std::malloc(uiSize); },
                                  [](void*, void* p, std::size_t) { std::free(p); }};
    PyObject_SetArenaAllocator(&arenas);
    // No environment, no user site, no signal handlers: the program's settings only.
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    config.install_signal_handlers = 0;
    config.user_site_directory = 0;
    config.site_import = 0;
    config.write_bytecode = 0;
    status = PyConfig_SetString(&config, &config.program_name, L"");
    config.module_search_paths_set = 1;
    for (std::string const& sPath : GetModulePaths())
    {
        if (PyStatus_Exception(status))
            break;
        status = PyWideStringList_Append(&config.module_search_paths, FromUtf8(sPath).c_str());
    }
    if (!PyStatus_Exception(status))
        status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status))
    {
        sError = StatusText(status);
        return false;
    }
    // numpy loads before the first job: a stop meant for a job never lands inside its
    // import, which would leave it half made for the rest of the session.
    PyObject* pNumpy = PyImport_ImportModule("numpy");
    Py_XDECREF(pNumpy);
    PyErr_Clear();
    return true;
}

int CPyManager::RaiseStop(void* pArg)
{
    auto* pManager = static_cast<CPyManager*>(pArg);
    // m_pCurrent changes on this thread only.
    CPyScriptBase* pTarget = pManager->m_pQueue->m_pCurrent.get();
    if (!pTarget || !pManager->m_pStopTarget.compare_exchange_strong(pTarget, nullptr))
        return 0;
    PyErr_SetString(PyExc_KeyboardInterrupt, "The script was stopped.");
    return -1;
}

void CPyManager::Interrupt(std::shared_ptr<CPyScriptBase> const& pJob)
{
    // Without an interpreter a job ends by itself at once.
    if (!m_fInterpreterUp)
        return;
    m_pStopTarget = pJob.get();
    Py_AddPendingCall(&RaiseStop, this);
    // A pending call queued from a thread without the interpreter does not alert the running
    // script; a thread that asks for the interpreter lock does: the script's thread hands the
    // lock over, takes it back and then sees the call. The asking thread waits for the lock
    // in place of the main thread, which goes on.
    std::thread(
        []
        {
            PyGILState_STATE const state = PyGILState_Ensure();
            PyGILState_Release(state);
        })
        .detach();
}

void CPyManager::Abandon(std::shared_ptr<CPyScriptBase> const& pJob)
{
    NThread::CMutexLock const lock(m_pQueue->m_mutex);
    if (m_pQueue->m_pCurrent == pJob)
        m_pQueue->m_pAbandoned = pJob;
    m_pQueue->m_lstJobs.remove(pJob);
}

bool CPyManager::Withdraw(std::shared_ptr<CPyScriptBase> const& pJob)
{
    NThread::CMutexLock const lock(m_pQueue->m_mutex);
    std::size_t const uiBefore = m_pQueue->m_lstJobs.size();
    m_pQueue->m_lstJobs.remove(pJob);
    return m_pQueue->m_lstJobs.size() != uiBefore;
}

bool CPyManager::IsCurrent(std::shared_ptr<CPyScriptBase> const& pJob) const
{
    NThread::CMutexLock const lock(m_pQueue->m_mutex);
    return m_pQueue->m_pCurrent == pJob;
}

bool CPyManager::IsHeldByAbandonedJob() const
{
    NThread::CMutexLock const lock(m_pQueue->m_mutex);
    return m_pQueue->m_pAbandoned != nullptr;
}

bool CPyManager::IsIdle() const
{
    NThread::CMutexLock const lock(m_pQueue->m_mutex);
    return m_pQueue->m_lstJobs.empty() && !m_pQueue->m_pCurrent;
}

void CPyManager::SetStartHook(TStartHook pfnHook)
{
    g_pfnStartHook = pfnHook;
}

int CPyManager::Run()
{
    if (TStartHook const pfn = g_pfnStartHook.load())
        pfn();
    std::wstring sStartError;
    bool const fStarted = StartInterpreter(sStartError);
    // The lock is held only while a job runs.
    PyThreadState* pThreadState = fStarted ? PyEval_SaveThread() : nullptr;
    m_fInterpreterUp = fStarted;
    for (;;)
    {
        m_pQueue->m_semJobs.Wait();
        std::shared_ptr<CPyScriptBase> pJob;
        {
            NThread::CMutexLock const lock(m_pQueue->m_mutex);
            if (m_pQueue->m_lstJobs.empty())
                continue; // abandoned before it was taken
            pJob = m_pQueue->m_lstJobs.front();
            m_pQueue->m_lstJobs.pop_front();
            m_pQueue->m_pCurrent = pJob;
        }
        bool fOk = false;
        if (fStarted)
        {
            PyEval_RestoreThread(pThreadState);
            PyErr_Clear();
            // An exception that escaped a job would end this thread and every later job.
            try
            {
                fOk = pJob->Run();
            }
            catch (...)
            {
                fOk = false;
            }
            PyErr_Clear();
            pThreadState = PyEval_SaveThread();
        }
        else
        {
            pJob->OnNoInterpreter(sStartError);
        }
        NThread::CMutexLock const lock(m_pQueue->m_mutex);
        if (m_pQueue->m_pCurrent)
        {
            try
            {
                if (fOk)
                    m_pQueue->m_pCurrent->OnSucceeded();
                else
                    m_pQueue->m_pCurrent->OnFailed();
            }
            catch (...)
            {
            }
        }
        m_pQueue->m_pCurrent.reset();
        m_pQueue->m_pAbandoned.reset();
    }
}
