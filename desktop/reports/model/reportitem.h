// The report items: CReportDataItemBase holds what every piece of a report has (kind, name,
// rectangle in hundredths of an inch with inclusive right and bottom edges, id, four link
// slots for layout, flags); CReportTextData is the text item; SRptFont is the font record
// of report text with the program-wide table of ten default styles, kept in the style file
// "font.dta" beside the program. Items are made by CreateReportItem and owned by the list
// they are put in (a report type or a header).
//
// Stored common fields (WriteBase), at the start of every item body:
//
//   u16 1, u16 0x1D01     stamp
//   text                  name
//   i32 x 4               left, top, right, bottom
//   u8                    flags
//   u32                   id
//   i32                   link mode 1 (link mode 2 is not stored)
//   4 x (i32, i32, text)  link slots: id, value, name
//
// Stored font block (48 bytes; the style file holds ten of them):
//
//   0  32  face, ANSI code page, zero-padded, unterminated at 32 characters
//   32 i32 size    36 i32 second size    40 i32 escapement
//   44 u8 red      45 u8 green    46 u8 blue    47 u8 effects
//
// A stored font in the report file (WriteRptFont) is the block, then u8 use-style and
// u16 style index.
//
// Text item body: common fields; u16 0x1D03, u16 16; u8 style; u32 plain-text flag; text;
// stored font.
#pragma once

#include "cstr.h"
#include "datasetcolumn.h"
#include "reportlink.h"
#include "winbase.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>

class CXmlStream;
class CXlsSheetWriter;

class CNamedObject
{
public:
    CNamedObject() = default;
    explicit CNamedObject(CStr const& sName) : m_sName(sName) {}
    virtual ~CNamedObject() = default;
    CStr const& GetName() const { return m_sName; }
    void SetName(CStr const& sName) { m_sName = sName; }

    CStr m_sName;
};

// One entry of the default style table: a font without the style fields.
struct SRptStyle
{
    CStr m_sFace;
    int m_nSize = 0;
    int m_nSize2 = 0;
    int m_nEscapement = 0;
    std::uint8_t m_byRed = 0;
    std::uint8_t m_byGreen = 0;
    std::uint8_t m_byBlue = 0;
    std::uint8_t m_byEffects = 0x20;
};

// The font description a port draws with (in place of the window system's own).
struct SRptLogFont
{
    int m_lfHeight = 0;
    int m_lfWidth = 0;
    int m_lfEscapement = 0;
    int m_lfOrientation = 0;
    int m_lfWeight = 0;
    bool m_bItalic = false;
    bool m_bUnderline = false;
    bool m_bStrikeOut = false;
    std::wstring m_sFace; // at most 32 characters
};

struct SCharFormat;

struct SRptFont
{
    enum : std::uint8_t
    {
        eBold = 0x01,
        eItalic = 0x02,
        eUnderline = 0x04,
        eStrikeOut = 0x08,
        eProtected = 0x10,
        eAutoColor = 0x20
    };
    enum : std::size_t
    {
        eStyleCount = 10,
        eBlockBytes = 48,
        eFaceBytes = 32,
        eStoredBytes = 51 // the block, use-style, style index
    };

    SRptFont();
    SRptFont(SRptFont const& other) = default;
    // Copies face, size, second size, escapement, colour and effects, not the style fields
    // (a copy made by construction, and Assign, take everything).
    SRptFont& operator=(SRptFont const& other);
    void Assign(SRptFont const& other);
    // A font record using the given default style.
    static SRptFont WithStyle(std::uint16_t nStyle);

    void SetFace(CStr const& sFace, int nSize, int nSize2);
    void UseStyle(std::uint16_t nStyle)
    {
        m_bUseStyle = 1;
        m_nStyle = nStyle;
    }
    // The fields drawing uses: the style entry when the record uses a style with an index
    // 0 to 9, else its own.
    SRptStyle GetEffective() const;
    TColorRef GetColor() const;
    // Height for a device of iPixelsPerInch vertical pixels per inch.
    SRptLogFont GetLogFont(int iPixelsPerInch) const;
    // The rich-edit control's character format of the effective fields (height in twips).
    SCharFormat GetCharFormat() const;

