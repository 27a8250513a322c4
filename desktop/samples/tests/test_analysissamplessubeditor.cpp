// The samples sub-editor on a test view of two slots, on real sample and method files: when
// several files may be chosen, which removed or replaced samples lose their file (only those
// the sub-editor made from a method and that hold no results), the temporary method going
// with the last sample, and the saves that move a waiting slot's saved path.
#include "analysissamplessubeditor.h"
#include "appmainwnd.h"
#include "defaults.h"
#include "dialogfont.h"
#include "formdialog.h"
#include "framehooks.h"
#include "mainframebase.h"
#include "resources.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "samplefiles4170test.h"
#include "sampleinfo4170.h"
#include "subsetfile.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

SDialogResource const* FindDialogResourceSamplesFixture(unsigned int uiId);
SMenuResource const* FindMenuResourceSamplesFixture(unsigned int uiId);

namespace
{
// The template decides the mode: s_iMethodView puts the sub-editor into method mode, s_iMassView
// makes Open ask for the mass fields, and s_iComboView does neither.
constexpr int s_iMethodView = 910;
constexpr int s_iComboView = 911;
constexpr int s_iMassView = 912;

SDialogResource const* SamplesTestDialog(unsigned int uiId)
{
    // The fixture's dialogs come first and the program's own remain as the fallback, so the test
    // templates are found without hiding the dialogs under other ids.
    SDialogResource const* p = FindDialogResourceSamplesFixture(uiId);
    return p ? p : FindDialogResource(uiId);
}

// Notes what the sub-editor asks of the selection instead of running the file selector.
class CRecordingSamples : public CAnalysisSamplesData
{
public:
    CRecordingSamples() : CAnalysisSamplesData(1401, 2, 5, 8) {}
    bool ChooseSampleFiles(std::uint32_t f, bool fSeveral) override
    {
        // False answers like a selection that took nothing, so the slots stay unchanged and the
        // recorded requests, in the order of the calls, are the whole result.
        m_Asked.push_back({f, fSeveral});
        return false;
    }
    struct SAsked
    {
        std::uint32_t m_f;
        bool m_fSeveral;
        bool operator==(SAsked const&) const = default;
    };
    std::vector<SAsked> m_Asked;
};

class CTestSubEditor : public CAnalysisSamplesSubEditor
{
public:
    using CAnalysisSamplesSubEditor::CAnalysisSamplesSubEditor;
    std::uint16_t GetMethodDocType() override { return 1420; }
    // A slot waiting for the sample an editor window creates.
    void SetEditorPath(std::uint32_t i, CFileSpec const& path)
    {
        // Sets the path alone, with no window or file behind it. That is enough for the sub-editor
        // to count the slot as waiting; at() throws for an index outside the slots.
        m_Slots.at(i).m_EditorPath = path;
    }
};

class CSelectionView : public CVXFormDialog
{
public:
    CSelectionView(CWnd* pParent, int iTemplate) : CVXFormDialog(pParent, iTemplate) {}
};

class SamplesSubEditorTest : public CSampleFiles4170Test
{
protected:
    SamplesSubEditorTest()
    {
        CWinModel::SResourceSource source;
        source.m_pfnFindString = &FindResourceString;
        source.m_pfnFindDialog = &SamplesTestDialog;
        source.m_pfnFindMenu = &FindMenuResourceSamplesFixture;
        // The resource source has to be in place before the main frame and the views are created,
        // so that the templates of the test can be found through the model.
        m_model.SetResourceSource(source);
        m_pMain = std::make_unique<CMainFrameBase>(220, nullptr);
        EXPECT_TRUE(m_pMain->Create(m_model, SRect{0, 0, 900, 600}));
        SetAppMainWnd(m_pMain->GetSafeWnd());
        CDefaults::Instance().SetDataFolder(CStr(m_Dir.Folder()));
    }
    ~SamplesSubEditorTest() override
    {
        // m_pView is null when a test has already destroyed its view. The view goes before the
        // main frame it was created on; the data folder and the main window are settings outside
        // the fixture and are put back for the tests that follow.
        if (m_pView && m_pView->GetSafeWnd())
            m_model.DestroyWindow(m_pView->GetSafeWnd()->GetHandle());
        CDefaults::Instance().SetDataFolder(CStr());
        if (CWnd* pClient = m_pMain->GetMdiClient())
            m_model.DestroyWindow(pClient->GetHandle());
        SetAppMainWnd(nullptr);
        m_pMain.reset();
        ReleaseFonts();
    }

