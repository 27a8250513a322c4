// The analyzer's screens: the running progress and pressure lines, the result of each
// cycle with the messages of queue 2, and the review of the last data set.
#include "analyzer.h"

#include "messagequeue.h"
#include "namedvalues.h"
#include "setupoptions.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace
{
// Width of a display line in characters. FormatAction ends exactly at this width, as its number
// fills columns 17 to 19, so its columns must change together with this value.
constexpr int ciLineWidth = 20;

// Takes a plain integer because phases, actions, operation names and labels are all codes in the
// same table of named values. The text comes in the setup language, so its length is not fixed and
// callers must not rely on it.
std::string Text(std::int32_t iCode)
{
    return NNamedValues::String(NNamedValues::EValue(iCode), NNamedValues::eSetupLanguage)
        .GetStringPtr();
}

// Gives a writable reference to the one shared set of options. ReviewCalibrationCycles stores
// accepted volumes through it, so other readers of the options see them at once.
SSetupOptions& Setup()
{
    return *SSetupOptions::Instance();
}

bool IsYes(TChoice const& choice)
{
    return choice.GetValue() == NNamedValues::eYes;
}

// Read anew on each call. Code 103 selects density and 104 specific gravity; the review shows
// volumes for any other code, while ShowCycleResult tests 102 for volumes.
std::int32_t DisplayMode()
{
    return Setup().m_ReportOptions.m_tDisplayMode.GetValue();
}

// Appends to the result queue, so messages keep the order of the calls: warnings first, then the
// statistics. Each of the result functions clears the queue before its first call.
void Queue(CMessage const& message)
{
    CMessageQueue::Instance().m_aQueues[CMessageQueue::eQueueResult].push_back(message);
}

// Overwrites the line from the column on, never past its end.
void Put(std::string& sLine, std::size_t uiColumn, std::string const& sText)
{
    // Both bounds are tested for each character, so a text that is too long is cut and a column
    // past the end writes nothing. On a line of 20, three characters put at column 18 leave only
    // the first two.
    for (std::size_t i = 0; i < sText.size() && uiColumn + i < sLine.size(); ++i)
        sLine[uiColumn + i] = sText[i];
}

// A line of 20 characters written through a stream, as the format functions do.
class CLineStream : public std::ostringstream
{
public:
    // The stream starts filled with 20 blanks and its write position at 0, so output overwrites
    // blanks instead of appending. That also lets seekp jump to any column of the line before
    // something was written there.
    CLineStream() : std::ostringstream(std::string(ciLineWidth, ' ')) {}
    // Writing past column 20 makes the buffer grow; the cut here brings the line back to the
    // display width.
    std::string Line() const { return str().substr(0, ciLineWidth); }
};

TFormattedValue<std::string> TextValue(std::string s)
{
    return TFormattedValue<std::string>(std::move(s), SValueFormat{ciLineWidth, 0, '-'});
}

std::string TimeAndDate(CTime const& time, CDate const& date)
{
    return time.GetValueString(true, true) + "  " + date.GetValueString();
}

constexpr char cszRefusedInTexts[] = "\"";
} // namespace

// ---- Format functions

void CAnalyzer::FormatProgress(std::ostream& os, int n, int iTotal, bool fAddOne)
{
    // The count is that of finished steps, and fAddOne turns it into the number of the running
    // one: n = 2 of 5 gives "  3/5". The lower limit of 0 keeps a negative counter off the screen.
    // The right alignment is set here because the phase text before it may have left the stream
    // aligned left.
    os << std::right << std::setw(3) << std::max(n + (fAddOne ? 1 : 0), 0) << '/' << std::setw(0)
       << iTotal;
}

void CAnalyzer::FormatAction(std::ostream& os, NAction::EAction eAction, int n)
{
    // The action starts at column 12 and the number is written after it at column 17. An action
    // text of more than five characters therefore loses its tail to the number, never the other
    // way round.
    os.seekp(12);
    os << Text(eAction);
    os.seekp(17);
    os << std::right << std::setw(3) << n;
}

std::string CAnalyzer::FormatPressureReading(std::string const& sOperationName,
                                             NAction::EAction eAction, DPressure const& pressure)
{
    std::string s = sOperationName;
    // Short names are padded so that the pressure label starts at column 6. Longer names are not
    // cut; they push the label and the reading to the right.
    if (s.size() < 6)
        s.resize(6, ' ');
    // All three labels are three characters wide, so the reading does not jump sideways when the
    // action changes.
    switch (eAction)
    {
    case eActionEquilibrateP1:
        s += "P1=";
        break;
    case eActionEquilibrateP2:
        s += "P2=";
        break;
    default:
        s += "P =";
        break;
    }
    return s + pressure.GetValueString(true, 0);
}

