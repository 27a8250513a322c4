// Sequential segments: the segments of a container file that grow by appending (the
// data points of a running analysis, the recorded data of service tests). A segment
// object is one open segment seen as the bytes after its 18-byte header; it is held by
// shared pointers and may outlive its file, whose destruction closes it (code 0). Any
// failure closes it; a closed segment only reports its code. One file has at most one
// writer at a time.
//
// Failure codes: 0 file gone, 1 client not connected, 2 another writer open, 3 no such
// segment or no file (also an entry that points at bytes without the segment's header;
// the file then reports its header error), 4 end of data, 5 stream error or not a writer,
// 6 no free id or not the next free one, 8 data reached 40,100,001 bytes, 9 file
// read-only or not made.
//
// Each completed Write is a commit of its own: the appended bytes and the grown
// directory reach the disk before it answers.
#pragma once

#include "resultcode.h"

#include <cstdint>
#include <memory>
#include <streambuf>
#include <vector>

class CBaseVXI;
class CSubsetFile;

class CSeqFileSegment
{
public:
    enum : int
    {
        eFileGone = 0,
        eNotConnected = 1,
        eWriterOpen = 2,
        eNoSegment = 3,
        eEndOfData = 4,
        eStreamError = 5,
        eNoFreeId = 6,
        eSizeLimit = 8,
        eReadOnly = 9
    };

    virtual ~CSeqFileSegment();
    CSeqFileSegment(CSeqFileSegment const&) = delete;
    CSeqFileSegment& operator=(CSeqFileSegment const&) = delete;

    // Up to count bytes from the current position.
    SResultCode Read(void* pBuffer, std::uint32_t ulCount, std::uint32_t* pulGot = nullptr);
    // Appends count bytes.
    SResultCode Write(void const* pBuffer, std::uint32_t ulCount);

    SResultCode GetStatus() const { return m_Status; }
    bool IsOk() const { return m_Status.IsOk(); }
    std::int16_t GetId() const { return static_cast<std::int16_t>(m_uwId); }
    bool IsWriter() const { return m_uwWriter != 0; }
    std::uint32_t GetPosition() const { return m_ulPosition; }
    std::uint32_t GetDataLength() const { return m_ulDataLength; }
    std::uint32_t GetLastCount() const { return m_ulLastCount; }
    CBaseVXI* GetClient() const { return m_pClient; }

protected:
    CSeqFileSegment() = default;

private:
    friend class CSubsetFile;

    void Close(int iCode);

    CBaseVXI* m_pClient = nullptr;
    CSubsetFile* m_pFile = nullptr;
    std::uint64_t m_ulDataStart = 0;
    std::uint32_t m_ulDataLength = 0;
    std::uint32_t m_ulPosition = 0;
    std::uint32_t m_ulLastCount = 0;
    SResultCode m_Status;
    std::uint16_t m_uwId = 0;
    std::uint16_t m_uwWriter = 0;
};

class CReadSegment : public CSeqFileSegment
{
};

class CWriteSegment : public CSeqFileSegment
{
};

// Ordinary streams over a segment: reading over a read segment, writing over a write
// segment. Writes collect in the buffer (at least 1,024 bytes) and go out in one segment
// write when it is full, on sync and at destruction. Only the current position can be
// asked for; seeking moves nothing and reports 0.
class CSeqSegmentStreambuff : public std::streambuf
{
public:
    enum : std::size_t
    {
        eMinBuffer = 1024
    };

    explicit CSeqSegmentStreambuff(std::shared_ptr<CReadSegment> pSegment,
                                   std::size_t uiBufferSize = eMinBuffer);
    explicit CSeqSegmentStreambuff(std::shared_ptr<CWriteSegment> pSegment,
                                   std::size_t uiBufferSize = eMinBuffer);
    ~CSeqSegmentStreambuff() override;

protected:
    int_type underflow() override;
    int_type overflow(int_type c) override;
    int sync() override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    bool FlushBuffer();

    std::shared_ptr<CReadSegment> m_pReader;
    std::shared_ptr<CWriteSegment> m_pWriter;
    std::vector<char> m_Buffer;
    std::uint64_t m_ulFlushed = 0;
    std::uint64_t m_ulConsumed = 0; // bytes of earlier read buffers
};
