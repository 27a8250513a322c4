// CAnalyzer: the measuring engine of one analysis module. The module's control process
// builds exactly one, next to the module's console and dispatcher, and every measurement of
// the module runs through it: analyses (purges, then measuring cycles of fill, P1, expansion,
// P2, vent and temperature until the cycle count or the run precision is met), the volume
// calibrations and the pressure zeroing, the progress and result screens, and the review of
// the last data set. It reaches the module only through the module proxy, and publishes what
// it does into the slot's shared analysis records, which the console process reads for the
// desktop program without a lock (every field one store).
//
// Ownership: the proxy, the shared records, the log handler and the report dispatch are
// borrowed and outlive the analyzer; the current and the previous data set are owned. One
// thread; every timed step spends its time in Wait, which watches the keys.
//
// Every sequence returns true to go on and false when it failed or the operator cancelled;
// a failure has been shown and logged where it happened, and callers only unwind.
#pragma once

#include "amcontrolbase.h"
#include "analysisparameters.h"
#include "analyzerconsole.h"
#include "calibrationcalculator.h"
#include "collecteddata.h"
#include "comchannels.h"
#include "loghandler.h"
#include "numdist.h"
#include "operation.h"
#include "reportdispatch.h"
#include "sharedanalysisinfo.h"
#include "sysroot.h"
#include "timer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

// The step of a sequence, shown at the right of the progress line.
namespace NAction
{
enum EAction : std::int32_t
{
    eActionFill = 1400,
    eActionWait = 1401,
    eActionEquilibrate = 1402, // zeroing and venting, no data
    eActionEquilibrateP1 = 1403,
    eActionEquilibrateP2 = 1404,
    eActionReports = 1405
};
} // namespace NAction

class CAnalyzer
{
public:
    // The sequences name the steps unqualified.
    using enum NAction::EAction;

    enum EPhase : std::int32_t
    {
        ePhaseInitialization = 1300,
        ePhasePurge = 1301,
        ePhaseCycle = 1302,
        ePhaseTerminated = 1303,
        ePhaseZero = 1304
    };

    // What the analyzer sends to the log handler.
    enum ELogCode : std::uint16_t
    {
        eLogFillFailure = 1,
        eLogOverrange = 2,
        eLogUnderrange = 3,
        eLogEquilibrationFailure = 4,
        eLogPowerFailure = 5,
        eLogSampleBelowTenPercent = 6,
        eLogStandardBelowTenPercent = 8,
        eLogValveFailure = 9,
        eLogCalibrationUnreadable = 10,
        eLogCalibrationRefused = 11,
        eLogNone = 0xFFFF // nothing is logged
    };

    // Bytes of the operation-state image that the analyzer writes.
    enum EStateOffset : unsigned
    {
        eStateKind = 0,
        eStateStage = 4,
        eStateStep = 8,
        eStateWaiting = 12,
        eStateElapsed = 16,
        eStateResult = 20,
        eStateDensity = 24,
        eStateDensityDeviation = 28,
        eStateProgress = 32,
        eStateProgressNumber = 36,
        eStateProgressTotal = 40,
        eStateEquilibrationMode = 44,
        eStateEquilibrationValue = 48,
        eStateEquilibrationTarget = 52,
        eStatePromptCounter = 80,
        eStatePromptShown = 84
    };

    enum EStage : std::uint8_t
    {
        eStageZeroing = 0,
        eStagePurge = 1,
        eStageCycle = 2,
        eStageTerminating = 3
    };

    enum EStep : std::uint8_t
    {
        eStepFilling = 0,
        eStepP1 = 1,
        eStepP2 = 2,
        eStepVenting = 3,
        eStepZeroing = 4
    };

    static constexpr double cdFillAim = 0.9995;
    static constexpr double cdFillTimeLimit = 300.0; // s
    static constexpr double cdBypassThreshold = 0.3; // psig
    static constexpr int ciMaxReadings = 999;
    static constexpr int ciSmootherPoints = 9;

