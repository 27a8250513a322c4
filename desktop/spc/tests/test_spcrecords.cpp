// The SPC records' stored forms against the layouts of tests/fixtures/spcrecords_ref.py, and
// their reads of damaged images.
#include "spcdata.h"
#include "spcopt.h"
#include "spcreport.h"
#include "spcvariable.h"

#include "spcrecords_ref.inc"

#include <gtest/gtest.h>

#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// N comes from the array's type and sets the string's length, so zero bytes inside an image are
// kept instead of ending it.
template <std::size_t N> std::string Bytes(unsigned char const (&a)[N])
{
    return std::string(reinterpret_cast<char const*>(a), N);
}

// Also checks that GetSize agrees with the number of bytes Write put out. Both checks are EXPECTs,
// so the bytes come back for comparison even when one fails.
std::string Written(CDataContainer& record)
{
    std::ostringstream os;
    EXPECT_NE(record.Write(os), 0);
    EXPECT_EQ(os.str().size(), record.GetSize());
    return os.str();
}

// Returns only whether Read succeeded; bytes left over after the record are not checked.
bool ReadFrom(CDataContainer& record, std::string const& s)
{
    std::istringstream is(s);
    return record.Read(is) != 0;
}

std::vector<std::uint16_t> Ids(CBaseSPCVarList const& list)
{
    return list.GetIds();
}

TEST(SpcSampleRecord, WritesItsLayoutWithAscendingIds)
{
    CSPCData empty(CFileSpec(L"/d/S1.SMP"));
    empty.Clear();
    empty.SetText(CStr(L"S1"));
    EXPECT_EQ(Written(empty), Bytes(kSpcSampleEmpty));
    // The damage cases below place the two-byte value count at 19 + 13 + 30 = 62, so a record
    // without values is 64 bytes long and ends with that count.
    EXPECT_EQ(empty.GetSize(), 21u + 13u + 30u); // "S1" and "/d/S1.SMP"

    CSPCData three(CFileSpec(L"/d/S1.SMP"));
    three.Clear();
    three.SetText(CStr(L"S1"));
    // The ids go in as 150, 101, 101, 120 and 0. Three values must remain, 101 with 1.5, 120 and
    // 150, and the image expects them in ascending order.
    three.SetValue(150, 1e-9);
    three.SetValue(101, 7.0);
    three.SetValue(101, 1.5); // the second value stays
    three.SetValue(120, -2.25);
    three.SetValue(std::uint16_t(0), 4.0); // never stored
    EXPECT_EQ(three.GetValueCount(), 3u);
    EXPECT_EQ(Written(three), Bytes(kSpcSampleThree));
}

TEST(SpcSampleRecord, ReadKeepsTheLastValueOfAnIdAndClearKeepsTextAndFile)
{
    CSPCData record;
    // Reading two entries for id 105 leaves one value, the later 2.0, just as a second SetValue
    // replaces the first.
    ASSERT_TRUE(ReadFrom(record, Bytes(kSpcSampleTwice105)));
    EXPECT_EQ(record.GetValueCount(), 1u);
    EXPECT_EQ(record.GetValue(105), std::make_pair(true, 2.0));
    EXPECT_FALSE(record.GetValue(106).first);
    EXPECT_EQ(record.GetTime(), 0);

    record.SetText(CStr(L"kept"));
    record.SetTime(86400 * 400);
    EXPECT_EQ(record.GetTime(), 86400 * 400);
    // Clear resets the time and drops the values, while the text set above must survive it.
    record.Clear();
    EXPECT_EQ(record.GetTime(), 0);
    EXPECT_EQ(record.GetText(), CStr(L"kept"));
    EXPECT_EQ(record.GetValueCount(), 0u);
}

TEST(SpcVariableList, ReadsEachTableVersionAsItsEntries)
{
    struct SCase
    {
        char const* m_pszName;
        std::string m_sImage;
        std::vector<std::uint16_t> m_Ids;
        std::uint16_t m_uwMode;
    };
    SCase const aCases[] = {
        {"duplicates dropped", Bytes(kSpcTable2Dup), {0, 101, 120}, 0},
        {"version 1 markers give id 0 once", Bytes(kSpcTable1Marker), {0, 101}, 1},
        {"bit 15 reads as 0", Bytes(kSpcTable2HighBit), {0, 120}, 0},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        NKyn::CSPCVarList list;
        ASSERT_TRUE(ReadFrom(list, c.m_sImage));
        EXPECT_EQ(Ids(list), c.m_Ids);
        EXPECT_EQ(list.m_uwMode, c.m_uwMode);
    }
    // For writing, id 101 is added twice and must reach the image once. The list brings its own id
    // 0 entry, so the test adds none.
    NKyn::CSPCVarList list;
    list.m_uwMode = NKyn::eSPCFoam;
    list.AddVariable(NKyn::CSPCVariable(101));
    list.AddVariable(NKyn::CSPCVariable(120));
    list.AddVariable(NKyn::CSPCVariable(101));
    EXPECT_EQ(Written(list), Bytes(kSpcTable2Written));
}

