// The cup's dialog and its selector on host forms in the window model: a cancelled dialog
// puts the cup back as it was, the selector's controls follow option flag 27 and the host's
// form, and its button runs the dialog.
#include "cupeditor.h"
#include "filecombos.h"
#include "optionkeys.h"
#include "subeditortest.h"

#include <gtest/gtest.h>

namespace
{
// Fixture around one cup, m_Cup, which host form, selector and dialog all work on by pointer, so
// what the dialog writes can be read from the cup itself. Input is queued on m_input first and
// takes effect once RunModal() or Play() runs the message loop.
class CCupEditorTest : public CSubEditorTest
{
protected:
    CCupEditorTest()
    {
        m_Cup.SetTitle(CStr(L"Small cup"));
        m_Cup.SetMass(DKynSampleMass(5.4));
        m_Cup.SetDensity(DKynDensity(2.7));
    }
    ~CCupEditorTest() override
    {
        // Runs while m_Cup still exists, since members are destroyed after this body. Clearing the
        // option keeps a test that sets it from changing the next one.
        CloseWindows();
        ClearOptionKey(eOptionCupProperties);
    }

    // Types into a control of the dialog that is up when the input gets there.
    void TypeInDialog(int iControlId, std::wstring const& sText)
    {
        // The dialog does not exist yet when the input is queued, so the lookup of window and
        // control is itself queued. The id is captured by value because the call runs after this
        // function has returned.
        m_input.Call(
            [this, iControlId]
            {
                CWnd* pDialog = m_model.FromHandle(m_model.GetActiveWindow());
                m_model.SetFocus(pDialog->GetDlgItem(iControlId)->GetHandle());
            });
        m_input.Type(sText);
    }
    // A host form of the tests with a selector on the cup.
    Editor* Host(int iTemplateId, bool fCupsShown)
    {
        // The option is written in both cases, so a host does not depend on what an earlier one
        // left set.
        if (fCupsShown)
            SetOptionKey(eOptionCupProperties);
        else
            ClearOptionKey(eOptionCupProperties);
        auto* pHost = new Editor(iTemplateId, m_pHost, &m_Cup);
        // Each call replaces m_pSelector, so it refers to the latest host only.
        m_pSelector = new CCupSelector(pHost, &m_Cup);
        return pHost;
    }
    void NoteMass(char const* pszWhen)
    {
        // Mass in tenths, rounded to the nearest: 5.4 gives 54.5, cut to 54, and 7.5 gives 75.5,
        // cut to 75. This holds for masses that are not negative.
        m_seq.Note(pszWhen, static_cast<TWParam>(m_Cup.GetStoredMass().GetValue() * 10 + 0.5));
    }

    CCupProperties m_Cup{nullptr, CFileSpec(), 0};
    CCupSelector* m_pSelector = nullptr;
};
} // namespace

TEST_F(CCupEditorTest, ACancelledChangeOfMassIsUndoneAndAnAcceptedOneKept)
{
    struct SCase
    {
        // 1 and 2 are the Windows ids IDOK and IDCANCEL.
        int m_iButton;
        bool m_fOk;
        int m_iMassAfter; // tenths
    } const aCases[] = {{2, false, 54}, {1, true, 75}};
    for (SCase const& c : aCases)
    {
        // Set before the dialog is built, because the snapshot that Cancel returns to exists from
        // the constructor on, as the undo count of 1 shows. It also removes what an earlier case
        // left in the cup.
        m_Cup.SetMass(DKynSampleMass(5.4));
        CCupPropertiesModalEditor dialog(m_pMain, &m_Cup);
        EXPECT_EQ(m_Cup.GetUndoCount(), 1u);
        m_seq.Only({eWmCommand});
        TypeInDialog(CCupPropertiesModalEditor::eMass, L"7.5");
        // Queued between the typing and the click, so the note shows the cup's mass while the
        // dialog is still open.
        m_input.Call([&] { NoteMass("typed"); }).Click(c.m_iButton);
        // Recording is on only around the modal loop and the closing note, which keeps the
        // messages of building the dialog out of the expected sequence.
        m_seq.Clear();
        m_seq.Pause(false);
        bool const fOk = dialog.RunModal();
        NoteMass("closed");
        m_seq.Pause(true);
        EXPECT_EQ(fOk, c.m_fOk) << c.m_iButton;
        // The fields write as they are typed into; only Cancel takes it back.
        EXPECT_SEQUENCE(m_seq, {
                                   Noted("typed", 75),
                                   SentW(CCupPropertiesModalEditor::eTemplateId, eWmCommand,
                                         static_cast<TWParam>(c.m_iButton)),
                                   Noted("closed", c.m_iMassAfter),
                               });
        EXPECT_EQ(m_Cup.GetUndoCount(), 0u) << "the snapshot is dropped either way";
    }
}

