/*
 * Holds the picture of a report, either as bitmap bytes in its own buffer or as the path of a
 * file. Pixels of a bitmap file come from the shared CBitmapCache, where the path is registered on
 * first use and given back once by Release. The image type decides which source the getters use
 * and what the binary form stores.
 */
#include "reportimage.h"

#include "bitmapcache.h"
#include "reportstream.h"
#include "utf8.h"

#include "xmlstream.h"

#include <filesystem>
#include <fstream>

using namespace NReportStream;

CReportImageData::CReportImageData()
    : CReportDataItemBase(eImage), CReportVersionCtrl(eClassCode, eVersion)
{
}

CReportImageData::~CReportImageData()
{
    Release();
}

// Must run before m_sPath or m_eImageType changes, since both are needed to give back the cache
// entry. Calling it twice does no harm, as m_bCached is cleared; path and type are left to the
// caller.
void CReportImageData::Release()
{
    m_pData.clear();
    m_pData.shrink_to_fit();
    m_nDataSize = 0;
    m_pInfo = nullptr;
    m_pBits = nullptr;
    if (m_bCached && m_eImageType == eBitmapFile)
        CBitmapCache::Instance().ReleaseBitmapFile(m_sPath);
    m_bCached = 0;
}

// Needed after every change of m_pData, because both pointers lead into its buffer. Bytes without
// a valid layout are kept, but with null pointers.
void CReportImageData::SetPointers()
{
    m_nDataSize = static_cast<std::uint32_t>(m_pData.size());
    SBitmapLayout const layout = GetBitmapLayout(m_pData.data(), m_pData.size());
    m_pInfo = layout.m_bValid ? m_pData.data() + layout.m_uiInfo : nullptr;
    m_pBits = layout.m_bValid ? m_pData.data() + layout.m_uiBits : nullptr;
}

bool CReportImageData::LoadFile(CStr const& sPath)
{
    // Gives back the entry of the old path, so it comes before the new path is stored.
    Release();
    m_sPath = sPath;
    m_eImageType = eNone;
    std::error_code ec;
    std::filesystem::path const path(ToUtf8(sPath.Text()));
    // Only a regular file: a folder is no picture, and a pipe or a device named as one
    // would block the program on opening.
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream is(path, std::ios::binary);
    unsigned char aub[CBitmapCache::eFileHeaderSize];
    // A file shorter than the header fails and leaves the type eNone, though the new path stays.
    if (!is || !is.read(reinterpret_cast<char*>(aub), sizeof aub))
        return false;
    // The bytes "BM" mean a bitmap file; any other start is taken as a metafile.
    m_eImageType = aub[0] == 'B' && aub[1] == 'M' ? eBitmapFile : eMetafile;
    return true;
}

void CReportImageData::SetBitmapData(std::vector<unsigned char> bytes)
{
    Release();
    m_sPath.Clear();
    m_eImageType = eBitmapData;
    m_pData = std::move(bytes);
    SetPointers();
}

void CReportImageData::RegisterInCache()
{
    // m_bCached keeps it to one AddBitmapFile for one ReleaseBitmapFile, however often the getters
    // run.
    if (m_eImageType != eBitmapFile || m_bCached)
        return;
    CBitmapCache::Instance().AddBitmapFile(m_sPath);
    m_bCached = 1;
}

unsigned char const* CReportImageData::GetBits()
{
    if (m_eImageType != eBitmapFile)
        return m_pBits;
    RegisterInCache();
    return CBitmapCache::Instance().GetCachedBits(m_sPath);
}

std::size_t CReportImageData::GetBitsSize()
{
    // Counts from the first pixel byte to the end of the buffer: 1000 bytes with the bits at
    // offset 40 give 960.
    if (m_eImageType != eBitmapFile)
        return m_pBits ? static_cast<std::size_t>(m_pData.data() + m_pData.size() - m_pBits) : 0;
    RegisterInCache();
    return CBitmapCache::Instance().GetCachedBitsSize(m_sPath);
}

unsigned char const* CReportImageData::GetBitmapInfo()
{
    if (m_eImageType != eBitmapFile)
        return m_pInfo;
    RegisterInCache();
    return CBitmapCache::Instance().GetCachedInfo(m_sPath);
}

void CReportImageData::WriteBinary(std::ostream& os) const
{
    WriteBase(os);
    WriteStamp(os, eClassCode, eVersion);
    WriteU8(os, m_eImageType);
    if (m_eImageType == eBitmapData)
    {
        WriteU32(os, static_cast<std::uint32_t>(m_pData.size()));
        os.write(reinterpret_cast<char const*>(m_pData.data()),
                 static_cast<std::streamsize>(m_pData.size()));
    }
    else if (m_eImageType == eBitmapFile || m_eImageType == eMetafile)
        WriteText(os, m_sPath);
}

bool CReportImageData::ReadBinary(std::istream& is)
{
    Release();
    m_eImageType = eNone;
    m_sPath.Clear();
    if (!ReadBase(is) || !ReadStamp(is, m_uwReadVersion))
        return false;
    // Bodies older than eVersion have no type byte and go straight on to the byte count of bitmap
    // data.
    std::uint8_t nType = eBitmapData;
    if (m_uwReadVersion >= eVersion && !ReadU8(is, nType))
        return false;
    if (nType > eMetafile)
    {
        // Nothing tells how long the rest of such a body is.
        is.setstate(std::ios::failbit);
        return false;
    }
    m_eImageType = static_cast<EImageType>(nType);
    // Only the path is read; the file is not opened until its pixels are asked for.
    if (m_eImageType == eBitmapFile || m_eImageType == eMetafile)
        return ReadText(is, m_sPath);
    if (m_eImageType != eBitmapData)
        return true;
    std::uint32_t ulCount = 0;
    if (!ReadU32(is, ulCount))
        return false;
    // Checked before the buffer is made, so that a damaged count cannot ask for up to 4 GB.
    if (!CanHold(is, ulCount, 1))
    {
        is.setstate(std::ios::failbit);
        return false;
    }
    std::vector<unsigned char> bytes(ulCount);
    if (ulCount && !is.read(reinterpret_cast<char*>(bytes.data()), ulCount))
        return false;
    m_pData = std::move(bytes);
    SetPointers();
    return true;
}

void CReportImageData::WriteXml(CXmlStream& xml) const
{
    // Indexed by m_eImageType, so the names must keep the order of the enum. Bitmap bytes are not
    // written; such an image has an empty path and gives only its type.
    static char const* const s_apszTypes[] = {nullptr, "bitmapdata", "bitmapfile", "metafile"};
    xml.Open("image");
    if (m_eImageType > eNone && m_eImageType <= eMetafile)
        xml.Attribute("type", std::string_view(s_apszTypes[m_eImageType]));
    if (!m_sPath.IsEmpty())
        xml.Text(m_sPath);
    xml.Close();
}
