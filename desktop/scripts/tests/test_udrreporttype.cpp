/*
 * Takes user scripts from their slots through a run to the report, and checks the sample data they
 * see on the way. A state holds scripts, slot configurations and results; a slot names its script
 * by id, and the report type runs the enabled slots through a factory that carries the samples.
 * Script errors gather in a static sink, which the fixtures point at a global list and take off
 * again. Other tests check how results are named, how the report looks without results, and how a
 * sample and its overlays become the plain data handed to Python.
 */
#include "scripttesting.h"

#include "collecteddata4170.h"
#include "datasetcolumn.h"
#include "filemanager.h"
#include "kynpyscript.h"
#include "report.h"
#include "reportmodel.h"
#include "reportoptions4170.h"
#include "reporttable.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "samplefiles4170test.h"
#include "sampleinfo4170.h"
#include "scripttrust.h"
#include "tempdir.h"
#include "textdocument.h"
#include "udrreportface.h"
#include "udrstate.h"
#include "userstore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <tuple>

namespace
{
// A graph with nothing but a title, enough for tests that look at names or at whether a result is
// still there.
std::shared_ptr<SUDRGraph> Graph(wchar_t const* psz)
{
    auto p = std::make_shared<SUDRGraph>();
    p->m_sTitle = CStr(psz);
    return p;
}

// Results are numbered through all slots in slot order: index 0 comes from slot 1, 1 from slot 2,
// 2 and 3 from slot 3, and 4 from slot 4. Slot 0 is empty and takes up no index.
TEST(UDRStateTest, SameNamesAreToldApartByKindAndOrdinal)
{
    SUDRStateKyn state;
    state.GetResults(1)->AddGraph(Graph(L"Fit"));
    auto pTable = std::make_shared<SUDRTable>();
    pTable->m_sTitle = CStr(L"Fit");
    state.GetResults(2)->AddTable(pTable);
    state.GetResults(3)->AddGraph(Graph(L"Fit"));
    state.GetResults(3)->AddGraph(Graph(L"Other"));
    auto pOutput = std::make_shared<SUDROutput>();
    pOutput->m_sTitle = CStr(L"Fit");
    state.GetResults(4)->AddOutput(pOutput);
    ASSERT_EQ(state.GetResultCount(), 5);
    CStr const sGraph(SUDRState::eGraphKindText);
    CStr const sTable(SUDRState::eTableKindText);
    // A title used once stands alone, like 'Other'. A shared one gets its kind, and an ordinal
    // only if the same kind has it more than once: the two graphs 'Fit' are numbered 1 and 2, the
    // single table is not.
    EXPECT_EQ(state.GetResultName(0), CStr(MakeFormat(L"%s (%s %d)") % L"Fit" % sGraph.Text() % 1));
    EXPECT_EQ(state.GetResultName(1), CStr(MakeFormat(L"%s (%s)") % L"Fit" % sTable.Text()));
    EXPECT_EQ(state.GetResultName(2), CStr(MakeFormat(L"%s (%s %d)") % L"Fit" % sGraph.Text() % 2));
    EXPECT_EQ(state.GetResultName(3), CStr(L"Other"));
    // An output has no kind text, so the parentheses stay empty.
    EXPECT_EQ(state.GetResultName(4), CStr(L"Fit ()"));
    // Index 5 is one past the last result and gives an empty one instead of failing.
    EXPECT_TRUE(state.GetResult(5).IsEmpty());
}

// The errors gathered after all slots ran.
std::vector<CStr> g_lstSunk;

// Gives each test a state with a report type on top of it, a user store in a temporary folder and
// an error sink that writes to g_lstSunk.
class UDRReportTypeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        m_dir =
            std::filesystem::temp_directory_path() / ("vtr_udrtype_" + std::to_string(::getpid()));
        NUserStore::SetFolder(m_dir.string());
        CUserDefReportType::SetErrorSink([](CStr const& s) { g_lstSunk.push_back(s); });
        // The list is global, so errors left by an earlier test would otherwise count in this one.
        g_lstSunk.clear();
    }
    void TearDown() override
    {
        // Sink and store folder are static settings that outlive the fixture. Both are reset
        // before the folder itself is deleted.
        CUserDefReportType::SetErrorSink(nullptr);
        NUserStore::SetFolder(std::string());
        std::filesystem::remove_all(m_dir);
    }
    // A slot with a script of its own, trusted unless told.
    void Slot(int i, wchar_t const* pszTitle, wchar_t const* pszText, bool fTrusted = true)
    {
        // The id returned by Add ties the slot to its script; the configuration stores that id,
        // not the name or the text.
        std::uint32_t const nId =
            m_pState->GetScripts()->Add(CStr(MakeFormat(L"s%d.py") % i), CStr(pszText));
        SUDRConfig& config = *m_pState->GetConfigs()[static_cast<std::size_t>(i)];
        config.m_bEnabled = 1;
        config.m_nScriptId = nId;
        // With a null title the configuration keeps the title it was created with, which the
        // numbered title test depends on.
        if (pszTitle)
            config.m_sTitle = CStr(pszTitle);
        // Trust goes by the script's text: neither its name nor its id is passed on.
        if (fTrusted)
            NScriptTrust::AddToList(CStr(pszText));
    }

    std::filesystem::path m_dir;
    std::shared_ptr<SUDRStateKyn> m_pState = std::make_shared<SUDRStateKyn>();
    // Shares m_pState with the tests, so slots filled after construction are seen by the run. It
    // must stay declared after m_pState, which it is initialised from.
    CUserDefReportType m_type{m_pState};
    CBaseReport m_report;
};

