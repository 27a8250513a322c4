// CUnitSelectionChangeNotify: base of every object that must react to a change of display
// units (views, edit fields). Construction joins the program-wide observer list, destruction
// leaves it; observers are told in the order in which they joined.
#pragma once

#include <cstdint>

class CUnitSelectionChangeNotify
{
public:
    CUnitSelectionChangeNotify();
    // A copy is an observer of its own.
    CUnitSelectionChangeNotify(CUnitSelectionChangeNotify const& other);
    CUnitSelectionChangeNotify& operator=(CUnitSelectionChangeNotify const&) { return *this; }
    virtual ~CUnitSelectionChangeNotify();

    // One kind's unit was selected.
    virtual void UnitSelectionChanged(int iKind, std::int16_t nUnit);
    // A batch of selections has ended: redraw everything shown.
    virtual void UnitsReset();
};

void NotifyUnitsReset();
// Tells every observer of one selection (CQuantityKind::SelectUnit).
void NotifyUnitSelectionChanged(int iKind, std::int16_t nUnit);
