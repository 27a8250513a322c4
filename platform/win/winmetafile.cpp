// The enhanced metafiles that ship beside the program: a header, bitmaps stretched onto the
// picture (EMR_STRETCHDIBITS, uncompressed 24 or 32 bits, copied as they are) and the end
// record. Other records are passed over. Coordinates are pixels from the header's bounds;
// what no bitmap covers is transparent. EncodeEnhancedMetafile writes a picture in the same form.
#include "winpicture.h"

#include "emfwriting.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace
{
constexpr std::uint32_t s_uHeader = 1;
constexpr std::uint32_t s_uEof = 14;
constexpr std::uint32_t s_uStretchDIBits = 81;
constexpr std::uint32_t s_uSignature = 0x464D4520; // " EMF"
constexpr std::uint32_t s_uSrcCopy = 0x00CC0020;
constexpr std::size_t s_nHeaderSize = 88;
constexpr std::size_t s_nStretchSize = 80;
constexpr std::size_t s_nBitmapInfoSize = 40;
// Larger pictures are taken for damage rather than drawn.
constexpr std::int64_t s_llMaxPixels = 16 * 1024 * 1024;

class CReader
{
public:
    explicit CReader(std::string_view bytes) : m_bytes(bytes) {}

    std::optional<std::uint32_t> U32(std::size_t n) const
    {
        if (n > m_bytes.size() || m_bytes.size() - n < 4)
            return std::nullopt;
        std::uint32_t u = 0;
        for (std::size_t i = 0; i < 4; ++i)
            u |= std::uint32_t(static_cast<unsigned char>(m_bytes[n + i])) << (8 * i);
        return u;
    }
    std::int32_t I32(std::size_t n) const { return static_cast<std::int32_t>(U32(n).value_or(0)); }
    std::uint16_t U16(std::size_t n) const
    {
        return n + 2 <= m_bytes.size()
                   ? static_cast<std::uint16_t>(static_cast<unsigned char>(m_bytes[n]) |
                                                static_cast<unsigned char>(m_bytes[n + 1]) << 8)
                   : 0;
    }
    unsigned char Byte(std::size_t n) const { return static_cast<unsigned char>(m_bytes[n]); }

private:
    std::string_view m_bytes;
};

// One EMR_STRETCHDIBITS record at nAt, nSize bytes long, onto the picture whose top left
// lies at (iLeft, iTop); false when the record is damaged.
bool StretchBits(CReader const& r, std::size_t nAt, std::size_t nSize, int iLeft, int iTop,
                 SPicture& picture)
{
    if (nSize < s_nStretchSize)
        return false;
    std::int64_t const xDest = r.I32(nAt + 24), yDest = r.I32(nAt + 28);
    std::int64_t const xSrc = r.I32(nAt + 32), ySrc = r.I32(nAt + 36);
    std::int64_t const cxSrc = r.I32(nAt + 40), cySrc = r.I32(nAt + 44);
    std::uint32_t const uOffBmi = *r.U32(nAt + 48), uCbBmi = *r.U32(nAt + 52);
    std::uint32_t const uOffBits = *r.U32(nAt + 56), uCbBits = *r.U32(nAt + 60);
    std::uint32_t const uUsage = *r.U32(nAt + 64), uRop = *r.U32(nAt + 68);
    std::int64_t const cxDest = r.I32(nAt + 72), cyDest = r.I32(nAt + 76);
    if (uCbBmi < s_nBitmapInfoSize || uOffBmi > nSize || nSize - uOffBmi < uCbBmi ||
        uOffBits > nSize || nSize - uOffBits < uCbBits)
        return false;
    std::size_t const nBmi = nAt + uOffBmi;
    std::int64_t const iWidth = r.I32(nBmi + 4), iHeight = r.I32(nBmi + 8);
    std::uint16_t const uBits = r.U16(nBmi + 14);
    std::uint32_t const uCompression = *r.U32(nBmi + 16);
    // Only what is drawn as it is; a bitmap of another kind is passed over.
    if (uUsage != 0 || uRop != s_uSrcCopy || uCompression != 0 || (uBits != 24 && uBits != 32) ||
        cxDest <= 0 || cyDest <= 0 || cxSrc <= 0 || cySrc <= 0)
        return true;
    std::int64_t const iRows = iHeight < 0 ? -iHeight : iHeight;
    std::int64_t const llStride = (iWidth * uBits + 31) / 32 * 4;
    if (iWidth <= 0 || iRows == 0 || iWidth * iRows > s_llMaxPixels ||
        llStride * iRows > std::int64_t(uCbBits) || xSrc < 0 || ySrc < 0 || xSrc + cxSrc > iWidth ||
        ySrc + cySrc > iRows)
        return false;
    std::size_t const nBits = nAt + uOffBits;
    std::size_t const nPixel = uBits / 8;
    for (std::int64_t j = 0; j < cyDest; ++j)
    {
        std::int64_t const y = yDest - iTop + j;
        if (y < 0 || y >= picture.m_iHeight)
            continue;
        // A bottom-up bitmap keeps its lowest row first, and its source rectangle is
        // counted from that row too.
        std::int64_t const iVisual = j * cySrc / cyDest;
        std::int64_t const iRow = iHeight > 0 ? ySrc + cySrc - 1 - iVisual : ySrc + iVisual;
        for (std::int64_t i = 0; i < cxDest; ++i)
        {
            std::int64_t const x = xDest - iLeft + i;
            if (x < 0 || x >= picture.m_iWidth)
                continue;
            std::size_t const n = nBits + static_cast<std::size_t>(iRow * llStride) +
                                  static_cast<std::size_t>(xSrc + i * cxSrc / cxDest) * nPixel;
            picture.m_pixels[static_cast<std::size_t>(y * picture.m_iWidth + x)] =
                0xFF000000u | std::uint32_t(r.Byte(n + 2)) << 16 |
                std::uint32_t(r.Byte(n + 1)) << 8 | r.Byte(n);
        }
    }
    return true;
}
} // namespace

