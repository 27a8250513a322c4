// The sample selection of the analysis windows in the window model, on real sample and
// method files: the forward button of the three views, refused samples, the mass fields of
// the normal view, the quick start's new sample and its method, the method files by name,
// and the sequence's list and buttons.
#include "analysiswizard.h"
#include "defaults.h"
#include "fileselectorinfo.h"
#include "filesubsystem.h"
#include "framehooks.h"
#include "instrument.h"
#include "listboxfield.h"
#include "mainframebase.h"
#include "methodfiles.h"
#include "optionkeys.h"
#include "sample4170.h"
#include "samplefiles4170test.h"
#include "sampleinfo4170.h"
#include "samplesdata4170.h"
#include "selectnormalview.h"
#include "selectquickstartview.h"
#include "selectsequenceview.h"
#include "selectsubeditor.h"
#include "subsetfile.h"
#include "wizardmachinetesting.h"

#include "../../document/selector/tests/selectorchoice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
using NKyn::CSample4170;

// Shared setup for the selection tests: a window model with a main frame, a temporary data folder
// with sample and method files, and one unit with its configuration. A test calls Open to get the
// selection of one mode, queues keyboard and mouse input in m_input, and Play runs it. A test that
// opens several wizards in a loop has to destroy the window, clear m_pFrame and reset m_pWizard at
// the end of each pass, because Open overwrites these members without closing what they held.
class SelectionViewTest : public CSampleFiles4170Test
{
protected:
    SelectionViewTest() : m_seq(m_model)
    {
        // The resource and input sources are set before the main frame is created, so the model
        // already has them when its first window appears.
        CWinModel::SResourceSource source;
        source.m_pfnFindString = &FindResourceString;
        source.m_pfnFindDialog = &FindDialogResource;
        source.m_pfnFindMenu = &FindMenuResource;
        m_model.SetResourceSource(source);
        m_model.SetInputSource(&m_input);
        m_pMain = std::make_unique<CMainFrameBase>(220, nullptr);
        EXPECT_TRUE(m_pMain->Create(m_model, SRect{0, 0, 1000, 800}));
        // The application's main window, the defaults and the wizard hooks are global and outlive
        // the fixture. What is set here is put back or emptied in the destructor, so one test does
        // not leave its window or folder to the next.
        SetAppMainWnd(m_pMain->GetSafeWnd());
        m_pMain->GetSafeWnd()->ShowWindow(true);
        InstallDocumentFrameHook();
        CDefaults::Instance().SetDataFolder(CStr(m_Dir.Folder()));
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(m_Dir.Folder() + L"4175.INI")));
        std::ofstream(m_Dir.Path() / "4175.INI") << "[Unit 2]\nSerial=S200\n";
        std::filesystem::create_directories(m_Dir.Path() / "Hardware");
        std::filesystem::create_directories(m_Dir.Path() / "methods");
        m_Files.SetUp();
        // Selector 1 points at the root of the temporary folder, which is also where MakeSample
        // puts a plain file name; kind 3 points at the methods folder that MakeMethod fills. Both
        // follow m_Files.SetUp().
        m_Files.GetSelectorInfo(1).SetDirectory(CStr(m_Dir.Folder()));
        m_Files.GetSelectorInfoForKind(3).SetDirectory(CStr(m_Dir.Folder() + L"methods/"));
        // The table of method files is not a member of the fixture. It is emptied here and again
        // in the destructor, so titles from one test's folder are not found in another's.
        ResetMethodFileTable();
        m_pConfig = std::make_shared<CInstConfig4170>(2, 0);
        CSubsetFile(nullptr, m_pConfig->GetHardwareDir(), SSubsetKey{}, 2).Commit();
        CInstrument::SManualRecord manual;
        CInstrument::SOperRecord oper;
        m_pUnit = std::make_shared<CInstrument>(nullptr, nullptr, nullptr, nullptr, m_pConfig,
                                                nullptr, manual, oper);
        // The old hooks are kept for the destructor before the one that shows problems is replaced
        // by a function that ignores its text.
        m_oldHooks = CAnalysisWizard::GetHooks();
        CAnalysisWizard::GetHooks().m_pfnShowProblems = [](CStr const&) {};
        m_Controller = std::make_unique<CTestController>(m_pConfig);
    }
    ~SelectionViewTest() override
    {
        // Recording stops first, so the messages of the teardown stay out of m_seq. The window
        // goes before the wizard, because the frame was built on a plain pointer to it. The handle
        // is looked up in the model, since a test may already have closed the window.
        m_seq.Pause(true);
        if (m_pFrame && m_model.FromHandle(m_hFrame))
            m_model.DestroyWindow(m_hFrame);
        m_pWizard.reset();
        m_Controller.reset();
        CAnalysisWizard::GetHooks() = m_oldHooks;
        CCoordSubset::GetHooks().m_pfnOpenEditor = nullptr;
        // The cup mass test ends with this option set, and an option key outlives the fixture.
        ClearOptionKey(eOptionCupProperties);
        // The MDI client is destroyed while the main frame still exists, and the global main
        // window is cleared before the frame it refers to is deleted.
        if (CWnd* pClient = m_pMain->GetMdiClient())
            m_model.DestroyWindow(pClient->GetHandle());
        SetAppMainWnd(nullptr);
        m_pMain.reset();
        ReleaseFonts();
        ResetMethodFileTable();
        m_pUnit.reset();
        CDefaults::Instance().SetDataFolder(CStr());
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
    }

    // The wizard of the mode in its window, in the selection.
    CSelectSamplesState& Open(int nMode, std::function<void(CAnalysisWizard&)> const& before = {})
    {
        // Mode 0 gives the normal view, 1 the quick start and 2 the sequence. The callback runs
        // after the wizard exists but before Start enters the selection, so a sample or method
        // assigned in it is already there when the view is built. The returned state belongs to
        // the wizard and must not be used after m_pWizard is reset.
        m_pWizard = CAnalysisWizard::Create(m_pUnit, m_pConfig, nullptr, nMode);
        if (before)
            before(*m_pWizard);
        m_pFrame = new CTestStepFrame(*m_Controller, m_pWizard.get(), m_seq, nullptr);
        m_hFrame = m_pFrame->GetWnd()->GetHandle();
        m_pFrame->GetWnd()->ShowWindow(true);
        m_pFrame->GetWnd()->MoveWindow(SRect{0, 0, 800, 600});
        m_pWizard->Start();
        return *dynamic_cast<CSelectSamplesState*>(m_pWizard->GetState());
    }
    // The cast also checks that the mode brought up the expected kind of view.
    template <class T> T& ViewOf(CSelectSamplesState& state)
    {
        T* p = dynamic_cast<T*>(state.GetView());
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // Writes a real sample file and keeps nothing but its path; the open part ends with this
    // function. The default status 8 is one the selection accepts, while status 1 marks the
    // analysed sample that it refuses. The name may contain a subfolder, as in "data/saved.SMP",
    // but that folder must exist already.
    CFileSpec MakeSample(std::wstring const& sName, std::uint16_t uwStatus = 8)
    {
        CFileSpec const path = Path(sName);
        std::unique_ptr<CCoordSubset> pPart(CreateSample4170(path, CCoordSubset::eModeEdit));
        auto* pSample = dynamic_cast<CSampleBase*>(pPart.get());
        EXPECT_NE(pSample, nullptr);
        pSample->SetStatus(uwStatus);
        EXPECT_NE(pPart->Save(CFileSpec()), 0);
        return path;
    }
    // The button's selector, once it is up: its folder and the rows it listed; the saved
    // sample's row is chosen with OK.
    std::pair<std::wstring, std::vector<std::wstring>> ChooseSavedSample(CWnd* pButton)
    {
        // The steps are queued, not run at once: the click brings the selector up, the second step
        // reads it while it is open, and the OK click closes it. Play has to run before the return
        // because the second step writes to the local result by reference.
        std::pair<std::wstring, std::vector<std::wstring>> seen;
        m_input.Call([pButton] { pButton->SendMessage(eBmClick); });
        m_input.Call(
            [&]
            {
                CFileSelector* p = ActiveSelector(m_model);
                ASSERT_NE(p, nullptr);
                seen.first = p->GetFolderText().Text();
                seen.second = ListAndSelect(*p, {L"saved.SMP"});
            });
        m_input.Click(CFileSelector::eOkId);
        Play();
        return seen;
    }
    // A method in the method folder whose new samples are named by the template.
    CFileSpec MakeMethod(std::wstring const& sName, std::wstring const& sTitle,
                         std::wstring const& sTemplate)
    {
        // The title is what FindMethodFileByName compares, not the file name. The template shows
        // in the samples made from the method: "A-$" gives names that begin with "A-", which is
        // how the tests tell whose sample they see.
        CFileSpec const path = Path(L"methods/" + sName);
        std::unique_ptr<CCoordSubset> pPart(CreateMethod4170(path, CCoordSubset::eModeEdit, false));
        auto* pMethod = dynamic_cast<CSampleBase*>(pPart.get());
        EXPECT_NE(pMethod, nullptr);
        pMethod->SetTitle(CStr(sTitle));
        pMethod->GetSampleIdControl().m_sFileNameTemplate = CStr(sTemplate);
        EXPECT_NE(pPart->Save(CFileSpec()), 0);
        return path;
    }
    // A control that does not exist counts as disabled.
    bool Enabled(CVXBaseView& view, int iId)
    {
        CWnd* p = view.GetWnd()->GetDlgItem(iId);
        return p && p->IsEnabled();
    }
    // Reads the control's own visible style, so the result does not depend on whether its parent
    // windows are shown. A missing control counts as hidden.
    bool Shown(CVXBaseView& view, int iId)
    {
        CWnd* p = view.GetWnd()->GetDlgItem(iId);
        return p && (p->GetStyle() & eWsVisible) != 0;
    }
    // Button 1 of the wizard is the forward button. Its state is asked of the wizard, not of a
    // window.
    bool ForwardEnabled() const { return m_pWizard->IsButtonEnabled(1); }
    // Queues the typing and returns; nothing reaches the field until Play runs, so several fields
    // can be filled before one Play. The whole text is selected first, so the new text replaces
    // the old, and the Tab leaves the field. The field must still exist when Play runs.
    void TypeInto(CVXBaseView& view, int iId, std::wstring const& sText)
    {
        CVXField* pField = view.FindField(iId);
        ASSERT_NE(pField, nullptr) << iId;
        m_input.Call(
            [pField]
            {
                pField->SetFocus();
                pField->GetWnd()->SendMessage(eEmSetSel, 0, -1);
            });
        m_input.Type(sText).Tab();
    }
    // The button is pressed as the keyboard or the mouse press it.
    void Press(CVXBaseView& view, int iId)
    {
        // Play runs inside this function, so the effects of the click are complete on return and
        // m_seq holds the messages of this one press.
        CWnd* pButton = view.GetWnd()->GetDlgItem(iId);
        ASSERT_NE(pButton, nullptr) << iId;
        m_input.Call([pButton] { pButton->SendMessage(eBmClick); });
        Play();
    }
    // The condition is never true, so the model runs until it has nothing left to do. The
    // recording is emptied first and paused again afterwards: m_seq then describes this run alone,
    // and calls a test makes directly between two runs are not recorded.
    void Play()
    {
        m_seq.Clear();
        m_seq.Pause(false);
        m_model.RunUntil([] { return false; });
        m_seq.Pause(true);
    }
    // Reads the mass from the sample object and not from the field on screen, so a test can tell
    // typed text from a committed value.
    static double MassOf(CSampleBase& sample)
    {
        return dynamic_cast<NKyn::CSampleInfo4170*>(sample.GetSampleInformation())
            ->GetMass()
            .GetValue();
    }
    // Takes the stored cup mass, which can be read whether or not the cup option is on.
    static double CupMassOf(CSampleBase& sample)
    {
        return dynamic_cast<NKyn::CSampleInfo4170*>(sample.GetSampleInformation())
            ->GetCup()
            .GetStoredMass()
            .GetValue();
    }

    // Declared first because m_seq is constructed from it; members are destroyed in reverse order,
    // so the model also outlasts the objects that use it.
    CWinModel m_model;
    CScriptedInput m_input;
    CMessageSequence m_seq;
    std::unique_ptr<CMainFrameBase> m_pMain;
    std::shared_ptr<CInstConfig4170> m_pConfig;
    std::shared_ptr<CInstrument> m_pUnit;
    std::unique_ptr<CTestController> m_Controller;
    std::unique_ptr<CAnalysisWizard> m_pWizard;
    // Not owned by the fixture, which ends the frame by destroying its window. A test that has
    // closed the window sets this to null.
    CTestStepFrame* m_pFrame = nullptr;
    // Kept beside the pointer because a handle can still be looked up in the model after its
    // window has gone.
    TWndHandle m_hFrame = 0;
    CAnalysisWizard::SHooks m_oldHooks;
};
} // namespace

