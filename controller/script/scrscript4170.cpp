/*
 * Implements the micro steps, repeat condition and signals a script can use on this module, and
 * logs the script's events. Init hands the tables to the interpreter and the recording task; from
 * then on a step or signal number is an index into them. A step receives raw bytes, checks their
 * length through CParams, and acts on the recording task, the script control or the module; one
 * that is too short does nothing. Waits go through the control, so that a cancel or skip can end
 * them.
 */
#include "scrscript4170.h"

#include "amcontrolbase.h"
#include "comwire.h"
#include "numsmoothsg.h"
#include "scrlogmonitor.h"
#include "scrrecdata.h"
#include "scrrectask.h"
#include "scrsystemarm.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// While this is null, pressure and temperature read 0 and SetValves does nothing.
CAMControlBase* CScrScript4170::ms_pModule = nullptr;
// Written by IsPressureNotStable and read by DoRepeatEndLog; it stays 0 until a first slope has
// been computed.
float CScrScript4170::ms_fLastSlope = 0.0f;

namespace
{
// The parameter bytes of one step, little-endian; a step asks Has before it reads.
class CParams
{
public:
    // A null pointer counts as length 0, so a Has for one byte or more fails and nothing is
    // dereferenced.
    CParams(void const* p, unsigned long ulLength)
        : m_pb(static_cast<unsigned char const*>(p)), m_ulLength(p ? ulLength : 0)
    {
    }
    bool Has(unsigned long ulBytes) const { return ulBytes <= m_ulLength; }
    unsigned long Length() const { return m_ulLength; }
    std::uint8_t U8(unsigned long ulOffset) const { return m_pb[ulOffset]; }
    std::uint16_t U16(unsigned long ulOffset) const { return LoadU16(m_pb + ulOffset); }
    std::uint32_t U32(unsigned long ulOffset) const { return LoadU32(m_pb + ulOffset); }
    float F32(unsigned long ulOffset) const
    {
        std::uint32_t const ul = U32(ulOffset);
        float f;
        std::memcpy(&f, &ul, sizeof(f));
        return f;
    }

private:
    unsigned char const* m_pb;
    unsigned long m_ulLength;
};

// The table, count and signal numbers of a recording step, from ulAt on. The signals are
// cut to as many as the bytes hold and the table's points take.
struct SSignalStep
{
    bool Read(CParams const& params, unsigned long ulAt, CScrControl* pControl)
    {
        if (!pControl || !pControl->GetRecTask() || !params.Has(ulAt + 4))
            return false;
        m_uiTable = params.U16(ulAt);
        CScrRecData const* const pData = pControl->GetRecData();
        unsigned short const uiValues =
            pData && m_uiTable < pData->GetNumTables() ? pData->GetTable(m_uiTable).m_uiValues : 0;
        unsigned long const ulFirst = ulAt + 4;
        // With 10 bytes from ulAt 0, a stated count of 5 and a table of 2 values, this is min(3,
        // 5, 2) = 2. An unknown table gives 0 signals, yet the step still counts as read. The Has
        // check above keeps the subtraction from wrapping.
        unsigned long const ulCount = std::min<unsigned long>(
            {(params.Length() - ulFirst) / 2, params.U16(ulAt + 2), uiValues});
        m_vuiSignals.resize(ulCount);
        for (unsigned long i = 0; i < ulCount; ++i)
            m_vuiSignals[i] = params.U16(ulFirst + 2 * i);
        return true;
    }
    unsigned short Count() const { return static_cast<unsigned short>(m_vuiSignals.size()); }

