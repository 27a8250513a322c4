// The sample document base on real container files: the status and its attribute, the hub
// rules between an editor, a run and readers of one file, the open refusals, the sample-ID
// operations and the report of a sample without chosen reports.
#include "collecteddatabase.h"
#include "framehooks.h"
#include "logger.h"
#include "optionkeys.h"
#include "reportdelivery.h"
#include "reportdest.h"
#include "reportitem.h"
#include "samplebase.h"
#include "samplefamily4170.h"
#include "sampleinformation.h"
#include "samplelog.h"
#include "subsetfactory.h"
#include "subsetfile.h"
#include "tempdir.h"
#include "textdocument.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Drives a sample document base against real container files in a temporary folder. MakeSample
// saves a file through an editing document and stamps attribute 3, and the tests then open
// documents on that file through one CFileManager, so that they meet as clients of the same hub.
// Status changes, status queries and open refusals pass between them there, and the results are
// read back from the documents, from the root file's attributes or through a fresh CSubsetFile.
// User messages are read from the pending list of a logger the fixture swaps in. Option keys, the
// document file manager and the kept report deliveries outlive a single call, so the order in
// which a test sets and clears them matters.
class CTestInfo : public CSampleInformationBase
{
public:
    using CSampleInformationBase::CSampleInformationBase;
    std::int16_t GetSubsetId() override { return 1402; }
};

// Counts the destructor runs of CTestSample and its derived classes. MakeSample destroys a
// document too, so a test sets this to zero right before the call whose deletions it wants to
// count.
int g_nDeleted = 0;

// A sample document of the test: its information, collected data and log.
class CTestSample : public CSampleBase
{
public:
    // Both parts get the document's pointer while it is still unloaded, so nothing may be read
    // through them before the constructor's body runs.
    CTestSample(CFileManager* pHub, CFileSpec const& path, int iMode)
        : CSampleBase(pHub, path, iMode), m_Info(this), m_Data(this)
    {
        // Loading waits for the body because the overrides below hand out m_Info and m_Data, which
        // exist only now, and because a virtual call made in the base constructor would not reach
        // this class. The document loads first, then its parts, and the log is made last.
        ConnectAndLoad();
        m_Info.ConnectAndLoad();
        m_Data.ConnectAndLoad();
        CreateSampleLog();
    }
    ~CTestSample() override { ++g_nDeleted; }

    std::int16_t GetSubsetId() override { return 1401; }
    CSampleInformationBase* GetSampleInformation() override { return &m_Info; }
    CSampleInformationBase const* GetSampleInformation() const override { return &m_Info; }
    CollectedDataBase* GetCollectedData() override { return &m_Data; }
    CollectedDataBase const* GetCollectedData() const override { return &m_Data; }
    // Writes the data segment alone, without the document's own segment or the information that
    // WriteSegment also covers.
    std::int16_t SaveCollectedData(CSubsetFile* pFile) override
    {
        return m_Data.WriteSegment(pFile);
    }
    void BuildNewSampleId(NewSampleIDControl&, CFileSpec const&, CFileSpec const&) override {}
    std::int16_t WriteSegment(CSubsetFile* pFile) override
    {
        // The qualified call runs the CCoordSubset version itself rather than coming back here
        // through the virtual call. The chain stops at the first segment that returns 0, so later
        // ones are not attempted, and CSampleBase's part is written only after these three have
        // succeeded.
        bool const fOk = CCoordSubset::WriteSegment(pFile) != 0 &&
                         m_Info.WriteSegment(pFile) != 0 && m_Data.WriteSegment(pFile) != 0;
        return fOk && CSampleBase::WriteSegment(pFile) != 0 ? 1 : 0;
    }

    CTestInfo m_Info;
    CollectedDataBase m_Data;
};

// A sample with one chosen report, which GenerateReports makes when m_fMakes is set.
class CReportingSample : public CTestSample
{
public:
    using CTestSample::CTestSample;
    // A count of one takes the sample past the "no report chosen" message that a plain CTestSample
    // gets from ReportSample.
    int GetSelectedReportCount() override { return 1; }
    // Notes fMayAsk before looking at ms_fMakes, so the value is known even when the model stays
    // empty. An empty model is what leads the caller to the eTextNoReportMade message.
    void GenerateReports(CReportModel& model, bool fMayAsk) override
    {
        ms_fAskedMayAsk = fMayAsk;
        if (ms_fMakes)
            model.AddReportType(CStr(L"Summary"));
    }
    // Static because ReportSampleFile has the sample made from a path and the test never holds the
    // object. The values stay from one test to the next, so a test sets them before it relies on
    // them.
    static inline bool ms_fMakes = true;
    static inline bool ms_fAskedMayAsk = false;
};

