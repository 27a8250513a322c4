// The common item fields, text items, fonts and the style file.
#include "reportitem.h"
#include "reportmodel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
// Collects hints in the order they arrive, so a test can compare the whole sequence, an empty one
// included.
class CItemView : public CLinkView<CReportDataItemBase>
{
public:
    void OnDataChange(std::uint32_t ulHint) override { m_Hints.push_back(ulHint); }
    std::vector<std::uint32_t> m_Hints;
};

// A style file in a folder of the test's own, removed afterwards.
class StyleFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and test name together keep test programs running at the same time, and tests
        // within one program, out of each other's folders.
        m_Dir = std::filesystem::temp_directory_path() /
                ("vtr_font_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Dir);
        // Path first, then reset: the next use of the table after a reset reads the file at the
        // current path.
        SRptFont::SetStyleFilePath(m_Dir / "font.dta");
        SRptFont::ResetStyleTable();
    }
    void TearDown() override
    {
        // Path and table are static and outlive the fixture. Without this, styles changed here
        // would reach later tests.
        SRptFont::SetStyleFilePath({});
        SRptFont::ResetStyleTable();
        std::error_code ec;
        // With an error code the removal does not throw, so a folder that cannot be deleted does
        // not fail the test.
        std::filesystem::remove_all(m_Dir, ec);
    }
    std::filesystem::path m_Dir;
};
} // namespace

// Hint 1 reports a move, 2 a new size and 4 a change of links. Right and bottom belong to the
// rectangle, so {10, 20, 100, 50} is 91 wide and 31 high, and SetSize(91, 31) changes nothing.
TEST(ReportItem, UnchangedMovesAndSizesSendNoHint)
{
    struct SCase
    {
        char const* m_pszName;
        void (*m_pfn)(CReportDataItemBase&);
        std::vector<std::uint32_t> m_Hints;
    };
    SCase const aCases[] = {
        {"MoveTo the same corner", [](CReportDataItemBase& i) { i.MoveTo(10, 20, true); }, {}},
        {"MoveTo elsewhere", [](CReportDataItemBase& i) { i.MoveTo(11, 20, true); }, {1}},
        {"SetSize the same", [](CReportDataItemBase& i) { i.SetSize(91, 31, true); }, {}},
        {"SetSize taller", [](CReportDataItemBase& i) { i.SetSize(91, 32, true); }, {2}},
        {"SetRect the same",
         [](CReportDataItemBase& i) {
             i.SetRect({10, 20, 100, 50}, true);
         },
         {}},
        {"SetRect without notice",
         [](CReportDataItemBase& i) {
             i.SetRect({0, 0, 1, 1}, false);
         },
         {}},
        {"ResetLinks", [](CReportDataItemBase& i) { i.ResetLinks(); }, {4}},
    };
    for (SCase const& c : aCases)
    {
        CReportTextData item;
        // Placed without notice and before the view is attached, so the view records only what the
        // tested call sends.
        item.SetRect({10, 20, 100, 50}, false);
        CItemView view;
        item.AttachView(&view);
        c.m_pfn(item);
        EXPECT_EQ(view.m_Hints, c.m_Hints) << c.m_pszName;
    }
    CReportTextData item;
    item.SetRect({10, 20, 100, 50}, false);
    item.MoveTo(0, 0, false);
    // Moving keeps the size: 91 by 31 from corner 0, 0 ends at 90 and 30.
    EXPECT_EQ(item.GetRect(), (SRect{0, 0, 90, 30}));
}

