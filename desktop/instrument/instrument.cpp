/*
 * Keeps the latest manual and operation records of one unit and tells the bound sinks what has
 * changed in them. A new record is compared with the kept one, then replaces it, and only then do
 * the sinks hear of the differences, so what they read back from the unit is already new. A sink
 * binds itself through SetInstrument, hears the whole state once and leaves the list in its
 * destructor. Sinks may come and go in the middle of a round: the lists correct the positions of
 * running loops and break off the replay of a sink that leaves.
 */
#include "instrument.h"

#include "msgbox.h"

#include <algorithm>
#include <utility>

namespace
{
using SManualRecord = CInstrument::SManualRecord;
using SOperRecord = CInstrument::SOperRecord;

bool WordChanged(SOperRecord const& a, SOperRecord const& b, TWireField<std::uint32_t> field)
{
    return a.Get(field) != b.Get(field);
}
// A NaN never equals anything, itself included: it counts as a change every time.
bool FloatChanged(SOperRecord const& a, SOperRecord const& b, TWireField<float> field)
{
    return !(a.Get(field) == b.Get(field));
}
// Any nonzero value counts as set: going from 1 to 2 is no change, from 0 to 2 is one.
bool FlagChanged(SOperRecord const& a, SOperRecord const& b, TWireField<std::uint32_t> field)
{
    return (a.Get(field) != 0) != (b.Get(field) != 0);
}
} // namespace

// ---- sink lists ----

template <class TSink> void CInstrument::SSinkList<TSink>::Remove(TSink* pSink)
{
    auto const it = std::find(m_apSinks.begin(), m_apSinks.end(), pSink);
    if (it == m_apSinks.end())
        return;
    auto const uiRemoved = static_cast<std::size_t>(it - m_apSinks.begin());
    // With sinks A, B, C, D and a round at C, position 2, removing A moves C to 1 and the position
    // follows; the next step then reaches D. Removing D leaves the position alone. The test for -1
    // is needed because the value is unsigned and would otherwise compare as the largest.
    m_apSinks.erase(it);
    // Each position names the entry being told; the loop steps past it next.
    for (std::size_t* puiPos : m_apPositions)
        if (*puiPos != static_cast<std::size_t>(-1) && uiRemoved <= *puiPos)
            --*puiPos;
    // A replay under way for this sink sees the mark gone and makes no further call to it, as the
    // sink may be about to be destroyed.
    if (m_pReplayed == pSink)
        m_pReplayed = nullptr;
}

template <class TSink> template <class F> void CInstrument::SSinkList<TSink>::ForEach(F fn)
{
    // A position of -1 stands before the first entry: removing the entry told first wraps
    // it there, and the step after the call brings it back to 0.
    std::size_t uiPos = 0;
    // Registered so that Remove can correct it; nested rounds each have their own entry. The size
    // is read anew at each step, so a sink added during the round is told in it as well.
    m_apPositions.push_back(&uiPos);
    for (; uiPos < m_apSinks.size(); ++uiPos)
        fn(m_apSinks[uiPos]);
    m_apPositions.erase(std::find(m_apPositions.begin(), m_apPositions.end(), &uiPos));
}

// ---- the unit ----

CInstrument::CInstrument(std::shared_ptr<CComInitFE> pInitFE,
                         std::shared_ptr<CComManualFE> pManualFE,
                         std::shared_ptr<CComOperFE> pOperFE,
                         std::shared_ptr<CScrCommTransport> pScriptFE,
                         std::shared_ptr<CInstConfig4170> pConfig,
                         std::shared_ptr<CInstSystemContext> pContext, SManualRecord const& manual,
                         SOperRecord const& oper)
    : CInstConfigData(pConfig), m_pInitFE(std::move(pInitFE)), m_pManualFE(std::move(pManualFE)),
      m_pOperFE(std::move(pOperFE)), m_pScriptFE(std::move(pScriptFE)),
      m_pConfig(std::move(pConfig)), m_pContext(std::move(pContext)), m_Manual(manual),
      m_Oper(oper), m_ubModule(static_cast<std::uint8_t>(m_pConfig->GetUnit() - 1))
{
    // Joined last, with the members set, because the configuration may call this listener from
    // here on. The module number in the requests is the unit number less one: unit 1 is module 0.
    Attach();
}

