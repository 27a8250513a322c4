// The audit-trail report from log text in the logger's file form (UTF-16LE, a byte-order
// mark, further lines of a message after a tab), and the file-list report's columns.
#include "audittrail.h"
#include "filelistreport.h"
#include "parametertable.h"
#include "reportheader.h"
#include "reportmodel.h"
#include "reporttable.h"
#include "utf8.h"

#include <gtest/gtest.h>

#include <ctime>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The log's bytes: a byte-order mark, then each line ended by a line feed.
std::string LogBytes(std::vector<std::wstring> const& lines)
{
    // The mark is written once, so an empty list of lines still gives a log of these two bytes.
    std::string bytes("\xFF\xFE", 2);
    for (std::wstring const& s : lines)
        AppendUtf16LE(bytes, s + L'\n');
    return bytes;
}

// Takes the calendar's own numbers, a full year and months from 1, and gives the moment in the
// time zone of the machine running the test. March 2024 becomes tm_mon 2 and tm_year 124.
TTime64 LocalTime(int iYear, int iMonth, int iDay, int iHour = 0, int iMinute = 0)
{
    std::tm tm{};
    tm.tm_year = iYear - 1900;
    tm.tm_mon = iMonth - 1;
    tm.tm_mday = iDay;
    tm.tm_hour = iHour;
    tm.tm_min = iMinute;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    return static_cast<TTime64>(std::mktime(&tm));
}

std::deque<SAuditMessage> Read(std::vector<std::wstring> const& lines, TTime64 tStart)
{
    std::istringstream is(LogBytes(lines));
    return ReadAuditMessages(is, tStart);
}

// One line of the report as its three cells. The defaulted comparison lets whole vectors of rows
// be compared in one expectation.
struct SRow
{
    std::wstring m_sDate, m_sTime, m_sText;
    bool operator==(SRow const&) const = default;
};

// Gives the first item of the page that is a table, or null when there is none. The page keeps
// ownership, so the pointer is good only as long as its model.
CReportTableData* TableOf(CReportTypeData const& type)
{
    for (auto const& entry : type.GetItems())
        if (auto* p = dynamic_cast<CReportTableData*>(entry.m_pItem.get()))
            return p;
    return nullptr;
}

// Copies the cells column by column, so the result is indexed by column first and row second.
// Hidden columns are included.
std::vector<std::vector<std::wstring>> Columns(CReportTableData& table)
{
    std::vector<std::vector<std::wstring>> columns;
    for (std::size_t i = 0; i < table.GetColumnCount(); ++i)
    {
        STableColumnInfo* pInfo = table.GetColumn(static_cast<int>(i));
        std::vector<std::wstring> cells;
        // A null column adds an empty vector instead of being skipped, which keeps the later
        // columns at their own index.
        for (std::size_t ui = 0; pInfo && ui < pInfo->GetEntryCount(); ++ui)
            cells.push_back(pInfo->GetCellText(ui).Text());
        columns.push_back(cells);
    }
    return columns;
}

// Joins the rows of all pages in page order, so a report split over pages compares like one in a
// single table.
std::vector<SRow> Rows(CReportModel const& model)
{
    std::vector<SRow> rows;
    for (auto const& type : model.GetReportTypes())
    {
        CReportTableData* pTable = TableOf(*type.m_pType);
        if (!pTable)
            continue;
        auto const columns = Columns(*pTable);
        // Tables that do not have exactly three columns add nothing. The first column sets the row
        // count, so the other two must be at least as long.
        for (std::size_t ui = 0; columns.size() == 3 && ui < columns[0].size(); ++ui)
            rows.push_back({columns[0][ui], columns[1][ui], columns[2][ui]});
    }
    return rows;
}
} // namespace

// The start is midnight of 2 March, so the entry of 1 March goes and its tabbed line goes with it.
// In the kept text one of the two spaces after the time remains, lines are joined by a carriage
// return and line feed, and the end is a line feed alone.
TEST(AuditTrail, MessagesBeforeTheStartAndTheirFurtherLinesAreLeftOut)
{
    std::deque<SAuditMessage> const messages =
        Read({L"03/01/24 10:00:00  first of March", L"\tstill the first of March",
              L"03/03/24 09:30:00  third of March", L"\tits second line"},
             LocalTime(2024, 3, 2));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].m_sDate, CStr(L"03/03/24"));
    EXPECT_EQ(messages[0].m_sTime, CStr(L"09:30:00"));
    // The log's tab before a further line is its own, not the message's.
    EXPECT_EQ(messages[0].m_sText, CStr(L" third of March\r\nits second line\n"));
}