    // The stored form in the report file.
    static void WriteRptFont(std::ostream& os, SRptFont const& font);
    static bool ReadRptFont(std::istream& is, SRptFont& font);
    // The 48-byte block alone.
    static void WriteBlock(std::ostream& os, SRptStyle const& style);
    static bool ReadBlock(std::istream& is, SRptStyle& style);

    // The program-wide style table, loaded from the style file on first use.
    static std::array<SRptStyle, eStyleCount>& StyleTable();
    static std::array<SRptStyle, eStyleCount> BuiltInStyles();
    // Reads the style file; on any failure the table in use stays. False when not loaded.
    static bool LoadStyleTable();
    // Writes the style file through a temporary file and a rename.
    static bool SaveStyleTable();
    // The style file: "font.dta" in the program's folder unless a test moved it.
    static std::filesystem::path GetStyleFilePath();
    static void SetStyleFilePath(std::filesystem::path const& path);
    // Back to the built-in table, with loading to be tried again (for tests).
    static void ResetStyleTable();

    CStr m_sFace;
    int m_nSize = 13;
    int m_nSize2 = 0;
    int m_nEscapement = 0;
    std::uint8_t m_byRed = 0;
    std::uint8_t m_byGreen = 0;
    std::uint8_t m_byBlue = 0;
    std::uint8_t m_byEffects = eAutoColor;
    std::uint8_t m_bUseStyle = 1;
    std::uint16_t m_nStyle = 0;
};

class CReportDataItemBase;

// Where new items take their names and ids: the n-th item made since the last Reset (n from
// 0) is named with the decimal text of n + 1 and gets the id ((n + 1) AND 0x7FFF) << 16
// plus n. Tests reset it to compare bytes.
class CReportItemIdentity
{
public:
    static void Reset();
    static void Next(CStr& sName, std::uint32_t& ulId);

private:
    static std::uint32_t ms_ulCount;
};

class CReportDataItemBase : public CLinkBase<CReportDataItemBase>, public CNamedObject
{
public:
    enum EKind : int
    {
        eText = 0,
        eTable = 1,
        eGraph = 2,
        eImage = 3,
        eHeader = 4
    };
    enum : std::uint16_t
    {
        eBaseFirst = 1,
        eBaseSecond = 0x1D01
    };
    enum : std::uint8_t
    {
        eFlagEditable = 0x08,
        eDefaultFlags = 0x0B // bits 0, 1 and 3
    };
    enum : int
    {
        eLinkFree = 4,
        eLinkToSlot0 = 1,
        eLinkToSlot3 = 2
    };
    // The fewest bytes the common fields take in a file.
    enum : std::uint64_t
    {
        eMinBaseBytes = 4 + 7 + 16 + 1 + 4 + 4 + 4 * (8 + 7)
    };

    explicit CReportDataItemBase(EKind eKind);
    CReportDataItemBase(CReportDataItemBase const&) = delete;
    CReportDataItemBase& operator=(CReportDataItemBase const&) = delete;
    ~CReportDataItemBase() override = default;

    virtual void SetRect(SRect const& rc, bool bNotify);
    virtual void MoveTo(int x, int y, bool bNotify);
    virtual void SetSize(int nWidth, int nHeight, bool bNotify);
    virtual void WriteBinary(std::ostream& os) const = 0;
    // Base: writes nothing, 0 rows and 0 columns.
    virtual void PutIntoSheet(CXlsSheetWriter& sheet, int iRow, int iCol, int& iRows,
                              int& iCols) const;
    // Base: writes nothing.
    virtual void WriteXml(CXmlStream& xml) const;
    // False when the body was damaged or cut short.
    virtual bool ReadBinary(std::istream& is) = 0;
    // Ties the item's data to the model's columns after reading (tables, graphs); base:
    // nothing.
    virtual void BindToColumns(CDataSetColumnMap* /*pColumns*/) {}