    CTestSubEditor& Open(int iTemplate)
    {
        m_pView = new CSelectionView(m_pMain->GetSafeWnd(), iTemplate);
        EXPECT_TRUE(m_pView->CreateModeless(m_pMain->GetSafeWnd()));
        // The slots belong to m_Data and not to the view, so a test that opens several views finds
        // what the previous one left there and has to empty it first.
        m_pSub = new CTestSubEditor(m_pView, &m_Data, nullptr, iTemplate == s_iMassView, false);
        return *m_pSub;
    }
    CFileSpec MakeSample(std::wstring const& sName)
    {
        CFileSpec const path = Path(sName);
        std::unique_ptr<CCoordSubset> pSample(CreateSample4170(path, CCoordSubset::eModeEdit));
        EXPECT_TRUE(pSample && pSample->Save(CFileSpec()) != 0);
        return path;
    }
    CFileSpec MakeMethod(std::wstring const& sName)
    {
        CFileSpec const path = Path(sName);
        std::unique_ptr<CCoordSubset> pMethod(
            CreateMethod4170(path, CCoordSubset::eModeEdit, false));
        EXPECT_TRUE(pMethod && pMethod->Save(CFileSpec()) != 0);
        return path;
    }
    bool IsEnabled(int iId) const
    {
        // A missing control gives false like a disabled one, so the tests also expect true for the
        // same id in another state.
        CWnd* pItem = m_pView->GetSafeWnd()->GetDlgItem(iId);
        return pItem && pItem->IsEnabled();
    }

    CWinModel m_model;
    std::unique_ptr<CMainFrameBase> m_pMain;
    CRecordingSamples m_Data;
    CSelectionView* m_pView = nullptr;
    CTestSubEditor* m_pSub = nullptr;
};
} // namespace

TEST_F(SamplesSubEditorTest, SeveralFilesAreOfferedOnlyFromTheFirstSlotAndWhileNoSlotWaits)
{
    CTestSubEditor& sub = Open(s_iComboView);
    sub.BrowseFrom(0);
    sub.BrowseFrom(1);
    // The sub-editor asks for several files from slot 1 as well as from slot 0; narrowing this by
    // slot is left to AllowsSeveral. A waiting slot already changes the request itself: slot 1 is
    // promised to an editor window, so slot 0 asks for one file.
    sub.SetEditorPath(1, Path(L"new.SMP"));
    sub.BrowseFrom(0);
    using SAsked = CRecordingSamples::SAsked;
    EXPECT_EQ(m_Data.m_Asked, (std::vector<SAsked>{{0, true}, {1, true}, {0, false}}));

    // The selection's own rule: several only asked for, from slot 0, with more than one slot.
    struct
    {
        std::uint32_t m_uSlots;
        std::uint32_t m_f;
        bool m_fAsked;
        bool m_fSeveral;
    } const aCases[] = {
        {2, 0, true, true}, {2, 1, true, false}, {2, 0, false, false}, {1, 0, true, false}};
    for (auto const& c : aCases)
    {
        CAnalysisSamplesData data(1401, c.m_uSlots, 5, 8);
        EXPECT_EQ(data.AllowsSeveral(c.m_f, c.m_fAsked), c.m_fSeveral)
            << c.m_uSlots << " " << c.m_f << " " << c.m_fAsked;
    }
}

// A person's click fires on the button's field, not on the view: each slot's Browse asks.
TEST_F(SamplesSubEditorTest, AClickOnASlotsBrowseButtonAsksForItsFiles)
{
    Open(s_iComboView);
    // The field ids are eBrowseId plus the slot. Slot 1 is clicked before slot 0, so the recorded
    // order shows that the slot comes from the clicked field and not from a running count.
    for (int iId :
         {int(CAnalysisSamplesSubEditor::eBrowseId) + 1, int(CAnalysisSamplesSubEditor::eBrowseId)})
        m_pView->GetSafeWnd()->GetDlgItem(iId)->SendMessage(eBmClick);
    using SAsked = CRecordingSamples::SAsked;
    EXPECT_EQ(m_Data.m_Asked, (std::vector<SAsked>{{1, true}, {0, true}}));
}

