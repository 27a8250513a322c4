/*
 * Answers the desktop program's requests on the link's start-up channel and takes in a program
 * file block by block. GetMemory offers a receive area for each request that carries data, and
 * MessageRecieved accepts the data only from that area and at the exact size before it dispatches.
 * A download is paced from this side: OnDownload asks for the first block, and OnDownloadBlock
 * collects blocks in a buffer, hands full buffers to DoDownload and asks for the next until
 * CheckDownload gives the final status. Restart requests only set a flag, which the next
 * MessageReset acts on.
 */
#include "commstartupmass.h"

#include "bootcontrol.h"
#include "sysroot.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CCommStartupMassBase::CCommStartupMassBase(CCommDataLink* pLink) : CCommStartupBase(pLink, false) {}

CCommStartupMassBase::~CCommStartupMassBase() = default;

void CCommStartupMassBase::ResetChannel()
{
    CCommTransport::ResetChannel();
    MessageReset(eReqReset, nullptr, 0);
}

// The arguments are ignored: any call counts as a link reset. An unfinished download is given up
// first, so its file is closed before a restart begins. The flags are cleared before the restart
// call, so one request leads to one restart at most.
void CCommStartupMassBase::MessageReset(unsigned char, char const*, unsigned long)
{
    if (m_pDownloadBuffer)
    {
        m_pDownloadBuffer.reset();
        AbandonDownload();
    }
    if (m_fResetPending)
    {
        m_fResetPending = m_fExecutePending = false;
        DoReset();
    }
    else if (m_fExecutePending)
    {
        m_fExecutePending = false;
        DoExecute();
    }
}

char* CCommStartupMassBase::GetMemory(unsigned char ubID, unsigned long ul)
{
    switch (ubID)
    {
    case eReqDownload:
        return ul <= sizeof m_aubDownloadInfo ? reinterpret_cast<char*>(m_aubDownloadInfo)
                                              : nullptr;
    case eReqDownloadBlock:
        // A block goes behind those already collected, so only the rest of the buffer is on offer.
        // With 0x8000 bytes collected of 0x10000, a block of up to 0x8000 fits.
        if (!m_pDownloadBuffer || ul > FlashBlockSize() - m_ulFill)
            return nullptr;
        return m_pDownloadBuffer.get() + m_ulFill;
    case eReqSetIPData:
        return ul <= sizeof m_aubIPData ? reinterpret_cast<char*>(m_aubIPData) : nullptr;
    case eReqSessionId:
        return ul <= sizeof m_aubRecievedSessionId ? reinterpret_cast<char*>(m_aubRecievedSessionId)
                                                   : nullptr;
    default:
        return nullptr;
    }
}

void CCommStartupMassBase::MessageRecieved(unsigned char ubID, char* p, unsigned long ul)
{
    // Data arrives only in this channel's own areas (GetMemory); anything else, and any
    // request whose size is not its record's, is ignored.
    auto const fRecord = [&](void const* pArea, unsigned long ulSize)
    { return p == static_cast<char const*>(pArea) && ul == ulSize; };

    switch (ubID)
    {
    case eReqReset:
        // Reset and execute exclude each other; the request that came last wins.
        m_fResetPending = true;
        m_fExecutePending = false;
        SendMessage(eRepReset, nullptr, 0);
        break;
    case eReqExecute:
        m_fExecutePending = true;
        m_fResetPending = false;
        SendMessage(eRepExecute, nullptr, 0);
        break;
    case eReqQuery:
        OnQuery();
        break;
    case eReqDownload:
        if (fRecord(m_aubDownloadInfo, SDownloadInfo::eSize))
            OnDownload();
        break;
    case eReqDownloadBlock:
        // Only the block last asked for is taken, and only at its exact length. An empty block has
        // no data, so its pointer is not checked.
        if (m_pDownloadBuffer && ul == m_ulBlockLength &&
            (ul == 0 || p == m_pDownloadBuffer.get() + m_ulFill))
            OnDownloadBlock();
        break;
    case eReqSetIPData:
        if (fRecord(m_aubIPData, SIPData::eSize))
        {
            SIPData data;
            CWireReader r(m_aubIPData, sizeof m_aubIPData);
            data.Decode(r);
            OnSetIPData(data);
        }
        break;
    case eReqQueryError:
        OnQueryError();
        break;
    case eReqClearErrors:
        OnClearErrors();
        break;
    case eReqSessionId:
        if (fRecord(m_aubRecievedSessionId, sizeof m_aubRecievedSessionId))
        {
            // The first nonzero id stays for the life of this object. A later request with another
            // id is answered with the one held.
            if (m_ulSessionId == 0)
                m_ulSessionId = LoadU32(m_aubRecievedSessionId);
            StoreU32(m_aubSessionReply, m_ulSessionId);
            SendMessage(eRepSessionId, reinterpret_cast<char const*>(m_aubSessionReply),
                        sizeof m_aubSessionReply);
        }
        break;
    default:
        break;
    }
}

