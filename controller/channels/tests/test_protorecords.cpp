// The protocol records of channels 1-3 against golden images packed by
// tests/fixtures/protorecords_ref.py from the records' field tables: filled from a module's
// status block, and read back field by field.
#include "protorecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "protorecords_ref.inc"

namespace
{
template <class TRecord> std::string Bytes(TRecord const& record)
{
    return std::string(reinterpret_cast<char const*>(record.m_aubBytes), TRecord::eSize);
}

template <class TRecord> TRecord FromBytes(std::string const& s)
{
    TRecord record;
    EXPECT_EQ(s.size(), TRecord::eSize);
    std::memcpy(record.m_aubBytes, s.data(), std::min(s.size(), TRecord::eSize));
    return record;
}

void SetSerial(SAMStatus& status, char const* psz)
{
    std::memset(status.m_szSerialNumber, 0, sizeof status.m_szSerialNumber);
    std::memcpy(status.m_szSerialNumber, psz, std::strlen(psz));
}

// A status block of its own, as the chain process would have filled it.
std::unique_ptr<SAMStatus> Status(char const* pszSerial, int iVolume, char chOptions)
{
    auto p = std::make_unique<SAMStatus>();
    p->Clear();
    p->m_ePresence = SAMStatus::ePresent;
    SetSerial(*p, pszSerial);
    p->m_iChamberVolume = iVolume;
    p->m_ulOptionBits = static_cast<unsigned char>(chOptions);
    return p;
}

using SInstConfig = CComInitTypes::SInstConfig;
using SFullHardwareState = CComManualTypes::SFullHardwareState;
using SHardwareModule = CComManualTypes::SHardwareModule;
using SCalibration = CComOperTypes::SCalibration;
using SStartAnalysis = CComOperTypes::SStartAnalysis;
using SAMState = CComOperTypes::SOperationAMState;

// Reads the named field as a number, whatever its type; false when the name is unknown.
template <class TRecord, class TMap>
bool ReadField(TRecord const& r, TMap const& fields, NProtoRef::SFieldRef const& ref, double& d,
               std::size_t& uiOffset)
{
    auto const it = fields.find(ref.m_pszName);
    if (it == fields.end())
        return false;
    std::visit(
        [&](auto field)
        {
            uiOffset = field.m_uiOffset;
            d = static_cast<double>(r.Get(field));
        },
        it->second);
    return true;
}
using TAnyField =
    std::variant<TWireField<std::uint32_t>, TWireField<std::int32_t>, TWireField<float>>;

std::map<std::string, TAnyField> const& StartFields()
{
    using S = SStartAnalysis;
    static std::map<std::string, TAnyField> const s_map = {
        {"SampleCup", S::culSampleCup},
        {"SampleMass", S::cfSampleMass},
        {"CupMass", S::cfCupMass},
        {"CupDensity", S::cfCupDensity},
        {"SampleVolumeBy", S::culSampleVolumeBy},
        {"GeometricVolume", S::cfGeometricVolume},
        {"ActiveArea", S::cfActiveArea},
        {"Shape", S::culShape},
        {"EdgeLength", S::cfEdgeLength},
        {"CylinderDiameter", S::cfCylinderDiameter},
        {"CylinderHeight", S::cfCylinderHeight},
        {"LongestEdge", S::cfLongestEdge},
        {"ShortestEdge", S::cfShortestEdge},
        {"RemainingEdge", S::cfRemainingEdge},
        {"NumberOfPieces", S::clNumberOfPieces},
        {"MeasureCellBy", S::culMeasureCellBy},
        {"ChordLength", S::cfChordLength},
        {"CellDiameter", S::cfCellDiameter},
        {"CubeSkins", S::clCubeSkins},
        {"CylinderSkins", S::clCylinderSkins},
        {"LargeSkins", S::clLargeSkins},
        {"SmallSkins", S::clSmallSkins},
        {"RemainingSkins", S::clRemainingSkins},
        {"NumberOfPurges", S::clNumberOfPurges},
        {"PurgeFillPressure", S::cfPurgeFillPressure},
        {"NumberOfCycles", S::clNumberOfCycles},
        {"CycleFillPressure", S::cfCycleFillPressure},
        {"EndByInterval", S::culEndByInterval},
        {"EquilibrationRate", S::cfEquilibrationRate},
        {"IntervalTime", S::cfIntervalTime},
        {"UseRunPrecision", S::culUseRunPrecision},
        {"PercentFullScale", S::cfPercentFullScale},
        {"RecordP1", S::culRecordP1},
        {"P1RecordOption", S::culP1RecordOption},
        {"P1Readings", S::culP1Readings},
        {"RecordP2", S::culRecordP2},
        {"P2RecordOption", S::culP2RecordOption},
        {"P2Readings", S::culP2Readings},
        {"Method", S::culMethod},
        {"CellWallDensity", S::cfCellWallDensity},
        {"InitialPressure", S::cfInitialPressure},
        {"PressureIncrement", S::cfPressureIncrement},
        {"FinalPressure", S::cfFinalPressure},
        {"LowPressure", S::cfLowPressure},
        {"FracturePressure", S::cfFracturePressure},
    };
    return s_map;
}

std::map<std::string, TAnyField> const& StateFields()
{
    using S = SAMState;
    static std::map<std::string, TAnyField> const s_map = {
        {"OperationKind", S::culOperationKind},
        {"Stage", S::culStage},
        {"Step", S::culStep},
        {"Waiting", S::culWaiting},
        {"ElapsedTime", S::culElapsedTime},
        {"ResultsValid", S::culResultsValid},
        {"Density", S::cfDensity},
        {"DensityDeviation", S::cfDensityDeviation},
        {"ProgressValid", S::culProgressValid},
        {"ProgressCurrent", S::culProgressCurrent},
        {"ProgressTotal", S::culProgressTotal},
        {"EquilibrationMode", S::culEquilibrationMode},
        {"EquilibrationValue", S::cfEquilibrationValue},
        {"EquilibrationTarget", S::cfEquilibrationTarget},
        {"OldestLog", S::culOldestLog},
        {"NextLog", S::culNextLog},
        {"OperationStatus", S::culOperationStatus},
        {"DataPoints", S::culDataPoints},
        {"RepeatDataPoints", S::culRepeatDataPoints},
        {"CurrentDataPoints", S::culCurrentDataPoints},
        {"PromptCounter", S::culPromptCounter},
        {"WaitingForRecut", S::culWaitingForRecut},
    };
    return s_map;
}

template <class TRecord, std::size_t N>
void ExpectFields(std::string const& sImage, NProtoRef::SFieldRef const (&aRefs)[N],
                  std::map<std::string, TAnyField> const& fields)
{
    TRecord const record = FromBytes<TRecord>(sImage);
    EXPECT_EQ(fields.size(), N) << "every field of the record has its reference";
    for (NProtoRef::SFieldRef const& ref : aRefs)
    {
        SCOPED_TRACE(ref.m_pszName);
        double d = 0;
        std::size_t uiOffset = 0;
        ASSERT_TRUE(ReadField(record, fields, ref, d, uiOffset));
        EXPECT_EQ(uiOffset, ref.m_uiOffset);
        EXPECT_EQ(d, ref.m_dValue);
    }
    // Written back field by field, the fields make the same image (the unused words aside).
    TRecord copy;
    std::memset(copy.m_aubBytes, 0, TRecord::eSize);
    for (auto const& [sName, field] : fields)
        std::visit([&](auto f) { copy.Set(f, record.Get(f)); }, field);
    for (NProtoRef::SFieldRef const& ref : aRefs)
        EXPECT_EQ(std::memcmp(copy.m_aubBytes + ref.m_uiOffset, sImage.data() + ref.m_uiOffset, 4),
                  0)
            << ref.m_pszName;
}
} // namespace

