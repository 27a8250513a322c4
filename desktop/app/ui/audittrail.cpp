/*
 * Turns the application log into a report table with date, time and message columns. The log is
 * read whole and cut into messages from a start moment on, in file order; the model builder then
 * walks them backwards so that the newest comes first. Each line of a message becomes a row, and
 * only reports for the screen are split into pages. Page set-up, wait cursor and delivery are
 * separate functions that other reports can use.
 */
#include "audittrail.h"

#include "baseapp.h"
#include "defaults.h"
#include "mainframebase.h"
#include "msgbox.h"
#include "parametertable.h"
#include "reportdelivery.h"
#include "reportheader.h"
#include "utf8.h"
#include "winmodel.h"

#include <ctime>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <regex>
#include <sstream>
#include <vector>

namespace
{
// A moment of the log's fixed "%m/%d/%y %H:%M:%S" form; false when it is none.
bool ParseLogMoment(std::wstring const& sDate, std::wstring const& sTime, TTime64& tOut)
{
    std::tm tm{};
    std::wistringstream is(sDate + L" " + sTime);
    is >> std::get_time(&tm, L"%m/%d/%y %H:%M:%S");
    // A date or time that does not fit the form sets the fail bit, and tOut is left alone.
    if (is.fail())
        return false;
    // A negative value marks summer time as unknown, as the log does not record it.
    tm.tm_isdst = -1;
    SDateTime moment;
    moment.SetFromTm(tm);
    tOut = moment.GetTime();
    return true;
}

// CR and LF each end a line and empty lines are dropped, so CR LF counts as one break:
// "a\r\n\r\nb" gives a and b.
std::vector<std::wstring> SplitLines(std::wstring const& sText)
{
    std::vector<std::wstring> lines;
    std::wstring sLine;
    for (wchar_t c : sText)
    {
        if (c == L'\r' || c == L'\n')
        {
            if (!sLine.empty())
                lines.push_back(sLine);
            sLine.clear();
        }
        else
            sLine += c;
    }
    if (!sLine.empty())
        lines.push_back(sLine);
    return lines;
}

CStr Trimmed(std::wstring const& s)
{
    CStr sText(s.c_str());
    sText.Trim();
    return sText;
}

CStr AppName()
{
    CBaseApp const* pApp = GetBaseApp();
    return pApp ? pApp->m_sAppName : CStr();
}

// Puts the table below the page's header and stores it in pHolder, replacing the table of the page
// before. The column widths 70, 100 and 400 add up to the table's 570; change them together.
CColumnTable* MakeAuditTable(CReportTypeData* pType, CReportModel& model,
                             std::unique_ptr<CColumnTable>& pHolder)
{
    CReportDataItemBase* pPrevious = pType->GetHeader();
    pHolder = std::make_unique<CColumnTable>(pType, &pPrevious, CStr(), 3, 0, 570, model);
    unsigned int const auHeadings[] = {eDateHeadingText, eTimeHeadingText, eMessageHeadingText};
    int const aiWidths[] = {70, 100, 400};
    for (int i = 0; i < 3; ++i)
    {
        pHolder->SetColumnHeading(i, CStr(auHeadings[i]));
        if (STableColumnInfo* pInfo = pHolder->GetColumnInfo(i))
            pInfo->m_nWidth = aiWidths[i];
    }
    return pHolder.get();
}
} // namespace

std::deque<SAuditMessage> ReadAuditMessages(std::istream& is, TTime64 tStart)
{
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string const bytes((std::istreambuf_iterator<char>(is)), std::istreambuf_iterator<char>());
    std::wstring const sAll = FromUtf16LE(bytes.data(), bytes.size());
    // Groups are date, time, optional AM or PM, and text. One space after the time is consumed, so
    // "06/30/24 14:05:09  old entry 0" gives the text " old entry 0". The search is not anchored,
    // so characters before the date do not hide the line.
    static std::wregex const s_reLine(
        L"([0-9]+/[0-9]+/[0-9]+) ([0-9]+:[0-9]+:[0-9]+)( [AP]M)? (.*)");

    std::deque<SAuditMessage> messages;
    SAuditMessage current;
    bool fHasCurrent = false;
    bool fLastInRange = false; // the moment of the last parsed line is not before the start
    std::size_t uiPos = 0;
    while (uiPos < sAll.size())
    {
        std::size_t uiEnd = sAll.find(L'\n', uiPos);
        if (uiEnd == std::wstring::npos)
            uiEnd = sAll.size();
        std::wstring sLine = sAll.substr(uiPos, uiEnd - uiPos);
        // For a last line without a newline this goes one past the size, which ends the loop.
        uiPos = uiEnd + 1;
        if (!sLine.empty() && sLine.back() == L'\r')
            sLine.pop_back();

        std::wsmatch match;
        if (std::regex_search(sLine, match, s_reLine))
        {
            std::wstring const sDate = match[1].str();
            std::wstring const sTime = match[2].str() + match[3].str();
            TTime64 tMoment = 0;
            // A line that looks like a stamp but holds no valid moment is dropped; the current
            // message stays open for the lines that follow.
            if (!ParseLogMoment(sDate, match[2].str(), tMoment))
                continue;
            fLastInRange = tMoment >= tStart;
            // An entry before the start is skipped, and the cleared flag also keeps its further
            // lines from being added to the message collected before it.
            if (!fLastInRange)
                continue;
            // A message is complete only when the next one starts, so the last is added after the
            // loop.
            if (fHasCurrent)
                messages.push_back(current);
            current = SAuditMessage{CStr(sDate.c_str()), Trimmed(sTime),
                                    CStr((match[4].str() + L"\r\n").c_str())};
            fHasCurrent = true;
        }
        else if (fHasCurrent && fLastInRange)
        {
            // The log starts each further line of a message with a tab of its own.
            if (!sLine.empty() && sLine.front() == L'\t')
                sLine.erase(0, 1);
            current.m_sText += CStr((sLine + L"\n").c_str());
        }
    }
    if (fHasCurrent)
        messages.push_back(current);
    return messages;
}