// A sample whose user declines to choose reports.
class CDecliningSample : public CTestSample
{
public:
    using CTestSample::CTestSample;
    bool ChooseReports() override { return false; }
};

// A sample whose methods always apply.
class CMethodTakingSample : public CTestSample
{
public:
    using CTestSample::CTestSample;
    // A nonzero result lets ApplyMethodFile go on to the identifier settings. The inherited
    // version refuses the test's method file, which is never created.
    int ApplyMethod(CFileSpec const&, bool) override { return 1; }
};

// Has the form RegisterSubsetClass takes for making a document from a path and a mode. The hub
// comes from GetDocumentFileManager, so SetDocumentFileManager must be called before a report
// opens a file this way. The caller owns the new object.
CCoordSubset* MakeReportingSample(CFileSpec const& path, int iMode)
{
    return new CReportingSample(GetDocumentFileManager(), path, iMode);
}

// A bare hub client that holds no document. It gives each request the answer the test has set and
// keeps only the kind of the latest notification, with -1 until one arrives.
class CAnswering : public CBaseVXI
{
public:
    explicit CAnswering(Hub* pHub) : CBaseVXI(pHub) {}
    void OnNotify(SSubsetKey const&, CBaseRequest& n) override { m_lLastNotified = n.m_lKind; }
    int OnRequest(SSubsetKey const&, CBaseRequest&) override { return m_iAnswer; }
    int m_iAnswer = CBaseRequest::eNotConcerned;
    std::int32_t m_lLastNotified = -1;
};

class SampleBaseTest : public ::testing::Test
{
protected:
    // SetInstance hands back the logger it replaces, and the destructor puts that one back, so the
    // messages of one test are not counted in the next.
    SampleBaseTest() : m_pOldLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        g_nDeleted = 0;
    }
    ~SampleBaseTest() override { CLogger::SetInstance(m_pOldLogger); }

    CFileSpec Path(std::wstring const& s) const { return CFileSpec(CStr(m_Dir.Folder() + s)); }
    // A saved sample file with status attribute sStatus (none when null).
    CFileSpec MakeSample(std::wstring const& sName, wchar_t const* pszStatus)
    {
        CFileSpec const path = Path(sName);
        // This editor lives only until the return. If it stayed on the hub, the next editor of the
        // file would be refused.
        CTestSample sample(&m_Manager, path, CCoordSubset::eModeEdit);
        EXPECT_NE(sample.Save(CFileSpec()), 0);
        // Save writes attribute 3 itself, so the wanted text is set only afterwards. A null status
        // is written as an empty string.
        sample.GetRootFile()->SetAttribute(3, CStr(pszStatus ? pszStatus : L""));
        // The attribute was changed after the save, so it needs a commit of its own to be in the
        // file when the next document opens it.
        sample.GetRootFile()->Commit();
        return path;
    }
    CStr Attribute3(CFileSpec const& path)
    {
        // Opened without a hub, so the text comes from the file itself and not from a document
        // that may still have a status of its own.
        CSubsetFile file(nullptr, path, SSubsetKey{}, 3);
        return file.GetAttribute(3);
    }
    // Copies the texts, so a list taken earlier is not changed by later messages. Nothing is
    // removed from the logger, which is why tests compare the count before and after a call.
    std::vector<std::wstring> Messages() const
    {
        std::vector<std::wstring> v;
        for (SPendingMessage const& m : CLogger::Instance().GetPending())
            v.push_back(m.m_sText.Text());
        return v;
    }

    // Declared before the manager and so destroyed after it: the folder is still there while the
    // manager goes.
    CTempDir m_Dir;
    CFileManager m_Manager{CStr(L"4175"), true};
    std::shared_ptr<CLogger> m_pOldLogger;
};
} // namespace

// The number at the start of the text decides and what follows it is ignored, so "2abc" gives 2.
// Text without a leading number, an empty text and zero all give 8.
TEST_F(SampleBaseTest, TheStatusComesFromAttributeThreeAndDefaultsToEight)
{
    struct
    {
        wchar_t const* m_pszAttribute;
        std::uint16_t m_uStatus;
    } const aCases[] = {{nullptr, 8}, {L"0", 8},    {L"", 8},  {L"x1", 8},
                        {L"1", 1},    {L"2abc", 2}, {L"4", 4}, {L"8", 8}};
    int n = 0;
    for (auto const& c : aCases)
    {
        // Each case has a file of its own, s0.SMP to s7.SMP, so no case sees the attribute of the
        // one before.
        CFileSpec const path = MakeSample(L"s" + std::to_wstring(n++) + L".SMP", c.m_pszAttribute);
        CTestSample sample(&m_Manager, path, CCoordSubset::eModeReadOnly);
        EXPECT_EQ(sample.GetStatus(), c.m_uStatus) << (c.m_pszAttribute ? c.m_pszAttribute : L"-");
    }
}

