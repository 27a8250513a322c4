/*
 * Keeps one byte per option flag and a linked list of observers that runs through the observers
 * themselves. A set or clear stores the value first and then walks the list, so an observer that
 * asks IsOptionKey in its call sees the new value. Observers enter at the head when constructed
 * and unlink themselves when destroyed.
 */
#include "optionkeys.h"

#include <array>

namespace
{
std::array<unsigned char, eOptionKeyCount> s_abOptionKeys{};
COptionKeyNotify* s_pFirstNotify = nullptr; // newest first

bool IsKnownKey(int iKey)
{
    return iKey >= eFirstOptionKey && iKey <= eLastOptionKey;
}
} // namespace

void COptionKeyNotify::NotifyAll(int iKey, bool fValue)
{
    for (COptionKeyNotify* p = s_pFirstNotify; p;)
    {
        // Taken first: an observer may go away in its own call.
        COptionKeyNotify* pNext = p->m_pNext;
        p->OnOptionKeyChanged(iKey, fValue);
        p = pNext;
    }
}

bool IsOptionKey(int iKey)
{
    return IsKnownKey(iKey) && s_abOptionKeys[static_cast<std::size_t>(iKey)] != 0;
}

void SetOptionKey(int iKey)
{
    if (!IsKnownKey(iKey))
        return;
    s_abOptionKeys[static_cast<std::size_t>(iKey)] = 1;
    COptionKeyNotify::NotifyAll(iKey, true);
}

void ClearOptionKey(int iKey)
{
    if (!IsKnownKey(iKey))
        return;
    s_abOptionKeys[static_cast<std::size_t>(iKey)] = 0;
    COptionKeyNotify::NotifyAll(iKey, false);
}

COptionKeyNotify::COptionKeyNotify() : m_pNext(s_pFirstNotify)
{
    s_pFirstNotify = this;
}

COptionKeyNotify::~COptionKeyNotify()
{
    // Walks by the address of each link, so taking out the head needs no special case.
    for (COptionKeyNotify** pp = &s_pFirstNotify; *pp; pp = &(*pp)->m_pNext)
        if (*pp == this)
        {
            *pp = m_pNext;
            return;
        }
}
