// The enhanced-metafile player of the window layer: a metafile's records checked once when
// it is read and played into any device context, stretched from its frame onto a
// rectangle. It plays the header, objects (pens, brushes, fonts, the stock ones), state
// (colours, background, text alignment, save and restore, clipping), lines, polygons,
// rectangles, ellipses, texts, bitmaps and the mapping records; other records are passed
// over by their size. Reading stops at the first damaged record: what lies before it plays.
//
// StretchDIBits draws a device-independent bitmap (uncompressed, 24 or 32 bits a pixel)
// stretched onto a rectangle.
#pragma once

#include "windc.h"
#include "winpicture.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CEnhMetafile
{
public:
    // Files larger than this are not taken for pictures.
    static constexpr std::uintmax_t s_uMaxFileBytes = 64u * 1024 * 1024;

    // Null when the bytes do not begin with a metafile header.
    static std::shared_ptr<CEnhMetafile> FromBytes(std::string bytes);
    // A regular file below the size limit, else null.
    static std::shared_ptr<CEnhMetafile> ReadFile(std::filesystem::path const& path);

    // The picture's frame in the reference device's pixels.
    SRect GetFrame() const { return m_rcFrame; }
    // The records that passed the checks (the header first).
    std::size_t RecordCount() const { return m_records.size(); }
    // Plays into the rectangle (right and bottom outside).
    void Play(IDeviceContext& dc, SRect const& rc) const;

private:
    struct SRecord
    {
        std::uint32_t m_uType;
        std::size_t m_nAt;
        std::size_t m_nSize;
    };
    std::string m_bytes;
    std::vector<SRecord> m_records;
    SRect m_rcFrame;
};

// A BITMAPINFOHEADER with its colour bits into a picture; false for any other kind.
bool DecodeDib(std::string_view info, std::string_view bits, SPicture& picture);
// The picture stretched onto the rectangle (right and bottom outside).
void StretchDIBits(IDeviceContext& dc, SRect const& rcDest, SPicture const& picture);
