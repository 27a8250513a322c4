// The conditions editor on its form 23001 in the window model: the run-precision check
// following the number of cycles as it is typed, the controls the foam option and the
// analysis type show, the locks of the document's status, and the basic editor's combo.
#include "analcond4170.h"
#include "analcondeditor.h"
#include "comboboxfield.h"
#include "cupproperties.h"
#include "filecombos.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "subeditortest.h"

#include <gtest/gtest.h>

namespace
{
// The file the browse entry of a combo gives.
CFileSpec s_chosenFile;
// Takes the place of the file dialog behind the browse entry: it hands back the file the test set
// and reports a choice made.
bool ChooseTheFile(CComboAddBrowseCtrl&, CStr const&, CFileSpec& chosen)
{
    chosen = s_chosenFile;
    return true;
}

class CAnalCondEditorTest : public CSubEditorTest
{
protected:
    // m_pPart belongs to this class and would be freed before the base destructor closes the
    // windows, leaving editors on a part that is gone. So the windows are closed here first; the
    // base's second call is covered by its check for the client.
    ~CAnalCondEditorTest() override { CloseWindows(); }
    // A conditions document of the given cycles and run-precision switch, in its editor.
    NKyn::CAnalCondEditor* Open(bool fFoam, unsigned short uCycles, std::uint16_t uUsePrecision,
                                NKyn::EAnalType eType = NKyn::eAnalStandard)
    {
        // Comes before Create, because a document copies the options when it opens and would not
        // see a later change.
        SetFoamOption(fFoam);
        // The assignment frees the part of an earlier call, so an editor still open on that part
        // must be destroyed beforehand.
        m_pPart = Create<NKyn::CAnalysisCond4170>(NKyn::CAnalysisCond4170::eType, L"c.ANC");
        EXPECT_TRUE(m_pPart);
        NKyn::CAnalCond4170Data& d = m_pPart->GetData();
        d.m_NumCycles.SetValue(uCycles);
        d.m_uUseRunPrecision = uUsePrecision;
        d.m_uAnalysisType = eType;
        // The data is complete before the editor is made, since the editor reads it on opening and
        // may correct it, as with too few cycles. Callers get rid of the editor by destroying its
        // window.
        return new NKyn::CAnalCondEditor(m_pHost, m_pPart.get());
    }
    static bool IsChecked(CVXBaseView& view, int iId)
    {
        // The control must exist on the form; unlike IsShown and IsEnabled, this helper does not
        // check for null.
        return view.GetWnd()->GetDlgItem(iId)->SendMessage(eBmGetCheck) != 0;
    }

    // Owned here and not by the editor, so it has to outlive the editor's window.
    std::unique_ptr<NKyn::CAnalysisCond4170> m_pPart;
};
} // namespace

TEST_F(CAnalCondEditorTest, FourCyclesClearAndDisableTheRunPrecisionCheckFiveEnableItUnchecked)
{
    // Ten cycles with the switch on: the check 121 and the precision 123 both start enabled, so
    // every later change comes from typing in 111.
    NKyn::CAnalCondEditor* pEditor = Open(false, 10, 1);
    ASSERT_NE(pEditor->GetWnd(), nullptr);
    EXPECT_TRUE(IsChecked(*pEditor, 121));
    EXPECT_TRUE(IsEnabled(*pEditor, 123));

    m_seq.Only({eWmEnable, eBmSetCheck});
    TypeInto(*pEditor, 111, L"4");
    // The note is queued as input so that it falls between the two edits. Made directly, it would
    // be lost, because Play clears the record before it runs the queue.
    m_input.Call([&] { m_seq.Note("five", 0); });
    TypeInto(*pEditor, 111, L"5");
    Play();
    EXPECT_SEQUENCE(m_seq, {
                               // Four: the check is cleared, then the precision with its
                               // labels and the check go.
                               SentW(121, eBmSetCheck, 0),
                               SentW(123, eWmEnable, 0),
                               SentW(122, eWmEnable, 0),
                               SentW(124, eWmEnable, 0),
                               SentW(121, eWmEnable, 0),
                               Noted("five", 0),
                               // Five: the check comes back, still clear; the precision stays
                               // off with it.
                               SentW(121, eWmEnable, 1),
                           });
    EXPECT_FALSE(IsChecked(*pEditor, 121));
    EXPECT_TRUE(IsEnabled(*pEditor, 121));
    EXPECT_FALSE(IsEnabled(*pEditor, 123));
    // The stored switch was 1 on opening. Passing through four cycles sets it to 0, and going back
    // to five does not restore it.
    EXPECT_EQ(m_pPart->GetData().m_uUseRunPrecision, 0);
}

