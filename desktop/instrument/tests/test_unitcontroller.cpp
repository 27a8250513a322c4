// The desktop's channels 1-3 and its unit models against the real controller on three
// simulated modules: the instrument's configuration read as the start-up reads it, a unit
// per module fed by the periodic status requests, a valve opened from a unit, and an
// analysis started, followed, read back and ended from the desktop's side. The simulator's
// control socket says what the modules hold; every process goes with the test.
#include "calcdensora.h"
#include "comfe.h"
#include "controllerrun.h"
#include "defaults.h"
#include "instconfig4170.h"
#include "instrument.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace NControllerRun;
using SModule = CComInitTypes::SInstModule;
using SOperRecord = CInstrument::SOperRecord;

constexpr int ciModules = 3;

CStr ToCStr(std::string const& s)
{
    CStr c;
    c.SetString(s.c_str());
    return c;
}

std::string Listed(std::vector<std::uint32_t> const& v)
{
    std::string s;
    for (std::uint32_t ul : v)
        s += " " + std::to_string(ul);
    return s;
}

// The last reply a request brought back.
template <class TBase, class TRecord> class CLastReply : public TBase
{
public:
    std::optional<TRecord> m_oRecord;
    int m_iReplies = 0;

protected:
    void Take(TRecord const& record)
    {
        m_oRecord = record;
        ++m_iReplies;
    }
};

class CConfigReply : public CLastReply<CComInitFENotify, CComInitTypes::SInstConfig>
{
public:
    void RcvInstConfig(CComInitTypes::SInstConfig const& r) override { Take(r); }
};

class CCalibrationReply : public CLastReply<CComOperFENotify, CComOperTypes::SCalibration>
{
public:
    void RcvCalibration(CComOperTypes::SCalibration const& r) override { Take(r); }
};

class CAnalysisDataReply : public CComOperFENotify
{
public:
    void RcvAnalysisData(TFloats const& p1, TFloats const& p2, TFloats const&, TWords const&,
                         TBytes const&) override
    {
        m_P1 = p1;
        m_P2 = p2;
        m_fReplied = true;
    }
    TFloats m_P1, m_P2;
    bool m_fReplied = false;
};

// What the units' owner does every 500 ms: the full hardware state and the operation state,
// each module's record handed to its unit.
class CStatusFeed
{
public:
    CStatusFeed(CComManualFE& manual, CComOperFE& oper) : m_ManualFE(manual), m_OperFE(oper) {}

    void Poll()
    {
        auto const tNow = std::chrono::steady_clock::now();
        if (tNow < m_tNext)
            return;
        m_tNext = tNow + 500ms;
        if (!m_Hardware.IsPending())
            m_ManualFE.ReqFullStatus(&m_Hardware);
        if (!m_Oper.IsPending())
            m_OperFE.ReqOperState(&m_Oper);
    }

    class CHardware : public CLastReply<CComManualFENotify, CComManualTypes::SFullHardwareState>
    {
    public:
        explicit CHardware(CStatusFeed& feed) : m_Feed(feed) {}
        void FullStatus(CComManualTypes::SFullHardwareState const& r) override
        {
            Take(r);
            for (std::size_t i = 0; i < m_Feed.m_vpUnits.size(); ++i)
                m_Feed.m_vpUnits[i]->OnHardwareState(r.GetModule(i));
        }

    private:
        CStatusFeed& m_Feed;
    };
    class COper : public CLastReply<CComOperFENotify, CComOperTypes::SOperationState>
    {
    public:
        explicit COper(CStatusFeed& feed) : m_Feed(feed) {}
        void RcvOperState(CComOperTypes::SOperationState const& r) override
        {
            Take(r);
            for (std::size_t i = 0; i < m_Feed.m_vpUnits.size(); ++i)
                m_Feed.m_vpUnits[i]->OnOperationState(r.GetModule(i));
        }

    private:
        CStatusFeed& m_Feed;
    };

    CComManualFE& m_ManualFE;
    CComOperFE& m_OperFE;
    std::vector<std::shared_ptr<CInstrument>> m_vpUnits;
    CHardware m_Hardware{*this};
    COper m_Oper{*this};

private:
    std::chrono::steady_clock::time_point m_tNext{};
};

class CValveRec : public CManualSnk
{
public:
    void OnValve(int i, bool fOpen) override { m_vValves.emplace_back(i, fOpen); }
    std::vector<std::pair<int, bool>> m_vValves;
};

class COperRec : public COperationSnk
{
public:
    void OnOperationStatus(std::uint32_t ulStatus, std::uint32_t, std::uint32_t,
                           std::uint32_t) override
    {
        m_vulStatus.push_back(ulStatus);
    }
    void OnCycleCount(std::uint32_t ulCurrent, std::uint32_t, bool) override
    {
        m_vulCycles.push_back(ulCurrent);
    }
    void OnDataCountChanged() override { ++m_iDataChanges; }