// The forward button needs both an assigned sample and a field without an error, while the mass
// field itself needs the sample alone. With 30000 typed the field therefore stays enabled, so the
// operator can correct it, and forward is off; with 12.5 both are on.
TEST_F(SelectionViewTest, NormalForwardNeedsAnAssignedSampleAndNoFieldError)
{
    struct SCase
    {
        char const* m_pszWhat;
        bool m_fSample;
        std::wstring m_sTyped; // into the mass field; empty: nothing typed
        bool m_fForward;
    } const cases[] = {
        {"nothing assigned", false, L"", false},
        {"a sample", true, L"", true},
        {"a mass beyond its limits", true, L"30000", false},
        {"a valid mass", true, L"12.5", true},
    };
    CFileSpec const sample = MakeSample(L"s.SMP");
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        CSelectSamplesState& state = Open(0,
                                          [&](CAnalysisWizard& w)
                                          {
                                              if (c.m_fSample)
                                                  w.GetSamples()->SetSampleFile(0, sample);
                                          });
        auto& view = ViewOf<CSelectNormalView>(state);
        if (!c.m_sTyped.empty())
        {
            TypeInto(view, CSelectSubEditor::eMassFieldId, c.m_sTyped);
            Play();
        }
        EXPECT_EQ(ForwardEnabled(), c.m_fForward);
        EXPECT_EQ(Enabled(view, CSelectSubEditor::eMassFieldId), c.m_fSample);
        // The window is destroyed while its wizard is alive, then the pointer is cleared so the
        // destructor does not try to close this frame again.
        m_model.DestroyWindow(m_hFrame);
        m_pFrame = nullptr;
        m_pWizard.reset();
    }
}