TEST_F(SamplesSubEditorTest, ARemovedOrReplacedSampleLosesItsFileOnlyWhenMadeHereAndNotAnalysed)
{
    CFileSpec const method = MakeMethod(L"quartz.MTH");
    // Each of the later cases changes one thing against the first: the status, the origin or the
    // mode. The last shows that IsMadeHere is not enough for a deletion, because in method mode
    // the file stays although the sub-editor made it.
    struct
    {
        char const* m_pszName;
        int m_iTemplate;
        bool m_fOperatorFile;
        std::uint16_t m_uwStatus; // set before the removal
        bool m_fDeleted;
    } const aCases[] = {
        {"made from the method", s_iComboView, false, 8, true},
        {"made, but analysed since", s_iComboView, false, 1, false},
        {"chosen by the operator", s_iComboView, true, 8, false},
        {"made, in method mode", s_iMethodView, false, 8, false},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CTestSubEditor& sub = Open(c.m_iTemplate);
        EXPECT_EQ(sub.IsMethodMode(), c.m_iTemplate == s_iMethodView);
        if (c.m_fOperatorFile)
        {
            // The file goes into the slot past the sub-editor, which therefore needs a Refresh to
            // show the name and does not note the file as made here.
            ASSERT_TRUE(m_Data.SetSampleFile(0, MakeSample(L"operator.SMP")));
            sub.Refresh();
        }
        else
            ASSERT_TRUE(sub.CreateSamplesFromMethod(method));
        CFileSpec const file = m_Data.GetFileSpec(0);
        ASSERT_TRUE(file.FileExists());
        EXPECT_EQ(sub.IsMadeHere(file), !c.m_fOperatorFile);
        EXPECT_FALSE(sub.GetFileNameText(0).IsEmpty());
        if (c.m_uwStatus != 8)
        {
            m_Data.GetSample(0)->SetStatus(c.m_uwStatus);
            m_Data.GetSample(0)->Save(CFileSpec());
        }
        sub.RemoveSample(0);
        EXPECT_EQ(m_Data.GetSample(0), nullptr);
        EXPECT_TRUE(sub.GetFileNameText(0).IsEmpty());
        EXPECT_EQ(file.FileExists(), !c.m_fDeleted);
        // The method filled both slots and just slot 0 has been removed. m_Data serves the next
        // case too, so slot 1 must be emptied. Setting m_pView to null below keeps the fixture's
        // destructor from destroying this window again.
        sub.RemoveAll();
        m_model.DestroyWindow(m_pView->GetSafeWnd()->GetHandle());
        m_pView = nullptr;
    }
}

TEST_F(SamplesSubEditorTest, ChoosingAMethodAgainReplacesOnlyTheSamplesItMade)
{
    CFileSpec const method = MakeMethod(L"quartz.MTH");
    CTestSubEditor& sub = Open(s_iComboView);
    CFileSpec const chosen = MakeSample(L"operator.SMP");
    ASSERT_TRUE(sub.CreateSamplesFromMethod(method));
    CFileSpec const made = m_Data.GetFileSpec(0);
    // The operator puts an own file into slot 1 in place of the one made there.
    CFileSpec const replacedByOperator = m_Data.GetFileSpec(1);
    sub.RemoveSample(1);
    EXPECT_FALSE(replacedByOperator.FileExists());
    ASSERT_TRUE(m_Data.SetSampleFile(1, chosen));
    // Slot 0 holds a made sample and slot 1 the operator's. Both are replaced, but only the made
    // one may lose its file; operator.SMP gives up its slot and stays on disk.
    ASSERT_TRUE(sub.CreateSamplesFromMethod(method));
    EXPECT_TRUE(chosen.FileExists());
    EXPECT_FALSE(sub.IsMadeHere(chosen));
    // A new name may be the one a deleted sample had: then it is a new sample's file.
    std::vector<CFileSpec> const now = {m_Data.GetFileSpec(0), m_Data.GetFileSpec(1)};
    for (CFileSpec const& path : now)
    {
        EXPECT_TRUE(path.FileExists());
        EXPECT_TRUE(sub.IsMadeHere(path));
        EXPECT_NE(path, chosen);
    }
    EXPECT_TRUE(!made.FileExists() || made == now[0] || made == now[1]);
}

