#include "scranlmon.h"

#include "analysissamplesdata.h"
#include "instconfigbase.h"
#include "msgbox.h"
#include "numericeditfield.h"
#include "samplebase.h"
#include "scrfamily.h"
#include "scrscriptbase.h"
#include "vxfield.h"

#include <algorithm>
#include <cmath>
#include <sstream>

CScrWaitPrompt::CScrWaitPrompt(CWnd* pParent, CWaitPromptOwner* pOwner, CStr const& sTitle,
                               CStr const& sText)
    : CWaitPrompt(pParent, pOwner, sTitle, sText), m_pScrOwner(pOwner)
{
}

void CScrWaitPrompt::OnCancel()
{
    // Cancel here cancels the script, where the analysis's prompt only goes on.
    ForgetOwner();
    if (CWaitPromptOwner* pOwner = std::exchange(m_pScrOwner, nullptr))
    {
        pOwner->OnPromptClosed();
        pOwner->RequestCancel();
    }
    CVXFormDialog::OnCancel();
}

// ---------------------------------------------------------------------------------------

CScrWaitPromptData::CScrWaitPromptData(CWnd* pParent, int iTemplate, CStr const& sTitle,
                                       CScrAnlMonCtrl* pCtrl)
    : CVXFormDialog(pParent, iTemplate, sTitle), m_pCtrl(pCtrl)
{
}

bool CScrWaitPromptData::OnAccept()
{
    float fValue = 0;
    if (!GetValue(fValue))
        return false;
    if (CScrAnlMonCtrl* pCtrl = std::exchange(m_pCtrl, nullptr))
    {
        pCtrl->OnDataPromptClosed();
        pCtrl->ContinueWithValue(fValue);
    }
    return true;
}

void CScrWaitPromptData::OnCancel()
{
    if (CScrAnlMonCtrl* pCtrl = std::exchange(m_pCtrl, nullptr))
    {
        pCtrl->OnDataPromptClosed();
        pCtrl->RequestCancel();
    }
    CVXFormDialog::OnCancel();
}

CScrWaitPromptDataDefault::CScrWaitPromptDataDefault(CWnd* pParent, CStr const& sTitle,
                                                     CScrAnlMonCtrl* pCtrl,
                                                     SScrVariableDesc const& variable,
                                                     CStr const& sText)
    : CScrWaitPromptData(pParent, eTemplate, sTitle, pCtrl)
{
    auto* pValue = new CVXNumericEditField<double>(eValueId, &m_dValue, variable.m_nWidth,
                                                   variable.m_nDecimals, 0, 0, CQuantity());
    pValue->SetLimits(0.0, LargestValue(variable.m_nWidth, variable.m_nDecimals));
    AddField(pValue);
    for (auto [iId, sLabel] : {std::pair<int, CStr>{eLabelId, CStr(variable.m_idLabel)},
                               {eUnitId, CStr(variable.m_idUnit)},
                               {eTextId, sText}})
    {
        auto* p = new CVXStaticField(iId);
        p->SetText(sLabel);
        AddField(p);
    }
}

double CScrWaitPromptDataDefault::LargestValue(std::uint16_t nWidth, std::uint16_t nDecimals)
{
    int const iWhole = std::max(0, static_cast<int>(nWidth) - static_cast<int>(nDecimals));
    return std::pow(10.0, iWhole) - std::pow(10.0, -static_cast<int>(nDecimals));
}

bool CScrWaitPromptDataDefault::GetValue(float& fValue)
{
    fValue = static_cast<float>(m_dValue);
    return true;
}

// ---------------------------------------------------------------------------------------

CScrAnlMonCtrl::CScrAnlMonCtrl(CScrCommTransport* pChannel, CScrAnlMon& monitor,
                               std::uint32_t iFamily)
    : CScrStateNotify(pChannel), m_Monitor(monitor), m_iFamily(iFamily)
{
    m_GraceTimer.SetHandler(this);
}

CScrAnlMonCtrl::~CScrAnlMonCtrl()
{
    m_GraceTimer.Stop();
    CloseWaitPrompt();
    CloseDataPrompt();
}