TEST_F(SelectionViewTest, AnAnalysedSampleIsRefusedWith1518InEveryMode)
{
    CFileSpec const analysed = MakeSample(L"done.SMP", 1);
    for (int nMode : {0, 1, 2})
    {
        SCOPED_TRACE(nMode);
        // The messages add up over the three modes, so the count before this one shows that the
        // refusal raised a new message.
        std::size_t const nBefore = Messages().size();
        CSelectSamplesState& state = Open(nMode);
        if (nMode == 2)
        {
            // The sequence returns its refusals as text, one line ending in CR LF for each file,
            // where the other two modes refuse through SetSampleFile, which returns false and
            // leaves a message.
            CStr const sShown =
                ViewOf<CSelectSequenceView>(state).AddFiles(0, std::vector<CFileSpec>{analysed});
            EXPECT_NE(sShown.Text().find(analysed.GetPath().Text()), std::wstring::npos);
            EXPECT_EQ(sShown.Text(),
                      CStr(FormatFromStringId(1518) % analysed.GetPath().Text()).Text() + L"\r\n");
            EXPECT_TRUE(ViewOf<CSelectSequenceView>(state).GetSequence()->empty());
        }
        else
        {
            EXPECT_FALSE(state.GetSamples()->SetSampleFile(0, analysed));
            ASSERT_GT(Messages().size(), nBefore);
            EXPECT_NE(Messages().back().find(L"done.SMP"), std::wstring::npos);
        }
        // The quick start keeps the sample it made from its method.
        EXPECT_NE(state.GetSamples()->GetFileSpec(0), analysed);
        // Mode 1 is the exception in both checks: it made a sample on entry, the refusal leaves
        // that one in place, and so forward stays enabled. The other modes have nothing assigned.
        EXPECT_EQ(state.GetSamples()->GetSample(0) != nullptr, nMode == 1);
        EXPECT_EQ(ForwardEnabled(), nMode == 1);
        m_model.DestroyWindow(m_hFrame);
        m_pFrame = nullptr;
        m_pWizard.reset();
    }
}