    EKind GetKind() const { return m_eKind; }
    SRect const& GetRect() const { return m_rcRect; }
    int GetWidth() const { return m_rcRect.m_right - m_rcRect.m_left + 1; }
    int GetHeight() const { return m_rcRect.m_bottom - m_rcRect.m_top + 1; }
    std::uint32_t GetId() const { return m_uId; }

    void ResetLinks();
    void LinkTo(CReportDataItemBase* pOther, int nValue);
    bool HasNoLinks() const;
    void SetEditable(bool bOn);

    void WriteBase(std::ostream& os) const;
    bool ReadBase(std::istream& is);
    void WriteKind(std::ostream& os) const;

    std::uint16_t m_uwBaseReadVersion = eBaseSecond;
    EKind const m_eKind;
    SRect m_rcRect;
    std::uint32_t m_uId = 0;
    int m_nLinkMode2 = eLinkFree;
    int m_nLinkMode1 = eLinkFree;
    std::array<std::int32_t, 4> m_anLinkId{-1, -1, -1, -1};
    std::array<std::int32_t, 4> m_anLinkValue{0, 0, 0, 0};
    std::array<CStr, 4> m_asLinkName;
    std::uint8_t m_byFlags = eDefaultFlags;
};

class CReportTextData : public CReportDataItemBase, public CReportVersionCtrl
{
public:
    enum : std::uint16_t
    {
        eClassCode = 0x1D03,
        eVersion = 16
    };
    enum : std::uint8_t
    {
        eAlignMask = 0x03,
        eAutoVScroll = 0x04,
        eAutoHScroll = 0x08,
        eAutoHeight = 0x10,
        eReadOnly = 0x20,
        eUniformFormat = 0x40
    };

    CReportTextData();

    void ResetStyle();
    void SetText(CStr const& sText);
    CStr const& GetText() const { return m_sText; }
    void SetFont(SRptFont const& font);
    SRptFont const& GetFont() const { return m_Font; }
    void AlignLeft() { SetAlignment(0); }
    void AlignCenter() { SetAlignment(1); }
    void AlignRight() { SetAlignment(2); }
    void SetAutoHeight(bool bOn) { SetStyleBit(eAutoHeight, bOn); }
    void SetReadOnly(bool bOn) { SetStyleBit(eReadOnly, bOn); }
    void SetUniformFormat(bool bOn) { SetStyleBit(eUniformFormat, bOn); }
    void SetLineCount(int n);

    void WriteBinary(std::ostream& os) const override;
    bool ReadBinary(std::istream& is) override;
    void PutIntoSheet(CXlsSheetWriter& sheet, int iRow, int iCol, int& iRows,
                      int& iCols) const override;
    void WriteXml(CXmlStream& xml) const override;

    std::uint8_t m_byStyle = 0;
    std::uint32_t m_bPlainText = 1;
    CStr m_sText;
    SRptFont m_Font;

private:
    void SetAlignment(std::uint8_t by);
    void SetStyleBit(std::uint8_t byBit, bool bOn);
};

// A new item of the kind (0 text, 1 table, 2 graph, 3 image, 4 header), or null.
std::unique_ptr<CReportDataItemBase> CreateReportItem(int eKind);
// Reads a u32 kind and the item's body; null for an unknown kind (nothing more is read) or
// a body that could not be read.
std::unique_ptr<CReportDataItemBase> ReadReportItem(std::istream& is);

// The XML text of a report text: characters XML 1.0 does not allow (character 8 among
// them) become a space; UTF-8.
std::string ToXmlText(CStr const& s);
