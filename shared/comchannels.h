// The vocabulary of the link's channels: per channel, the message identifiers, who sends
// them, their exact payloads, and the request sides of channels 1-3, which check a
// request's size, decode it and call one handler per identifier. The controller's channel
// servers derive from the request sides; the desktop's demonstration instrument does too.
//
// Channel 1 (initialisation)  request 0 (any size)            reply 100 SInstConfig (344)
// Channel 2 (manual control)  requests 0 (any size), 1-5      reply 100 SFullHardwareState (388)
// Channel 3 (operation)       requests 0 (any size), 1-19     replies 100-107
// Requests name their module in a one-byte field; enumerations travel as u32; all
// values little-endian, floats IEEE single.
#pragma once

#include "comtrns.h"
#include "comwire.h"
#include "numvect.h"

#include <cstdint>
#include <string>

// The largest request a request side accepts (the largest defined is 194 bytes); anything
// larger gets no receive area and is dropped. Request 0 carries nothing but is dispatched
// whatever it carries, so a stray payload of up to one fragment still reaches it.
enum : std::uint32_t
{
    eMaxRequest = 1024
};

class CComInitTypes
{
public:
    enum : std::uint32_t
    {
        eMaxModules = 6
    };

    // One module of SInstConfig, 56 bytes:
    //    0   8  serial number: first word, NUL-padded, not terminated when it fills the field
    //    8  32  firmware version text
    //   40   4  u32 nominal cell volume (cm3)
    //   44   4  u32 1 with temperature control (option bit 0)
    //   48   4  u32 1 with reversed plumbing (option bit 1)
    //   52   4  u32 1 for a high-pressure module (option bit 3)
    struct SInstModule : TWireFields<56>
    {
        enum : std::size_t
        {
            eSerialNumber = 0,
            eSerialNumberSize = 8,
            eVersion = 8,
            eVersionSize = 32
        };
        static constexpr TWireField<std::uint32_t> culChamberVolume{40};
        static constexpr TWireField<std::uint32_t> culTemperatureControl{44};
        static constexpr TWireField<std::uint32_t> culReversedPlumbing{48};
        static constexpr TWireField<std::uint32_t> culHighPressure{52};

        std::string GetSerialNumber() const { return GetText(eSerialNumber, eSerialNumberSize); }
        void SetSerialNumber(std::string const& s) { SetText(eSerialNumber, eSerialNumberSize, s); }
        std::string GetVersion() const { return GetText(eVersion, eVersionSize); }
        void SetVersion(std::string const& s) { SetText(eVersion, eVersionSize, s); }
    };

    // Reply 100 of channel 1, 344 bytes:
    //    0   4  u32 status: 0 still finding the modules (the rest means nothing), 1 valid
    //    4   4  u32 module count n, 0-6
    //    8 336  six SInstModule records, the first n meaningful
    struct SInstConfig : TWireFields<344>
    {
        enum : std::size_t
        {
            eModules = 8
        };
        static constexpr TWireField<std::uint32_t> culStatus{0};
        static constexpr TWireField<std::uint32_t> culModuleCount{4};

        SInstModule GetModule(std::size_t ui) const
        {
            return ui < eMaxModules ? GetPart<SInstModule>(eModules + ui * SInstModule::eSize)
                                    : SInstModule{};
        }
        void SetModule(std::size_t ui, SInstModule const& module)
        {
            if (ui < eMaxModules)
                SetPart(eModules + ui * SInstModule::eSize, module);
        }
    };
    enum ERequest : std::uint8_t
    {
        eReqInstConfig = 0
    };
    enum EReply : std::uint8_t
    {
        eRcvInstConfig = 100
    };
};

class CComManualTypes
{
public:
    enum : std::uint32_t
    {
        eMaxModules = 6
    };