TEST_F(SelectionViewTest, TheCupMassCountsOnlyWithItsOptionAndTheTypedMassOnlyOnCommit)
{
    struct SCase
    {
        char const* m_pszWhat;
        bool m_fCups;
        double m_dCupAfter;
    } const cases[] = {
        {"cups off: hidden, left as it was", false, 3.0},
        {"cups on: shown, written", true, 4.5},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        CFileSpec const path = MakeSample(L"m.SMP");
        {
            // The file gets a cup mass of 3.0 first, so a mass left alone can be told from one
            // that was written as 4.5. The part is closed by the inner block before the wizard
            // opens the same file.
            std::unique_ptr<CCoordSubset> pPart(CreateSample4170(path, CCoordSubset::eModeEdit));
            auto* pSample = dynamic_cast<CSample4170*>(pPart.get());
            dynamic_cast<NKyn::CSampleInfo4170*>(pSample->GetSampleInformation())
                ->GetCup()
                .SetMass(DKynSampleMass(3.0));
            pPart->Save(CFileSpec());
        }
        // Each case sets its option explicitly and before Open, because the view decides when it
        // is built whether the cup mass is shown.
        if (c.m_fCups)
            SetOptionKey(eOptionCupProperties);
        else
            ClearOptionKey(eOptionCupProperties);
        CSelectSamplesState& state =
            Open(0, [&](CAnalysisWizard& w) { w.GetSamples()->SetSampleFile(0, path); });
        auto& view = ViewOf<CSelectNormalView>(state);
        EXPECT_EQ(Shown(view, CSelectSubEditor::eCupMassId), c.m_fCups);
        TypeInto(view, CSelectSubEditor::eMassFieldId, L"12.5");
        if (c.m_fCups)
            TypeInto(view, CSelectSubEditor::eCupMassId, L"4.5");
        Play();
        CSampleBase& sample = *state.GetSamples()->GetSample(0);
        EXPECT_NE(MassOf(sample), 12.5); // typing alone reaches no sample
        // Apply carries the fields into the sample. With cups off, 12.5 arrives as the mass and
        // the hidden cup mass keeps its 3.0; with cups on it becomes 4.5.
        view.Apply();
        EXPECT_DOUBLE_EQ(MassOf(sample), 12.5);
        EXPECT_DOUBLE_EQ(CupMassOf(sample), c.m_dCupAfter);
        m_model.DestroyWindow(m_hFrame);
        m_pFrame = nullptr;
        m_pWizard.reset();
    }
}

