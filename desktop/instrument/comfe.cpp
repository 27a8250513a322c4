/*
 * Turns the desktop's calls into request messages and matches the replies to the sinks waiting for
 * them. A request method hands its id, sink and payload to Request, which queues the sink in the
 * endpoint's ring before sending; MessageRecieved later checks and decodes a reply, pops the
 * oldest entry and calls the sink found there. Sink and ring point at each other, so whichever
 * goes first clears the other's pointer. Matching rests on order alone: an accepted reply must pop
 * exactly one entry, a dropped one none.
 */
#include "comfe.h"

// ---- sinks and the ring ----

CComFENotify::~CComFENotify()
{
    if (m_pPendingAt)
        m_pPendingAt->Forget(this);
}

CComFERing::~CComFERing()
{
    // Sinks may outlive the ring: with their back pointers left set, their destructors would call
    // Forget on a ring that is gone.
    Release();
}

// Looks only at the pending entries, wrapping at the end: with the read position at 30 and 4
// pending it visits 30, 31, 0 and 1. One sink may wait for several replies at once, so its back
// pointer may be cleared only when this finds no further entry.
bool CComFERing::Names(CComFENotify const* pSink) const
{
    for (std::uint32_t ui = 0, uiPos = m_uiRead; ui < m_uiPending;
         ++ui, uiPos = (uiPos + 1) % eSize)
        if (m_apSinks[uiPos] == pSink)
            return true;
    return false;
}

// The sink must not be null and the ring must not be full: neither is checked here, and a 33rd
// entry would overwrite the oldest. Request tests IsFull first.
void CComFERing::Push(CComFENotify* pSink)
{
    // A sink remembers one endpoint: one it still waits at on another link lets it go.
    if (pSink->m_pPendingAt && pSink->m_pPendingAt != this)
        pSink->m_pPendingAt->Forget(pSink);
    m_apSinks[m_uiWrite] = pSink;
    m_uiWrite = (m_uiWrite + 1) % eSize;
    ++m_uiPending;
    pSink->m_pPendingAt = this;
}

// Undoes a Push only while that sink is still the newest entry; otherwise nothing changes, since
// taking an entry from the middle would shift the replies of those behind it.
void CComFERing::WithdrawLast(CComFENotify* pSink)
{
    // Adding eSize first keeps the subtraction from going below zero: write position 0 gives 31.
    std::uint32_t const uiLast = (m_uiWrite + eSize - 1) % eSize;
    if (m_uiPending == 0 || m_apSinks[uiLast] != pSink)
        return;
    m_apSinks[uiLast] = nullptr;
    m_uiWrite = uiLast;
    --m_uiPending;
    if (!Names(pSink))
        pSink->m_pPendingAt = nullptr;
}

// True with a null sink means the entry's owner has gone but its reply is now used up, so callers
// test both the result and the pointer. On false pSink is left as it was.
bool CComFERing::Pop(CComFENotify*& pSink)
{
    if (m_uiPending == 0)
        return false;
    pSink = m_apSinks[m_uiRead];
    m_apSinks[m_uiRead] = nullptr;
    m_uiRead = (m_uiRead + 1) % eSize;
    // The count must drop before Names runs, so that the search covers the remaining entries only.
    --m_uiPending;
    if (pSink && !Names(pSink))
        pSink->m_pPendingAt = nullptr;
    return true;
}

// Blanks the entries but keeps positions and count. With A and B pending, forgetting A leaves null
// and B: the first reply pops the null and the second still reaches B.
void CComFERing::Forget(CComFENotify* pSink)
{
    for (CComFENotify*& p : m_apSinks)
        if (p == pSink)
            p = nullptr;
    if (pSink->m_pPendingAt == this)
        pSink->m_pPendingAt = nullptr;
}

// Puts the ring back to its starting state. A sink queued twice has its back pointer cleared
// twice, which does no harm.
void CComFERing::Release()
{
    for (CComFENotify*& p : m_apSinks)
    {
        if (p)
            p->m_pPendingAt = nullptr;
        p = nullptr;
    }
    m_uiRead = m_uiWrite = m_uiPending = 0;
}

// ---- channel 1 ----

bool CComInitFE::ReqInstConfig(CComInitFENotify* pSink)
{
    return Request(eReqInstConfig, pSink);
}

