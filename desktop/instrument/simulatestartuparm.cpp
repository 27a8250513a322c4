/*
 * Answers the startup requests of the simulated instrument and takes in a download block by block.
 * Simple requests are answered at once from member buffers. A download request sets the offset and
 * length, RequestBlock asks for that piece, GetMemory provides its buffer, and OnBlock either asks
 * for the next piece or reports the end. The image itself is not kept: only its running CRC
 * remains, inside the query reply, which is therefore download state as well as a message.
 */
#include "simulatestartuparm.h"

#include <algorithm>
#include <cstring>

namespace
{
char const s_szBootVersion[] = "Demo Boot Block";
char const s_szAppVersion[] = "Demo Application";

// Fills a 32-byte text field with at most 31 characters, so a terminating zero remains. "Demo Boot
// Block" takes 15 bytes and leaves 17 zeros.
void PutText(unsigned char* p, char const* psz)
{
    std::memset(p, 0, 32);
    std::memcpy(p, psz, std::min<std::size_t>(std::strlen(psz), 31));
}
} // namespace

CSimulateStartupArm::CSimulateStartupArm(CCommDataLink* pLink) : CCommStartupBase(pLink, false)
{
    StoreU32(m_aubQueryReply, 1);
    PutText(m_aubQueryReply + 12, s_szBootVersion);
    PutText(m_aubQueryReply + 44, s_szAppVersion);
}

char* CSimulateStartupArm::GetMemory(unsigned char ubID, unsigned long ulSize)
{
    // A fixed-size request gets its buffer only if the size matches exactly, so a reader of the
    // record finds it complete.
    auto const area = [ulSize](void* p, unsigned long ulRecord)
    { return ulSize == ulRecord ? static_cast<char*>(p) : nullptr; };
    switch (ubID)
    {
    case eReqDownload:
        return area(m_aubDownloadInfo, sizeof m_aubDownloadInfo);
    case eReqDownloadBlock:
        // Never more than the block asked for: the size comes from the far side.
        if (ulSize > m_ulLength)
            return nullptr;
        m_pBlock = std::make_unique<char[]>(ulSize);
        return m_pBlock.get();
    case eReqSetIPData:
        return area(m_aubIPData, sizeof m_aubIPData);
    case eReqSessionId:
        return area(m_aubSessionId, sizeof m_aubSessionId);
    default:
        return nullptr;
    }
}

void CSimulateStartupArm::DiscardMemory(unsigned char ubID, char* p, unsigned long)
{
    if (ubID == eReqDownloadBlock && p == m_pBlock.get())
        m_pBlock.reset();
}

void CSimulateStartupArm::MessageRecieved(unsigned char ubID, char* p, unsigned long ulSize)
{
    switch (ubID)
    {
    case eReqReset:
        // A later query reports this field: 0 after a reset, 1 after an execute.
        StoreU32(m_aubQueryReply + 4, 0);
        SendMessage(eRepReset, nullptr, 0);
        break;
    case eReqExecute:
        StoreU32(m_aubQueryReply + 4, 1);
        SendMessage(eRepExecute, nullptr, 0);
        break;
    case eReqQuery:
        SendMessage(eRepQuery, reinterpret_cast<char const*>(m_aubQueryReply),
                    sizeof m_aubQueryReply);
        break;
    case eReqDownload:
    {
        if (p != reinterpret_cast<char*>(m_aubDownloadInfo))
            break;
        CWireReader r(m_aubDownloadInfo, sizeof m_aubDownloadInfo);
        m_DownloadInfo.Decode(r);
        m_ulOffset = 0;
        m_ulLength = std::min<std::uint32_t>(eBlockLength, m_DownloadInfo.m_ulImageSize);
        // The CRC has to start from 0 before the first block, since OnBlock continues from the
        // value stored here.
        StoreU32(m_aubQueryReply + 8, 0);
        RequestBlock();
        break;
    }
    case eReqDownloadBlock:
        // A block of length 0 comes without a buffer.
        if ((p && p == m_pBlock.get()) || (!p && ulSize == 0))
            OnBlock(p, ulSize);
        m_pBlock.reset();
        break;
    case eReqQueryError:
        SendMessage(eRepError, reinterpret_cast<char const*>(m_aubErrorReply),
                    sizeof m_aubErrorReply);
        break;
    case eReqSessionId:
        if (p == reinterpret_cast<char*>(m_aubSessionId))
            SendMessage(eRepSessionId, reinterpret_cast<char const*>(m_aubSessionId),
                        sizeof m_aubSessionId);
        break;
    default: // 10 and 13 change nothing here
        break;
    }
}

void CSimulateStartupArm::RequestBlock()
{
    StoreU32(m_aubBlockRequest, m_ulOffset);
    StoreU32(m_aubBlockRequest + 4, m_ulLength);
    SendMessage(eRepBlockRequest, reinterpret_cast<char const*>(m_aubBlockRequest),
                sizeof m_aubBlockRequest);
}

void CSimulateStartupArm::OnBlock(char const* p, unsigned long ulSize)
{
    // The CRC so far is fed back in, which chains the blocks into one value over the image.
    std::uint32_t const ulCRC = LoadU32(m_aubQueryReply + 8);
    StoreU32(m_aubQueryReply + 8,
             m_CRC(p, static_cast<unsigned int>(ulSize), static_cast<unsigned short>(ulCRC)));
    std::uint32_t const ulSize32 = m_DownloadInfo.m_ulImageSize;
    // The inner minimum keeps the unsigned subtraction from wrapping. If eBlockLength were 1000,
    // an image of 2500 bytes would be requested as 1000, 1000 and 500, and the third block would
    // end it as 500 >= 2500 - 2000. An image of size 0 ends with its first, empty block.
    if (m_ulLength >= ulSize32 - std::min(m_ulOffset, ulSize32))
    {
        PutText(m_aubQueryReply + 44, s_szAppVersion);
        m_ubStatus = 0;
        // With the length at 0, GetMemory refuses any further block that has data.
        m_ulLength = 0;
        SendMessage(eRepStatus, reinterpret_cast<char const*>(&m_ubStatus), 1);
        return;
    }
    m_ulOffset += m_ulLength;
    m_ulLength = std::min<std::uint32_t>(eBlockLength, ulSize32 - m_ulOffset);
    RequestBlock();
}
