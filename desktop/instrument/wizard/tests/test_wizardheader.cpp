// The step frame, the run header and its confirmations in the window model, on real sample
// files: the steps and their list, the report buttons of one and of three positions, which
// units a confirmation lets the user check for each kind, a confirmation with no unit
// checked, and what accepting one does and writes into the logs.
#include "wizardmachinetesting.h"

#include "analysissamplesdata.h"
#include "analysisstateinterface.h"
#include "checkfield.h"
#include "filesubsystem.h"
#include "instlog.h"
#include "livegraphinterface.h"
#include "logger.h"
#include "samplebase.h"
#include "samplefamily4170.h"
#include "samplelog.h"
#include "tempdir.h"

namespace
{
// Plays the run state behind the header. Each action is only noted in the shared sequence, so a
// test can compare what a click or an accepted confirmation led to.
class CTestOwner : public CAnalysisStateInterface
{
public:
    explicit CTestOwner(CMessageSequence& seq) : m_seq(seq) {}
    void CancelRun() override { m_seq.Note("CancelRun"); }
    void Suspend() override { m_seq.Note("Suspend"); }
    void Resume() override { m_seq.Note("Resume"); }
    void Skip() override { m_seq.Note("Skip"); }
    // Units count from 0, so the unmarked one is the second position. Its box starts clear even
    // where the kind allows checking it.
    bool GetUnitMark(int, int iUnit) override { return iUnit != 1; }
    bool AsksUnitsToCancel() override { return m_fAsks; }

    CMessageSequence& m_seq;
    // Chooses the form of the cancel confirmation: true gives a check box per unit, false a
    // message alone. It has to be set before the prompt is opened.
    bool m_fAsks = true;
};

// Print notes the unit last handed over by SetUnit. That unit starts at 0, so a noted 1 proves
// that the header passed its own unit on before printing.
class CTestGraph : public CLiveGraphInterface
{
public:
    explicit CTestGraph(CMessageSequence& seq) : m_seq(seq) {}
    void SetUnit(int iUnit) override { m_nUnit = iUnit; }
    void Print() override { m_seq.Note("Print", m_nUnit); }

    CMessageSequence& m_seq;
    int m_nUnit = 0;
};

class CLogWatch : public NInstLog::CObserver
{
public:
    void OnEntry(NInstLog::SEntry const& entry, bool) override
    {
        m_asTexts.push_back(entry.m_sText.Text());
    }
    std::vector<std::wstring> m_asTexts;
};

class CTestFiles : public CFileSubsystem
{
public:
    CTestFiles() : CFileSubsystem(CStr(L"4175")) {}
};

class CWizardHeaderTest : public CWizardWindowTest
{
protected:
    // SetInstance hands back the logger it replaces, for the destructor to restore. As
    // m_pOldLogger is declared before m_Files and m_Watch, the new logger is in place before those
    // two are built.
    CWizardHeaderTest() : m_pOldLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        for (std::int16_t iType : {1401, 1402, 1403, 1404, 1405, 1419, 1420})
            m_Files.GetFileManager().AddApplicationName(iType, CStr(L"4175"));
        SetDocumentFileManager(&m_Files.GetFileManager());
        RegisterInstrumentTypes4170(CStr(L"4175"));
        RegisterDocumentTypes4170();
        m_pLog = std::make_shared<CInstLog>(nullptr);
        m_pLog->AddObserver(&m_Watch);
    }
    // The body runs before the members are destroyed, so the log drops its pointer to m_Watch and
    // the documents their file manager while both objects still exist.
    ~CWizardHeaderTest() override
    {
        m_pLog->RemoveObserver(&m_Watch);
        SetDocumentFileManager(nullptr);
        CLogger::SetInstance(m_pOldLogger);
    }
    CFileSpec Path(std::wstring const& s) const { return CFileSpec(CStr(m_Dir.Folder() + s)); }
    // A run of that many positions, each holding a new sample in that run state.
    std::shared_ptr<CAnalysisSamplesData> Run(std::vector<std::uint16_t> const& auwStates)
    {
        auto pSamples = std::make_shared<CAnalysisSamplesData>(
            1401, static_cast<std::uint32_t>(auwStates.size()), 0xF, 0xF);
        for (std::uint32_t i = 0; i < auwStates.size(); ++i)
        {
            // Files are numbered from 1, so index 0 holds s1.SMP; these paths come back in the
            // expected log texts.
            std::shared_ptr<CSampleBase> pSample(dynamic_cast<CSampleBase*>(CreateSample4170(
                Path(L"s" + std::to_wstring(i + 1) + L".SMP"), CCoordSubset::eModeEdit)));
            EXPECT_TRUE(pSample);
            pSamples->SetSample(i, pSample);
            pSamples->SetUnitState(i, auwStates[i]);
        }
        return pSamples;
    }
    // The result is null when no prompt is open and also when the open one is of another class, so
    // callers assert on it before use.
    CAnalysisStatePromptBase* Prompt(CWizardHeader& header)
    {
        return dynamic_cast<CAnalysisStatePromptBase*>(header.GetPrompt());
    }
    // The state enables the action button, the user clicks it.
    static void Press(CWizardHeader& header, int iId)
    {
        // All three values are set so that one helper serves buttons 500, 501 and 502. The click
        // is sent, not posted: its handler has run when Press returns, and the prompt can be
        // fetched at once.
        header.PromptSetValueA(true);
        header.PromptSetValueB(true);
        header.PromptSetValueC(true);
        header.GetWnd()->GetDlgItem(iId)->SendMessage(eBmClick);
    }
    CWnd* Check(CAnalysisStatePromptBase& prompt, int i)
    {
        return prompt.GetWnd()->GetDlgItem(CAnalysisStatePromptBase::eFirstCheckId + i);
    }

