#include "samlink.h"

bool SAMLink::IsInitDone() const
{
    for (unsigned ui = 0; ui < eMaxModules; ++ui)
    {
        // A slot without a status block has no module behind it: as good as absent.
        SAMStatus::EPresence const ePresence =
            m_apStatus[ui] ? m_apStatus[ui]->m_ePresence : SAMStatus::eAbsent;
        if (ePresence == SAMStatus::ePresenceUnknown)
            return false;
        if (ePresence == SAMStatus::eAbsent)
            return true;
    }
    return true;
}

std::uint32_t SAMLink::NumberOfAMs() const
{
    std::uint32_t ul = 0;
    while (ul < eMaxModules && IsPresent(ul))
        ++ul;
    return ul;
}
