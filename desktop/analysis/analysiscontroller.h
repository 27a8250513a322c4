// CAnalysisController: one of a unit's three analysis windows (normal, quick start,
// sequence). It owns its mode's analysis wizard through the base, opens the analysis frame
// and remembers the schematic control that was current when the manual page was last shown.
// The unit's instrument system keeps it alive; it is made only through Create.
#pragma once

#include "instrumentcontroller.h"

#include <memory>

class CAnalysisWizard;
class CInstLog;
class CInstrument;

class CManualControlViewBase;

// What a schematic view tells its observer: which control is current (-1: none), and that
// the view is closing. An observer destroyed first leaves its view.
class CManualControlObserver
{
public:
    CManualControlObserver() = default;
    CManualControlObserver(CManualControlObserver const&) = delete;
    CManualControlObserver& operator=(CManualControlObserver const&) = delete;
    virtual ~CManualControlObserver();
    virtual void OnViewClosed();
    virtual void OnCurrentControlChanged(int) {}

    void Attach(CManualControlViewBase* pView);
    CManualControlViewBase* GetView() const { return m_pView; }

private:
    CManualControlViewBase* m_pView = nullptr;
};

class CAnalysisController : public CInstrumentControllerBase, public CManualControlObserver
{
public:
    enum : unsigned int
    {
        eCalibrationInvalidText = 30002
    };
    enum : int
    {
        eNormal = 0,
        eQuickStart = 1,
        eSequence = 2
    };

    // Null when the unit is gone or the mode is not one of the three. The unit's log comes
    // from its instrument system, which holds it.
    static std::shared_ptr<CAnalysisController> Create(std::weak_ptr<CInstrument> pInstrument,
                                                       std::shared_ptr<CInstLog> pLog, int nMode);
    ~CAnalysisController() override;

    void NewFrame() override;
    void UpdateCommand(unsigned int uCommand) override;
    void OnFrameOpened(bool fRestored) override;
    void OnCurrentControlChanged(int iIndex) override;

    CAnalysisWizard* GetAnalysisWizard() const;
    std::shared_ptr<CInstLog> const& GetInstLog() const { return m_pInstLog; }
    std::weak_ptr<CInstrument> const& GetInstrument() const { return m_pInstrument; }
    int GetCurrentControl() const { return m_nCurrentControl; }
    int GetMode() const { return m_nMode; }

    // The window record of a mode; null for any other.
    static SInstrumentWindowKind const* GetWindowKind(int nMode);

protected:
    CAnalysisController(std::shared_ptr<CInstConfigBase> pConfig, std::shared_ptr<CInstLog> pLog,
                        std::weak_ptr<CInstrument> pInstrument, int nMode,
                        SInstrumentWindowKind const& kind);

private:
    std::shared_ptr<CInstConfigBase> m_pUnit;
    std::shared_ptr<CInstLog> m_pInstLog;
    std::weak_ptr<CInstrument> m_pInstrument;
    int m_nCurrentControl = 0;
    int m_nMode;
};
