#include "spcdata.h"

#include "numstored.h"
#include "spcvariable.h"
#include "storedform.h"

#include <istream>
#include <ostream>

CSPCData::CSPCData() : m_Time(TTime64(0)) {}

CSPCData::CSPCData(CFileSpec const& file) : m_Time(TTime64(0)), m_File(file) {}

CSPCData::~CSPCData() = default;

void CSPCData::Clear()
{
    m_Time.Clear();
    m_mapValues.clear();
}

std::uint32_t CSPCData::GetSize()
{
    return 21 + static_cast<std::uint32_t>(m_sText.GetStoredSize()) + m_File.GetSize() +
           10 * static_cast<std::uint32_t>(m_mapValues.size());
}

std::int16_t CSPCData::ReadBody(std::istream& is)
{
    m_Time.Read(is);
    m_sText.Read(is);
    if (!is.good() || m_File.ReadBody(is) == 0)
        return 0;
    m_mapValues.clear();
    std::uint16_t uwCount = 0;
    if (!NStored::ReadU16(is, uwCount))
        return 0;
    for (std::uint16_t uw = 0; uw < uwCount; ++uw)
    {
        std::uint16_t uwId = 0;
        double dValue = 0;
        if (!NStored::ReadU16(is, uwId) || !NNumStored::ReadLE(is, dValue))
            return 0;
        m_mapValues[uwId] = dValue;
    }
    return is.good() ? 1 : 0;
}

std::int16_t CSPCData::WriteBody(std::ostream& os)
{
    m_Time.Write(os);
    m_sText.Write(os);
    m_File.WriteBody(os);
    NStored::WriteU16(os, static_cast<std::uint16_t>(m_mapValues.size()));
    for (auto const& [uwId, dValue] : m_mapValues)
    {
        NStored::WriteU16(os, uwId);
        NNumStored::WriteLE(os, dValue);
    }
    return os.good() ? 1 : 0;
}

void CSPCData::SetValue(CBaseSPCVariable const& variable, double dValue)
{
    SetValue(variable.GetId(), dValue);
}

void CSPCData::SetValue(std::uint16_t uwId, double dValue)
{
    if (uwId != 0)
        m_mapValues[uwId] = dValue;
}

std::pair<bool, double> CSPCData::GetValue(CBaseSPCVariable const& variable) const
{
    return GetValue(variable.GetId());
}

std::pair<bool, double> CSPCData::GetValue(std::uint16_t uwId) const
{
    auto const it = m_mapValues.find(uwId);
    if (it == m_mapValues.end())
        return {false, 0.0};
    return {true, it->second};
}

TTime64 CSPCData::GetTime() const
{
    return m_Time.IsEmpty() ? 0 : m_Time.GetTime();
}

void CSPCData::SetTime(TTime64 tTime)
{
    m_Time.SetTime(tTime);
    m_Time.m_sDateText.Clear();
    m_Time.m_sTimeText.Clear();
    m_Time.m_sDateTimeText.Clear();
}
