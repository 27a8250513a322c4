#include "comchannels.h"

#include <new>

namespace
{
template <class T> void PutVector(CWireWriter& w, CNumVector<T> const& v)
{
    w.U32(v.Size());
    for (std::uint32_t ui = 0; ui < v.Size(); ++ui)
        if constexpr (std::is_same_v<T, float>)
            w.F32(v[ui]);
        else if constexpr (std::is_same_v<T, std::uint32_t>)
            w.U32(v[ui]);
        else
            w.U8(v[ui]);
}

template <class T> bool GetVector(CWireReader& r, CNumVector<T>& v)
{
    std::uint32_t uiCount = 0;
    if (!r.U32(uiCount) || uiCount > r.Left() / sizeof(T))
        return false;
    v.SetDim(uiCount, true);
    for (std::uint32_t ui = 0; ui < uiCount; ++ui)
    {
        bool fOk;
        if constexpr (std::is_same_v<T, float>)
            fOk = r.F32(v[ui]);
        else if constexpr (std::is_same_v<T, std::uint32_t>)
            fOk = r.U32(v[ui]);
        else
            fOk = r.U8(v[ui]);
        if (!fOk)
            return false;
    }
    return true;
}

// Reply buffers are char arrays: the transport hands them back as characters.
unsigned char* NewBuffer(std::uint32_t ulSize)
{
    return reinterpret_cast<unsigned char*>(new char[ulSize ? ulSize : 1]);
}
} // namespace

// ---- vector replies ----

std::uint32_t SVectorReply::EncodedSize(CNumVector<float> const& f1, CNumVector<float> const& f2,
                                        CNumVector<float> const& f3,
                                        CNumVector<std::uint32_t> const& u,
                                        CNumVector<unsigned char> const& b)
{
    return 20 + 4 * (f1.Size() + f2.Size() + f3.Size() + u.Size()) + b.Size();
}

void SVectorReply::Encode(CWireWriter& w, CNumVector<float> const& f1, CNumVector<float> const& f2,
                          CNumVector<float> const& f3, CNumVector<std::uint32_t> const& u,
                          CNumVector<unsigned char> const& b)
{
    PutVector(w, f1);
    PutVector(w, f2);
    PutVector(w, f3);
    PutVector(w, u);
    PutVector(w, b);
}

bool SVectorReply::Decode(unsigned char const* p, std::size_t n)
{
    CWireReader r(p, n);
    return GetVector(r, m_F1) && GetVector(r, m_F2) && GetVector(r, m_F3) && GetVector(r, m_U) &&
           GetVector(r, m_B) && r.Left() == 0;
}

void SEquilReply::Encode(CWireWriter& w) const
{
    w.U32(m_ulCycle);
    w.U32(m_ulElapsed);
    w.U32(m_ulKind);
    PutVector(w, m_Readings);
}

bool SEquilReply::Decode(unsigned char const* p, std::size_t n)
{
    CWireReader r(p, n);
    return r.U32(m_ulCycle) && r.U32(m_ulElapsed) && r.U32(m_ulKind) && GetVector(r, m_Readings) &&
           r.Left() == 0;
}

// ---- shared request-side behaviour ----

template <class TBase> char* TRequestSide<TBase>::GetMemory(unsigned char, unsigned long ulSize)
{
    if (ulSize > eMaxRequest)
    {
        ++m_ulDropped;
        return nullptr; // delivered without a buffer, and ignored
    }
    return new char[ulSize];
}

template <class TBase>
bool TRequestSide<TBase>::Queue(unsigned char ubID, unsigned char* pBuffer, std::uint32_t ulSize)
{
    // The transport drops a message silently when its queue is full; then the buffer
    // would never come back.
    if (this->IsSendQueueFull())
    {
        delete[] reinterpret_cast<char*>(pBuffer);
        ++m_ulUnsent;
        return false;
    }
    this->SendMessage(ubID, reinterpret_cast<char const*>(pBuffer), ulSize);
    return true;
}

template class TRequestSide<CComInitBase>;
template class TRequestSide<CComManualBase>;
template class TRequestSide<CComOperBase>;

namespace
{
// Takes the receive buffer of a request and frees it whatever happens.
struct SRequest
{
    SRequest(char* p, unsigned long ulSize) : m_p(p), m_ulSize(ulSize) {}
    ~SRequest() { delete[] m_p; }
    SRequest(SRequest const&) = delete;
    SRequest& operator=(SRequest const&) = delete;
    CWireReader Reader() const
    {
        return CWireReader(reinterpret_cast<unsigned char const*>(m_p), m_ulSize);
    }
    // A payload beyond the limit arrives without a buffer: it is not there to read.
    bool Lost() const { return !m_p && m_ulSize > 0; }

