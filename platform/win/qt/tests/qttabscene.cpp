#include "qttabscene.h"

#include "appmainwnd.h"
#include "dialogfont.h"
#include "resources.h"
#include "wintab.h"

wchar_t const* FindQtFormsString(unsigned int uiId);
SDialogResource const* FindDialogResourceQtForms(unsigned int uiId);

wchar_t const* QtFormsText(unsigned int uiId)
{
    wchar_t const* p = FindQtFormsString(uiId);
    return p ? p : FindResourceString(uiId);
}

void CTabFrame::ShowEditor(int iIndex, bool fFocus)
{
    m_seq.Note("ShowEditor", static_cast<TWParam>(iIndex));
    for (std::size_t i = 0; i < m_editors.size(); ++i)
        m_editors[i]->GetWnd()->ShowWindow(static_cast<int>(i) == iIndex);
    if (fFocus)
        m_editors[static_cast<std::size_t>(iIndex)]->SetInitialFocus();
}

CTabScene::CTabScene() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
{
    CWinModel::SResourceSource source;
    source.m_pfnFindString = &QtFormsText;
    source.m_pfnFindDialog = &FindDialogResourceQtForms;
    m_model.SetResourceSource(source);
}

CTabScene::~CTabScene()
{
    DestroyMain();
    SetAppMainWnd(nullptr);
    ReleaseFonts();
    CLogger::SetInstance(m_pPreviousLogger);
}

void CTabScene::DestroyMain()
{
    if (m_pMain)
        m_model.DestroyWindow(m_pMain->GetHandle());
    m_pMain = nullptr;
}

void CTabScene::MakeFrame(SRect const& rcMain, wchar_t const* pszMain, SRect const& rcFrame,
                          wchar_t const* pszFrame)
{
    SCreateParams main;
    main.m_uStyle = eWsPopup | eWsCaption | eWsVisible;
    main.m_sText = pszMain;
    main.m_rect = rcMain;
    m_pMain = m_model.CreateWindow(main);
    SCreateParams client;
    client.m_eKind = EWndKind::eMdiClient;
    client.m_rect = SRect{0, 0, rcMain.Width(), rcMain.Height()};
    client.m_hParent = m_pMain->GetHandle();
    m_model.CreateWindow(client);
    SetAppMainWnd(m_pMain);

    m_pFrame = new CTabFrame(m_seq);
    m_pFrame->CreateFrame(rcFrame);
    m_pFrame->GetWnd()->SetWindowText(pszFrame);
    m_pFrame->GetWnd()->ShowWindow(true);
    m_pFrame->m_pTabs =
        std::make_unique<CTabPanel>(m_pFrame, SRect{0, 0, rcFrame.Width(), s_iTabsHeight});
    m_pFrame->AddView(m_pFrame->m_pTabs.get());
}

CVXFormView* CTabScene::AddEditor(int iTemplateId, wchar_t const* pszTitle,
                                  std::function<void(CVXFormView&)> const& fnFields)
{
    SRect const rcFrame = m_pFrame->GetWnd()->GetRect();
    auto* pView = new CVXFormView(m_pFrame, iTemplateId,
                                  SRect{0, s_iTabsHeight, rcFrame.Width(), rcFrame.Height()});
    fnFields(*pView);
    pView->AddTabSentinels();
    pView->BindFields();
    pView->GetWnd()->SetWindowText(pszTitle);
    pView->GetWnd()->ShowWindow(m_pFrame->m_editors.empty());
    m_pFrame->AddView(pView);
    m_pFrame->m_editors.push_back(pView);
    m_pFrame->m_pTabs->AddTab(pView);
    return pView;
}

void CTabScene::Finish()
{
    m_pFrame->m_pTabs->FitTabWidths();
    m_pFrame->m_pTabs->GetWnd()->ShowWindow(true);
    m_pFrame->SetActiveView(m_pFrame->m_editors.front());
    m_pFrame->Activate();
    m_seq.Except({eWmReflect + eWmCtlColor, eWmReflect + eWmDrawItem, eWmDrawItem, eTcmGetItem});
    m_seq.Clear();
}

SPoint CTabScene::TabPoint(int iTab) const
{
    SRect const r = TabItemRect(*Tabs(), iTab);
    return SPoint{(r.m_left + r.m_right) / 2, r.m_top + 6};
}