TEST(AuditTrail, LinesOfTheLogAsTheSearchTakesThem)
{
    TTime64 const tStart = LocalTime(2024, 12, 5, 1, 0);
    struct SCase
    {
        std::wstring m_sLine;
        std::size_t m_uiMessages;
        std::wstring m_sTime;
    };
    // The start is 01:00:00 and counts as inside: 00:59:59 gives no message, 01:00:00 gives one. A
    // date need not open the line, but a month of 13 is not accepted as one.
    SCase const cases[] = {
        // The afternoon mark is kept in the column but does not move the moment.
        {L"12/05/24 02:05:00 PM  afternoon", 1, L"02:05:00 PM"},
        {L"12/05/24 00:59:59  a second early", 0, L""},
        {L"12/05/24 01:00:00  at the start", 1, L"01:00:00"},
        {L"13/45/24 02:00:00  no such date", 0, L""},
        {L"note at 12/06/24 03:00:00 inside a line", 1, L"03:00:00"},
        {L"no date at all", 0, L""},
    };
    for (SCase const& c : cases)
    {
        // Each line is read as a log of its own, so no case can become a further line of the one
        // before it.
        std::deque<SAuditMessage> const messages = Read({c.m_sLine}, tStart);
        // Stops the test on a wrong count, because the check below indexes the first message.
        ASSERT_EQ(messages.size(), c.m_uiMessages) << CStr(c.m_sLine.c_str()).GetAsciiPtr();
        if (c.m_uiMessages)
        {
            EXPECT_EQ(messages[0].m_sTime, CStr(c.m_sTime.c_str()));
        }
    }
}

// The entry's date follows the two bytes of the mark directly, the one place where the mark could
// hide a date from the search.
TEST(AuditTrail, TheFirstLineAfterTheByteOrderMarkIsFound)
{
    std::deque<SAuditMessage> const messages =
        Read({L"01/02/24 03:04:05  first entry"}, LocalTime(2024, 1, 1));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].m_sDate, CStr(L"01/02/24"));
}

// Only the messages are reversed. The lines within one message keep their order, and those after
// the first have empty date and time cells.
TEST(AuditTrail, NewestFirstAndEveryFurtherLineARowOfItsOwn)
{
    std::deque<SAuditMessage> const messages =
        Read({L"03/03/24 09:00:00  older", L"03/04/24 09:00:00  three", L"\tlines", L"\tof text"},
             LocalTime(2024, 3, 1));
    // With false the report is one table under the plain name, however many rows it has; with true
    // it may be split into numbered pages.
    auto const pModel = BuildAuditTrailModel(messages, false);
    EXPECT_EQ(Rows(*pModel), (std::vector<SRow>{{L"03/04/24", L"09:00:00", L" three"},
                                                {L"", L"", L"lines"},
                                                {L"", L"", L"of text"},
                                                {L"03/03/24", L"09:00:00", L" older"}}));
    ASSERT_EQ(pModel->GetReportTypes().size(), 1u);
    CReportTypeData const& type = *pModel->GetReportTypes().front().m_pType;
    EXPECT_EQ(type.GetName(), CStr(L"Audit Trail"));
    CReportTableData* pTable = TableOf(type);
    ASSERT_NE(pTable, nullptr);
    std::vector<int> widths;
    std::vector<std::wstring> headings;
    for (int i = 0; i < 3; ++i)
    {
        widths.push_back(pTable->GetColumn(i)->m_nWidth);
        headings.push_back(pTable->GetColumn(i)->m_sHeading.Text());
    }
    EXPECT_EQ(widths, (std::vector<int>{70, 100, 400}));
    EXPECT_EQ(headings, (std::vector<std::wstring>{L"Date", L"Time", L"Text"}));
}

