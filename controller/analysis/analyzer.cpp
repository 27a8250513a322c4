#include "analyzer.h"

#include "calcdensora.h"
#include "directory.h"
#include "messagequeue.h"
#include "namedvalues.h"
#include "numsmoothsg.h"
#include "setupoptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>

namespace
{
std::string Text(std::int32_t iCode)
{
    return NNamedValues::String(NNamedValues::EValue(iCode), NNamedValues::eSetupLanguage)
        .GetStringPtr();
}

SSetupOptions& Setup()
{
    return *SSetupOptions::Instance();
}

SAnalysisParametersSetup& AnalysisSetup()
{
    return Setup().m_AnalysisParameters;
}

SCalibrationDataSetup& CalibrationSetup()
{
    return Setup().m_CalibrationData;
}

bool IsYes(TChoice const& choice)
{
    return choice.GetValue() == NNamedValues::eYes;
}

void Queue(CMessageQueue::EQueue eQueue, CMessage const& message)
{
    CMessageQueue::Instance().m_aQueues[eQueue].push_back(message);
}

std::string BaseName(std::string const& sPath)
{
    std::size_t const i = sPath.rfind('/');
    return i == std::string::npos ? sPath : sPath.substr(i + 1);
}
} // namespace

CAnalyzer::CAnalyzer(CAMControlBase* pModule, SSharedAnalysisInfo* pCurrent,
                     SSharedAnalysisInfo* pOffset, SSharedAnalysisInfo* pScale,
                     ILogHandler* pLogHandler)
    : m_pModule(pModule), m_pCurrent(pCurrent), m_pOffset(pOffset), m_pScale(pScale),
      m_pLogHandler(pLogHandler)
{
    m_AnalysisClock.Reset();
}

CAnalyzer::~CAnalyzer() = default;

// ---- The operation-state image: every field one store, for the reader without a lock

void CAnalyzer::SetStateByte(unsigned uiOffset, std::uint8_t ub)
{
    // The byte and its three padding bytes, as one word.
    SetStateWord(uiOffset, ub);
}

void CAnalyzer::SetStateWord(unsigned uiOffset, std::uint32_t ul)
{
    if (!m_pCurrent)
        return;
    unsigned char ab[4] = {static_cast<unsigned char>(ul), static_cast<unsigned char>(ul >> 8),
                           static_cast<unsigned char>(ul >> 16),
                           static_cast<unsigned char>(ul >> 24)};
    std::memcpy(m_pCurrent->m_sState.m_aubBytes + uiOffset, ab, 4);
}

void CAnalyzer::SetStateFloat(unsigned uiOffset, float f)
{
    std::uint32_t ul;
    std::memcpy(&ul, &f, 4);
    SetStateWord(uiOffset, ul);
}

std::uint32_t CAnalyzer::GetStateWord(unsigned uiOffset) const
{
    if (!m_pCurrent)
        return 0;
    unsigned char const* pub = m_pCurrent->m_sState.m_aubBytes + uiOffset;
    return std::uint32_t(pub[0]) | std::uint32_t(pub[1]) << 8 | std::uint32_t(pub[2]) << 16 |
           std::uint32_t(pub[3]) << 24;
}

CEquilStatus::CEquilStatus(CAMControlBase& module, NNamedValues::EValue eEndBy,
                           SSharedAnalysisInfo* pRecord)
    : m_Module(module), m_pRecord(pRecord), m_fFixedInterval(eEndBy == 401)
{
    m_Module.AveragePressures(true);
    ShowNoEquilibration();
}

CEquilStatus::~CEquilStatus()
{
    m_Module.AveragePressures(false);
    ShowNoEquilibration();
}

void CEquilStatus::ShowNoEquilibration() const
{
    if (!m_pRecord)
        return;
    // The mode byte and its three padding bytes, as the analyzer's state writes do.
    unsigned char const ab[4] = {2, 0, 0, 0};
    std::memcpy(m_pRecord->m_sState.m_aubBytes + CAnalyzer::eStateEquilibrationMode, ab, 4);
}

void CAnalyzer::IdleReset()
{
    SetOperation(NOperation::eNone);
}

// ---- Start-up

std::string CAnalyzer::GetStorageName() const
{
    return m_pModule ? m_pModule->GetStorageName() : std::string();
}

bool CAnalyzer::SaveOptions() const
{
    std::string const sName = GetStorageName();
    if (m_Root)
        return Setup().Save(NConstants::szModel, sName, 0, *m_Root);
    return Setup().Save(NConstants::szModel, sName, 0);
}

void CAnalyzer::LoadDataSetsFromDisk()
{
    std::string const sName = GetStorageName();
    std::string const sNotice = m_pModule->GetStorageNotice();
    if (!sNotice.empty())
    {
        // A second module with the shared serial number: its files go by a name of its own.
        std::fprintf(stderr, "%s\n", sNotice.c_str());
        Queue(CMessageQueue::eQueueError,
              CMessage("SN " + TrimSpaces(m_pModule->GetSerialNumber(false)) + " shared",
                       "files as " + sName));
    }
    std::string sProblem;
    if (!Setup().Load(NConstants::szModel, sName, m_Root ? *m_Root : CSysRoot(), &sProblem) &&
        !sProblem.empty())
        std::fprintf(stderr, "Unit %d: options file: %s\n", m_pModule->GetUnitNumber(),
                     sProblem.c_str());
    SCalibrationDataSetup& group = CalibrationSetup();
    // The module's own volume calibration stands over what the options file held; only
    // volumes it leaves at 0 take the nominal ones.
    LoadVolumeCalibration(group);
    int const iChamber = m_pModule->GetChamberVolume();
    group.ResetNominalVolumes(iChamber, false);
    int const iReversed = m_pModule->IsReversePlumbed();
    if (iReversed == 2)
    {
        // A module's first start: the volumes are computed with the plumbing it is given,
        // whatever the options file held.
        bool const fReversed = group.DefaultReversedPlumbing();
        m_pModule->SetReversePlumbed(fReversed);
        group.m_fReversedPlumbing = fReversed;
    }
    else
        group.m_fReversedPlumbing = iReversed == 1;
    group.ResetNominalVolumes(iChamber, false);
    SaveOptions();

    m_pCurrentData = MakeDataSet(CCollectedData::eAnalysis);
    m_pCurrentData->m_nChamberVolume = 10;
    m_pPreviousData = MakeDataSet(CCollectedData::eAnalysis);
    m_pPreviousData->m_nChamberVolume = 10;
    m_pCurrentData->LoadDataFile(0);
    m_pPreviousData->LoadDataFile(1);
}

