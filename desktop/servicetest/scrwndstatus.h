// CScrWndStatus: a unit's run status as its script channel reports it: the script's text,
// the current step's line and a progress bar "n% of Steps Complete". The step lines come
// from the unit's script log monitor, which holds the running script. CScrStatusView draws
// it over a pane of the service-test frame.
//
// The service-test controller owns the status for the unit's life; the status owns its view
// once there is one, and a view that goes first clears itself from the status.
#pragma once

#include "cstr.h"
#include "optionkeys.h"
#include "scrcommtransport.h"
#include "tm1shot.h"
#include "vxview.h"

#include <cstdint>
#include <memory>

class CInstConfigBase;
class CScrStatusView;
class CUnitScriptLog;

class CScrWndStatus : public CScrStateNotify, public CTimeOneShotEvH
{
public:
    enum : unsigned int
    {
        eScriptLabelText = 2183,
        eStepLabelText = 2184
    };
    enum : std::uint8_t
    {
        eRunning = 1,
        eStepsDone = 2
    };

    // Attaches itself to the channel. The monitor may be null: no step lines then.
    CScrWndStatus(CScrCommTransport* pChannel, CUnitScriptLog* pLog);
    ~CScrWndStatus() override;

    // CScrStateNotify
    void OnRunState(std::uint8_t ubState) override { m_ubState = ubState; }
    void OnSuspended(bool fSuspended) override;
    void OnStepCount(std::uint32_t ulScriptId) override { m_ulScriptId = ulScriptId; }
    void OnStep(std::uint16_t uiCurrent, std::uint16_t /*uiHighest*/) override
    {
        m_uiCurrentStep = uiCurrent;
    }
    void OnScriptState(int iSteps) override;
    void OnStatusDone() override { Update(); }
    void OnScriptInfo(CStr const& sText, int iNumber) override;

    void Update();

    CStr const& GetProgressText() const { return m_sProgress; }
    std::uint16_t GetPercent() const { return m_uiPercent; }
    CStr const& GetLabel(int i) const { return m_asLabels[i & 1]; }
    CStr const& GetValue(int i) const { return m_asValues[i & 1]; }
    std::uint8_t GetState() const { return m_ubState; }
    bool IsSuspended() const { return m_fSuspended; }
    std::uint16_t GetCurrentStep() const { return m_uiCurrentStep; }
    std::uint16_t GetStepCount() const { return m_uiStepCount; }

    CScrStatusView* GetView() const { return m_pView; }
    // The view's own calls: at its creation, and null from its destructor.
    void SetView(CScrStatusView* pView) { m_pView = pView; }

private:
    void Redraw();

    CStr m_sProgress;
    std::uint16_t m_uiPercent = 0;
    CStr m_asLabels[2];
    CStr m_asValues[2];
    std::uint32_t m_ulScriptId = 0;
    std::uint16_t m_uiCurrentStep = 0;
    std::uint16_t m_uiStepCount = 65535;
    bool m_fSuspended = false;
    std::uint8_t m_ubState = 0;
    bool m_fScriptKnown = false;
    CStr m_sStepLine;
    CUnitScriptLog* m_pLog;
    CScrStatusView* m_pView = nullptr;
};

class CScrStatusView : public CVXDrawView, public COptionKeyNotify
{
public:
    enum : int
    {
        eServiceModeKey = 6
    };

    // Colours from the unit's configuration (white on black without one).
    CScrStatusView(CVXViewFrame* pFrame, CScrWndStatus& status,
                   std::shared_ptr<CInstConfigBase> const& pConfig);
    ~CScrStatusView() override;

    // 4.8 lines of the status font, and 86 of its average characters.
    static int GetPreferredHeight();
    static int GetPreferredWidth();

    void Draw(IDeviceContext& dc) override;
    bool EraseBackground(IDeviceContext&) override { return true; }
    bool AcceptsFocus() override { return false; }
    void OnOptionKeyChanged(int iKey, bool fValue) override;

    CScrWndStatus* GetStatus() const { return m_pStatus; }
    void ForgetStatus() { m_pStatus = nullptr; }

private:
    TColorRef m_crText;
    TColorRef m_crBack;
    CScrWndStatus* m_pStatus;
};
