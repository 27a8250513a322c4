#include "comdemo.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iterator>
#include <string>

namespace
{
using SAM = CComOperTypes::SOperationAMState;

// The six module kinds: nominal cell volume, and the cup volumes the calibration starts from.
constexpr std::uint32_t kaulVolume[CComInitTypes::eMaxModules] = {10, 2000, 100, 100, 1, 350};
constexpr double kadCup1[CComInitTypes::eMaxModules] = {3.5, 1330, 35, 35, 0.1, 350};
constexpr double kadCup2[CComInitTypes::eMaxModules] = {1, 670, 10, 10, 0.1, 350};

constexpr std::uint32_t kulT1 = 1145643465;
constexpr std::uint32_t kulT2 = 1145470665;
constexpr std::uint32_t kulT3 = 1135264664;

constexpr std::uint32_t kulTimedStepMs = 1000;
constexpr float kfNominalPressure = 14.5f;
constexpr float kfNominalTemperature = 32.0f;

std::uint32_t ModuleCount(int iModules)
{
    return static_cast<std::uint32_t>(std::clamp(iModules, 1, int(CComInitTypes::eMaxModules)));
}

std::uint32_t Now()
{
    return static_cast<std::uint32_t>(std::time(nullptr));
}

// A request's module byte as an index; eMaxModules and above name no module.
unsigned ModuleOf(signed char sb)
{
    return static_cast<unsigned char>(sb);
}

TWireField<float> FloatWord(unsigned uiWord)
{
    return {4 * static_cast<std::size_t>(uiWord)};
}
TWireField<std::uint32_t> WordU32(unsigned uiWord)
{
    return {4 * static_cast<std::size_t>(uiWord)};
}

double Cup0Cell(unsigned uiModule)
{
    return static_cast<float>(kaulVolume[uiModule] + 0.1);
}
double Cup0Expansion(unsigned uiModule)
{
    return static_cast<float>(0.5 * kaulVolume[uiModule] + 0.1);
}

// The alternating offset of cycle k of every generated series.
double X(std::uint32_t ulK)
{
    double const dSign = ulK % 2 == 0 ? 1.0 : -1.0;
    return dSign * 0.01 / std::pow(1.1, static_cast<double>(ulK));
}

double Volume(double dP1, double dP2, double dCell, double dExpansion, bool fReversed)
{
    double const r = dP1 / dP2;
    return fReversed ? dCell - (r - 1) * dExpansion : dCell - dExpansion / (r - 1);
}

// The sample's share of the cell that the fixed pair of cycle k gives with the cup-0
// construction volumes: the demo's sample, whatever cup it sits in.
double Fraction(unsigned uiModule, std::uint32_t ulK, double dP2Base)
{
    double const dCell = Cup0Cell(uiModule);
    return Volume(19.5 + X(ulK), dP2Base - X(ulK), dCell, Cup0Expansion(uiModule),
                  CComInitDemo::IsReversed(uiModule)) /
           dCell;
}
} // namespace

// ---- channel 1 ----

std::uint32_t CComInitDemo::NominalVolume(unsigned uiModule)
{
    return uiModule < eMaxModules ? kaulVolume[uiModule] : 0;
}

bool CComInitDemo::IsReversed(unsigned uiModule)
{
    return uiModule == 1 || uiModule == 4;
}

CComInitDemo::CComInitDemo(CCommDataLink* pLink, int iModules) : CComInitBaseBE(pLink)
{
    std::uint32_t const ulModules = ModuleCount(iModules);
    m_Config.Set(SInstConfig::culModuleCount, ulModules);
    for (std::uint32_t ui = 0; ui < ulModules; ++ui)
    {
        SInstModule module;
        module.SetSerialNumber("Demo" + std::to_string(ui + 1));
        module.SetVersion("Demo 1.0");
        module.Set(SInstModule::culChamberVolume, kaulVolume[ui]);
        module.Set(SInstModule::culReversedPlumbing, IsReversed(ui) ? 1u : 0u);
        module.Set(SInstModule::culHighPressure, ui == 3 ? 1u : 0u);
        m_Config.SetModule(ui, module);
    }
}

