// The module proxy: the bytes it puts into the command pipe for each operation, its reading
// of the status block, its calibration arithmetic and limits, its waits, and the module's
// calibration file.
#include "amcontroltestsupport.h"
#include "crashtest.h"
#include "reportlines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

using namespace NAMControlTest;

namespace
{
// Runs one proxy object against a status block that the tests fill in by hand, a pipe they read
// back, and a temporary folder, so no module or chain process is needed. A typical test builds the
// proxy, drains the pipe of the commands its setup caused, changes raw values in the block, calls
// one operation, and then compares the return value, the proxy's getters, the next commands in the
// pipe and sometimes the saved file. The proxy works on the block by reference, so changes made
// after construction are seen by the next call. Waiting is tested with a subclass that changes the
// block instead of sleeping.
struct SRefCalibrationFile
{
    char const* m_pszName;
    std::uint8_t m_aub[92];
};
#include "calfile_ref.inc"

// The length is passed explicitly because the image contains zero bytes, at which a plain C string
// would end.
std::string Bytes(SRefCalibrationFile const& r)
{
    return std::string(reinterpret_cast<char const*>(r.m_aub), sizeof r.m_aub);
}

// A proxy on a status block, a command pipe and a calibration folder of its own.
class AMControlTest : public ::testing::Test
{
protected:
    // The block must hold plausible module values before a proxy is built on it. GoogleTest makes
    // a new fixture for each test, so nothing a test changes here reaches the next one.
    AMControlTest() { FillStatus(m_status); }

    // The index counts from 0 while the unit number shown to users counts from 1: Make() is unit 1
    // and Make(1) is reported as "Unit 2".
    std::unique_ptr<CAMControl> Make(int iIndex = 0)
    {
        return std::make_unique<CAMControl>(iIndex, m_pipe.WriteEnd(), m_status,
                                            CSysRoot(m_folder.Path().string()));
    }
    // Gives only the path and does not create the folder. Tests that put a file there before any
    // proxy has saved one must create the directories first.
    std::string CalibrationFolder() const { return m_folder / "var/opt/lib/4175/calibration"; }

    // Holds the time still, so that the time stamps of a calibration can be compared with ctNow
    // exactly.
    CFixedClock m_clock;
    NPcTest::CTempFolder m_folder;
    CCommandPipe m_pipe;
    // Proxies refer to this block and to the pipe above, so they have to be destroyed before the
    // fixture. Tests ensure that by keeping them as locals.
    SAMStatus m_status{};
};

// A proxy whose waits stand in for the chain process: each wait runs the test's step.
class CSteppedAMControl : public CAMControl
{
public:
    using CAMControl::CAMControl;
    std::function<void(int)> m_fnStep;
    // Mutable because Wait() is const in the base class and yet has to count.
    mutable int m_iWaits = 0;

protected:
    // The count goes up before the step runs, so a step sees 1 at the first wait. No time passes,
    // which lets a test run through a full timeout at once.
    void Wait() const override
    {
        ++m_iWaits;
        if (m_fnStep)
            m_fnStep(m_iWaits);
    }
};
} // namespace

