#include "subsetfile.h"

#include "documentlog.h"
#include "filemanager.h"
#include "seqsegment.h"
#include "storedform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sstream>

using namespace NContainer;

namespace
{
constexpr std::uint64_t s_ulMaxOffset = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t s_ulDirFixedBytes = 3 + eEntries * 10 + 5; // + 8 x capacity

SDirEntry* FindIn(CDirectoryData& data, std::int16_t iId)
{
    for (std::uint32_t ui = 0; ui < data.m_uwCount; ++ui)
        if (data.m_aEntries[ui].m_iId == iId)
            return &data.m_aEntries[ui];
    return nullptr;
}

bool SetIn(CDirectoryData& data, std::int16_t iId, std::uint32_t ulOffset, std::uint32_t ulLength)
{
    if (SDirEntry* p = FindIn(data, iId))
    {
        p->m_ulOffset = ulOffset;
        p->m_ulLength = ulLength;
        return true;
    }
    if (data.m_uwCount >= eEntries)
        return false;
    data.m_aEntries[data.m_uwCount++] = SDirEntry{iId, ulOffset, ulLength};
    return true;
}

// The parts of an area that no live area covers; live is sorted by offset.
void Subtract(SFreeBlock area, std::vector<SFreeBlock> const& live, std::vector<SFreeBlock>& out)
{
    std::uint64_t ulFrom = area.m_ulOffset;
    std::uint64_t const ulTo = area.End();
    for (SFreeBlock const& l : live)
    {
        if (ulFrom >= ulTo)
            break;
        if (l.End() <= ulFrom || l.m_ulOffset >= ulTo || l.m_ulLength == 0)
            continue;
        if (l.m_ulOffset > ulFrom)
            out.push_back(SFreeBlock{static_cast<std::uint32_t>(ulFrom),
                                     static_cast<std::uint32_t>(l.m_ulOffset - ulFrom)});
        ulFrom = std::max(ulFrom, l.End());
    }
    if (ulFrom < ulTo)
        out.push_back(SFreeBlock{static_cast<std::uint32_t>(ulFrom),
                                 static_cast<std::uint32_t>(ulTo - ulFrom)});
}

void SortAreas(std::vector<SFreeBlock>& areas)
{
    std::sort(areas.begin(), areas.end(),
              [](SFreeBlock const& a, SFreeBlock const& b) { return a.m_ulOffset < b.m_ulOffset; });
}

// Writes into a block of the announced size; what goes beyond it is only counted.
class CBoundedWriteBuf : public std::streambuf
{
public:
    CBoundedWriteBuf(char* p, std::size_t n) { setp(p, p + n); }
    std::uint64_t GetProduced() const { return std::uint64_t(pptr() - pbase()) + m_ulBeyond; }

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            ++m_ulBeyond;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(char const* p, std::streamsize n) override
    {
        std::streamsize const nRoom = epptr() - pptr();
        std::streamsize const nFit = std::min(n, nRoom);
        std::memcpy(pptr(), p, static_cast<std::size_t>(nFit));
        pbump(static_cast<int>(nFit));
        m_ulBeyond += static_cast<std::uint64_t>(n - nFit);
        return n;
    }

private:
    std::uint64_t m_ulBeyond = 0;
};

// Reads a segment's body straight from the file: small reads through a buffer, large
// ones into the reader's own memory. Seeks within the body, so that records can ask how
// much is left.
class CSegmentReadBuf : public std::streambuf
{
public:
    enum : std::size_t
    {
        eBuffer = 65536
    };

    CSegmentReadBuf(CContainerStream& stream, std::uint64_t ulStart, std::uint64_t ulLength)
        : m_Stream(stream), m_ulStart(ulStart), m_ulLength(ulLength),
          m_uiBuffer(static_cast<std::size_t>(std::clamp<std::uint64_t>(ulLength, 1, eBuffer))),
          m_pBuffer(std::make_unique_for_overwrite<char[]>(m_uiBuffer))
    {
        setg(m_pBuffer.get(), m_pBuffer.get(), m_pBuffer.get());
    }
    // A read of the file failed (not merely the end of the body).
    bool HasFailed() const { return m_fFailed; }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        std::uint64_t const ulPos = Position();
        if (ulPos >= m_ulLength)
            return traits_type::eof();
        std::size_t const n =
            static_cast<std::size_t>(std::min<std::uint64_t>(m_uiBuffer, m_ulLength - ulPos));
        if (!Fetch(ulPos, m_pBuffer.get(), n))
            return traits_type::eof();
        setg(m_pBuffer.get(), m_pBuffer.get(), m_pBuffer.get() + n);
        return traits_type::to_int_type(*gptr());
    }
    std::streamsize xsgetn(char* p, std::streamsize n) override
    {
        std::streamsize nDone = 0;
        while (nDone < n)
        {
            if (std::streamsize const nHave =
                    std::min<std::streamsize>(egptr() - gptr(), n - nDone))
            {
                std::memcpy(p + nDone, gptr(), static_cast<std::size_t>(nHave));
                gbump(static_cast<int>(nHave));
                nDone += nHave;
                continue;
            }
            std::uint64_t const ulPos = Position();
            std::uint64_t const ulWant =
                std::min<std::uint64_t>(std::uint64_t(n - nDone), m_ulLength - ulPos);
            if (ulWant == 0)
                break;
            if (ulWant < m_uiBuffer)
            {
                if (traits_type::eq_int_type(underflow(), traits_type::eof()))
                    break;
                continue;
            }
            if (!Fetch(ulPos, p + nDone, static_cast<std::size_t>(ulWant)))
                break;
            m_ulBufferAt = ulPos + ulWant;
            setg(m_pBuffer.get(), m_pBuffer.get(), m_pBuffer.get());
            nDone += static_cast<std::streamsize>(ulWant);
        }
        return nDone;
    }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override
    {
        if (!(which & std::ios_base::in))
            return pos_type(off_type(-1));
        off_type const base = dir == std::ios_base::beg   ? 0
                              : dir == std::ios_base::cur ? static_cast<off_type>(Position())
                                                          : static_cast<off_type>(m_ulLength);
        off_type const to = base + off;
        if (to < 0 || static_cast<std::uint64_t>(to) > m_ulLength)
            return pos_type(off_type(-1));
        std::uint64_t const ulTo = static_cast<std::uint64_t>(to);
        if (ulTo >= m_ulBufferAt && ulTo <= m_ulBufferAt + std::uint64_t(egptr() - eback()))
            setg(eback(), eback() + (ulTo - m_ulBufferAt), egptr());
        else
        {
            m_ulBufferAt = ulTo;
            setg(m_pBuffer.get(), m_pBuffer.get(), m_pBuffer.get());
        }
        return pos_type(to);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override
    {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }

private:
    std::uint64_t Position() const { return m_ulBufferAt + std::uint64_t(gptr() - eback()); }
    // Exactly n bytes of the body from ulPos, else the read has failed.
    bool Fetch(std::uint64_t ulPos, char* p, std::size_t n)
    {
        if (!m_Stream.ReadAt(m_ulStart + ulPos, p, n))
        {
            m_fFailed = true;
            return false;
        }
        m_ulBufferAt = ulPos;
        return true;
    }

    CContainerStream& m_Stream;
    std::uint64_t m_ulStart;
    std::uint64_t m_ulLength;
    std::size_t m_uiBuffer;
    std::unique_ptr<char[]> m_pBuffer;
    std::uint64_t m_ulBufferAt = 0; // body position of the buffer's first byte
    bool m_fFailed = false;
};

std::string SegmentHeaderBytes(SSegmentHeader const& h)
{
    unsigned char aub[eSegmentHeaderBytes];
    h.ToBytes(aub);
    return std::string(reinterpret_cast<char const*>(aub), sizeof(aub));
}
} // namespace