// No input is played here: the correction happens while the editor opens. Five is the smallest
// number of cycles that keeps the switch, so with 4 the stored 1 becomes 0 and the check is
// disabled, while with 5 both stay.
TEST_F(CAnalCondEditorTest, OpeningWithFewerThanFiveCyclesDropsTheRunPrecisionStop)
{
    struct SCase
    {
        unsigned short m_uCycles;
        bool m_fKept;
    } const aCases[] = {{4, false}, {1, false}, {5, true}};
    for (SCase const& c : aCases)
    {
        NKyn::CAnalCondEditor* pEditor = Open(false, c.m_uCycles, 1);
        EXPECT_EQ(m_pPart->GetData().m_uUseRunPrecision, c.m_fKept ? 1 : 0) << c.m_uCycles;
        EXPECT_EQ(IsChecked(*pEditor, 121), c.m_fKept) << c.m_uCycles;
        EXPECT_EQ(IsEnabled(*pEditor, 121), c.m_fKept) << c.m_uCycles;
        // The window goes before the part it shows, and both go before the next case creates c.ANC
        // again.
        m_model.DestroyWindow(pEditor->GetWnd()->GetHandle());
        m_pPart.reset();
    }
}

// Checks whole blocks of control ids against the option and the type. With the option, a foam type
// swaps the trace controls for the density; types 4 and 5 each add their own block of pressures,
// and type 2 adds none.
TEST_F(CAnalCondEditorTest, TheFoamOptionAndTheAnalysisTypeDecideTheControlsShown)
{
    struct SCase
    {
        bool m_fFoam;
        NKyn::EAnalType m_eType;
        bool m_fTraces, m_fTypeList, m_fDensity, m_fFoam4, m_fFoam5;
    } const aCases[] = {
        // Without the option the stored type counts for nothing.
        {false, NKyn::eAnalStandard, true, false, false, false, false},
        {false, NKyn::eAnalFoam4, true, false, false, false, false},
        {true, NKyn::eAnalStandard, true, true, false, false, false},
        {true, NKyn::eAnalFoam2, false, true, true, false, false},
        {true, NKyn::eAnalFoam4, false, true, true, true, false},
        {true, NKyn::eAnalFoam5, false, true, true, false, true},
    };
    for (SCase const& c : aCases)
    {
        NKyn::CAnalCondEditor* pEditor = Open(c.m_fFoam, 10, 0, c.m_eType);
        // Every id in the range is checked, both ends included, and a failure names the option,
        // the type and the control.
        auto const all = [&](int iFirst, int iLast, bool fShown)
        {
            for (int i = iFirst; i <= iLast; ++i)
                EXPECT_EQ(IsShown(*pEditor, i), fShown)
                    << c.m_fFoam << " " << c.m_eType << " " << i;
        };
        all(125, 138, c.m_fTraces);
        all(139, 140, c.m_fTypeList);
        all(146, 148, c.m_fDensity);
        all(149, 157, c.m_fFoam4);
        all(158, 163, c.m_fFoam5);
        m_model.DestroyWindow(pEditor->GetWnd()->GetHandle());
        m_pPart.reset();
    }
}

TEST_F(CAnalCondEditorTest, ChoosingAFoamTypeInTheListHidesTheTracesAndShowsItsPressures)
{
    NKyn::CAnalCondEditor* pEditor = Open(true, 10, 0);
    auto* pList = dynamic_cast<CVXComboBoxField*>(pEditor->FindField(140));
    ASSERT_NE(pList, nullptr);
    // The last item, as the user picks it with the End key.
    m_input.Call([&] { m_model.SetFocus(pList->GetWnd()->GetHandle()); }).Key(eVkEnd);
    Play();
    // The list's last item is the fifth foam type, and the choice reaches the data at once,
    // without a save.
    EXPECT_EQ(m_pPart->GetData().m_uAnalysisType, NKyn::eAnalFoam5);
    // One control stands for each block of the test before: 125 for the traces, 147 for the
    // density, 159 and 150 for the pressures of types 5 and 4.
    EXPECT_FALSE(IsShown(*pEditor, 125));
    EXPECT_TRUE(IsShown(*pEditor, 147));
    EXPECT_TRUE(IsShown(*pEditor, 159));
    EXPECT_FALSE(IsShown(*pEditor, 150));
}

