// The machine that analyses, calibrations, service tests and scheduled diagnostics run as:
// CWizzardState is one step with its own content view, CWizzardStateMgr holds the current
// step, and CWizzardHandler is the wizard itself, with its four buttons, its table of
// transitions and its views. A wizard is a state that manages states; its states hand
// everything about buttons and views on to it (their delegate).
//
// Ownership: the manager owns its current state; the wizard owns its wizard view, while the
// button bar belongs to the frame it sits on. Both views tell the wizard when they go.
// Main thread only; a state must not touch itself after calling OnEvent, which may have
// deleted it.
#pragma once

#include "cstr.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

class CInstrumentSystemFrame;
class CVXFrameInterface;
class CWizzardButtonView;
class CWizzardView;

// A to-state id of 0 ends the wizard.
struct SWizardTransition
{
    std::int16_t m_nFrom;
    std::int16_t m_nEvent;
    std::int16_t m_nTo;
};

class CWizzardState
{
public:
    enum : std::uint32_t
    {
        eStatusStopped = 0,
        eStatusRunning = 3
    };
    enum : int
    {
        eButtonCount = 4
    };

    explicit CWizzardState(CWizzardState* pDelegate = nullptr) : m_pDelegate(pDelegate) {}
    virtual ~CWizzardState();
    CWizzardState(CWizzardState const&) = delete;
    CWizzardState& operator=(CWizzardState const&) = delete;

    virtual bool IsButtonActive(int iButton);
    virtual void OnButton(int iButton);
    virtual void OnButton1() {}
    virtual void OnButton0() {}
    virtual void OnButton2() {}
    virtual void OnButton3() {}
    virtual void Start() { m_uStatus = eStatusRunning; }
    virtual void Stop() { m_uStatus = eStatusStopped; }
    virtual void EnableButton(int iButton, bool fEnable);
    virtual void SetButtonText(int iButton, CStr const& sText);
    virtual void UpdateButtons();
    virtual CVXFrameInterface* CreateView(CWizzardView* /*pView*/) { return nullptr; }
    virtual CVXFrameInterface* GetStateView();
    virtual void OnFrameNotify(std::uintptr_t /*uFirst*/, std::intptr_t /*iSecond*/) {}
    virtual int GetClassCode() { return 0; }
    // False when the stream did not give what the state keeps.
    virtual bool Load(std::istream& /*is*/) { return true; }
    virtual bool Save(std::ostream& /*os*/) { return true; }
    // Whether the wizard may close.
    virtual bool Close();
    virtual void OnStateChanged();
    virtual CWizzardButtonView* GetButtonView();

    std::uint32_t GetStatus() const { return m_uStatus; }
    CWizzardState* GetDelegate() const { return m_pDelegate; }

protected:
    std::uint32_t m_uStatus = eStatusStopped;
    CWizzardState* m_pDelegate; // the wizard; null for a wizard itself
};

class CWizzardStateMgr : public CWizzardState
{
public:
    using CWizzardState::CWizzardState;
    ~CWizzardStateMgr() override;

    void OnButton(int iButton) override;
    void Start() override;
    void Stop() override;
    CVXFrameInterface* CreateView(CWizzardView* pView) override;
    int GetClassCode() override { return 2; }
    // Ends the current state and restores its id; the concrete wizard resumes from it. A
    // stream without two bytes leaves no state (-1).
    bool Load(std::istream& is) override;
    bool Save(std::ostream& os) override;
    bool Close() override;
    virtual void OnEvent(int /*iEvent*/) {}

    // A null state is allowed: the wizard then reacts to the buttons itself.
    void ChangeState(CWizzardState* pState, std::int16_t nId, bool fStart);
    std::int16_t GetStateId() const { return m_nStateId; }
    CWizzardState* GetState() const { return m_pState; }

protected:
    // Stops and deletes the current state, after the wizard has let go of its content.
    void EndState();
    // What the wizard does with the old state's content before the state goes.
    virtual void ReleaseStateContent() {}

    std::int32_t m_iValue = 0; // kept for derived wizards; the machine does not use it
    std::int16_t m_nStateId = -1;
    CWizzardState* m_pState = nullptr;
};

class CWizzardHandler : public CWizzardStateMgr
{
public:
    enum : unsigned int
    {
        eFirstCaptionText = 2025
    };

    CWizzardHandler();
    ~CWizzardHandler() override;

    bool IsButtonActive(int iButton) override;
    void Stop() override;
    void EnableButton(int iButton, bool fEnable) override;
    void SetButtonText(int iButton, CStr const& sText) override;
    void UpdateButtons() override;
    CVXFrameInterface* GetStateView() override;
    void OnStateChanged() override {}
    CWizzardButtonView* GetButtonView() override { return m_pButtonView; }
    void OnEvent(int iEvent) override;
    virtual void ShowButton(int iButton, bool fShow);
    virtual CWizzardButtonView* CreateButtonView(CInstrumentSystemFrame* pFrame);
    // Made once; later calls give the same view.
    virtual CWizzardView* CreateWizardView(CInstrumentSystemFrame* pFrame);
    virtual CWizzardView* GetView() { return m_pView; }
    virtual CWizzardState* CreateState(std::int16_t /*nId*/) { return nullptr; }

    // Duplicates are kept; the first match wins.
    void AddTransition(std::int16_t nFrom, std::int16_t nEvent, std::int16_t nTo);
    std::vector<SWizardTransition> const& GetTransitions() const { return m_aTransitions; }
    bool IsButtonVisible(int iButton) const;
    bool IsButtonEnabled(int iButton) const;
    CStr GetButtonText(int iButton) const;

    // The views tell the wizard when they go.
    void DetachButtonView() { m_pButtonView = nullptr; }
    void DetachView() { m_pView = nullptr; }

protected:
    void ReleaseStateContent() override;

    std::vector<SWizardTransition> m_aTransitions;
    std::int16_t m_anVisible[eButtonCount] = {1, 1, 1, 1};
    std::int16_t m_anEnabled[eButtonCount] = {1, 1, 1, 1};
    CStr m_asCaption[eButtonCount];
    CWizzardButtonView* m_pButtonView = nullptr; // the frame's
    CWizzardView* m_pView = nullptr;             // owned
};
