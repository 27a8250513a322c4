// The sample information and basic editors in document frames on the window model: the mass
// typed, by difference and from the balance, the locks a document's status sets, the method
// a document refuses, the material and geometry pages, the foam option and analysis type,
// and the status flag's question.
#include "sampleeditortest.h"

#include "msgsequence.h"

#include "basicsampleeditor.h"
#include "buttonfield.h"
#include "filecombos.h"
#include "massfieldssubeditor.h"
#include "materialeditors.h"
#include "numericeditfield.h"
#include "radiofield.h"
#include "sampleinfoeditors.h"

namespace
{
using NKyn::CBasicSampleEditor;
using NKyn::CSampleInfo4170Editor;

// Plays user input into the sample editors of a document frame and then checks the record, the
// fields and the messages. OpenInformation saves a sample file, opens it in a frame and adds the
// information page beside the basic one, while tests of the basic page open a frame directly.
// Clicks, typing and calls are queued in m_input and run in their order when Play is called, so
// checks on their effect come after it. Info() reads the sample of m_pFrame, and tests that loop
// over cases destroy the frame's window before they open the next one.
SSeqEntry SetText(int iControl)
{
    return SSeqEntry{iControl, MessageName(eWmSetText), eSent, 0, 0};
}

class SampleEditors : public CSampleEditorTest
{
protected:
    // The information editor of a new sample on the full page.
    CSampleInfo4170Editor* OpenInformation(std::uint16_t uwStatus = 8, int iMode = 4)
    {
        // The status goes into the file before it is opened, because the page sets its locks from
        // the document's status.
        MakeSample(L"s.SMP", uwStatus);
        m_pFrame = OpenFrame(L"s.SMP", 0, iMode);
        if (!m_pFrame)
            return nullptr;
        // The page as the full editor makes it, beside the basic one.
        EXPECT_TRUE(Info().CreateSampleEditor(m_pFrame, &SampleOf(m_pFrame)));
        // The page just made is the last in the frame's list, so its index is the size less one: 1
        // when there are two editors.
        m_pFrame->ShowEditor(static_cast<int>(m_pFrame->GetEditors().size()) - 1, false);
        return EditorOf<CSampleInfo4170Editor>(m_pFrame);
    }
    static CVXField* Field(CVXBaseView* pView, int iId) { return pView->FindField(iId); }
    // Shown by its own style, whether or not the frame is on the screen.
    static bool Shown(CVXBaseView* pView, int iId)
    {
        // A control that does not exist counts as not shown, so a wrong ID fails only the checks
        // that expect the control to be visible.
        CWnd* pWnd = pView->GetWnd()->GetDlgItem(iId);
        return pWnd && (pWnd->GetStyle() & eWsVisible) != 0;
    }
    // Types the text into the field and leaves it, as the user does.
    void TypeInto(CVXBaseView* pView, int iId, std::wstring const& sText)
    {
        CVXField* pField = Field(pView, iId);
        // A failed assertion here leaves only this helper. The test itself goes on without the
        // typed text.
        ASSERT_NE(pField, nullptr) << iId;
        m_input.Call(
            [pField]
            {
                pField->SetFocus();
                // Selecting from 0 to -1 marks the whole text, so what is typed next replaces the
                // old content instead of being added to it.
                pField->GetWnd()->SendMessage(eEmSetSel, 0, -1);
            });
        // The Tab moves the focus on, so the field is left with its new text and the page can take
        // the value.
        m_input.Type(sText).Tab();
    }
    // What a number field shows: the value's text without the padding.
    static std::wstring Shows(TFormattedNumeric<double> const& value)
    {
        // The number comes padded with blanks, which are cut at both ends. For a text of blanks
        // alone the first erase removes everything, and the second then works on an empty string.
        std::wstring s = value.Format().Text();
        s.erase(0, s.find_first_not_of(L' '));
        s.erase(s.find_last_not_of(L' ') + 1);
        return s;
    }
    // Works on the current frame, so it may be called only while m_pFrame is open.
    NKyn::CSampleInfo4170& Info() { return SampleOf(m_pFrame).GetInfo(); }

