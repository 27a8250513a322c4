// CInstrumentControllerBase: the controller of one window of a unit. It binds the window's
// menu command (the unit's id base + the kind's offset), keeps the kind's captions and
// icon, remembers the window's placement and open flag in the unit's INI section, owns the
// wizard that runs in the window (when there is one) and knows the frame while it is open.
// The unit's instrument system keeps its controllers alive.
//
// CInstrumentSimpleController: the controller of a window without wizard, whose frame is a
// CInstrumentSimpleFrame built from up to three view factories.
#pragma once

#include "instconfigbase.h"
#include "unitwindows.h"
#include "windowplacementstore.h"

#include <cstdint>
#include <memory>

class CInstrumentSystemFrame;
class CWizzardHandler;
struct zEvent;
class zMenu;

class CInstrumentControllerBase
{
public:
    enum : int
    {
        eNotAvailableText = 1994
    };
    static constexpr int s_iFrameLeft = 50;
    static constexpr int s_iFrameTop = 5;

    CInstrumentControllerBase(std::shared_ptr<CInstConfigBase> pConfig,
                              SInstrumentWindowKind const& kind);
    virtual ~CInstrumentControllerBase();
    CInstrumentControllerBase(CInstrumentControllerBase const&) = delete;
    CInstrumentControllerBase& operator=(CInstrumentControllerBase const&) = delete;

    virtual void ShowNotAvailable(unsigned int uCommand);
    // Makes the frame object, whose window's set-up registers it here (RegisterFrame).
    virtual void NewFrame() = 0;
    virtual void UpdateCommand(unsigned int) {}
    virtual void OnFrameOpened(bool) {}
    virtual int OnCommand(zEvent* pEvent);

    // Takes the wizard (may be none) and the open flag as the remembered one, binds the
    // command and its update on the main menu and, with the flag, opens the window.
    void SetWizard(bool fOpen, std::shared_ptr<CWizzardHandler> pWizard);
    CWizzardHandler* GetWizard() const { return m_pWizard.get(); }

    void CreateFrame();
    void ShowFrame();
    void UpdateCaption();

    // The frame's set-up and its end.
    void RegisterFrame(CInstrumentSystemFrame* pFrame) { m_pFrame = pFrame; }
    void ForgetFrame(CInstrumentSystemFrame const* pFrame);
    CInstrumentSystemFrame* GetFrame() const { return m_pFrame; }

    CWindowPlacementStore& GetPlacement() { return m_Placement; }
    std::shared_ptr<CInstConfigBase> const& GetConfig() const { return m_pConfig; }
    unsigned int GetCommandId() const { return m_uCommand; }
    SInstrumentWindowKind const& GetKind() const { return m_Kind; }

private:
    int OnUpdate(zEvent* pEvent);
    // Where a new window's frame goes: the first place, or a step down and right of the
    // window in front of it.
    static SPoint CascadedPlace(CWnd const& wnd, int iStep);

    std::shared_ptr<CInstConfigBase> m_pConfig;
    SInstrumentWindowKind const& m_Kind;
    CWindowPlacementStore m_Placement;
    CInstrumentSystemFrame* m_pFrame = nullptr;
    std::shared_ptr<CWizzardHandler> m_pWizard; // held alone: the window's wizard
    unsigned int m_uCommand;
    std::uint32_t m_ulCaption;
    std::uint32_t m_ulMinCaption;
    std::uint32_t m_ulIcon;
    zMenu* m_pMenu = nullptr; // where the command is bound
};

class CInstrumentSimpleController : public CInstrumentControllerBase
{
public:
    CInstrumentSimpleController(std::shared_ptr<CInstConfigBase> pConfig,
                                CInstrumentSystemBase& system, SInstrumentWindowKind const& kind,
                                SSimpleWindowViews views);

    void NewFrame() override;

    CInstrumentSystemBase& GetSystem() const { return m_System; }
    SSimpleWindowViews const& GetViews() const { return m_Views; }

private:
    CInstrumentSystemBase& m_System;
    SSimpleWindowViews m_Views;
};

// The factory the instrument system makes its simple windows through.
std::shared_ptr<CInstrumentControllerBase>
MakeSimpleController(std::shared_ptr<CInstConfigBase> pConfig, CInstrumentSystemBase& system,
                     SInstrumentWindowKind const& kind, SSimpleWindowViews const& views);