// Follows the quick start's sample through four generations: choosing a method deletes the file
// made before and makes a new one, discarding deletes it without a successor, and closing deletes
// the last. A file the operator made survives all of it.
TEST_F(SelectionViewTest, AnotherMethodReplacesTheQuickStartSampleAndClosingDeletesIt)
{
    CFileSpec const methodA = MakeMethod(L"a.MTH", L"Method A", L"A-$");
    CFileSpec const methodB = MakeMethod(L"b.MTH", L"Method B", L"B-$");
    // The method is stored before the selection starts, because the first sample is made from it
    // on entry.
    CSelectSamplesState& state =
        Open(1, [&](CAnalysisWizard& w) { *w.GetQuickStartMethod() = methodA; });
    auto& view = ViewOf<CSelectQuickStartView>(state);
    CFileSpec const first = state.GetSamples()->GetFileSpec(0);
    ASSERT_TRUE(first.FileExists());
    // rfind with position 0 can match at the very start only, so a result of 0 means that the name
    // begins with the prefix.
    EXPECT_EQ(first.GetName().Text().rfind(L"A-", 0), 0u) << first.GetName().Text();
    EXPECT_TRUE(ForwardEnabled());
    EXPECT_TRUE(Enabled(view, CSelectQuickStartView::eDiscardId));

    view.ChooseMethod(methodB);
    CFileSpec const second = state.GetSamples()->GetFileSpec(0);
    EXPECT_FALSE(first.FileExists());
    ASSERT_TRUE(second.FileExists());
    EXPECT_EQ(second.GetName().Text().rfind(L"B-", 0), 0u) << second.GetName().Text();
    EXPECT_EQ(*m_pWizard->GetQuickStartMethod(), methodB);

    // The operator's own file under the name the generator would give next is skipped, and
    // neither replacing nor closing touches it.
    view.OnDiscard(nullptr);
    EXPECT_FALSE(second.FileExists());
    // The discarded sample's name is free again, so the operator's file can take it. The next
    // sample of method B must then get a different name.
    CFileSpec const operators = MakeSample(second.GetFileName().Text());
    view.ChooseMethod(methodB);
    CFileSpec const third = state.GetSamples()->GetFileSpec(0);
    EXPECT_NE(third, operators);
    EXPECT_TRUE(third.FileExists());
    view.ChooseMethod(methodA);
    EXPECT_FALSE(third.FileExists());
    CFileSpec const fourth = state.GetSamples()->GetFileSpec(0);
    // Button 3 closes the selection: the quick start's own file is deleted and the wizard is no
    // longer active.
    state.OnButton3();
    EXPECT_FALSE(fourth.FileExists());
    EXPECT_TRUE(operators.FileExists());
    EXPECT_FALSE(m_pWizard->IsActive());
}

TEST_F(SelectionViewTest, WithoutAUsableMethodTheQuickStartHasNoSample)
{
    // Two ways to have no method: none set at all, and a path whose file does not exist.
    for (CFileSpec const& method : {CFileSpec(), Path(L"methods/gone.MTH")})
    {
        SCOPED_TRACE(method.GetPath().Text());
        CSelectSamplesState& state =
            Open(1, [&](CAnalysisWizard& w) { *w.GetQuickStartMethod() = method; });
        auto& view = ViewOf<CSelectQuickStartView>(state);
        EXPECT_EQ(state.GetSamples()->GetSample(0), nullptr)
            << state.GetSamples()->GetFileSpec(0).GetPath().Text() << " "
            << m_pWizard->GetQuickStartMethod()->GetPath().Text();
        for (int iId : {260, 800, 700})
            EXPECT_FALSE(Enabled(view, iId)) << iId;
        EXPECT_FALSE(ForwardEnabled());
        m_model.DestroyWindow(m_hFrame);
        m_pFrame = nullptr;
        m_pWizard.reset();
    }
}

TEST_F(SelectionViewTest, AMethodAddedToTheFolderIsFoundWithoutARestart)
{
    CFileSpec const a = MakeMethod(L"a.MTH", L"Method A", L"A-$");
    auto const folder = m_Dir.Path() / "methods";
    // The folder's time is taken after a.MTH was written and before the first lookup, so it is the
    // time that lookup finds.
    auto const t0 = std::filesystem::last_write_time(folder);
    EXPECT_EQ(FindMethodFileByName(CStr(L"Method A")), a);
    CFileSpec const defaultSample = m_Files.GetTypeData(1401)->GetFileSpec();
    // A title that no method has gives the file of type 1401, not an empty path. This lookup also
    // comes before b.MTH exists, so the later success shows that the folder was read again.
    EXPECT_EQ(FindMethodFileByName(CStr(L"Method B")), defaultSample);
    CFileSpec const b = MakeMethod(L"b.MTH", L"Method B", L"B-$");
    // The folder's time as a later second would leave it: no waiting for the clock.
    std::filesystem::last_write_time(folder, t0 + std::chrono::seconds(5));
    EXPECT_EQ(FindMethodFileByName(CStr(L"Method B")), b);
    EXPECT_EQ(FindMethodFileByName(CStr(L"method b")), defaultSample); // case counts
}

TEST_F(SelectionViewTest, TheSequenceReportsFilesAlreadyListedAndAddsTheRest)
{
    CFileSpec const a = MakeSample(L"a.SMP");
    CFileSpec const b = MakeSample(L"b.SMP");
    CFileSpec const c = MakeSample(L"c.SMP");
    auto& view = ViewOf<CSelectSequenceView>(Open(2));
    EXPECT_TRUE(view.AddFiles(0, {a}).IsEmpty());
    // Inserting at 1 puts the files after a.SMP. The second file is listed already, so it is
    // reported by message 2604 and passed over, and b and c take places 1 and 2. The call before
    // it returned an empty text because nothing was refused.
    CStr const sShown = view.AddFiles(1, {b, a, c});
    EXPECT_EQ(sShown.Text(),
              CStr(FormatFromStringId(2604) % a.GetFileName().Text()).Text() + L"\r\n");
    std::vector<std::wstring> listed;
    for (auto const& p : *view.GetSequence())
        listed.push_back(p->GetFileSpec(0).GetFileName().Text());
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"a.SMP", L"b.SMP", L"c.SMP"}));
    EXPECT_EQ(view.GetList()->GetCount(), 3);
    EXPECT_TRUE(ForwardEnabled());
}

