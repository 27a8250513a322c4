// The identifier editor on host forms in the window model: what the sequence and file-name
// template fields refuse and what they make of what they take, and the rules of the folder,
// numbering and hide boxes.
#include "sampleideditor.h"
#include "sampleinfo4170.h"
#include "subeditortest.h"

#include <gtest/gtest.h>

namespace
{
// Opens editors on a control and an information part that the test can inspect directly. The two
// parts are built on m_pDocument, so it must stay declared before them: members are initialised in
// order of declaration and destroyed in reverse.
class CSampleIdEditorTest : public CSubEditorTest
{
protected:
    // The editors work on m_Control and m_Info by reference. Closing the windows in the
    // destructor's body ends them while those members still exist.
    ~CSampleIdEditorTest() override { CloseWindows(); }
    CSampleIdEditorTest()
        : m_pDocument(Create<CCupProperties>(CCupProperties::eType, L"host.smp")),
          m_Control(m_pDocument.get()), m_Info(m_pDocument.get())
    {
        m_Control.m_nSequence = 42;
    }
    SampleIDEditor* Open(int iTemplateId)
    {
        auto* p = new SampleIDEditor(iTemplateId, m_pHost, m_Control, m_Info);
        p->BindFields();
        // A field that the chosen template does not have is skipped, so Open serves both 900 and
        // 901. The handlers note commits in m_seq.
        for (int iId : {int(SampleIDEditor::eSequence), int(SampleIDEditor::eFileNameTemplate)})
            if (CVXField* pField = p->FindField(iId))
                pField->AddHandler(this, &CSampleIdEditorTest::OnCommit, eEventCommit, iId);
        return p;
    }
    int OnCommit(zEvent* p)
    {
        // Commits go into the same record as the window messages, so a test can check that a
        // commit comes after the loss of focus.
        m_seq.Note("Commit", p->m_nId);
        return 0;
    }

    std::unique_ptr<CCupProperties> m_pDocument; // a document for the parts to live in
    NewSampleIDControl m_Control;
    NKyn::CSampleInfo4170 m_Info;
};
} // namespace

TEST_F(CSampleIdEditorTest, TheSequenceFieldTakesAnIdentifierWithThreeDigitsOrMore)
{
    // AB12 ends in only two digits and is refused with error 2. X-0007 ends in four, so the
    // template becomes X-~~~~ and the sequence 7.
    struct SCase
    {
        wchar_t const* m_pszTyped;
        int m_iError;
        wchar_t const* m_pszTemplate;
        std::uint32_t m_ulSequence;
        std::vector<SSeqEntry> m_seq;
    } const aCases[] = {
        // Refused: the field keeps its error and commits nothing when the focus leaves.
        {L"AB12", 2, L"~~~-~~~", 42, {Sent(SampleIDEditor::eSequence, eWmKillFocus)}},
        {L"X-0007",
         0,
         L"X-~~~~",
         7,
         {Sent(SampleIDEditor::eSequence, eWmKillFocus),
          Noted("Commit", SampleIDEditor::eSequence)}},
    };
    for (SCase const& c : aCases)
    {
        // An accepted case changes the control, so each one starts again from 000-042.
        m_Control.m_nSequence = 42;
        m_Control.SetIdTemplate(CStr(L"~~~-~~~"));
        SampleIDEditor* pEditor = Open(901);
        CVXField* pField = pEditor->GetSequenceField();
        ASSERT_NE(pField, nullptr);
        EXPECT_EQ(pField->GetWnd()->GetText(), L"000-042");

        TypeInto(*pEditor, SampleIDEditor::eSequence, c.m_pszTyped);
        // The steps put on m_input run in Play, in order, so this check sees the field after the
        // typing and before the focus moves. It captures locals by reference, which holds because
        // Play is called in the same pass of the loop.
        m_input.Call(
            [&]
            {
                EXPECT_EQ(pField->GetErrorCode(), c.m_iError) << c.m_pszTyped;
                if (c.m_iError)
                {
                    EXPECT_EQ(m_pHost->m_sStatus.Text(),
                              CStr(NewSampleIDControl::eTextBadSequence).Text());
                }
                // Recording starts afresh here, so the messages caused by typing do not count;
                // what remains is the focus message and any commit.
                m_seq.Clear();
                m_seq.Only({eWmKillFocus});
            });
        // Leaving the field is what commits it. For a refused text only the focus message may
        // follow, and the control keeps its old template and sequence.
        m_input.Call([&] { m_model.SetFocus(pEditor->GetWnd()->GetDlgItem(1000)->GetHandle()); });
        Play();
        m_seq.Pause(true);
        EXPECT_TRUE(m_seq.Matches(c.m_seq)) << c.m_pszTyped;
        EXPECT_EQ(m_Control.GetIdTemplate().Text(), c.m_pszTemplate) << c.m_pszTyped;
        EXPECT_EQ(m_Control.m_nSequence, c.m_ulSequence) << c.m_pszTyped;
        m_model.DestroyWindow(pEditor->GetWnd()->GetHandle());
    }
}

