// The sample, method and default-sample documents of this instrument on real container
// files, through the factories the program registers: what a save writes, what a reopened
// file gives back, samples saved as methods or copied while a run holds them, methods
// applied and new samples made from them, the instrument types' option sets, the report
// options' stored bytes and the foam geometry.
#include "analcond4170.h"
#include "container.h"
#include "defaultsample4170.h"
#include "filemanager.h"
#include "fileselectparams.h"
#include "filesubsystem.h"
#include "framehooks.h"
#include "logger.h"
#include "method4170.h"
#include "optionkeys.h"
#include "reportoptionsbase4170.h"
#include "samplefamily4170.h"
#include "samplefiles4170test.h"
#include "sampleinfo4170.h"
#include "samplelog.h"
#include "subsetfile.h"
#include "subsetoptions.h"
#include "tempdir.h"
#include "typeregistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace
{
using NKyn::CDefaultSample4170;
using NKyn::CMethod4170;
using NKyn::CSample4170;

// Gives the bytes a record would store. Comparing two images covers whatever the record writes,
// without a list of fields that would have to grow with it, but it can't notice a value that Write
// leaves out.
std::string Image(CDataContainer& record)
{
    std::ostringstream os;
    record.Write(os);
    return os.str();
}

class Sample4170Test : public CSampleFiles4170Test
{
protected:
    // Opens a document through the registered factories and hands it to the caller as T. A
    // document of another type is deleted here, because nobody else would own it, and the caller
    // gets an empty pointer, as it does when opening fails.
    template <class T = CSample4170> std::unique_ptr<T> Open(CFileSpec const& path, int iMode)
    {
        CCoordSubset* p = OpenDocumentFile(path, iMode, 0);
        auto* pDoc = dynamic_cast<T*>(p);
        if (!pDoc)
            delete p;
        return std::unique_ptr<T>(pDoc);
    }
    std::unique_ptr<CSample4170> New(std::wstring const& sName)
    {
        return std::unique_ptr<CSample4170>(
            dynamic_cast<CSample4170*>(CreateSample4170(Path(sName), CCoordSubset::eModeEdit)));
    }
    // Reads the attribute through a separate CSubsetFile, so a test sees what the save put into
    // the file and not what the open document still holds in memory.
    static CStr Attribute(CFileSpec const& path, std::int16_t iId)
    {
        CSubsetFile file(nullptr, path, SSubsetKey{}, 3);
        return file.GetAttribute(iId);
    }
    static std::set<std::int16_t> Segments(CFileSpec const& path)
    {
        CSubsetFile file(nullptr, path, SSubsetKey{}, 3);
        return file.GetSegmentIds();
    }
    // Adds cycles that differ in a predictable way: the second value rises by 1 from 6 and the
    // elapsed time by 60 from 0. For n = 3 the last cycle holds 8.0 and 120, which the reopening
    // test looks for.
    static void AddCycles(CSample4170& sample, int n)
    {
        for (int i = 0; i < n; ++i)
            sample.GetCollected().PutAnalysisCycle(18.0f, 6.0f + i, 21.5f, 60u * i, 0,
                                                   static_cast<std::uint16_t>(i));
    }
};
} // namespace

