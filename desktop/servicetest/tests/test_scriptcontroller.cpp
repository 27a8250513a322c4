// A service-test script from the desktop's libraries through the real controller on one
// simulated module with pinned readings: the compiled program goes out by ExecuteScript,
// the module gets the script's valve commands, and the recorded blocks, fetched as the
// status names them, merge into two tables of the pinned readings.
#include "comfe.h"
#include "controllerrun.h"
#include "scranlscript.h"
#include "scrcollecteddata.h"
#include "scrcommtransport.h"
#include "scrscriptbase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace
{
using namespace NControllerRun;

class CRunState : public CScrStateNotify
{
public:
    using CScrStateNotify::CScrStateNotify;
    void OnRunState(std::uint8_t ub) override { m_ubState = ub; }
    std::uint8_t m_ubState = 0;
};

class CBlockSink : public CScrDataNotify
{
public:
    using CScrDataNotify::CScrDataNotify;
    void OnTableBlock(std::unique_ptr<CScrRecBlock> pBlock) override
    {
        m_pBlock = std::move(pBlock);
    }
    void OnTableBlockGivenUp(std::uint16_t, std::uint16_t) override { m_fGivenUp = true; }
    std::unique_ptr<CScrRecBlock> m_pBlock;
    bool m_fGivenUp = false;
};

class CHardware : public CComManualFENotify
{
public:
    void FullStatus(CComManualTypes::SFullHardwareState const& r) override { m_oRecord = r; }
    std::optional<CComManualTypes::SFullHardwareState> m_oRecord;
};

class ScriptOnTheController : public CControllerRun
{
protected:
    std::unique_ptr<SDesktop> m_pDesktop;
};

std::unique_ptr<CScrSetValvesStep> Valves(std::uint16_t uiValve0)
{
    auto p = std::make_unique<CScrSetValvesStep>();
    p->m_auiState[0] = uiValve0;
    return p;
}

std::unique_ptr<CScrAnlWaitStep> WaitSeconds(double d)
{
    auto p = std::make_unique<CScrAnlWaitStep>();
    p->m_uiType = CScrAnlWaitStep::eSeconds;
    p->m_dSeconds = d;
    return p;
}
} // namespace

TEST_F(ScriptOnTheController, AScriptRunsOnTheModuleAndItsTablesComeBack)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulator(1));
    ASSERT_EQ(Simulator("set 0 pressure 700000"), "ok");
    ASSERT_EQ(Simulator("set 0 temperature 1500001"), "ok");
    ASSERT_NO_FATAL_FAILURE(StartController());
    m_pDesktop = Open();
    ASSERT_NO_FATAL_FAILURE(LinkUp(*m_pDesktop, 1, 2));
    // The control process vents the module once at start-up.
    ASSERT_TRUE(WaitFor(
        [&] { return ReadText(Run("module.log")).find("0STVE;") != std::string::npos; }, 60s))
        << Logs();
    auto const pManual = std::make_shared<CComManualFE>(&m_pDesktop->m_Link);
    CHardware hardware;
    ASSERT_TRUE(pManual->ReqFullStatus(&hardware));
    ASSERT_TRUE(PumpUntil([&] { return hardware.m_oRecord.has_value(); }, 10s)) << Logs();
    auto const module = hardware.m_oRecord->GetModule(0);
    float const fPressure = module.Get(CComManualTypes::SHardwareModule::cfPressure);
    float const fTemperature = module.Get(CComManualTypes::SHardwareModule::cfTemperature);

    RegisterScriptCatalogue();
    CScrAnlScript script(0);
    auto const add = [&](std::unique_ptr<CScrAnlStep> p)
    { script.InsertStep(std::move(p), script.GetCount()); };
    add(Valves(CScrSetValvesStep::eOpen));
    add(WaitSeconds(2));
    auto pStart = std::make_unique<CScrAnlRecordStart>();
    pStart->m_Record.Select(0, true);
    pStart->m_Record.Select(1, true);
    pStart->m_dInterval = 0.5;
    add(std::move(pStart));
    auto pRepeat = std::make_unique<CScrAnlRepeatStart>();
    pRepeat->m_uiCount = 3;
    add(std::move(pRepeat));
    auto pStore = std::make_unique<CScrAnlStoreRecording>();
    pStore->m_Record.Select(0, true);
    add(std::move(pStore));
    add(WaitSeconds(1));
    add(std::make_unique<CScrAnlRepeatStop>());
    add(std::make_unique<CScrAnlRecordStop>());
    add(Valves(CScrSetValvesStep::eClose));
    CScrScriptBase builder(CScrScriptBase::eRunSize);
    ASSERT_EQ(script.Compile(builder), 2);
    ASSERT_FALSE(builder.IsOverflow());

    CScrCommTransport channel(&m_pDesktop->m_Link, 0);
    CRunState state(&channel);
    state.Attach();
    std::size_t const uiLogBefore = ReadText(Run("module.log")).size();
    std::uint32_t const ulSize = builder.GetPos();
    ASSERT_TRUE(channel.ExecuteScript(builder.TakeBuffer(), ulSize, 1));
    auto tAsk = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            if (std::chrono::steady_clock::now() > tAsk)
            {
                channel.ReqStatus();
                tAsk = std::chrono::steady_clock::now() + 200ms;
            }
            return state.m_ubState == 3;
        },
        60s))
        << "run state " << int(state.m_ubState) << Logs();
    // The status after the end names every block.
    ASSERT_TRUE(channel.ReqStatus());
    PumpUntil([] { return false; }, 500ms);

    CScrCollectedData data(nullptr);
    CBlockSink sink(&channel);
    for (std::uint16_t t = 0; t < 2; ++t)
    {
        CScrCommTransport::STableRange const range = channel.GetTableRange(t);
        for (std::uint16_t b = range.m_uiFirst; b <= range.m_uiLast; ++b)
        {
            sink.m_pBlock.reset();
            ASSERT_TRUE(channel.ReqTableBlock(t, b, &sink));
            ASSERT_TRUE(PumpUntil([&] { return sink.m_pBlock || sink.m_fGivenUp; }, 10s)) << Logs();
            ASSERT_TRUE(sink.m_pBlock);
            data.MergeBlock(*sink.m_pBlock);
        }
    }
    ASSERT_TRUE(channel.DoneScript());
    PumpUntil([] { return false; }, 300ms);

    // The valves opened and closed again by the script.
    std::string const sLog = ReadText(Run("module.log")).substr(uiLogBefore);
    std::size_t const iOpen = sLog.find("0STV");
    ASSERT_NE(iOpen, std::string::npos) << sLog;
    EXPECT_NE(sLog.find("0STV", iOpen + 4), std::string::npos) << sLog;

    CScrCollTableData& continuous = data.GetTable(0);
    CScrCollTableData& store = data.GetTable(1);
    EXPECT_EQ(continuous.GetValuesPerPoint(), 2);
    EXPECT_GE(continuous.GetPointCount(), 4u);
    EXPECT_EQ(store.GetValuesPerPoint(), 1);
    EXPECT_EQ(store.GetPointCount(), 3u);
    for (std::uint32_t i = 0; i < continuous.GetPointCount(); ++i)
    {
        EXPECT_FLOAT_EQ(continuous.GetRecord(i).Get(0), fPressure) << i;
        EXPECT_FLOAT_EQ(continuous.GetRecord(i).Get(1), fTemperature) << i;
    }
    for (std::uint32_t i = 0; i < store.GetPointCount(); ++i)
        EXPECT_FLOAT_EQ(store.GetRecord(i).Get(0), fPressure) << i;
}
