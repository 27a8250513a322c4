#include "unitselectionchangenotify.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace
{
struct SObservers
{
    std::vector<CUnitSelectionChangeNotify*> m_apList;
    // Positions of the notification passes under way. A view that closes its fields in a
    // handler removes observers from the list while we walk it; the cursors move with the
    // list so that nobody is skipped or called after destruction.
    std::vector<std::ptrdiff_t*> m_apCursors;
};

// Built on first use, so that observers with static storage in other files can join during
// start-up; it outlives every observer that joined it.
SObservers& Observers()
{
    static SObservers s_observers;
    return s_observers;
}

template <typename TCall> void ForEachObserver(TCall call)
{
    SObservers& observers = Observers();
    std::ptrdiff_t i = 0;
    observers.m_apCursors.push_back(&i);
    for (; i < static_cast<std::ptrdiff_t>(observers.m_apList.size()); ++i)
        call(*observers.m_apList[static_cast<std::size_t>(i)]);
    observers.m_apCursors.pop_back();
}
} // namespace

CUnitSelectionChangeNotify::CUnitSelectionChangeNotify()
{
    Observers().m_apList.push_back(this);
}

CUnitSelectionChangeNotify::CUnitSelectionChangeNotify(CUnitSelectionChangeNotify const&)
    : CUnitSelectionChangeNotify()
{
}

CUnitSelectionChangeNotify::~CUnitSelectionChangeNotify()
{
    SObservers& observers = Observers();
    auto const it = std::find(observers.m_apList.begin(), observers.m_apList.end(), this);
    if (it == observers.m_apList.end())
        return;
    std::ptrdiff_t const iRemoved = it - observers.m_apList.begin();
    observers.m_apList.erase(it);
    for (std::ptrdiff_t* pCursor : observers.m_apCursors)
        if (iRemoved <= *pCursor)
            --*pCursor;
}

void CUnitSelectionChangeNotify::UnitSelectionChanged(int, std::int16_t) {}

void CUnitSelectionChangeNotify::UnitsReset() {}

void NotifyUnitsReset()
{
    ForEachObserver([](CUnitSelectionChangeNotify& observer) { observer.UnitsReset(); });
}

void NotifyUnitSelectionChanged(int iKind, std::int16_t nUnit)
{
    ForEachObserver([=](CUnitSelectionChangeNotify& observer)
                    { observer.UnitSelectionChanged(iKind, nUnit); });
}