    char* m_p;
    unsigned long m_ulSize;
};
} // namespace

// ---- channel 1 ----

void CComInitBaseBE::MessageRecieved(unsigned char ubID, char* p, unsigned long ulSize)
{
    SRequest const request(p, ulSize);
    if (request.Lost())
        return; // counted when it arrived
    if (ubID == eReqInstConfig)
        ReqInstConfig();
    else
        Dropped();
}

bool CComInitBaseBE::RcvInstConfig(SInstConfig const& config)
{
    return QueueRecord(eRcvInstConfig, config);
}

// ---- channel 2 ----

void CComManualBaseBE::MessageRecieved(unsigned char ubID, char* p, unsigned long ulSize)
{
    SRequest const request(p, ulSize);
    if (request.Lost())
        return;
    if (ubID == eReqFullStatus)
    {
        ReqFullStatus();
        return;
    }
    std::uint32_t const ulExpected = ubID == eReqCloseAllValves ? 1 : 5;
    if (ubID > eReqQueryResponse || ulSize != ulExpected)
    {
        Dropped();
        return;
    }
    CWireReader r = request.Reader();
    std::uint32_t ulValue = 0;
    std::uint8_t ubModule = 0;
    if (ubID == eReqCloseAllValves)
    {
        r.U8(ubModule);
        ReqCloseAllValves(ubModule);
        return;
    }
    r.U32(ulValue);
    r.U8(ubModule);
    switch (ubID)
    {
    case eReqOpenValve:
        ReqOpenValve(CFixedEnum32<EValve>(ulValue), ubModule);
        break;
    case eReqCloseValve:
        ReqCloseValve(CFixedEnum32<EValve>(ulValue), ubModule);
        break;
    case eReqSetBusyLED:
        ReqSetBusyLED(CFixedEnum32<ELEDState>(ulValue), ubModule);
        break;
    default:
        ReqQueryResponse(CFixedEnum32<bool>(ulValue != 0 ? 1u : 0u), ubModule);
        break;
    }
}

bool CComManualBaseBE::FullStatus(SFullHardwareState const& state)
{
    return QueueRecord(eFullStatus, state);
}

// ---- channel 3 ----

std::uint32_t CComOperBaseBE::RequestSize(unsigned char ubID)
{
    static std::uint32_t const s_aulSizes[eNumRequests] = {0,   3,   1, 2, 2, 109, 5, 1, 5, 1,
                                                           190, 194, 1, 1, 1, 189, 1, 1, 5, 5};
    return ubID < eNumRequests ? s_aulSizes[ubID] : 0;
}

void CComOperBaseBE::MessageRecieved(unsigned char ubID, char* p, unsigned long ulSize)
{
    SRequest const request(p, ulSize);
    if (request.Lost())
        return;
    if (ubID == eReqOperState)
    {
        ReqOperState();
        return;
    }
    if (ubID >= eNumRequests || ulSize != RequestSize(ubID))
    {
        Dropped();
        return;
    }
    // Sizes are exact from here on: every read below is within the payload.
    CWireReader r = request.Reader();
    std::int8_t sbModule = 0, sbArg = 0;
    float fValue = 0;
    std::uint32_t ulValue = 0;
    switch (ubID)
    {
    case eReqLogData:
    {
        std::uint16_t uiRecord = 0;
        std::uint8_t ubModule = 0;
        r.U16(uiRecord);
        r.U8(ubModule);
        ReqLogData(uiRecord, ubModule);
        break;
    }
    case eReqCalibration:
        r.S8(sbModule);
        ReqCalibration(sbModule);
        break;
    case eReqZeroVolumeReportData:
    case eReqScaleVolumeReportData:
        r.S8(sbModule);
        r.S8(sbArg);
        if (ubID == eReqZeroVolumeReportData)
            ReqZeroVolumeReportData(sbModule, sbArg);
        else
            ReqScaleVolumeReportData(sbModule, sbArg);
        break;
    case eSendCalibration:
    {
        SCalibration calibration;
        calibration.Decode(r);
        r.S8(sbModule);
        SendCalibration(calibration, sbModule);
        break;
    }
    case eCalibrateTemperatureOffset:
    case eCalibratePressureScale:
        r.F32(fValue);
        r.S8(sbModule);
        if (ubID == eCalibrateTemperatureOffset)
            CalibrateTemperatureOffset(fValue, sbModule);
        else
            CalibratePressureScale(fValue, sbModule);
        break;
    case eCalibrateVolumeOffset:
    case eCalibrateVolumeScale:
    case eStartAnalysis:
    {
        SStartAnalysis start;
        start.Decode(r);
        if (ubID == eCalibrateVolumeScale)
            r.F32(fValue);
        r.S8(sbModule);
        if (ubID == eStartAnalysis)
            StartAnalysis(start, sbModule);
        else
        {
            r.S8(sbArg);
            if (ubID == eCalibrateVolumeOffset)
                CalibrateVolumeOffset(start, sbModule, sbArg);
            else
                CalibrateVolumeScale(start, fValue, sbModule, sbArg);
        }
        break;
    }
    case eReqP1EquilData:
    case eReqP2EquilData:
        r.U32(ulValue);
        r.S8(sbModule);
        if (ubID == eReqP1EquilData)
            ReqP1EquilData(ulValue, sbModule);
        else
            ReqP2EquilData(ulValue, sbModule);
        break;
    default: // the requests that carry only their module
        r.S8(sbModule);
        switch (ubID)
        {
        case eZeroPressureGauge:
            ZeroPressureGauge(sbModule);
            break;
        case eResetPressureCalibration:
            ResetPressureCalibration(sbModule);
            break;
        case eContinue:
            Continue(sbModule);
            break;
        case eCancel:
            Cancel(sbModule);
            break;
        case eDoneToIdle:
            DoneToIdle(sbModule);
            break;
        case eReqAnalysisData:
            ReqAnalysisData(sbModule);
            break;
        default:
            ReqRepeatData(sbModule);
            break;
        }
        break;
    }
}

