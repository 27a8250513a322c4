// NKyn::CReportOptions4170: the report-options part of the sample documents and of "*.RPO"
// files (type 1404). So far its report list is empty and it keeps what its segment held;
// the instrument's reports fill it. InstallReportOptions4170 hands its factories to the
// sample documents; start-up calls it before the document types are registered.
#pragma once

#include "reportoptionsbase4170.h"

namespace NKyn
{
class CReportOptions4170 : public CReportOptionsBase4170
{
public:
    using CReportOptionsBase4170::CReportOptionsBase4170;
};
} // namespace NKyn

void InstallReportOptions4170();
CCoordSubset* CreateReportOptions4170(CFileSpec const& path, int iMode);
