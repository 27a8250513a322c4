// The fixture of the editor tests: sample parts in real container files (CPartFileTest),
// a window model on the program's forms with the tests' host forms before them, a main
// window with its MDI client, a host frame that notes what its editors tell it, and a
// paused record of the messages.
#pragma once

#include "appmainwnd.h"
#include "dialogfont.h"
#include "editor.h"
#include "logger.h"
#include "msgsequence.h"
#include "partfiletest.h"
#include "resources.h"
#include "subsetoptions.h"
#include "viewframe.h"
#include "winmodel.h"

#include <memory>
#include <string>
#include <vector>

SDialogResource const* FindDialogResourceSubEditorsFixture(unsigned int uiId);
SMenuResource const* FindMenuResourceSubEditorsFixture(unsigned int uiId);

inline SDialogResource const* SubEditorsTestDialog(unsigned int uiId)
{
    SDialogResource const* p = FindDialogResourceSubEditorsFixture(uiId);
    return p ? p : FindDialogResource(uiId);
}

inline SSeqEntry Sent(int iWindow, unsigned int uMsg)
{
    return SSeqEntry{iWindow, MessageName(uMsg), eSent, 0, 0};
}
inline SSeqEntry SentW(int iWindow, unsigned int uMsg, TWParam wParam)
{
    return SSeqEntry{iWindow, MessageName(uMsg), eSent | eWParam, wParam, 0};
}
inline SSeqEntry Noted(std::string const& sWhat, int iId)
{
    return SSeqEntry{-1, sWhat, eNote | eWParam, static_cast<TWParam>(iId), 0};
}

// The frame that hosts the editors, as the document frame does.
class CSubEditorTestHost : public CVXViewFrame, public CTabPanelContainer
{
public:
    bool SetupFrame() override { return true; }
    CVXViewFrame* GetContainerFrame() override { return this; }
    CWnd* GetContainerWnd() override { return GetWnd(); }
    void ShowEditor(int, bool) override {}
    void AddEditor(Editor*) override {}
    void UpdateButtons(CVXBaseView*) override {}
    void DisableButtons(CVXBaseView*) override {}
    void CloseSubFramesOf(Editor*) override {}
    void SetStatusText(CStr const& sText) override { m_sStatus = sText; }

    CStr m_sStatus;
};

class CSubEditorTest : public CPartFileTest
{
protected:
    static constexpr int s_iClientId = 0xFF00;

    CSubEditorTest()
        : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>())), m_seq(m_model)
    {
        CWinModel::SResourceSource source;
        source.m_pfnFindString = &FindResourceString;
        source.m_pfnFindDialog = &SubEditorsTestDialog;
        source.m_pfnFindMenu = &FindMenuResourceSubEditorsFixture;
        m_model.SetResourceSource(source);
        m_model.SetInputSource(&m_input);
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_sText = L"Main";
        main.m_rect = SRect{0, 0, 900, 700};
        m_pMain = m_model.CreateWindow(main);
        SCreateParams client;
        client.m_eKind = EWndKind::eMdiClient;
        client.m_iId = s_iClientId;
        client.m_rect = SRect{0, 0, 900, 700};
        client.m_hParent = m_pMain->GetHandle();
        m_model.CreateWindow(client);
        SetAppMainWnd(m_pMain);
        m_seq.Pause(true);
        m_pHost = new CSubEditorTestHost;
        EXPECT_TRUE(m_pHost->CreateFrame(SRect{0, 0, 700, 600}));
        m_pHost->GetWnd()->ShowWindow(true);
    }
    ~CSubEditorTest() override
    {
        CloseWindows();
        SetAppMainWnd(nullptr);
        ReleaseFonts();
        ResetSubsetOptions();
        CLogger::SetInstance(m_pPreviousLogger);
    }

    // The editors go while their parts are still there: the fixtures that hold parts call
    // it first.
    void CloseWindows()
    {
        if (CWnd* pClient = m_model.GetMdiClient(m_pMain->GetHandle()))
            m_model.DestroyWindow(pClient->GetHandle());
    }
    // The documents made from now on carry option 7168 (foam) or not.
    void SetFoamOption(bool fOn)
    {
        // The registry keeps a copy of the first set of a name; documents copy that when
        // they open.
        if (!HasSubsetOptions(CStr(L"4175")))
        {
            RegisterSubsetOptions(CStr(L"4175"), std::make_shared<CSubsetOptions>());
            SelectSubsetOptions(CStr(L"4175"));
        }
        FindSubsetOptions(CStr(L"4175"))->m_Options[g_lInstrumentDocumentOption] = fOn ? 1 : 0;
    }
    // Runs the input given so far with the record on.
    void Play()
    {
        m_seq.Clear();
        m_seq.Pause(false);
        m_model.RunUntil([] { return false; });
        m_seq.Pause(true);
    }
    // The text is typed into the control after the focus went there (which selects its text).
    void TypeInto(CVXBaseView& view, int iControlId, std::wstring const& sText)
    {
        CWnd* pControl = view.GetWnd()->GetDlgItem(iControlId);
        m_input.Call([this, pControl] { m_model.SetFocus(pControl->GetHandle()); }).Type(sText);
    }
    static bool IsShown(CVXBaseView& view, int iControlId)
    {
        CWnd* p = view.GetWnd()->GetDlgItem(iControlId);
        return p && p->IsWindowVisible();
    }
    static bool IsEnabled(CVXBaseView& view, int iControlId)
    {
        CWnd* p = view.GetWnd()->GetDlgItem(iControlId);
        return p && p->IsEnabled();
    }
    // The texts of the messages that wait for the log.
    std::vector<std::wstring> PendingMessages() const
    {
        std::vector<std::wstring> texts;
        for (SPendingMessage const& m : CLogger::Instance().GetPending())
            texts.push_back(m.m_sText.Text());
        return texts;
    }

    std::shared_ptr<CLogger> m_pPreviousLogger;
    CWinModel m_model;
    CScriptedInput m_input;
    CWnd* m_pMain = nullptr;
    CMessageSequence m_seq;
    CSubEditorTestHost* m_pHost = nullptr;
};
