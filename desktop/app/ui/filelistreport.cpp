/*
 * Builds a six-column table model for a list of files and sends it to a report destination.
 * MakeFileListReport has BuildFileListModel fill the model, then passes it to DeliverReport with a
 * file spec in the first file's folder. Dates, times and attributes come from the file manager's
 * cache, reached through g_pFileSubsystem. Without that subsystem each row still gets its number
 * and name, and its other cells stay blank.
 */
#include "filelistreport.h"

#include "audittrail.h"
#include "datetime.h"
#include "filemanager.h"
#include "fileselectparams.h"
#include "filesubsystem.h"
#include "mainframebase.h"
#include "parametertable.h"
#include "reportdest.h"
#include "reportheader.h"
#include "reportmodel.h"
#include "winmodel.h"

#include <cwchar>

std::shared_ptr<CReportModel> BuildFileListModel(CStr const& sTitle,
                                                 std::vector<CFileSpec> const& files)
{
    auto pModel = std::make_shared<CReportModel>();
    CReportTypeData* pType =
        AddReportPage(*pModel, CStr(static_cast<unsigned int>(eFileListText)), 1);
    // The caller gets a model even when no page could be added; it then holds no table.
    if (!pType)
        return pModel;
    if (auto* pHeader = static_cast<CReportHeaderData*>(pType->GetHeader()))
        pHeader->SetHeaderText(sTitle);

    CReportDataItemBase* pPrevious = pType->GetHeader();
    CColumnTable table(pType, &pPrevious, CStr(), 6, 0, 700, *pModel);
    unsigned int const auHeadings[] = {eRowNumberHeadingText, eFileNameHeadingText,
                                       eDateHeadingText,      eTimeHeadingText,
                                       eFileListColumn4Text,  eFileListColumn5Text};
    int const aiWidths[] = {40, 200, 80, 80, 200, 100};
    for (int i = 0; i < 6; ++i)
    {
        table.SetColumnHeading(i, CStr(auHeadings[i]));
        if (STableColumnInfo* pInfo = table.GetColumnInfo(i))
            pInfo->m_nWidth = aiWidths[i];
    }

    CFileManager* pManager = g_pFileSubsystem ? &g_pFileSubsystem->GetFileManager() : nullptr;
    CMainFrameBase const* pFrame = GetMainFrame();
    bool fAnyKind = false;
    int iRow = 0;
    for (CFileSpec const& file : files)
    {
        table.AddCellText(0, CStr(MakeFormat(CStr(L"%d")) % ++iRow));
        table.AddCellText(1, file.GetFileName());
        // A time of 0 counts as no cached time, so both cells stay blank rather than show a
        // formatted zero.
        TTime64 const tStamp = pManager ? pManager->GetCachedFileTime(file) : 0;
        SDateTime const stamp(tStamp);
        table.AddCellText(2, tStamp != 0 ? stamp.GetDateText() : CStr());
        table.AddCellText(3, tStamp != 0 ? stamp.GetTimeText() : CStr());
        table.AddCellText(4, pManager ? pManager->GetCachedAttribute(file, 4) : CStr());
        CStr sKind;
        if (pManager && pFrame && pFrame->IsMainDocumentPath(file))
        {
            // wcstol yields 0 for empty or non-numeric text, so such a code shows the status text
            // for 0.
            CStr const sCode = pManager->GetCachedAttribute(file, 3);
            sKind = GetStatusText(static_cast<int>(std::wcstol(sCode.Text().c_str(), nullptr, 10)));
            fAnyKind = true;
        }
        table.AddCellText(5, sKind);
    }
    // With no status in any row, column 5 is hidden and its width of 100 is shared out: columns 1
    // and 4 grow from 200 to 250, and the visible widths still add up to 700.
    if (!fAnyKind)
    {
        STableColumnInfo* pHidden = table.GetColumnInfo(5);
        STableColumnInfo* pName = table.GetColumnInfo(1);
        STableColumnInfo* pAttribute = table.GetColumnInfo(4);
        if (pHidden && pName && pAttribute)
        {
            pHidden->m_byFlags =
                static_cast<std::uint8_t>(pHidden->m_byFlags & ~STableColumnInfo::eShown);
            pName->m_nWidth += pHidden->m_nWidth / 2;
            pAttribute->m_nWidth += pHidden->m_nWidth / 2;
        }
    }
    return pModel;
}

void MakeFileListReport(CStr const& sTitle, std::vector<CFileSpec> const& files,
                        CReportDest const& destination)
{
    std::shared_ptr<CReportModel> pModel;
    {
        // The inner block releases pWait before DeliverReport runs.
        auto const pWait = MakeMainWaitCursor();
        pModel = BuildFileListModel(sTitle, files);
    }
    CFileSpec reportFile;
    // front() is undefined on an empty vector, so an empty list leaves the folder unset.
    if (!files.empty())
        reportFile.SetFolder(files.front().GetFolder());
    reportFile.SetFileName(CStr(L"List.*"));
    DeliverReport(std::move(pModel), destination, reportFile);
}
