// A frame with a row of tabs over two sub-editors, the second with a field in error (its tab
// red), run twice: once on the model alone with a script of points, once shown by the Qt
// driver and clicked through Qt's window events. The driver hands the model the points and
// the model finds the tab under them, so the two records are equal.
#include "appmainwnd.h"
#include "dialogfont.h"
#include "editfield.h"
#include "formview.h"
#include "logger.h"
#include "msgsequence.h"
#include "qpainterdc.h"
#include "qttesting.h"
#include "resources.h"
#include "tabpanel.h"
#include "wintab.h"

#include <QImage>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <memory>
#include <set>

wchar_t const* FindQtFormsString(unsigned int uiId);
SDialogResource const* FindDialogResourceQtForms(unsigned int uiId);

namespace
{
constexpr int s_iCaption = 22; // the screenshot's caption bar

wchar_t const* TabFormString(unsigned int uiId)
{
    wchar_t const* p = FindQtFormsString(uiId);
    return p ? p : FindResourceString(uiId);
}

class CTabFrame : public CVXViewFrame, public CTabPanelContainer
{
public:
    explicit CTabFrame(CMessageSequence& seq) : m_seq(seq) {}

    bool SetupFrame() override { return true; }
    CVXViewFrame* GetContainerFrame() override { return this; }
    CWnd* GetContainerWnd() override { return GetWnd(); }
    void ShowEditor(int iIndex, bool fFocus) override
    {
        m_seq.Note("ShowEditor", static_cast<TWParam>(iIndex));
        for (int i = 0; i < 2; ++i)
            m_apEditors[i]->GetWnd()->ShowWindow(i == iIndex);
        if (fFocus)
            m_apEditors[iIndex]->SetInitialFocus();
    }

    CMessageSequence& m_seq;
    std::unique_ptr<CTabPanel> m_pTabs;
    CVXFormView* m_apEditors[2] = {};
};

// One run: the main window with its MDI client, the frame, its tabs and sub-editors.
class CScene
{
public:
    CScene() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        CWinModel::SResourceSource source;
        source.m_pfnFindString = &TabFormString;
        source.m_pfnFindDialog = &FindDialogResourceQtForms;
        m_model.SetResourceSource(source);
    }
    ~CScene()
    {
        if (m_pMain)
            m_model.DestroyWindow(m_pMain->GetHandle());
        SetAppMainWnd(nullptr);
        ReleaseFonts();
        CLogger::SetInstance(m_pPreviousLogger);
    }

    void Build()
    {
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsCaption | eWsVisible;
        main.m_sText = L"Samples";
        main.m_rect = SRect{0, 0, 480, 260};
        m_pMain = m_model.CreateWindow(main);
        SCreateParams client;
        client.m_eKind = EWndKind::eMdiClient;
        client.m_rect = SRect{0, 0, 480, 260};
        client.m_hParent = m_pMain->GetHandle();
        m_model.CreateWindow(client);
        SetAppMainWnd(m_pMain);

        m_pFrame = new CTabFrame(m_seq);
        m_pFrame->CreateFrame(SRect{10, 30, 460, 240});
        m_pFrame->GetWnd()->SetWindowText(L"Lot A-1");
        m_pFrame->GetWnd()->ShowWindow(true);
        m_pFrame->m_pTabs = std::make_unique<CTabPanel>(m_pFrame, SRect{0, 0, 450, 46});
        m_pFrame->AddView(m_pFrame->m_pTabs.get());
        wchar_t const* apszTitles[2] = {L"Sample data", L"Gas pressure and volume"};
        for (int i = 0; i < 2; ++i)
        {
            auto* pView = new CVXFormView(m_pFrame, 642 + i, SRect{0, 46, 450, 210});
            for (int k = 0; k < 2; ++k)
            {
                int const iId = 1001 + 2 * i + k;
                pView->AddField(new CVXTextEditField(iId, &m_asText[iId - 1001], 20,
                                                     CVXEditField::eOptPrintable, 0, 0));
            }
            pView->AddTabSentinels();
            pView->BindFields();
            pView->GetWnd()->SetWindowText(apszTitles[i]);
            pView->GetWnd()->ShowWindow(i == 0);
            m_pFrame->AddView(pView);
            m_pFrame->m_apEditors[i] = pView;
            m_pFrame->m_pTabs->AddTab(pView);
        }
        m_pFrame->m_pTabs->FitTabWidths();
        m_pFrame->m_pTabs->GetWnd()->ShowWindow(true);
        m_pFrame->SetActiveView(m_pFrame->m_apEditors[0]);
        m_pFrame->Activate();
        // Painting asks for colours and for the tabs whenever the screen needs them.
        m_seq.Except(
            {eWmReflect + eWmCtlColor, eWmReflect + eWmDrawItem, eWmDrawItem, eTcmGetItem});
        m_seq.Clear();
    }
    CWnd* Tabs() const { return m_pFrame->m_pTabs->GetWnd(); }
    // The middle of a tab, in the tab control's client area.
    SPoint TabPoint(int i) const
    {
        SRect const r = TabItemRect(*Tabs(), i);
        return SPoint{(r.m_left + r.m_right) / 2, r.m_top + 6};
    }