    CAnalyzer(CAMControlBase* pModule, SSharedAnalysisInfo* pCurrent, SSharedAnalysisInfo* pOffset,
              SSharedAnalysisInfo* pScale, ILogHandler* pLogHandler);
    ~CAnalyzer();
    CAnalyzer(CAnalyzer const&) = delete;
    CAnalyzer& operator=(CAnalyzer const&) = delete;

    // Where the options and data files are kept (the settings' root unless given).
    void SetRoot(CSysRoot root) { m_Root = std::move(root); }
    void SetReportDispatch(CReportDispatch* pReports) { m_pReports = pReports; }

    // Start-up: the module's options file, the calibration set-up's nominal volumes and
    // plumbing, and the two newest data sets of the module's data folder.
    void LoadDataSetsFromDisk();

    // ---- Module access
    EValveState GetValveState(EValve eValve) const;
    bool HasBypassValve() const;
    void ToggleValve(EValve eValve);
    void AveragePressures(bool fOn);
    double GetMaximumPressure() const;
    bool IsPressureOutOfRange(double dPressure) const;
    bool IsPressureOutOfRange() const;
    bool IsTemperatureOutOfRange() const;
    void ShowValveStates(CAnalyzerConsole& console);
    void SetOperation(NOperation::EOperation eOperation);
    static NNamedValues::EValue GetContext(std::int32_t iOperation);
    NNamedValues::EValue GetContext() const { return GetContext(m_eOperation); }
    static NNamedValues::EValue GetErrorCategory(std::int32_t iOperation);
    // The console's short name of the operation ("Anls", "Cal1", ...).
    static NNamedValues::EValue GetOperationName(std::int32_t iOperation);
    void CondOpenBypassValve(double dPressure, NAction::EAction eAction);

    // ---- Waiting and keys
    bool Wait(CAnalyzerConsole& console, CTimer& timer);
    bool Wait(CAnalyzerConsole& console, double dSeconds);
    void WaitAndUpdateValves(CAnalyzerConsole& console, double dSeconds);
    bool Prompt(CAnalyzerConsole& console, NNamedValues::EValue eText);
    void ShowError(CAnalyzerConsole& console, NNamedValues::EValue eCode, std::uint16_t uiLog);

    // ---- Analysis sequence
    void Analyze(CAnalyzerConsole& console);
    bool RunAnalysis(CAnalyzerConsole& console, NOperation::EOperation eOperation);
    bool Prepare(CAnalyzerConsole& console);
    void Initialize(CAnalyzerConsole& console);
    bool Purge(CAnalyzerConsole& console);
    bool Fill(CAnalyzerConsole& console, double dTarget, bool fReversed);
    bool CheckFillTime(CAnalyzerConsole& console, CTimer& fillTimer);
    bool CheckForPressureDrop(CAnalyzerConsole& console, double dTarget, CTimer& fillTimer);
    bool Equilibrate(CAnalyzerConsole& console, NAction::EAction eAction,
                     double* pdSmoothed = nullptr);
    bool Run(CAnalyzerConsole& console, bool fUnused);
    double FillPressure() const;
    void AddDataPoint(double dP1, double dP2, double dTemperature, CTimeInterval elapsed);
    bool ZeroPressureTransducer(CAnalyzerConsole& console, bool fPermanent);
    bool Vent(CAnalyzerConsole& console);
    bool IsAnalysisComplete() const;
    void Terminate(CAnalyzerConsole& console);
    void ReleasePressure(CAnalyzerConsole& console, double dSeconds, bool fWaitForOperator);