TEST(ProtoRecords, StartRecordFieldsSitWhereTheTableSays)
{
    ExpectFields<SStartAnalysis>(NProtoRef::kStartImage, NProtoRef::kStartFields, StartFields());
}

TEST(ProtoRecords, OperationStateFieldsSitWhereTheTableSays)
{
    ExpectFields<SAMState>(NProtoRef::kStateImage, NProtoRef::kStateFields, StateFields());
}

TEST(ProtoRecords, SampleCupIsTheLowByteOfTheFirstWord)
{
    SStartAnalysis start;
    start.Set(SStartAnalysis::culSampleCup, 0x12345602u);
    EXPECT_EQ(start.GetSampleCup(), 2);
    start.Set(SStartAnalysis::culSampleCup, 3u);
    EXPECT_EQ(start.GetSampleCup(), 3);
}

TEST(ProtoRecords, ConfigurationIsTheGoldenImage)
{
    auto const p0 = Status("A1234", 10, '9');
    auto const p1 = Status("B7 xyz", 100, '6');
    SInstConfig config;
    config.Set(SInstConfig::culStatus, 1u);
    config.Set(SInstConfig::culModuleCount, 2u);
    config.SetModule(0, MakeInstModule(*p0));
    config.SetModule(1, MakeInstModule(*p1));
    config.SetModule(6, MakeInstModule(*p1)); // beyond the six: nowhere
    EXPECT_EQ(Bytes(config), NProtoRef::kInstConfig);
    EXPECT_EQ(config.GetModule(1).GetSerialNumber(), "B7");
    EXPECT_EQ(config.GetModule(0).GetVersion(), "1.1");
}