void CComInitDemo::ReqInstConfig()
{
    RcvInstConfig(m_Config);
    m_Config.Set(SInstConfig::culStatus, 1u);
}

// ---- channel 2 ----

CComManualDemo::CComManualDemo(CCommDataLink* pLink, int iModules) : CComManualBaseBE(pLink)
{
    m_State.Set(SFullHardwareState::culModuleCount, ModuleCount(iModules));
    SHardwareModule module;
    for (std::size_t uiValve = 0; uiValve < SHardwareModule::eValves; ++uiValve)
        module.SetValveOpen(uiValve, true);
    module.Set(SHardwareModule::cfPressure, kfNominalPressure);
    module.Set(SHardwareModule::cfTemperature, kfNominalTemperature);
    for (std::size_t ui = 0; ui < eMaxModules; ++ui)
        m_State.SetModule(ui, module);
}

void CComManualDemo::ReqFullStatus()
{
    FullStatus(m_State);
}

void CComManualDemo::SetValve(std::uint32_t ulValve, unsigned char ubModule, bool fOpen,
                              float fPressure, float fTemperature)
{
    if (ubModule >= eMaxModules || ulValve >= SHardwareModule::eValves)
        return;
    SHardwareModule module = m_State.GetModule(ubModule);
    module.SetValveOpen(ulValve, fOpen);
    module.Set(SHardwareModule::cfPressure, fPressure);
    module.Set(SHardwareModule::cfTemperature, fTemperature);
    m_State.SetModule(ubModule, module);
}

void CComManualDemo::ReqOpenValve(CFixedEnum32<EValve> const& valve, unsigned char const& ubModule)
{
    SetValve(valve.Raw(), ubModule, true, 12.8f, 35.0f);
}

void CComManualDemo::ReqCloseValve(CFixedEnum32<EValve> const& valve, unsigned char const& ubModule)
{
    SetValve(valve.Raw(), ubModule, false, 18.5f, 28.0f);
}

void CComManualDemo::ReqCloseAllValves(unsigned char const& ubModule)
{
    if (ubModule >= eMaxModules)
        return;
    SHardwareModule module = m_State.GetModule(ubModule);
    for (std::size_t uiValve = 0; uiValve < SHardwareModule::eValves; ++uiValve)
        module.SetValveOpen(uiValve, false);
    m_State.SetModule(ubModule, module);
}

// ---- channel 3: records ----

CComOperDemo::CComOperDemo(CCommDataLink* pLink, int iModules)
    : CComOperBaseBE(pLink), m_ulModules(ModuleCount(iModules))
{
    m_State.Set(SOperationState::culModuleCount, m_ulModules);
    for (unsigned ui = 0; ui < eMaxModules; ++ui)
    {
        Set(ui, SAM::culOperationKind, SAM::eKindIdle);
        Set(ui, SAM::culProgressTotal, 10u);
        Set(ui, SAM::cfEquilibrationTarget, 0.005f);

        SModule& module = m_aModules[ui];
        module.m_Timer.SetOwner(this, ui);
        double const dV = kaulVolume[ui];
        double const dA = kadCup1[ui];
        double const dE = kadCup2[ui];
        double const dD = 0.5 * dV + 0.1;
        // Word by word: a u32 where the second table holds a value, else the f32 of the first.
        double const adFloats[] = {double(ui), 0,  ui + 11.0, 0,           7.0, 0, dV + 0.1,
                                   0,          dD, 0,         dD + 1,      0,   0, dA + 0.1,
                                   0,          dD, 0,         dD + 1 - dA, 0,   0, dE + 0.2,
                                   0,          dD, 0,         dD + 1 - dE, 0,   0};
        std::uint32_t const aulWords[] = {0,     kulT1, 0, kulT1, 0, kulT2, 0, kulT1, 0,
                                          kulT1, 0,     1, 1,     0, kulT3, 0, kulT1, 0,
                                          1,     1,     0, kulT3, 0, kulT1, 0, 1,     1};
        static_assert(std::size(adFloats) == SCalibration::eSize / 4);
        static_assert(std::size(aulWords) == SCalibration::eSize / 4);
        for (unsigned uiWord = 0; uiWord < std::size(adFloats); ++uiWord)
            if (aulWords[uiWord])
                module.m_Calibration.Set(WordU32(uiWord), aulWords[uiWord]);
            else
                module.m_Calibration.Set(FloatWord(uiWord), static_cast<float>(adFloats[uiWord]));
    }
}