// Builds one result line: label, optional index and value from the left, the unit flush right. A
// label X with index 2 and value 12.34 gives "X[2]=12.34", then blanks, then the unit. An index of
// -1 leaves the brackets out, which the averages and deviations use.
std::string CAnalyzer::FormatResult(NNamedValues::EValue eLabel,
                                    TFormattedValue<double> const& value, int iIndex)
{
    std::string sLine(ciLineWidth, ' ');
    std::string s = Text(eLabel);
    if (iIndex != -1)
    {
        // Appended piece by piece: GCC 12 misreads "literal" + std::string&& at -O3.
        s += '[';
        s += std::to_string(iIndex);
        s += ']';
    }
    s += "=";
    s += value.GetValueString(false, 0);
    Put(sLine, 0, s);
    std::string const sUnit = value.GetUnit();
    // The unit is written last and wins where it meets a long value. A unit of 3 characters starts
    // at column 17; one as long as the line or longer starts at 0, since the unsigned subtraction
    // would otherwise wrap round.
    Put(sLine, sUnit.size() < sLine.size() ? sLine.size() - sUnit.size() : 0, sUnit);
    return sLine;
}

// ---- Running screen and results

void CAnalyzer::ShowRealtimeMessage(CAnalyzerConsole& console, NAction::EAction eAction, int n)
{
    // The status line is filled by column: the phase from 0, the progress from 4, the action from
    // 12 and the number from 17. The order of the writes matters, as later parts overwrite what
    // runs into their columns.
    CLineStream status;
    std::string const sPhase = Text(m_ePhase);
    // The operation name already stands on the pressure line, so a phase of the same text is left
    // out. The jump to column 4 then keeps the progress where it would be after a padded phase.
    if (sPhase != Text(GetOperationName(m_eOperation)))
        status << std::left << std::setw(4) << sPhase;
    else
        status.seekp(4);
    // During reports there is no step to count, so the line shows the phase alone and the progress
    // state words keep their last values.
    if (eAction != eActionReports)
    {
        SAnalysisParametersSetup const& setup = Setup().m_AnalysisParameters;
        if (m_ePhase == ePhasePurge)
        {
            // The screen and the state words both give the running purge, not the finished ones: a
            // counter of 0 with 10 purges set shows "  1/10" and publishes 1 and 10.
            FormatProgress(status, m_iPurgeCounter, setup.m_tPurgeCount.GetValue(), true);
            SetStateWord(eStateProgress, 1);
            SetStateWord(eStateProgressNumber, static_cast<std::uint32_t>(m_iPurgeCounter + 1));
            SetStateWord(eStateProgressTotal,
                         static_cast<std::uint32_t>(setup.m_tPurgeCount.GetValue()));
        }
        else if ((m_ePhase == ePhaseCycle || m_ePhase == ePhaseZero) &&
                 m_eOperation != NOperation::eZeroPressure)
        {
            // There may be no data set yet in these phases; the count is then 0 and cycle 1 is
            // shown as running.
            int const nCycles = m_pCurrentData ? m_pCurrentData->m_nCycles : 0;
            FormatProgress(status, nCycles, setup.m_tCycleCount.GetValue(), true);
            SetStateWord(eStateProgress, 1);
            SetStateWord(eStateProgressNumber, static_cast<std::uint32_t>(nCycles + 1));
            SetStateWord(eStateProgressTotal,
                         static_cast<std::uint32_t>(setup.m_tCycleCount.GetValue()));
        }
        FormatAction(status, eAction, n);
    }
    std::string const sPressure = FormatPressureReading(
        Text(GetOperationName(m_eOperation)), eAction, DPressure(m_pModule->GetPressure(false)));
    console.SetLinesWithValves(
        GetValveState(SAMStatus::eValveFill), GetValveState(SAMStatus::eValveExpansion),
        GetValveState(SAMStatus::eValveVent), GetValveState(SAMStatus::eValveBypass), sPressure,
        status.Line(), false);
}

void CAnalyzer::ShowResult(CAnalyzerConsole& console)
{
    // Operations not named here have no result screen, and for them the result queue is not even
    // cleared.
    switch (m_eOperation)
    {
    case NOperation::eAnalysis:
    case NOperation::eRepeatAnalysis:
        ShowCycleResult(console);
        break;
    case NOperation::eOffsetCalibration:
        ShowZeroVolumeResult(console);
        break;
    case NOperation::eScaleCalibration:
        ShowCalibrationResult(console);
        break;
    default:
        break;
    }
}

