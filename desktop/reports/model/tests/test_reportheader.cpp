// The header item: its fixed layout, the filling operations with their limits, moving and
// resizing with its children, and its stored body in every version it reads, damaged
// ones included.
#include "itembytes.h"
#include "itemxml.h"
#include "reportgraph.h"
#include "reportheader.h"
#include "reportmodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace
{
// Copies the strings of one header column into plain wide strings that can be compared in one go.
// The id must belong to an existing column, because the result of the lookup is used without a
// check.
std::vector<std::wstring> StringsOf(CReportHeaderData& header, int nId)
{
    std::vector<std::wstring> v;
    for (CStr const& s : header.GetColumn(nId)->GetStrings())
        v.push_back(s.Text());
    return v;
}

// Byte positions in a stored header body, for the tests that patch single fields.
struct SHeaderLayout
{
    std::size_t m_uiStamp;   // offset of the stamp
    std::size_t m_uiColumns; // offset of the column count
};

// The stamp takes four bytes, with the version in its second half, and six bytes of header fields
// follow before the column count. With the stamp at 100, the version is at 102, the preparation
// count at 108 and the column count at 110. This holds for the current version; an older body has
// no preparation count, and what follows moves up by two bytes.
SHeaderLayout LayoutOf(CReportHeaderData const& header)
{
    std::size_t const uiStamp = BaseSize(header);
    return {uiStamp, uiStamp + 4 + 6};
}
} // namespace

