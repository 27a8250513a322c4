// CSimulateStartupArm: channel 0 of demo mode's simulated instrument. It plays a controller
// whose boot loader runs, takes the download of the unit's image in blocks of 31744 bytes,
// and after the execute request reports the application as running with the CRC-16 of what
// it received, so that every demo start-up runs the whole handshake. Its records survive
// link resets: the program flag outlives the restart after an execute request. Owned by the
// demo physical layer, on its far data link.
//
// Query reply (84 bytes): u32 state 1, u32 program flag, u32 CRC, boot-loader and
// application version texts of 32 bytes, address and netmask 0. Requests whose data does
// not fit their record, and image blocks larger than a download asks for, get no buffer.
#pragma once

#include "comcrc.h"
#include "comstartup.h"

#include <cstdint>
#include <memory>

class CSimulateStartupArm : public CCommStartupBase
{
public:
    enum : std::uint32_t
    {
        eBlockLength = 0x7C00
    };

    explicit CSimulateStartupArm(CCommDataLink* pLink);

    // CCommTransport
    char* GetMemory(unsigned char ubID, unsigned long ulSize) override;
    void MessageRecieved(unsigned char ubID, char* p, unsigned long ulSize) override;
    void DiscardMemory(unsigned char ubID, char* p, unsigned long ulSize) override;

    unsigned char const* GetQueryReply() const { return m_aubQueryReply; }
    std::uint32_t GetProgramFlag() const { return LoadU32(m_aubQueryReply + 4); }
    std::uint32_t GetSessionId() const { return LoadU32(m_aubSessionId); }

private:
    void RequestBlock();
    void OnBlock(char const* p, unsigned long ulSize);

    unsigned char m_aubQueryReply[eQueryReplySize] = {};
    unsigned char m_aubDownloadInfo[SDownloadInfo::eSize] = {};
    SDownloadInfo m_DownloadInfo;
    std::uint32_t m_ulOffset = 0;
    std::uint32_t m_ulLength = 0;
    unsigned char m_aubBlockRequest[eBlockRequestSize] = {};
    unsigned char m_ubStatus = 0;
    unsigned char m_aubIPData[SIPData::eSize] = {};
    unsigned char m_aubErrorReply[eErrorReplySize] = {};
    unsigned char m_aubSessionId[eSessionIdSize] = {};
    // The block being received; one message at a time arrives on a channel.
    std::unique_ptr<char[]> m_pBlock;
    CCommCRC m_CRC;
};
