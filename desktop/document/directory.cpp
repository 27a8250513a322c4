#include "directory.h"

#include "storedform.h"
#include "subsetfile.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace NSubsetFile
{
std::int16_t ReadDirectoryBody(std::istream& is, std::uint8_t ubVersion, CDirectoryData& data)
{
    std::uint16_t uwCount = 0;
    if (!NStored::ReadU16(is, uwCount))
        return 0;
    std::uint32_t const ulSlots = ubVersion < 2 ? NContainer::eOldEntries : NContainer::eEntries;
    // A count beyond the slots of the image would index entries that are not there.
    if (uwCount > ulSlots || !NStored::CanHold(is, ulSlots, 10))
        return 0;
    std::vector<unsigned char> bytes(ulSlots * 10);
    if (!is.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return 0;
    data.m_aEntries.fill(SDirEntry{});
    for (std::uint32_t ui = 0; ui < uwCount; ++ui)
    {
        unsigned char const* p = bytes.data() + ui * 10;
        SDirEntry& e = data.m_aEntries[ui];
        e.m_iId = static_cast<std::int16_t>(NStored::GetU16(p));
        e.m_ulOffset = NStored::GetU16(p + 2) | (std::uint32_t(NStored::GetU16(p + 4)) << 16);
        e.m_ulLength = NStored::GetU16(p + 6) | (std::uint32_t(NStored::GetU16(p + 8)) << 16);
    }
    data.m_uwCount = uwCount;
    if (!data.m_fOldLayout)
    {
        if (!data.m_FreeList.Read(is))
            return 0;
    }
    else
        data.m_FreeList.Clear();
    return is.good() ? 1 : 0;
}

std::int16_t WriteDirectoryBody(std::ostream& os, CDirectoryData& data)
{
    // One write of the whole table: it goes out at every commit.
    std::vector<unsigned char> bytes(2 + NContainer::eEntries * 10);
    NStored::PutU16(bytes.data(), data.m_uwCount);
    std::uint32_t const ulUsed = std::min<std::uint32_t>(data.m_uwCount, NContainer::eEntries);
    for (std::uint32_t ui = 0; ui < ulUsed; ++ui)
    {
        SDirEntry const& e = data.m_aEntries[ui];
        unsigned char* const p = bytes.data() + 2 + ui * 10;
        NStored::PutU16(p, static_cast<std::uint16_t>(e.m_iId));
        NStored::PutU32(p + 2, e.m_ulOffset);
        NStored::PutU32(p + 6, e.m_ulLength);
    }
    os.write(reinterpret_cast<char const*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
    std::int16_t const iFree = data.m_FreeList.Write(os);
    return os.good() && iFree ? 1 : 0;
}

std::int16_t ReadAttributeBody(std::istream& is, std::uint8_t ubVersion, CFAttrGroup& group)
{
    if (ubVersion < 2)
        return group.ReadLegacyWideBlock(is) ? 1 : 0;
    return group.Read(is);
}

void TData<CDirectoryData>::Clear()
{
    std::uint16_t const fOld = m_Data.m_fOldLayout;
    m_Data = CDirectoryData{};
    m_Data.m_fOldLayout = fOld;
}

std::uint32_t TData<CDirectoryData>::GetSize()
{
    return 3 + NContainer::eEntries * 10 + m_Data.m_FreeList.GetSize();
}
} // namespace NSubsetFile

CDirectory::CDirectory() : CFileVXI(nullptr) {}

CDirectory::CDirectory(Hub* pHub, bool fOldLayout) : CFileVXI(pHub)
{
    m_Data.m_fOldLayout = fOldLayout ? 1 : 0;
}

void CDirectory::Clear()
{
    std::uint16_t const fOld = m_Data.m_fOldLayout;
    m_Data = CDirectoryData{};
    m_Data.m_fOldLayout = fOld;
    m_uwLoaded = 1;
}

std::uint32_t CDirectory::GetSize()
{
    return 3 + NContainer::eEntries * 10 + m_Data.m_FreeList.GetSize();
}

std::int16_t CDirectory::ReadBody(std::istream& is)
{
    return NSubsetFile::ReadDirectoryBody(is, m_ubVersion, m_Data);
}

std::int16_t CDirectory::WriteBody(std::ostream& os)
{
    return NSubsetFile::WriteDirectoryBody(os, m_Data);
}

SDirEntry const& CDirectory::FindEntry(std::int16_t iId) const
{
    static SDirEntry const s_Empty;
    if (iId == 0)
        return s_Empty;
    for (std::uint32_t ui = 0; ui < m_Data.m_uwCount; ++ui)
        if (m_Data.m_aEntries[ui].m_iId == iId)
            return m_Data.m_aEntries[ui];
    return s_Empty;
}

bool CDirectory::SetEntry(std::int16_t iId, std::uint32_t ulOffset, std::uint32_t ulLength)
{
    for (std::uint32_t ui = 0; ui < m_Data.m_uwCount; ++ui)
    {
        SDirEntry& e = m_Data.m_aEntries[ui];
        if (e.m_iId == iId)
        {
            e.m_ulOffset = ulOffset;
            e.m_ulLength = ulLength;
            return true;
        }
    }
    if (m_Data.m_uwCount >= Capacity())
        return false;
    m_Data.m_aEntries[m_Data.m_uwCount++] = SDirEntry{iId, ulOffset, ulLength};
    return true;
}

SFreeBlock CDirectory::AreaOf(SDirEntry const& entry) const
{
    std::uint64_t const ulBytes = std::uint64_t(entry.m_ulLength) +
                                  (IsRecordId(entry.m_iId) ? NContainer::eSegmentHeaderBytes : 0u);
    return SFreeBlock{entry.m_ulOffset,
                      static_cast<std::uint32_t>(std::min<std::uint64_t>(ulBytes, 0xFFFFFFFFu))};
}

bool CDirectory::TakeSegment(std::int16_t iId, SFreeBlock& area)
{
    if (iId == 0)
        return false;
    for (std::uint32_t ui = 0; ui < m_Data.m_uwCount; ++ui)
    {
        if (m_Data.m_aEntries[ui].m_iId != iId)
            continue;
        area = AreaOf(m_Data.m_aEntries[ui]);
        std::uint32_t const uiLast = m_Data.m_uwCount - 1u;
        m_Data.m_aEntries[ui] = m_Data.m_aEntries[uiLast];
        m_Data.m_aEntries[uiLast] = SDirEntry{};
        --m_Data.m_uwCount;
        return true;
    }
    return false;
}

void CDirectory::RemoveSegment(std::int16_t iId)
{
    SFreeBlock area;
    if (TakeSegment(iId, area))
        m_Data.m_FreeList.Release(area.m_ulOffset, area.m_ulLength,
                                  [this](std::uint32_t a, std::uint32_t b)
                                  { return HoldsSegmentStart(a, b); });
}

bool CDirectory::HoldsSegmentStart(std::uint32_t ulFrom, std::uint32_t ulTo) const
{
    for (std::uint32_t ui = 0; ui < m_Data.m_uwCount; ++ui)
    {
        std::uint32_t const ul = m_Data.m_aEntries[ui].m_ulOffset;
        if (ul >= ulFrom && ul < ulTo)
            return true;
    }
    return false;
}

std::uint64_t CDirectory::EndOfSegments(std::uint64_t ulStart, std::uint32_t ulHeaderSize) const
{
    std::uint64_t ulEnd = ulStart;
    for (std::uint32_t ui = 0; ui < m_Data.m_uwCount; ++ui)
    {
        SDirEntry const& e = m_Data.m_aEntries[ui];
        std::uint64_t const ul =
            std::uint64_t(e.m_ulOffset) + e.m_ulLength + (IsRecordId(e.m_iId) ? ulHeaderSize : 0u);
        ulEnd = std::max(ulEnd, ul);
    }
    return ulEnd;
}

std::set<std::int16_t> CDirectory::GetIds() const
{
    std::set<std::int16_t> ids;
    for (std::uint32_t ui = 0; ui < m_Data.m_uwCount; ++ui)
        ids.insert(m_Data.m_aEntries[ui].m_iId);
    return ids;
}

bool CDirectory::Commit(CSubsetFile& file)
{
    m_uwLoaded = file.WriteSubset(this) != 0 ? 1 : 0;
    return m_uwLoaded != 0;
}

bool CFAttrSubset::Commit(CSubsetFile& file)
{
    m_uwLoaded = file.WriteSubset(this) != 0 ? 1 : 0;
    return m_uwLoaded != 0;
}

void CFAttrSubset::Clear()
{
    m_Group.Clear();
    m_uwLoaded = 1;
}

std::int16_t CFAttrSubset::ReadBody(std::istream& is)
{
    return NSubsetFile::ReadAttributeBody(is, m_ubVersion, m_Group);
}

bool CFAttrSubset::SetAttribute(std::int16_t iId, CStr const& sText)
{
    m_Group.SetAttribute(iId, sText);
    return true;
}

namespace
{
// One segment of a stream through the header's or an entry's place, checked against the
// stream's length before anything is read.
bool ReadStreamSegment(std::istream& is, std::int64_t iFileSize, std::int16_t iId,
                       std::uint32_t ulOffset, std::uint32_t ulLength, CDataContainer& record)
{
    using namespace NContainer;
    if (ulOffset < eHeaderBytes ||
        std::uint64_t(ulOffset) + eSegmentHeaderBytes + ulLength > std::uint64_t(iFileSize))
        return false;
    is.clear();
    is.seekg(ulOffset);
    unsigned char aub[eSegmentHeaderBytes];
    if (!is.read(reinterpret_cast<char*>(aub), eSegmentHeaderBytes))
        return false;
    SSegmentHeader h;
    if (!h.FromBytes(aub) || h.m_fFree || h.m_iId != iId ||
        h.m_lLength != static_cast<std::int32_t>(ulLength))
        return false;
    std::string body(ulLength, '\0');
    if (!is.read(body.data(), static_cast<std::streamsize>(ulLength)))
        return false;
    std::istringstream bs(body);
    return record.Read(bs) != 0;
}
} // namespace

SContainerStreamInfo ReadContainerStream(std::istream& is)
{
    using namespace NContainer;
    SContainerStreamInfo info;
    if (is.bad())
        return info;
    is.clear();
    is.seekg(0, std::ios::end);
    std::int64_t const iSize = static_cast<std::int64_t>(is.tellg());
    is.seekg(0);
    unsigned char aub[eHeaderBytes];
    if (iSize < static_cast<std::int64_t>(eHeaderBytes) ||
        !is.read(reinterpret_cast<char*>(aub), eHeaderBytes))
        return info;
    info.m_Header.FromBytes(aub);
    if (!info.m_Header.IsValid() || info.m_Header.m_lDirOffset < 0 ||
        info.m_Header.m_lDirLength < 0)
        return info;
    CDirectoryData dirData;
    NSubsetFile::TData<CDirectoryData> dir(dirData, info.m_Header.IsOldLayout());
    if (!ReadStreamSegment(is, iSize, eDirectoryId,
                           static_cast<std::uint32_t>(info.m_Header.m_lDirOffset),
                           static_cast<std::uint32_t>(info.m_Header.m_lDirLength), dir))
        return info;
    SDirEntry entry;
    for (std::uint32_t ui = 0; ui < dirData.m_uwCount; ++ui)
        if (dirData.m_aEntries[ui].m_iId == eAttributeId)
        {
            entry = dirData.m_aEntries[ui];
            break;
        }
    NSubsetFile::TData<NSubsetFile::CFAttrSubsetData> attributes(info.m_Attributes);
    if (entry.m_iId == 0 ||
        !ReadStreamSegment(is, iSize, eAttributeId, entry.m_ulOffset, entry.m_ulLength, attributes))
    {
        info.m_Attributes.Clear();
        return info;
    }
    info.m_fValid = true;
    return info;
}
