// The golden log records of the script tests, written at build time by
// tests/fixtures/logrecord_ref.py with Python's struct module.
#pragma once

#include <cstdint>

namespace NLogRef
{
struct SLogRefCase
{
    char const* m_pszName;
    std::uint16_t m_uiCode, m_uiSource, m_uiScriptFlag;
    std::uint32_t m_ulTime;
    std::uint16_t m_uiValues;
    bool m_fFloats;
    float m_af[2];
    std::uint32_t m_aul[2];
    unsigned m_uiSize;
    char const* m_pBytes;
};

#include "logrecord_ref.inc"
} // namespace NLogRef