    CContainer* m_pFrame = nullptr;
};

TEST_F(SampleEditors, TheMassTypedOrByDifferenceKeepsGrossAsSampleAndTare)
{
    // By difference, tare 2.0 and gross 12.5 give a sample mass of 10.5. Typed, sample 11 and tare
    // 2.0 give a gross mass of 13.0. In both cases gross equals sample plus tare.
    struct SCase
    {
        char const* m_pszName;
        int m_iRadio;
        std::vector<std::pair<int, std::wstring>> m_typed;
        double m_dSample, m_dTare, m_dGross;
    } const cases[] = {
        {"by difference", 252, {{244, L"2.0"}, {247, L"12.5"}}, 10.5, 2.0, 12.5},
        {"typed", 251, {{244, L"2.0"}, {241, L"11"}}, 11.0, 2.0, 13.0},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        CSampleInfo4170Editor* pEditor = OpenInformation();
        ASSERT_NE(pEditor, nullptr);
        // The tare is typed while the difference is chosen; the typed case goes back.
        m_input.Click(252);
        m_input.Call([] {});
        TypeInto(pEditor, 244, L"2.0");
        m_input.Click(c.m_iRadio);
        // The tare, field 244, has already been typed above for both cases, so its entry in the
        // table is passed over.
        for (auto const& [iId, sText] : c.m_typed)
            if (iId != 244)
                TypeInto(pEditor, iId, sText);
        Play();
        CSampleMass const& mass = Info().m_Mass;
        EXPECT_EQ(mass.m_eMassType,
                  c.m_iRadio == 252 ? CSampleMass::eMassByDifference : CSampleMass::eMassEntered);
        EXPECT_DOUBLE_EQ(mass.m_SampleMass.GetValue(), c.m_dSample);
        EXPECT_DOUBLE_EQ(mass.m_TareMass.GetValue(), c.m_dTare);
        EXPECT_DOUBLE_EQ(mass.m_GrossMass.GetValue(), c.m_dGross);
        // Field 250 shows the mass as used, which is the sample mass whichever way it was entered.
        EXPECT_EQ(Field(pEditor, 250)->GetText().Text(), Shows(mass.m_SampleMass));
        EXPECT_TRUE(pEditor->IsModified());
        // m_pFrame is about to be replaced, and the next case saves the same file name again, so
        // this frame has to go first.
        m_model.DestroyWindow(m_pFrame->GetWnd()->GetHandle());
    }
}

TEST_F(SampleEditors, SwitchingTheMassTypeChangesNoMass)
{
    CSampleInfo4170Editor* pEditor = OpenInformation();
    ASSERT_NE(pEditor, nullptr);
    TypeInto(pEditor, 241, L"7.25");
    Play();
    // A copy and not a reference, since the record itself is what the clicks below might change.
    CSampleMass const before = Info().m_Mass;
    // Goes to the difference, back to the typed mass and to the difference again, so each
    // direction is tried after a mass has been entered.
    for (int iRadio : {252, 251, 252})
    {
        m_input.Click(iRadio);
        Play();
        EXPECT_DOUBLE_EQ(Info().m_Mass.m_SampleMass.GetValue(), before.m_SampleMass.GetValue());
        EXPECT_DOUBLE_EQ(Info().m_Mass.m_TareMass.GetValue(), before.m_TareMass.GetValue());
        EXPECT_DOUBLE_EQ(Info().m_Mass.m_GrossMass.GetValue(), before.m_GrossMass.GetValue());
        // Only the fields of the chosen way of entry are open.
        EXPECT_EQ(Field(pEditor, 241)->IsEnabled(), iRadio == 251);
        EXPECT_EQ(Field(pEditor, 247)->IsEnabled(), iRadio == 252);
    }
}

TEST_F(SampleEditors, ABalanceReadingIsTakenOnlyWithTheFocusInTheMassField)
{
    struct SCase
    {
        char const* m_pszName;
        int m_iFocus;
        bool m_fTaken;
        // The list is compared in order. An empty one demands that no text is set at all, which is
        // how the reading is shown to be ignored.
        std::vector<SSeqEntry> m_expected; // what the fields were sent on the reading
    } const cases[] = {
        {"comments", 1117, false, {}},
        // The reading, then the mass fields after it: gross, sample mass, the mass as used.
        {"mass field", 1111, true, {SetText(1111), SetText(247), SetText(241), SetText(250)}},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        CSampleInfo4170Editor* pEditor = OpenInformation();
        ASSERT_NE(pEditor, nullptr);
        double const dBefore = Info().GetMass().GetValue();
        CVXField* pFocus = Field(pEditor, c.m_iFocus);
        ASSERT_NE(pFocus, nullptr);
        CMessageSequence seq(m_model);
        seq.Only({eWmSetText});
        // Recording stays off while the focus moves and is on only around the reading, so other
        // text messages do not get into the comparison.
        seq.Pause(true);
        // The focus moves in a step of its own before the reading arrives, because the field that
        // has it decides whether the reading is taken.
        m_input.Call([pFocus] { pFocus->SetFocus(); });
        m_input.Call(
            [pEditor, &seq]
            {
                seq.Pause(false);
                pEditor->BalanceValueReceived(3.1416);
                seq.Pause(true);
            });
        Play();
        EXPECT_TRUE(seq.Matches(c.m_expected));
        // A reading that is not taken leaves the old mass, and the page then stays unmodified as
        // well.
        EXPECT_DOUBLE_EQ(Info().GetMass().GetValue(), c.m_fTaken ? 3.1416 : dBefore);
        EXPECT_EQ(pEditor->IsModified(), c.m_fTaken);
        if (c.m_fTaken)
        {
            EXPECT_EQ(Field(pEditor, 1111)->GetText().Text(), Shows(Info().GetMass()));
        }
        m_model.DestroyWindow(m_pFrame->GetWnd()->GetHandle());
    }
}

TEST_F(SampleEditors, TheStatusLocksTheMethodComboAndTheImportButton)
{
    for (std::uint16_t uwStatus : {1, 2, 8})
    {
        SCOPED_TRACE(uwStatus);
        CSampleInfo4170Editor* pEditor = OpenInformation(uwStatus);
        ASSERT_NE(pEditor, nullptr);
        // Only status 8 leaves the method combo and the import button open. Statuses 1 and 2 lock
        // both, on either page.
        bool const fOpen = uwStatus == 8;
        ASSERT_NE(pEditor->GetMethodCombo(), nullptr);
        EXPECT_EQ(pEditor->GetMethodCombo()->IsEnabled(), fOpen);
        EXPECT_EQ(Field(pEditor, 1200)->IsEnabled(), fOpen);
        EXPECT_TRUE(Field(pEditor, 1012)->IsEnabled()); // not locked
        m_model.DestroyWindow(m_pFrame->GetWnd()->GetHandle());
        // The basic page is tried on a second file with the same status, in a frame that opens
        // without the information page.
        MakeSample(L"b.SMP", uwStatus);
        CContainer* pBasic = OpenFrame(L"b.SMP", 0);
        auto* pBasicEditor = EditorOf<CBasicSampleEditor>(pBasic);
        ASSERT_NE(pBasicEditor, nullptr);
        EXPECT_EQ(pBasicEditor->GetMethodCombo()->IsEnabled(), fOpen);
        EXPECT_EQ(Field(pBasicEditor, 1200)->IsEnabled(), fOpen);
        m_model.DestroyWindow(pBasic->GetWnd()->GetHandle());
    }
}

// The default method, chosen for an analysed sample, which refuses it.
TEST_F(SampleEditors, ARefusedMethodShowsTheFileErrorAndChangesNothing)
{
    CSampleInfo4170Editor* pEditor = OpenInformation(1);
    ASSERT_NE(pEditor, nullptr);
    // A recognisable value in the record, so that any change made by the refused method would
    // show.
    Info().m_sInfoValue1 = CStr(L"Quartz 7");
    CStr const sMethod = Info().m_sMethod;
    CStr const sText = Info().m_sInfoValue1;
    // Messages from opening the page are dropped, so the last text checked below comes from the
    // refused method.
    m_shown.clear();
    ASSERT_NE(pEditor->GetMethodCombo(), nullptr);
    // What the combo hands on when the user picks the default method.
    CFileSpec const method = Path(L"default.MTH");
    // False tells the caller that the method was not taken. The record and the modified mark stay
    // as they were, and the message names the file.
    EXPECT_FALSE(pEditor->ApplyChosenMethod(method));
    EXPECT_EQ(Info().m_sMethod, sMethod);
    EXPECT_EQ(Info().m_sInfoValue1, sText);
    EXPECT_FALSE(pEditor->IsModified());
    std::vector<std::wstring> const shown = ShownTexts();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().find(L"default.MTH"), std::wstring::npos);
}

