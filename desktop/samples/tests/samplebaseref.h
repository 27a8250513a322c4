// The golden images of the collected-data head and the sample log
// (tests/fixtures/samplebase_ref.py) and the helpers their tests read them with.
#pragma once

#include "datetime.h"

#include <string>

#include "samplebase_ref.inc"

inline std::string Bytes(SBytes const& b)
{
    return std::string(b.m_pBytes, b.m_uiSize);
}

inline SDateTime Stamp(short const (&ai)[9])
{
    SDateTime t;
    t.m_iSeconds = ai[0];
    t.m_iMinutes = ai[1];
    t.m_iHours = ai[2];
    t.m_iDay = ai[3];
    t.m_iMonth = ai[4];
    t.m_iYear = ai[5];
    t.m_iWeekday = ai[6];
    t.m_iYearDay = ai[7];
    t.m_iDaylightSaving = ai[8];
    return t;
}