std::unique_ptr<CCollectedData> CAnalyzer::MakeDataSet(CCollectedData::EAnalysisType eType) const
{
    auto pData =
        std::make_unique<CCollectedData>(NConstants::szModel, m_pModule->GetSerialNumber(false),
                                         m_pModule->GetChamberVolume(), eType);
    std::string const sName = GetStorageName();
    if (sName != TrimSpaces(pData->m_sSerialNumber))
        pData->SetFolderName(sName);
    if (m_Root)
        pData->SetRoot(*m_Root);
    return pData;
}

// ---- Module access

EValveState CAnalyzer::GetValveState(EValve eValve) const
{
    if (eValve == SAMStatus::eValveBypass && !HasBypassValve())
        return eValveClosed;
    return m_pModule->GetValveState(eValve);
}

bool CAnalyzer::HasBypassValve() const
{
    return CalibrationSetup().HasLargeCell() || m_pModule->IsHighPressure();
}

void CAnalyzer::ToggleValve(EValve eValve)
{
    if (m_pModule->IsOpen(eValve))
        m_pModule->CloseValve(eValve, false);
    else
        m_pModule->OpenValve(eValve, false);
}

void CAnalyzer::AveragePressures(bool fOn)
{
    m_pModule->AveragePressures(fOn);
}

double CAnalyzer::GetMaximumPressure() const
{
    return m_pModule->IsHighPressure() ? 520.0 : 20.5;
}

bool CAnalyzer::IsPressureOutOfRange(double dPressure) const
{
    // A reading that is no number is no pressure the cell can take either.
    return !(dPressure <= GetMaximumPressure());
}

bool CAnalyzer::IsPressureOutOfRange() const
{
    return IsPressureOutOfRange(m_pModule->GetPressure(false));
}

bool CAnalyzer::IsTemperatureOutOfRange() const
{
    return m_pModule->GetTemperature() > 99.9;
}

void CAnalyzer::ShowValveStates(CAnalyzerConsole& console)
{
    console.SetValveLine(
        GetValveState(SAMStatus::eValveFill), GetValveState(SAMStatus::eValveExpansion),
        GetValveState(SAMStatus::eValveVent), GetValveState(SAMStatus::eValveBypass));
}

void CAnalyzer::SetOperation(NOperation::EOperation eOperation)
{
    if (m_pCurrentData)
        m_pCurrentData->m_eOperation = eOperation;
    m_eOperation = eOperation;
    if (m_pCurrent)
        m_pCurrent->m_eOperation = eOperation;
    switch (eOperation)
    {
    case NOperation::eAnalysis:
    case NOperation::eRepeatAnalysis:
        SetStateWord(eStateKind, 0);
        break;
    case NOperation::eOffsetCalibration:
        SetStateWord(eStateKind, 1);
        break;
    case NOperation::eScaleCalibration:
        SetStateWord(eStateKind, 2);
        break;
    case NOperation::eZeroPressure:
        SetStateWord(eStateKind, 4);
        break;
    case NOperation::eNone:
        SetStateWord(eStateKind, 5);
        SetStateWord(eStateWaiting, 0);
        SetStateWord(eStateResult, 0);
        SetStateWord(eStateProgress, 0);
        SetStateWord(eStateEquilibrationMode, 2);
        break;
    default:
        break;
    }
}

NNamedValues::EValue CAnalyzer::GetContext(std::int32_t iOperation)
{
    switch (iOperation)
    {
    case NOperation::eAnalysis:
    case NOperation::eRepeatAnalysis:
        return NNamedValues::EValue(1200);
    case NOperation::eOffsetCalibration:
    case NOperation::eScaleCalibration:
        return NNamedValues::EValue(1203);
    case NOperation::eZeroPressure:
        return NNamedValues::EValue(1205);
    default:
        return NNamedValues::EValue(704);
    }
}

NNamedValues::EValue CAnalyzer::GetErrorCategory(std::int32_t iOperation)
{
    switch (iOperation)
    {
    case NOperation::eAnalysis:
    case NOperation::eRepeatAnalysis:
        return NNamedValues::EValue(3708);
    case NOperation::eOffsetCalibration:
        return NNamedValues::EValue(3709);
    case NOperation::eScaleCalibration:
        return NNamedValues::EValue(3710);
    case NOperation::eZeroPressure:
        return NNamedValues::EValue(3711);
    default:
        return NNamedValues::EValue(704);
    }
}

NNamedValues::EValue CAnalyzer::GetOperationName(std::int32_t iOperation)
{
    if (iOperation < NOperation::eNone || iOperation > NOperation::eRepeatAnalysis)
        return NNamedValues::EValue(NOperation::eNone);
    return NNamedValues::EValue(iOperation);
}

void CAnalyzer::CondOpenBypassValve(double dPressure, NAction::EAction eAction)
{
    if (m_pModule->IsOpen(SAMStatus::eValveBypass) || !HasBypassValve())
        return;
    double dReference = 0.0;
    if (eAction == eActionEquilibrate)
        dReference = 0.0;
    else if (eAction == eActionEquilibrateP2 && m_pCurrentData && m_pCurrentData->m_nCycles >= 1)
        dReference = m_pCurrentData->P2(-1);
    else
        return;
    if (dPressure - dReference < cdBypassThreshold)
        m_pModule->OpenValve(SAMStatus::eValveBypass, false);
}

// ---- Waiting and keys

bool CAnalyzer::CheckModule(CAnalyzerConsole& console)
{
    if (m_fModuleLost)
        return false;
    if (m_pModule->IsAnswering())
        return true;
    return ModuleLost(console);
}

bool CAnalyzer::ModuleLost(CAnalyzerConsole& console)
{
    if (m_fModuleLost)
        return false;
    m_fModuleLost = true;
    std::fprintf(stderr, "Unit %d: the module stopped answering; the operation ends\n",
                 m_pModule->GetUnitNumber());
    ShowError(console, NNamedValues::EValue(4104), eLogNone);
    return false;
}

bool CAnalyzer::Wait(CAnalyzerConsole& console, CTimer& timer)
{
    for (;;)
    {
        if (timer.IsExpired())
            return true;
        SetStateWord(eStateElapsed, m_AnalysisClock.Elapsed() / 1000);
        SetStateByte(eStateWaiting, 1);
        timer.Sleep();
        // A module that stopped answering ends the step as a cancel would, so that every
        // sequence unwinds instead of waiting on values that no longer change.
        if (!CheckModule(console))
            return false;
        EKeyCode const eKey = console.GetKey();
        switch (eKey)
        {
        case eKeyTransmit:
        case eKeyPrint:
            if (HasDataToReport())
            {
                if (eKey == eKeyTransmit)
                    Transmit(console);
                else
                    Print(console);
            }
            else
                console.SetMessageAndWait(CError(NNamedValues::EValue(3704),
                                                 NNamedValues::EValue(4011), std::string(), false));
            break;
        case eKeyEscape:
            if (m_ePhase == ePhaseTerminated)
                return false;
            if (console.ConfirmCancelOperation(GetContext()))
                return false;
            break;
        case eKeyNone:
            break;
        default:
            console.Beep(1);
            break;
        }
    }
}