TEST_F(CCupEditorTest, WithoutOptionFlag27TheHostShowsNoCupControls)
{
    Editor* pHost = Host(902, false);
    // The ids of the cup's controls on the host template; 306 is the mass field.
    for (int iId : {301, 302, 303, 305, 306, 307})
        EXPECT_FALSE(IsShown(*pHost, iId)) << iId;
    EXPECT_EQ(m_pSelector->GetCombo(), nullptr);
}

TEST_F(CCupEditorTest, TheSelectorOffersWhatTheHostFormHas)
{
    struct SCase
    {
        // Template 902 carries the edit button and the mass field, 903 has neither, yet both must
        // get a combo.
        int m_iTemplate;
        bool m_fButton, m_fMass;
    } const aCases[] = {{902, true, true}, {903, false, false}};
    for (SCase const& c : aCases)
    {
        Editor* pHost = Host(c.m_iTemplate, true);
        ASSERT_NE(m_pSelector->GetCombo(), nullptr);
        EXPECT_EQ(m_pSelector->GetEditButton() != nullptr, c.m_fButton) << c.m_iTemplate;
        EXPECT_EQ(pHost->FindField(306) != nullptr, c.m_fMass) << c.m_iTemplate;
        EXPECT_EQ(m_pSelector->GetCombo()->GetCurrentFile().Text(), L"Small cup");
        m_pSelector->DisableFields();
        for (int iId : {301, 302, 303, 305, 306, 307})
        {
            // DisableFields() has to cope with a form that lacks some of the controls, so only
            // those present on the template are checked.
            if (pHost->GetWnd()->GetDlgItem(iId))
            {
                EXPECT_FALSE(IsEnabled(*pHost, iId)) << c.m_iTemplate << " " << iId;
            }
        }
        // The host goes before the next case builds its own, so that two forms never stand on the
        // cup at once.
        m_model.DestroyWindow(pHost->GetWnd()->GetHandle());
    }
}

TEST_F(CCupEditorTest, TheSelectorsButtonEditsTheCupAndMarksTheHostModifiedOnOk)
{
    struct SCase
    {
        int m_iButton;
        bool m_fModified;
        wchar_t const* m_pszMassShown;
    } const aCases[] = {{2, false, L"5.4"}, {1, true, L"6.1"}};
    for (SCase const& c : aCases)
    {
        m_Cup.SetMass(DKynSampleMass(5.4));
        Editor* pHost = Host(902, true);
        // Cleared after the selector is attached, so a flag set later can only come from the
        // button's dialog.
        pHost->SetModified(false);
        // This click lands on the host and opens the dialog; the input queued after it then finds
        // the dialog as the active window.
        m_input.Click(CCupSelector::eEditButton);
        TypeInDialog(CCupPropertiesModalEditor::eMass, L"6.1");
        m_input.Click(c.m_iButton);
        Play();
        EXPECT_EQ(pHost->IsModified(), c.m_fModified) << c.m_iButton;
        std::wstring const sShown = pHost->GetWnd()->GetDlgItem(306)->GetText();
        // Only the first three characters count, so further digits or a unit in the field do not
        // matter. After Cancel the field must show 5.4 again, not the typed 6.1.
        EXPECT_EQ(sShown.substr(0, 3), c.m_pszMassShown) << c.m_iButton;
        m_model.DestroyWindow(pHost->GetWnd()->GetHandle());
    }
}
