/*
 * Implements what report items share: fonts and their table of default styles, names and ids,
 * rectangles, layout links, the stored common fields, the text item, and the making of items by
 * kind. Colour, log font and character format are all built on GetEffective, which picks a style
 * entry or the record's own fields. The style table is one process-wide state that loads itself on
 * first use. When reading, ReadReportItem takes the kind, CreateReportItem constructs the object,
 * and its ReadBinary fills it. The kind therefore has to stand ahead of the body in the stream,
 * which is what WriteKind is for.
 */
#include "reportitem.h"

#include "programpath.h"
#include "reportfilewrite.h"
#include "reportgraph.h"
#include "reportheader.h"
#include "reportimage.h"
#include "reportstream.h"
#include "reporttable.h"
#include "utf8.h"
#include "winrichedit.h"

#include "xmlstream.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>
#include <unistd.h>

using namespace NReportStream;

namespace
{
wchar_t const kDefaultFace[] = L"Microsoft Sans Serif";

enum : std::uint16_t
{
    eStyleMagic = 13863,
    eStyleCount = 10
};
// The style file is a 16-byte header (magic, count, byte total, 8 filler bytes) and then ten
// blocks of 48 bytes, which gives the 480.
enum : std::uint32_t
{
    eStyleBytes = 480,
    eStyleHeaderBytes = 16
};

// The table starts with the built-in styles, so it is usable even when no style file can be read.
struct SStyleState
{
    std::array<SRptStyle, SRptFont::eStyleCount> m_aStyles = SRptFont::BuiltInStyles();
    // Set once loading has been attempted, whether or not it worked, so a missing file is not
    // looked for on each access.
    bool m_bTried = false;
    // Empty means the default place beside the program.
    std::filesystem::path m_Path;
};

// A function-local static is built on the first call, so static objects elsewhere can use fonts
// whatever the initialization order.
SStyleState& Styles()
{
    static SStyleState s;
    return s;
}
} // namespace

SRptFont::SRptFont() : m_sFace(kDefaultFace) {}

// The target keeps its own m_bUseStyle and m_nStyle. If it uses a style, assigning a face or size
// here does not change how it draws; use Assign to take over the style choice as well.
SRptFont& SRptFont::operator=(SRptFont const& other)
{
    m_sFace = other.m_sFace;
    m_nSize = other.m_nSize;
    m_nSize2 = other.m_nSize2;
    m_nEscapement = other.m_nEscapement;
    m_byRed = other.m_byRed;
    m_byGreen = other.m_byGreen;
    m_byBlue = other.m_byBlue;
    m_byEffects = other.m_byEffects;
    return *this;
}

void SRptFont::Assign(SRptFont const& other)
{
    *this = other;
    m_bUseStyle = other.m_bUseStyle;
    m_nStyle = other.m_nStyle;
}

SRptFont SRptFont::WithStyle(std::uint16_t nStyle)
{
    // Only the style choice is set; the record's own fields stay at their defaults. The result
    // must reach the caller by construction, because assigning it to an existing record would drop
    // that choice.
    SRptFont font;
    font.UseStyle(nStyle);
    return font;
}

// Does not switch off the use of a style: a record with m_bUseStyle set and a valid index goes on
// drawing with the table entry.
void SRptFont::SetFace(CStr const& sFace, int nSize, int nSize2)
{
    m_sFace = sFace;
    m_nSize = nSize;
    m_nSize2 = nSize2;
    m_byEffects |= eAutoColor;
}

SRptStyle SRptFont::GetEffective() const
{
    // An index above 9 (from a damaged file) draws with the record's own fields.
    if (m_bUseStyle && m_nStyle < eStyleCount)
    {
        // A copy, so setting the escapement below does not alter the shared table.
        SRptStyle style = StyleTable()[m_nStyle];
        // The angle comes from the record even when a style is used, so one style can serve text
        // at different angles.
        style.m_nEscapement = m_nEscapement;
        return style;
    }
    SRptStyle own;
    own.m_sFace = m_sFace;
    own.m_nSize = m_nSize;
    own.m_nSize2 = m_nSize2;
    own.m_nEscapement = m_nEscapement;
    own.m_byRed = m_byRed;
    own.m_byGreen = m_byGreen;
    own.m_byBlue = m_byBlue;
    own.m_byEffects = m_byEffects;
    return own;
}