CInstrument::~CInstrument() = default;

std::uint32_t CInstrument::GetOperationStatus() const
{
    return m_Oper.Get(SOperRecord::culOperationStatus);
}

std::uint32_t CInstrument::GetAnalysisDataCount() const
{
    return m_Oper.Get(SOperRecord::culDataPoints);
}

std::uint32_t CInstrument::GetRepeatDataCount() const
{
    return m_Oper.Get(SOperRecord::culRepeatDataPoints);
}

std::uint32_t CInstrument::GetEquilibrationCycleCount() const
{
    return m_Oper.Get(SOperRecord::culCurrentDataPoints);
}

double CInstrument::GetPressure() const
{
    return m_Manual.Get(SManualRecord::cfPressure);
}

double CInstrument::GetTemperature() const
{
    return m_Manual.Get(SManualRecord::cfTemperature);
}

bool CInstrument::OpenValve(int iValve)
{
    return m_pManualFE && m_pManualFE->ReqOpenValve(static_cast<std::uint32_t>(iValve), m_ubModule);
}

bool CInstrument::CloseValve(int iValve)
{
    return m_pManualFE &&
           m_pManualFE->ReqCloseValve(static_cast<std::uint32_t>(iValve), m_ubModule);
}

void CInstrument::UpdateBusyLED()
{
    // Operating outranks busy: a unit that is both shows the operating state.
    std::uint32_t const ulState = m_pConfig->IsOperating() ? eLEDOperating
                                  : m_pConfig->IsBusy()    ? eLEDBusy
                                                           : eLEDOff;
    if (m_pManualFE)
        m_pManualFE->ReqSetBusyLED(ulState, m_ubModule);
}

void CInstrument::OnHardwareState(SManualRecord const& record)
{
    bool afValve[SManualRecord::eValves];
    for (std::size_t ui = 0; ui < SManualRecord::eValves; ++ui)
        afValve[ui] = record.IsValveOpen(ui) != m_Manual.IsValveOpen(ui);
    // Written as a negated equality so that a NaN reading, unequal even to itself, is told with
    // each record.
    bool const fTemperature =
        !(record.Get(SManualRecord::cfTemperature) == m_Manual.Get(SManualRecord::cfTemperature));
    bool const fPressure =
        !(record.Get(SManualRecord::cfPressure) == m_Manual.Get(SManualRecord::cfPressure));
    bool const fQuery = (record.Get(SManualRecord::culQuestionAsked) != 0) !=
                        (m_Manual.Get(SManualRecord::culQuestionAsked) != 0);
    m_Manual = record;

    // Valve by valve: when 2 and 5 changed, the whole list hears of 2 before 5 is told. The values
    // come from m_Manual at the moment of the call.
    for (std::size_t ui = 0; ui < SManualRecord::eValves; ++ui)
        if (afValve[ui])
            m_ManualSinks.ForEach([&](CManualSnk* p)
                                  { p->OnValve(static_cast<int>(ui), m_Manual.IsValveOpen(ui)); });
    if (fTemperature)
        m_ManualSinks.ForEach([&](CManualSnk* p)
                              { p->OnTemperature(m_Manual.Get(SManualRecord::cfTemperature)); });
    if (fPressure)
        m_ManualSinks.ForEach([&](CManualSnk* p)
                              { p->OnPressure(m_Manual.Get(SManualRecord::cfPressure)); });
    // Called once for each sink, but m_fQueryAnswered lets only the first call ask. With no sink
    // bound nobody asks here; the replay for the next one bound does.
    if (fQuery)
        m_ManualSinks.ForEach([&](CManualSnk*) { AnswerQuery(); });
    m_ManualSinks.ForEach([](CManualSnk* p) { p->OnUpdateDone(); });
}

