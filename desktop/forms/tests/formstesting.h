// What the form framework's tests share: a window model on the tests' own templates (the
// program's behind them), a main window as the owner of dialogs, a fresh application log and
// rows for message-sequence tables.
#pragma once

#include "appmainwnd.h"
#include "dialogfont.h"
#include "logger.h"
#include "msgsequence.h"
#include "resources.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

wchar_t const* FindFormsFixtureString(unsigned int uiId);
SDialogResource const* FindDialogResourceFormsFixture(unsigned int uiId);
SMenuResource const* FindMenuResourceFormsFixture(unsigned int uiId);

inline wchar_t const* FormsTestString(unsigned int uiId)
{
    wchar_t const* p = FindFormsFixtureString(uiId);
    return p ? p : FindResourceString(uiId);
}
inline SDialogResource const* FormsTestDialog(unsigned int uiId)
{
    SDialogResource const* p = FindDialogResourceFormsFixture(uiId);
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
inline SSeqEntry Posted(int iWindow, unsigned int uMsg)
{
    return SSeqEntry{iWindow, MessageName(uMsg), ePosted, 0, 0};
}
inline SSeqEntry Noted(std::string const& sWhat, int iId)
{
    return SSeqEntry{-1, sWhat, eNote | eWParam, static_cast<TWParam>(iId), 0};
}

class CFormsTest : public testing::Test
{
protected:
    CFormsTest() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        CWinModel::SResourceSource source;
        source.m_pfnFindString = &FormsTestString;
        source.m_pfnFindDialog = &FormsTestDialog;
        source.m_pfnFindMenu = &FindMenuResourceFormsFixture;
        m_model.SetResourceSource(source);
        m_model.SetInputSource(&m_input);
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_sText = L"Main";
        main.m_rect = SRect{0, 0, 800, 600};
        m_pMain = m_model.CreateWindow(main);
    }
    ~CFormsTest() override { CLogger::SetInstance(m_pPreviousLogger); }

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
};

// For frames and their views: an MDI client in the main window, which is the application's,
// and a paused record of the messages.
class CFormsFrameTest : public CFormsTest
{
protected:
    static constexpr int s_iClientId = 0xFF00;

    CFormsFrameTest() : m_seq(m_model)
    {
        SCreateParams client;
        client.m_eKind = EWndKind::eMdiClient;
        client.m_iId = s_iClientId;
        client.m_rect = SRect{0, 0, 800, 600};
        client.m_hParent = m_pMain->GetHandle();
        m_model.CreateWindow(client);
        SetAppMainWnd(m_pMain);
        m_seq.Pause(true);
    }
    ~CFormsFrameTest() override
    {
        // The frames go while the record their hooks write to is still there.
        if (CWnd* pClient = m_model.GetMdiClient(m_pMain->GetHandle()))
            m_model.DestroyWindow(pClient->GetHandle());
        SetAppMainWnd(nullptr);
        ReleaseFonts();
    }
    // Runs the input given so far with the record on.
    void Play()
    {
        m_seq.Clear();
        m_seq.Pause(false);
        m_model.RunUntil([] { return false; });
        m_seq.Pause(true);
    }

    CMessageSequence m_seq;
};