wchar_t const s_szGraph[] = L"graph('G', 'x', 'y').add('a', [1], [2])";

// Five slots: 0 and 2 succeed, 1 and 3 raise an error, and 4 is left off the trust list.
TEST_F(UDRReportTypeTest, SlotsRunUnderTheirTitlesAndFailuresGatherIntoOneDialog)
{
    Slot(0, L"Density", s_szGraph);
    Slot(1, nullptr, L"raise ValueError('first')");
    Slot(2, nullptr, L"summary('S').add('s', ['a'], [1])");
    Slot(3, nullptr, L"raise ValueError('second')");
    Slot(4, nullptr, L"table('T')", false);
    NKyn::SCreateKynScript factory(m_pState, {});
    // True although two slots fail and one is refused: a bad script does not stop the slots after
    // it or fail the run as a whole.
    ASSERT_TRUE(m_type.RunScripts(m_report, false, factory));
    // Slot 0 puts its own title before the graph's. Slot 2 has none and gets the numbered title
    // with 3, since the number counts from one while the index counts from zero.
    EXPECT_EQ(m_pState->GetResults(0)->GetGraph(0)->m_sTitle, CStr(L"Density : G"));
    EXPECT_EQ(m_pState->GetResults(2)->GetSummary(0)->m_sTitle,
              CStr(MakeFormat(CStr(NKyn::SCreateKynScript::eNumberedTitleText)) % 3) + CStr(L"S"));
    // Two scripts failed, yet the sink is called once; its single text holds the messages in slot
    // order.
    ASSERT_EQ(g_lstSunk.size(), 1u);
    std::string const sErrors = g_lstSunk[0].GetAsciiPtr();
    EXPECT_LT(sErrors.find("first"), sErrors.find("second"));
    // The untrusted one did not run; its slot names it.
    ASSERT_EQ(m_pState->GetResults(4)->GetCount(), 1);
    CStr const sNotRun = m_pState->GetResults(4)->GetItems()[0].GetOutput()->m_sErrorText;
    EXPECT_NE(sNotRun.Find(CStr(L"s4.py")), -1);
}

TEST_F(UDRReportTypeTest, WithoutNumpyOnlyTheErrorAndOldResultsStay)
{
    Slot(0, nullptr, s_szGraph);
    // Stands for the result of an earlier run, to show that a run that cannot start leaves it in
    // place.
    m_pState->GetResults(0)->AddGraph(Graph(L"old"));
    // Module paths on which numpy is not to be found: the standard library's folder and the test's
    // own one.
    CPyManager::SetModulePaths({"/usr/lib/python3.11", m_dir.string(), ""});
    NKyn::SCreateKynScript factory(m_pState, {});
    EXPECT_FALSE(m_type.RunScripts(m_report, false, factory));
    // The paths are static, so they are put back right after the run, before the checks and before
    // any other test needs Python.
    CPyManager::SetModulePaths(CPyManager::DefaultModulePaths());
    // The error goes into the report itself here, not to the sink that collects script errors.
    EXPECT_EQ(m_report.m_lstErrors, std::vector<CStr>{CStr(s_uNotUsableText)});
    EXPECT_EQ(m_pState->GetResults(0)->GetGraph(0)->m_sTitle, CStr(L"old"));
    EXPECT_FALSE(CPyManager::IsBuilt());
}

