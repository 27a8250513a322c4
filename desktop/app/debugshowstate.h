// CDebugShowStateItem: an object whose internal state is worth seeing while diagnosing a
// running program (a script channel, a service-test monitor). While the program's table
// exists, every item made joins it and leaves it when destroyed; the debug command writes
// the listed items' names and states to the debugger output, which is standard error
// here. The table holds at most 100 items and owns none: an item made before the table,
// or while it is full, stays unlisted for its whole life. UI thread only.
#pragma once

#include "cstr.h"

#include <cstdint>
#include <ostream>
#include <string>

class CDebugShowStateItem
{
public:
    CDebugShowStateItem();
    // A copy is an item of its own and joins the table as well.
    CDebugShowStateItem(CDebugShowStateItem const&) : CDebugShowStateItem() {}
    CDebugShowStateItem& operator=(CDebugShowStateItem const&) { return *this; }
    virtual ~CDebugShowStateItem();

    // The item's name in the dump, held by the item.
    virtual CStr const* GetDebugName() const = 0;
    // Writes the item's state as narrow text; an item with nothing to show writes nothing.
    virtual void ShowState(std::ostream& os) const = 0;
};

class CDebugShowState
{
public:
    enum : std::uint16_t
    {
        eMaxItems = 100
    };

    // False when the table is full.
    bool Add(CDebugShowStateItem* pItem);
    // The later items move down by one; an item not listed changes nothing.
    void Remove(CDebugShowStateItem* pItem);

    std::uint16_t GetCount() const { return m_uCount; }
    CDebugShowStateItem* GetAt(std::uint16_t u) const
    {
        return u < m_uCount ? m_apItems[u] : nullptr;
    }

    // The heading line, then per item its name on a line of its own and its state; names
    // are narrowed to UTF-8.
    std::string Dump() const;
    // Writes the dump to the debugger output; answers 1 (handled).
    int OnShowStatus();

private:
    std::uint16_t m_uCount = 0;
    CDebugShowStateItem* m_apItems[eMaxItems] = {};
};

// The program's table: null before CreateDebugStateTable and after DeleteDebugStateTable.
extern CDebugShowState* g_pDebugShowState;

// Binds the debug command on the main window's menu; the shell's windows install it, since
// the menu lives above this library. Null: the command is not bound.
using TDebugCommandBinder = void (*)(std::uint32_t nCommandId);
void SetDebugCommandBinder(TDebugCommandBinder pfnBind);

// Makes the table empty and binds the command; nothing at all when the table exists.
void CreateDebugStateTable(std::uint32_t nCommandId);
void DeleteDebugStateTable();
