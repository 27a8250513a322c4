// CScrLogMonitor: follows one module's script log for its unit. It learns from the script
// channel which log numbers the module holds, asks for those it has not seen, hands each
// arriving record to the unit's handler, and keeps its place and the run's start as segment
// 1056 of the unit's state file, so that after a restart it goes on where it stopped. Log
// numbers are 16-bit and wrap: a range [first, next) past 65535 goes on from 0.
//
// Stored form (version 1, 27 bytes with the version byte): u16 first, u16 next, u16 wanted,
// u16 start known, SDateTime start (18 bytes).
//
// CScrLogMonitorScriptCom is the monitor's observer on the channel and the sink of its log
// requests. A link reset gives a pending request up: the monitor then asks again.
#pragma once

#include "coordsubset.h"
#include "datetime.h"
#include "scrcommtransport.h"
#include "scrscriptrecord.h"
#include "unitscriptlog.h"

#include <array>
#include <cstdint>
#include <memory>

class CScrAnlScript;
class CScrLogMonitor;

class CScrLogMonitorScriptCom : public CScrDataNotify
{
public:
    CScrLogMonitorScriptCom(CScrCommTransport* pEndpoint, CScrLogMonitor& monitor)
        : CScrDataNotify(pEndpoint), m_Monitor(monitor)
    {
    }
    void OnLogRange(std::uint16_t uiFirst, std::uint16_t uiNext) override;
    void OnLogRecord(char const* pRecord) override;
    void OnLogDone() override;
    void OnLogGivenUp() override;
    bool RequestLog(std::uint16_t uiFirst);

private:
    CScrLogMonitor& m_Monitor;
};

class CScrLogMonitor : public CCoordSubset, public CUnitScriptLog, public CScrScriptRecord
{
public:
    CScrLogMonitor(std::shared_ptr<CScrCommTransport> pScript,
                   std::shared_ptr<CInstSystemContext> pOwner, TScriptLogHandler handler);
    ~CScrLogMonitor() override;

    // The factory the unit's instrument system makes its monitor with.
    static std::unique_ptr<CUnitScriptLog> Create(std::shared_ptr<CScrCommTransport> pScript,
                                                  std::shared_ptr<CInstSystemContext> pOwner,
                                                  TScriptLogHandler handler);

    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(eSegment); }
    void Clear() override;
    std::uint32_t GetSize() override { return 27; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    // CUnitScriptLog
    void SetSampleLog(std::weak_ptr<CSampleLog> pLog) override { m_wpRunLog = std::move(pLog); }
    void BeginRun(SDateTime const& start) override;
    void PostLogMessage(CStr const& sText) override;
    void WriteRunLog(std::uint32_t ulMs, CStr const& sText) override;
    void AddLogEntry(std::uint32_t uiTarget, std::uint32_t ulMs, CStr const& sText) override;
    bool GetStepText(std::uint16_t uiStep, CStr& sText) const override;
    CScrScriptRecord* GetScriptRecord() override { return this; }
    void Attach() override { m_Observer.Attach(); }
    void Detach() override { m_Observer.Detach(); }

    // CScrScriptRecord
    void StartRun(TTime64 tStart) override;
    void EndRun() override;

    void SetScript(CScrAnlScript const* pScript) { m_pScript = pScript; }
    void SetLogTarget(std::uint32_t uiTarget, std::weak_ptr<CSampleLog> pLog);
    SDateTime GetEntryTime(std::uint32_t ulMs) const;

    void OnLogNumbers(std::uint16_t uiFirst, std::uint16_t uiNext);
    void OnLogData(char const* pRecord);
    void OnLogDataEnd();
    void OnLogGivenUp();

    std::uint16_t GetFirst() const { return m_uiFirst; }
    std::uint16_t GetNext() const { return m_uiNext; }
    std::uint16_t GetWanted() const { return m_uiWanted; }
    bool IsOutstanding() const { return m_fOutstanding; }
    bool IsStartKnown() const { return m_uiStartKnown != 0; }

private:
    void CheckRequest();
    void SavePlace();

    std::uint16_t m_uiFirst = 0;
    std::uint16_t m_uiNext = 0;
    std::uint16_t m_uiWanted = 0;
    std::uint16_t m_uiStartKnown = 0;
    SDateTime m_Start;
    std::shared_ptr<CInstSystemContext> m_pOwner;
    std::shared_ptr<CScrCommTransport> m_pChannel;
    CScrAnlScript const* m_pScript = nullptr;
    std::weak_ptr<CSampleLog> m_wpRunLog;
    std::array<std::weak_ptr<CSampleLog>, eTargets> m_awpTargets;
    TScriptLogHandler m_Handler;
    bool m_fRequested = false;
    bool m_fOutstanding = false;
    CScrLogMonitorScriptCom m_Observer;
};
