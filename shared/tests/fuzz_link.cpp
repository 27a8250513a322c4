#include "fuzz_link.h"

#include "comchannels.h"
#include "comcompr.h"
#include "comcrc.h"
#include "comstartup.h"
#include "fuzzrecords.h"
#include "linkharness.h"
#include "scrprogram.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

using namespace NLinkTest;

namespace
{
// A receiver as the real ones are: a buffer only for messages within its limit.
class CFuzzChannel : public CCommTransport
{
public:
    CFuzzChannel(CCommDataLink* pLink, int iChannel) : CCommTransport(pLink, iChannel, true) {}
    ~CFuzzChannel() override { FlushSendQueue(); }
    char* GetMemory(unsigned char, unsigned long ul) override
    {
        return ul <= 65536 ? new char[ul] : nullptr;
    }
    void MessageRecieved(unsigned char, char* p, unsigned long ul) override
    {
        // Every byte of a finished message must be readable.
        std::uint32_t ulSum = 0;
        for (unsigned long i = 0; p && i < ul; ++i)
            ulSum += static_cast<unsigned char>(p[i]);
        m_ulSum += ulSum;
        delete[] p;
    }
    void DiscardMemory(unsigned char, char* p, unsigned long) override { delete[] p; }
    std::uint32_t m_ulSum = 0;
};

class CFuzzInit : public CComInitBaseBE
{
public:
    using CComInitBaseBE::CComInitBaseBE;
    void ReqInstConfig() override { RcvInstConfig(SInstConfig()); }
};

class CFuzzManual : public CComManualBaseBE
{
public:
    using CComManualBaseBE::CComManualBaseBE;
    void ReqFullStatus() override { FullStatus(SFullHardwareState()); }
    void ReqOpenValve(CFixedEnum32<EValve> const&, unsigned char const&) override {}
    void ReqCloseValve(CFixedEnum32<EValve> const&, unsigned char const&) override {}
    void ReqCloseAllValves(unsigned char const&) override {}
    void ReqSetBusyLED(CFixedEnum32<ELEDState> const&, unsigned char const&) override {}
    void ReqQueryResponse(CFixedEnum32<bool> const&, unsigned char const&) override {}
};

class CFuzzOper : public CComOperBaseBE
{
public:
    using CComOperBaseBE::CComOperBaseBE;
    void ReqOperState() override { RcvOperState(SOperationState()); }
    void ReqLogData(unsigned short const&, unsigned char const&) override { RcvLogData(3, "log"); }
    void ReqCalibration(signed char const&) override { RcvCalibration(SCalibration()); }
    void ReqZeroVolumeReportData(signed char const&, signed char const&) override {}
    void ReqScaleVolumeReportData(signed char const&, signed char const&) override {}
    void SendCalibration(SCalibration const&, signed char const&) override {}
    void CalibrateTemperatureOffset(float const&, signed char const&) override {}
    void ZeroPressureGauge(signed char const&) override {}
    void CalibratePressureScale(float const&, signed char const&) override {}
    void ResetPressureCalibration(signed char const&) override {}
    void CalibrateVolumeOffset(SStartAnalysis const&, signed char const&,
                               signed char const&) override
    {
    }
    void CalibrateVolumeScale(SStartAnalysis const&, float const&, signed char const&,
                              signed char const&) override
    {
    }
    void Continue(signed char const&) override {}
    void Cancel(signed char const&) override {}
    void DoneToIdle(signed char const&) override {}
    void StartAnalysis(SStartAnalysis const&, signed char const&) override {}
    void ReqAnalysisData(signed char const&) override
    {
        TFloats f(2);
        RcvAnalysisData(f, f, f, TWords(1), TBytes(3));
    }
    void ReqRepeatData(signed char const&) override {}
    void ReqP1EquilData(std::uint32_t const& ulCycle, signed char const&) override
    {
        RcvEquilData(ulCycle, 1, 2, CNumVector<float>(4));
    }
    void ReqP2EquilData(std::uint32_t const&, signed char const&) override {}
};

// A link with a channel on every number the trials use, as the controller has it.
struct SLinkSide
{
    SLinkSide() : m_Phys(true, false), m_Link(&m_Phys)
    {
        for (int i : {0, 4, 5, 6, 31})
            m_aChannels.push_back(std::make_unique<CFuzzChannel>(&m_Link, i));
    }
    // Replies the link has begun to send stay with it until a reset hands them back.
    ~SLinkSide() { m_Link.Reset(true); }
    void CompleteAll()
    {
        for (int i = 0; i < 200 && m_Phys.Complete(); ++i)
        {
        }
    }

