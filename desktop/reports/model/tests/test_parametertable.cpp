// The parameter and column table writers, and the report file of a model they fill.
#include "parametertable.h"
#include "reportdelivery.h"

#include <gtest/gtest.h>

#include <sstream>

// Checks how parameter and column tables lay out and fill a report, and that a report written to
// its chunked file form reads back the same. A table writer adds its table item to a report type
// when it is constructed, and its rows or cells then go into columns held by the model. Given a
// pointer to the previous item, it links the new table to that item and moves the pointer on, so
// the order of construction fixes the chain. The file tests write to a string stream and read into
// a second model. The delivery test uses a store that outlives it, so it empties that store before
// and after.
TEST(ParameterTable, LabelAndValueWidths)
{
    struct SCase
    {
        char const* m_pszName;
        double m_dRatio;
        bool m_bNarrow;
        // The edges 100 and 700 leave 600 to share: a ratio of 0.3 gives 180 and 420. The narrow
        // case fits one sixteenth, 37.5 and 562.5 with both fractions cut, so the two widths add
        // up to 599 and not 600.
        int m_nLabel;
        int m_nValue;
    };
    SCase const aCases[] = {
        {"default ratio", 0.5, false, 300, 300},
        {"ratio 0.3", 0.3, false, 180, 420},
        {"narrow labels", 0.5, true, 37, 562},
    };
    for (SCase const& c : aCases)
    {
        CReportModel model;
        CReportTypeData* const pType = model.AddReportType(L"T");
        CParameterTable params(pType, nullptr, L"Title", 100, 700, model);
        params.SetLabelRatio(c.m_dRatio);
        // Narrow labels override the ratio: that case also has 0.5, which alone would give 300.
        params.SetNarrowLabels(c.m_bNarrow);
        params.AddRow(L"a", L"b");
        CReportTableData& table = *params.GetTable();
        ASSERT_EQ(table.GetColumnCount(), 2u) << c.m_pszName;
        EXPECT_EQ(table.GetColumn(0)->m_nWidth, c.m_nLabel) << c.m_pszName;
        EXPECT_EQ(table.GetColumn(1)->m_nWidth, c.m_nValue) << c.m_pszName;
        EXPECT_EQ(table.GetColumn(0)->m_byFlags & STableColumnInfo::eAlignMask,
                  STableColumnInfo::eAlignRight);
        EXPECT_TRUE(table.IsParameterTable()) << c.m_pszName;
    }
}

TEST(ParameterTable, HiddenLabelsAndTextRows)
{
    CReportModel model;
    CReportTypeData* const pType = model.AddReportType(L"T");
    // The leading false hides the labels. Each row still puts text 1926 in the label column, so
    // both columns keep the same number of entries.
    CParameterTable params(false, pType, nullptr, L"Title", 75, 775, model);
    params.AddRow(L"Mass", L"1 g");
    params.AddYesNoRow(L"Flag", true);
    // The label is given by text number here, and the unit is joined to the number with a blank.
    params.AddIntRow(1480, 42, L"cycles");
    EXPECT_EQ(params.m_pLabelColumn->m_vStrings,
              (std::vector<CStr>{CStr(1926u), CStr(1926u), CStr(1926u)}));
    EXPECT_EQ(params.m_pValueColumn->m_vStrings,
              (std::vector<CStr>{CStr(L"1 g"), CStr(1480u), CStr(L"42 cycles")}));
    EXPECT_FALSE(params.GetTable()->m_byDisplay & CReportTableData::eShowTitle);
}

TEST(ParameterTable, TablesChainToThePreviousItem)
{
    CReportModel model;
    CReportTypeData* const pType = model.AddReportType(L"T");
    CReportDataItemBase* pPrevious = pType->AddTextItem();
    // Keeps the text item, because pPrevious is moved on to the new table by the next constructor.
    CReportDataItemBase* const pText = pPrevious;
    CParameterTable first(pType, &pPrevious, L"One", 75, 775, model);
    EXPECT_EQ(pPrevious, first.GetTable());
    CColumnTable second(pType, &pPrevious, L"Two", 4, 75, 775, model);
    EXPECT_EQ(pPrevious, second.GetTable());
    EXPECT_EQ(first.GetTable()->m_anLinkId[0], static_cast<std::int32_t>(pText->GetId()));
    EXPECT_EQ(first.GetTable()->m_anLinkValue[0], 12);
    EXPECT_EQ(second.GetTable()->m_anLinkId[0],
              static_cast<std::int32_t>(first.GetTable()->GetId()));
    // The report type already holds other items, yet without a pointer to the previous one the
    // table gets no link at all.
    CParameterTable unchained(pType, nullptr, L"Three", 75, 775, model);
    EXPECT_TRUE(unchained.GetTable()->HasNoLinks());
}

