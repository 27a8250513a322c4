/*
 * Runs the desktop's part of a controller's start-up over a data link: it sends requests and
 * passes the answers to the On handlers. For an incoming record GetMemory names the buffer, and
 * MessageRecieved acts on it if it arrived there. In a download StartDownload announces the image,
 * each block request makes SendBlock read and send one piece, and a status ends it. Reset and
 * execute leave a pending flag that survives the restart of the link, until LinkUp or
 * LinkWaitExpired has ReportReboot carry on.
 */
#include "commstartupfe.h"

#include <ctime>

CWaitSocketCom::CWaitSocketCom(CCommStartupFE* pEndpoint) : m_pEndpoint(pEndpoint)
{
    m_Timer.SetHandler(this);
}

CWaitSocketCom::~CWaitSocketCom()
{
    m_Timer.Stop();
}

void CWaitSocketCom::TimeExpired()
{
    m_pEndpoint->LinkWaitExpired();
}

CCommStartupFE::CCommStartupFE(CCommDataLink* pLink)
    : CCommStartupBase(pLink, false), CCommMonitor(pLink), m_pDataLink(pLink),
      m_ulOwnSessionId(static_cast<std::uint32_t>(std::time(nullptr)))
{
    StoreU32(m_aubOwnSessionId, m_ulOwnSessionId);
    m_pLinkWait = std::make_unique<CWaitSocketCom>(this);
    CCommMonitor::Register();
}

CCommStartupFE::~CCommStartupFE()
{
    // The wait object holds a bare pointer back to this endpoint; destroying it first stops its
    // timer before the other members go.
    m_pLinkWait.reset();
}

// Turns a download status into a text number. 0 means there is nothing to show, and a status not
// listed gets the general text 2354.
int CCommStartupFE::DownloadStatusText(std::uint8_t ubStatus)
{
    switch (ubStatus)
    {
    case eDownloadDone:
        return 0;
    case 1:
        return 2350;
    case eDownloadCannotOpen:
        return 2351;
    case 3:
        return 2352;
    case 4:
        return 2353;
    default:
        return 2354;
    }
}

void CCommStartupFE::SendReset()
{
    // At most one of the two flags is set, as the later request replaces the earlier one.
    // ReportReboot tells by m_fResetPending whether a download or the end of an execute follows.
    m_fResetPending = true;
    m_fExecutePending = false;
    SendMessage(eReqReset, nullptr, 0);
}

void CCommStartupFE::SendExecute()
{
    m_fExecutePending = true;
    m_fResetPending = false;
    SendMessage(eReqExecute, nullptr, 0);
}

void CCommStartupFE::SendQuery()
{
    SendMessage(eReqQuery, nullptr, 0);
}

void CCommStartupFE::SendIPData(SIPData const& data)
{
    CWireWriter w(m_aubIPData);
    data.Encode(w);
    SendMessage(eReqSetIPData, reinterpret_cast<char const*>(m_aubIPData), sizeof m_aubIPData);
}

void CCommStartupFE::SendErrorQuery()
{
    SendMessage(eReqQueryError, nullptr, 0);
}

void CCommStartupFE::SendClearErrors()
{
    SendMessage(eReqClearErrors, nullptr, 0);
}

void CCommStartupFE::SendSessionId()
{
    SendMessage(eReqSessionId, reinterpret_cast<char const*>(m_aubOwnSessionId),
                sizeof m_aubOwnSessionId);
}

void CCommStartupFE::StartLinkWait()
{
    // With all flags down, an expiry means that the link has not come up yet, not that a reboot is
    // over.
    m_fResetPending = m_fExecutePending = m_fReported = false;
    m_pLinkWait->Start(eLinkWaitMs);
}