TEST_F(SamplesSubEditorTest, TheLastSampleRemovedInMethodModeTakesTheTemporaryMethodAlong)
{
    CFileSpec const method = MakeMethod(L"quartz.MTH");
    CTestSubEditor& sub = Open(s_iMethodView);
    EXPECT_FALSE(IsEnabled(806));
    EXPECT_FALSE(IsEnabled(807));
    ASSERT_TRUE(sub.CreateSamplesFromMethod(method));
    EXPECT_TRUE(m_Data.HasMethodFile());
    EXPECT_TRUE(IsEnabled(806));
    EXPECT_TRUE(IsEnabled(807));
    CFileSpec const temp = m_Data.GetMethodFile();

    // One sample is still there after this, so the temporary method has to stay. It goes with the
    // second removal, which also disables 806 and 807; quartz.MTH, the method that was chosen, is
    // not touched.
    sub.RemoveSample(0);
    EXPECT_TRUE(temp.FileExists());
    EXPECT_TRUE(IsEnabled(807));
    sub.RemoveSample(1);
    EXPECT_FALSE(temp.FileExists());
    EXPECT_EQ(sub.GetComboText(), CStr(1834u));
    EXPECT_FALSE(IsEnabled(806));
    EXPECT_FALSE(IsEnabled(807));
    EXPECT_TRUE(method.FileExists());
}

TEST_F(SamplesSubEditorTest, OnlyASaveUnderAnotherKindOfFileMovesTheWaitingSlotsSavedPath)
{
    CTestSubEditor& sub = Open(s_iComboView);
    CFileSpec const editing = Path(L"new.SMP");
    // The two cases that do not move come first: SetEditorPath leaves the saved path alone, so
    // after copy.TXT it would no longer be empty. In the last case copy.XLS replaces copy.TXT.
    struct
    {
        wchar_t const* m_pszSavedAs;
        bool m_fMoved;
    } const aCases[] = {
        {L"copy.SMP", false}, {L"copy.MTH", false}, {L"copy.TXT", true}, {L"copy.XLS", true}};
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszSavedAs);
        sub.SetEditorPath(0, editing);
        CFileSpec const target = Path(c.m_pszSavedAs);
        sub.OnSampleSavedAs(editing, target);
        EXPECT_EQ(sub.GetEditorPath(0).IsEmpty(), c.m_fMoved);
        EXPECT_EQ(sub.GetSavedPath(0), c.m_fMoved ? target : CFileSpec());
        EXPECT_TRUE(sub.GetEditorPath(1).IsEmpty());
    }
}

TEST_F(SamplesSubEditorTest, WithoutATitleFieldTheTitleStaysAndTheMassFieldsGoToTheSample)
{
    CFileSpec const path = MakeSample(L"titled.SMP");
    {
        // The block closes this document before SetSampleFile opens the same file, so the slot
        // reads the title and the 10.5 from disk.
        auto pSample = std::unique_ptr<CCoordSubset>(OpenDocumentFile(path, 4, 0));
        auto* p = dynamic_cast<NKyn::CSample4170*>(pSample.get());
        ASSERT_NE(p, nullptr);
        p->SetTitle(CStr(L"Quartz 7"));
        p->GetInfo().m_Mass.m_SampleMass.SetValue(10.5);
        ASSERT_NE(p->Save(CFileSpec()), 0);
    }
    ASSERT_TRUE(m_Data.SetSampleFile(0, path));
    CTestSubEditor& sub = Open(s_iMassView);
    EXPECT_EQ(sub.GetFileNameText(0), path.GetCompactText(54));
    // This template has no title field, so its text reads as empty. ValidateSlot must not take
    // that as the operator's input, or it would overwrite Quartz 7 with an empty title while
    // storing the 3.25.
    EXPECT_TRUE(sub.GetTitleText(0).IsEmpty());
    EXPECT_DOUBLE_EQ(sub.GetMass(0).m_SampleMass.GetValue(), 10.5);

    m_pView->GetSafeWnd()->GetDlgItem(260)->SetWindowText(L"3.25");
    EXPECT_TRUE(sub.ValidateSlot(0));
    CSampleBase& sample = *m_Data.GetSample(0);
    EXPECT_EQ(sample.GetTitle(), CStr(L"Quartz 7"));
    EXPECT_DOUBLE_EQ(sample.GetSampleInformation()->m_Mass.m_SampleMass.GetValue(), 3.25);
}

