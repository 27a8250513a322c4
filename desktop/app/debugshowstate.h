// CDebugShowStateItem: an object whose internal state is worth seeing while diagnosing a
// running program (a script channel, a service-test monitor). The list that collects the
// items and writes their states out comes later; for now an item only says how it writes
// its state.
#pragma once

#include <ostream>

class CDebugShowStateItem
{
public:
    virtual ~CDebugShowStateItem() = default;

    // Writes the item's state as narrow text; an item with nothing to show writes nothing.
    virtual void ShowState(std::ostream& os) const = 0;
};
