#include "scranalysiscond.h"

#include "scrfamily.h"

CScrAnalysisCond::CScrAnalysisCond(std::uint32_t iFamily, CCoordSubset* pDocument)
    : CScrSegmentedPart(iFamily, pDocument), m_Script(iFamily)
{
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