TEST_F(SampleBaseTest, AStatusNotSavedInPlaceGoesBackWhenTheDocumentGoes)
{
    CFileSpec const path = MakeSample(L"a.SMP", nullptr);
    {
        CTestSample sample(&m_Manager, path, CCoordSubset::eModeEdit);
        sample.SetStatus(CSampleBase::eStatusAnalysing);
        // SetStatus changes the attribute of the open root file at once, before any save. The
        // replaced value, here 8, is kept as the stored status so that it can be put back.
        EXPECT_EQ(sample.GetRootFile()->GetAttribute(3).Text(), L"2");
        EXPECT_EQ(sample.GetStoredStatus(), 8);
    }
    // Read only after the block has closed, because the document's destructor is what puts the 8
    // back.
    EXPECT_EQ(Attribute3(path).Text(), L"8");
    {
        CTestSample sample(&m_Manager, path, CCoordSubset::eModeEdit);
        sample.SetStatus(CSampleBase::eStatusAnalysing);
        ASSERT_NE(sample.Save(CFileSpec()), 0);
        // Zero means there is nothing to put back: the save has made status 2 the file's own, and
        // the destructor leaves it alone.
        EXPECT_EQ(sample.GetStoredStatus(), 0);
    }
    EXPECT_EQ(Attribute3(path).Text(), L"2");
    CTestSample reopened(&m_Manager, path, CCoordSubset::eModeReadOnly);
    EXPECT_EQ(reopened.GetStatus(), 2);
}

// The hub's answer decides only about the file. A refusal leaves attribute 3 at 8, while an
// acceptance, or no client being concerned, lets the 2 be written.
TEST_F(SampleBaseTest, ARunWritesItsStatusOnlyWhenTheOthersDoNotRefuse)
{
    struct
    {
        int m_iAnswer;
        wchar_t const* m_pszAttribute;
    } const aCases[] = {{CBaseRequest::eRefuse, L"8"},
                        {CBaseRequest::eAccept, L"2"},
                        {CBaseRequest::eNotConcerned, L"2"}};
    int n = 0;
    for (auto const& c : aCases)
    {
        CFileSpec const path = MakeSample(L"r" + std::to_wstring(n++) + L".SMP", L"8");
        CTestSample run(&m_Manager, path, CSampleBase::eModeRun);
        ASSERT_TRUE(run.IsLoaded());
        // Joins after the run has opened, so its answer cannot influence the opening, only the
        // status change that follows.
        CAnswering other(&m_Manager);
        m_Manager.Connect(&other, 0, path.GetPath(), 1);
        other.m_iAnswer = c.m_iAnswer;
        run.SetStatus(CSampleBase::eStatusAnalysing);
        // The run's own status becomes 2 in all three cases, even when the attribute is not
        // written.
        EXPECT_EQ(run.GetStatus(), 2);
        EXPECT_EQ(run.GetRootFile()->GetAttribute(3).Text(), c.m_pszAttribute) << c.m_iAnswer;
    }
}

TEST_F(SampleBaseTest, AnEditorGivesARunItsStatusAndTellsTheOthers)
{
    CFileSpec const path = MakeSample(L"e.SMP", L"8");
    CTestSample editor(&m_Manager, path, CCoordSubset::eModeEdit);
    editor.SetInEditor(true); // its frame shows it
    // Opens only because the editor is already marked as shown in a frame. Without that mark the
    // editor would refuse the run.
    CTestSample run(&m_Manager, path, CSampleBase::eModeRun);
    ASSERT_TRUE(run.IsLoaded());
    CAnswering watcher(&m_Manager);
    m_Manager.Connect(&watcher, 0, path.GetPath(), 1);

    // Set on the run alone. The change reaches the editor through the hub, the editor takes it
    // over, and the watcher then gets the broadcast.
    run.SetStatus(CSampleBase::eStatusAnalysing);
    EXPECT_EQ(editor.GetStatus(), 2);
    EXPECT_EQ(watcher.m_lLastNotified, CSampleBase::eKindStatusBroadcast);

    CodeRequest query(1, CSampleBase::eKindStatusQuery);
    // The query goes out with the run as the asking client, and the status comes back in m_lCode,
    // here the 2 set above.
    EXPECT_EQ(m_Manager.Request(&run, run.GetRootKey(), query), CBaseRequest::eAccept);
    EXPECT_EQ(query.m_lCode, 2);
}

