// CInstLog: a unit's instrument log, made for the unit by CreateInstLog and shared by the
// unit's instrument system and whoever writes to it. So far it keeps the message entries it
// is given, in order; files, pruning and its view come with the log's own windows.
#pragma once

#include "cstr.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

class CInstUnitIf;

class CInstLog
{
public:
    struct SEntry
    {
        CStr m_sText;
        std::time_t m_Time = 0;
        std::uint32_t m_uFlags = 0;
    };

    explicit CInstLog(CInstUnitIf const& unit);
    virtual ~CInstLog() = default;
    CInstLog(CInstLog const&) = delete;
    CInstLog& operator=(CInstLog const&) = delete;

    virtual void AddMessageEntry(CStr const& sText, std::time_t time, std::uint32_t uFlags);
    std::vector<SEntry> const& GetEntries() const { return m_entries; }
    CStr const& GetSerial() const { return m_sSerial; }

private:
    CStr m_sSerial;
    std::vector<SEntry> m_entries;
};

std::shared_ptr<CInstLog> CreateInstLog(CInstUnitIf const& unit);