TEST(ReportHeader, TheLayoutOfANewHeader)
{
    CReportHeaderData header;
    EXPECT_EQ(header.GetKind(), CReportDataItemBase::eHeader);
    // A new header has no height of its own: top and bottom are both 25, although its children
    // reach down to 50.
    EXPECT_EQ(header.GetRect(), (SRect{75, 25, 775, 25}));
    EXPECT_TRUE(header.m_byFlags & CReportDataItemBase::eFlagEditable);
    EXPECT_EQ(header.m_bShowText, 1);
    EXPECT_EQ(header.m_bShowLogo, 1);
    ASSERT_EQ(header.GetChildren().size(), 8u);
    // The named pointers and the child list refer to the same objects, and this order is the one
    // the XML test expects too. The children stored last depend on the version, so their order is
    // part of the file format.
    CReportDataItemBase const* const apOrder[] = {
        header.m_pLogo,       header.m_pHeaderText, header.m_pTopTable,   header.m_pFileTable,
        header.m_pParamTable, header.m_pNoteText,   header.m_pExtraTable, header.m_pPrepTable};
    for (std::size_t ui = 0; ui < 8; ++ui)
    {
        SCOPED_TRACE(ui);
        CReportDataItemBase const& child = *header.GetChildren()[ui].m_pItem;
        EXPECT_EQ(&child, apOrder[ui]);
        // The list key repeats the child's name; the two have to change together.
        EXPECT_EQ(header.GetChildren()[ui].m_sKey, child.GetName());
        EXPECT_EQ(child.m_byFlags & 0x18, 0x10); // no focus: bit 3 clear, bit 4 set
        EXPECT_TRUE(child.HasNoLinks());
        // The logo starts 200 units wide around 425, the middle of the header's 75 to 775; the
        // other children take the full width.
        EXPECT_EQ(child.GetRect(), ui == 0 ? (SRect{325, 25, 525, 50}) : (SRect{75, 25, 775, 50}));
    }
    EXPECT_EQ(header.m_pHeaderText->GetText(), CStr(L"Veltrana"));
    EXPECT_EQ(header.m_pHeaderText->GetFont().m_nSize, 14);
    EXPECT_EQ(header.m_pHeaderText->GetFont().m_bUseStyle, 0);
    EXPECT_TRUE(header.m_pHeaderText->GetFont().m_byEffects & SRptFont::eBold);
    EXPECT_EQ(header.m_pHeaderText->m_byStyle & CReportTextData::eAlignMask, 1);

    // The widths of the top, file and extra tables add up to the header's 700 units, for example
    // 250 + 250 + 100 + 100. The parameter table uses 670 of them.
    struct SColumn
    {
        CReportTableData* m_pTable;
        int m_nPosition;
        int m_nId;
        wchar_t const* m_pszHeading;
        int m_nWidth;
        std::uint8_t m_byAlign;
    } const aColumns[] = {
        {header.m_pTopTable, 0, 0xFF0001, L"", 250, STableColumnInfo::eAlignLeft},
        {header.m_pTopTable, 1, 0xFF0002, L"", 250, STableColumnInfo::eAlignLeft},
        {header.m_pTopTable, 2, 0xFF0003, L"", 100, STableColumnInfo::eAlignRight},
        {header.m_pTopTable, 3, 0xFF0004, L"", 100, STableColumnInfo::eAlignRight},
        {header.m_pFileTable, 0, 0xFF0005, L"Table2Col1", 175, STableColumnInfo::eAlignRight},
        {header.m_pFileTable, 1, 0xFF0006, L"Table2Col2", 525, STableColumnInfo::eAlignLeft},
        {header.m_pParamTable, 0, 0xFF0007, L"Table3Col1", 135, STableColumnInfo::eAlignRight},
        {header.m_pParamTable, 1, 0xFF0008, L"Table3Col2", 200, STableColumnInfo::eAlignLeft},
        {header.m_pParamTable, 2, 0xFF0009, L"Table3Col3", 135, STableColumnInfo::eAlignRight},
        {header.m_pParamTable, 3, 0xFF000A, L"Table3Col4", 200, STableColumnInfo::eAlignLeft},
        {header.m_pExtraTable, 0, 0xFF000B, L"Table4Col1", 700, STableColumnInfo::eAlignLeft},
    };
    for (SColumn const& c : aColumns)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.m_nId);
        STableColumnInfo const* pInfo = c.m_pTable->GetColumn(c.m_nPosition);
        // Stops here on a missing column, since the following checks read through the pointer.
        ASSERT_NE(pInfo, nullptr);
        EXPECT_EQ(pInfo->m_nColumnId, c.m_nId);
        // A table column holds no data of its own. It points at the header's column with the same
        // id, so text added to the header's column is what the table shows.
        EXPECT_EQ(pInfo->m_pColumn, header.GetColumn(c.m_nId));
        EXPECT_EQ(pInfo->m_sHeading, CStr(c.m_pszHeading));
        EXPECT_EQ(pInfo->m_nWidth, c.m_nWidth);
        EXPECT_EQ(pInfo->m_byFlags & STableColumnInfo::eAlignMask, c.m_byAlign);
        EXPECT_EQ(c.m_pTable->m_byDisplay & 0x0F, 0);
        EXPECT_EQ(c.m_pTable->m_CellFont.m_nSize, 13);
    }
    // The header's own columns, in id order; the top cells start with one empty string.
    int nId = 0xFF0001;
    // The eleven ids must run from 0xFF0001 to 0xFF000B without a gap, and the check after the
    // loop proves that none is missing at the end. Preparation columns continue from 0xFF000C, so
    // a twelfth fixed column would collide with them.
    for (CDataSetColumnMap::SEntry const& e : header.GetColumns().Entries())
        EXPECT_EQ(e.m_nKey, nId++);
    EXPECT_EQ(nId, 0xFF000C);
    EXPECT_EQ(StringsOf(header, 0xFF0004), std::vector<std::wstring>{L""});
    // The preparation table exists from the start but has no columns until SetPrepColumns is
    // called.
    EXPECT_EQ(header.m_pPrepTable->GetColumnCount(), 0u);
}