// Linking a to b fills slot 0 of a with the id, name and value, and slot 1 of b with the id of a
// as the way back. Only the side that called LinkTo changes its link mode, and b's view hears
// nothing.
TEST(ReportItem, LinkingBackChangesNothing)
{
    CReportTextData a;
    CReportTextData b;
    CItemView viewB;
    b.AttachView(&viewB);
    a.LinkTo(&b, 12);
    EXPECT_EQ(a.m_nLinkMode1, CReportDataItemBase::eLinkToSlot0);
    EXPECT_EQ(a.m_anLinkId[0], static_cast<std::int32_t>(b.GetId()));
    EXPECT_EQ(a.m_anLinkValue[0], 12);
    EXPECT_EQ(a.m_asLinkName[0], b.GetName());
    EXPECT_EQ(b.m_anLinkId[1], static_cast<std::int32_t>(a.GetId()));
    EXPECT_TRUE(viewB.m_Hints.empty());

    // b is already the target of a, so the opposite link is refused: slot 0 of b stays at -1, its
    // free value, and slot 1 still names a.
    b.LinkTo(&a, 12);
    EXPECT_EQ(b.m_anLinkId[0], -1);
    EXPECT_EQ(b.m_nLinkMode1, CReportDataItemBase::eLinkFree);
    EXPECT_EQ(b.m_anLinkId[1], static_cast<std::int32_t>(a.GetId()));
    EXPECT_TRUE(viewB.m_Hints.empty());
    // Linking to itself or to null is ignored and does not undo the link to b.
    a.LinkTo(&a, 12);
    a.LinkTo(nullptr, 12);
    EXPECT_EQ(a.m_anLinkId[0], static_cast<std::int32_t>(b.GetId()));
    EXPECT_FALSE(a.HasNoLinks());
}

TEST(ReportItem, NamesAndIdsComeFromAResettableSource)
{
    // The numbers come from a source shared by all items, so it has to be reset before the first
    // item is constructed. In both ids here the high 16 bits equal the number in the name, and the
    // low 16 bits start at 0.
    CReportItemIdentity::Reset();
    CReportTextData first;
    CReportTextData second;
    EXPECT_EQ(first.GetName(), CStr(L"1"));
    EXPECT_EQ(first.GetId(), 0x10000u);
    EXPECT_EQ(second.GetName(), CStr(L"2"));
    EXPECT_EQ(second.GetId(), 0x20001u);
}

TEST(ReportItem, SetLineCountFollowsTheFontSize)
{
    struct SCase
    {
        int m_nSize;
        int m_nLines;
        int m_nHeight;
    };
    // Height grows with the number of lines: size 13 takes 26 for one line and 52 for two.
    SCase const aCases[] = {{13, 1, 26}, {16, 1, 28}, {13, 2, 52}, {8, 1, 21}};
    for (SCase const& c : aCases)
    {
        CReportTextData item;
        // Starts 100 wide and 10 high; the height is replaced and the width must stay.
        item.SetRect({0, 0, 99, 9}, false);
        item.m_Font.m_nSize = c.m_nSize;
        item.SetLineCount(c.m_nLines);
        EXPECT_EQ(item.GetHeight(), c.m_nHeight) << c.m_nSize << " x " << c.m_nLines;
        EXPECT_EQ(item.GetWidth(), 100);
    }
}

// The record asks for size 40 and no bold, so height -16 and weight 700 can only come from style
// 5. The escapement of 900 is still the record's.
TEST_F(StyleFile, AStyleOverridesTheRecordButNotItsEscapement)
{
    SRptFont font;
    font.m_nSize = 40;
    font.m_byEffects = 0;
    font.m_nEscapement = 900;
    font.UseStyle(5);
    SRptLogFont const lf = font.GetLogFont(100);
    EXPECT_EQ(lf.m_lfHeight, -16);
    EXPECT_EQ(lf.m_lfWeight, 700);
    EXPECT_EQ(lf.m_lfEscapement, 900);
    EXPECT_EQ(lf.m_sFace, L"Microsoft Sans Serif");

    // An index past the table, as a damaged file may hold, draws with the record's own.
    font.m_nStyle = 12;
    // At 100 the height is the negated font size, so -40 shows that the record's own size 40 is
    // used again.
    EXPECT_EQ(font.GetLogFont(100).m_lfHeight, -40);
    EXPECT_EQ(font.GetLogFont(100).m_lfWeight, 0);
}

