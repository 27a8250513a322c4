// CScrControl: the operator's side of a running script. It turns the event bits that the
// operator's commands set in the slot's event group (continue, skip, suspend, resume,
// cancel) into the results of the waits that the script's steps make, and keeps the
// external-wait and data-wait state that the status report shows the desktop program.
// CScrControlMon watchers hear of suspensions, resumptions and cancellations.
//
// It lives with the interpreter in the slot's shared task block. Its event setters run in
// both processes (the console process sets the bit for a wait to see at once, the control
// process again when it reads the command); its waits run in the control process only,
// where the event group's handler reads the key pipe meanwhile.
#pragma once

#include "eventgroup.h"
#include "scrprocess.h"
#include "tmtimer.h"

#include <cstdint>

class CScrControl;
class CScrLogMonitor;
class CScrRecData;
class CScrRecTask;

class CScrControlMon
{
public:
    virtual ~CScrControlMon() = default;
    virtual void OnSuspend(CScrControl*) {}
    virtual void OnResume(CScrControl*) {}
    virtual void OnCancel(CScrControl*) {}
};

class CScrControlCancel
{
public:
    virtual ~CScrControlCancel() = default;
    virtual void OnCancelWait(unsigned long ulArgument) = 0;
};

class CScrControl : public CScrProcessMon
{
public:
    enum EEvent : std::uint32_t
    {
        eEventSkip = 1u << 24,
        eEventSuspend = 1u << 25,
        eEventResume = 1u << 26,
        eEventCancel = 1u << 27,
        eEventContinue = 1u << 28
    };

    enum EResult : int
    {
        eWaitEnded = 0,   // time elapsed, continue received, or an event of the first mask
        eWaitSecond = 1,  // an event of the second mask
        eWaitTimeout = 2, // only where a time-out is not the normal end
        eWaitSkipped = 3,
        eWaitSuspended = 4, // inside WaitNoSuspend only
        eWaitCancelled = 5
    };

    enum : std::uint16_t
    {
        eMaxMonitors = 5
    };
    static constexpr std::uint32_t culForever = 0xFFFFFFFFu;

    CScrControl(CScrProcess* pProcess, CEventGroup& events);
    ~CScrControl() override;
    CScrControl(CScrControl const&) = delete;
    CScrControl& operator=(CScrControl const&) = delete;

    unsigned short GetID() const;
    CScrProcess* GetProcess() const { return m_pProcess; }
    CEventGroup& GetEvents() const { return *m_pEvents; }

    void SetLog(CScrLogMonitor* pLog) { m_pLog = pLog; }
    void SetRecData(CScrRecData* pData) { m_pRecData = pData; }
    void SetRecTask(CScrRecTask* pTask) { m_pRecTask = pTask; }
    CScrLogMonitor* GetLog() const { return m_pLog; }
    CScrRecData* GetRecData() const { return m_pRecData; }
    CScrRecTask* GetRecTask() const { return m_pRecTask; }

    // The operator's commands.
    void OnContinueExternal();
    void OnContinueExternalData(float fValue);
    void OnSkip();
    void OnSuspend();
    void OnResume();
    void OnCancel();

    void ClearEvents();
    void SetActive(bool fActive);

    void Add(CScrControlMon* pMonitor);
    void Remove(CScrControlMon* pMonitor);

    // A plain delay: 0 after the time, 3 when skipped, 5 when cancelled.
    virtual int Wait(CTimeInterval const& timeout);
    virtual int Wait(unsigned long ulFirst, unsigned long ulSecond, CTimeInterval const& timeout);
    int WaitNoSuspend(unsigned long ulFirst, unsigned long ulSecond, CTimeInterval const& timeout,
                      CTimeInterval* pRemaining);
    // Holds a suspended script until resume (0) or cancel (5). When nothing can come any
    // more (the key pipe is gone), the script is cancelled rather than left to go on.
    int WaitResume();
    void StartExternalWait(std::uint8_t ubKind, std::uint16_t uiCode);
    void StopExternalWait();
    int WaitExternal(std::uint8_t ubKind, std::uint16_t uiCode, CTimeInterval const& timeout);
    int WaitExternal(std::uint8_t ubKind, std::uint16_t uiCode);
    int WaitExternalData(std::uint16_t uiCode, float* pfValue);
    int WaitExternalData(std::uint16_t uiCode, double* pdValue);
    int WaitEvent(unsigned long ulFirst, unsigned long ulSecond, CTimeInterval const& timeout,
                  CScrControlCancel* pHandler, unsigned long ulArgument);

    bool IsActive() const { return m_fActive; }
    bool IsSuspended() const { return m_fSuspended; }
    std::uint16_t GetExternalWaitCounter() const { return m_uiExternalCounter; }
    bool IsExternalWait() const { return m_fExternalWait; }
    std::uint8_t GetExternalWaitKind() const { return m_ubExternalKind; }
    std::uint16_t GetExternalWaitCode() const { return m_uiExternalCode; }
    std::uint16_t GetDataWaitCounter() const { return m_uiDataCounter; }
    bool IsDataWait() const { return m_fDataWait; }
    std::uint16_t GetDataWaitCode() const { return m_uiDataCode; }
    float GetExternalData() const { return m_fExternalData; }
    bool IsChanged() const { return m_fChanged; }
    void ClearChanged() { m_fChanged = false; }

private:
    int WaitContinue(CTimeInterval const& timeout, float* pfValue);
    bool Retrieve(unsigned long ulMask, CTimeInterval const& timeout, unsigned long& ulFound);
    bool Report(unsigned long ulFound, unsigned long ulEvent);

    // As the interpreter's watcher.
    void OnStart(CScrProcess*) override;
    void OnTerminate(CScrProcess*) override;
    void OnReset(CScrProcess*) override;

    bool m_fActive = false;
    bool m_fSuspended = false;
    std::uint16_t m_uiExternalCounter = 0;
    bool m_fExternalWait = false;
    std::uint8_t m_ubExternalKind = 0;
    std::uint16_t m_uiExternalCode = 0;
    std::uint16_t m_uiDataCounter = 0;
    bool m_fDataWait = false;
    std::uint16_t m_uiDataCode = 0;
    float m_fExternalData = 0;
    CEventGroup* m_pEvents;
    CScrProcess* m_pProcess;
    CScrLogMonitor* m_pLog = nullptr;
    CScrRecData* m_pRecData = nullptr;
    CScrRecTask* m_pRecTask = nullptr;
    bool m_fChanged = true;
    CScrControlMon* m_apMonitors[eMaxMonitors] = {};
};