bool CAnalyzer::Wait(CAnalyzerConsole& console, double dSeconds)
{
    CTimer timer(dSeconds, 0.1, 0.0);
    return Wait(console, timer);
}

void CAnalyzer::WaitAndUpdateValves(CAnalyzerConsole& console, double dSeconds)
{
    CTimer timer(dSeconds, 0.2, 0.0);
    while (!timer.IsExpired())
    {
        ShowValveStates(console);
        timer.Sleep();
    }
}

bool CAnalyzer::Prompt(CAnalyzerConsole& console, NNamedValues::EValue eText)
{
    if (!console.IsRemote())
        m_pModule->SetBusyLEDState(eLEDFlash);
    for (;;)
    {
        int const iKey = console.ConfirmStartOperation(GetContext(), Text(eText));
        if (iKey != eKeyDone)
            return iKey != eKeyEscape;
        console.Beep(1);
    }
}

void CAnalyzer::ShowError(CAnalyzerConsole& console, NNamedValues::EValue eCode,
                          std::uint16_t uiLog)
{
    if (uiLog != eLogNone && m_pLogHandler)
        m_pLogHandler->SendLogMessage(uiLog);
    std::string sDetail;
    switch (m_eOperation)
    {
    case NOperation::eAnalysis:
    case NOperation::eOffsetCalibration:
    case NOperation::eScaleCalibration:
    {
        std::ostringstream os;
        FormatProgress(os, m_pCurrentData ? std::max(m_pCurrentData->m_nCycles, 0) : 0,
                       AnalysisSetup().m_tCycleCount.GetValue(), false);
        sDetail = os.str() + " " + Text(4010);
        break;
    }
    default:
        break;
    }
    CError const error(GetErrorCategory(m_eOperation), eCode, sDetail, true);
    Queue(CMessageQueue::eQueueError, error);
    console.SetMessageAndWait(error);
}

// ---- Analysis sequence

void CAnalyzer::Analyze(CAnalyzerConsole& console)
{
    SAnalysisParametersSetup& setup = AnalysisSetup();
    switch (static_cast<std::int32_t>(setup.m_tAnalysisMethod.GetValue()))
    {
    case NAnalysisMethod::eCellFractureTest:
        setup.m_tCycleCount.SetValue(3);
        break;
    case NAnalysisMethod::eCompressibilityTest:
    {
        double const dIncrement = m_Parameters.m_tPressureIncrement.GetValue();
        if (dIncrement == 0.0)
            setup.m_tCycleCount.SetValue(1);
        else
        {
            double const dCycles = std::ceil((m_Parameters.m_tFinalPressure.GetValue() -
                                              m_Parameters.m_tInitialPressure.GetValue()) /
                                             dIncrement) +
                                   1;
            // Kept within what a run can hold: a count that is no number or beyond the
            // shared record's cycles cannot be converted, let alone run.
            double const dLimit = SSharedCollectedData::eMaxCycles;
            setup.m_tCycleCount.SetValue(
                std::isnan(dCycles) ? 1 : static_cast<int>(std::clamp(dCycles, -dLimit, dLimit)));
        }
        break;
    }
    default:
        break;
    }

    if (!RunAnalysis(console, NOperation::eAnalysis))
    {
        IdleReset();
        return;
    }
    if (!m_pCurrentData || m_pCurrentData->AnalysisMethod() != NAnalysisMethod::eCorrByRecutting)
    {
        m_Parameters.SetDefaults();
        return;
    }
    SetStateWord(eStatePromptCounter, GetStateWord(eStatePromptCounter) + 1);
    SetStateByte(eStatePromptShown, 1);
    bool const fAccepted = Prompt(console, NNamedValues::EValue(3905));
    SetStateWord(eStatePromptCounter, GetStateWord(eStatePromptCounter) + 1);
    SetStateByte(eStatePromptShown, 0);
    if (fAccepted && RunAnalysis(console, NOperation::eRepeatAnalysis))
    {
        m_Parameters.SetDefaults();
        return;
    }
    IdleReset();
}

bool CAnalyzer::RunAnalysis(CAnalyzerConsole& console, NOperation::EOperation eOperation)
{
    m_fModuleLost = false;
    SetOperation(eOperation);
    if (!console.IsRemote())
        m_pModule->SetBusyLEDState(eLEDOn);
    if (Prepare(console))
    {
        for (;;)
        {
            if (IsAnalysisComplete())
            {
                Terminate(console);
                return true;
            }
            if (!ZeroPressureTransducer(console, false) || !Run(console, false))
                break;
            ShowResult(console);
        }
    }
    Terminate(console);
    return false;
}

bool CAnalyzer::Prepare(CAnalyzerConsole& console)
{
    Initialize(console);
    int nPurges = 0;
    for (int i = 0; i < AnalysisSetup().m_tPurgeCount.GetValue(); ++i)
    {
        if (!Purge(console))
            return false;
        ++nPurges;
    }
    if (nPurges > 0 && !HasBypassValve() && m_pCurrentData)
    {
        int const iMethod = m_pCurrentData->AnalysisMethod();
        if (iMethod != NAnalysisMethod::eCompressibilityTest &&
            iMethod != NAnalysisMethod::eCellFractureTest)
        {
            m_pCurrentData->DoDummyRun();
            if (!ZeroPressureTransducer(console, false))
                return false;
            return Run(console, false);
        }
    }
    return true;
}