// Each case runs one call and compares everything that arrives in the pipe, code and payload, so
// an extra command fails as surely as a wrong one. An empty expectation means the call must send
// nothing, either because the light already has that state, the insert is out of range, or the
// caller asked not to send.
TEST_F(AMControlTest, EachOperationWritesItsCodeThenItsPayload)
{
    // Opens valve 0 before the operation and valve 2 after it. The expected payload is the
    // structure's own memory, so any change to its layout changes what goes into the pipe.
    SOperation sFill;
    sFill.m_aeBefore[0] = eValveOpen;
    sFill.m_ulKind = '2';
    sFill.m_lValue = 4000000;
    sFill.m_aeAfter[2] = eValveOpen;
    std::vector<std::uint8_t> vubFill(sizeof sFill);
    std::memcpy(vubFill.data(), &sFill, sizeof sFill);

    SCalibrationData sReset = FactoryCalibration();
    sReset.m_fPressureScale = 2.56e-6f; // the nominal scale of a normal module
    std::vector<std::uint8_t> vubReset(sizeof sReset);

    struct SCase
    {
        char const* m_pszName;
        std::function<void(CAMControl&)> m_fnDo;
        std::vector<SCommand> m_vExpected;
    };
    // Option payloads are the character '0' with flag bits or-ed in: 1 temperature control, 2
    // reversed plumbing, 4 reversed plumbing has been set, 8 high pressure. Switching reversed
    // plumbing off therefore still sends '0' | 4. Four valves become one hex digit with valve 0 as
    // bit 1: open, closed, open, closed is 1 + 4 = '5', and all open is 15 = 'F'. Serial numbers
    // are padded with blanks or cut to 4 characters, plus a closing zero.
    std::vector<SCase> const vCases = {
        {"serial number padded",
         [](CAMControl& c) { c.SetSerialNumber("AB"); },
         {{48, {'A', 'B', ' ', ' ', 0}}}},
        {"serial number cut",
         [](CAMControl& c) { c.SetSerialNumber("123456"); },
         {{48, {'1', '2', '3', '4', 0}}}},
        {"chamber volume", [](CAMControl& c) { c.SetChamberVolume(100); }, {{49, LE({100})}}},
        {"temperature control",
         [](CAMControl& c) { c.SetTemperatureControl(true); },
         {{50, LE({'0' | 1})}}},
        {"reversed plumbing off",
         [](CAMControl& c) { c.SetReversePlumbed(false); },
         {{50, LE({'0' | 4})}}},
        {"reversed plumbing on",
         [](CAMControl& c) { c.SetReversePlumbed(true); },
         {{50, LE({'0' | 4 | 2})}}},
        {"high pressure", [](CAMControl& c) { c.SetHighPressure(true); }, {{50, LE({'0' | 8})}}},
        {"valves",
         [](CAMControl& c)
         { c.SetValves(eValveOpen, eValveClosed, eValveOpen, eValveClosed, false); },
         {{51, {'5'}}}},
        {"all valves",
         [](CAMControl& c) { c.SetValves(eValveOpen, eValveOpen, eValveOpen, eValveOpen, false); },
         {{51, {'F'}}}},
        {"open vent",
         [](CAMControl& c) { c.OpenValve(SAMStatus::eValveVent, false); },
         {{52, LE({2, 1})}}},
        {"close bypass",
         [](CAMControl& c) { c.CloseValve(SAMStatus::eValveBypass, false); },
         {{52, LE({3, 0})}}},
        {"power light", [](CAMControl& c) { c.SetPowerLEDState(eLEDOn); }, {{53, LE({'1'})}}},
        {"power light as it is", [](CAMControl& c) { c.SetPowerLEDState(eLEDOff); }, {}},
        {"busy light", [](CAMControl& c) { c.SetBusyLEDState(eLEDFlash); }, {{54, LE({'2'})}}},
        {"busy light as it is", [](CAMControl& c) { c.SetBusyLEDState(eLEDOff); }, {}},
        {"operation", [&sFill](CAMControl& c) { c.DoOperation(sFill, false); }, {{55, vubFill}}},
        {"cancel", [](CAMControl& c) { c.CancelOperation(); }, {{56, {}}}},
        {"average", [](CAMControl& c) { c.AveragePressures(true); }, {{57, {1}}}},
        {"volume calibration",
         [](CAMControl& c) { c.SetVolumeCalibration(1, 3.5f, 5.0f); },
         {{58, LE({1, FloatBits(3.5f), FloatBits(5.0f)})}}},
        {"volume calibration of insert 3",
         [](CAMControl& c) { c.SetVolumeCalibration(3, 3.5f, 5.0f); },
         {}},
        {"volume calibration of insert -1",
         [](CAMControl& c) { c.SetVolumeCalibration(-1, 3.5f, 5.0f); },
         {}},
        {"zero sent",
         [](CAMControl& c) { EXPECT_TRUE(c.ZeroPressureGauge(true)); },
         {{59, LE({635813})}}},
        {"zero kept", [](CAMControl& c) { EXPECT_TRUE(c.ZeroPressureGauge(false)); }, {}},
    };
    for (SCase const& c : vCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // Block and proxy are both renewed for each case. Option bits add up within one proxy, so
        // a shared one would send '0' | 12 for high pressure after a plumbing case instead of '0'
        // | 8.
        FillStatus(m_status);
        auto const pControl = Make();
        c.m_fnDo(*pControl);
        EXPECT_EQ(m_pipe.Take(), c.m_vExpected);
    }
}

// A calibration change is checked before it is sent: a bad one leaves both the pipe and the stored
// values as they were. Both resets send the complete structure, not just the fields they change.
TEST_F(AMControlTest, CalibrationCommandsCarryTheWholeCalibration)
{
    auto const p = Make();
    SCalibrationData const sGood = FactoryCalibration();
    ASSERT_TRUE(p->SetCalibrationData(sGood));
    std::vector<SCommand> v = m_pipe.Take();
    // An assertion rather than an expectation, because the next lines index into the vector.
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].m_ulCode, 62u);
    SCalibrationData sSent;
    std::memcpy(&sSent, v[0].m_vubPayload.data(), sizeof sSent);
    EXPECT_EQ(sSent, sGood);

    SCalibrationData sBad = sGood;
    // A pressure scale of 0 is enough to make the whole calibration unacceptable.
    sBad.m_fPressureScale = 0;
    EXPECT_FALSE(p->SetCalibrationData(sBad));
    EXPECT_TRUE(m_pipe.Take().empty());
    EXPECT_EQ(p->GetCalibrationData(), sGood);

    p->ResetPressureCalibration();
    v = m_pipe.Take();
    ASSERT_EQ(v.size(), 1u);
    std::memcpy(&sSent, v[0].m_vubPayload.data(), sizeof sSent);
    // The reset puts back offset, scale and scale time together; the time returns to 0 rather than
    // to the current time.
    EXPECT_EQ(sSent.m_lPressureOffset, 635813);
    EXPECT_EQ(sSent.m_fPressureScale, 2.56e-6f);
    EXPECT_EQ(sSent.m_lPressureScaleTime, 0);

    // The nominal scale depends on this option: 2.56e-6 for a normal module and 3.2e-5 for a high
    // pressure one, so the same reset call now gives a different result.
    p->SetHighPressure(true);
    (void)m_pipe.Take();
    p->ResetPressureCalibration();
    EXPECT_EQ(p->GetPressureScale(), 3.2e-5f);
    p->ResetTemperatureCalibration();
    v = m_pipe.Take();
    // The pipe was not drained after the second pressure reset, so its command comes first and the
    // temperature reset is v[1].
    ASSERT_EQ(v.size(), 2u);
    std::memcpy(&sSent, v[1].m_vubPayload.data(), sizeof sSent);
    EXPECT_EQ(sSent.m_lTemperatureOffset, 1427188);
    EXPECT_EQ(sSent.m_lTemperatureOffsetTime, 0);
}