CComOperDemo::~CComOperDemo()
{
    for (SModule& module : m_aModules)
        module.m_Timer.Stop();
}

std::uint32_t CComOperDemo::Get(unsigned uiModule, TWireField<std::uint32_t> field) const
{
    return m_State.Get(field, SOperationState::eModules + uiModule * SAM::eSize);
}
float CComOperDemo::Get(unsigned uiModule, TWireField<float> field) const
{
    return m_State.Get(field, SOperationState::eModules + uiModule * SAM::eSize);
}
void CComOperDemo::Set(unsigned uiModule, TWireField<std::uint32_t> field, std::uint32_t ul)
{
    m_State.Set(field, ul, SOperationState::eModules + uiModule * SAM::eSize);
}
void CComOperDemo::Set(unsigned uiModule, TWireField<float> field, float f)
{
    m_State.Set(field, f, SOperationState::eModules + uiModule * SAM::eSize);
}

// A series starts running with its counters at 0.
void CComOperDemo::StartSeries(unsigned uiModule)
{
    Set(uiModule, SAM::culOperationStatus, SAM::eStatusRunning);
    Set(uiModule, SAM::culWaitingForRecut, 0u);
    Set(uiModule, SAM::culProgressCurrent, 0u);
    Set(uiModule, SAM::culElapsedTime, 0u);
    Set(uiModule, SAM::culDataPoints, 0u);
    Set(uiModule, SAM::culRepeatDataPoints, 0u);
    Set(uiModule, SAM::culCurrentDataPoints, 0u);
    Set(uiModule, SAM::culProgressValid, 1u);
}

float CComOperDemo::Word(unsigned uiModule, unsigned uiWord) const
{
    return m_aModules[uiModule].m_Calibration.Get(FloatWord(uiWord));
}
void CComOperDemo::SetWord(unsigned uiModule, unsigned uiWord, float f)
{
    m_aModules[uiModule].m_Calibration.Set(FloatWord(uiWord), f);
}
void CComOperDemo::SetWordNow(unsigned uiModule, unsigned uiWord)
{
    m_aModules[uiModule].m_Calibration.Set(WordU32(uiWord), Now());
}
void CComOperDemo::AddToWord(unsigned uiModule, unsigned uiWord, float f)
{
    SetWord(uiModule, uiWord, Word(uiModule, uiWord) + f);
}

// ---- channel 3: operations ----

void CComOperDemo::ReqOperState()
{
    for (unsigned ui = 0; ui < m_ulModules; ++ui)
        if (!m_aModules[ui].m_fPaused && Get(ui, SAM::culOperationStatus) == SAM::eStatusRunning)
            Step(ui);
    RcvOperState(m_State);
}

