/*
 * Runs a script program, a row of steps that each hold a code, a length and parameters, from start
 * to end within one call. SetScript takes a program, StartScript runs it and DoneScript lets it
 * go, in that order. Each step's parameters are copied into one shared buffer; ExecuteStep then
 * handles step numbers, repeats, do-if blocks and recording itself and passes other codes to the
 * registered micro-step table. Watchers are told of the run's stages as it passes them.
 */
#include "scrprocess.h"

#include "comwire.h"
#include "scrcontrol.h"
#include "scrprogram.h"
#include "scrrecdata.h"
#include "scrrectask.h"

#include <algorithm>
#include <cstring>
#include <limits>

CScrProcess::TMicroStep const* CScrProcess::ms_ppfnMicroSteps = nullptr;
std::uint16_t CScrProcess::ms_uiMicroSteps = 0;
CScrProcess::TCondition const* CScrProcess::ms_ppfnConditions = nullptr;
std::uint16_t CScrProcess::ms_uiConditions = 0;
CScrProcess::TRepeatEnd CScrProcess::ms_pfnRepeatEnd = nullptr;
CScrProcess::TCondition const* CScrProcess::ms_ppfnDoIf = nullptr;
std::uint16_t CScrProcess::ms_uiDoIf = 0;

namespace
{
// The parameter buffer is replaced, not grown: its old content is never needed.
void CopyInto(unsigned char*& pBuffer, unsigned int& uiCapacity, unsigned char const* pSource,
              unsigned long ulLength)
{
    if (!pBuffer || ulLength > uiCapacity)
    {
        delete[] pBuffer;
        uiCapacity = static_cast<unsigned int>(
            std::max<unsigned long>(ulLength, CScrProcess::eMinParameterBuffer));
        pBuffer = new unsigned char[uiCapacity];
    }
    if (ulLength)
        std::memcpy(pBuffer, pSource, ulLength);
}
} // namespace

CScrProcess::CScrProcess(unsigned long ulId) : m_uiId(static_cast<std::uint16_t>(ulId)) {}

CScrProcess::~CScrProcess()
{
    ReleaseProgram();
    delete[] m_pParameters;
}

// The walk makes every later read of the program safe: steps, loop positions and do-if
// skips only ever land on step boundaries inside it.
bool CScrProcess::SetScript(unsigned char* pProgram, unsigned long ulLength, bool fOwned)
{
    // A finished program must go through DoneScript before another is accepted. After a false
    // return the caller still owns pProgram, since nothing here has kept it.
    if (m_ubState != eIdle || (!pProgram && ulLength) ||
        ulLength > std::numeric_limits<std::uint32_t>::max())
        return false;
    CScrProgramReader reader(pProgram, ulLength);
    SScrStep step;
    while (reader.Next(step))
    {
    }
    if (reader.IsDamaged())
        return false;
    // Comes after the walk, so that a refused program leaves the earlier one in place.
    ReleaseProgram();
    m_pProgram = pProgram;
    m_ulLength = static_cast<std::uint32_t>(ulLength);
    m_fOwned = fOwned;
    return true;
}

void CScrProcess::StartScript()
{
    if (m_ubState == eIdle)
        ExecuteScript();
}

void CScrProcess::ExecuteScript()
{
    m_fCancel = false;
    m_fMarked = false;
    m_Elapsed.Reset();
    m_uiLoopDepth = 0;
    m_uiCurrentStep = 0;
    m_uiHighestStep = 0;
    m_ulStepsExecuted = 0;
    m_ubState = eRunning;
    m_fChanged = true;
    NotifyStart();

    unsigned char const* pPosition = m_pProgram;
    while (pPosition && pPosition < ProgramEnd())
    {
        unsigned long ulCode = 0;
        unsigned long ulLength = 0;
        // Moves pPosition past the step before the step runs, so that a repeat end or a do-if can
        // set another position and a skipped step is not read again.
        GetStepParameters(m_pParameters, m_uiCapacity, pPosition, ulCode, ulLength);
        // A cancel skips the steps up to the end marker, which must still run: it changes the
        // state, so this test no longer holds and the epilogue runs in full. Skipped steps are not
        // counted as executed.
        if (m_ubState == eRunning && m_fCancel && ulCode != NScrStep::eEndMarker)
            continue;
        ExecuteStep(ulCode, ulLength, pPosition);
        ++m_ulStepsExecuted;
    }

    m_fChanged = true;
    // The final state is set before NotifyDone, so that a DoneScript call from a watcher passes
    // its state test.
    m_ubState = m_fCancel ? eCancelled : eEnded;
    NotifyDone();
}

