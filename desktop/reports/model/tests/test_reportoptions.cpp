// The report-options base: its stored form against tests/fixtures/reportparts_ref.py (the
// current version round-tripped, the old versions with their ANSI fields and legacy block,
// damaged counts and keys the list lacks), the selection, the options and their reports in a
// real container file, and the summary it writes into a report.
#include "containertest.h"
#include "exportoptions.h"
#include "optionkeys.h"
#include "reportitem.h"
#include "reportmodel.h"
#include "reportoptionsbase.h"
#include "reportparts_ref.inc"
#include "reporttable.h"
#include "subsetfile.h"
#include "tempdir.h"
#include "testreporttype.h"
#include "typeregistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace
{
// A small options part of its own type; the system's own come with their documents.
class CTestOptions : public CReportOptionsBase
{
public:
    enum : std::int16_t
    {
        // The segment id the options are stored under: GetSubsetId returns it and the fixture
        // registers an application name for it.
        eType = 1460
    };

    CTestOptions(CFileManager* pHub, CFileSpec const& path, int iMode,
                 CReportListBase const& defaults)
        : CReportOptionsBase(pHub, path, iMode, 1)
    {
        CopyReportList(defaults, this);
        m_Overlays.SetTypeAndFlags(6, 0);
        // Only options that got a root file are connected. The list has to be filled by then,
        // because the loop connects the reports it holds, after the options themselves.
        if (GetRootFile())
        {
            Connect();
            for (std::uint16_t uw = 0; uw < m_ReportList.GetCount(); ++uw)
                m_ReportList.GetAt(uw)->Connect();
        }
    }
    std::int16_t GetSubsetId() override { return eType; }
    // Counts its calls, so the tests can tell that reading an old version converts once and
    // reading inner version 3 does not convert.
    void ConvertOldVersion() override { ++m_iConverted; }

    // Takes a position in the list, not a key: Report(1) is the report with key 3001. The cast is
    // unchecked and holds because every list in these tests is filled with CTestReportType objects
    // only.
    CTestReportType* Report(std::uint16_t uw)
    {
        return static_cast<CTestReportType*>(m_ReportList.GetAt(uw));
    }

    int m_iConverted = 0;
};

// A record of any version byte, for a segment the options' reports cannot read.
class CVersionedBlob : public CBlobPart
{
public:
    CVersionedBlob(std::int16_t iId, std::uint8_t ubVersion) : CBlobPart(iId, "xx"), m_ub(ubVersion)
    {
    }
    std::uint8_t GetVersion() override { return m_ub; }
    std::uint8_t m_ub;
};

// Returns the used places only, in the order of selection. The places behind the count are checked
// on the array itself where they matter.
std::vector<std::uint16_t> Keys(CReportOptionsBase const& options)
{
    return {options.m_awSelKeys.begin(), options.m_awSelKeys.begin() + options.m_wSelCount};
}

std::wstring File(int i)
{
    // The number is padded to two digits, so 7 gives /data/s07.SMP and 24 gives /data/s24.SMP.
    wchar_t aw[32];
    std::swprintf(aw, 32, L"/data/s%02d.SMP", i);
    return aw;
}

// Each test starts with three default reports, keys 3000 to 3002 at positions 0 to 2, and an empty
// folder of its own. It then works on detached options, on options in a container file, or on both
// kinds of list it builds itself.
class ReportOptionsTest : public ::testing::Test
{
protected:
    ReportOptionsTest()
    {
        // The reports below are made with a bare new, so the list is set as their owner before it
        // gets them.
        m_Defaults.SetOwner(1);
        m_Defaults.Add(new CTestReportType(nullptr, 3000, L"Control chart"));
        m_Defaults.Add(new CTestReportType(nullptr, 3001, L"Tabular"));
        m_Defaults.Add(new CTestReportType(nullptr, 3002, L"Histogram"));
        m_Manager.AddApplicationName(CTestOptions::eType, CStr(L"4175"));
    }
    // The option key is set through a free function and outlives the test object, so it is cleared
    // after each test; otherwise CountSelectedAvailable would depend on which tests ran before.
    ~ReportOptionsTest() override { ClearOptionKey(CTestReportType::eOptionKey); }

    // A null manager and an empty path give options without a container file; such tests go
    // through the stream functions Read and Write.
    std::unique_ptr<CTestOptions> Detached()
    {
        return std::make_unique<CTestOptions>(nullptr, CFileSpec(), 4, m_Defaults);
    }
    // Each call opens the same path, so a later object sees what an earlier one committed. Tests
    // let the first object go out of scope before they open the next.
    std::unique_ptr<CTestOptions> InFile(int iMode)
    {
        return std::make_unique<CTestOptions>(&m_Manager, Path(), iMode, m_Defaults);
    }
    CFileSpec Path() const { return CFileSpec(CStr(m_Dir.Folder() + L"options.spc")); }

    // Passes on the result of Read: 0 means the image was refused, any other value that it was
    // taken.
    static std::int16_t ReadInto(CReportOptionsBase& options, std::string const& sImage)
    {
        std::istringstream is(sImage);
        return options.Read(is);
    }
    static std::string Written(CReportOptionsBase& options)
    {
        std::ostringstream os;
        // An EXPECT is used because the ASSERT macros return without a value and so do not compile
        // in a function that returns a string.
        EXPECT_NE(options.Write(os), 0);
        return os.str();
    }

    // Members are destroyed in reverse order, so the file manager goes before the temporary folder
    // its files lie in, and the default list goes last.
    CReportListBase m_Defaults;
    CTempDir m_Dir;
    CFileManager m_Manager;
};
} // namespace