// Add opens the selector on the samples' folder, not the data folder above it, and the sample
// chosen there joins the sequence.
TEST_F(SelectionViewTest, TheSequencesAddChoosesFromTheSampleFolder)
{
    std::filesystem::create_directories(m_Dir.Path() / "data");
    // Moves the sample folder away from the root that the constructor gave it, while the data
    // folder stays at the root, so the two can be told apart in the selector.
    m_Files.GetSelectorInfo(1).SetDirectory(CStr(m_Dir.Folder() + L"data/"));
    CFileSpec const saved = MakeSample(L"data/saved.SMP");
    auto& view = ViewOf<CSelectSequenceView>(Open(2));
    CWnd* pAdd = view.GetWnd()->GetDlgItem(CSelectSequenceView::eAddId);
    ASSERT_NE(pAdd, nullptr);
    auto const [sFolder, listed] = ChooseSavedSample(pAdd);
    EXPECT_EQ(sFolder, m_Dir.Folder() + L"data/");
    EXPECT_EQ(listed, std::vector<std::wstring>{L"saved.SMP"});
    ASSERT_EQ(view.GetSequence()->size(), 1u);
    // The entry must refer to the chosen file by its full path, not just by a matching name.
    EXPECT_EQ(view.GetSequence()->front()->GetFileSpec(0).GetPath().Text(), saved.GetPath().Text());
}

// The normal view's Browse lists the samples this program saved (attribute 0 "4175") under the
// handler of the plain instrument, and takes the one chosen.
TEST_F(SelectionViewTest, TheNormalBrowseListsTheSavedSamplesOfThisProgram)
{
    std::filesystem::create_directories(m_Dir.Path() / "data");
    m_Files.GetSelectorInfo(1).SetDirectory(CStr(m_Dir.Folder() + L"data/"));
    MakeSample(L"data/saved.SMP");
    auto& view = ViewOf<CSelectNormalView>(Open(0));
    CWnd* pBrowse = view.GetWnd()->GetDlgItem(CAnalysisSamplesSubEditor::eBrowseId);
    ASSERT_NE(pBrowse, nullptr);
    // Nothing but the listed rows is compared here; the folder is checked in the test of the
    // sequence's Add button.
    EXPECT_EQ(ChooseSavedSample(pBrowse).second, std::vector<std::wstring>{L"saved.SMP"});
}

TEST_F(SelectionViewTest, RemoveAndInsertFollowTheSelectedLine)
{
    std::vector<CFileSpec> files;
    for (wchar_t const* psz : {L"a.SMP", L"b.SMP", L"c.SMP", L"d.SMP"})
        files.push_back(MakeSample(psz));
    CSelectSamplesState& state = Open(2);
    auto& view = ViewOf<CSelectSequenceView>(state);
    view.AddFiles(0, {files[0], files[1], files[2]});
    // The names are read from the wizard's sequence, not from the list box, and without their
    // extension, so a.SMP and b.SMP give "ab".
    auto names = [&]
    {
        std::wstring s;
        for (auto const& p : *view.GetSequence())
            s += p->GetFileSpec(0).GetName().Text();
        return s;
    };
    struct SStep
    {
        char const* m_pszWhat;
        int m_iSelect;
        int m_iButton;
        std::wstring m_sAfter;
        int m_iSelectedAfter;
    } const steps[] = {
        {"remove the last line: the new last one is selected", 2, 2164, L"ab", 1},
        {"remove the first line: the same line stays selected", 0, 2164, L"b", 0},
        {"remove the only line: the list is empty", 0, 2164, L"", -1},
    };
    for (SStep const& s : steps)
    {
        SCOPED_TRACE(s.m_pszWhat);
        view.GetList()->SetSelection(s.m_iSelect, true);
        Press(view, s.m_iButton);
        EXPECT_EQ(names(), s.m_sAfter);
        if (s.m_iSelectedAfter >= 0)
        {
            EXPECT_EQ(view.GetList()->GetCurSel(), s.m_iSelectedAfter);
        }
    }
    // Empty: the add button is the only one left.
    EXPECT_TRUE(Enabled(view, 2160));
    for (int iId : {2162, 2163, 2164, 2165})
        EXPECT_FALSE(Enabled(view, iId)) << iId;
    EXPECT_FALSE(ForwardEnabled());

    // Inserting before the selected line.
    view.AddFiles(0, {files[0], files[2]});
    view.GetList()->SetSelection(1, true);
    view.AddFiles(static_cast<std::size_t>(view.GetList()->GetCurSel()), {files[1], files[3]});
    EXPECT_EQ(names(), L"abdc");
}