    // One module of SFullHardwareState, 64 bytes:
    //    0  16  u32 per valve (fill, expansion, vent, bypass): 1 open, else 0
    //   16   4  u32 busy LED 0, 1 or 2
    //   20   4  f32 pressure, controller's pressure unit
    //   24   4  f32 temperature
    //   28  32  serial-number question: up to 4 characters and a NUL
    //   60   4  u32 1 while the module's console asks to confirm that serial number
    struct SHardwareModule : TWireFields<64>
    {
        enum : std::size_t
        {
            eValves = 4,
            eQuestion = 28,
            eQuestionSize = 32,
            eQuestionLength = 4
        };
        static constexpr TWireField<std::uint32_t> culValveOpen{0}; // + 4 x valve
        static constexpr TWireField<std::uint32_t> culBusyLED{16};
        static constexpr TWireField<float> cfPressure{20};
        static constexpr TWireField<float> cfTemperature{24};
        static constexpr TWireField<std::uint32_t> culQuestionAsked{60};

        bool IsValveOpen(std::size_t uiValve) const
        {
            return uiValve < eValves && Get(culValveOpen, 4 * uiValve) != 0;
        }
        void SetValveOpen(std::size_t uiValve, bool fOpen)
        {
            if (uiValve < eValves)
                Set(culValveOpen, fOpen ? 1u : 0u, 4 * uiValve);
        }
        std::string GetQuestion() const { return GetText(eQuestion, eQuestionLength); }
        void SetQuestion(std::string const& s)
        {
            SetText(eQuestion, eQuestionSize, s.substr(0, eQuestionLength));
        }
    };

    // Reply 100 of channel 2, 388 bytes: u32 module count n, then six SHardwareModule
    // records, the first n meaningful.
    struct SFullHardwareState : TWireFields<388>
    {
        enum : std::size_t
        {
            eModules = 4
        };
        static constexpr TWireField<std::uint32_t> culModuleCount{0};

        SHardwareModule GetModule(std::size_t ui) const
        {
            return ui < eMaxModules
                       ? GetPart<SHardwareModule>(eModules + ui * SHardwareModule::eSize)
                       : SHardwareModule{};
        }
        void SetModule(std::size_t ui, SHardwareModule const& module)
        {
            if (ui < eMaxModules)
                SetPart(eModules + ui * SHardwareModule::eSize, module);
        }
    };
    enum EValve : std::uint32_t
    {
        eFill = 0,
        eExpansion = 1,
        eVent = 2,
        eBypass = 3
    };
    enum ELEDState : std::uint32_t
    {
        eLEDOff = 0,
        eLEDOn = 1,
        eLEDFlash = 2
    };
    enum ERequest : std::uint8_t
    {
        eReqFullStatus = 0,
        eReqOpenValve = 1,
        eReqCloseValve = 2,
        eReqCloseAllValves = 3,
        eReqSetBusyLED = 4,
        eReqQueryResponse = 5
    };
    enum EReply : std::uint8_t
    {
        eFullStatus = 100
    };
};

class CComOperTypes
{
public:
    enum : std::uint32_t
    {
        eMaxModules = 6,
        eCups = 3
    };

