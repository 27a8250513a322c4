/*
 * Runs the script channel of one module: requests and programs go out through the send queue, and
 * the replies are unpacked and passed on. A status is compared with the one kept from before, and
 * the attached observers hear what differs, then OnStatusDone; one that attaches later is first
 * replayed the kept state. Log and block replies go to the one sink named with the request, which
 * need not be attached. Sinks and observers are held as plain pointers, so their destructors take
 * them out of the slots and the pending requests.
 */
#include "scrcommtransport.h"

#include "defaults.h"

#include "scrscriptrecord.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <utility>

CScrStateNotify::~CScrStateNotify()
{
    if (m_fAttached && m_pEndpoint)
        m_pEndpoint->RemoveStateNotify(this);
}

void CScrStateNotify::Attach()
{
    if (m_fAttached || !m_pEndpoint)
        return;
    // Set before the call because AddStateNotify may call straight back with the replay; an Attach
    // from in there then returns at once.
    m_fAttached = true;
    m_pEndpoint->AddStateNotify(this);
}

CScrDataNotify::~CScrDataNotify()
{
    // Two steps, since a sink can wait for a reply without being attached: Detach frees the slot,
    // ForgetSink clears the pending requests.
    Detach();
    if (m_pEndpoint)
        m_pEndpoint->ForgetSink(this);
}

void CScrDataNotify::Attach()
{
    if (m_fAttached || !m_pEndpoint)
        return;
    m_fAttached = true;
    m_pEndpoint->AddDataNotify(this);
}

void CScrDataNotify::Detach()
{
    if (!m_fAttached)
        return;
    m_fAttached = false;
    m_pEndpoint->RemoveDataNotify(this);
}

CScrCommTransport::CScrCommTransport(CCommDataLink* pLink, int iModule)
    : CScrCommTransportBase(pLink, iModule),
      m_sDebugName(L"Script channel of module " + std::to_wstring(iModule))
{
}

CScrCommTransport::~CScrCommTransport() = default;

// Slots are read afresh at every step: an observer may leave, or a new one come, from
// inside a notification.
template <typename TFn> void CScrCommTransport::EachState(TFn const& fn)
{
    for (CScrStateNotify*& p : m_apState)
        if (p)
            fn(*p);
}

template <typename TFn> void CScrCommTransport::EachData(TFn const& fn)
{
    for (CScrDataNotify*& p : m_apData)
        if (p)
            fn(*p);
}

bool CScrCommTransport::ReqStatus()
{
    return SendCommand(eReqStatus);
}

bool CScrCommTransport::ReqLogData(std::uint32_t ulFirst, CScrDataNotify* pSink)
{
    // Checked before anything is stored, so a refused request leaves the earlier request's number
    // and sink as they were.
    if (IsSendQueueFull())
        return false;
    StoreU32(m_aubLogRequest, ulFirst);
    m_pLogSink = pSink;
    SendMessage(eReqLogData, reinterpret_cast<char const*>(m_aubLogRequest),
                sizeof(m_aubLogRequest));
    return true;
}

bool CScrCommTransport::ReqTableBlock(std::uint16_t uiTable, std::uint16_t uiBlock,
                                      CScrDataNotify* pSink)
{
    if (IsSendQueueFull())
        return false;
    SReqTableBlock sRequest;
    sRequest.m_uiTable = uiTable;
    sRequest.m_uiBlock = uiBlock;
    CWireWriter w(m_aubBlockRequest);
    sRequest.Encode(w);
    m_pBlockSink = pSink;
    SendMessage(eReqTableBlock, reinterpret_cast<char const*>(m_aubBlockRequest),
                sizeof(m_aubBlockRequest));
    return true;
}

bool CScrCommTransport::ExecuteScript(std::unique_ptr<char[]> pProgram, unsigned long ulSize,
                                      int iState)
{
    // The module takes no buffer for a larger program and would drop it without a word.
    if (IsSendQueueFull() || ulSize > eMaxProgram || (!pProgram && ulSize > 0))
        return false;
    SetScriptState(iState);
    // With the kept ranges emptied, the next status tells the range of a filled table even if it
    // equals the previous script's.
    std::fill(std::begin(m_aRanges), std::end(m_aRanges), STableRange{});
    // Taken before the move, which leaves pProgram null; the list then owns the bytes until
    // MessageSent or MessageReset names this address.
    char const* const p = pProgram.get();
    m_Programs.push_back(std::move(pProgram));
    SendMessage(eRunProgram, p, ulSize);
    if (m_pScriptRecord)
        m_pScriptRecord->StartRun(CDefaults::Instance().Now());
    return true;
}