void CScrProcess::ExecuteStep(unsigned long ulCode, unsigned long ulLength,
                              unsigned char const*& pPosition)
{
    unsigned char const* const p = m_pParameters;
    switch (ulCode)
    {
    case NScrStep::eMark:
        m_fMarked = true;
        return;
    case NScrStep::eStepNumber:
    case NScrStep::eStepNumberQuiet:
        if (ulLength >= 2)
            SetStepNumber(LoadU16(p), ulCode == NScrStep::eStepNumberQuiet);
        return;
    case NScrStep::eRepeatBegin:
        if (ulLength >= 2)
            BeginRepeat(LoadU16(p), ms_uiConditions, nullptr, 0, pPosition);
        return;
    case NScrStep::eCondRepeatBegin:
        if (ulLength >= 8)
        {
            // The condition's parameters are pointed to in the program itself, because the next
            // step overwrites the parameter buffer. With a length of 20 they are the 12 bytes just
            // before pPosition, which already stands behind this step.
            std::uint32_t const ulParams = static_cast<std::uint32_t>(ulLength - 8);
            BeginRepeat(LoadU16(p), LoadU16(p + 2), pPosition - ulParams, ulParams, pPosition);
        }
        return;
    case NScrStep::eRepeatEnd:
        EndRepeat(pPosition);
        return;
    case NScrStep::eEndMarker:
        m_ubState = eRunningEpilogue;
        // Repeats left open by the skipping would otherwise send a repeat end of the
        // epilogue back into the skipped body.
        if (m_fCancel)
            m_uiLoopDepth = 0;
        m_fChanged = true;
        NotifyTerminate();
        return;
    case NScrStep::eDoIf:
    {
        // Without a condition to ask, the block is not run.
        std::uint16_t const uiCondition = ulLength >= 8 ? LoadU16(p) : ms_uiDoIf;
        // A step shorter than 8 bytes was given the index ms_uiDoIf, which fails the first test,
        // so ulLength - 8 is never worked out and cannot wrap.
        bool const fRun = uiCondition < ms_uiDoIf && ms_ppfnDoIf && ms_ppfnDoIf[uiCondition] &&
                          ms_ppfnDoIf[uiCondition](m_pParameters + 8, ulLength - 8, m_pControl);
        if (!fRun)
            SkipIfBlock(pPosition);
        return;
    }
    case NScrStep::eEndIf:
        return;
    case NScrStep::eRecordTables:
    case NScrStep::eRecordSetupTable:
    case NScrStep::eStartRecording:
    case NScrStep::eStopRecording:
    case NScrStep::eRecordNow:
        Record(ulCode, ulLength);
        return;
    default:
        if (ulCode < ms_uiMicroSteps && ms_ppfnMicroSteps[ulCode])
            ms_ppfnMicroSteps[ulCode](m_pParameters, ulLength, m_pControl);
        return;
    }
}

void CScrProcess::SetStepNumber(unsigned short uiStep, bool fQuiet)
{
    bool const fAbove = uiStep > m_uiHighestStep;
    m_uiCurrentStep = uiStep;
    if (fAbove)
        m_uiHighestStep = uiStep;
    m_fChanged = true;
    // Before the mark, numbers are kept but not told. A quiet number is told when it is a new
    // highest or 0: a loop over quiet steps 3, 4, 3, 4 tells 3 and 4 once, while plain ones are
    // told on each pass.
    if (m_fMarked && (!fQuiet || fAbove || uiStep == 0))
        NotifyStep(uiStep);
}

// Levels beyond the records are only counted, so that their ends still pair up.
void CScrProcess::BeginRepeat(unsigned short uiCount, unsigned short uiCondition,
                              unsigned char const* pConditionParams,
                              std::uint32_t ulConditionLength, unsigned char const* pPosition)
{
    if (m_uiLoopDepth < eMaxLoops)
    {
        SLoopStatus& s = m_asLoops[m_uiLoopDepth];
        s.m_ulPosition = static_cast<std::uint32_t>(pPosition - m_pProgram);
        // Counts the pass now beginning. The count is tested at the repeat end only, so counts 0
        // and 1 both give one pass.
        s.m_uiCounter = 1;
        s.m_uiCount = uiCount;
        // An index beyond the registered conditions makes a plain counted repeat.
        bool const fCondition = uiCondition < ms_uiConditions;
        s.m_uiCondition = fCondition ? uiCondition : ms_uiConditions;
        s.m_pConditionParams = fCondition ? pConditionParams : nullptr;
        s.m_ulConditionLength = fCondition ? ulConditionLength : 0;
    }
    ++m_uiLoopDepth;
    m_fChanged = true;
}

