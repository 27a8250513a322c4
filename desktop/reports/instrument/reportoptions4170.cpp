#include "reportoptions4170.h"

namespace
{
NKyn::CReportOptionsBase4170* CreatePart(CCoordSubset* pParent)
{
    return new NKyn::CReportOptions4170(pParent);
}
} // namespace

CCoordSubset* CreateReportOptions4170(CFileSpec const& path, int iMode)
{
    return new NKyn::CReportOptions4170(GetDocumentFileManager(), path, iMode);
}

void InstallReportOptions4170()
{
    NKyn::SReportOptionsFactories4170 factories;
    factories.m_pfnCreatePart = &CreatePart;
    factories.m_pfnCreateDocument = &CreateReportOptions4170;
    NKyn::SetReportOptionsFactories4170(factories);
}