void CScrAnlMonCtrl::OnRunState(std::uint8_t ubState)
{
    m_Monitor.OnScriptStateChanged(ubState);
    if (!m_fActive)
        return;
    if (ubState == 3 || ubState == 4)
    {
        CAnalysisSamplesData* pSamples = m_Monitor.GetSamples().get();
        for (std::uint32_t i = 0; pSamples && i < pSamples->GetSlotCount(); ++i)
            if (pSamples->GetSample(i) && pSamples->GetUnitState(i) == CScrAnlMon::eUnitRunning)
                m_Monitor.SetUnitState(i, ubState == 3 ? CScrAnlMon::eUnitCompleted
                                                       : CScrAnlMon::eUnitCancelled);
        if (!m_GraceTimer.IsRunning())
            m_GraceTimer.Start(eGraceMs);
    }
}

void CScrAnlMonCtrl::OnSuspended(bool fSuspended)
{
    if (m_fActive)
        m_Monitor.OnSuspendChanged(fSuspended);
}

void CScrAnlMonCtrl::OnContinueWait(bool fWait, std::uint8_t, std::uint16_t uiPrompt)
{
    if (!m_fActive)
        return;
    CloseWaitPrompt();
    if (!fWait)
        return;
    CWnd* pParent = m_Monitor.GetPromptParent();
    auto* pPrompt =
        new CScrWaitPrompt(pParent, this, m_Monitor.GetTitle(), m_Monitor.GetPromptText(uiPrompt));
    m_pWaitPrompt = std::make_unique<CModelessOwner>(pPrompt);
    if (!m_pWaitPrompt->Create(pParent))
    {
        m_pWaitPrompt.reset();
        delete pPrompt;
    }
}

void CScrAnlMonCtrl::OnValueWait(bool fWait, std::uint16_t uiVariable)
{
    if (!m_fActive)
        return;
    CloseDataPrompt();
    if (!fWait)
        return;
    std::uint16_t const uiStep = m_pEndpoint ? m_pEndpoint->GetStep() : 0;
    CWnd* pParent = m_Monitor.GetPromptParent();
    CStr const sTitle = m_Monitor.GetTitle();
    CScrWaitPromptData* pPrompt = m_Monitor.CreateDataPrompt(this, uiStep, uiVariable, sTitle);
    if (!pPrompt)
    {
        SScrFamilyTable const& table = GetScriptTypeTable(m_iFamily);
        SScrVariableDesc const variable = uiVariable < table.m_nVariables && table.m_pVariables
                                              ? table.m_pVariables[uiVariable]
                                              : SScrVariableDesc{};
        pPrompt = new CScrWaitPromptDataDefault(pParent, sTitle, this, variable,
                                                m_Monitor.GetDataPromptText(uiStep, uiVariable));
    }
    m_pDataPrompt = std::make_unique<CModelessOwner>(pPrompt);
    if (!m_pDataPrompt->Create(pParent))
    {
        m_pDataPrompt.reset();
        delete pPrompt;
    }
}

void CScrAnlMonCtrl::TimeExpired()
{
    m_Monitor.OnGraceTimeOver();
}

void CScrAnlMonCtrl::ContinueRun()
{
    if (m_pEndpoint)
        m_pEndpoint->Continue();
}

void CScrAnlMonCtrl::RequestCancel()
{
    if (m_pEndpoint)
        m_pEndpoint->Cancel();
}

void CScrAnlMonCtrl::ContinueWithValue(float fValue)
{
    if (m_pEndpoint)
        m_pEndpoint->ContinueData(fValue);
}

// The prompt goes with its window; its holder stays until the next prompt or the end.
void CScrAnlMonCtrl::OnPromptClosed() {}

void CScrAnlMonCtrl::OnDataPromptClosed() {}

void CScrAnlMonCtrl::CloseWaitPrompt()
{
    if (CScrWaitPrompt* p = GetWaitPrompt())
        p->ForgetOwner();
    m_pWaitPrompt.reset();
}