CSubsetFile::CSubsetFile(CFileManager* pOwner, CFileSpec const& path, SSubsetKey const& key,
                         int iMode)
    : CBaseVXI(pOwner), m_Path(path), m_Key(key), m_pOwner(pOwner)
{
    m_Header.InitNew(GetContainerTime());
    if (m_Path.FileExists())
        OpenExisting(iMode);
    else if (m_Path.FolderExists() && iMode == 2)
    {
        m_Header.m_lDirOffset = -1;
        m_Header.m_lDirLength = 0;
        m_pDirectory = std::make_unique<CDirectory>(pOwner, false);
        m_pDirectory->Clear();
        m_pAttributes = std::make_unique<CFAttrSubset>(pOwner);
        m_pAttributes->Clear();
        m_uwValid = 1;
    }
    else
    {
        m_lLastError = eErrNotExist;
        ShowDocumentFileError(eErrNotExist, m_Path.GetPath());
    }
    if (m_pHub && !m_Key.IsEmpty())
        m_pHub->Connect(this, m_Key.m_iId, m_Key.m_sPath, Hub::eModePassive);
}

CSubsetFile::~CSubsetFile()
{
    for (CSeqFileSegment* p : m_OpenSegments)
    {
        p->m_Status.SetFailure(CSeqFileSegment::eFileGone);
        p->m_pFile = nullptr;
    }
    m_OpenSegments.clear();
}

void CSubsetFile::OpenExisting(int iMode)
{
    bool const fReadOnly = iMode == 1 || iMode == 3;
    m_uwReadOnly = fReadOnly ? 1 : 0;
    int iError = 0;
    m_pStream = CContainerStream::Open(m_Path.GetNativePath(), fReadOnly, iError);
    if (!m_pStream)
    {
        m_lLastError = iError;
        ShowDocumentFileError(iError, m_Path.GetPath());
        return;
    }
    std::int64_t const iSize = m_pStream->Size();
    unsigned char aub[eHeaderBytes];
    SFileHeader header;
    bool fHeader =
        iSize >= static_cast<std::int64_t>(eHeaderBytes) && m_pStream->ReadAt(0, aub, eHeaderBytes);
    if (fHeader)
    {
        header.FromBytes(aub);
        fHeader = header.IsValid();
    }
    if (!fHeader)
    {
        m_pStream.reset();
        m_lLastError = eErrNotContainer;
        return;
    }
    m_Header = header;
    m_ulFileSize = static_cast<std::uint64_t>(iSize);
    if (!LoadDirectory())
    {
        m_pStream.reset();
        m_pDirectory.reset();
        return;
    }
    m_pAttributes = std::make_unique<CFAttrSubset>(m_pHub);
    SDirEntry const entry = m_pDirectory->FindEntry(eAttributeId);
    // A file without attributes is not damaged; one whose attributes do not read is
    // reported and still opens.
    if (entry.m_iId != 0)
        m_pAttributes->SetLoaded(
            ReadSegmentById(eAttributeId, entry, m_pAttributes.get(), m_lLastError, this) != 0);
    else
        m_pAttributes->Clear();
    m_uwValid = 1;
}

bool CSubsetFile::LoadDirectory()
{
    m_pDirectory = std::make_unique<CDirectory>(m_pHub, m_Header.IsOldLayout());
    bool const fLoaded =
        ReadSegmentById(eDirectoryId, SDirEntry{}, m_pDirectory.get(), m_lLastError, this) != 0;
    m_pDirectory->SetLoaded(fLoaded);
    if (!fLoaded)
        return false;
    RepairFreeList();
    return true;
}

bool CSubsetFile::IsSound(SDirEntry const& entry, std::uint64_t ulSize) const
{
    if (ulSize == 0)
        ulSize = m_ulFileSize;
    if (entry.m_iId == 0 || entry.m_ulOffset < eHeaderBytes || !m_pDirectory)
        return false;
    SFreeBlock const area = m_pDirectory->AreaOf(entry);
    return area.m_ulLength >= eSegmentHeaderBytes && area.End() <= ulSize;
}

std::vector<SFreeBlock> CSubsetFile::LiveAreas(CDirectoryData const& data,
                                               std::uint64_t ulSize) const
{
    std::vector<SFreeBlock> live;
    live.reserve(data.m_uwCount + 2u);
    live.push_back(SFreeBlock{0, eHeaderBytes});
    for (std::uint32_t ui = 0; ui < data.m_uwCount; ++ui)
        if (IsSound(data.m_aEntries[ui], ulSize))
            live.push_back(m_pDirectory->AreaOf(data.m_aEntries[ui]));
    SortAreas(live);
    return live;
}

SFreeBlock CSubsetFile::CurrentDirArea() const
{
    if (m_Header.m_lDirOffset < static_cast<std::int32_t>(eHeaderBytes) ||
        m_Header.m_lDirLength <= 0)
        return SFreeBlock{};
    return SFreeBlock{static_cast<std::uint32_t>(m_Header.m_lDirOffset),
                      static_cast<std::uint32_t>(m_Header.m_lDirLength) + eSegmentHeaderBytes};
}

void CSubsetFile::RepairFreeList()
{
    CFreeList& list = m_pDirectory->GetFreeList();
    std::vector<SFreeBlock> live = LiveAreas(m_pDirectory->GetData());
    if (SFreeBlock const dir = CurrentDirArea(); dir.m_ulLength)
        live.push_back(dir);
    SortAreas(live);
    std::vector<SFreeBlock> repaired;
    std::uint64_t ulPrevEnd = eHeaderBytes;
    for (SFreeBlock b : list.GetBlocks())
    {
        // Out of the file, overlapping the block before, or over a live segment: only
        // the parts that are really free stay.
        std::uint64_t const ulFrom = std::max<std::uint64_t>(b.m_ulOffset, ulPrevEnd);
        std::uint64_t const ulTo = std::min<std::uint64_t>(b.End(), m_ulFileSize);
        if (ulTo <= ulFrom)
            continue;
        b = SFreeBlock{static_cast<std::uint32_t>(ulFrom),
                       static_cast<std::uint32_t>(ulTo - ulFrom)};
        Subtract(b, live, repaired);
        ulPrevEnd = ulTo;
    }
    if (repaired != list.GetBlocks())
    {
        LogToApplication(m_Path.GetPath() +
                         CStr(L": damaged free list repaired; only free space was dropped"));
        list.SetBlocks(std::move(repaired));
    }
}