TEST(ReportHeader, TwentyOneParametersLeaveTenRowsOfTwoPairs)
{
    CReportHeaderData header;
    // Parameters fill a row from left to right: number 0 goes into the left pair of the first row,
    // number 1 into the right pair, number 2 into the left pair of the second row. Twenty fill ten
    // rows, and the 21st is dropped.
    for (int i = 0; i < 21; ++i)
        header.AddParameter(CStr(MakeFormat(L"L%d") % i), CStr(MakeFormat(L"V%d") % i));
    EXPECT_EQ(header.m_nParamRows, 10);
    // Pair 0 means that the next parameter would go to the left side. The dropped one must not
    // move this on.
    EXPECT_EQ(header.m_nParamPair, 0);
    std::vector<std::wstring> left, right;
    // The left labels are those of the even parameters, L0 to L18, and the right values those of
    // the odd ones, V1 to V19. Checking one outer column from each side catches pairs that were
    // swapped or shifted by a row.
    for (int i = 0; i < 20; i += 2)
    {
        left.push_back(L"L" + std::to_wstring(i));
        right.push_back(L"V" + std::to_wstring(i + 1));
    }
    EXPECT_EQ(StringsOf(header, 0xFF0007), left);
    EXPECT_EQ(StringsOf(header, 0xFF000A), right);
    EXPECT_EQ(StringsOf(header, 0xFF0008).size(), 10u);
    EXPECT_EQ(StringsOf(header, 0xFF0009).size(), 10u);
}

TEST(ReportHeader, TheLogoStaysCentred)
{
    // The height comes first, and 1.0 stands for 100 units. A width of 2.0 gives 100 units on
    // either side of 425. For 0.333 the half width of 16.65 is cut to 16, which gives 409 to 441,
    // and the height of 99.9 is cut to 99. NaN and infinity count as zero, whereas a huge finite
    // size is limited to 1000000 units.
    struct SCase
    {
        double m_dHeight;
        double m_dWidth;
        SRect m_rc;
    } const aCases[] = {
        {1.0, 2.0, {325, 25, 525, 125}},
        {0.25, 2.0, {325, 25, 525, 50}},
        {0.999, 0.333, {409, 25, 441, 124}}, // truncated toward zero
        {NAN, INFINITY, {425, 25, 425, 25}}, // nonsense from a settings file draws nothing
        {1e300, 1e300, {425 - 1000000, 25, 425 + 1000000, 25 + 1000000}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_dHeight << " x " << c.m_dWidth);
        CReportHeaderData header;
        header.SetLogoSize(c.m_dHeight, c.m_dWidth);
        EXPECT_EQ(header.m_pLogo->GetRect(), c.m_rc);
    }
}

// With a value, everything goes into one string that starts with S/N, its parts set apart by two
// spaces and empty parts left out. Without a value, a label takes a string of its own and the text
// follows in a second one, even when it is empty.
TEST(ReportHeader, TopCells)
{
    struct SCase
    {
        wchar_t const* m_pszLabel;
        wchar_t const* m_pszValue;
        wchar_t const* m_pszText2;
        wchar_t const* m_pszText3;
        std::vector<std::wstring> m_Strings;
    } const aCases[] = {
        {L"", L"", L"A", L"", {L"A"}},
        {L"L", L"", L"A", L"", {L"L", L"A"}},
        {L"", L"123", L"A", L"B", {L"S/N 123  A  B"}},
        {L"", L"123", L"", L"B", {L"S/N 123  B"}},
        {L"L", L"", L"", L"", {L"L", L""}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << "label " << ToUtf8(c.m_pszLabel) << ", value " << ToUtf8(c.m_pszValue));
        CReportHeaderData header;
        header.SetTopCell2(c.m_pszLabel, c.m_pszValue, c.m_pszText2, c.m_pszText3);
        EXPECT_EQ(StringsOf(header, 0xFF0002), c.m_Strings);
    }
    CReportHeaderData header;
    // A number of 0 is left out, so no port appears after the unit.
    header.SetTopCell2Numbers(CStr(), CStr(L"77"), 3, 0);
    EXPECT_EQ(StringsOf(header, 0xFF0002), std::vector<std::wstring>{L"S/N 77  Unit 3"});
    // Here -1 leaves out the unit, and without a serial number the S/N prefix goes too. The new
    // text replaces the earlier string and is not added below it.
    header.SetTopCell2Numbers(CStr(), CStr(), -1, 2);
    EXPECT_EQ(StringsOf(header, 0xFF0002), std::vector<std::wstring>{L"Port 2"});
    header.SetTopCell1(CStr(L"App"));
    // The first top cell holds two strings; the second one stays empty when just one text is
    // given.
    EXPECT_EQ(StringsOf(header, 0xFF0001), (std::vector<std::wstring>{L"App", L""}));
    header.SetTopCell3Number(4);
    EXPECT_EQ(StringsOf(header, 0xFF0003), std::vector<std::wstring>{L"Page 4"});
}