// True means that the caller must stop. False guarantees that m_pCurrentData is set and has at
// least one included cycle, which is why the result functions use the pointer without another
// test. A set with all its cycles excluded counts as no data.
bool CAnalyzer::WarnIfNoData()
{
    if (m_pCurrentData && m_pCurrentData->IncludedCycles() > 0)
        return false;
    Queue(CError(NNamedValues::EValue(3704), NNamedValues::EValue(4011), std::string(), false));
    return true;
}

// A deviation needs at least two values, so exactly one included cycle raises the warning. It is
// only advice: the callers here ignore the return value and go on to show the deviation.
bool CAnalyzer::WarnIfNoStandardDeviation()
{
    if (!m_pCurrentData || m_pCurrentData->IncludedCycles() != 1)
        return false;
    Queue(CError(NNamedValues::EValue(3705), NNamedValues::EValue(4014), std::string(), false));
    return true;
}

void CAnalyzer::ShowCycleResult(CAnalyzerConsole& console)
{
    // Cleared before the data check, so that without data the queue holds only that warning and
    // nothing from an earlier result.
    CMessageQueue::Instance().Clear(CMessageQueue::eQueueResult);
    if (WarnIfNoData())
        return;
    CCollectedData const& data = *m_pCurrentData;
    CNumDistribution const volumes = data.VolumeDistribution();
    double const dAverage = volumes.Ave();
    SCalibrationDataSetup const& group = Setup().m_CalibrationData;
    // Warns when the sample fills less than a tenth of the cell volume stored for the cup chosen
    // in the setup: with 100, an average of 9.9 warns and 10 does not. An average of zero or less
    // is passed over. The result is still shown.
    if (dAverage > 0 && dAverage < 0.1 * group.GetCellVolume(group.m_eSampleCup))
    {
        Queue(CError(NNamedValues::EValue(3705), NNamedValues::EValue(4012), std::string(), false));
        if (m_pLogHandler)
            m_pLogHandler->SendLogMessage(eLogSampleBelowTenPercent);
    }
    WarnIfNoStandardDeviation();

    std::int32_t const iMode = DisplayMode();
    bool const fStandard = data.AnalysisMethod() == NAnalysisMethod::eStandard;
    CNumDistribution const densities = data.DensityDistribution();
    // Only the standard method follows the display mode here; the other methods get volume
    // statistics whatever the mode. Each message pairs the average with its deviation in the same
    // unit.
    if (iMode != 102 && fStandard)
    {
        if (iMode == 103)
            Queue(CMessage(
                FormatResult(NNamedValues::EValue(206), DDensity(densities.Ave()), -1),
                FormatResult(NNamedValues::EValue(211), DDensity(densities.StdDev()), -1)));
        else
        {
            CNumDistribution const gravities = data.SpecificGravityDistribution();
            Queue(CMessage(
                FormatResult(NNamedValues::EValue(207), DSpecificGravity(gravities.Ave()), -1),
                FormatResult(NNamedValues::EValue(211), DSpecificGravity(gravities.StdDev()), -1)));
        }
    }
    else
        Queue(CMessage(FormatResult(NNamedValues::EValue(208), DVolume(dAverage), -1),
                       FormatResult(NNamedValues::EValue(211), DVolume(volumes.StdDev()), -1)));

    // The value fetched with -1 is labelled with the number of cycles, so after the fourth cycle
    // the line carries [4].
    std::string const sLine1 =
        FormatResult(NNamedValues::EValue(200), DVolume(data.Volume(-1)), data.m_nCycles);
    std::string sLine2;
    // The second line stays empty for methods other than the standard one. For the standard method
    // it shows density in every mode but 104, so also in 102, where the queued statistics are
    // volumes.
    if (fStandard)
        sLine2 = iMode == 104
                     ? FormatResult(NNamedValues::EValue(202),
                                    DSpecificGravity(data.SpecificGravity(-1)), data.m_nCycles)
                     : FormatResult(NNamedValues::EValue(201), DDensity(data.Density(-1)),
                                    data.m_nCycles);
    StartDisplayValues(console, sLine1, sLine2);

    // The density is published whatever the display mode or method, and before the wait, so that a
    // reader of the state words need not wait for the screen to time out.
    SetStateWord(eStateResult, 1);
    SetStateFloat(eStateDensity, static_cast<float>(data.Density(-1)));
    SetStateFloat(eStateDensityDeviation, static_cast<float>(densities.StdDev()));
    WaitAndUpdateValves(console, 5.0);
}