TEST_F(ReportOptionsTest, ConstructionAndDefaults)
{
    auto options = Detached();
    EXPECT_EQ(options->m_wSelCount, 0);
    EXPECT_TRUE(options->GetTitle().IsEmpty()) << "the default texts come with Clear only";
    EXPECT_TRUE(options->GetLogoFile().IsEmpty());
    EXPECT_TRUE(options->IsHeaderTextShown());
    EXPECT_TRUE(options->IsLogoShown());
    EXPECT_EQ(options->GetLogoHeight().GetValue(), 0.25);
    EXPECT_EQ(options->GetLogoWidth().GetValue(), 2.0);
    EXPECT_EQ(options->GetReportList().GetCount(), 3);
    EXPECT_EQ(options->GetReportList().IsOwner(), 1);
    EXPECT_EQ(options->GetOptionsLabel(), CStr(1894u));

    // From here to Clear one value of each sort is moved off its default: the selection, a text, a
    // flag, an overlay and a setting inside a report. Each is checked again afterwards.
    options->SelectReport(3001);
    options->m_sHeaderText = CStr(L"x");
    options->m_wShowLogo = 0;
    options->m_Overlays.m_asFile[0] = CStr(L"/a.SMP");
    options->Report(1)->m_uwSetting = 9;
    options->Clear();
    EXPECT_EQ(options->GetTitle(), CStr(1898u));
    EXPECT_EQ(options->GetLogoFile().Text(), L"vtrlogo.emf");
    EXPECT_TRUE(options->GetHeaderText().IsEmpty());
    EXPECT_TRUE(options->IsLogoShown());
    EXPECT_EQ(options->m_wSelCount, 0);
    EXPECT_TRUE(options->m_Overlays.IsEmpty());
    EXPECT_EQ(options->Report(1)->m_uwSetting, 0) << "the reports return to their defaults";
    // The byte comparison also covers the fields that have no check of their own above.
    EXPECT_EQ(Written(*options), s_sOptionsDefaults);
}

