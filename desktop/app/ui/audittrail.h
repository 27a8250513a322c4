// The audit-trail report: the application log from a start date on, newest message first,
// one row per line of a message. The file-list report (filelistreport.h) shares its
// header and delivery.
#pragma once

#include "cstr.h"
#include "datetime.h"
#include "filespec.h"

#include <deque>
#include <istream>
#include <memory>

class CReportDest;
class CReportModel;
class CReportTypeData;
class CWaitCursor;

struct SAuditMessage
{
    CStr m_sDate;
    CStr m_sTime;
    CStr m_sText; // lines joined by CR LF or LF
};

enum : unsigned int
{
    eAuditTrailText = 3674,
    eDateHeadingText = 2261,
    eTimeHeadingText = 2262,
    eMessageHeadingText = 2264,
    eAuditRowsPerPage = 800 // a page takes a row more before the next starts
};

// The messages of a UTF-16LE log stream at or after tStart, in file order.
std::deque<SAuditMessage> ReadAuditMessages(std::istream& is, TTime64 tStart);
// The report of the messages, newest first; paged, every 801 rows start a new page.
std::shared_ptr<CReportModel> BuildAuditTrailModel(std::deque<SAuditMessage> const& messages,
                                                   bool fPaged);
// Reads the application log and delivers its report from the start on at the destination.
void MakeAuditTrailReport(CReportDest const& destination, SDateTime const& start);

// A page of a report: the type titled sTitle with its header (the application's name and
// the page number).
CReportTypeData* AddReportPage(CReportModel& model, CStr const& sTitle, int iPage);
// The main window's wait cursor while the result lives; none without the window.
std::unique_ptr<CWaitCursor> MakeMainWaitCursor();
// Delivers from the main window with the wait cursor already taken down.
void DeliverReport(std::shared_ptr<CReportModel> pModel, CReportDest const& destination,
                   CFileSpec const& reportFile);