    CTempDir m_Dir;
    std::shared_ptr<CLogger> m_pOldLogger;
    CTestFiles m_Files;
    CLogWatch m_Watch;
};

TEST_F(CWizardHeaderTest, StepsAreUniqueAndAnUnknownOneIsMadeAgainWhenShown)
{
    CTestWizard wizard(m_seq);
    CTestStepFrame* pFrame = OpenFrame(&wizard);
    // Step 1 is already in the list, so adding is refused and neither the count nor its title
    // changes.
    EXPECT_FALSE(pFrame->AddStep(CStr(L"again"), 1, 0));
    EXPECT_EQ(pFrame->GetSteps().size(), 2u);
    EXPECT_EQ(pFrame->GetStepTitle(1), CStr(L"Analysis"));
    EXPECT_EQ(pFrame->GetStepTitle(5), CStr(L"Samples"));
    CWizzardView* pView = wizard.GetView();
    EXPECT_FALSE(pView->GetRefresh()); // step 0 keeps its content

    struct SCase
    {
        std::int32_t m_iId;
        bool m_fRebuild;
    };
    // The order makes the refresh flag change in each case: false at the start, then true for step
    // 1, false for step 0 and true again for 42. Even that unknown step gets a view request and
    // becomes the current one.
    for (SCase const& c : {SCase{1, true}, SCase{0, false}, SCase{42, true}})
    {
        SCOPED_TRACE(c.m_iId);
        Record([&] { pFrame->SelectStep(c.m_iId); });
        EXPECT_NOTES({Noted("CreateStepView", c.m_iId)});
        EXPECT_EQ(pFrame->GetCurrentStep(), c.m_iId);
        EXPECT_EQ(pView->GetRefresh(), c.m_fRebuild);
    }
    // Choosing a step in the header's list selects it; the list shows a step selected so.
    CWizardHeader* pHeader = pFrame->GetRunHeader();
    ASSERT_NE(pHeader, nullptr);
    CWnd* pList = pHeader->GetWnd()->GetDlgItem(CWizardHeaderViewBase::eStepListId);
    ASSERT_NE(pList, nullptr);
    // The loop left step 42 selected, so the list is first brought to entry 0, from where one Down
    // key leads to step 1. The call stays outside the record, as its own view request is not
    // expected below.
    pFrame->SelectStep(0);
    EXPECT_EQ(pHeader->GetStepList()->GetCurSel(), 0);
    m_model.SetFocus(pList->GetHandle());
    m_input.Key(eVkDown);
    Play();
    EXPECT_NOTES({Noted("CreateStepView", 1)});
    EXPECT_EQ(pFrame->GetCurrentStep(), 1);
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
}