void CAnalyzer::Initialize(CAnalyzerConsole& console)
{
    m_iPurgeCounter = 0;
    m_ePhase = ePhaseInitialization;
    ShowRealtimeMessage(console, eActionReports, 0);
    CCollectedData::EAnalysisType eType = CCollectedData::eAnalysis;
    switch (m_eOperation)
    {
    case NOperation::eAnalysis:
    case NOperation::eRepeatAnalysis:
        CMessageQueue::Instance().Clear();
        break;
    case NOperation::eOffsetCalibration:
        CMessageQueue::Instance().Clear();
        eType = CCollectedData::eOffsetCalibration;
        break;
    case NOperation::eScaleCalibration:
        eType = CCollectedData::eSlopeCalibration;
        break;
    default:
        m_pModule->SetValves(eValveClosed, eValveClosed, eValveClosed, eValveClosed, false);
        return;
    }
    if (static_cast<std::int32_t>(m_Parameters.m_tAnalysisMethod.GetValue()) ==
            NAnalysisMethod::eCorrByRecutting &&
        m_eOperation != NOperation::eRepeatAnalysis)
        m_pPreviousData.reset();
    else
        m_pPreviousData = std::move(m_pCurrentData);
    m_pCurrentData = MakeDataSet(eType);
    m_pCurrentData->SetAnalysisParameters(m_Parameters);
    m_pCurrentData->SetBeginningOfAnalysis(m_eOperation);
    if (m_pCurrent)
    {
        // The new run's cycles and readings start from nothing in the shared record.
        m_pCurrent->SetData(*m_pCurrentData);
        m_pCurrent->m_aEquilibration[0].SetEquilibrationDataSize(
            m_Parameters.m_ulP1EquilibrationSize);
        m_pCurrent->m_aEquilibration[1].SetEquilibrationDataSize(
            m_Parameters.m_ulP2EquilibrationSize);
    }
    m_pCurrentData->SaveDataFile(true, 0);
    PrintHTMLReport(m_eOperation != NOperation::eRepeatAnalysis);
    m_AnalysisClock.Reset();
    m_pModule->SetValves(eValveClosed, eValveClosed, eValveClosed, eValveClosed, false);
}

bool CAnalyzer::Purge(CAnalyzerConsole& console)
{
    m_ePhase = ePhasePurge;
    SetStage(eStagePurge);
    SCalibrationDataSetup const& group = CalibrationSetup();
    if (!Fill(console, AnalysisSetup().m_tPurgeFillPressure.GetValue(), group.m_fReversedPlumbing))
        return false;
    bool const fLarge = group.HasLargeCell();
    int n = fLarge ? 20 : 10;
    SOperation op;
    op.m_aeBefore[SAMStatus::eValveExpansion] = eValveOpen;
    op.m_aeBefore[SAMStatus::eValveVent] = eValveOpen;
    op.m_ulKind = '1';
    op.m_lValue = fLarge ? 20000 : 10000;
    m_pModule->DoOperation(op, false);
    SetStep(eStepVenting);
    for (;;)
    {
        if (m_pModule->IsOperationFinished())
        {
            ++m_iPurgeCounter;
            return true;
        }
        double const dPressure = m_pModule->GetPressure(true);
        if (IsPressureOutOfRange(dPressure))
        {
            m_pModule->CancelOperation();
            ShowError(console, NNamedValues::EValue(4004), eLogOverrange);
            return false;
        }
        CondOpenBypassValve(dPressure, eActionEquilibrate);
        if (!Wait(console, 1.0))
        {
            m_pModule->CancelOperation();
            return false;
        }
        ShowRealtimeMessage(console, eActionWait, std::max(n, 0));
        --n;
    }
}

bool CAnalyzer::Fill(CAnalyzerConsole& console, double dTarget, bool fReversed)
{
    SetStep(eStepFilling);
    EValveState const eReversed = fReversed ? eValveOpen : eValveClosed;
    SOperation op;
    op.m_aeBefore[SAMStatus::eValveFill] = eValveOpen;
    op.m_aeBefore[SAMStatus::eValveExpansion] = eReversed;
    op.m_ulKind = '2';
    // In counts of the transducer; a scale that makes no count is held to the counter's
    // range rather than overflowing it.
    double const dScale = m_pModule->GetPressureScale();
    double dCounts = std::trunc(dTarget * cdFillAim / dScale) + m_pModule->GetPressureOffset();
    if (std::isnan(dCounts))
        dCounts = 0;
    op.m_lValue = static_cast<std::int32_t>(
        std::clamp(dCounts, double(std::numeric_limits<std::int32_t>::min()),
                   double(std::numeric_limits<std::int32_t>::max())));
    op.m_aeAfter[SAMStatus::eValveExpansion] = eReversed;
    m_pModule->DoOperation(op, false);
    CTimer timer(cdFillTimeLimit, 0.5, 0.0);
    for (;;)
    {
        if (m_pModule->IsOperationFinished())
            return fReversed ? true : CheckForPressureDrop(console, dTarget, timer);
        if (IsPressureOutOfRange(m_pModule->GetPressure(true)))
        {
            m_pModule->CancelOperation();
            m_pModule->CloseValve(SAMStatus::eValveFill, false);
            ShowError(console, NNamedValues::EValue(4004), eLogOverrange);
            return false;
        }
        if (!Wait(console, 0.5))
        {
            m_pModule->CancelOperation();
            m_pModule->CloseValve(SAMStatus::eValveFill, false);
            return false;
        }
        if (!CheckFillTime(console, timer))
            return false;
    }
}

bool CAnalyzer::CheckFillTime(CAnalyzerConsole& console, CTimer& fillTimer)
{
    ShowRealtimeMessage(console, eActionFill, static_cast<int>(fillTimer.Elapsed() / 1000));
    if (!fillTimer.IsExpired())
        return true;
    m_pModule->CancelOperation();
    m_pModule->CloseValve(SAMStatus::eValveFill, false);
    ShowError(console, NNamedValues::EValue(4008), eLogFillFailure);
    return false;
}

bool CAnalyzer::CheckForPressureDrop(CAnalyzerConsole& console, double dTarget, CTimer& fillTimer)
{
    for (;;)
    {
        for (int i = 0; i < 10; ++i)
        {
            if (!Wait(console, 0.2) || !CheckFillTime(console, fillTimer))
                return false;
        }
        double dPressure = 0;
        if (!ReadNewPressure(console, dPressure))
            return false;
        if (IsPressureOutOfRange(dPressure))
        {
            ShowError(console, NNamedValues::EValue(4004), eLogOverrange);
            return false;
        }
        if (dTarget * cdFillAim < dPressure)
            return true;
        // A top-up pulse for the gas that cooled after the fill.
        m_pModule->OpenValve(SAMStatus::eValveFill, false);
        m_pModule->CloseValve(SAMStatus::eValveFill, false);
    }
}

bool CAnalyzer::ReadNewPressure(CAnalyzerConsole& console, double& dPressure)
{
    if (!m_pModule->WaitForNewReading())
        return ModuleLost(console);
    dPressure = m_pModule->GetPressure(true);
    return true;
}

