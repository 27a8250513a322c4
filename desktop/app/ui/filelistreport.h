// The file-list report: one row per listed document file with its cached date, time and
// attributes.
#pragma once

#include "cstr.h"
#include "filespec.h"

#include <memory>
#include <vector>

class CReportDest;
class CReportModel;

enum : unsigned int
{
    eFileListText = 1676,
    eRowNumberHeadingText = 2289,
    eFileNameHeadingText = 2290,
    eFileListColumn4Text = 1674,
    eFileListColumn5Text = 1675
};

std::shared_ptr<CReportModel> BuildFileListModel(CStr const& sTitle,
                                                 std::vector<CFileSpec> const& files);
void MakeFileListReport(CStr const& sTitle, std::vector<CFileSpec> const& files,
                        CReportDest const& destination);