    unsigned short m_uiTable = 0;
    std::vector<unsigned short> m_vuiSignals;
};

// The record's values: none, two floats, or one word.
enum class EValues
{
    eNone,
    eFloats,
    eWord
};

// eValues picks the record's size and which of the value arguments are used; the others are
// ignored. Without a control or a log nothing is written.
void WriteRecord(CScrControl* pControl, ELogMessage eCode, EValues eValues, double dFirst,
                 double dSecond, std::uint32_t ulWord)
{
    CScrLogMonitor* const pLog = pControl ? pControl->GetLog() : nullptr;
    if (!pLog)
        return;
    unsigned short const uiValues = eValues == EValues::eFloats ? 2
                                    : eValues == EValues::eWord ? 1
                                                                : 0;
    CScrLogRecord record = pLog->GetNextLog(uiValues);
    if (record.IsValid())
    {
        CScrProcess const* const pProcess = pControl->GetProcess();
        record.SetTime(pProcess ? pProcess->GetElapsedMs() : 0);
        record.SetCode(eCode);
        record.SetSource(eLogSourceScript);
        record.SetScriptFlag(1);
        if (eValues == EValues::eFloats)
        {
            record.SetFloat(0, static_cast<float>(dFirst));
            record.SetFloat(1, static_cast<float>(dSecond));
        }
        else if (eValues == EValues::eWord)
            record.SetWord(0, ulWord);
    }
    // The ring's semaphore is held from GetNextLog on, valid record or not.
    pLog->StoreNextLog();
}

// Without a module the reading is 0.0, so a falling wait with a target of 0 or more ends at once.
double Pressure()
{
    CAMControlBase* const pModule = CScrScript4170::GetAMControl();
    return pModule ? static_cast<double>(pModule->GetPressure(true)) : 0.0;
}

constexpr std::uint32_t culSecond = 1000;

enum class EDelay
{
    eGoOn,
    eCancelled,
    eSkipped,
    eTimedOut
};

// One second of a pressure wait. Its time-out counts whole seconds only.
EDelay DelaySecond(CScrControl* pControl, CTimeTimer const& timer, bool fTimeout,
                   std::uint32_t ulTimeoutMs)
{
    switch (pControl->Wait(CTimeInterval(culSecond)))
    {
    case CScrControl::eWaitCancelled:
        return EDelay::eCancelled;
    case CScrControl::eWaitSkipped:
        return EDelay::eSkipped;
    default:
        // Both times are cut to whole seconds: a time-out of 2,500 ms becomes 2 and is reached
        // once 2,000 ms have elapsed. Anything below 1,000 ms becomes 0 and runs out after the
        // first wait.
        return fTimeout && timer.Elapsed() / culSecond >= ulTimeoutMs / culSecond
                   ? EDelay::eTimedOut
                   : EDelay::eGoOn;
    }
}

// The end of a pressure wait that ran out of time.
void LogTimedOut(CScrControl* pControl, double dPressure)
{
    CScrScript4170::LogMessage(pControl, eLogPressureWaitEnd, dPressure, 0);
    CScrScript4170::LogMessage(pControl, eLogPressureWaitTimeout, 0, 0);
}

// The position is the step code, so the order is part of the script format: code 0 is RecTables,
// code 5 WaitTime, code 9 SetValves. An entry inserted in the middle would change what existing
// programs do.
CScrProcess::TMicroStep const s_apfnMicroSteps[CScrScript4170::eMicroSteps] = {
    &CScrScript4170::RecTables,       &CScrScript4170::RecSetupTable,
    &CScrScript4170::RecStart,        &CScrScript4170::RecEnd,
    &CScrScript4170::RecData,         &CScrScript4170::WaitTime,
    &CScrScript4170::WaitUser,        &CScrScript4170::WaitPressCondition,
    &CScrScript4170::WaitPressStable, &CScrScript4170::SetValves,
};
// DoRepeatEndLog tests for index 0, so the stability condition has to keep that place.
CScrProcess::TCondition const s_apfnConditions[CScrScript4170::eRepeatConditions] = {
    &CScrScript4170::IsPressureNotStable,
};
CScrRecTask::TSignal s_apfnSignals[CScrScript4170::eSignals] = {
    &CScrScript4170::SigPressure,
    &CScrScript4170::SigTemperature,
};
} // namespace

void CScrScript4170::Init()
{
    CScrProcess::SetMicroSteps(s_apfnMicroSteps, eMicroSteps);
    CScrProcess::SetRepeatCondition(s_apfnConditions, eRepeatConditions);
    CScrProcess::SetRepeatEndCallback(&DoRepeatEndLog);
    // The recording task keeps the pointer, not a copy; the table's static storage keeps it valid.
    CScrRecTask::SetSignals(s_apfnSignals, eSignals);
}

CScrScript4170::CScrScript4170(CScrSystemArm& rSystem) : m_rSystem(rSystem)
{
    // The object registers through each of its two watcher bases. The system must outlive it,
    // because the destructor goes back to both the process and the control.
    m_rSystem.GetProcess().Add(static_cast<CScrProcessMon*>(this));
    m_rSystem.GetControl().Add(static_cast<CScrControlMon*>(this));
}

CScrScript4170::~CScrScript4170()
{
    m_rSystem.GetProcess().Remove(static_cast<CScrProcessMon*>(this));
    m_rSystem.GetControl().Remove(static_cast<CScrControlMon*>(this));
}

CScrProcess::TMicroStep CScrScript4170::MicroStep(unsigned long ulCode)
{
    return ulCode < eMicroSteps ? s_apfnMicroSteps[ulCode] : nullptr;
}

