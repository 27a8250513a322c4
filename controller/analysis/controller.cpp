/*
 * Turns each key from the keypad or the front end into an action of the analyzer and keeps the
 * idle display current in between. StartInputLoop repeats ProcessAKey, which takes one key,
 * carries it out and then redraws the screen unless a message is being read. Keypad commands first
 * go through dialogues that fill a working copy of the analyzer's parameters; front-end codes act
 * without a prompt on values that came through the pipe. The dialogues, the set-up editor and the
 * calibrations all work on the one shared set-up object, so a change made there outlives the
 * command that made it.
 */
#include "controller.h"

#include "messagequeue.h"
#include "restrictedmodes.h"
#include "setupoptions.h"

#include <string>

namespace
{
using NNamedValues::EValue;

// The idle display steps from one quantity to the next by adding 1 to the code, and the zeroing
// menu spans cePressure to ceVolume, so these three must stay consecutive.
constexpr EValue ceTemperature = EValue(100);
constexpr EValue cePressure = EValue(101);
constexpr EValue ceVolume = EValue(102);

std::string Text(int iCode)
{
    return CControllerConsole::Text(EValue(iCode));
}

SSetupOptions& Setup()
{
    return *SSetupOptions::Instance();
}

bool IsYes(TChoice const& choice)
{
    return choice.GetValue() == NNamedValues::eYes;
}

// Gives a choice's value as a plain number for comparison with numeric codes; it serves shapes and
// cell measurement options as well as analysis methods.
std::int32_t Method(TChoice const& choice)
{
    return static_cast<std::int32_t>(choice.GetValue());
}

// Repeats an editor while it keeps its item on the screen (255 after a refused entry).
template <class F> int UntilKey(F fnEdit)
{
    for (;;)
    {
        EKeyCode const eKey = fnEdit();
        if (eKey != eKeyNone)
            return eKey;
    }
}

// A choice menu's answer: Enter, 23 or Escape; any other key asks again.
int Choose(CControllerConsole& console, EValue eLabel, TChoice& choice)
{
    for (;;)
    {
        int const iKey =
            UntilKey([&] { return console.Edit(Text(eLabel), &choice, false, false); });
        if (iKey == eKeyEnter || iKey == eKeyDone || iKey == eKeyEscape)
            return iKey;
    }
}

// Done counts as a stop just like Escape, so after Choose only Enter goes on.
bool Stops(int iKey)
{
    return iKey == eKeyDone || iKey == eKeyEscape;
}
} // namespace

// The calibration is loaded before anything else is asked of the module. The idle display starts
// on pressure, the last of its range, so the first step wraps to temperature. pRestricted and
// pLogHandler may be null and are tested before each use.
CController::CController(CControllerConsole* pConsole, CAnalyzer* pAnalyzer,
                         ILogHandler* pLogHandler, int iConsolePid, IRestrictedModes* pRestricted)
    : m_eCurrentIdleValue(cePressure), m_eFirstIdleValue(ceTemperature),
      m_eLastIdleValue(cePressure), m_pConsole(pConsole), m_pAnalyzer(pAnalyzer),
      m_pLogHandler(pLogHandler), m_IdleTimer(cdIdlePeriod, cdIdleStep, 0.0),
      m_iConsolePid(iConsolePid), m_pRestricted(pRestricted), m_Adapter(*pConsole)
{
    m_pAnalyzer->LoadCalibrationData(m_Adapter);
    int const iChamber = Module().GetChamberVolume();
    Setup().m_CalibrationData.SetNominalCellVolume(iChamber);
    std::string const sSerial = Module().GetSerialNumber(false);
    m_pConsole->Console().SetUnitString(sSerial.c_str(), iChamber);
    if (m_pRestricted)
        m_pRestricted->CheckForReset(*this);
}

void CController::BusyLED(ELEDState eState) const
{
    Module().SetBusyLEDState(eState);
}

// The valve states are read before the pressure release begins, so the first screen shows them as
// they were at that moment.
void CController::Initialize()
{
    CAnalyzer& a = *m_pAnalyzer;
    m_pConsole->SetLinesWithValves(
        a.GetValveState(SAMStatus::eValveFill), a.GetValveState(SAMStatus::eValveExpansion),
        a.GetValveState(SAMStatus::eValveVent), a.GetValveState(SAMStatus::eValveBypass),
        NNamedValues::VersionString(NNamedValues::eSetupLanguage).GetStringPtr(), Text(1300));
    a.ReleasePressure(m_Adapter, 30.0, true);
}