    // One module's part of the operation state, 88 bytes. Its analyzer keeps the image in the
    // slot's shared analysis record; the reply copies it and sets the fields marked "reply".
    //    0  operation kind (EOperationKind)      44  equilibration mode (EEquilibrationMode)
    //    4  stage (EStage)                       48  f32 equilibration value (rate or seconds)
    //    8  step (EStep)                         52  f32 equilibration target
    //   12  1 while waiting (elapsed time valid) 56  reply: oldest log number held
    //   16  elapsed seconds of the operation     60  reply: next log number
    //   20  1 when the results are valid         64  reply: EOperationStatus
    //   24  f32 density of the last cycle        68  reply: points of the current data set
    //   28  f32 standard deviation of densities  72  reply: points of the repeat data set
    //   32  1 when the progress is valid         76  reply: points of the current data set
    //   36  current purge or cycle, from 1       80  operator-prompt counter
    //   40  total purges or cycles               84  1 while waiting for the sample to be cut
    // All u32 but the f32 named.
    struct SOperationAMState : TWireFields<88>
    {
        enum EOperationKind : std::uint32_t
        {
            eKindAnalysis = 0,
            eKindZeroVolume = 1,
            eKindVolumeScale = 2,
            eKindZeroPressure = 4,
            eKindIdle = 5
        };
        enum EStage : std::uint32_t
        {
            eStageZeroing = 0,
            eStagePurging = 1,
            eStageCycles = 2,
            eStageTerminating = 3
        };
        enum EStep : std::uint32_t
        {
            eStepFilling = 0,
            eStepEquilibratingP1 = 1,
            eStepEquilibratingP2 = 2,
            eStepVenting = 3,
            eStepZeroing = 4
        };
        enum EEquilibrationMode : std::uint32_t
        {
            eEquilibrationByRate = 0,
            eEquilibrationByInterval = 1,
            eEquilibrationNone = 2
        };
        enum EOperationStatus : std::uint32_t
        {
            eStatusIdle = 0,
            eStatusRunning = 1,
            eStatusFinished = 2,
            eStatusCancelled = 3
        };
        static constexpr TWireField<std::uint32_t> culOperationKind{0};
        static constexpr TWireField<std::uint32_t> culStage{4};
        static constexpr TWireField<std::uint32_t> culStep{8};
        static constexpr TWireField<std::uint32_t> culWaiting{12};
        static constexpr TWireField<std::uint32_t> culElapsedTime{16};
        static constexpr TWireField<std::uint32_t> culResultsValid{20};
        static constexpr TWireField<float> cfDensity{24};
        static constexpr TWireField<float> cfDensityDeviation{28};
        static constexpr TWireField<std::uint32_t> culProgressValid{32};
        static constexpr TWireField<std::uint32_t> culProgressCurrent{36};
        static constexpr TWireField<std::uint32_t> culProgressTotal{40};
        static constexpr TWireField<std::uint32_t> culEquilibrationMode{44};
        static constexpr TWireField<float> cfEquilibrationValue{48};
        static constexpr TWireField<float> cfEquilibrationTarget{52};
        static constexpr TWireField<std::uint32_t> culOldestLog{56};
        static constexpr TWireField<std::uint32_t> culNextLog{60};
        static constexpr TWireField<std::uint32_t> culOperationStatus{64};
        static constexpr TWireField<std::uint32_t> culDataPoints{68};
        static constexpr TWireField<std::uint32_t> culRepeatDataPoints{72};
        static constexpr TWireField<std::uint32_t> culCurrentDataPoints{76};
        static constexpr TWireField<std::uint32_t> culPromptCounter{80};
        static constexpr TWireField<std::uint32_t> culWaitingForRecut{84};
    };

    // Reply 100 of channel 3, 532 bytes: u32 module count n, then six SOperationAMState
    // records, the first n meaningful.
    struct SOperationState : TWireFields<532>
    {
        enum : std::size_t
        {
            eModules = 4
        };
        static constexpr TWireField<std::uint32_t> culModuleCount{0};

        SOperationAMState GetModule(std::size_t ui) const
        {
            return ui < eMaxModules
                       ? GetPart<SOperationAMState>(eModules + ui * SOperationAMState::eSize)
                       : SOperationAMState{};
        }
        void SetModule(std::size_t ui, SOperationAMState const& module)
        {
            if (ui < eMaxModules)
                SetPart(eModules + ui * SOperationAMState::eSize, module);
        }
    };

    // A module's calibration, 108 bytes (request 5, reply 102):
    //    0  f32 pressure zero offset (counts)    16  f32 temperature offset (counts)
    //    4  s32 its time (s since 1970)          20  s32 its time
    //    8  f32 pressure scale (per count)       24  one 28-byte entry per sample cup 0-2:
    //   12  s32 its time                             f32 cell volume, s32 its time,
    //                                                f32 expansion volume, s32 its time,
    //                                                u32 carried value, 8 bytes unused
    struct SCalibration : TWireFields<108>
    {
        enum : std::size_t
        {
            eCupEntries = 24,
            eCupSize = 28
        };
        static constexpr TWireField<float> cfPressureOffset{0};
        static constexpr TWireField<std::int32_t> clPressureOffsetTime{4};
        static constexpr TWireField<float> cfPressureScale{8};
        static constexpr TWireField<std::int32_t> clPressureScaleTime{12};
        static constexpr TWireField<float> cfTemperatureOffset{16};
        static constexpr TWireField<std::int32_t> clTemperatureOffsetTime{20};
        // Within a cup's entry: pass CupBase(cup) as the base.
        static constexpr TWireField<float> cfCellVolume{0};
        static constexpr TWireField<std::int32_t> clCellVolumeTime{4};
        static constexpr TWireField<float> cfExpansionVolume{8};
        static constexpr TWireField<std::int32_t> clExpansionVolumeTime{12};
        static constexpr TWireField<std::uint32_t> culCupCarried{16};