TColorRef SRptFont::GetColor() const
{
    SRptStyle const style = GetEffective();
    return MakeRgb(style.m_byRed, style.m_byGreen, style.m_byBlue);
}

SRptLogFont SRptFont::GetLogFont(int iPixelsPerInch) const
{
    SRptStyle const style = GetEffective();
    SRptLogFont lf;
    // Sizes are in hundredths of an inch, and a negative height asks for character height rather
    // than cell height, as in Windows. Size 13 at 96 pixels per inch gives -1248 / 100 = -12,
    // truncated toward zero. The product is formed in 64 bits so that a large size cannot overflow
    // it.
    lf.m_lfHeight =
        static_cast<int>(-(static_cast<long long>(iPixelsPerInch) * style.m_nSize) / 100);
    lf.m_lfEscapement = m_nEscapement;
    lf.m_lfOrientation = m_nEscapement;
    lf.m_lfWeight = (style.m_byEffects & eBold) ? 700 : 0;
    lf.m_bItalic = (style.m_byEffects & eItalic) != 0;
    lf.m_bUnderline = (style.m_byEffects & eUnderline) != 0;
    lf.m_bStrikeOut = (style.m_byEffects & eStrikeOut) != 0;
    lf.m_sFace = style.m_sFace.Text().substr(0, eFaceBytes);
    return lf;
}

SCharFormat SRptFont::GetCharFormat() const
{
    // At 1440 units per inch the log font's height comes out in twips: size 13 gives -187, stored
    // below as 187.
    SRptLogFont const lf = GetLogFont(1440);
    SRptStyle const style = GetEffective();
    SCharFormat cf;
    // Without a face, such as built-in style 0, the character format keeps its default one.
    if (!lf.m_sFace.empty())
        cf.m_sFace = lf.m_sFace;
    cf.m_iTwips = lf.m_lfHeight < 0 ? -lf.m_lfHeight : lf.m_lfHeight;
    cf.m_fBold = lf.m_lfWeight >= 700;
    cf.m_fItalic = lf.m_bItalic;
    cf.m_fUnderline = lf.m_bUnderline;
    cf.m_fStrikeOut = lf.m_bStrikeOut;
    cf.m_fAutoColor = (style.m_byEffects & eAutoColor) != 0;
    cf.m_cr = MakeRgb(style.m_byRed, style.m_byGreen, style.m_byBlue);
    return cf;
}

void SRptFont::WriteBlock(std::ostream& os, SRptStyle const& style)
{
    char acFace[eFaceBytes] = {};
    std::string const sFace = ToAnsi(style.m_sFace.Text());
    // The buffer is zeroed beforehand, so a shorter face is padded; a longer one is cut at 32
    // bytes, and a face that fills the field has no terminator.
    std::memcpy(acFace, sFace.data(), std::min<std::size_t>(sFace.size(), eFaceBytes));
    os.write(acFace, eFaceBytes);
    WriteI32(os, style.m_nSize);
    WriteI32(os, style.m_nSize2);
    WriteI32(os, style.m_nEscapement);
    WriteU8(os, style.m_byRed);
    WriteU8(os, style.m_byGreen);
    WriteU8(os, style.m_byBlue);
    WriteU8(os, style.m_byEffects);
}