TEST_F(Sample4170Test, ANewSampleIsSavedWithItsAttributesAndReopensEqualInEveryPart)
{
    CFileSpec const path = Path(L"new.SMP");
    std::vector<std::string> images;
    {
        auto pSample = New(L"new.SMP");
        ASSERT_TRUE(pSample);
        EXPECT_EQ(pSample->GetStatus(), 8);
        pSample->GetInfo().m_sInfoValue1 = CStr(L"Quartz 7");
        pSample->GetAnalysisConditions().GetData().m_NumCycles.SetValue(12);
        AddCycles(*pSample, 3);
        pSample->LogEvent(SDateTime(1700000000), CStr(L"weighed"));
        ASSERT_NE(pSample->Save(CFileSpec()), 0);
        // The images are taken after the save, so they also hold anything that saving itself
        // changed in these parts. The log image includes the event added above.
        images = {Image(pSample->GetInfo()), Image(pSample->GetAnalysisConditions()),
                  Image(*pSample->GetReportOptions()), Image(*pSample->GetSampleLog())};
    }
    EXPECT_EQ(Attribute(path, 0).Text(), L"4175");
    EXPECT_EQ(Attribute(path, 1).Text(), L"V01.00");
    EXPECT_EQ(Attribute(path, 2).Text(), L"Sample");
    // The status is still 8 although three cycles were added: an ordinary save stores the status
    // the sample has and doesn't work it out from the data.
    EXPECT_EQ(Attribute(path, 3).Text(), L"8");
    // Attribute 4 repeats the first information value, so it can be read without loading the
    // sample information.
    EXPECT_EQ(Attribute(path, 4).Text(), L"Quartz 7");
    std::set<std::int16_t> const ids = Segments(path);
    for (std::int16_t iId : {1401, 1402, 1403, 1404, 1405, 705})
        EXPECT_EQ(ids.count(iId), 1u) << iId;
    EXPECT_EQ(ids.count(250), 0u); // a sample file carries no sample-ID control

    auto pReopened = Open(path, CCoordSubset::eModeEdit);
    ASSERT_TRUE(pReopened);
    EXPECT_EQ(pReopened->GetRootFileError(), 0);
    std::vector<std::string> const reread = {
        Image(pReopened->GetInfo()), Image(pReopened->GetAnalysisConditions()),
        Image(*pReopened->GetReportOptions()), Image(*pReopened->GetSampleLog())};
    EXPECT_EQ(reread, images);
    NKyn::CCollectedData4170::SCycleSet const& cycles = pReopened->GetCollected().GetAnalysisSet();
    // The size is checked first because the next lines read index 2.
    ASSERT_EQ(cycles.m_P2.Size(), 3u);
    EXPECT_EQ(cycles.m_P2[2], 8.0f);
    EXPECT_EQ(cycles.m_Elapsed[2], 120u);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{});
}

TEST_F(Sample4170Test, ASampleSavedUnderAMethodNameBecomesAMethodWithoutItsRun)
{
    auto pSample = New(L"run.SMP");
    AddCycles(*pSample, 4);
    pSample->LogEvent(SDateTime(1700000000), CStr(L"ran"));
    pSample->GetAnalysisConditions().GetData().m_NumPurges.SetValue(3);
    // An empty file specification saves the sample under its own name. The second save below names
    // another file, and its .MTH extension is what makes the result a method.
    ASSERT_NE(pSample->Save(CFileSpec()), 0);
    CFileSpec const method = Path(L"m.MTH");
    ASSERT_NE(pSample->Save(method), 0);
    // Writing the method leaves the status of the open sample alone.
    EXPECT_EQ(pSample->GetStatus(), 8);
    EXPECT_EQ(Attribute(method, 2).Text(), L"Method");
    EXPECT_EQ(Attribute(method, 3).Text(), L"8");
    pSample.reset(); // its copy in memory would answer the readers below

    // The last argument is true here, for a file that already exists. The tests that start a new
    // method pass false.
    auto pMethod = std::unique_ptr<CCoordSubset>(CreateMethod4170(method, 4, true));
    auto* p = dynamic_cast<CMethod4170*>(pMethod.get());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetSubsetId(), 1420);
    // The conditions travel with the method, in contrast to the cycles and the log checked next.
    EXPECT_EQ(p->GetAnalysisConditions().GetData().m_NumPurges.GetValue(), 3);
    // The file's run and log are the default sample's, both empty.
    auto pReadBack = std::make_unique<CSample4170>(&Manager(), method, CCoordSubset::eModeReadOnly);
    pReadBack->ConnectAndLoad();
    EXPECT_EQ(pReadBack->GetCollected().GetCycleCount(), 0u);
    // Type 1401 gives the default sample. Its log image is the yardstick, so the test needs no
    // assumption about how an empty log is stored.
    auto* pDefault = dynamic_cast<CSample4170*>(m_Files.GetTypeData(1401));
    ASSERT_TRUE(pDefault);
    EXPECT_EQ(Image(*pReadBack->GetSampleLog()), Image(*pDefault->GetSampleLog()));
    // Saved as a method, its own segment becomes the method's.
    ASSERT_NE(p->Save(CFileSpec()), 0);
    EXPECT_EQ(Segments(method).count(1420), 1u);
    EXPECT_EQ(Segments(method).count(250), 1u);
}