TEST(SpcSampleList, ReadsVersionsOneToThree)
{
    // The three stored forms must give the same two paths; only the whole-folder flag depends on
    // the form.
    for (std::string const& s :
         {Bytes(kSpcSampleList1), Bytes(kSpcSampleList2), Bytes(kSpcSampleList3)})
    {
        CSPCSampleList list(6);
        ASSERT_TRUE(ReadFrom(list, s));
        ASSERT_EQ(list.m_Files.size(), 2u);
        EXPECT_EQ(list.m_Files[0].GetPath(), CStr(L"/d/a.SMP"));
        EXPECT_EQ(list.m_Files[1].GetPath(), CStr(L"/d/b.SMP"));
        // The image's first byte picks the expectation: 1 for the image that starts with 2, and 0
        // for the other two.
        EXPECT_EQ(list.m_uwWholeFolder, s[0] == 2 ? 1 : 0);
    }
    CSPCSampleList list(6);
    ASSERT_TRUE(ReadFrom(list, Bytes(kSpcSampleList1)));
    // A list read from the oldest form is written in the newest, so saving converts it.
    EXPECT_EQ(Written(list), Bytes(kSpcSampleList3));
}

TEST(SpcStore, ReadsInFileOrderAndWritesItBack)
{
    // The store is given the owner's address, so the owner is declared first and destroyed last.
    NKyn::CSPCOpt owner(nullptr, CFileSpec(), CCoordSubset::eModeEdit, nullptr);
    CSPCAllData store(&owner);
    ASSERT_TRUE(ReadFrom(store, Bytes(kSpcStoreTwo)));
    ASSERT_EQ(store.GetCount(), 2u);
    EXPECT_EQ(store.GetSampleText(0, CSPCAllData::eByFile), CStr(L"B"));
    EXPECT_EQ(Written(store), Bytes(kSpcStoreTwo));

    // Without an owner the store refuses the same bytes it has just read with one.
    CSPCAllData orphan;
    EXPECT_FALSE(ReadFrom(orphan, Bytes(kSpcStoreTwo)));
}

TEST(SpcReportRecords, WriteTheirLayouts)
{
    CSPCControlData control;
    // The fields get different values, so two of them written in swapped places would change the
    // bytes.
    control.m_uwLimit = 1;
    control.m_uwCenter = 2;
    control.m_Center.SetValue(0.5);
    control.m_NSigma.SetValue(2.5);
    control.m_Upper.SetValue(7.0);
    control.m_Lower.SetValue(-7.0);
    EXPECT_EQ(Written(control), Bytes(kSpcControl));

    CSPCGraphSet set(nullptr, 585);
    ASSERT_TRUE(ReadFrom(set, Bytes(kSpcGraphSet)));
    EXPECT_EQ(set.GetSize(), 208u);
    // Single fields are checked besides the round trip, because a field misplaced alike by Read
    // and Write would still give the same bytes back.
    EXPECT_EQ(set.m_auwYVars[0], 105);
    EXPECT_EQ(set.m_YAxes[0].m_eScale, eLogAxis);
    EXPECT_EQ(set.m_Control[2].m_Upper.GetValue(), 9.0);
    EXPECT_EQ(Written(set), Bytes(kSpcGraphSet));

    CSPCTabularReport table(nullptr);
    // The set holds 101, 120 and 150 once each, whatever order they are inserted in.
    for (std::uint16_t uw : {150, 120, 101, 150})
        table.m_setIds.insert(uw);
    table.m_uwSort = 1;
    EXPECT_EQ(Written(table), Bytes(kSpcTabular));
    // The table still holds 120 from above. Its absence afterwards shows that Read replaces the
    // ids and does not add to them.
    ASSERT_TRUE(ReadFrom(table, Bytes(kSpcTabularDup)));
    EXPECT_EQ(table.m_setIds, (std::set<std::uint16_t>{101, 150}));
}