// Calibrating divides the given pressure by the counts above the offset and compares the result
// with the nominal scale of the module type. Only an accepted scale is stored, stamped with the
// time and sent.
TEST_F(AMControlTest, PressureScaleIsAcceptedWithinTwentyPercentOfNominal)
{
    struct SCase
    {
        bool m_fHighPressure;
        float m_fPressure; // over one count
        bool m_fAccepted;
    };
    // Both limits belong to the accepted range. Normal: 2.56e-6 * 0.8 = 2.048e-6 and * 1.2 =
    // 3.072e-6. High pressure: 3.2e-5 * 0.8 = 2.56e-5 and * 1.2 = 3.84e-5. The last row shows that
    // a scale good for a normal module is refused for a high pressure one.
    SCase const asCases[] = {
        {false, 3.072e-6f, true},   {false, 3.0721e-6f, false}, {false, 2.048e-6f, true},
        {false, 2.0479e-6f, false}, {false, 2.56e-6f, true},    {true, 2.56e-5f, true},
        {true, 3.84e-5f, true},     {true, 2.559e-5f, false},   {true, 3.072e-6f, false},
    };
    for (SCase const& c : asCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_fHighPressure << " " << c.m_fPressure);
        auto const p = Make();
        // Done before the option is set, so every case starts from the stored scale 2.56e-6. The
        // refused cases below rely on that value, even those for high pressure.
        ASSERT_TRUE(p->SetCalibrationData(FactoryCalibration()));
        if (c.m_fHighPressure)
            p->SetHighPressure(true);
        (void)m_pipe.Take();
        // One count above the offset makes the divisor 1, so the scale equals the pressure and can
        // be compared without rounding.
        m_status.m_lRawPressure = 635813 + 1;
        EXPECT_EQ(p->CalibratePressure(c.m_fPressure), c.m_fAccepted);
        std::vector<SCommand> const v = m_pipe.Take();
        if (c.m_fAccepted)
        {
            EXPECT_EQ(p->GetPressureScale(), c.m_fPressure);
            EXPECT_EQ(p->GetPressureScaleTime(), ctNow);
            // The scale travels alone under code 60, as the 32 bits of the float, and not as a
            // whole calibration.
            EXPECT_EQ(v, (std::vector<SCommand>{{60, LE({FloatBits(c.m_fPressure)})}}));
        }
        else
        {
            EXPECT_EQ(p->GetPressureScale(), 2.56e-6f);
            EXPECT_TRUE(v.empty());
        }
    }
    // No counts above the offset: no scale at all.
    auto const p = Make();
    ASSERT_TRUE(p->SetCalibrationData(FactoryCalibration()));
    // The raw count equals the offset, 635813 - 635813 = 0, so there is nothing to divide the
    // pressure by.
    m_status.m_lRawPressure = 635813;
    EXPECT_FALSE(p->CalibratePressure(1.0f));
}

// Zeroing takes the current raw count as the new offset, but only from 2000 counts upwards. A
// refusal changes neither the offset nor the pipe.
TEST_F(AMControlTest, ZeroingNeedsTwoThousandCounts)
{
    auto const p = Make();
    ASSERT_TRUE(p->SetCalibrationData(FactoryCalibration()));
    (void)m_pipe.Take();
    // One count below the limit; the 2000 further down is the first value accepted.
    m_status.m_lRawPressure = 1999;
    EXPECT_FALSE(p->ZeroPressureGauge(true));
    EXPECT_EQ(p->GetPressureOffset(), 635813);
    EXPECT_TRUE(m_pipe.Take().empty());
    m_status.m_lRawPressure = 2000;
    EXPECT_TRUE(p->ZeroPressureGauge(true));
    EXPECT_EQ(p->GetPressureOffset(), 2000);
    EXPECT_EQ(p->GetPressureOffsetTime(), ctNow);
}