TEST_F(SampleBaseTest, APassiveOrReadingClientIsNotConcernedByAStatusQuery)
{
    CFileSpec const path = MakeSample(L"p.SMP", L"4");
    for (int iMode : {int(CCoordSubset::eModePassive), int(CCoordSubset::eModeReadOnly)})
    {
        CTestSample sample(&m_Manager, path, iMode);
        ASSERT_TRUE(sample.IsLoaded()) << iMode;
        CodeRequest query(1, CSampleBase::eKindStatusQuery);
        // 77 is no status in use here, so finding it unchanged shows that the sample did not write
        // an answer into the query.
        query.m_lCode = 77;
        // Called on the sample directly and not through the hub, so the answer is this one
        // client's own.
        EXPECT_EQ(sample.OnRequest(sample.GetRootKey(), query), CBaseRequest::eNotConcerned);
        EXPECT_EQ(query.m_lCode, 77);
        // A change to 1 must be ignored in the same way, which leaves the status at the 4 read
        // from the file.
        CodeRequest change(1, CSampleBase::eKindStatusChange);
        change.m_lCode = 1;
        EXPECT_EQ(sample.OnRequest(sample.GetRootKey(), change), CBaseRequest::eNotConcerned);
        EXPECT_EQ(sample.GetStatus(), 4);
    }
}

TEST_F(SampleBaseTest, RunsAndFurtherModesOpenBesideAnEditorOnlyWhileItsFrameShowsIt)
{
    struct
    {
        int m_iMode;
        bool m_fFrame;
        bool m_fOpens;
        unsigned int m_uiText;
    } const aCases[] = {
        {CSampleBase::eModeRun, false, false, CSampleBase::eTextOpenRefusedRun},
        {CSampleBase::eModeRun, true, true, 0},
        {CSampleBase::eModeFurther, false, false, CSampleBase::eTextOpenRefusedRun},
        {CSampleBase::eModeFurther, true, true, 0},
    };
    CFileSpec const path = MakeSample(L"o.SMP", L"8");
    for (auto const& c : aCases)
    {
        CTestSample editor(&m_Manager, path, CCoordSubset::eModeEdit);
        // Must come before the second document is made, since the refusal is decided while that
        // document opens.
        editor.SetInEditor(c.m_fFrame);
        CTestSample other(&m_Manager, path, c.m_iMode);
        // A refused document is still a complete object. It reports IsLoaded as 0 and keeps the
        // reason in its open result, so the caller has to check before using it.
        EXPECT_EQ(other.IsLoaded() != 0, c.m_fOpens) << c.m_iMode << c.m_fFrame;
        EXPECT_EQ(other.HasOpenError(), !c.m_fOpens);
        if (!c.m_fOpens)
        {
            // The further mode gets the same code as a run. Only a second editor gets the editing
            // code, as checked after the loop.
            EXPECT_EQ(other.GetOpenResult().GetCode(), CSampleBase::eOpenRefusedRun);
            // ShowOpenError must add exactly one message. The count is taken here because earlier
            // cases leave theirs in the list.
            std::size_t const uiBefore = CLogger::Instance().GetPending().size();
            EXPECT_EQ(other.ShowOpenError(), 0);
            EXPECT_EQ(CLogger::Instance().GetPending().size(), uiBefore + 1);
        }
    }
    // A second editor is refused by the first, with the editing code.
    CTestSample editor(&m_Manager, path, CCoordSubset::eModeEdit);
    // The first editor has not been marked as shown in a frame. The refusal carries
    // eOpenRefusedEdit, so a caller can tell a file being edited from one closed to a run.
    CTestSample second(&m_Manager, path, CCoordSubset::eModeEdit);
    EXPECT_FALSE(second.IsLoaded());
    EXPECT_EQ(second.GetOpenResult().GetCode(), CSampleBase::eOpenRefusedEdit);
}