void CComOperDemo::Step(unsigned uiModule)
{
    SModule& module = m_aModules[uiModule];
    unsigned const m = uiModule;
    Set(m, SAM::culElapsedTime, Get(m, SAM::culElapsedTime) + 1);
    float const fValue = Get(m, SAM::cfEquilibrationValue);
    float const fTarget = Get(m, SAM::cfEquilibrationTarget);
    if (module.m_ulEquilibrationMode == SAM::eEquilibrationByRate)
    {
        if (fValue > fTarget)
        {
            Set(m, SAM::culEquilibrationMode, SAM::eEquilibrationByRate);
            Set(m, SAM::cfEquilibrationValue, fValue * 0.5f);
            return;
        }
        Set(m, SAM::culEquilibrationMode, SAM::eEquilibrationNone);
        Set(m, SAM::cfEquilibrationValue, 1.0f);
    }
    else
    {
        if (fTarget > fValue)
        {
            Set(m, SAM::culEquilibrationMode, SAM::eEquilibrationByInterval);
            Set(m, SAM::cfEquilibrationValue, fValue + 1.0f);
            return;
        }
        Set(m, SAM::culEquilibrationMode, SAM::eEquilibrationNone);
        Set(m, SAM::cfEquilibrationValue, 0.0f);
    }

    bool const fTwoSeries = module.m_ulMethod == 2;
    Set(m, SAM::culProgressCurrent, Get(m, SAM::culProgressCurrent) + 1);
    if (module.m_fRepeat && fTwoSeries)
        Set(m, SAM::culRepeatDataPoints, Get(m, SAM::culRepeatDataPoints) + 1);
    Set(m, SAM::culDataPoints, Get(m, SAM::culDataPoints) + 1);
    Set(m, SAM::culCurrentDataPoints, Get(m, SAM::culCurrentDataPoints) + 1);

    std::uint32_t const ulTotal = Get(m, SAM::culProgressTotal);
    bool const fSeriesDone = !module.m_fRepeat && Get(m, SAM::culProgressCurrent) >= ulTotal;
    if (fTwoSeries)
    {
        if (fSeriesDone)
        {
            module.m_fRepeat = true;
            module.m_fPaused = true;
            Set(m, SAM::culOperationStatus, SAM::eStatusRunning);
            Set(m, SAM::culWaitingForRecut, 1u);
        }
        if (module.m_fRepeat && Get(m, SAM::culRepeatDataPoints) >= ulTotal)
            Set(m, SAM::culOperationStatus, SAM::eStatusFinished);
    }
    else if (fSeriesDone)
    {
        Set(m, SAM::culOperationStatus, SAM::eStatusFinished);
        module.m_fRepeat = false;
    }
}

void CComOperDemo::StartTimed(unsigned uiModule)
{
    m_aModules[uiModule].m_Timer.Start(kulTimedStepMs);
}

void CComOperDemo::TimeExpired(unsigned uiModule)
{
    unsigned const m = uiModule;
    std::uint32_t const ulKind = Get(m, SAM::culOperationKind);
    if (ulKind != SAM::eKindZeroVolume && ulKind != SAM::eKindVolumeScale &&
        ulKind != SAM::eKindZeroPressure)
        return;
    Set(m, SAM::culElapsedTime, Get(m, SAM::culElapsedTime) + 1);
    Set(m, SAM::culWaiting, 1u);
    std::uint32_t const ulStep = Get(m, SAM::culStep);
    if (ulStep < SAM::eStepVenting)
    {
        Set(m, SAM::culStep, ulStep + 1);
        StartTimed(m);
        return;
    }
    if (Get(m, SAM::culStage) != SAM::eStageTerminating)
    {
        Set(m, SAM::culStage, SAM::eStageTerminating);
        StartTimed(m);
        return;
    }
    AddToWord(m, 0, 1.0f);
    AddToWord(m, 6, 1.0f);
    SetWordNow(m, 1);
    SetWordNow(m, 7);
    if (ulKind == SAM::eKindVolumeScale)
    {
        AddToWord(m, 6, 10.0f);
        SetWordNow(m, 7);
        AddToWord(m, 8, 1.0f);
        SetWordNow(m, 9);
    }
    Set(m, SAM::culOperationKind, SAM::eKindIdle);
    Set(m, SAM::culOperationStatus, SAM::eStatusFinished);
    Set(m, SAM::culWaiting, 0u);
}

void CComOperDemo::ZeroPressureGauge(signed char const& sbModule)
{
    unsigned const m = ModuleOf(sbModule);
    if (m >= eMaxModules)
        return;
    Set(m, SAM::culOperationKind, SAM::eKindZeroPressure);
    Set(m, SAM::culStage, SAM::eStageZeroing);
    Set(m, SAM::culStep, SAM::eStepFilling);
    Set(m, SAM::culOperationStatus, SAM::eStatusRunning);
    StartTimed(m);
}