TEST(ColumnTable, WidthsAreCappedAndBadIndexesIgnored)
{
    CReportModel model;
    CReportTypeData* const pType = model.AddReportType(L"T");
    CColumnTable columns(pType, nullptr, L"Data", 4, 75, 775, model);
    columns.SetColumnHeading(0, L"A");
    columns.GetTable()->GetColumn(0)->m_nWidth = 400;
    EXPECT_EQ(columns.GetColumnInfo(0)->m_nWidth, 400);
    columns.SetColumnHeading(1, L"B");
    // The expected 100 fits the room left over, shared among the columns from this one on: 700 -
    // 400 = 300 over 3 columns.
    EXPECT_EQ(columns.GetColumnInfo(1)->m_nWidth, 100);
    EXPECT_EQ(columns.GetColumnInfo(2), nullptr);
    EXPECT_EQ(columns.GetTable()->GetColumnCount(), 2u);
    // The model holds all four data columns from the start, while the table counts only the two
    // that were given a heading.
    EXPECT_EQ(model.GetColumns().GetCount(), 4u);

    CColumnTable narrow(pType, nullptr, L"Data", 4, 75, 775, model);
    narrow.GetTable()->GetColumns();
    STableColumnInfo info(0);
    info.m_nWidth = 500;
    // Column 3 gets its heading before column 2, so GetColumnInfo has to go by the column's index
    // and not by the order of adding.
    narrow.SetColumnHeading(3, L"D");
    // The cap is (right - left + 1) / n of the item: 701 / 4.
    narrow.GetColumnInfo(3)->m_nWidth = 500;
    narrow.SetColumnHeading(2, L"C");
    // Here 700 - 500 = 200 is left for columns 2 and 3, again 100 each.
    EXPECT_EQ(narrow.GetColumnInfo(2)->m_nWidth, 100);
    // One index below the range, one just past the last column and one far beyond it. None of the
    // calls may add a column, as the count after the loop confirms.
    for (int const i : {-1, 4, 1000})
    {
        narrow.SetColumnHeading(i, L"X");
        narrow.AddCellText(i, L"x");
        narrow.AddCellNumber(i, 1.0);
        narrow.ClearColumn(i);
        EXPECT_EQ(narrow.GetColumnInfo(i), nullptr);
    }
    EXPECT_EQ(narrow.GetTable()->GetColumnCount(), 2u);
}

TEST(ReportFile, AModelReadsBackAsWritten)
{
    CReportItemIdentity::Reset();
    CReportModel model;
    model.SetTitle(L"Run 1");
    CReportTypeData* const pType = model.AddReportType(L"Summary");
    CReportDataItemBase* pPrevious = pType->AddTextItem();
    // The cast is valid only at this point, while pPrevious is still the text item; the next
    // constructor replaces it with a table.
    static_cast<CReportTextData*>(pPrevious)->SetText(L"Hello");
    CParameterTable params(pType, &pPrevious, L"Sample", 75, 775, model);
    params.AddRow(L"Mass:", L"1.5 g");
    CColumnTable columns(pType, &pPrevious, L"Cycles", 2, 75, 775, model);
    columns.SetColumnHeading(0, L"P1");
    columns.AddCellNumber(0, 0.5);
    std::ostringstream os;
    ASSERT_TRUE(model.WriteReportFile(os));

    CReportModel back;
    std::istringstream is(os.str());
    ASSERT_TRUE(back.ReadReportFile(is));
    EXPECT_EQ(back.GetTitle(), CStr(L"Run 1"));
    ASSERT_EQ(back.GetReportTypes().size(), 1u);
    CReportTypeData& type = *back.GetReportTypes().front().m_pType;
    // Items come back in the order they were added: text, parameter table, column table. The
    // unchecked casts below depend on that order.
    ASSERT_EQ(type.GetItems().size(), 3u);
    auto it = type.GetItems().begin();
    EXPECT_EQ(static_cast<CReportTextData&>(*it->m_pItem).GetText(), CStr(L"Hello"));
    auto& table = static_cast<CReportTableData&>(*(++it)->m_pItem);
    EXPECT_TRUE(table.IsParameterTable());
    EXPECT_EQ(table.GetColumn(1)->GetCellText(0), CStr(L"1.5 g"));
    auto& cycles = static_cast<CReportTableData&>(*(++it)->m_pItem);
    // Cells are stored as text, so 0.5 comes back in its formatted form with a leading blank and
    // two decimals.
    EXPECT_EQ(cycles.GetColumn(0)->GetCellText(0), CStr(L" 0.50"));
    std::ostringstream again;
    back.WriteReportFile(again);
    // Comparing the bytes of a second writing also covers stored fields that the checks above do
    // not look at.
    EXPECT_EQ(again.str(), os.str());
}