std::uint64_t CSubsetFile::UsedEnd() const
{
    std::uint64_t ulEnd = eHeaderBytes;
    ulEnd = std::max(ulEnd, CurrentDirArea().End());
    if (m_pDirectory)
        for (SFreeBlock const& a : LiveAreas(m_pDirectory->GetData()))
            ulEnd = std::max(ulEnd, a.End());
    for (SFreeBlock const& a : m_Pending)
        ulEnd = std::max(ulEnd, a.End());
    return ulEnd;
}

CSubsetFile::STxn CSubsetFile::BeginTxn() const
{
    STxn t;
    t.m_Data = m_pDirectory->GetData();
    t.m_ulEnd = UsedEnd();
    return t;
}

CSubsetFile::SDirPlace CSubsetFile::EndPlace(STxn const& t) const
{
    if (HasWriter())
        return SDirPlace{};
    return SDirPlace{t.m_ulEnd, ~std::uint64_t(0)};
}

std::uint32_t CSubsetFile::DirectoryReserve() const
{
    CFreeList const& list = m_pDirectory->GetData().m_FreeList;
    std::uint16_t const uwCap =
        CFreeList::CapacityFor(list.GetBlocks().size() + m_Pending.size() + 8, list.GetCapacity());
    return eSegmentHeaderBytes + s_ulDirFixedBytes + 8u * uwCap;
}

CSubsetFile::ECommit CSubsetFile::CommitTxn(STxn& t, SDirPlace place, std::uint32_t& ulNeeded)
{
    if (!m_pStream)
        return ECommit::eFailed;
    std::vector<SFreeBlock> releases = t.m_Releases;
    releases.insert(releases.end(), m_Pending.begin(), m_Pending.end());
    if (SFreeBlock const dir = CurrentDirArea(); dir.m_ulLength)
        releases.push_back(dir);
    std::uint64_t ulLimit = std::max(m_ulFileSize, t.m_ulEnd);
    for (SWrite const& w : t.m_Writes)
        ulLimit = std::max<std::uint64_t>(ulLimit, w.m_ulOffset + w.m_Bytes.size());
    std::vector<SFreeBlock> const live0 = LiveAreas(t.m_Data, ulLimit);
    t.m_Data.m_FreeList.DropBlocksFrom(t.m_ulDropFrom);

    std::uint32_t ulEst = s_ulDirFixedBytes + 8u * t.m_Data.m_FreeList.GetCapacity();
    CFreeList free;
    std::uint64_t ulDir = 0;
    std::vector<SFreeBlock> freed;
    bool fFits = false;
    for (int iTry = 0; iTry < 16 && !fFits; ++iTry)
    {
        free = t.m_Data.m_FreeList;
        std::uint32_t const ulSegBytes = eSegmentHeaderBytes + ulEst;
        ulDir = free.Allocate(ulSegBytes);
        if (ulDir == 0)
        {
            if (place.m_ulStart == 0 || place.m_ulStart + ulSegBytes > place.m_ulLimit)
            {
                ulNeeded = ulSegBytes;
                return ECommit::eNeedRoom;
            }
            ulDir = place.m_ulStart;
            free.DropBlocksFrom(ulDir);
        }
        std::vector<SFreeBlock> live = live0;
        live.push_back(SFreeBlock{static_cast<std::uint32_t>(ulDir), ulSegBytes});
        SortAreas(live);
        auto const gapIsLive = [&live](std::uint32_t ulFrom, std::uint32_t ulTo)
        {
            return std::any_of(live.begin(), live.end(),
                               [&](SFreeBlock const& l)
                               { return l.m_ulOffset >= ulFrom && l.m_ulOffset < ulTo; });
        };
        freed.clear();
        for (SFreeBlock const& r : releases)
            Subtract(r, live, freed);
        for (SFreeBlock const& p : freed)
            free.Release(p.m_ulOffset, p.m_ulLength, gapIsLive);
        free.DropBlocksFrom(t.m_ulDropFrom);
        std::uint32_t const ulActual = s_ulDirFixedBytes + 8u * free.GetCapacity();
        if (ulActual <= ulEst)
        {
            free.RaiseCapacity(static_cast<std::uint16_t>((ulEst - s_ulDirFixedBytes) / 8));
            fFits = true;
        }
        else
            ulEst = ulActual;
    }
    std::uint64_t const ulDirEnd = ulDir + eSegmentHeaderBytes + ulEst;
    if (!fFits || ulDirEnd > s_ulMaxOffset || t.m_ulEnd > s_ulMaxOffset)
    {
        OnError(EFBIG);
        return ECommit::eFailed;
    }
    t.m_Data.m_FreeList = free;
    t.m_Data.m_fOldLayout = 0;

    // The directory's segment is built in one block, header first, like any record's.
    std::string sDir(eSegmentHeaderBytes + std::size_t(ulEst), '\0');
    {
        CBoundedWriteBuf buf(sDir.data() + eSegmentHeaderBytes, ulEst);
        std::ostream os(&buf);
        NStored::WriteU8(os, 2);
        if (!NSubsetFile::WriteDirectoryBody(os, t.m_Data) || buf.GetProduced() != ulEst)
        {
            OnError(eErrSize);
            return ECommit::eFailed;
        }
    }
    SSegmentHeader seg;
    seg.m_iId = eDirectoryId;
    seg.m_lLength = static_cast<std::int32_t>(ulEst);
    seg.ToBytes(reinterpret_cast<unsigned char*>(sDir.data()));

    SFileHeader header = m_Header;
    header.SetCurrentLayout();
    header.m_lModified = ClampTime(GetContainerTime());
    header.m_lDirOffset = static_cast<std::int32_t>(ulDir);
    header.m_lDirLength = static_cast<std::int32_t>(ulEst);
    unsigned char aubHeader[eHeaderBytes];
    header.ToBytes(aubHeader);

    bool fOk = true;
    std::uint64_t ulWritten = m_ulFileSize;
    for (SWrite const& w : t.m_Writes)
    {
        fOk = fOk && m_pStream->WriteAt(w.m_ulOffset, w.m_Bytes.data(), w.m_Bytes.size());
        ulWritten = std::max(ulWritten, w.m_ulOffset + w.m_Bytes.size());
    }
    // The new copies reach the disk before the header points at them, and the header
    // before anything it no longer points at may be reused.
    fOk = fOk && m_pStream->WriteAt(ulDir, sDir.data(), sDir.size()) && m_pStream->Sync() &&
          m_pStream->WriteAt(0, aubHeader, eHeaderBytes) && m_pStream->Sync();
    if (!fOk)
    {
        OnError(m_pStream->GetError() ? m_pStream->GetError() : EIO);
        // Whatever reached the file lies beyond what the header points at.
        std::int64_t const iSize = m_pStream->Size();
        if (iSize > 0)
            m_ulFileSize = std::max<std::uint64_t>(m_ulFileSize, static_cast<std::uint64_t>(iSize));
        return ECommit::eFailed;
    }
    m_ulFileSize = std::max(ulWritten, ulDirEnd);
    m_pDirectory->GetData() = t.m_Data;
    m_pDirectory->SetLoaded(true);
    m_Header = header;
    m_Pending.clear();
    for (SFreeBlock const& p : freed)
    {
        // Marks for anyone who looks at the file; the directory alone says what is free.
        if (p.m_ulLength < eSegmentHeaderBytes)
            continue;
        SSegmentHeader h;
        h.m_fFree = true;
        h.m_lLength = static_cast<std::int32_t>(p.m_ulLength - eSegmentHeaderBytes);
        std::string const s = SegmentHeaderBytes(h);
        m_pStream->WriteAt(p.m_ulOffset, s.data(), s.size());
    }
    RefreshSegments();
    return ECommit::eOk;
}

