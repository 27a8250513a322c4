// CScrProcess: the interpreter of a module's service-test script, and CScrProcessMon, the
// watchers it tells about its life cycle (recorded data, recording task, the script control
// and the module's step logger). So far the interpreter holds its identity, its watchers
// and the program it is given; running the program is added with the script
// engine, which calls the Notify operations from its start, end marker, end, done and step
// handling.
#pragma once

#include <cstdint>

class CScrProcess;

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

class CScrProcess
{
public:
    enum : std::uint16_t
    {
        eMaxMonitors = 8
    };

    explicit CScrProcess(unsigned long ulId);
    virtual ~CScrProcess() { SetScript(nullptr, 0, false); }
    CScrProcess(CScrProcess const&) = delete;
    CScrProcess& operator=(CScrProcess const&) = delete;

    // Into the first free slot; a ninth watcher is not told anything.
    void Add(CScrProcessMon* pMonitor);
    void Remove(CScrProcessMon* pMonitor);
    unsigned short GetID() const { return m_uiId; }

    // The program to run next; an owned one is freed (delete[]) when it is replaced.
    void SetScript(char* pProgram, unsigned long ulLength, bool fOwned)
    {
        if (m_fOwned)
            delete[] m_pProgram;
        m_pProgram = pProgram;
        m_ulLength = static_cast<std::uint32_t>(ulLength);
        m_fOwned = fOwned;
    }
    char const* GetScript() const { return m_pProgram; }
    unsigned long GetScriptLength() const { return m_ulLength; }

protected:
    void NotifyReset();
    void NotifyStart();
    void NotifyTerminate();
    void NotifyDone();
    void NotifyStep(unsigned short uiStep);

private:
    char* m_pProgram = nullptr;
    std::uint32_t m_ulLength = 0;
    bool m_fOwned = false;
    std::uint16_t m_uiId;
    CScrProcessMon* m_apMonitors[eMaxMonitors] = {};
};