TEST_F(SamplesSubEditorTest, ANewSampleSavedInItsWindowLandsInItsSlotAndAnUnsavedOneGoes)
{
    SetFrameSamples(&GetFrameSamples4170());
    InstallDocumentFrameHook();
    m_Files.SetUp();
    m_Files.GetSelectorInfo(1).SetDirectory(CStr(m_Dir.Folder()));
    CTestSubEditor& sub = Open(s_iComboView);
    struct
    {
        char const* m_pszName;
        bool m_fSaved;
    } const aCases[] = {{"saved", true}, {"closed unsaved", false}};
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        sub.RemoveAll();
        // The button's id is eNewSampleId plus the slot, so the sample is meant for slot 1. It
        // opens in an editor window, and the slot holds just the path until the document is saved.
        m_pView->FireEvent(nullptr, eEventClick, CAnalysisSamplesSubEditor::eNewSampleId + 1);
        ASSERT_EQ(m_pMain->GetDocumentFrames().size(), 1u);
        CContainer* pFrame = m_pMain->GetDocumentFrames().front();
        CFileSpec const path = pFrame->GetSubset()->GetFileSpec();
        EXPECT_EQ(sub.GetEditorPath(1), path);
        EXPECT_FALSE(IsEnabled(601));
        if (c.m_fSaved)
        {
            // What the frame's save command does with a document saved in place.
            ASSERT_NE(pFrame->GetSubset()->Save(CFileSpec()), 0);
            // The sub-editor learns of the save from this event. It then takes the window's own
            // document over, as the same pointer, and stops waiting.
            pFrame->FireListenerEvent(CMainFrameBase::eFrameChangedEvent);
            EXPECT_EQ(m_Data.GetSample(1).get(), pFrame->GetSubset());
            EXPECT_TRUE(sub.GetEditorPath(1).IsEmpty());
        }
        // After a save the slot keeps the document although its window closes. Without one the
        // waiting path is dropped and the slot stays empty; in both cases control 601 is enabled
        // again.
        m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
        EXPECT_TRUE(m_pMain->GetDocumentFrames().empty());
        EXPECT_TRUE(sub.GetEditorPath(1).IsEmpty());
        EXPECT_EQ(m_Data.GetSample(1) != nullptr, c.m_fSaved);
        EXPECT_EQ(m_Data.GetFileSpec(1) == path, c.m_fSaved);
        EXPECT_TRUE(IsEnabled(601));
        EXPECT_EQ(m_Data.GetSample(0), nullptr);
    }
}

TEST_F(SamplesSubEditorTest, OnlyInMethodModeAStatusQueryIsAnsweredWithTheAnnouncement)
{
    struct
    {
        int m_iTemplate;
        std::int32_t m_lKind;
        int m_iAnswer;
        std::int32_t m_lCode;
    } const aCases[] = {
        {s_iMethodView, 4, CBaseRequest::eAccept, 2},
        {s_iMethodView, 5, CBaseRequest::eNotConcerned, 0},
        {s_iComboView, 4, CBaseRequest::eNotConcerned, 0},
    };
    for (auto const& c : aCases)
    {
        CTestSubEditor& sub = Open(c.m_iTemplate);
        CodeRequest request(4, c.m_lKind);
        // No slot holds a.SMP and no such file was made, so the answer rests on the mode and the
        // kind. When it is eNotConcerned the request's code is left at 0.
        EXPECT_EQ(sub.OnRequest(SSubsetKey{0, Path(L"a.SMP").GetPath()}, request), c.m_iAnswer)
            << c.m_iTemplate << " " << c.m_lKind;
        EXPECT_EQ(request.m_lCode, c.m_lCode);
        m_model.DestroyWindow(m_pView->GetSafeWnd()->GetHandle());
        m_pView = nullptr;
    }
}