bool CComOperDemo::StartVolumeCalibration(SStartAnalysis const& start, signed char sbModule,
                                          signed char sbCup, std::uint32_t ulKind)
{
    unsigned const m = ModuleOf(sbModule);
    unsigned const uiCup = static_cast<unsigned char>(sbCup);
    if (m >= eMaxModules || uiCup >= eCups)
        return false;
    SModule& module = m_aModules[m];
    module.m_fExcluded = start.Get(SStartAnalysis::culUseRunPrecision) != 0;
    module.m_ubCup = static_cast<std::uint8_t>(uiCup);
    unsigned const uiBase = 6 + 7 * uiCup;
    if (ulKind == SAM::eKindZeroVolume)
    {
        AddToWord(m, uiBase, 1.0f);
        SetWordNow(m, uiBase + 1);
    }
    else
    {
        AddToWord(m, uiBase + 2, 1.0f);
        SetWordNow(m, uiBase + 3);
    }
    Set(m, SAM::culOperationKind, ulKind);
    Set(m, SAM::culStage, SAM::eStageCycles);
    Set(m, SAM::culStep, SAM::eStepFilling);
    Set(m, SAM::culOperationStatus, SAM::eStatusRunning);
    Set(m, SAM::culElapsedTime, 0u);
    Set(m, SAM::culProgressCurrent, 0u);
    StartTimed(m);
    return true;
}

void CComOperDemo::CalibrateVolumeOffset(SStartAnalysis const& start, signed char const& sbModule,
                                         signed char const& sbArg)
{
    StartVolumeCalibration(start, sbModule, sbArg, SAM::eKindZeroVolume);
}

void CComOperDemo::CalibrateVolumeScale(SStartAnalysis const& start, float const& fValue,
                                        signed char const& sbModule, signed char const& sbArg)
{
    unsigned const m = ModuleOf(sbModule);
    unsigned const uiCup = static_cast<unsigned char>(sbArg);
    if (m >= eMaxModules || uiCup >= eCups)
        return;
    SetWord(m, 10 + 7 * uiCup, fValue);
    StartVolumeCalibration(start, sbModule, sbArg, SAM::eKindVolumeScale);
}

void CComOperDemo::StartAnalysis(SStartAnalysis const& start, signed char const& sbModule)
{
    unsigned const m = ModuleOf(sbModule);
    if (m >= eMaxModules || start.GetSampleCup() >= eCups)
        return;
    SModule& module = m_aModules[m];
    module.m_ulEquilibrationMode = start.Get(SStartAnalysis::culEndByInterval);
    module.m_fExcluded = start.Get(SStartAnalysis::culUseRunPrecision) != 0;
    module.m_fRepeat = false;
    module.m_fPaused = false;
    module.m_ulMethod = start.Get(SStartAnalysis::culMethod);
    module.m_ubCup = start.GetSampleCup();

    bool const fByRate = module.m_ulEquilibrationMode == SAM::eEquilibrationByRate;
    Set(m, SAM::culProgressTotal,
        static_cast<std::uint32_t>(start.Get(SStartAnalysis::clNumberOfCycles)));
    Set(m, SAM::culEquilibrationMode, SAM::eEquilibrationNone);
    Set(m, SAM::cfEquilibrationTarget,
        fByRate ? start.Get(SStartAnalysis::cfEquilibrationRate)
                : start.Get(SStartAnalysis::cfIntervalTime));
    Set(m, SAM::cfEquilibrationValue, fByRate ? 1.0f : 0.0f);
    Set(m, SAM::culPromptCounter, Get(m, SAM::culPromptCounter) + 1);
    StartSeries(m);
}

void CComOperDemo::Continue(signed char const& sbModule)
{
    unsigned const m = ModuleOf(sbModule);
    if (m >= eMaxModules || m_aModules[m].m_ulMethod != 2)
        return;
    m_aModules[m].m_fPaused = false;
    m_aModules[m].m_fRepeat = true;
    StartSeries(m);
}

void CComOperDemo::Cancel(signed char const& sbModule)
{
    unsigned const m = ModuleOf(sbModule);
    if (m >= eMaxModules)
        return;
    Set(m, SAM::culOperationKind, SAM::eKindIdle);
    Set(m, SAM::culOperationStatus, SAM::eStatusCancelled);
}

