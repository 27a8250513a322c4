// CUnitScriptLog: the monitor of a unit's script log as the unit and its runs see it. It
// follows the module's log on the script channel and hands every record to the unit's
// handler, which turns it into text (FormatScriptLogRecord) and routes it through the
// monitor's three outputs: the message window, the run's log and the log documents. The
// service tests make it (their factory, installed at start-up); without one a unit has
// none. The instrument system owns it for the unit's lifetime.
//
// CInstSystemContext: what the monitor knows of its unit: the unit's name, the unit's state
// file that keeps the monitor's place, and whether the whole log is to be read.
//
// Log record: 0 u16 length, 2 u16 number, 4 u32 time (ms since the run started, 0 when
// not known), 8 u16 code, 10 u16 flags (bit 0 the first log document, bit 1 the message
// window, bit 2 the run log), 12 u16 kind (0 a plain text, 1 a text with the values), 14
// unused, then f32 values.
#pragma once

#include "cstr.h"
#include "datetime.h"
#include "filespec.h"

#include <cstdint>
#include <functional>
#include <memory>

class CSampleLog;
class CScrCommTransport;
class CScrScriptRecord;

class CInstSystemContext
{
public:
    CInstSystemContext(CStr sName, CFileSpec stateFile, bool fWholeLog = false)
        : m_sName(std::move(sName)), m_StateFile(std::move(stateFile)), m_fWholeLog(fWholeLog)
    {
    }
    CStr const& GetName() const { return m_sName; }
    CFileSpec const& GetStateFile() const { return m_StateFile; }
    bool IsWholeLogWanted() const { return m_fWholeLog; }

private:
    CStr m_sName;
    CFileSpec m_StateFile;
    bool m_fWholeLog;
};

class CUnitScriptLog
{
public:
    enum : std::uint16_t
    {
        eSegment = 1056,
        eTargets = 12
    };

    virtual ~CUnitScriptLog() = default;

    // The run's log (a sample's log); null drops it.
    virtual void SetSampleLog(std::weak_ptr<CSampleLog> pLog) = 0;
    // An analysis starts at that time: the records' times count from it.
    virtual void BeginRun(SDateTime const& start) = 0;
    // Text 2185 with the unit's name and the text, as a unique message.
    virtual void PostLogMessage(CStr const& sText) = 0;
    virtual void WriteRunLog(std::uint32_t ulMs, CStr const& sText) = 0;
    virtual void AddLogEntry(std::uint32_t uiTarget, std::uint32_t ulMs, CStr const& sText) = 0;
    // The line of the running script's step; false when the monitor has no step list.
    virtual bool GetStepText(std::uint16_t uiStep, CStr& sText) const = 0;
    // What the script channel tells of a service-test run's start and end.
    virtual CScrScriptRecord* GetScriptRecord() = 0;
    // The monitor's observer on the script channel.
    virtual void Attach() = 0;
    virtual void Detach() = 0;
};

enum : unsigned int
{
    eScriptLogTextBase = 30060,
    eScriptLogMessageText = 2185,
    eScriptLogStepCode = 18
};

// Turns one record into text and routes it by its flag bits.
void FormatScriptLogRecord(char const* pRecord, CUnitScriptLog& monitor);

using TScriptLogHandler = std::function<void(char const* pRecord, CUnitScriptLog& monitor)>;
using TScriptLogFactory = std::unique_ptr<CUnitScriptLog> (*)(
    std::shared_ptr<CScrCommTransport> pScript, std::shared_ptr<CInstSystemContext> pContext,
    TScriptLogHandler handler);
void SetScriptLogFactory(TScriptLogFactory pfn);
TScriptLogFactory GetScriptLogFactory();