TEST(ReportHeader, FileRowsNoteAndSecondTable)
{
    CReportHeaderData header;
    // The path has 6 + 120 + 11 = 137 characters, well past the limit of 100 that the stored value
    // is cut to.
    std::wstring const sLong = L"/data/" + std::wstring(120, L'd') + L"/sample.smp";
    // An empty label is replaced by the standard one, File:, while a label that is given is kept
    // as it is.
    header.AddFileRow(CFileSpec(CStr(L"/data/a.smp")), CStr());
    header.AddFileRow(CFileSpec(CStr(sLong)), CStr(L"Mine:"));
    // This row goes into the same two columns as the file rows, 0xFF0005 and 0xFF0006, and so
    // lands below them.
    header.AddSecondTableRow(CStr(L"x"), CStr(L"y"));
    std::vector<std::wstring> const labels = StringsOf(header, 0xFF0005);
    std::vector<std::wstring> const values = StringsOf(header, 0xFF0006);
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"File:", L"Mine:", L"x"}));
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], L"/data/a.smp");
    EXPECT_EQ(values[1].size(), 100u);
    EXPECT_EQ(values[2], L"y");

    // An empty note does nothing. On a new header it must not leave a bare prefix behind, and
    // further down it must not wipe out a note set earlier.
    header.SetNoteText(CStr());
    EXPECT_TRUE(header.m_pNoteText->GetText().IsEmpty());
    header.SetNoteText(CStr(L"dry"));
    EXPECT_EQ(header.m_pNoteText->GetText(), CStr(L"Comments: dry"));
    header.SetNoteText(CStr());
    EXPECT_EQ(header.m_pNoteText->GetText(), CStr(L"Comments: dry"));
}