bool SRptFont::ReadBlock(std::istream& is, SRptStyle& style)
{
    char acFace[eFaceBytes];
    std::int32_t nSize = 0;
    std::int32_t nSize2 = 0;
    std::int32_t nEscapement = 0;
    // Everything is read into a local record first, so a block that is cut short leaves the
    // caller's style untouched.
    SRptStyle read;
    if (!is.read(acFace, eFaceBytes) || !ReadI32(is, nSize) || !ReadI32(is, nSize2) ||
        !ReadI32(is, nEscapement) || !ReadU8(is, read.m_byRed) || !ReadU8(is, read.m_byGreen) ||
        !ReadU8(is, read.m_byBlue) || !ReadU8(is, read.m_byEffects))
        return false;
    // When there is no zero byte, find returns the end and all 32 bytes are the face.
    std::size_t const uiLength =
        std::find(acFace, acFace + eFaceBytes, '\0') - static_cast<char const*>(acFace);
    read.m_sFace = FromAnsi(acFace, uiLength);
    read.m_nSize = nSize;
    read.m_nSize2 = nSize2;
    read.m_nEscapement = nEscapement;
    style = std::move(read);
    return true;
}

// Stores the record's own fields rather than the effective ones. The style index goes along
// separately, so the text follows the style table of the program that reads it.
void SRptFont::WriteRptFont(std::ostream& os, SRptFont const& font)
{
    SRptStyle own;
    own.m_sFace = font.m_sFace;
    own.m_nSize = font.m_nSize;
    own.m_nSize2 = font.m_nSize2;
    own.m_nEscapement = font.m_nEscapement;
    own.m_byRed = font.m_byRed;
    own.m_byGreen = font.m_byGreen;
    own.m_byBlue = font.m_byBlue;
    own.m_byEffects = font.m_byEffects;
    WriteBlock(os, own);
    WriteU8(os, font.m_bUseStyle);
    WriteU16(os, font.m_nStyle);
}

bool SRptFont::ReadRptFont(std::istream& is, SRptFont& font)
{
    SRptStyle block;
    std::uint8_t byUseStyle = 0;
    std::uint16_t uwStyle = 0;
    // All reads finish before the first assignment, so a failure leaves the font as it was. The
    // style index is not checked here; GetEffective deals with one out of range.
    if (!ReadBlock(is, block) || !ReadU8(is, byUseStyle) || !ReadU16(is, uwStyle))
        return false;
    font.m_sFace = block.m_sFace;
    font.m_nSize = block.m_nSize;
    font.m_nSize2 = block.m_nSize2;
    font.m_nEscapement = block.m_nEscapement;
    font.m_byRed = block.m_byRed;
    font.m_byGreen = block.m_byGreen;
    font.m_byBlue = block.m_byBlue;
    font.m_byEffects = block.m_byEffects;
    font.m_bUseStyle = byUseStyle;
    font.m_nStyle = uwStyle;
    return true;
}

std::array<SRptStyle, SRptFont::eStyleCount> SRptFont::BuiltInStyles()
{
    // Indexed by style number together with the effects below. Styles 2 and 5 have effects 0x21,
    // which is bold plus automatic colour; style 0 has neither a face nor a size.
    static int const anSize[eStyleCount] = {0, 13, 13, 13, 13, 16, 14, 13, 14, 13};
    static std::uint8_t const abyEffects[eStyleCount] = {0x20, 0x20, 0x21, 0x20, 0x20,
                                                         0x21, 0x20, 0x20, 0x20, 0x20};
    std::array<SRptStyle, eStyleCount> a;
    for (std::size_t ui = 0; ui < eStyleCount; ++ui)
    {
        if (ui > 0)
            a[ui].m_sFace = kDefaultFace;
        a[ui].m_nSize = anSize[ui];
        a[ui].m_byEffects = abyEffects[ui];
    }
    return a;
}

// Hands out the live table: changes made through the reference take effect at once for fonts using
// those styles, but reach the disk only through SaveStyleTable.
std::array<SRptStyle, SRptFont::eStyleCount>& SRptFont::StyleTable()
{
    SStyleState& state = Styles();
    if (!state.m_bTried)
        LoadStyleTable();
    return state.m_aStyles;
}