bool CComInitFE::IsReplySize(unsigned char ubID, unsigned long ulSize) const
{
    // GetMemory asks this too, so a reply refused here is not given a receive block in the first
    // place.
    return ubID == eRcvInstConfig && ulSize == SInstConfig::eSize;
}

void CComInitFE::MessageRecieved(unsigned char ubID, char* p, unsigned long ulSize)
{
    // Takes ownership of p, so that each return below frees the block.
    SReply const reply(p, ulSize);
    if (reply.Lost() || !IsReplySize(ubID, ulSize))
        return;
    SInstConfig config;
    CWireReader r(reply.m_pub, ulSize);
    config.Decode(r);
    CComFENotify* pSink = nullptr;
    // The cast holds because ReqInstConfig, which takes this sink type, is what fills this ring.
    if (m_Ring.Pop(pSink) && pSink)
        static_cast<CComInitFENotify*>(pSink)->RcvInstConfig(config);
}

// ---- channel 2 ----

bool CComManualFE::ReqFullStatus(CComManualFENotify* pSink)
{
    return Request(eReqFullStatus, pSink);
}

bool CComManualFE::ValueAndModule(unsigned char ubID, std::uint32_t ulValue, unsigned char ubModule)
{
    // The size must match what the lambda writes, as Request allocates just that much: 4 bytes of
    // value and 1 of module. The null sink queues nothing, so these commands must not be answered
    // by a reply that pops an entry. The lambda runs before Request returns, while the captured
    // references are still alive.
    return Request(ubID, nullptr, 5,
                   [&](CWireWriter& w)
                   {
                       w.U32(ulValue);
                       w.U8(ubModule);
                   });
}

bool CComManualFE::ReqOpenValve(std::uint32_t const& ulValve, unsigned char const& ubModule)
{
    return ValueAndModule(eReqOpenValve, ulValve, ubModule);
}

bool CComManualFE::ReqCloseValve(std::uint32_t const& ulValve, unsigned char const& ubModule)
{
    return ValueAndModule(eReqCloseValve, ulValve, ubModule);
}

bool CComManualFE::ReqSetBusyLED(std::uint32_t const& ulState, unsigned char const& ubModule)
{
    return ValueAndModule(eReqSetBusyLED, ulState, ubModule);
}

bool CComManualFE::ReqQueryResponse(std::uint32_t const& ulAnswer, unsigned char const& ubModule)
{
    return ValueAndModule(eReqQueryResponse, ulAnswer, ubModule);
}

bool CComManualFE::IsReplySize(unsigned char ubID, unsigned long ulSize) const
{
    return ubID == eFullStatus && ulSize == SFullHardwareState::eSize;
}

void CComManualFE::MessageRecieved(unsigned char ubID, char* p, unsigned long ulSize)
{
    SReply const reply(p, ulSize);
    if (reply.Lost() || !IsReplySize(ubID, ulSize))
        return;
    SFullHardwareState state;
    CWireReader r(reply.m_pub, ulSize);
    state.Decode(r);
    CComFENotify* pSink = nullptr;
    if (m_Ring.Pop(pSink) && pSink)
        static_cast<CComManualFENotify*>(pSink)->FullStatus(state);
}

// ---- channel 3 ----

bool CComOperFE::Module(unsigned char ubID, unsigned char ubModule, CComOperFENotify* pSink)
{
    return Request(ubID, pSink, 1, [&](CWireWriter& w) { w.U8(ubModule); });
}

bool CComOperFE::ModuleAndCup(unsigned char ubID, unsigned char ubModule, unsigned char ubCup,
                              CComOperFENotify* pSink)
{
    return Request(ubID, pSink, 2,
                   [&](CWireWriter& w)
                   {
                       w.U8(ubModule);
                       w.U8(ubCup);
                   });
}

// Unlike its namesake on channel 2 it can queue a sink; with a null one it sends without expecting
// a reply.
bool CComOperFE::ValueAndModule(unsigned char ubID, std::uint32_t ulValue, unsigned char ubModule,
                                CComOperFENotify* pSink)
{
    return Request(ubID, pSink, 5,
                   [&](CWireWriter& w)
                   {
                       w.U32(ulValue);
                       w.U8(ubModule);
                   });
}

bool CComOperFE::ReqOperState(CComOperFENotify* pSink)
{
    return Request(eReqOperState, pSink);
}

bool CComOperFE::ReqCalibration(unsigned char const& ubModule, CComOperFENotify* pSink)
{
    return Module(eReqCalibration, ubModule, pSink);
}

