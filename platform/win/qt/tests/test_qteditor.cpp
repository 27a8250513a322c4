// A record editor in a view frame with a status line, shown by the Qt driver: another user of
// the document locks the count over the data hub, the lot is left in error and the focus
// goes to the name, whose own status text is empty, so the frame's status line shows the
// editor's error hint. The test saves a screenshot of it.
#include "appmainwnd.h"
#include "dialogfont.h"
#include "editfield.h"
#include "editor.h"
#include "lotrecord.h"
#include "qpainterdc.h"
#include "qttabscene.h"
#include "qttesting.h"

#include <QImage>

#include <filesystem>

namespace
{
constexpr int s_iCaptionBar = 22; // the screenshot's caption bar
constexpr int s_iStatusHeight = 20;

class CQtLotRecord : public CTestLotRecord
{
public:
    CQtLotRecord() : CTestLotRecord(CStr(L"Alumina"), CStr(L""), CStr(L"12")) {}
};

// The frame of a document's editors, with a status line along its bottom.
class CQtEditorHost : public CVXViewFrame, public CTabPanelContainer
{
public:
    bool SetupFrame() override
    {
        CWnd* pWnd = GetWnd();
        SRect const client = pWnd->GetClientRect();
        SCreateParams params;
        params.m_eKind = EWndKind::eStatusBar;
        params.m_uStyle = 0x54000000u;
        params.m_rect =
            SRect{0, client.m_bottom - s_iStatusHeight, client.Width(), client.m_bottom};
        params.m_hParent = pWnd->GetHandle();
        if (CWnd* pBar = pWnd->GetModel().CreateWindow(params))
        {
            m_hStatusBar = pBar->GetHandle();
            pBar->SendMessage(eWmSetFont, GetDialogFont(), 0);
        }
        return m_hStatusBar != 0;
    }
    CVXViewFrame* GetContainerFrame() override { return this; }
    CWnd* GetContainerWnd() override { return GetWnd(); }
    void ShowEditor(int, bool) override {}
    void AddEditor(Editor* p) override { AddView(p); }
    void UpdateButtons(CVXBaseView*) override {}
    void DisableButtons(CVXBaseView*) override {}
    void CloseSubFramesOf(Editor*) override {}
    void SetStatusText(CStr const& sText) override { CVXViewFrame::SetStatusText(sText); }
};

class CAnalysisClient : public CBaseVXI
{
public:
    using CBaseVXI::CBaseVXI;
    void OnNotify(SSubsetKey const&, CBaseRequest&) override {}
    int OnRequest(SSubsetKey const&, CBaseRequest&) override { return CBaseRequest::eNotConcerned; }
};

// The main window and its MDI client come from the tab scenes; this frame has no tabs.
class CEditorScene : public CTabScene
{
public:
    ~CEditorScene() override { DestroyMain(); } // the editor reaches the record and the hub

    void Build()
    {
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsCaption | eWsVisible;
        main.m_sText = L"Samples";
        main.m_rect = SRect{0, 0, 480, 230};
        m_pMain = m_model.CreateWindow(main);
        SCreateParams client;
        client.m_eKind = EWndKind::eMdiClient;
        client.m_rect = SRect{0, 0, 480, 230};
        client.m_hParent = m_pMain->GetHandle();
        m_model.CreateWindow(client);
        SetAppMainWnd(m_pMain);

        m_pHost = new CQtEditorHost;
        m_pHost->CreateFrame(SRect{10, 30, 470, 220});
        m_pHost->GetWnd()->SetWindowText(L"Lot A-1");
        m_pHost->GetWnd()->ShowWindow(true);
        m_pEditor = new CVXIEditor(644, m_pHost, &m_record, &m_hub, CStr(L"/data/lot a-1.smp"));
        for (int i = 0; i < 3; ++i)
            m_pEditor->AddField(new CVXTextEditField(1001 + i, &m_record.m_asText[i], 20,
                                                     CVXEditField::eOptPrintable, 0, 0));
        m_pEditor->AddLockField(m_pEditor->FindField(1003), 0x0001);
        m_pEditor->BindFields();
        m_pHost->SetActiveView(m_pEditor);
        m_pHost->Activate();

        SSubsetKey const key = m_hub.Connect(&m_analysis, 0, CStr(L"/data/lot a-1.smp"), 1);
        CodeRequest lock(1, CVXIEditor::eLockNotification);
        lock.SetCode(0x0001, 0, nullptr);
        m_hub.Broadcast(&m_analysis, key, lock);
        m_pEditor->FindField(1002)->SetValid(false, CVXField::eErrEmpty, false);
        m_model.SetFocus(m_pEditor->FindField(1001)->GetWnd()->GetHandle());
    }

    CQtLotRecord m_record;
    Hub m_hub;
    CAnalysisClient m_analysis{&m_hub};
    CQtEditorHost* m_pHost = nullptr;
    CVXIEditor* m_pEditor = nullptr;
};

TEST(QtEditor, ALockedFieldAndTheErrorHintInTheFramesStatusLine)
{
    std::string const sDir = VTR_SCREENSHOT_DIR;
    std::filesystem::create_directories(sDir);
    QImage shot;
    CEditorScene s;
    CQtAttachment attachment(s.m_model);
    s.Build();
    WhenShownDoSteps(
        s.m_pMain->GetHandle(), 1,
        [&](std::size_t)
        {
            shot = QtDriver().Screenshot(s.m_pMain->GetHandle());
            EXPECT_TRUE(QtSystem().SaveScreenshot(s.m_pMain->GetHandle(), sDir + "/editor.png"));
        });
    EXPECT_TRUE(RunUntilWaitingIsDone(s.m_model));

    CWnd* pBar = s.m_pHost->GetStatusBar();
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->GetText(), CStr(Editor::eErrorHintText).Text());
    EXPECT_FALSE(s.m_pEditor->FindField(1003)->IsEnabled());
    EXPECT_TRUE(s.m_pEditor->FindField(1001)->IsEnabled());

    // The status line's text is drawn in the frame colour on the button face.
    ASSERT_FALSE(shot.isNull());
    SRect const rcBar = pBar->GetRect();
    SPoint const ptBar = s.m_model.ClientToScreen(pBar->GetHandle(), SPoint{0, 0});
    QColor const face = ToQColor(s_crButtonFace);
    int iInk = 0;
    for (int x = ptBar.m_x + 4; x < ptBar.m_x + rcBar.Width() / 2; ++x)
        for (int y = ptBar.m_y + 3; y < ptBar.m_y + rcBar.Height() - 3; ++y)
            if (shot.pixel(x, s_iCaptionBar + y) != face.rgb())
                ++iInk;
    EXPECT_GT(iInk, 50);
}
} // namespace