TEST(ReportFile, TheEmptyModelIsMagicAndATitleChunk)
{
    CReportModel model;
    std::ostringstream os;
    model.WriteReportFile(os);
    // The length is passed explicitly because the text contains zero bytes, at which a plain
    // literal would be cut. It is 4 bytes of magic, a 16-byte chunk header whose length field says
    // 7, and those 7 bytes.
    std::string const sExpected("\x0F\x07\x06\x03"
                                "\x67\x03\x04\x00\x07\x00\x00\x00\0\0\0\0\0\0\0\0"
                                "\xE0\x01\x00\x00\x00\x00\x00",
                                4 + 16 + 7);
    EXPECT_EQ(os.str(), sExpected);
}

TEST(ReportFile, WrongMagicAndBadChunksStopTheReading)
{
    CReportModel model;
    model.AddReportType(L"Kept");
    std::istringstream wrong(std::string("\x0E\x07\x06\x03", 4));
    EXPECT_FALSE(model.ReadReportFile(wrong));
    // The magic is checked before the model is emptied, so a wrong file leaves the existing report
    // type in place.
    EXPECT_EQ(model.GetReportTypes().size(), 1u);

    CReportModel source;
    source.NewDataSetColumn().m_pColumn->AddString(L"first");
    std::ostringstream os;
    source.WriteReportFile(os);
    std::string const s = os.str();
    // A second chunk of the same column id, then one of an unknown kind, then the title.
    std::string const sColumnChunk = s.substr(4, s.size() - 4 - 23);
    // Uses id 0, the same as the column in the source model, so that the two chunks collide.
    CDataSetColumn second(0);
    second.AddString(L"second");
    std::ostringstream body;
    second.Write(body);
    std::string sSecond("\x67\x03\x02\x00", 4);
    std::uint32_t const ulLength = static_cast<std::uint32_t>(body.str().size());
    // Completes the 16-byte header: 4 bytes of tag and kind, 4 of length and 8 zeros. The length
    // is copied as it lies in memory, which matches the file on a little-endian machine.
    sSecond += std::string(reinterpret_cast<char const*>(&ulLength), 4) + std::string(8, '\0');
    sSecond += body.str();
    std::string const sOther =
        std::string("\x67\x03\x09\x00\x03\0\0\0", 8) + std::string(8, '\0') + "abc";
    std::string const sFile =
        s.substr(0, 4) + sColumnChunk + sSecond + sOther + s.substr(s.size() - 23);
    CReportModel back;
    std::istringstream is(sFile);
    // The unknown chunk carries its length of 3, so the reader can step over "abc" and still reach
    // the title.
    EXPECT_TRUE(back.ReadReportFile(is));
    // The later chunk replaces the earlier one with the same id; the strings are not joined.
    ASSERT_EQ(back.GetColumns().GetCount(), 1u);
    EXPECT_EQ(back.GetColumns().FindColumn(0)->m_vStrings, std::vector<CStr>{CStr(L"second")});

    // A huge stored count is refused before anything is allocated.
    std::string sHuge = sFile;
    std::size_t const uiCount = 4 + 16 + 4 + 4 + 7 + 4;
    // The count is stored low byte first, so the byte at offset 3 is its highest, and 0x7F there
    // asks for over two thousand million strings.
    sHuge[uiCount + 3] = '\x7F';
    CReportModel damaged;
    std::istringstream isHuge(sHuge);
    EXPECT_FALSE(damaged.ReadReportFile(isHuge));
    EXPECT_EQ(damaged.GetColumns().GetCount(), 0u);
}

TEST(ReportDelivery, TheDefaultKeepsWhatItIsGiven)
{
    CKeptReportDelivery& kept = GetKeptReportDelivery();
    kept.m_Deliveries.clear();
    auto pModel = std::make_shared<CReportModel>();
    CReportDest dest;
    dest.m_eDestKind = CReportDest::eDestFile;
    ShowReportAtDestination(7, pModel, dest, CFileSpec(CStr(L"/data/run.smp")));
    // A null model is dropped without an entry, which is why just one delivery is kept.
    ShowReportAtDestination(7, nullptr, dest, CFileSpec());
    ASSERT_EQ(kept.m_Deliveries.size(), 1u);
    EXPECT_EQ(kept.m_Deliveries[0].m_pModel, pModel);
    EXPECT_EQ(kept.m_Deliveries[0].m_hParent, 7u);
    EXPECT_EQ(kept.m_Deliveries[0].m_Destination.m_eDestKind, CReportDest::eDestFile);
    // The store holds a shared pointer, so without this the model would live on and later tests
    // would find a delivery.
    kept.m_Deliveries.clear();
}