TEST_F(SelectionViewTest, ThePauseBoxIsTheWizardsFlag)
{
    auto& view = ViewOf<CSelectSequenceView>(Open(2));
    ASSERT_NE(view.FindField(100), nullptr);
    // Each press toggles the box, and the wizard's flag follows at once, without an Apply: 1 after
    // the first press and 0 after the second.
    Press(view, 100);
    EXPECT_EQ(m_pWizard->GetPauseSequence(), 1);
    Press(view, 100);
    EXPECT_EQ(m_pWizard->GetPauseSequence(), 0);
}

TEST_F(SelectionViewTest, AnEntryOpenInAnEditorDisablesTheButtonsUntilItCloses)
{
    CFileSpec const a = MakeSample(L"a.SMP");
    CFileSpec const b = MakeSample(L"b.SMP");
    auto& view = ViewOf<CSelectSequenceView>(Open(2));
    view.AddFiles(0, {a, b});
    int const aiButtons[] = {2160, 2162, 2163, 2164, 2165};
    for (int iId : aiButtons)
        EXPECT_TRUE(Enabled(view, iId)) << iId;
    view.GetList()->SetSelection(1, true);
    Press(view, 2165);
    CContainer* pEditor = m_pMain->FindOpenDocument(b);
    ASSERT_NE(pEditor, nullptr);
    for (int iId : aiButtons)
        EXPECT_FALSE(Enabled(view, iId)) << iId;
    // The editor's window is destroyed directly; Play then lets the work that follows from it
    // finish before the buttons are checked.
    m_model.DestroyWindow(pEditor->GetWnd()->GetHandle());
    Play();
    EXPECT_EQ(m_pMain->FindOpenDocument(b), nullptr);
    for (int iId : aiButtons)
        EXPECT_TRUE(Enabled(view, iId)) << iId;
    // The entry's sample was opened again from its file.
    ASSERT_EQ(view.GetSequence()->size(), 2u);
    EXPECT_NE(view.GetSequence()->back()->GetSample(0), nullptr);
}

// Every button of the sequence is disabled while its entry's editor is open, and enabled
// again when the editor goes, in the order the view walks them.
TEST_F(SelectionViewTest, OpeningAndClosingAnEntrysEditorAsMessages)
{
    // Describes one sent enable message to a button, with wParam 1 for on and 0 for off.
    auto enabled = [](int iId, bool fOn) {
        return SSeqEntry{iId, MessageName(eWmEnable), eSent | eWParam, fOn ? 1u : 0u, 0};
    };
    // The opening run begins with the click on the button. The closing run has no click, since the
    // editor's window is destroyed without one.
    std::vector<SSeqEntry> opened{Sent(2165, eBmClick)};
    std::vector<SSeqEntry> closed;
    for (int iId : {2160, 2162, 2163, 2164, 2165})
    {
        opened.push_back(enabled(iId, false));
        closed.push_back(enabled(iId, true));
    }
    CFileSpec const a = MakeSample(L"a.SMP");
    auto& view = ViewOf<CSelectSequenceView>(Open(2));
    view.AddFiles(0, {a});
    // Limits the recording to the two kinds of message in the expected lists; other traffic would
    // break the comparison.
    m_seq.Only({eBmClick, eWmEnable});
    Press(view, 2165);
    EXPECT_TRUE(m_seq.Matches(opened));
    CContainer* pEditor = m_pMain->FindOpenDocument(a);
    ASSERT_NE(pEditor, nullptr);
    // Queued as input and not called directly as in the test before: m_seq records only while Play
    // runs, so a direct call would happen during the pause and its enable messages would be
    // missing.
    m_input.Call([&] { m_model.DestroyWindow(pEditor->GetWnd()->GetHandle()); });
    Play();
    EXPECT_TRUE(m_seq.Matches(closed));
    m_seq.Only({});
}

// Goes from the operator's sample to one made from method A and then to one made from method B.
// Each change lets the previous file go, but it is deleted from disk only if the editor made it.
TEST_F(SelectionViewTest, TheNormalViewsMethodComboDeletesOnlyTheSamplesItMade)
{
    CFileSpec const chosen = MakeSample(L"chosen.SMP");
    CFileSpec const methodA = MakeMethod(L"a.MTH", L"Method A", L"A-$");
    CFileSpec const methodB = MakeMethod(L"b.MTH", L"Method B", L"B-$");
    CSelectSamplesState& state =
        Open(0, [&](CAnalysisWizard& w) { w.GetSamples()->SetSampleFile(0, chosen); });
    CSelectSubEditor& editor = *ViewOf<CSelectNormalView>(state).GetEditor();
    ASSERT_TRUE(editor.HasCombo());
    EXPECT_TRUE(editor.CreateSamplesFromMethod(methodA));
    CFileSpec const made = state.GetSamples()->GetFileSpec(0);
    EXPECT_TRUE(chosen.FileExists()); // the operator's file is only let go
    ASSERT_TRUE(made.FileExists());
    EXPECT_EQ(made.GetName().Text().rfind(L"A-", 0), 0u) << made.GetName().Text();
    EXPECT_TRUE(editor.CreateSamplesFromMethod(methodB));
    EXPECT_FALSE(made.FileExists()); // made here, so it goes
    EXPECT_EQ(state.GetSamples()->GetFileSpec(0).GetName().Text().rfind(L"B-", 0), 0u);
    EXPECT_TRUE(ForwardEnabled());
}

