#include "reportgraphwin.h"
#include "reportimagewin.h"
#include "reportitemview.h"
#include "reportplainwin.h"
#include "reporttablewin.h"
#include "reporttextwin.h"

std::unique_ptr<CReportDataItemViewBase> CreateReportItemView(int nKind, CStr const& sName)
{
    std::unique_ptr<CReportDataItemViewBase> p;
    switch (nKind)
    {
    case CReportDataItemBase::eText:
        p = std::make_unique<CReportTextWin>();
        break;
    case CReportDataItemBase::eTable:
        p = std::make_unique<CReportTableWin>();
        break;
    case CReportDataItemBase::eGraph:
        p = std::make_unique<CReportGraphWin>();
        break;
    case CReportDataItemBase::eImage:
        p = std::make_unique<CReportImageWin>();
        break;
    case CReportDataItemBase::eHeader:
        p = std::make_unique<CReportHeaderWin>();
        break;
    default:
        return nullptr;
    }
    p->SetName(sName);
    return p;
}