TEST_F(SampleBaseTest, SavingWritesTheSampleAttributes)
{
    CFileSpec const path = Path(L"n.SMP");
    {
        CTestSample sample(&m_Manager, path, CCoordSubset::eModeEdit);
        sample.Clear();
        sample.SetTitle(CStr(L"Quartz 7"));
        sample.m_Info.m_sMethod = CStr(L"Method A");
        ASSERT_NE(sample.Save(CFileSpec()), 0);
    }
    // Read through a separate file object after the document has gone, so that only what reached
    // the container counts. Attribute 4 holds the title and attribute 9 the method name, and
    // attribute 3 is 8 although the test sets no status.
    CSubsetFile file(nullptr, path, SSubsetKey{}, 3);
    EXPECT_EQ(file.GetAttribute(1).Text(), L"V01.00");
    EXPECT_EQ(file.GetAttribute(2).Text(), L"Sample");
    EXPECT_EQ(file.GetAttribute(3).Text(), L"8");
    EXPECT_EQ(file.GetAttribute(4).Text(), L"Quartz 7");
    EXPECT_EQ(file.GetAttribute(9).Text(), L"Method A");
    EXPECT_EQ(file.GetSegmentLength(1401), 1u); // the document's own segment: a version byte
}

TEST_F(SampleBaseTest, MakeUniqueFileNameKeepsAFreeNameAndSkipsTakenOnes)
{
    CTestSample counter(&m_Manager, Path(L"default.SMP"), CCoordSubset::eModeEdit);
    // The tildes set the width of the number and the "$" in the file name template stands for the
    // ID built from it. With sequence 4, "~~~" gives "004" and "S$" gives "S004".
    counter.GetSampleIdControl().m_sIdTemplate = CStr(L"~~~");
    counter.GetSampleIdControl().m_sFileNameTemplate = CStr(L"S$");
    counter.GetSampleIdControl().m_nSequence = 4;

    CFileSpec spec = Path(L"x.SMP");
    // Returns the sequence number it settled on and changes only the name in spec. The ".SMP"
    // extension is kept.
    EXPECT_EQ(CSampleBase::MakeUniqueFileName(spec, &counter, &counter), 4u);
    EXPECT_EQ(spec.GetName().Text(), L"S004");
    EXPECT_EQ(spec.GetExtension().Text(), L".SMP");

    // With S004 and S005 on disk the search passes 4 and 5 and stops at 6, giving "S006".
    MakeSample(L"S004.SMP", L"8");
    MakeSample(L"S005.SMP", L"8");
    EXPECT_EQ(CSampleBase::MakeUniqueFileName(spec, &counter, &counter), 6u);
    EXPECT_EQ(spec.GetName().Text(), L"S006");
}

TEST_F(SampleBaseTest, ASampleWithoutChosenReportsIsToldAndDeleted)
{
    CFileSpec const path = MakeSample(L"rep.SMP", L"1");
    auto* pSample = new CTestSample(&m_Manager, path, CCoordSubset::eModeReadOnly);
    g_nDeleted = 0;
    std::size_t const uiBefore = Messages().size();
    CReportDest destination;
    // ReportSample takes ownership and deletes the sample even when it makes no report, so pSample
    // must not be used after this call.
    CSampleBase::ReportSample(pSample, destination, false);
    EXPECT_EQ(g_nDeleted, 1);
    ASSERT_EQ(Messages().size(), uiBefore + 1);
    // The message carries the file name alone and not the whole path.
    EXPECT_EQ(Messages().back(),
              CStr(FormatFromStringId(CSampleBase::eTextNoReportChosen) % L"rep.SMP").Text());

    // Asked first and declined: deleted without a word.
    auto* pDeclining = new CDecliningSample(&m_Manager, path, CCoordSubset::eModeReadOnly);
    g_nDeleted = 0;
    // Counted after the sample is made, so only messages from ReportSample itself can make a
    // difference.
    std::size_t const uiOpened = Messages().size();
    // With true as the last argument ChooseReports is asked first, and its false ends the call
    // before the message about missing reports.
    CSampleBase::ReportSample(pDeclining, destination, true);
    EXPECT_EQ(g_nDeleted, 1);
    EXPECT_EQ(Messages().size(), uiOpened);
}

TEST_F(SampleBaseTest, TheLogTakesEventsAndSignInAlsoLogsThem)
{
    CTestSample sample(&m_Manager, Path(L"log.SMP"), CCoordSubset::eModeEdit);
    ASSERT_TRUE(sample.GetSampleLog());
    EXPECT_TRUE(sample.LogEvent(SDateTime(), CStr(L"opened")));
    // An event without text is refused and not stored, so the log still holds one item afterwards.
    EXPECT_FALSE(sample.LogEvent(SDateTime(), CStr()));
    EXPECT_EQ(sample.GetSampleLog()->GetItemCount(), 1u);

    std::size_t const uiBefore = Messages().size();
    // The key applies beyond this sample, so it is cleared right after the one call that needs it
    // and before the checks, which could end the test early.
    SetOptionKey(eOptionSignIn);
    EXPECT_TRUE(sample.LogEvent(SDateTime(), CStr(L"changed")));
    ClearOptionKey(eOptionSignIn);
    std::vector<std::wstring> const messages = Messages();
    ASSERT_EQ(messages.size(), uiBefore + 1);
    // Only the end of the message is compared, because other text may stand before the colon.
    EXPECT_NE(messages.back().find(L": changed"), std::wstring::npos);
}