TEST_F(ReportOptionsTest, InnerVersionThreeRoundTrips)
{
    auto options = Detached();
    ASSERT_NE(ReadInto(*options, s_sOptions3), 0);
    // The keys come back in their stored order, which differs from the list order 3000, 3001,
    // 3002.
    EXPECT_EQ(Keys(*options), (std::vector<std::uint16_t>{3002, 3000, 3001}));
    EXPECT_EQ(options->GetTitle().Text(), L"Weekly \u00fcbersicht");
    EXPECT_EQ(options->GetHeaderText().Text(), L"Lab 4");
    // The value has to survive reading, or the written bytes at the end would differ from the
    // image.
    EXPECT_EQ(options->m_wReserved, 7);
    EXPECT_TRUE(options->IsHeaderTextShown());
    EXPECT_FALSE(options->IsLogoShown());
    EXPECT_EQ(options->GetLogoFile().Text(), L"/logos/lab.emf");
    EXPECT_EQ(options->GetLogoHeight().GetValue(), 0.5);
    EXPECT_EQ(options->GetLogoWidth().GetValue(), 3.25);
    EXPECT_EQ(options->m_Overlays.GetCount(), 25);
    // Index 24 is the last of the 25 overlays, so a list that was cut short or shifted by one
    // would show here.
    EXPECT_EQ(options->m_Overlays.m_asFile[24].Text(), File(24));
    EXPECT_EQ(options->m_Overlays.m_asLabel[24].Text(), L"Run 24");
    EXPECT_EQ(options->m_iConverted, 0);
    // GetSize has to agree with the number of bytes Write produces; both are compared with the
    // same image.
    EXPECT_EQ(options->GetSize(), s_sOptions3.size());
    EXPECT_EQ(Written(*options), s_sOptions3);
}

TEST_F(ReportOptionsTest, OldVersionsTakeTheirAnsiFieldsAndSkipTheLegacyBlock)
{
    struct SCase
    {
        // Only a reference is kept, so the images have to outlive the array; they are the named
        // strings of the included reference data.
        std::string const& m_sImage;
        std::vector<std::uint16_t> m_vKeys;
        wchar_t const* m_pszTitle;
        wchar_t const* m_pszHeader;
        std::uint16_t m_wReserved;
        int m_nOverlays;
    };
    SCase const aCases[] = {
        {s_sOptions1, {3001, 3000}, L"Old title", L"Old header", 4, 1},
        {s_sOptions2, {3000}, L"Second title", L"Second header", 0, 2},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.m_pszTitle)));
        auto options = Detached();
        // A height off the default is set first. The 0.25 expected below then shows that reading
        // an old version puts the logo fields back to their defaults and does not leave the former
        // value standing.
        options->m_LogoHeight.SetValue(7.0);
        ASSERT_NE(ReadInto(*options, c.m_sImage), 0);
        EXPECT_EQ(Keys(*options), c.m_vKeys);
        EXPECT_EQ(options->GetTitle().Text(), c.m_pszTitle);
        EXPECT_EQ(options->GetHeaderText().Text(), c.m_pszHeader);
        EXPECT_EQ(options->m_wReserved, c.m_wReserved);
        EXPECT_TRUE(options->IsHeaderTextShown());
        EXPECT_FALSE(options->IsLogoShown());
        EXPECT_EQ(options->GetLogoFile().Text(), L"vtrlogo.emf");
        EXPECT_EQ(options->GetLogoHeight().GetValue(), 0.25);
        EXPECT_EQ(options->GetLogoWidth().GetValue(), 2.0);
        EXPECT_EQ(options->m_Overlays.GetCount(), c.m_nOverlays);
        EXPECT_EQ(options->m_Overlays.m_asFile[0].Text(), L"/data/a.SMP");
        EXPECT_EQ(options->m_iConverted, 1);

        // The legacy block is part of the record: cut, the record fails.
        auto cut = Detached();
        // The cut takes only the last 3 bytes, so the title and the other leading fields could
        // still be read. The whole record has to fail all the same.
        EXPECT_EQ(ReadInto(*cut, c.m_sImage.substr(0, c.m_sImage.size() - 3)), 0);
        EXPECT_EQ(cut->GetTitle(), CStr(1898u)) << "a refused record is cleared";
    }
}