TEST_F(Sample4170Test, ACopyOfAnAnalysingSampleSaysWhatItHoldsWhileItsOwnFileKeepsTwo)
{
    struct
    {
        int m_nCycles;
        wchar_t const* m_pszCopyStatus;
        // Without cycles the copy counts as not analysed (8), and with two cycles as analysed (1).
        // In both cases the sample's own file keeps 2, the status of a running analysis.
        wchar_t const* m_pszShown; // the status's text in the file lists
    } const aCases[] = {{0, L"8", L"Not analysed"}, {2, L"1", L"Analysed"}};
    int n = 0;
    for (auto const& c : aCases)
    {
        // The counter gives the two cases separate files, a0 and a1, so the second can't pick up
        // what the first one saved.
        std::wstring const sName = L"a" + std::to_wstring(n++);
        auto pSample = New(sName + L".SMP");
        AddCycles(*pSample, c.m_nCycles);
        // The status is set after the cycles and before both saves, so the two files are written
        // from the same state and differ in status only because one of them is a copy.
        pSample->SetStatus(CSampleBase::eStatusAnalysing);
        ASSERT_NE(pSample->Save(CFileSpec()), 0);
        CFileSpec const own = pSample->GetFileSpec();
        CFileSpec const copy = Path(sName + L"-copy.SMP");
        ASSERT_NE(pSample->Save(copy), 0);
        EXPECT_EQ(Attribute(copy, 3).Text(), c.m_pszCopyStatus) << c.m_nCycles;
        // The attribute is stored as decimal text. It is turned back into a number, then into a
        // text id and finally into the words the user sees, so "8" ends as "Not analysed".
        EXPECT_EQ(CStr(GetSampleStatusTextId(static_cast<std::uint16_t>(
                           std::wcstol(Attribute(copy, 3).Text().c_str(), nullptr, 10))))
                      .Text(),
                  c.m_pszShown);
        EXPECT_EQ(Attribute(own, 3).Text(), L"2") << c.m_nCycles;
    }
}

TEST_F(Sample4170Test, AMethodChangesAnAnalysedSampleOnlyWhenForcedAndKeepsItsStatusFlag)
{
    CFileSpec const method = Path(L"method.MTH");
    {
        std::unique_ptr<CCoordSubset> pMethod(CreateMethod4170(method, 4, false));
        auto* p = dynamic_cast<CMethod4170*>(pMethod.get());
        p->GetAnalysisConditions().GetData().m_NumCycles.SetValue(25);
        // The method's flag differs from the one the sample gets below. Were they equal, the check
        // that the sample keeps its own flag would pass even if the method had overwritten it.
        p->GetInfo().m_fStatusFlag = 0;
        p->GetInfo().m_sInfoValue2 = CStr(L"from method");
        ASSERT_NE(p->Save(CFileSpec()), 0);
    }
    auto pSample = New(L"s.SMP");
    pSample->SetStatus(CSampleBase::eStatusAnalysed);
    pSample->GetInfo().m_fStatusFlag = 1;
    std::string const before = Image(pSample->GetAnalysisConditions());
    // Without force the call returns 0 for an analysed sample, and the image shows that the
    // conditions weren't touched before the refusal.
    EXPECT_EQ(pSample->ApplyMethod(method, false), 0);
    EXPECT_EQ(Image(pSample->GetAnalysisConditions()), before);

    EXPECT_EQ(pSample->ApplyMethod(method, true), 1);
    EXPECT_EQ(pSample->GetAnalysisConditions().GetData().m_NumCycles.GetValue(), 25);
    EXPECT_EQ(pSample->GetInfo().m_sInfoValue2.Text(), L"from method");
    // The information is taken over except for this flag: m_sInfoValue2 above came from the
    // method, while the flag still has the sample's value.
    EXPECT_EQ(pSample->GetInfo().m_fStatusFlag, 1);
    // Forcing a method on the sample does not reset it to unanalysed.
    EXPECT_EQ(pSample->GetStatus(), 1);
}