TEST_F(CWizardHeaderTest, EveryPositionOfTheRunHasItsReportButton)
{
    struct SCase
    {
        std::size_t m_uSlots;
        std::vector<std::wstring> m_asTexts; // of buttons 520 on
    };
    // With several positions each caption carries its number, string 2631 filled with 1, 2 and 3.
    // A single position takes string 2245 without a number.
    SCase const aCases[] = {
        {3,
         {CStr(FormatFromStringId(2631) % 1).Text(), CStr(FormatFromStringId(2631) % 2).Text(),
          CStr(FormatFromStringId(2631) % 3).Text()}},
        {1, {CStr(2245u).Text()}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_uSlots);
        CTestStepFrame* pFrame = OpenFrame(nullptr);
        CWizardHeader* pHeader = pFrame->GetRunHeader();
        CTestOwner owner(m_seq);
        pHeader->PromptShowWait(&owner, Run(std::vector<std::uint16_t>(c.m_uSlots, 1)));
        CWnd* pWnd = pHeader->GetWnd();
        // Six ids are tried to prove that there are no surplus buttons: with three positions 520
        // to 522 exist and 523 to 525 do not. The assertion also keeps the caption lookup inside
        // its vector.
        for (std::size_t i = 0; i < 6; ++i)
        {
            CWnd* pButton = pWnd->GetDlgItem(520 + static_cast<int>(i));
            ASSERT_EQ(pButton != nullptr, i < c.m_uSlots) << i;
            if (pButton)
            {
                EXPECT_EQ(pButton->GetText(), c.m_asTexts[i]);
                EXPECT_TRUE(pButton->IsWindowVisible());
            }
        }
        // The action buttons come shown and disabled until the state enables them.
        for (int iId : {500, 501, 502})
        {
            ASSERT_NE(pWnd->GetDlgItem(iId), nullptr) << iId;
            EXPECT_TRUE(pWnd->GetDlgItem(iId)->IsWindowVisible());
            EXPECT_FALSE(pWnd->GetDlgItem(iId)->IsEnabled());
        }
        // Buttons show their images besides their texts.
        struct SImage
        {
            int m_iId;
            TLResult m_lIcon;
        };
        for (SImage const& image : {SImage{500, 2053}, SImage{501, 2051}, SImage{502, 2052},
                                    SImage{520, 2061}, SImage{551, 2060}})
            EXPECT_EQ(pWnd->GetDlgItem(image.m_iId)->SendMessage(eBmGetImage, eImageIcon),
                      image.m_lIcon)
                << image.m_iId;
        EXPECT_FALSE(pWnd->GetDlgItem(503)->IsWindowVisible());
        EXPECT_FALSE(pWnd->GetDlgItem(550)->IsWindowVisible());
        pHeader->PromptSetValueA(true);
        EXPECT_TRUE(pWnd->GetDlgItem(502)->IsEnabled());
        // The graph button prints the attached graph, which shows the header's unit.
        EXPECT_FALSE(pWnd->GetDlgItem(551)->IsEnabled());
        CTestGraph graph(m_seq);
        pHeader->PromptSetSample(&graph);
        EXPECT_TRUE(pWnd->GetDlgItem(551)->IsEnabled());
        Record([&] { pWnd->GetDlgItem(551)->SendMessage(eBmClick); });
        EXPECT_NOTES({Noted("Print", 1)});
        pHeader->PromptResetFields();
        for (int iId : {500, 501, 502, 520, 551})
            EXPECT_FALSE(pWnd->GetDlgItem(iId)->IsWindowVisible()) << iId;
        EXPECT_FALSE(pWnd->GetDlgItem(551)->IsEnabled());
        // The next run shows the same buttons again.
        std::size_t const uChildren = pWnd->GetChildren().size();
        pHeader->PromptShowWait(&owner, Run(std::vector<std::uint16_t>(c.m_uSlots, 1)));
        EXPECT_EQ(pWnd->GetChildren().size(), uChildren);
        for (int iId : {500, 501, 502, 520, 551})
            EXPECT_TRUE(pWnd->GetDlgItem(iId)->IsWindowVisible()) << iId;
        m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
    }
}

