// The default SPC report set made at start-up on the default options file, the report types'
// ids, keys and titles, the variable list's change of mode and the instrument types' option
// sets.
#include "filesubsystem.h"
#include "logger.h"
#include "loguiinterface.h"
#include "programpath.h"
#include "samplefamily4170.h"
#include "sampleuserparams.h"
#include "spcopt.h"
#include "spcreport.h"
#include "spcservices.h"
#include "subsetoptions.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The questions' answers and the texts they asked.
class CAnsweringLogUI : public CLogUIInterface
{
public:
    // The list of asked texts is borrowed, so it must outlive this object.
    CAnsweringLogUI(CFileSpec const& log, int iAnswer, std::vector<std::wstring>* pAsked)
        : m_Log(log), m_iAnswer(iAnswer), m_pAsked(pAsked)
    {
    }
    CFileSpec GetLogFile() override { return m_Log; }
    unsigned int GetMaxLogSize() override { return 1u << 20; }
    void AddLine(CStr const&) override {}
    int ShowLogWindow(bool) override { return 0; }
    // Stands in for a message box: it records the text and returns the fixed answer at once, so a
    // test never waits for a user.
    int Show(CStr const& sText, int, CWnd*, bool) override
    {
        m_pAsked->push_back(sText.Text());
        return m_iAnswer;
    }
    bool ReplacePostedText(CStr const&, CStr const&) override { return false; }

private:
    CFileSpec m_Log;
    int m_iAnswer;
    std::vector<std::wstring>* m_pAsked;
};

// Offers one kind of file, kept in the given folder, so that the tests' options files land in the
// temporary directory.
class CSpcFiles : public CFileSubsystem
{
public:
    explicit CSpcFiles(CStr const& sFolder) : CFileSubsystem(CStr(L"4175"))
    {
        auto pInfo = std::make_shared<CFileSelectorInfo>(CStr(L"SPCDirectoryInfo"), CStr(L"spc"),
                                                         CStr(L"*.SPC"), 0, 1954);
        pInfo->SetDirectory(sFolder);
        m_mapInfos[21] = pInfo;
    }
};

// Members are initialised in the order they are declared. The folder must exist before m_Files
// takes its path, and the new logger is in place before m_Files is built.
class SpcReports : public testing::Test
{
protected:
    SpcReports()
        : m_pOldLogger(CLogger::SetInstance(std::make_shared<CLogger>())),
          m_Files(CStr(m_Dir.Folder() + L"spc/"))
    {
        // These settings are global to the process, so each one made here is undone in the
        // destructor.
        SetProgramFileSpec(CFileSpec(CStr(m_Dir.Folder() + L"4175")));
        g_pFileSubsystem = &m_Files;
        SetDocumentFileManager(&m_Files.GetFileManager());
    }
    // The body runs before the members are destroyed, so the global pointers to m_Files are
    // cleared while it still exists. The parameter source is reset here for the test that sets
    // one.
    ~SpcReports() override
    {
        SetOpenSampleUserParameterSource(nullptr);
        SetDocumentFileManager(nullptr);
        g_pFileSubsystem = nullptr;
        SetProgramFileSpec(CFileSpec());
        CLogger::SetInstance(m_pOldLogger);
    }
    // A log whose questions get the answer.
    void Answer(int iAnswer)
    {
        // The factory is set before Open. It captures this to reach m_Asked, which is valid
        // because the destructor swaps this logger out before the members go.
        CLogger::Instance().SetLogUIFactory(
            [this, iAnswer](CFileSpec const& log, CFileSpec const&)
            { return std::make_unique<CAnsweringLogUI>(log, iAnswer, &m_Asked); });
        ASSERT_TRUE(CLogger::Instance().Open());
    }

    CTempDir m_Dir;
    std::shared_ptr<CLogger> m_pOldLogger;
    CSpcFiles m_Files;
    std::vector<std::wstring> m_Asked;
};

TEST_F(SpcReports, TheDefaultSetIsMadeOnItsOwnNewFileInItsOrder)
{
    ASSERT_TRUE(RegisterDefaultSPCReports(&m_Files));
    EXPECT_TRUE(GetDefaultSPCOptionsSpec(6).FileExists());
    EXPECT_EQ(GetDefaultSPCOptionsSpec(6).GetFileName(), CStr(L"4175SPC_Pycnometer.SPC"));
    CReportListBase const* pList = m_Files.GetReportList(CSPCReportOpt::eType);
    ASSERT_NE(pList, nullptr);
    // One tabular report at index 0, followed by twelve graph sets.
    ASSERT_EQ(pList->GetCount(), 13);
    for (std::uint16_t uw = 0; uw < 13; ++uw)
    {
        auto* pReport = dynamic_cast<CSPCReport*>(pList->GetAt(uw));
        ASSERT_NE(pReport, nullptr);
        // The ids run from 582 to 594 in list order, and the keys below from 3000 to 3012. Moving
        // a report in the list would therefore change both.
        EXPECT_EQ(pReport->GetSubsetId(), 582 + uw);
        EXPECT_EQ(pReport->GetReportKey(), uw == 0 ? 3000 : uw == 1 ? 3001 : 3000 + uw);
        // The tabular report has a tab id of its own; a graph set's tab id is its index, 1 to 12.
        EXPECT_EQ(pReport->GetEditorTabId(), uw == 0 ? 1141 : uw);
        EXPECT_EQ(pReport->GetOptionKey(), 26);
        EXPECT_NE(pReport->IsLoaded(), 0);
    }
    // New options copy the set.
    RegisterSPCOptions();
    std::unique_ptr<CCoordSubset> pNew(
        CreateDocumentForType(CSPCReportOpt::eType, CFileSpec(CStr(m_Dir.Folder() + L"n.SPC")),
                              CCoordSubset::eModeEdit, 0));
    auto* pOptions = dynamic_cast<CSPCReportOpt*>(pNew.get());
    ASSERT_NE(pOptions, nullptr);
    EXPECT_EQ(pOptions->GetReportList().GetCount(), 13);
}