// The offset is the raw count less the whole number of counts the temperature stands for. The call
// must fail, keeping the old offset, when that number or the difference does not fit 32 bits.
TEST_F(AMControlTest, TemperatureCalibrationTruncatesTheCountsTowardZero)
{
    struct SCase
    {
        std::int32_t m_lRaw;
        float m_fTemperature;
        std::int32_t m_lOffset; // raw - trunc(t / 0.0003759)
        bool m_fAccepted;
    };
    // For 25 degrees, 25 / 0.0003759 is 66507.05, cut to 66507, which gives 1427188. For -1 degree
    // the quotient -2660.28 becomes -2660; rounding down would give -2661 and an offset one count
    // too high. The fourth row fails in the subtraction, INT32_MIN + 5 - 2660, and the last
    // already in the quotient.
    SCase const asCases[] = {
        {1493695, 25.0f, 1493695 - 66507, true}, // 66507.05...
        {1493695, -1.0f, 1493695 + 2660, true},  // -2660.28... toward zero
        {100, 0.0f, 100, true},
        {INT32_MIN + 5, 1.0f, 0, false}, // would not fit 32 bits
        {0, 1e30f, 0, false},
    };
    for (SCase const& c : asCases)
    {
        SCOPED_TRACE(c.m_fTemperature);
        auto const p = Make();
        ASSERT_TRUE(p->SetCalibrationData(FactoryCalibration()));
        (void)m_pipe.Take();
        m_status.m_lRawTemperature = c.m_lRaw;
        EXPECT_EQ(p->CalibrateTemperature(c.m_fTemperature), c.m_fAccepted);
        if (c.m_fAccepted)
        {
            EXPECT_EQ(p->GetTemperatureOffset(), c.m_lOffset);
            EXPECT_EQ(m_pipe.Take(),
                      (std::vector<SCommand>{{61, LE({static_cast<std::uint32_t>(c.m_lOffset)})}}));
        }
        else
            EXPECT_EQ(p->GetTemperatureOffset(), 1427188);
    }
}

// A reading is (raw - offset) * scale. The getters also store the converted value in the status
// block, where other readers find it.
TEST_F(AMControlTest, ReadingsAreConvertedWithTheCalibration)
{
    auto const p = Make();
    ASSERT_TRUE(p->SetCalibrationData(FactoryCalibration()));
    struct SCase
    {
        std::int32_t m_lRawPressure, m_lRawTemperature;
        float m_fPressure, m_fTemperature;
    };
    // One million counts above the offset are 1000000 * 2.56e-6 = 2.56. Counts below the offset
    // give negative readings, which are not clipped to 0. In the last row INT32_MIN - 1427188 does
    // not fit 32 bits, so the difference must not be formed in a 32-bit integer.
    SCase const asCases[] = {
        {635813, 1493695, 0.0f, 25.0f},
        {635813 + 1000000, 1427188, 2.56f, 0.0f},
        {635813 - 100000, 1427188 - 26601, -0.256f, -10.0f},
        {INT32_MAX, INT32_MIN, (2147483647.0f - 635813.0f) * 2.56e-6f,
         (-2147483648.0f - 1427188.0f) * 0.0003759f},
    };
    for (SCase const& c : asCases)
    {
        m_status.m_lRawPressure = c.m_lRawPressure;
        m_status.m_lRawTemperature = c.m_lRawTemperature;
        // The relative part allows for float rounding on large values, and the fixed part keeps
        // the tolerance above zero when the expected value is 0.
        EXPECT_NEAR(p->GetPressure(false), c.m_fPressure, std::fabs(c.m_fPressure) * 1e-6 + 1e-6);
        // The fixed part is larger here because 26601 counts are only about -9.9993 degrees, not
        // exactly -10.
        EXPECT_NEAR(p->GetTemperature(), c.m_fTemperature,
                    std::fabs(c.m_fTemperature) * 1e-6 + 1e-3);
        EXPECT_EQ(m_status.m_fPressure, p->GetPressure(false)) << "kept in the status block";
        EXPECT_EQ(m_status.m_fTemperature, p->GetTemperature());
    }
}

TEST_F(AMControlTest, OptionBitsAndInsertsOutsideTheirRange)
{
    auto const p = Make();
    // There are three answers: 0 for no, 1 for yes and 2 as long as nobody has chosen. That is why
    // the option needs a flag of its own besides the on bit.
    EXPECT_EQ(p->IsReversePlumbed(), 2) << "never set";
    p->SetReversePlumbed(false);
    EXPECT_EQ(p->IsReversePlumbed(), 0);
    p->SetReversePlumbed(true);
    EXPECT_EQ(p->IsReversePlumbed(), 1);
    p->SetTemperatureControl(true);
    p->SetHighPressure(true);
    // All four flags are now set: 4 and 2 from the plumbing, 1 from the temperature control and 8
    // from high pressure.
    EXPECT_EQ(p->GetSpecialBits(), 15u);
    EXPECT_TRUE(p->GetSpecialOption(CAMControl::eHighPressure));
    // Returns the word that would be sent, 15 without the 8, which is 7 with '0' or-ed in. The
    // caller has to store it, as the next check shows.
    EXPECT_EQ(p->SetSpecialBits(CAMControl::eHighPressure, false), std::uint32_t('0' | 7));
    EXPECT_EQ(p->GetSpecialBits(), 15u) << "SetSpecialBits stores nothing";
    // GetSpecialBits() leaves the '0' out, while the status block keeps it: 48 | 15 = 63.
    EXPECT_EQ(m_status.m_ulOptionBits, std::uint32_t('0' | 15)) << "copied to the status";

    ASSERT_TRUE(p->SetCalibrationData(FactoryCalibration()));
    // Valid inserts are 0 to 2. Others read as 0 instead of reaching outside the arrays; 3 is the
    // first one past the end.
    for (int i : {-1, 3, 100})
    {
        EXPECT_EQ(p->GetCellVolume(i), 0.0f);
        EXPECT_EQ(p->GetExpansionVolume(i), 0.0f);
        EXPECT_EQ(p->GetCellVolumeTime(i), 0);
        EXPECT_EQ(p->GetExpansionVolumeTime(i), 0);
    }
    EXPECT_EQ(p->GetCellVolume(2), 1.3519f);
    // A valve number outside the four reads as closed.
    EXPECT_EQ(p->GetValveState(static_cast<EValve>(7)), eValveClosed);
    EXPECT_EQ(p->GetUnitNumber(), 1);
}