void CScrAnlMonCtrl::CloseDataPrompt()
{
    if (CScrWaitPromptData* p = GetDataPrompt())
        p->ForgetCtrl();
    m_pDataPrompt.reset();
}

CScrWaitPrompt* CScrAnlMonCtrl::GetWaitPrompt() const
{
    return m_pWaitPrompt ? dynamic_cast<CScrWaitPrompt*>(m_pWaitPrompt->GetDialog()) : nullptr;
}

CScrWaitPromptData* CScrAnlMonCtrl::GetDataPrompt() const
{
    return m_pDataPrompt ? dynamic_cast<CScrWaitPromptData*>(m_pDataPrompt->GetDialog()) : nullptr;
}

// ---------------------------------------------------------------------------------------

CScrAnlMonTable::CScrAnlMonTable(CScrCommTransport* pChannel, CScrAnlMon& monitor)
    : CScrDataNotify(pChannel), m_Monitor(monitor)
{
    m_RetryTimer.SetHandler(this);
}

CScrAnlMonTable::~CScrAnlMonTable()
{
    m_RetryTimer.Stop();
}

void CScrAnlMonTable::OnTableRange(std::uint16_t uiTable, std::uint16_t uiLowest,
                                   std::uint16_t uiHighest, std::uint16_t uiPoints)
{
    if (uiTable < eTables)
    {
        m_auiLowest[uiTable] = uiLowest;
        m_auiHighest[uiTable] = uiHighest;
        m_auiPoints[uiTable] = uiPoints;
    }
    RequestNext();
}

void CScrAnlMonTable::RequestNext()
{
    if (m_fPending || m_eMode == eIdle)
        return;
    int iChosen = -1;
    std::uint32_t ulBest = 0;
    for (std::uint16_t ui = 0; ui < eTables; ++ui)
        if (m_auiCursor[ui] < m_auiHighest[ui] &&
            static_cast<std::uint32_t>(m_auiHighest[ui] - m_auiCursor[ui]) > ulBest)
        {
            ulBest = m_auiHighest[ui] - m_auiCursor[ui];
            iChosen = ui;
        }
    if (iChosen < 0)
    {
        bool fAny = false;
        for (std::uint16_t ui = 0; ui < eTables; ++ui)
        {
            if (m_auiCursor[ui] != m_auiHighest[ui] || m_auiTaken[ui] == m_auiPoints[ui])
                continue;
            std::uint32_t const ulElapsed = m_aStopwatch[ui].Elapsed();
            if (m_eMode == eRunning && ulElapsed <= eRetryMs)
                continue;
            if (!fAny || ulElapsed > ulBest)
            {
                fAny = true;
                ulBest = ulElapsed;
                iChosen = ui;
            }
        }
    }
    if (iChosen < 0)
    {
        if (m_eMode == eRunning)
        {
            if (!m_RetryTimer.IsRunning())
                m_RetryTimer.Start(eRetryMs);
        }
        else
        {
            m_eMode = eIdle;
            m_Monitor.FinisherDone();
        }
        return;
    }
    auto const uiTable = static_cast<std::uint16_t>(iChosen);
    std::uint16_t const uiBlock = std::max(m_auiCursor[uiTable], m_auiLowest[uiTable]);
    if (!m_pEndpoint || !m_pEndpoint->ReqTableBlock(uiTable, uiBlock, this))
    {
        // The link's queue is full: try again later.
        if (!m_RetryTimer.IsRunning())
            m_RetryTimer.Start(eRetryMs);
        return;
    }
    m_uiReqTable = uiTable;
    m_uiReqBlock = uiBlock;
    m_fPending = true;
    m_RetryTimer.Stop();
}

