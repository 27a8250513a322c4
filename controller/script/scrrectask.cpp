/*
 * Samples registered signals into the recorded tables, either repeatedly or as one point on
 * request. StartRecord copies the signal list and arms a one-shot timer; each expiry takes a point
 * and arms the timer again until StopRecord, which the interpreter's done and reset events also
 * call. Both ways look signals up in process-wide tables, so those must be registered before a
 * point can carry values.
 */
#include "scrrectask.h"

#include <algorithm>

CScrRecTask::TSignal* CScrRecTask::ms_ppfnSignals = nullptr;
std::uint16_t CScrRecTask::ms_uiSignals = 0;
CScrRecTask::TSignalExtra* CScrRecTask::ms_ppfnSignalsExtra = nullptr;
std::uint16_t CScrRecTask::ms_uiSignalsExtra = 0;

CScrRecTask::CScrRecTask(CScrProcess* pProcess, CScrRecData* pData)
    : m_pProcess(pProcess), m_pData(pData)
{
    m_Timer.SetHandler(this);
    if (m_pProcess)
        m_pProcess->Add(this);
}

CScrRecTask::~CScrRecTask()
{
    // The timer stops first, so that no tick reaches an object being torn down.
    m_Timer.Stop();
    if (m_pProcess)
        m_pProcess->Remove(this);
}

void CScrRecTask::StartRecord(unsigned short uiTable, CTimeInterval const& interval,
                              unsigned short uiCount, unsigned short const* puiSignals)
{
    // A running recording wins: a second start is ignored until StopRecord.
    if (m_fRecording)
        return;
    m_uiTable = uiTable;
    // A null list gives count 0, so the copy below reads nothing from it.
    m_uiSignals = puiSignals ? std::min<std::uint16_t>(uiCount, eMaxSignals) : 0;
    std::copy_n(puiSignals, m_uiSignals, m_auiSignals);
    m_Interval = CTimeInterval(std::max<std::uint32_t>(interval.m_ulMs, eMinInterval));
    m_fRecording = true;
    // The first point is due at the next tick; later ones follow every interval.
    m_Timer.Start(CTimeInterval(0));
}

void CScrRecTask::StopRecord()
{
    if (!m_fRecording)
        return;
    m_fRecording = false;
    m_Timer.Stop();
}

void CScrRecTask::TimeExpired()
{
    if (!m_fRecording || !m_pData)
        return;
    unsigned short const uiValues = ValuesOf(m_uiTable, m_uiSignals);
    CScrRecPoint point = m_pData->GetNextPoint(m_uiTable);
    // An unregistered signal number is not set but keeps its place, so later values do not shift.
    for (unsigned short i = 0; i < uiValues; ++i)
        if (TSignal const pfn = Signal(m_auiSignals[i]))
            point.Set(i, pfn());
    m_pData->StoreNextPoint(m_uiTable);
    m_Timer.Start(m_Interval);
}

void CScrRecTask::RecordData(unsigned short uiTable, unsigned short uiCount,
                             unsigned short const* puiSignals, CScrControl* pControl)
{
    if (!m_pData || (uiCount > 0 && !puiSignals))
        return;
    double adSlots[eSignalSlots] = {};
    // Extra signals are produced before a point is fetched, so one refusal leaves the table
    // untouched, even from a signal beyond the table's width.
    for (unsigned short i = 0; i < uiCount; ++i)
        if (TSignalExtra const pfn = SignalExtra(puiSignals[i]))
            if (!pfn(pControl, &adSlots[puiSignals[i]]))
                return;

    unsigned short const uiValues = ValuesOf(uiTable, uiCount);
    CScrRecPoint point = m_pData->GetNextPoint(uiTable);
    for (unsigned short i = 0; i < uiValues; ++i)
    {
        unsigned short const uiSignal = puiSignals[i];
        // A number in both tables is recorded from the plain one.
        if (TSignal const pfn = Signal(uiSignal))
            point.Set(i, pfn());
        else if (SignalExtra(uiSignal))
            point.Set(i, adSlots[uiSignal]);
    }
    m_pData->StoreNextPoint(uiTable);
}

void CScrRecTask::SetSignals(TSignal* ppfnSignals, unsigned short uiCount)
{
    ms_ppfnSignals = ppfnSignals;
    ms_uiSignals = ppfnSignals ? uiCount : 0;
}

void CScrRecTask::SetSignalsExtra(TSignalExtra* ppfnSignals, unsigned short uiCount)
{
    ms_ppfnSignalsExtra = ppfnSignals;
    ms_uiSignalsExtra = ppfnSignals ? uiCount : 0;
}

CScrRecTask::TSignal CScrRecTask::Signal(unsigned short uiSignal)
{
    return uiSignal < ms_uiSignals ? ms_ppfnSignals[uiSignal] : nullptr;
}

CScrRecTask::TSignalExtra CScrRecTask::SignalExtra(unsigned short uiSignal)
{
    // A value slot exists only for the first 128 signal numbers.
    return uiSignal < ms_uiSignalsExtra && uiSignal < eSignalSlots ? ms_ppfnSignalsExtra[uiSignal]
                                                                   : nullptr;
}

unsigned short CScrRecTask::ValuesOf(unsigned short uiTable, unsigned short uiCount) const
{
    // A table set up wider than a block holds still gets no more values than fit the block.
    constexpr unsigned short uiBlockValues =
        (CScrRecBlock::eBlockSize - CScrRecBlock::eHeaderSize) / 4 - 1;
    // Needs m_pData, which both callers check. A table number out of range gives 0 values; 5
    // signals for a table of 3 give 3.
    unsigned short const uiTableValues =
        uiTable < m_pData->GetNumTables() ? m_pData->GetTable(uiTable).m_uiValues : 0;
    return std::min({uiCount, uiTableValues, uiBlockValues});
}