void CAnalyzer::StartDisplayValues(CAnalyzerConsole& console, std::string const& sLine1,
                                   std::string const& sLine2)
{
    console.SetLinesWithValves(GetValveState(SAMStatus::eValveFill),
                               GetValveState(SAMStatus::eValveExpansion),
                               GetValveState(SAMStatus::eValveVent),
                               GetValveState(SAMStatus::eValveBypass), sLine1, sLine2, false);
}

// Always reports volumes; the display mode plays no part, and unlike ShowCycleResult this sets no
// result state words.
void CAnalyzer::ShowZeroVolumeResult(CAnalyzerConsole& console)
{
    CMessageQueue::Instance().Clear(CMessageQueue::eQueueResult);
    if (WarnIfNoData())
        return;
    WarnIfNoStandardDeviation();
    CCollectedData const& data = *m_pCurrentData;
    CNumDistribution const volumes = data.VolumeDistribution();
    Queue(CMessage(FormatResult(NNamedValues::EValue(209), DVolume(volumes.Ave()), -1),
                   FormatResult(NNamedValues::EValue(211), DVolume(volumes.StdDev()), -1)));
    StartDisplayValues(
        console, FormatResult(NNamedValues::EValue(200), DVolume(data.Volume(-1)), data.m_nCycles),
        std::string());
    WaitAndUpdateValves(console, 5.0);
}

void CAnalyzer::ShowCalibrationResult(CAnalyzerConsole& console)
{
    CMessageQueue::Instance().Clear(CMessageQueue::eQueueResult);
    if (WarnIfNoData())
        return;
    // Made only after the data check, since the statistics below are drawn from the cycles of the
    // current data set.
    CCalibrationCalculator const calculator = MakeCalibrationCalculator();
    CNumDistribution const cells = calculator.CellVolumeStatistics();
    SCalibrationDataSetup const& group = Setup().m_CalibrationData;
    if (cells.Ave() > 0 && cells.Ave() < 0.1 * group.GetCellVolume(group.m_eSampleCup))
    {
        Queue(CError(NNamedValues::EValue(3705), NNamedValues::EValue(4013), std::string(), false));
        if (m_pLogHandler)
            m_pLogHandler->SendLogMessage(eLogStandardBelowTenPercent);
    }
    WarnIfNoStandardDeviation();
    CNumDistribution const expansions = calculator.ExpansionVolumeStatistics();
    // Cell and expansion volume go out as two messages, each with its own deviation directly under
    // its average, because both deviations carry the same label.
    Queue(CMessage(FormatResult(NNamedValues::EValue(209), DCellVolume(cells.Ave()), -1),
                   FormatResult(NNamedValues::EValue(211), DCellVolume(cells.StdDev()), -1)));
    Queue(CMessage(
        FormatResult(NNamedValues::EValue(210), DExpansionVolume(expansions.Ave()), -1),
        FormatResult(NNamedValues::EValue(211), DExpansionVolume(expansions.StdDev()), -1)));
    int const n = m_pCurrentData->m_nCycles;
    StartDisplayValues(
        console, FormatResult(NNamedValues::EValue(204), DCellVolume(calculator.CellVolume(-1)), n),
        FormatResult(NNamedValues::EValue(205), DExpansionVolume(calculator.ExpansionVolume(-1)),
                     n));
    WaitAndUpdateValves(console, 5.0);
}

// ---- Review

void CAnalyzer::Review(CAnalyzerConsole& console)
{
    // Counts all cycles, not just the included ones. A set whose cycles are all excluded can thus
    // still be opened here and have them taken in again.
    if (m_pCurrentData && m_pCurrentData->m_nCycles >= 1)
    {
        // The kind of review follows the type stored with the data set, not the analyzer's current
        // operation, which may have changed since the data was taken.
        switch (m_pCurrentData->m_eAnalysisType)
        {
        case CCollectedData::eAnalysis:
            ReviewAnalysisData(console);
            break;
        case CCollectedData::eOffsetCalibration:
            ReviewZeroVolumeData(console);
            break;
        case CCollectedData::eSlopeCalibration:
            ReviewCalibrationData(console);
            break;
        default:
            break;
        }
        return;
    }
    console.SetMessageAndWait(
        CError(NNamedValues::EValue(3702), NNamedValues::EValue(4015), std::string(), true));
}

