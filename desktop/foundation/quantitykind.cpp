#include "quantitykind.h"

#include "activeunit.h"
#include "unitselectionchangenotify.h"

#include <cassert>
#include <cstddef>
#include <vector>

namespace
{
// Built on first use: the kinds register from the start-up code of another file.
std::vector<SQuantityKindEntry>& Registry()
{
    static std::vector<SQuantityKindEntry> s_aEntries;
    return s_aEntries;
}
} // namespace

CQuantityKind QuantityKindRegister(SUnitDef const* pUnits, CStr const& sName, bool fLabelled,
                                   bool fFixedUnit)
{
    std::vector<SQuantityKindEntry>& entries = Registry();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].m_pUnits == pUnits)
            return CQuantityKind(static_cast<int>(i));
    entries.push_back(SQuantityKindEntry{sName, fLabelled, fFixedUnit, pUnits});
    return CQuantityKind(static_cast<int>(entries.size() - 1));
}

int GetQuantityKindCount()
{
    return static_cast<int>(Registry().size());
}

SQuantityKindEntry const& GetQuantityKindEntry(int iIndex)
{
    assert(iIndex >= 0 && iIndex < GetQuantityKindCount());
    return Registry()[static_cast<std::size_t>(iIndex)];
}

SQuantityKindEntry const& CQuantityKind::GetEntry() const
{
    return GetQuantityKindEntry(m_iIndex);
}

SUnitDef const* CQuantityKind::FindUnit(std::int16_t nUnit) const
{
    SQuantityKindEntry const& entry = GetEntry();
    if (entry.m_fFixedUnit)
        return entry.m_pUnits;
    for (SUnitDef const* pRow = entry.m_pUnits; pRow->m_nUnit != eUnitTableEnd; ++pRow)
        if (pRow->m_nUnit == nUnit)
            return pRow;
    return nullptr;
}

double CQuantityKind::ToUnit(double dBase, std::int16_t nUnit) const
{
    SUnitDef const* pRow = FindUnit(nUnit);
    return pRow ? dBase * pRow->m_dFactor + pRow->m_dOffset : dBase;
}

double CQuantityKind::FromUnit(double dValue, std::int16_t nUnit) const
{
    SUnitDef const* pRow = FindUnit(nUnit);
    return pRow ? (dValue - pRow->m_dOffset) / pRow->m_dFactor : dValue;
}

std::int16_t CQuantityKind::GetUnit() const
{
    // Fixed-unit kinds have no entry and get the neutral one's unit.
    return FindActiveUnit(*this).m_nUnit;
}

CStr CQuantityKind::GetUnitText(std::int16_t nUnit, bool fLabel) const
{
    SUnitDef const* pRow = FindUnit(nUnit);
    if (!pRow)
        return CStr();
    return CStr(static_cast<unsigned int>(fLabel ? pRow->m_uiLabelId : pRow->m_uiNameId));
}

bool CQuantityKind::SelectUnit(std::int16_t nUnit) const
{
    if (!GetEntry().m_fFixedUnit)
        SetActiveUnit(*this, nUnit);
    // Observers hear of fixed-unit kinds and kinds without an entry as well.
    NotifyUnitSelectionChanged(m_iIndex, nUnit);
    return true;
}
