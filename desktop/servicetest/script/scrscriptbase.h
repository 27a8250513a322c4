// CScrScriptBase: the builder of the binary program a module's script engine runs. A
// program is records back to back with no header: u32 code, u32 parameter length, the
// parameters, little-endian and unaligned. A record is written only when the free space is
// strictly larger than it; one that does not fit sets the overflow flag and is left out,
// and later, smaller records may still go in. The script channel takes the buffer over.
#pragma once

#include <cstdint>
#include <memory>

struct SScrWaitPressCondition
{
    float m_fPressure = 0;
    std::uint32_t m_ulTimeLimit = 0; // ms
    std::uint32_t m_ulLimited = 0;
    std::uint32_t m_ulRising = 0;
};

struct SScrWaitPressStable
{
    float m_fRate = 0;
    std::uint32_t m_ulTimeLimit = 0; // ms
    std::uint32_t m_ulLimited = 0;
};

struct SScrSetValves
{
    std::uint32_t m_ulOpen = 0;
    std::uint32_t m_ulClose = 0;
};

struct SScrPressureNotStable
{
    float m_fRate = 0;              // per minute
    std::uint16_t m_uiInterval = 0; // s
    std::uint16_t m_uiPoints = 0;
};

// Milliseconds as the u32 the module takes, toward zero; what it cannot hold is capped (the
// wait editors allow more), and a negative or undefined time is 0.
std::uint32_t ScrMilliseconds(double dMs);

class CScrScriptBase
{
public:
    enum : std::uint32_t
    {
        eRunSize = 1024000,
        eMaxTables = 128
    };

    explicit CScrScriptBase(std::uint32_t ulSize);
    virtual ~CScrScriptBase();
    CScrScriptBase(CScrScriptBase const&) = delete;
    CScrScriptBase& operator=(CScrScriptBase const&) = delete;

    void AddMark();
    void AddStepNumber(std::uint16_t uiStep);
    void AddRepeatBegin(std::uint16_t uiCount);
    void AddRepeatEnd();
    void AddRepeatWhile(std::uint16_t uiMaxPasses, std::uint16_t uiCondition, void const* pParams,
                        std::uint16_t n);
    void AddRecordTables(std::uint16_t uiTables);
    void AddSetupTable(std::uint16_t uiTable, std::uint16_t uiValues);
    void AddStartRecording(std::uint16_t uiTable, std::uint32_t ulInterval, std::uint16_t n,
                           std::uint16_t const* puiSignals);
    void AddStopRecording();
    void AddRecordNow(std::uint16_t uiTable, std::uint16_t n, std::uint16_t const* puiSignals);
    void AddPressureNotStableRepeat(std::uint16_t uiMaxPasses, SScrPressureNotStable const& cond);

    void ScriptBufferAppend(std::uint32_t ulWaitMs);
    void ScriptBufferAppend(std::uint8_t ubKind, std::uint16_t uiText);
    void ScriptBufferAppend(SScrWaitPressCondition const& wait);
    void ScriptBufferAppend(SScrWaitPressStable const& wait);
    void ScriptBufferAppend(SScrSetValves const& valves);

    unsigned char const* GetBuffer() const
    {
        return reinterpret_cast<unsigned char const*>(m_pcBuffer.get());
    }
    std::uint32_t GetSize() const { return m_ulSize; }
    std::uint32_t GetPos() const { return m_ulPos; }
    bool IsOverflow() const { return m_fOverflow; }
    bool IsTooManyTables() const { return m_fTooManyTables; }
    void SetTooManyTables() { m_fTooManyTables = true; }
    // The program for the script channel; the builder holds none afterwards.
    std::unique_ptr<char[]> TakeBuffer();

private:
    // Header, then the n parameter bytes, then zeros up to the length.
    void Append(std::uint32_t ulCode, std::uint32_t ulLength, unsigned char const* pParams,
                std::uint32_t n);

    std::unique_ptr<char[]> m_pcBuffer;
    std::uint32_t m_ulSize;
    std::uint32_t m_ulPos = 0;
    bool m_fTooManyTables = false;
    bool m_fOverflow = false;
};