TEST_F(SampleEditors, TheMaterialButtonPressedTwiceShowsOnePage)
{
    CSampleInfo4170Editor* pEditor = OpenInformation();
    ASSERT_NE(pEditor, nullptr);
    auto* pButton = dynamic_cast<CVXButtonField*>(Field(pEditor, 221));
    ASSERT_NE(pButton, nullptr);
    m_input.Call([pButton] { pButton->OnClicked(); });
    // Runs after the first press has done its work, so it meets a page that is already open and
    // must not add another.
    m_input.Call([pButton] { pButton->OnClicked(); });
    Play();
    EXPECT_EQ(m_pFrame->GetSubFrameCount(), 1u);
    // FindSubFrame gives an index, so zero is a valid find and a negative result means that there
    // is no such page.
    ASSERT_GE(m_pFrame->FindSubFrame(NKyn::CMaterialPropertiesEditor::eTemplateId), 0);
    EXPECT_TRUE(m_pFrame->GetSubFrame(0)->GetWnd()->IsWindowVisible());
}

TEST_F(SampleEditors, AShapeOutOfRangeBecomesTheFirstWhenTheGeometryPageOpens)
{
    std::map<std::int32_t, std::uint8_t> const foam{{g_lInstrumentDocumentOption, 1}};
    // Set before the page is opened, because the geometry button is shown only with this option.
    if (CSubsetOptions* pSet = GetCurrentSubsetOptions())
        pSet->m_Options[g_lInstrumentDocumentOption] = 1;
    CSampleInfo4170Editor* pEditor = OpenInformation();
    ASSERT_NE(pEditor, nullptr);
    // Written straight into the record, since 5 is no shape the page offers. Opening the geometry
    // page turns it into eCube.
    Info().m_Geometry.m_eShape = static_cast<NKyn::CSampleGeometry::EShape>(5);
    auto* pButton = dynamic_cast<CVXButtonField*>(Field(pEditor, 222));
    ASSERT_NE(pButton, nullptr);
    m_input.Call([pButton] { pButton->OnClicked(); });
    Play();
    EXPECT_EQ(Info().m_Geometry.m_eShape, NKyn::CSampleGeometry::eCube);
    EXPECT_GE(m_pFrame->FindSubFrame(NKyn::CSampleGeometryEditor::eTemplateId), 0);
}

