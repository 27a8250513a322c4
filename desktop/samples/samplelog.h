// CSampleLog: the log of a sample document, a child part stored as segment 705 of the
// sample's file: time-stamped texts, oldest first. The run writes its progress there, the
// sample its events, the operator comments; observers hear of every new entry, a service-test
// monitor may show it in a list (newest on top), and reports take it as a table of date, time
// and text.
//
// Stored form after the record's version byte (written 3, read 1 to 3), little-endian:
//
//   version 1: u16 word; u16 entry count n; n entries
//   version 2: u16 word; u16 count of further segments (ids 1100, 1101, ...) that hold the
//              entries, each: version byte 1, u16 count n, n entries
//   version 3: u16 word; u32 entry count n; n entries
//   entry:     SDateTime (18 bytes); the text in CStr's stored form, or in an older form a
//              u16 byte count and that many narrow bytes
//
// Several open copies of a sample (the run and an editor) share the log; one at a time writes
// it (request kind 7) and the others read it again when told. A copy that reads again keeps
// the entries it added since it last read or wrote the log and appends them to what it read;
// a refused writer, the run included, reads again before it writes. So neither the run's
// progress nor an operator's comment saved meanwhile is lost.
#pragma once

#include "coordsubset.h"
#include "datacontainer.h"
#include "datetime.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CColumnTable;
class CReportDataItemBase;
class CReportModel;
class CReportTypeData;
class CVXListBoxField;
class CWnd;

class CSampleLogItem : public CBaseDataContainer
{
public:
    enum : std::uint32_t
    {
        eTimeBytes = 18
    };

    CSampleLogItem();
    CSampleLogItem(SDateTime const& time, CStr const& sText);

    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    SDateTime m_Time;
    CStr m_sText;
};

class CSampleLogNotify
{
public:
    virtual ~CSampleLogNotify() = default;
    // After every added entry.
    virtual void OnSampleLogChanged() = 0;
};

class CSampleLog : public CCoordSubset
{
public:
    enum : std::uint16_t
    {
        eLogType = 705,
        eWrittenVersion = 3,
        eFirstPartId = 1100,
        eTableRows = 2000
    };
    enum : unsigned int
    {
        eTitleText = 3313,
        eSignInTitleText = 3724,
        eCommentText = 2035,
        eDateHeading = 2036,
        eTimeHeading = 2037,
        eTextHeading = 2038,
        eCommentTemplate = 1109,
        eCommentField = 1017
    };
    enum : int
    {
        eTableLeft = 75,
        eTableRight = 775
    };

    // A part of the sample document pParent; its holder binds and reads it.
    explicit CSampleLog(CCoordSubset* pParent);

    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(eLogType); }
    std::uint8_t GetVersion() override { return eWrittenVersion; }
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    int OnRequest(SSubsetKey const& key, CBaseRequest& request) override;
    void OnNotify(SSubsetKey const& key, CBaseRequest& notification) override;
    // Binding reads the further segments of an old log too.
    void OnLoaded() override;
    // Also reads the further segments of an old log.
    std::int16_t Reload(CSubsetFile* pFile) override;
    // Claims the target's key first; false when the key cannot be formed or the write fails.
    std::int16_t WriteSegment(CSubsetFile* pFile) override;
    CReportDataItemBase* AddReportParameters(CReportModel& model, CReportTypeData* pReportType,
                                             CExportOptions* pOptions,
                                             CReportDataItemBase* pPrevious) override;

    // Adds an entry unless the text is empty; false when none was added.
    bool AddItem(SDateTime const& time, CStr const& sText);
    // Asks the operator for a comment and adds it with the current time; false when the
    // operator cancelled or entered nothing.
    bool AddUserComment(CWnd* pParent = nullptr);
    void AddObserver(CSampleLogNotify* pObserver);
    void RemoveObserver(CSampleLogNotify* pObserver);
    // The list of a service-test monitor, or null.
    void SetDisplay(CVXListBoxField* pList) { m_pDisplay = pList; }

    std::size_t GetItemCount() const { return m_Items.size(); }
    std::vector<CSampleLogItem> const& GetItems() const { return m_Items; }
    std::uint16_t GetWord() const { return m_nWord; }
    std::uint16_t GetPartCount() const { return m_nParts; }

    // The log's report table: date, time and text columns under the log's title.
    std::unique_ptr<CColumnTable> CreateLogTableWriter(CReportTypeData* pReportType,
                                                       CReportDataItemBase** ppPrevious,
                                                       CReportModel& model) const;
    // The newest 2000 entries, oldest of them first; one empty row for an empty log.
    void FillLogTable(CColumnTable& table) const;
    CReportDataItemBase* AddLogTable(CReportTypeData* pReportType, CReportDataItemBase* pPrevious,
                                     CReportModel& model) const;
    // 3724 while sign-in is required, else 3313.
    static unsigned int GetLogTableTitleId();

    // Appends an entry read from a further segment of an old log.
    void AppendStoredItem(CSampleLogItem const& item) { m_Items.push_back(item); }

protected:
    // The write after another copy refused the claim on the target.
    std::int16_t WriteRefused(CSubsetFile* pFile);

private:
    // Reads the own segment again, keeping what this copy added since it last read or wrote.
    std::int16_t ReadAgainKeepingNew();
    bool ReadParts(CSubsetFile& file);
    void MarkSynchronised() { m_uiSynchronised = m_Items.size(); }

    std::vector<CSampleLogItem> m_Items;
    std::uint16_t m_nParts = 0;
    std::uint16_t m_nWord = 0;
    std::vector<CSampleLogNotify*> m_Observers;
    CVXListBoxField* m_pDisplay = nullptr;
    // The entries up to here were read from, or written to, the file.
    std::size_t m_uiSynchronised = 0;
};

// The reader of one further segment of an old version-2 log; it writes nothing.
class CSampleLogSubset : public CCoordSubset
{
public:
    CSampleLogSubset(CSampleLog& log, std::uint16_t uwIndex);

    std::int16_t GetSubsetId() override
    {
        return static_cast<std::int16_t>(CSampleLog::eFirstPartId + m_uwIndex);
    }
    void Clear() override {}
    std::uint32_t GetSize() override { return 1; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& /*os*/) override { return 1; }
    int OnRequest(SSubsetKey const& key, CBaseRequest& request) override;

private:
    CSampleLog& m_Log;
    std::uint16_t m_uwIndex;
};
