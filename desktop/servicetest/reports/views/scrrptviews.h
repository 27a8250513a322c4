// The live views of service-test report items beside a run: each shows the item's section
// in a report window of its own model and writes it again whenever the recorded table (or
// the run's log) changes, until the view closes. The views are drawing views of a frame,
// made with new; they delete themselves with their windows and own nothing of the run.
#pragma once

#include "reportmodel.h"
#include "reporttypewin.h"
#include "samplelog.h"
#include "scrcollecteddata.h"
#include "scrrectablelist.h"
#include "scrstatitems.h"
#include "vxview.h"

#include <memory>

class CScrRpt;
class CScrRpt1DStat;
class CScrRptData;
class CScrRptSummary;
class CVXListBoxBase;
class CScrRpt2DStat;
class CScrRptGraph;
class CScrRptHistogram;
class CScrRptLog;
class CScrRptTable;
class CScrSummarySubRpt;

// A report model of one report type shown in a body-pane report window filling the view.
class CScrRptModelView : public CVXDrawView
{
public:
    enum : std::uint32_t
    {
        eBackground = 0xFFFFFF
    };

    CScrRptModelView(CVXViewFrame* pFrame, SRect const& rect, CStr const& sModelTitle,
                     CStr const& sTypeName);
    ~CScrRptModelView() override;

    void Draw(IDeviceContext&) override {}
    void OnSizeHook(unsigned int, int, int) override { Fit(); }

    CReportModel& GetModel() { return m_model; }
    CReportTypeData* GetReportType() const { return m_pType; }
    CReportTypeWin& GetReportWin() { return m_win; }
    // How many times the section was written; a test's way to see the refills.
    int GetFillCount() const { return m_nFills; }

protected:
    // Drops the type's items, lets fill write new ones and shows them.
    template <class F> void Refill(F fill)
    {
        m_pType->GetItems().clear();
        fill(*m_pType);
        ++m_nFills;
        m_win.OnReportChange(0);
        m_win.OnReportChange(5);
        Fit();
    }

private:
    void Fit();

    CReportModel m_model;
    CReportTypeData* m_pType;
    CReportTypeWin m_win{CReportTypeWin::eBodyPane};
    int m_nFills = 0;
};

// The section of a statistics item over one recorded table, written at each merge into it.
class CScrRptStatView : public CScrRptModelView, public CScrCollTableDataNotify
{
public:
    ~CScrRptStatView() override;
    void OnTableChanged() override;

protected:
    CScrRptStatView(CVXViewFrame* pFrame, SRect const& rect, CStr const& sModelTitle,
                    CScrRptItem& item, SScrRecTable const& desc, CScrCollTableData& table);
    // The derived view's constructor calls it: registers and fills once; a read-only view's
    // items do not offer editing in the pane.
    void Start(bool fReadOnly = false);

private:
    CScrRptItem& m_item;
    SScrRecTable m_desc;
    CScrCollTableData& m_table;
    bool m_fRegistered = false;
    bool m_fReadOnly = false;
};

class CScrRpt1DStatView : public CScrRptStatView
{
public:
    CScrRpt1DStatView(CVXViewFrame* pFrame, SRect const& rect, CScrRpt1DStat& item,
                      SScrRecTable const& desc, CScrCollTableData& table);
};

class CScrRpt2DStatView : public CScrRptStatView
{
public:
    CScrRpt2DStatView(CVXViewFrame* pFrame, SRect const& rect, CScrRpt2DStat& item,
                      SScrRecTable const& desc, CScrCollTableData& table);
};

class CScrRptGraphView : public CScrRptStatView
{
public:
    CScrRptGraphView(CVXViewFrame* pFrame, SRect const& rect, CScrRptGraph& item,
                     SScrRecTable const& desc, CScrCollTableData& table);
};

class CScrRptHistogramView : public CScrRptStatView
{
public:
    CScrRptHistogramView(CVXViewFrame* pFrame, SRect const& rect, CScrRptHistogram& item,
                         SScrRecTable const& desc, CScrCollTableData& table);
};

class CScrRptTableView : public CScrRptStatView
{
public:
    CScrRptTableView(CVXViewFrame* pFrame, SRect const& rect, CScrRptTable& item,
                     SScrRecTable const& desc, CScrCollTableData& table);
};

