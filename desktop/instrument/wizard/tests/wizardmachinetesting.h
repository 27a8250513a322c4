// What the tests of the wizard machine and its views share: a window model on the program's
// resources with a main window and its MDI client, a record of messages and notes, a test
// wizard of three states, and a step frame of two steps whose content is the wizard's view.
#pragma once

#include "appmainwnd.h"
#include "dialogfont.h"
#include "instrumentcontroller.h"
#include "msgsequence.h"
#include "resources.h"
#include "winmodel.h"
#include "wizardframebase.h"
#include "wizardheader.h"
#include "wizzardstate.h"
#include "wizzardview.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Builds an expected entry by message name, with both parameters left at 0.
inline SSeqEntry Sent(int iWindow, unsigned int uMsg)
{
    return SSeqEntry{iWindow, MessageName(uMsg), eSent, 0, 0};
}
inline SSeqEntry Posted(int iWindow, unsigned int uMsg)
{
    return SSeqEntry{iWindow, MessageName(uMsg), ePosted, 0, 0};
}
// A note belongs to no window, hence -1. Its value travels in the wParam place, and eWParam is set
// along with eNote for that reason.
inline SSeqEntry Noted(std::string const& sWhat, int iValue = 0)
{
    return SSeqEntry{-1, sWhat, eNote | eWParam, static_cast<TWParam>(iValue), 0};
}

// A state that notes what the machine does with it; with a view, its content is a bar with
// one button (control id 700 + the state's id).
class CTestState : public CWizzardState
{
public:
    CTestState(CWizzardState* pWizard, int iId, CMessageSequence& seq, bool fView)
        : CWizzardState(pWizard), m_iId(iId), m_seq(seq), m_fView(fView)
    {
    }
    // Shows a test when the machine deletes a state, relative to the notes of Stop and Start. The
    // record must outlive the state, which holds only a reference to it.
    ~CTestState() override { m_seq.Note("~State", m_iId); }

    // Noted before the base class acts, so anything the base call causes is listed after it.
    void Start() override
    {
        m_seq.Note("Start", m_iId);
        CWizzardState::Start();
    }
    void Stop() override
    {
        m_seq.Note("Stop", m_iId);
        CWizzardState::Stop();
    }
    // The four button handlers only take a note and do not call the base class, so a button that
    // reaches a state has no further effect there.
    void OnButton0() override { m_seq.Note("State.Button0", m_iId); }
    void OnButton1() override { m_seq.Note("State.Button1", m_iId); }
    void OnButton2() override { m_seq.Note("State.Button2", m_iId); }
    void OnButton3() override { m_seq.Note("State.Button3", m_iId); }
    CVXFrameInterface* CreateView(CWizzardView* pView) override;

    int m_iId;
    CMessageSequence& m_seq;
    bool m_fView;
};

// Table {(0, 0, 1), (1, 3, 0), (1, 1, 2)}, at its entry point 0 once made.
class CTestWizard : public CWizzardHandler
{
public:
    explicit CTestWizard(CMessageSequence& seq, bool fViews = false) : m_seq(seq), m_fViews(fViews)
    {
        AddTransition(0, 0, 1);
        AddTransition(1, 3, 0);
        AddTransition(1, 1, 2);
        // Comes after the table is filled and m_seq is bound. Virtual calls made from here reach
        // the overrides of CTestWizard even though its constructor is still running, but not those
        // of a class derived from it.
        ChangeState(nullptr, 0, false);
    }

    // Makes a state for whatever id is asked, even one the table does not name, and hands the new
    // object to the caller.
    CWizzardState* CreateState(std::int16_t nId) override
    {
        m_seq.Note("CreateState", nId);
        return new CTestState(this, nId, m_seq, m_fViews);
    }
    void OnStateChanged() override { m_seq.Note("OnStateChanged", GetStateId()); }
    // The id is read before the base class stops the machine, so the note names the state that was
    // current at the call.
    void Stop() override
    {
        m_seq.Note("Wizard.Stop", GetStateId());
        CWizzardHandler::Stop();
    }
    void OnButton0() override { m_seq.Note("Wizard.Button0"); }
    void OnButton1() override { m_seq.Note("Wizard.Button1"); }
    void OnButton2() override { m_seq.Note("Wizard.Button2"); }
    void OnButton3() override { m_seq.Note("Wizard.Button3"); }
    // Only the first argument is recorded, cut down to an int.
    void OnFrameNotify(std::uintptr_t uFirst, std::intptr_t) override
    {
        m_seq.Note("OnFrameNotify", static_cast<int>(uFirst));
    }

    CMessageSequence& m_seq;
    bool m_fViews;
};

// Makes the content in the order the fields need: the button's window, then the field with the
// same id, then BindFields to join the two. The new view is handed to the caller.
inline CVXFrameInterface* CTestState::CreateView(CWizzardView* pView)
{
    // Returns before the note, so a wizard made without views leaves no CreateView entry in the
    // listing.
    if (!m_fView)
        return nullptr;
    m_seq.Note("CreateView", m_iId);
    // The cast is unchecked: the view must stand in a CInstrumentSystemFrame, which CTestStepFrame
    // is through its base class.
    auto* pFrame = static_cast<CInstrumentSystemFrame*>(pView->GetFrame());
    auto* pContent = new CVXView(pFrame, SRect{0, 0, 200, 100});
    SCreateParams button;
    button.m_eKind = EWndKind::eButton;
    // State 1 gets button 701; the field added below must use the same number.
    button.m_iId = 700 + m_iId;
    button.m_uStyle = 0x50010000u;
    button.m_rect = SRect{0, 0, 60, 20};
    button.m_hParent = pContent->GetWnd()->GetHandle();
    pContent->GetWnd()->GetModel().CreateWindow(button);
    pContent->AddLayoutField(new CVXButtonField(700 + m_iId), 2);
    pContent->BindFields();
    return pContent;
}