TEST(ProtoRecords, EightCharacterSerialNumberFillsItsFieldUnterminated)
{
    auto const p = Status("12345678", 1, '0');
    CComInitTypes::SInstModule const module = MakeInstModule(*p);
    EXPECT_EQ(Bytes(module), NProtoRef::kInstModuleFull);
    EXPECT_EQ(module.GetSerialNumber(), "12345678");
}

TEST(ProtoRecords, HardwareStateIsTheGoldenImage)
{
    auto const p0 = Status("A1", 10, '0');
    std::uint32_t const aul0[] = {1, 0, 1, 0};
    std::memcpy(p0->m_aulValves, aul0, sizeof aul0);
    p0->m_ulBusyLight = '2';
    p0->m_fPressure = 12.5f;
    p0->m_fTemperature = 23.25f;
    std::memcpy(p0->m_szSerialNumberQuery, "1234", 5);
    p0->m_ubSerialNumberQuery = 1;
    auto const p1 = Status("B2", 10, '0');
    std::uint32_t const aul1[] = {7, 0, 0, 1}; // only 1 is "open"
    std::memcpy(p1->m_aulValves, aul1, sizeof aul1);
    p1->m_ulBusyLight = 'x'; // not an LED state: the previous value stays
    p1->m_fPressure = -0.75f;
    p1->m_fTemperature = 19.5f;

    SFullHardwareState state;
    state.Set(SFullHardwareState::culModuleCount, 2u);
    state.SetModule(0, MakeHardwareModule(*p0, 0));
    state.SetModule(1, MakeHardwareModule(*p1, 1));
    EXPECT_EQ(Bytes(state), NProtoRef::kHardwareState);
    EXPECT_EQ(state.GetModule(0).GetQuestion(), "1234");
    EXPECT_TRUE(state.GetModule(0).IsValveOpen(2));
    EXPECT_FALSE(state.GetModule(0).IsValveOpen(4));
}

TEST(ProtoRecords, QuestionTextStopsAtFourCharactersWhenTheBlockHasNoTerminator)
{
    auto const p = Status("A1", 10, '0');
    std::memcpy(p->m_szSerialNumberQuery, "98765", 5);
    SHardwareModule const module = MakeHardwareModule(*p, 0);
    EXPECT_EQ(module.GetQuestion(), "9876");
    EXPECT_EQ(module.m_aubBytes[SHardwareModule::eQuestion + 4], 0);
}