// Only one sample's report to the screen at the user's command may ask about its scripts.
TEST_F(SampleBaseTest, OnlyAReportToTheScreenAtTheUsersCommandMayAsk)
{
    // ReportSampleFile gets only a path, so the class is found by the subset ID in the file. 1401
    // is the ID CTestSample returns, and registering it here makes the opened document a
    // CReportingSample.
    RegisterSubsetClass(1401, &MakeReportingSample, 3);
    SetDocumentFileManager(&m_Manager);
    CFileSpec const path = MakeSample(L"asked.SMP", L"2");
    struct SCase
    {
        CReportDest::EReportDestKind m_eKind;
        bool m_fAtCommand;
        bool m_fMayAsk;
    };
    for (SCase const& c : {SCase{CReportDest::eDestScreen, true, true},
                           SCase{CReportDest::eDestScreen, false, false},
                           SCase{CReportDest::eDestPrinter, true, false},
                           SCase{CReportDest::eDestFile, true, false}})
    {
        CReportDest destination;
        destination.m_eDestKind = c.m_eKind;
        CReportingSample::ms_fMakes = true;
        // Set to the opposite of the expected value, so a case in which GenerateReports is never
        // called fails instead of passing on an old value.
        CReportingSample::ms_fAskedMayAsk = !c.m_fMayAsk;
        CSampleBase::ReportSampleFile(path, destination, false, c.m_fAtCommand);
        EXPECT_EQ(CReportingSample::ms_fAskedMayAsk, c.m_fMayAsk)
            << c.m_eKind << " " << c.m_fAtCommand;
    }
    // Finished reports stay in the kept delivery after the test, and a later test that counts them
    // must not find these.
    GetKeptReportDelivery().m_Deliveries.clear();
}

TEST_F(SampleBaseTest, AChosenReportGoesToTheDestinationAndAnEmptyOneIsShown)
{
    RegisterSubsetClass(1401, &MakeReportingSample, 3);
    SetDocumentFileManager(&m_Manager);
    // The sizes checked below are totals, so the list has to start empty.
    GetKeptReportDelivery().m_Deliveries.clear();
    CFileSpec const path = MakeSample(L"chosen.SMP", L"2");
    CReportDest destination;

    CReportingSample::ms_fMakes = true;
    CSampleBase::ReportSampleFile(path, destination, false);
    ASSERT_EQ(GetKeptReportDelivery().m_Deliveries.size(), 1u);
    CReportModel const& model = *GetKeptReportDelivery().m_Deliveries[0].m_pModel;
    // The title is the report text followed by the path in its compact form for 54 characters, so
    // a long path may appear shortened.
    EXPECT_EQ(model.GetTitle().Text(),
              CStr(CSampleBase::eTextSampleReport).Text() + path.GetCompactText(54).Text());
    // Status 2 alone does not make the report preliminary. The sign-in key has to be set as well.
    EXPECT_FALSE(model.IsPreliminary());

    // Sign-in marks the report of a sample being analysed as provisional.
    SetOptionKey(eOptionSignIn);
    CSampleBase::ReportSampleFile(path, destination, false);
    ClearOptionKey(eOptionSignIn);
    ASSERT_EQ(GetKeptReportDelivery().m_Deliveries.size(), 2u);
    EXPECT_TRUE(GetKeptReportDelivery().m_Deliveries[1].m_pModel->IsPreliminary());

    CReportingSample::ms_fMakes = false;
    // GenerateReports adds no report type this time, so nothing is delivered and the count stays
    // at 2. The message names the whole path, unlike the one for a file that is no sample.
    CSampleBase::ReportSampleFile(path, destination, false);
    EXPECT_EQ(GetKeptReportDelivery().m_Deliveries.size(), 2u);
    EXPECT_EQ(
        Messages().back(),
        CStr(FormatFromStringId(CSampleBase::eTextNoReportMade) % path.GetPath().Text()).Text());

    // A file that opens as no sample is told too.
    CSampleBase::ReportSampleFile(Path(L"missing.SMP"), destination, false);
    EXPECT_EQ(Messages().back(),
              CStr(FormatFromStringId(CSampleBase::eTextNotASample) % L"missing.SMP").Text());
    GetKeptReportDelivery().m_Deliveries.clear();
    // The manager belongs to this fixture and goes with it, so the global pointer to it is taken
    // back first.
    SetDocumentFileManager(nullptr);
}

