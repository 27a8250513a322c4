#include "scrrptviews.h"

#include "listboxbase.h"
#include "scrgraphitem.h"
#include "scrhistogram.h"
#include "scrrpt.h"
#include "scrsummary.h"
#include "scrtableitem.h"

namespace
{
// The items do not offer editing in the pane.
void MakeReadOnly(CReportTypeData& type)
{
    for (auto& entry : type.GetItems())
        entry.m_pItem->SetEditable(false);
}
} // namespace

CScrRptModelView::CScrRptModelView(CVXViewFrame* pFrame, SRect const& rect, CStr const& sModelTitle,
                                   CStr const& sTypeName)
    : CVXDrawView(pFrame, rect, eBackground), m_pType(nullptr)
{
    m_model.SetTitle(sModelTitle);
    m_pType = m_model.AddReportType(sTypeName);
    if (CWnd* pWnd = GetSafeWnd())
    {
        m_win.Create(sTypeName, pWnd->GetClientRect(), pWnd);
        m_win.AttachReport(m_pType);
    }
}

CScrRptModelView::~CScrRptModelView() = default;

void CScrRptModelView::Fit()
{
    CWnd* pWnd = GetSafeWnd();
    CWnd* pWin = m_win.GetSafeWnd();
    if (!pWnd || !pWin)
        return;
    pWin->MoveWindow(pWnd->GetClientRect());
    m_win.Relayout();
    m_win.RedrawItems();
}

CScrRptStatView::CScrRptStatView(CVXViewFrame* pFrame, SRect const& rect, CStr const& sModelTitle,
                                 CScrRptItem& item, SScrRecTable const& desc,
                                 CScrCollTableData& table)
    : CScrRptModelView(pFrame, rect, sModelTitle, item.GetTitle()), m_item(item), m_desc(desc),
      m_table(table)
{
}

CScrRptStatView::~CScrRptStatView()
{
    if (m_fRegistered)
        m_table.RemoveNotify(this);
}

void CScrRptStatView::Start(bool fReadOnly)
{
    m_fReadOnly = fReadOnly;
    m_table.AddNotify(this);
    m_fRegistered = true;
    OnTableChanged();
}

void CScrRptStatView::OnTableChanged()
{
    if (m_table.GetPointCount() == 0)
        return;
    Refill(
        [this](CReportTypeData& type)
        {
            m_item.BuildReportTable(&type, GetModel(), nullptr, m_desc, m_table);
            if (m_fReadOnly)
                MakeReadOnly(type);
        });
}

CScrRpt1DStatView::CScrRpt1DStatView(CVXViewFrame* pFrame, SRect const& rect, CScrRpt1DStat& item,
                                     SScrRecTable const& desc, CScrCollTableData& table)
    : CScrRptStatView(pFrame, rect, CStr(L"ZEZ 1-D Stat Report Model"), item, desc, table)
{
    Start();
}

CScrRpt2DStatView::CScrRpt2DStatView(CVXViewFrame* pFrame, SRect const& rect, CScrRpt2DStat& item,
                                     SScrRecTable const& desc, CScrCollTableData& table)
    : CScrRptStatView(pFrame, rect, CStr(L"ZEZ 2-D Stat Report Model"), item, desc, table)
{
    Start();
}

CScrRptGraphView::CScrRptGraphView(CVXViewFrame* pFrame, SRect const& rect, CScrRptGraph& item,
                                   SScrRecTable const& desc, CScrCollTableData& table)
    : CScrRptStatView(pFrame, rect, CStr(L"ZEZ Graph Report Model"), item, desc, table)
{
    Start();
}

CScrRptHistogramView::CScrRptHistogramView(CVXViewFrame* pFrame, SRect const& rect,
                                           CScrRptHistogram& item, SScrRecTable const& desc,
                                           CScrCollTableData& table)
    : CScrRptStatView(pFrame, rect, CStr(L"ZEZ Histogram Report Model"), item, desc, table)
{
    Start(true);
}

CScrRptTableView::CScrRptTableView(CVXViewFrame* pFrame, SRect const& rect, CScrRptTable& item,
                                   SScrRecTable const& desc, CScrCollTableData& table)
    : CScrRptStatView(pFrame, rect, CStr(L"ZEZ Table Report Model"), item, desc, table)
{
    Start(true);
}

CScrSummarySubRptView::CScrSummarySubRptView(CVXViewFrame* pFrame, SRect const& rect,
                                             CScrSummarySubRpt& sub, SScrRecTable const& desc,
                                             CScrCollectedData& data)
    : CScrRptModelView(pFrame, rect, CStr(L"ZEZ 1-D Stat Report Model"), sub.GetTitle()),
      m_sub(sub), m_desc(desc), m_data(data)
{
    m_data.AddNotify(this);
    OnCollDataChanged();
}