bool CAnalyzer::Equilibrate(CAnalyzerConsole& console, NAction::EAction eAction, double* pdSmoothed)
{
    SAnalysisParametersSetup const& setup = AnalysisSetup();
    CTimer timer(1.0, 0.1, 0.0);
    CEquilStatus const status(*m_pModule, setup.m_tEquilibrationMode.GetValue(), m_pCurrent);
    CNumSmoothSG smoother(static_cast<std::uint32_t>(ciSmootherPoints));
    bool fOk = false;
    for (int i = 0;;)
    {
        double dPressure = 0;
        if (!ReadNewPressure(console, dPressure))
            break;
        if (IsPressureOutOfRange(dPressure))
        {
            ShowError(console, NNamedValues::EValue(4004), eLogOverrange);
            break;
        }
        CondOpenBypassValve(dPressure, eAction);
        smoother.AddPoint(dPressure);
        // The dummy run (cycle -1) and cycles past the record's end leave the rings alone.
        int const iCycle = m_pCurrentData ? m_pCurrentData->m_nCycles : -1;
        if (m_pCurrent && iCycle >= 0 &&
            iCycle < static_cast<int>(SSharedCollectedData::eMaxCycles))
        {
            if (eAction == eActionEquilibrateP1 && m_Parameters.m_fRecordP1Equilibration)
                m_pCurrent->m_aEquilibration[0].AddEquilibrationPoint(
                    static_cast<unsigned long>(iCycle), static_cast<float>(dPressure));
            else if (eAction == eActionEquilibrateP2 && m_Parameters.m_fRecordP2Equilibration)
                m_pCurrent->m_aEquilibration[1].AddEquilibrationPoint(
                    static_cast<unsigned long>(iCycle), static_cast<float>(dPressure));
        }
        if (status.IsFixedInterval())
        {
            if (i >= setup.m_tIntervalTime.GetValue() && smoother.IsInitialized())
            {
                fOk = true;
                break;
            }
            SetStateWord(eStateEquilibrationMode, 1);
            SetStateFloat(eStateEquilibrationValue, static_cast<float>(i + 1));
            SetStateFloat(eStateEquilibrationTarget,
                          static_cast<float>(setup.m_tIntervalTime.GetValue()));
        }
        else if (smoother.IsInitialized())
        {
            double const dRate =
                std::max(std::fabs(smoother.Deriv1()), 2 * std::fabs(smoother.Deriv2())) * 60;
            double const dLimit = setup.m_tEquilibrationRate.GetValue();
            if (dRate < dLimit)
            {
                fOk = true;
                break;
            }
            SetStateWord(eStateEquilibrationMode, 0);
            SetStateFloat(eStateEquilibrationValue, static_cast<float>(dRate));
            SetStateFloat(eStateEquilibrationTarget,
                          static_cast<float>(setup.m_tEquilibrationRate.ConvertUnits(dLimit)));
        }
        if (!Wait(console, timer))
            break;
        timer.Reset();
        ++i;
        ShowRealtimeMessage(console, eAction, i);
        if (i >= ciMaxReadings)
        {
            ShowError(console, NNamedValues::EValue(4009), eLogEquilibrationFailure);
            break;
        }
    }
    // Readings that stood still because the module went silent are no equilibrium.
    if (fOk && !CheckModule(console))
        fOk = false;
    if (fOk && pdSmoothed)
        *pdSmoothed = smoother.Smooth();
    return fOk;
}

bool CAnalyzer::Run(CAnalyzerConsole& console, bool)
{
    m_ePhase = ePhaseCycle;
    SetStage(eStageCycle);
    if (!Fill(console, FillPressure(), false))
        return false;
    SetStep(eStepP1);
    double dP1 = 0;
    if (!Equilibrate(console, eActionEquilibrateP1, &dP1))
        return false;
    m_pModule->OpenValve(SAMStatus::eValveExpansion, false);
    SetStep(eStepP2);
    double dP2 = 0;
    if (!Equilibrate(console, eActionEquilibrateP2, &dP2))
        return false;
    m_pModule->SetValves(eValveClosed, eValveClosed, eValveClosed, eValveClosed, false);
    m_pModule->OpenValve(SAMStatus::eValveVent, false);
    if (!IsPossibleCycle(dP1, dP2))
    {
        ShowError(console, NNamedValues::EValue(4000), eLogNone);
        return false;
    }
    double const dTemperature = m_pModule->GetTemperature();
    AddDataPoint(dP1, dP2, dTemperature, CTimeInterval(m_AnalysisClock.Elapsed()));
    if (m_pCurrentData && IsYes(AnalysisSetup().m_tUseRunPrecision))
    {
        m_pCurrentData->UpdateRunPrecision();
        if (m_pCurrent)
            m_pCurrent->SetExclusionFlags(m_pCurrentData.get());
    }
    if (m_pCurrentData)
        m_pCurrentData->SaveDataFile(false, 0);
    PrintHTMLReport(false);
    return true;
}

bool CAnalyzer::IsPossibleCycle(double dP1, double dP2) const
{
    SCalibrationDataSetup const& group = CalibrationSetup();
    int const iInsert =
        m_pCurrentData ? m_pCurrentData->m_Parameters.m_eSampleCup : m_Parameters.m_eSampleCup;
    double const dCell = group.GetCellVolume(iInsert);
    // The volume the gas did not reach, whatever a cup holds: no calibration is off by a
    // whole cell.
    CCalcDensoraCore const core(dCell, group.GetExpansionVolume(iInsert), group.m_fReversedPlumbing,
                                1.0, 0.0);
    return dP2 > 0 && dP1 > dP2 && core.Volume(dP1, dP2) >= -dCell;
}

double CAnalyzer::FillPressure() const
{
    int const iMethod = m_pCurrentData ? m_pCurrentData->AnalysisMethod()
                                       : m_Parameters.m_tAnalysisMethod.GetValue();
    int const nCycles = m_pCurrentData ? m_pCurrentData->m_nCycles : 0;
    SAnalysisParameters const& p = m_pCurrentData ? m_pCurrentData->m_Parameters : m_Parameters;
    switch (iMethod)
    {
    case NAnalysisMethod::eCompressibilityTest:
        return std::min(p.m_tInitialPressure.GetValue() +
                            std::max(nCycles, 0) * p.m_tPressureIncrement.GetValue(),
                        p.m_tFinalPressure.GetValue());
    case NAnalysisMethod::eCellFractureTest:
        return nCycles == 1 ? p.m_tFracturePressure.GetValue() : p.m_tLowPressure.GetValue();
    default:
        return AnalysisSetup().m_tCycleFillPressure.GetValue();
    }
}