// NewFrame does nothing, so the controller opens no frame of its own; the tests make theirs with
// OpenFrame.
class CTestController : public CInstrumentControllerBase
{
public:
    explicit CTestController(std::shared_ptr<CInstConfigBase> pConfig)
        : CInstrumentControllerBase(std::move(pConfig), g_AnalysisWindowKind)
    {
    }
    void NewFrame() override {}
};

// Two steps, 0 (kept) and 1 (made again when shown); the wizard's view is every step's
// content, and the header is the run header.
class CTestStepFrame : public CWizardFrameBase
{
public:
    CTestStepFrame(CInstrumentControllerBase& controller, CWizzardHandler* pWizard,
                   CMessageSequence& seq, std::shared_ptr<CInstLog> pLog)
        : CWizardFrameBase(controller), m_pWizard(pWizard), m_seq(seq), m_pLog(std::move(pLog))
    {
        // The steps come before the header, whose constructor fills its list from them once.
        AddStep(CStr(L"Samples"), 0, 0);
        AddStep(CStr(L"Analysis"), 1, 1);
        if (m_pWizard)
        {
            // The wizard's view has to exist before SelectStep, because CreateStepView hands out
            // what GetView returns. Without a wizard the frame has a header and steps but no
            // content.
            m_pWizard->CreateWizardView(this);
            SetButtonView(m_pWizard->CreateButtonView(this));
        }
        SetHeader(CreateHeader());
        // Last, because SelectStep returns before asking for content while there is no header. It
        // leaves a CreateStepView note for step 0.
        SelectStep(0);
    }

    CWizardHeaderViewBase* CreateHeader() override
    {
        return new CWizardHeader(this, GetController().GetConfig(), m_pLog);
    }
    // Both steps get the same view object, so changing the step makes no second wizard view.
    CVXFrameInterface* CreateStepView(std::int32_t iId) override
    {
        m_seq.Note("CreateStepView", iId);
        return m_pWizard ? m_pWizard->GetView() : nullptr;
    }
    int GetPreferredClientHeight() override { return 300; }
    int GetPreferredClientWidth() override { return 500; }
    // Null when the frame has no header at the moment.
    CWizardHeader* GetRunHeader() const { return dynamic_cast<CWizardHeader*>(GetHeader()); }

    CWizzardHandler* m_pWizard;
    CMessageSequence& m_seq;
    std::shared_ptr<CInstLog> m_pLog;
};

// Takes a braced list such as {Noted("Stop", 0), Noted("Start", 1)}. The preprocessor splits it at
// its commas, and __VA_ARGS__ puts it together again. Both sides are compared as text, so a
// failure prints the two listings.
#define EXPECT_NOTES(...)                                                                          \
    EXPECT_EQ(NoteListing(), CMessageSequence::Listing(std::vector<SSeqEntry>(__VA_ARGS__)))

class CWizardWindowTest : public testing::Test
{
protected:
    static constexpr int s_iClientId = 0xFF00;

    // The record is built on m_model, which must therefore be declared before it.
    CWizardWindowTest() : m_seq(m_model)
    {
        CWinModel::SResourceSource source;
        source.m_pfnFindString = &FindResourceString;
        source.m_pfnFindDialog = &FindDialogResource;
        source.m_pfnFindMenu = &FindMenuResource;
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
        // Stays paused except during Play, so windows a test sets up outside it leave no entries.
        m_seq.Pause(true);
    }
    ~CWizardWindowTest() override
    {
        // Keeps the teardown out of the record even if a test left it running.
        m_seq.Pause(true);
        if (CWnd* pClient = m_model.GetMdiClient(m_pMain->GetHandle()))
            m_model.DestroyWindow(pClient->GetHandle());
        SetAppMainWnd(nullptr);
        ReleaseFonts();
    }
    // Runs the input given so far with the record on.
    void Play()
    {
        // Each Play starts from an empty record, so a listing covers the latest run only.
        m_seq.Clear();
        m_seq.Pause(false);
        m_model.RunUntil([] { return false; });
        m_seq.Pause(true);
    }
    // Records what fn does, with everything it posts.
    template <class F> void Record(F fn)
    {
        m_input.Call(fn);
        Play();
    }
    // The notes of the record, without the messages.
    std::string NoteListing() const
    {
        std::vector<SSeqEntry> aNotes;
        for (SSeqEntry const& e : m_seq.Entries())
            if (e.m_iFlags & eNote)
                aNotes.push_back(e);
        return CMessageSequence::Listing(aNotes);
    }
    // The frame has already selected step 0 in its constructor, before it is shown and sized.
    // Nothing here deletes it.
    CTestStepFrame* OpenFrame(CWizzardHandler* pWizard)
    {
        auto* pFrame = new CTestStepFrame(m_Controller, pWizard, m_seq, m_pLog);
        pFrame->GetWnd()->ShowWindow(true);
        pFrame->GetWnd()->MoveWindow(SRect{0, 0, 600, 400});
        return pFrame;
    }

    CWinModel m_model;
    CScriptedInput m_input;
    CWnd* m_pMain = nullptr;
    CMessageSequence m_seq;
    std::shared_ptr<CInstConfigBase> m_pConfig = std::make_shared<CInstConfigBase>(1, 0);
    // Null unless a test sets it, which must happen before OpenFrame because the frame copies the
    // pointer when it is made.
    std::shared_ptr<CInstLog> m_pLog;
    // Needs m_pConfig, so it has to stay declared after it.
    CTestController m_Controller{m_pConfig};
};