TEST_F(SampleBaseTest, TheSequenceReplacesThePlaceholderOfTheFirstThreeFieldsOnly)
{
    CTestSample sample(&m_Manager, Path(L"id.SMP"), CCoordSubset::eModeEdit);
    // Four tildes give four digits, so sequence 42 becomes "AB0042".
    sample.GetSampleIdControl().m_sIdTemplate = CStr(L"AB~~~~");
    sample.GetSampleIdControl().m_nSequence = 42;
    CSampleInformationBase& info = sample.m_Info;
    info.m_sInfoValue1 = CStr(L"$");
    // Each "$" in a field is replaced, not just the first, so this becomes "xAB0042yAB0042".
    info.m_sInfoValue2 = CStr(L"x$y$");
    info.m_sInfoValue3 = CStr(L"none");
    info.m_sInfoValue4 = CStr(L"$");
    sample.ApplySequenceId(CStr());
    EXPECT_EQ(info.m_sInfoValue1.Text(), L"AB0042");
    EXPECT_EQ(info.m_sInfoValue2.Text(), L"xAB0042yAB0042");
    EXPECT_EQ(info.m_sInfoValue3.Text(), L"none");
    EXPECT_EQ(info.m_sInfoValue4.Text(), L"$");

    info.m_sInfoValue3 = CStr(L"$");
    // A text passed in takes the place of the ID built from the template. Only the third field
    // still holds a "$", so it is the one that changes.
    sample.ApplySequenceId(CStr(L"typed"));
    EXPECT_EQ(info.m_sInfoValue3.Text(), L"typed");
}

TEST_F(SampleBaseTest, TheFrameReachesTheSampleThroughItsBase)
{
    CFrameSamples& samples = GetFrameSamples4170();
    CFileSpec const path = MakeSample(L"frame.SMP", L"4");
    CTestSample sample(&m_Manager, path, CCoordSubset::eModeEdit);
    EXPECT_TRUE(samples.IsSample(sample));
    EXPECT_EQ(samples.GetStatus(sample), 4);
    EXPECT_TRUE(samples.LogEvent(sample, CStr(L"saved"), 1000000));
    EXPECT_FALSE(samples.LogEvent(sample, CStr(), 1000000));
    EXPECT_EQ(sample.GetSampleLog()->GetItemCount(), 1u);
    EXPECT_TRUE(samples.GetOwnFolder(sample).IsEmpty());

    // The placeholder works in the title too: with "~~~" and sequence 7 it becomes "Basalt 007",
    // which the frame then also offers as the default name.
    sample.SetTitle(CStr(L"Basalt $"));
    sample.GetSampleIdControl().m_sIdTemplate = CStr(L"~~~");
    sample.GetSampleIdControl().m_nSequence = 7;
    samples.ApplySequenceId(sample, CStr());
    EXPECT_EQ(samples.GetSampleTitle(sample).Text(), L"Basalt 007");
    EXPECT_EQ(samples.GetDefaultName(sample).Text(), L"Basalt 007");
    samples.ResetSampleIdControl(sample);
    EXPECT_EQ(sample.GetSampleIdControl().m_nSequence, 0u);

    // Has the same subset ID, 1401, as the sample, so IsSample cannot go by the ID. A document
    // that is no sample is turned down by LogEvent as well.
    CTextDocument other(1401, &m_Manager, Path(L"plain.SMP"), CCoordSubset::eModeEdit);
    EXPECT_FALSE(samples.IsSample(other));
    EXPECT_FALSE(samples.LogEvent(other, CStr(L"x"), 0));
}

TEST_F(SampleBaseTest, AMethodFileGivesTheSampleItsIdentifierSettings)
{
    CFileSpec const method = Path(L"m.MTH");
    CTestSample refusing(&m_Manager, Path(L"r.SMP"), CCoordSubset::eModeEdit);
    refusing.SetTitle(CStr(L"$"));
    // The method is refused before anything is taken from it, so the title keeps its bare
    // placeholder.
    EXPECT_FALSE(refusing.ApplyMethodFile(method, true));
    EXPECT_EQ(refusing.GetTitle().Text(), L"$");

    CMethodTakingSample sample(&m_Manager, Path(L"t.SMP"), CCoordSubset::eModeEdit);
    sample.SetTitle(CStr(L"$"));
    EXPECT_TRUE(sample.ApplyMethodFile(method, true));
    // Once the method is accepted, the identifier control has a sequence for this method file, and
    // the "$" of the title has been replaced by the ID built from it.
    EXPECT_TRUE(sample.GetSampleIdControl().HasSequenceFor(method));
    EXPECT_EQ(sample.GetTitle(), sample.GetSampleIdControl().BuildSampleId());
}

