// The reports of a service-test document: an item list over one data source of the run
// (kind 1) and the run's log (kind 0).
#pragma once

#include "scrrptitem.h"

#include <memory>
#include <vector>

class CReportDataItemBase;
class CReportModel;
class CReportTypeData;
class CSampleLog;
class CScrRecTableList;

// A report's heading below the previous item, centred and large.
CReportDataItemBase* AddScrHeading(CReportTypeData* pReportType, CReportDataItemBase* pPrevious,
                                   CStr const& sTitle);
// The recorded table of a data source that holds records, with its descriptor; else null.
CScrCollTableData* FindScrSourceTable(CScrRecTableList const& list, CScrCollectedData& data,
                                      CStr const& sSource, SScrRecTable const*& pDesc);

enum : unsigned int
{
    eTextDataSourceRow = 2703,
    eTextEnabledRow = 2704
};

class CScrRpt;
// A report's settings table below the previous item: the title and the data source when
// pDataSource is given (the log's title alone otherwise), and whether it is enabled.
CReportDataItemBase* AddScrReportSettings(CScrRpt const& report, CStr const& sTitle,
                                          CStr const* pDataSource, CReportModel& model,
                                          CReportTypeData* pReportType,
                                          CReportDataItemBase* pPrevious);

enum EScrRptKind : std::uint16_t
{
    eScrRptLog = 0,
    eScrRptData = 1,
    eScrRptSummary = 2
};

class CScrRpt : public CDataContainer
{
public:
    virtual std::unique_ptr<CScrRpt> Clone() = 0;
    virtual std::uint16_t GetKind() const = 0;
    virtual CStr GetTitle() const = 0;
    bool IsEnabled() const { return m_wEnabled != 0; }
    void SetEnabled(std::uint16_t w) { m_wEnabled = static_cast<std::uint8_t>(w); }
    bool IsEditable() override { return false; }
    virtual bool IsShown(CScrCollectedData const* pData) = 0;
    virtual SScrEvalTable BuildReportTable(CScrRecTableList const& list,
                                           CScrCollectedData& data) = 0;
    // The report into the model below the previous item; the last item written.
    virtual CReportDataItemBase* Generate(CReportTypeData* pReportType, CReportModel& model,
                                          CReportDataItemBase* pPrevious,
                                          CScrRecTableList const& list, CScrCollectedData& data,
                                          CSampleLog const* pLog) = 0;

protected:
    std::uint16_t m_wEnabled = 1;
};

class CScrRptData : public CScrRpt
{
public:
    explicit CScrRptData(std::uint32_t iFamily);

    void Clear() override;
    std::uint8_t GetVersion() override { return 2; }
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    bool IsEditable() override { return true; }

    std::unique_ptr<CScrRpt> Clone() override;
    std::uint16_t GetKind() const override { return eScrRptData; }
    CStr GetTitle() const override { return m_sTitle; }
    bool IsShown(CScrCollectedData const* pData) override;
    SScrEvalTable BuildReportTable(CScrRecTableList const& list, CScrCollectedData& data) override;
    // Writes the heading and each shown item's section; a missing data source or one
    // without records gives its error line instead. Returns the last item written.
    CReportDataItemBase* Generate(CReportTypeData* pReportType, CReportModel& model,
                                  CReportDataItemBase* pPrevious, CScrRecTableList const& list,
                                  CScrCollectedData& data);
    CReportDataItemBase* Generate(CReportTypeData* pReportType, CReportModel& model,
                                  CReportDataItemBase* pPrevious, CScrRecTableList const& list,
                                  CScrCollectedData& data, CSampleLog const* /*pLog*/) override
    {
        return Generate(pReportType, model, pPrevious, list, data);
    }
    // The settings: title, data source and enabled flag, then each item's.
    CReportDataItemBase* AddReportTable(CReportModel& model, CReportTypeData* pReportType,
                                        CExportOptions* pOptions,
                                        CReportDataItemBase* pPrevious) override;

    // The editor's list operations on selection s; the list's trailing empty entry is s equal
    // to the count. Each answers the selection afterwards, s itself when nothing moved.
    bool InsertItem(std::size_t s, std::unique_ptr<CScrRptItem> pItem);
    bool DeleteItem(std::size_t s);
    std::size_t MoveItemUp(std::size_t s);
    std::size_t MoveItemDown(std::size_t s);

    std::uint32_t m_iFamily;
    CStr m_sTitle;
    CStr m_sDataSource;
    std::vector<std::unique_ptr<CScrRptItem>> m_vItems;
};

class CScrRptLog : public CScrRpt
{
public:
    CScrRptLog() { CScrRptLog::Clear(); }

    void Clear() override;
    std::uint8_t GetVersion() override { return 2; }
    std::uint32_t GetSize() override
    {
        return static_cast<std::uint32_t>(m_sTitle.GetStoredSize()) + 3;
    }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    std::unique_ptr<CScrRpt> Clone() override;
    std::uint16_t GetKind() const override { return eScrRptLog; }
    CStr GetTitle() const override { return m_sTitle; }
    bool IsShown(CScrCollectedData const* /*pData*/) override { return true; }
    SScrEvalTable BuildReportTable(CScrRecTableList const& /*list*/,
                                   CScrCollectedData& /*data*/) override
    {
        return {};
    }
    // The run's log as a report table below the previous item; without a log, nothing.
    CReportDataItemBase* Generate(CReportTypeData* pReportType, CReportModel& model,
                                  CReportDataItemBase* pPrevious, CSampleLog const* pLog) const;
    CReportDataItemBase* Generate(CReportTypeData* pReportType, CReportModel& model,
                                  CReportDataItemBase* pPrevious, CScrRecTableList const& /*list*/,
                                  CScrCollectedData& /*data*/, CSampleLog const* pLog) override
    {
        return static_cast<CScrRptLog const*>(this)->Generate(pReportType, model, pPrevious, pLog);
    }
    CReportDataItemBase* AddReportTable(CReportModel& model, CReportTypeData* pReportType,
                                        CExportOptions* pOptions,
                                        CReportDataItemBase* pPrevious) override;

    CStr m_sTitle;
};
