// The report mix-in's error list and error table, the report record's stored form against
// tests/fixtures/reportparts_ref.py, the column formats from formatter specs, and the member
// descriptions of the report records.
#include "formatter.h"
#include "report.h"
#include "reportmodel.h"
#include "reportparts_ref.inc"
#include "reporttable.h"
#include "typeregistry.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// The name set here comes back as the title of the error table and as every section name; a plain
// CBaseReport answers GetName with "ERROR".
class CNamedReport : public CBaseReport
{
public:
    explicit CNamedReport(wchar_t const* pszName) { m_sName = pszName; }
};

// Follows the table's first column info to the data column it points to. A table without columns,
// or a column info without data, gives an empty list, so the caller's comparison fails instead of
// the test crashing.
std::vector<CStr> RowsOf(CReportTableData const& table)
{
    // An ASSERT_ macro returns without a value and cannot stand in a function that returns a
    // vector, so the empty case needs its own return below.
    EXPECT_EQ(table.GetColumnCount(), 1u);
    if (table.GetColumns().empty())
        return {};
    CDataSetColumn const* pColumn = table.GetColumns().front().m_pInfo->m_pColumn;
    return pColumn ? pColumn->GetStrings() : std::vector<CStr>{};
}

// The layout is the same with and without collected errors, so both tests call this. The table
// must have a column: front() is called without a check.
void ExpectErrorTableLook(CReportTableData& table)
{
    EXPECT_EQ(table.GetRect().m_left, 75);
    EXPECT_EQ(table.GetRect().m_top, 0);
    EXPECT_EQ(table.GetRect().m_right, 775);
    EXPECT_EQ(table.GetRect().m_bottom, 50);
    // The mask picks out three display flags, which must all be clear; the other bits of the byte
    // may hold anything.
    EXPECT_EQ(table.m_byDisplay & (CReportTableData::eShowHeadings | CReportTableData::eDisplay1 |
                                   CReportTableData::eDisplay2),
              0)
        << "no headings";
    STableColumnInfo const& column = *table.GetColumns().front().m_pInfo;
    EXPECT_TRUE(column.m_sHeading.IsEmpty());
    EXPECT_EQ(column.m_nWidth, 500);
    EXPECT_EQ(column.m_byFlags & 0x06, 0);
    EXPECT_TRUE(column.IsShown());
}
} // namespace

TEST(ReportErrors, WithoutErrorsTheTableSaysSo)
{
    CReportModel model;
    CReportTypeData* pType = model.AddReportType(CStr(L"Summary"));
    CNamedReport report(L"Summary report");
    // Nothing was added to the report, yet DoError still builds a table, with one row that reports
    // the empty list. The null previous item is why the table has no links.
    CReportTableData* pTable = report.DoError(pType, model, nullptr);
    ASSERT_NE(pTable, nullptr);
    // The type had no items before the call, so the one counted here is the table that DoError put
    // into it.
    EXPECT_EQ(pType->GetItems().size(), 1u);
    EXPECT_EQ(pTable->GetTitle().Text(), L"Summary report");
    EXPECT_EQ(RowsOf(*pTable),
              std::vector<CStr>{CStr(L"9997- (INTERNAL) ::DoError called with no errors.")});
    EXPECT_TRUE(pTable->HasNoLinks());
    ExpectErrorTableLook(*pTable);
    // Without a type there is no item list to take the table, and the result is null.
    EXPECT_EQ(report.DoError(nullptr, model, nullptr), nullptr);
}

