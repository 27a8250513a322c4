#include "focusitem.h"

void CFocusItem::TakeFocus()
{
    if (!CanTakeFocus())
        return;
    for (CFocusItem* p = m_pNext; p != this; p = p->m_pNext)
        if (p->m_fFocused)
            p->LoseFocus();
    m_fFocused = true;
}

bool CFocusItem::IsInRingOf(CFocusItem const& other) const
{
    CFocusItem const* p = this;
    do
    {
        if (p == &other)
            return true;
        p = p->m_pNext;
    } while (p != this);
    return false;
}

void CFocusItem::JoinRing(CFocusItem& other)
{
    if (IsInRingOf(other))
        return;
    CFocusItem* const pBefore = m_pPrev;
    CFocusItem* const pFirst = other.m_pNext;
    pBefore->m_pNext = pFirst;
    pFirst->m_pPrev = pBefore;
    other.m_pNext = this;
    m_pPrev = &other;
}

void CFocusItem::LeaveRing()
{
    m_pPrev->m_pNext = m_pNext;
    m_pNext->m_pPrev = m_pPrev;
    m_pPrev = m_pNext = this;
}

void CFocusItem::Walk(bool fBackwards)
{
    for (CFocusItem* p = fBackwards ? m_pPrev : m_pNext; p != this;
         p = fBackwards ? p->m_pPrev : p->m_pNext)
        if (p->CanTakeFocus())
        {
            p->TakeFocus();
            return;
        }
    if (!CanTakeFocus())
        LoseFocus();
    else if (!m_fFocused)
        TakeFocus();
}