// The asserts are inside the script: sample 0 has two cycles, sample 1 is a default SData, and
// index 2 is past the end.
TEST_F(UDRReportTypeTest, SamplesReachTheScriptAsThreeDictionaries)
{
    auto pFirst = std::make_shared<NKyn::CPyScript::SData>();
    pFirst->m_sDescription = CStr(L"Quartz");
    pFirst->m_dSampleMass = 2.5;
    // The script reads the fourth value as 'solids density' (4.0) and the second as 'bulk density'
    // (2.0).
    pFirst->m_adDensities = {1.0, 2.0, 3.0, 4.0};
    // Time, P1, P2 and temperature are parallel lists with one entry per cycle. The script counts
    // cycles from one, so cycle 2 reads index 1 of each: 20, 18.6, 9.1 and 25.1.
    pFirst->m_vTime = {10, 20};
    pFirst->m_vP1 = {18.5, 18.6};
    pFirst->m_vP2 = {9.0, 9.1};
    pFirst->m_vTemperature = {25.0, 25.1};
    // Only P2 has an equilibration trace; the missing P1 trace reaches the script as an empty
    // list.
    pFirst->m_vP2Equil = {{1.0, 2.0}};
    auto pOverlay = std::make_shared<NKyn::CPyScript::SData>(); // no cycles, cup mass off
    Slot(0, nullptr,
         L"s = pycnometry_sample(0)\n"
         L"assert s['sample description'] == 'Quartz' and s['sample mass'] == 2.5\n"
         L"assert s['material']['solids density'] == 4.0\n"
         L"assert pycnometry_cycle_data(0, 2) == [20.0, 18.6, 9.1, 25.1]\n"
         L"assert pycnometry_equilibration_data(0, 1) == [[], [1.0, 2.0]]\n"
         L"assert sample_information('cup mass', 1) == 0\n"
         L"assert material_properties('bulk density') == 2.0\n"
         L"o = pycnometry_sample(1)['data']\n"
         L"assert o['time'] == [] and o['p1 equil'] == [] and o['fill'] == 'cell'\n"
         L"assert pycnometry_cycle_data(1, 1) == [None] * 4\n"
         L"assert pycnometry_sample(2) is None\n");
    NKyn::SCreateKynScript factory(m_pState, {pFirst, pOverlay});
    ASSERT_TRUE(m_type.RunScripts(m_report, false, factory));
    // This is the check that matters: a failing assert in the script arrives here as an error
    // text, while RunScripts returns true even when a script fails.
    EXPECT_TRUE(g_lstSunk.empty()) << (g_lstSunk.empty() ? "" : g_lstSunk[0].GetAsciiPtr());
}
} // namespace

namespace
{
// The user still gets an item with a message in place of an empty report, and a title asked for
// without any result falls back to the default.
TEST(UDRReportFaceTest, WithoutResultsTheReportSaysSo)
{
    SUDRStateKyn state;
    CBaseReport report;
    CReportModel model;
    CReportTypeData* pType = model.AddReportType(CStr(L"User"));
    CReportDataItemBase* pItem =
        NKyn::NUDRReport::BuildReportItems(report, state, 0, model, pType, nullptr);
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(report.m_lstErrors, std::vector<CStr>{CStr(NKyn::NUDRReport::eNoResultsText)});
    EXPECT_EQ(NKyn::NUDRReport::GetTitle(state, 5), CStr(SUDRConfigBase::eDefaultTitleText));
}

TEST(UDRReportFaceTest, OptionsTableHasARowPerSlotAndTwoMoreForAnEnabledOne)
{
    SUDRStateKyn state;
    SUDRConfig& config = *state.GetConfigs()[1];
    config.m_bEnabled = 1;
    config.m_nScriptId = state.GetScripts()->Add(CStr(L"fit.py"), CStr(L"print(1)"));
    config.m_sTitle = CStr(L"Density");
    CReportModel model;
    CReportTypeData* pType = model.AddReportType(CStr(L"User"));
    auto* pTable = static_cast<CReportTableData*>(
        NKyn::NUDRReport::AddOptionsTable(state, model, pType, nullptr));
    ASSERT_NE(pTable, nullptr);
    ASSERT_EQ(pTable->GetColumnCount(), 2u);
    CDataSetColumn const* pLabels = pTable->GetColumn(0)->m_pColumn;
    ASSERT_NE(pLabels, nullptr);
    // Ten entries for the five slots plus two for the one that is enabled, 12 in all.
    EXPECT_EQ(pLabels->GetCount(), 5u * 2 + 2);
}
} // namespace

