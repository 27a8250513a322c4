// CSubsetFile: one open container file, a small file system of numbered segments in one
// ordinary file (layout in containerformat.h and directory.h). Record segments hold one
// persistent record each and are rewritten as a whole; sequential segments (ids 2,000 to
// 3,409) grow by appending (seqsegment.h). The open-file manager creates and shares the
// objects; document parts read and write their records through them.
//
// Writes never overwrite live bytes. A write puts the record (also one of unchanged
// size) and a new copy of the directory with its free list into free space, flushes
// them, then writes the 32-byte header that points at the new directory and flushes it;
// only after that do the areas of the old record and old directory count as free. A
// crash therefore leaves the old or the new state, never a mixture. An open sequential
// writer stays last in the file: new places are taken from free space before it, and
// when none fits the writer is first moved forward (to a place that does not overlap its
// old one) in a commit of its own.
//
// Every offset and length read from the file is checked against the file's real size;
// a damaged free list is repaired in memory (only free space is lost).
#pragma once

#include "containerformat.h"
#include "containerstream.h"
#include "directory.h"
#include "filespec.h"
#include "hub.h"
#include "resultcode.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class CFileManager;
class CSeqFileSegment;
class CReadSegment;
class CWriteSegment;

class CSubsetFileErrorNotifyInterface
{
public:
    virtual ~CSubsetFileErrorNotifyInterface() = default;
    virtual void OnError(std::int32_t lCode) = 0;
};

class CSubsetFile : public CBaseVXI, public CSubsetFileErrorNotifyInterface
{
public:
    enum : std::int32_t
    {
        eErrNotExist = 2,
        eErrReadOnly = 13,
        eErrNoSegment = 1001,
        eErrSeek = 1002,
        eErrHeader = 1003,
        eErrRefused = 1004,
        eErrNotContainer = 1005,
        eErrSize = 1006,
        eErrDirectoryFull = 1007,
        eErrCopy = 1009
    };
    enum : unsigned int
    {
        eTextBadAnswer = 1394,
        eTextShortWrite = 1396,
        eTextNoWrite = 1399
    };
    enum : std::uint32_t
    {
        eSequentialLimit = 40100001,
        eCopyPiece = 65536
    };

    CSubsetFile(CFileManager* pOwner, CFileSpec const& path, SSubsetKey const& key, int iMode);
    ~CSubsetFile() override;

    void OnNotify(SSubsetKey const& /*key*/, CBaseRequest& /*notification*/) override {}
    int OnRequest(SSubsetKey const& /*key*/, CBaseRequest& /*request*/) override
    {
        return CBaseRequest::eNotConcerned;
    }
    void OnError(std::int32_t lCode) override;

    // The manager's count of users; Release closes the segments of clients that left.
    std::uint16_t AddUse() { return ++m_uwUseCount; }
    std::uint16_t Release();
    std::uint16_t ReleaseOpen() { return Release(); }
    std::uint16_t GetUseCount() const { return m_uwUseCount; }
    // Set while a part holds the file exclusively; the manager then lets only sharing
    // modes in.
    void SetExclusive(bool fExclusive) { m_uwExclusive = fExclusive ? 1 : 0; }
    bool IsExclusive() const { return m_uwExclusive != 0; }
    // A file opened by the program itself gets the key of its first requester, so that
    // the watchers of that requester count as connected.
    void AdoptKey(SSubsetKey const& key);
    bool Reopen();
    bool FlushAndRewind();
    bool SetMode(CBaseVXI* pClient, std::int32_t lMode);

    std::int16_t ReadSubset(CFileVXI* pPart, bool fAskHub);
    std::int16_t WriteSubset(CFileVXI* pPart);
    void Commit();
    void DeleteSegment(std::int16_t iId);
    void RemoveAllSegments();
    std::set<std::int16_t> GetSegmentIds() const;
    std::uint32_t GetSegmentLength(std::int16_t iId) const;
    CStr const& GetAttribute(std::int16_t iId) const;
    bool SetAttribute(std::int16_t iId, CStr const& sText);
    bool HasAttribute(SFileAttribute const& attribute) const;
    CFAttrGroup& GetAttributes();
    void SetNumberAttribute(std::uint16_t uwNumber);
    void SetRecordIdLimit(std::uint16_t uwLimit);

    std::shared_ptr<CReadSegment> OpenReader(CBaseVXI* pClient, std::int16_t iId,
                                             bool fCheckClient);
    std::shared_ptr<CWriteSegment> OpenWriter(CBaseVXI* pClient, std::uint16_t uwStart = 0);
    std::shared_ptr<CWriteSegment> OpenWriterFor(CBaseVXI* pClient, std::int16_t iId);
    std::shared_ptr<CWriteSegment> OpenWriterWithId(std::int16_t iId, CBaseVXI* pClient);
    bool CopySegment(std::int16_t iId, CBaseVXI* pClient, CSubsetFile& target);
    bool CopySequentialSegments(CBaseVXI* pClient, CSubsetFile& target);