void CInstrument::OnOperationState(SOperRecord const& record)
{
    // k refers to m_Oper itself, so the comparisons have to stand before the assignment; after it
    // k would hold the new values too.
    SOperRecord const& k = m_Oper;
    SOperRecord const& n = record;
    using R = SOperRecord;
    // SetPrompt has told the sinks already; the same prompt is told once more with the next
    // record, and the exchange keeps it to that one time.
    bool const fPrompt = std::exchange(m_fPromptChanged, false);
    bool const fStatus = WordChanged(k, n, R::culOperationStatus) ||
                         WordChanged(k, n, R::culOperationKind) || WordChanged(k, n, R::culStage) ||
                         WordChanged(k, n, R::culStep);
    // A new prompt counter has OnWaitState called again, although only the recut value is passed.
    bool const fWait =
        WordChanged(k, n, R::culPromptCounter) || WordChanged(k, n, R::culWaitingForRecut);
    bool const fTime = FlagChanged(k, n, R::culWaiting) || WordChanged(k, n, R::culElapsedTime);
    bool const fCycles = FlagChanged(k, n, R::culProgressValid) ||
                         WordChanged(k, n, R::culProgressCurrent) ||
                         WordChanged(k, n, R::culProgressTotal);
    bool const fEquilibration = WordChanged(k, n, R::culEquilibrationMode) ||
                                FloatChanged(k, n, R::cfEquilibrationValue) ||
                                FloatChanged(k, n, R::cfEquilibrationTarget);
    bool const fReadings = FlagChanged(k, n, R::culResultsValid) ||
                           FloatChanged(k, n, R::cfDensity) ||
                           FloatChanged(k, n, R::cfDensityDeviation);
    bool const fLog = WordChanged(k, n, R::culOldestLog) || WordChanged(k, n, R::culNextLog);
    bool const fData = WordChanged(k, n, R::culDataPoints) ||
                       WordChanged(k, n, R::culRepeatDataPoints) ||
                       WordChanged(k, n, R::culCurrentDataPoints);
    m_Oper = record;

    auto const tell = [this](bool fChanged, void (CInstrument::*pfnTell)(COperationSnk*) const)
    {
        if (fChanged)
            m_OperSinks.ForEach([&](COperationSnk* p) { (this->*pfnTell)(p); });
    };
    tell(fStatus, &CInstrument::TellStatus);
    tell(fWait, &CInstrument::TellWait);
    tell(fTime, &CInstrument::TellTime);
    tell(fCycles, &CInstrument::TellCycles);
    tell(fEquilibration, &CInstrument::TellEquilibration);
    tell(fReadings, &CInstrument::TellReadings);
    tell(fLog, &CInstrument::TellLogNumbers);
    if (fData)
        m_OperSinks.ForEach([](COperationSnk* p) { p->OnDataCountChanged(); });
    tell(fPrompt, &CInstrument::TellPrompt);
    m_OperSinks.ForEach([](COperationSnk* p) { p->OnUpdateDone(); });
}

void CInstrument::TellStatus(COperationSnk* p) const
{
    p->OnOperationStatus(m_Oper.Get(SOperRecord::culOperationStatus),
                         m_Oper.Get(SOperRecord::culOperationKind),
                         m_Oper.Get(SOperRecord::culStage), m_Oper.Get(SOperRecord::culStep));
}

void CInstrument::TellWait(COperationSnk* p) const
{
    p->OnWaitState(m_Oper.Get(SOperRecord::culWaitingForRecut));
}

void CInstrument::TellTime(COperationSnk* p) const
{
    p->OnElapsedTime(m_Oper.Get(SOperRecord::culElapsedTime),
                     m_Oper.Get(SOperRecord::culWaiting) != 0);
}

void CInstrument::TellCycles(COperationSnk* p) const
{
    p->OnCycleCount(m_Oper.Get(SOperRecord::culProgressCurrent),
                    m_Oper.Get(SOperRecord::culProgressTotal),
                    m_Oper.Get(SOperRecord::culProgressValid) != 0);
}