        // A cup beyond the three lands past the record, where nothing is read or written.
        static std::size_t CupBase(std::size_t uiCup)
        {
            return uiCup < eCups ? eCupEntries + uiCup * eCupSize : eSize;
        }
    };

    // The start record of an analysis or volume calibration, 188 bytes (requests 10, 11, 15),
    // in the controller's stored units. All fields 4 bytes:
    //    0 u32 sample cup (low byte; 0, 1, 2)    96 f32 purge fill pressure
    //    4 f32 sample mass                      100 s32 number of cycles
    //    8 f32 cup mass                         104 f32 cycle fill pressure
    //   12 f32 cup density                      108 u32 P1/P2 end: 0 rate, else interval
    //   16 u32 sample volume by: 0 calc, 1 entry 112 f32 equilibration rate
    //   20 f32 geometric volume                 116 f32 interval time (s)
    //   24 f32 active area                      120 u32 use run precision
    //   28 u32 shape: 0 cube, 1 cyl, 2 rect     124 f32 percent of full scale
    //   32 f32 edge length                      128 u32 record P1 readings
    //   36 f32 cylinder diameter                132 u32 P1 recording choice (not used here)
    //   40 f32 cylinder height                  136 unused
    //   44 f32 longest edge                     140 u32 P1 readings per cycle
    //   48 f32 shortest edge                    144 u32 record P2 readings
    //   52 f32 remaining edge                   148 u32 P2 recording choice (not used here)
    //   56 s32 number of pieces                 152 unused
    //   60 u32 cell by: 0 chord, 1 diameter     156 u32 P2 readings per cycle
    //   64 f32 chord length                     160 u32 analysis method 0-5
    //   68 f32 cell diameter                    164 f32 cell wall density
    //   72 s32 skins of a cube                  168 f32 initial pressure
    //   76 s32 skins of a cylinder              172 f32 pressure increment
    //   80 s32 large skins                      176 f32 final pressure
    //   84 s32 small skins                      180 f32 low pressure
    //   88 s32 remaining skins                  184 f32 fracture pressure
    //   92 s32 number of purges
    struct SStartAnalysis : TWireFields<188>
    {
        static constexpr TWireField<std::uint32_t> culSampleCup{0};
        static constexpr TWireField<float> cfSampleMass{4};
        static constexpr TWireField<float> cfCupMass{8};
        static constexpr TWireField<float> cfCupDensity{12};
        static constexpr TWireField<std::uint32_t> culSampleVolumeBy{16};
        static constexpr TWireField<float> cfGeometricVolume{20};
        static constexpr TWireField<float> cfActiveArea{24};
        static constexpr TWireField<std::uint32_t> culShape{28};
        static constexpr TWireField<float> cfEdgeLength{32};
        static constexpr TWireField<float> cfCylinderDiameter{36};
        static constexpr TWireField<float> cfCylinderHeight{40};
        static constexpr TWireField<float> cfLongestEdge{44};
        static constexpr TWireField<float> cfShortestEdge{48};
        static constexpr TWireField<float> cfRemainingEdge{52};
        static constexpr TWireField<std::int32_t> clNumberOfPieces{56};
        static constexpr TWireField<std::uint32_t> culMeasureCellBy{60};
        static constexpr TWireField<float> cfChordLength{64};
        static constexpr TWireField<float> cfCellDiameter{68};
        static constexpr TWireField<std::int32_t> clCubeSkins{72};
        static constexpr TWireField<std::int32_t> clCylinderSkins{76};
        static constexpr TWireField<std::int32_t> clLargeSkins{80};
        static constexpr TWireField<std::int32_t> clSmallSkins{84};
        static constexpr TWireField<std::int32_t> clRemainingSkins{88};
        static constexpr TWireField<std::int32_t> clNumberOfPurges{92};
        static constexpr TWireField<float> cfPurgeFillPressure{96};
        static constexpr TWireField<std::int32_t> clNumberOfCycles{100};
        static constexpr TWireField<float> cfCycleFillPressure{104};
        static constexpr TWireField<std::uint32_t> culEndByInterval{108};
        static constexpr TWireField<float> cfEquilibrationRate{112};
        static constexpr TWireField<float> cfIntervalTime{116};
        static constexpr TWireField<std::uint32_t> culUseRunPrecision{120};
        static constexpr TWireField<float> cfPercentFullScale{124};
        static constexpr TWireField<std::uint32_t> culRecordP1{128};
        static constexpr TWireField<std::uint32_t> culP1RecordOption{132};
        static constexpr TWireField<std::uint32_t> culP1Readings{140};
        static constexpr TWireField<std::uint32_t> culRecordP2{144};
        static constexpr TWireField<std::uint32_t> culP2RecordOption{148};
        static constexpr TWireField<std::uint32_t> culP2Readings{156};
        static constexpr TWireField<std::uint32_t> culMethod{160};
        static constexpr TWireField<float> cfCellWallDensity{164};
        static constexpr TWireField<float> cfInitialPressure{168};
        static constexpr TWireField<float> cfPressureIncrement{172};
        static constexpr TWireField<float> cfFinalPressure{176};
        static constexpr TWireField<float> cfLowPressure{180};
        static constexpr TWireField<float> cfFracturePressure{184};

