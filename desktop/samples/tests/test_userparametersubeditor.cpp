// The user parameters' sub-editors on host forms in the window model: the hide boxes of the
// editable form and the labels the value form shows.
#include "sampleinfo4170.h"
#include "subeditortest.h"
#include "userparameter.h"

#include <gtest/gtest.h>

namespace
{
class CUserParameterSubEditorTest : public CSubEditorTest
{
protected:
    // The editors point to m_List. A destructor's body runs before the members are destroyed, so
    // the windows are closed while the list still exists.
    ~CUserParameterSubEditorTest() override { CloseWindows(); }
    CUserParameterSubEditorTest()
    {
        // Clear() hides all three parameters. Showing only the middle one then gives a visible
        // entry between two hidden ones.
        m_List.Clear();
        m_List.GetParameter(1).SetHiddenFlag(0);
        m_List.GetParameter(1).SetName(CStr(L"Lot"));
    }
    Editor* Host(int iTemplateId)
    {
        auto* p = new Editor(iTemplateId, m_pHost, &m_List);
        // The sub-editor is created before the fields are bound. It is null when the form lacks
        // the controls it needs, and m_pSub always belongs to the latest call.
        m_pSub = m_List.CreateSubEditor(p);
        p->BindFields();
        return p;
    }

    CUserParameterList m_List;
    CSubEditor* m_pSub = nullptr;
};
} // namespace

TEST_F(CUserParameterSubEditorTest, AFormWithoutTheNameControlsGetsNoSubEditor)
{
    Host(903);
    EXPECT_EQ(m_pSub, nullptr);
}

TEST_F(CUserParameterSubEditorTest, AHideBoxDisablesItsNameAndValueAtOnce)
{
    Editor* pHost = Host(904);
    ASSERT_NE(m_pSub, nullptr);
    EXPECT_TRUE(IsEnabled(*pHost, 2185));
    EXPECT_FALSE(IsEnabled(*pHost, 2184)) << "the first is hidden";

    m_seq.Only({eWmEnable});
    // Box 2191 belongs to parameter 1, whose name is 2185 and value 2188. The note between the
    // clicks separates the messages of the first, which disables both, from those of the second,
    // which enables them again.
    m_input.Click(2191).Call([&] { m_seq.Note("again", 0); }).Click(2191);
    Play();
    EXPECT_SEQUENCE(m_seq, {
                               SentW(2185, eWmEnable, 0),
                               SentW(2188, eWmEnable, 0),
                               Noted("again", 0),
                               SentW(2185, eWmEnable, 1),
                               SentW(2188, eWmEnable, 1),
                           });
    EXPECT_EQ(m_List.GetParameter(1).GetHiddenFlag(), 0);
}

TEST_F(CUserParameterSubEditorTest, TheValueFormShowsTheParametersInUseWithTheirNames)
{
    struct SCase
    {
        std::uint16_t m_auHidden[3];
        bool m_fLabel;
    } const aCases[] = {
        {{1, 1, 1}, false},
        {{1, 0, 1}, true},
    };
    for (SCase const& c : aCases)
    {
        for (unsigned int i = 0; i < 3; ++i)
            m_List.GetParameter(i).SetHiddenFlag(c.m_auHidden[i]);
        Editor* pHost = Host(905);
        ASSERT_NE(m_pSub, nullptr);
        for (int i = 0; i < 3; ++i)
        {
            bool const fShown = c.m_auHidden[i] == 0;
            // Names start at 2184 and values at 2187, so with {1, 0, 1} only 2185 and 2188 are
            // visible.
            EXPECT_EQ(IsShown(*pHost, 2184 + i), fShown) << i;
            EXPECT_EQ(IsShown(*pHost, 2187 + i), fShown) << i;
        }
        EXPECT_EQ(IsShown(*pHost, 2193), c.m_fLabel);
        // The name is filled in even in the first case, where its control is hidden.
        EXPECT_EQ(pHost->GetWnd()->GetDlgItem(2185)->GetText(), L"Lot");
        // The host window is destroyed in each round, so the next case starts with a form of its
        // own.
        m_model.DestroyWindow(pHost->GetWnd()->GetHandle());
    }
}