std::filesystem::path SRptFont::GetStyleFilePath()
{
    SStyleState const& state = Styles();
    if (!state.m_Path.empty())
        return state.m_Path;
    std::filesystem::path const program(ToUtf8(GetProgramFileSpec().GetPath().Text()));
    return program.parent_path() / "font.dta";
}

// Does not reload anything. If the table was already tried, call ResetStyleTable or LoadStyleTable
// for the new path to be read.
void SRptFont::SetStyleFilePath(std::filesystem::path const& path)
{
    Styles().m_Path = path;
}

void SRptFont::ResetStyleTable()
{
    SStyleState& state = Styles();
    state.m_aStyles = BuiltInStyles();
    state.m_bTried = false;
}

bool SRptFont::LoadStyleTable()
{
    SStyleState& state = Styles();
    // Set before any early return, so a failed attempt also counts and StyleTable does not retry.
    state.m_bTried = true;
    std::error_code ec;
    std::filesystem::path const path = GetStyleFilePath();
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream is(path, std::ios::binary);
    std::uint16_t uwMagic = 0;
    std::uint16_t uwCount = 0;
    std::uint32_t ulBytes = 0;
    char acSkip[8];
    if (!ReadU16(is, uwMagic) || !ReadU16(is, uwCount) || !ReadU32(is, ulBytes) ||
        !is.read(acSkip, sizeof acSkip) || uwMagic != eStyleMagic || uwCount != eStyleCount ||
        ulBytes != eStyleBytes)
        return false;
    // Replaces the table in use only after all ten blocks have been read, so a truncated file
    // cannot leave a mix of old and new styles.
    std::array<SRptStyle, eStyleCount> a;
    for (SRptStyle& style : a)
        if (!ReadBlock(is, style))
            return false;
    state.m_aStyles = std::move(a);
    return true;
}

