/*
 * Builds script programs as bytes and runs them through a slot's script system, with small steps
 * and conditions that write what happened into one trace string. A test schedules operator actions
 * with At, then calls Run; each wait in the script asks CScheduledEvents for events, which moves
 * the fake clock and plays the action that is due. The trace, the repeat-end text and the
 * registered tables are shared by the whole process, so SetUp clears and registers them and
 * TearDown takes the tables out again.
 */
#include "screngine_support.h"

#include <algorithm>
#include <cstring>

namespace NScrTest
{
std::string& TraceText()
{
    static std::string s;
    return s;
}

std::string& RepeatEnds()
{
    static std::string s;
    return s;
}

TBytes U16(std::uint16_t ui)
{
    // Low byte first: 0x1234 becomes 0x34, 0x12.
    return {static_cast<unsigned char>(ui), static_cast<unsigned char>(ui >> 8)};
}

TBytes U32(std::uint32_t ul)
{
    return {static_cast<unsigned char>(ul), static_cast<unsigned char>(ul >> 8),
            static_cast<unsigned char>(ul >> 16), static_cast<unsigned char>(ul >> 24)};
}

TBytes Cat(std::initializer_list<TBytes> parts)
{
    TBytes v;
    for (TBytes const& part : parts)
        v.insert(v.end(), part.begin(), part.end());
    return v;
}

TBytes Step(std::uint32_t ulCode, TBytes const& params)
{
    // A step is its code, the length of its parameters and the parameters. Trace('a') gives 0, 0,
    // 0, 0, 1, 0, 0, 0, 'a'.
    return Cat({U32(ulCode), U32(static_cast<std::uint32_t>(params.size())), params});
}

TBytes Trace(char ch)
{
    return Step(eTrace, {static_cast<unsigned char>(ch)});
}

TBytes Wait(std::uint32_t ulMs)
{
    return Step(eWait, U32(ulMs));
}

TBytes External(std::uint8_t ubKind, std::uint16_t uiCode)
{
    return Step(eExternal, Cat({{ubKind}, U16(uiCode)}));
}

namespace
{
unsigned char const* Bytes(void* p)
{
    return static_cast<unsigned char const*>(p);
}

void TraceStep(void* p, unsigned long ulLength, CScrControl*)
{
    TraceText() += ulLength ? static_cast<char>(Bytes(p)[0]) : '?';
}

void WaitStep(void* p, unsigned long ulLength, CScrControl* pControl)
{
    if (ulLength < 4)
        return;
    std::uint32_t ulMs = 0;
    std::memcpy(&ulMs, p, 4);
    // The result is added to '0', so it reads as a digit only from 0 to 9.
    TraceText() += static_cast<char>('0' + pControl->Wait(CTimeInterval(ulMs)));
}

void ExternalStep(void* p, unsigned long ulLength, CScrControl* pControl)
{
    if (ulLength < 3)
        return;
    std::uint16_t uiCode = 0;
    // The code follows the one-byte kind and so lies at an odd offset; memcpy avoids a misaligned
    // read.
    std::memcpy(&uiCode, Bytes(p) + 1, 2);
    TraceText() += static_cast<char>('0' + pControl->WaitExternal(Bytes(p)[0], uiCode));
}

void ProbeRecording(void*, unsigned long, CScrControl* pControl)
{
    TraceText() += pControl->GetRecTask()->IsRecording() ? 'R' : 'r';
}

// The parameters are traced in braces, so a test sees what the condition was given.
bool Condition(void* p, unsigned long ulLength, bool fResult)
{
    TraceText() += '{' + std::string(static_cast<char const*>(p), ulLength) + '}';
    return fResult;
}
bool ConditionFalse(void* p, unsigned long ulLength, CScrControl*)
{
    return Condition(p, ulLength, false);
}
bool ConditionTrue(void* p, unsigned long ulLength, CScrControl*)
{
    return Condition(p, ulLength, true);
}

void RepeatEnd(unsigned short uiCondition, unsigned short uiCount, CScrControl*)
{
    RepeatEnds() += std::to_string(uiCondition) + ':' + std::to_string(uiCount) + ' ';
}

double SignalPressure()
{
    return 1.5;
}
double SignalTemperature()
{
    return 2.5;
}

// The position in the table is the step code, so the order must follow EMicro, and the count given
// in SetUp must match.
CScrProcess::TMicroStep const s_apfnSteps[] = {&TraceStep, &WaitStep, &ExternalStep,
                                               &ProbeRecording};
CScrProcess::TCondition const s_apfnConditions[] = {&ConditionFalse, &ConditionTrue};
CScrProcess::TCondition const s_apfnDoIf[] = {&ConditionTrue};
CScrRecTask::TSignal s_apfnSignals[] = {&SignalPressure, &SignalTemperature};
} // namespace

void CScheduledEvents::At(std::uint32_t ulMs, std::function<void()> fn)
{
    // upper_bound places the action behind those of the same time, so actions set for one instant
    // play in the order they were added.
    SAction action{m_ulBase + ulMs, std::move(fn)};
    auto const it =
        std::upper_bound(m_vActions.begin(), m_vActions.end(), action.m_ulAt,
                         [](std::uint32_t ul, SAction const& a) { return ul < a.m_ulAt; });
    m_vActions.insert(it, std::move(action));
}

bool CScheduledEvents::WaitHandleEvents(unsigned long ulMilliseconds)
{
    std::uint32_t const ulNow = NLinkTest::CFakeClock::Now();
    if (!m_vActions.empty())
    {
        // The signed difference lets an overdue action count as due. With the clock at 1500 and an
        // action at 1800, a wait of 200 only moves the clock to 1700; the next wait of 200 finds
        // 100 left, sets the clock to 1800 and plays it.
        std::int32_t const lDue = TimeDiff(m_vActions.front().m_ulAt, ulNow);
        if (lDue <= 0 || static_cast<unsigned long>(lDue) <= ulMilliseconds)
        {
            // Taken out of the list before it is called, since the action may itself schedule
            // another and move the vector's elements.
            SAction action = std::move(m_vActions.front());
            m_vActions.erase(m_vActions.begin());
            // An overdue action must not turn the clock back.
            if (lDue > 0)
                NLinkTest::CFakeClock::Set(action.m_ulAt);
            action.m_fn();
            return true;
        }
    }
    // Nothing will ever come to a wait without limit: it ends rather than hangs.
    if (ulMilliseconds != CScrControl::culForever)
        NLinkTest::CFakeClock::Advance(static_cast<std::uint32_t>(ulMilliseconds));
    return false;
}

void CRecorder::OnStep(unsigned short uiStep, CScrProcess*)
{
    TraceText() += '#' + std::to_string(uiStep);
}

void CRecorder::OnSuspend(CScrControl* pControl)
{
    ++m_iSuspends;
    m_fSuspendedFlag = pControl->IsSuspended();
}

void ScriptEngineTest::SetUp()
{
    TraceText().clear();
    RepeatEnds().clear();
    CScrProcess::SetMicroSteps(s_apfnSteps, 4);
    CScrProcess::SetRepeatCondition(s_apfnConditions, 2);
    CScrProcess::SetRepeatEndCallback(&RepeatEnd);
    CScrProcess::SetDoIfCondition(s_apfnDoIf, 1);
    CScrRecTask::SetSignals(s_apfnSignals, 2);
    m_events.SetHandler(&m_schedule);
    Process().Add(&m_recorder);
    Control().Add(&m_recorder);
}

void ScriptEngineTest::TearDown()
{
    // The recorder is declared after the system and destroyed before it, so it has to leave both
    // watcher lists here.
    Process().Remove(&m_recorder);
    Control().Remove(&m_recorder);
    CScrProcess::SetMicroSteps(nullptr, 0);
    CScrProcess::SetRepeatCondition(nullptr, 0);
    CScrProcess::SetRepeatEndCallback(nullptr);
    CScrProcess::SetDoIfCondition(nullptr);
    CScrRecTask::SetSignals(nullptr, 0);
}

bool ScriptEngineTest::Run(TBytes const& program)
{
    // SetScript takes over the array only when it returns true; on refusal it is still ours to
    // delete. The extra byte keeps the allocation from being empty.
    auto* const pCopy = new unsigned char[program.size() + 1];
    std::copy(program.begin(), program.end(), pCopy);
    if (!Process().SetScript(pCopy, program.size(), true))
    {
        delete[] pCopy;
        return false;
    }
    // The whole script runs inside this call, so operator actions must be scheduled before Run.
    Process().StartScript();
    return true;
}
} // namespace NScrTest
