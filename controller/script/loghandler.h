// ILogHandler: where the measuring code of a module slot sends the short messages that the
// desktop program reads from the slot's log: a code, with or without one 16-bit value.
// CFrontEndLogHandler writes them as front-end records (source 7) into the script log ring
// of the slot's script system, where the desktop program's log requests find them.
//
// The analyzer and the script steps of a slot hold a pointer to the slot's one handler,
// which the control process owns for its whole life.
#pragma once

#include "scrsystemarm.h"

#include <cstdint>

class ILogHandler
{
public:
    virtual void SendLogMessage(std::uint16_t uiCode) = 0;
    virtual void SendLogMessage(std::uint16_t uiCode, unsigned short uiValue) = 0;
    virtual void ClearMessages() = 0;
    virtual ~ILogHandler() = default;
};

class CFrontEndLogHandler : public ILogHandler
{
public:
    enum : std::uint16_t
    {
        eSourceFrontEnd = 7
    };

    explicit CFrontEndLogHandler(CScrSystemArm& rSystem) : m_rSystem(rSystem) {}

    void SendLogMessage(std::uint16_t uiCode) override { Store(uiCode, false, 0); }
    void SendLogMessage(std::uint16_t uiCode, unsigned short uiValue) override
    {
        Store(uiCode, true, uiValue);
    }
    void ClearMessages() override { m_rSystem.GetLog().ClearAllMessages(); }

private:
    void Store(std::uint16_t uiCode, bool fValue, unsigned short uiValue)
    {
        CScrLogMonitor& log = m_rSystem.GetLog();
        CScrLogRecord record = log.GetNextLog(fValue ? 1 : 0);
        if (record.IsValid())
        {
            record.SetTime(0);
            record.SetCode(uiCode);
            record.SetSource(eSourceFrontEnd);
            record.SetScriptFlag(0);
            if (fValue)
                record.SetWord(0, uiValue);
        }
        // The ring's semaphore is held from GetNextLog on, valid record or not.
        log.StoreNextLog();
    }

    CScrSystemArm& m_rSystem;
};