    std::shared_ptr<CLogger> m_pPreviousLogger;
    CWinModel m_model;
    CMessageSequence m_seq{m_model};
    CWnd* m_pMain = nullptr;
    CTabFrame* m_pFrame = nullptr;
    CStr m_asText[4] = {CStr(L"A-1"), CStr(L"12"), CStr(L""), CStr(L"7.5")};
};

// Mouse messages carry points: compared in full; elsewhere lParams hold the run's pointers.
std::vector<SSeqEntry> Comparable(std::vector<SSeqEntry> entries)
{
    std::set<std::string> const points = {MessageName(eWmLButtonDown), MessageName(eWmLButtonUp),
                                          MessageName(eWmMouseMove)};
    for (SSeqEntry& e : entries)
        e.m_iFlags |= points.count(e.m_sWhat) ? eParams : eWParam;
    return entries;
}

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
    QtSystem().WhenWaiting(
        [&] { ASSERT_TRUE(QtSystem().WaitUntilExposed(s.m_pMain->GetHandle(), 5000)); });
    for (std::size_t i = 0; i < 2; ++i)
        QtSystem().WhenWaiting(
            [&, i]
            {
                if (i == 1)
                {
                    for (int k = 0; k < 2; ++k)
                    {
                        SRect const r = TabItemRect(*s.Tabs(), k);
                        aptTab[k] = s.m_model.ClientToScreen(s.Tabs()->GetHandle(),
                                                             SPoint{r.m_left + 5, r.m_top + 5});
                    }
                    shot = QtDriver().Screenshot(s.m_pMain->GetHandle());
                    EXPECT_TRUE(
                        QtSystem().SaveScreenshot(s.m_pMain->GetHandle(), sDir + "/tabpanel.png"));
                }
                QWidget* pClient = QtDriver().ClientWidget(s.Tabs()->GetHandle());
                ASSERT_NE(pClient, nullptr);
                QWidget* pTop = pClient->window();
                SPoint const pt = s.TabPoint(aiTabs[i]);
                QTest::mouseClick(pTop->windowHandle(), Qt::LeftButton, {},
                                  pClient->mapTo(pTop, QPoint(pt.m_x, pt.m_y)));
            });
    EXPECT_TRUE(RunUntilWaitingIsDone(s.m_model));
    EXPECT_TRUE(s.m_seq.Matches(Comparable(scriptedRecord)));
    EXPECT_EQ(s.m_pFrame->m_pTabs->GetCurrentTab(), 0);

    // Before the second click: the second tab selected and red for its empty field, the
    // first in the button face.
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixel(aptTab[1].m_x, s_iCaption + aptTab[1].m_y), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(aptTab[0].m_x, s_iCaption + aptTab[0].m_y),
              QColor(ToQColor(s_crButtonFace)).rgb());
}
} // namespace
