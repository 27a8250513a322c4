// The form tests of the selector folder: a window model on the tests' own templates (the
// program's behind them), a main window as the owner of dialogs, a fresh application log,
// and the rows of message-sequence tables.
#pragma once

#include "logger.h"
#include "msgsequence.h"
#include "resources.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

SDialogResource const* FindDialogResourceSelectorFixture(unsigned int uiId);
SMenuResource const* FindMenuResourceSelectorFixture(unsigned int uiId);

inline SDialogResource const* SelectorTestDialog(unsigned int uiId)
{
    SDialogResource const* p = FindDialogResourceSelectorFixture(uiId);
    return p ? p : FindDialogResource(uiId);
}

inline SSeqEntry Sent(int iWindow, unsigned int uMsg)
{
    return SSeqEntry{iWindow, MessageName(uMsg), eSent, 0, 0};
}
inline SSeqEntry Noted(std::string const& sWhat, int iId)
{
    return SSeqEntry{-1, sWhat, eNote | eWParam, static_cast<TWParam>(iId), 0};
}

class CSelectorFormTest : public testing::Test
{
protected:
    CSelectorFormTest() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        CWinModel::SResourceSource source;
        source.m_pfnFindString = &FindResourceString;
        source.m_pfnFindDialog = &SelectorTestDialog;
        source.m_pfnFindMenu = &FindMenuResourceSelectorFixture;
        m_model.SetResourceSource(source);
        m_model.SetInputSource(&m_input);
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_sText = L"Main";
        main.m_rect = SRect{0, 0, 800, 600};
        m_pMain = m_model.CreateWindow(main);
    }
    ~CSelectorFormTest() override { CLogger::SetInstance(m_pPreviousLogger); }

    CWnd* Dialog() { return m_model.FromHandle(m_model.GetActiveWindow()); }

    std::shared_ptr<CLogger> m_pPreviousLogger;
    CWinModel m_model;
    CScriptedInput m_input;
    CWnd* m_pMain = nullptr;
};