bool CComOperFE::ReqZeroVolumeReportData(unsigned char const& ubModule, unsigned char const& ubCup,
                                         CComOperFENotify* pSink)
{
    return ModuleAndCup(eReqZeroVolumeReportData, ubModule, ubCup, pSink);
}

bool CComOperFE::ReqScaleVolumeReportData(unsigned char const& ubModule, unsigned char const& ubCup,
                                          CComOperFENotify* pSink)
{
    return ModuleAndCup(eReqScaleVolumeReportData, ubModule, ubCup, pSink);
}

bool CComOperFE::SendCalibration(SCalibration const& calibration, unsigned char const& ubModule)
{
    return Request(eSendCalibration, nullptr, SCalibration::eSize + 1,
                   [&](CWireWriter& w)
                   {
                       calibration.Encode(w);
                       w.U8(ubModule);
                   });
}

bool CComOperFE::CalibrateTemperatureOffset(float const& fTemperature,
                                            unsigned char const& ubModule, CComOperFENotify* pSink)
{
    // The bits of the float travel unchanged in the 32-bit word; an ordinary conversion would cut
    // 21.5 to 21.
    return ValueAndModule(eCalibrateTemperatureOffset, std::bit_cast<std::uint32_t>(fTemperature),
                          ubModule, pSink);
}

bool CComOperFE::ZeroPressureGauge(unsigned char const& ubModule)
{
    return Module(eZeroPressureGauge, ubModule, nullptr);
}

bool CComOperFE::CalibratePressureScale(float const& fPressure, unsigned char const& ubModule,
                                        CComOperFENotify* pSink)
{
    return ValueAndModule(eCalibratePressureScale, std::bit_cast<std::uint32_t>(fPressure),
                          ubModule, pSink);
}

bool CComOperFE::ResetPressureCalibration(unsigned char const& ubModule, CComOperFENotify* pSink)
{
    return Module(eResetPressureCalibration, ubModule, pSink);
}

bool CComOperFE::CalibrateVolumeOffset(SStartAnalysis const& start, unsigned char const& ubModule,
                                       unsigned char const& ubCup)
{
    return Request(eCalibrateVolumeOffset, nullptr, SStartAnalysis::eSize + 2,
                   [&](CWireWriter& w)
                   {
                       start.Encode(w);
                       w.U8(ubModule);
                       w.U8(ubCup);
                   });
}

bool CComOperFE::CalibrateVolumeScale(SStartAnalysis const& start, float const& fVolume,
                                      unsigned char const& ubModule, unsigned char const& ubCup)
{
    // The 6 extra bytes are the volume (4), the module (1) and the cup (1), written in that order
    // after the start record.
    return Request(eCalibrateVolumeScale, nullptr, SStartAnalysis::eSize + 6,
                   [&](CWireWriter& w)
                   {
                       start.Encode(w);
                       w.F32(fVolume);
                       w.U8(ubModule);
                       w.U8(ubCup);
                   });
}

bool CComOperFE::Continue(unsigned char const& ubModule)
{
    return Module(eContinue, ubModule, nullptr);
}

bool CComOperFE::Cancel(unsigned char const& ubModule)
{
    return Module(eCancel, ubModule, nullptr);
}

bool CComOperFE::DoneToIdle(unsigned char const& ubModule)
{
    return Module(eDoneToIdle, ubModule, nullptr);
}

bool CComOperFE::StartAnalysis(SStartAnalysis const& start, unsigned char const& ubModule)
{
    return Request(eStartAnalysis, nullptr, SStartAnalysis::eSize + 1,
                   [&](CWireWriter& w)
                   {
                       start.Encode(w);
                       w.U8(ubModule);
                   });
}

bool CComOperFE::ReqAnalysisData(unsigned char const& ubModule, CComOperFENotify* pSink)
{
    return Module(eReqAnalysisData, ubModule, pSink);
}

bool CComOperFE::ReqRepeatData(unsigned char const& ubModule, CComOperFENotify* pSink)
{
    return Module(eReqRepeatData, ubModule, pSink);
}

bool CComOperFE::ReqP1EquilData(std::uint32_t const& ulCycle, unsigned char const& ubModule,
                                CComOperFENotify* pSink)
{
    // P1 and P2 requests share the reply id eRcvEquilData; the kind inside the reply tells them
    // apart.
    return ValueAndModule(eReqP1EquilData, ulCycle, ubModule, pSink);
}