void CScrAnlMonTable::OnTableBlock(std::unique_ptr<CScrRecBlock> pBlock)
{
    std::uint16_t const uiTable = pBlock->GetTable();
    std::uint16_t const uiBlock = pBlock->GetBlockNumber();
    if (m_fPending && uiTable < eTables && uiTable == m_uiReqTable && uiBlock == m_uiReqBlock &&
        pBlock->GetNumPoints() > 0)
    {
        if (uiBlock != m_auiCursor[uiTable])
            m_auiTaken[uiTable] = 0;
        m_Monitor.OnTableBlock(*pBlock, m_auiTaken[uiTable]);
        m_auiCursor[uiTable] = uiBlock;
        m_auiTaken[uiTable] = pBlock->GetNumPoints();
        m_aStopwatch[uiTable].Reset();
        if (pBlock->IsFull())
        {
            ++m_auiCursor[uiTable];
            m_auiTaken[uiTable] = 0;
        }
    }
    m_Monitor.SaveSamples();
    m_fPending = false;
    RequestNext();
}

void CScrAnlMonTable::OnTableBlockGivenUp(std::uint16_t uiTable, std::uint16_t uiBlock)
{
    if (!m_fPending || uiTable != m_uiReqTable || uiBlock != m_uiReqBlock)
        return;
    // The reply is not coming; the ranges may have moved meanwhile, so ask after the status.
    m_fPending = false;
    m_fGivenUp = true;
    m_Monitor.AskStatus();
}

void CScrAnlMonTable::OnStatus()
{
    if (std::exchange(m_fGivenUp, false))
        RequestNext();
}

void CScrAnlMonTable::TimeExpired()
{
    RequestNext();
}

void CScrAnlMonTable::Clear()
{
    for (TWords* p : {&m_auiHighest, &m_auiLowest, &m_auiPoints, &m_auiCursor, &m_auiTaken})
        p->fill(0);
    RestartStopwatches();
}

void CScrAnlMonTable::RestartStopwatches()
{
    for (CTimeTimer& t : m_aStopwatch)
        t.Reset();
}

void CScrAnlMonTable::ToRecord(SScrAnlMonRecord& r) const
{
    r.m_auiHighest = m_auiHighest;
    r.m_auiLowest = m_auiLowest;
    r.m_auiPoints = m_auiPoints;
    r.m_auiCursor = m_auiCursor;
    r.m_auiTaken = m_auiTaken;
}

void CScrAnlMonTable::FromRecord(SScrAnlMonRecord const& r)
{
    m_auiHighest = r.m_auiHighest;
    m_auiLowest = r.m_auiLowest;
    m_auiPoints = r.m_auiPoints;
    m_auiCursor = r.m_auiCursor;
    m_auiTaken = r.m_auiTaken;
    RestartStopwatches();
}

// ---------------------------------------------------------------------------------------

CScrAnlMonLog::CScrAnlMonLog(CScrCommTransport* pChannel, CScrAnlMon& monitor)
    : CScrDataNotify(pChannel), m_Monitor(monitor)
{
    Attach();
}

void CScrAnlMonLog::OnLogRange(std::uint16_t uiFirst, std::uint16_t uiNext)
{
    std::uint16_t const uiLast = static_cast<std::uint16_t>(uiNext - 1);
    if (m_ePhase == eIdle || m_ePhase == eRunning)
        m_uiAvailable = uiLast;
    // An empty log has nothing to wait for (a module that keeps none, as the demo's).
    if (m_ePhase == eIdle || (m_ePhase == eRunning && uiFirst == uiNext))
        m_uiReceived = uiLast;
}

void CScrAnlMonLog::OnLogRecordNumber(std::uint16_t uiNumber)
{
    m_uiReceived = uiNumber;
    if (m_ePhase == eFinal && m_uiReceived == m_uiAvailable)
        Complete();
    else if (m_ePhase != eIdle)
        m_Monitor.SaveSamples();
}

void CScrAnlMonLog::BeginFinal()
{
    m_ePhase = eFinal;
    if (m_uiReceived == m_uiAvailable)
        Complete();
}

void CScrAnlMonLog::Complete()
{
    m_Monitor.DetachSampleLog();
    m_ePhase = eIdle;
    m_Monitor.FinisherDone();
}

// ---------------------------------------------------------------------------------------

