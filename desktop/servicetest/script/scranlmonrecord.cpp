#include "scranlmonrecord.h"

#include "storedform.h"

#include <istream>
#include <ostream>

bool SScrAnlMonRecord::Read(std::istream& is)
{
    SScrAnlMonRecord r;
    std::uint16_t uiVersion = 0;
    auto const version = [&]
    {
        if (NStored::ReadU16(is, uiVersion) && uiVersion == eVersion)
            return true;
        is.setstate(std::ios::failbit);
        return false;
    };
    if (!version() || !version() || !NStored::ReadU16(is, r.m_uiLogAvailable) ||
        !NStored::ReadU16(is, r.m_uiLogReceived) || !version())
        return false;
    for (TWords* p :
         {&r.m_auiHighest, &r.m_auiLowest, &r.m_auiPoints, &r.m_auiCursor, &r.m_auiTaken})
        for (std::uint16_t& ui : *p)
            if (!NStored::ReadU16(is, ui))
                return false;
    *this = r;
    return true;
}

void SScrAnlMonRecord::Write(std::ostream& os) const
{
    NStored::WriteU16(os, eVersion);
    NStored::WriteU16(os, eVersion);
    NStored::WriteU16(os, m_uiLogAvailable);
    NStored::WriteU16(os, m_uiLogReceived);
    NStored::WriteU16(os, eVersion);
    for (TWords const* p : {&m_auiHighest, &m_auiLowest, &m_auiPoints, &m_auiCursor, &m_auiTaken})
        for (std::uint16_t ui : *p)
            NStored::WriteU16(os, ui);
}