    // ---- Calibrations
    void ZeroVolume(CAnalyzerConsole& console);
    void CalibrateVolumeScale(CAnalyzerConsole& console);
    void Calibrate(CAnalyzerConsole& console);
    void ZeroPressure(CAnalyzerConsole& console);
    void UpdateVolumeCalibration();
    void LoadVolumeCalibration(SCalibrationDataSetup& group);
    void SaveVolumeCalibration(SCalibrationDataSetup& group);
    void SetNominalCellVolumes(int iNominalVolume);
    // The module's plumbing and the set-up's, which the next run's formula follows.
    void SetReversePlumbed(bool fReversed);
    // The desktop program's calibration: the module first; a record it refuses leaves the
    // set-up and the options file as they were.
    void SetAMCalibration(SCalibrationData const& sData);
    // The desktop program's start record, applied to the parameters, the set-up's analysis
    // and report options and the shared equilibration rings; the record is taken as sent.
    void SetFrontEndAnalysisParameters(CComOperTypes::SStartAnalysis const& sStart);
    // 0, 1 or 2 becomes the parameters' insert; any other value changes nothing.
    void SetInsert(unsigned char ubInsert);
    void SetReferenceVolume(float fVolume, int iInsert);
    bool SetCalibrationTemperature(double dTemperature);
    DPressure GetCalibrationPressure();
    bool SetCalibrationPressure(DPressure const& pressure);
    // Start-up: finds the calibration of the module that is attached; false only when
    // nothing could be read and the pressure calibration was reset instead.
    bool LoadCalibrationData(CAnalyzerConsole& console);
    NNamedValues::EValue IsNewAM(CAnalyzerConsole& console, std::string const& sSerialNumber,
                                 std::string const& sLinked);
    // The module takes this serial number; the options file is saved under it.
    void SetSerialNumber(std::string const& sSerialNumber);

    // ---- Progress, results and review
    static void FormatProgress(std::ostream& os, int n, int iTotal, bool fAddOne);
    static void FormatAction(std::ostream& os, NAction::EAction eAction, int n);
    static std::string FormatPressureReading(std::string const& sOperationName,
                                             NAction::EAction eAction, DPressure const& pressure);
    static std::string FormatResult(NNamedValues::EValue eLabel,
                                    TFormattedValue<double> const& value, int iIndex);
    void ShowRealtimeMessage(CAnalyzerConsole& console, NAction::EAction eAction, int n);
    void ShowResult(CAnalyzerConsole& console);
    void ShowCycleResult(CAnalyzerConsole& console);
    void ShowZeroVolumeResult(CAnalyzerConsole& console);
    void ShowCalibrationResult(CAnalyzerConsole& console);
    bool WarnIfNoData();
    bool WarnIfNoStandardDeviation();
    void Review(CAnalyzerConsole& console);
    void ReviewAnalysisData(CAnalyzerConsole& console);
    void ReviewZeroVolumeData(CAnalyzerConsole& console);
    void ReviewCalibrationData(CAnalyzerConsole& console);
    bool ReviewCycleResults(CAnalyzerConsole& console, CCollectedData& data,
                            SAnalysisParameters& newParameters,
                            SAnalysisParameters const& oldParameters,
                            CNumVector<bool> const& vOldExcluded);
    double GetOpenCellPercent() const;

    // ---- Report dispatch (handed to the report dispatch when there is one)
    bool HasDataToReport() const;
    void PrintHTMLReport(bool fNewFile) const;
    void Print(CAnalyzerConsole& console);
    void Transmit(CAnalyzerConsole& console);
    void SendEMailReport(CAnalyzerConsole& console);

