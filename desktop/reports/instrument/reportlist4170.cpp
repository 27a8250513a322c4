/*
 * Keeps ordered lists of report records and moves them between memory, a binary stream and a
 * parameter listing. Each constructor fixes the records and their order, and stored positions,
 * version maps and default selections all refer to that order. On reading, the standard and
 * combined lists pick a map by version and pass it to ReadMapped, while the foam list adapts its
 * length to the stream. Writing and size share one routine each. One record in two of the lists
 * comes from a factory held in static storage, so that factory has to be set before a list is
 * built.
 */
#include "reportlist4170.h"

#include "parametertable.h"
#include "reportentries4170.h"
#include "reportstream.h"
#include "summaryreport.h"
#include "typeregistration.h"

#include <array>

using NReportStream::ReadU16;
using NReportStream::WriteU16;

namespace NKyn
{
namespace
{
// Wrapped in a function so that a call from another unit's static initialiser still finds the
// pointer initialised, to null at first.
TUserReportFactory& UserReportFactory()
{
    static TUserReportFactory s_pfn = nullptr;
    return s_pfn;
}

// The user-defined report's stand-in until the scripts install theirs.
class CNarrowUserReport : public CReport4170
{
public:
    enum : unsigned int
    {
        eTextName = 3424
    };
    CNarrowUserReport() { m_sName = CStr(static_cast<unsigned int>(eTextName)); }
};

CStr Formatted(unsigned int uiId, int n)
{
    return CStr(FormatFromStringId(uiId) % n);
}

enum : unsigned int
{
    eTextTabular1 = 23747,
    eTextTabular2 = 23748,
    eTextCombinedTabular = 23746
};

// Registers the base list first, then the three lists that name it as base. Each Register() stands
// left of && so that it still runs when an earlier one failed; fOk only gathers the result.
bool RegisterLists()
{
    using NMeta::NameOf;
    bool fOk =
        NMeta::TClassRegistration<CReportList4170>()
            .Member(
                [](void const* p) -> void const* { return p; },
                [](NMeta::SMemberDesc const& desc, NMeta::STypeValue& node) -> NMeta::STypeValue&
                {
                    // The member is the list object itself, described as a sequence of owned
                    // pointers. Without an object there is no vector to refer to, so the opaque
                    // description is used.
                    auto const* pList = static_cast<CReportList4170 const*>(desc.m_pMember);
                    if (!pList)
                        return NMeta::DescribeOpaqueMember(desc, node);
                    return NMeta::ElementsKind<std::vector<std::unique_ptr<CReport4170>>>(
                        NMeta::PointerKind<std::unique_ptr<CReport4170>>())(
                        {&pList->m_Entries, desc.m_Caption}, node);
                })
            .Register();
    fOk = NMeta::TClassRegistration<CReportListStandard>(NameOf(CReportList4170::eTextStandard))
              .Base<CReportList4170>()
              .Register() &&
          fOk;
    fOk = NMeta::TClassRegistration<CCombinedReportList4170>(NameOf(CReportList4170::eTextCombined))
              .Base<CReportList4170>()
              .Register() &&
          fOk;
    return NMeta::TClassRegistration<CReportListSpumex>(NameOf(CReportList4170::eTextFoam))
               .Base<CReportList4170>()
               .Register() &&
           fOk;
}
bool const s_fListsDescribed = RegisterLists();
} // namespace

void SetUserReportFactory4170(TUserReportFactory pfn)
{
    UserReportFactory() = pfn;
}

// The caller owns the returned object; the list constructors put it straight into a unique_ptr.
CReport4170* CreateUserReport4170()
{
    if (TUserReportFactory const pfn = UserReportFactory())
        return pfn();
    return new CNarrowUserReport;
}

CReportList4170::~CReportList4170() = default;

void CReportList4170::Clear()
{
    for (auto& p : m_Entries)
        if (p)
            p->Clear();
}

// Must agree with WriteBody: 1 version byte, 2 bytes of count, then 2 bytes of marker for each
// entry, present or absent. Thirteen entries give 3 + 26 = 29 bytes plus their own sizes.
std::uint32_t CReportList4170::GetSize()
{
    std::uint32_t ul = 3;
    for (auto& p : m_Entries)
        ul += 2 + (p ? p->GetSize() : 0);
    return ul;
}

std::int16_t CReportList4170::WriteBody(std::ostream& os)
{
    WriteU16(os, static_cast<std::uint16_t>(m_Entries.size()));
    for (auto& p : m_Entries)
    {
        WriteU16(os, p ? 0 : 1);
        if (p && p->Write(os) == 0)
            return 0;
    }
    return os.good() ? 1 : 0;
}

CReport4170* CReportList4170::GetItem(int i) const
{
    return i >= 0 && i < GetCount() ? m_Entries[static_cast<std::size_t>(i)].get() : nullptr;
}

// Counts the other present entries of equal name, and how many of them come earlier. For the names
// A, B, A the results are " 1", empty and " 2". Numbers depend on position, so they shift if
// entries move.
CStr CReportList4170::GetItemName(int i) const
{
    CReport4170* const pEntry = GetItem(i);
    if (!pEntry)
        return CStr();
    CStr const sName = pEntry->GetName();
    int nEqual = 0;
    int nBefore = 0;
    for (int j = 0; j < GetCount(); ++j)
    {
        CReport4170* const pOther = GetItem(j);
        if (j == i || !pOther || !(pOther->GetName() == sName))
            continue;
        ++nEqual;
        if (j < i)
            ++nBefore;
    }
    if (nEqual == 0)
        return CStr();
    return CStr(L" ") + CStr(std::to_wstring(1 + nBefore).c_str());
}

int CReportList4170::GetSelectedCount() const
{
    int n = 0;
    for (auto const& p : m_Entries)
        if (p && p->m_wInclude != 0)
            ++n;
    return n;
}

CReportDataItemBase* CReportList4170::AddReportParameters(CReportModel& model,
                                                          CReportTypeData* pReportType,
                                                          CExportOptions* pOptions,
                                                          CReportDataItemBase* pPrevious)
{
    // The table shows a yes/no row for each present entry, selected or not; only selected entries
    // then add parameters of their own. pLast is handed from one to the next, so the items follow
    // list order.
    CReportDataItemBase* pLast = pPrevious;
    {
        CParameterTable table(pReportType, &pLast,
                              CStr(static_cast<unsigned int>(eTextSettingsTitle)),
                              CReport4170::eLeft, CReport4170::eRight, model);
        for (int i = 0; i < GetCount(); ++i)
            if (CReport4170* const p = GetItem(i))
                table.AddYesNoRow(p->GetName() + GetItemName(i), p->m_wInclude != 0);
        if (!pLast)
            pLast = table.GetTable();
    }
    for (int i = 0; i < GetCount(); ++i)
    {
        CReport4170* const p = GetItem(i);
        if (!p || p->m_wInclude == 0)
            continue;
        // Set before the call below, since an entry cannot see its namesakes in the list.
        p->m_sNameSuffix = GetItemName(i);
        pLast = p->AddReportParameters(model, pReportType, pOptions, pLast);
    }
    return pLast;
}

std::int16_t CReportList4170::ReadMapped(std::istream& is, std::span<int const> map)
{
    std::uint16_t uwCount = 0;
    if (!ReadU16(is, uwCount))
        return 0;
    // Everything goes back to defaults before reading, so entries that the map or a short count
    // does not reach hold defaults and no leftovers of an earlier read.
    Clear();
    bool const fNewer = m_ubVersion >= 2;
    for (std::size_t p = 0; p < uwCount; ++p)
    {
        std::uint16_t uwAbsent = 0;
        if (!ReadU16(is, uwAbsent) || uwAbsent != 0)
            return 0;
        // A count above the map's length ends here with success, after the marker of the first
        // surplus position has been taken.
        if (p >= map.size())
            return 1;
        CReport4170* const pEntry = GetItem(map[p]);
        if (!pEntry)
            return 0;
        // Set ahead of Read so that the flag is already valid while the entry reads itself.
        pEntry->m_fNewerList = fNewer;
        if (pEntry->Read(is) == 0)
            return 0;
    }
    return is.good() ? 1 : 0;
}

// --- standard -------------------------------------------------------------------------------

CReportListStandard::CReportListStandard()
{
    using namespace NTrendPlot;
    // The order is part of the stored form: the maps in ReadBody and the positions in Clear count
    // from it. A new entry changes both and needs a new version.
    m_Entries.emplace_back(new CCombinedReportDataEdit);
    m_Entries.emplace_back(new CSummaryReportDataEdit);
    m_Entries.emplace_back(
        new CTabularReportDataEdit(CStr(static_cast<unsigned int>(eTextTabular1)), 0));
    m_Entries.emplace_back(
        new CTabularReportDataEdit(CStr(static_cast<unsigned int>(eTextTabular2)), 1));
    m_Entries.emplace_back(new CTrendPlotDataEdit(eXCycle, eYVolume, true));
    m_Entries.emplace_back(new CTrendPlotDataEdit(eXMinutes, eYDensity, true));
    m_Entries.emplace_back(new CTrendPlotDataEdit(eXTemperature, eYPoreVolume, true));
    m_Entries.emplace_back(new CTrendPlotDataEdit(eXCycle, eYDensity, true));
    m_Entries.emplace_back(new CEquilReportDataEdit(eQuantityP1));
    m_Entries.emplace_back(new CEquilReportDataEdit(eQuantityP2));
    m_Entries.emplace_back(CreateUserReport4170());
    m_Entries.emplace_back(new COptionsReportDataEdit);
    m_Entries.emplace_back(new CSampleLogReportDataEdit);
    CReportListStandard::Clear();
}

void CReportListStandard::Clear()
{
    // The base pass comes first, so the selection below stands whatever an entry's own Clear does
    // to m_wInclude.
    CReportList4170::Clear();
    for (int i = 0; i < GetCount(); ++i)
        if (CReport4170* const p = GetItem(i))
            p->m_wInclude = (i == 1 || i == 2) ? 1 : 0;
}

std::int16_t CReportListStandard::ReadBody(std::istream& is)
{
    // Index is the stored position, value the entry. In version 1, position 8 holds the options
    // report (entry 11) and position 10 the sample log (entry 12); entries 8 and 10 are not stored
    // and stay at defaults. Version 2 adds entry 8 and lacks only the user report, entry 10.
    static constexpr std::array<int, 11> s_aV1 = {0, 1, 2, 3, 4, 5, 6, 7, 11, 9, 12};
    static constexpr std::array<int, 12> s_aV2 = {0, 1, 2, 3, 4, 5, 6, 7, 11, 8, 9, 12};
    static constexpr std::array<int, 13> s_aV3 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    switch (m_ubVersion)
    {
    case 1:
        return ReadMapped(is, s_aV1);
    case 2:
        return ReadMapped(is, s_aV2);
    default:
        return ReadMapped(is, s_aV3);
    }
}

// --- combined -------------------------------------------------------------------------------

CCombinedReportList4170::CCombinedReportList4170()
{
    using namespace NTrendPlot;
    m_Entries.emplace_back(new CSummaryReportDataEdit);
    m_Entries.emplace_back(new CTabularReportDataEdit(Formatted(eTextCombinedTabular, 1), 2));
    m_Entries.emplace_back(new CTabularReportDataEdit(Formatted(eTextCombinedTabular, 2), 2));
    m_Entries.emplace_back(new CTrendPlotDataEdit(eXCycle, eYVolume, false));
    m_Entries.emplace_back(new CTrendPlotDataEdit(eXMinutes, eYDensity, false));
    m_Entries.emplace_back(new CTrendPlotDataEdit(eXTemperature, eYPoreVolume, false));
    m_Entries.emplace_back(new CTrendPlotDataEdit(eXCycle, eYDensity, false));
    m_Entries.emplace_back(new CEquilReportDataEdit(eQuantityP1));
    m_Entries.emplace_back(new CEquilReportDataEdit(eQuantityP2));
    m_Entries.emplace_back(CreateUserReport4170());
    m_Entries.emplace_back(new COptionsReportDataEdit);
    m_Entries.emplace_back(new CSampleLogReportDataEdit);
    CReportList4170::Clear();
}

std::int16_t CCombinedReportList4170::ReadBody(std::istream& is)
{
    // Same scheme for twelve entries: version 1 lacks entries 7 and 9, version 2 only entry 9, the
    // user report.
    static constexpr std::array<int, 10> s_aV1 = {0, 1, 2, 3, 4, 5, 6, 10, 8, 11};
    static constexpr std::array<int, 11> s_aV2 = {0, 1, 2, 3, 4, 5, 6, 10, 7, 8, 11};
    static constexpr std::array<int, 12> s_aV3 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    switch (m_ubVersion)
    {
    case 1:
        return ReadMapped(is, s_aV1);
    case 2:
        return ReadMapped(is, s_aV2);
    default:
        return ReadMapped(is, s_aV3);
    }
}

// --- foam -----------------------------------------------------------------------------------

CReportListSpumex::CReportListSpumex()
{
    m_Entries.emplace_back(new CReportSpumex);
    m_Entries.front()->m_wInclude = 1;
}

std::int16_t CReportListSpumex::ReadBody(std::istream& is)
{
    std::uint16_t uwCount = 0;
    if (!ReadU16(is, uwCount))
        return 0;
    // The list grows to the stored count but does not shrink. A count of 3 on a new list keeps the
    // first record and adds two empty slots, which are filled below with plain CReport4170 objects
    // if marked present.
    if (m_Entries.size() <= uwCount)
        m_Entries.resize(uwCount);
    for (std::size_t i = 0; i < uwCount; ++i)
    {
        std::uint16_t uwAbsent = 0;
        if (!ReadU16(is, uwAbsent))
            return 0;
        if (uwAbsent != 0)
        {
            m_Entries[i].reset();
            continue;
        }
        if (!m_Entries[i])
            m_Entries[i] = std::make_unique<CReport4170>();
        if (m_Entries[i]->Read(is) == 0)
            return 0;
    }
    // Entries past the stored count keep their objects but are reset and deselected, so they
    // produce no report.
    for (std::size_t i = uwCount; i < m_Entries.size(); ++i)
        if (m_Entries[i])
        {
            m_Entries[i]->Clear();
            m_Entries[i]->m_wInclude = 0;
        }
    return is.good() ? 1 : 0;
}
} // namespace NKyn