// Has no exit of its own: it ends only with the process or by an exception.
void CController::StartInputLoop()
{
    for (;;)
        ProcessAKey();
}

// Handles at most one key. The cases that return early have put a message on the screen, or leave
// one there; every case that breaks goes on to the redraw below, which would overwrite it.
void CController::ProcessAKey()
{
    EKeyCode const eKey = m_pConsole->GetKey();
    switch (eKey)
    {
    case eKeyAnalyze:
        Analyze();
        ClearFrontEndMessages();
        break;
    case eKeyService:
        if (m_pRestricted)
            m_pRestricted->EnterRestrictedMode(*this);
        break;
    // With no further message the key falls through to the idle display, which also ends the
    // reading of messages.
    case eKeyChange:
        if (ViewNextMessage())
        {
            m_fMessageShown = true;
            return;
        }
        break;
    case eKeyCalibrate:
        Calibrate();
        ClearFrontEndMessages();
        break;
    case eKeyPrint:
        m_pAnalyzer->Print(m_Adapter);
        ClearFrontEndMessages();
        break;
    case eKeyReview:
        m_pAnalyzer->Review(m_Adapter);
        ClearFrontEndMessages();
        break;
    case eKeyTransmit:
        m_pAnalyzer->Transmit(m_Adapter);
        break;
    case eKeySetup:
        SetUp();
        ClearFrontEndMessages();
        break;
    case eKeyClear:
        if (ClearCurrentMessage())
        {
            m_fMessageShown = true;
            return;
        }
        break;
    case eKeyManual:
        EnterManualMode();
        break;
    case eKeyZero:
        ZeroPressureOrVolume();
        break;
    case eKeyNone:
        if (m_fMessageShown)
        {
            // The message stays as it is; the pause keeps a loop with nothing to do from
            // polling the pipe without rest.
            m_IdleTimer.Sleep();
            return;
        }
        break;
    default:
        // A key that neither this switch nor the front-end switch knows gets a beep.
        if (!ProcessFrontEndKey(eKey))
            m_pConsole->Beep(1);
        break;
    }

    if (IsRemote())
    {
        // Keeps the converted values of the status block fresh for the manual channel.
        Module().GetPressure(true);
        Module().GetTemperature();
    }
    else
    {
        // Back to idle: the flag is cleared so that empty passes redraw again, and the queue is
        // rewound. Repeated presses of the change key return before this point, so they walk on
        // through the messages, while another key makes the walk start over.
        m_fMessageShown = false;
        BusyLED(eLEDOff);
        CMessageQueue::Instance().GoToFirstMessage();
        UpdateIdleDisplay();
    }
    m_IdleTimer.Sleep();
}

// Carries out a command code of the front end and returns whether the code was known, not whether
// the command succeeded. The key carries no data; the values belonging to it are read from the
// console base.
bool CController::ProcessFrontEndKey(EKeyCode eKey)
{
    CAMControlBase& module = Module();
    CConsoleBase const& base = m_pConsole->Console();
    CAnalyzer& a = *m_pAnalyzer;
    switch (eKey)
    {
    case eKeyOpenValve0:
    case eKeyOpenValve1:
    case eKeyOpenValve2:
    case eKeyOpenValve3:
        // The valve number is the distance from the first code, for example eKeyOpenValve2 -
        // eKeyOpenValve0 = 2, so the four codes must be consecutive and in the order of EValve.
        // The close codes below rely on the same.
        module.OpenValve(EValve(eKey - eKeyOpenValve0), false);
        return true;
    case eKeyCloseValve0:
    case eKeyCloseValve1:
    case eKeyCloseValve2:
    case eKeyCloseValve3:
        module.CloseValve(EValve(eKey - eKeyCloseValve0), false);
        return true;
    case eKeyCloseAllValves:
        module.SetValves(eValveClosed, eValveClosed, eValveClosed, eValveClosed, false);
        return true;
    case eKeyBusyLED2:
        BusyLED(eLEDFlash);
        return true;
    case eKeyBusyLED1:
        BusyLED(eLEDOn);
        return true;
    case eKeyBusyLED0:
        BusyLED(eLEDOff);
        return true;
    case eKeyStartAnalysis:
        // Analyze receives only the adapter, so the parameters have to be in the analyzer before
        // it is called.
        a.SetFrontEndAnalysisParameters(base.GetFrontEndAnalysisParameters());
        a.Analyze(m_Adapter);
        return true;
    case eKeyZeroVolume:
    {
        // The pipe's insert is a signed byte; as an unsigned one, -1 is no cup at all.
        auto const ubInsert = static_cast<unsigned char>(base.GetFrontEndInsert());
        a.SetFrontEndAnalysisParameters(base.GetFrontEndAnalysisParameters());
        a.SetInsert(ubInsert);
        a.ZeroVolume(m_Adapter);
        return true;
    }
    case eKeyVolumeScale:
    {
        // The same conversion as for zeroing: a byte of -1 becomes 255 and cannot be mistaken for
        // a cup. The reference volume is stored for this insert, and the insert itself is set last
        // before the calibration starts.
        auto const ubInsert = static_cast<unsigned char>(base.GetFrontEndInsert());
        a.SetFrontEndAnalysisParameters(base.GetFrontEndAnalysisParameters());
        a.SetReferenceVolume(base.GetFrontEndReferenceVolume(), ubInsert);
        a.SetInsert(ubInsert);
        a.CalibrateVolumeScale(m_Adapter);
        return true;
    }
    case eKeyTemperatureOffset:
        a.SetCalibrationTemperature(
            DEnteredTemperature(static_cast<double>(base.GetFrontEndTemperature())).GetValue());
        return true;
    case eKeyPressureScale:
        a.SetCalibrationPressure(DPressure(static_cast<double>(base.GetFrontEndPressure())));
        return true;
    case eKeyResetPressureCalibration:
        module.ResetPressureCalibration();
        return true;
    case eKeySetAMCalibration:
        a.SetAMCalibration(base.GetFrontEndAMCalData());
        return true;
    case eKeyClearMessageQueue:
        return true;
    default:
        return false;
    }
}