// Asks the channel for a status until one comes: the module sends one only on a change, and
// a request queued while the link comes up again may be dropped with the link's reset.
class CScrStatusAsker : public CScrStateNotify, public CTimeOneShotEvH
{
public:
    enum : std::uint32_t
    {
        eAgainMs = 1000
    };

    CScrStatusAsker(CScrCommTransport* pChannel, CScrAnlMon& monitor)
        : CScrStateNotify(pChannel), m_Monitor(monitor)
    {
        m_Timer.SetHandler(this);
        Attach();
    }
    ~CScrStatusAsker() override { m_Timer.Stop(); }
    void Ask()
    {
        m_fWaiting = true;
        TimeExpired();
    }
    void OnStatusDone() override
    {
        if (!std::exchange(m_fWaiting, false))
            return;
        m_Timer.Stop();
        m_Monitor.OnStatusArrived();
    }
    void TimeExpired() override
    {
        if (!m_fWaiting)
            return;
        if (m_pEndpoint)
            m_pEndpoint->ReqStatus();
        m_Timer.Start(eAgainMs);
    }

private:
    CScrAnlMon& m_Monitor;
    CTimeOneShot m_Timer;
    bool m_fWaiting = false;
};

CScrAnlMon::CScrAnlMon(CWizzardState* pWizard, std::shared_ptr<CInstConfigBase> pUnit,
                       CScrCommTransport* pChannel, std::shared_ptr<CAnalysisSamplesData> pSamples,
                       std::uint32_t iFamily)
    : CWizzardState(pWizard), m_pCtrl(new CScrAnlMonCtrl(pChannel, *this, iFamily)),
      m_pTable(new CScrAnlMonTable(pChannel, *this)), m_pLog(new CScrAnlMonLog(pChannel, *this)),
      m_pUnit(std::move(pUnit)), m_pChannel(pChannel), m_pSamples(std::move(pSamples)),
      m_pAsker(std::make_unique<CScrStatusAsker>(pChannel, *this))
{
    m_sDebugName = CStr(L"CScrAnlMon (" + (m_pUnit ? m_pUnit->GetTitle() : CStr()).Text() + L")");
    m_FinishTimer.SetHandler(this);
}

CScrAnlMon::~CScrAnlMon()
{
    m_FinishTimer.Stop();
    m_pAsker.reset();
    delete m_pCtrl;
    delete m_pTable;
    delete m_pLog;
}

bool CScrAnlMon::Enter()
{
    CWizzardState::Start();
    // A program the builder flagged is never sent: the module would run a part of it.
    CScrScriptBase program(eProgramSize);
    BuildProgram(program);
    if (program.IsOverflow() || program.IsTooManyTables())
    {
        ShowProgramRefused(program.IsOverflow() ? eTextOverflow : eTextTooManyTables);
        return false;
    }
    for (std::uint32_t i = 0; m_pSamples && i < m_pSamples->GetSlotCount(); ++i)
        if (m_pSamples->GetSample(i))
            SetUnitState(i, eUnitStarted);
    std::uint32_t const ulSize = program.GetPos();
    // The channel owns the program from here, also when it refuses it.
    if (!m_pChannel || !m_pChannel->ExecuteScript(program.TakeBuffer(), ulSize, GetStepCount()))
        return false;
    m_uiPending = eFinishers;
    m_fDoneSent = false;
    m_pLog->SetPhase(CScrAnlMonLog::eRunning);
    AttachSampleLog();
    // The channel replays its last status, the previous run's: it must not end this one.
    m_pCtrl->SetActive(false);
    m_pCtrl->Attach();
    m_pCtrl->SetActive(true);
    m_pTable->Clear();
    m_pTable->SetMode(CScrAnlMonTable::eRunning);
    OnScriptStarted();
    DescribeInstrument();
    m_pTable->Attach();
    return true;
}

bool CScrAnlMon::Load(std::istream& is)
{
    SScrAnlMonRecord r;
    if (!r.Read(is))
        return false;
    m_pLog->SetNumbers(r.m_uiLogAvailable, r.m_uiLogReceived);
    m_pTable->FromRecord(r);
    return true;
}