TEST(ReportErrors, CollectedErrorsInOrderLinkedToThePreviousItem)
{
    CReportModel model;
    CReportTypeData* pType = model.AddReportType(CStr(L"Summary"));
    CReportDataItemBase* pPrevious = pType->AddTextItem();
    CNamedReport report(L"Trend");
    EXPECT_TRUE(report.AddError(CStr(L"first")));
    // The numeric form is stored as the text that CStr makes of the same number, which is what the
    // row check below compares with.
    EXPECT_TRUE(report.AddError(1480u));
    EXPECT_TRUE(report.AddError(CStr(L"third")));
    CReportTableData* pTable = report.DoError(pType, model, pPrevious);
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(RowsOf(*pTable), (std::vector<CStr>{CStr(L"first"), CStr(1480u), CStr(L"third")}));
    EXPECT_EQ(pTable->GetTitle().Text(), L"Trend");
    // The first link slot takes the id of the item passed as the previous one, not a position in
    // the list.
    EXPECT_EQ(pTable->m_anLinkId[0], static_cast<std::int32_t>(pPrevious->GetId()));
    EXPECT_EQ(pTable->m_anLinkValue[0], 6);
    ExpectErrorTableLook(*pTable);
    // DoError reads the list without emptying it; only the ClearErrors call below removes the
    // three entries.
    EXPECT_EQ(report.m_lstErrors.size(), 3u) << "the list stays";
    report.ClearErrors();
    EXPECT_TRUE(report.m_lstErrors.empty());
}

TEST(ReportErrors, TheSwitchOffCollectsNothing)
{
    CNamedReport report(L"r");
    // A new report has the switch on: bit 0x0100, in the high byte.
    EXPECT_EQ(report.m_wFlags, 0x0100);
    report.SetErrorSwitch(false);
    EXPECT_FALSE(report.AddError(CStr(L"lost")));
    EXPECT_FALSE(report.AddError(1480u));
    EXPECT_TRUE(report.m_lstErrors.empty());
    // Every low bit is set and the high byte is zero, so a test of the whole word for non-zero
    // would wrongly accept the next error.
    report.m_wFlags = 0x00FF;
    EXPECT_FALSE(report.AddError(CStr(L"lost"))) << "only the high byte is the switch";
    report.SetErrorSwitch(true);
    // Switching on adds 0x0100 to the 0x00FF already there; the low byte is kept.
    EXPECT_EQ(report.m_wFlags, 0x01FF);
    EXPECT_TRUE(report.AddError(CStr(L"kept")));
}

TEST(BaseReport, AnswersAsTheBaseOfTheReportRecords)
{
    CBaseReport report;
    EXPECT_EQ(report.GetTypeName().Text(), L"CBaseReport");
    EXPECT_EQ(report.GetName().Text(), L"ERROR");
    EXPECT_EQ(report.HasEditor(), 0);
    EXPECT_EQ(report.GetSectionCount(), 1);
    EXPECT_EQ(report.GetPageCount(), 0);
    EXPECT_TRUE(report.GetPageTitle(0).IsEmpty());
    EXPECT_EQ(report.m_wInclude, 1);
    CNamedReport named(L"Tabular");
    // The index makes no difference: 1 and 7 give the report's name too, although there is only
    // one section.
    for (int i : {0, 1, 7})
    {
        // The old text shows that the name replaces the content and is not appended. The returned
        // reference is the caller's own string.
        CStr s(L"old");
        EXPECT_EQ(&named.GetSectionName(s, i), &s);
        EXPECT_EQ(s.Text(), L"Tabular") << i;
    }
}

TEST(BaseReport, StoredFormIsThreeBytes)
{
    CBaseReport report;
    std::istringstream is(s_sReport);
    ASSERT_NE(report.Read(is), 0);
    // The constructor sets 1, so the 0 can only have come from the stream.
    EXPECT_EQ(report.m_wInclude, 0);
    EXPECT_EQ(report.GetSize(), 3u);
    std::ostringstream os;
    ASSERT_NE(report.Write(os), 0);
    EXPECT_EQ(os.str(), s_sReport);

    // Two whole images of other versions and the good image cut to two of its three bytes must all
    // be refused.
    for (std::string const* p : {&s_sReportV0, &s_sReportV2, &s_sReport})
    {
        CBaseReport refused;
        // Moved off its default of 1, so that the 1 expected afterwards proves the failed read
        // reset it.
        refused.m_wInclude = 0;
        std::istringstream cut(*p == s_sReport ? p->substr(0, 2) : *p);
        EXPECT_EQ(refused.Read(cut), 0);
        EXPECT_EQ(refused.m_wInclude, 1) << "a refused record is cleared";
    }
}