// ---- Messages

bool CController::ViewCurrentMessage()
{
    // The position is tested before the message is fetched, since past the end there is none.
    // False means that nothing was drawn, and ProcessAKey then returns to the idle display.
    CMessageQueue& queue = CMessageQueue::Instance();
    CMessage const* pMessage = queue.OffEnd() ? nullptr : queue.GetCurrentMessage();
    if (!pMessage)
        return false;
    m_pConsole->SetMessage(*pMessage);
    return true;
}

bool CController::ViewNextMessage()
{
    CMessageQueue::Instance().GoToNextMessage();
    return ViewCurrentMessage();
}

// Past the end there is nothing to clear, so the key moves on to a message instead. Otherwise the
// current one is removed and the queue's new current message, if there is one, takes its place on
// the screen. True means that a message is now shown.
bool CController::ClearCurrentMessage()
{
    CMessageQueue& queue = CMessageQueue::Instance();
    if (queue.OffEnd())
        return ViewNextMessage();
    queue.ClearCurrentMessage();
    return ViewCurrentMessage();
}

void CController::ClearFrontEndMessages()
{
    if (m_pLogHandler)
        m_pLogHandler->ClearMessages();
}

// ---- Idle display

void CController::UpdateIdleDisplay()
{
    CAnalyzer& a = *m_pAnalyzer;
    // Errors and undelivered reports wait for the operator; results do not call for a look.
    CMessageQueue const& queue = CMessageQueue::Instance();
    bool const fWaiting = !queue.m_aQueues[CMessageQueue::eQueueError].empty() ||
                          !queue.m_aQueues[CMessageQueue::eQueueOutput].empty();
    m_pConsole->SetLineWithValves(
        a.GetValveState(SAMStatus::eValveFill), a.GetValveState(SAMStatus::eValveExpansion),
        a.GetValveState(SAMStatus::eValveVent), a.GetValveState(SAMStatus::eValveBypass),
        CControllerConsole::ePromptLine, Text(1000), fWaiting);
    // Moves on only when the period has run out; until then the same quantity is redrawn with a
    // fresh reading. With the range 100 to 101, 101 goes back to 100 and 100 goes on to 101.
    if (m_IdleTimer.IsExpired())
        m_eCurrentIdleValue = m_eCurrentIdleValue >= m_eLastIdleValue
                                  ? m_eFirstIdleValue
                                  : EValue(m_eCurrentIdleValue + 1);
    if (m_eCurrentIdleValue == cePressure)
        ShowCurrentPressure(false);
    else
        ShowCurrentTemperature();
}

// Shows either the reading or, out of range, an error in its place. The error is drawn directly
// and not added to the queue here, so the next pass with a pressure in range shows the reading
// again. Idle passes ask for the plain reading, manual mode for the averaged one.
void CController::ShowCurrentPressure(bool fAveraged)
{
    if (m_pAnalyzer->IsPressureOutOfRange())
    {
        m_pConsole->SetMessage(CError(EValue(3702), EValue(3800), std::string(), false));
        // This runs on every pass of the loop, so the beep is limited by an interval rather than
        // sounded each time.
        m_pConsole->BeepAtInterval(CTimeInterval(culOverrangeBeepMs), 1);
        return;
    }
    DPressure const pressure(static_cast<double>(Module().GetPressure(fAveraged)));
    m_pConsole->SetLine(CControllerConsole::eEntryLine, "P = " + pressure.GetValueString(true, 0));
}