bool CSubsetFile::CommitDirectory()
{
    for (int iTry = 0; iTry < 4; ++iTry)
    {
        STxn t = BeginTxn();
        std::uint32_t ulNeeded = 0;
        switch (CommitTxn(t, EndPlace(t), ulNeeded))
        {
        case ECommit::eOk:
            return true;
        case ECommit::eFailed:
            return false;
        case ECommit::eNeedRoom:
            if (!MakeRoom(ulNeeded))
                return false;
        }
    }
    return false;
}

bool CSubsetFile::CopyBytes(std::uint64_t ulFrom, std::uint64_t ulTo, std::uint64_t ulBytes)
{
    std::vector<char> buffer(std::min<std::uint64_t>(ulBytes, 1u << 20));
    for (std::uint64_t ulDone = 0; ulDone < ulBytes;)
    {
        std::size_t const n =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), ulBytes - ulDone));
        if (!m_pStream->ReadAt(ulFrom + ulDone, buffer.data(), n) ||
            !m_pStream->WriteAt(ulTo + ulDone, buffer.data(), n))
        {
            OnError(m_pStream->GetError() ? m_pStream->GetError() : EIO);
            return false;
        }
        ulDone += n;
    }
    m_ulFileSize = std::max(m_ulFileSize, ulTo + ulBytes);
    return true;
}

bool CSubsetFile::MakeRoom(std::uint32_t ulNeeded)
{
    CSeqFileSegment* pWriter = FindWriter();
    if (!pWriter)
        return false;
    SDirEntry const entry = m_pDirectory->FindEntry(pWriter->GetId());
    if (!IsSound(entry))
        return false;
    std::uint64_t const ulEnd = UsedEnd();
    std::uint64_t const ulReserve = DirectoryReserve();
    std::uint64_t const ulGrow = (ulNeeded / 65536u) * 65536u + 131072u;
    // Never onto its own bytes: the new place begins behind everything in use, with room
    // for this move's directory and for what asked for room, with its directory.
    std::uint64_t const ulNew =
        std::max<std::uint64_t>(entry.m_ulOffset + ulGrow, ulEnd + 2 * ulReserve + ulNeeded);
    if (ulNew + entry.m_ulLength > s_ulMaxOffset)
    {
        OnError(EFBIG);
        return false;
    }
    if (!CopyBytes(entry.m_ulOffset, ulNew, entry.m_ulLength))
        return false;
    STxn t = BeginTxn();
    SetIn(t.m_Data, entry.m_iId, static_cast<std::uint32_t>(ulNew), entry.m_ulLength);
    t.m_Releases.push_back(m_pDirectory->AreaOf(entry));
    t.m_Releases.push_back(
        SFreeBlock{static_cast<std::uint32_t>(ulEnd), static_cast<std::uint32_t>(ulNew - ulEnd)});
    t.m_ulEnd = ulNew + entry.m_ulLength;
    std::uint32_t ulDummy = 0;
    return CommitTxn(t, SDirPlace{ulEnd, ulNew}, ulDummy) == ECommit::eOk;
}

bool CSubsetFile::CreateOnDisk()
{
    SFileHeader header;
    header.InitNew(GetContainerTime());
    m_pDirectory->Clear();
    std::ostringstream os;
    m_pDirectory->Write(os);
    std::string const sImage = os.str();
    header.m_lDirOffset = static_cast<std::int32_t>(eHeaderBytes);
    header.m_lDirLength = static_cast<std::int32_t>(sImage.size());
    unsigned char aub[eHeaderBytes];
    header.ToBytes(aub);
    SSegmentHeader seg;
    seg.m_iId = eDirectoryId;
    seg.m_lLength = static_cast<std::int32_t>(sImage.size());
    std::string const sBytes = std::string(reinterpret_cast<char const*>(aub), eHeaderBytes) +
                               SegmentHeaderBytes(seg) + sImage;
    if (int const iError = CContainerStream::CreateNew(m_Path.GetNativePath(), sBytes))
    {
        OnError(iError);
        return false;
    }
    int iError = 0;
    m_pStream = CContainerStream::Open(m_Path.GetNativePath(), false, iError);
    if (!m_pStream)
    {
        OnError(iError);
        return false;
    }
    m_Header = header;
    m_ulFileSize = sBytes.size();
    m_pDirectory->SetLoaded(true);
    return true;
}

bool CSubsetFile::EnsureCreated()
{
    if (!IsValid() || IsReadOnly())
        return false;
    return m_pStream || CreateOnDisk();
}

void CSubsetFile::OnError(std::int32_t lCode)
{
    m_lLastError = lCode;
    ShowDocumentFileError(lCode, m_Path.GetPath());
}

void CSubsetFile::ShowText(CStr const& sText)
{
    ShowDocumentMessage(sText);
}

std::uint16_t CSubsetFile::Release()
{
    std::vector<CSeqFileSegment*> const open = m_OpenSegments;
    for (CSeqFileSegment* p : open)
        if (!m_pHub || !m_pHub->IsConnected(p->m_pClient, m_Key))
            p->Close(CSeqFileSegment::eNotConnected);
    if (m_uwUseCount > 0)
        --m_uwUseCount;
    return m_uwUseCount;
}