TEST(ReportHeader, PreparationColumns)
{
    CReportHeaderData header;
    // The 700 units are divided without a remainder: three columns get 233 each and one unit is
    // left over, two get 350.
    header.SetPrepColumns(3);
    EXPECT_EQ(header.m_nPrepColumns, 3);
    ASSERT_EQ(header.m_pPrepTable->GetColumnCount(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        STableColumnInfo const* p = header.m_pPrepTable->GetColumn(i);
        EXPECT_EQ(p->m_sHeading, CStr(MakeFormat(L"TablePrepCol%d") % i));
        EXPECT_EQ(p->m_nWidth, 233);
        EXPECT_EQ(p->m_byFlags & STableColumnInfo::eAlignMask, STableColumnInfo::eAlignCenter);
        EXPECT_EQ(p->m_pColumn, header.GetColumn(0xFF000C + i));
    }
    // Eleven fixed columns and three for the preparation make 14.
    EXPECT_EQ(header.GetColumns().GetCount(), 14u);
    // Called again it replaces them: the ids stay unique.
    header.SetPrepColumns(2);
    EXPECT_EQ(header.GetColumns().GetCount(), 13u);
    EXPECT_EQ(header.m_pPrepTable->GetColumn(1)->m_nWidth, 350);
    // The third column of the earlier call is gone from the header as well as from the table, so
    // its id is free again.
    EXPECT_EQ(header.GetColumn(0xFF000E), nullptr);
    header.SetPrepColumns(0);
    EXPECT_EQ(header.m_pPrepTable->GetColumnCount(), 0u);
}

TEST(ReportHeader, MovingAndResizingTakesTheChildren)
{
    CReportHeaderData header;
    header.SetLogoSize(1.0, 2.0);
    // The move is 10 to the right and 15 down, and the children shift by the same amounts: the
    // logo goes from 325, 25 to 335, 40.
    header.MoveTo(85, 40, true);
    EXPECT_EQ(header.GetRect(), (SRect{85, 40, 785, 40}));
    EXPECT_EQ(header.m_pLogo->GetRect(), (SRect{335, 40, 535, 140}));
    EXPECT_EQ(header.m_pPrepTable->GetRect(), (SRect{85, 40, 785, 65}));

    struct CRecorder : CLinkView<CReportDataItemBase>
    {
        void OnDataChange(std::uint32_t ulHint) override { m_Hints.push_back(ulHint); }
        std::vector<std::uint32_t> m_Hints;
    } recorder;
    // The recorder is attached after the first move, so its list starts empty and holds the
    // results of the three calls below alone.
    header.AttachView(&recorder);
    header.MoveTo(85, 40, true); // where it is: nothing
    // A width of 601 gives a right edge 600 past the left one, 685 for the note. The logo keeps
    // its left edge at 335 and takes the same width, so resizing does not centre it again. Both
    // keep their heights.
    header.SetSize(601, 1, true);
    header.SetSize(601, 1, true); // the same size: no hint
    // One hint for three calls: the move to the present place and the repeated size must stay
    // silent.
    EXPECT_EQ(recorder.m_Hints, std::vector<std::uint32_t>{eHintResized});
    EXPECT_EQ(header.m_pLogo->GetRect(), (SRect{335, 40, 935, 140}));
    EXPECT_EQ(header.m_pNoteText->GetRect(), (SRect{85, 40, 685, 65}));
    header.DetachView(&recorder);
}

TEST(ReportHeader, AFilledHeaderComesBackFromItsBody)
{
    CReportHeaderData header;
    // Three preparation columns take the ids up to 0xFF000E and make the stored preparation count
    // differ from a new header's zero.
    header.SetPrepColumns(3);
    header.SetHeaderText(CStr(L"Density report"));
    header.SetTopCell1(CStr(L"App"));
    header.SetTopCell2Numbers(CStr(L"Instrument"), CStr(L"12"), 2, 0);
    for (int i = 0; i < 5; ++i)
        header.AddParameter(CStr(L"p"), CStr(MakeFormat(L"%d") % i));
    header.SetNoteText(CStr(L"n"));
    // The extra and preparation columns are filled directly, so that the two tables stored last
    // have content to lose.
    header.GetColumn(0xFF000B)->AddString(CStr(L"extra"));
    header.GetColumn(0xFF000D)->AddString(CStr(L"prep"));
    header.m_bShowLogo = 0;
    std::vector<unsigned char> logo(58, 0);
    header.m_pLogo->SetBitmapData(logo);
    std::string const sBody = BodyOf(header);

    std::istringstream is(sBody);
    CReportHeaderData back;
    // The header being read into starts with its eleven fixed columns. The other three have to
    // come from the stored preparation count before the column data can be matched.
    ASSERT_TRUE(back.ReadBinary(is));
    EXPECT_EQ(is.peek(), EOF);
    EXPECT_EQ(back.m_nPrepColumns, 3);
    EXPECT_EQ(back.m_bShowLogo, 0);
    EXPECT_EQ(back.m_bShowText, 1);
    EXPECT_EQ(back.m_pHeaderText->GetText(), CStr(L"Density report"));
    EXPECT_EQ(back.m_pNoteText->GetText(), CStr(L"Comments: n"));
    EXPECT_EQ(back.m_pLogo->GetData(), logo);
    // Covers all fourteen columns, the three for the preparation included; StringsOf would fail on
    // any that had not been created.
    for (int nId = 0xFF0001; nId <= 0xFF000E; ++nId)
        EXPECT_EQ(StringsOf(back, nId), StringsOf(header, nId)) << std::hex << nId;
    // The tables read new column descriptions, bound again to the header's columns.
    EXPECT_EQ(back.m_pPrepTable->GetColumn(1)->m_pColumn, back.GetColumn(0xFF000D));
    EXPECT_EQ(back.m_pTopTable->GetColumn(0)->m_pColumn, back.GetColumn(0xFF0001));
    EXPECT_EQ(BodyOf(back), sBody);
}

TEST(ReportHeader, OlderVersionsReadWhatTheyStore)
{
    CReportHeaderData header;
    header.SetNoteText(CStr(L"note"));
    header.GetColumn(0xFF000B)->AddString(CStr(L"extra"));
    header.GetColumn(0xFF0005)->AddString(CStr(L"file"));
    SHeaderLayout const at = LayoutOf(header);
    std::string const sBody = BodyOf(header);
    // Writing these children on their own gives the sizes of their records, which lie at the end
    // of the body in the order extra table, note, preparation table.
    std::ostringstream note, prep;
    header.m_pNoteText->WriteBinary(note);
    header.m_pPrepTable->WriteBinary(prep);
    std::ostringstream extra;
    header.m_pExtraTable->WriteBinary(extra);

    // Version 18 lacks the preparation count and table, 17 also the note, 16 also the extra
    // table.
    std::string s = sBody;
    // The records are cut from the end backwards, so each older body is made from the next newer
    // one. The two bytes of the preparation count are removed once and stay out of the versions
    // below.
    s.erase(s.size() - prep.str().size());
    s.erase(at.m_uiStamp + 8, 2);
    std::string const s18 = s;
    s.erase(s.size() - note.str().size());
    std::string const s17 = s;
    s.erase(s.size() - extra.str().size());
    std::string const s16 = s;
    struct SCase
    {
        std::uint16_t m_uwVersion;
        std::string m_sBody;
        bool m_bExtra;
        bool m_bNote;
    } const aCases[] = {{18, s18, true, true}, {17, s17, true, false}, {16, s16, false, false}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_uwVersion);
        std::string sBytes = c.m_sBody;
        // The bodies still carry the current version up to here; without this patch the reader
        // would look for the records that were cut off.
        PutU16(sBytes, at.m_uiStamp + 2, c.m_uwVersion);
        std::istringstream is(sBytes);
        CReportHeaderData back;
        ASSERT_TRUE(back.ReadBinary(is));
        EXPECT_EQ(is.peek(), EOF);
        EXPECT_EQ(back.m_uwReadVersion, c.m_uwVersion);
        EXPECT_EQ(StringsOf(back, 0xFF0005), StringsOf(header, 0xFF0005));
        // The extra column's text is expected even from version 16, which lacks the extra table:
        // the columns are stored apart from the tables that show them.
        EXPECT_EQ(StringsOf(back, 0xFF000B), StringsOf(header, 0xFF000B)); // a column body
        // Two headers give their children different names, so equal names prove that the table was
        // read from the body and not left as created.
        EXPECT_EQ(back.m_pExtraTable->GetName() == header.m_pExtraTable->GetName(), c.m_bExtra);
        EXPECT_EQ(back.m_pNoteText->GetText() == CStr(L"Comments: note"), c.m_bNote);
    }
}