TEST_F(CWizardHeaderTest, EachKindLetsOnlyItsUnitsBeChecked)
{
    // Positions in run states 2, 1, 5 and 3; position 4 without sample (state 1).
    struct SCase
    {
        int m_iKind;
        int m_iButtonId; // 0: opened by the state
        unsigned int m_uiMessage;
        bool m_afEnabled[5];
        bool m_afChecked[5]; // the owner marks every unit but the second
    };
    // Kind 2 takes units in state 2, kind 1 those in 1 or 3, kinds 3 and 0 those in 1, 2 or 3.
    // Checked needs the owner's mark as well: for kind 1 the second and fourth boxes are enabled,
    // the second is not marked, so only the fourth starts checked.
    SCase const aCases[] = {
        {2, 502, 2181, {true, false, false, false, false}, {true, false, false, false, false}},
        {1, 501, 2180, {false, true, false, true, false}, {false, false, false, true, false}},
        {3, 500, 2179, {true, true, false, true, false}, {true, false, false, true, false}},
        {0, 0, 2178, {true, true, false, true, false}, {true, false, false, true, false}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_iKind);
        CTestStepFrame* pFrame = OpenFrame(nullptr);
        CWizardHeader* pHeader = pFrame->GetRunHeader();
        CTestOwner owner(m_seq);
        auto pSamples = Run({2, 1, 5, 3, 1});
        // The sample is taken out after Run has set the unit to state 1. Kind 1 would offer that
        // state, so the disabled box shows that an empty position is left out whatever its state.
        pSamples->SetSample(4, nullptr);
        pHeader->PromptShowWait(&owner, pSamples);
        if (c.m_iButtonId)
            Press(*pHeader, c.m_iButtonId);
        else
            pHeader->OpenPrompt(0, 2178);
        CAnalysisStatePromptBase* pPrompt = Prompt(*pHeader);
        ASSERT_NE(pPrompt, nullptr);
        EXPECT_EQ(pPrompt->GetKind(), c.m_iKind);
        EXPECT_EQ(pPrompt->GetTemplateId(), CAnalysisStatePromptBase::eUnitsTemplate);
        EXPECT_EQ(pPrompt->GetWnd()->GetText(),
                  CStr(FormatFromStringId(c.m_uiMessage) % m_pConfig->GetTitle().Text()).Text());
        // All six boxes exist, but only as many are shown as the run has positions. The sixth
        // skips the table checks, which hold five values.
        for (int i = 0; i < 6; ++i)
        {
            CWnd* pCheck = Check(*pPrompt, i);
            ASSERT_NE(pCheck, nullptr);
            EXPECT_EQ(pCheck->IsWindowVisible(), i < 5) << i;
            if (i >= 5)
                continue;
            EXPECT_EQ(pCheck->IsEnabled(), c.m_afEnabled[i]) << i;
            // The start value is read from the run data, not from the box: opening the prompt has
            // already stored the choice there.
            EXPECT_EQ(pSamples->HasUnitValue(static_cast<std::uint32_t>(i)), c.m_afChecked[i]) << i;
        }
        m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
    }
}

