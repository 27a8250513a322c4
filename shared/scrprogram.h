// The program of a service-test script as the desktop program sends it (script channel
// message 3): steps one after another with no header, each a u32 step code, a u32
// parameter length and that many parameter bytes, little-endian. The reader walks the
// steps of a received program without ever reading past its end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace NScrStep
{
// Control steps of every script.
enum EControl : std::uint32_t
{
    eMark = 32752,
    eStepNumber = 32753,  // u16
    eRepeatBegin = 32754, // u16 count
    eRepeatEnd = 32755,
    eEndMarker = 32756,       // the steps after it run also after a cancel
    eCondRepeatBegin = 32757, // u16 count, u16 condition, 4 reserved, condition parameters
    eDoIf = 32758,            // u16 condition, 6 reserved, condition parameters
    eEndIf = 32759,
    eRecordTables = 32760,     // u16 number
    eRecordSetupTable = 32761, // u16 table, u16 values per point
    eStartRecording = 32762,   // u32 interval ms, u16 table, u16 count, u16 signals
    eStopRecording = 32763,
    eRecordNow = 32764,      // u16 table, u16 count, 4 reserved, u16 signals
    eStepNumberQuiet = 32765 // u16
};

// Module steps.
enum EModule : std::uint32_t
{
    eModRecordTables = 0,
    eModRecordSetupTable = 1,
    eModStartRecording = 2,
    eModStopRecording = 3,
    eModRecordNow = 4,
    eModWaitTime = 5,     // u32 ms
    eModWaitOperator = 6, // u16 code, u8 kind
    eModWaitPressure = 7, // f32 pressure, u32 time-out ms, u32 enabled, u32 direction, 16 bytes
    eModWaitStable = 8,   // f32 rate per minute, u32 time-out ms, u32 enabled, 12 bytes
    eModSetValves = 9     // u32 to open, u32 to close: bit 0 fill, 1 expansion, 2 vent, 3 bypass
};

enum : unsigned
{
    eMaxRepeatDepth = 16
};
} // namespace NScrStep

struct SScrStep
{
    std::uint32_t m_ulCode = 0;
    std::uint32_t m_ulLength = 0;
    unsigned char const* m_pParams = nullptr;
    std::size_t m_uiOffset = 0; // where the step begins in the program
};

class CScrProgramReader
{
public:
    CScrProgramReader(unsigned char const* p, std::size_t n) : m_p(p), m_n(p ? n : 0) {}

    // The next step; false at the end, or when a step claims more bytes than are left
    // (then IsDamaged()).
    bool Next(SScrStep& step);
    bool IsDamaged() const { return m_fDamaged; }
    std::size_t Offset() const { return m_uiPos; }
    void Seek(std::size_t uiOffset) { m_uiPos = uiOffset <= m_n ? uiOffset : m_n; }

private:
    unsigned char const* m_p;
    std::size_t m_n;
    std::size_t m_uiPos = 0;
    bool m_fDamaged = false;
};
