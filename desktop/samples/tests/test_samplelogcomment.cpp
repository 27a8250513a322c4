// The operator's comment for the sample log, typed into its dialog on the window model: OK
// with a text adds it as a comment entry, an empty text or Cancel adds nothing.
#include "sampleeditortest.h"

#include "samplelog.h"

namespace
{
class SampleLogComment : public CSampleEditorTest
{
};

TEST_F(SampleLogComment, OkWithATextAddsTheCommentAndNothingElseAddsAnything)
{
    struct SCase
    {
        wchar_t const* m_pszTyped;
        int m_iButton;
        bool m_fAdded;
    } const aCases[] = {{L"Seal checked", 1, true}, {L"", 1, false}, {L"Seal checked", 2, false}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_iButton);
        CSampleLog log(nullptr);
        m_input.Call(
            [this]
            {
                CWnd* pDialog = m_model.FromHandle(m_model.GetActiveWindow());
                m_model.SetFocus(pDialog->GetDlgItem(CSampleLog::eCommentField)->GetHandle());
            });
        m_input.Type(c.m_pszTyped);
        m_input.Click(c.m_iButton);
        EXPECT_EQ(log.AddUserComment(m_pMain), c.m_fAdded);
        ASSERT_EQ(log.GetItemCount(), c.m_fAdded ? 1u : 0u);
        if (c.m_fAdded)
        {
            EXPECT_EQ(log.GetItems()[0].m_sText,
                      CStr(FormatFromStringId(CSampleLog::eCommentText) % c.m_pszTyped));
            EXPECT_FALSE(log.GetItems()[0].m_Time.IsBefore1971());
        }
    }
}
} // namespace