        // Only the low byte of the first word chooses the cup.
        std::uint8_t GetSampleCup() const
        {
            return static_cast<std::uint8_t>(Get(culSampleCup) & 0xFF);
        }
    };
    enum ERequest : std::uint8_t
    {
        eReqOperState = 0,
        eReqLogData,
        eReqCalibration,
        eReqZeroVolumeReportData,
        eReqScaleVolumeReportData,
        eSendCalibration,
        eCalibrateTemperatureOffset,
        eZeroPressureGauge,
        eCalibratePressureScale,
        eResetPressureCalibration,
        eCalibrateVolumeOffset,
        eCalibrateVolumeScale,
        eContinue,
        eCancel,
        eDoneToIdle,
        eStartAnalysis,
        eReqAnalysisData,
        eReqRepeatData,
        eReqP1EquilData,
        eReqP2EquilData,
        eNumRequests
    };
    enum EReply : std::uint8_t
    {
        eRcvOperState = 100,
        eRcvLogData = 101,
        eRcvCalibration = 102,
        eRcvZeroVolumeReportData = 103,
        eRcvScaleVolumeReportData = 104,
        eRcvAnalysisData = 105,
        eRcvRepeatData = 106,
        eRcvEquilData = 107
    };
};

// Each record is its image and nothing else; the operation-state image, which lies in shared
// memory, starts on a word boundary wherever it is placed.
static_assert(sizeof(CComInitTypes::SInstConfig) == 344);
static_assert(sizeof(CComManualTypes::SFullHardwareState) == 388);
static_assert(sizeof(CComOperTypes::SOperationState) == 532);
static_assert(sizeof(CComOperTypes::SOperationAMState) == 88);
static_assert(alignof(CComOperTypes::SOperationAMState) == 4);
static_assert(sizeof(CComOperTypes::SCalibration) == 108);
static_assert(sizeof(CComOperTypes::SStartAnalysis) == 188);

// The five vectors of replies 103-106, each a u32 count and its elements, no padding.
struct SVectorReply
{
    CNumVector<float> m_F1, m_F2, m_F3;
    CNumVector<std::uint32_t> m_U;
    CNumVector<unsigned char> m_B;

    // Every count is checked against the bytes that are there; all of them must be used.
    bool Decode(unsigned char const* p, std::size_t n);