// Works like the pressure display: an out-of-range temperature replaces the reading by an error
// and a beep at intervals.
void CController::ShowCurrentTemperature()
{
    if (m_pAnalyzer->IsTemperatureOutOfRange())
    {
        m_pConsole->SetMessage(CError(EValue(3702), EValue(3801), std::string(), false));
        m_pConsole->BeepAtInterval(CTimeInterval(culOverrangeBeepMs), 1);
        return;
    }
    DTemperature const temperature(static_cast<double>(Module().GetTemperature()));
    m_pConsole->SetLine(CControllerConsole::eEntryLine,
                        "T = " + temperature.GetValueString(true, 0));
}

// ---- Editors

int CController::EndOfEdit(int iKey, SAnalysisParameters const& p)
{
    // The common answer for all the editors: 1 goes on to the next prompt, 0 leaves the dialogue,
    // -1 asks again. Done stores the whole working copy p, with what earlier prompts put into it,
    // while Escape leaves the analyzer's parameters as they were.
    switch (iKey)
    {
    case eKeyEnter:
        return 1;
    case eKeyDone:
        m_pAnalyzer->GetParameters() = p;
        return 0;
    case eKeyEscape:
        return 0;
    default:
        return -1;
    }
}

bool CController::EditParameter(EValue eLabel, std::int32_t& eCup, SAnalysisParameters& p)
{
    for (;;)
    {
        auto eEdited = static_cast<ESampleCup>(eCup);
        int const iKey =
            m_pConsole->EditSampleCup(Text(eLabel), &eEdited, Module().GetChamberVolume());
        // Copied back before EndOfEdit, because eCup is a field of p and Done stores p at once; a
        // later copy would miss the cup just chosen.
        eCup = eEdited;
        if (int const iEnd = EndOfEdit(iKey, p); iEnd >= 0)
            return iEnd == 1;
    }
}

// The texts are given a set of refused characters, because the data file cannot carry every
// character.
bool CController::EditParameter(EValue eLabel, TFormattedValue<std::string>& value,
                                SAnalysisParameters& p)
{
    for (;;)
    {
        int const iKey =
            m_pConsole->Edit(Text(eLabel), &value, false, CControllerConsole::csvFileTextRefused);
        if (int const iEnd = EndOfEdit(iKey, p); iEnd >= 0)
            return iEnd == 1;
    }
}

bool CController::EditParameter(EValue eLabel, TFormattedValue<double>& value,
                                SAnalysisParameters& p)
{
    for (;;)
    {
        // The flag is state of the console shared between editors, so it is cleared before each
        // numeric entry, also when the same entry is repeated.
        m_pConsole->m_fTextEntry = false;
        int const iKey = m_pConsole->SubEdit(Text(eLabel), &value, false);
        if (int const iEnd = EndOfEdit(iKey, p); iEnd >= 0)
            return iEnd == 1;
    }
}

bool CController::EditParameter(EValue eLabel, TFormattedValue<int>& value, SAnalysisParameters& p)
{
    for (;;)
    {
        m_pConsole->m_fTextEntry = false;
        int const iKey = m_pConsole->SubEdit(Text(eLabel), &value, false);
        if (int const iEnd = EndOfEdit(iKey, p); iEnd >= 0)
            return iEnd == 1;
    }
}

bool CController::EditParameter(EValue eLabel, TChoice& choice, SAnalysisParameters& p)
{
    for (;;)
    {
        int const iKey = m_pConsole->Edit(Text(eLabel), &choice, false, false);
        if (int const iEnd = EndOfEdit(iKey, p); iEnd >= 0)
            return iEnd == 1;
    }
}

// Both volumes of the cup must be above zero before it is used for a measurement or as an array
// index. On failure the error is put into the error queue and also shown until acknowledged, so
// callers just return without a message of their own.
bool CController::ChamberVolumesArePositive(std::int32_t eCup)
{
    SCalibrationDataSetup const& group = Setup().m_CalibrationData;
    if (group.GetCellVolume(eCup) > 0 && group.GetExpansionVolume(eCup) > 0)
        return true;
    CError const error(EValue(3704), EValue(4016), std::string(), true);
    CMessageQueue::Instance().m_aQueues[CMessageQueue::eQueueError].push_back(error);
    m_pConsole->SetMessageAndWait(error);
    return false;
}