void CAnalyzer::AddDataPoint(double dP1, double dP2, double dTemperature, CTimeInterval)
{
    if (!m_pCurrentData)
        return;
    std::uint32_t const ulMs = m_AnalysisClock.Elapsed();
    if (m_pCurrent)
        m_pCurrent->AddDataPoint(m_pCurrentData->m_nCycles, static_cast<float>(dP1),
                                 static_cast<float>(dP2), static_cast<float>(dTemperature),
                                 ulMs / 1000);
    m_pCurrentData->AddDataPoint(dP1, dP2, dTemperature, CTimeInterval(ulMs));
}

bool CAnalyzer::ZeroPressureTransducer(CAnalyzerConsole& console, bool fPermanent)
{
    m_ePhase = ePhaseZero;
    SetStage(eStageZeroing);
    SetStep(eStepZeroing);
    m_pModule->SetValves(eValveClosed, eValveOpen, eValveOpen, eValveClosed, false);
    if (!Equilibrate(console, eActionEquilibrate))
        return false;
    m_pModule->SetValves(eValveClosed, eValveOpen, eValveClosed, eValveOpen, false);
    if (!Equilibrate(console, eActionEquilibrate))
        return false;
    bool const fOk = m_pModule->ZeroPressureGauge(fPermanent);
    m_pModule->CloseValve(SAMStatus::eValveExpansion, false);
    if (!fOk)
        ShowError(console, NNamedValues::EValue(4005), eLogUnderrange);
    return fOk;
}

bool CAnalyzer::Vent(CAnalyzerConsole& console)
{
    SetStep(eStepVenting);
    m_pModule->SetValves(eValveClosed, eValveClosed, eValveClosed, eValveClosed, false);
    m_pModule->SetValves(eValveClosed, eValveOpen, eValveOpen, eValveClosed, false);
    bool const fOk = Equilibrate(console, eActionEquilibrate);
    m_pModule->SetValves(eValveClosed, eValveClosed, eValveClosed, eValveClosed, false);
    return fOk;
}

bool CAnalyzer::IsAnalysisComplete() const
{
    if (!m_pCurrentData)
        return true;
    if (IsYes(AnalysisSetup().m_tUseRunPrecision) && m_pCurrentData->m_fRunPrecisionReached)
        return true;
    // Reached or passed: a count below the cycles done (a negative one stored by the desktop
    // program, or from the compressibility rule) ends the run instead of never matching; and
    // no run goes beyond the cycles the shared record holds.
    return m_pCurrentData->m_nCycles >= AnalysisSetup().m_tCycleCount.GetValue() ||
           m_pCurrentData->m_nCycles >= static_cast<int>(SSharedCollectedData::eMaxCycles);
}

void CAnalyzer::Terminate(CAnalyzerConsole& console)
{
    NOperation::EOperation const eOperation = m_eOperation;
    bool const fKeep = eOperation == NOperation::eOffsetCalibration && m_ePhase != ePhaseTerminated;
    bool const fRepeatCal1 =
        eOperation == NOperation::eOffsetCalibration && m_ePhase == ePhaseTerminated;
    bool const fFirstRecut =
        m_pCurrentData && m_pCurrentData->AnalysisMethod() == NAnalysisMethod::eCorrByRecutting &&
        eOperation == NOperation::eAnalysis;
    bool const fHasCycles = m_pCurrentData && m_pCurrentData->m_nCycles >= 1;

    if (fHasCycles && !fRepeatCal1)
    {
        if (eOperation == NOperation::eOffsetCalibration)
        {
            UpdateVolumeCalibration();
            if (m_pOffset)
                m_pOffset->SetData(*m_pCurrentData);
        }
        else if (eOperation == NOperation::eScaleCalibration)
        {
            UpdateVolumeCalibration();
            if (m_pScale)
                m_pScale->SetData(*m_pCurrentData);
        }
    }

    if (eOperation != NOperation::eZeroPressure && !fRepeatCal1)
    {
        if (fHasCycles && !fFirstRecut)
        {
            console.SetLinesWithValves(
                GetValveState(SAMStatus::eValveFill), GetValveState(SAMStatus::eValveExpansion),
                GetValveState(SAMStatus::eValveVent), GetValveState(SAMStatus::eValveBypass),
                FormatPressureReading("    ", eActionReports,
                                      DPressure(m_pModule->GetPressure(false))),
                Text(eActionReports), false);
            (void)Wait(console, 2.0);
        }
        m_ePhase = ePhaseTerminated;
        SetStage(eStageTerminating);
        if (m_pCurrentData)
        {
            m_pCurrentData->m_dEndTemperature = m_pModule->GetTemperature();
            m_pCurrentData->m_tEndTime.SetToNow();
            m_pCurrentData->m_tEndDate.SetToNow();
            m_pCurrentData->m_eOperation = NOperation::eNone;
            m_pCurrentData->SaveDataFile(false, 0);
        }
        PrintHTMLReport(false);
        if (!fFirstRecut)
        {
            bool const fReportable = eOperation == NOperation::eAnalysis ||
                                     eOperation == NOperation::eOffsetCalibration ||
                                     eOperation == NOperation::eScaleCalibration ||
                                     eOperation == NOperation::eRepeatAnalysis;
            if (fHasCycles && fReportable)
            {
                SReportOptionsSetup const& reports = Setup().m_ReportOptions;
                if (IsYes(reports.m_tPrintReport))
                    Print(console);
                if (IsYes(reports.m_tTransmitReport))
                    Transmit(console);
                if (IsYes(reports.m_tEMailReport))
                    SendEMailReport(console);
            }
            else
                Queue(CMessageQueue::eQueueResult,
                      CError(NNamedValues::EValue(3704), NNamedValues::EValue(4011), std::string(),
                             false));
        }
        Vent(console);
    }
    if (!fKeep && !fFirstRecut)
        IdleReset();
    console.Beep(3);
}