void CComOperDemo::DoneToIdle(signed char const& sbModule)
{
    unsigned const m = ModuleOf(sbModule);
    if (m >= eMaxModules)
        return;
    std::uint32_t const ulStatus = Get(m, SAM::culOperationStatus);
    if (ulStatus == SAM::eStatusFinished || ulStatus == SAM::eStatusCancelled)
        Set(m, SAM::culOperationStatus, SAM::eStatusIdle);
    Set(m, SAM::culProgressValid, 0u);
}

// ---- channel 3: calibration ----

void CComOperDemo::SendCalibrationOf(unsigned uiModule)
{
    RcvCalibration(m_aModules[uiModule].m_Calibration);
}

void CComOperDemo::ReqCalibration(signed char const& sbModule)
{
    unsigned const m = ModuleOf(sbModule);
    if (m < eMaxModules)
        SendCalibrationOf(m);
}

void CComOperDemo::SendCalibration(SCalibration const& calibration, signed char const& sbModule)
{
    unsigned const m = ModuleOf(sbModule);
    if (m < eMaxModules)
        m_aModules[m].m_Calibration = calibration;
}

void CComOperDemo::CalibrateTemperatureOffset(float const&, signed char const& sbModule)
{
    unsigned const m = ModuleOf(sbModule);
    if (m >= eMaxModules)
        return;
    AddToWord(m, 4, 1.0f);
    SetWordNow(m, 5);
    SendCalibrationOf(m);
}

void CComOperDemo::CalibratePressureScale(float const&, signed char const& sbModule)
{
    unsigned const m = ModuleOf(sbModule);
    if (m >= eMaxModules)
        return;
    AddToWord(m, 2, 1.0f);
    SetWordNow(m, 3);
    SendCalibrationOf(m);
}

void CComOperDemo::ResetPressureCalibration(signed char const& sbModule)
{
    unsigned const m = ModuleOf(sbModule);
    if (m >= eMaxModules)
        return;
    SCalibration& calibration = m_aModules[m].m_Calibration;
    calibration.Set(WordU32(0), 0x491B3A50u);
    calibration.Set(WordU32(1), 0u);
    calibration.Set(WordU32(2), 0x362BCC77u);
    calibration.Set(WordU32(3), 0u);
    SendCalibrationOf(m);
}

// ---- channel 3: data ----

float CComOperDemo::P2For(unsigned uiModule, ESeries eSeries, std::uint32_t ulK, float fP1) const
{
    double const dFixed = eSeries == eAnalysis ? 8 - X(ulK) : eSeries == eRepeat ? 7 - X(ulK) : 7.0;
    SModule const& module = m_aModules[uiModule];
    unsigned const uiBase = 6 + 7 * module.m_ubCup;
    float const fCell = Word(uiModule, uiBase);
    float const fExpansion = Word(uiModule, uiBase + 2);
    bool const fConstruction = module.m_ubCup == 0 && fCell == float(Cup0Cell(uiModule)) &&
                               fExpansion == float(Cup0Expansion(uiModule));
    if (fConstruction || !(fCell > 0) || !(fExpansion > 0) || !std::isfinite(fCell) ||
        !std::isfinite(fExpansion))
        return static_cast<float>(dFixed);

    double const dCell = fCell;
    double const dExpansion = fExpansion;
    double dVolume = 0;
    switch (eSeries)
    {
    case eAnalysis:
        dVolume = Fraction(uiModule, ulK, 8) * dCell;
        break;
    case eRepeat:
        dVolume = Fraction(uiModule, ulK, 7) * dCell;
        break;
    case eZeroVolume:
        break;
    case eScaleVolume:
    {
        double const dReference = Word(uiModule, uiBase + 4);
        dVolume =
            dReference > 0 && dReference < dCell ? dReference : Fraction(uiModule, ulK, 8) * dCell;
        break;
    }
    }
    // The pressure ratio that gives this volume; the sample leaves gas room in the cell, so
    // the ratio is finite and above 1.
    double const dRatio = CComInitDemo::IsReversed(uiModule) ? 1 + (dCell - dVolume) / dExpansion
                                                             : 1 + dExpansion / (dCell - dVolume);
    return static_cast<float>(fP1 / dRatio);
}