TEST_F(ReportOptionsTest, DamagedCountsAndKeysTheListLacks)
{
    auto options = Detached();
    ASSERT_NE(ReadInto(*options, s_sOptionsCount40), 0);
    EXPECT_EQ(Keys(*options), (std::vector<std::uint16_t>{3000, 3001}))
        << "the count is cut to the 30 places, then the unknown keys go";
    // The 40 stored places shrink to 30 and then to the two known keys. Places 2 to 29 must be
    // zero after that, with no dropped key left behind the count.
    EXPECT_EQ(options->m_awSelKeys[2], 0);
    EXPECT_EQ(options->m_awSelKeys[29], 0);

    // The same object is read a second time, so this also shows that nothing of the first
    // selection stays.
    ASSERT_NE(ReadInto(*options, s_sOptionsLacking), 0);
    EXPECT_EQ(Keys(*options), (std::vector<std::uint16_t>{3001, 3000})) << "the order stays";
    EXPECT_EQ(options->m_awSelKeys[2], 0);

    // The cuts leave a single byte, a part of the record, and all but its last byte; each has to
    // give 0.
    for (std::size_t uiCut : {std::size_t{1}, std::size_t{40}, s_sOptions3.size() - 1})
        EXPECT_EQ(ReadInto(*options, s_sOptions3.substr(0, uiCut)), 0) << uiCut;
}

TEST_F(ReportOptionsTest, SelectionFollowsTheList)
{
    auto options = Detached();
    options->SelectReport(3002);
    options->SelectReport(3000);
    options->SelectReport(3002);
    options->SelectReport(4711);
    EXPECT_EQ(Keys(*options), (std::vector<std::uint16_t>{3002, 3000}))
        << "once each, only keys of the list";
    options->SelectReport(3001);
    // The selection is 3002, 3000, 3001 here. Taking out the first key moves the other two up one
    // place and zeroes the place that falls free.
    options->DeselectReport(3002);
    EXPECT_EQ(Keys(*options), (std::vector<std::uint16_t>{3000, 3001}));
    EXPECT_EQ(options->m_awSelKeys[2], 0);
    // Deselecting a key that is not selected changes nothing, so the count stays at 2.
    options->DeselectReport(3002);
    EXPECT_EQ(options->m_wSelCount, 2);

    // IsSelected takes a list position. Position 2 is key 3002, which was just deselected, while
    // positions 0 and 1 are still selected.
    EXPECT_FALSE(options->IsSelected(2));
    EXPECT_TRUE(options->IsSelected(0));
    EXPECT_FALSE(options->IsSelected(3)) << "beyond the list";
    EXPECT_FALSE(options->IsSelected(-1));
    EXPECT_EQ(options->GetSelectedReport(0), options->Report(0)) << "list order";
    EXPECT_EQ(options->GetSelectedReport(1), options->Report(1));
    // The index counts the selected reports only. With two of them, 2 is past the end and gives
    // null, although the list has a report at position 2.
    EXPECT_EQ(options->GetSelectedReport(2), nullptr);

    EXPECT_EQ(options->CountSelectedAvailable(), 0) << "the option flag is off";
    // The same two selected reports count as available once their option key is set, so the count
    // goes from 0 to 2 with no change to the selection.
    SetOptionKey(CTestReportType::eOptionKey);
    EXPECT_EQ(options->CountSelectedAvailable(), 2);
}

TEST_F(ReportOptionsTest, ThirtySelectedTakeNoFurtherReport)
{
    CReportListBase many;
    many.SetOwner(1);
    // 31 reports, keys 3000 to 3030, are one more than the selection has places.
    for (std::uint16_t uw = 0; uw < 31; ++uw)
        many.Add(new CTestReportType(nullptr, static_cast<std::uint16_t>(3000 + uw), L"r"));
    CTestOptions options(nullptr, CFileSpec(), 4, many);
    for (std::uint16_t uw = 0; uw < 31; ++uw)
        options.SelectReport(static_cast<std::uint16_t>(3000 + uw));
    EXPECT_EQ(options.m_wSelCount, 30);
    // The call for key 3030 finds all places taken. It must leave the last place alone, which
    // keeps 3029.
    EXPECT_EQ(options.m_awSelKeys[29], 3029);
    EXPECT_FALSE(options.IsSelected(30));
    // With a full selection, 29 keys move up and the last place becomes zero; there is no place
    // behind it to take a key from.
    options.DeselectReport(3000);
    EXPECT_EQ(options.m_awSelKeys[0], 3001);
    EXPECT_EQ(options.m_awSelKeys[29], 0);
}