bool CComOperFE::ReqP2EquilData(std::uint32_t const& ulCycle, unsigned char const& ubModule,
                                CComOperFENotify* pSink)
{
    return ValueAndModule(eReqP2EquilData, ulCycle, ubModule, pSink);
}

bool CComOperFE::IsReplySize(unsigned char ubID, unsigned long ulSize) const
{
    switch (ubID)
    {
    case eRcvOperState:
        return ulSize == SOperationState::eSize;
    case eRcvCalibration:
        return ulSize == SCalibration::eSize;
    case eRcvLogData:
        // No lower limit: an empty log reply is accepted, and SReply does not count a null block
        // of size 0 as lost.
        return ulSize <= eMaxReply;
    case eRcvZeroVolumeReportData:
    case eRcvScaleVolumeReportData:
    case eRcvAnalysisData:
    case eRcvRepeatData:
        // Only a range, since the length varies with the data; vectors.Decode must still accept
        // the contents.
        return ulSize >= 20 && ulSize <= eMaxReply;
    case eRcvEquilData:
        return ulSize >= 16 && ulSize <= eMaxReply;
    default:
        return false;
    }
}

// Works in two passes over the id: the first decodes into locals and may still drop the reply, the
// second delivers to the popped sink.
void CComOperFE::MessageRecieved(unsigned char ubID, char* p, unsigned long ulSize)
{
    SReply const reply(p, ulSize);
    if (reply.Lost() || !IsReplySize(ubID, ulSize))
        return;
    // Decoded in full before the ring is touched: a malformed reply belongs to nobody.
    SOperationState state;
    SCalibration calibration;
    SVectorReply vectors;
    SEquilReply equil;
    CWireReader r(reply.m_pub, ulSize);
    switch (ubID)
    {
    case eRcvOperState:
        state.Decode(r);
        break;
    case eRcvCalibration:
        calibration.Decode(r);
        break;
    case eRcvZeroVolumeReportData:
    case eRcvScaleVolumeReportData:
    case eRcvAnalysisData:
    case eRcvRepeatData:
        // Returning here leaves the waiting sink at the head of the ring, where the next accepted
        // reply will find it.
        if (!vectors.Decode(reply.m_pub, ulSize))
            return;
        break;
    case eRcvEquilData:
        if (!equil.Decode(reply.m_pub, ulSize))
            return;
        break;
    // Log data arrives here: it has no decoding step and is passed on as raw bytes.
    default:
        break;
    }
    CComFENotify* pBase = nullptr;
    if (!m_Ring.Pop(pBase) || !pBase)
        return;
    auto* const pSink = static_cast<CComOperFENotify*>(pBase);
    // The id of the reply picks the callback; the ring does not record which request a sink was
    // queued for, so a reply out of order would reach the wrong sink.
    switch (ubID)
    {
    case eRcvOperState:
        pSink->RcvOperState(state);
        break;
    case eRcvLogData:
        // The pointer leads into the receive block, which is freed when this method returns: a
        // sink must copy what it wants to keep.
        pSink->RcvLogData(static_cast<std::uint32_t>(ulSize), reply.m_pub);
        break;
    case eRcvCalibration:
        pSink->RcvCalibration(calibration);
        break;
    case eRcvZeroVolumeReportData:
        pSink->RcvZeroVolumeReportData(vectors.m_F1, vectors.m_F2, vectors.m_F3, vectors.m_U,
                                       vectors.m_B);
        break;
    case eRcvScaleVolumeReportData:
        pSink->RcvScaleVolumeReportData(vectors.m_F1, vectors.m_F2, vectors.m_F3, vectors.m_U,
                                        vectors.m_B);
        break;
    case eRcvAnalysisData:
        pSink->RcvAnalysisData(vectors.m_F1, vectors.m_F2, vectors.m_F3, vectors.m_U, vectors.m_B);
        break;
    case eRcvRepeatData:
        pSink->RcvRepeatData(vectors.m_F1, vectors.m_F2, vectors.m_F3, vectors.m_U, vectors.m_B);
        break;
    case eRcvEquilData:
        pSink->RcvEquilData(equil.m_ulCycle, equil.m_ulElapsed, equil.m_ulKind, equil.m_Readings);
        break;
    default:
        break;
    }
}