TEST(ProtoRecords, CalibrationReplyIsTheGoldenImage)
{
    SCalibrationData data;
    data.m_lPressureOffset = -1234;
    data.m_lPressureOffsetTime = 1600000000;
    data.m_fPressureScale = 0.00125f;
    data.m_lPressureScaleTime = 1600000100;
    data.m_lTemperatureOffset = 4321;
    data.m_lTemperatureOffsetTime = 1600000200;
    float const afCell[] = {10.5f, 11.25f, 12.75f};
    float const afExpansion[] = {7.5f, 8.25f, 9.125f};
    for (int c = 0; c < 3; ++c)
    {
        data.m_afCellVolume[c] = afCell[c];
        data.m_alCellVolumeTime[c] = 1700000000 + c;
        data.m_afExpansionVolume[c] = afExpansion[c];
        data.m_alExpansionVolumeTime[c] = 1700000010 + c;
        data.m_aulReserved[c] = 0xA1u + 0x11u * static_cast<unsigned>(c);
    }
    EXPECT_EQ(Bytes(MakeCalibrationRecord(data)), NProtoRef::kCalibrationReply)
        << "the reply carries only the first four fields of each cup";
}

TEST(ProtoRecords, CalibrationRequestBecomesTheModuleForm)
{
    SCalibrationData const data =
        MakeCalibrationData(FromBytes<SCalibration>(NProtoRef::kCalibrationRequest));
    EXPECT_EQ(data.m_lPressureOffset, NProtoRef::kCalRequestExpected[0]);
    EXPECT_EQ(data.m_lPressureOffsetTime, NProtoRef::kCalRequestExpected[1]);
    EXPECT_EQ(data.m_fPressureScale, 0.5f);
    EXPECT_EQ(data.m_lPressureScaleTime, NProtoRef::kCalRequestExpected[2]);
    EXPECT_EQ(data.m_lTemperatureOffset, NProtoRef::kCalRequestExpected[3]);
    EXPECT_EQ(data.m_lTemperatureOffsetTime, NProtoRef::kCalRequestExpected[4]);
    for (int c = 0; c < 3; ++c)
    {
        SCOPED_TRACE(c);
        EXPECT_EQ(data.m_afCellVolume[c], 20.5f + static_cast<float>(c));
        EXPECT_EQ(data.m_alCellVolumeTime[c], 1800000000 + c);
        EXPECT_EQ(data.m_afExpansionVolume[c], 30.5f + static_cast<float>(c));
        EXPECT_EQ(data.m_alExpansionVolumeTime[c], 1800000010 + c);
        EXPECT_EQ(data.m_aulReserved[c], 0x1111u * static_cast<unsigned>(c + 1));
    }
}

TEST(ProtoRecords, CalibrationOffsetsAreTruncatedAndHeldWithinRange)
{
    struct SCase
    {
        float m_f;
        std::int32_t m_l;
    } const aCases[] = {
        {-12.9f, -12},
        {12.9f, 12},
        {-0.5f, 0},
        {1e20f, std::numeric_limits<std::int32_t>::max()},
        {-1e20f, std::numeric_limits<std::int32_t>::min()},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<std::int32_t>::max()},
        {std::nanf(""), 0},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_f);
        SCalibration record;
        record.Set(SCalibration::cfPressureOffset, c.m_f);
        record.Set(SCalibration::cfTemperatureOffset, c.m_f);
        SCalibrationData const data = MakeCalibrationData(record);
        EXPECT_EQ(data.m_lPressureOffset, c.m_l);
        EXPECT_EQ(data.m_lTemperatureOffset, c.m_l);
    }
}

TEST(ProtoRecords, FieldsBeyondTheRecordReadZeroAndWriteNothing)
{
    SCalibration record;
    std::memset(record.m_aubBytes, 0x5A, SCalibration::eSize);
    SCalibration const before = record;
    record.Set(SCalibration::cfCellVolume, 1.0f, SCalibration::CupBase(3));
    record.Set(TWireField<std::uint32_t>{106}, 1u); // would straddle the end
    EXPECT_TRUE(record == before);
    EXPECT_EQ(record.Get(SCalibration::cfCellVolume, SCalibration::CupBase(3)), 0.0f);
    EXPECT_EQ(record.Get(TWireField<std::uint32_t>{106}), 0u);
    CComOperTypes::SOperationState state;
    EXPECT_TRUE(state.GetModule(6) == SAMState{});
}

TEST(ProtoRecords, CopyWordsCopiesTheWholeImage)
{
    SAMState const from = FromBytes<SAMState>(NProtoRef::kStateImage);
    SAMState to;
    CopyWords(to, from);
    EXPECT_EQ(Bytes(to), NProtoRef::kStateImage);
}
