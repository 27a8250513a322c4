// The simulated instrument of demo mode, channels 1-3: the far ends that answer the desktop's
// initialisation, manual and operation endpoints for n modules (1-6) on the far side's data
// link of the local link. Just enough of an instrument to drive every screen: six kinds of
// module, valves that change the readings, analyses that equilibrate and count cycles on the
// desktop's polls, timed calibrations of five seconds, and generated data series. Created
// and owned by the demo's physical layer; every record starts from its construction values.
//
// Requests naming a module of 6 or more, a valve above 3 or a cup above 2 (a start record's
// included) are ignored: no change, no reply. Each module keeps its own method, series,
// pause, marking, equilibration mode and timed operation, so a module waiting for Continue
// or running a calibration holds up no other.
//
// Data series follow the demo's own calibration. Until a module has been started or
// calibrated on a cup other than 0, or its cup-0 cell or expansion volume has moved, replies
// 103-107 carry the fixed demo values. After that the P2 column of replies 103-106 is worked
// back from its P1 through the module's cell and expansion volumes of that cup and its
// plumbing, so that the desktop computes a sensible volume from them:
//   analysis, repeat  the fraction of the cell volume that the fixed pair gives with the
//                     cup-0 construction volumes
//   zero volume       0
//   scale volume      the reference volume of the cup when it lies inside (0, cell volume),
//                     else the analysis fraction
// A cup whose volumes are not positive keeps the fixed values; reply 107 always does. The cup
// byte of requests 3 and 4 is not read: the module's own cup counts.
#pragma once

#include "comchannels.h"
#include "tm1shot.h"

#include <array>
#include <cstdint>

class CComInitDemo : public CComInitBaseBE
{
public:
    CComInitDemo(CCommDataLink* pLink, int iModules);

    // The first reply says the modules are still being found; later ones are valid.
    void ReqInstConfig() override;

    SInstConfig const& GetConfig() const { return m_Config; }
    // The demo's module kinds: nominal cell volume and the option words at 48 and 52.
    static std::uint32_t NominalVolume(unsigned uiModule);
    static bool IsReversed(unsigned uiModule);

private:
    SInstConfig m_Config;
};

class CComManualDemo : public CComManualBaseBE
{
public:
    CComManualDemo(CCommDataLink* pLink, int iModules);

    void ReqFullStatus() override;
    void ReqOpenValve(CFixedEnum32<EValve> const& valve, unsigned char const& ubModule) override;
    void ReqCloseValve(CFixedEnum32<EValve> const& valve, unsigned char const& ubModule) override;
    void ReqCloseAllValves(unsigned char const& ubModule) override;
    void ReqSetBusyLED(CFixedEnum32<ELEDState> const&, unsigned char const&) override {}
    void ReqQueryResponse(CFixedEnum32<bool> const&, unsigned char const&) override {}

    SFullHardwareState const& GetState() const { return m_State; }

private:
    void SetValve(std::uint32_t ulValve, unsigned char ubModule, bool fOpen, float fPressure,
                  float fTemperature);

    SFullHardwareState m_State;
};

class CComOperDemo : public CComOperBaseBE
{
public:
    CComOperDemo(CCommDataLink* pLink, int iModules);
    ~CComOperDemo() override;

    void ReqOperState() override;
    void ReqLogData(unsigned short const&, unsigned char const&) override {}
    void ReqCalibration(signed char const& sbModule) override;
    void ReqZeroVolumeReportData(signed char const& sbModule, signed char const& sbArg) override;
    void ReqScaleVolumeReportData(signed char const& sbModule, signed char const& sbArg) override;
    void SendCalibration(SCalibration const& calibration, signed char const& sbModule) override;
    void CalibrateTemperatureOffset(float const& fValue, signed char const& sbModule) override;
    void ZeroPressureGauge(signed char const& sbModule) override;
    void CalibratePressureScale(float const& fValue, signed char const& sbModule) override;
    void ResetPressureCalibration(signed char const& sbModule) override;
    void CalibrateVolumeOffset(SStartAnalysis const& start, signed char const& sbModule,
                               signed char const& sbArg) override;
    void CalibrateVolumeScale(SStartAnalysis const& start, float const& fValue,
                              signed char const& sbModule, signed char const& sbArg) override;
    void Continue(signed char const& sbModule) override;
    void Cancel(signed char const& sbModule) override;
    void DoneToIdle(signed char const& sbModule) override;
    void StartAnalysis(SStartAnalysis const& start, signed char const& sbModule) override;
    void ReqAnalysisData(signed char const& sbModule) override;
    void ReqRepeatData(signed char const& sbModule) override;
    void ReqP1EquilData(std::uint32_t const& ulCycle, signed char const& sbModule) override;
    void ReqP2EquilData(std::uint32_t const& ulCycle, signed char const& sbModule) override;

    SOperationState const& GetState() const { return m_State; }
    SCalibration const& GetCalibration(unsigned uiModule) const
    {
        return m_aModules[uiModule < eMaxModules ? uiModule : 0].m_Calibration;
    }

private:
    friend class CTimeIDOneShot<CComOperDemo, unsigned>;

    enum ESeries
    {
        eAnalysis,
        eRepeat,
        eZeroVolume,
        eScaleVolume
    };

    // Everything the simulation keeps per module, so that modules run independently.
    struct SModule
    {
        SCalibration m_Calibration;
        CTimeIDOneShot<CComOperDemo, unsigned> m_Timer; // the 1 s step of a timed operation
        std::uint32_t m_ulMethod = 0;
        std::uint32_t m_ulEquilibrationMode = SOperationAMState::eEquilibrationNone;
        std::uint8_t m_ubCup = 0; // of the last start or volume calibration
        bool m_fRepeat = false;   // the second series of a two-series analysis is running
        bool m_fPaused = false;   // waiting for Continue
        bool m_fExcluded = false; // data replies mark all but the last five cycles
    };

    void TimeExpired(unsigned uiModule);
    void Step(unsigned uiModule);
    // Starts a volume calibration (kind 1 offset, 2 scale); false for a bad module or cup.
    bool StartVolumeCalibration(SStartAnalysis const& start, signed char sbModule,
                                signed char sbCup, std::uint32_t ulKind);
    void StartTimed(unsigned uiModule);
    void SendCalibrationOf(unsigned uiModule);
    void SendReportSeries(signed char sbModule, ESeries eSeries);
    void SendCycleSeries(signed char sbModule, ESeries eSeries);
    void SendEquil(std::uint32_t ulCycle, signed char sbModule, std::uint32_t ulKind);
    // The P2 of a data reply for its P1 (as sent), cycle k of the series.
    float P2For(unsigned uiModule, ESeries eSeries, std::uint32_t ulK, float fP1) const;

    std::uint32_t Get(unsigned uiModule, TWireField<std::uint32_t> field) const;
    float Get(unsigned uiModule, TWireField<float> field) const;
    void Set(unsigned uiModule, TWireField<std::uint32_t> field, std::uint32_t ul);
    void Set(unsigned uiModule, TWireField<float> field, float f);
    void StartSeries(unsigned uiModule);
    float Word(unsigned uiModule, unsigned uiWord) const;
    void SetWord(unsigned uiModule, unsigned uiWord, float f);
    void SetWordNow(unsigned uiModule, unsigned uiWord);
    void AddToWord(unsigned uiModule, unsigned uiWord, float f);

    std::uint32_t m_ulModules;
    SOperationState m_State;
    std::array<SModule, eMaxModules> m_aModules;
};