TEST_F(Sample4170Test, ANewSampleFromAMethodTakesItsConditionsInformationAndIdentifiers)
{
    CFileSpec const method = Path(L"ident.MTH");
    {
        std::unique_ptr<CCoordSubset> pMethod(CreateMethod4170(method, 4, false));
        auto* p = dynamic_cast<CMethod4170*>(pMethod.get());
        p->GetAnalysisConditions().GetData().m_CycleFillPressure.SetValue(17.25);
        p->GetInfo().m_sInfoValue3 = CStr(L"operator A");
        // The identifiers belong to the sample-ID control, which is a part of its own beside the
        // conditions and the information, so the test needs a value in each of the three.
        p->GetSampleIdControl().SetIdTemplate(CStr(L"Q-~~~"));
        p->GetSampleIdControl().m_sFileNameTemplate = CStr(L"run $");
        ASSERT_NE(p->Save(CFileSpec()), 0);
    }
    auto pSample = New(L"fresh.SMP");
    // The checks below read the sample in memory without a save in between, so the method's values
    // must have arrived when this call returns.
    ASSERT_TRUE(pSample->ApplyMethodFile(method, true));
    EXPECT_DOUBLE_EQ(pSample->GetAnalysisConditions().GetData().m_CycleFillPressure.GetValue(),
                     17.25);
    EXPECT_EQ(pSample->GetInfo().m_sInfoValue3.Text(), L"operator A");
    // The open sample does take over the control's template, even though a saved sample file has
    // no segment for that control.
    EXPECT_EQ(pSample->GetSampleIdControl().m_sFileNameTemplate.Text(), L"run $");
}

TEST_F(Sample4170Test, ASampleFileWithoutASampleIdControlOpensWithoutAnError)
{
    {
        auto pSample = New(L"plain.SMP");
        ASSERT_NE(pSample->Save(CFileSpec()), 0);
    }
    auto pReopened = Open(Path(L"plain.SMP"), CCoordSubset::eModeEdit);
    ASSERT_TRUE(pReopened);
    EXPECT_EQ(pReopened->GetRootFileError(), 0);
    // A missing control must not count as damage: no error is recorded, none is shown and no
    // message reaches the user.
    EXPECT_EQ(pReopened->ShowOpenError(), 0);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{});
}

TEST_F(Sample4170Test, TheReportOptionsKeepTheirStoredBytes)
{
    CFileSpec const path = Path(L"rpo.SMP");
    {
        auto pSample = New(L"rpo.SMP");
        ASSERT_NE(pSample->Save(CFileSpec()), 0);
    }
    // The length is given because the text has a zero byte inside: 5 escaped bytes and 11 letters
    // make 16. Without it the string would end after three bytes. The escape before "report" ends
    // at the r, which is not a hex digit.
    std::string const stored("\x03\x01\x02\x00\xffreport list", 16);
    {
        // The options are written straight into the saved file, without a sample in between. The
        // inner block closes the file before the sample opens it.
        CSubsetFile file(nullptr, path, SSubsetKey{}, 4);
        NKyn::CReportOptionsBase4170 options{static_cast<CFileManager*>(nullptr), CFileSpec(), 4};
        std::istringstream is(stored);
        ASSERT_NE(options.Read(is), 0);
        ASSERT_NE(file.WriteSubset(&options), 0);
        file.Commit();
    }
    auto pSample = Open(path, CCoordSubset::eModeEdit);
    ASSERT_TRUE(pSample);
    EXPECT_EQ(pSample->GetReportOptions()->GetStoredBytes(), stored);
    EXPECT_EQ(pSample->GetSelectedReportCount(), 0);
    // The second round trip shows that a sample which loaded these bytes also writes them back
    // unchanged, beyond merely holding them after the load.
    ASSERT_NE(pSample->Save(Path(L"rpo2.SMP")), 0);
    auto pCopy = Open(Path(L"rpo2.SMP"), CCoordSubset::eModeReadOnly);
    ASSERT_TRUE(pCopy);
    EXPECT_EQ(pCopy->GetReportOptions()->GetStoredBytes(), stored);
}