// Returns true only when the dialogue may go on. Without the insert prompt the cup already in p is
// used, and its volumes are still checked at the end.
bool CController::EditCupAndMass(SAnalysisParameters& p)
{
    SReportOptionsSetup const& report = Setup().m_ReportOptions;
    if (IsYes(report.m_tRequestInsert) && !EditParameter(EValue(1800), p.m_eSampleCup, p))
        return false;
    if (IsYes(report.m_tRequestCupMass))
    {
        if (!EditParameter(EValue(3323), p.m_tCupMass, p))
            return false;
    }
    else
        p.m_tCupMass.SetValue(0.0);
    return ChamberVolumesArePositive(p.m_eSampleCup);
}

// ---- Analysis

void CController::Analyze()
{
    if (!IsRemote())
        BusyLED(eLEDFlash);
    SAnalysisParametersSetup& options = Setup().m_AnalysisParameters;
    // Changes the shared set-up and not just this run, so a chamber that does not support the foam
    // methods is back on the standard method from here on.
    if (!SSetupOptions::IsSpumexSupported(Module().GetChamberVolume()))
        options.m_tAnalysisMethod.SetValue(EValue(NAnalysisMethod::eStandard));

    // All prompts edit this copy. The analyzer's own parameters change only when a prompt is left
    // with Done or when the start question is answered with anything but Escape.
    SAnalysisParameters p = m_pAnalyzer->GetParameters();
    // The keypad's run takes its method from the set-up, as the foam prompts do.
    p.m_tAnalysisMethod = options.m_tAnalysisMethod;
    m_pConsole->SetLine(CControllerConsole::eContextLine, Text(1200));

    SReportOptionsSetup const& report = Setup().m_ReportOptions;
    if (IsYes(report.m_tRequestSampleID) && !EditParameter(EValue(3318), p.m_tSampleID, p))
        return;
    if (IsYes(report.m_tRequestDescription) &&
        (!EditParameter(EValue(3316), p.m_tDescription1, p) ||
         !EditParameter(EValue(3317), p.m_tDescription2, p)))
        return;
    // The mass is skipped only when volume is displayed and the method is standard. With volume
    // and a foam method, or with another display mode, it is asked for.
    bool const fStandard = Method(p.m_tAnalysisMethod) == NAnalysisMethod::eStandard;
    if (!(report.m_tDisplayMode.GetValue() == ceVolume && fStandard) &&
        !EditParameter(EValue(3320), p.m_tSampleMass, p))
        return;
    if (!EditCupAndMass(p))
        return;
    if (!fStandard && !EditSpumexParameters(p))
        return;

    int const iKey = m_pConsole->ConfirmStartOperation(EValue(1200), std::string());
    if (iKey == eKeyEscape)
        return;
    // Enter stores the parameters and starts; any other key that reaches this line stores them
    // without starting.
    m_pAnalyzer->GetParameters() = p;
    if (iKey == eKeyEnter)
        m_pAnalyzer->Analyze(m_Adapter);
}

