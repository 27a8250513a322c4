// CScrScript4170: the script steps of this instrument's analysis module. Init registers the
// module's step, condition and signal tables with the interpreter once, in main, so that
// every control process inherits them. Each control process builds one object over its
// slot's script system: it logs the steps reached and the operator's suspensions,
// resumptions and cancellations into the slot's script log ring.
//
// The steps reach the module only through the module set with SetAMControl (one per
// process, not owned). Without one the waits still wait and the steps that would move or
// read the module do nothing (a reading is 0).
//
// Step parameters, little-endian; a step whose parameters are shorter does nothing:
//   0 RecTables           u16 tables
//   1 RecSetupTable       u16 table, u16 values per point
//   2 RecStart            u32 interval ms, u16 table, u16 count, u16 signals[count]
//   3 RecEnd              none
//   4 RecData             u16 table, u16 count, u16 signals[count]
//   5 WaitTime            u32 ms
//   6 WaitUser            u16 wait code, u8 wait kind
//   7 WaitPressCondition  f32 pressure, u32 time-out ms, u32 time-out on (1), u32 direction
//                         (1: wait while below, otherwise while above)
//   8 WaitPressStable     f32 rate per minute, u32 time-out ms, u32 time-out on (1)
//   9 SetValves           u32 to open, u32 to close (bit 0 fill, 1 expansion, 2 vent, 3 bypass)
// Repeat condition 0, IsPressureNotStable: f32 rate per minute, u16 sample interval s, u16
// samples of the smoother. Signals: 0 pressure, 1 temperature.
#pragma once

#include "logmessage.h"
#include "scrcontrol.h"
#include "scrprocess.h"

#include <cstdint>

class CAMControlBase;
class CScrSystemArm;

class CScrScript4170 : private CScrProcessMon, private CScrControlMon
{
public:
    enum : unsigned short
    {
        eMicroSteps = 10,
        eRepeatConditions = 1,
        eSignals = 2,
        eStableSamples = 11 // the smoother of WaitPressStable
    };

    static void Init();

    explicit CScrScript4170(CScrSystemArm& rSystem);
    ~CScrScript4170() override;
    CScrScript4170(CScrScript4170 const&) = delete;
    CScrScript4170& operator=(CScrScript4170 const&) = delete;

    static void SetAMControl(CAMControlBase* pModule) { ms_pModule = pModule; }
    static CAMControlBase* GetAMControl() { return ms_pModule; }

    // A script record (source 1, time of the script) with two float values, into the log
    // ring of the control.
    static void LogMessage(CScrControl* pControl, ELogMessage eCode, double dFirst, double dSecond);

    // The registered step of a code, as the interpreter calls it; nullptr beyond the table.
    static CScrProcess::TMicroStep MicroStep(unsigned long ulCode);

    static void RecTables(void* pParameters, unsigned long ulLength, CScrControl* pControl);
    static void RecSetupTable(void* pParameters, unsigned long ulLength, CScrControl* pControl);
    static void RecStart(void* pParameters, unsigned long ulLength, CScrControl* pControl);
    static void RecEnd(void* pParameters, unsigned long ulLength, CScrControl* pControl);
    static void RecData(void* pParameters, unsigned long ulLength, CScrControl* pControl);
    static void WaitTime(void* pParameters, unsigned long ulLength, CScrControl* pControl);
    static void WaitUser(void* pParameters, unsigned long ulLength, CScrControl* pControl);
    static void WaitPressCondition(void* pParameters, unsigned long ulLength,
                                   CScrControl* pControl);
    static void WaitPressStable(void* pParameters, unsigned long ulLength, CScrControl* pControl);
    static void SetValves(void* pParameters, unsigned long ulLength, CScrControl* pControl);

    static bool IsPressureNotStable(void* pParameters, unsigned long ulLength,
                                    CScrControl* pControl);
    static void DoRepeatEndLog(unsigned short uiCondition, unsigned short uiCount,
                               CScrControl* pControl);

    static double SigPressure();
    static double SigTemperature();

    // The magnitude of the smoothed slope IsPressureNotStable found last.
    static float GetLastSlope() { return ms_fLastSlope; }

    // As watcher of the slot's interpreter and control; public so that they can be told
    // directly, the bases stay private.
    void OnStep(unsigned short uiStep, CScrProcess*) override;
    void OnSuspend(CScrControl*) override;
    void OnResume(CScrControl*) override;
    void OnCancel(CScrControl*) override;

private:
    CScrSystemArm& m_rSystem;

    static CAMControlBase* ms_pModule;
    static float ms_fLastSlope;
};
