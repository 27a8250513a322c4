// The unit's diagnostic schedule as a stored part of its schedule file: four entries
// (monthly, weekly, daily, once), each a window of the day with its diagnostic templates,
// whether to ask before a skippable one and the countdown, a started flag each, the
// frequency the dialog shows, the weekly entry's weekday and the monthly entry's day.
//
// Stored body after the version byte (little-endian), entries 0 to 3 in order:
//   i64 window start, i64 window end, u32 n, n file records (CFileSpec), u16 ask,
//   u16 countdown minutes, u16 started
// then u32 frequency shown, u16 weekday (0 Sunday), u16 day of the month (0 for the 1st).
#pragma once

#include "coordsubset.h"
#include "formdialog.h"
#include "unitdiagschedule.h"

#include <array>
#include <memory>

class CScrScheduleDiagnosticData : public CCoordSubset, public CUnitDiagSchedule
{
public:
    enum : std::uint16_t
    {
        eType = 1615
    };
    enum : unsigned int
    {
        eUnreadableText = 1419,
        eCompactPathChars = 54,
        eResultFolderKind = 4
    };

    // Bound to the file for edit and read from it; a file without the part gets it at once.
    CScrScheduleDiagnosticData(CFileManager* pHub, CFileSpec const& path, std::uint32_t ulFamily);
    // The record alone, without file.
    explicit CScrScheduleDiagnosticData(CFileManager* pHub);

    std::int16_t GetSubsetId() override { return eType; }
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    SScheduleEntry const& GetEntry(int i) const override { return m_aEntries.at(i); }
    SScheduleEntry& EditEntry(int i) { return m_aEntries.at(i); }
    bool IsStarted(int i) const override { return m_awStarted.at(i) != 0; }
    void SetStarted(int i, bool fStarted) override { m_awStarted.at(i) = fStarted ? 1 : 0; }
    std::uint16_t GetWeekday() const override { return m_wWeekday; }
    std::uint16_t GetMonthDay() const override { return m_wMonthDay; }
    void SetWeekday(std::uint16_t w) { m_wWeekday = w; }
    void SetMonthDay(std::uint16_t w) { m_wMonthDay = w; }
    std::uint32_t GetShownFrequency() const { return m_ulShown; }
    void SetShownFrequency(std::uint32_t ul) { m_ulShown = ul; }
    void ResetEntry(int i) override;
    CStr GetFolder(int i) const override;
    void CreateFolders() override;
    bool Edit() override;
    bool Reload() override;
    bool Save() override;

    std::uint32_t GetFamily() const { return m_ulFamily; }

    // The defaults' window time: 1 January 1971, 00:00:00 local time.
    static TTime64 DefaultWindowTime();

private:
    std::uint32_t m_ulFamily = 0;
    std::array<SScheduleEntry, eEntryCount> m_aEntries;
    std::array<std::uint16_t, eEntryCount> m_awStarted{};
    std::uint32_t m_ulShown = eMonthly;
    std::uint16_t m_wWeekday = 0;
    std::uint16_t m_wMonthDay = 0;
};

// The unit's schedule bound to its schedule file, for the instrument system.
std::unique_ptr<CUnitDiagSchedule>
MakeDiagSchedule(std::shared_ptr<CInstConfigBase> const& pConfig);

class CFileSelectComboField;
class CVXCheckField;
class CVXComboBoxField;
class CVXListCtrlField;
class CVXRadioField;

// Edits the schedule in place: the entry of the frequency chosen, its window, templates,
// ask flag and countdown, the weekly entry's weekday and the monthly entry's day. OK keeps
// what the entry shown holds and clears every started flag.
class CScrSchedDiagDlg : public CVXFormDialog
{
public:
    enum : int
    {
        eTemplateId = 1320,
        eMonthlyId = 2334, // to 2337, once
        eOnceId = 2337,
        eWeekdayId = 2338,
        eMonthDayId = 2339,
        eStartId = 2340,
        eEndId = 2341,
        eTemplateComboId = 2342,
        eInsertId = 2343,
        eRemoveId = 2344,
        eRemoveAllId = 2345,
        eCountdownId = 2347,
        eAskId = 2348,
        eListId = 2349,
        eTemplateKind = 5
    };
    enum : unsigned int
    {
        eRemoveAllText = 2389,
        eFirstWeekdayText = 2784,
        eNameColumnText = 1674,
        eNumberColumnText = 2791,
        eSkippableColumnText = 2792
    };

    CScrSchedDiagDlg(CWnd* pParent, CScrScheduleDiagnosticData& data);

    bool OnInitDialog() override;
    void OnOK() override;

    // The row the buttons act on: the selected one, or row 0.
    int GetActiveRow() const;
    CWnd* GetPicker(int iId) const;
    void SelectRow(int iRow);

private:
    void LoadEntry();
    void StoreEntry();
    void FillList(int iSelect);
    void UpdateControls();
    void CreatePicker(int iId);
    void SetPickerTime(int iId, TTime64 t);
    TTime64 GetPickerTime(int iId) const;
    int OnFrequency(zEvent* pEvent);
    int OnSelChange(zEvent* pEvent);
    int OnInsert(zEvent* pEvent);
    int OnRemove(zEvent* pEvent);
    int OnRemoveAll(zEvent* pEvent);

    CScrScheduleDiagnosticData& m_data;
    int m_iShown = 0;  // the radio group's choice
    int m_iLoaded = 0; // the entry the controls hold
    std::uint16_t m_wAsk = 0;
    CStr m_sChosen;
    CVXRadioField* m_pFrequency = nullptr;
    CVXComboBoxField* m_pWeekday = nullptr;
    CVXComboBoxField* m_pMonthDay = nullptr;
    CVXComboBoxField* m_pCountdown = nullptr;
    CVXCheckField* m_pAsk = nullptr;
    CFileSelectComboField* m_pTemplates = nullptr;
    CVXListCtrlField* m_pList = nullptr;
    CVXField* m_pRemove = nullptr;
    CVXField* m_pRemoveAll = nullptr;
};