// Asks only for what the method and the set-up need: the shape, the sample's volume or dimensions,
// the cell size, then the pressures. False means that a prompt was left with Done or Escape, and
// the analysis must not start.
bool CController::EditSpumexParameters(SAnalysisParameters& p)
{
    SAnalysisParametersSetup const& options = Setup().m_AnalysisParameters;
    std::int32_t const iMethod = Method(p.m_tAnalysisMethod);
    // These two come from the set-up on each run without a prompt, and they decide below which
    // dimensions are asked for.
    p.m_tSampleVolumeBy.SetValue(options.m_tSampleVolumeBy.GetValue());
    p.m_tMeasureCellBy.SetValue(options.m_tMeasureCellBy.GetValue());

    // 4403 in the set-up means that the shape is asked for at each run; any other value is itself
    // the shape and is taken over without a prompt.
    if (Method(options.m_tShapeType) == 4403)
    {
        TChoice shape(EValue(4400), EValue(4400), EValue(4402));
        // The prompt offers 4400 to 4402 only. A shape from the last run within that range is
        // proposed again; anything else, such as 4403, leaves the proposal at 4400.
        if (Method(p.m_tShapeType) >= 4400 && Method(p.m_tShapeType) <= 4402)
            shape.SetValue(p.m_tShapeType.GetValue());
        bool const fGoOn = EditParameter(EValue(1603), shape, p);
        p.m_tShapeType.SetValue(shape.GetValue());
        if (!fGoOn)
            return false;
    }
    else
        p.m_tShapeType.SetValue(options.m_tShapeType.GetValue());

    std::int32_t const iShape = Method(p.m_tShapeType);
    bool const fByCellDims = iMethod == NAnalysisMethod::eCorrByCellDims;
    auto edit = [&](int iLabel, auto& value) { return EditParameter(EValue(iLabel), value, p); };

    // 4301 means that the geometric volume is typed in directly; otherwise it takes the dimensions
    // of the shape and the number of pieces. The && chains stop at the first prompt that is left,
    // so no further prompt appears after Done or Escape.
    if (Method(p.m_tSampleVolumeBy) != 4301)
    {
        bool fGoOn = true;
        if (iShape == 4401)
            fGoOn = edit(4505, p.m_tCylinderDiameter) && edit(4506, p.m_tCylinderHeight);
        else if (iShape == 4402)
            fGoOn = edit(4507, p.m_tLongestEdge) && edit(4508, p.m_tShortestEdge) &&
                    edit(4509, p.m_tRemainingEdge);
        else
            fGoOn = edit(4502, p.m_tEdgeLength);
        if (!fGoOn || !edit(4510, p.m_tNumberOfPieces))
            return false;
        // Skins are asked for only by the method that corrects by cell dimensions, which in the
        // branch for a typed volume asks for the active area instead.
        if (fByCellDims)
        {
            if (iShape == 4401)
                fGoOn = edit(4511, p.m_tCylinderSkins);
            else if (iShape == 4402)
                fGoOn = edit(4512, p.m_tLargeSkins) && edit(4513, p.m_tSmallSkins) &&
                        edit(4514, p.m_tRemainingSkins);
            else
                fGoOn = edit(4511, p.m_tCubeSkins);
            if (!fGoOn)
                return false;
        }
    }
    else if (!edit(4515, p.m_tGeometricVolume) || (fByCellDims && !edit(4516, p.m_tActiveArea)))
        return false;

    if (fByCellDims)
    {
        // Just one of the two sizes is asked for: the chord length for 4500, the cell diameter for
        // any other choice.
        bool const fByChord = Method(p.m_tMeasureCellBy) == 4500;
        if (fByChord ? !edit(4503, p.m_tChordLength) : !edit(4504, p.m_tCellDiameter))
            return false;
    }

    // The upper pressure may not go below the lower one while it is typed; the pressure
    // type's limit is shared, so it goes back at once.
    auto editAbove = [&](int iLabel, DPressure& value, double dLowest)
    {
        double const dSaved = value.GetMinimum();
        // Nothing may return between here and the restoring call, or later pressure entries would
        // keep the raised limit.
        value.SetMinimum(dLowest);
        bool const fGoOn = edit(iLabel, value);
        value.SetMinimum(dSaved);
        return fGoOn;
    };
    // The order matters: && evaluates from left to right, so the initial pressure has been entered
    // by the time it is read as the lower limit of the final one. With an initial pressure of 2,
    // the final one cannot be set below 2.
    if (iMethod == NAnalysisMethod::eCompressibilityTest)
        return edit(4517, p.m_tInitialPressure) && edit(4518, p.m_tPressureIncrement) &&
               editAbove(4519, p.m_tFinalPressure, p.m_tInitialPressure.GetValue());
    if (iMethod == NAnalysisMethod::eCellFractureTest)
        return edit(4520, p.m_tLowPressure) &&
               editAbove(4521, p.m_tFracturePressure, p.m_tLowPressure.GetValue());
    return true;
}

// ---- Zeroing

void CController::ZeroPressureOrVolume()
{
    if (!IsRemote())
        BusyLED(eLEDFlash);
    TChoice choice(cePressure, cePressure, ceVolume);
    if (Stops(Choose(*m_pConsole, EValue(301), choice)))
        return;
    if (choice.GetValue() == cePressure)
        ZeroPressure();
    else
        ZeroVolume();
}

// No parameters are collected here, so Done and Escape both simply leave.
void CController::ZeroPressure()
{
    if (!Stops(m_pConsole->ConfirmStartOperation(EValue(1205), std::string())))
        m_pAnalyzer->ZeroPressure(m_Adapter);
}

// At the start question Escape drops the cup and mass, Done keeps them without zeroing, and any
// other answer keeps them and starts.
void CController::ZeroVolume()
{
    SAnalysisParameters p = m_pAnalyzer->GetParameters();
    m_pConsole->SetLine(CControllerConsole::eContextLine, Text(1204));
    if (!EditCupAndMass(p))
        return;
    int const iKey = m_pConsole->ConfirmStartOperation(EValue(1204), std::string());
    if (iKey == eKeyEscape)
        return;
    m_pAnalyzer->GetParameters() = p;
    if (iKey != eKeyDone)
        m_pAnalyzer->ZeroVolume(m_Adapter);
}