void CSubsetFile::AdoptKey(SSubsetKey const& key)
{
    if (!m_Key.IsEmpty() || key.IsEmpty())
        return;
    m_Key = key;
    if (m_pHub)
        m_pHub->Connect(this, m_Key.m_iId, m_Key.m_sPath, Hub::eModePassive);
}

bool CSubsetFile::Reopen()
{
    if (!m_pStream)
        return false;
    int iError = 0;
    m_pStream.reset();
    m_pStream = CContainerStream::Open(m_Path.GetNativePath(), IsReadOnly(), iError);
    if (m_pStream)
    {
        std::int64_t const iSize = m_pStream->Size();
        m_ulFileSize = iSize > 0 ? static_cast<std::uint64_t>(iSize) : 0;
    }
    return m_pStream != nullptr;
}

bool CSubsetFile::FlushAndRewind()
{
    return m_pStream != nullptr;
}

bool CSubsetFile::SetMode(CBaseVXI* pClient, std::int32_t lMode)
{
    return m_pHub && m_pHub->SetMode(pClient, m_Key, lMode);
}

std::int32_t CSubsetFile::CheckSegmentHeader(std::int16_t iId, std::uint64_t ulOffset,
                                             std::uint64_t ulLength, bool fRecord)
{
    std::int64_t const iSize = m_pStream ? m_pStream->Size() : 0;
    std::uint64_t const ulSize = iSize > 0 ? static_cast<std::uint64_t>(iSize) : 0;
    if (ulOffset < eHeaderBytes || ulOffset + eSegmentHeaderBytes > ulSize)
        return eErrSeek;
    std::uint64_t const ulBody = fRecord ? ulLength : (ulLength >= 18 ? ulLength - 18 : 0);
    unsigned char aub[eSegmentHeaderBytes];
    SSegmentHeader h;
    if ((!fRecord && ulLength < 18) || ulOffset + eSegmentHeaderBytes + ulBody > ulSize ||
        !m_pStream->ReadAt(ulOffset, aub, eSegmentHeaderBytes) || !h.FromBytes(aub) || h.m_fFree ||
        h.m_iId != iId || h.m_lLength != static_cast<std::int32_t>(fRecord ? ulLength : 0))
        return eErrHeader;
    return 0;
}

bool CSubsetFile::IsSegmentAt(SDirEntry const& entry)
{
    if (!m_pStream || !IsSound(entry))
        return false;
    std::int32_t const lCode = CheckSegmentHeader(entry.m_iId, entry.m_ulOffset, entry.m_ulLength,
                                                  m_pDirectory->IsRecordId(entry.m_iId));
    if (lCode == 0)
        return true;
    OnError(lCode);
    return false;
}

std::int16_t CSubsetFile::ReadSegmentById(std::int16_t iId, SDirEntry const& entry,
                                          CDataContainer* pRecord, std::int32_t& lError,
                                          CSubsetFileErrorNotifyInterface* pSink)
{
    std::int32_t lCode = 0;
    std::uint64_t ulOffset = 0;
    std::uint64_t ulLength = 0;
    bool const fRecord = iId == static_cast<std::int16_t>(eDirectoryId) || !m_pDirectory ||
                         m_pDirectory->IsRecordId(iId);
    if (!m_pStream)
        lCode = eErrNoSegment;
    else if (iId == static_cast<std::int16_t>(eDirectoryId))
    {
        if (m_Header.m_lDirOffset < 0 || m_Header.m_lDirLength < 0)
            lCode = eErrNoSegment;
        ulOffset = static_cast<std::uint32_t>(m_Header.m_lDirOffset);
        ulLength = static_cast<std::uint32_t>(m_Header.m_lDirLength);
    }
    else if (entry.m_iId == 0)
        lCode = eErrNoSegment;
    else
    {
        ulOffset = entry.m_ulOffset;
        ulLength = entry.m_ulLength;
    }
    std::uint64_t const ulBody = fRecord ? ulLength : (ulLength >= 18 ? ulLength - 18 : 0);
    if (lCode == 0)
    {
        if (std::int32_t const lHeader = CheckSegmentHeader(iId, ulOffset, ulLength, fRecord))
            lCode = lHeader;
        else if (!pRecord)
            lCode = eErrNoSegment;
    }
    if (lCode == 0)
    {
        CSegmentReadBuf buf(*m_pStream, ulOffset + eSegmentHeaderBytes, ulBody);
        std::istream is(&buf);
        if (pRecord->Read(is) != 0)
            return 1;
        // With the bytes all there, a record that does not read from them is damaged.
        if (buf.HasFailed())
            lCode = m_pStream->GetError() ? m_pStream->GetError() : EIO;
        else
            lCode = eErrHeader;
    }
    lError = lCode;
    if (pSink)
        pSink->OnError(lCode);
    return 0;
}

std::int16_t CSubsetFile::ReadFromStream(CFileVXI* pPart)
{
    std::int16_t const iId = pPart->GetSubsetId();
    SDirEntry const entry = m_pDirectory ? m_pDirectory->FindEntry(iId) : SDirEntry{};
    FlushAndRewind();
    std::int16_t const iResult = ReadSegmentById(iId, entry, pPart, m_lLastError, this);
    if (iResult == 0 && iId != static_cast<std::int16_t>(eDirectoryId) && iId != 102 && m_pOwner)
        return m_pOwner->ReadFromDefaultFile(pPart, static_cast<std::uint16_t>(iId));
    return iResult;
}

std::int16_t CSubsetFile::ReadSubset(CFileVXI* pPart, bool fAskHub)
{
    if (!pPart || !IsValid())
        return 0;
    if (!fAskHub || m_uwUseCount < 2 || !m_pHub)
        return ReadFromStream(pPart);
    SSubsetKey const key = m_pHub->FindKey(pPart->GetSubsetId(), m_Path.GetPath());
    if (key.IsEmpty())
        return ReadFromStream(pPart);
    CDataRequest request;
    switch (m_pHub->AskClients(pPart, key, request))
    {
    case CBaseRequest::eRefuse:
        OnError(eErrRefused);
        return 0;
    case CBaseRequest::eAccept:
        return pPart->Read(request.GetStream());
    case CBaseRequest::eNotConcerned:
        return ReadFromStream(pPart);
    default:
        ShowText(CStr(static_cast<unsigned int>(eTextBadAnswer)));
        return 0;
    }
}

bool CSubsetFile::CanUseId(std::int16_t iId) const
{
    return m_pDirectory->HasEntry(iId) || !m_pDirectory->IsFull();
}