    static std::uint32_t EncodedSize(CNumVector<float> const& f1, CNumVector<float> const& f2,
                                     CNumVector<float> const& f3,
                                     CNumVector<std::uint32_t> const& u,
                                     CNumVector<unsigned char> const& b);
    // Writes EncodedSize() bytes.
    static void Encode(CWireWriter& w, CNumVector<float> const& f1, CNumVector<float> const& f2,
                       CNumVector<float> const& f3, CNumVector<std::uint32_t> const& u,
                       CNumVector<unsigned char> const& b);
};

// Reply 107: cycle, elapsed seconds of that cycle, kind, then the readings.
struct SEquilReply
{
    std::uint32_t m_ulCycle = 0;
    std::uint32_t m_ulElapsed = 0;
    std::uint32_t m_ulKind = 0;
    CNumVector<float> m_Readings;

    std::uint32_t Size() const { return 16 + 4 * m_Readings.Size(); }
    void Encode(CWireWriter& w) const;
    bool Decode(unsigned char const* p, std::size_t n);
};

class CComInitBase : public CCommTransport, public CComInitTypes
{
public:
    explicit CComInitBase(CCommDataLink* pLink) : CCommTransport(pLink, 1, true) {}
};

class CComManualBase : public CCommTransport, public CComManualTypes
{
public:
    explicit CComManualBase(CCommDataLink* pLink) : CCommTransport(pLink, 2, true) {}
};

class CComOperBase : public CCommTransport, public CComOperTypes
{
public:
    explicit CComOperBase(CCommDataLink* pLink) : CCommTransport(pLink, 3, true) {}
};

// What every request side shares: exact receive buffers within a limit, the freeing of
// buffers handed back, and the count of requests it had to drop.
template <class TBase> class TRequestSide : public TBase
{
public:
    using TBase::TBase;
    // Replies still waiting in the queue are this side's buffers: they go with it. (One that
    // the link has begun to send stays with the link until the link is stopped.)
    ~TRequestSide() override { this->FlushSendQueue(); }

    char* GetMemory(unsigned char, unsigned long ulSize) override;
    void MessageSent(unsigned char, char const* p, unsigned long) override { delete[] p; }
    void MessageReset(unsigned char, char const* p, unsigned long) override { delete[] p; }
    void DiscardMemory(unsigned char, char* p, unsigned long) override { delete[] p; }

    // Requests of a wrong size, an unknown identifier or beyond the limit.
    unsigned long DroppedCount() const { return m_ulDropped; }
    // Replies that found the channel's queue full.
    unsigned long UnsentCount() const { return m_ulUnsent; }

protected:
    // Queues a reply whose buffer this side made; a full queue frees it. False then.
    bool Queue(unsigned char ubID, unsigned char* pBuffer, std::uint32_t ulSize);
    // A record reply: a copy of the record's bytes.
    template <class TRecord> bool QueueRecord(unsigned char ubID, TRecord const& record)
    {
        unsigned char* pBuffer = reinterpret_cast<unsigned char*>(new char[TRecord::eSize]);
        CWireWriter w(pBuffer);
        record.Encode(w);
        return Queue(ubID, pBuffer, TRecord::eSize);
    }
    void Dropped() { ++m_ulDropped; }

private:
    unsigned long m_ulDropped = 0;
    unsigned long m_ulUnsent = 0;
};

class CComInitBaseBE : public TRequestSide<CComInitBase>
{
public:
    using TRequestSide::TRequestSide;
    void MessageRecieved(unsigned char ubID, char* p, unsigned long ulSize) override;

    virtual void ReqInstConfig() = 0;

    bool RcvInstConfig(SInstConfig const& config);
};

class CComManualBaseBE : public TRequestSide<CComManualBase>
{
public:
    using TRequestSide::TRequestSide;
    void MessageRecieved(unsigned char ubID, char* p, unsigned long ulSize) override;