namespace
{
TEST(UDRSampleDataTest, ANewSampleGivesItsTextsAndEmptyCycles)
{
    NKyn::CSample4170 sample(static_cast<CFileManager*>(nullptr), CFileSpec(), 4);
    sample.GetInfo().SetTitle(CStr(L"Quartz"));
    sample.GetInfo().m_MaterialProperties.m_Density4.SetValue(2.65);
    std::shared_ptr<NKyn::CPyScript::SData const> const pData = NKyn::BuildSData(sample);
    EXPECT_EQ(pData->m_sDescription, CStr(L"Quartz"));
    // An exact comparison: 2.65 has no exact binary form, so a detour through float would change
    // it and fail here.
    EXPECT_EQ(pData->m_adDensities[3], 2.65);
    // The cup-mass option is off: no cup mass, whatever is stored.
    EXPECT_EQ(pData->m_dCupMass, 0.0);
    EXPECT_TRUE(pData->m_vTime.empty() && pData->m_vP1.empty() && pData->m_vP2.empty() &&
                pData->m_vTemperature.empty() && pData->m_vP2Equil.empty());
}
} // namespace

namespace
{
TEST(UDRSampleDataTest, CyclesAndTracesOfTheirKinds)
{
    // Order matters below: the document keeps to the manager it is given and the collected data to
    // the document, so they have to be destroyed in reverse.
    CTempDir dir;
    CFileManager manager{CStr(L"4175"), true};
    CTextDocument doc(1401, &manager, CFileSpec(CStr(dir.Folder() + L"t.SMP")), 4);
    doc.ConnectAndLoad();
    NKyn::CCollectedData4170 collected(&doc);
    // The arguments start with P1, P2, temperature and time, and end with the cycle number. All
    // pressures and temperatures used here have an exact float form, so the doubles can be
    // compared for equality.
    collected.PutAnalysisCycle(19.5f, 8.25f, 22.0f, 59, 0, 0);
    collected.PutAnalysisCycle(19.25f, 8.5f, 22.5f, 3725, 0, 1);
    CNumVector<float> readings(2);
    readings[0] = 1.5f;
    readings[1] = 2.25f;
    // Cycle 0 gets a trace of both kinds, cycle 1 only one for P1.
    collected.AddEquilibrationTrace(0, 59, NKyn::CCollectedData4170::eKindP1, readings);
    collected.AddEquilibrationTrace(0, 59, NKyn::CCollectedData4170::eKindP2, readings);
    collected.AddEquilibrationTrace(1, 3725, NKyn::CCollectedData4170::eKindP1, readings);
    NKyn::CPyScript::SData data;
    NKyn::AddCollectedData(collected, data);
    EXPECT_EQ(data.m_vTime, (std::vector<double>{59, 3725}));
    EXPECT_EQ(data.m_vP1, (std::vector<double>{19.5, 19.25}));
    EXPECT_EQ(data.m_vTemperature, (std::vector<double>{22.0, 22.5}));
    EXPECT_EQ(data.m_vP1Equil, (std::vector<std::vector<double>>{{1.5, 2.25}, {1.5, 2.25}}));
    // One list, not two: no empty entry is added for cycle 1, which has no P2 trace.
    EXPECT_EQ(data.m_vP2Equil, (std::vector<std::vector<double>>{{1.5, 2.25}}));
}
} // namespace