void CScrProcess::EndRepeat(unsigned char const*& pPosition)
{
    if (m_uiLoopDepth == 0)
        return;
    m_fChanged = true;
    // A level without a record has run its body once and ends with no condition asked and no
    // callback.
    if (m_uiLoopDepth > eMaxLoops)
    {
        --m_uiLoopDepth;
        return;
    }
    SLoopStatus& s = m_asLoops[m_uiLoopDepth - 1];
    // The table may have been registered anew since the loop began.
    if (s.m_uiCondition < ms_uiConditions && ms_ppfnConditions[s.m_uiCondition])
    {
        // The condition is asked after each pass, on a fresh copy of its parameters. A false
        // answer ends the loop whatever the count says, and ms_pfnRepeatEnd is not called; a true
        // one still leaves the count to decide.
        CopyParameters(s.m_pConditionParams, s.m_ulConditionLength);
        if (!ms_ppfnConditions[s.m_uiCondition](m_pParameters, s.m_ulConditionLength, m_pControl))
        {
            --m_uiLoopDepth;
            return;
        }
    }
    // With a count of 3 the counter stands at 1, 2 and 3 at the successive ends: the first two
    // jump back, the third falls through.
    if (s.m_uiCount > s.m_uiCounter)
    {
        ++s.m_uiCounter;
        pPosition = m_pProgram + s.m_ulPosition;
        return;
    }
    ++s.m_uiCounter;
    unsigned short const uiCondition = s.m_uiCondition;
    unsigned short const uiCount = s.m_uiCount;
    --m_uiLoopDepth;
    if (ms_pfnRepeatEnd)
        ms_pfnRepeatEnd(uiCondition, uiCount, m_pControl);
}

// Up to and including the matching end-if; nested do-if blocks inside are skipped whole.
void CScrProcess::SkipIfBlock(unsigned char const*& pPosition)
{
    // Starts at 1 for the do-if already read. A nested pair takes it to 2 and back to 1, and the
    // block's own end-if to 0. Without a matching end-if the skip runs to the program's end.
    unsigned int uiOpen = 1;
    while (pPosition < ProgramEnd())
    {
        std::uint32_t const ulCode = LoadU32(pPosition);
        std::uint32_t const ulLength = LoadU32(pPosition + 4);
        pPosition += 8 + std::size_t(ulLength);
        if (ulCode == NScrStep::eDoIf)
            ++uiOpen;
        else if (ulCode == NScrStep::eEndIf && --uiOpen == 0)
            return;
    }
}

void CScrProcess::Record(unsigned long ulCode, unsigned long ulLength)
{
    CScrRecTask* const pTask = m_pControl ? m_pControl->GetRecTask() : nullptr;
    if (!pTask)
        return;
    CScrRecData* const pData = m_pControl->GetRecData();
    unsigned char const* const p = m_pParameters;
    switch (ulCode)
    {
    case NScrStep::eRecordTables:
        if (pData && ulLength >= 2)
            pData->SetNumTables(LoadU16(p));
        return;
    case NScrStep::eRecordSetupTable:
        if (pData && ulLength >= 4)
            pData->SetupTable(LoadU16(p), LoadU16(p + 2));
        return;
    case NScrStep::eStartRecording:
        // The length test must come first, because TakeSignals subtracts the offset of 8 from the
        // length.
        if (ulLength >= 8 && TakeSignals(ulLength, 8, LoadU16(p + 6)))
            pTask->StartRecord(LoadU16(p + 4), CTimeInterval(LoadU32(p)), LoadU16(p + 6),
                               m_vuiSignals.data());
        return;
    case NScrStep::eStopRecording:
        pTask->StopRecord();
        return;
    case NScrStep::eRecordNow:
        if (ulLength >= 8 && TakeSignals(ulLength, 8, LoadU16(p + 2)))
            pTask->RecordData(LoadU16(p), LoadU16(p + 2), m_vuiSignals.data(), m_pControl);
        return;
    default:
        return;
    }
}

bool CScrProcess::TakeSignals(unsigned long ulLength, unsigned long ulOffset,
                              unsigned short uiCount)
{
    // A length of 14 leaves 6 bytes after the offset, room for 3 signals; a count of 4 refuses the
    // whole step.
    if ((ulLength - ulOffset) / 2 < uiCount)
        return false;
    // At least one element, so that data() gives a real pointer even for a count of 0.
    m_vuiSignals.resize(std::max<std::size_t>(uiCount, 1));
    for (unsigned short i = 0; i < uiCount; ++i)
        m_vuiSignals[i] = LoadU16(m_pParameters + ulOffset + 2u * i);
    return true;
}

