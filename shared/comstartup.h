// Channel 0 (start-up, status and program download) and the script channels (4 + module):
// their identifiers and small records. The script channels check no sizes, so every decoder
// reads only the bytes that are there and says whether the record was complete.
//
// Channel 0, desktop to controller: 0 reset (reply 1), 2 execute (reply 3), 4 query (reply
// 14), 6 download information SDownloadInfo (reply 7 or 9), 8 image block (reply 7 or 9),
// 10 SIPData, 11 error query (reply 15), 13 clear errors, 17 session id (reply 18).
// Controller to desktop, each of a fixed size: 1 and 3 empty, 5 board information, 7 u32
// offset + u32 length wanted, 9 u8 status, 12 error counters, 14 query reply, 15 u32
// error code, 16 extended query reply, 18 u32 session id.
#pragma once

#include "comtrns.h"
#include "comwire.h"

#include <cstdint>

class CCommStartupBase : public CCommTransport
{
public:
    enum ERequest : std::uint8_t
    {
        eReqReset = 0,
        eReqExecute = 2,
        eReqQuery = 4,
        eReqDownload = 6,
        eReqDownloadBlock = 8,
        eReqSetIPData = 10,
        eReqQueryError = 11,
        eReqClearErrors = 13,
        eReqSessionId = 17
    };
    enum EReply : std::uint8_t
    {
        eRepReset = 1,
        eRepExecute = 3,
        eRepBoardInfo = 5,
        eRepBlockRequest = 7,
        eRepStatus = 9,
        eRepErrorCounters = 12,
        eRepQuery = 14,
        eRepError = 15,
        eRepExtQuery = 16,
        eRepSessionId = 18
    };
    // Sizes of the replies' records.
    enum : std::uint32_t
    {
        eBoardInfoSize = 2137,
        eBlockRequestSize = 8,
        eErrorCountersSize = 19,
        eQueryReplySize = 84,
        eErrorReplySize = 4,
        eExtQueryReplySize = 2132,
        eSessionIdSize = 4,
        eMaxDownloadBlock = 32768 // the largest image block a download asks for
    };

    struct SDownloadInfo
    {
        static constexpr std::size_t eSize = 5;
        std::uint8_t m_ubKind = 0;
        std::uint32_t m_ulImageSize = 0;
        void Encode(CWireWriter& w) const
        {
            w.U8(m_ubKind);
            w.U32(m_ulImageSize);
        }
        bool Decode(CWireReader& r) { return r.U8(m_ubKind) && r.U32(m_ulImageSize); }
    };
    struct SIPData
    {
        static constexpr std::size_t eSize = 8;
        std::uint8_t m_aubAddress[4] = {};
        std::uint8_t m_aubSecond[4] = {};
        void Encode(CWireWriter& w) const
        {
            w.Bytes(m_aubAddress, 4);
            w.Bytes(m_aubSecond, 4);
        }
        bool Decode(CWireReader& r) { return r.Bytes(m_aubAddress, 4) && r.Bytes(m_aubSecond, 4); }
    };

    CCommStartupBase(CCommDataLink* pLink, bool fConnect) : CCommTransport(pLink, 0, fConnect) {}
};

class CScrCommTransportBase : public CCommTransport
{
public:
    enum EMessage : std::uint8_t
    {
        eReqStatus = 0,
        eReqLogData = 1,
        eReqTableBlock = 2,
        eRunProgram = 3,
        eContinue = 4,
        eContinueValue = 5,
        eSkip = 6,
        eSuspend = 7,
        eResume = 8,
        eCancel = 9,
        eDone = 10,
        eStatus = 11,
        eLogData = 12,
        eTableBlock = 13
    };
    enum : std::uint32_t
    {
        eStatusSize = 28,      // the fixed part of reply 11
        eMaxProgram = 1024000, // the largest service-test program
        eMaxTables = 128
    };

    struct SReqLogData
    {
        static constexpr std::size_t eSize = 4;
        std::uint16_t m_uiFirst = 0;
        void Encode(CWireWriter& w) const
        {
            w.U16(m_uiFirst);
            w.U16(0);
        }
        bool Decode(CWireReader& r) { return r.U16(m_uiFirst) && r.Skip(2); }
    };
    struct SReqTableBlock
    {
        static constexpr std::size_t eSize = 4;
        std::uint16_t m_uiTable = 0;
        std::uint16_t m_uiBlock = 0;
        void Encode(CWireWriter& w) const
        {
            w.U16(m_uiTable);
            w.U16(m_uiBlock);
        }
        bool Decode(CWireReader& r) { return r.U16(m_uiTable) && r.U16(m_uiBlock); }
    };
    // One table's entry after the fixed status of reply 11.
    struct STableState
    {
        std::uint16_t m_uiOldest = 0;
        std::uint16_t m_uiNewest = 0;
        std::uint16_t m_uiPoints = 0;
    };
    // The table list of a status reply: the u16 count that ends the fixed part (at most
    // 128), then 8 bytes per table. False when the bytes do not hold what the count says.
    static bool DecodeTableList(unsigned char const* p, std::size_t n, STableState* pTables,
                                std::uint16_t* puiTables);

    CScrCommTransportBase(CCommDataLink* pLink, int iModule)
        : CCommTransport(pLink, 4 + iModule, true)
    {
    }
};
