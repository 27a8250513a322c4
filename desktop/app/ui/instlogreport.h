// MakeInstLogReport: the report of an instrument log view's entries from a start time up to
// now, as the view's last refresh filtered them, delivered to the view's destination.
#pragma once

#include <cstdint>
#include <memory>

class CInstLogView;
class CReportModel;

// The model alone, as it goes out (for the report and its tests).
std::shared_ptr<CReportModel> BuildInstLogReport(CInstLogView& view, std::int64_t iStartTime);
void MakeInstLogReport(CInstLogView& view, std::int64_t iStartTime);
