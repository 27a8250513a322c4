#include "activeunit.h"

#include "units.h"

#include <cstddef>
#include <memory>

namespace
{
// The entries stay where they are while the list grows: callers hold references.
std::vector<std::unique_ptr<CActiveUnit>>& ActiveUnits()
{
    static std::vector<std::unique_ptr<CActiveUnit>> s_apEntries;
    return s_apEntries;
}

CActiveUnit& Entry(int i)
{
    return *ActiveUnits()[static_cast<std::size_t>(i)];
}

int EntryCount()
{
    return static_cast<int>(ActiveUnits().size());
}

int FindEntry(int iKind)
{
    for (int i = 0; i < EntryCount(); ++i)
        if (Entry(i).m_iKind == iKind)
            return i;
    return EntryCount();
}

void SetFollowerUnits(int iLeaderEntry, std::int16_t nUnit)
{
    for (int i = Entry(iLeaderEntry).m_iFirstFollower; i != -1; i = Entry(i).m_iNextFollower)
        Entry(i).m_nUnit = nUnit;
}

std::vector<SUnitSelectionEntry>& UnitSelections()
{
    static std::vector<SUnitSelectionEntry> s_aEntries;
    return s_aEntries;
}
} // namespace

void SetDefaultUnit(CQuantityKind const& kind, std::int16_t nUnit)
{
    int const i = FindEntry(kind.GetIndex());
    if (i < EntryCount())
        Entry(i).m_nUnit = nUnit;
    else
        ActiveUnits().push_back(std::make_unique<CActiveUnit>(kind.GetIndex(), nUnit));
}

void SetUnitFollower(CQuantityKind const& follower, CQuantityKind const& leader)
{
    // The neutral unit is what a leader without an entry (or a fixed-unit one) shows.
    if (FindActiveUnit(leader).m_nUnit == eUnitNeutral)
        return;
    int const iLeader = FindEntry(leader.GetIndex());
    if (FindEntry(follower.GetIndex()) < EntryCount())
        return;
    CActiveUnit& leaderEntry = Entry(iLeader);
    ActiveUnits().push_back(std::make_unique<CActiveUnit>(follower.GetIndex(), leaderEntry.m_nUnit,
                                                          leaderEntry.m_iFirstFollower));
    leaderEntry.m_iFirstFollower = EntryCount() - 1;
}

void ClearActiveUnits()
{
    ActiveUnits().clear();
}

CActiveUnit const& FindActiveUnit(CQuantityKind const& kind)
{
    static CActiveUnit const s_neutral(NeutralKind.GetIndex(), eUnitNeutral);
    if (kind.GetEntry().m_fFixedUnit)
        return s_neutral;
    int const i = FindEntry(kind.GetIndex());
    return i < EntryCount() ? Entry(i) : s_neutral;
}

int FindActiveUnitIndex(CQuantityKind const& kind)
{
    if (kind.GetEntry().m_fFixedUnit)
        return EntryCount();
    return FindEntry(kind.GetIndex());
}

int ForEachActiveUnit(void* pContext, PFActiveUnitCallback pfnCallback)
{
    // By index: a callback may select units, which changes entries but never the list.
    for (int i = 0; i < EntryCount(); ++i)
    {
        CQuantityKind const kind(Entry(i).m_iKind);
        SQuantityKindEntry const& entry = kind.GetEntry();
        if (pfnCallback(pContext, entry, Entry(i).m_nUnit, entry.m_pUnits, kind))
            SetFollowerUnits(i, Entry(i).m_nUnit);
    }
    return EntryCount();
}

void SetActiveUnit(CQuantityKind const& kind, std::int16_t nUnit)
{
    for (int i = 0; i < EntryCount(); ++i)
        if (Entry(i).m_iKind == kind.GetIndex())
        {
            Entry(i).m_nUnit = nUnit;
            SetFollowerUnits(i, nUnit);
        }
}

std::vector<SUnitSelectionEntry> const& GetActiveUnitList()
{
    return UnitSelections();
}

void AddUnitSelectionEntries(int iCount, SUnitSelectionEntry const* pFirst)
{
    for (int i = 0; i < iCount; ++i)
        UnitSelections().push_back(pFirst[i]);
}