// A count of ten million ids is allowed, one more is not; neither makes room for them
// before the bytes are there.
TEST(SpcReportRecords, TabularIdCountIsBounded)
{
    std::string s10M = Bytes(kSpcTabularHead10M);
    // Two bytes make an id, so this adds 20,000,000 bytes. Each id reads as 0x0101, which is 257
    // in either byte order, and the set collapses them to one.
    s10M.append(2 * 10000000u, '\x01');
    CSPCTabularReport table(nullptr);
    EXPECT_TRUE(ReadFrom(table, s10M));
    EXPECT_EQ(table.m_setIds.size(), 1u);
    std::string s10M1 = Bytes(kSpcTabularHead10M1);
    // All the claimed bytes are present here, so the read must fail on the count itself and not on
    // the stream's end.
    s10M1.append(2 * 10000001u, '\x01');
    EXPECT_FALSE(ReadFrom(table, s10M1));
    // The table held id 257 from the read before, so a refused read must also leave the set empty.
    EXPECT_TRUE(table.m_setIds.empty());
}

// A table whose count claims more variables than its bytes hold makes none of them.
TEST(SpcRecordReads, TableCountBeyondItsBytesMakesNothing)
{
    // Counts how often a table clones its variables. A clone copies the counter's address, so
    // clones of clones are counted too.
    struct CCounted : NKyn::CSPCVariable
    {
        explicit CCounted(int* piClones) : m_piClones(piClones) {}
        CBaseSPCVariable* Clone() const override
        {
            ++*m_piClones;
            return new CCounted(*this);
        }
        int* m_piClones;
    };
    int iClones = 0;
    CSPCVarTable table(std::make_unique<CCounted>(&iClones));
    // Building the table may clone as well, so the count restarts here and covers the read alone.
    iClones = 0;
    std::string s = Bytes(kSpcTable2Dup).substr(1); // the table's own record
    // The count starts at offset 2 of the whole image, as in the damage cases below, and so at 1
    // once the first byte is cut off.
    s[1] = 5;                                       // five claimed, four there
    EXPECT_FALSE(ReadFrom(table, s));
    EXPECT_EQ(iClones, 1); // the cleared table's "none" entry only
}

// Every image cut at every length, and with its counts made huge, fails cleanly.
TEST(SpcRecordReads, DamagedImagesFailCleanly)
{
    NKyn::CSPCOpt owner(nullptr, CFileSpec(), CCoordSubset::eModeEdit, nullptr);
    struct SCase
    {
        std::string m_sImage;
        std::size_t m_uiCountAt; // where a count lies, whose bytes are made 0xFF
        std::size_t m_uiCountBytes;
        // Makes a new record for each read, so nothing left by one failed read can affect the
        // next. The caller owns it. Lambdas without captures convert to this pointer type.
        CDataContainer* (*m_pfnMake)(CSPCReportOpt*);
    };
    auto const varList = [](CSPCReportOpt*) -> CDataContainer* { return new NKyn::CSPCVarList; };
    auto const sampleList = [](CSPCReportOpt*) -> CDataContainer* { return new CSPCSampleList; };
    auto const store = [](CSPCReportOpt* p) -> CDataContainer* { return new CSPCAllData(p); };
    auto const data = [](CSPCReportOpt*) -> CDataContainer* { return new CSPCData; };
    SCase const aCases[] = {
        {Bytes(kSpcTable2Dup), 2, 4, varList},
        {Bytes(kSpcSampleList3), 3, 2, sampleList},
        {Bytes(kSpcStoreTwo), 1, 2, store},
        {Bytes(kSpcSampleThree), 19 + 13 + 30, 2, data},
    };
    for (SCase const& c : aCases)
    {
        // Runs from the empty string to one byte short of the whole image. The whole image is left
        // out because it reads successfully.
        for (std::size_t n = 0; n < c.m_sImage.size(); ++n)
        {
            std::unique_ptr<CDataContainer> p(c.m_pfnMake(&owner));
            EXPECT_FALSE(ReadFrom(*p, c.m_sImage.substr(0, n))) << n;
        }
        std::string sHuge = c.m_sImage;
        // Four bytes of 0xFF claim 4294967295 entries and two claim 65535, when read as unsigned,
        // far more than the unchanged rest of the image can supply.
        for (std::size_t i = 0; i < c.m_uiCountBytes; ++i)
            sHuge[c.m_uiCountAt + i] = '\xFF';
        std::unique_ptr<CDataContainer> p(c.m_pfnMake(&owner));
        EXPECT_FALSE(ReadFrom(*p, sHuge));
    }
}
} // namespace
