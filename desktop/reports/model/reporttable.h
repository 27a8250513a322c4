// The table item (kind 1): column descriptions (STableColumnInfo) side by side, each bound
// to a data-set column of the model by pointer, id and heading, with its own heading,
// width, alignment and number format. The table owns its column descriptions, never the
// data-set columns.
//
// Table item body: common fields; u16 0x1D04, u16 18; i32 maximum repeats; u8 display
// flags; stored fonts of cells, headings and title; u8 has-title; text title (from
// version 17); i32 table width; u32 column count; the columns:
//
//   text heading, text column name, i32 column id, u8 flags, i32 format, i32 precision,
//   format 4 only: f64 upper, f64 lower, i32 exponent precision
//   (format 3, read only: f64 upper, i32 exponent precision),
//   i32 field width, i32 width
//
// Versions 16 and 17 give an empty title the item's name, shown.
#pragma once

#include "reportitem.h"

#include <list>
#include <memory>

struct STableColumnInfo
{
    enum EFormat : int
    {
        eScientific = 0,
        eFixed = 1,
        eSignificant = 2,
        eLegacyAuto = 3, // read only, as eAuto
        eAuto = 4
    };
    enum : std::uint8_t
    {
        eShown = 0x01,
        eAlignMask = 0x06,
        eAlignLeft = 0x00,
        eAlignCenter = 0x02,
        eAlignRight = 0x04,
        eWidthChangeable = 0x08,
        eDefaultFlags = 0x09
    };
    // Widths and precisions from a file are cut to these when a number is formatted.
    enum : int
    {
        eMaxFieldWidth = 64,
        eMaxPrecision = 40
    };

    explicit STableColumnInfo(int nIndex = 0);
    virtual ~STableColumnInfo() = default;

    virtual void Write(std::ostream& os) const;
    // False when the body was cut short.
    virtual bool Read(std::istream& is);

    void SetAutoFormat(int nPrecision, double dUpper, double dLower, int nExpPrecision);
    void Bind(CDataSetColumn* pColumn);
    void SetAlignment(std::uint8_t byAlign);
    bool IsShown() const { return (m_byFlags & eShown) != 0; }
    std::size_t GetEntryCount() const;
    CStr const& GetCellText(std::size_t i);
    void SetCellString(std::size_t i, CStr const& s);
    bool NeedsExponent(std::size_t i) const;
    // The text of x in the column's number format (empty for NaN).
    CStr FormatNumber(double x) const;

    CStr m_sHeading;
    int m_nFieldWidth = 5;
    int m_nWidth = 100;
    int m_nIndex = 0;
    std::uint8_t m_byFlags = eDefaultFlags;
    int m_eFormat = eFixed;
    int m_nPrecision = 2;
    int m_nExpPrecision = 2;
    double m_dUpper;
    double m_dLower = 0.0;
    int m_nColumnId = -1;
    CStr m_sColumnName;
    CDataSetColumn* m_pColumn = nullptr;
    CStr m_sCellText;
};

class CReportTableData : public CReportDataItemBase, public CReportVersionCtrl
{
public:
    enum : std::uint16_t
    {
        eClassCode = 0x1D04,
        eVersion = 18
    };
    enum : std::uint8_t
    {
        eShowHeadings = 0x01,
        eDisplay1 = 0x02,
        eDisplay2 = 0x04,
        eShowTitle = 0x08,
        eRepeat = 0x10,
        eDefaultDisplay = 0x0B
    };
    struct SColumnEntry
    {
        int m_nKey;
        std::unique_ptr<STableColumnInfo> m_pInfo;
    };
    using TColumns = std::list<SColumnEntry>;

    CReportTableData();

    void Clear();
    STableColumnInfo* AddColumn(int nPosition, CStr const& sHeading, CDataSetColumn* pColumn);
    void BindColumns(CDataSetColumnMap* pMap);
    void RebindColumns(CDataSetColumnMap* pMap);
    void MoveColumn(int nFrom, int nTo);
    STableColumnInfo* FindColumn(int nId);
    STableColumnInfo* GetColumn(int nPosition);
    std::size_t GetColumnCount() const { return m_lstColumns.size(); }
    TColumns& GetColumns() { return m_lstColumns; }
    TColumns const& GetColumns() const { return m_lstColumns; }
    void SetColumnWidth(int nPosition, int nWidth);
    void SetTableWidth(int nWidth);
    void SetTitle(CStr const& sTitle);
    CStr const& GetTitle() const { return m_sTitle; }
    void SetCellFont(SRptFont const& font);
    void SetHeadingFont(SRptFont const& font);
    void SetTitleFont(SRptFont const& font);
    void SetCellFace(CStr const& sFace, int nSize, int nSize2);
    void ShowColumnHeadings(bool bOn) { SetDisplayBit(eShowHeadings, bOn); }
    void SetDisplayFlag1(bool bOn) { SetDisplayBit(eDisplay1, bOn); }
    void SetDisplayFlag2(bool bOn) { SetDisplayBit(eDisplay2, bOn); }
    void ShowTitle(bool bOn) { SetDisplayBit(eShowTitle, bOn); }
    bool IsParameterTable() const;

    void WriteBinary(std::ostream& os) const override;
    bool ReadBinary(std::istream& is) override;
    void PutIntoSheet(CXlsSheetWriter& sheet, int iRow, int iCol, int& iRows,
                      int& iCols) const override;
    void WriteXml(CXmlStream& xml) const override;
    void BindToColumns(CDataSetColumnMap* pColumns) override { RebindColumns(pColumns); }
    virtual void WriteParameterXml(CXmlStream& xml) const;
    virtual void WriteTableXml(CXmlStream& xml) const;
    virtual void TableHook(int, int) {}

    SRptFont m_CellFont;
    SRptFont m_HeadingFont;
    SRptFont m_TitleFont;
    std::uint8_t m_bHasTitle = 0;
    CStr m_sTitle;
    int m_nTableWidth = 700;
    int m_nMaxRepeats = 2;
    std::uint8_t m_byDisplay = eDefaultDisplay;
    CDataSetColumnMap* m_pColumnMap = nullptr;
    TColumns m_lstColumns;

private:
    void SetDisplayBit(std::uint8_t byBit, bool bOn);
    void Renumber();
};