// Statuses 1 and 2 lock the file combo and the values, 4 opens the values but not the combo, and 8
// opens both. Two controls, 104 and 147, stay open throughout.
TEST_F(CAnalCondEditorTest, AnAnalysedSampleKeepsOnlyTheSecondTextAndTheDensityEditable)
{
    struct SCase
    {
        int m_iStatus;
        bool m_fCombo, m_fValues;
    } const aCases[] = {
        {1, false, false},
        {2, false, false},
        {4, false, true},
        {8, true, true},
    };
    for (SCase const& c : aCases)
    {
        // Ten cycles, the precision switch on and foam type 4 make the tested controls available
        // by the editor's other rules, so a disabled one can only be due to the status.
        NKyn::CAnalCondEditor* pEditor = Open(true, 10, 1, NKyn::eAnalFoam4);
        // These conditions stand alone, without a sample to ask, so the test passes the status in
        // itself.
        pEditor->ApplyStatus(c.m_iStatus);
        EXPECT_EQ(IsEnabled(*pEditor, 100), c.m_fCombo) << c.m_iStatus;
        for (int iId : {106, 108, 111, 113, 115, 116, 117, 121, 123, 140, 150})
            EXPECT_EQ(IsEnabled(*pEditor, iId), c.m_fValues) << c.m_iStatus << " " << iId;
        // The rules of the fields left open still hold: time is off while rate is chosen.
        EXPECT_FALSE(IsEnabled(*pEditor, 120)) << c.m_iStatus;
        for (int iId : {104, 147})
            EXPECT_TRUE(IsEnabled(*pEditor, iId)) << c.m_iStatus << " " << iId;
        m_model.DestroyWindow(pEditor->GetWnd()->GetHandle());
        m_pPart.reset();
    }
}

TEST_F(CAnalCondEditorTest, AConditionsFileChosenInTheComboIsTakenAndAnUnreadableOneChangesNothing)
{
    {
        auto pOther = Create<NKyn::CAnalysisCond4170>(NKyn::CAnalysisCond4170::eType, L"a.ANC");
        ASSERT_TRUE(pOther);
        pOther->SetTitle(CStr(L"Seven cycles"));
        pOther->GetData().m_NumCycles.SetValue(7);
        ASSERT_TRUE(pOther->Save(CFileSpec()));
        // A valid container under the same extension but with a part of another type, so the
        // refusal has to come from the content and not from the file name.
        auto pCup = Create<CCupProperties>(CCupProperties::eType, L"cup.ANC");
        ASSERT_TRUE(pCup);
        ASSERT_TRUE(pCup->Save(CFileSpec()));
    }
    // The runner is static and serves all such combos, which is why it is set back to null after
    // the loop.
    CComboAddBrowseCtrl::SetBrowseRunner(&ChooseTheFile);
    struct SCase
    {
        wchar_t const* m_pszFile;
        unsigned short m_uCycles;
        bool m_fModified;
        bool m_fMessage; // the document store's, naming the file
    } const aCases[] = {
        {L"missing.ANC", 10, false, true},
        {L"cup.ANC", 10, false, true}, // no conditions in it
        {L"a.ANC", 7, true, false},
    };
    for (SCase const& c : aCases)
    {
        NKyn::CAnalCondEditor* pEditor = Open(false, 10, 0);
        // Cleared so that only the choice below can set it; a refused file must leave it clear.
        pEditor->SetModified(false);
        // Pending messages pile up over the cases, so each case counts only those added since this
        // point.
        std::size_t const uiBefore = PendingMessages().size();
        // Set before Play, because the browse runner reads it while the input runs.
        s_chosenFile = Path(c.m_pszFile);
        // The browse entry is the last.
        m_input.Call([&] { m_model.SetFocus(pEditor->GetWnd()->GetDlgItem(100)->GetHandle()); })
            .Key(eVkEnd);
        Play();
        // Ten means the old conditions were kept and seven that the file was taken. The edit
        // control must show the same number as the data, so the editor has to refresh itself after
        // the change.
        EXPECT_EQ(m_pPart->GetData().m_NumCycles.GetValue(), c.m_uCycles) << c.m_pszFile;
        EXPECT_EQ(pEditor->GetWnd()->GetDlgItem(111)->GetText(), std::to_wstring(c.m_uCycles));
        EXPECT_EQ(pEditor->IsModified(), c.m_fModified) << c.m_pszFile;
        std::vector<std::wstring> const messages = PendingMessages();
        // An ASSERT, because back() below must not be called on an empty list.
        ASSERT_EQ(messages.size() - uiBefore, c.m_fMessage ? 1u : 0u) << c.m_pszFile;
        if (c.m_fMessage)
        {
            EXPECT_NE(messages.back().find(Path(c.m_pszFile).GetPath().Text()), std::wstring::npos);
        }
        m_model.DestroyWindow(pEditor->GetWnd()->GetHandle());
        m_pPart.reset();
    }
    CComboAddBrowseCtrl::SetBrowseRunner(nullptr);
}