// ---- Calibrations

void CController::Calibrate()
{
    if (!IsRemote())
        BusyLED(eLEDFlash);
    TChoice choice(EValue(109), EValue(109), EValue(114));
    if (Stops(Choose(*m_pConsole, EValue(302), choice)))
        return;
    switch (static_cast<int>(choice.GetValue()))
    {
    case 109:
        CalibrateVolume();
        break;
    case 110:
        CalibrateTemperature();
        break;
    case 111:
        CalibratePressure();
        break;
    case 112:
        // The two stick commands do nothing when the controller was made without restricted modes.
        if (m_pRestricted)
            m_pRestricted->CopyCalibrationToStick(*this);
        break;
    case 113:
        if (m_pRestricted)
            m_pRestricted->LoadCalibrationFromStick(*this);
        break;
    case 114:
        ResetPressureCalibration();
        break;
    default:
        break;
    }
}

// Collects the cup, the standard's volume and the cup mass, then hands over to
// StartVolumeCalibration. The volume check has to come before the cup is used as an index into the
// set-up's arrays.
void CController::CalibrateVolume()
{
    m_pConsole->SetLine(CControllerConsole::eContextLine, Text(1203));
    SAnalysisParameters p = m_pAnalyzer->GetParameters();
    SCalibrationDataSetup& group = Setup().m_CalibrationData;
    if (IsYes(Setup().m_ReportOptions.m_tRequestInsert) &&
        !EditParameter(EValue(1800), p.m_eSampleCup, p))
        return;
    if (!ChamberVolumesArePositive(p.m_eSampleCup))
        return;
    // Passed the positive check, so the cup is one of the three.
    auto const uiCup = static_cast<std::size_t>(p.m_eSampleCup);
    // A cup whose expansion volume is still nominal starts from the value of cup 0. This is
    // written to the shared set-up and stays there even if the dialogue is left afterwards.
    if (group.ExpansionVolumeIsNominal(static_cast<ESampleCup>(p.m_eSampleCup)))
        group.m_atExpansionVolume[uiCup].SetValue(group.m_atExpansionVolume[0].GetValue());

    // A copy, so the set-up's reference volume is untouched until Enter accepts the entry.
    DCalibrationVolume standard = group.m_atReferenceVolume[uiCup];
    for (;;)
    {
        m_pConsole->m_fTextEntry = false;
        int const iKey = m_pConsole->SubEdit(Text(3322), &standard, false);
        if (iKey == eKeyDone)
        {
            m_pAnalyzer->GetParameters() = p;
            return;
        }
        if (iKey == eKeyEscape)
            return;
        if (iKey == eKeyEnter)
            break;
    }
    // The accepted volume goes to two places: the set-up, which proposes it next time, and p,
    // which this calibration uses. The set-up keeps it even when a later prompt is left with
    // Escape.
    group.m_atReferenceVolume[uiCup].SetValue(standard.GetValue());
    p.m_tCalStdVolume.SetValue(standard.GetValue());

    if (IsYes(Setup().m_ReportOptions.m_tRequestCupMass))
    {
        if (!EditParameter(EValue(3323), p.m_tCupMass, p))
            return;
    }
    else
        p.m_tCupMass.SetValue(0.0);
    StartVolumeCalibration(p);
}

void CController::StartVolumeCalibration(SAnalysisParameters& p)
{
    double const dFullScale = Setup().m_CalibrationData.GetCellVolume(p.m_eSampleCup);
    // A standard below a tenth of the cell volume brings a warning but does not stop the
    // calibration. With a cell volume of 100, a standard of 9 warns and one of 10 does not.
    if (0.1 * dFullScale > p.m_tCalStdVolume.GetValue())
        m_pConsole->SetMessageAndWait(CError(EValue(3702), EValue(4013), std::string(), true));
    int const iKey = m_pConsole->ConfirmStartOperation(EValue(1203), std::string());
    if (iKey == eKeyEscape)
        return;
    m_pAnalyzer->GetParameters() = p;
    if (iKey == eKeyEnter)
        m_pAnalyzer->Calibrate(m_Adapter);
}

