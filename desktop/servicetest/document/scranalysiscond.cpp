/*
 * Builds the document part that holds a script's test conditions for one instrument family, and
 * lists its steps in a report. Both constructors hand the family to the base class and the script,
 * then load. The two creator functions differ only in the family they pass, 0 or 1.
 */
#include "scranalysiscond.h"

#include "parametertable.h"
#include "scranlstep.h"
#include "scrfamily.h"

CScrAnalysisCond::CScrAnalysisCond(std::uint32_t iFamily, CCoordSubset* pDocument)
    : CScrSegmentedPart(iFamily, pDocument), m_Script(iFamily)
{
    // Loading waits for the constructor body because m_Script is built after the base class, and a
    // virtual call from the base constructor would not reach this class's overrides.
    Load();
}

CScrAnalysisCond::CScrAnalysisCond(std::uint32_t iFamily, CFileManager* pHub, CFileSpec const& path,
                                   int iMode)
    : CScrSegmentedPart(iFamily, pHub, path, iMode), m_Script(iFamily)
{
    Load();
}

std::int16_t CScrAnalysisCond::GetSubsetId()
{
    return static_cast<std::int16_t>(GetAnalysisCondCode(m_iFamily));
}

void CScrAnalysisCond::Clear()
{
    m_sTitle = L"Script Test Conditions";
    m_Script.Clear();
    m_uwSegment = 0;
}

CCoordSubset* CreateScrAnalysisCond(CFileSpec const& path, int iMode)
{
    return new CScrAnalysisCond(0, GetDocumentFileManager(), path, iMode);
}

CCoordSubset* CreateScrAnalysisCond067(CFileSpec const& path, int iMode)
{
    return new CScrAnalysisCond(1, GetDocumentFileManager(), path, iMode);
}

CReportDataItemBase* CScrAnalysisCond::AddReportTable(CReportModel& model,
                                                      CReportTypeData* pReportType,
                                                      CExportOptions* /*pOptions*/,
                                                      CReportDataItemBase* pPrevious)
{
    CReportDataItemBase* pLast =
        AddTitleTable(eTextSettingsTitle, eTextTitleRow, model, pReportType, pPrevious);
    CColumnTable steps(pReportType, &pLast, CStr(), 2, 75, 775, model);
    steps.SetColumnHeading(0, CStr(eTextStepColumn));
    steps.SetColumnHeading(1, CStr(eTextDescriptionColumn));
    if (STableColumnInfo* p = steps.GetColumnInfo(0))
        p->m_nWidth = 100;
    if (STableColumnInfo* p = steps.GetColumnInfo(1))
        p->m_nWidth = 600;
    // Steps are indexed from 0 but numbered from 1 in the report, so index 0 prints as 1.
    for (std::uint16_t i = 0; i < m_Script.GetCount(); ++i)
    {
        steps.AddCellText(0, CStr(std::to_wstring(i + 1)));
        steps.AddCellText(1, m_Script.GetStep(i)->GetReportText());
    }
    // A script without steps still gets one blank row, with a cell in both columns.
    if (m_Script.GetCount() == 0)
    {
        steps.AddCellText(0, CStr());
        steps.AddCellText(1, CStr());
    }
    return steps.GetTable();
}
