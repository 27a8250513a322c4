#include "scrlogmonitor.h"

#include "defaults.h"
#include "msgbox.h"
#include "samplelog.h"
#include "scranlscript.h"
#include "storedform.h"
#include "subsetfile.h"

namespace
{
// Distance from first, past 65535 on from 0.
std::uint16_t Offset(std::uint16_t ui, std::uint16_t uiFirst)
{
    return static_cast<std::uint16_t>(ui - uiFirst);
}
} // namespace

void CScrLogMonitorScriptCom::OnLogRange(std::uint16_t uiFirst, std::uint16_t uiNext)
{
    m_Monitor.OnLogNumbers(uiFirst, uiNext);
}

void CScrLogMonitorScriptCom::OnLogRecord(char const* pRecord)
{
    m_Monitor.OnLogData(pRecord);
}

void CScrLogMonitorScriptCom::OnLogDone()
{
    m_Monitor.OnLogDataEnd();
}

void CScrLogMonitorScriptCom::OnLogGivenUp()
{
    m_Monitor.OnLogGivenUp();
}

bool CScrLogMonitorScriptCom::RequestLog(std::uint16_t uiFirst)
{
    return m_pEndpoint && m_pEndpoint->ReqLogData(uiFirst, this);
}

CScrLogMonitor::CScrLogMonitor(std::shared_ptr<CScrCommTransport> pScript,
                               std::shared_ptr<CInstSystemContext> pOwner,
                               TScriptLogHandler handler)
    : CCoordSubset(pOwner && !pOwner->GetStateFile().IsEmpty() ? GetDocumentFileManager() : nullptr,
                   pOwner ? pOwner->GetStateFile() : CFileSpec(), eModeEdit, 1,
                   EEditShare::eOwnSegment),
      m_pOwner(std::move(pOwner)), m_pChannel(std::move(pScript)), m_Handler(std::move(handler)),
      m_Observer(m_pChannel.get(), *this)
{
    Clear();
    // Module numbers 0 and 1 name no segment of a file: the monitor keeps a segment id of
    // its own in the unit's state file.
    ConnectAndLoadIfStored(*this);
    SavePlace();
}

CScrLogMonitor::~CScrLogMonitor()
{
    m_Observer.Detach();
    if (m_pChannel)
        m_pChannel->ForgetSink(&m_Observer);
}

std::unique_ptr<CUnitScriptLog> CScrLogMonitor::Create(std::shared_ptr<CScrCommTransport> pScript,
                                                       std::shared_ptr<CInstSystemContext> pOwner,
                                                       TScriptLogHandler handler)
{
    return std::make_unique<CScrLogMonitor>(std::move(pScript), std::move(pOwner),
                                            std::move(handler));
}

void CScrLogMonitor::Clear()
{
    m_uiFirst = m_uiNext = m_uiWanted = 0;
    m_uiStartKnown = 0;
    m_Start.Clear();
}

std::int16_t CScrLogMonitor::ReadBody(std::istream& is)
{
    std::uint16_t aui[4] = {};
    for (std::uint16_t& ui : aui)
        if (!NStored::ReadU16(is, ui))
            return 0;
    SDateTime start;
    start.Read(is);
    if (!is)
        return 0;
    m_uiFirst = aui[0];
    m_uiNext = aui[1];
    m_uiWanted = aui[2];
    m_uiStartKnown = aui[3] ? 1 : 0;
    m_Start = start;
    return 1;
}

std::int16_t CScrLogMonitor::WriteBody(std::ostream& os)
{
    for (std::uint16_t const ui : {m_uiFirst, m_uiNext, m_uiWanted, m_uiStartKnown})
        NStored::WriteU16(os, ui);
    m_Start.Write(os);
    return os.good() ? 1 : 0;
}

void CScrLogMonitor::SavePlace()
{
    if (!IsLoaded() || !GetRootFile())
        return;
    CCoordSubset::Save(CFileSpec());
    CommitIfWritable();
}