TEST(ReportHeader, VersionsOutsideSixteenToNineteenStopAfterTheStamp)
{
    CReportHeaderData header;
    header.SetHeaderText(CStr(L"stored"));
    SHeaderLayout const at = LayoutOf(header);
    // 15 and 20 lie directly outside the accepted range, and 0xFFFF is the largest value the field
    // can hold.
    for (std::uint16_t uw : {15, 20, 0xFFFF})
    {
        SCOPED_TRACE(uw);
        std::string s = BodyOf(header);
        PutU16(s, at.m_uiStamp + 2, uw);
        std::istringstream is(s);
        CReportHeaderData back;
        // An unknown version is not an error: the read succeeds, stops after the four bytes of the
        // stamp and leaves the header's own content at its defaults. A caller has to skip the rest
        // of the body itself.
        EXPECT_TRUE(back.ReadBinary(is));
        EXPECT_EQ(is.tellg(), std::streampos(at.m_uiStamp + 4));
        EXPECT_EQ(back.m_pHeaderText->GetText(), CStr(L"Veltrana"));
        EXPECT_EQ(back.GetName(), header.GetName()); // the common fields were read
    }
}

TEST(ReportHeader, DamagedBodiesFail)
{
    CReportHeaderData header;
    header.SetPrepColumns(2);
    SHeaderLayout const at = LayoutOf(header);
    std::string const sBody = BodyOf(header);
    // With two preparation columns the header has 13 columns, so stored counts of 14 and 12 are
    // each off by one. The count takes four bytes, and writing 0xFFFF into its upper half makes it
    // enormous. The last case raises the preparation count itself, which must fail as well.
    struct SCase
    {
        char const* m_pszWhat;
        std::size_t m_uiAt;
        std::uint16_t m_uwValue;
    } const aCases[] = {
        {"one column more than the header has", at.m_uiColumns, 14},
        {"one column fewer", at.m_uiColumns, 12},
        {"a column count past any file", at.m_uiColumns + 2, 0xFFFF},
        {"preparation columns past the bytes left", at.m_uiStamp + 8, 0xFFFF},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        std::string s = sBody;
        PutU16(s, c.m_uiAt, c.m_uwValue);
        ExpectReadFails<CReportHeaderData>(s);
    }
    // Cutting the intact body short has to fail too, which covers the child records behind the
    // patched fields.
    ExpectEveryCutFails<CReportHeaderData>(sBody, 11);
}