TEST_F(SampleBaseTest, ARunSavesItsCollectedDataInPlaceAndAnEditorOfAReadOnlyFileNone)
{
    CFileSpec const path = MakeSample(L"run.SMP", L"2");
    {
        CTestSample run(&m_Manager, path, CSampleBase::eModeRun);
        run.m_Data.SetSerial(CStr(L"R-7"));
        run.SetSecondText(CStr(L"operator")); // the wizard's stamp of the signed-in user
        // An empty file spec means saving in place. The run may do so and writes the collected
        // data set above.
        EXPECT_NE(run.Save(CFileSpec()), 0);
        EXPECT_EQ(run.OpenEditor(), nullptr); // a run's copy is not edited
    }
    // Opened after the run has gone, so the serial and the user come from the file. The text given
    // to SetSecondText comes back as the data's user.
    CTestSample reader(&m_Manager, path, CCoordSubset::eModeReadOnly);
    EXPECT_EQ(reader.m_Data.GetSerial().Text(), L"R-7");
    EXPECT_EQ(reader.m_Data.GetUser().Text(), L"operator");
    // A read-only document returns 0 from both Save and CommitIfWritable, so a caller has to look
    // at the result.
    EXPECT_EQ(reader.Save(CFileSpec()), 0);
    EXPECT_EQ(reader.CommitIfWritable(), 0);
}

TEST(SampleBaseHeading, IsABoldTextItemLinkedBelowThePreviousItem)
{
    CReportModel model;
    CReportTypeData* pType = model.AddReportType(CStr(L"Export"));
    // The first argument is a string ID, whose text becomes the heading. With no previous item the
    // heading links to nothing, which shows as a negative link ID.
    CReportDataItemBase* pFirst = CSampleBase::AddHeading(1821, model, *pType, nullptr);
    CReportDataItemBase* pSecond = CSampleBase::AddHeading(1835, model, *pType, pFirst);
    auto const* pText = dynamic_cast<CReportTextData const*>(pSecond);
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->GetText(), CStr(1835u));
    EXPECT_EQ(pText->GetFont().m_nSize, 18);
    EXPECT_NE(pText->GetFont().m_byEffects & SRptFont::eBold, 0);
    EXPECT_EQ(pText->GetFont().m_bUseStyle, 0);
    EXPECT_EQ(pText->m_byFlags, 1);
    EXPECT_EQ(pText->GetRect().m_left, 30);
    EXPECT_EQ(pText->GetRect().m_right, 775);
    EXPECT_EQ(pText->GetRect().m_bottom, 20);
    EXPECT_LT(pFirst->m_anLinkId[0], 0); // at the top
    // The link names the previous item by its ID and has the value 6, so the second heading's
    // place follows from the first. Its own rectangle gives only the sides and the height.
    EXPECT_EQ(pSecond->m_anLinkId[0], static_cast<std::int32_t>(pFirst->GetId()));
    EXPECT_EQ(pSecond->m_anLinkValue[0], 6);
    EXPECT_EQ(pType->GetItems().size(), 2u);
}

TEST_F(SampleBaseTest, AnEditorThatGoesLeavesTheStatusARunGaveIt)
{
    CFileSpec const path = MakeSample(L"kept.SMP", L"8");
    {
        // Held by pointer so that the editor can go while the run still has the file open.
        auto pEditor = std::make_unique<CTestSample>(&m_Manager, path, CCoordSubset::eModeEdit);
        pEditor->SetInEditor(true);
        CTestSample run(&m_Manager, path, CSampleBase::eModeRun);
        run.SetStatus(CSampleBase::eStatusAnalysing);
        ASSERT_NE(run.Save(CFileSpec()), 0);
        // The run's save leaves the editor with nothing to put back. Otherwise its destructor
        // would write the old 8 over the status the run has saved.
        EXPECT_EQ(pEditor->GetStoredStatus(), 0);
        pEditor.reset();
        // Checked while the run is still open, and once more from the file after both documents
        // have gone.
        EXPECT_EQ(run.GetRootFile()->GetAttribute(3).Text(), L"2");
    }
    EXPECT_EQ(Attribute3(path).Text(), L"2");
}