TEST_F(SampleEditors, WithoutTheFoamOptionOnlyTheGeometryButtonIsHidden)
{
    for (bool fFoam : {false, true})
    {
        SCOPED_TRACE(fFoam);
        // Set before either page is made, since the visibility of the button follows the option.
        // The same value serves the information page and the basic page of this round.
        if (CSubsetOptions* pSet = GetCurrentSubsetOptions())
            pSet->m_Options[g_lInstrumentDocumentOption] = fFoam ? 1 : 0;
        CSampleInfo4170Editor* pEditor = OpenInformation();
        ASSERT_NE(pEditor, nullptr);
        EXPECT_EQ(Shown(pEditor, 222), fFoam);
        EXPECT_TRUE(Shown(pEditor, 221));
        m_model.DestroyWindow(m_pFrame->GetWnd()->GetHandle());
        MakeSample(L"b.SMP");
        CContainer* pBasic = OpenFrame(L"b.SMP", 0);
        CVXBaseView* pBasicEditor = EditorOf<CBasicSampleEditor>(pBasic);
        ASSERT_NE(pBasicEditor, nullptr);
        EXPECT_EQ(Shown(pBasicEditor, 222), fFoam);
        EXPECT_TRUE(Shown(pBasicEditor, 221));
        m_model.DestroyWindow(pBasic->GetWnd()->GetHandle());
    }
}

