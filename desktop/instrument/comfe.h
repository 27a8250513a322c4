// The desktop's endpoints of channels 1-3: CComInitFE (initialisation), CComManualFE
// (valves, lamp, hardware state) and CComOperFE (analyses, calibrations, operation state
// and data). Each turns a call into a request of its channel and hands the controller's
// replies to reply sinks. One of each per link, shared by reference by every unit of the
// instrument; the module byte of a request names the unit.
//
// The controller answers the requests of one channel in order, so a reply belongs to the
// oldest request still waiting for one: requests that take a sink queue it in a ring of 32.
//   - A request taking a sink is refused (false, nothing sent) while 32 are pending, and
//     any request while the transport's queue is full.
//   - A link reset drops the requests still queued and every reply on its way: it also
//     releases every pending sink, without a call, so that later replies meet their own.
//   - A link stopped for good (before its owner takes it down) hands back every request,
//     also one on its way out, and releases the sinks in the same way.
//   - A sink destroyed while pending leaves its entries empty: their replies are read and
//     dropped, and nobody is called.
//   - A reply of an unknown id, a wrong size or counts beyond its end is dropped without
//     touching the ring.
// Sinks belong to their makers; an endpoint never owns or deletes one.
#pragma once

#include "comchannels.h"

#include <cstdint>
#include <memory>

class CComFERing;

// What every reply sink carries: the endpoint at which it waits for a reply, if any.
class CComFENotify
{
public:
    CComFENotify() = default;
    virtual ~CComFENotify();
    CComFENotify(CComFENotify const&) = delete;
    CComFENotify& operator=(CComFENotify const&) = delete;

    bool IsPending() const { return m_pPendingAt != nullptr; }

private:
    friend class CComFERing;
    CComFERing* m_pPendingAt = nullptr;
};

// The pending-reply ring of one endpoint.
class CComFERing
{
public:
    enum : std::uint32_t
    {
        eSize = 32
    };

    CComFERing() = default;
    ~CComFERing();
    CComFERing(CComFERing const&) = delete;
    CComFERing& operator=(CComFERing const&) = delete;

    bool IsFull() const { return m_uiPending == eSize; }
    std::uint32_t Pending() const { return m_uiPending; }
    std::uint32_t ReadPosition() const { return m_uiRead; }
    std::uint32_t WritePosition() const { return m_uiWrite; }

    void Push(CComFENotify* pSink);
    // Takes back the entry just pushed for a request that was not sent.
    void WithdrawLast(CComFENotify* pSink);
    // The oldest entry: false when nothing is pending; the sink is null when it has gone.
    bool Pop(CComFENotify*& pSink);
    void Forget(CComFENotify* pSink);
    void Release();

private:
    bool Names(CComFENotify const* pSink) const;

    CComFENotify* m_apSinks[eSize] = {};
    std::uint32_t m_uiRead = 0;
    std::uint32_t m_uiWrite = 0;
    std::uint32_t m_uiPending = 0;
};

// What the three endpoints share: request blocks of their exact size, receive blocks of the
// announced size, the ring, and its release on a link reset.
template <class TBase> class TComFE : public TBase
{
public:
    enum : std::uint32_t
    {
        // Replies of variable size beyond this are not taken: the size comes from the peer.
        eMaxReply = 4u << 20
    };

    explicit TComFE(CCommDataLink* pLink) : TBase(pLink), m_pDataLink(pLink) {}
    // Requests still waiting in the queue are this endpoint's blocks: they go with it.
    ~TComFE() override { this->FlushSendQueue(); }

    CCommDataLink* GetDataLink() const { return m_pDataLink; }
    CComFERing const& GetRing() const { return m_Ring; }

    char* GetMemory(unsigned char ubID, unsigned long ulSize) override
    {
        return IsReplySize(ubID, ulSize) ? new char[ulSize] : nullptr;
    }
    void MessageSent(unsigned char, char const* p, unsigned long) override { delete[] p; }
    void MessageReset(unsigned char, char const* p, unsigned long) override { delete[] p; }
    void DiscardMemory(unsigned char, char* p, unsigned long) override { delete[] p; }
    void ResetChannel() override
    {
        TBase::ResetChannel();
        m_Ring.Release();
    }
    void LinkStopped() override
    {
        TBase::LinkStopped();
        m_Ring.Release();
    }

protected:
    virtual bool IsReplySize(unsigned char ubID, unsigned long ulSize) const = 0;

    // fnFill writes exactly ulSize bytes.
    template <class TFill>
    bool Request(unsigned char ubID, CComFENotify* pSink, std::uint32_t ulSize, TFill fnFill)
    {
        if ((pSink && m_Ring.IsFull()) || this->IsSendQueueFull())
            return false;
        if (pSink)
            m_Ring.Push(pSink);
        char* const pBlock = ulSize ? new char[ulSize] : nullptr;
        CWireWriter w(reinterpret_cast<unsigned char*>(pBlock));
        fnFill(w);
        this->SendMessage(ubID, pBlock, ulSize);
        return true;
    }
    bool Request(unsigned char ubID, CComFENotify* pSink)
    {
        return Request(ubID, pSink, 0, [](CWireWriter&) {});
    }

    // The receive block from GetMemory, released whatever the reply turns out to be.
    struct SReply
    {
        SReply(char* p, unsigned long ulSize)
            : m_p(p), m_ulSize(ulSize), m_pub(reinterpret_cast<unsigned char const*>(p))
        {
        }
        // Not given a block (a size the endpoint does not take): nothing to read.
        bool Lost() const { return !m_p && m_ulSize > 0; }

        std::unique_ptr<char[]> m_p;
        unsigned long m_ulSize;
        unsigned char const* m_pub;
    };

    CComFERing m_Ring;

private:
    CCommDataLink* m_pDataLink;
};