    CFakeClock m_Clock;
    CScriptedPhysical m_Phys;
    CCommDataLink m_Link;
    std::vector<std::unique_ptr<CFuzzChannel>> m_aChannels;
    CFuzzInit m_Init{&m_Link};
    CFuzzManual m_Manual{&m_Link};
    CFuzzOper m_Oper{&m_Link};
};

void LinkTrial(std::uint8_t const* p, std::size_t n)
{
    SLinkSide side;
    CCommCRC const crc;
    for (SFuzzRecord& r : FuzzRecords(p, n))
    {
        if (r.m_Bytes.size() >= 4 && !(r.m_ubFlags & 1))
        {
            unsigned short const uiCRC = crc(reinterpret_cast<char const*>(r.m_Bytes.data()) + 2,
                                             static_cast<unsigned>(r.m_Bytes.size() - 2), 0);
            r.m_Bytes[0] = static_cast<unsigned char>(uiCRC & 0xFF);
            r.m_Bytes[1] = static_cast<unsigned char>(uiCRC >> 8);
        }
        side.m_Phys.Inject(r.m_Bytes);
        if (r.m_ubFlags & 2)
            side.CompleteAll();
        if (r.m_ubFlags & 4)
        {
            CFakeClock::Advance(2500);
            CTimeOneShot::Tick();
        }
    }
    side.CompleteAll();
}

void CompressionTrial(std::uint8_t const* p, std::size_t n)
{
    if (n < 1)
        return;
    enum : unsigned short
    {
        eWork = CCommDataLink::eWorkBuffer
    };
    std::vector<unsigned char> in(p + 1, p + std::min<std::size_t>(n, eWork));
    std::vector<unsigned char> a1(eWork), a2(eWork), table(256);
    unsigned char* pOut = nullptr;
    unsigned short uiOut = 0;
    s_UncompressRepBounded(in.data(), static_cast<unsigned short>(in.size()), a1.data(), a2.data(),
                           eWork, table.data(), p[0] & 0x0F, &pOut, &uiOut);
    if (uiOut > eWork)
        std::abort();
    // What the link sends expands back to itself.
    if (in.size() > 1029)
        in.resize(1029);
    std::vector<unsigned char> c1(eWork), c2(eWork);
    unsigned char ubPasses = 0;
    unsigned short uiPacked = 0;
    s_CompressRep(in.data(), static_cast<unsigned short>(in.size()), c1.data(), c2.data(),
                  table.data(), &ubPasses, &pOut, &uiPacked);
    std::vector<unsigned char> packed(pOut, pOut + uiPacked);
    if (!s_UncompressRepBounded(packed.data(), uiPacked, a1.data(), a2.data(), eWork, table.data(),
                                ubPasses, &pOut, &uiOut) ||
        uiOut != in.size() || !std::equal(in.begin(), in.end(), pOut))
        std::abort();
}

void TransportTrial(std::uint8_t const* p, std::size_t n)
{
    SLinkSide side;
    for (SFuzzRecord const& r : FuzzRecords(p, n))
    {
        int const iSize = static_cast<int>(std::min<std::size_t>(r.m_Bytes.size(), 1029));
        char const* pBytes = reinterpret_cast<char const*>(r.m_Bytes.data());
        switch (r.m_ubFlags % 5)
        {
        case 0:
            side.m_aChannels[0]->DataRecieved(pBytes, iSize);
            break;
        case 1:
            side.m_Init.DataRecieved(pBytes, iSize);
            break;
        case 2:
            side.m_Manual.DataRecieved(pBytes, iSize);
            break;
        case 3:
            side.m_Oper.DataRecieved(pBytes, iSize);
            break;
        default:
            side.m_aChannels[1]->ResetChannel();
            break;
        }
    }
    side.CompleteAll();
}

void RequestTrial(std::uint8_t const* p, std::size_t n)
{
    if (n < 2)
        return;
    SLinkSide side;
    unsigned long const ulSize = static_cast<unsigned long>(n - 2);
    CCommTransport* apSides[] = {&side.m_Init, &side.m_Manual, &side.m_Oper};
    CCommTransport* pSide = apSides[p[0] % 3];
    char* pBuffer = pSide->GetMemory(p[1], ulSize);
    if (pBuffer)
        std::memcpy(pBuffer, p + 2, ulSize);
    pSide->MessageRecieved(p[1], pBuffer, pBuffer ? ulSize : 0);
    side.CompleteAll();
}

void ReplyTrial(std::uint8_t const* p, std::size_t n)
{
    SVectorReply vectors;
    if (vectors.Decode(p, n))
    {
        std::uint32_t const ul = SVectorReply::EncodedSize(vectors.m_F1, vectors.m_F2, vectors.m_F3,
                                                           vectors.m_U, vectors.m_B);
        if (ul != n)
            std::abort();
    }
    SEquilReply equil;
    if (equil.Decode(p, n) && equil.Size() != n)
        std::abort();
    CScrCommTransportBase::STableState aTables[CScrCommTransportBase::eMaxTables];
    std::uint16_t uiTables = 0;
    if (CScrCommTransportBase::DecodeTableList(p, n, aTables, &uiTables) &&
        uiTables > CScrCommTransportBase::eMaxTables)
        std::abort();
}

void ProgramTrial(std::uint8_t const* p, std::size_t n)
{
    CScrProgramReader reader(p, n);
    SScrStep step;
    std::uint32_t ulSum = 0;
    while (reader.Next(step))
    {
        if (step.m_uiOffset + 8 + step.m_ulLength > n)
            std::abort();
        for (std::uint32_t ul = 0; ul < step.m_ulLength; ++ul)
            ulSum += step.m_pParams[ul];
    }
    if (!reader.IsDamaged() && reader.Offset() != n)
        std::abort();
    static_cast<void>(ulSum);
}
} // namespace

int VtrFuzzLink(std::uint8_t const* pData, std::size_t uiSize)
{
    if (uiSize < 1)
        return 0;
    std::uint8_t const* p = pData + 1;
    std::size_t const n = uiSize - 1;
    switch (pData[0] % 6)
    {
    case 0:
        LinkTrial(p, n);
        break;
    case 1:
        CompressionTrial(p, n);
        break;
    case 2:
        TransportTrial(p, n);
        break;
    case 3:
        RequestTrial(p, n);
        break;
    case 4:
        ReplyTrial(p, n);
        break;
    default:
        ProgramTrial(p, n);
        break;
    }
    return 0;
}