    virtual void ReqFullStatus() = 0;
    virtual void ReqOpenValve(CFixedEnum32<EValve> const& valve, unsigned char const& ubModule) = 0;
    virtual void ReqCloseValve(CFixedEnum32<EValve> const& valve,
                               unsigned char const& ubModule) = 0;
    virtual void ReqCloseAllValves(unsigned char const& ubModule) = 0;
    virtual void ReqSetBusyLED(CFixedEnum32<ELEDState> const& state,
                               unsigned char const& ubModule) = 0;
    virtual void ReqQueryResponse(CFixedEnum32<bool> const& fResponse,
                                  unsigned char const& ubModule) = 0;

    bool FullStatus(SFullHardwareState const& state);
};

class CComOperBaseBE : public TRequestSide<CComOperBase>
{
public:
    using TRequestSide::TRequestSide;
    void MessageRecieved(unsigned char ubID, char* p, unsigned long ulSize) override;

    virtual void ReqOperState() = 0;
    virtual void ReqLogData(unsigned short const& uiRecord, unsigned char const& ubModule) = 0;
    virtual void ReqCalibration(signed char const& sbModule) = 0;
    virtual void ReqZeroVolumeReportData(signed char const& sbModule, signed char const& sbArg) = 0;
    virtual void ReqScaleVolumeReportData(signed char const& sbModule,
                                          signed char const& sbArg) = 0;
    virtual void SendCalibration(SCalibration const& calibration, signed char const& sbModule) = 0;
    virtual void CalibrateTemperatureOffset(float const& fValue, signed char const& sbModule) = 0;
    virtual void ZeroPressureGauge(signed char const& sbModule) = 0;
    virtual void CalibratePressureScale(float const& fValue, signed char const& sbModule) = 0;
    virtual void ResetPressureCalibration(signed char const& sbModule) = 0;
    virtual void CalibrateVolumeOffset(SStartAnalysis const& start, signed char const& sbModule,
                                       signed char const& sbArg) = 0;
    virtual void CalibrateVolumeScale(SStartAnalysis const& start, float const& fValue,
                                      signed char const& sbModule, signed char const& sbArg) = 0;
    virtual void Continue(signed char const& sbModule) = 0;
    virtual void Cancel(signed char const& sbModule) = 0;
    virtual void DoneToIdle(signed char const& sbModule) = 0;
    virtual void StartAnalysis(SStartAnalysis const& start, signed char const& sbModule) = 0;
    virtual void ReqAnalysisData(signed char const& sbModule) = 0;
    virtual void ReqRepeatData(signed char const& sbModule) = 0;
    virtual void ReqP1EquilData(std::uint32_t const& ulCycle, signed char const& sbModule) = 0;
    virtual void ReqP2EquilData(std::uint32_t const& ulCycle, signed char const& sbModule) = 0;

    bool RcvOperState(SOperationState const& state);
    bool RcvLogData(unsigned long ulSize, char const* p);
    bool RcvCalibration(SCalibration const& calibration);
    using TFloats = CNumVector<float>;
    using TWords = CNumVector<std::uint32_t>;
    using TBytes = CNumVector<unsigned char>;
    bool RcvZeroVolumeReportData(TFloats const& f1, TFloats const& f2, TFloats const& f3,
                                 TWords const& u, TBytes const& b);
    bool RcvScaleVolumeReportData(TFloats const& f1, TFloats const& f2, TFloats const& f3,
                                  TWords const& u, TBytes const& b);
    bool RcvAnalysisData(TFloats const& f1, TFloats const& f2, TFloats const& f3, TWords const& u,
                         TBytes const& b);
    bool RcvRepeatData(TFloats const& f1, TFloats const& f2, TFloats const& f3, TWords const& u,
                       TBytes const& b);
    bool RcvEquilData(std::uint32_t const& ulCycle, std::uint32_t const& ulElapsed,
                      std::uint32_t const& ulKind, CNumVector<float> const& readings);

    // The exact payload size of each request; request 0 is not checked.
    static std::uint32_t RequestSize(unsigned char ubID);

private:
    bool SendVectors(unsigned char ubID, TFloats const& f1, TFloats const& f2, TFloats const& f3,
                     TWords const& u, TBytes const& b);
};