TEST_F(AMControlTest, StatusQueriesReadTheBlock)
{
    auto const p = Make();
    EXPECT_TRUE(p->IsPresent());
    // With true the number comes from the module's status, with false from the proxy itself, which
    // has none until one is set or loaded.
    EXPECT_EQ(p->GetSerialNumber(true), "1001");
    EXPECT_EQ(p->GetSerialNumber(false), "");
    // Seven bytes, the closing zero included.
    std::memcpy(m_status.m_szSerialNumber, "123456", 7);
    EXPECT_EQ(p->GetSerialNumber(true), "1234") << "at most 4 characters";
    m_status.m_aulValves[SAMStatus::eValveExpansion] = 1;
    EXPECT_TRUE(p->IsOpen(SAMStatus::eValveExpansion));
    EXPECT_TRUE(p->IsClosed(SAMStatus::eValveFill));
    EXPECT_TRUE(p->IsIdle());
    EXPECT_TRUE(p->IsOperationFinished());
    // The module still shows idle here. Without the queued flag, a wait started right after
    // sending would take the operation for finished before the chain process had picked it up.
    m_status.m_ubOperationQueued = 1;
    EXPECT_FALSE(p->IsOperationFinished()) << "queued";
    m_status.m_ubOperationQueued = 0;
    m_status.m_ulModuleStatus = 'A';
    EXPECT_TRUE(p->IsActive());
    EXPECT_FALSE(p->IsOperationFinished());

    // The text is cut to 4 characters before it is stored, and the flag next to it marks the query
    // as pending until it is withdrawn.
    p->SetSerialNumberQuery("ABCDEF");
    EXPECT_STREQ(m_status.m_szSerialNumberQuery, "ABCD");
    EXPECT_EQ(m_status.m_ubSerialNumberQuery, 1);
    p->UnsetSerialNumberQuery();
    EXPECT_EQ(m_status.m_ubSerialNumberQuery, 0);
}

// The waits end when the module gets there, and give up on a module whose status the chain
// process no longer refreshes, or one that never gets there.
TEST_F(AMControlTest, WaitsAreBoundedAndNoticeASilentModule)
{
    struct SCase
    {
        char const* m_pszName;
        int m_iMoveAt;   // wait at which the module reaches the state; 0 never
        bool m_fRefresh; // the chain process keeps refreshing the block
        bool m_fExpected;
        int m_iWaits;
    };
    // Two limits apply. eStaleWaits ends a wait in which the refresh count stands still, and
    // eValveWaits one in which the count moves but the valve does not. In the last case the valve
    // would move 5 waits after the stale limit, so the proxy must have given up by then.
    SCase const asCases[] = {
        {"moves after three polls", 3, true, true, 3},
        {"silent module", 0, false, false, CAMControl::eStaleWaits},
        {"answers but never moves", 0, true, false, CAMControl::eValveWaits},
        {"silent while it would have moved later", CAMControl::eStaleWaits + 5, false, false,
         CAMControl::eStaleWaits},
    };
    for (SCase const& c : asCases)
    {
        SCOPED_TRACE(c.m_pszName);
        FillStatus(m_status);
        // A new proxy for each case, because a failed wait leaves its mark in
        // HasStoppedAnswering().
        CSteppedAMControl control(0, m_pipe.WriteEnd(), m_status,
                                  CSysRoot(m_folder.Path().string()));
        control.m_fnStep = [&](int iWait)
        {
            if (c.m_fRefresh)
                ++m_status.m_ubRefreshCount;
            // Waits are numbered from 1, so a 0 in the table never matches and the valve stays
            // closed.
            if (iWait == c.m_iMoveAt)
                m_status.m_aulValves[SAMStatus::eValveVent] = 1;
        };
        EXPECT_EQ(control.OpenValve(SAMStatus::eValveVent, true), c.m_fExpected);
        EXPECT_EQ(control.m_iWaits, c.m_iWaits);
        // The mark is set by both kinds of failure, so it is also true for a module that answers
        // but never moves its valve.
        EXPECT_EQ(control.HasStoppedAnswering(), !c.m_fExpected);
        (void)m_pipe.Take();
    }
}

