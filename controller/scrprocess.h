// CScrProcess: the interpreter of a module's service-test script, and CScrProcessMon, the
// watchers it tells about its life cycle (recorded data, recording task, the script control
// and the module's step logger). So far the interpreter holds only its identity and its
// watchers; running a program is added with the script engine, which calls the Notify
// operations from its start, end marker, end, done and step handling.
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
    virtual ~CScrProcess() = default;
    CScrProcess(CScrProcess const&) = delete;
    CScrProcess& operator=(CScrProcess const&) = delete;

    // Into the first free slot; a ninth watcher is not told anything.
    void Add(CScrProcessMon* pMonitor);
    void Remove(CScrProcessMon* pMonitor);
    unsigned short GetID() const { return m_uiId; }

protected:
    void NotifyReset();
    void NotifyStart();
    void NotifyTerminate();
    void NotifyDone();
    void NotifyStep(unsigned short uiStep);

private:
    std::uint16_t m_uiId;
    CScrProcessMon* m_apMonitors[eMaxMonitors] = {};
};
