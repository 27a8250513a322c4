// CComOperBE: channel 3 of the link, the controller's side. The desktop program starts
// analyses and calibrations, continues and cancels them, and fetches operation states,
// calibrations, cycle data, equilibration readings and log records. Replies are built from
// the modules' shared blocks, read field by field without a lock so that the console loop
// never waits on another process; commands become key codes with their payloads in the
// module's key pipe, written through the keypad object. Made once by the console process; it
// lives as long as the process and owns neither the keypad nor the log rings.
//
// Per module it keeps one done flag, the only state between requests: 0 an operation was
// started from the link and not yet acknowledged, 1 it was cancelled from the link, 2 idle.
#pragma once

#include "comchannels.h"
#include "operation.h"
#include "samlink.h"

#include <cstdint>

class CPhysicalKeyPad;
class CScrLogMonitor;

class CComOperBE : public CComOperBaseBE
{
public:
    enum EDoneFlag : std::uint32_t
    {
        eDoneStarted = 0,
        eDoneCancelled = 1,
        eDoneIdle = 2
    };

    // Sets the shared set-up's pressure unit to psig: pressures on the link are in psig
    // until the operator chooses another unit.
    CComOperBE(CCommDataLink* pLink, CPhysicalKeyPad* pKeyPad, SAMLink const& amLink);
    // The console process's slot array (STaskUIData).
    template <class TSlot>
    CComOperBE(CCommDataLink* pLink, CPhysicalKeyPad* pKeyPad, TSlot const* psSlots,
               unsigned short uiCount)
        : CComOperBE(pLink, pKeyPad, SAMLink(psSlots, uiCount))
    {
    }

    // The module's controller log ring, given when the console process first sees the
    // module; a module number outside 0-5 is ignored.
    void SetLogMonitor(int iModule, CScrLogMonitor* pMonitor);

    void ReqOperState() override;
    void ReqLogData(unsigned short const& uiRecord, unsigned char const& ubModule) override;
    void ReqCalibration(signed char const& sbModule) override;
    void ReqZeroVolumeReportData(signed char const& sbModule, signed char const& sbArg) override;
    void ReqScaleVolumeReportData(signed char const& sbModule, signed char const& sbArg) override;
    void SendCalibration(SCalibration const& calibration, signed char const& sbModule) override;
    void CalibrateTemperatureOffset(float const& fValue, signed char const& sbModule) override;
    void ZeroPressureGauge(signed char const& sbModule) override;
    void CalibratePressureScale(float const& fValue, signed char const& sbModule) override;
    void ResetPressureCalibration(signed char const& sbModule) override;
    void CalibrateVolumeOffset(SStartAnalysis const& start, signed char const& sbModule,
                               signed char const& sbArg) override;
    void CalibrateVolumeScale(SStartAnalysis const& start, float const& fValue,
                              signed char const& sbModule, signed char const& sbArg) override;
    void Continue(signed char const& sbModule) override;
    void Cancel(signed char const& sbModule) override;
    void DoneToIdle(signed char const& sbModule) override;
    void StartAnalysis(SStartAnalysis const& start, signed char const& sbModule) override;
    void ReqAnalysisData(signed char const& sbModule) override;
    void ReqRepeatData(signed char const& sbModule) override;
    void ReqP1EquilData(std::uint32_t const& ulCycle, signed char const& sbModule) override;
    void ReqP2EquilData(std::uint32_t const& ulCycle, signed char const& sbModule) override;

    // EDoneFlag of a module; eDoneIdle for a number outside 0-5.
    std::uint32_t DoneFlag(unsigned uiModule) const
    {
        return uiModule < SAMLink::eMaxModules ? m_aulDone[uiModule] : eDoneIdle;
    }
    CScrLogMonitor* LogMonitor(unsigned uiModule) const
    {
        return uiModule < SAMLink::eMaxModules ? m_apLogMonitor[uiModule] : nullptr;
    }
    SOperationState const& LastReply() const { return m_sReply; }

protected:
    // The calibrations of ids 6 and 8 give the module up to about two seconds to store its
    // new calibration; the wait blocks the console process. Scaled by the time base's scale.
    virtual void Wait(unsigned long ulMs);

private:
    // The module number as an index when it names a module that is there; -1 otherwise.
    int Module(signed char sbModule) const;
    void UpdateOperationState(unsigned uiModule);
    void SendVectorReply(unsigned char ubID, unsigned uiModule,
                         STaskUIShared::EAnalysisRecord eRecord, bool fRepeat);
    void SendEquilibration(std::uint32_t ulCycle, unsigned uiModule, std::uint32_t ulKind);
    void SendCalibrationReply(unsigned uiModule);
    // Ids 6 and 8: the key and its value, then the wait for the calibration time to move.
    void CalibrateAndWait(unsigned uiModule, float fValue, bool fTemperature);

    // A command marks its module as started (and its data set as running) before its key
    // goes out, so that the next state shows it at once; when the key cannot be written
    // (the pipe is full or its reader gone) the mark is taken back, or the module would be
    // reported running for ever with nothing running.
    struct SMark
    {
        unsigned m_uiModule;
        std::uint32_t m_ulDone;
        bool m_fOperation;
        NOperation::EOperation m_eOperation;
        std::uint16_t m_uiCycles;
        std::uint16_t m_uiReportCycles;
    };
    SMark Mark(unsigned uiModule, NOperation::EOperation const* peOperation);
    void Undo(SMark const& mark);

    SOperationState m_sReply;
    CScrLogMonitor* m_apLogMonitor[SAMLink::eMaxModules] = {};
    CPhysicalKeyPad* m_pKeyPad;
    SAMLink m_AMLink;
    std::uint32_t m_aulDone[SAMLink::eMaxModules] = {eDoneIdle, eDoneIdle, eDoneIdle,
                                                     eDoneIdle, eDoneIdle, eDoneIdle};
};