void CScrLogMonitor::BeginRun(SDateTime const& start)
{
    m_Start = start;
    m_uiStartKnown = 1;
    SavePlace();
}

void CScrLogMonitor::StartRun(TTime64 tStart)
{
    BeginRun(SDateTime(tStart));
}

void CScrLogMonitor::EndRun()
{
    m_uiStartKnown = 0;
    SavePlace();
}

SDateTime CScrLogMonitor::GetEntryTime(std::uint32_t ulMs) const
{
    TTime64 const tStart = m_Start.GetTime();
    if (m_uiStartKnown && ulMs != 0 && tStart > 0)
        return SDateTime(tStart + ulMs / 1000);
    return SDateTime(CDefaults::Instance().Now());
}

void CScrLogMonitor::PostLogMessage(CStr const& sText)
{
    if (sText.IsEmpty())
        return;
    CStr const sName = m_pOwner ? m_pOwner->GetName() : CStr();
    CMsgBox().PostUnique(CStr(FormatFromStringId(eScriptLogMessageText) % sName % sText));
}

void CScrLogMonitor::WriteRunLog(std::uint32_t ulMs, CStr const& sText)
{
    if (std::shared_ptr<CSampleLog> const pLog = m_wpRunLog.lock())
        pLog->AddItem(GetEntryTime(ulMs), sText);
}

void CScrLogMonitor::AddLogEntry(std::uint32_t uiTarget, std::uint32_t ulMs, CStr const& sText)
{
    if (uiTarget >= eTargets)
        return;
    std::shared_ptr<CSampleLog> const pLog = m_awpTargets[uiTarget].lock();
    if (pLog && pLog->AddItem(GetEntryTime(ulMs), sText))
        pLog->WriteSegment(pLog->GetRootFile());
}

void CScrLogMonitor::SetLogTarget(std::uint32_t uiTarget, std::weak_ptr<CSampleLog> pLog)
{
    if (uiTarget < eTargets)
        m_awpTargets[uiTarget] = std::move(pLog);
}

bool CScrLogMonitor::GetStepText(std::uint16_t uiStep, CStr& sText) const
{
    if (!m_pScript)
        return false;
    sText = m_pScript->GetStepLine(uiStep);
    return true;
}

void CScrLogMonitor::OnLogNumbers(std::uint16_t uiFirst, std::uint16_t uiNext)
{
    m_uiFirst = uiFirst;
    m_uiNext = uiNext;
    // A log that starts again from 0, or a first look that wants it all.
    if ((uiFirst == 0 && uiNext < m_uiWanted) ||
        (!m_fRequested && m_pOwner && m_pOwner->IsWholeLogWanted()))
        m_uiWanted = 0;
    CheckRequest();
}

void CScrLogMonitor::CheckRequest()
{
    if (m_fOutstanding)
        return;
    std::uint16_t const uiHeld = Offset(m_uiNext, m_uiFirst);
    if (Offset(m_uiWanted, m_uiFirst) > uiHeld)
        m_uiWanted = m_uiFirst;
    if (Offset(m_uiWanted, m_uiFirst) >= uiHeld)
        return;
    m_fRequested = true;
    m_fOutstanding = m_Observer.RequestLog(m_uiWanted);
}

void CScrLogMonitor::OnLogData(char const* pRecord)
{
    std::uint16_t const uiNumber =
        NStored::GetU16(reinterpret_cast<unsigned char const*>(pRecord) + 2);
    if (m_Handler)
        m_Handler(pRecord, *this);
    m_uiWanted = static_cast<std::uint16_t>(uiNumber + 1);
    if (uiNumber == m_uiNext)
    {
        ++m_uiNext;
        if (m_uiNext == m_uiFirst)
            ++m_uiFirst;
    }
}

void CScrLogMonitor::OnLogDataEnd()
{
    m_fOutstanding = false;
    SavePlace();
    CheckRequest();
}

void CScrLogMonitor::OnLogGivenUp()
{
    // No reply comes for it: ask again rather than wait for good.
    m_fOutstanding = false;
    CheckRequest();
}