void CController::CalibrateTemperature()
{
    m_pConsole->SetLine(CControllerConsole::eContextLine, Text(1201));
    // The entry starts from the measured temperature, so the operator only corrects it. Enter and
    // Done both apply it; if the analyzer refuses the value, the error is shown and the dialogue
    // ends without asking again.
    DEnteredTemperature temperature(static_cast<double>(Module().GetTemperature()));
    for (;;)
    {
        m_pConsole->m_fTextEntry = false;
        int const iKey = m_pConsole->SubEdit(Text(105), &temperature, false);
        if (iKey == eKeyEscape)
            return;
        if (iKey == eKeyEnter || iKey == eKeyDone)
        {
            if (!m_pAnalyzer->SetCalibrationTemperature(temperature.GetValue()))
                m_pConsole->SetMessageAndWait(
                    CError(EValue(3712), EValue(4007), std::string(), true));
            return;
        }
    }
}

void CController::CalibratePressure()
{
    m_pConsole->SetLine(CControllerConsole::eContextLine, Text(1202));
    // Unlike the temperature, the proposal is the calibration pressure held by the analyzer, not
    // the current reading.
    DPressure pressure = m_pAnalyzer->GetCalibrationPressure();
    for (;;)
    {
        m_pConsole->m_fTextEntry = false;
        int const iKey = m_pConsole->SubEdit(Text(106), &pressure, false);
        if (iKey == eKeyEscape)
            return;
        if (iKey == eKeyEnter || iKey == eKeyDone)
        {
            if (!m_pAnalyzer->SetCalibrationPressure(pressure))
                m_pConsole->SetMessageAndWait(
                    CError(EValue(3702), EValue(4006), std::string(), true));
            return;
        }
    }
}

void CController::ResetPressureCalibration()
{
    // No is preselected, and the reset needs both Yes and Enter: leaving with Done changes nothing
    // even when Yes is selected.
    TChoice answer(NNamedValues::eNo, NNamedValues::eNo, NNamedValues::eYes);
    if (Choose(*m_pConsole, EValue(115), answer) != eKeyEnter ||
        answer.GetValue() != NNamedValues::eYes)
        return;
    Module().ResetPressureCalibration();
    m_pConsole->SetMessageAndWait(CMessage(EValue(116)));
}

// ---- Set-up and manual control

void CController::SetUp()
{
    // The volumes are fetched from the analyzer before editing, so the editor starts from the
    // calibration in use and not from older set-up values. They are written back only when Edit
    // returns true.
    SCalibrationDataSetup& group = Setup().m_CalibrationData;
    m_pAnalyzer->LoadVolumeCalibration(group);
    if (Setup().Edit(*m_pConsole, Module().GetChamberVolume()))
        m_pAnalyzer->SaveVolumeCalibration(group);
}

// Lets the operator toggle the valves with the digit keys while the averaged pressure is shown,
// until Escape or Done. Averaging is switched on for this time only, so each way out of the loop
// has to pass the two calls at the end.
void CController::EnterManualMode()
{
    CAnalyzer& a = *m_pAnalyzer;
    a.AveragePressures(true);
    for (bool fStay = true; fStay;)
    {
        m_pConsole->SetValveLine(
            a.GetValveState(SAMStatus::eValveFill), a.GetValveState(SAMStatus::eValveExpansion),
            a.GetValveState(SAMStatus::eValveVent), a.GetValveState(SAMStatus::eValveBypass));
        ShowCurrentPressure(true);
        // The prompt is left out while the pressure is out of range, so that it does not write
        // over the error message.
        if (!a.IsPressureOutOfRange())
            m_pConsole->SetLine(CControllerConsole::ePromptLine, Text(1001));
        // The cast to int lets plain digit characters and key codes stand in the same switch.
        switch (static_cast<int>(m_pConsole->GetKey()))
        {
        case '7':
            a.ToggleValve(SAMStatus::eValveFill);
            break;
        case '8':
            a.ToggleValve(SAMStatus::eValveExpansion);
            break;
        case '9':
            a.ToggleValve(SAMStatus::eValveVent);
            break;
        case '5':
            a.ToggleValve(SAMStatus::eValveBypass);
            break;
        case eKeyEscape:
        case eKeyDone:
            fStay = false;
            break;
        case eKeyNone:
            break;
        default:
            m_pConsole->Beep(1);
            break;
        }
        // Sets the pace of the loop at about five passes a second; the pause is skipped when
        // leaving.
        if (fStay)
            CTimer::SleepFor(0.2);
    }
    // Only the fill valve is closed on leaving, so that no more gas is let in; the other three
    // stay as the operator left them.
    Module().CloseValve(SAMStatus::eValveFill, false);
    a.AveragePressures(false);
}