// Turns the key that ended an edit into an action; true means go on with the next item, false
// means leave the review. Enter stores the edits at once, so later items are worked out from them.
// Any other key than the three handled leaves without storing or restoring, and what an earlier
// Enter stored stays.
bool CAnalyzer::ActOnReviewKey(int iKey, SAnalysisParameters const& newParameters,
                               SAnalysisParameters const& oldParameters)
{
    switch (iKey)
    {
    case eKeyEnter:
        m_pCurrentData->SetAnalysisParameters(newParameters);
        return true;
    case eKeyDone:
        m_pCurrentData->SetAnalysisParameters(newParameters);
        return false;
    case eKeyEscape:
        m_pCurrentData->SetAnalysisParameters(oldParameters);
        // Calibration volumes depend on the parameters, so they are worked out again, after the
        // old parameters are back in the data set.
        if (m_pCurrentData->m_eAnalysisType != CCollectedData::eAnalysis)
            UpdateVolumeCalibration();
        return false;
    default:
        return false;
    }
}

bool CAnalyzer::EditParameter(CAnalyzerConsole& console, NNamedValues::EValue eLabel,
                              TFormattedValue<std::string>& value,
                              SAnalysisParameters& newParameters,
                              SAnalysisParameters const& oldParameters, bool fDisplayOnly)
{
    // A '"' would end the text early in the data file.
    int const iKey = console.Edit(Text(eLabel), value, fDisplayOnly, cszRefusedInTexts);
    return ActOnReviewKey(iKey, newParameters, oldParameters);
}

bool CAnalyzer::EditParameter(CAnalyzerConsole& console, NNamedValues::EValue eLabel,
                              TFormattedValue<double>& value, SAnalysisParameters& newParameters,
                              SAnalysisParameters const& oldParameters, bool fDisplayOnly)
{
    // The value is often a member of newParameters, edited in place, so the set passed on below
    // already contains the new number. A display-only item changes nothing, but its key still
    // counts: Enter on it stores the parameters as well.
    int const iKey = console.SubEdit(Text(eLabel), value, fDisplayOnly);
    return ActOnReviewKey(iKey, newParameters, oldParameters);
}

bool CAnalyzer::EditParameter(CAnalyzerConsole& console, NNamedValues::EValue eLabel,
                              std::int32_t& eCup, SAnalysisParameters& newParameters,
                              SAnalysisParameters const& oldParameters)
{
    // The chamber volume restricts the choice to cups which that chamber has.
    int const iKey = console.EditSampleCup(Text(eLabel), eCup, m_pModule->GetChamberVolume());
    return ActOnReviewKey(iKey, newParameters, oldParameters);
}

void CAnalyzer::ReviewAnalysisData(CAnalyzerConsole& console)
{
    CCollectedData& data = *m_pCurrentData;
    int const iMethod = data.AnalysisMethod();
    bool const fRecut = iMethod == NAnalysisMethod::eCorrByRecutting;
    // A recut analysis is worked out from two series; without the first one there is nothing to
    // show and the review ends without a message.
    if (fRecut && !m_pPreviousData)
        return;
    SReportOptionsSetup const& reports = Setup().m_ReportOptions;
    // The edits go into a working copy, while the second copy keeps the state at entry. It is
    // taken outside the loop, so Escape in a later round also undoes what Enter stored in earlier
    // ones.
    SAnalysisParameters newParameters = data.m_Parameters;
    SAnalysisParameters const oldParameters = data.m_Parameters;
    CNumVector<bool> const vOldExcluded = data.m_vExcluded;
    // The generic parameter lets the same call pick the text or the number overload of
    // EditParameter from the type of the value.
    auto const fnEdit = [&](NNamedValues::EValue eLabel, auto& value, bool fDisplayOnly)
    { return EditParameter(console, eLabel, value, newParameters, oldParameters, fDisplayOnly); };
    // After the last cycle the review starts over with the first item. Only a return ends it, when
    // an edit or a cycle list reports false.
    for (;;)
    {
        if (IsYes(reports.m_tRequestSampleID) &&
            !fnEdit(NNamedValues::EValue(3318), newParameters.m_tSampleID, false))
            return;
        // The mass is asked for when density is displayed, and for the methods other than the
        // standard one in any display mode.
        if ((DisplayMode() == 103 || iMethod != NAnalysisMethod::eStandard) &&
            !fnEdit(NNamedValues::EValue(3320), newParameters.m_tSampleMass, false))
            return;
        if (IsYes(reports.m_tRequestCupMass) &&
            !fnEdit(NNamedValues::EValue(3323), newParameters.m_tCupMass, false))
            return;
        if (iMethod != NAnalysisMethod::eStandard)
        {
            // Fetched in each round, so a change stored with Enter shows the next time round.
            // Without a calculator the volume is shown as 0.
            std::unique_ptr<CCalcSpumex> const pSpumex = data.GetSpumexCalculator();
            DGeometricVolume geometric(pSpumex ? pSpumex->m_dGeometricVolume : 0.0);
            if (!fnEdit(NNamedValues::EValue(4515), geometric, true))
                return;
        }
        DTemperature temperature(data.m_dEndTemperature);
        if (!fnEdit(NNamedValues::EValue(105), temperature, true))
            return;
        TFormattedValue<std::string> start =
            TextValue(TimeAndDate(data.m_tStartTime, data.m_tStartDate));
        if (!fnEdit(NNamedValues::EValue(3907), start, true))
            return;
        TFormattedValue<std::string> end = TextValue(TimeAndDate(data.m_tEndTime, data.m_tEndDate));
        if (!fnEdit(NNamedValues::EValue(3908), end, true))
            return;
        if (iMethod == NAnalysisMethod::eCorrByCellDims || fRecut ||
            iMethod == NAnalysisMethod::eNoCorrection)
        {
            // Worked out anew in each round, so it follows parameters and exclusions changed in
            // the round before.
            DPercentage openCell(GetOpenCellPercent(), -99.99, 99.99);
            if (!fnEdit(NNamedValues::EValue(3415), openCell, true))
                return;
        }
        if (fRecut && m_pPreviousData)
        {
            // The first series has parameters and exclusions of its own.
            SAnalysisParameters previousParameters = m_pPreviousData->m_Parameters;
            CNumVector<bool> const vPreviousExcluded = m_pPreviousData->m_vExcluded;
            if (!ReviewCycleResults(console, *m_pPreviousData, previousParameters,
                                    m_pPreviousData->m_Parameters, vPreviousExcluded))
                return;
        }
        if (!ReviewCycleResults(console, data, newParameters, oldParameters, vOldExcluded))
            return;
    }
}