void CComOperDemo::SendReportSeries(signed char sbModule, ESeries eSeries)
{
    unsigned const m = ModuleOf(sbModule);
    if (m >= eMaxModules)
        return;
    bool const fExcluded = m_aModules[m].m_fExcluded;
    std::uint32_t const ulCount = fExcluded ? 10 : 5;
    TFloats f1(ulCount), f2(ulCount), f3(ulCount);
    TWords u(ulCount);
    TBytes b(ulCount);
    for (std::uint32_t k = 0; k < ulCount; ++k)
    {
        bool const fEarly = fExcluded && k < 5;
        f1[k] = static_cast<float>(fEarly ? 14.0 * (1 + 0.001 * (5.0 - k)) : 14.0);
        f2[k] = P2For(m, eSeries, k, f1[k]);
        f3[k] = 23.4f;
        u[k] = 20 * k;
        b[k] = fEarly ? 1 : 0;
    }
    if (eSeries == eZeroVolume)
        RcvZeroVolumeReportData(f1, f2, f3, u, b);
    else
        RcvScaleVolumeReportData(f1, f2, f3, u, b);
}

void CComOperDemo::ReqZeroVolumeReportData(signed char const& sbModule, signed char const&)
{
    SendReportSeries(sbModule, eZeroVolume);
}

void CComOperDemo::ReqScaleVolumeReportData(signed char const& sbModule, signed char const&)
{
    SendReportSeries(sbModule, eScaleVolume);
}

void CComOperDemo::SendCycleSeries(signed char sbModule, ESeries eSeries)
{
    unsigned const m = ModuleOf(sbModule);
    if (m >= eMaxModules)
        return;
    bool const fExcluded = eSeries == eAnalysis && m_aModules[m].m_fExcluded;
    std::uint32_t const n = Get(m, SAM::culProgressCurrent);
    TFloats f1(n), f2(n), f3(n);
    TWords u(n);
    TBytes b(n);
    for (std::uint32_t k = 0; k < n; ++k)
    {
        f1[k] = static_cast<float>(19.5 + X(k));
        f2[k] = P2For(m, eSeries, k, f1[k]);
        f3[k] = static_cast<float>(eSeries == eAnalysis ? 27 + 0.01 * k * (double(n) - k)
                                                        : 27 + 0.01 * k);
        u[k] = eSeries == eAnalysis ? 20 * k : 20 * k + 500;
        b[k] = fExcluded && k + 5 < n ? 1 : 0;
    }
    if (eSeries == eAnalysis)
        RcvAnalysisData(f1, f2, f3, u, b);
    else
        RcvRepeatData(f1, f2, f3, u, b);
}

void CComOperDemo::ReqAnalysisData(signed char const& sbModule)
{
    SendCycleSeries(sbModule, eAnalysis);
}

void CComOperDemo::ReqRepeatData(signed char const& sbModule)
{
    SendCycleSeries(sbModule, eRepeat);
}

void CComOperDemo::SendEquil(std::uint32_t ulCycle, signed char sbModule, std::uint32_t ulKind)
{
    if (ModuleOf(sbModule) >= eMaxModules)
        return;
    bool const fP1 = ulKind == 1;
    std::uint32_t const ulCount = fP1 ? 1000 : 2000;
    TFloats readings(ulCount);
    for (std::uint32_t ui = 0; ui < ulCount; ++ui)
        readings[ui] = static_cast<float>(fP1 ? 19.5 + X(ulCycle) + std::exp(-0.2 * ui)
                                              : 8 - X(ulCycle) + std::exp(-0.3 * ui));
    RcvEquilData(ulCycle, 20 * ulCycle, ulKind, readings);
}

void CComOperDemo::ReqP1EquilData(std::uint32_t const& ulCycle, signed char const& sbModule)
{
    SendEquil(ulCycle, sbModule, 1);
}

void CComOperDemo::ReqP2EquilData(std::uint32_t const& ulCycle, signed char const& sbModule)
{
    SendEquil(ulCycle, sbModule, 2);
}