void CScrScript4170::LogMessage(CScrControl* pControl, ELogMessage eCode, double dFirst,
                                double dSecond)
{
    WriteRecord(pControl, eCode, EValues::eFloats, dFirst, dSecond, 0);
}

void CScrScript4170::OnStep(unsigned short uiStep, CScrProcess*)
{
    WriteRecord(&m_rSystem.GetControl(), eLogStepReached, EValues::eWord, 0, 0, uiStep);
}

void CScrScript4170::OnSuspend(CScrControl*)
{
    WriteRecord(&m_rSystem.GetControl(), eLogSuspended, EValues::eNone, 0, 0, 0);
}

void CScrScript4170::OnResume(CScrControl*)
{
    WriteRecord(&m_rSystem.GetControl(), eLogResumed, EValues::eNone, 0, 0, 0);
}

void CScrScript4170::OnCancel(CScrControl*)
{
    WriteRecord(&m_rSystem.GetControl(), eLogCancelled, EValues::eNone, 0, 0, 0);
}

void CScrScript4170::RecTables(void* pParameters, unsigned long ulLength, CScrControl* pControl)
{
    CParams const params(pParameters, ulLength);
    if (pControl && pControl->GetRecData() && params.Has(2))
        pControl->GetRecData()->SetNumTables(params.U16(0));
}

void CScrScript4170::RecSetupTable(void* pParameters, unsigned long ulLength, CScrControl* pControl)
{
    CParams const params(pParameters, ulLength);
    if (pControl && pControl->GetRecData() && params.Has(4))
        pControl->GetRecData()->SetupTable(params.U16(0), params.U16(2));
}

void CScrScript4170::RecStart(void* pParameters, unsigned long ulLength, CScrControl* pControl)
{
    CParams const params(pParameters, ulLength);
    SSignalStep step;
    // The interval takes the first 4 bytes, so the signal list starts at 4. Read succeeds only
    // with at least 8 bytes, which also covers the U32 at 0.
    if (step.Read(params, 4, pControl))
        pControl->GetRecTask()->StartRecord(step.m_uiTable, CTimeInterval(params.U32(0)),
                                            step.Count(), step.m_vuiSignals.data());
}

void CScrScript4170::RecEnd(void*, unsigned long, CScrControl* pControl)
{
    if (pControl && pControl->GetRecTask())
        pControl->GetRecTask()->StopRecord();
}

void CScrScript4170::RecData(void* pParameters, unsigned long ulLength, CScrControl* pControl)
{
    CParams const params(pParameters, ulLength);
    SSignalStep step;
    if (step.Read(params, 0, pControl))
        pControl->GetRecTask()->RecordData(step.m_uiTable, step.Count(), step.m_vuiSignals.data(),
                                           pControl);
}

void CScrScript4170::WaitTime(void* pParameters, unsigned long ulLength, CScrControl* pControl)
{
    CParams const params(pParameters, ulLength);
    // The outcome is dropped: whether the time passed or the wait was cancelled or skipped, the
    // step is over.
    if (pControl && params.Has(4))
        pControl->Wait(CTimeInterval(params.U32(0)));
}

void CScrScript4170::WaitUser(void* pParameters, unsigned long ulLength, CScrControl* pControl)
{
    CParams const params(pParameters, ulLength);
    if (pControl && params.Has(3))
        pControl->WaitExternal(params.U8(2), params.U16(0));
}

void CScrScript4170::WaitPressCondition(void* pParameters, unsigned long ulLength,
                                        CScrControl* pControl)
{
    CParams const params(pParameters, ulLength);
    if (!pControl || !params.Has(16))
        return;
    // The layout is a float target, a time-out in ms, then two words that count as set only when
    // exactly 1: use the time-out, and wait for rising pressure.
    double const dTarget = params.F32(0);
    std::uint32_t const ulTimeout = params.U32(4);
    bool const fTimeout = params.U32(8) == 1;
    bool const fRising = params.U32(12) == 1;

    double dPressure = Pressure();
    LogMessage(pControl, eLogPressureWaitStart, dPressure, 0);
    CTimeTimer const timer;
    for (;;)
    {
        // Tested before the first delay, so a target already met costs no waiting. Equality counts
        // both ways: with a target of 5.0, a reading of 5.0 ends a rising and a falling wait.
        if (fRising ? dPressure >= dTarget : dPressure <= dTarget)
            break;
        EDelay const eDelay = DelaySecond(pControl, timer, fTimeout, ulTimeout);
        // A cancel leaves without an end record; a skip goes on to the same end record as a target
        // reached.
        if (eDelay == EDelay::eCancelled)
            return;
        if (eDelay == EDelay::eSkipped)
            break;
        if (eDelay == EDelay::eTimedOut)
        {
            LogTimedOut(pControl, dPressure);
            return;
        }
        dPressure = Pressure();
    }
    LogMessage(pControl, eLogPressureWaitEnd, dPressure, 0);
}