void CCommStartupMassBase::SendStatus(std::uint8_t ubStatus)
{
    m_ubStatus = ubStatus;
    SendMessage(eRepStatus, reinterpret_cast<char const*>(&m_ubStatus), 1);
}

// The request is the block's offset in the image, then its length, four bytes each.
void CCommStartupMassBase::RequestBlock()
{
    StoreU32(m_aubBlockRequest, m_ulBlockOffset);
    StoreU32(m_aubBlockRequest + 4, m_ulBlockLength);
    SendMessage(eRepBlockRequest, reinterpret_cast<char const*>(m_aubBlockRequest),
                sizeof m_aubBlockRequest);
}

void CCommStartupMassBase::OnDownload()
{
    CWireReader r(m_aubDownloadInfo, sizeof m_aubDownloadInfo);
    m_DownloadInfo.Decode(r);
    if (CanDownload(m_DownloadInfo) == eStatusRefused)
    {
        SendStatus(eStatusRefused);
        return;
    }
    // A download started again begins afresh.
    if (m_pDownloadBuffer)
        AbandonDownload();
    m_pDownloadBuffer = std::make_unique<char[]>(FlashBlockSize());
    m_ulBlockOffset = 0;
    m_ulFill = 0;
    m_ulBlockLength = std::min(m_DownloadInfo.m_ulImageSize, ComBlockSize());
    RequestBlock();
}

// Example with the sizes of CCommStartupMass and an image of 100000 bytes: the blocks are 32768,
// 32768, 32768 and 1696 bytes. The second fills the buffer, and 65536 bytes are written at offset
// 0. The fourth reaches the image size, and the remaining 34464 bytes are written at offset 65536.
void CCommStartupMassBase::OnDownloadBlock()
{
    m_ulBlockOffset += m_ulBlockLength;
    m_ulFill += m_ulBlockLength;
    if (m_ulFill == FlashBlockSize() || m_ulBlockOffset == m_DownloadInfo.m_ulImageSize)
    {
        // The offset has already moved past this block, so taking off the fill gives where the
        // buffer's first byte belongs in the image.
        if (!DoDownload(m_pDownloadBuffer.get(), m_ulBlockOffset - m_ulFill, m_ulFill,
                        m_DownloadInfo))
        {
            SendStatus(eStatusCannotOpen);
            return;
        }
        m_ulFill = 0;
        if (m_ulBlockOffset == m_DownloadInfo.m_ulImageSize)
        {
            // Once the buffer is gone, IsDownloading is false and a link reset no longer abandons
            // anything.
            m_pDownloadBuffer.reset();
            SendStatus(CheckDownload(m_DownloadInfo));
            return;
        }
    }
    m_ulBlockLength = std::min(m_DownloadInfo.m_ulImageSize - m_ulBlockOffset, ComBlockSize());
    RequestBlock();
}

CCommStartupMass::CCommStartupMass(CCommDataLink* pLink, bool fBootLoader,
                                   CPcSettings const& settings)
    : CCommStartupMassBase(pLink), m_Settings(settings), m_fBootLoader(fBootLoader)
{
}

CCommStartupMass::~CCommStartupMass()
{
    CloseProgramFile();
}