// The steps play the whole course of an operation: queued while still idle, taken and active at
// wait 2, idle again at wait 40. The proxy must not stop at the first idle it sees, since that one
// belongs to the time before the command was taken.
TEST_F(AMControlTest, AnOperationWaitEndsWhenTheModuleIsIdleAgain)
{
    CSteppedAMControl control(0, m_pipe.WriteEnd(), m_status, CSysRoot(m_folder.Path().string()));
    control.m_fnStep = [&](int iWait)
    {
        // Keeps the status fresh, so that the stale limit cannot end this long wait.
        ++m_status.m_ubRefreshCount;
        if (iWait == 2) // the chain process takes the command
        {
            m_status.m_ubOperationQueued = 0;
            m_status.m_ulModuleStatus = 'A';
        }
        if (iWait == 40)
            m_status.m_ulModuleStatus = 'I';
    };
    SOperation op;
    op.m_ulKind = '1';
    op.m_lValue = 400;
    EXPECT_TRUE(control.DoOperation(op, true));
    // Exactly 40 shows that the status is looked at after each wait and that the wait ends at the
    // first idle after the activity.
    EXPECT_EQ(control.m_iWaits, 40);
    EXPECT_FALSE(control.HasStoppedAnswering());

    // Set valves and wait: the module shows them at the second poll.
    control.m_iWaits = 0;
    control.m_fnStep = [&](int iWait)
    {
        ++m_status.m_ubRefreshCount;
        if (iWait == 2)
        {
            // Valves 0 and 3 open while 1 and 2 stay closed, which is the full pattern asked for
            // below.
            m_status.m_aulValves[0] = 1;
            m_status.m_aulValves[3] = 1;
        }
    };
    EXPECT_TRUE(control.SetValves(eValveOpen, eValveClosed, eValveClosed, eValveOpen, true));
    EXPECT_EQ(control.m_iWaits, 2);
}

// ---- The calibration file

TEST_F(AMControlTest, TheCalibrationFileRoundTripsByteForByte)
{
    for (SRefCalibrationFile const& r : s_asRefCalibrationFiles)
    {
        SCOPED_TRACE(r.m_pszName);
        std::string const sGolden = Bytes(r);
        std::int32_t iChamber = 0;
        std::uint32_t ulOptions = 0;
        SCalibrationData s;
        ASSERT_TRUE(CAMControl::DecodeFile(sGolden, iChamber, ulOptions, s));
        EXPECT_EQ(CAMControl::EncodeFile(iChamber, ulOptions, s), sGolden);

        // Through the files: read the golden file, write it again.
        std::filesystem::create_directories(CalibrationFolder());
        std::string const sPath = CalibrationFolder() + "/0815";
        NPcTest::WriteFile(sPath, sGolden);
        auto const p = Make();
        // A reference image may be whole and yet hold a calibration that is not good. Reading it
        // then returns false and sends nothing, but the values are kept.
        bool const fGood = CAMControl::IsCalibrationGood(s);
        EXPECT_EQ(p->ReadCalibrationFile("0815"), fGood);
        std::vector<SCommand> const v = m_pipe.Take();
        EXPECT_EQ(v.size(), fGood ? 3u : 0u) << "chamber volume, options and calibration";
        EXPECT_EQ(p->GetChamberVolume(), iChamber) << "read values stay, good or not";
        // Removed so that the comparison below can only succeed with a file that was newly
        // written.
        std::filesystem::remove(sPath);
        // The name comes from the serial number that the read left in the proxy.
        EXPECT_TRUE(p->WriteCalibrationFile());
        EXPECT_EQ(ReadAll(sPath), sGolden);
        EXPECT_EQ(p->GetCalibrationFilePath(), sPath);
        // Saving goes through a ".new" file beside the target; after success it must be gone.
        EXPECT_FALSE(std::filesystem::exists(sPath + ".new"));
        EXPECT_EQ(m_status.m_sCalibration, s) << "the status block sees the values";
    }
    // The fields of the factory image, as packed by the reference.
    std::int32_t iChamber = 0;
    std::uint32_t ulOptions = 0;
    SCalibrationData s;
    ASSERT_TRUE(CAMControl::DecodeFile(Bytes(s_asRefCalibrationFiles[0]), iChamber, ulOptions, s));
    EXPECT_EQ(iChamber, 10);
    EXPECT_EQ(ulOptions, std::uint32_t('0'));
    EXPECT_EQ(s, FactoryCalibration());
}

// Two things can go wrong with a file. If it is missing or not exactly 92 bytes long, nothing of
// it is used; if it is whole but its calibration is not good, its values are kept. Neither kind
// sends a command, and both return false.
TEST_F(AMControlTest, OnlyAWholeGoodFileIsTaken)
{
    std::string const sGolden = Bytes(s_asRefCalibrationFiles[1]);
    std::string sZeroScale = Bytes(s_asRefCalibrationFiles[1]); // chamber volume 2000
    // Bytes 16 to 19 hold the pressure scale; four zero bytes are the float 0.
    std::fill(sZeroScale.begin() + 16, sZeroScale.begin() + 20, '\0');
    struct SCase
    {
        char const* m_pszName;
        // No value means that no file is made at all, unlike an empty string, which makes a file
        // of 0 bytes.
        std::optional<std::string> m_sContents;
        bool m_fTaken; // a whole file's values stay in the object, good or not
    };
    std::vector<SCase> const vCases = {
        {"missing", std::nullopt, false},          {"empty", std::string(), false},
        {"short", sGolden.substr(0, 91), false},   {"long", sGolden + "x", false},
        {"zero pressure scale", sZeroScale, true},
    };
    for (SCase const& c : vCases)
    {
        SCOPED_TRACE(c.m_pszName);
        std::filesystem::create_directories(CalibrationFolder());
        std::string const sPath = CalibrationFolder() + "/0815";
        // Clears away the file of the case before, which the "missing" case depends on.
        std::filesystem::remove(sPath);
        if (c.m_sContents)
            NPcTest::WriteFile(sPath, *c.m_sContents);
        auto const p = Make();
        EXPECT_FALSE(p->ReadCalibrationFile("0815"));
        EXPECT_TRUE(m_pipe.Take().empty()) << "nothing sent";
        // The serial number is taken over even if its file cannot be used.
        EXPECT_EQ(p->GetSerialNumber(false), "0815");
        // 10 is the chamber volume of a proxy that has read nothing, and 2000 the one in the
        // reference file.
        EXPECT_EQ(p->GetChamberVolume(), c.m_fTaken ? 2000 : 10);
        EXPECT_EQ(p->GetPressureScale(), 0.0f);
    }
}