CScrSummarySubRptView::~CScrSummarySubRptView()
{
    m_data.RemoveNotify(this);
}

void CScrSummarySubRptView::OnCollDataChanged()
{
    for (std::uint32_t i = 0; i < CScrCollectedData::eTables; ++i)
    {
        CScrCollTableData& table = m_data.GetTable(i);
        if (table.GetPointCount() == 0)
            continue;
        Refill(
            [&](CReportTypeData& type)
            {
                m_sub.BuildReportTable(&type, GetModel(), nullptr, m_desc, table);
                MakeReadOnly(type);
            });
        return;
    }
}

CScrRptLogView::CScrRptLogView(CVXViewFrame* pFrame, SRect const& rect, CScrRptLog const& report,
                               CSampleLog* pLog)
    : CScrRptModelView(pFrame, rect, CStr(L"ZEZ Log Report Model"), report.GetTitle()), m_pLog(pLog)
{
    if (!m_pLog)
        return;
    m_pLog->AddObserver(this);
    // The empty table first: an empty log shows one empty row.
    Refill([this](CReportTypeData& type) { m_pLog->AddLogTable(&type, nullptr, GetModel()); });
}

CScrRptLogView::~CScrRptLogView()
{
    if (m_pLog)
        m_pLog->RemoveObserver(this);
}

void CScrRptLogView::OnSampleLogChanged()
{
    if (m_pLog->GetItemCount() == 0)
        return;
    Refill([this](CReportTypeData& type) { m_pLog->AddLogTable(&type, nullptr, GetModel()); });
}

CScrRptModelView* CreateScrItemView(CScrRptItem& item, CVXViewFrame* pFrame, SRect const& rect,
                                    SScrRecTable const& desc, CScrCollTableData& table)
{
    switch (item.GetItemKind())
    {
    case eScrItem1DStat:
        return new CScrRpt1DStatView(pFrame, rect, static_cast<CScrRpt1DStat&>(item), desc, table);
    case eScrItem2DStat:
        return new CScrRpt2DStatView(pFrame, rect, static_cast<CScrRpt2DStat&>(item), desc, table);
    case eScrItemGraph:
        return new CScrRptGraphView(pFrame, rect, static_cast<CScrRptGraph&>(item), desc, table);
    case eScrItemHistogram:
        return new CScrRptHistogramView(pFrame, rect, static_cast<CScrRptHistogram&>(item), desc,
                                        table);
    case eScrItemTable:
        return new CScrRptTableView(pFrame, rect, static_cast<CScrRptTable&>(item), desc, table);
    case eScrItemSummarySub:
        if (CScrCollectedData* pData = table.GetOwner())
            return new CScrSummarySubRptView(pFrame, rect, static_cast<CScrSummarySubRpt&>(item),
                                             desc, *pData);
        return nullptr;
    default:
        return nullptr;
    }
}

CScrRptDataView::CScrRptDataView(CScrRpt& report, EMode eMode, CVXViewFrame* pFrame,
                                 CScrRecTableList const& tables, CScrCollectedData& data,
                                 std::weak_ptr<CSampleLog> pLog)
    : m_report(report), m_eMode(eMode), m_pFrame(pFrame), m_tables(tables), m_data(data),
      m_pLog(std::move(pLog))
{
}

CScrRptDataView::CScrRptDataView(CScrRptData& report, CVXViewFrame* pFrame,
                                 CScrRecTableList const& tables, CScrCollectedData& data,
                                 std::weak_ptr<CSampleLog> pLog)
    : CScrRptDataView(report, EMode::eItems, pFrame, tables, data, std::move(pLog))
{
}

CScrRptDataView::CScrRptDataView(CScrRptLog& report, CVXViewFrame* pFrame,
                                 CScrRecTableList const& tables, CScrCollectedData& data,
                                 std::weak_ptr<CSampleLog> pLog)
    : CScrRptDataView(report, EMode::eLog, pFrame, tables, data, std::move(pLog))
{
}

CScrRptDataView::CScrRptDataView(CScrRptSummary& report, CVXViewFrame* pFrame,
                                 CScrRecTableList const& tables, CScrCollectedData& data,
                                 std::weak_ptr<CSampleLog> pLog)
    : CScrRptDataView(report, EMode::eSummary, pFrame, tables, data, std::move(pLog))
{
}