void CCommStartupMass::OnQuery()
{
    CWireWriter w(m_aubQueryReply);
    w.U32(static_cast<std::uint32_t>(CBootControl::InitState()));
    w.U32(m_fBootLoader ? 0 : 1);
    w.U32(CBootControl::GetAppCRC(m_Settings));
    char acText[CBootControl::eVersionSize] = {};
    CBootControl::GetBootVer(acText, sizeof acText, m_Settings);
    w.Bytes(acText, sizeof acText);
    // Cleared so that a shorter second text does not carry the tail of the first into the reply.
    std::memset(acText, 0, sizeof acText);
    CBootControl::GetAppVer(acText, sizeof acText);
    w.Bytes(acText, sizeof acText);
    std::uint8_t aubAddress[4] = {}, aubMask[4] = {};
    CBootControl::GetIP(aubAddress, aubMask, m_Settings);
    w.Bytes(aubAddress, 4);
    w.Bytes(aubMask, 4);
    SendMessage(eRepQuery, reinterpret_cast<char const*>(m_aubQueryReply), sizeof m_aubQueryReply);
}

void CCommStartupMass::OnQueryError()
{
    StoreU32(m_aubErrorReply, m_ulErrorCode);
    SendMessage(eRepError, reinterpret_cast<char const*>(m_aubErrorReply), sizeof m_aubErrorReply);
}

void CCommStartupMass::DoReset()
{
    CBootControl::Reboot(false, m_Settings);
}

void CCommStartupMass::DoExecute()
{
    CBootControl::Reboot(true, m_Settings);
}

// Accepts only in a boot loader and only for a nonzero kind.
std::uint8_t CCommStartupMass::CanDownload(SDownloadInfo const& info)
{
    return info.m_ubKind == 0 || !m_fBootLoader ? eStatusRefused : eStatusComplete;
}

// The first piece opens the file; later pieces use the same descriptor until CheckDownload or
// CloseProgramFile ends it.
bool CCommStartupMass::DoDownload(char const* pBuffer, std::uint32_t ulOffset,
                                  std::uint32_t ulLength, SDownloadInfo const&)
{
    if (m_iProgramFile < 0)
    {
        CSysRoot const root(m_Settings.Root());
        std::string sPath;
        if (!root.Map(CBootControl::AppFilename(), sPath) ||
            !root.CreateParentFolders(CBootControl::AppFilename()))
            return false;
        // Truncating keeps the tail of a longer old program out of the new one. The mode here
        // applies only when the file is created.
        m_iProgramFile = ::open(sPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
        if (m_iProgramFile < 0)
            return false;
        // A program file that was there already must end up a program too.
        ::fchmod(m_iProgramFile, 0700);
        m_fWriteFailed = false;
    }
    // A piece that does not reach the file ends the download: the program would be broken.
    std::uint32_t ulDone = 0;
    // pwrite may take fewer bytes than asked, so the loop goes on from where it stopped.
    while (ulDone < ulLength)
    {
        ssize_t const k = ::pwrite(m_iProgramFile, pBuffer + ulDone, ulLength - ulDone,
                                   static_cast<off_t>(ulOffset) + ulDone);
        if (k < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too, since retrying without progress could loop forever.
        if (k <= 0)
        {
            m_fWriteFailed = true;
            return false;
        }
        ulDone += static_cast<std::uint32_t>(k);
    }
    return true;
}

std::uint8_t CCommStartupMass::CheckDownload(SDownloadInfo const&)
{
    // Sync and close are both tried, whatever the first returns, because a write error may show
    // only there. With no file open both count as successful.
    bool const fSynced = m_iProgramFile < 0 || ::fsync(m_iProgramFile) == 0;
    bool const fClosed = m_iProgramFile < 0 || ::close(m_iProgramFile) == 0;
    m_iProgramFile = -1;
    return fSynced && fClosed && !m_fWriteFailed ? eStatusComplete : eStatusCannotOpen;
}

void CCommStartupMass::AbandonDownload()
{
    CloseProgramFile();
}

// May be called repeatedly: the descriptor is set to -1, so it is closed only once.
void CCommStartupMass::CloseProgramFile()
{
    if (m_iProgramFile >= 0)
        ::close(m_iProgramFile);
    m_iProgramFile = -1;
}