TEST_F(CWizardHeaderTest, AcceptingActsAndLogsForEveryCheckedUnitAndNoneCheckedDoesNothing)
{
    struct SCase
    {
        char const* m_pszWhat;
        int m_iButtonId;
        std::vector<int> m_aiUncheck; // boxes the user clears before OK
        std::vector<SSeqEntry> m_expected;
        unsigned int m_uiLog;
        std::vector<std::uint32_t> m_auLogged; // positions logged
    };
    // Suspend offers states 1 and 3, so all four units are enabled, and the owner's marks leave 0,
    // 2 and 3 checked. Clearing 0 before the skip leaves 2 and 3. Clearing all three leaves none:
    // the owner is not called and log id 0 is never formatted.
    SCase const aCases[] = {
        {"suspend", 501, {}, {Noted("Suspend")}, 2525, {0, 2, 3}},
        {"skip, one unchecked", 500, {0}, {Noted("Skip")}, 2523, {2, 3}},
        {"none checked", 501, {0, 2, 3}, {}, 0, {}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        // The watch belongs to the fixture and would carry the texts of the case before into this
        // one.
        m_Watch.m_asTexts.clear();
        CTestStepFrame* pFrame = OpenFrame(nullptr);
        CWizardHeader* pHeader = pFrame->GetRunHeader();
        CTestOwner owner(m_seq);
        auto pSamples = Run({3, 1, 1, 3});
        pHeader->PromptShowWait(&owner, pSamples);
        Press(*pHeader, c.m_iButtonId);
        CAnalysisStatePromptBase* pPrompt = Prompt(*pHeader);
        ASSERT_NE(pPrompt, nullptr);
        // Accepting closes the prompt, so its window is remembered by handle and the pointer is
        // not used afterwards.
        TWndHandle const hPrompt = pPrompt->GetWnd()->GetHandle();
        std::vector<std::uint32_t> auBefore;
        for (std::uint32_t i = 0; i < 4; ++i)
            auBefore.push_back(pSamples->GetSample(i)->GetSampleLog()->GetItemCount());
        Record(
            [&]
            {
                for (int i : c.m_aiUncheck)
                    Check(*pPrompt, i)->SendMessage(eBmClick);
                m_model.SendMessage(hPrompt, eWmCommand, MakeWParam(eIdOk, eBnClicked), 0);
            });
        EXPECT_NOTES(c.m_expected);
        EXPECT_EQ(m_model.FromHandle(hPrompt), nullptr); // closed in every case
        EXPECT_EQ(pHeader->GetPrompt(), nullptr);
        // Texts are compared in position order, with the file path and the position counted from
        // 1: index 2 gives the path of s3.SMP and the number 3.
        std::vector<std::wstring> asExpected;
        for (std::uint32_t i : c.m_auLogged)
            asExpected.push_back(CStr(FormatFromStringId(c.m_uiLog) %
                                      pSamples->GetSample(i)->GetFileSpec().GetPath().Text() %
                                      (i + 1))
                                     .Text());
        EXPECT_EQ(m_Watch.m_asTexts, asExpected);
        // An entry also goes into the sample's own log, exactly one per logged unit. In the skip
        // case the counts of 2 and 3 grow by one and those of 0 and 1 stay.
        for (std::uint32_t i = 0; i < 4; ++i)
        {
            bool const fLogged = std::count(c.m_auLogged.begin(), c.m_auLogged.end(), i) != 0;
            EXPECT_EQ(pSamples->GetSample(i)->GetSampleLog()->GetItemCount(),
                      auBefore[i] + (fLogged ? 1 : 0))
                << i;
        }
        m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
    }
}

TEST_F(CWizardHeaderTest, ACancelWithoutUnitChoiceShowsTheMessageAndCancelsTheRun)
{
    CTestStepFrame* pFrame = OpenFrame(nullptr);
    CWizardHeader* pHeader = pFrame->GetRunHeader();
    CTestOwner owner(m_seq);
    owner.m_fAsks = false;
    auto pSamples = Run({3, 3});
    pHeader->PromptShowWait(&owner, pSamples);
    pHeader->OpenPrompt(0, 2178);
    CAnalysisStatePromptBase* pPrompt = Prompt(*pHeader);
    ASSERT_NE(pPrompt, nullptr);
    EXPECT_EQ(pPrompt->GetTemplateId(), CAnalysisStatePromptBase::eMessageTemplate);
    CStr const sMessage(FormatFromStringId(2178) % m_pConfig->GetTitle().Text());
    EXPECT_EQ(pPrompt->GetWnd()->GetDlgItem(2017)->GetText(), sMessage.Text());
    // A second confirmation replaces the first.
    TWndHandle const hFirst = pPrompt->GetWnd()->GetHandle();
    // This call destroys the first prompt's window, so the old pointer is stale and the prompt has
    // to be fetched again.
    pHeader->OpenPrompt(0, 2178);
    EXPECT_EQ(m_model.FromHandle(hFirst), nullptr);
    pPrompt = Prompt(*pHeader);
    Record(
        [&]
        {
            m_model.SendMessage(pPrompt->GetWnd()->GetHandle(), eWmCommand,
                                MakeWParam(eIdOk, eBnClicked), 0);
        });
    EXPECT_NOTES({Noted("CancelRun")});
    // Without check boxes no unit's value is set, so nothing is logged per unit.
    EXPECT_TRUE(m_Watch.m_asTexts.empty());
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
}
} // namespace