// Here the combo sits in a sub-editor that the part creates on a host editor. A choice must change
// the part's data and title, and the modified mark must land on the host.
TEST_F(CAnalCondEditorTest, TheBasicEditorsComboTakesTheConditionsAndMarksItsHostModified)
{
    {
        auto pOther = Create<NKyn::CAnalysisCond4170>(NKyn::CAnalysisCond4170::eType, L"a.ANC");
        ASSERT_TRUE(pOther);
        pOther->SetTitle(CStr(L"Seven cycles"));
        pOther->GetData().m_NumCycles.SetValue(7);
        ASSERT_TRUE(pOther->Save(CFileSpec()));
    }
    SetFoamOption(false);
    m_pPart = Create<NKyn::CAnalysisCond4170>(NKyn::CAnalysisCond4170::eType, L"c.ANC");
    ASSERT_TRUE(m_pPart);
    auto* pHost = new Editor(906, m_pHost, m_pPart.get());
    // Made before BindFields; the check on FindField below confirms that the host then knows the
    // sub-editor's combo as one of its own fields.
    NKyn::CNoviceAnlCondSubEditor* pSub = m_pPart->CreateNoviceSubEditor(pHost);
    pHost->BindFields();
    pSub->Refresh();
    ASSERT_EQ(pHost->FindField(NKyn::CNoviceAnlCondSubEditor::eFileCombo), pSub->GetCombo());
    // Cleared after binding and refreshing, so the mark checked at the end comes from the choice
    // alone.
    pHost->SetModified(false);

    CComboAddBrowseCtrl::SetBrowseRunner(&ChooseTheFile);
    s_chosenFile = Path(L"a.ANC");
    m_input.Call([&] { m_model.SetFocus(pSub->GetCombo()->GetWnd()->GetHandle()); }).Key(eVkEnd);
    Play();
    CComboAddBrowseCtrl::SetBrowseRunner(nullptr);
    EXPECT_EQ(m_pPart->GetData().m_NumCycles.GetValue(), 7);
    EXPECT_EQ(m_pPart->GetTitle().Text(), L"Seven cycles");
    EXPECT_TRUE(pHost->IsModified());
}

// Unlike the status test above, nothing calls ApplyStatus: the editor gets only the sample's
// conditions and must find the status through them.
TEST_F(CAnalCondEditorTest, TheEditorAsksTheSampleForItsStatusWhenItOpens)
{
    struct SCase
    {
        std::uint16_t m_uStatus;
        bool m_fValues;
    } const aCases[] = {{CSampleBase::eStatusAnalysed, false},
                        {CSampleBase::eStatusNotAnalysed, true}};
    for (SCase const& c : aCases)
    {
        std::unique_ptr<NKyn::CSample4170> pSample(dynamic_cast<NKyn::CSample4170*>(
            CreateSample4170(Path(L"s.SMP"), CCoordSubset::eModeEdit)));
        ASSERT_TRUE(pSample);
        // Set before the editor is made, as the status is asked for on opening.
        pSample->SetStatus(c.m_uStatus);
        auto* pEditor = new NKyn::CAnalCondEditor(m_pHost, &pSample->GetAnalysisConditions());
        EXPECT_EQ(IsEnabled(*pEditor, 111), c.m_fValues) << c.m_uStatus;
        EXPECT_EQ(IsEnabled(*pEditor, 100), c.m_fValues) << c.m_uStatus;
        // The second text stays editable even when the sample is analysed.
        EXPECT_TRUE(IsEnabled(*pEditor, 104)) << c.m_uStatus;
        // The sample is freed at the end of each pass, so the editor on its conditions has to go
        // first.
        m_model.DestroyWindow(pEditor->GetWnd()->GetHandle());
    }
}