TEST_F(SampleEditors, AFoamAnalysisHidesTheReportList)
{
    for (std::uint16_t uwType : {0, 1, 5})
    {
        SCOPED_TRACE(uwType);
        // The last argument is the analysis type. Type 0 shows the controls 1221 and 201, while
        // types 1 and 5 hide both.
        MakeSample(L"b.SMP", 8, uwType);
        CContainer* pBasic = OpenFrame(L"b.SMP", 0);
        CVXBaseView* pEditor = EditorOf<CBasicSampleEditor>(pBasic);
        ASSERT_NE(pEditor, nullptr);
        EXPECT_EQ(Shown(pEditor, 1221), uwType == 0);
        EXPECT_EQ(Shown(pEditor, 201), uwType == 0);
        m_model.DestroyWindow(pBasic->GetWnd()->GetHandle());
    }
}

TEST_F(SampleEditors, TheStatusFlagIsAskedForAndARefusedChangeIsUndone)
{
    // In mode 4 the document answers the status query with 8, so the flag is kept without a
    // question. In mode 3 there is no answer and the user is asked: No clears the flag, and Yes
    // leads to a status change that is refused, which clears it too.
    struct SCase
    {
        char const* m_pszName;
        int m_iMode; // the document's: 4 answers the hub, 3 does not
        std::deque<int> m_answers;
        bool m_fKept;
        bool m_fAsked;
        bool m_fRefused;
    } const cases[] = {
        {"waiting sample, no question", 4, {}, true, false, false},
        {"no answer, user says no", 3, {eAnswerNo}, false, true, false},
        {"no answer, user says yes, change refused", 3, {eAnswerOkYes}, false, true, true},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        CSampleInfo4170Editor* pEditor = OpenInformation(8, c.m_iMode);
        ASSERT_NE(pEditor, nullptr);
        m_shown.clear();
        // Supplies the replies to the questions before the handler runs. The first case has none
        // because no question may appear.
        m_answers = c.m_answers;
        // The flag is already set when the handler is called, so undoing the change means putting
        // it back to 0.
        Info().m_fStatusFlag = 1;
        pEditor->OnStatusFlagChanged();
        EXPECT_EQ(Info().m_fStatusFlag, c.m_fKept ? 1 : 0);
        std::vector<std::wstring> const shown = ShownTexts();
        auto const has = [&](unsigned int uiId)
        { return std::find(shown.begin(), shown.end(), Text(uiId)) != shown.end(); };
        // Text 1820 is the question and 1810 the refusal. Both are checked in every case, so an
        // extra message fails as well as one that does not come.
        EXPECT_EQ(has(1820), c.m_fAsked);
        EXPECT_EQ(has(1810), c.m_fRefused);
        if (c.m_fKept)
        {
            // Keeping the flag also moves the sample from status 8 to 4.
            EXPECT_EQ(SampleOf(m_pFrame).GetStatus(), 4);
        }
        m_model.DestroyWindow(m_pFrame->GetWnd()->GetHandle());
    }
}
} // namespace

namespace
{
// The frame shows the record again after a save or a method: the combos filled again must
// not apply their files once more and mark the sample changed.
TEST_F(SampleEditors, ShowingTheRecordAgainChangesNothing)
{
    CSampleInfo4170Editor* pInfo = OpenInformation();
    ASSERT_NE(pInfo, nullptr);
    // Runs what opening the page has left to do, so a change mark set by the opening itself would
    // show in the next check.
    Play();
    EXPECT_FALSE(m_pFrame->IsModified());
    // Each field gets the focus and loses it to the next without any typing. Leaving a field in
    // this way must not count as a change.
    for (int iId : {1012, 1111, 1213, 1169})
    {
        CVXField* pField = EditorOf<CBasicSampleEditor>(m_pFrame)->FindField(iId);
        ASSERT_NE(pField, nullptr) << iId;
        m_input.Call([pField] { pField->SetFocus(); });
    }
    Play();
    // Fills the fields again from the record, and neither the frame nor one of its editors may
    // take that for input by the user.
    m_pFrame->RefreshAll();
    EXPECT_FALSE(m_pFrame->IsModified());
    for (Editor* p : m_pFrame->GetEditors())
        EXPECT_FALSE(p->IsModified());
}
} // namespace