TEST_F(ReportOptionsTest, TheOptionsAndTheirReportsLiveInOneContainerFile)
{
    {
        auto options = InFile(4);
        ASSERT_NE(options->GetRootFile(), nullptr);
        options->Clear();
        options->SelectReport(3001);
        options->m_sHeaderText = CStr(L"Lab");
        // Each report gets a different setting, so segments swapped between the reports would show
        // after the reload.
        options->Report(0)->m_uwSetting = 11;
        options->Report(1)->m_uwSetting = 12;
        options->Report(2)->m_uwSetting = 13;
        // One call writes the options and their reports: the three report segments are looked for
        // below without having been written separately.
        ASSERT_NE(options->WriteSegment(options->GetRootFile()), 0);
        options->GetRootFile()->Commit();
        std::set<std::int16_t> const ids = options->GetRootFile()->GetSegmentIds();
        // The segments 1500 to 1502 belong to the reports at positions 0 to 2. The braces turn the
        // enumerator into an int, because all values of the list must have one type.
        for (int iId : {int{CTestOptions::eType}, 1500, 1501, 1502})
            EXPECT_EQ(ids.count(static_cast<std::int16_t>(iId)), 1u) << iId;
    }
    {
        auto options = InFile(4);
        ASSERT_NE(options->Reload(options->GetRootFile()), 0);
        EXPECT_EQ(Keys(*options), std::vector<std::uint16_t>{3001});
        EXPECT_EQ(options->GetHeaderText().Text(), L"Lab");
        EXPECT_EQ(options->Report(0)->m_uwSetting, 11);
        EXPECT_EQ(options->Report(2)->m_uwSetting, 13);

        // A report added after the file was written has no segment: it starts afresh.
        options->GetRootFile()->DeleteSegment(1501);
        options->GetRootFile()->Commit();
        // The value in memory is moved off its default and the counter set to 0. The checks below
        // then show that the reload cleared this report and did not just leave it as it was.
        options->Report(1)->m_uwSetting = 99;
        options->Report(1)->m_iCleared = 0;
        ASSERT_NE(options->Reload(options->GetRootFile()), 0);
        EXPECT_EQ(options->Report(1)->m_uwSetting, 0);
        // At least one call is asked for, so a reload that clears a report more than once passes
        // too.
        EXPECT_GE(options->Report(1)->m_iCleared, 1);
        EXPECT_EQ(options->Report(2)->m_uwSetting, 13) << "the reload goes on";

        // A segment that is there but cannot be read fails the reload.
        CVersionedBlob damaged(1501, 9);
        ASSERT_NE(options->GetRootFile()->WriteSubset(&damaged), 0);
        options->GetRootFile()->Commit();
        // The file still holds 13 for this report. If the reload went on past the failed one, the
        // 77 would be overwritten.
        options->Report(2)->m_uwSetting = 77;
        EXPECT_EQ(options->Reload(options->GetRootFile()), 0);
        EXPECT_EQ(options->Report(2)->m_uwSetting, 77) << "reports after the failed one stay";
        // Taken together, the reload reads the options first, then the reports in list order, and
        // stops at the first one that fails.
        EXPECT_EQ(Keys(*options), std::vector<std::uint16_t>{3001}) << "the options are read";
    }
}

TEST_F(ReportOptionsTest, AStoredKeyTheListLacksIsDroppedOnReload)
{
    {
        CReportListBase wider;
        wider.SetOwner(1);
        // The file is written with a fourth report, 3005, which the default list used for reading
        // does not have.
        for (std::uint16_t uwKey : {3000, 3001, 3002, 3005})
            wider.Add(new CTestReportType(nullptr, uwKey, L"r"));
        CTestOptions options(&m_Manager, Path(), 4, wider);
        options.Clear();
        // The key to be dropped lies between two known ones, so the reload has to close the gap:
        // 3002, 3005, 3000 becomes 3002, 3000.
        for (std::uint16_t uwKey : {3002, 3005, 3000})
            options.SelectReport(uwKey);
        ASSERT_NE(options.WriteSegment(options.GetRootFile()), 0);
        options.GetRootFile()->Commit();
    }
    auto options = InFile(3);
    ASSERT_NE(options->Reload(options->GetRootFile()), 0);
    EXPECT_EQ(Keys(*options), (std::vector<std::uint16_t>{3002, 3000}));
}