TEST_F(StyleFile, SavedTableLoadsBackAndAForeignOneIsIgnored)
{
    SRptFont::StyleTable()[6].m_sFace = L"Arial";
    SRptFont::StyleTable()[6].m_nSize = 22;
    SRptFont::StyleTable()[6].m_byRed = 200;
    ASSERT_TRUE(SRptFont::SaveStyleTable());
    // A 16-byte header followed by 480 bytes of entries.
    EXPECT_EQ(std::filesystem::file_size(m_Dir / "font.dta"), 16u + 480u);
    SRptFont::ResetStyleTable();
    // After the reset this access reads the file again; without a usable file the size would be
    // the default 14.
    EXPECT_EQ(SRptFont::StyleTable()[6].m_nSize, 22);
    EXPECT_EQ(SRptFont::StyleTable()[6].m_sFace, CStr(L"Arial"));
    EXPECT_EQ(SRptFont::StyleTable()[6].m_byRed, 200);

    // The same bytes saying 9 entries.
    {
        // Opened for reading and writing, which keeps the contents, so only the byte at offset 2,
        // part of the entry count, is replaced.
        std::fstream f(m_Dir / "font.dta", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(2);
        f.put(9);
    }
    SRptFont::ResetStyleTable();
    EXPECT_EQ(SRptFont::StyleTable()[6].m_nSize, 14);
    // A short file too.
    std::filesystem::resize_file(m_Dir / "font.dta", 100);
    SRptFont::ResetStyleTable();
    EXPECT_FALSE(SRptFont::LoadStyleTable());
    EXPECT_EQ(SRptFont::StyleTable()[6].m_nSize, 14);
}

// Plain assignment copies the font but leaves the target's style switch and index alone. SetFont
// on a text item carries the style index over too, as the 7 at the end shows.
TEST(ReportItem, FontAssignmentKeepsTheStyleFields)
{
    SRptFont a;
    a.m_nSize = 20;
    a.UseStyle(7);
    SRptFont b;
    b.m_bUseStyle = 0;
    b = a;
    EXPECT_EQ(b.m_nSize, 20);
    EXPECT_EQ(b.m_bUseStyle, 0);
    EXPECT_EQ(b.m_nStyle, 0);
    CReportTextData text;
    text.SetFont(a);
    EXPECT_EQ(text.GetFont().m_nStyle, 7);
}

TEST(ReportItem, FactoryKnowsTheKinds)
{
    EXPECT_EQ(CreateReportItem(0)->GetKind(), CReportDataItemBase::eText);
    EXPECT_EQ(CreateReportItem(1)->GetKind(), CReportDataItemBase::eTable);
    // Numbers without a kind, negative ones included, give null, so a caller with a number from a
    // file has to test the result.
    EXPECT_EQ(CreateReportItem(5), nullptr);
    EXPECT_EQ(CreateReportItem(-1), nullptr);
}

TEST(ReportItem, XmlTextIsUtf8WithDisallowedCharactersAsSpaces)
{
    // Tab, line feed, carriage return and 0x7F pass through; other control characters, a lone
    // surrogate and U+FFFE each become one space. The literals are split because a hex escape
    // takes in every hex digit that follows: \x01 directly before b would be read as 0x1B. The
    // explicit lengths, 6 and 3, count characters after joining.
    struct SCase
    {
        std::wstring m_sText;
        std::string m_sXml;
    } const aCases[] = {
        {L"", ""},
        {L"12:05 -0.000000", "12:05 -0.000000"},
        {L"a\tb\nc\rd", "a\tb\nc\rd"},
        {std::wstring(L"a\x01"
                      L"b\x08"
                      L"c\x7F",
                      6),
         "a b c\x7F"},
        {L"\x00E9t\x00E9", "\xC3\xA9t\xC3\xA9"},
        {std::wstring(L"\x00B0"
                      L"C\x01",
                      3),
         "\xC2\xB0"
         "C "},
        {std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x\xFFFE", " x "},
        {L"\x20AC\x1F600", "\xE2\x82\xAC\xF0\x9F\x98\x80"},
    };
    for (SCase const& c : aCases)
        EXPECT_EQ(ToXmlText(CStr(c.m_sText)), c.m_sXml) << c.m_sXml;
}
