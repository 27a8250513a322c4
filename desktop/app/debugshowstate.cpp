/*
 * Keeps a table of live diagnostic items and prints their states on request. Items enter and leave
 * through their constructor and destructor while g_pDebugShowState points to a table.
 * CreateDebugStateTable makes that table and calls the binder, and OnShowStatus writes what Dump
 * collects.
 */
#include "debugshowstate.h"

#include "hookregistry.h"
#include "utf8.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

CDebugShowState* g_pDebugShowState = nullptr;

namespace
{
TDebugCommandBinder s_pfnBind = nullptr;
NHooks::CRegistration const s_hookDebugCommandBinder("SetDebugCommandBinder", &s_pfnBind);
} // namespace

CDebugShowStateItem::CDebugShowStateItem()
{
    // Add only stores the pointer: the derived part, with its name and state, is not constructed
    // yet.
    if (g_pDebugShowState)
        g_pDebugShowState->Add(this);
}

CDebugShowStateItem::~CDebugShowStateItem()
{
    if (g_pDebugShowState)
        g_pDebugShowState->Remove(this);
}

bool CDebugShowState::Add(CDebugShowStateItem* pItem)
{
    if (m_uCount >= eMaxItems)
        return false;
    m_apItems[m_uCount++] = pItem;
    return true;
}

void CDebugShowState::Remove(CDebugShowStateItem* pItem)
{
    CDebugShowStateItem** const pEnd = m_apItems + m_uCount;
    CDebugShowStateItem** const pAt = std::find(m_apItems, pEnd, pItem);
    if (pAt == pEnd)
        return;
    // Closing the gap keeps the order: removing B from A, B, C leaves A, C and a null third slot.
    std::copy(pAt + 1, pEnd, pAt);
    m_apItems[--m_uCount] = nullptr;
}

std::string CDebugShowState::Dump() const
{
    std::ostringstream os;
    os << "CDebugShowState::OnShowStatus\n";
    for (std::uint16_t u = 0; u < m_uCount; ++u)
    {
        CStr const* pName = m_apItems[u]->GetDebugName();
        os << (pName ? ToUtf8(pName->Text()) : std::string()) << '\n';
        m_apItems[u]->ShowState(os);
    }
    return os.str();
}

int CDebugShowState::OnShowStatus()
{
    std::string const sText = Dump();
    std::fwrite(sText.data(), 1, sText.size(), stderr);
    std::fflush(stderr);
    return 1;
}

void SetDebugCommandBinder(TDebugCommandBinder pfnBind)
{
    s_pfnBind = pfnBind;
}

void CreateDebugStateTable(std::uint32_t nCommandId)
{
    if (g_pDebugShowState)
        return;
    g_pDebugShowState = new CDebugShowState;
    // The binder must be set before this call; one set later is not called for this table.
    if (s_pfnBind)
        s_pfnBind(nCommandId);
}

void DeleteDebugStateTable()
{
    delete g_pDebugShowState;
    // Items that outlive the table see null in their destructors and skip Remove.
    g_pDebugShowState = nullptr;
}