std::int16_t CSubsetFile::WriteSubset(CFileVXI* pPart)
{
    if (!pPart || !IsValid())
        return 0;
    if (IsReadOnly())
    {
        m_lLastError = eErrReadOnly;
        return 0;
    }
    if (!m_pStream && !CreateOnDisk())
        return 0;
    std::int16_t const iId = pPart->GetSubsetId();
    if (iId == static_cast<std::int16_t>(eDirectoryId))
        return CommitDirectory() ? 1 : 0;
    std::uint32_t const ulSize = pPart->GetSize();
    if (ulSize >= s_ulMaxOffset - eSegmentHeaderBytes)
    {
        OnError(EFBIG);
        return 0;
    }
    // The segment is built in one block of its announced size, header first.
    // Not cleared first: a record that does not fill it is refused below.
    std::size_t const uiSegBytes = eSegmentHeaderBytes + std::size_t(ulSize);
    std::unique_ptr<char[]> const pSegment = std::make_unique_for_overwrite<char[]>(uiSegBytes);
    CBoundedWriteBuf buf(pSegment.get() + eSegmentHeaderBytes, ulSize);
    std::int16_t iWritten = 0;
    {
        std::ostream os(&buf);
        iWritten = pPart->Write(os);
        if (os.fail())
            iWritten = 0;
    }
    std::uint64_t const ulProduced = buf.GetProduced();
    if (iWritten == 0 || ulProduced != ulSize)
    {
        // A record whose image is not the size it announced is not written at all.
        m_lLastError = eErrSize;
        if (ulProduced == 0)
            ShowText(CStr(FormatFromStringId(eTextNoWrite) % m_Path.GetPath().Text()));
        else
            ShowText(CStr(FormatFromStringId(eTextShortWrite) % m_Path.GetPath().Text() % iId %
                          ulProduced % ulSize));
        return 0;
    }
    if (iId == 0 || iId == static_cast<std::int16_t>(eFreeId))
    {
        OnError(eErrNoSegment);
        return 0;
    }
    if (!CanUseId(iId))
    {
        // Written without an entry, the record could never be found again.
        OnError(eErrDirectoryFull);
        return 0;
    }
    SSegmentHeader seg;
    seg.m_iId = iId;
    seg.m_lLength = static_cast<std::int32_t>(ulSize);
    seg.ToBytes(reinterpret_cast<unsigned char*>(pSegment.get()));
    std::uint32_t const ulSegBytes = static_cast<std::uint32_t>(uiSegBytes);
    for (int iTry = 0; iTry < 4; ++iTry)
    {
        STxn t = BeginTxn();
        std::uint64_t ulPlace = t.m_Data.m_FreeList.Allocate(ulSegBytes);
        if (ulPlace == 0)
        {
            if (HasWriter())
            {
                if (!MakeRoom(ulSegBytes + DirectoryReserve()))
                    return 0;
                continue;
            }
            ulPlace = t.m_ulEnd;
            t.m_Data.m_FreeList.DropBlocksFrom(ulPlace);
        }
        // Free space may lie beyond the used end (an older directory's, freed at the end of
        // the file): a directory that finds no free block then goes behind the record.
        t.m_ulEnd = std::max<std::uint64_t>(t.m_ulEnd, ulPlace + ulSegBytes);
        if (SDirEntry const old = m_pDirectory->FindEntry(iId); IsSound(old))
            t.m_Releases.push_back(m_pDirectory->AreaOf(old));
        SetIn(t.m_Data, iId, static_cast<std::uint32_t>(ulPlace), ulSize);
        t.m_Writes.push_back(SWrite{ulPlace, std::string_view(pSegment.get(), uiSegBytes)});
        std::uint32_t ulNeeded = 0;
        ECommit const e = CommitTxn(t, EndPlace(t), ulNeeded);
        switch (e)
        {
        case ECommit::eOk:
            return 1;
        case ECommit::eFailed:
            return 0;
        case ECommit::eNeedRoom:
            if (!MakeRoom(ulNeeded + ulSegBytes))
                return 0;
        }
    }
    return 0;
}

void CSubsetFile::Commit()
{
    if (IsReadOnly() || !m_pStream || !m_pAttributes)
        return;
    WriteSubset(m_pAttributes.get());
    FlushAndRewind();
    if (m_pOwner)
        if (CDirAttrCache* pCache = m_pOwner->GetDirectoryCache(m_Path))
            pCache->StoreFileAttributes(m_Path, m_pAttributes->GetAttributes(),
                                        m_Path.GetWriteTime());
}

void CSubsetFile::DeleteSegment(std::int16_t iId)
{
    if (!m_pDirectory)
        return;
    SDirEntry const entry = m_pDirectory->FindEntry(iId);
    bool const fSound = IsSound(entry);
    SFreeBlock area;
    // The area stays in use until the directory without the entry is on the disk.
    if (m_pDirectory->TakeSegment(iId, area) && fSound)
        m_Pending.push_back(area);
}

void CSubsetFile::RemoveAllSegments()
{
    for (std::int16_t const iId : GetSegmentIds())
        if (iId >= 100)
            DeleteSegment(iId);
}

std::set<std::int16_t> CSubsetFile::GetSegmentIds() const
{
    return m_pDirectory ? m_pDirectory->GetIds() : std::set<std::int16_t>{};
}

std::uint32_t CSubsetFile::GetSegmentLength(std::int16_t iId) const
{
    return m_pDirectory ? m_pDirectory->GetLength(iId) : 0;
}

CStr const& CSubsetFile::GetAttribute(std::int16_t iId) const
{
    static CStr const s_Empty;
    return m_pAttributes ? m_pAttributes->GetAttribute(iId) : s_Empty;
}

bool CSubsetFile::SetAttribute(std::int16_t iId, CStr const& sText)
{
    return m_pAttributes && m_pAttributes->SetAttribute(iId, sText);
}

bool CSubsetFile::HasAttribute(SFileAttribute const& attribute) const
{
    return m_pAttributes && m_pAttributes->HasAttribute(attribute);
}

CFAttrGroup& CSubsetFile::GetAttributes()
{
    if (!m_pAttributes)
        m_pAttributes = std::make_unique<CFAttrSubset>(m_pHub);
    return m_pAttributes->GetAttributes();
}

void CSubsetFile::SetNumberAttribute(std::uint16_t uwNumber)
{
    SetAttribute(3, CStr(MakeFormat(L"%d") % uwNumber));
}

void CSubsetFile::SetRecordIdLimit(std::uint16_t uwLimit)
{
    if (m_pDirectory)
        m_pDirectory->SetRecordIdLimit(uwLimit);
}

// The segment side of the container file.

CSeqFileSegment* CSubsetFile::FindWriter() const
{
    for (CSeqFileSegment* p : m_OpenSegments)
        if (p->m_uwWriter)
            return p;
    return nullptr;
}

void CSubsetFile::Attach(CSeqFileSegment* pSegment)
{
    pSegment->m_pFile = this;
    m_OpenSegments.insert(m_OpenSegments.begin(), pSegment);
}