TEST_F(AMControlTest, AFailedWriteLeavesTheOldFileWhole)
{
    auto const p = Make();
    p->SetSerialNumber("0815");
    ASSERT_TRUE(p->SetCalibrationData(FactoryCalibration()));
    std::string const sPath = p->GetCalibrationFilePath();
    // The file is already there because accepting a calibration saves it without a separate call.
    std::string const sBefore = ReadAll(sPath);
    ASSERT_EQ(sBefore.size(), 92u);
    // The temporary file cannot be made: the write fails before the old file is touched.
    std::filesystem::create_directory(sPath + ".new");
    p->SetChamberVolume(100);
    EXPECT_FALSE(p->WriteCalibrationFile());
    EXPECT_EQ(ReadAll(sPath), sBefore);
    EXPECT_EQ(m_status.m_iChamberVolume, 100) << "memory and status are updated all the same";
    // With the obstacle gone the same proxy can save again; an earlier failure does not block it.
    std::filesystem::remove(sPath + ".new");
    EXPECT_TRUE(p->WriteCalibrationFile());
    // The file begins with the chamber volume in little-endian order, so 100 is 0x64 and three
    // zero bytes. The length 4 is needed because the literal contains zeros.
    EXPECT_EQ(ReadAll(sPath).substr(0, 4), std::string("\x64\0\0\0", 4));
}

TEST_F(AMControlTest, ACalibrationThatCannotBeKeptIsToldOnceWithWhy)
{
    CReportLines const lines;
    auto const p = Make(1);
    // Also makes the calibration folder: the create_directory call below creates one level only
    // and needs the parent to exist.
    p->SetSerialNumber("0815");
    ASSERT_TRUE(lines.Lines().empty());
    std::filesystem::create_directory(CalibrationFolder() + "/0815.new");
    // Repeated failures for the same cause must not fill the log, so three attempts leave one
    // line.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(p->WriteCalibrationFile());
    ASSERT_EQ(lines.Lines().size(), 1u);
    EXPECT_EQ(lines.Lines()[0], "vtr_app: Unit 2: calibration file " + CalibrationFolder() +
                                    "/0815 cannot be written: Is a directory");

    // Without its root folder the proxy's line is the root's.
    std::string const sGone = m_folder / "gone";
    // This proxy has its own root folder, which does not exist. The reason is then reported for
    // the root alone, and no second line about the calibration file follows.
    CAMControl orphan(2, m_pipe.WriteEnd(), m_status, CSysRoot(sGone));
    orphan.SetSerialNumber("0816");
    EXPECT_FALSE(orphan.WriteCalibrationFile());
    ASSERT_EQ(lines.Lines().size(), 2u);
    // rfind with position 0 tests whether the line starts with this text; the system's reason
    // after the colon is left open.
    EXPECT_EQ(lines.Lines()[1].rfind("vtr_app: root folder " + sGone + ": ", 0), 0u)
        << lines.Lines()[1];
}

// Loading copies serial number, chamber volume, options and calibration from the status block into
// the proxy, and saves them in a file named after the module.
TEST_F(AMControlTest, TheModulesCalibrationIsTakenOnlyWhenGood)
{
    auto const p = Make();
    EXPECT_FALSE(p->LoadAMCalibration()) << "the block holds no calibration";
    m_status.m_sCalibration = FactoryCalibration();
    m_status.m_iChamberVolume = 100;
    m_status.m_ulOptionBits = '0' | 8;
    EXPECT_TRUE(p->LoadAMCalibration());
    EXPECT_EQ(p->GetSerialNumber(false), "1001");
    EXPECT_EQ(p->GetChamberVolume(), 100);
    EXPECT_TRUE(p->IsHighPressure());
    EXPECT_EQ(p->GetCalibrationData(), FactoryCalibration());
    EXPECT_EQ(ReadAll(CalibrationFolder() + "/1001").size(), 92u);
}