namespace
{
// A unit's calibration with two inserts: the bare cell and one more.
class CTwoInserts : public CInstConfig4170CalData
{
public:
    // Creating the object with the configuration is what makes the inserts known; the test hands
    // it to nothing else.
    explicit CTwoInserts(CInstConfig4170& config) : CInstConfig4170CalData(config, nullptr) {}
    bool IsValid() const override { return true; }
    double GetCellVolume(int) const override { return 100.0; }
    double GetExpansionVolume(int) const override { return 50.0; }
    // Insert 0 is the bare cell, "None"; with a count of 2 the one other valid index is 1,
    // "Small".
    CStr GetCupLabel(int iCup) const override { return CStr(iCup == 0 ? L"None" : L"Small"); }
    int GetCupCount() const override { return 2; }
};
} // namespace

TEST_F(SelectionViewTest, OnlyTheUnitsInsertsAreShownInEveryMode)
{
    // Entry i of m_afShown belongs to control 1000 + i. Two inserts therefore show 1000 and 1001
    // and leave 1002 hidden.
    struct SCase
    {
        char const* m_pszWhat;
        bool m_fCalibrated;
        bool m_afShown[3];
    } const cases[] = {
        {"no calibration data: nothing to choose", false, {false, false, false}},
        {"two inserts", true, {true, true, false}},
    };
    for (SCase const& c : cases)
        for (int nMode : {0, 1, 2})
        {
            SCOPED_TRACE(testing::Message() << c.m_pszWhat << ", mode " << nMode);
            // Made before Open, because the view reads the inserts when it is built, and released
            // at the end of the pass, after the wizard has been reset.
            std::unique_ptr<CTwoInserts> pCal;
            if (c.m_fCalibrated)
                pCal = std::make_unique<CTwoInserts>(*m_pConfig);
            CSelectSamplesState& state = Open(nMode);
            CSelectSamplesStateView& view = *state.GetView();
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(Shown(view, 1000 + i), c.m_afShown[i]) << i;
            // Without calibration data the first insert control is not just hidden, it has no
            // field either. Field 1460 does not depend on the calibration and is there in both
            // cases.
            EXPECT_EQ(view.FindField(1000) != nullptr, c.m_fCalibrated);
            EXPECT_NE(view.FindField(1460), nullptr);
            m_model.DestroyWindow(m_hFrame);
            m_pFrame = nullptr;
            m_pWizard.reset();
        }
}

// Entering the selection empties the sample's information fields 2 and 3 and holds the unit;
// closing the normal or sequence window leaves every file where it was.
TEST_F(SelectionViewTest, EnteringClearsFieldsTwoAndThreeAndClosingKeepsTheFiles)
{
    // The quick start is left out because closing it deletes the sample it made.
    for (int nMode : {0, 2})
    {
        SCOPED_TRACE(nMode);
        CFileSpec const path = MakeSample(L"kept.SMP");
        {
            // Both fields are saved with text first, so finding them empty later shows that
            // entering the selection cleared them.
            std::unique_ptr<CCoordSubset> pPart(CreateSample4170(path, CCoordSubset::eModeEdit));
            auto* pSample = dynamic_cast<CSampleBase*>(pPart.get());
            pSample->SetInfoValue2(CStr(L"old 2"));
            pSample->SetInfoValue3(CStr(L"old 3"));
            pPart->Save(CFileSpec());
        }
        CSelectSamplesState& state = Open(nMode,
                                          [&](CAnalysisWizard& w)
                                          {
                                              if (nMode == 0)
                                                  w.GetSamples()->SetSampleFile(0, path);
                                          });
        // The unit is held from entry until button 3 closes the selection, and must be free again
        // afterwards.
        EXPECT_TRUE(m_pConfig->IsOperating());
        if (nMode == 0)
        {
            CSampleInformationBase* pInfo =
                state.GetSamples()->GetSample(0)->GetSampleInformation();
            EXPECT_TRUE(pInfo->m_sInfoValue2.IsEmpty());
            EXPECT_TRUE(pInfo->m_sInfoValue3.IsEmpty());
        }
        else
            ViewOf<CSelectSequenceView>(state).AddFiles(0, {path});
        state.OnButton3();
        EXPECT_FALSE(m_pWizard->IsActive());
        EXPECT_FALSE(m_pConfig->IsOperating());
        EXPECT_TRUE(path.FileExists());
        // Button 3 has already started the closing, so no window is destroyed here. Play lets it
        // finish while the wizard still exists, and only then are the pointer and the wizard
        // dropped.
        Play();
        m_pFrame = nullptr;
        m_pWizard.reset();
    }
}
