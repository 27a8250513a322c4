#include "scrscriptbase.h"

#include "scrprogram.h"
#include "storedform.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
std::uint32_t Pad8(std::uint32_t n)
{
    return (n + 7) & ~7u;
}

void PutF32(unsigned char* p, float f)
{
    std::uint32_t ul = 0;
    std::memcpy(&ul, &f, 4);
    NStored::PutU32(p, ul);
}

// The u16 fields of a control record's first eight bytes.
std::vector<unsigned char> Head(std::uint16_t a, std::uint16_t b = 0)
{
    std::vector<unsigned char> v(8, 0);
    NStored::PutU16(v.data(), a);
    NStored::PutU16(v.data() + 2, b);
    return v;
}

void AddSignals(std::vector<unsigned char>& v, std::uint16_t n, std::uint16_t const* puiSignals)
{
    for (std::uint16_t i = 0; i < n; ++i)
    {
        v.push_back(static_cast<unsigned char>(puiSignals[i]));
        v.push_back(static_cast<unsigned char>(puiSignals[i] >> 8));
    }
}
} // namespace

std::uint32_t ScrMilliseconds(double dMs)
{
    dMs = std::trunc(dMs);
    if (!(dMs > 0))
        return 0;
    if (dMs >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(dMs);
}

CScrScriptBase::CScrScriptBase(std::uint32_t ulSize)
    : m_pcBuffer(new char[ulSize]), m_ulSize(ulSize)
{
}

CScrScriptBase::~CScrScriptBase() = default;

std::unique_ptr<char[]> CScrScriptBase::TakeBuffer()
{
    return std::move(m_pcBuffer);
}

void CScrScriptBase::Append(std::uint32_t ulCode, std::uint32_t ulLength,
                            unsigned char const* pParams, std::uint32_t n)
{
    std::uint64_t const uiTotal = 8ull + ulLength;
    if (!m_pcBuffer || m_ulSize - m_ulPos <= uiTotal)
    {
        m_fOverflow = true;
        return;
    }
    auto* const p = reinterpret_cast<unsigned char*>(m_pcBuffer.get()) + m_ulPos;
    NStored::PutU32(p, ulCode);
    NStored::PutU32(p + 4, ulLength);
    if (n)
        std::memcpy(p + 8, pParams, n);
    std::memset(p + 8 + n, 0, ulLength - n);
    m_ulPos += static_cast<std::uint32_t>(uiTotal);
}

void CScrScriptBase::AddMark()
{
    Append(NScrStep::eMark, 0, nullptr, 0);
}

void CScrScriptBase::AddStepNumber(std::uint16_t uiStep)
{
    std::vector<unsigned char> const v = Head(uiStep);
    Append(NScrStep::eStepNumberQuiet, 8, v.data(), 8);
}

void CScrScriptBase::AddRepeatBegin(std::uint16_t uiCount)
{
    std::vector<unsigned char> const v = Head(uiCount);
    Append(NScrStep::eRepeatBegin, 8, v.data(), 8);
}

void CScrScriptBase::AddRepeatEnd()
{
    Append(NScrStep::eRepeatEnd, 0, nullptr, 0);
}

void CScrScriptBase::AddRepeatWhile(std::uint16_t uiMaxPasses, std::uint16_t uiCondition,
                                    void const* pParams, std::uint16_t n)
{
    std::vector<unsigned char> v = Head(uiMaxPasses, uiCondition);
    auto const* const pb = static_cast<unsigned char const*>(pParams);
    if (pb)
        v.insert(v.end(), pb, pb + n);
    else
        v.resize(v.size() + n, 0);
    Append(NScrStep::eCondRepeatBegin, 8 + Pad8(n), v.data(), static_cast<std::uint32_t>(v.size()));
}

void CScrScriptBase::AddRecordTables(std::uint16_t uiTables)
{
    std::vector<unsigned char> const v = Head(uiTables);
    Append(NScrStep::eRecordTables, 8, v.data(), 8);
}

void CScrScriptBase::AddSetupTable(std::uint16_t uiTable, std::uint16_t uiValues)
{
    std::vector<unsigned char> const v = Head(uiTable, uiValues);
    Append(NScrStep::eRecordSetupTable, 8, v.data(), 8);
}

void CScrScriptBase::AddStartRecording(std::uint16_t uiTable, std::uint32_t ulInterval,
                                       std::uint16_t n, std::uint16_t const* puiSignals)
{
    std::vector<unsigned char> v(8, 0);
    NStored::PutU32(v.data(), ulInterval);
    NStored::PutU16(v.data() + 4, uiTable);
    NStored::PutU16(v.data() + 6, n);
    AddSignals(v, n, puiSignals);
    Append(NScrStep::eStartRecording, 8 + Pad8(2u * n), v.data(),
           static_cast<std::uint32_t>(v.size()));
}

void CScrScriptBase::AddStopRecording()
{
    Append(NScrStep::eStopRecording, 0, nullptr, 0);
}

void CScrScriptBase::AddRecordNow(std::uint16_t uiTable, std::uint16_t n,
                                  std::uint16_t const* puiSignals)
{
    std::vector<unsigned char> v = Head(uiTable, n);
    AddSignals(v, n, puiSignals);
    Append(NScrStep::eRecordNow, 8 + Pad8(2u * n), v.data(), static_cast<std::uint32_t>(v.size()));
}

void CScrScriptBase::AddPressureNotStableRepeat(std::uint16_t uiMaxPasses,
                                                SScrPressureNotStable const& cond)
{
    unsigned char ab[8];
    PutF32(ab, cond.m_fRate);
    NStored::PutU16(ab + 4, cond.m_uiInterval);
    NStored::PutU16(ab + 6, cond.m_uiPoints);
    AddRepeatWhile(uiMaxPasses, 0, ab, 8);
}

void CScrScriptBase::ScriptBufferAppend(std::uint32_t ulWaitMs)
{
    unsigned char ab[4];
    NStored::PutU32(ab, ulWaitMs);
    Append(NScrStep::eModWaitTime, 4, ab, 4);
}

void CScrScriptBase::ScriptBufferAppend(std::uint8_t ubKind, std::uint16_t uiText)
{
    unsigned char ab[3];
    NStored::PutU16(ab, uiText);
    ab[2] = ubKind;
    Append(NScrStep::eModWaitOperator, 3, ab, 3);
}

void CScrScriptBase::ScriptBufferAppend(SScrWaitPressCondition const& wait)
{
    unsigned char ab[16];
    PutF32(ab, wait.m_fPressure);
    NStored::PutU32(ab + 4, wait.m_ulTimeLimit);
    NStored::PutU32(ab + 8, wait.m_ulLimited);
    NStored::PutU32(ab + 12, wait.m_ulRising);
    Append(NScrStep::eModWaitPressure, 16, ab, 16);
}

void CScrScriptBase::ScriptBufferAppend(SScrWaitPressStable const& wait)
{
    unsigned char ab[12];
    PutF32(ab, wait.m_fRate);
    NStored::PutU32(ab + 4, wait.m_ulTimeLimit);
    NStored::PutU32(ab + 8, wait.m_ulLimited);
    Append(NScrStep::eModWaitStable, 12, ab, 12);
}

void CScrScriptBase::ScriptBufferAppend(SScrSetValves const& valves)
{
    unsigned char ab[8];
    NStored::PutU32(ab, valves.m_ulOpen);
    NStored::PutU32(ab + 4, valves.m_ulClose);
    Append(NScrStep::eModSetValves, 8, ab, 8);
}