void CScrProcess::CopyParameters(unsigned char const* pSource, std::uint32_t ulLength)
{
    CopyInto(m_pParameters, m_uiCapacity, pSource, ulLength);
}

void CScrProcess::DoneScript()
{
    // While the script runs, ExecuteScript still reads the program, so it must not be freed.
    if (m_ubState != eEnded && m_ubState != eCancelled)
        return;
    ReleaseProgram();
    // Idle before the watchers are told, so that SetScript accepts a new program from within
    // OnReset.
    m_ubState = eIdle;
    NotifyReset();
    m_fChanged = true;
}

void CScrProcess::GetStepParameters(unsigned char*& pBuffer, unsigned int& uiCapacity,
                                    unsigned char const*& pPosition, unsigned long& ulCode,
                                    unsigned long& ulLength)
{
    ulCode = LoadU32(pPosition);
    ulLength = LoadU32(pPosition + 4);
    unsigned char const* const pParams = pPosition + 8;
    // A length of 12 moves the position on by 20, header included. Bounds are not tested here;
    // that rests on the walk in SetScript.
    pPosition = pParams + ulLength;
    CopyInto(pBuffer, uiCapacity, pParams, ulLength);
}

void CScrProcess::SetMicroSteps(TMicroStep const* ppfnSteps, unsigned short uiCount)
{
    ms_ppfnMicroSteps = ppfnSteps;
    ms_uiMicroSteps = ppfnSteps ? uiCount : 0;
}

void CScrProcess::SetRepeatCondition(TCondition const* ppfnConditions, unsigned short uiCount)
{
    ms_ppfnConditions = ppfnConditions;
    ms_uiConditions = ppfnConditions ? uiCount : 0;
}

void CScrProcess::SetRepeatEndCallback(TRepeatEnd pfnCallback)
{
    ms_pfnRepeatEnd = pfnCallback;
}

void CScrProcess::SetDoIfCondition(TCondition const* ppfnConditions, unsigned short uiCount)
{
    ms_ppfnDoIf = ppfnConditions;
    ms_uiDoIf = ppfnConditions ? uiCount : 0;
}

void CScrProcess::ReleaseProgram()
{
    // An owned program must come from new[]. Clearing the pointer and the flag below lets the
    // destructor call this again after DoneScript without a second delete.
    if (m_fOwned)
        delete[] m_pProgram;
    m_pProgram = nullptr;
    m_ulLength = 0;
    m_fOwned = false;
}

void CScrProcess::Add(CScrProcessMon* pMonitor)
{
    for (CScrProcessMon*& pSlot : m_apMonitors)
        if (!pSlot)
        {
            // With no free slot the watcher is not added and the caller is not told. One added
            // twice takes two slots and hears everything twice, until Remove clears both.
            pSlot = pMonitor;
            return;
        }
}

void CScrProcess::Remove(CScrProcessMon* pMonitor)
{
    for (CScrProcessMon*& pSlot : m_apMonitors)
        if (pSlot == pMonitor)
            pSlot = nullptr;
}

// A watcher may remove itself while being told, so each slot is read just before its call.
void CScrProcess::NotifyReset()
{
    for (CScrProcessMon* const& pSlot : m_apMonitors)
        if (CScrProcessMon* const p = pSlot)
            p->OnReset(this);
}

void CScrProcess::NotifyStart()
{
    for (CScrProcessMon* const& pSlot : m_apMonitors)
        if (CScrProcessMon* const p = pSlot)
            p->OnStart(this);
}

// The end marker leads here before the epilogue runs, whereas OnDone comes after it.
void CScrProcess::NotifyTerminate()
{
    for (CScrProcessMon* const& pSlot : m_apMonitors)
        if (CScrProcessMon* const p = pSlot)
            p->OnTerminate(this);
}

void CScrProcess::NotifyDone()
{
    for (CScrProcessMon* const& pSlot : m_apMonitors)
        if (CScrProcessMon* const p = pSlot)
            p->OnDone(this);
}

void CScrProcess::NotifyStep(unsigned short uiStep)
{
    for (CScrProcessMon* const& pSlot : m_apMonitors)
        if (CScrProcessMon* const p = pSlot)
            p->OnStep(uiStep, this);
}