namespace
{
// Works with sample files in the base class's folder, and keeps the user store in a subfolder of
// it.
class UDROverlayTest : public CSampleFiles4170Test
{
protected:
    UDROverlayTest()
    {
        // Has to come before any sample is created, because the test expects the sample's options
        // to be a CReportOptions4170.
        InstallReportOptions4170();
        NUserStore::SetFolder(std::filesystem::path(m_Dir.Folder() + L"store").string());
        CUserDefReportType::SetErrorSink([](CStr const& s) { g_lstSunk.push_back(s); });
        g_lstSunk.clear();
    }
    ~UDROverlayTest() override
    {
        CUserDefReportType::SetErrorSink(nullptr);
        NUserStore::SetFolder(std::string());
    }
    // Creates a sample with nCycles made-up cycles and does not save it. P2 rises by one per cycle
    // and time by 60: two cycles give P2 values 6 and 7 at times 0 and 60. Returns null if the
    // created document is not a CSample4170.
    std::unique_ptr<NKyn::CSample4170> New(std::wstring const& sName, wchar_t const* pszTitle,
                                           int nCycles)
    {
        std::unique_ptr<NKyn::CSample4170> p(dynamic_cast<NKyn::CSample4170*>(
            CreateSample4170(Path(sName), CCoordSubset::eModeEdit)));
        if (!p)
            return p;
        p->GetInfo().SetTitle(CStr(pszTitle));
        for (int i = 0; i < nCycles; ++i)
            p->GetCollected().PutAnalysisCycle(18.0f, 6.0f + i, 21.5f, 60u * i, 0,
                                               static_cast<std::uint16_t>(i));
        return p;
    }
};

TEST_F(UDROverlayTest, TheScriptReadsTheOverlaysThatOpenAsSamples)
{
    // Each sample is saved and then destroyed at the end of its pass, so the files are closed by
    // the time they are opened as overlays.
    for (auto const& [pszName, pszTitle, nCycles] :
         {std::tuple{L"a.SMP", L"A", 1}, std::tuple{L"b.SMP", L"B", 2}})
    {
        std::unique_ptr<NKyn::CSample4170> const p = New(pszName, pszTitle, nCycles);
        ASSERT_TRUE(p);
        ASSERT_NE(p->Save(CFileSpec()), 0);
    }
    // The current sample is never saved; it is passed on from memory and becomes sample 0 of the
    // script.
    std::unique_ptr<NKyn::CSample4170> const pSample = New(L"current.SMP", L"Current", 0);
    ASSERT_TRUE(pSample);
    auto* pOptions = dynamic_cast<NKyn::CReportOptions4170*>(pSample->GetReportOptions());
    ASSERT_TRUE(pOptions);
    // A missing file and one that is no sample are left out; after the empty entry none
    // is read.
    std::wstring const asFiles[] = {L"a.SMP", L"missing.SMP", L"4175.SMP.txt", L"b.SMP",
                                    L"",      L"a.SMP"};
    std::FILE* pText =
        std::fopen(std::filesystem::path(m_Dir.Folder() + L"4175.SMP.txt").string().c_str(), "w");
    ASSERT_TRUE(pText);
    std::fputs("not a sample", pText);
    // Closing the file writes out the buffered text before the overlays are read.
    std::fclose(pText);
    for (std::size_t i = 0; i < std::size(asFiles); ++i)
        pOptions->m_OverlayList.m_asFile[i] =
            asFiles[i].empty() ? CStr() : CStr(m_Dir.Folder() + asFiles[i]);

    // Overlays that are left out leave no gap: b.SMP is the fourth entry of the list but sample 2
    // of the script. Sample 3 is None because the second a.SMP comes after the empty entry.
    wchar_t const szScript[] = L"assert sample_information('sample description', 0) == 'Current'\n"
                               L"assert sample_information('sample description', 1) == 'A'\n"
                               L"assert sample_information('sample description', 2) == 'B'\n"
                               L"assert pycnometry_sample(2)['data']['p2'] == [6.0, 7.0]\n"
                               L"assert pycnometry_sample(3) is None\n";
    auto pState = std::make_shared<SUDRStateKyn>();
    SUDRConfig& config = *pState->GetConfigs()[0];
    config.m_bEnabled = 1;
    config.m_nScriptId = pState->GetScripts()->Add(CStr(L"o.py"), CStr(szScript));
    NScriptTrust::AddToList(CStr(szScript));
    CUserDefReportType type(pState);
    CBaseReport report;
    EXPECT_TRUE(NKyn::NUDRReport::RunScripts(type, report, false, NKyn::BuildSamples(*pSample)));
    EXPECT_TRUE(g_lstSunk.empty()) << (g_lstSunk.empty() ? "" : g_lstSunk[0].GetAsciiPtr());
    // The files that could not be used are passed over without a message to the user.
    EXPECT_EQ(Messages(), std::vector<std::wstring>{});
}
} // namespace
