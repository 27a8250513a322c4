// The report lists of this instrument's samples: NKyn::CReportList4170 stores, reads, lists
// and names an ordered set of owned report records (an entry may be absent); the standard
// list is the sample's (in its report-options part), the combined list the combined
// report's, the foam list the one a foam analysis uses, made fresh for each use.
//
// Stored form (little-endian): u8 list version (standard 3, combined 3, foam 2), u16 entry
// count, then per entry a u16 absence marker (1: absent, nothing follows) and the present
// entry's own stored form. Older standard and combined lists are read through a map of
// stored positions to entries; entries an older list lacks keep their defaults.
#pragma once

#include "datacontainer.h"
#include "report4170.h"

#include <memory>
#include <span>
#include <vector>

namespace NKyn
{
class CReportList4170 : public CDataContainer
{
public:
    enum : unsigned int
    {
        eTextSettingsTitle = 23112,
        eTextStandard = 24076,
        eTextCombined = 24077,
        eTextFoam = 24078
    };

    CReportList4170() = default;
    CReportList4170(CReportList4170 const&) = delete;
    CReportList4170& operator=(CReportList4170 const&) = delete;
    ~CReportList4170() override;

    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override = 0;
    std::int16_t WriteBody(std::ostream& os) override;
    CReportDataItemBase* AddReportParameters(CReportModel& model, CReportTypeData* pReportType,
                                             CExportOptions* pOptions,
                                             CReportDataItemBase* pPrevious) override;

    int GetCount() const { return static_cast<int>(m_Entries.size()); }
    // Null for an absent entry or an index out of range.
    CReport4170* GetItem(int i) const;
    // " 1", " 2" ... when another present entry has the same name; else empty.
    CStr GetItemName(int i) const;
    int GetSelectedCount() const;

    std::vector<std::unique_ptr<CReport4170>> m_Entries;

protected:
    // Stored position p belongs to entry map[p]; positions beyond the map are left unread.
    std::int16_t ReadMapped(std::istream& is, std::span<int const> map);
};

class CReportListStandard : public CReportList4170
{
public:
    CReportListStandard();
    // Every entry at its defaults; only the summary and the first tabular report selected.
    void Clear() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::uint8_t GetVersion() override { return 3; }
};

class CCombinedReportList4170 : public CReportList4170
{
public:
    CCombinedReportList4170();
    std::int16_t ReadBody(std::istream& is) override;
    std::uint8_t GetVersion() override { return 3; }
};

class CReportListSpumex : public CReportList4170
{
public:
    CReportListSpumex();
    std::int16_t ReadBody(std::istream& is) override;
    std::uint8_t GetVersion() override { return 2; }
};

// The user-defined report of the lists' entry; the scripts layer installs its maker at
// start-up. Without it the entry is a report without settings.
using TUserReportFactory = CReport4170* (*)();
void SetUserReportFactory4170(TUserReportFactory pfn);
CReport4170* CreateUserReport4170();
} // namespace NKyn