void CCommStartupFE::StartDownload(std::string const& sImagePath, std::uint8_t ubKind)
{
    // Opening a stream that is already open fails, so an image left from an earlier download is
    // closed first.
    if (m_Image.is_open())
        m_Image.close();
    m_Image.clear();
    m_Image.open(sImagePath, std::ios::binary);
    // Stays -1 if the file cannot be opened or measured, which the size check below treats as a
    // failure.
    std::streamoff llSize = -1;
    if (m_Image.is_open() && m_Image.seekg(0, std::ios::end))
        llSize = m_Image.tellg();
    // The size travels as a u32: a larger file cannot be announced.
    if (llSize < 0 || llSize > static_cast<std::streamoff>(0xFFFFFFFFu))
    {
        // Nothing is sent to the controller here. The start is still reported, with size 0, before
        // the end, so a listener gets the two calls in the usual order.
        m_Image.close();
        m_DownloadInfo = {ubKind, 0};
        OnDownloadStarted(m_DownloadInfo, sImagePath);
        OnDownloadDone(ubKind, eDownloadCannotOpen);
        return;
    }
    m_DownloadInfo = {ubKind, static_cast<std::uint32_t>(llSize)};
    CWireWriter w(m_aubDownloadInfo);
    m_DownloadInfo.Encode(w);
    SendMessage(eReqDownload, reinterpret_cast<char const*>(m_aubDownloadInfo),
                sizeof m_aubDownloadInfo);
    OnDownloadStarted(m_DownloadInfo, sImagePath);
}

char* CCommStartupFE::GetMemory(unsigned char ubID, unsigned long ulSize)
{
    // The size must match exactly: a longer record would overrun the buffer, a shorter one would
    // leave old bytes behind it.
    auto const area = [ulSize](void* p, unsigned long ulRecord)
    { return ulSize == ulRecord ? static_cast<char*>(p) : nullptr; };
    switch (ubID)
    {
    case eRepBoardInfo:
        return area(m_aubBoardInfo, sizeof m_aubBoardInfo);
    case eRepBlockRequest:
        return area(m_aubBlockRequest, sizeof m_aubBlockRequest);
    case eRepStatus:
        return area(&m_ubDownloadStatus, sizeof m_ubDownloadStatus);
    case eRepErrorCounters:
        return area(m_aubErrorCounters, sizeof m_aubErrorCounters);
    case eRepQuery:
        return area(m_aubQueryReply, sizeof m_aubQueryReply);
    case eRepError:
        return area(m_aubErrorReply, sizeof m_aubErrorReply);
    case eRepExtQuery:
        return area(m_aubExtQueryReply, sizeof m_aubExtQueryReply);
    case eRepSessionId:
        return area(m_aubSessionId, sizeof m_aubSessionId);
    default:
        return nullptr;
    }
}

void CCommStartupFE::MessageRecieved(unsigned char ubID, char* p, unsigned long ulSize)
{
    // Whatever did not fit a buffer of its own arrives without one and is dropped here.
    auto const fIn = [p](void const* pArea) { return p != nullptr && p == pArea; };
    switch (ubID)
    {
    case eRepReset:
    case eRepExecute:
        // An empty answer confirms the request, and the link is set up anew. The pending flag is
        // not cleared here, since LinkUp or LinkWaitExpired still needs it.
        if (ulSize == 0)
            m_pDataLink->Init();
        break;
    case eRepBoardInfo:
        if (fIn(m_aubBoardInfo))
            OnBoardInfo(m_aubBoardInfo);
        break;
    case eRepBlockRequest:
        if (fIn(m_aubBlockRequest))
            SendBlock();
        break;
    case eRepStatus:
        if (fIn(&m_ubDownloadStatus))
            EndDownload(m_ubDownloadStatus);
        break;
    case eRepErrorCounters:
        if (fIn(m_aubErrorCounters))
            OnErrorCounters(m_aubErrorCounters);
        break;
    case eRepQuery:
        if (fIn(m_aubQueryReply))
            OnQueryReply(m_aubQueryReply);
        break;
    case eRepError:
        if (fIn(m_aubErrorReply))
            OnErrorReply(m_aubErrorReply);
        break;
    case eRepExtQuery:
        if (fIn(m_aubExtQueryReply))
            OnExtQueryReply(m_aubExtQueryReply);
        break;
    case eRepSessionId:
        if (fIn(m_aubSessionId))
            OnSessionId(LoadU32(m_aubSessionId));
        break;
    default:
        break;
    }
}

