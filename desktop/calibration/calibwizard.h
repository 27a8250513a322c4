// CCalibWizardBase: what the unit's three calibration wizards share. Each is driven by a
// step number rather than state objects, keeps its step and data as a part of the unit's
// state file so that a calibration in progress is taken up after a restart, and follows
// the instrument through the unit's operation channel. Between Start and its end it holds
// the unit busy; from the start of an instrument run to its end one count of the resume
// lock. The unit's calibration window owns it.
//
// A derived wizard calls ConnectPart at the end of its constructor, when its own members and
// overrides are there to read the stored part and take up the step.
#pragma once

#include "coordsubset.h"
#include "instrument.h"
#include "wizzardstate.h"

#include <cstdint>
#include <memory>

class CCalData;
class CComOperFE;
class CInstConfigBase;
class CInstLog;
class CVXViewFrame;

class CCalibWizardBase : public CWizzardHandler, public CCoordSubset, public COperationSnk
{
public:
    enum : std::uint32_t
    {
        eStatusIdle = 0,
        eStatusRunning = 1,
        eStatusFinished = 2,
        eStatusCancelled = 3
    };
    enum : unsigned int
    {
        eCancelText = 2027,
        eForwardText = 2030,
        eAcceptText = 2032,
        eContinueText = 2033
    };

    CCalibWizardBase(std::shared_ptr<CCalData> pCalData, std::shared_ptr<CInstConfigBase> pConfig,
                     std::shared_ptr<CInstLog> pInstLog, std::weak_ptr<CInstrument> pInstrument);
    ~CCalibWizardBase() override;

    // CWizzardHandler: Stop is the wizard's end.
    void Start() override;
    void Stop() override;
    void OnButton3() override;
    CVXFrameInterface* CreateView(CWizzardView* pView) override;

    // The page of the current step on the frame, or null when the step has none.
    virtual CVXFrameInterface* CreateStepView(CVXViewFrame* pFrame) = 0;
    // A wizard read in a step other than 0 brought in line with the instrument.
    virtual bool Resume() = 0;

    // CCoordSubset
    void Clear() override;

    void UpdateDefaultButton() { UpdateButtons(); }
    std::uint16_t GetStep() const { return m_wStep; }
    bool HoldsResumeLock() const { return m_fLocked; }
    std::shared_ptr<CCalData> const& GetCalData() const { return m_pCalData; }
    std::shared_ptr<CInstConfigBase> const& GetConfig() const { return m_pConfig; }

protected:
    // Reads the part, takes up a stored step and registers with the instrument.
    void ConnectPart();
    // Steps in which the instrument runs or a result waits: the lock and the busy flag are
    // taken again after a restart in them.
    virtual bool IsRunStep(std::uint16_t wStep) const = 0;
    // Whether the instrument runs an operation of this wizard, which button 3 cancels.
    virtual bool IsInstrumentRunning() const = 0;
    virtual unsigned int GetCancelText() const = 0;

    // The buttons as a new wizard has them, for a wizard read back in a step.
    void ShowFirstButtons();
    // What a run step read back after a restart finds on the instrument.
    enum class ERunFound
    {
        eRunning,  // or no unit to ask
        eFinished, // acknowledged: the wizard takes its results
        eGone      // cancelled (acknowledged) or never known: the wizard goes to step 0
    };
    // fIdleIsFinished: an idle unit counts as finished (a run whose end was acknowledged).
    ERunFound FindRun(bool fIdleIsFinished = false);
    // The page of the new step; the part saved and flushed when fSave.
    void GoToStep(std::uint16_t wStep, bool fSave = true);
    void SaveAndFlush();
    void TakeResumeLock();
    void ReleaseResumeLock();
    // Null when the instrument or its operation front end is gone: the request is skipped.
    std::shared_ptr<CComOperFE> OperFE() const;
    unsigned char UnitIndex() const;
    void SendDoneToIdle();
    // The instrument's cancel, logged and posted; the wizard ends.
    void EndCancelled();

    std::shared_ptr<CCalData> m_pCalData;
    std::shared_ptr<CInstConfigBase> m_pConfig;
    std::shared_ptr<CInstLog> m_pInstLog;
    std::weak_ptr<CInstrument> m_pInstrument;
    std::uint16_t m_wStep = 0;

private:
    bool m_fLocked = false;
    bool m_fConnecting = false;
};