    // Reads one segment's record: the directory through the header, others through
    // their entry. 0 on failure, with the code in lError and told to the sink.
    std::int16_t ReadSegmentById(std::int16_t iId, SDirEntry const& entry, CDataContainer* pRecord,
                                 std::int32_t& lError, CSubsetFileErrorNotifyInterface* pSink);
    // Makes a new file on disk now (a new file is otherwise made at its first write).
    bool EnsureCreated();

    bool IsValid() const { return m_uwValid != 0; }
    bool IsReadOnly() const { return m_uwReadOnly != 0; }
    bool HasStream() const { return m_pStream != nullptr; }
    std::int32_t GetLastError() const { return m_lLastError; }
    CFileSpec const& GetPath() const { return m_Path; }
    SSubsetKey const& GetKey() const { return m_Key; }
    NContainer::SFileHeader const& GetHeader() const { return m_Header; }
    CDirectory const* GetDirectory() const { return m_pDirectory.get(); }
    // The free areas not yet reusable: freed since the last commit.
    std::vector<SFreeBlock> const& GetPendingFree() const { return m_Pending; }
    bool HasWriter() const { return FindWriter() != nullptr; }

private:
    friend class CSeqFileSegment;

    // The bytes stay the caller's until the commit returns.
    struct SWrite
    {
        std::uint64_t m_ulOffset = 0;
        std::string_view m_Bytes;
    };
    // One commit in the making: the directory as it will be, the areas it frees, the
    // bytes to write before it, and the end of the used area so far.
    struct STxn
    {
        CDirectoryData m_Data;
        std::vector<SFreeBlock> m_Releases;
        std::vector<SWrite> m_Writes;
        std::uint64_t m_ulEnd = 0;
        std::uint64_t m_ulDropFrom = ~std::uint64_t(0); // free blocks from here are not free
    };
    // Where the new directory may go when no free block holds it: at ulStart, below
    // ulLimit (0 for no such place).
    struct SDirPlace
    {
        std::uint64_t m_ulStart = 0;
        std::uint64_t m_ulLimit = 0;
    };
    enum class ECommit
    {
        eOk,
        eFailed,
        eNeedRoom
    };

    void OpenExisting(int iMode);
    bool LoadDirectory();
    void RepairFreeList();
    // An entry whose segment lies within the first ulSize bytes (0: the file's size).
    bool IsSound(SDirEntry const& entry, std::uint64_t ulSize = 0) const;
    // 0 when the bytes at ulOffset are the segment header that an entry of this id and
    // directory length calls for ("SUBSET", the id, the record's length or 0 for
    // sequential data), else the file error that says why.
    std::int32_t CheckSegmentHeader(std::int16_t iId, std::uint64_t ulOffset,
                                    std::uint64_t ulLength, bool fRecord);
    // A sound entry whose segment header is in place; a wrong header is reported.
    bool IsSegmentAt(SDirEntry const& entry);
    std::vector<SFreeBlock> LiveAreas(CDirectoryData const& data, std::uint64_t ulSize = 0) const;
    SFreeBlock CurrentDirArea() const;
    std::uint64_t UsedEnd() const;
    STxn BeginTxn() const;
    SDirPlace EndPlace(STxn const& t) const;
    ECommit CommitTxn(STxn& t, SDirPlace place, std::uint32_t& ulNeeded);
    bool CommitDirectory();
    bool MakeRoom(std::uint32_t ulNeeded);
    std::uint32_t DirectoryReserve() const;
    bool CopyBytes(std::uint64_t ulFrom, std::uint64_t ulTo, std::uint64_t ulBytes);
    bool CreateOnDisk();
    bool CanUseId(std::int16_t iId) const;
    void ShowText(CStr const& sText);
    std::int16_t ReadFromStream(CFileVXI* pPart);

    CSeqFileSegment* FindWriter() const;
    void Attach(CSeqFileSegment* pSegment);
    void Detach(CSeqFileSegment* pSegment);
    void RefreshSegments();
    static std::shared_ptr<CWriteSegment> FailedWriter(CBaseVXI* pClient, std::int16_t iId,
                                                       int iCode);
    std::shared_ptr<CWriteSegment> MakeWriter(CBaseVXI* pClient, std::int16_t iId);
    std::shared_ptr<CWriteSegment> CreateSequential(CBaseVXI* pClient, std::int16_t iId);
    bool MoveToEnd(std::int16_t iId);
    SResultCode Append(CSeqFileSegment& segment, void const* p, std::uint32_t ulCount);

    std::uint16_t m_uwReadOnly = 0;
    std::uint16_t m_uwUseCount = 0;
    std::uint16_t m_uwExclusive = 0;
    CFileSpec m_Path;
    SSubsetKey m_Key;
    std::unique_ptr<CContainerStream> m_pStream;
    std::uint16_t m_uwValid = 0;
    std::int32_t m_lLastError = 0;
    NContainer::SFileHeader m_Header;
    std::unique_ptr<CFAttrSubset> m_pAttributes;
    CFileManager* m_pOwner;
    std::unique_ptr<CDirectory> m_pDirectory;
    std::vector<CSeqFileSegment*> m_OpenSegments; // newest first
    std::vector<SFreeBlock> m_Pending;
    std::uint64_t m_ulFileSize = 0;
};