TEST_F(ReportOptionsTest, ReportParametersListTheOptionsThenEachReport)
{
    auto options = Detached();
    options->Clear();
    // With the logo off, its file and size rows are left out, and the options table has four rows.
    options->m_wShowLogo = 0;
    options->SelectReport(3001);
    options->Report(1)->m_uwSetting = 5;
    // Two reports remain, one selected and one not. That gives four items: the options table, a
    // line for each report, and the selected report's own table.
    options->m_ReportList.m_Reports.RemoveAt(2);
    CReportModel model;
    CReportTypeData* pType = model.AddReportType(CStr(L"Summary"));
    CExportOptions exportOptions;
    CReportDataItemBase* pLast =
        options->AddReportParameters(model, pType, &exportOptions, nullptr);

    auto const& items = pType->GetItems();
    ASSERT_EQ(items.size(), 4u);
    auto it = items.begin();
    auto* pOptions = dynamic_cast<CReportTableData*>(it->m_pItem.get());
    ASSERT_NE(pOptions, nullptr);
    EXPECT_TRUE(pOptions->GetTitle().IsEmpty());
    ASSERT_EQ(pOptions->GetColumns().size(), 2u);
    std::vector<CStr> const labels =
        pOptions->GetColumns().front().m_pInfo->m_pColumn->GetStrings();
    std::vector<CStr> const values = pOptions->GetColumns().back().m_pInfo->m_pColumn->GetStrings();
    // Labels and values pair up by position. Text 1480 stands for a setting that is on and 1481
    // for one that is off, here the header text and the logo; the third value is the empty header
    // text.
    EXPECT_EQ(labels, (std::vector<CStr>{CStr(1894u), CStr(1899u), CStr(1895u), CStr(1900u)}));
    EXPECT_EQ(values, (std::vector<CStr>{CStr(1898u), CStr(1480u), CStr(), CStr(1481u)}));

    ++it;
    auto* pFirst = dynamic_cast<CReportTextData*>(it->m_pItem.get());
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->m_sText.Text(), L"        Control chart: " + CStr(1481u).Text());
    // The items form a chain: each one links to the id of the item added before it, from the
    // options table down to the selected report's table.
    EXPECT_EQ(pFirst->m_anLinkId[0], static_cast<std::int32_t>(pOptions->GetId()));
    EXPECT_EQ(pFirst->m_anLinkValue[0], 6);
    EXPECT_EQ(pFirst->GetRect().m_left, 30);
    EXPECT_EQ(pFirst->GetRect().m_right, 775);
    EXPECT_EQ(pFirst->GetRect().m_bottom, 25);

    ++it;
    auto* pSecond = dynamic_cast<CReportTextData*>(it->m_pItem.get());
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->m_sText.Text(), L"        Tabular: " + CStr(1480u).Text());
    EXPECT_EQ(pSecond->m_anLinkId[0], static_cast<std::int32_t>(pFirst->GetId()));

    ++it;
    auto* pOwn = dynamic_cast<CReportTableData*>(it->m_pItem.get());
    ASSERT_NE(pOwn, nullptr);
    EXPECT_EQ(pOwn->GetTitle().Text(), L"Tabular") << "the selected report's own table";
    EXPECT_EQ(pOwn->m_anLinkId[0], static_cast<std::int32_t>(pSecond->GetId()));
    EXPECT_EQ(pLast, pOwn);

    // Without a report type nothing can be added, and the previous item comes back unchanged, so a
    // caller can go on linking to it.
    EXPECT_EQ(options->AddReportParameters(model, nullptr, nullptr, pOwn), pOwn);
}