void CCommStartupFE::SendBlock()
{
    if (!m_Image.is_open())
        return; // no download running
    std::uint32_t const ulOffset = LoadU32(m_aubBlockRequest);
    std::uint32_t const ulLength = LoadU32(m_aubBlockRequest + 4);
    // The length is compared with what is left after the offset, because a sum could wrap: offset
    // 100 plus length 0xFFFFFFF0 gives 84 and would pass for an image of 1000 bytes, while 1000 -
    // 100 = 900 refuses it.
    std::uint32_t const ulSize = m_DownloadInfo.m_ulImageSize;
    // Checked against the image before anything is allocated for it.
    if (ulOffset > ulSize || ulLength > ulSize - ulOffset)
    {
        EndDownload(eDownloadBadBlock);
        return;
    }
    // A block the transport could not queue would never be handed back.
    if (IsSendQueueFull())
        return;
    auto pBlock = std::make_unique<char[]>(ulLength > 0 ? ulLength : 1);
    // An error state left on the stream would make the seek and the read fail.
    m_Image.clear();
    if (ulLength > 0 && (!m_Image.seekg(static_cast<std::streamoff>(ulOffset)) ||
                         !m_Image.read(pBlock.get(), static_cast<std::streamsize>(ulLength))))
    {
        // The file has shrunk since it was announced.
        EndDownload(eDownloadBadBlock);
        return;
    }
    // The address is taken before the move empties pBlock. The list owns the block from then on,
    // and it is entered before SendMessage so that a release finds it.
    char const* const pData = pBlock.get();
    m_Blocks.push_back(std::move(pBlock));
    SendMessage(eReqDownloadBlock, pData, ulLength);
    OnBlockSent(ulOffset, ulLength);
}

void CCommStartupFE::EndDownload(std::uint8_t ubStatus)
{
    // The closed file is also the mark that no download runs: SendBlock ignores block requests
    // that come later.
    if (m_Image.is_open())
        m_Image.close();
    OnDownloadDone(m_DownloadInfo.m_ubKind, ubStatus);
}

void CCommStartupFE::ReleaseBlock(char const* p)
{
    // Blocks are told apart by address alone, so the pointer must be the very one given to
    // SendMessage; an unknown one removes nothing.
    m_Blocks.remove_if([p](std::unique_ptr<char[]> const& pBlock) { return pBlock.get() == p; });
}

void CCommStartupFE::MessageSent(unsigned char ubID, char const* p, unsigned long)
{
    if (ubID == eReqDownloadBlock)
        ReleaseBlock(p);
}

void CCommStartupFE::MessageReset(unsigned char ubID, char const* p, unsigned long)
{
    // A block that was discarded instead of sent comes back this way and has to be freed just the
    // same.
    if (ubID == eReqDownloadBlock)
        ReleaseBlock(p);
}

void CCommStartupFE::ReportReboot()
{
    // The flag is copied and both are cleared before the handlers run, since these may send the
    // next reset or execute and set them again. m_fReported keeps a late timer from reporting
    // twice.
    bool const fReset = m_fResetPending;
    m_fResetPending = m_fExecutePending = false;
    m_fReported = true;
    if (fReset)
        BeginDownload();
    else
        OnExecuteDone();
}

void CCommStartupFE::LinkWaitExpired()
{
    if (m_fReported)
        return;
    // With a request pending, the expiry is the end of the pause after a reboot. Otherwise the
    // link is still down and is initialised again, unless it runs over a socket.
    if (m_fResetPending || m_fExecutePending)
        ReportReboot();
    else if (!m_pDataLink->IsSocketCom())
        m_pDataLink->Init();
}

void CCommStartupFE::LinkUp()
{
    if (!m_fResetPending && !m_fExecutePending)
    {
        // No request is pending, so this is the first contact and not a reboot: the wait is over
        // and the link is reported ready.
        m_fReported = true;
        m_pLinkWait->Stop();
        OnLinkReady();
    }
    else if (m_pDataLink->IsSocketCom())
    {
        m_pLinkWait->Stop();
        ReportReboot();
    }
    else
    {
        // The rebooted controller is given a second before it is told anything.
        m_fReported = false;
        // m_fReported has to be false by now, or LinkWaitExpired would return at once. The flag
        // still pending then leads it to ReportReboot.
        m_pLinkWait->Start(eLinkWaitMs);
    }
}

bool CCommStartupFE::LinkFailing(unsigned long)
{
    return true;
}