bool IsEnhancedMetafile(std::string_view bytes)
{
    CReader const r(bytes);
    return r.U32(0) == s_uHeader && r.U32(40) == s_uSignature;
}

bool DecodeEnhancedMetafile(std::string_view bytes, SPicture& picture)
{
    CReader const r(bytes);
    std::optional<std::uint32_t> const uHeaderSize = r.U32(4);
    if (!IsEnhancedMetafile(bytes) || !uHeaderSize || *uHeaderSize < s_nHeaderSize ||
        *uHeaderSize > bytes.size())
        return false;
    int const iLeft = r.I32(8), iTop = r.I32(12);
    std::int64_t const llWidth = std::int64_t(r.I32(16)) - iLeft + 1;
    std::int64_t const llHeight = std::int64_t(r.I32(20)) - iTop + 1;
    if (llWidth <= 0 || llHeight <= 0 || llWidth * llHeight > s_llMaxPixels)
        return false;
    SPicture out;
    out.m_iWidth = static_cast<int>(llWidth);
    out.m_iHeight = static_cast<int>(llHeight);
    out.m_pixels.assign(static_cast<std::size_t>(llWidth * llHeight), 0);
    for (std::size_t nAt = *uHeaderSize;;)
    {
        std::optional<std::uint32_t> const uType = r.U32(nAt), uSize = r.U32(nAt + 4);
        if (!uType || !uSize || *uSize < 8 || *uSize % 4 != 0 || *uSize > bytes.size() - nAt)
            return false; // the end record is missing or a record does not fit
        if (*uType == s_uEof)
            break;
        if (*uType == s_uStretchDIBits && !StretchBits(r, nAt, *uSize, iLeft, iTop, out))
            return false;
        nAt += *uSize;
    }
    picture = std::move(out);
    return true;
}