void CSubsetFile::Detach(CSeqFileSegment* pSegment)
{
    std::erase(m_OpenSegments, pSegment);
    pSegment->m_pFile = nullptr;
}

void CSubsetFile::RefreshSegments()
{
    std::vector<CSeqFileSegment*> const open = m_OpenSegments;
    for (CSeqFileSegment* p : open)
    {
        SDirEntry const entry = m_pDirectory->FindEntry(p->GetId());
        if (!IsSound(entry))
        {
            p->Close(CSeqFileSegment::eNoSegment);
            continue;
        }
        bool const fRecord = m_pDirectory->IsRecordId(entry.m_iId);
        p->m_ulDataStart = std::uint64_t(entry.m_ulOffset) + eSegmentHeaderBytes;
        // A reader keeps the window it was opened with; only the writer sees its growth.
        std::uint32_t const ulLength =
            fRecord ? entry.m_ulLength : entry.m_ulLength - eSegmentHeaderBytes;
        if (p->m_uwWriter || ulLength < p->m_ulDataLength)
            p->m_ulDataLength = ulLength;
    }
}

std::shared_ptr<CReadSegment> CSubsetFile::OpenReader(CBaseVXI* pClient, std::int16_t iId,
                                                      bool fCheckClient)
{
    auto p = std::make_shared<CReadSegment>();
    p->m_pClient = pClient;
    p->m_uwId = static_cast<std::uint16_t>(iId);
    if (fCheckClient && (!m_pHub || !m_pHub->IsConnected(pClient, m_Key)))
    {
        p->Close(CSeqFileSegment::eNotConnected);
        return p;
    }
    SDirEntry const entry = m_pDirectory ? m_pDirectory->FindEntry(iId) : SDirEntry{};
    if (!IsSegmentAt(entry))
    {
        p->Close(CSeqFileSegment::eNoSegment);
        return p;
    }
    bool const fRecord = m_pDirectory->IsRecordId(iId);
    p->m_ulDataStart = std::uint64_t(entry.m_ulOffset) + eSegmentHeaderBytes;
    p->m_ulDataLength = fRecord ? entry.m_ulLength : entry.m_ulLength - eSegmentHeaderBytes;
    Attach(p.get());
    return p;
}

std::shared_ptr<CWriteSegment> CSubsetFile::MakeWriter(CBaseVXI* pClient, std::int16_t iId)
{
    auto p = std::make_shared<CWriteSegment>();
    p->m_pClient = pClient;
    p->m_uwId = static_cast<std::uint16_t>(iId);
    SDirEntry const entry = m_pDirectory->FindEntry(iId);
    if (!IsSegmentAt(entry))
    {
        p->Close(CSeqFileSegment::eNoSegment);
        return p;
    }
    p->m_ulDataStart = std::uint64_t(entry.m_ulOffset) + eSegmentHeaderBytes;
    p->m_ulDataLength = entry.m_ulLength - eSegmentHeaderBytes;
    p->m_ulPosition = p->m_ulDataLength;
    p->m_uwWriter = 1;
    Attach(p.get());
    return p;
}

std::shared_ptr<CWriteSegment> CSubsetFile::FailedWriter(CBaseVXI* pClient, std::int16_t iId,
                                                         int iCode)
{
    auto p = std::make_shared<CWriteSegment>();
    p->m_pClient = pClient;
    p->m_uwId = static_cast<std::uint16_t>(iId);
    p->Close(iCode);
    return p;
}

std::shared_ptr<CWriteSegment> CSubsetFile::CreateSequential(CBaseVXI* pClient, std::int16_t iId)
{
    if (!m_pHub || !m_pHub->IsConnected(pClient, m_Key))
        return FailedWriter(pClient, iId, CSeqFileSegment::eNotConnected);
    SSegmentHeader seg;
    seg.m_iId = iId;
    seg.m_lLength = 0;
    unsigned char aub[eSegmentHeaderBytes];
    seg.ToBytes(aub);
    std::string const sHeader(reinterpret_cast<char const*>(aub), eSegmentHeaderBytes);
    // First try with the directory in free space before the new segment; else leave it
    // room of its own in front, so that the segment is last in the file.
    for (int iTry = 0; iTry < 2; ++iTry)
    {
        STxn t = BeginTxn();
        std::uint64_t const ulEnd = t.m_ulEnd;
        std::uint64_t ulPlace = ulEnd;
        SDirPlace place;
        if (iTry == 1)
        {
            ulPlace = ulEnd + DirectoryReserve();
            t.m_Releases.push_back(SFreeBlock{static_cast<std::uint32_t>(ulEnd),
                                              static_cast<std::uint32_t>(ulPlace - ulEnd)});
            place = SDirPlace{ulEnd, ulPlace};
        }
        if (ulPlace + eSegmentHeaderBytes > s_ulMaxOffset)
            break;
        t.m_Data.m_FreeList.DropBlocksFrom(ulEnd);
        t.m_ulDropFrom = ulPlace;
        SetIn(t.m_Data, iId, static_cast<std::uint32_t>(ulPlace), eSegmentHeaderBytes);
        t.m_Writes.push_back(SWrite{ulPlace, sHeader});
        t.m_ulEnd = ulPlace + eSegmentHeaderBytes;
        std::uint32_t ulNeeded = 0;
        ECommit const e = CommitTxn(t, place, ulNeeded);
        if (e == ECommit::eOk)
            return MakeWriter(pClient, iId);
        if (e == ECommit::eFailed)
            break;
    }
    return FailedWriter(pClient, iId, CSeqFileSegment::eStreamError);
}

std::shared_ptr<CWriteSegment> CSubsetFile::OpenWriter(CBaseVXI* pClient, std::uint16_t uwStart)
{
    if (!IsValid() || IsReadOnly())
        return FailedWriter(pClient, 0, CSeqFileSegment::eReadOnly);
    if (HasWriter())
        return FailedWriter(pClient, 0, CSeqFileSegment::eWriterOpen);
    if (!m_pStream && !CreateOnDisk())
        return FailedWriter(pClient, 0, CSeqFileSegment::eReadOnly);
    if (!m_pDirectory->IsFull())
        for (std::uint32_t ul = eFirstSequentialId + uwStart; ul <= eLastSequentialId; ++ul)
            if (!m_pDirectory->HasEntry(static_cast<std::int16_t>(ul)))
                return CreateSequential(pClient, static_cast<std::int16_t>(ul));
    return FailedWriter(pClient, 0, CSeqFileSegment::eNoFreeId);
}

