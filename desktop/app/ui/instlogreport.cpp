/*
 * Turns the entries of an instrument log view into a four-column report of date, time, category
 * and text. MakeInstLogReport has BuildInstLogReport fill the model, then hands it to
 * ShowReportAtDestination with the view's destination and file spec. The view supplies the filter,
 * the log, the unit and the choice of showing codes, so its filter must be up to date before a
 * report starts.
 */
#include "instlogreport.h"

#include "appmainwnd.h"
#include "formdialog.h"
#include "instlogview.h"
#include "instunitif.h"
#include "parametertable.h"
#include "reportdelivery.h"
#include "reportheader.h"
#include "reportmodel.h"

#include <array>
#include <ctime>

namespace
{
constexpr unsigned int s_uTitleText = 2260;
constexpr unsigned int s_uFirstHeadingText = 2261;
constexpr std::int32_t s_iMaxToFile = 8000;
constexpr std::int32_t s_iMaxElsewhere = 10000;
} // namespace

std::shared_ptr<CReportModel> BuildInstLogReport(CInstLogView& view, std::int64_t iStartTime)
{
    // This works on a copy: the report sets its own start and end while the view keeps its filter
    // for the list.
    NInstLog::SFilter filter = view.GetFilter();
    filter.m_Start.SetTime(iStartTime);
    filter.m_End.SetTime(static_cast<std::int64_t>(std::time(nullptr)));
    // The destination must be chosen before the model is built, as it sets the entry limit: 8000
    // for a file, 10000 otherwise.
    std::int32_t const iMaximum =
        view.GetReportDest().m_eDestKind == CReportDest::eDestFile ? s_iMaxToFile : s_iMaxElsewhere;
    bool const fCodes = view.GetShowCodes();

    CStr const sTitle(s_uTitleText);
    auto pModel = std::make_shared<CReportModel>();
    pModel->SetTitle(sTitle);
    CReportTypeData* pType = pModel->AddReportType(sTitle);
    if (!pType)
        return pModel;
    if (auto* pHeader = dynamic_cast<CReportHeaderData*>(pType->AddHeaderItem()))
    {
        pHeader->SetHeaderText(sTitle);
        CStr const sApp = GetApplicationName();
        pHeader->SetTopCell1(sApp);
        std::shared_ptr<CInstUnitIf> const& pUnit = view.GetUnit();
        pHeader->SetTopCell2Numbers(sApp, pUnit ? pUnit->GetSerial() : CStr(),
                                    pUnit ? static_cast<int>(pUnit->GetUnit()) : 0, 0);
        pHeader->SetTopCell3Number(1);
    }

    CReportDataItemBase* pPrevious = pType->GetHeader();
    CColumnTable table(pType, &pPrevious, sTitle, 4, 75, 775, *pModel);
    // Both sets of widths add up to 670; with codes, the category column takes 30 from the text
    // column.
    std::array<int, 4> const aiWidths =
        fCodes ? std::array<int, 4>{70, 100, 130, 370} : std::array<int, 4>{70, 100, 100, 400};
    for (int i = 0; i < 4; ++i)
    {
        // The headings are four consecutive string ids, 2261 to 2264.
        table.SetColumnHeading(i, CStr(s_uFirstHeadingText + static_cast<unsigned int>(i)));
        if (STableColumnInfo* pInfo = table.GetColumnInfo(i))
            pInfo->m_nWidth = aiWidths[static_cast<std::size_t>(i)];
    }
    std::shared_ptr<NInstLog::CInstLogBase> const& pLog = view.GetLog();
    // Without a log the report still goes out, with its headings and no rows.
    if (!pLog)
        return pModel;
    for (NInstLog::CIterator it = pLog->CreateIterator(iMaximum, filter); !it.IsEnd(); it.Next())
    {
        NInstLog::SEntry const& entry = it.Current();
        std::int32_t const iCategory = entry.GetCategory();
        CStr sCategory = InstLogCategoryName(iCategory);
        if (fCodes)
        {
            // The code is padded to eight characters. Category 12 adds a space and "12" with six
            // spaces after it; a category below 8 adds blanks of the same length.
            CStr const sCode =
                iCategory >= 8 ? CStr(MakeFormat(CStr(L"%i")) % iCategory) : CStr(L" ");
            sCategory += CStr(MakeFormat(CStr(L" %-8s")) % sCode.Text());
        }
        table.AddCellText(0, entry.m_Time.GetDateText());
        table.AddCellText(1, entry.m_Time.GetTimeText());
        table.AddCellText(2, sCategory);
        table.AddCellText(3, entry.m_sText);
    }
    return pModel;
}

void MakeInstLogReport(CInstLogView& view, std::int64_t iStartTime)
{
    CWnd* pMain = GetAppMainWnd();
    // pWait lives to the end of the function, so the wait cursor also covers the delivery.
    std::unique_ptr<CWaitCursor> pWait;
    if (pMain)
        pWait = std::make_unique<CWaitCursor>(pMain->GetModel());
    std::shared_ptr<CReportModel> pModel = BuildInstLogReport(view, iStartTime);
    ShowReportAtDestination(pMain ? pMain->GetHandle() : 0, std::move(pModel), view.GetReportDest(),
                            view.GetFileSpec());
}