// Steps through the cycles of one series and returns true once all are passed, false when Done or
// Escape ended the review. For a recut analysis it runs twice per round, first for the earlier
// series.
bool CAnalyzer::ReviewCycleResults(CAnalyzerConsole& console, CCollectedData& data,
                                   SAnalysisParameters& newParameters,
                                   SAnalysisParameters const& oldParameters,
                                   CNumVector<bool> const& vOldExcluded)
{
    // The parameters may be a copy of the data set's own; hold on to them before the data
    // set changes.
    SAnalysisParameters const newCopy = newParameters;
    SAnalysisParameters const oldCopy = oldParameters;
    CNumVector<bool> vExcluded = data.m_vExcluded;
    std::int32_t const iMode = DisplayMode();
    // The step is left out of the loop head because a toggle must show the same cycle again.
    for (int i = 0; i < data.m_nCycles;)
    {
        auto const ui = static_cast<std::uint32_t>(i);
        std::string sLine1;
        std::string sLine2;
        if (iMode == 103)
        {
            // The average is fetched again for each display, after any toggle has been stored.
            // With a value of 10.2 and an average of 10.0 the second line shows 0.2.
            double const d = data.Density(i);
            sLine1 = FormatResult(NNamedValues::EValue(201), DDensity(d), i + 1);
            sLine2 = FormatResult(NNamedValues::EValue(203),
                                  DDensity(d - data.DensityDistribution().Ave()), i + 1);
        }
        else if (iMode == 104)
        {
            double const d = data.SpecificGravity(i);
            sLine1 = FormatResult(NNamedValues::EValue(202), DSpecificGravity(d), i + 1);
            sLine2 =
                FormatResult(NNamedValues::EValue(203),
                             DSpecificGravity(d - data.SpecificGravityDistribution().Ave()), i + 1);
        }
        else
        {
            double const d = data.Volume(i);
            sLine1 = FormatResult(NNamedValues::EValue(200), DVolume(d), i + 1);
            sLine2 = FormatResult(NNamedValues::EValue(203),
                                  DVolume(d - data.VolumeDistribution().Ave()), i + 1);
        }
        // A cycle beyond the end of the exclusion list counts as included, and a toggle made on it
        // is dropped by the same size test below.
        bool fExcluded = ui < vExcluded.Size() && vExcluded[ui];
        int const iKey = console.EditExclusion(sLine1, sLine2, fExcluded);
        if (ui < vExcluded.Size())
            vExcluded[ui] = fExcluded;
        switch (iKey)
        {
        // Toggles were stored as they were made, so only the parameters remain to be written.
        case eKeyDone:
            data.SetAnalysisParameters(newCopy);
            return false;
        case eKeyEscape:
            data.m_vExcluded = vOldExcluded;
            data.SetAnalysisParameters(oldCopy);
            return false;
        // Stored at once and without advancing, so the cycle is drawn again with its new state.
        case eKeyChange:
            data.m_vExcluded = vExcluded;
            break;
        // Every other key, Enter included, moves on to the next cycle.
        default:
            ++i;
            break;
        }
    }
    return true;
}

