// CActiveUnit: the display unit currently chosen for one quantity kind, and the program-wide
// list of them. UnitDefaultsSetup (units.h) rebuilds the list when the settings are loaded;
// afterwards only CQuantityKind::SelectUnit and ForEachActiveUnit change the units in it.
// A kind can follow another kind's choice: the leader keeps a chain of its followers, and a
// unit chosen for the leader goes to the whole chain.
//
// Also here: the unit-selection list, the kinds that the unit selection dialog offers. The
// application fills it at start-up; the form framework reads it.
#pragma once

#include "quantitykind.h"

#include <cstdint>
#include <vector>

class CActiveUnit
{
public:
    CActiveUnit(int iKind, std::int16_t nUnit, int iNextFollower = -1)
        : m_iKind(iKind), m_nUnit(nUnit), m_iNextFollower(iNextFollower)
    {
    }
    virtual ~CActiveUnit() = default;

    int m_iKind;               // registry index
    std::int16_t m_nUnit;      // unit id shown for the kind
    int m_iFirstFollower = -1; // active-unit list index of the first follower, -1 for none
    int m_iNextFollower;       // next follower of the same leader, -1 at the end
};

// Sets the unit of the kind's entry, or appends an entry without followers.
void SetDefaultUnit(CQuantityKind const& kind, std::int16_t nUnit);
// Makes the follower take the leader's current unit and puts it at the front of the
// leader's chain. Nothing happens when the leader has no entry or the follower has one.
void SetUnitFollower(CQuantityKind const& follower, CQuantityKind const& leader);
// Destroys every entry (UnitDefaultsSetup starts from here).
void ClearActiveUnits();

// The kind's entry; fixed-unit kinds and kinds without an entry get the shared neutral entry
// {neutral kind, eUnitNeutral, no followers}.
CActiveUnit const& FindActiveUnit(CQuantityKind const& kind);
// Position of the kind's entry, or the list's length when it has none.
int FindActiveUnitIndex(CQuantityKind const& kind);

// Called for each entry in list order with the entry's current unit. When it returns true,
// the entry's unit (as the callback left it) is copied to the kind's followers.
using PFActiveUnitCallback = bool (*)(void* pContext, SQuantityKindEntry const& entry,
                                      std::int16_t nUnit, SUnitDef const* pUnits,
                                      CQuantityKind const& kind);
// Returns the list's length.
int ForEachActiveUnit(void* pContext, PFActiveUnitCallback pfnCallback);

// The first step of CQuantityKind::SelectUnit: every entry of the kind and its chain of
// followers gets the unit.
void SetActiveUnit(CQuantityKind const& kind, std::int16_t nUnit);

// One kind that the unit selection dialog offers: its units as radio buttons from the first
// control id on, in this order.
struct SUnitSelectionEntry
{
    CQuantityKind const* m_pKind;
    std::int16_t m_nFirstControlId;
    std::vector<std::int16_t> m_anUnits;
};

std::vector<SUnitSelectionEntry> const& GetActiveUnitList();
// Appends copies of iCount entries from pFirst on.
void AddUnitSelectionEntries(int iCount, SUnitSelectionEntry const* pFirst);