void CAnalyzer::ReleasePressure(CAnalyzerConsole& console, double dSeconds, bool fWaitForOperator)
{
    if (m_pCurrentData && m_pCurrentData->m_eOperation != NOperation::eNone)
    {
        // The controller stopped during that operation: close it as it stands.
        NOperation::EOperation const eOperation = m_pCurrentData->m_eOperation;
        std::ostringstream os;
        FormatProgress(os, m_pCurrentData->m_nCycles, AnalysisSetup().m_tCycleCount.GetValue(),
                       false);
        Queue(CMessageQueue::eQueueError,
              CError(NNamedValues::EValue(3700), NNamedValues::EValue(3802),
                     os.str() + " " + Text(4010), false));
        if (m_pLogHandler)
            m_pLogHandler->SendLogMessage(eLogPowerFailure);
        SetOperation(eOperation);
        // Not yet terminated: a first calibration part keeps its results.
        m_ePhase = ePhaseInitialization;
        Terminate(console);
        // The first calibration part leaves its operation standing for a second part that
        // will not come now.
        if (m_eOperation != NOperation::eNone)
            IdleReset();
        return;
    }
    for (;;)
    {
        m_pModule->SetValves(eValveClosed, eValveOpen, eValveOpen, eValveOpen, false);
        CTimer timer(dSeconds, 0.2, 0.0);
        auto const fnOpen = [this]
        {
            return m_pModule->IsOpen(SAMStatus::eValveExpansion) &&
                   m_pModule->IsOpen(SAMStatus::eValveVent);
        };
        do
        {
            timer.Sleep();
            ShowValveStates(console);
        } while (!fnOpen() && !timer.IsExpired());
        if (fnOpen())
            break;
        console.SetLines(Text(3803), Text(3900), false);
        if (m_pLogHandler)
            m_pLogHandler->SendLogMessage(eLogValveFailure);
        bool fEnter = false;
        do
        {
            ShowValveStates(console);
            CTimer::SleepFor(0.2);
            console.BeepAtInterval(10000, 1);
            fEnter = console.GetKey() == eKeyEnter;
        } while (!fEnter && fWaitForOperator);
        if (!fEnter)
            break;
        console.SetLines(NNamedValues::VersionString(NNamedValues::eSetupLanguage).GetStringPtr(),
                         Text(ePhaseInitialization), false);
        if (!fWaitForOperator)
            break;
    }
    CTimer::SleepFor(5.0);
    m_pModule->SetValves(eValveClosed, eValveClosed, eValveClosed, eValveClosed, false);
}

// ---- Calibrations

void CAnalyzer::ZeroVolume(CAnalyzerConsole& console)
{
    if (RunAnalysis(console, NOperation::eOffsetCalibration))
        m_Parameters.SetDefaults();
    IdleReset();
}

void CAnalyzer::CalibrateVolumeScale(CAnalyzerConsole& console)
{
    if (RunAnalysis(console, NOperation::eScaleCalibration))
        m_Parameters.SetDefaults();
    IdleReset();
}

void CAnalyzer::Calibrate(CAnalyzerConsole& console)
{
    if (!RunAnalysis(console, NOperation::eOffsetCalibration))
    {
        // The first part's termination left the operation standing for the second.
        IdleReset();
        return;
    }
    if (!Prompt(console, NNamedValues::EValue(3904)))
    {
        Terminate(console);
        return;
    }
    if (RunAnalysis(console, NOperation::eScaleCalibration))
        m_Parameters.SetDefaults();
}

void CAnalyzer::ZeroPressure(CAnalyzerConsole& console)
{
    m_fModuleLost = false;
    if (!console.IsRemote())
        m_pModule->SetBusyLEDState(eLEDOn);
    SetOperation(NOperation::eZeroPressure);
    Initialize(console);
    ZeroPressureTransducer(console, true);
    Terminate(console);
}

CCalibrationCalculator CAnalyzer::MakeCalibrationCalculator() const
{
    return CCalibrationCalculator(m_pModule->GetChamberVolume(),
                                  m_Parameters.m_tCalStdVolume.GetValue(),
                                  m_Parameters.GetCupVolume(), m_pCurrentData.get());
}

void CAnalyzer::UpdateVolumeCalibration()
{
    CCalibrationCalculator const calculator = MakeCalibrationCalculator();
    int const iInsert = m_Parameters.m_eSampleCup;
    if (!SCalibrationDataSetup::IsCup(iInsert))
        return;
    auto const ui = static_cast<std::size_t>(iInsert);
    SCalibrationDataSetup& group = CalibrationSetup();
    if (m_eOperation == NOperation::eOffsetCalibration)
    {
        group.m_atCal1CellVolume[ui].SetValue(group.m_atCellVolume[ui].GetValue());
        group.m_atCal1ExpansionVolume[ui].SetValue(group.m_atExpansionVolume[ui].GetValue());
    }
    else
    {
        group.m_atCal2CellVolume[ui].SetValue(group.m_atCellVolume[ui].GetValue());
        group.m_atCal2ExpansionVolume[ui].SetValue(group.m_atExpansionVolume[ui].GetValue());
    }
    group.m_atCellVolume[ui].SetValue(calculator.CellVolumeStatistics().Ave());
    group.m_atExpansionVolume[ui].SetValue(calculator.ExpansionVolumeStatistics().Ave());
    if (m_eOperation == NOperation::eOffsetCalibration)
        m_OffsetStatistics = calculator.OffsetStatistics();
    SaveVolumeCalibration(group);
}

void CAnalyzer::SaveVolumeCalibration(SCalibrationDataSetup& group)
{
    for (int i = 0; i < eSampleCups; ++i)
        m_pModule->SetVolumeCalibration(i, static_cast<float>(group.GetCellVolume(i)),
                                        static_cast<float>(group.GetExpansionVolume(i)));
    SaveOptions();
}

void CAnalyzer::LoadVolumeCalibration(SCalibrationDataSetup& group)
{
    for (int i = 0; i < eSampleCups; ++i)
    {
        auto const ui = static_cast<std::size_t>(i);
        group.m_atCellVolume[ui].SetValue(m_pModule->GetCellVolume(i));
        group.m_atExpansionVolume[ui].SetValue(m_pModule->GetExpansionVolume(i));
    }
}

void CAnalyzer::SetNominalCellVolumes(int iNominalVolume)
{
    m_pModule->SetChamberVolume(iNominalVolume);
    SCalibrationDataSetup& group = CalibrationSetup();
    group.ResetNominalVolumes(iNominalVolume, true);
    SaveVolumeCalibration(group);
}

void CAnalyzer::SetReversePlumbed(bool fReversed)
{
    m_pModule->SetReversePlumbed(fReversed);
    CalibrationSetup().m_fReversedPlumbing = fReversed;
}

void CAnalyzer::SetAMCalibration(SCalibrationData const& sData)
{
    // A record the module refuses changes nothing here either.
    if (!m_pModule->SetCalibrationData(sData))
    {
        if (m_pLogHandler)
            m_pLogHandler->SendLogMessage(eLogCalibrationRefused);
        return;
    }
    SCalibrationDataSetup& group = CalibrationSetup();
    for (int i = 0; i < eSampleCups; ++i)
    {
        auto const ui = static_cast<std::size_t>(i);
        group.m_atCellVolume[ui].SetValue(sData.m_afCellVolume[i]);
        group.m_atExpansionVolume[ui].SetValue(sData.m_afExpansionVolume[i]);
        // The standards' volumes are the record's last three words, as floats.
        float fStandard;
        std::memcpy(&fStandard, &sData.m_aulReserved[i], sizeof fStandard);
        group.m_atReferenceVolume[ui].SetValue(fStandard);
    }
    SaveOptions();
}