TEST_F(CSampleIdEditorTest, AFileNameTemplateWithoutThePlaceholderIsRefused)
{
    struct SCase
    {
        wchar_t const* m_pszTyped;
        int m_iError;
        wchar_t const* m_pszStored;
    } const aCases[] = {
        {L"Sample", 7, L"$"},
        {L"", 7, L"$"},
        {L"S-$", 0, L"S-$"},
    };
    for (SCase const& c : aCases)
    {
        // The accepted case stores its text, so the template is put back to "$" before each editor
        // opens.
        m_Control.m_sFileNameTemplate = CStr(L"$");
        SampleIDEditor* pEditor = Open(901);
        CVXField* pField = pEditor->FindField(SampleIDEditor::eFileNameTemplate);
        ASSERT_NE(pField, nullptr);
        TypeInto(*pEditor, SampleIDEditor::eFileNameTemplate, c.m_pszTyped);
        // An empty text gives nothing to type, so Delete is pressed to take out the "$" that the
        // field starts with.
        if (*c.m_pszTyped == 0)
            m_input.Key(eVkDelete);
        m_input.Call(
            [&]
            {
                EXPECT_EQ(pField->GetErrorCode(), c.m_iError) << c.m_pszTyped;
                if (c.m_iError)
                {
                    EXPECT_EQ(m_pHost->m_sStatus.Text(),
                              CStr(NewSampleIDControl::eTextTemplateNoMark).Text());
                }
            });
        m_input.Call([&] { m_model.SetFocus(pEditor->GetWnd()->GetDlgItem(1000)->GetHandle()); });
        Play();
        // After a refusal the stored template is still "$", even though the focus has left the
        // field.
        EXPECT_EQ(m_Control.m_sFileNameTemplate.Text(), c.m_pszStored) << c.m_pszTyped;
        m_model.DestroyWindow(pEditor->GetWnd()->GetHandle());
    }
}

TEST_F(CSampleIdEditorTest, TheFolderBoxOpensTheFolderAndNumberingAndNumberingOpensTheSequence)
{
    SampleIDEditor* pEditor = Open(900);
    // With the folder box clear, the folder, the numbering box and the sequence all start
    // disabled.
    EXPECT_FALSE(IsEnabled(*pEditor, 2401));
    EXPECT_FALSE(IsEnabled(*pEditor, 2403));
    EXPECT_FALSE(IsEnabled(*pEditor, 1164));

    m_seq.Only({eWmEnable});
    // The note between the clicks splits the record in two. If the first click already enabled
    // 1164, that entry would stand before the note and the comparison would fail.
    m_input.Click(2400).Call([&] { m_seq.Note("numbering", 0); }).Click(2403);
    Play();
    EXPECT_SEQUENCE(m_seq, {
                               SentW(2401, eWmEnable, 1),
                               SentW(2403, eWmEnable, 1),
                               Noted("numbering", 0),
                               SentW(1164, eWmEnable, 1),
                           });
    EXPECT_EQ(m_Control.m_fUseFolder, 1);
    EXPECT_EQ(m_Control.m_fAutoNumber, 1);
}

TEST_F(CSampleIdEditorTest, AHideBoxDisablesItsLinesLabelAndValue)
{
    // The flags are set before the editor opens, because the first state of the label and value
    // windows is taken from them.
    m_Info.m_fHideInfo2 = 0;
    m_Info.m_fHideInfo4 = 1;
    SampleIDEditor* pEditor = Open(900);
    EXPECT_TRUE(IsEnabled(*pEditor, 1031));
    EXPECT_FALSE(IsEnabled(*pEditor, 1224)) << "the fourth line is hidden";
    EXPECT_FALSE(IsEnabled(*pEditor, 1222));

    m_seq.Only({eWmEnable});
    // Box 1166 hides the second line: value and label are disabled, each by one message and in
    // this order, and the flag in the part becomes 1.
    m_input.Click(1166);
    Play();
    EXPECT_SEQUENCE(m_seq, {SentW(1031, eWmEnable, 0), SentW(1043, eWmEnable, 0)});
    EXPECT_EQ(m_Info.m_fHideInfo2, 1);
}