int CScrRptDataView::FillEntryList(CVXListBoxBase& list, int iSelect)
{
    list.ResetContent();
    int n = 0;
    switch (m_eMode)
    {
    case EMode::eItems:
        for (auto const& pItem : static_cast<CScrRptData&>(m_report).m_vItems)
        {
            list.AddItem(pItem->GetTitle());
            ++n;
        }
        break;
    case EMode::eSummary:
        for (auto const& pSub : static_cast<CScrRptSummary&>(m_report).m_apSubRpts)
        {
            list.AddItem(pSub->GetTitle());
            ++n;
        }
        break;
    case EMode::eLog:
    {
        list.AddItem(m_report.GetTitle());
        ++n;
    }
    break;
    }
    list.SelectIndex(iSelect, true);
    return n;
}

CScrRptModelView* CScrRptDataView::MakeItemView(CScrRptItem& item, CStr const& sSource,
                                                SRect const& pane)
{
    // A table without records yet is shown too: its view fills at the first merge.
    SScrRecTable const* pDesc = m_tables.Find(sSource);
    std::uint16_t const i = m_tables.IndexOf(sSource);
    if (!pDesc || i >= CScrCollectedData::eTables)
        return nullptr;
    if (item.GetItemKind() == eScrItemSummarySub)
        return new CScrSummarySubRptView(m_pFrame, pane, static_cast<CScrSummarySubRpt&>(item),
                                         *pDesc, m_data);
    return CreateScrItemView(item, m_pFrame, pane, *pDesc, m_data.GetTable(i));
}

void CScrRptDataView::ShowEntry(CVXListBoxBase& list, SRect const& pane)
{
    int const i = list.GetCurSel();
    switch (m_eMode)
    {
    case EMode::eItems:
    {
        auto& report = static_cast<CScrRptData&>(m_report);
        if (i < 0 || static_cast<std::size_t>(i) >= report.m_vItems.size() ||
            !m_tables.Find(report.m_sDataSource))
            return;
        CloseEntryView();
        KeepEntry(MakeItemView(*report.m_vItems[static_cast<std::size_t>(i)], report.m_sDataSource,
                               pane));
        break;
    }
    case EMode::eSummary:
    {
        // The variables read their own data sources; the first one only says the run has data.
        auto& summary = static_cast<CScrRptSummary&>(m_report);
        SScrRecTable const* pFirst = m_tables.GetAt(0);
        if (i < 0 || static_cast<std::size_t>(i) >= summary.m_apSubRpts.size() || !pFirst)
            return;
        CloseEntryView();
        KeepEntry(
            MakeItemView(*summary.m_apSubRpts[static_cast<std::size_t>(i)], pFirst->m_sName, pane));
        break;
    }
    case EMode::eLog:
        CloseEntryView();
        KeepEntry(new CScrRptLogView(m_pFrame, pane, static_cast<CScrRptLog&>(m_report),
                                     m_pLog.lock().get()));
        break;
    }
}

void CScrRptDataView::KeepEntry(CScrRptModelView* pEntry)
{
    m_pEntry = pEntry;
    CWnd* pWnd = pEntry ? pEntry->GetSafeWnd() : nullptr;
    m_pModel = pWnd ? &pWnd->GetModel() : nullptr;
    m_hEntry = pWnd ? pWnd->GetHandle() : 0;
}

CScrRptModelView* CScrRptDataView::GetEntryView() const
{
    return m_pModel && m_pModel->FromHandle(m_hEntry) ? m_pEntry : nullptr;
}

void CScrRptDataView::CloseEntryView()
{
    CScrRptModelView* pEntry = GetEntryView();
    KeepEntry(nullptr);
    if (CWnd* pWnd = pEntry ? pEntry->GetSafeWnd() : nullptr)
        pWnd->GetModel().DestroyWindow(pWnd->GetHandle());
}

void CScrRptDataView::LayoutEntryView(SRect const& pane)
{
    if (CWnd* pWnd = GetEntryView() ? m_pEntry->GetSafeWnd() : nullptr)
    {
        pWnd->MoveWindow(pane);
        // Over the host's view, which the frame may have placed after it.
        pWnd->GetModel().PlaceInZOrder(pWnd->GetHandle(), true);
    }
}

std::unique_ptr<CScrRptView> CreateScrRptView(CScrRpt& report, CVXViewFrame* pFrame,
                                              CScrRecTableList const& tables,
                                              CScrCollectedData& data,
                                              std::weak_ptr<CSampleLog> pLog)
{
    switch (report.GetKind())
    {
    case eScrRptData:
        return std::make_unique<CScrRptDataView>(static_cast<CScrRptData&>(report), pFrame, tables,
                                                 data, std::move(pLog));
    case eScrRptLog:
        return std::make_unique<CScrRptDataView>(static_cast<CScrRptLog&>(report), pFrame, tables,
                                                 data, std::move(pLog));
    case eScrRptSummary:
        return std::make_unique<CScrRptDataView>(static_cast<CScrRptSummary&>(report), pFrame,
                                                 tables, data, std::move(pLog));
    default:
        return nullptr;
    }
}