void CAnalyzer::SetReferenceVolume(float fVolume, int iInsert)
{
    if (SCalibrationDataSetup::IsCup(iInsert))
        CalibrationSetup().m_atReferenceVolume[static_cast<std::size_t>(iInsert)].SetValue(fVolume);
    m_Parameters.m_tCalStdVolume.SetValue(fVolume);
}

bool CAnalyzer::SetCalibrationTemperature(double dTemperature)
{
    return m_pModule->CalibrateTemperature(static_cast<float>(dTemperature));
}

DPressure CAnalyzer::GetCalibrationPressure()
{
    DPressure pressure(m_pModule->GetPressure(true));
    pressure.SetMaximum(520.0);
    return pressure;
}

bool CAnalyzer::SetCalibrationPressure(DPressure const& pressure)
{
    bool const fWasHigh = m_pModule->IsHighPressure();
    bool const fHigh = pressure.GetValue() > 20.5;
    m_pModule->SetHighPressure(fHigh);
    bool const fOk = m_pModule->CalibratePressure(static_cast<float>(pressure.GetValue()));
    if (fOk)
        SSetupOptions::SetPressureDependentTypes(fHigh);
    else
        m_pModule->SetHighPressure(fWasHigh);
    return fOk;
}

bool CAnalyzer::LoadCalibrationData(CAnalyzerConsole& console)
{
    std::string sSerial;
    std::string sLast;
    for (int i = 0; i < 5; ++i)
    {
        if (i > 0)
            CTimer::SleepFor(0.5);
        sSerial = m_pModule->GetSerialNumber(true);
        if (i > 0 && !sSerial.empty() && sSerial == sLast)
            break;
        sLast = sSerial;
    }
    int const iUnit = m_pModule->GetUnitNumber();
    CCalibrationDirectory dir(NConstants::szModel, iUnit, m_Root ? *m_Root : CSysRoot());
    bool fOk = false;
    if (!sSerial.empty() && dir.FileExists(sSerial))
        fOk = m_pModule->ReadCalibrationFile(sSerial);
    else if (dir.UnitLinkExists())
    {
        std::string const sLinked = BaseName(dir.GetUnitLinkTarget());
        if (IsNewAM(console, sSerial, sLinked) != NNamedValues::eYes)
        {
            fOk = m_pModule->ReadCalibrationFile(sLinked);
            SetSerialNumber(sLinked);
        }
    }
    if (!fOk)
        fOk = m_pModule->LoadAMCalibration();
    bool const fRead = fOk;
    if (!fOk)
    {
        CError const error(NNamedValues::EValue(3701), NNamedValues::EValue(3805), std::string(),
                           false);
        Queue(CMessageQueue::eQueueError, error);
        if (m_pLogHandler)
            m_pLogHandler->SendLogMessage(eLogCalibrationUnreadable,
                                          static_cast<unsigned short>(iUnit));
        console.Beep(1);
        console.SetLine(0, Text(3712), false);
        CAnalyzerConsole::TChoice answer(NNamedValues::eNo, NNamedValues::eNo, NNamedValues::eYes);
        int const iKey = console.Edit(Text(115), answer, false);
        bool const fReset =
            (iKey == eKeyEnter || iKey == eKeyDone) && answer.GetValue() == NNamedValues::eYes;
        if (!fReset)
        {
            // The module is unusable without a calibration: it stays on the error until the
            // controller is restarted.
            for (;;)
                console.SetMessageAndWait(error);
        }
        m_pModule->ResetPressureCalibration();
        m_pModule->ResetTemperatureCalibration();
        console.SetMessageAndWait(CMessage(NNamedValues::EValue(116)));
    }
    // The link names the file the module's calibration went to, which for a second module
    // with a shared serial number is not its serial number.
    dir.UpdateUnitLink(GetStorageName());
    SSetupOptions::SetPressureDependentTypes(m_pModule->IsHighPressure());
    LoadVolumeCalibration(CalibrationSetup());
    return fRead;
}

NNamedValues::EValue CAnalyzer::IsNewAM(CAnalyzerConsole& console, std::string const& sSerialNumber,
                                        std::string const& sLinked)
{
    std::string const sText = Text(3804) + sSerialNumber + "?";
    m_pModule->SetSerialNumberQuery(sLinked);
    NNamedValues::EValue eAnswer = NNamedValues::eNo;
    for (;;)
    {
        console.Beep(1);
        CAnalyzerConsole::TChoice choice(eAnswer, NNamedValues::eNo, NNamedValues::eYes);
        int const iKey = console.Edit(sText, choice, false);
        if (iKey == eKeyEnter || iKey == eKeyDone)
        {
            eAnswer = choice.GetValue();
            break;
        }
        if (iKey == eKeyQueryYes)
        {
            eAnswer = NNamedValues::eYes;
            break;
        }
        if (iKey == eKeyQueryNo)
        {
            eAnswer = NNamedValues::eNo;
            break;
        }
        CTimer::SleepFor(0.2);
    }
    m_pModule->UnsetSerialNumberQuery();
    return eAnswer;
}

void CAnalyzer::SetSerialNumber(std::string const& sSerialNumber)
{
    m_pModule->SetSerialNumber(sSerialNumber);
    SaveOptions();
}

// ---- Report dispatch

bool CAnalyzer::HasDataToReport() const
{
    if (!m_pCurrentData || m_pCurrentData->m_nCycles < 1)
        return false;
    switch (m_eOperation)
    {
    case NOperation::eAnalysis:
    case NOperation::eOffsetCalibration:
    case NOperation::eScaleCalibration:
    case NOperation::eRepeatAnalysis:
        return true;
    default:
        return false;
    }
}

void CAnalyzer::PrintHTMLReport(bool fNewFile) const
{
    if (m_pReports)
        m_pReports->PrintHTMLReport(*this, fNewFile);
}

void CAnalyzer::Print(CAnalyzerConsole& console)
{
    if (m_pReports)
        m_pReports->Print(*this, console);
}

void CAnalyzer::Transmit(CAnalyzerConsole& console)
{
    if (m_pReports)
        m_pReports->Transmit(*this, console);
}

void CAnalyzer::SendEMailReport(CAnalyzerConsole& console)
{
    if (m_pReports)
        m_pReports->SendEMailReport(*this, console);
}