// Two modules reporting "0000": the first keeps the name, the second gets its own, and each
// finds its own file again after a restart, whichever starts first.
TEST_F(AMControlTest, ASharedSerialNumberGetsAFileOfItsOwn)
{
    // The second module needs its own block, since both proxies exist at the same time.
    SAMStatus status2{};
    FillStatus(status2);
    CSysRoot const root(m_folder.Path().string());
    {
        CAMControl first(0, m_pipe.WriteEnd(), m_status, root);
        CAMControl second(1, m_pipe.WriteEnd(), status2, root);
        first.SetSerialNumber("0000");
        EXPECT_TRUE(first.SetCalibrationData(FactoryCalibration()));
        second.SetSerialNumber("0000");
        SCalibrationData s = FactoryCalibration();
        // A different offset shows later which of the two files was read: 700000 for the second
        // module and 635813 for the first.
        s.m_lPressureOffset = 700000;
        EXPECT_TRUE(second.SetCalibrationData(s));
        EXPECT_EQ(first.GetCalibrationFilePath(), CalibrationFolder() + "/0000");
        // The suffix is the unit number, index 1 + 1 = 2. The proxy also leaves a notice with the
        // new name, so that the user can be told.
        EXPECT_EQ(second.GetCalibrationFilePath(), CalibrationFolder() + "/0000_2");
        EXPECT_TRUE(first.GetCalibrationNotice().empty());
        EXPECT_NE(second.GetCalibrationNotice().find("0000_2"), std::string::npos);
    }
    // The restart happens in the opposite order: the second module comes up while the first has no
    // proxy yet, and still must not take the plain "0000".
    CAMControl second(1, m_pipe.WriteEnd(), status2, root);
    EXPECT_TRUE(second.ReadCalibrationFile("0000"));
    EXPECT_EQ(second.GetPressureOffset(), 700000);
    CAMControl first(0, m_pipe.WriteEnd(), m_status, root);
    EXPECT_TRUE(first.ReadCalibrationFile("0000"));
    EXPECT_EQ(first.GetPressureOffset(), 635813);

    // Any other serial number is its own name.
    CAMControl third(2, m_pipe.WriteEnd(), m_status, root);
    third.SetSerialNumber("0815");
    EXPECT_EQ(third.GetCalibrationFilePath(), CalibrationFolder() + "/0815");
}

// Calibrations saved one after another by a child killed as it enters its Nth write or
// rename (crashtest.h): the file is always the last one reported saved or the next, whole.
TEST_F(AMControlTest, AKilledCalibrationSaveLeavesTheLastSavedFileOrTheNext)
{
    if (!NCrashTest::Supported())
        GTEST_SKIP() << "no ptrace here";
    std::filesystem::create_directories(CalibrationFolder());
    std::string const sFolder = std::filesystem::canonical(m_folder.Path()).string() + "/";
    std::string const sPath = CalibrationFolder() + "/0815";
    int const nGenerations = 4;
    // The generation is stored as the first cell volume, 10 + generation, so any whole file tells
    // which save it came from: 12 is generation 2.
    auto image = [](int iGeneration)
    {
        SCalibrationData s;
        s.m_afCellVolume[0] = 10.0f + static_cast<float>(iGeneration);
        s.m_afExpansionVolume[0] = 5.0f;
        return CAMControl::EncodeFile(1000, '0', s);
    };
    // The first function restores generation 0 before a run, the second does the saves in the
    // child, and the third examines what the killed child left behind.
    long const lSteps = NCrashTest::RunEveryStep(
        sFolder, [&] { NPcTest::WriteFile(sPath, image(0)); },
        [&](NCrashTest::CReporter const& r)
        {
            auto const p = Make();
            // The result is not needed: a whole file's values stay in the proxy either way, and
            // the comparison below relies on its chamber volume 1000 and options '0'.
            p->ReadCalibrationFile("0815");
            for (int i = 1; i <= nGenerations; ++i)
            {
                // Saves the file itself.
                p->SetVolumeCalibration(0, 10.0f + static_cast<float>(i), 5.0f);
                // A save is reported only after the file has been read back and found equal, so a
                // report proves that this generation is on disk.
                if (p->GetCalibrationFilePath() == sPath &&
                    ReadAll(sPath) == p->EncodeFile(1000, '0', p->GetCalibrationData()))
                    r.Report(std::to_string(i));
            }
        },
        [&](NCrashTest::SRun const& run, long lRun)
        {
            SCOPED_TRACE("killed at step " + std::to_string(lRun));
            // A run either came to its end or stopped exactly at the step it was meant to be
            // killed at.
            EXPECT_TRUE(run.m_fCompleted || run.m_lSteps == lRun);
            int const iSaved = run.m_Reports.empty() ? 0 : std::stoi(run.m_Reports.back());
            std::string const sFile = ReadAll(sPath);
            std::int32_t iChamber = 0;
            std::uint32_t ulOptions = 0;
            SCalibrationData s;
            ASSERT_TRUE(CAMControl::DecodeFile(sFile, iChamber, ulOptions, s)) << "cut";
            int const iFound = static_cast<int>(s.m_afCellVolume[0]) - 10;
            // The next generation is allowed because the child can die after the rename but before
            // its report: 2 reported and 3 on disk is correct, 1 or 4 is not.
            EXPECT_TRUE(iFound == iSaved || iFound == iSaved + 1) << iFound << " vs " << iSaved;
            EXPECT_TRUE(!run.m_fCompleted || iSaved == nGenerations);
            // Drops the commands the child wrote into the shared pipe, so they do not pile up over
            // the runs.
            m_pipe.Take();
        });
    // Guards against a test that passes without interrupting anything: the four saves must have
    // given more than four steps to be killed at.
    EXPECT_GT(lSteps, nGenerations);
}