// A summary's sub-report evaluated over the run's collected data, written again whenever
// any of its recorded tables changes while one of them holds records.
class CScrSummarySubRptView : public CScrRptModelView, public CScrCollDataNotify
{
public:
    CScrSummarySubRptView(CVXViewFrame* pFrame, SRect const& rect, CScrSummarySubRpt& sub,
                          SScrRecTable const& desc, CScrCollectedData& data);
    ~CScrSummarySubRptView() override;
    void OnCollDataChanged() override;

private:
    CScrSummarySubRpt& m_sub;
    SScrRecTable m_desc;
    CScrCollectedData& m_data;
};

// The run's log as its report table, written again at each entry while the log has any.
class CScrRptLogView : public CScrRptModelView, public CSampleLogNotify
{
public:
    CScrRptLogView(CVXViewFrame* pFrame, SRect const& rect, CScrRptLog const& report,
                   CSampleLog* pLog);
    ~CScrRptLogView() override;
    void OnSampleLogChanged() override;

private:
    CSampleLog* m_pLog; // the run's; it outlives the view
};

// The live view of an item (a sub-report's over the table's collected data), or null for an
// item without one.
CScrRptModelView* CreateScrItemView(CScrRptItem& item, CVXViewFrame* pFrame, SRect const& rect,
                                    SScrRecTable const& desc, CScrCollTableData& table);

// A report beside the run: the host lists its entries in its list field and shows the chosen
// one's live view over its pane (a rectangle of the frame's view); the base has no entries.
class CScrRptView
{
public:
    virtual ~CScrRptView() = default;
    virtual bool HasEntryList() const { return false; }
    // The entry titles into the list, iSelect selected; the number of entries.
    virtual int FillEntryList(CVXListBoxBase& /*list*/, int /*iSelect*/) { return 0; }
    // The view of the entry selected in the list, in place of the one before.
    virtual void ShowEntry(CVXListBoxBase& /*list*/, SRect const& /*pane*/) {}
    virtual void CloseEntryView() {}
    virtual void LayoutEntryView(SRect const& /*pane*/) {}
};

// An item-list report's items, a summary's sub-reports or the log as the entries, each
// shown in the frame while it is chosen; the current entry view is closed with this view.
class CScrRptDataView : public CScrRptView
{
public:
    CScrRptDataView(CScrRptData& report, CVXViewFrame* pFrame, CScrRecTableList const& tables,
                    CScrCollectedData& data, std::weak_ptr<CSampleLog> pLog);
    CScrRptDataView(CScrRptLog& report, CVXViewFrame* pFrame, CScrRecTableList const& tables,
                    CScrCollectedData& data, std::weak_ptr<CSampleLog> pLog);
    CScrRptDataView(CScrRptSummary& report, CVXViewFrame* pFrame, CScrRecTableList const& tables,
                    CScrCollectedData& data, std::weak_ptr<CSampleLog> pLog);
    ~CScrRptDataView() override { CloseEntryView(); }
    CScrRptDataView(CScrRptDataView const&) = delete;
    CScrRptDataView& operator=(CScrRptDataView const&) = delete;

    bool HasEntryList() const override { return true; }
    int FillEntryList(CVXListBoxBase& list, int iSelect) override;
    void ShowEntry(CVXListBoxBase& list, SRect const& pane) override;
    void CloseEntryView() override;
    void LayoutEntryView(SRect const& pane) override;

    // Null once its window has gone, also when the frame destroyed it first.
    CScrRptModelView* GetEntryView() const;

private:
    enum class EMode
    {
        eItems,
        eLog,
        eSummary
    };
    CScrRptDataView(CScrRpt& report, EMode eMode, CVXViewFrame* pFrame,
                    CScrRecTableList const& tables, CScrCollectedData& data,
                    std::weak_ptr<CSampleLog> pLog);
    // The item's view over the data source's recorded table; null without the data source.
    CScrRptModelView* MakeItemView(CScrRptItem& item, CStr const& sSource, SRect const& pane);

    CScrRpt& m_report;
    EMode m_eMode;
    CVXViewFrame* m_pFrame;
    CScrRecTableList const& m_tables;
    CScrCollectedData& m_data;
    std::weak_ptr<CSampleLog> m_pLog;
    // Keeps the new entry view's window, by which the view is known to be still there.
    void KeepEntry(CScrRptModelView* pEntry);

    CScrRptModelView* m_pEntry = nullptr; // deletes itself with its window
    CWinModel* m_pModel = nullptr;
    TWndHandle m_hEntry = 0;
};

// The report's view beside the run, in its kind's mode; null for an unknown kind.
std::unique_ptr<CScrRptView> CreateScrRptView(CScrRpt& report, CVXViewFrame* pFrame,
                                              CScrRecTableList const& tables,
                                              CScrCollectedData& data,
                                              std::weak_ptr<CSampleLog> pLog);