void CInstrument::TellEquilibration(COperationSnk* p) const
{
    p->OnEquilibration(m_Oper.Get(SOperRecord::cfEquilibrationValue),
                       m_Oper.Get(SOperRecord::cfEquilibrationTarget),
                       m_Oper.Get(SOperRecord::culEquilibrationMode));
}

void CInstrument::TellReadings(COperationSnk* p) const
{
    p->OnReadings(m_Oper.Get(SOperRecord::cfDensity), m_Oper.Get(SOperRecord::cfDensityDeviation),
                  m_Oper.Get(SOperRecord::culResultsValid) != 0);
}

void CInstrument::TellLogNumbers(COperationSnk* p) const
{
    // The record holds 32 bits and the sinks get the low 16: 65537 arrives as 1.
    p->OnLogNumbers(static_cast<std::uint16_t>(m_Oper.Get(SOperRecord::culOldestLog)),
                    static_cast<std::uint16_t>(m_Oper.Get(SOperRecord::culNextLog)));
}

void CInstrument::TellPrompt(COperationSnk* p) const
{
    p->OnPrompt(m_sPromptFirst, m_sPromptSecond, m_ubPromptValue);
}

void CInstrument::SetPrompt(CStr const& sFirst, CStr const& sSecond, std::uint8_t ubValue)
{
    m_sPromptFirst = sFirst;
    m_sPromptSecond = sSecond;
    m_ubPromptValue = ubValue;
    m_fPromptChanged = true;
    m_OperSinks.ForEach([this](COperationSnk* p) { TellPrompt(p); });
}

void CInstrument::ClearPrompt()
{
    SetPrompt(CStr(), CStr(), 0);
}

void CInstrument::AnswerQuery()
{
    if (m_fQueryAnswered || m_Manual.Get(SManualRecord::culQuestionAsked) == 0)
        return;
    // Set before the box opens, so that a record or replay handled while it is open does not ask
    // again.
    m_fQueryAnswered = true;
    bool fYes = true;
    if (!m_pConfig->IsDemoSerial())
    {
        CMsgBox box;
        box.AskYesNo(
            CStr(FormatFromStringId(eQueryText) % m_pConfig->GetUnit() % m_pConfig->GetSerial()));
        fYes = box.IsYes();
    }
    if (m_pManualFE)
        m_pManualFE->ReqQueryResponse(fYes ? 1u : 0u, m_ubModule);
    if (!fYes)
    {
        // On a no, the serial is taken from the question text in the record, and the settings are
        // reloaded with it under the section named after the unit: "Unit 2" for unit 2.
        std::string const sSerial =
            m_Manual.GetText(SManualRecord::eQuestion, SManualRecord::eQuestionSize);
        CStr sNew;
        sNew.SetString(sSerial.c_str(), static_cast<int>(sSerial.size()));
        // The file names made from it go through the configuration's file-name rule.
        m_pConfig->SetSerialAndReload(sNew, CStr(), CStr(L"Unit %d"));
    }
}

// ---- binding and replay ----

void CInstrument::AddManualSink(CManualSnk* pSink)
{
    // On the list before the replay, because Remove looks there first: a sink that leaves during
    // its own replay would otherwise not be found and the mark not cleared.
    m_ManualSinks.m_apSinks.push_back(pSink);
    ReplayManual(pSink);
}

void CInstrument::RemoveManualSink(CManualSnk* pSink)
{
    m_ManualSinks.Remove(pSink);
}

