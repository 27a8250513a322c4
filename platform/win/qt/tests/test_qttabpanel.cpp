// A frame with a row of tabs over two sub-editors, the second with a field in error (its tab
// red), run twice: once on the model alone with a script of points, once shown by the Qt
// driver and clicked through Qt's window events. The driver hands the model the points and
// the model finds the tab under them, so the two records are equal.
#include "editfield.h"
#include "qpainterdc.h"
#include "qttabscene.h"
#include "qttesting.h"
#include "wintab.h"

#include <QImage>

#include <filesystem>

namespace
{
constexpr int s_iCaption = 22; // the screenshot's caption bar

// One run: the main window with its MDI client, the frame, its tabs and sub-editors.
class CScene : public CTabScene
{
public:
    ~CScene() override { DestroyMain(); } // the fields reach the texts

    void Build()
    {
        MakeFrame(SRect{0, 0, 480, 260}, L"Samples", SRect{10, 30, 460, 240}, L"Lot A-1");
        wchar_t const* apszTitles[2] = {L"Sample data", L"Gas pressure and volume"};
        for (int i = 0; i < 2; ++i)
            AddEditor(642 + i, apszTitles[i],
                      [&](CVXFormView& view)
                      {
                          for (int k = 0; k < 2; ++k)
                          {
                              int const iId = 1001 + 2 * i + k;
                              view.AddField(new CVXTextEditField(iId, &m_asText[iId - 1001], 20,
                                                                 CVXEditField::eOptPrintable, 0,
                                                                 0));
                          }
                      });
        Finish();
    }

    CStr m_asText[4] = {CStr(L"A-1"), CStr(L"12"), CStr(L""), CStr(L"7.5")};
};

std::vector<TWParam> ShownEditors(std::vector<SSeqEntry> const& record)
{
    std::vector<TWParam> shown;
    for (SSeqEntry const& e : record)
        if (e.m_sWhat == "ShowEditor")
            shown.push_back(e.m_wParam);
    return shown;
}

TEST(QtTabPanel, APersonsClicksOnTabsGiveTheSameMessagesAsTheScript)
{
    int const aiTabs[] = {1, 0};
    std::vector<SSeqEntry> scriptedRecord;
    {
        CScene s;
        CScriptedInput input;
        s.m_model.SetInputSource(&input);
        s.Build();
        EXPECT_TRUE(RunScriptedSteps(s.m_model, input, 2,
                                     [&](std::size_t i)
                                     {
                                         input.ClickAt(
                                             s.m_model.ClientToScreen(s.Tabs()->GetHandle(),
                                                                      s.TabPoint(aiTabs[i])),
                                             s.m_pMain->GetHandle());
                                     }));
        scriptedRecord = s.m_seq.Entries();
        EXPECT_EQ(s.m_pFrame->m_pTabs->GetCurrentTab(), 0);
    }
    EXPECT_EQ(ShownEditors(scriptedRecord), (std::vector<TWParam>{1, 0}));

    std::string const sDir = VTR_SCREENSHOT_DIR;
    std::filesystem::create_directories(sDir);
    QImage shot;
    SPoint aptTab[2]; // inside each tab, clear of its label, in the main window's client area
    CScene s;
    CQtAttachment attachment(s.m_model);
    s.Build();
    WhenShownDoSteps(s.m_pMain->GetHandle(), 2,
                     [&](std::size_t i)
                     {
                         if (i == 1)
                         {
                             for (int k = 0; k < 2; ++k)
                             {
                                 SRect const r = TabItemRect(*s.Tabs(), k);
                                 aptTab[k] = s.m_model.ClientToScreen(
                                     s.Tabs()->GetHandle(), SPoint{r.m_left + 5, r.m_top + 5});
                             }
                             shot = QtDriver().Screenshot(s.m_pMain->GetHandle());
                             EXPECT_TRUE(QtSystem().SaveScreenshot(s.m_pMain->GetHandle(),
                                                                   sDir + "/tabpanel.png"));
                         }
                         ClickInWindow(s.Tabs()->GetHandle(), s.TabPoint(aiTabs[i]));
                     });
    EXPECT_TRUE(RunUntilWaitingIsDone(s.m_model));
    EXPECT_TRUE(s.m_seq.Matches(WithPoints(scriptedRecord)));
    EXPECT_EQ(s.m_pFrame->m_pTabs->GetCurrentTab(), 0);

    // Before the second click: the second tab selected and red for its empty field, the
    // first in the button face.
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixel(aptTab[1].m_x, s_iCaption + aptTab[1].m_y), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(aptTab[0].m_x, s_iCaption + aptTab[0].m_y),
              QColor(ToQColor(s_crButtonFace)).rgb());
}
} // namespace
