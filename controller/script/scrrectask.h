// CScrRecTask: the recording task of a slot's script system. It samples the registered
// signals into one table of the recorded data at a fixed interval, on the control process's
// one-shot timer ticks, and takes single points on request. The module type registers the
// signal tables once, before the control processes fork; they are process-wide.
#pragma once

#include "scrprocess.h"
#include "scrrecdata.h"
#include "tm1shot.h"

#include <cstdint>

class CScrControl;

class CScrRecTask : private CTimeOneShotEvH, private CScrProcessMon
{
public:
    using TSignal = double (*)();
    // Produces the value of one signal for a point, or false when the point is not to be
    // taken.
    using TSignalExtra = bool (*)(CScrControl*, double*);

    enum : std::uint16_t
    {
        eMaxSignals = 64,
        eMinInterval = 10, // ms
        eSignalSlots = 128
    };

    CScrRecTask(CScrProcess* pProcess, CScrRecData* pData);
    ~CScrRecTask() override;
    CScrRecTask(CScrRecTask const&) = delete;
    CScrRecTask& operator=(CScrRecTask const&) = delete;

    void StartRecord(unsigned short uiTable, CTimeInterval const& interval, unsigned short uiCount,
                     unsigned short const* puiSignals);
    void StopRecord();
    void RecordData(unsigned short uiTable, unsigned short uiCount,
                    unsigned short const* puiSignals, CScrControl* pControl);

    bool IsRecording() const { return m_fRecording; }
    unsigned short GetTable() const { return m_uiTable; }
    CTimeInterval GetInterval() const { return m_Interval; }
    unsigned short GetNumSignals() const { return m_uiSignals; }

    static void SetSignals(TSignal* ppfnSignals, unsigned short uiCount);
    static void SetSignalsExtra(TSignalExtra* ppfnSignals, unsigned short uiCount);

private:
    void TimeExpired() override;
    void OnDone(CScrProcess*) override { StopRecord(); }
    void OnReset(CScrProcess*) override { StopRecord(); }

    static TSignal Signal(unsigned short uiSignal);
    static TSignalExtra SignalExtra(unsigned short uiSignal);
    // How many values a point of the table takes; no more are ever written into it.
    unsigned short ValuesOf(unsigned short uiTable, unsigned short uiCount) const;

    CTimeOneShot m_Timer;
    CScrProcess* m_pProcess;
    CScrRecData* m_pData;
    std::uint16_t m_uiTable = 0;
    CTimeInterval m_Interval;
    std::uint16_t m_uiSignals = 0;
    std::uint16_t m_auiSignals[eMaxSignals] = {};
    bool m_fRecording = false;

    static TSignal* ms_ppfnSignals;
    static std::uint16_t ms_uiSignals;
    static TSignalExtra* ms_ppfnSignalsExtra;
    static std::uint16_t ms_uiSignalsExtra;
};