TEST_F(SpcReports, GraphSetTitlesNameTheirVariables)
{
    // Names only the parameter at index 0. The titles below show that this is the name variable
    // 105 takes.
    SetOpenSampleUserParameterSource([](unsigned int i) { return CStr(i == 0 ? L"Batch" : L""); });
    ASSERT_TRUE(RegisterDefaultSPCReports(&m_Files));
    NKyn::CSPCOpt options(&m_Files.GetFileManager(), CFileSpec(CStr(m_Dir.Folder() + L"t.SPC")),
                          CCoordSubset::eModeEdit, m_Files.GetReportList(CSPCReportOpt::eType));
    options.GetVarList().AddVariable(NKyn::CSPCVariable(105));
    auto* pFirst = dynamic_cast<CSPCGraphSet*>(options.GetReportList().GetAt(1));
    auto* pSecond = dynamic_cast<CSPCGraphSet*>(options.GetReportList().GetAt(2));
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    // Twelve sets of no variables are numbered from 1.
    EXPECT_EQ(pFirst->GetName().Text(), CStr(2324u).Text() + L" 1");
    // The variable sits in the middle of the three slots; the zeros are empty slots and add
    // nothing to the title.
    pFirst->m_auwYVars = {0, 105, 0};
    pFirst->m_uwCalc = CSPCGraphSet::eControlChart;
    // Numbers are given out across the whole list. No other set is titled "Batch" now, so this one
    // gets no number.
    options.NumberGraphSets();
    EXPECT_EQ(pFirst->GetName().Text(), CStr(L"Batch").Text());
    // The name follows the calculation without a new numbering. A correlation also names its x
    // side, here by string 2101, as no x variable has been chosen.
    pFirst->m_uwCalc = CSPCGraphSet::eCorrelation;
    EXPECT_EQ(pFirst->GetName().Text(),
              CStr(std::wstring(L"Batch vs. ") + CStr(2101u).Text()).Text());
    // Both sets are now control charts of variable 105 and would share a title, so numbering adds
    // 1 and 2 in list order.
    pFirst->m_uwCalc = CSPCGraphSet::eControlChart;
    pSecond->m_auwYVars = {0, 105, 0};
    pSecond->m_uwCalc = CSPCGraphSet::eControlChart;
    pSecond->m_uwXVar = 120; // a control chart has no x variable to compare
    options.NumberGraphSets();
    EXPECT_EQ(pFirst->GetName().Text(), CStr(L"Batch 1").Text());
    EXPECT_EQ(pSecond->GetName().Text(), CStr(L"Batch 2").Text());
    EXPECT_EQ(pSecond->GetPageTitle(0).Text(), CStr(L"Batch 2").Text());
}

TEST_F(SpcReports, OptionsSaveTheirReportsAndReopenWithThem)
{
    ASSERT_TRUE(RegisterDefaultSPCReports(&m_Files));
    CFileSpec const file(CStr(m_Dir.Folder() + L"r.SPC"));
    CReportListBase const* pDefaults = m_Files.GetReportList(CSPCReportOpt::eType);
    {
        NKyn::CSPCOpt options(&m_Files.GetFileManager(), file, CCoordSubset::eModeEdit, pDefaults);
        auto* pSet = dynamic_cast<CSPCGraphSet*>(options.GetReportList().GetAt(5));
        ASSERT_NE(pSet, nullptr);
        // The gap in the middle must come back in its place: the slots are stored by position and
        // not closed up.
        pSet->m_auwYVars = {101, 0, 120};
        dynamic_cast<CSPCTabularReport*>(options.GetReportList().GetAt(0))->m_setIds = {101};
        // An empty file spec saves to the file the options were made with, where the second object
        // finds them.
        ASSERT_NE(options.Save(CFileSpec()), 0);
    }
    // The same defaults are passed in again, and they lack these ids, so the values checked below
    // can only come from the file.
    NKyn::CSPCOpt options(&m_Files.GetFileManager(), file, CCoordSubset::eModeReadOnly, pDefaults);
    auto* pSet = dynamic_cast<CSPCGraphSet*>(options.GetReportList().GetAt(5));
    ASSERT_NE(pSet, nullptr);
    EXPECT_EQ(pSet->m_auwYVars, (std::array<std::uint16_t, 3>{101, 0, 120}));
    EXPECT_EQ(dynamic_cast<CSPCTabularReport*>(options.GetReportList().GetAt(0))->m_setIds,
              std::set<std::uint16_t>{101});
}