TEST(AuditTrail, OnTheScreenAPageTakesEightHundredAndOneRows)
{
    std::vector<std::wstring> lines;
    // The entries share one time, so which comes first on the page depends on their place in the
    // log.
    for (int i = 0; i < 1700; ++i)
        lines.push_back(L"03/03/24 09:00:00  entry " + std::to_wstring(i));
    std::deque<SAuditMessage> const messages = Read(lines, LocalTime(2024, 3, 1));
    ASSERT_EQ(messages.size(), 1700u);

    auto const pScreen = BuildAuditTrailModel(messages, true);
    std::vector<std::wstring> titles;
    std::vector<std::size_t> counts;
    std::vector<std::wstring> headers;
    for (auto const& type : pScreen->GetReportTypes())
    {
        titles.push_back(type.m_pType->GetName().Text());
        CReportTableData* pTable = TableOf(*type.m_pType);
        ASSERT_NE(pTable, nullptr);
        // The length of the date column stands for the page's row count, since further lines have
        // an empty date cell too.
        counts.push_back(Columns(*pTable)[0].size());
        auto* pHeader = dynamic_cast<CReportHeaderData*>(type.m_pType->GetHeader());
        ASSERT_NE(pHeader, nullptr);
        headers.push_back(pHeader->m_pHeaderText->GetText().Text());
    }
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"Audit Trail - 1", L"Audit Trail - 2",
                                                 L"Audit Trail - 3"}));
    // 801 + 801 + 98 = 1700, so no row is lost or repeated where one page ends and the next
    // begins.
    EXPECT_EQ(counts, (std::vector<std::size_t>{801, 801, 98}));
    // The header printed on a page repeats the page's own numbered name.
    EXPECT_EQ(headers, titles);
    EXPECT_EQ(Rows(*pScreen).front().m_sText, L" entry 1699");

    auto const pFile = BuildAuditTrailModel(messages, false);
    ASSERT_EQ(pFile->GetReportTypes().size(), 1u);
    EXPECT_EQ(Rows(*pFile).size(), 1700u);
}

// The log here is the byte-order mark alone. Even in the screen form it gives one page, whose
// table exists but has no rows.
TEST(AuditTrail, AnEmptyLogGivesAnEmptyTable)
{
    auto const pModel = BuildAuditTrailModel(Read({}, 0), true);
    ASSERT_EQ(pModel->GetReportTypes().size(), 1u);
    EXPECT_NE(TableOf(*pModel->GetReportTypes().front().m_pType), nullptr);
    EXPECT_TRUE(Rows(*pModel).empty());
}

TEST(FileListReport, WithoutAMainKindTheLastColumnGoesAndLendsItsWidth)
{
    std::vector<CFileSpec> const files = {CFileSpec(CStr(L"/data/a.ANC")),
                                          CFileSpec(CStr(L"/data/b.RPO")),
                                          CFileSpec(CStr(L"/data/c.CUP"))};
    auto const pModel = BuildFileListModel(CStr(L"List Files"), files);
    ASSERT_EQ(pModel->GetReportTypes().size(), 1u);
    CReportTypeData const& type = *pModel->GetReportTypes().front().m_pType;
    EXPECT_EQ(type.GetName(), CStr(L"File List"));
    auto* pHeader = dynamic_cast<CReportHeaderData*>(type.GetHeader());
    ASSERT_NE(pHeader, nullptr);
    EXPECT_EQ(pHeader->m_pHeaderText->GetText(), CStr(L"List Files"));
    CReportTableData* pTable = TableOf(type);
    ASSERT_NE(pTable, nullptr);
    std::vector<int> widths;
    std::vector<bool> shown;
    for (int i = 0; i < 6; ++i)
    {
        widths.push_back(pTable->GetColumn(i)->m_nWidth);
        shown.push_back(pTable->GetColumn(i)->IsShown());
    }
    EXPECT_EQ(widths, (std::vector<int>{40, 250, 80, 80, 250, 100}));
    // The sixth column is hidden, not removed: it can still be fetched by index and still has a
    // width of 100.
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, true, true, false}));
    // The first column numbers the files from 1 in the order given, and the second holds the name
    // without its folder.
    auto const columns = Columns(*pTable);
    EXPECT_EQ(columns[0], (std::vector<std::wstring>{L"1", L"2", L"3"}));
    EXPECT_EQ(columns[1], (std::vector<std::wstring>{L"a.ANC", L"b.RPO", L"c.CUP"}));
    // Without cached attributes the cells stay empty.
    EXPECT_EQ(columns[2], (std::vector<std::wstring>{L"", L"", L""}));
    EXPECT_EQ(columns[4], (std::vector<std::wstring>{L"", L"", L""}));
}
