// The user's display units in the settings file: what the form framework will offer of its
// unit settings, declared now so that the quantity kinds (desktop/foundation) and their
// callers agree on the shape of the calls. The loader and the saver walk the active units
// with ForEachActiveUnit and these callbacks; the unit selection dialog and the INI engine
// come with this folder's library, which defines the functions.
#pragma once

#include "activeunit.h"
#include "cstr.h"

#include <cstdint>
#include <type_traits>

// UnitDefaultsSetup, then ForEachActiveUnit with ReadUnitSelection; returns the count that
// ForEachActiveUnit gives.
int LoadUnitSelections(CStr const& sIniFile);
// ForEachActiveUnit with WriteUnitSelection.
void SaveUnitSelections(CStr const& sIniFile);

// pContext is the CStr of the INI file name. Both skip kinds with an empty name (returning
// false). ReadUnitSelection reads section "private", key = the kind's name, default = the
// name text of the current unit, selects the first unit of the table whose name text equals
// it and returns true, so that the followers take the unit too. WriteUnitSelection stores
// the name text of the current unit under the kind's name and returns false.
bool ReadUnitSelection(void* pContext, SQuantityKindEntry const& entry, std::int16_t nUnit,
                       SUnitDef const* pUnits, CQuantityKind const& kind);
bool WriteUnitSelection(void* pContext, SQuantityKindEntry const& entry, std::int16_t nUnit,
                        SUnitDef const* pUnits, CQuantityKind const& kind);

static_assert(std::is_same_v<decltype(&ReadUnitSelection), PFActiveUnitCallback> &&
                  std::is_same_v<decltype(&WriteUnitSelection), PFActiveUnitCallback>,
              "the settings callbacks are what ForEachActiveUnit calls");