std::shared_ptr<CWriteSegment> CSubsetFile::OpenWriterWithId(std::int16_t iId, CBaseVXI* pClient)
{
    if (!IsValid() || IsReadOnly())
        return FailedWriter(pClient, iId, CSeqFileSegment::eReadOnly);
    if (HasWriter())
        return FailedWriter(pClient, iId, CSeqFileSegment::eWriterOpen);
    if (!m_pStream && !CreateOnDisk())
        return FailedWriter(pClient, iId, CSeqFileSegment::eReadOnly);
    std::int16_t iFree = 0;
    if (!m_pDirectory->IsFull())
        for (std::uint32_t ul = eFirstSequentialId; ul <= eLastSequentialId && !iFree; ++ul)
            if (!m_pDirectory->HasEntry(static_cast<std::int16_t>(ul)))
                iFree = static_cast<std::int16_t>(ul);
    if (iFree == 0 || iFree != iId)
        return FailedWriter(pClient, iId, CSeqFileSegment::eNoFreeId);
    return CreateSequential(pClient, iId);
}

bool CSubsetFile::MoveToEnd(std::int16_t iId)
{
    SDirEntry const entry = m_pDirectory->FindEntry(iId);
    std::uint64_t const ulSegEnd = std::uint64_t(entry.m_ulOffset) + entry.m_ulLength;
    if (UsedEnd() <= ulSegEnd)
        return true;
    // Last among the segments, with only the directory or freed areas behind it: a new
    // directory in front of it is enough, and what lies behind is no longer free.
    bool fLastSegment = true;
    for (SFreeBlock const& a : LiveAreas(m_pDirectory->GetData()))
        if (a.End() > ulSegEnd)
            fLastSegment = false;
    if (fLastSegment)
    {
        STxn t = BeginTxn();
        t.m_ulDropFrom = ulSegEnd;
        std::uint32_t ulNeeded = 0;
        ECommit const e = CommitTxn(t, SDirPlace{}, ulNeeded);
        if (e == ECommit::eOk)
            return true;
        if (e == ECommit::eFailed)
            return false;
    }
    std::uint64_t const ulEnd = UsedEnd();
    std::uint64_t const ulNew = ulEnd + DirectoryReserve();
    if (ulNew + entry.m_ulLength > s_ulMaxOffset)
    {
        OnError(EFBIG);
        return false;
    }
    if (!CopyBytes(entry.m_ulOffset, ulNew, entry.m_ulLength))
        return false;
    STxn t = BeginTxn();
    SetIn(t.m_Data, iId, static_cast<std::uint32_t>(ulNew), entry.m_ulLength);
    t.m_Releases.push_back(m_pDirectory->AreaOf(entry));
    t.m_Releases.push_back(
        SFreeBlock{static_cast<std::uint32_t>(ulEnd), static_cast<std::uint32_t>(ulNew - ulEnd)});
    t.m_ulEnd = ulNew + entry.m_ulLength;
    t.m_ulDropFrom = ulNew;
    std::uint32_t ulNeeded = 0;
    return CommitTxn(t, SDirPlace{ulEnd, ulNew}, ulNeeded) == ECommit::eOk;
}

std::shared_ptr<CWriteSegment> CSubsetFile::OpenWriterFor(CBaseVXI* pClient, std::int16_t iId)
{
    if (!IsValid() || IsReadOnly())
        return FailedWriter(pClient, iId, CSeqFileSegment::eReadOnly);
    if (HasWriter())
        return FailedWriter(pClient, iId, CSeqFileSegment::eWriterOpen);
    SDirEntry const entry = m_pDirectory->FindEntry(iId);
    if (!m_pStream || !IsSound(entry) || m_pDirectory->IsRecordId(iId))
        return FailedWriter(pClient, iId, CSeqFileSegment::eNoSegment);
    if (!m_pHub || !m_pHub->IsConnected(pClient, m_Key))
        return FailedWriter(pClient, iId, CSeqFileSegment::eNotConnected);
    // Checked before the move copies the bytes the entry points at.
    if (!IsSegmentAt(entry))
        return FailedWriter(pClient, iId, CSeqFileSegment::eNoSegment);
    if (!MoveToEnd(iId))
        return FailedWriter(pClient, iId, CSeqFileSegment::eStreamError);
    return MakeWriter(pClient, iId);
}

SResultCode CSubsetFile::Append(CSeqFileSegment& segment, void const* p, std::uint32_t ulCount)
{
    SResultCode result;
    for (int iTry = 0; iTry < 4; ++iTry)
    {
        SDirEntry const entry = m_pDirectory->FindEntry(segment.GetId());
        std::uint64_t const ulEnd = std::uint64_t(entry.m_ulOffset) + entry.m_ulLength;
        if (!IsSound(entry) || ulEnd + ulCount > s_ulMaxOffset ||
            std::uint64_t(entry.m_ulLength) + ulCount > 0xFFFFFFFFu)
            break;
        STxn t = BeginTxn();
        SetIn(t.m_Data, entry.m_iId, entry.m_ulOffset, entry.m_ulLength + ulCount);
        t.m_Writes.push_back(SWrite{ulEnd, std::string_view(static_cast<char const*>(p), ulCount)});
        t.m_ulEnd = std::max(t.m_ulEnd, ulEnd + ulCount);
        t.m_ulDropFrom = ulEnd;
        std::uint32_t ulNeeded = 0;
        ECommit const e = CommitTxn(t, SDirPlace{}, ulNeeded);
        if (e == ECommit::eOk)
        {
            segment.m_ulPosition += ulCount;
            return result;
        }
        if (e == ECommit::eFailed || !MakeRoom(ulNeeded))
            break;
    }
    result.SetFailure(CSeqFileSegment::eStreamError);
    return result;
}

bool CSubsetFile::CopySegment(std::int16_t iId, CBaseVXI* pClient, CSubsetFile& target)
{
    std::shared_ptr<CReadSegment> const pReader = OpenReader(pClient, iId, false);
    std::shared_ptr<CWriteSegment> const pWriter = target.OpenWriterWithId(iId, pClient);
    if (!pReader->IsOk() || !pWriter->IsOk())
        return false;
    std::vector<char> buffer(eCopyPiece);
    for (;;)
    {
        std::uint32_t ulGot = 0;
        SResultCode const r =
            pReader->Read(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &ulGot);
        if (ulGot > 0 && !pWriter->Write(buffer.data(), ulGot).IsOk())
            return false;
        if (!r.IsOk())
            return r.GetCode() == CSeqFileSegment::eEndOfData;
    }
}

bool CSubsetFile::CopySequentialSegments(CBaseVXI* pClient, CSubsetFile& target)
{
    for (std::int16_t const iId : GetSegmentIds())
    {
        if (iId < static_cast<std::int16_t>(eFirstSequentialId) ||
            iId > static_cast<std::int16_t>(eLastSequentialId) || m_pDirectory->IsRecordId(iId))
            continue;
        if (!CopySegment(iId, pClient, target))
        {
            m_lLastError = eErrCopy;
            return false;
        }
    }
    return true;
}