TEST(ReportHeader, XmlHoldsTheEightChildrenInListOrder)
{
    CReportHeaderData header;
    header.AddParameter(CStr(L"a:"), CStr(L"1"));
    pugi::xml_document doc;
    pugi::xml_node node = ItemTree(header, doc).child("header");
    ASSERT_TRUE(node);
    std::vector<std::string> names;
    for (pugi::xml_node child : node.children())
        names.push_back(child.name());
    // The preparation table is written although it has no columns here, so the number and order of
    // elements do not depend on what has been filled in.
    EXPECT_EQ(names, (std::vector<std::string>{"image", "text", "table", "table", "table", "text",
                                               "table", "table"}));
}

TEST(ReportHeader, AReportFileWithHeaderGraphAndImageReopensExactly)
{
    CReportModel model;
    model.SetTitle(CStr(L"Report"));
    CReportTypeData* pType = model.AddReportType(CStr(L"Summary"));
    // AddHeaderItem hands back a more general type, and the cast relies on the new item being a
    // header. The same goes for the graph below.
    auto* pHeader = static_cast<CReportHeaderData*>(pType->AddHeaderItem());
    pHeader->SetPrepColumns(3);
    // One parameter more than the table takes, so the file holds a header filled to its limit.
    for (int i = 0; i < 21; ++i)
        pHeader->AddParameter(CStr(L"label:"), CStr(MakeFormat(L"%d") % i));
    auto* pGraph = static_cast<CReportGraphData*>(pType->AddGraphItem());
    pGraph->SetTitleText(CStr(L"Volume"));
    pGraph->m_Legend.m_nMode = 2;
    auto pImage = std::make_unique<CReportImageData>();
    std::vector<unsigned char> bytes(58, 0);
    // B and M are the two letters that open a bitmap file; the remaining bytes stay zero.
    bytes[0] = 'B';
    bytes[1] = 'M';
    pImage->SetBitmapData(bytes);
    pType->AddItem(std::move(pImage));

    std::ostringstream os;
    ASSERT_TRUE(model.WriteReportFile(os));
    std::istringstream is(os.str());
    CReportModel back;
    ASSERT_TRUE(back.ReadReportFile(is));
    // Stops the test before front() is called on a list that might be empty.
    ASSERT_EQ(back.GetReportTypes().size(), 1u);
    CReportTypeData const& type = *back.GetReportTypes().front().m_pType;
    ASSERT_EQ(type.GetItems().size(), 3u);
    // After reading, the header pointer must refer to the first item in the list itself and not to
    // a second copy.
    EXPECT_EQ(type.GetHeader(), type.GetItems().front().m_pItem.get());
    auto const* pBackHeader = static_cast<CReportHeaderData const*>(type.GetHeader());
    EXPECT_EQ(pBackHeader->m_pPrepTable->GetColumnCount(), 3u);
    std::ostringstream again;
    ASSERT_TRUE(back.WriteReportFile(again));
    // Equal bytes after a second write cover whatever the few checks above do not look at, the
    // graph and the image included.
    EXPECT_EQ(again.str(), os.str());
}