// The counterpart of ReviewCycleResults for calibrations: values come from the calculator, and
// fExpansion chooses between expansion and cell volumes. Here Done also makes the reviewed volumes
// the valid calibration.
bool CAnalyzer::ReviewCalibrationCycles(CAnalyzerConsole& console,
                                        CCalibrationCalculator& calculator, bool fExpansion,
                                        SAnalysisParameters& newParameters,
                                        SAnalysisParameters const& oldParameters)
{
    CCollectedData& data = *m_pCurrentData;
    CNumVector<bool> vExcluded = data.m_vExcluded;
    for (int i = 0; i < data.m_nCycles;)
    {
        auto const ui = static_cast<std::uint32_t>(i);
        // Fetched inside the loop so that the average is asked for again after a toggle, as the
        // deviation on the second line is taken from it.
        double const dMean = fExpansion ? calculator.ExpansionVolumeStatistics().Ave()
                                        : calculator.CellVolumeStatistics().Ave();
        double const d = fExpansion ? calculator.ExpansionVolume(i) : calculator.CellVolume(i);
        std::string const sLine1 =
            FormatResult(NNamedValues::EValue(fExpansion ? 205 : 204), DCellVolume(d), i + 1);
        std::string const sLine2 =
            FormatResult(NNamedValues::EValue(203), DCellVolume(d - dMean), i + 1);
        bool fExcluded = ui < vExcluded.Size() && vExcluded[ui];
        int const iKey = console.EditExclusion(sLine1, sLine2, fExcluded);
        if (ui < vExcluded.Size())
            vExcluded[ui] = fExcluded;
        switch (iKey)
        {
        case eKeyDone:
        {
            SCalibrationDataSetup& group = Setup().m_CalibrationData;
            group.m_eSampleCup = newParameters.m_eSampleCup;
            int const iCup = newParameters.m_eSampleCup;
            // The cup number serves as an index into the volume tables, so a value that is not a
            // cup must not reach them. The cup choice and the parameters are still stored in that
            // case.
            if (SCalibrationDataSetup::IsCup(iCup))
            {
                auto const uiCup = static_cast<std::size_t>(iCup);
                // Both averages are stored, whichever of the two was on the screen, so that the
                // cell and expansion volume of a cup come from the same set of cycles.
                group.m_atCellVolume[uiCup].SetValue(calculator.CellVolumeStatistics().Ave());
                group.m_atExpansionVolume[uiCup].SetValue(
                    calculator.ExpansionVolumeStatistics().Ave());
            }
            data.SetAnalysisParameters(newParameters);
            m_Parameters = newParameters;
            // Accepted volumes go to the module and the options file like a calibration's,
            // so that the next start-up does not take the module's old ones back.
            SaveVolumeCalibration(group);
            return false;
        }
        case eKeyEscape:
            // Reused for its effect: it restores the parameters and updates the volume
            // calibration. Its result is always false for Escape, so it is not looked at.
            ActOnReviewKey(eKeyEscape, newParameters, oldParameters);
            return false;
        case eKeyChange:
            data.m_vExcluded = vExcluded;
            break;
        default:
            ++i;
            break;
        }
    }
    return true;
}

void CAnalyzer::ReviewZeroVolumeData(CAnalyzerConsole& console)
{
    CCollectedData& data = *m_pCurrentData;
    SReportOptionsSetup const& reports = Setup().m_ReportOptions;
    SAnalysisParameters newParameters = data.m_Parameters;
    SAnalysisParameters const oldParameters = data.m_Parameters;
    // This calculator lives through all rounds, unlike the one in ReviewCalibrationData, so a
    // changed cup volume has to be handed to it explicitly.
    CCalibrationCalculator calculator = MakeCalibrationCalculator();
    for (;;)
    {
        if (IsYes(reports.m_tRequestInsert) &&
            !EditParameter(console, NNamedValues::EValue(1800), newParameters.m_eSampleCup,
                           newParameters, oldParameters))
            return;
        if (IsYes(reports.m_tRequestCupMass))
        {
            if (!EditParameter(console, NNamedValues::EValue(3323), newParameters.m_tCupMass,
                               newParameters, oldParameters, false))
                return;
            // Follows the edit of the cup mass, so that the cycles listed below use the cup volume
            // of the edited parameters.
            calculator.SetCupVolume(newParameters.GetCupVolume());
        }
        DTemperature temperature(data.m_dEndTemperature);
        if (!EditParameter(console, NNamedValues::EValue(105), temperature, newParameters,
                           oldParameters, true))
            return;
        // A zero volume run is reviewed by its cell volumes only, hence the fixed false.
        if (!ReviewCalibrationCycles(console, calculator, false, newParameters, oldParameters))
            return;
    }
}