void CScrScript4170::WaitPressStable(void* pParameters, unsigned long ulLength,
                                     CScrControl* pControl)
{
    CParams const params(pParameters, ulLength);
    if (!pControl || !params.Has(12))
        return;
    // The limit comes per minute and is compared per second, as one point is added each second:
    // 0.6 becomes 0.01. The final record converts the slope back with 60.
    double const dLimit = params.F32(0) / 60.0;
    std::uint32_t const ulTimeout = params.U32(4);
    bool const fTimeout = params.U32(8) == 1;

    double dPressure = Pressure();
    LogMessage(pControl, eLogPressureWaitStart, dPressure, 0);
    CTimeTimer const timer;
    CNumSmoothSG smoother(static_cast<std::uint32_t>(eStableSamples));
    for (;;)
    {
        smoother.AddPoint(Pressure());
        // The slope is used only once the smoother reports itself initialized. Its size must then
        // be below the limit, so falling pressure counts like rising, and a limit of 0 is never
        // met.
        if (smoother.IsInitialized() && std::fabs(smoother.Deriv1()) < dLimit)
            break;
        EDelay const eDelay = DelaySecond(pControl, timer, fTimeout, ulTimeout);
        if (eDelay == EDelay::eCancelled)
            return;
        if (eDelay == EDelay::eSkipped)
            break;
        // Read before the time-out check, so the time-out record carries a fresh pressure.
        dPressure = Pressure();
        if (eDelay == EDelay::eTimedOut)
        {
            LogTimedOut(pControl, dPressure);
            return;
        }
    }
    LogMessage(pControl, eLogPressureStable, dPressure, smoother.Deriv1() * 60.0);
}

void CScrScript4170::SetValves(void* pParameters, unsigned long ulLength, CScrControl*)
{
    CParams const params(pParameters, ulLength);
    if (!ms_pModule || !params.Has(8))
        return;
    // Bit i stands for valve i, and bits from eValveCount up are ignored. With open mask 3 and
    // close mask 2, valve 0 opens, while valve 1 is closed and then opened.
    std::uint32_t const ulOpen = params.U32(0);
    std::uint32_t const ulClose = params.U32(4);
    // Closing first lets a valve named in both masks end open.
    for (int i = 0; i < SAMStatus::eValveCount; ++i)
        if (ulClose & (1u << i))
            ms_pModule->CloseValve(static_cast<EValve>(i), false);
    for (int i = 0; i < SAMStatus::eValveCount; ++i)
        if (ulOpen & (1u << i))
            ms_pModule->OpenValve(static_cast<EValve>(i), false);
}

bool CScrScript4170::IsPressureNotStable(void* pParameters, unsigned long ulLength,
                                         CScrControl* pControl)
{
    CParams const params(pParameters, ulLength);
    if (!pControl || !params.Has(8))
        return false;
    double const dLimit = params.F32(0) / 60.0;
    std::uint32_t const ulInterval = params.U16(4) * culSecond;
    CNumSmoothSG smoother(static_cast<std::uint32_t>(params.U16(6)));
    // Each evaluation starts with an empty smoother and blocks, one interval per point, until it
    // is initialized. Only a cancel breaks this off, leaving the last slope as it was; a skipped
    // wait just takes its point early.
    while (!smoother.IsInitialized())
    {
        if (pControl->Wait(CTimeInterval(ulInterval)) == CScrControl::eWaitCancelled)
            return false;
        smoother.AddPoint(Pressure());
    }
    double const dSlope = std::fabs(smoother.Deriv1());
    ms_fLastSlope = static_cast<float>(dSlope);
    // A slope equal to the limit counts as stable here, while WaitPressStable needs it strictly
    // below.
    if (dSlope > dLimit)
        return true;
    LogMessage(pControl, eLogStableByRepeat, dSlope, 0);
    return false;
}

void CScrScript4170::DoRepeatEndLog(unsigned short uiCondition, unsigned short uiCount,
                                    CScrControl* pControl)
{
    // Condition 0 is the stability test, the one that fills the last slope. A repeat without a
    // condition carries the number of registered conditions instead, so it logs nothing here.
    if (uiCondition == 0)
        LogMessage(pControl, eLogRepeatLimit, uiCount, ms_fLastSlope);
}

double CScrScript4170::SigPressure()
{
    return Pressure();
}

double CScrScript4170::SigTemperature()
{
    return ms_pModule ? static_cast<double>(ms_pModule->GetTemperature()) : 0.0;
}