bool CScrAnlMon::Save(std::ostream& os)
{
    SScrAnlMonRecord r;
    r.m_uiLogAvailable = m_pLog->GetAvailable();
    r.m_uiLogReceived = m_pLog->GetReceived();
    m_pTable->ToRecord(r);
    r.Write(os);
    return static_cast<bool>(os);
}

bool CScrAnlMon::AwaitStatus()
{
    if (!m_pChannel)
        return false;
    m_fAwaitingStatus = true;
    AskStatus();
    return true;
}

bool CScrAnlMon::Reattach()
{
    m_uiPending = eFinishers;
    m_fDoneSent = false;
    m_pLog->SetPhase(CScrAnlMonLog::eRunning);
    AttachSampleLog();
    m_pTable->SetMode(CScrAnlMonTable::eRunning);
    m_pTable->Attach();
    m_pCtrl->SetActive(true);
    m_pCtrl->Attach();
    return true;
}

void CScrAnlMon::AskStatus()
{
    m_pAsker->Ask();
}

void CScrAnlMon::OnStatusArrived()
{
    if (std::exchange(m_fAwaitingStatus, false))
    {
        if (!Reattach())
            OnReattachRefused();
        return;
    }
    m_pTable->OnStatus();
}

void CScrAnlMon::OnSuspendChanged(bool fSuspended)
{
    for (std::uint32_t i = 0; m_pSamples && i < m_pSamples->GetSlotCount(); ++i)
    {
        std::uint16_t const uiState = m_pSamples->GetUnitState(i);
        // A unit whose script has ended stays ended.
        if (m_pSamples->GetSample(i) && (uiState == eUnitRunning || uiState == eUnitSuspended))
            SetUnitState(i, fSuspended ? eUnitSuspended : eUnitRunning);
    }
}

void CScrAnlMon::SaveSamples()
{
    for (std::uint32_t i = 0; m_pSamples && i < m_pSamples->GetSlotCount(); ++i)
        if (std::shared_ptr<CSampleBase> const p = m_pSamples->GetSample(i))
            p->Save(CFileSpec());
}

void CScrAnlMon::SetUnitState(std::uint32_t uiUnit, std::uint16_t uiState)
{
    if (m_pSamples)
        m_pSamples->SetUnitState(uiUnit, uiState);
}

void CScrAnlMon::OnScriptStateChanged(std::uint8_t ubState)
{
    m_ulScriptState = ubState;
}

void CScrAnlMon::OnGraceTimeOver()
{
    m_pCtrl->SetActive(false);
    m_pLog->BeginFinal();
    m_pTable->SetMode(CScrAnlMonTable::eFinal);
    OnRunEnded();
    m_pTable->RequestNext();
    FinisherDone();
}

void CScrAnlMon::FinisherDone()
{
    if (m_uiPending == 0)
        return;
    if (--m_uiPending != 0)
        return;
    m_fDoneSent = m_pChannel && m_pChannel->DoneScript();
    m_FinishTimer.Start(eFinishMs);
}

void CScrAnlMon::TimeExpired()
{
    // A done request the link's queue refused goes out again.
    if (!m_fDoneSent)
        m_fDoneSent = m_pChannel && m_pChannel->DoneScript();
    if (m_fDoneSent && m_ulScriptState == 0)
    {
        OnRunFinished();
        return;
    }
    m_FinishTimer.Start(eFinishAgainMs);
}

CWnd* CScrAnlMon::GetPromptParent()
{
    return nullptr;
}

void CScrAnlMon::ShowProgramRefused(unsigned int uiText)
{
    CMsgBox().PostUnique(uiText);
}

void CScrAnlMon::ShowState(std::ostream& os) const
{
    os << "script state " << m_ulScriptState << ", finishers " << m_uiPending << ", tables mode "
       << static_cast<int>(m_pTable->GetMode()) << ", log phase "
       << static_cast<int>(m_pLog->GetPhase()) << "\n";
}