CReportTypeData* AddReportPage(CReportModel& model, CStr const& sTitle, int iPage)
{
    CReportTypeData* pType = model.AddReportType(sTitle);
    if (!pType)
        return nullptr;
    if (auto* pHeader = static_cast<CReportHeaderData*>(pType->AddHeaderItem()))
    {
        pHeader->SetHeaderText(sTitle);
        pHeader->SetTopCell1(AppName());
        pHeader->SetTopCell3Number(iPage);
    }
    return pType;
}

std::shared_ptr<CReportModel> BuildAuditTrailModel(std::deque<SAuditMessage> const& messages,
                                                   bool fPaged)
{
    auto pModel = std::make_shared<CReportModel>();
    CStr const sName(static_cast<unsigned int>(eAuditTrailText));
    pModel->SetTitle(sName);

    int iPage = 0;
    int iRows = 0;
    std::unique_ptr<CColumnTable> pTable;
    auto const newPage = [&]
    {
        ++iPage;
        iRows = 0;
        // Paged titles carry the number, as in "name - 2"; an unpaged report has the plain name.
        CStr const sTitle =
            fPaged ? CStr(MakeFormat(CStr(L"%s - %d")) % sName.Text() % iPage) : sName;
        if (CReportTypeData* pType = AddReportPage(*pModel, sTitle, iPage))
            MakeAuditTable(pType, *pModel, pTable);
    };
    auto const addRow = [&](CStr const& sDate, CStr const& sTime, CStr const& sText)
    {
        // Tested before the row is counted: row 801 finds 800, which is not above the limit, and
        // still fits, while row 802 finds 801 and opens a page.
        if (fPaged && iRows > static_cast<int>(eAuditRowsPerPage))
            newPage();
        ++iRows;
        if (!pTable)
            return;
        pTable->AddCellText(0, sDate);
        pTable->AddCellText(1, sTime);
        pTable->AddCellText(2, sText);
    };
    // Made even without messages, so an empty report still has its header and column headings.
    newPage();
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
    {
        if (it->m_sDate.IsEmpty() && it->m_sTime.IsEmpty() && it->m_sText.IsEmpty())
            continue;
        std::vector<std::wstring> const lines = SplitLines(it->m_sText.Text());
        // Messages run backwards, but the lines within one keep their order. Only the first row
        // shows date and time: "a\r\nb\n" gives a stamped row a and an unstamped row b. A message
        // without text still gets its stamped row.
        addRow(it->m_sDate, it->m_sTime, lines.empty() ? CStr() : CStr(lines.front().c_str()));
        for (std::size_t ui = 1; ui < lines.size(); ++ui)
            addRow(CStr(), CStr(), CStr(lines[ui].c_str()));
    }
    return pModel;
}

std::unique_ptr<CWaitCursor> MakeMainWaitCursor()
{
    CMainFrameBase* pFrame = GetMainFrame();
    CWnd* pWnd = pFrame ? pFrame->GetSafeWnd() : nullptr;
    // Null without a main window, so callers just hold the result and need not test it.
    return pWnd ? std::make_unique<CWaitCursor>(pWnd->GetModel()) : nullptr;
}

void DeliverReport(std::shared_ptr<CReportModel> pModel, CReportDest const& destination,
                   CFileSpec const& reportFile)
{
    CMainFrameBase* pFrame = GetMainFrame();
    ShowReportAtDestination(pFrame ? pFrame->GetSafeHwnd() : TWndHandle{}, std::move(pModel),
                            destination, reportFile);
}

void MakeAuditTrailReport(CReportDest const& destination, SDateTime const& start)
{
    // Declared outside the block because the block's end takes the wait cursor down, before the
    // report is delivered.
    std::deque<SAuditMessage> messages;
    {
        auto const pWait = MakeMainWaitCursor();
        CFileSpec const log = CMsgBox::GetLogFileSpec();
        std::ifstream is(log.GetNativePath(), std::ios::binary);
        // A log that cannot be read gives the report without rows.
        if (is)
            messages = ReadAuditMessages(is, start.GetTime());
    }
    // Only the screen gets pages; other destinations receive one continuous table.
    bool const fPaged = destination.m_eDestKind == CReportDest::eDestScreen;
    CFileSpec reportFile;
    reportFile.SetFolder(CDefaults::Instance().m_strProgramFolder);
    reportFile.SetFileName(CStr(L"audit-trail.*"));
    DeliverReport(BuildAuditTrailModel(messages, fPaged), destination, reportFile);
}