TEST(ColumnFormat, EachNotationMapsToItsColumnFormat)
{
    struct SCase
    {
        int m_iNotation;
        int m_eFormat;
        bool m_fPrecision;
        bool m_fAuto;
    };
    // Notations 4 and -1 are outside 0 to 3 and leave the preset format and precision alone.
    // Notation 2 expects the preset format too, but its precision changes from 9 to 3, which tells
    // it from an ignored one.
    for (SCase const& c : {SCase{0, STableColumnInfo::eFixed, true, false},
                           SCase{1, STableColumnInfo::eScientific, true, false},
                           SCase{2, STableColumnInfo::eSignificant, true, false},
                           SCase{3, STableColumnInfo::eAuto, true, true},
                           SCase{4, STableColumnInfo::eSignificant, false, false},
                           SCase{-1, STableColumnInfo::eSignificant, false, false}})
    {
        SCOPED_TRACE(c.m_iNotation);
        STableColumnInfo column;
        // Each preset number differs from its counterpart in the spec, so a field that was left
        // alone cannot pass for one that was set.
        column.m_eFormat = STableColumnInfo::eSignificant;
        column.m_nPrecision = 9;
        column.m_nExpPrecision = 8;
        column.m_dUpper = 7.0;
        column.m_dLower = 6.0;
        // In order: width 12, precision 3, the notation, upper limit 1e5, lower limit 1e-3,
        // exponent precision 4. Only notation 3 passes on the last three.
        SFormatSpec spec{12, 3, c.m_iNotation, 1e5, 1e-3, 4};
        ApplyFormatSpecToColumn(column, spec);
        EXPECT_EQ(column.m_nFieldWidth, 12) << "the width in every case";
        EXPECT_EQ(column.m_eFormat, c.m_eFormat);
        EXPECT_EQ(column.m_nPrecision, c.m_fPrecision ? 3 : 9);
        EXPECT_EQ(column.m_dUpper, c.m_fAuto ? 1e5 : 7.0);
        EXPECT_EQ(column.m_dLower, c.m_fAuto ? 1e-3 : 6.0);
        EXPECT_EQ(column.m_nExpPrecision, c.m_fAuto ? 4 : 8);
    }
}

TEST(ReportDescriptions, TheRecordAndItsListAreRegistered)
{
    CBaseReport report;
    report.m_wInclude = 0;
    NMeta::STypeValue const node = NMeta::Describe(report);
    ASSERT_EQ(node.m_Children.size(), 1u) << "one member, the include switch";
    EXPECT_EQ(node.m_Children.front().m_sCaption, CStr(3633u));
    ASSERT_TRUE(NMeta::FindTypeEntry(typeid(CBaseReport)).m_Describer);
    EXPECT_TRUE(NMeta::FindTypeEntry(typeid(CBaseReport)).m_Caption().IsEmpty());

    CBaseReportList list;
    CBaseReport first;
    first.m_wInclude = 0;
    CBaseReport second;
    list.m_Reports.Append(&first);
    // The null between two real entries shows that it keeps its place: it is captioned 2 and the
    // next entry is still 3.
    list.m_Reports.Append(nullptr);
    list.m_Reports.Append(&second);
    NMeta::STypeValue const listNode = NMeta::Describe(list);
    ASSERT_EQ(listNode.m_Children.size(), 1u);
    NMeta::STypeValue const& table = listNode.m_Children.front();
    EXPECT_TRUE(table.m_sCaption.IsEmpty());
    ASSERT_EQ(table.m_Children.size(), 3u);
    auto it = table.m_Children.begin();
    EXPECT_EQ(it->m_sCaption.Text(), L"1");
    ASSERT_EQ(it->m_Children.size(), 1u);
    EXPECT_EQ(it->m_Children.front().m_sCaption, CStr(3633u));
    EXPECT_EQ(it->m_Children.front().m_sValue.Text(), L"0");
    ++it;
    EXPECT_EQ(it->m_sCaption.Text(), L"2");
    EXPECT_EQ(it->m_sValue, CStr(3433u)) << "the placeholder of a null entry";
    ++it;
    EXPECT_EQ(it->m_sCaption.Text(), L"3");
    // The first entry holds 0 and this one the default 1, so the two values also prove the order.
    EXPECT_EQ(it->m_Children.front().m_sValue.Text(), L"1");
}