namespace NEmfWriting
{
void PutU32(std::string& s, std::uint32_t u)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void SetU32(std::string& s, std::size_t n, std::uint32_t u)
{
    for (std::size_t i = 0; i < 4; ++i)
        s[n + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::string Header(std::int32_t w, std::int32_t h, std::int32_t iFrameWidth,
                   std::int32_t iFrameHeight, std::uint32_t uRecords, std::uint32_t uHandles,
                   std::array<std::int32_t, 4> const& device, std::wstring const& sDescription)
{
    // Bounds in pixels and the frame, both inclusive.
    std::string out;
    PutU32(out, s_uHeader);
    PutU32(out, 0); // its size, below
    for (std::int32_t i : {0, 0, w - 1, h - 1, 0, 0, iFrameWidth - 1, iFrameHeight - 1})
        PutU32(out, static_cast<std::uint32_t>(i));
    PutU32(out, s_uSignature);
    PutU32(out, 0x10000);
    PutU32(out, 0); // the file's size, End sets it
    PutU32(out, uRecords);
    PutU32(out, uHandles); // with the reserved field's 0
    std::u16string sText;
    for (wchar_t c : sDescription)
        sText.push_back(static_cast<char16_t>(c));
    sText.append(2, u'\0');
    PutU32(out, static_cast<std::uint32_t>(sText.size()));
    PutU32(out, static_cast<std::uint32_t>(s_nHeaderSize));
    PutU32(out, 0); // no palette
    for (std::int32_t i : device)
        PutU32(out, static_cast<std::uint32_t>(i));
    for (char16_t c : sText)
    {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    while (out.size() % 4 != 0)
        out.push_back(0);
    SetU32(out, 4, static_cast<std::uint32_t>(out.size()));
    return out;
}

void End(std::string& out)
{
    for (std::uint32_t u : {s_uEof, 20u, 0u, 16u, 20u})
        PutU32(out, u);
    SetU32(out, 48, static_cast<std::uint32_t>(out.size()));
}
} // namespace NEmfWriting

namespace
{
using NEmfWriting::PutU32;

void PutI32(std::string& s, std::int32_t i)
{
    PutU32(s, static_cast<std::uint32_t>(i));
}
} // namespace

std::string EncodeEnhancedMetafile(SPicture const& picture, int iFrameWidth, int iFrameHeight,
                                   std::wstring const& sDescription)
{
    std::int32_t const w = std::max(1, picture.m_iWidth);
    std::int32_t const h = std::max(1, picture.m_iHeight);
    // The reference device as the frame gives it; three records: header, bitmap, end.
    std::string out = NEmfWriting::Header(
        w, h, iFrameWidth, iFrameHeight, 3, 1,
        {w, h, std::max(1, iFrameWidth / 100), std::max(1, iFrameHeight / 100)}, sDescription);

    // The drawing as one bottom-up 32-bit bitmap.
    std::uint32_t const uBits = static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(h) * 4;
    PutU32(out, s_uStretchDIBits);
    PutU32(out, static_cast<std::uint32_t>(s_nStretchSize + s_nBitmapInfoSize) + uBits);
    for (std::int32_t i : {0, 0, w - 1, h - 1, 0, 0, 0, 0, w, h})
        PutI32(out, i);
    PutU32(out, static_cast<std::uint32_t>(s_nStretchSize));
    PutU32(out, static_cast<std::uint32_t>(s_nBitmapInfoSize));
    PutU32(out, static_cast<std::uint32_t>(s_nStretchSize + s_nBitmapInfoSize));
    PutU32(out, uBits);
    PutU32(out, 0); // colours as RGB
    PutU32(out, s_uSrcCopy);
    PutI32(out, w);
    PutI32(out, h);
    PutU32(out, static_cast<std::uint32_t>(s_nBitmapInfoSize));
    PutI32(out, w);
    PutI32(out, h);
    PutU32(out, 1 | (32u << 16)); // one plane, 32 bits
    PutU32(out, 0);               // uncompressed
    PutU32(out, uBits);
    for (int i = 0; i < 4; ++i)
        PutU32(out, 0);
    for (std::int32_t y = h - 1; y >= 0; --y)
        for (std::int32_t x = 0; x < w; ++x)
        {
            bool const bInside = x < picture.m_iWidth && y < picture.m_iHeight;
            std::uint32_t const u =
                bInside ? picture.m_pixels[static_cast<std::size_t>(y * picture.m_iWidth + x)]
                        : 0xFFFFFFFFu;
            PutU32(out, u);
        }

    NEmfWriting::End(out);
    return out;
}