    std::vector<std::uint32_t> m_vulStatus;
    std::vector<std::uint32_t> m_vulCycles;
    int m_iDataChanges = 0;
};

// An analysis with equilibration by rate on the module's own cell, no cup.
CComOperTypes::SStartAnalysis StartRecord(int iCycles, float fSampleMass)
{
    using S = CComOperTypes::SStartAnalysis;
    S start;
    start.Set(S::culSampleCup, 0u);
    start.Set(S::cfSampleMass, fSampleMass);
    start.Set(S::cfCupMass, 0.0f);
    start.Set(S::cfCupDensity, 1.0f);
    start.Set(S::clNumberOfPurges, 1);
    start.Set(S::cfPurgeFillPressure, 19.0f);
    start.Set(S::clNumberOfCycles, iCycles);
    start.Set(S::cfCycleFillPressure, 19.0f);
    start.Set(S::culEndByInterval, 0u);
    start.Set(S::cfEquilibrationRate, 0.005f);
    start.Set(S::cfIntervalTime, 10.0f);
    return start;
}

class UnitsWithController : public CControllerRun
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CControllerRun::SetUp());
        CDefaults::Instance().SetDataFolder(CStr(Run("data").wstring()));
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(Run("4175.INI").wstring())));
    }
    void TearDown() override
    {
        CDefaults::Instance().SetDataFolder(CStr());
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
        CControllerRun::TearDown();
    }

    // Pumps the link with the status requests going out every 500 ms.
    template <class F> bool Follow(F fnDone, std::chrono::milliseconds timeout)
    {
        return PumpUntil(
            [&]
            {
                if (m_pFeed)
                    m_pFeed->Poll();
                return fnDone();
            },
            timeout);
    }

    // The simulator's value of one module, without the "ok ".
    std::string Value(int iModule, std::string const& sKey) const
    {
        std::string const s = Simulator("get " + std::to_string(iModule) + " " + sKey);
        return s.rfind("ok ", 0) == 0 ? s.substr(3) : "(" + s + ")";
    }

    // Declared in the order they are made: the endpoints go before the link they are on,
    // and the units (which keep them) before them.
    std::unique_ptr<SDesktop> m_pDesktop;
    std::shared_ptr<CComInitFE> m_pInitFE;
    std::shared_ptr<CComManualFE> m_pManualFE;
    std::shared_ptr<CComOperFE> m_pOperFE;
    std::unique_ptr<CStatusFeed> m_pFeed;
};
} // namespace