bool SRptFont::SaveStyleTable()
{
    std::filesystem::path const path = GetStyleFilePath();
    // The temporary file sits in the same folder so that the rename stays within one file system;
    // the process id keeps two running programs from writing to the same one.
    std::filesystem::path temp = path;
    temp += ".tmp" + std::to_string(::getpid());
    // Goes through StyleTable so that a table not yet loaded is read from the old file before that
    // file is replaced.
    std::array<SRptStyle, eStyleCount> const& a = StyleTable();
    {
        std::ofstream os(temp, std::ios::binary | std::ios::trunc);
        WriteU16(os, eStyleMagic);
        WriteU16(os, eStyleCount);
        WriteU32(os, eStyleBytes);
        char const acZero[8] = {};
        os.write(acZero, sizeof acZero);
        for (SRptStyle const& style : a)
            WriteBlock(os, style);
        os.flush();
        // A failed open or a full disk shows here after the flush. The temporary file is dropped
        // and the old style file stays as it was.
        if (!os.good())
        {
            os.close();
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    // On the disk before it replaces the old table, or a crash could leave a cut one.
    std::error_code ec;
    if (SyncFile(temp) != 0)
    {
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec)
    {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

std::uint32_t CReportItemIdentity::ms_ulCount = 0;

void CReportItemIdentity::Reset()
{
    ms_ulCount = 0;
}

// The first item is named "1" with id 0x10000, the second "2" with id 0x20001. For the first 65536
// items the 0x7FFF mask keeps the top bit clear, so an id stays non-negative when a link slot
// stores it as signed.
void CReportItemIdentity::Next(CStr& sName, std::uint32_t& ulId)
{
    std::uint32_t const ulSerial = ms_ulCount + 1;
    sName = std::to_wstring(ulSerial);
    ulId = ((ulSerial & 0x7FFF) << 16) + ms_ulCount;
    ++ms_ulCount;
}

// Each construction uses up a serial number, including items about to be read from a file, whose
// name and id ReadBase then replaces.
CReportDataItemBase::CReportDataItemBase(EKind eKind) : m_eKind(eKind)
{
    CReportItemIdentity::Next(m_sName, m_uId);
    ResetLinks();
}

void CReportDataItemBase::SetRect(SRect const& rc, bool bNotify)
{
    if (rc == m_rcRect)
        return;
    m_rcRect = rc;
    if (bNotify)
        NotifyViews(eHintRectReplaced);
}

void CReportDataItemBase::MoveTo(int x, int y, bool bNotify)
{
    if (x == m_rcRect.m_left && y == m_rcRect.m_top)
        return;
    // The plain difference of the edges, one less than GetWidth, so that adding it to x gives the
    // inclusive right edge again: 10 to 109 moved to 50 becomes 50 to 149.
    int const nWidth = m_rcRect.m_right - m_rcRect.m_left;
    int const nHeight = m_rcRect.m_bottom - m_rcRect.m_top;
    m_rcRect = {x, y, x + nWidth, y + nHeight};
    if (bNotify)
        NotifyViews(eHintMoved);
}

void CReportDataItemBase::SetSize(int nWidth, int nHeight, bool bNotify)
{
    if (nWidth == GetWidth() && nHeight == GetHeight())
        return;
    // Right and bottom are inclusive: width 100 at left 10 ends at 109, and a size of 0 puts the
    // edge one before the start.
    m_rcRect.m_right = m_rcRect.m_left + nWidth - 1;
    m_rcRect.m_bottom = m_rcRect.m_top + nHeight - 1;
    if (bNotify)
        NotifyViews(eHintResized);
}

void CReportDataItemBase::PutIntoSheet(CXlsSheetWriter& /*sheet*/, int /*iRow*/, int /*iCol*/,
                                       int& iRows, int& iCols) const
{
    iRows = 0;
    iCols = 0;
}

void CReportDataItemBase::WriteXml(CXmlStream& /*xml*/) const {}

void CReportDataItemBase::ResetLinks()
{
    m_nLinkMode1 = eLinkFree;
    m_nLinkMode2 = eLinkFree;
    // A negative id marks a free slot. Slots of other items that name this one are not touched.
    m_anLinkId.fill(-1);
    m_anLinkValue.fill(0);
    for (CStr& s : m_asLinkName)
        s.Clear();
    NotifyViews(eHintLinksChanged);
}

// Ties this item to pOther through slot 0, replacing any earlier link there, and leaves a back
// reference in the other's slot 1. Ids and names are used rather than pointers, so the links can
// be stored in the file.
void CReportDataItemBase::LinkTo(CReportDataItemBase* pOther, int nValue)
{
    if (!pOther || pOther == this)
        return;
    bool const bOtherLinked = pOther->m_anLinkId[0] >= 0 || pOther->m_anLinkId[1] >= 0;
    // Refuses a direct loop: once B is linked to A, A.LinkTo(B) finds its own id in B's slot 0 and
    // does nothing.
    if (bOtherLinked && static_cast<std::uint32_t>(pOther->m_anLinkId[0]) == m_uId)
        return;
    m_nLinkMode1 = eLinkToSlot0;
    m_anLinkId[0] = static_cast<std::int32_t>(pOther->m_uId);
    m_anLinkValue[0] = nValue;
    m_asLinkName[0] = pOther->m_sName;
    // The first item to link keeps the back reference; later ones linking to the same item set
    // only their own slot 0.
    if (pOther->m_anLinkId[1] < 0)
    {
        pOther->m_anLinkId[1] = static_cast<std::int32_t>(m_uId);
        pOther->m_asLinkName[1] = m_sName;
    }
    NotifyViews(eHintLinksChanged);
}

// Back references count too, so an item that another one is linked to is not free of links.
bool CReportDataItemBase::HasNoLinks() const
{
    return std::all_of(m_anLinkId.begin(), m_anLinkId.end(), [](std::int32_t n) { return n < 0; });
}

void CReportDataItemBase::SetEditable(bool bOn)
{
    if (bOn)
        m_byFlags |= eFlagEditable;
    else
        m_byFlags &= static_cast<std::uint8_t>(~eFlagEditable);
}

void CReportDataItemBase::WriteBase(std::ostream& os) const
{
    WriteStamp(os, eBaseFirst, eBaseSecond);
    WriteText(os, m_sName);
    WriteI32(os, m_rcRect.m_left);
    WriteI32(os, m_rcRect.m_top);
    WriteI32(os, m_rcRect.m_right);
    WriteI32(os, m_rcRect.m_bottom);
    WriteU8(os, m_byFlags);
    WriteU32(os, m_uId);
    WriteI32(os, m_nLinkMode1);
    for (std::size_t ui = 0; ui < 4; ++ui)
    {
        WriteI32(os, m_anLinkId[ui]);
        WriteI32(os, m_anLinkValue[ui]);
        WriteText(os, m_asLinkName[ui]);
    }
}

// The order must match WriteBase field for field. A failure leaves the fields read so far in
// place, so the item should then be discarded, as ReadReportItem does.
bool CReportDataItemBase::ReadBase(std::istream& is)
{
    if (!ReadStamp(is, m_uwBaseReadVersion) || !ReadText(is, m_sName) ||
        !ReadI32(is, m_rcRect.m_left) || !ReadI32(is, m_rcRect.m_top) ||
        !ReadI32(is, m_rcRect.m_right) || !ReadI32(is, m_rcRect.m_bottom) ||
        !ReadU8(is, m_byFlags) || !ReadU32(is, m_uId) || !ReadI32(is, m_nLinkMode1))
        return false;
    for (std::size_t ui = 0; ui < 4; ++ui)
        if (!ReadI32(is, m_anLinkId[ui]) || !ReadI32(is, m_anLinkValue[ui]) ||
            !ReadText(is, m_asLinkName[ui]))
            return false;
    return true;
}

void CReportDataItemBase::WriteKind(std::ostream& os) const
{
    WriteU32(os, static_cast<std::uint32_t>(m_eKind));
}

CReportTextData::CReportTextData()
    : CReportDataItemBase(eText), CReportVersionCtrl(eClassCode, eVersion)
{
    ResetStyle();
}

// Resets the look but not the text. On a new item the style byte ends as 0x0C, both scroll bits
// with left alignment, and the font uses style 1.
void CReportTextData::ResetStyle()
{
    m_bPlainText = 1;
    m_Font.UseStyle(1);
    SetAlignment(0);
    SetStyleBit(eAutoVScroll, true);
    SetStyleBit(eAutoHScroll, true);
    SetStyleBit(eAutoHeight, false);
    SetStyleBit(eReadOnly, false);
    SetStyleBit(eUniformFormat, false);
}

void CReportTextData::SetText(CStr const& sText)
{
    m_bPlainText = 1;
    m_sText = sText;
    NotifyViews(eHintText);
}

void CReportTextData::SetFont(SRptFont const& font)
{
    // Assign rather than =, which would lose the caller's choice of style.
    m_Font.Assign(font);
    NotifyViews(eHintFont);
}

void CReportTextData::SetAlignment(std::uint8_t by)
{
    m_byStyle = static_cast<std::uint8_t>((m_byStyle & ~eAlignMask) | (by & eAlignMask));
    NotifyViews(eHintAlign);
}

void CReportTextData::SetStyleBit(std::uint8_t byBit, bool bOn)
{
    if (bOn)
        m_byStyle |= byBit;
    else
        m_byStyle &= static_cast<std::uint8_t>(~byBit);
    NotifyViews(eHintStyle);
}

// Sets the height for n lines from the font record's own size, even when a style is in use. Size
// 13 gives a factor of about 1.40, so one line takes 1.40 * 13 + 8, about 26.2, and three lines
// come to 79 after rounding.
void CReportTextData::SetLineCount(int n)
{
    // Through unsigned, a negative size becomes a huge one; for one or more lines the result then
    // passes the 1e9 limit below and the height becomes 0.
    double const s = static_cast<double>(static_cast<std::uint32_t>(m_Font.m_nSize));
    double const f = s > 15 ? 1.25 : 0.0313 * s * s - 0.0008 * s * s * s - 0.42 * s + 3.3289;
    double const dHeight = (f * s + 8) * n + 0.5;
    // A damaged size would overflow the conversion.
    int const nHeight =
        std::isfinite(dHeight) && std::fabs(dHeight) < 1e9 ? static_cast<int>(dHeight) : 0;
    SetSize(GetWidth(), nHeight, true);
}

void CReportTextData::WriteBinary(std::ostream& os) const
{
    WriteBase(os);
    WriteStamp(os, m_uwCode, m_uwVersion);
    WriteU8(os, m_byStyle);
    WriteU32(os, m_bPlainText);
    WriteText(os, m_sText);
    SRptFont::WriteRptFont(os, m_Font);
}

bool CReportTextData::ReadBinary(std::istream& is)
{
    // The chain stops at the first failed read, and its order must match WriteBinary.
    return ReadBase(is) && ReadStamp(is, m_uwReadVersion) && ReadU8(is, m_byStyle) &&
           ReadU32(is, m_bPlainText) && ReadText(is, m_sText) && SRptFont::ReadRptFont(is, m_Font);
}

void CReportTextData::WriteXml(CXmlStream& xml) const
{
    xml.Element("text", m_sText);
}

// Works in two passes: a quick one for pure ASCII and, at the first character from 0x80 up, a
// fresh start over the whole text. Markup characters such as & and < pass through unchanged.
std::string ToXmlText(CStr const& s)
{
    // Most texts of a report are ASCII, whose UTF-8 is their own bytes: no wide copy.
    std::wstring const& sWide = s.Text();
    // Filled with spaces beforehand, so a control character that the loop skips is already
    // replaced.
    std::string sAscii(sWide.size(), ' ');
    std::size_t ui = 0;
    for (; ui < sWide.size(); ++ui)
    {
        auto const u = static_cast<std::uint32_t>(sWide[ui]);
        if (u >= 0x80)
            break;
        if (u >= 0x20 || u == 0x9 || u == 0xA || u == 0xD)
            sAscii[ui] = static_cast<char>(u);
    }
    if (ui == sWide.size())
        return sAscii;
    std::wstring w = sWide;
    for (wchar_t& c : w)
    {
        auto const u = static_cast<std::uint32_t>(c);
        // Excludes surrogates, 0xFFFE and 0xFFFF as well as control characters. Each one becomes a
        // single space, so the number of characters stays the same.
        bool const bAllowed = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) ||
                              (u >= 0xE000 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0x10FFFF);
        if (!bAllowed)
            c = L' ';
    }
    return ToUtf8(w);
}

// A new kind needs a case here and, if it is numbered above eHeader, a higher limit in
// ReadReportItem.
std::unique_ptr<CReportDataItemBase> CreateReportItem(int eKind)
{
    switch (eKind)
    {
    case CReportDataItemBase::eText:
        return std::make_unique<CReportTextData>();
    case CReportDataItemBase::eTable:
        return std::make_unique<CReportTableData>();
    case CReportDataItemBase::eGraph:
        return std::make_unique<CReportGraphData>();
    case CReportDataItemBase::eImage:
        return std::make_unique<CReportImageData>();
    case CReportDataItemBase::eHeader:
        return std::make_unique<CReportHeaderData>();
    default:
        return nullptr;
    }
}

std::unique_ptr<CReportDataItemBase> ReadReportItem(std::istream& is)
{
    std::uint32_t ulKind = 0;
    // Checked while still unsigned, so a damaged value such as 0xFFFFFFFF is turned away before
    // the cast to int.
    if (!ReadU32(is, ulKind) || ulKind > CReportDataItemBase::eHeader)
        return nullptr;
    std::unique_ptr<CReportDataItemBase> pItem = CreateReportItem(static_cast<int>(ulKind));
    // A half-read item is destroyed here, and the stream stays wherever reading stopped, so a
    // caller cannot simply go on to the next item.
    if (!pItem || !pItem->ReadBinary(is))
        return nullptr;
    return pItem;
}