TEST_F(SpcReports, ChangingTheModeAsksOnceBeforeItDropsTheOtherModesVariables)
{
    for (int iAnswer : {eAnswerNo, eAnswerOkYes})
    {
        SCOPED_TRACE(iAnswer);
        // A new logger for each pass takes the new answer, and the cleared list lets each pass
        // count its own questions.
        CLogger::SetInstance(std::make_shared<CLogger>());
        m_Asked.clear();
        Answer(iAnswer);
        NKyn::CSPCVarList list;
        for (std::uint16_t uw : {101, 103, 131, 137})
            list.AddVariable(NKyn::CSPCVariable(uw));
        // The mode is changed first, and the call then asks about the variables that do not fit
        // it. On yes, 103 and 131 go; on no, the mode returns to standard and the variables stay.
        list.m_uwMode = NKyn::eSPCFoam;
        list.RemoveVariablesOfOtherMode();
        // Two variables would be dropped, yet only one question is asked.
        ASSERT_EQ(m_Asked.size(), 1u);
        EXPECT_EQ(m_Asked[0], CStr(23682u).Text());
        bool const fYes = iAnswer == eAnswerOkYes;
        EXPECT_EQ(list.m_uwMode, fYes ? NKyn::eSPCFoam : NKyn::eSPCStandard);
        // Id 0 was not added above; it is the list's own entry and stays with either answer.
        std::vector<std::uint16_t> const kept =
            fYes ? std::vector<std::uint16_t>{0, 101, 137}
                 : std::vector<std::uint16_t>{0, 101, 103, 131, 137};
        EXPECT_EQ(list.GetIds(), kept);
    }
}

TEST(SubsetOptionSets, EachColumnIsASetOfItsOwn)
{
    struct SCase
    {
        char const* m_pszName;
        // Each row is an option id with five flags, one for each of the five sets.
        std::vector<SSubsetOptionRow> m_Rows;
        std::int32_t m_lId;
        std::array<bool, 5> m_afSet;
    };
    // In the third case both rows have id 5 and opposite flags. The first row gives true for sets
    // 0, 2 and 4, so if the second row won, all five results would flip.
    SCase const aCases[] = {
        {"empty table", {}, 7168, {false, false, false, false, false}},
        {"the registry's table",
         {{7168, {0, 0, 1, 1, 0}}},
         7168,
         {false, false, true, true, false}},
        {"the first row of an id decides",
         {{5, {1, 0, 1, 0, 1}}, {5, {0, 1, 0, 1, 0}}},
         5,
         {true, false, true, false, true}},
        {"held with 0 reads as unheld",
         {{9, {0, 0, 0, 0, 0}}},
         9,
         {false, false, false, false, false}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        auto const sets = MakeSubsetOptionSets(c.m_Rows);
        // Stops the test on a wrong count, since the loop indexes the sets up to 4.
        ASSERT_EQ(sets.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(sets[i]->IsOptionSet(c.m_lId), c.m_afSet[i]) << i;
            EXPECT_TRUE(sets[i]->m_Names.empty());
            // Compares every pair once, ten in all, so that columns with equal flags still get
            // separate sets.
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_NE(sets[i], sets[j]);
        }
    }
}
TEST(SubsetOptionSets, TheInstrumentTypesSetOption7168ForTheFoamTypesOnly)
{
    // Drops what earlier tests in the same process may have registered.
    ResetSubsetOptions();
    RegisterInstrumentTypes4170(CStr(L"4175"));
    for (auto [pszName, fSet] :
         {std::pair{L"4170", false}, std::pair{L"4175", false}, std::pair{L"4170Spumex", true},
          std::pair{L"4175Spumex", true}, std::pair{L"Quillan Pycnometry", false}})
    {
        // An ASSERT, so that the lookup below is not dereferenced for a name that was never
        // registered.
        ASSERT_TRUE(HasSubsetOptions(CStr(pszName)));
        CSubsetOptions const* pSet = FindSubsetOptions(CStr(pszName));
        EXPECT_EQ(pSet->IsOptionSet(g_lInstrumentDocumentOption), fSet) << pszName;
        // Each set carries just its own type's name, so types with the same flags do not share
        // one.
        EXPECT_EQ(pSet->m_Names, std::vector<CStr>{CStr(pszName)});
    }
    // The name passed to the registration, 4175, also selects the current set. The pointers are
    // compared, so it must be the registered set itself and not a copy.
    EXPECT_EQ(GetCurrentSubsetOptions(), FindSubsetOptions(CStr(L"4175")));
}
} // namespace