TEST_F(UnitsWithController, ConfigurationUnitsValvesAndAnAnalysisFromTheDesktopsSide)
{
    // Module 1 needs new firmware first; module 2 has every option flag.
    ASSERT_NO_FATAL_FAILURE(StartSimulator(ciModules, {"1:version=1.0", "2:options=15"}));
    constexpr double cdSample = 4.2;
    ASSERT_EQ(Simulator("set 0 sample " + std::to_string(cdSample)), "ok");
    ASSERT_NO_FATAL_FAILURE(StartController());
    m_pDesktop = Open();
    ASSERT_NO_FATAL_FAILURE(LinkUp(*m_pDesktop, 1, 2));

    // As the start-up makes them, channels 1 to 3 on the data link.
    m_pInitFE = std::make_shared<CComInitFE>(&m_pDesktop->m_Link);
    m_pManualFE = std::make_shared<CComManualFE>(&m_pDesktop->m_Link);
    m_pOperFE = std::make_shared<CComOperFE>(&m_pDesktop->m_Link);

    // 0 while the chain is walked and module 1 updated, then the three modules. (The link's
    // fresh connection takes longer than the update, so the 0 is seldom seen here.)
    using C = CComInitTypes::SInstConfig;
    CConfigReply config;
    std::vector<std::uint32_t> vulStatus;
    auto const tEnd = std::chrono::steady_clock::now() + 120s;
    do
    {
        int const iReplies = config.m_iReplies;
        ASSERT_TRUE(m_pInitFE->ReqInstConfig(&config));
        ASSERT_TRUE(PumpUntil([&] { return config.m_iReplies > iReplies; }, 10s)) << Logs();
        vulStatus.push_back(config.m_oRecord->Get(C::culStatus));
        if (vulStatus.back() != 1)
            PumpUntil([] { return false; }, 100ms);
    } while (vulStatus.back() != 1 && std::chrono::steady_clock::now() < tEnd);
    ASSERT_EQ(vulStatus.back(), 1u) << "the modules never became known" << Logs();
    for (std::uint32_t ul : vulStatus)
        EXPECT_LE(ul, 1u);
    ASSERT_EQ(config.m_oRecord->Get(C::culModuleCount), std::uint32_t(ciModules));

    // A configuration per module from its record, as the start-up fills it.
    std::vector<std::shared_ptr<CInstConfig4170>> vpConfigs;
    for (int i = 0; i < ciModules; ++i)
    {
        SModule const module = config.m_oRecord->GetModule(std::size_t(i));
        auto pConfig = std::make_shared<CInstConfig4170>(std::uint16_t(i + 1));
        pConfig->SetVersion(ToCStr(module.GetVersion()));
        pConfig->SetSerialAndReload(ToCStr(module.GetSerialNumber()), CStr(), CStr(L"Unit %d"));
        pConfig->SetNominalCellVolume(std::uint16_t(module.Get(SModule::culChamberVolume)));
        pConfig->SetOptionBit0(module.Get(SModule::culTemperatureControl) != 0);
        pConfig->SetOptionBit1(module.Get(SModule::culReversedPlumbing) != 0);
        pConfig->SetHighPressure(module.Get(SModule::culHighPressure) != 0);
        vpConfigs.push_back(pConfig);
    }
    for (int i = 0; i < ciModules; ++i)
    {
        SCOPED_TRACE("module " + std::to_string(i));
        CInstConfig4170 const& c = *vpConfigs[std::size_t(i)];
        EXPECT_EQ(std::string(c.GetSerial().GetAsciiPtr()), Value(i, "serial"));
        EXPECT_EQ(std::string(c.GetVersion().GetAsciiPtr()), Value(i, "version"));
        EXPECT_EQ(std::to_string(c.GetNominalCellVolume()), Value(i, "volume"));
        int const iOptions = std::stoi(Value(i, "options"));
        EXPECT_EQ(c.HasOptionBit0(), (iOptions & 1) != 0);
        EXPECT_EQ(c.HasOptionBit1(), (iOptions & 2) != 0);
        EXPECT_EQ(c.IsHighPressure(), (iOptions & 8) != 0);
    }
    EXPECT_EQ(std::string(vpConfigs[1]->GetVersion().GetAsciiPtr()), "1.1")
        << "updated before it was named";
    EXPECT_TRUE(vpConfigs[2]->HasOptionBit0() && vpConfigs[2]->HasOptionBit1() &&
                vpConfigs[2]->IsHighPressure());
    EXPECT_FALSE(vpConfigs[0]->HasOptionBit1());

    // Each module's control process vents it once at start-up; a valve asked for before
    // that is over would be closed again.
    for (int i = 0; i < ciModules; ++i)
        ASSERT_TRUE(WaitFor(
            [&]
            {
                return ReadText(Run("module.log")).find(std::to_string(i) + "STVE;") !=
                           std::string::npos &&
                       Value(i, "valves") == "0";
            },
            60s))
            << "module " << i << " never vented at start-up" << Logs();

    // The units, made from the first records and fed from then on.
    m_pFeed = std::make_unique<CStatusFeed>(*m_pManualFE, *m_pOperFE);
    ASSERT_TRUE(
        Follow([&] { return m_pFeed->m_Hardware.m_oRecord && m_pFeed->m_Oper.m_oRecord; }, 10s));
    for (int i = 0; i < ciModules; ++i)
        m_pFeed->m_vpUnits.push_back(std::make_shared<CInstrument>(
            m_pInitFE, m_pManualFE, m_pOperFE, nullptr, vpConfigs[std::size_t(i)], nullptr,
            m_pFeed->m_Hardware.m_oRecord->GetModule(std::size_t(i)),
            m_pFeed->m_Oper.m_oRecord->GetModule(std::size_t(i))));
    std::vector<std::shared_ptr<CInstrument>> const& vpUnits = m_pFeed->m_vpUnits;
    ASSERT_TRUE(Follow(
        [&]
        {
            for (auto const& p : vpUnits)
                for (std::size_t v = 0; v < 4; ++v)
                    if (p->GetManualRecord().IsValveOpen(v))
                        return false;
            return true;
        },
        20s))
        << "the full status never showed every valve closed";

    // The expansion valve of every unit: told once, open in the module.
    CValveRec aValves[ciModules];
    for (int i = 0; i < ciModules; ++i)
    {
        aValves[i].SetInstrument(vpUnits[std::size_t(i)]);
        aValves[i].m_vValves.clear();
        EXPECT_EQ(vpUnits[std::size_t(i)]->GetModule(), i);
        ASSERT_TRUE(vpUnits[std::size_t(i)]->OpenValve(CComManualTypes::eExpansion));
    }
    auto const fnAllOpen = [&]
    {
        for (int i = 0; i < ciModules; ++i)
            if (aValves[i].m_vValves.empty())
                return false;
        return true;
    };
    ASSERT_TRUE(Follow(fnAllOpen, 20s));
    // Three more status records change nothing.
    int const iSeen = m_pFeed->m_Hardware.m_iReplies;
    ASSERT_TRUE(Follow([&] { return m_pFeed->m_Hardware.m_iReplies >= iSeen + 3; }, 10s));
    for (int i = 0; i < ciModules; ++i)
    {
        SCOPED_TRACE("module " + std::to_string(i));
        EXPECT_EQ(aValves[i].m_vValves,
                  (std::vector<std::pair<int, bool>>{{CComManualTypes::eExpansion, true}}));
        EXPECT_EQ(Value(i, "valves"), "2") << "the simulator's expansion valve";
        ASSERT_TRUE(vpUnits[std::size_t(i)]->CloseValve(CComManualTypes::eExpansion));
    }
    ASSERT_TRUE(Follow(
        [&]
        {
            for (int i = 0; i < ciModules; ++i)
                if (aValves[i].m_vValves.size() != 2 || Value(i, "valves") != "0")
                    return false;
            return true;
        },
        20s));

    // An analysis on unit 1, followed by its operation sink.
    std::shared_ptr<CInstrument> const& pUnit = vpUnits[0];
    COperRec oper;
    oper.SetInstrument(pUnit);
    ASSERT_TRUE(
        Follow([&] { return pUnit->GetOperationStatus() == SOperRecord::eStatusIdle; }, 30s));
    oper.m_vulStatus.clear();
    oper.m_vulCycles.clear();
    oper.m_iDataChanges = 0;
    constexpr int ciCycles = 3;
    constexpr float cfMass = 5.0f;
    ASSERT_TRUE(m_pOperFE->StartAnalysis(StartRecord(ciCycles, cfMass), pUnit->GetModule()));
    ASSERT_TRUE(
        Follow([&] { return pUnit->GetOperationStatus() == SOperRecord::eStatusFinished; }, 240s))
        << "status " << pUnit->GetOperationStatus() << ", "
        << pUnit->GetOperRecord().Get(SOperRecord::culDataPoints) << " points" << Logs();
    SCOPED_TRACE("status told" + Listed(oper.m_vulStatus) + ", cycles told" +
                 Listed(oper.m_vulCycles));
    // The sinks hear what each status record says; at this time scale the next record may be
    // a cycle or more further on, so the cycles are counted from the record of them.
    ASSERT_FALSE(oper.m_vulStatus.empty());
    for (std::uint32_t ul : oper.m_vulStatus)
        EXPECT_TRUE(ul == SOperRecord::eStatusRunning || ul == SOperRecord::eStatusFinished);
    EXPECT_EQ(oper.m_vulStatus.back(), SOperRecord::eStatusFinished);
    for (std::uint32_t ul : oper.m_vulCycles)
        EXPECT_LE(ul, std::uint32_t(ciCycles));
    EXPECT_GT(oper.m_iDataChanges, 0);
    EXPECT_EQ(pUnit->GetAnalysisDataCount(), std::uint32_t(ciCycles));

    // The cycles' volumes with the module's calibration of cup 0.
    CAnalysisDataReply data;
    CCalibrationReply calibration;
    ASSERT_TRUE(m_pOperFE->ReqAnalysisData(pUnit->GetModule(), &data));
    ASSERT_TRUE(m_pOperFE->ReqCalibration(pUnit->GetModule(), &calibration));
    ASSERT_TRUE(Follow([&] { return data.m_fReplied && calibration.m_oRecord; }, 10s));
    using K = CComOperTypes::SCalibration;
    CCalcDensoraCore const core(calibration.m_oRecord->Get(K::cfCellVolume, K::CupBase(0)),
                                calibration.m_oRecord->Get(K::cfExpansionVolume, K::CupBase(0)),
                                pUnit->GetConfig()->HasOptionBit1(), cfMass, 0.0);
    double const dSample = std::stod(Value(0, "sample"));
    EXPECT_DOUBLE_EQ(dSample, cdSample);
    ASSERT_EQ(data.m_P1.Size(), std::uint32_t(ciCycles));
    ASSERT_EQ(data.m_P2.Size(), std::uint32_t(ciCycles));
    for (std::uint32_t i = 0; i < data.m_P1.Size(); ++i)
        EXPECT_NEAR(core.Volume(data.m_P1[i], data.m_P2[i]), dSample, 1e-3 * dSample)
            << "cycle " << i << ": P1 " << data.m_P1[i] << ", P2 " << data.m_P2[i];

    // Done to idle: idle again.
    ASSERT_TRUE(m_pOperFE->DoneToIdle(pUnit->GetModule()));
    ASSERT_TRUE(
        Follow([&] { return pUnit->GetOperationStatus() == SOperRecord::eStatusIdle; }, 20s));
    EXPECT_EQ(oper.m_vulStatus.back(), SOperRecord::eStatusIdle);
}