bool CScrCommTransport::ContinueData(float fValue)
{
    if (IsSendQueueFull())
        return false;
    CWireWriter w(m_aubValue);
    w.F32(fValue);
    SendMessage(eContinueValue, reinterpret_cast<char const*>(m_aubValue), sizeof(m_aubValue));
    return true;
}

bool CScrCommTransport::DoneScript()
{
    if (!SendCommand(eDone))
        return false;
    if (m_pScriptRecord)
        m_pScriptRecord->EndRun();
    return true;
}

bool CScrCommTransport::SendCommand(unsigned char ubID)
{
    if (IsSendQueueFull())
        return false;
    SendMessage(ubID, nullptr, 0);
    return true;
}

void CScrCommTransport::SetScriptInfo(CStr const& sText, int iNumber)
{
    m_sScriptText = sText;
    m_iScriptNumber = iNumber;
    EachState([&](CScrStateNotify& n) { n.OnScriptInfo(m_sScriptText, m_iScriptNumber); });
}

void CScrCommTransport::SetScriptState(int iState)
{
    m_iScriptState = iState;
    EachState([&](CScrStateNotify& n) { n.OnScriptState(m_iScriptState); });
}

void CScrCommTransport::AddStateNotify(CScrStateNotify* pNotify)
{
    auto const it = std::find(std::begin(m_apState), std::end(m_apState), nullptr);
    if (it == std::end(m_apState))
        return;
    *it = pNotify;
    // Before the first status there is nothing to replay; afterwards a status tells only changes,
    // so a late observer needs the kept values now.
    if (!m_fStatusReceived)
        return;
    unsigned char const* s = m_aubStatus;
    pNotify->OnScriptInfo(m_sScriptText, m_iScriptNumber);
    pNotify->OnScriptState(m_iScriptState);
    pNotify->OnRunState(s[4]);
    pNotify->OnSuspended(s[5] != 0);
    pNotify->OnStep(LoadU16(s + 6), LoadU16(s + 8));
    pNotify->OnContinueWait(s[12] != 0, s[13], LoadU16(s + 14));
    pNotify->OnValueWait(s[18] != 0, LoadU16(s + 20));
    pNotify->OnStatusDone();
}

void CScrCommTransport::RemoveStateNotify(CScrStateNotify* pNotify)
{
    // The slot is emptied, not closed up, so a walk already running over the array keeps its
    // place.
    std::replace(std::begin(m_apState), std::end(m_apState), pNotify,
                 static_cast<CScrStateNotify*>(nullptr));
}

void CScrCommTransport::AddDataNotify(CScrDataNotify* pNotify)
{
    auto const it = std::find(std::begin(m_apData), std::end(m_apData), nullptr);
    if (it == std::end(m_apData))
        return;
    *it = pNotify;
    if (!m_fStatusReceived)
        return;
    pNotify->OnLogRange(LoadU16(m_aubStatus + 22), LoadU16(m_aubStatus + 24));
    std::uint16_t const uiTables =
        std::min<std::uint16_t>(LoadU16(m_aubStatus + 26), std::uint16_t(eMaxTables));
    for (std::uint16_t ui = 0; ui < uiTables; ++ui)
        pNotify->OnTableRange(ui, m_aRanges[ui].m_uiFirst, m_aRanges[ui].m_uiLast,
                              m_aRanges[ui].m_uiPoints);
}

void CScrCommTransport::RemoveDataNotify(CScrDataNotify* pNotify)
{
    std::replace(std::begin(m_apData), std::end(m_apData), pNotify,
                 static_cast<CScrDataNotify*>(nullptr));
}

void CScrCommTransport::ForgetSink(CScrDataNotify* pSink)
{
    // One sink may wait for both a log and a block, so each pointer is compared. m_pLogDelivering
    // is included for a sink destroyed while its records are being handed out.
    for (CScrDataNotify** pp : {&m_pLogSink, &m_pLogDelivering, &m_pBlockSink})
        if (*pp == pSink)
            *pp = nullptr;
}