    // ---- State
    NOperation::EOperation GetOperation() const { return m_eOperation; }
    EPhase GetPhase() const { return m_ePhase; }
    int GetPurgeCounter() const { return m_iPurgeCounter; }
    CCollectedData* GetCurrentData() const { return m_pCurrentData.get(); }
    CCollectedData* GetPreviousData() const { return m_pPreviousData.get(); }
    SAnalysisParameters& GetParameters() { return m_Parameters; }
    CNumDistribution const& GetOffsetStatistics() const { return m_OffsetStatistics; }
    CAMControlBase* GetModule() const { return m_pModule; }
    SSharedAnalysisInfo* GetSharedRecord() const { return m_pCurrent; }
    // The name the module's files go by: its serial number, unless another module of the
    // chain already uses that number's files.
    std::string GetStorageName() const;
    // The module stopped answering during the running operation.
    bool HasLostModule() const { return m_fModuleLost; }

private:
    // The idle reset of the operation-state image, with the data set's operation 1100.
    void IdleReset();
    void SetStateByte(unsigned uiOffset, std::uint8_t ub);
    void SetStateWord(unsigned uiOffset, std::uint32_t ul);
    void SetStateFloat(unsigned uiOffset, float f);
    std::uint32_t GetStateWord(unsigned uiOffset) const;
    void SetStage(EStage eStage) { SetStateByte(eStateStage, eStage); }
    void SetStep(EStep eStep) { SetStateByte(eStateStep, eStep); }
    // The module answers; when it stopped, the operation's error is shown once.
    bool CheckModule(CAnalyzerConsole& console);
    bool ModuleLost(CAnalyzerConsole& console);
    // The averaged pressure of a reading a step takes: one the module gave after the one
    // before; false when none comes (the module is lost).
    bool ReadNewPressure(CAnalyzerConsole& console, double& dPressure);
    // Whether the two pressures of a cycle can come from gas in this cell: the expansion
    // lowered the pressure and left some, and the gas did not seem to fill more than a
    // second cell.
    bool IsPossibleCycle(double dP1, double dP2) const;
    bool SaveOptions() const;
    std::unique_ptr<CCollectedData> MakeDataSet(CCollectedData::EAnalysisType eType) const;
    CCalibrationCalculator MakeCalibrationCalculator() const;
    void AdoptParameters(CCollectedData& data, SAnalysisParameters const& p);
    void StartDisplayValues(CAnalyzerConsole& console, std::string const& sLine1,
                            std::string const& sLine2);
    bool EditParameter(CAnalyzerConsole& console, NNamedValues::EValue eLabel,
                       TFormattedValue<std::string>& value, SAnalysisParameters& newParameters,
                       SAnalysisParameters const& oldParameters, bool fDisplayOnly);
    bool EditParameter(CAnalyzerConsole& console, NNamedValues::EValue eLabel,
                       TFormattedValue<double>& value, SAnalysisParameters& newParameters,
                       SAnalysisParameters const& oldParameters, bool fDisplayOnly);
    bool EditParameter(CAnalyzerConsole& console, NNamedValues::EValue eLabel, std::int32_t& eCup,
                       SAnalysisParameters& newParameters,
                       SAnalysisParameters const& oldParameters);
    // What a review step's ending key does to the data set; true to go on.
    bool ActOnReviewKey(int iKey, SAnalysisParameters const& newParameters,
                        SAnalysisParameters const& oldParameters);
    // The cycles of a calibration review; true to start the dialogue again.
    bool ReviewCalibrationCycles(CAnalyzerConsole& console, CCalibrationCalculator& calculator,
                                 bool fExpansion, SAnalysisParameters& newParameters,
                                 SAnalysisParameters const& oldParameters);

    CAMControlBase* m_pModule;
    SSharedAnalysisInfo* m_pCurrent;
    SSharedAnalysisInfo* m_pOffset;
    SSharedAnalysisInfo* m_pScale;
    ILogHandler* m_pLogHandler;
    CReportDispatch* m_pReports = nullptr;
    NOperation::EOperation m_eOperation = NOperation::eNone;
    EPhase m_ePhase = ePhaseTerminated;
    int m_iPurgeCounter = 0;
    CTimeTimer m_AnalysisClock;
    std::unique_ptr<CCollectedData> m_pCurrentData;
    std::unique_ptr<CCollectedData> m_pPreviousData;
    CNumDistribution m_OffsetStatistics;
    SAnalysisParameters m_Parameters;
    std::optional<CSysRoot> m_Root;
    bool m_fModuleLost = false;
};

// The bracket of an equilibration over a shared analysis record: the module averages its
// pressures, and the record shows no equilibration figures (display mode 2), from the
// constructor; the destructor stops the averaging and clears the figures again. It keeps
// whether the "end by" choice is a fixed interval (401). Without a record only the module
// is switched.
class CEquilStatus
{
public:
    CEquilStatus(CAMControlBase& module, NNamedValues::EValue eEndBy, SSharedAnalysisInfo* pRecord);
    ~CEquilStatus();
    CEquilStatus(CEquilStatus const&) = delete;
    CEquilStatus& operator=(CEquilStatus const&) = delete;

    bool IsFixedInterval() const { return m_fFixedInterval; }

private:
    void ShowNoEquilibration() const;

    CAMControlBase& m_Module;
    SSharedAnalysisInfo* m_pRecord;
    bool m_fFixedInterval;
};