void CInstrument::ReplayManual(CManualSnk* pSink)
{
    // The earlier mark is kept for a replay that starts inside another one, and put back at the
    // end.
    CManualSnk* const pOuter = std::exchange(m_ManualSinks.m_pReplayed, pSink);
    // False once Remove has cleared the mark; pSink may be gone by then, so this is tested before
    // each call.
    auto const marked = [&] { return m_ManualSinks.m_pReplayed == pSink; };
    for (std::size_t ui = 0; ui < SManualRecord::eValves && marked(); ++ui)
        pSink->OnValve(static_cast<int>(ui), m_Manual.IsValveOpen(ui));
    if (marked())
        pSink->OnTemperature(m_Manual.Get(SManualRecord::cfTemperature));
    if (marked())
        pSink->OnPressure(m_Manual.Get(SManualRecord::cfPressure));
    if (marked())
        AnswerQuery();
    if (marked())
        pSink->OnUpdateDone();
    m_ManualSinks.m_pReplayed = pOuter;
}

void CInstrument::AddOperationSink(COperationSnk* pSink)
{
    m_OperSinks.m_apSinks.push_back(pSink);
    ReplayOperation(pSink);
}

void CInstrument::RemoveOperationSink(COperationSnk* pSink)
{
    m_OperSinks.Remove(pSink);
}

void CInstrument::ReplayOperation(COperationSnk* pSink)
{
    COperationSnk* const pOuter = std::exchange(m_OperSinks.m_pReplayed, pSink);
    auto const marked = [&] { return m_OperSinks.m_pReplayed == pSink; };
    // Here OnUpdateDone comes before the values, whereas ReplayManual sends it after them.
    if (marked())
        pSink->OnUpdateDone();
    // The order is the one OnOperationState uses. Nothing is compared: a new sink needs the full
    // state.
    void (CInstrument::*const apfnTell[])(COperationSnk*) const = {
        &CInstrument::TellStatus,    &CInstrument::TellWait,          &CInstrument::TellTime,
        &CInstrument::TellCycles,    &CInstrument::TellEquilibration, &CInstrument::TellReadings,
        &CInstrument::TellLogNumbers};
    for (auto pfnTell : apfnTell)
        if (marked())
            (this->*pfnTell)(pSink);
    if (marked())
        pSink->OnDataCountChanged();
    if (marked())
        TellPrompt(pSink);
    m_OperSinks.m_pReplayed = pOuter;
}

CManualSnk::~CManualSnk()
{
    // If the unit is gone, so is its list, and there is nothing to leave. Otherwise lock() keeps
    // the unit alive through the removal, which makes no call to this half-destroyed sink.
    if (std::shared_ptr<CInstrument> const pUnit = m_pUnit.lock())
        pUnit->RemoveManualSink(this);
}

void CManualSnk::SetInstrument(std::weak_ptr<CInstrument> pUnit)
{
    if (m_fBound)
        return;
    m_pUnit = std::move(pUnit);
    if (std::shared_ptr<CInstrument> const p = m_pUnit.lock())
    {
        // Set before the sink is added, as the replay in AddManualSink calls back into it and may
        // reach SetInstrument again. A pointer that has expired leaves it false, and a later call
        // can still bind.
        m_fBound = true;
        p->AddManualSink(this);
    }
}

void CManualSnk::Refresh()
{
    // Repeats the full state, not just changes; with no unit bound, or one already gone, it does
    // nothing.
    if (std::shared_ptr<CInstrument> const p = m_pUnit.lock())
        p->ReplayManual(this);
}

COperationSnk::~COperationSnk()
{
    if (std::shared_ptr<CInstrument> const pUnit = m_pUnit.lock())
        pUnit->RemoveOperationSink(this);
}

void COperationSnk::SetInstrument(std::weak_ptr<CInstrument> pUnit)
{
    if (m_fBound)
        return;
    m_pUnit = std::move(pUnit);
    // m_fBound turns true only with a living unit and before the replay, as for the manual sinks.
    if (std::shared_ptr<CInstrument> const p = m_pUnit.lock())
    {
        m_fBound = true;
        p->AddOperationSink(this);
    }
}

void COperationSnk::Refresh()
{
    // This replay ends with the prompt, not with OnUpdateDone.
    if (std::shared_ptr<CInstrument> const p = m_pUnit.lock())
        p->ReplayOperation(this);
}
