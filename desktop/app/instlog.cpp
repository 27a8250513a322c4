#include "instlog.h"

#include "instunitif.h"

CInstLog::CInstLog(CInstUnitIf const& unit) : m_sSerial(unit.GetSerial()) {}

void CInstLog::AddMessageEntry(CStr const& sText, std::time_t time, std::uint32_t uFlags)
{
    m_entries.push_back({sText, time, uFlags});
}

std::shared_ptr<CInstLog> CreateInstLog(CInstUnitIf const& unit)
{
    return std::make_shared<CInstLog>(unit);
}