// A changed sample saved while users sign in gets one entry in its log, under the header
// with the user, naming the part and the value that changed; an unchanged one gets none.
TEST_F(Sample4170Test, AChangedSampleSavedWhileUsersSignInLogsTheChangeUnderItsPart)
{
    // The frame's samples are a program-wide setting. The previous value is kept so that the end
    // of the test can put it back for the tests that follow.
    CFrameSamples* const pPrevious = GetFrameSamples();
    SetFrameSamples(&GetFrameSamples4170());
    auto pSample = New(L"logged.SMP");
    ASSERT_TRUE(pSample);
    // The description has to be taken before the change, because the log entry comes from
    // comparing the sample with it.
    NMeta::STypeValue baseline = NMeta::Describe(*pSample);
    std::vector<CStr> captions;
    for (NMeta::STypeValue const& child : baseline.m_Children)
        captions.push_back(child.m_sCaption);
    // The order counts as well as the content: 3438 comes before 3437. Caption 3436 is the part
    // the log entry must name below.
    EXPECT_EQ(captions, (std::vector<CStr>{CStr(3435u), CStr(3436u), CStr(3438u), CStr(3437u)}));

    std::size_t const uiBefore = pSample->GetSampleLog()->GetItemCount();
    pSample->GetAnalysisConditions().GetData().m_NumCycles.SetValue(12);
    EXPECT_TRUE(LogChangesOnSave(&baseline, *pSample));
    // The second call finds no change beyond the one already logged, so two calls leave one new
    // entry. It still returns true, which means that having nothing to log is not a failure.
    EXPECT_TRUE(LogChangesOnSave(&baseline, *pSample));
    std::vector<CSampleLogItem> const& items = pSample->GetSampleLog()->GetItems();
    ASSERT_EQ(items.size(), uiBefore + 1);
    std::wstring const sEntry = items.back().m_sText.Text();
    // The header is built with an empty user name and must stand at the very start of the entry.
    std::wstring const sHeader = CStr(FormatFromStringId(3669) % L"").Text();
    EXPECT_EQ(sEntry.compare(0, sHeader.size(), sHeader), 0) << sEntry;
    // The entry must name both the part, by caption 3436, and the changed value inside it, by
    // caption 23975.
    EXPECT_NE(sEntry.find(CStr(3436u).Text()), std::wstring::npos) << sEntry;
    EXPECT_NE(sEntry.find(CStr(23975u).Text()), std::wstring::npos) << sEntry;
    SetFrameSamples(pPrevious);
}

// Start-up gives the file manager the family's applications and the selector the sample
// statuses.
TEST(Family4170, ItsApplicationsAreKnownUnderTheirNumberAndTheSelectorListsItsStatuses)
{
    CFileManager manager(CStr(L"4175"), false);
    SetApplicationNames4170(manager);
    // All four names lead to the same application type, 6, with and without the foam suffix.
    for (wchar_t const* pszName : {L"4170", L"4170Spumex", L"4175", L"4175Spumex"})
    {
        EXPECT_TRUE(manager.IsKnownApplication(CStr(pszName))) << pszName;
        EXPECT_EQ(manager.FindApplicationType(CStr(pszName)), 6) << pszName;
    }
    EXPECT_FALSE(manager.IsKnownApplication(CStr(L"Quillan Pycnometry")));

    SetFileStatusNames4170();
    std::vector<std::pair<std::int32_t, std::int32_t>> statuses;
    for (SStatusEntry const& entry : GetStatusList())
        statuses.emplace_back(entry.m_lTextId, entry.m_lStatus);
    // The list is compared in order, text id first and status second. The statuses are 0, 1, 2, 4
    // and 8, so they can't be used as positions in the list.
    EXPECT_EQ(statuses, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                            {1505, 0}, {1506, 1}, {1507, 2}, {1508, 4}, {1509, 8}}));
}

TEST(InstrumentTypes4170, EachNameHasItsFoamOptionAndAnUnknownNameChangesNothing)
{
    // The option sets are shared by the whole program. What an earlier test registered would spoil
    // the check that a document starts without options.
    ResetSubsetOptions();
    {
        // Before any registration a document has no options.
        CSample4170 sample(static_cast<CFileManager*>(nullptr), CFileSpec(), 4);
        EXPECT_FALSE(IsOptionSet(&sample.GetOptionSet(), g_lInstrumentDocumentOption));
    }
    // Registering has to come before the selections below, which look the sets up by name.
    RegisterInstrumentTypes4170(CStr(L"4175"));
    struct
    {
        wchar_t const* m_psz;
        bool m_fFoam;
    } const aCases[] = {{L"4170", false},
                        {L"4170Spumex", true},
                        {L"4175", false},
                        {L"4175Spumex", true},
                        {L"Quillan Pycnometry", false}};
    for (auto const& c : aCases)
    {
        SelectSubsetOptions(CStr(c.m_psz));
        EXPECT_EQ(IsOptionSet(GetCurrentSubsetOptions(), g_lInstrumentDocumentOption), c.m_fFoam)
            << c.m_psz;
    }
    SelectSubsetOptions(CStr(L"4175Spumex"));
    // The misspelt name finds no set, so the selection made one line earlier stays and the foam
    // option is still on.
    SelectSubsetOptions(CStr(L"4175spumex")); // names match case-sensitively
    EXPECT_TRUE(IsOptionSet(GetCurrentSubsetOptions(), g_lInstrumentDocumentOption));
    // Registering again also selects the set of the name passed in. "4175" has no foam option, so
    // the option goes off without a separate selection.
    RegisterInstrumentTypes4170(CStr(L"4175"));
    EXPECT_FALSE(IsOptionSet(GetCurrentSubsetOptions(), g_lInstrumentDocumentOption));
    ResetSubsetOptions();
}