TEST_F(ReportOptionsTest, TheLogoAndOverlayRowsFollowTheirSettings)
{
    auto options = Detached();
    options->Clear();
    options->m_Overlays.m_asFile[0] = CStr(L"/a.SMP");
    // Places 1 and 2 stay empty. Only filled places give a row, so these two files fill the last
    // two rows side by side.
    options->m_Overlays.m_asFile[3] = CStr(L"/d.SMP");
    // With no reports, the options table is the last item added and so the one returned; the cast
    // below relies on that.
    options->m_ReportList.ClearReports();
    CReportModel model;
    CReportTypeData* pType = model.AddReportType(CStr(L"Summary"));
    auto* pTable = dynamic_cast<CReportTableData*>(
        options->AddReportParameters(model, pType, nullptr, nullptr));
    ASSERT_NE(pTable, nullptr);
    std::vector<CStr> const labels = pTable->GetColumns().front().m_pInfo->m_pColumn->GetStrings();
    std::vector<CStr> const values = pTable->GetColumns().back().m_pInfo->m_pColumn->GetStrings();
    EXPECT_EQ(labels,
              (std::vector<CStr>{CStr(1894u), CStr(1899u), CStr(1895u), CStr(1900u), CStr(1901u),
                                 CStr(1902u), CStr(1903u), CStr(1896u), CStr(1896u)}));
    EXPECT_EQ(values[4].Text(), L"vtrlogo.emf");
    // Row 5 holds the default height 0.25. Only the number is looked for, so other text in the
    // cell does not matter.
    EXPECT_NE(values[5].Text().find(L"0.250"), std::wstring::npos) << values[5].Text();
    EXPECT_EQ(values[7].Text(), L"/a.SMP");
    EXPECT_EQ(values[8].Text(), L"/d.SMP");
}

TEST_F(ReportOptionsTest, TheMembersAreDescribed)
{
    auto options = Detached();
    options->Clear();
    options->SelectReport(3002);
    // Registered for the base: a subclass describes itself through its own registration.
    NMeta::STypeEntry const& entry = NMeta::FindTypeEntry(typeid(CReportOptionsBase));
    ASSERT_TRUE(entry.m_Describer);
    NMeta::STypeValue root;
    // The pointer is cast to the base because the entry was looked up for that type and not for
    // CTestOptions.
    entry.m_Describer({static_cast<CReportOptionsBase const*>(options.get()), entry.m_Caption},
                      root);
    // The children come in a fixed order, and the first three are checked: the selection count,
    // the key array and the title.
    ASSERT_EQ(root.m_Children.size(), 12u);
    auto it = root.m_Children.begin();
    EXPECT_EQ(it->m_sCaption, CStr(3562u) + L" (" + CStr(3560u) + L")");
    EXPECT_EQ(it->m_sValue.Text(), L"1");
    ++it;
    // All 30 places are described, although only one report is selected.
    ASSERT_EQ(it->m_Children.size(), 30u);
    EXPECT_EQ(it->m_Children.front().m_sValue.Text(), L"3002");
    EXPECT_EQ(it->m_Children.front().m_sDisplay, CStr(3433u));
    ++it;
    EXPECT_EQ(it->m_sValue, CStr(1898u));
}

TEST_F(ReportOptionsTest, LoadFromFileReadsAnotherFileAndStaysBound)
{
    CFileSpec const other(CStr(m_Dir.Folder() + L"other.spc"));
    {
        CTestOptions source(&m_Manager, other, 4, m_Defaults);
        source.Clear();
        source.SelectReport(3002);
        source.m_sHeaderText = CStr(L"From the other file");
        // The setting sits in a report's segment and not in the options record, so finding it
        // later shows that both were read.
        source.Report(2)->m_uwSetting = 8;
        ASSERT_NE(source.WriteSegment(source.GetRootFile()), 0);
        source.GetRootFile()->Commit();
    }
    auto options = InFile(4);
    options->Clear();
    EXPECT_TRUE(options->LoadFromFile(other));
    EXPECT_EQ(Keys(*options), std::vector<std::uint16_t>{3002});
    EXPECT_EQ(options->GetHeaderText().Text(), L"From the other file");
    EXPECT_EQ(options->Report(2)->m_uwSetting, 8) << "its reports come along";
    EXPECT_EQ(options->GetFileSpec(), Path());
    // A file that does not exist is reported through the result, with no exception.
    EXPECT_FALSE(options->LoadFromFile(CFileSpec(CStr(m_Dir.Folder() + L"missing.spc"))));
}