void CScrCommTransport::ResetChannel()
{
    CScrCommTransportBase::ResetChannel();
    // Replies come in the order of the requests: one the reset dropped would otherwise be
    // answered by the next request's reply. The log sink is told first, while the block
    // sink is still known, so that either may go away from inside its call.
    if (CScrDataNotify* p = std::exchange(m_pLogSink, nullptr))
        p->OnLogGivenUp();
    // Cleared before the call, so a new block request made from inside it stays pending. The
    // numbers come from the request buffer: table in the first two bytes, block in the next two.
    if (CScrDataNotify* p = std::exchange(m_pBlockSink, nullptr))
        p->OnTableBlockGivenUp(LoadU16(m_aubBlockRequest), LoadU16(m_aubBlockRequest + 2));
}

char* CScrCommTransport::GetMemory(unsigned char ubID, unsigned long ulSize)
{
    // Only what a reply of the id can hold: larger announcements are not taken in.
    switch (ubID)
    {
    case eStatus:
        // The lower bound lets DecodeStatus read its fixed offsets without a check of its own.
        return ulSize >= eStatusSize && ulSize <= eMaxStatusReply ? new char[ulSize] : nullptr;
    case eLogData:
        return ulSize <= eMaxLogReply ? new char[ulSize] : nullptr;
    case eTableBlock:
        return ulSize >= CScrRecBlock::eHeaderSize && ulSize <= CScrRecBlock::eBlockSize
                   ? new char[ulSize]
                   : nullptr;
    default:
        return nullptr;
    }
}

void CScrCommTransport::MessageRecieved(unsigned char ubID, char* pData, unsigned long ulSize)
{
    // Owned from here on, so the bytes are freed on every path, unknown ids included; a table
    // block alone moves the ownership on.
    std::unique_ptr<char[]> pOwned(pData);
    auto const* pub = reinterpret_cast<unsigned char const*>(pData);
    switch (ubID)
    {
    case eStatus:
        if (pData)
            DecodeStatus(pub, ulSize);
        break;
    case eLogData:
        // An empty reply (nothing held from the number on) ends the request too.
        if (pData || ulSize == 0)
            DecodeLog(pub, pData ? ulSize : 0);
        break;
    case eTableBlock:
        if (pData)
            DecodeBlock(std::move(pOwned), ulSize);
        break;
    default:
        break;
    }
}

void CScrCommTransport::DecodeStatus(unsigned char const* pub, unsigned long ulSize)
{
    // Each table adds 8 bytes: a status with 3 tables needs 24 bytes beyond eStatusSize, and with
    // 20 nothing of it is taken over.
    std::uint16_t const uiTables = LoadU16(pub + 26);
    // A status whose tables are not all there is dropped whole.
    if (ulSize < eStatusSize + 8ul * uiTables)
        return;
    unsigned char aubOld[eStatusSize];
    std::copy(m_aubStatus, m_aubStatus + eStatusSize, aubOld);
    std::copy(pub, pub + eStatusSize, m_aubStatus);
    unsigned char const* s = m_aubStatus;
    auto const changed8 = [&](unsigned uiAt) { return aubOld[uiAt] != s[uiAt]; };
    // For bytes that count only as zero or not: 0 to 1 is a change, 1 to 2 is none.
    auto const changedTruth = [&](unsigned uiAt) { return (aubOld[uiAt] != 0) != (s[uiAt] != 0); };
    auto const changed16 = [&](unsigned uiAt)
    { return LoadU16(aubOld + uiAt) != LoadU16(s + uiAt); };
    // A new count repeats OnStep even when the step's two numbers are unchanged: 7 to 8 with the
    // same numbers still tells them.
    bool const fSteps = LoadU32(aubOld) != LoadU32(s);

    if (changed8(4))
        EachState([&](CScrStateNotify& n) { n.OnRunState(s[4]); });
    if (changedTruth(5))
        EachState([&](CScrStateNotify& n) { n.OnSuspended(s[5] != 0); });
    if (fSteps)
        EachState([&](CScrStateNotify& n) { n.OnStepCount(LoadU32(s)); });
    if (fSteps || changed16(6) || changed16(8))
        EachState([&](CScrStateNotify& n) { n.OnStep(LoadU16(s + 6), LoadU16(s + 8)); });
    // The word at 10 is not passed on, but a change in it alone repeats the call; the word at 16
    // does the same for OnValueWait.
    if (changedTruth(12) || changed8(13) || changed16(14) || changed16(10))
        EachState([&](CScrStateNotify& n)
                  { n.OnContinueWait(s[12] != 0, s[13], LoadU16(s + 14)); });
    if (changedTruth(18) || changed16(20) || changed16(16))
        EachState([&](CScrStateNotify& n) { n.OnValueWait(s[18] != 0, LoadU16(s + 20)); });
    if (changed16(22) || changed16(24))
        EachData([&](CScrDataNotify& n) { n.OnLogRange(LoadU16(s + 22), LoadU16(s + 24)); });

    for (std::uint16_t ui = 0; ui < uiTables; ++ui)
    {
        unsigned char const* pEntry = pub + eStatusSize + 8ul * ui;
        STableRange const range{LoadU16(pEntry), LoadU16(pEntry + 2), LoadU16(pEntry + 4)};
        // Tables past the array have no kept range to compare with, so observers hear of them with
        // every status.
        if (ui < eMaxTables)
        {
            if (range == m_aRanges[ui])
                continue;
            m_aRanges[ui] = range;
        }
        EachData([&](CScrDataNotify& n)
                 { n.OnTableRange(ui, range.m_uiFirst, range.m_uiLast, range.m_uiPoints); });
    }
    // From here on a newly attached observer is replayed the kept state. OnStatusDone follows
    // every accepted status, even one that changed nothing.
    m_fStatusReceived = true;
    EachState([](CScrStateNotify& n) { n.OnStatusDone(); });
}