TEST(InstrumentHelpers4170, CupsHeaderNameAndColumns)
{
    EXPECT_EQ(GetSampleCupCount(1), 2);
    EXPECT_EQ(GetSampleCupCount(10), 3);
    EXPECT_EQ(GetDefaultCupName(1, 0).Text(), L"None");
    // Positions count from 0. With 2 cups the last is 1, so 2 gives an empty name; with 3 cups
    // position 2 still has one and 3 does not.
    EXPECT_TRUE(GetDefaultCupName(1, 2).IsEmpty());
    EXPECT_EQ(GetDefaultCupName(10, 2).Text(), CStr(23908u).Text());
    EXPECT_EQ(GetDefaultCupName(3, 1).Text(), CStr(23906u).Text());
    EXPECT_TRUE(GetDefaultCupName(10, 3).IsEmpty());
    // An unknown value gets the same placeholder text, 3433, as an unknown analysis type in the
    // report table.
    EXPECT_EQ(GetByteEnumText(4).Text(), CStr(3433u).Text());

    std::wstring const sCut = CStr(2557u).Text();
    // If this text were empty, the input below would hold nothing to cut out and the check would
    // prove nothing.
    ASSERT_FALSE(sCut.empty());
    // The first occurrence is removed and a later one stays: from A, cut, B, cut the result is A,
    // B, cut.
    EXPECT_EQ(GetReportHeaderAppName(CStr(L"A" + sCut + L"B" + sCut)).Text(), L"AB" + sCut);
    EXPECT_EQ(GetReportHeaderAppName(CStr(L"plain")).Text(), L"plain");

    // The option key is a program-wide setting, so both states are set here explicitly, and the
    // test ends with the key cleared.
    SetOptionKey(eOptionAsphalt);
    EXPECT_EQ(GetTabularColumnCount(), 10);
    ClearOptionKey(eOptionAsphalt);
    EXPECT_EQ(GetTabularColumnCount(), 7);
}

TEST(FoamGeometry4170, CylinderAndCubeOfSixSkins)
{
    NKyn::CSampleGeometry geometry;
    geometry.m_eComputeVolume = NKyn::CSampleGeometry::eFromShape;
    geometry.m_eShape = NKyn::CSampleGeometry::eCylinder;
    geometry.m_CylinderDiameter = DKynLength(2.0);
    geometry.m_CylinderLength = DKynLength(3.0);
    geometry.m_Pieces = UKynNumberOfPieces(1);
    geometry.m_CylinderSkins = UKynNumberOfSkins(0);
    SFoamGeometry g;
    // The computation takes pi from the structure it fills, so the caller has to set it before the
    // first call.
    g.m_dPi = 3.141592653589793;
    ComputeFoamCutSurface(geometry, g);
    // Radius 1 and length 3 give a volume of pi * 1 * 3 = 9.42478. The tolerance fits expected
    // values rounded to five decimals.
    EXPECT_NEAR(g.m_dVolume, 9.42478, 5e-6);
    // Without skins the whole surface counts as cut: the side 2 * pi * 1 * 3 = 18.84956 and the
    // two ends 2 * pi = 6.28319 add up to 25.13274.
    EXPECT_NEAR(g.m_dCutArea, 25.13274, 5e-6);
    EXPECT_EQ(g.m_nPieces, 1);

    geometry.m_eShape = NKyn::CSampleGeometry::eCube;
    geometry.m_CubeSide = DKynLength(2.0);
    geometry.m_Pieces = UKynNumberOfPieces(3);
    geometry.m_CubeSkins = UKynNumberOfSkinsCube(6);
    // The same result structure is used again, so the cylinder's figures must be replaced and not
    // added to.
    ComputeFoamCutSurface(geometry, g);
    // Three cubes of side 2 give 3 * 8 = 24. The skins are counted per cube: six cover all its
    // faces, which leaves no cut area and no volume of cut cells.
    EXPECT_DOUBLE_EQ(g.m_dVolume, 24.0);
    EXPECT_DOUBLE_EQ(g.m_dCutArea, 0.0);
    EXPECT_DOUBLE_EQ(g.m_dCutCellVolume, 0.0);
}
