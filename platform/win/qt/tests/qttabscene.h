// What the Qt tests of tabbed forms share: the form framework's test texts before the
// program's, and a main window whose MDI client holds a frame with a row of tabs over form
// views. The frame notes each switch of sub-editor in the scene's record ("ShowEditor").
#pragma once

#include "formview.h"
#include "logger.h"
#include "msgsequence.h"
#include "tabpanel.h"
#include "winmodel.h"

#include <functional>
#include <memory>
#include <vector>

wchar_t const* QtFormsText(unsigned int uiId);

class CTabFrame : public CVXViewFrame, public CTabPanelContainer
{
public:
    explicit CTabFrame(CMessageSequence& seq) : m_seq(seq) {}

    bool SetupFrame() override { return true; }
    CVXViewFrame* GetContainerFrame() override { return this; }
    CWnd* GetContainerWnd() override { return GetWnd(); }
    void ShowEditor(int iIndex, bool fFocus) override;
    // The scenes have no record editors.
    void AddEditor(Editor*) override {}
    void UpdateButtons(CVXBaseView*) override {}
    void DisableButtons(CVXBaseView*) override {}
    void CloseSubFramesOf(Editor*) override {}
    void SetStatusText(CStr const& sText) override { CVXViewFrame::SetStatusText(sText); }

    CMessageSequence& m_seq;
    std::unique_ptr<CTabPanel> m_pTabs;
    std::vector<CVXFormView*> m_editors; // the frame's views
};

class CTabScene
{
public:
    static constexpr int s_iTabsHeight = 46;

    CTabScene();
    virtual ~CTabScene();
    CTabScene(CTabScene const&) = delete;
    CTabScene& operator=(CTabScene const&) = delete;

    // The main window with its caption and MDI client, and the frame (its client area at
    // rcFrame, the caption above) with its row of tabs.
    void MakeFrame(SRect const& rcMain, wchar_t const* pszMain, SRect const& rcFrame,
                   wchar_t const* pszFrame);
    // A sub-editor of the template under the tabs with the fields fnFields adds, and its tab;
    // the first one is shown.
    CVXFormView* AddEditor(int iTemplateId, wchar_t const* pszTitle,
                           std::function<void(CVXFormView&)> const& fnFields);
    // The tabs fitted and shown, the first sub-editor active, and the record emptied. Painting
    // asks for colours and tabs whenever the screen needs them: the record leaves that out.
    void Finish();
    // A scene whose fields reach data of its own destroys the windows before that goes.
    void DestroyMain();

    CWnd* Tabs() const { return m_pFrame->m_pTabs->GetWnd(); }
    // A point in a tab, its middle near the top, in the tab control's client area.
    SPoint TabPoint(int iTab) const;

    std::shared_ptr<CLogger> m_pPreviousLogger;
    CWinModel m_model;
    CMessageSequence m_seq{m_model};
    CWnd* m_pMain = nullptr;
    CTabFrame* m_pFrame = nullptr;
};