void CAnalyzer::ReviewCalibrationData(CAnalyzerConsole& console)
{
    CCollectedData& data = *m_pCurrentData;
    SReportOptionsSetup const& reports = Setup().m_ReportOptions;
    SAnalysisParameters newParameters = data.m_Parameters;
    SAnalysisParameters const oldParameters = data.m_Parameters;
    // Chooses which volume the cycle list shows: 314 is the preset and 315 selects the expansion
    // volume. Declared outside the loop, so the choice holds for the next round, but it is not
    // saved anywhere.
    CAnalyzerConsole::TChoice chamber(NNamedValues::EValue(314), NNamedValues::EValue(314),
                                      NNamedValues::EValue(315));
    for (;;)
    {
        if (IsYes(reports.m_tRequestInsert) &&
            !EditParameter(console, NNamedValues::EValue(1800), newParameters.m_eSampleCup,
                           newParameters, oldParameters))
            return;
        if (IsYes(reports.m_tRequestCupMass) &&
            !EditParameter(console, NNamedValues::EValue(3323), newParameters.m_tCupMass,
                           newParameters, oldParameters, false))
            return;
        if (!EditParameter(console, NNamedValues::EValue(3322), newParameters.m_tCalStdVolume,
                           newParameters, oldParameters, false))
            return;
        // None of the EditParameter overloads takes a choice, so the edit and the key handling are
        // joined here by hand.
        if (!ActOnReviewKey(console.Edit(Text(300), chamber, false), newParameters, oldParameters))
            return;
        DTemperature temperature(data.m_dEndTemperature);
        if (!EditParameter(console, NNamedValues::EValue(105), temperature, newParameters,
                           oldParameters, true))
            return;
        // Built after the edits of this round, since the standard volume and the cup volume are
        // fixed at construction. It keeps working on the current data set, in which the cycle list
        // stores its toggles.
        CCalibrationCalculator calculator(m_pModule->GetChamberVolume(),
                                          newParameters.m_tCalStdVolume.GetValue(),
                                          newParameters.GetCupVolume(), &data);
        if (!ReviewCalibrationCycles(console, calculator, chamber.GetValue() == 315, newParameters,
                                     oldParameters))
            return;
    }
}

// Gives the part of the geometric volume that the measured volume does not account for, in
// percent. It is negative when the volume exceeds the geometric one, which is why the review
// allows values down to -99.99.
double CAnalyzer::GetOpenCellPercent() const
{
    if (!m_pCurrentData)
        return 0.0;
    std::unique_ptr<CCalcSpumex> const pSpumex = m_pCurrentData->GetSpumexCalculator();
    double const dGeometric = pSpumex ? pSpumex->m_dGeometricVolume : 0.0;
    // Covers a missing calculator as well as a geometric volume of zero or less, and keeps the
    // divisions below from dividing by zero.
    if (dGeometric < 1e-9)
        return 0.0;
    double const dVolume = m_pCurrentData->VolumeDistribution().Ave();
    switch (m_pCurrentData->AnalysisMethod())
    {
    case NAnalysisMethod::eCorrByRecutting:
    {
        double const dPrevious =
            m_pPreviousData ? m_pPreviousData->VolumeDistribution().Ave() : 0.0;
        // The change from the first series to the recut one is applied once more to the first
        // volume. With a geometric volume of 10, a first volume of 8 and a recut one of 7.6, the
        // corrected volume is 8.4 and the result 16 %.
        return (dGeometric - (2 * dPrevious - dVolume)) / dGeometric * 100;
    }
    case NAnalysisMethod::eNoCorrection:
        // Without a correction the measured volume is used as it is: 10 geometric and 8 measured
        // give 20 %.
        return (dGeometric - dVolume) / dGeometric * 100;
    case NAnalysisMethod::eCorrByCellDims:
    {
        // Only this type of calculator has a cut cell volume; with another type the cast gives
        // null, the term is 0 and the result equals the uncorrected one. With 10 geometric, 8
        // measured and 0.5 for the cut cells it is 15 %.
        auto const* pA = dynamic_cast<CCalcSpumexMethodA const*>(pSpumex.get());
        double const dWall = pA ? pA->m_dCutCellVolume : 0.0;
        return (dGeometric - dVolume - dWall) / dGeometric * 100;
    }
    default:
        return 0.0;
    }
}
