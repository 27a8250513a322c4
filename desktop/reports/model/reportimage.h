// The image item (kind 3): a picture in a report, either the bytes of a bitmap file carried
// in the report (the logo of a header) or a bitmap or metafile named by path. Bitmap files
// named by path are drawn from the process-wide bitmap cache (bitmapcache.h), which the
// item registers with on first use and releases when it lets go of the path.
//
// Image item body: common fields; u16 0x1D05, u16 18; u8 type; then
//
//   type 1   u32 byte count, the bitmap file's bytes
//   type 2/3 text path
//   type 0   nothing
//
// Before version 18 there is no type byte: the body is always type 1.
#pragma once

#include "reportitem.h"

#include <cstdint>
#include <vector>

class CReportImageData : public CReportDataItemBase, public CReportVersionCtrl
{
public:
    enum : std::uint16_t
    {
        eClassCode = 0x1D05,
        eVersion = 18
    };
    enum EImageType : std::uint8_t
    {
        eNone = 0,
        eBitmapData = 1,
        eBitmapFile = 2,
        eMetafile = 3
    };

    CReportImageData();
    ~CReportImageData() override;

    // Type 2 for a file that begins with "BM", 3 for any other readable file; false and
    // type 0 when its first 14 bytes cannot be read. The bytes are not kept here.
    bool LoadFile(CStr const& sPath);
    // Type 1 with these bytes of a bitmap file. Bytes that do not hold a bitmap are kept
    // (and written back) but draw nothing.
    void SetBitmapData(std::vector<unsigned char> bytes);

    // Null when there is nothing to draw.
    unsigned char const* GetBits();
    unsigned char const* GetBitmapInfo();
    // The bytes from GetBits to the end of the picture's data.
    std::size_t GetBitsSize();

    EImageType GetImageType() const { return m_eImageType; }
    CStr const& GetPath() const { return m_sPath; }
    std::vector<unsigned char> const& GetData() const { return m_pData; }

    void WriteBinary(std::ostream& os) const override;
    bool ReadBinary(std::istream& is) override;
    void WriteXml(CXmlStream& xml) const override;
    virtual void ImageHook(int, int) {}

    EImageType m_eImageType = eNone;
    CStr m_sPath;
    std::uint32_t m_nDataSize = 0;
    std::vector<unsigned char> m_pData;
    unsigned char const* m_pInfo = nullptr;
    unsigned char const* m_pBits = nullptr;
    std::uint8_t m_bCached = 0;

private:
    // Frees the bytes and lets go of the cache entry.
    void Release();
    void SetPointers();
    void RegisterInCache();
};