class CComInitFENotify : public CComFENotify
{
public:
    virtual void RcvInstConfig(CComInitTypes::SInstConfig const&) {}
};

class CComManualFENotify : public CComFENotify
{
public:
    virtual void FullStatus(CComManualTypes::SFullHardwareState const&) {}
};

class CComOperFENotify : public CComFENotify
{
public:
    using TFloats = CNumVector<float>;
    using TWords = CNumVector<std::uint32_t>;
    using TBytes = CNumVector<unsigned char>;

    // Vector replies: P1, P2, temperature, elapsed seconds and exclusion flag of each cycle.
    virtual void RcvOperState(CComOperTypes::SOperationState const&) {}
    virtual void RcvLogData(std::uint32_t, unsigned char const*) {}
    virtual void RcvCalibration(CComOperTypes::SCalibration const&) {}
    virtual void RcvZeroVolumeReportData(TFloats const&, TFloats const&, TFloats const&,
                                         TWords const&, TBytes const&)
    {
    }
    virtual void RcvScaleVolumeReportData(TFloats const&, TFloats const&, TFloats const&,
                                          TWords const&, TBytes const&)
    {
    }
    virtual void RcvAnalysisData(TFloats const&, TFloats const&, TFloats const&, TWords const&,
                                 TBytes const&)
    {
    }
    virtual void RcvRepeatData(TFloats const&, TFloats const&, TFloats const&, TWords const&,
                               TBytes const&)
    {
    }
    // Cycle, its elapsed seconds, pressure kind (1 P1, 2 P2), readings.
    virtual void RcvEquilData(std::uint32_t, std::uint32_t, std::uint32_t, TFloats const&) {}
};

class CComInitFE : public TComFE<CComInitBase>
{
public:
    using TComFE::TComFE;

    bool ReqInstConfig(CComInitFENotify* pSink);

    void MessageRecieved(unsigned char ubID, char* p, unsigned long ulSize) override;

protected:
    bool IsReplySize(unsigned char ubID, unsigned long ulSize) const override;
};

class CComManualFE : public TComFE<CComManualBase>
{
public:
    using TComFE::TComFE;

    bool ReqFullStatus(CComManualFENotify* pSink);
    bool ReqOpenValve(std::uint32_t const& ulValve, unsigned char const& ubModule);
    bool ReqCloseValve(std::uint32_t const& ulValve, unsigned char const& ubModule);
    bool ReqSetBusyLED(std::uint32_t const& ulState, unsigned char const& ubModule);
    bool ReqQueryResponse(std::uint32_t const& ulAnswer, unsigned char const& ubModule);

    void MessageRecieved(unsigned char ubID, char* p, unsigned long ulSize) override;

protected:
    bool IsReplySize(unsigned char ubID, unsigned long ulSize) const override;

private:
    bool ValueAndModule(unsigned char ubID, std::uint32_t ulValue, unsigned char ubModule);
};

class CComOperFE : public TComFE<CComOperBase>
{
public:
    using TComFE::TComFE;

    bool ReqOperState(CComOperFENotify* pSink);
    bool ReqCalibration(unsigned char const& ubModule, CComOperFENotify* pSink);
    bool ReqZeroVolumeReportData(unsigned char const& ubModule, unsigned char const& ubCup,
                                 CComOperFENotify* pSink);
    bool ReqScaleVolumeReportData(unsigned char const& ubModule, unsigned char const& ubCup,
                                  CComOperFENotify* pSink);
    bool SendCalibration(SCalibration const& calibration, unsigned char const& ubModule);
    bool CalibrateTemperatureOffset(float const& fTemperature, unsigned char const& ubModule,
                                    CComOperFENotify* pSink);
    bool ZeroPressureGauge(unsigned char const& ubModule);
    bool CalibratePressureScale(float const& fPressure, unsigned char const& ubModule,
                                CComOperFENotify* pSink);
    bool ResetPressureCalibration(unsigned char const& ubModule, CComOperFENotify* pSink);
    bool CalibrateVolumeOffset(SStartAnalysis const& start, unsigned char const& ubModule,
                               unsigned char const& ubCup);
    bool CalibrateVolumeScale(SStartAnalysis const& start, float const& fVolume,
                              unsigned char const& ubModule, unsigned char const& ubCup);
    bool Continue(unsigned char const& ubModule);
    bool Cancel(unsigned char const& ubModule);
    bool DoneToIdle(unsigned char const& ubModule);
    bool StartAnalysis(SStartAnalysis const& start, unsigned char const& ubModule);
    bool ReqAnalysisData(unsigned char const& ubModule, CComOperFENotify* pSink);
    bool ReqRepeatData(unsigned char const& ubModule, CComOperFENotify* pSink);
    bool ReqP1EquilData(std::uint32_t const& ulCycle, unsigned char const& ubModule,
                        CComOperFENotify* pSink);
    bool ReqP2EquilData(std::uint32_t const& ulCycle, unsigned char const& ubModule,
                        CComOperFENotify* pSink);

    void MessageRecieved(unsigned char ubID, char* p, unsigned long ulSize) override;

protected:
    bool IsReplySize(unsigned char ubID, unsigned long ulSize) const override;

private:
    bool Module(unsigned char ubID, unsigned char ubModule, CComOperFENotify* pSink);
    bool ModuleAndCup(unsigned char ubID, unsigned char ubModule, unsigned char ubCup,
                      CComOperFENotify* pSink);
    bool ValueAndModule(unsigned char ubID, std::uint32_t ulValue, unsigned char ubModule,
                        CComOperFENotify* pSink);
};