void CScrCommTransport::DecodeLog(unsigned char const* pub, unsigned long ulSize)
{
    if (!m_pLogSink)
        return;
    // Moved to its own pointer, so a sink may ask for more from inside a call without this
    // delivery clearing the new request, and ForgetSink can still end the delivery to it.
    m_pLogDelivering = std::exchange(m_pLogSink, nullptr);
    // A length below the header would never move on, a long one would reach past the reply:
    // the walk ends at the first record that is not whole.
    for (unsigned long ulAt = 0; ulSize - ulAt >= eLogHeaderSize;)
    {
        std::uint16_t const uiLength = LoadU16(pub + ulAt);
        // A 1000-byte reply with records of 600 and 500 bytes delivers the first and stops, as 400
        // bytes are left; OnLogDone follows all the same.
        if (uiLength < eLogHeaderSize || uiLength > ulSize - ulAt)
            break;
        char const* pRecord = reinterpret_cast<char const*>(pub + ulAt);
        std::uint16_t const uiNumber = LoadU16(pub + ulAt + 2);
        // Asked again for each record: the sink may have gone during the one before, while the
        // attached observers still get the numbers.
        if (m_pLogDelivering)
            m_pLogDelivering->OnLogRecord(pRecord);
        EachData([&](CScrDataNotify& n) { n.OnLogRecordNumber(uiNumber); });
        ulAt += uiLength;
    }
    if (CScrDataNotify* p = std::exchange(m_pLogDelivering, nullptr))
        p->OnLogDone();
}

void CScrCommTransport::DecodeBlock(std::unique_ptr<char[]> pData, unsigned long ulSize)
{
    if (!m_pBlockSink)
        return;
    // A block whose header claims more points than came would be read past its end; its
    // sink stays pending.
    unsigned char const* pub = reinterpret_cast<unsigned char const*>(pData.get());
    // With 3 at offset 2 and 10 at offset 8 this comes to 4 * 4 * 10 = 160 bytes after the header.
    unsigned long const ulNeeded =
        CScrRecBlock::eHeaderSize + 4ul * (LoadU16(pub + 2) + 1ul) * LoadU16(pub + 8);
    if (ulNeeded > ulSize)
        return;
    CScrDataNotify* const pSink = std::exchange(m_pBlockSink, nullptr);
    pSink->OnTableBlock(std::make_unique<CScrRecBlock>(std::move(pData)));
}

void CScrCommTransport::MessageSent(unsigned char ubID, char const* pData, unsigned long)
{
    // Only programs are allocated per message; the other requests send member buffers or no data,
    // so there is nothing to release.
    if (ubID == eRunProgram)
        ReleaseProgram(pData);
}

void CScrCommTransport::MessageReset(unsigned char ubID, char const* pData, unsigned long)
{
    if (ubID == eRunProgram)
        ReleaseProgram(pData);
}

void CScrCommTransport::DiscardMemory(unsigned char, char* pData, unsigned long)
{
    // Only the replies that have a buffer get here.
    delete[] pData;
}

void CScrCommTransport::ReleaseProgram(char const* p)
{
    // Found by address, because several programs may be waiting at once; an address not in the
    // list changes nothing.
    auto const it = std::find_if(m_Programs.begin(), m_Programs.end(),
                                 [p](std::unique_ptr<char[]> const& q) { return q.get() == p; });
    if (it != m_Programs.end())
        m_Programs.erase(it);
}