bool CComOperBaseBE::RcvOperState(SOperationState const& state)
{
    return QueueRecord(eRcvOperState, state);
}

bool CComOperBaseBE::RcvLogData(unsigned long ulSize, char const* p)
{
    unsigned char* pBuffer = NewBuffer(static_cast<std::uint32_t>(ulSize));
    CWireWriter w(pBuffer);
    w.Bytes(p, ulSize);
    return Queue(eRcvLogData, pBuffer, static_cast<std::uint32_t>(ulSize));
}

bool CComOperBaseBE::RcvCalibration(SCalibration const& calibration)
{
    return QueueRecord(eRcvCalibration, calibration);
}

bool CComOperBaseBE::SendVectors(unsigned char ubID, TFloats const& f1, TFloats const& f2,
                                 TFloats const& f3, TWords const& u, TBytes const& b)
{
    std::uint32_t const ulSize = SVectorReply::EncodedSize(f1, f2, f3, u, b);
    unsigned char* pBuffer = NewBuffer(ulSize);
    CWireWriter w(pBuffer);
    SVectorReply::Encode(w, f1, f2, f3, u, b);
    return Queue(ubID, pBuffer, ulSize);
}

bool CComOperBaseBE::RcvZeroVolumeReportData(TFloats const& f1, TFloats const& f2,
                                             TFloats const& f3, TWords const& u, TBytes const& b)
{
    return SendVectors(eRcvZeroVolumeReportData, f1, f2, f3, u, b);
}

bool CComOperBaseBE::RcvScaleVolumeReportData(TFloats const& f1, TFloats const& f2,
                                              TFloats const& f3, TWords const& u, TBytes const& b)
{
    return SendVectors(eRcvScaleVolumeReportData, f1, f2, f3, u, b);
}

bool CComOperBaseBE::RcvAnalysisData(TFloats const& f1, TFloats const& f2, TFloats const& f3,
                                     TWords const& u, TBytes const& b)
{
    return SendVectors(eRcvAnalysisData, f1, f2, f3, u, b);
}

bool CComOperBaseBE::RcvRepeatData(TFloats const& f1, TFloats const& f2, TFloats const& f3,
                                   TWords const& u, TBytes const& b)
{
    return SendVectors(eRcvRepeatData, f1, f2, f3, u, b);
}

bool CComOperBaseBE::RcvEquilData(std::uint32_t const& ulCycle, std::uint32_t const& ulElapsed,
                                  std::uint32_t const& ulKind, CNumVector<float> const& readings)
{
    SEquilReply reply;
    reply.m_ulCycle = ulCycle;
    reply.m_ulElapsed = ulElapsed;
    reply.m_ulKind = ulKind;
    reply.m_Readings = readings;
    unsigned char* pBuffer = NewBuffer(reply.Size());
    CWireWriter w(pBuffer);
    reply.Encode(w);
    return Queue(eRcvEquilData, pBuffer, reply.Size());
}
