// CQuantityKind: one kind of physical quantity (a pressure, a temperature, a length, ...)
// with its table of units. Values are kept in the kind's base unit; the user's display unit
// of the kind is its active unit (activeunit.h). The registry of kinds is filled once by the
// start-up code of units.cpp and only read afterwards; the program holds one global
// CQuantityKind per kind (units.h) and everything else points at those.
#pragma once

#include "cstr.h"

#include <cstdint>

// Unit ids with a meaning of their own; every other id names a unit within its kind.
enum : std::int16_t
{
    eUnitFixed = 32765,    // the single row of a fixed-unit kind
    eUnitTableEnd = 32766, // ends a unit table; the row's other fields are not used
    eUnitNeutral = 32767   // the neutral kind's unit, and "no display unit"
};

// One unit of a kind: value in this unit = base value x factor + offset.
struct SUnitDef
{
    std::int16_t m_nUnit;
    std::uint16_t m_uiNameId;  // text id of the name: unit selection and the stored choice
    std::uint16_t m_uiLabelId; // text id of the label shown next to numbers
    double m_dFactor;
    double m_dOffset;
};

struct SQuantityKindEntry
{
    CStr m_sName;             // settings key of the user's choice; empty when it is never stored
    bool m_fLabelled;         // joins compound unit labels (CQuantity::GetUnitLabel)
    bool m_fFixedUnit;        // one unit only: its first row serves whatever unit is asked for
    SUnitDef const* m_pUnits; // ended by eUnitTableEnd; identifies the kind
};

class CQuantityKind
{
public:
    explicit CQuantityKind(int iIndex) : m_iIndex(iIndex) {}

    int GetIndex() const { return m_iIndex; }
    SQuantityKindEntry const& GetEntry() const;

    // The row that serves the unit id: the first row of a fixed-unit kind, else the row with
    // that id, or null.
    SUnitDef const* FindUnit(std::int16_t nUnit) const;

    // A unit the kind has no row for leaves the value as it is.
    double ToUnit(double dBase, std::int16_t nUnit) const;
    double FromUnit(double dValue, std::int16_t nUnit) const;

    // The unit shown for the kind; eUnitNeutral for fixed-unit kinds and kinds without an
    // active unit.
    std::int16_t GetUnit() const;
    // The label text when fLabel is set, else the name text; empty for an unknown unit.
    CStr GetUnitText(std::int16_t nUnit, bool fLabel) const;

    // Makes the unit the kind's display unit and its followers', then tells every
    // CUnitSelectionChangeNotify. The id is not checked against the table: a follower
    // without that row shows unconverted values and no unit text.
    bool SelectUnit(std::int16_t nUnit) const;

private:
    int m_iIndex;
};

// Registering a table that is already registered gives that entry's kind.
CQuantityKind QuantityKindRegister(SUnitDef const* pUnits, CStr const& sName, bool fLabelled,
                                   bool fFixedUnit);
int GetQuantityKindCount();
SQuantityKindEntry const& GetQuantityKindEntry(int iIndex);
